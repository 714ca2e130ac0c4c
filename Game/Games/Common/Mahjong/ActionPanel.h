#pragma once
// [SECTION] ActionPanel: the action panel of a 136-tile table: the claim buttons, the option
// list, the sequence confirmation, the hint markers and the declare button; the commands,
// the continue countdown and the digits; the replay bar. The table's tile state is its round
// state, whose names for the claim offers MahjongRoundState.h gives; the own seat is the
// table's view seat, the scaled seat what SeatUtil.ScaleForMode makes of it.
//   - Refresh (the claim offer arrived) lines the buttons (items, in the order of Button)
//     up right to left from layoutStart, layoutSpacing apart: hint (no declare block, the
//     hand not locked, a hint tile), win (win flag 1), sequence (an option, and with n the
//     next seat (SeatUtil.NextSeat) of the source position, (own seat - n + 4) mod 4 is 0),
//     triplet (the triplet seat, made a table seat, is the own seat), quad (a claim tile and
//     the quad seat is the scaled seat, or own quad options with the hand not locked). When one shows: kShownSound,
//     claimShown, the board's highlight on and passSource copied to passValue; the pass
//     button shows exactly then. It answers claimShown. RefreshMarks shows `marks` while a
//     button shows. HideOptions hides the option box and its items; HideActions the buttons;
//     HideAll the continue countdown, the options, the buttons and the option box.
//   - Action buttons (command kCommandAction, name part 1 one of kActionNames; none while a
//     recording plays view-only; a click sound unless it is pass): hint turns the markers
//     on; win sends {8, s}; sequence shows the options, or with one option confirms it;
//     triplet {6, s, claim}; quad {7, s, claim, 0} on a claim tile, else the options, or
//     the one option {7, s, tile, kind}; pass {13, s, passValue}; the buttons hide after
//     each, and after an unknown name.
//   - ShowOptions: n options use items 0..2 for n = 3, else from item 1; each ActionOption
//     gets its tiles and index; an item past the array is skipped. An option click
//     (kCommandOption) sends the quad option or confirms the sequence option, then HideAll.
//   - ConfirmSequence (on GameRoot's runner when there is one, else the panel): no
//     confirm tile among the two sends {5, s, claim, a, b}; else, with a current game, a
//     mode-2 box kConfirmTitle with the board's claim time limit and the argument 1, and it
//     waits on confirmAnswer: 1 sends, 2 shows the options again (one option: pass), 3 logs
//     and passes. OnConfirmAnswer: only for kConfirmTitle; button 1 with the refusal text as
//     the box's first argument answers 3, else index + 1. (The flagged-player form of the box
//     waits for the player flag, which is not kept.)
//   - SetHintsShown calls MahjongTable.ShowHintMarkers on a change. CanDeclare: declareLimit
//     2 or more (an info line), the hand not locked, no win button, declare code below
//     declareCodeLimit, declare count below declareLimit, no own flagged tile, no declare
//     block. HasOwnFlaggedTile: with a declare code c, one of the own seat's five seat codes
//     is c; without, a declare made. RefreshDeclareButton shows the declare button by it.
//   - Commands (OnClick): name part 0 one of kCommandNames (a table built once); another or
//     none is not handled. Pass, option, declare and the action buttons are refused (but
//     handled) while view-only. Pass sends {13, s, passValue}, hides all and refreshes the
//     declare button; declare sends {27, s} and hides it; continue now ends the countdown;
//     the seat flag switch sends the 5041 option request with 1 while seatFlagMarker is
//     hidden, 0 while it shows; reset replay (refused while view-only too) clears the centre
//     board's marker, resets the table's replay and hides waitingMarker and stateMarkerB;
//     play again logs, finishes the table, asks for a quick join and hides both end boxes;
//     the five replay commands are the table's.
//   - The continue countdown (Countdown): three seconds of real time in countdownText as
//     whole seconds + kSecondsSuffix every kCountdownStep; at its end, or on EndCountdown,
//     the table's Continue, once. HideCountdown stops it without continuing. ShowDigits
//     (0-99, clamped) on the tens and units images.
//   - RefreshStatus (every frame, nothing while view-only): seated, waitingMarker shows
//     while the table's statusFlagA is clear, the own player (RequestApi.get_MyPlayer) is in
//     state 2 and the room's finished rounds differ from its rounds; then, only where the
//     own level's third level value (GameBase.GetLevelValue) is 1, countBox shows for 2 or
//     more members of a room not begun, below the rules' player count (RuleValueA), and
//     with it seatFlagMarker by the member flags (MemberExtra, the 5041 reply's array) at
//     the member of the own seat (MemberSeats, the seat index map) and countText the
//     members + kMembersSuffix. A seat past either array shows no marker. Not seated:
//     stateMarkerA shows in state 2, stateMarkerB with statusFlagB in state 1.
//   - The replay bar: ShowStopped, RefreshReplayBar (stepText, lastStepText, the slider moved
//     with ignoreSlider set), OnSliderChanged (kSliderName seeks), ShowSpeed, ShowReplayBar.
// Main thread only.

