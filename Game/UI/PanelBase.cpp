/*
 * Gives the panel base its default behaviour and registers the UI base types with the runtime. A
 * derived panel overrides the virtual operations it needs, and closing goes through the registry
 * whenever the panel has a record.
 */
#include "Game/UI/PanelBase.h"

#include "Game/Common/UiItem.h"
#include "Game/Games/Mahjong136/ControllerBase.h"

namespace game
{
    using MorvaEngine::Object;

    void PanelBase::Close()
    {
        // The record is tested first because the registry must do the closing for a panel it
        // tracks; destroying the object directly is left for one without a record, and then only
        // if the object test passes.
        if (Record.Get() != nullptr)
            PanelRegistry::Close(Record, -1);
        else if (Object::op_Implicit(Ref<PanelBase>(this)))
            Object::Destroy(get_gameObject());
    }

    // Null is the result whatever the arguments, so a caller must accept null from a panel that
    // doesn't override this.
    Ref<System::Object> PanelBase::SetState(bool, Ref<System::Object>) { return nullptr; }

    void PanelBase::FollowUp(Ref<System::Object>, Ref<System::Object>) {}
}

QUORAX_REGISTER(game::PanelBase, game::kGameImage)
{
    QUORAX_FIELD(owner);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Close);
    QUORAX_METHOD(SetState);
    QUORAX_METHOD(FollowUp);
    QUORAX_METHOD(IsInputLockedA);
    QUORAX_METHOD(IsInputLockedB);
}

// The body is empty because the delegate type declares no members of its own.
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
