#pragma once
// [SECTION] SettingsMenu: the shared in-game menu panel of the tables. First cut:
//   - OnClick: the leave item (action kLeaveKey) runs the leave callback, when one is given,
//     and counts as handled; every other click is left to the table;
//   - UpdateItem: an item whose note text is kValueSwitchText gets kOnSprite when its first
//     parameter, read as an integer, equals currentValue, else kOffSprite; one whose note
//     text is kEffectsSwitchText gets the sprite of the effects mute switch; both answer
//     true. Any other item: false, nothing changed.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class UiItem;

    class SettingsMenu : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SettingsMenu, "", "SettingsMenu", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        static constexpr const char* kLeaveKey = "menu_leave";
        static constexpr const char* kValueSwitchText = "menu_value";
        static constexpr const char* kEffectsSwitchText = "menu_effects";
        static constexpr const char* kOnSprite = "menu_on";
        static constexpr const char* kOffSprite = "menu_off";

        SettingsMenu() {}
        bool OnClick(Ref<UiItem> item, StringRef clickText, Ref<System::Action<>> leave);
        bool UpdateItem(Ref<UiItem> item);

        int32_t currentValue;
    };
}
