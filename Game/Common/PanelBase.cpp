/*
 * Creates panels from prefabs and gives them their basic hiding and closing. Create returns either
 * a panel attached to its parent and holding its data, or null after logging the prefab's name, so
 * callers have to test the result. How a panel closes depends on whether it has a Record: with one
 * the registry does it, without one the panel destroys its own object. The registrations that
 * follow also cover the related screen and list types.
 */
#include "Game/Common/PanelBase.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameText.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/ControllerBase.h"
#include "Managed/Api/Logging/Debug.h"

namespace game
{
    using MorvaEngine::Object;

    Ref<PanelBase> PanelBase::Create(Ref<System::String> prefabName, Ref<MorvaEngine::Transform> parent, Ref<System::Object> data)
    {
        Ref<MorvaEngine::Object> loaded = AssetLoader::Load(prefabName, nullptr, AssetLoader::kKindBySelector, false);
        Ref<MorvaEngine::GameObject> prefab;
        // The class must match exactly before the cast. An asset of another class leaves prefab
        // null and so ends in the same log and null result as a missing one.
        if (loaded.Get() != nullptr && loaded->QuoraxGetClass() == ClassOf<MorvaEngine::GameObject>())
            prefab = Cast<MorvaEngine::GameObject>(loaded);
        if (!Object::op_Implicit(prefab))
        {
            MorvaEngine::Debug::LogError(System::String::Concat(Text(kMissingPrefabLog), prefabName));
            return nullptr;
        }
        Ref<MorvaEngine::GameObject> clone = Cast<MorvaEngine::GameObject>(Object::Instantiate(prefab));
        Ref<MorvaEngine::Transform> transform = clone->get_transform();
        // The parent is set first because position and scale are local to it; values set earlier
        // could be changed by the move to the new parent.
        transform->SetParent(parent);
        transform->set_localPosition(MorvaEngine::Vector3(0.0f, 0.0f, 0.0f));
        transform->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
        // The search covers the clone's root object only, so the panel component has to sit there
        // and not on a child.
        Ref<PanelBase> panel = clone->GetComponent<PanelBase>();
        if (!Object::op_Implicit(panel))
        {
            // No half-made panel is left behind.
            MorvaEngine::Debug::LogError(System::String::Concat(Text(kNoPanelLog), prefabName));
            Object::Destroy(clone);
            return nullptr;
        }
        // Stored after Instantiate, so panel code that runs during instantiation does not see the
        // data yet. Create itself calls neither Init nor Show.
        panel->data = data;
        return panel;
    }

    // Only deactivates the object; the panel and its data stay and can be activated again, unlike
    // after Close.
    void PanelBase::Hide() { get_gameObject()->SetActive(false); }

    void PanelBase::Close()
    {
        // A panel with a Record has to go through the registry, since destroying the object
        // directly would bypass it.
        if (Record.Get() != nullptr)
            PanelRegistry::Close(Record, -1);
        else if (Object::op_Implicit(Ref<PanelBase>(this)))
            Object::Destroy(get_gameObject());
    }

    // The base ignores the state and answers null, so a caller gets an object only from an
    // override.
    Ref<System::Object> PanelBase::SetState(bool, Ref<System::Object>) { return nullptr; }

    void PanelBase::FollowUp(Ref<System::Object>, Ref<System::Object>) {}
}

QUORAX_REGISTER(game::PanelBase, game::kGameImage)
{
    QUORAX_FIELD(data);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(DisplayItem);
    QUORAX_METHOD(ClickItem);
    QUORAX_METHOD(Create);
    QUORAX_METHOD(Init);
    QUORAX_METHOD(Run);
    QUORAX_METHOD(HookA);
    QUORAX_METHOD(HookB);
    QUORAX_METHOD(Hide);
    QUORAX_METHOD(IsInputLockedA);
    QUORAX_METHOD(IsInputLockedB);
    QUORAX_METHOD(IsInputLockedC);
    QUORAX_METHOD(IsInputLockedD);
    QUORAX_METHOD(IsInputLockedE);
    QUORAX_METHOD(IsInputLockedF);
    QUORAX_METHOD(Close);
    QUORAX_METHOD(SetState);
    QUORAX_METHOD(FollowUp);
    QUORAX_METHOD(RunPanel, QUORAX_PROTECTED);
}

QUORAX_REGISTER(game::ItemFilter, game::kGameImage) {}

QUORAX_REGISTER(game::ScreenBase, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnNumberedClick);
    QUORAX_METHOD(OnItem);
    QUORAX_METHOD(OnOpen);
    QUORAX_METHOD(HookK);
    QUORAX_METHOD(HookL);
    QUORAX_METHOD(HookM);
    QUORAX_METHOD(HookN);
    QUORAX_METHOD(HookO);
    QUORAX_METHOD(HookP);
    QUORAX_METHOD(HookQ);
    QUORAX_METHOD(HookR);
    QUORAX_METHOD(RefreshChildren);
    QUORAX_FIELD(openTag);
    QUORAX_FIELD(openArgs);
    QUORAX_FIELD(view);
    QUORAX_FIELD(itemFilter);
}

QUORAX_REGISTER(game::ListElementInfo, game::kGameImage)
{
    QUORAX_FIELD(actionName);
    QUORAX_FIELD(holder);
    QUORAX_FIELD(slot);
    QUORAX_FIELD(behaviour);
    QUORAX_FIELD(textElement);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::ListItemBase, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Bind);
    QUORAX_METHOD(Refresh);
}
