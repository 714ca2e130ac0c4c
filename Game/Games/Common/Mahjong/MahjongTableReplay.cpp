// MahjongTable: the table configuration and the replay of a recorded hand.
#include "Game/Games/Common/Mahjong/MahjongTable.h"

#include <iterator>

#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TableSupport.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Games/Common/Mahjong/CentreBoard.h"
#include "Game/Games/Common/Mahjong/MahjongGame.h"
#include "Game/Common/SeatUtil.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"

namespace game
{
    using namespace table_texts;

    namespace
    {
        // GetWildRule starts its countdown at the last of these, so a wildOptions array that is
        // present needs at least five entries.
        constexpr int32_t kWildRuleCount = 5;
        // Tiles in the wall by tileSetKind.
        constexpr int32_t kTileSetCounts[] = { 136, 144, 108, 68 };

        // A recorded entry carries its binary record as Base64 text; ReadRecord then reads the
        // decoded bytes from offset 0.
        Ref<Array<uint8_t>> Decoded(Ref<RecordedEntry> entry) { return System::Convert::FromBase64String(entry->text); }
    }

    // The wall size is kept in SeatUtil rather than in the table, so it is pushed there with every
    // configuration. Kind 2, for example, sets 108 tiles; a kind outside 0 to 3 leaves the
    // SeatUtil count as it was.
    void MahjongTable::StoreConfig(TableConfig record)
    {
        hasConfig = true;
        config = record;
        const int32_t kind = record.tileSetKind;
        if (kind >= 0 && kind < (int32_t)std::size(kTileSetCounts))
            SeatUtil::set_wallTileCount(kTileSetCounts[kind]);
    }

    // Without a configuration the table has no wild tiles.
    bool MahjongTable::HasNoWildTiles() { return config.wildOptions.Get() == nullptr || config.wildOptions->at(0) == 0; }

    // Scans from the highest option down, so the highest one set to 1 wins: options 1, 0, 1, 0, 0
    // give rule 2. The result 0 covers both option 0 and no match at all, which is why
    // HasNoWildTiles tests entry 0 separately.
    int32_t MahjongTable::GetWildRule()
    {
        for (int32_t i = kWildRuleCount - 1; config.wildOptions.Get() != nullptr && i >= 0; --i)
            if (config.wildOptions->at(i) == 1)
                return i;
        return 0;
    }

    // Entry 0 must be the configuration; the entries after it are sorted by their kind. Events
    // keep their recorded order, which replayIndex relies on, and if several results are present
    // the last one stays in replayResult.
    void MahjongTable::LoadRecordedHand(Ref<RecordedHand> hand)
    {
        StoreConfig(ReadRecord<TableConfig>(Decoded(hand->get_Item(0)), 0));
        Ref<System::Collections::Generic::List<TableEvent>> events = New<System::Collections::Generic::List<TableEvent>>();
        for (int32_t i = 1; i < hand->get_Count(); ++i)
        {
            Ref<RecordedEntry> entry = hand->get_Item(i);
            if (entry->kind == RecordedEntry::kEvent)
            {
                TableEvent event = ReadRecord<TableEvent>(Decoded(entry), 0);
                // The event is skipped only when its second code can be read and is below 3; a
                // stage event without a readable second code is kept.
                int32_t sub = 0;
                // Early stage events set nothing a replay shows.
                if (CodeIs(event.codes, 0, kEventStage) && TryCode(event.codes, 1, sub) && sub < 3)
                    continue;
                events->Add(event);
            }
            else if (entry->kind == RecordedEntry::kResult)
                replayResult = ReadRecord<TableResult>(Decoded(entry), 0);
        }
        replayEvents = events->ToArray();
    }

    void MahjongTable::StartRecordedHand()
    {
        // A resume of a live table has no recorded hand to play.
        Ref<RecordedHand> hand = ResumeState::get_Instance()->RecordedHand;
        if (hand.Get() == nullptr || hand->get_Count() == 0)
            return;
        // The events have to be loaded before PlayReplay, which returns at once when the count is
        // 0.
        LoadRecordedHand(hand);
        Ref<ActionPanel> panel = GetHud()->actionPanel;
        panel->ShowReplayBar();
        PlayReplay();
    }

