#pragma once
// [SECTION] RoomInfoWindow: the small window of a room's information text with its
// do-not-show-again toggle. The lobby calls Close, then CheckOpen: in the lobby entered from
// the start scene it opens record 1000; on the room list it opens the current room kind's
// information once per change of kind, when that kind's entry asks for it. Confirming with
// the toggle on records the dismissal in the room's settings file.
//   - The window is its panel (panelHost); its text is part 0 of the description the panel
//     was opened with (a TextPartsRecord as the open argument; empty without one).
//   - Clicks carry the clicked object's name parts; the first names the action.
// Main thread only.

#include "Game/Common/PanelBase.h"

namespace MorvaEngine::UI
{
    class Text;
    class Toggle;
}

namespace game
{
    class TextPartsRecord;

    class RoomInfoWindow : public ScreenBase
    {
        QUORAX_CLASS(RoomInfoWindow, "", "RoomInfoWindow", ScreenBase)
        QUORAX_CCTOR(RoomInfoWindow)

    public:
        static constexpr int32_t kLobbyRecord = 1000;
        static constexpr const char* kConfirmAction = "btnConfirm";
        static constexpr const char* kCloseAction = "btnClose";

        RoomInfoWindow() {}
        static void Close();
        static void CheckOpen();
        void ShowText();
        void OnClick(Ref<TextPartsRecord> click);

        Ref<PanelBase> panelHost;
        Ref<MorvaEngine::UI::Toggle> dontShowToggle;
        Ref<MorvaEngine::UI::Text> infoText;

        static Ref<PanelBase> get_Current();
        static int32_t get_LastRoomKind();

    private:
        static inline Ref<PanelBase> current;
        static inline int32_t lastRoomKind;
    };
}
