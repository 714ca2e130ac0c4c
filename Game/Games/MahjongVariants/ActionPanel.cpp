#include "Game/Games/MahjongVariants/ActionPanel.h"

#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Mahjong136/Table/MahjongTable.h"

namespace game
{
    namespace
    {
        constexpr const char* kSingleEventNotice = "ActionPanel: a recording of one event has nothing to play";

        void SetActiveIfLive(Ref<MorvaEngine::GameObject> object, bool active)
        {
            if (MorvaEngine::Object::op_Implicit(object))
                object->SetActive(active);
        }

        int32_t EventCount(Ref<MahjongTable> table)
        {
            return table->replayEvents.Get() != nullptr ? table->replayEvents->get_Length() : 0;
        }
    }

    void ActionPanel::ShowStopped(bool stopped)
    {
        SetActiveIfLive(playButton, stopped);
        SetActiveIfLive(pauseButton, !stopped);
    }

    void ActionPanel::RefreshReplayBar()
    {
        shownStep = table->replayIndex;
        shownLast = EventCount(table) - 1;
    }

    void ActionPanel::ShowReplayBar() { SetActiveIfLive(replayBar, true); }

    void ActionPanel::PlayReplay()
    {
        const int32_t count = EventCount(table);
        if (count == 1)
        {
            LevelLog::Info(Ref<System::String>(QuoraxStringNew(kSingleEventNotice)));
            return;
        }
        if (table->replayIndex < 0 || table->replayIndex >= count)
            return;
        table->replayMode = MahjongTable::kReplayPlaying;
        table->PlayReplayEvent();
        ShowStopped(false);
        RefreshReplayBar();
    }
}

QUORAX_REGISTER(game::ActionPanel, game::kGameImage)
{
    QUORAX_FIELD(table);
    QUORAX_FIELD(replayBar);
    QUORAX_FIELD(playButton);
    QUORAX_FIELD(pauseButton);
    QUORAX_FIELD(shownStep);
    QUORAX_FIELD(shownLast);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowStopped);
    QUORAX_METHOD(RefreshReplayBar);
    QUORAX_METHOD(ShowReplayBar);
    QUORAX_METHOD(PlayReplay);
}