    // Needs a replayIndex inside replayEvents. On the last event the recorded result becomes the
    // table's result, and the pending result state moves to its shown counterpart; other states
    // are left alone.
    void MahjongTable::PlayReplayEvent()
    {
        PlayEvent(replayEvents->at(replayIndex));
        if (replayIndex == replayEvents->get_Length() - 1)
        {
            result = replayResult;
            if (resultState == kResultNoWin)
                resultState = kResultNoWinShown;
            else if (resultState == kResultWin)
                resultState = kResultWinShown;
        }
    }

    // Advances playback by one event, unless a button has asked for a halt. After the last event
    // it hands over to EndReplay instead of playing.
    void MahjongTable::StepReplay()
    {
        const int32_t count = replayEvents.Get() != nullptr ? replayEvents->get_Length() : 0;
        if (count == 1)
            return;
        Ref<ActionPanel> panel = GetHud()->actionPanel;
        // StepBack, StepForward and PauseReplay leave their request in replayMode, and it is
        // consumed here without moving the index. The mode then tells whether events remain: with
        // 10 events, index 8 waits and index 9 is stopped.
        if (replayMode == kReplayBack || replayMode == kReplayForward || replayMode % 10 == kReplayPaused)
        {
            panel->ShowStopped(true);
            replayMode = replayIndex < count - 1 ? kReplayWaiting : kReplayStopped;
            return;
        }
        LevelLog::Error(TableText(kReplayStepLog));
        ++replayIndex;
        if (replayIndex < count)
            PlayReplayEvent();
        else
            EndReplay();
        panel->RefreshReplayBar();
    }

    // The index returns to 0 while the table still shows the end, so replayEnded records that
    // event 0 has yet to be shown again. StepForward reads that flag.
    void MahjongTable::EndReplay()
    {
        LevelLog::Error(TableText(kReplayEndLog));
        replayEnded = true;
        replayMode = kReplayStopped;
        replayIndex = 0;
        Ref<ActionPanel> panel = GetHud()->actionPanel;
        panel->ShowStopped(true);
        panel->RefreshReplayBar();
    }

    // [SECTION] The replay bar's controls
    int32_t MahjongTable::get_ReplayCount() { return replayEvents.Get() != nullptr ? replayEvents->get_Length() : 0; }

    // Marks the records that SeekReplay does not use to rebuild the table: stage, win and
    // hand-over events.
    bool MahjongTable::IsStepRecord(TableEvent& record)
    {
        return CodeIs(record.codes, 0, kEventStage) || CodeIs(record.codes, 0, kEventWin) || CodeIs(record.codes, 0, kEventHandOver);
    }

    void MahjongTable::StepBack()
    {
        if (get_ReplayCount() == 1 || replayMode == kReplayStopped)
            return;
        // The mode is set before the seek because SeekReplay keeps a back, forward or paused mode
        // and replaces others with kReplayJumped. At index 0 the seek is refused, but the mode
        // still makes the next StepReplay halt.
        replayMode = kReplayBack;
        SeekReplay(replayIndex - 1);
    }

    void MahjongTable::StepForward()
    {
        if (get_ReplayCount() == 1)
            return;
        replayMode = kReplayForward;
        // After the end the index is already 0, so the first step forward shows event 0 itself
        // instead of skipping to event 1.
        if (replayEnded)
        {
            replayEnded = false;
            SeekReplay(replayIndex);
        }
        else
            SeekReplay(replayIndex + 1);
    }

    void MahjongTable::PauseReplay()
    {
        if (get_ReplayCount() == 1 || replayMode == kReplayStopped)
            return;
        // The pause is added as a last decimal digit, so the mode it interrupted stays readable in
        // front: mode 3 with a pause digit of 4 would give 34. The % 10 tests elsewhere depend on
        // this form.
        replayMode = replayMode * 10 + kReplayPaused;
        SeekReplay(replayIndex);
    }

