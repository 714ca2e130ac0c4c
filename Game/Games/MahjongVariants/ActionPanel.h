#pragma once
// [SECTION] ActionPanel: the action panel of a 136-tile table. First cut (issue 196 completes
// it), with what the table
// uses of it:
//   - The replay bar: the paused look (the play button shown, the pause button hidden, or the
//     reverse), the refresh (the position it shows: the current replay event and the last
//     one, -1 without events), showing the bar, and play (one event: a notice line instead;
//     otherwise the table's replay plays from its index).
//   - The action items: Refresh shows item k exactly when the round offers an option of kind
//     k (MahjongTable.HasEntryKind), plays kShownSound once when an item appears and answers
//     whether any item shows; RefreshMarks shows the marks object while an item shows;
//     HideOptions hides the option object and forgets its option items; `extra` is the
//     element the table hides on its own.
//   - The countdown: two objects the table's countdown switches, and ShowTwoDigits (a number
//     below 100 as tens and units sprites out of `digitSprites`; anything else shows nothing).
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class Sprite;
    namespace UI
    {
        class Image;
    }
}

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class MahjongTable;

    class ActionPanel : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ActionPanel, "", "ActionPanel", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kItemCount = 5;
        static constexpr const char* kShownSound = "action_shown";

        ActionPanel();

        void ShowStopped(bool stopped);
        void RefreshReplayBar();
        void ShowReplayBar();
        void PlayReplay();
        bool Refresh();
        void RefreshMarks();
        void HideOptions();
        void ShowTwoDigits(int32_t value);

        Ref<MahjongTable> table;
        Ref<MorvaEngine::GameObject> replayBar;
        Ref<MorvaEngine::GameObject> playButton;
        Ref<MorvaEngine::GameObject> pauseButton;
        int32_t shownStep;
        int32_t shownLast;
        Ref<Array<Ref<MorvaEngine::GameObject>>> items;  // kItemCount
        Ref<MorvaEngine::GameObject> extra;
        Ref<MorvaEngine::GameObject> marks;
        Ref<MorvaEngine::GameObject> options;
        Ref<System::Collections::Generic::List<Ref<MorvaEngine::GameObject>>> optionItems;
        Ref<MorvaEngine::GameObject> countdown;
        Ref<MorvaEngine::GameObject> countdownB;
        Ref<MorvaEngine::UI::Image> tensDigit;
        Ref<MorvaEngine::UI::Image> unitsDigit;
        Ref<Array<Ref<MorvaEngine::Sprite>>> digitSprites;  // 0-9
    };
}
