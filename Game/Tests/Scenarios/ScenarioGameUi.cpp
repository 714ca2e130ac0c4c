// The UI service's showing, layout and cloning helpers and the generic component searches
// on the engine's own transforms in the headless player: hiding by scale collapses only x,
// the layer form without a layer component and the active form the object; anchors take the
// offsets and the rectangle stays; clones sit under their parent at local scale 1; a look
// rotation that cannot be made keeps the old one; a grandparent's component is found; a
// panel leaves its wrapper for the UI root, or its wrapper becomes the root, in both registry
// modes; the UI export writes its four files under the persistent data path.
#include <math.h>
#include <stdlib.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "Game/Common/GameUi.h"
#include "Game/Common/UiUtil.h"
#include "Game/Common/PanelBase.h"
#include "Game/Common/ScreenLoader.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

using quorax::Ref;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using scenario::Frame;
using GameObjectRef = Ref<MorvaEngine::GameObject>;

class ScenarioUiDriver : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioUiDriver, "", "ScenarioUiDriver", MorvaEngine::ManagedBehaviour)
};

QUORAX_REGISTER(ScenarioUiDriver, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{"ScenarioUiDriver", "", "ScenarioScripts.dll", 0});
        options.m_Scripts.push_back(DataFolderScript{"PanelBase", "", game::kGameImage, 0});
        options.m_Scripts.push_back(DataFolderScript{"ScreenLoader", "", game::kGameImage, 0});
        DataFolderScriptComponent root;
        root.gameObject = "Root";
        root.script = 0;
        options.m_ScriptComponents.push_back(root);
        return options;
    }

    GameObjectRef NewObject(const char* name, Ref<MorvaEngine::Transform> parent, bool rect)
    {
        GameObjectRef go = quorax::New<MorvaEngine::GameObject>(Ref<System::String>(QuoraxStringNew(name)));
        if (rect)
            go->AddComponent(quorax::TypeOf<MorvaEngine::RectTransform>());
        if (parent.Get() != nullptr)
            go->get_transform()->SetParent(parent, false);
        return go;
    }

    Ref<MorvaEngine::RectTransform> RectOf(GameObjectRef go) { return quorax::Cast<MorvaEngine::RectTransform>(go->get_transform()); }

    bool Near(Vector2 a, float x, float y) { return fabsf(a.x - x) < 1e-5f && fabsf(a.y - y) < 1e-5f; }

    void CheckShowing()
    {
        using game::GameUi;
        GameObjectRef item = NewObject("Scaled", nullptr, false);
        item->get_transform()->set_localScale(Vector3(2, 3, 4));
        GameUi::SetShown(item, false, true, false);
        const Vector3 hidden = item->get_transform()->get_localScale();
        CHECK(hidden.x == 0.0f && hidden.y == 1.0f && hidden.z == 1.0f);
        CHECK(!GameUi::IsShown(item->get_transform(), true, false, false));
        CHECK(item->get_activeSelf());
        GameUi::SetShown(item, true, true, false);
        CHECK(item->get_transform()->get_localScale().x == 1.0f);
        CHECK(GameUi::IsShown(item->get_transform(), true, false, false));

        // The layer form without a layer component falls back to the active flag.
        GameUi::SetShown(item, false, false, true);
        CHECK(!item->get_activeSelf());

        // In the hierarchy: a child of an inactive parent.
        GameObjectRef child = NewObject("Child", item->get_transform(), false);
        CHECK(GameUi::IsShown(child->get_transform(), false, false, false));
        CHECK(!GameUi::IsShown(child->get_transform(), false, true, false));
    }

    void CheckAnchors()
    {
        GameObjectRef parent = NewObject("Parent", nullptr, true);
        RectOf(parent)->set_sizeDelta(Vector2(400, 200));
        GameObjectRef child = NewObject("Box", parent->get_transform(), true);
        Ref<MorvaEngine::RectTransform> rect = RectOf(child);
        rect->set_anchorMin(Vector2(0.5f, 0.5f));
        rect->set_anchorMax(Vector2(0.5f, 0.5f));
        rect->set_offsetMin(Vector2(-50, -20));
        rect->set_offsetMax(Vector2(50, 20));
        const Vector3 before = rect->get_position();
        game::GameUi::AnchorsToCorners(rect, nullptr);
        CHECK(Near(rect->get_anchorMin(), 0.375f, 0.4f));
        CHECK(Near(rect->get_anchorMax(), 0.625f, 0.6f));
        CHECK(Near(rect->get_offsetMin(), 0, 0) && Near(rect->get_offsetMax(), 0, 0));
        CHECK(fabsf(rect->get_rect().get_width() - 100.0f) < 1e-3f && fabsf(rect->get_rect().get_height() - 40.0f) < 1e-3f);
        const Vector3 after = rect->get_position();
        CHECK(fabsf(before.x - after.x) < 1e-3f && fabsf(before.y - after.y) < 1e-3f);
        // Stretches with its parent now.
        RectOf(parent)->set_sizeDelta(Vector2(800, 200));
        CHECK(fabsf(rect->get_rect().get_width() - 200.0f) < 1e-3f);

        // Without a parent: nothing.
        GameObjectRef lone = NewObject("Lone", nullptr, true);
        RectOf(lone)->set_offsetMin(Vector2(-5, -5));
        game::GameUi::AnchorsToCorners(RectOf(lone), nullptr);
        CHECK(Near(RectOf(lone)->get_offsetMin(), -5, -5));
    }

    void CheckClonesAndSearches()
    {
        GameObjectRef prefab = NewObject("Prefab", nullptr, false);
        prefab->get_transform()->set_localScale(Vector3(2, 2, 2));
        Ref<game::PanelBase> panel = prefab->AddComponent<game::PanelBase>();
        GameObjectRef parent = NewObject("Holder", nullptr, false);
        parent->get_transform()->set_localScale(Vector3(3, 3, 3));
        GameObjectRef clone = game::GameUi::InstantiateUnder(prefab, parent->get_transform());
        CHECK(clone.Get() != nullptr && clone.Get() != prefab.Get());
        CHECK(clone->get_transform()->get_parent().Get() == parent->get_transform().Get());
        const Vector3 scale = clone->get_transform()->get_localScale();
        CHECK(scale.x == 1.0f && scale.y == 1.0f && scale.z == 1.0f);
        CHECK(game::GameUi::InstantiateUnder(nullptr, parent->get_transform()).Get() == nullptr);

        Ref<game::PanelBase> spawned = game::UiUtil::SpawnUnder<game::PanelBase>(prefab, parent->get_transform());
        CHECK(spawned.Get() != nullptr && spawned.Get() != panel.Get());
        CHECK(spawned->get_transform()->get_localScale().x == 1.0f);
        CHECK(spawned->get_transform()->get_parent().Get() == parent->get_transform().Get());

        // The component on a grandparent.
        GameObjectRef grandchild = NewObject("Grandchild", NewObject("Middle", clone->get_transform(), false)->get_transform(), false);
        CHECK(game::UiUtil::FindInParents<game::PanelBase>(grandchild).Get() == clone->GetComponent<game::PanelBase>().Get());
        CHECK(game::UiUtil::FindInParents<game::PanelBase>(parent).Get() == nullptr);
        CHECK(game::UiUtil::FindInParents<game::PanelBase>(GameObjectRef()).Get() == nullptr);

        // A look rotation that cannot be made keeps the old rotation.
        GameObjectRef turned = NewObject("Turned", nullptr, false);
        game::GameUi::SetRotationFrom(turned->get_transform(), 1, 0, 0, 0, 1, 0);
        const MorvaEngine::Quaternion q = turned->get_transform()->get_rotation();
        CHECK(fabsf(q.y - sqrtf(0.5f)) < 1e-4f && fabsf(q.w - sqrtf(0.5f)) < 1e-4f);
        game::GameUi::SetRotationFrom(turned->get_transform(), 0, 0, 0, 0, 1, 0);
        const MorvaEngine::Quaternion kept = turned->get_transform()->get_rotation();
        CHECK(kept.x == q.x && kept.y == q.y && kept.z == q.z && kept.w == q.w);
    }

    // A wrapper of that name holding one panel; the panel is returned.
    Ref<game::PanelBase> WrappedPanel(const char* wrapperName, const char* panelName)
    {
        GameObjectRef wrapper = NewObject(wrapperName, nullptr, false);
        return NewObject(panelName, wrapper->get_transform(), false)->AddComponent<game::PanelBase>();
    }

    GameObjectRef ParentOf(Ref<game::PanelBase> panel) { return panel->get_transform()->get_parent()->get_gameObject(); }

    bool InDontDestroyOnLoad(const char* name)
    {
        GameObject* go = scenario::FindGameObject(name);
        return go != nullptr && go->QueryTransform()->GetScene() == &GetSceneManager().GetDontDestroyOnLoadScene();
    }

    void CheckAdoption()
    {
        using game::GameUi;
        using game::PanelRegistry;
        const int32_t savedMode = PanelRegistry::RootMode;

        // Above 9: the first wrapper of any name becomes the root and outlives the scene (the
        // engine has no layer component to take, the unit tests check that part); a later
        // panel moves under it and its wrapper goes.
        PanelRegistry::RootMode = 10;
        PanelRegistry::UiRoot = nullptr;
        Ref<game::PanelBase> first = WrappedPanel("LayerWrapper", "FirstPanel");
        GameObjectRef firstWrapper = ParentOf(first);
        GameUi::AdoptPanelRoot(first);
        CHECK(PanelRegistry::UiRoot.Get() == firstWrapper.Get());
        CHECK(PanelRegistry::rootLayer.Get() == nullptr);
        CHECK(ParentOf(first).Get() == firstWrapper.Get());
        CHECK(InDontDestroyOnLoad("LayerWrapper"));
        Ref<game::PanelBase> second = WrappedPanel("AnyName", "SecondPanel");
        second->get_transform()->set_localPosition(Vector3(5, 6, 7));
        GameObjectRef secondWrapper = ParentOf(second);
        GameUi::AdoptPanelRoot(second);
        CHECK(ParentOf(second).Get() == firstWrapper.Get());
        CHECK(!MorvaEngine::Object::op_Implicit(secondWrapper));
        CHECK(second->get_transform()->get_localPosition().x == 5.0f);  // this mode keeps the position
        // A panel without a parent: nothing.
        Ref<game::PanelBase> lone = NewObject("LonePanel", nullptr, false)->AddComponent<game::PanelBase>();
        GameUi::AdoptPanelRoot(lone);
        CHECK(PanelRegistry::UiRoot.Get() == firstWrapper.Get() && lone->get_transform()->get_parent().Get() == nullptr);

        // Up to 9: only a wrapper of the wrapper name counts; the first becomes the root by
        // the root name, a later panel moves under it at the origin and its wrapper goes.
        PanelRegistry::RootMode = 3;
        PanelRegistry::UiRoot = nullptr;
        Ref<game::PanelBase> other = WrappedPanel("OtherWrapper", "OtherPanel");
        GameUi::AdoptPanelRoot(other);
        CHECK(PanelRegistry::UiRoot.Get() == nullptr && scenario::Utf8(ParentOf(other)->get_name()) == "OtherWrapper");
        Ref<game::PanelBase> third = WrappedPanel(GameUi::kWrapperName, "ThirdPanel");
        GameObjectRef thirdWrapper = ParentOf(third);
        GameUi::AdoptPanelRoot(third);
        CHECK(PanelRegistry::UiRoot.Get() == thirdWrapper.Get());
        CHECK(scenario::Utf8(thirdWrapper->get_name()) == GameUi::kUiRootName);
        CHECK(ParentOf(third).Get() == thirdWrapper.Get());
        CHECK(!InDontDestroyOnLoad(GameUi::kUiRootName));
        Ref<game::PanelBase> fourth = WrappedPanel(GameUi::kWrapperName, "FourthPanel");
        fourth->get_transform()->set_localPosition(Vector3(5, 6, 7));
        GameObjectRef fourthWrapper = ParentOf(fourth);
        GameUi::AdoptPanelRoot(fourth);
        CHECK(ParentOf(fourth).Get() == thirdWrapper.Get());
        const Vector3 at = fourth->get_transform()->get_localPosition();
        CHECK(at.x == 0.0f && at.y == 0.0f && at.z == 0.0f);
        CHECK(!MorvaEngine::Object::op_Implicit(fourthWrapper));

        PanelRegistry::RootMode = savedMode;
        PanelRegistry::UiRoot = nullptr;
    }

    Ref<game::ScreenLoader::NameList> Names(std::initializer_list<const char*> names)
    {
        Ref<game::ScreenLoader::NameList> list = quorax::New<game::ScreenLoader::NameList>();
        for (const char* name : names)
            list->Add(Ref<System::String>(QuoraxStringNew(name)));
        return list;
    }

    Ref<game::ScreenLoader> ScreenUnder(const char* name, Ref<MorvaEngine::Transform> parent)
    {
        return NewObject(name, parent, false)->AddComponent<game::ScreenLoader>();
    }

    std::string FileText(const std::string& path)
    {
        std::ifstream in(path);
        if (!in)
            return "<missing>";
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void CheckExport(const std::string& documents)
    {
        // The folder takes the root's name from its seventh character on.
        GameObjectRef root = NewObject("ScreenMain", nullptr, false);
        Ref<game::ScreenLoader> a = ScreenUnder("A", root->get_transform());
        a->openNames = Names({"x", "y"});
        a->screenName = Ref<System::String>(QuoraxStringNew("S"));
        a->followUpName = Ref<System::String>(QuoraxStringNew("F"));
        a->caption = Ref<System::String>(QuoraxStringNew("C"));
        a->closeNames = Names({"z"});
        Ref<game::ScreenLoader> b = ScreenUnder("B", root->get_transform());
        b->screenName = Ref<System::String>(QuoraxStringNew("T"));
        b->openNames = Names({});  // an empty list is no line
        Ref<game::ScreenLoader> c = ScreenUnder("C", b->get_transform());
        c->closeNames = Names({"w"});
        NewObject("Plain", root->get_transform(), false);
        game::GameUi::ExportUiTree(root->get_transform());

        const std::string folder = documents + "/ui_export_Main/";
        const std::string texts = FileText(folder + "texts.txt");
        const std::string opens = FileText(folder + "opens.txt");
        const std::string screens = FileText(folder + "screens.txt");
        const std::string closes = FileText(folder + "closes.txt");
        // The dump is cleared once, before the first walk: each file holds its walk's lines
        // after the earlier walks'. Every name is followed by the separator.
        const std::string textLines = "ScreenMain/A/ texts [\"F\" \"C\"]\n";
        const std::string openLines = "ScreenMain/A/ opens [x,y,]\n";
        const std::string screenLines = "ScreenMain/A/ screen [S]\nScreenMain/B/ screen [T]\n";
        const std::string closeLines = "ScreenMain/A/ closes [z,]\nScreenMain/B/C/ closes [w,]\n";
        CHECK(texts == textLines);
        CHECK(opens == textLines + openLines);
        CHECK(screens == textLines + openLines + screenLines);
        CHECK(closes == textLines + openLines + screenLines + closeLines);
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        // The persistent data path inside the scenario's temporary folder, removed with it.
        const std::string documents = bundle.substr(0, bundle.rfind('/')) + "/Documents";
        setenv("MORVA_DOCUMENTS_PATH", documents.c_str(), 1);
        scenario::StartPlayer(bundle, argc, argv);
        CHECK(scenario::FindGameObject("Root") != nullptr);
        Frame();
        CheckShowing();
        CheckAnchors();
        CheckClonesAndSearches();
        CheckAdoption();
        CheckExport(documents);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_game_ui_helpers", &ScenarioOptions, &Play, "game UI helpers scenario passed"});
}
