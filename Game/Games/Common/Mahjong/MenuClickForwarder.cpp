/*
 * Relays the drawing and the clicks of menu items to the settings menu and returns that menu's own
 * answer; a click also carries the action built by LeaveCallback.
 */
#include "Game/Games/Common/Mahjong/MenuClickForwarder.h"

#include "Game/Common/SettingsMenu.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    bool MenuClickForwarder::UpdateItemVisual(Ref<UiItem> item)
    {
        // The liveness test has to come first: && then skips the call on a missing or destroyed
        // menu.
        return MorvaEngine::Object::op_Implicit(settingsMenu) && settingsMenu->UpdateItemVisual(item);
    }

    // The data is the item's own; the menu reads what it needs from the item.
    bool MenuClickForwarder::OnClick(Ref<UiItem> clicked, Ref<System::Object>)
    {
        return MorvaEngine::Object::op_Implicit(settingsMenu) && settingsMenu->OnClick(clicked, LeaveCallback());
    }

    // Builds a new action for each click, bound to the owner held at that moment.
    Ref<System::Action<>> MenuClickForwarder::LeaveCallback() { return System::Action<>::Bind<&MahjongTable::LeaveTable>(owner); }
}

QUORAX_REGISTER(game::MenuClickForwarder, game::kGameImage)
{
    QUORAX_FIELD(settingsMenu);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(UpdateItemVisual);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(LeaveCallback);
}
