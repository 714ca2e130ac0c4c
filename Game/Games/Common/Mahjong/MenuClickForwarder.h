#pragma once
// [SECTION] MenuClickForwarder: a 136-tile table's component that hands its menu items to the
// shared settings menu while that menu lives: drawing them, and their clicks with the leave
// callback bound to the owning table's LeaveTable. Without a live menu nothing happens (false).
// Main thread only.

#include "Game/Games/Common/Mahjong/TableUiBase.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class SettingsMenu;
    class UiItem;

    class MenuClickForwarder final : public TablePanelHost
    {
        QUORAX_CLASS(MenuClickForwarder, "", "MenuClickForwarder", TablePanelHost)

    public:
        MenuClickForwarder() {}
        bool UpdateItemVisual(Ref<UiItem> item);
        bool OnClick(Ref<UiItem> clicked, Ref<System::Object> data);
        Ref<System::Action<>> LeaveCallback();  // the owner's LeaveTable

        Ref<SettingsMenu> settingsMenu;
    };
}
