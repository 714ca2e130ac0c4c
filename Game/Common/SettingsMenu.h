#pragma once
// [SECTION] SettingsMenu: the shared in-game menu panel of the tables and the lobby.
//   - OnClick (the clicked UI item, an optional leave callback) handles the item whose action
//     name is one of the seven menu actions (kActions, in case order) and answers whether it
//     did: the screenshot, the global sound switch (saved), leave, a reserved hook, the
//     panel's show/hide, the help prompt and the option (the item's first argument: an integer
//     becomes the option; the text itself is saved under kOptionKey in the local settings
//     table either way; an item without arguments raises the index error). Anything other
//     than a UI item raises the cast error.
//   - Leave: the root's delayed action first; a given callback then takes over. Otherwise the
//     request API's way back by the player's table state and the scene (RequestApi.LeaveScene,
//     the server choice kept): back to the first scene from outside scenes 5-7 when not at a
//     table and not seated, with the state cleared, the lobby's pending room reset and the
//     connection closed (not as lost).
//   - UpdateItemVisual draws the option items (kSelectedSprite on the chosen option,
//     kUnselectedSprite on the others; a first argument that is no number raises the format
//     error) and the sound switch (kSoundSprite in its muted or unmuted variant); any other
//     item: false, nothing drawn.
// The option is a process-wide static (1 at first; LoadOption reads the saved one, a text that
// is no number keeps it). Main thread only.

#include <iterator>

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections::Generic
    {
        template<class K, class V> class Dictionary;
    }
}

namespace MorvaEngine::UI
{
    class Text;
}

namespace game
{
    class UiItem;

    class SettingsMenu : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SettingsMenu, "", "SettingsMenu", MorvaEngine::ManagedBehaviour)
        QUORAX_CCTOR(SettingsMenu)

    public:
        using StringRef = Ref<System::String>;
        // The request layer's leave of the current scene (the server choice kept), lent at
        // start-up; unset, Leave without a callback logs and stays.
        static inline void (*leaveScene)() = nullptr;
        using ActionTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;
        enum Action : int32_t
        {
            kScreenshot = 0,
            kSoundSwitch = 1,
            kLeave = 2,
            kReserved = 3,
            kShowHide = 4,
            kHelpPrompt = 5,
            kOption = 6,
        };
        static constexpr const char* kActions[] = {
            "menu_screenshot",  // kScreenshot
            "menu_sound",       // kSoundSwitch
            "menu_leave",       // kLeave
            "menu_reserved",    // kReserved
            "menu_panel",       // kShowHide
            "menu_help",        // kHelpPrompt
            "menu_option",      // kOption
        };
        static_assert(std::size(kActions) == kOption + 1);
        static constexpr int32_t kFirstOption = 1;
        static constexpr int32_t kVisualMode = 3;
        static constexpr const char* kOptionKind = "menu_value";
        static constexpr const char* kOptionKey = "menu_option";
        static constexpr const char* kSelectedSprite = "menu_on";
        static constexpr const char* kUnselectedSprite = "menu_off";
        static constexpr const char* kSoundSprite = "menu_sound";
        static constexpr const char* kMutedVariant = "muted";
        static constexpr const char* kUnmutedVariant = "unmuted";

        SettingsMenu() {}
        void SetLabelText(StringRef text);
        bool OnClick(Ref<System::Object> item, Ref<System::Action<>> callback);
        bool UpdateItemVisual(Ref<UiItem> item);
        static int32_t get_Option();
        static void SetOption(int32_t value);
        static void LoadOption();
        static void ReloadOption() { LoadOption(); }
        static void SaveSettings();
        static void ResetForTests();

        Ref<MorvaEngine::UI::Text> label;
        Ref<MorvaEngine::GameObject> panel;

    private:
        static void Leave(Ref<System::Action<>> callback);
        void ChooseOption(Ref<UiItem> item);

        static inline int32_t s_Option;
        static inline Ref<ActionTable> s_Actions;
    };
}
