#pragma once
// [SECTION] ActionPanel: the action panel of a 136-tile table. Still a first cut (issue 196
// completes it) in what reads the round's claim offers beyond their kinds: the option lists,
// the sequence confirmation, the hint markers, the declare test, the room status indicators,
// and the reset and play-again commands.
//   - The claim buttons (items, in the order of Button: hint, win, sequence, triplet, quad,
//     pass): Refresh shows button k < kPass exactly when the round offers an option of kind k
//     (MahjongTable.HasEntryKind) and the pass button exactly when another one shows; the
//     shown ones line up right to left from layoutStart, layoutSpacing apart. When one shows
//     it plays kShownSound, sets claimShown and copies the table's passSource into its
//     passValue; it answers claimShown. RefreshMarks shows the marks object while a button
//     shows. HideOptions hides the option object and forgets its option items; HideActions
//     hides the buttons; HideAll the continue countdown, the options, the buttons and the
//     option object, in that order. `extra` is the element the table hides on its own.
//   - Commands (OnClick): the item's name part 0 names one of kCommandNames (a table built
//     once); an item without it or with another name is not handled. Pass sends
//     {13, scaled seat, passValue} and hides all; declare sends {27, scaled seat} and hides
//     the declare button; both do nothing while a recording plays view-only. Continue now
//     ends the continue countdown; the seat flag switch sends the 5041 option request with 1
//     while seatFlagMarker is hidden, 0 while it shows; the five replay commands are the
//     table's StepBack, StepForward, PlayReplay, PauseReplay and CycleSpeed.
//   - The continue countdown (Countdown, a coroutine the table starts on the panel): three
//     seconds of real time shown in countdownText as whole seconds + kSecondsSuffix every
//     kCountdownStep; at its end, or on EndCountdown, the table's Continue, once.
//     HideCountdown stops it without continuing.
//   - The table's countdown: two objects it switches, and ShowDigits (0-99, clamped: tens and
//     units sprites of `digitSprites`).
//   - The replay bar: the paused look (the play button shown, the pause button hidden, or the
//     reverse); the refresh: stepText the replay index, lastStepText the last index (-1
//     without events), the slider at index / last (0 with fewer than two events), moved with
//     ignoreSlider set so that its change comes back without a seek; OnSliderChanged (an item
//     named kSliderName) seeks to the truncated last x value; ShowSpeed shows kSpeedPrefix +
//     the speed; showing the bar.
// The scaled seat is the table's view seat as SeatUtil.ScaleForMode sends it. Main thread only.

#include "Game/Games/MahjongVariants/TableElements.h"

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
    class TextLabel;
    class UiItem;

    class ActionPanel : public TablePanelBase
    {
        QUORAX_CLASS(ActionPanel, "", "ActionPanel", TablePanelBase)

    public:
        enum Button : int32_t { kHint, kWin, kSequence, kTriplet, kQuad, kPass, kButtonCount };
        enum Command : int32_t
        {
            kCommandPass,
            kCommandDeclare,
            kCommandContinue,
            kCommandSeatFlag,
            kCommandStepBack,
            kCommandStepForward,
            kCommandPlay,
            kCommandPause,
            kCommandSpeed,
            kCommandCount
        };
        static constexpr const char* kCommandNames[kCommandCount] = { "pass",     "declare",     "continueNow", "seatFlag", "stepBack",
                                                                      "stepForward", "playReplay", "pauseReplay", "replaySpeed" };
        static constexpr const char* kSliderName = "replaySlider";
        static constexpr const char* kSpeedPrefix = "x";
        static constexpr const char* kSeekLog = "ActionPanel: the replay slider seeks";
        static constexpr const char* kShownSound = "action_shown";
        static constexpr const char* kSecondsSuffix = "s";
        static constexpr int32_t kPassAction = 13;
        static constexpr int32_t kDeclareAction = 27;
        static constexpr float kCountdownSeconds = 3.0f;
        static constexpr float kCountdownStep = 0.05f;

        ActionPanel();

        void ShowStopped(bool stopped);
        void RefreshReplayBar();
        void ShowReplayBar();
        void ShowSpeed(int32_t speed);
        bool OnSliderChanged(Ref<UiItem> item, float value);
        bool Refresh();
        void RefreshMarks();
        void HideOptions();
        void HideActions();
        void HideAll();
        void HideDeclareButton();
        bool OnClick(Ref<UiItem> item);
        Ref<System::Collections::IEnumerator> Countdown();
        void EndCountdown();
        void HideCountdown();
        void ShowDigits(int32_t value);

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
        Ref<System::Collections::Generic::List<Ref<MorvaEngine::GameObject>>> optionItems;
        Ref<MorvaEngine::GameObject> countdown;
        Ref<MorvaEngine::GameObject> countdownB;
        Ref<MorvaEngine::UI::Image> tensDigit;
        Ref<MorvaEngine::UI::Image> unitsDigit;
        Ref<Array<Ref<MorvaEngine::Sprite>>> digitSprites;  // 0-9
        Ref<MorvaEngine::GameObject> declareButton;
        Ref<MorvaEngine::GameObject> seatFlagMarker;
        Ref<MorvaEngine::GameObject> countdownBox;  // the continue countdown
        Ref<MorvaEngine::UI::Text> countdownText;
        MorvaEngine::Vector3 layoutStart;
        float layoutSpacing;
        bool claimShown;
        bool countdownRunning;

    private:
        void PlaceButton(Ref<MorvaEngine::GameObject> button, MorvaEngine::Vector3& at);
        Ref<Array<int32_t>> SeatAction(int32_t code, int32_t length);
    };
}
