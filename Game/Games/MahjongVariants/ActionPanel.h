#pragma once
// [SECTION] ActionPanel: the action panel of a 136-tile table. First cut: only its replay
// bar, as the table's replay uses it: the paused look (the play button shown, the pause
// button hidden, or the reverse), the refresh (the position it shows: the current replay
// event and the last one, -1 without events), showing the bar, and play (one event: a notice
// line instead; otherwise the table's replay plays from its index). Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class MahjongTable;

    class ActionPanel : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ActionPanel, "", "ActionPanel", MorvaEngine::ManagedBehaviour)

    public:
        ActionPanel() { shownLast = -1; }

        void ShowStopped(bool stopped);
        void RefreshReplayBar();
        void ShowReplayBar();
        void PlayReplay();

        Ref<MahjongTable> table;
        Ref<MorvaEngine::GameObject> replayBar;
        Ref<MorvaEngine::GameObject> playButton;
        Ref<MorvaEngine::GameObject> pauseButton;
        int32_t shownStep;
        int32_t shownLast;
    };
}
