// The text's mesh from the engine's own text generator in the headless player, with the
// built-in font (DejaVu Sans bytes, dynamic): an empty text leaves the generator's four
// undrawn vertices and an empty mesh; "ab" draws two quads, the second to the right of the
// first; a preferred-size query leaves the drawn generation alone; and when the glyph texture
// is rebuilt inside one text's own generation, that text is not marked again while another
// text of the same font is.
#include <stdio.h>

#include <string>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Managed/UI/Widgets/Text.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

using quorax::Ref;
using MorvaEngine::Vector2;
using scenario::Frame;
using GameObjectRef = Ref<MorvaEngine::GameObject>;

// [SECTION] The scenario's scripts
class ScenarioTextDriver : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioTextDriver, "", "ScenarioTextDriver", MorvaEngine::ManagedBehaviour)
};

// Builds its mesh on request.
class ScenarioText : public MorvaEngine::UI::Text
{
    QUORAX_CLASS(ScenarioText, "", "ScenarioText", MorvaEngine::UI::Text)

public:
    void Populate(Ref<MorvaEngine::UI::VertexHelper> vh) { OnPopulateMesh(vh); }
};

QUORAX_REGISTER(ScenarioTextDriver, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(ScenarioText, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    int s_Rebuilds = 0;
    int s_DirtyA = 0;
    int s_DirtyB = 0;

    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{"ScenarioTextDriver", "", "ScenarioScripts.dll", 0});
        options.m_Scripts.push_back(DataFolderScript{"ScenarioText", "", "ScenarioScripts.dll", 0});
        DataFolderScriptComponent root;
        root.gameObject = "Root";
        root.script = 0;
        options.m_ScriptComponents.push_back(root);
        return options;
    }

    Ref<ScenarioText> NewText(const char* name, Ref<MorvaEngine::Transform> parent)
    {
        GameObjectRef go = quorax::New<MorvaEngine::GameObject>(Ref<System::String>(QuoraxStringNew(name)));
        go->AddComponent(quorax::TypeOf<MorvaEngine::RectTransform>());
        Ref<MorvaEngine::RectTransform> rect = quorax::Cast<MorvaEngine::RectTransform>(go->get_transform());
        rect->SetParent(parent, false);
        rect->set_sizeDelta(Vector2(400, 100));
        Ref<ScenarioText> text = go->AddComponent<ScenarioText>();
        text->AssignDefaultFont();
        return text;
    }

    int32_t Drawn(Ref<ScenarioText> text, const char* value, Ref<MorvaEngine::UI::VertexHelper> vh)
    {
        text->set_text(Ref<System::String>(QuoraxStringNew(value)));
        text->Populate(vh);
        return vh->get_currentVertCount();
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        CHECK(scenario::FindGameObject("Root") != nullptr);

        GameObjectRef canvas = quorax::New<MorvaEngine::GameObject>(Ref<System::String>(QuoraxStringNew("Canvas")));
        canvas->AddComponent(quorax::TypeOf<MorvaEngine::RectTransform>());
        canvas->AddComponent<MorvaEngine::Canvas>();
        Ref<ScenarioText> a = NewText("TextA", canvas->get_transform());
        Ref<ScenarioText> b = NewText("TextB", canvas->get_transform());
        CHECK(MorvaEngine::Object::op_Implicit(a->get_font()));
        CHECK(a->get_font()->get_dynamic());
        CHECK(a->get_pixelsPerUnit() == 1.0f);  // a dynamic font: the canvas's scale
        Frame();

        // An empty text: the generator's four trailing vertices only, nothing drawn.
        Ref<MorvaEngine::UI::VertexHelper> vh = quorax::New<MorvaEngine::UI::VertexHelper>();
        CHECK(Drawn(a, "", vh) == 0);
        CHECK(a->get_cachedTextGenerator()->get_verts()->get_Count() == 4);

        // Two characters: two quads, "b" to the right of "a".
        CHECK(Drawn(a, "ab", vh) == 8);
        CHECK(a->get_cachedTextGenerator()->get_verts()->get_Count() == 12);
        MorvaEngine::UIVertex first{}, third{};
        vh->PopulateUIVertex(first, 0);
        vh->PopulateUIVertex(third, 4);
        printf("  'a' at x %g, 'b' at x %g\n", first.position.x, third.position.x);
        CHECK(third.position.x > first.position.x);

        // A size query has a generator of its own.
        const float width = a->get_preferredWidth();
        printf("  preferred width of \"ab\": %g\n", width);
        CHECK(width > 0.0f);
        CHECK(a->get_cachedTextGenerator()->get_verts()->get_Count() == 12);

        // A glyph texture rebuilt by A's own generation (new characters at growing sizes until
        // the texture has to grow) marks B and not A.
        MorvaEngine::Font::add_textureRebuilt(MorvaEngine::Font::RebuiltHandler::Create([](Ref<MorvaEngine::Font>) { ++s_Rebuilds; }));
        a->RegisterDirtyVerticesCallback(MorvaEngine::Events::MorvaAction<>::Create([] { ++s_DirtyA; }));
        b->RegisterDirtyVerticesCallback(MorvaEngine::Events::MorvaAction<>::Create([] { ++s_DirtyB; }));
        const char* kGlyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!?&%$#@()[]{}<>";
        for (int32_t size = 40; size <= 160 && s_Rebuilds == 0; size += 40)
        {
            a->set_fontSize(size);
            a->set_text(Ref<System::String>(QuoraxStringNew(kGlyphs)));
            s_DirtyA = 0;  // the setters' own marks
            a->Populate(vh);
        }
        printf("  texture rebuilds: %d, A marked %d, B marked %d\n", s_Rebuilds, s_DirtyA, s_DirtyB);
        CHECK(s_Rebuilds > 0);
        CHECK(s_DirtyA == 0);
        CHECK(s_DirtyB > 0);
        CHECK(vh->get_currentVertCount() > 0);
        Frame();
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_ui_text_mesh", &ScenarioOptions, &Play, "text mesh scenario passed"});
}