#include "Game/Games/Common/Mahjong/TableElements.h"

namespace MorvaEngine
{
    class Sprite;
    namespace UI
    {
        class Image;
    }
}

namespace MorvaEngine::UI
{
    class Slider;
    class Text;
}

namespace System::Collections
{
    class IEnumerator;
    namespace Generic
    {
        template<class T> class List;
    }
}

namespace game
{
    class MahjongTable;
    class MessageBoxArgs;
    class TextLabel;
    class UiItem;

    // One entry of the action panel's option list: its index and kind and the tiles it shows.
    class ActionOption : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ActionOption, "", "ActionOption", MorvaEngine::ManagedBehaviour)

    public:
        ActionOption() {}
        void ShowSequence(int8_t claim, int8_t a, int8_t b, int32_t option);
        void ShowQuad(int32_t tile, int32_t option);

        int32_t index;
        bool quad;
        Ref<Array<int32_t>> tiles;
    };

    // The hint markers: ShowAt enables and places one marker per screen point, disables the
    // rest; null or no points hides them all.
    class MarkerSet : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(MarkerSet, "", "MarkerSet", MorvaEngine::ManagedBehaviour)

    public:
        MarkerSet() {}
        void ShowAt(Ref<System::Collections::Generic::List<MorvaEngine::Vector3>> points);

        Ref<Array<Ref<MorvaEngine::GameObject>>> markers;
    };

    class ActionPanel : public TablePanelBase
    {
        QUORAX_CLASS(ActionPanel, "", "ActionPanel", TablePanelBase)

    public:
        enum Button : int32_t { kHint, kWin, kSequence, kTriplet, kQuad, kPass, kButtonCount };
        enum Command : int32_t
        {
            kCommandAction,
            kCommandPass,
            kCommandOption,
            kCommandDeclare,
            kCommandResetReplay,
            kCommandPlayAgain,
            kCommandContinue,
            kCommandSeatFlag,
            kCommandStepBack,
            kCommandStepForward,
            kCommandPlay,
            kCommandPause,
            kCommandSpeed,
            kCommandCount
        };
        static constexpr const char* kCommandNames[kCommandCount] = { "action",      "pass",        "option",     "declare",
                                                                      "resetReplay", "playAgain",   "continueNow", "seatFlag",
                                                                      "stepBack",    "stepForward", "playReplay", "pauseReplay",
                                                                      "replaySpeed" };
        static constexpr const char* kPlayAgainLog = "ActionPanel: play again";
        // Name part 1 of an action button, by Button.
        static constexpr const char* kActionNames[kButtonCount] = { "hint", "win", "sequence", "triplet", "quad", "pass" };
        static constexpr const char* kClickSound = "action_click";
        static constexpr const char* kConfirmTitle = "sequence_confirm";
        static constexpr const char* kConfirmText = "sequence_confirm_text";
        static constexpr const char* kConfirmData = "sequence_confirm_data";
        static constexpr const char* kRefusedText = "sequence_refused";
        static constexpr const char* kRefusedLog = "ActionPanel: the sequence confirmation was refused";
        static constexpr const char* kDeclareLog = "ActionPanel: declare limits ";
        static constexpr int32_t kBoxMode = 2;
        static constexpr int32_t kOptionSlots = 3;
        static constexpr int32_t kSeatCodesPerSeat = 5;
        static constexpr int32_t kMinDeclareLimit = 2;
        // confirmAnswer values.
        enum Answer : int32_t { kAnswerNone, kAnswerConfirm, kAnswerCancel, kAnswerRefused };
        static constexpr int32_t kWinAction = 8;
        static constexpr int32_t kSequenceAction = 5;
        static constexpr int32_t kTripletAction = 6;
        static constexpr int32_t kQuadAction = 7;
        static constexpr const char* kSliderName = "replaySlider";
        static constexpr const char* kSpeedPrefix = "x";
        static constexpr const char* kSeekLog = "ActionPanel: the replay slider seeks";
        static constexpr const char* kShownSound = "action_shown";
        static constexpr const char* kSecondsSuffix = "s";
        static constexpr int32_t kPassAction = 13;
        static constexpr int32_t kDeclareAction = 27;
        static constexpr float kCountdownSeconds = 3.0f;
        static constexpr float kCountdownStep = 0.05f;
        static constexpr const char* kMembersSuffix = "/";
        static constexpr int32_t kWaitingState = 2;  // the own player's state between hands
        static constexpr int32_t kPlayingState = 1;
        static constexpr int32_t kLevelColumn = 3;   // the level value that enables the count box
        static constexpr int32_t kMinMembers = 2;

        ActionPanel();

        void ShowStopped(bool stopped);
        void RefreshReplayBar();
        void ShowReplayBar();
        void ShowSpeed(int32_t speed);
        bool OnSliderChanged(Ref<UiItem> item, float value);
        bool Refresh();
        void RefreshMarks();
        void ShowOptions(bool sequence);
        void OnActionClick(Ref<UiItem> button);
        Ref<System::Collections::IEnumerator> ConfirmSequence(Ref<UiItem> button, int8_t tileA, int8_t tileB);
        bool OnConfirmAnswer(int32_t index, Ref<MessageBoxArgs> box);
        bool get_HintsShown() { return hintsShown; }
        void SetHintsShown(bool on);
        bool CanDeclare();
        bool HasOwnFlaggedTile();
        void RefreshDeclareButton();
        void HideOptions();
        void HideActions();
        void HideAll();
        void HideDeclareButton();
        bool OnClick(Ref<UiItem> item);
        Ref<System::Collections::IEnumerator> Countdown();
        void EndCountdown();
        void HideCountdown();
        void ShowDigits(int32_t value);
        void RefreshStatus();
        void Update();  // engine message: RefreshStatus

        Ref<MahjongTable> table;
        Ref<MorvaEngine::GameObject> replayBar;
        Ref<MorvaEngine::GameObject> playButton;
        Ref<MorvaEngine::GameObject> pauseButton;
        Ref<MorvaEngine::UI::Slider> replaySlider;
        Ref<MorvaEngine::UI::Text> stepText;
        Ref<MorvaEngine::UI::Text> lastStepText;
        Ref<TextLabel> speedLabel;
        bool ignoreSlider;
        Ref<Array<Ref<MorvaEngine::GameObject>>> items;  // kButtonCount, by Button
        Ref<MorvaEngine::GameObject> extra;
        Ref<MorvaEngine::GameObject> marks;
        Ref<MorvaEngine::GameObject> options;
        Ref<Array<Ref<ActionOption>>> optionItems;
        Ref<MarkerSet> hintMarkers;
        Ref<MorvaEngine::GameObject> countdown;
        Ref<MorvaEngine::GameObject> countdownB;
        Ref<MorvaEngine::UI::Image> tensDigit;
        Ref<MorvaEngine::UI::Image> unitsDigit;
        Ref<Array<Ref<MorvaEngine::Sprite>>> digitSprites;  // 0-9
        Ref<MorvaEngine::GameObject> declareButton;
        Ref<MorvaEngine::GameObject> seatFlagMarker;
        Ref<MorvaEngine::GameObject> waitingMarker;
        Ref<MorvaEngine::GameObject> stateMarkerA;
        Ref<MorvaEngine::GameObject> stateMarkerB;
        Ref<MorvaEngine::GameObject> countBox;
        Ref<MorvaEngine::UI::Text> countText;
        Ref<MorvaEngine::GameObject> endBoxA;
        Ref<MorvaEngine::GameObject> endBoxB;
        Ref<MorvaEngine::GameObject> countdownBox;  // the continue countdown
        Ref<MorvaEngine::UI::Text> countdownText;
        MorvaEngine::Vector3 layoutStart;
        float layoutSpacing;
        bool claimShown;
        bool hintsShown;
        int32_t confirmAnswer;
        bool countdownRunning;

    private:
        void PlaceButton(Ref<MorvaEngine::GameObject> button, MorvaEngine::Vector3& at);
        Ref<Array<int32_t>> SeatAction(int32_t code, int32_t length);
        Ref<Array<int32_t>> SequenceAction(int8_t tileA, int8_t tileB);
        Ref<Array<int32_t>> QuadOptionAction(int32_t option);
        void SendPass();
        void StartConfirm(Ref<UiItem> button, int32_t option);
    };
}