    void MahjongTable::CycleSpeed()
    {
        // Runs from 1 to kReplaySpeeds and wraps: with three speeds, 1, 2, 3 and then 1 again.
        replaySpeed = replaySpeed % kReplaySpeeds + 1;
        GetHud()->actionPanel->ShowSpeed(replaySpeed);
    }

    void MahjongTable::PlayReplay()
    {
        const int32_t count = get_ReplayCount();
        if (count == 0)
            return;
        // An index of 1 or more names an event already shown, so playback resumes with the one
        // after it.
        if (replayIndex >= 1)
            ++replayIndex;
        // Starts over when nothing past event 0 was reached or when the resume point is the last
        // event. With 10 events, index 4 resumes at 5, while index 8 becomes 9 and restarts at 0.
        if (replayIndex < 1 || replayIndex >= count - 1)
        {
            replayIndex = 0;
            tableState = kStateReplayJump;
            ResetTable();
            // The first play has no earlier run to undo.
            if (!replayFirstPlay)
                ResetReplay();
        }
        replayMode = kReplayPlaying;
        PlayReplayEvent();
        Ref<ActionPanel> panel = GetHud()->actionPanel;
        panel->ShowStopped(false);
        panel->RefreshReplayBar();
        if (count != 1)
            replayFirstPlay = false;
        else
            NoticeService::get_Instance()->Show(TableText(kReplaySingleNotice));
    }

    void MahjongTable::SeekReplay(int32_t index)
    {
        const int32_t count = get_ReplayCount();
        if (index < 0 || index >= count || count == 1)
            return;
        replayIndex = index;
        if (replayMode != kReplayBack && replayMode != kReplayForward && replayMode % 10 != kReplayPaused)
            replayMode = kReplayJumped;
        StopAllCoroutines();  // the running playback
        // Walks back to the nearest event that can rebuild the table, while replayIndex stays on
        // the requested one. If 4 and 5 are step records, a seek to 5 plays event 3 and the bar
        // still stands at 5. When none is found, the table is left as it is.
        int32_t taken = index;
        while (taken >= 0 && IsStepRecord(replayEvents->at(taken)))
            --taken;
        if (taken >= 0)
        {
            tableState = kStateReplayJump;
            ResetTable();
            PlayEvent(replayEvents->at(taken));
        }
        Ref<ActionPanel> panel = GetHud()->actionPanel;
        panel->ShowStopped(replayMode != kReplayJumped);
        panel->RefreshReplayBar();
    }

    // Clears what an earlier run may have left: the centre marker, the running routines, the end
    // box and the game state. Each object is tested first, since the scene may lack it.
    void MahjongTable::ResetReplay()
    {
        if (Ref<CentreBoard> centre = GetCentreBoard(); MorvaEngine::Object::op_Implicit(centre))
            centre->RestoreMarker();
        for (const char* name : kHandEndRoutines)
            StopCoroutine(TableText(name));
        StopAllCoroutines();  // the running playback
        if (Ref<TableUiHub> hud = GetHud(); MorvaEngine::Object::op_Implicit(hud) && MorvaEngine::Object::op_Implicit(hud->actionPanel) &&
                                            MorvaEngine::Object::op_Implicit(hud->actionPanel->endBoxB))
            hud->actionPanel->endBoxB->SetActive(false);
        if (Ref<MahjongGame> game = get_Current(); game.Get() != nullptr)
            game->ResetState();
    }

    void MahjongTable::FinishTable()
    {
        if (Ref<CentreBoard> centre = GetCentreBoard(); MorvaEngine::Object::op_Implicit(centre))
            centre->RestoreMarker();
        // The callback is null while nobody has subscribed.
        if (s_TableFinished.Get() != nullptr)
            s_TableFinished->Invoke();
    }
}
