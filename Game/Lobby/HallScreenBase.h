#pragma once
// [SECTION] HallScreenBase: the base of the lobby hall's screen (HallScreen). It routes its
// items' clicks by their action names (a table of 11 commands, made on first use; a name not
// in it is left to the caller), turns the two sound toggles into the mute switches, hands out
// its controller typed (get_Controller: the paired HallController, cast once and cached; null
// when missing or of another type) and starts the hall's background services (EnsureStarted:
// service 60039 after the start scene, then the file cache's update poll, which arms only
// once; without a file cache in the running game the poll is left out, logged, and the hall
// still opens whole).
// Main thread only.

#include "Game/Common/PanelBase.h"

namespace System::Collections::Generic
{
    template<class K, class V> class Dictionary;
}

namespace game
{
    class HallController;

    class HallScreenBase : public ScreenBase
    {
        QUORAX_CLASS(HallScreenBase, "", "HallScreenBase", ScreenBase)

    public:
        static constexpr int32_t kCommandCount = 11;
        static constexpr const char* kCommands[kCommandCount] = { "btnWebsite", "btnService", "btnBank",     "btnTextPage",
                                                                  "btnRules",   "btnNotice",  "btnRecords",  "btnBack",
                                                                  "btnShared",  "btnLogout",  "btnTaskPage" };
        static constexpr const char* kWebAddress = "https://www.example.net/";
        static constexpr const char* kBoxId = "service";
        static constexpr const char* kBoxTitle = "客服";
        static constexpr const char* kBoxText = "请通过官方公众号联系客服。";
        static constexpr const char* kBackError = "HallScreenBase: leaving the hall";
        static constexpr const char* kNoFileCache = "HallScreenBase: no versioned file cache; the update poll is not started";
        static constexpr const char* kEffectsToggle = "tglEffects";
        static constexpr const char* kMusicToggle = "tglMusic";
        // The mall ("Records") and the sign-in ("Start") of the build's scene list.
        static constexpr int32_t kRecordScene = 6;
        static constexpr int32_t kLoginScene = 0;

        HallScreenBase() {}
        Ref<HallController> get_Controller();
        static void EnsureStarted();
        bool OnItemClick(Ref<System::Object> item);
        bool OnItemToggle(Ref<System::Object> item, bool on);
        void OnNumberedClick(int32_t number, Ref<System::Object> arguments) override;
        void OnItem(Ref<UiItem> item) override;
        void OnOpen() override;

        Ref<HallController> hallController;

        static inline Ref<System::Collections::Generic::Dictionary<Ref<System::String>, int32_t>> commands;
    };
}
