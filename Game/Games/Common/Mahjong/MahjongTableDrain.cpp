// MahjongTable: the coroutine that drains the event queue and the follow-up it runs per
// event (the follow-ups' bodies are in files of their own). A pass whose apply raises is
// logged and its event dropped; a follow-up that raises is logged and counts as ended; a step
// of the drain's own around an event (scores, the wall counter, acks, the replay's next
// event) that raises is logged and skipped, so one malformed event never stops the table.
#include "Game/Games/Common/Mahjong/MahjongTable.h"

#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/TableSupport.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Queue.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using System::Collections::IEnumerator;
    using System::String;
    using namespace table_texts;

    namespace
    {
        constexpr int32_t kScoreSeats = 4;
        constexpr int32_t kCounterIndex = 4;  // the wall count among bytes5

        // Seconds to hold each event on screen in playback. Speed 1 gives 2, speed 2 gives 1, and
        // any other value, 0 and negatives included, gives 0.5.
        float ReplayPause(int32_t speed)
        {
            if (speed == 1)
                return 2.0f;
            if (speed == 2)
                return 1.0f;
            return 0.5f;
        }

        // Runs the step at once, on the caller's stack. What the step changed before it raised
        // stays changed; only its remaining lines are lost. A return inside the lambda leaves the
        // step alone, not the coroutine around it.
        template<class Step>
        void GuardedStep(Step&& step)
        {
            try
            {
                step();
            }
            catch (const QuoraxExceptionWrapper& raised)
            {
                LevelLog::Error(String::Concat(TableText(kEventStepFailedLog), raised.Exception()->get_Message()));
            }
        }

        // Runs the routine step by step as its own; an exception ends it, logged.
        Ref<IEnumerator> Guarded(Ref<IEnumerator> routine)
        {
            // A null routine ends here without a single step.
            while (routine.Get() != nullptr)
            {
                // Stays false when MoveNext raises, so a failed step and a finished routine leave
                // through the same co_return. Only what this routine's own MoveNext raises is
                // caught here.
                bool more = false;
                try
                {
                    more = routine->MoveNext();
                }
                catch (const QuoraxExceptionWrapper& raised)
                {
                    LevelLog::Error(String::Concat(TableText(kFollowUpFailedLog), raised.Exception()->get_Message()));
                }
                if (!more)
                    co_return;
                co_yield routine->get_Current();
            }
        }
    }

    Ref<IEnumerator> MahjongTable::DrainEvents()
    {
        Ref<MahjongTable> self(this);  // the frame keeps the table
        // The head stays queued while its follow-up plays, and EnqueueEvent starts a drain only on
        // an empty queue, so events arriving meanwhile just line up behind it. Each path through
        // the loop must dequeue exactly once: without that the same event would be handled again.
        while (eventQueue->get_Count() > 0)
        {
            TableEvent head = eventQueue->Peek();
            // A scores event skips ApplyHeadEvent, the acknowledgement and the follow-up, so the
            // round state stays that of the last applied event.
            if (CodeIs(head.codes, 0, kEventScores))
            {
                LevelLog::Error(TableText(kScoresLog));
                GuardedStep([&] {
                    if (RoomSeated())
                        return;
                    // Tracking is switched on even when the codes are too short for scores. The
                    // codes hold the kind and then one score per seat: in {kind, 10, -5, -5, 0},
                    // seat 0 takes 10 from index 1 and seat 3 takes 0 from index 4, so at least
                    // five are needed.
                    scoreTracking = true;
                    OnScoreTrackingOn();
                    // Short codes set no scores.
                    if (head.codes->get_Length() > kScoreSeats)
                        for (int32_t seat = 0; seat < kScoreSeats; ++seat)
                            AddSeatScore(false, SeatUtil::SeatOffset(seat, viewSeat), head.codes->at(seat + 1));
                });
                // Outside the guarded step, so the event leaves the queue even if setting its
                // scores raised.
                eventQueue->Dequeue();
                GuardedStep([&] {
                    if (GetRoundData()->get_TurnPosition() == 0)
                        discardAllowed = true;
                });
                continue;
            }
            // The view must be back on the user's own seat before ApplyHeadEvent runs, because
            // every seat-to-position conversion there is made from viewSeat.
            if (tableState > 0 || IsStageRestart(head.codes))
            {
                SetWaiting(true);
                viewSeat = mySeat;
                LevelLog::Info(TableText(kRestartViewLog));
            }
            bool applied = false;
            try
            {
                ApplyHeadEvent();
                applied = true;
            }
            catch (const QuoraxExceptionWrapper& raised)
            {
                LevelLog::Error(String::Concat(TableText(kApplyFailedLog), raised.Exception()->get_Message()));
            }
            if (!applied)
            {
                // Values written to the round state before the raise remain; the event gets
                // neither an acknowledgement nor a follow-up.
                eventQueue->Dequeue();
                continue;
            }
            Ref<MahjongRoundState> state = GetRoundData();
            // A local echo sets no IntValue, so after one this is still the serial of the last
            // server event applied.
            eventSerial = state->get_IntValue();
            // The counter needs at least five bytes; with fewer, or with none, the board keeps the
            // count it shows.
            GuardedStep([&] {
                Ref<Array<uint8_t>> bytes5 = state->get_Bytes5();
                if (bytes5.Get() != nullptr && bytes5->get_Length() > kCounterIndex)
                    GetScene()->board->SetCounter(bytes5->at(kCounterIndex));
            });
            // A server discard is acknowledged before its follow-up plays, the other kinds after
            // theirs. An echoed discard is acknowledged in neither place: IsServerEvent is false
            // here, and the later test excludes discards.
            GuardedStep([&] {
                if (CodeIs(state->get_Codes(), 0, kEventDiscard) && state->get_IsServerEvent())
                    SendEventAck(eventSerial);
            });

            // Waits for the whole follow-up, so two events are not animated at once by this loop.
            co_yield StartCoroutine(RunFollowUp());

            // Remains false if the step raises, which then means no replay wait. The wait itself
            // has to be out here, since a lambda cannot yield for the coroutine.
            bool pause = false;
            GuardedStep([&] {
                if (!SeatUtil::get_handEnded() && !CodeIs(GetRoundData()->get_Codes(), 0, kEventDiscard))
                    SendEventAck(eventSerial);
                pause = ResumeState::get_Instance()->isPlayback;
            });
            if (pause)
                co_yield New<MorvaEngine::WaitForSeconds>(ReplayPause(replaySpeed));
            eventQueue->Dequeue();
            GuardedStep([&] {
                Ref<ResumeState> resume = ResumeState::get_Instance();
                if (!resume->Busy)
                {
                    // With a recording of 10 events and index 8, finishing an event moves to 9 and
                    // plays the last one; the next pass reaches 10 and plays nothing. Without a
                    // recording, Busy is set, and later passes skip this step for as long as it
                    // stays set.
                    ++replayIndex;
                    if (replayEvents.Get() != nullptr)
                    {
                        MorvaEngine::Debug::Log(TableText(kReplayNextLog));
                        if (replayIndex < replayEvents->get_Length())
                            PlayReplayEvent();
                    }
                    else
                    {
                        MorvaEngine::Debug::Log(TableText(kResumeDoneLog));
                        resume->Busy = true;
                    }
                }
            });
            GuardedStep([&] {
                if (GetRoundData()->get_TurnPosition() == 0)
                    discardAllowed = true;
            });
        }
    }

    Ref<IEnumerator> MahjongTable::RunFollowUp()
    {
        Ref<MahjongTable> self(this);
        // Must finish before followUp is read, because it is what chooses it. The two routines are
        // guarded apart, so a raise in one is logged on its own.
        co_yield StartCoroutine(Guarded(PrepareFollowUp()));
        if (followUp.Get() != nullptr)
            co_yield StartCoroutine(Guarded(followUp->Invoke()));
    }

    Ref<IEnumerator> MahjongTable::PrepareFollowUp()
    {
        Ref<MahjongTable> self(this);
        // While the table is being restored it is rebuilt from the round state, and the event is
        // not animated: followUp is cleared so that RunFollowUp has nothing more to run. Listeners
        // hear false before the rebuild and true after it.
        if (tableState > 0)
        {
            followUp = nullptr;
            if (onRestorePhase.Get() != nullptr)
                onRestorePhase->Invoke(false);
            co_yield StartCoroutine(RestoreTable());
            if (onRestorePhase.Get() != nullptr)
                onRestorePhase->Invoke(true);
            co_return;
        }
        int32_t kind = 0;
        // Missing codes become -1 and end in the default case, unlike a real code of 0.
        if (!TryCode(GetRoundData()->get_Codes(), 0, kind))
            kind = -1;
        switch (kind)
        {
        case kEventDraw:
            followUp = FollowUp::Bind<&MahjongTable::PlayDraw>(self);
            break;
        case kEventDiscard:
            followUp = FollowUp::Bind<&MahjongTable::PlayDiscard>(self);
            break;
        case kEventMeldFirst:
        case kEventMeldFirst + 1:
        case kEventMeldLast:
            followUp = FollowUp::Bind<&MahjongTable::PlayMeld>(self);
            break;
        case kEventWin:
            // A win differs from a hand over only by this log line; PlayEvent has already given
            // resultState a different value for each.
            LevelLog::Info(TableText(kWinLog));
            [[fallthrough]];
        case kEventHandOver:
            followUp = FollowUp::Bind<&MahjongTable::PlayHandEnd>(self);
            break;
        case kEventStage:
            followUp = FollowUp::Bind<&MahjongTable::PlayStage>(self);
            break;
        case kEventSeatSignal:
            followUp = FollowUp::Bind<&MahjongTable::PlaySeatSignal>(self);
            break;
        default:
            // Clearing matters: followUp is a member, and the previous event's routine would
            // otherwise play again.
            followUp = nullptr;
            break;
        }
    }
}
