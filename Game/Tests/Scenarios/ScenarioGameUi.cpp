// The UI service's showing, layout and cloning helpers and the generic component searches
// on the engine's own transforms in the headless player: hiding by scale collapses only x,
// the layer form without a layer component and the active form the object; anchors take the
// offsets and the rectangle stays; clones sit under their parent at local scale 1; a look
// rotation that cannot be made keeps the old one; a grandparent's component is found.
#include <math.h>

#include "Game/Common/GameUi.h"
#include "Game/Common/UiUtil.h"
#include "Game/UI/PanelBase.h"
#include "Managed/Api/Components/Components.h"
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

    void Play(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        CHECK(scenario::FindGameObject("Root") != nullptr);
        Frame();
        CheckShowing();
        CheckAnchors();
        CheckClonesAndSearches();
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_game_ui_helpers", &ScenarioOptions, &Play, "game UI helpers scenario passed"});
}
