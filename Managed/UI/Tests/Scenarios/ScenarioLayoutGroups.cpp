// The layout groups end to end in the headless player, on the engine's own rect transforms:
// a vertical column holding a horizontal row and a box is laid out by the frame's canvas
// update; the row is sized by the column before it places its cells, in the same pass; after a
// setter, and after the column is resized (the engine's size-change message marks it), the
// next frame lays them out again. Positions are read back
// as the engine computes them (world corners from the anchors, the parent's rectangle and the
// pivot), with the column's centre at the origin.
#include <math.h>
#include <stdio.h>

#include <string>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "Managed/UI/Layout/LayoutInterfaces.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

using quorax::Ref;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using scenario::Frame;
using GameObjectRef = Ref<MorvaEngine::GameObject>;

// [SECTION] The scenario's scripts
class ScenarioLayoutDriver : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioLayoutDriver, "", "ScenarioLayoutDriver", MorvaEngine::ManagedBehaviour)
};

// A layout element of set minimum and preferred sizes, no flexible size.
class ScenarioSized : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioSized, "", "ScenarioSized", MorvaEngine::ManagedBehaviour, MorvaEngine::UI::ILayoutElement)

public:
    ScenarioSized() {}
    void CalculateLayoutInputHorizontal() {}
    void CalculateLayoutInputVertical() {}
    float get_minWidth() { return width; }
    float get_preferredWidth() { return width; }
    float get_flexibleWidth() { return -1.0f; }
    float get_minHeight() { return height; }
    float get_preferredHeight() { return height; }
    float get_flexibleHeight() { return -1.0f; }
    int32_t get_layoutPriority() { return 1; }
    float width, height;
};

QUORAX_REGISTER(ScenarioLayoutDriver, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(ScenarioSized, "ScenarioScripts.dll")
{
    QUORAX_FIELD(width);
    QUORAX_FIELD(height);
    QUORAX_CONSTRUCTOR();
}

namespace
{
    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{"ScenarioLayoutDriver", "", "ScenarioScripts.dll", 0});
        options.m_Scripts.push_back(DataFolderScript{"ScenarioSized", "", "ScenarioScripts.dll", 0});
        for (const char* name : {"VerticalLayoutGroup", "HorizontalLayoutGroup"})
            options.m_Scripts.push_back(DataFolderScript{name, "MorvaEngine.UI", MorvaEngine::UI::kUiImage, 0});
        DataFolderScriptComponent root;
        root.gameObject = "Root";
        root.script = 0;
        options.m_ScriptComponents.push_back(root);
        return options;
    }

    Ref<MorvaEngine::RectTransform> RectObject(const char* name, Ref<MorvaEngine::Transform> parent, Vector2 size)
    {
        GameObjectRef go = quorax::New<MorvaEngine::GameObject>(Ref<System::String>(QuoraxStringNew(name)));
        go->AddComponent(quorax::TypeOf<MorvaEngine::RectTransform>());
        Ref<MorvaEngine::RectTransform> rect = quorax::Cast<MorvaEngine::RectTransform>(go->get_transform());
        if (parent.Get() != nullptr)
            rect->SetParent(parent, false);
        rect->set_sizeDelta(size);
        return rect;
    }

    Ref<MorvaEngine::RectTransform> Sized(const char* name, Ref<MorvaEngine::Transform> parent, float width, float height)
    {
        Ref<MorvaEngine::RectTransform> rect = RectObject(name, parent, Vector2(0, 0));
        Ref<ScenarioSized> sized = rect->get_gameObject()->AddComponent<ScenarioSized>();
        sized->width = width;
        sized->height = height;
        return rect;
    }

    // The world rectangle the engine gives the rect transform: left, top, right, bottom.
    struct Box
    {
        float left, top, right, bottom;
    };
    Box WorldBox(Ref<MorvaEngine::RectTransform> rect)
    {
        Ref<quorax::Array<Vector3>> corners = quorax::Array<Vector3>::New(4);
        rect->GetWorldCorners(corners);
        return Box{corners->at(0).x, corners->at(1).y, corners->at(2).x, corners->at(0).y};
    }
    bool Near(float a, float b) { return fabsf(a - b) < 1e-3f; }
    bool Is(Ref<MorvaEngine::RectTransform> rect, Box expected)
    {
        const Box b = WorldBox(rect);
        const bool same = Near(b.left, expected.left) && Near(b.top, expected.top) && Near(b.right, expected.right) && Near(b.bottom, expected.bottom);
        if (!same)
            printf("  %s: (%g, %g)-(%g, %g), expected (%g, %g)-(%g, %g)\n", scenario::Utf8(rect->get_gameObject()->get_name()).c_str(), b.left,
                   b.top, b.right, b.bottom, expected.left, expected.top, expected.right, expected.bottom);
        return same;
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        CHECK(scenario::FindGameObject("Root") != nullptr);

        // Column 300 x 400 (padding 10, spacing 5): a row of two 60 x 30 cells aligned right,
        // then a 100 x 50 box; the column stretches both across its padded width.
        Ref<MorvaEngine::RectTransform> column = RectObject("Column", nullptr, Vector2(300, 400));
        Ref<MorvaEngine::UI::VerticalLayoutGroup> columnGroup = column->get_gameObject()->AddComponent<MorvaEngine::UI::VerticalLayoutGroup>();
        for (auto set : {&MorvaEngine::RectOffset::set_left, &MorvaEngine::RectOffset::set_right, &MorvaEngine::RectOffset::set_top,
                         &MorvaEngine::RectOffset::set_bottom})
            (columnGroup->get_padding().Get()->*set)(10);
        columnGroup->set_spacing(5);
        columnGroup->set_childForceExpandHeight(false);
        Ref<MorvaEngine::RectTransform> row = RectObject("Row", column, Vector2(0, 0));
        Ref<MorvaEngine::UI::HorizontalLayoutGroup> rowGroup = row->get_gameObject()->AddComponent<MorvaEngine::UI::HorizontalLayoutGroup>();
        rowGroup->set_childForceExpandWidth(false);
        rowGroup->set_childForceExpandHeight(false);  // the row takes no more height than its cells
        rowGroup->set_childAlignment((MorvaEngine::TextAnchor)2);
        Ref<MorvaEngine::RectTransform> left = Sized("CellA", row, 60, 30), right = Sized("CellB", row, 60, 30);
        Ref<MorvaEngine::RectTransform> box = Sized("Box", column, 100, 50);
        Frame();

        // The column's top edge is at y 200, its left at x -150.
        CHECK(Is(row, Box{-140, 190, 140, 160}));
        CHECK(Is(box, Box{-140, 155, 140, 105}));
        CHECK(Is(left, Box{20, 190, 80, 160}));  // 280 - 120 from the row's left edge
        CHECK(Is(right, Box{80, 190, 140, 160}));
        CHECK(Near(columnGroup->get_preferredHeight(), 105));
        CHECK(Near(rowGroup->get_preferredWidth(), 120));

        // A setter lays out again in the next frame.
        columnGroup->set_spacing(20);
        Frame();
        CHECK(Is(box, Box{-140, 140, 140, 90}));

        // A wider column marks itself (the engine tells it its size changed); the row grows in
        // the pass its cells move in.
        column->set_sizeDelta(Vector2(400, 400));
        Frame();
        CHECK(Is(row, Box{-190, 190, 190, 160}));
        CHECK(Is(left, Box{70, 190, 130, 160}));
        CHECK(Is(right, Box{130, 190, 190, 160}));
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_ui_layout_groups", &ScenarioOptions, &Play, "layout groups scenario passed"});
}
