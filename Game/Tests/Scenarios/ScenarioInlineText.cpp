// The inline-image text on the engine's own text generator in the headless player, with the
// built-in font (DejaVu Sans bytes, dynamic) under a screen-space overlay canvas and rich text
// on: a text without markup draws the UI text's very vertices; the generator hands back four
// vertices for every unit of the parsed text, tag characters included, plus the trailing four
// (the index arithmetic of links and images rests on it); an image tag's placeholder quad
// collapses with its image placed on it; a link gets a box as wide as its text.
#include <math.h>
#include <stdio.h>

#include <string>

#include "Game/Common/ChatMarkupTexts.h"
#include "Game/Common/InlineImageText.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/UI/Canvas/Canvas.h"

using quorax::Ref;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using scenario::Frame;
using GameObjectRef = Ref<MorvaEngine::GameObject>;

// [SECTION] The scenario's scripts
class ScenarioInlineDriver : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioInlineDriver, "", "ScenarioInlineDriver", MorvaEngine::ManagedBehaviour)
};

class ScenarioInlineText : public game::InlineImageText
{
    QUORAX_CLASS(ScenarioInlineText, "", "ScenarioInlineText", game::InlineImageText)

public:
    void Populate(Ref<MorvaEngine::UI::VertexHelper> vh) { OnPopulateMesh(vh); }
};

class ScenarioPlainText : public MorvaEngine::UI::Text
{
    QUORAX_CLASS(ScenarioPlainText, "", "ScenarioPlainText", MorvaEngine::UI::Text)

public:
    void Populate(Ref<MorvaEngine::UI::VertexHelper> vh) { OnPopulateMesh(vh); }
};

QUORAX_REGISTER(ScenarioInlineDriver, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(ScenarioInlineText, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(ScenarioPlainText, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    constexpr const char* kScripts = "ScenarioScripts.dll";

    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        for (const char* name : { "ScenarioInlineDriver", "ScenarioInlineText", "ScenarioPlainText" })
            options.m_Scripts.push_back(DataFolderScript{ name, "", kScripts, 0 });
        options.m_Scripts.push_back(DataFolderScript{ "Image", "MorvaEngine.UI", MorvaEngine::UI::kUiImage, 0 });
        DataFolderScriptComponent root;
        root.gameObject = "Root";
        root.script = 0;
        options.m_ScriptComponents.push_back(root);
        return options;
    }

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    GameObjectRef RectObject(const char* name, Ref<MorvaEngine::Transform> parent)
    {
        GameObjectRef go = quorax::New<MorvaEngine::GameObject>(S(name));
        go->AddComponent(quorax::TypeOf<MorvaEngine::RectTransform>());
        if (parent.Get() != nullptr)
            go->get_transform()->SetParent(parent, false);
        return go;
    }

    template<class T>
    Ref<T> NewText(const char* name, Ref<MorvaEngine::Transform> parent, const std::string& text)
    {
        GameObjectRef go = RectObject(name, parent);
        quorax::Cast<MorvaEngine::RectTransform>(go->get_transform())->set_sizeDelta(Vector2(600, 200));
        Ref<T> t = go->AddComponent<T>();
        t->AssignDefaultFont();
        t->set_fontSize(24);
        t->set_text(S(text));
        return t;
    }

    template<class T>
    Ref<MorvaEngine::UI::VertexHelper> Mesh(Ref<T> text)
    {
        Ref<MorvaEngine::UI::VertexHelper> vh = quorax::New<MorvaEngine::UI::VertexHelper>();
        text->Populate(vh);
        return vh;
    }

    Vector3 At(Ref<MorvaEngine::UI::VertexHelper> vh, int32_t i)
    {
        MorvaEngine::UIVertex v{};
        vh->PopulateUIVertex(v, i);
        return v.position;
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        CHECK(scenario::FindGameObject("Root") != nullptr);

        GameObjectRef canvas = RectObject("Canvas", nullptr);
        Ref<MorvaEngine::Canvas> component = canvas->AddComponent<MorvaEngine::Canvas>();
        static_cast<UI::Canvas*>(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(component.GetObject())))
            ->SetRenderMode(UI::kRenderModeScreenOverlay);
        Frame();

        // No markup: the UI text's own vertices.
        Ref<ScenarioInlineText> inlineText = NewText<ScenarioInlineText>("Inline", canvas->get_transform(), "Hello there");
        Ref<ScenarioPlainText> plain = NewText<ScenarioPlainText>("Plain", canvas->get_transform(), "Hello there");
        CHECK(inlineText->get_supportRichText());
        Ref<MorvaEngine::UI::VertexHelper> mine = Mesh(inlineText), theirs = Mesh(plain);
        CHECK(mine->get_currentVertCount() == theirs->get_currentVertCount());
        CHECK(mine->get_currentVertCount() == 4 * 11);
        for (int32_t i = 0; i < mine->get_currentVertCount(); ++i)
            CHECK(At(mine, i) == At(theirs, i));

        // Markup: four vertices per unit of the parsed text, markup included, and four more.
        const std::string marked = "see <a href=room7>Room 7</a> and <quad name=smile size=24 width=1 /> ok";
        inlineText->set_text(S(marked));
        Ref<MorvaEngine::UI::VertexHelper> vh = Mesh(inlineText);
        const int32_t parsedLength = inlineText->get_parsedText()->get_Length();
        const int32_t generated = inlineText->get_cachedTextGenerator()->get_verts()->get_Count();
        printf("  parsed length %d, generated vertices %d, drawn %d\n", parsedLength, generated, vh->get_currentVertCount());
        CHECK(generated == 4 * parsedLength + 4);
        CHECK(vh->get_currentVertCount() == 4 * parsedLength);

        // The image: placed at its placeholder, whose quad is one point now.
        CHECK(inlineText->get_imagePool()->get_Count() == 1);
        Ref<MorvaEngine::UI::Image> image = inlineText->get_imagePool()->get_Item(0);
        CHECK(image->get_enabled());
        const int32_t tag = inlineText->get_parsedText()->IndexOf(S("<quad"));
        const Vector3 point = At(vh, 4 * tag);
        for (int32_t k = 1; k < 4; ++k)
            CHECK(At(vh, 4 * tag + k) == point);
        const Vector2 placed = image->get_rectTransform()->get_anchoredPosition();
        printf("  placeholder at (%g, %g), image at (%g, %g)\n", point.x, point.y, placed.x, placed.y);
        CHECK(placed.x > point.x);

        // The link: one box, as wide as "Room 7" is drawn.
        Ref<game::LinkInfo> link = inlineText->get_links()->get_Item(0);
        CHECK(link->boxes->get_Count() == 1);
        const float width = link->boxes->get_Item(0).get_width();
        const float drawn = At(vh, link->endIndex - 2).x - At(vh, link->startIndex).x;
        printf("  link box width %g, text drawn over %g\n", width, drawn);
        CHECK(width > 0.0f && fabsf(width - drawn) < 0.01f);
        Frame();
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_game_inline_text", &ScenarioOptions, &Play, "inline text scenario passed" });
}
