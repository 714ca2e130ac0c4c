// MahjongTable: the server entry (live records, the resume snapshot, a recorded hand opened at
// its end), the routing of an event into the queue, and what the table sends back (event
// acknowledgements and command texts).
#include "Game/Common/GameDiagnostics.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/MahjongGame.h"

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/TableSupport.h"
#include "Game/Games/Common/Mahjong/TablePlugins.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileGameBase.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Queue.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/String.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace game
{
    using System::String;
    using namespace table_texts;

    namespace
    {
        constexpr int32_t kKindRecordSize = 4;  // the marshalled size of an int32
        constexpr int32_t kSpeedSubCode = 1;
        constexpr float kFastTimeScale = 50.0f;
        constexpr float kNormalTimeScale = 1.0f;

        // Asked anew on each call, so a change of playback mode takes effect with the next event.
        bool ReplayRunning() { return ResumeState::get_Instance()->isPlayback; }

        // The little-endian int32 that precedes each record; short data raises as the record
        // conversion does.
        int32_t ReadKind(Ref<Array<uint8_t>> bytes, int32_t offset)
        {
            // Comparing with length - 4 avoids adding to offset, which could overflow. With 3
            // bytes the limit is -1, so even offset 0 raises.
            if (offset < 0 || offset > bytes->get_Length() - kKindRecordSize)
                Throw(New<System::ArgumentOutOfRangeException>(TableText("offset")));
            // Built from the highest byte down, unsigned so that the shifts are well defined:
            // bytes 2, 1, 0, 0 give 0, 0, 1 and then 0x102, which is 258. Four 0xFF bytes come out
            // as -1 after the cast.
            uint32_t value = 0;
            for (int32_t i = kKindRecordSize - 1; i >= 0; --i)
                value = (value << 8) | bytes->at(offset + i);
            return (int32_t)value;
        }

        // Moves a pending result on to its shown state. Any other state is left alone, so a second
        // result record changes nothing more, and one that comes before the win or hand-over event
        // has no effect here.
        void ShowResult(int32_t& resultState)
        {
            if (resultState == MahjongTable::kResultNoWin)
                resultState = MahjongTable::kResultNoWinShown;
            else if (resultState == MahjongTable::kResultWin)
                resultState = MahjongTable::kResultWinShown;
        }
    }

    // [SECTION] Entry
    void MahjongTable::ReceiveTableData(Bytes bytes, int32_t offset)
    {
        // A missing buffer is logged and ignored, while one too short for its kind raises in
        // ReadKind.
        if (bytes.Get() == nullptr)
        {
            LevelLog::Error(TableText(kConfigMissingLog));
            return;
        }
        const int32_t kind = ReadKind(bytes, offset);
        // Logged before offset moves on, so the size includes the four bytes of the kind.
        GameDiagnostics::LogTableData(kind, bytes->get_Length() - offset);
        offset += kKindRecordSize;
        if (kind == kRecordEvent)
        {
            TableEvent event = ReadRecord<TableEvent>(bytes, offset);
            // The time scale has to be set here, as PlayEvent drops speed events without looking
            // at their values.
            PrecheckEvent(event);
            eventSeen = true;
            PlayEvent(event);
        }
        else if (kind == kRecordResult)
        {
            result = ReadRecord<TableResult>(bytes, offset);
            resultValues = result.detail.values;
            // Called before ShowResult, so it still sees resultState as the win or hand-over event
            // left it.
            OnResultRead();
            ShowResult(resultState);
        }
        else if (kind == kRecordConfig)
        {
            StoreConfig(ReadRecord<TableConfig>(bytes, offset));
            MorvaEngine::Debug::Log(String::Concat(TableText(kConfigLog), ToText(config.wildOptions->at(1))));
        }
    }

    bool MahjongTable::PrecheckEvent(TableEvent& event)
    {
        if (!CodeIs(event.codes, 0, kEventSpeed))
            return true;
        int32_t sub = 0;
        int32_t value = 0;
        // Codes {speed, 1, 1} set the fast scale of 50; {speed, 1, 0} and the shorter {speed, 1}
        // set the normal scale of 1. Any other sub code leaves the scale as it is, and missing
        // values are logged as 0.
        const bool hasSub = TryCode(event.codes, 1, sub);
        const bool hasValue = TryCode(event.codes, 2, value);
        if (hasSub && sub == kSpeedSubCode)
            MorvaEngine::Time::set_timeScale(hasValue && value == 1 ? kFastTimeScale : kNormalTimeScale);
        MorvaEngine::Debug::Log(String::Concat(TableText(kSpeedLog), ToText(sub), TableText(kSpeedValueLog), ToText(value)));
        return true;
    }

    void MahjongTable::PlayEvent(TableEvent& event)
    {
        int32_t kind = 0;
        // An event without codes matches no case and goes straight to the queue.
        if (TryCode(event.codes, 0, kind))
        {
            switch (kind)
            {
            case kEventDraw:
                // Outside playback, a draw without a serial only records the dealer's tile and
                // marks the table as dealt. It is not queued, so it causes no animation and no
                // acknowledgement. In playback the same event is queued like any other draw.
                if (!ReplayRunning() && event.intValue == kNoSerial)
                {
                    GetScene()->board->dealerTile = event.drawnTile;
                    tableState = kStateDealt;
                    return;
                }
                break;
            case kEventWin:
                // Set on arrival rather than when the queue reaches the event, so a result record
                // that comes while earlier events still play finds the right state to move on.
                resultState = kResultWin;
                break;
            case kEventHandOver:
                resultState = kResultNoWin;
                drawAnnounced = true;
                break;
            case kEventQuickBar:
                // Live, the quick bar changes at once and nothing is queued. In playback the event
                // is queued instead, and PrepareFollowUp gives it no animation.
                if (!ReplayRunning())
                {
                    ShowQuickBarFor(event);
                    return;
                }
                break;
            case kEventNotice:
            case kEventUnqueuedA:
            case kEventUnqueuedB:
            case kEventSpeed:
                return;
            case kEventBanner:
                // The banner shows immediately, ahead of anything waiting, and the event is still
                // queued so that its state gets applied in turn.
                GetHud()->effects->ShowBannerB();
                break;
            default:
                break;
            }
        }
        EnqueueEvent(event);
    }

    void MahjongTable::ShowQuickBarFor(TableEvent& event)
    {
        int32_t seat = 0;
        int32_t on = 0;
        // Codes are {kind, seat, on}. The seat is converted before it is compared with viewSeat;
        // an event for another seat, or one lacking either value, leaves the bar as it is. Only 1
        // shows it; other values hide it.
        if (TryCode(event.codes, 1, seat) && SeatUtil::ToTableSeat(seat) == viewSeat && TryCode(event.codes, 2, on))
            SetQuickBarVisible(on == 1);
    }

    void MahjongTable::SetQuickBarVisible(bool visible) { GetHud()->quickBar->SetActive(visible); }

    // Takes the resume snapshot one record at a time. A result record opens it; an event record is
    // then kept in snapshotEvent and applied once the config is there. True means the record was
    // taken with nothing outstanding, false that it was not usable or the config is still awaited.
    bool MahjongTable::ReceiveSnapshot(Bytes bytes)
    {
        if (bytes.Get() == nullptr)
            return true;
        const int32_t kind = ReadKind(bytes, 0);
        if (kind == kRecordResult)
        {
            awaitingPlace = true;
            snapshotOpen = true;
            return true;
        }
        if (kind == kRecordConfig && !hasConfig)
        {
            StoreConfig(ReadRecord<TableConfig>(bytes, kKindRecordSize));
            LevelLog::Info(TableText(kSnapshotConfigLog));
        }
        else
        {
            if (!snapshotOpen)
                return false;
            TableEvent event = ReadRecord<TableEvent>(bytes, kKindRecordSize);
            // Refused without closing the snapshot, so a later event can still fill it.
            if (!IsSnapshotKind(event.codes))
                return false;
            snapshotOpen = false;
            // Kept before the config is checked: if there is none yet, this call returns false,
            // and the config record that follows applies the event stored here.
            snapshotEvent = event;
            int32_t eventKind = 0;
            TryCode(event.codes, 0, eventKind);
            LevelLog::Error(String::Concat(TableText(kSnapshotKindLog), ToText(eventKind)));
            if (!hasConfig)
                return false;
            LevelLog::Info(TableText(kSnapshotApplyLog));
        }
        // Set before ApplySnapshot, so code run from there already sees the table in this state.
        tableState = kStateSnapshot;
        ApplySnapshot(snapshotEvent);
        snapshotOpen = true;
        return true;
    }

    // Rejects the kinds that in live play never reach ApplyHeadEvent: PlayEvent handles or drops
    // five of them, and DrainEvents treats scores apart. An event without codes is accepted.
    bool MahjongTable::IsSnapshotKind(Ref<Array<int32_t>> codes)
    {
        int32_t kind = 0;
        if (!TryCode(codes, 0, kind))
            return true;
        return kind != kEventQuickBar && kind != kEventNotice && kind != kEventScores && kind != kEventUnqueuedA && kind != kEventUnqueuedB &&
               kind != kEventSpeed;
    }

    void MahjongTable::EnqueueEvent(TableEvent& event)
    {
        // The count must be taken before the event is added. Zero means no event is waiting or
        // playing, so a drain has to be started; otherwise the running one will reach this event.
        const int32_t before = eventQueue->get_Count();
        if (event.turnSeat < 0)
            discardAllowed = true;
        eventQueue->Enqueue(event);
        if (before == 0)
            StartCoroutine(DrainEvents());
    }

    void MahjongTable::OpenRecordAtEnd(Ref<RecordedHand> hand)
    {
        Ref<ResumeState> resume = ResumeState::get_Instance();
        if (resume->Busy)
            return;
        // Combine adds to the callbacks already registered instead of replacing them.
        resume->Callback = Cast<System::Action<>>(
            System::Delegate::Combine(resume->Callback, System::Action<>::Bind<&MahjongTable::OnResumeDone>(Ref<MahjongTable>(this))));
        LoadRecordedHand(hand);
        if (replayEvents->get_Length() > 1)
        {
            // Starts at the last event but one: for 10 events the index is 8, and DrainEvents then
            // moves to 9 by itself and stops at 10. A recording with fewer than two events leaves
            // the current game with the refusal code, if there is such a game.
            replayIndex = replayEvents->get_Length() - 2;
            PlayReplayEvent();
        }
        else if (TileGameBase::get_Current().Get() != nullptr)
            GameBase::HandleExitCode(kExitRefused);
    }

    // [SECTION] Sending
    void MahjongTable::SendEventAck(int32_t serial)
    {
        // Comes before the serial test, so in playback an event without a serial still moves the
        // replay on.
        if (ReplayRunning())
            StepReplay();
        if (serial == kNoSerial)
            return;
        Ref<Array<int32_t>> action = Array<int32_t>::New(3);
        action->at(0) = kAckAction;
        action->at(1) = SeatUtil::ScaleForMode(viewSeat);
        action->at(2) = serial;
        SendAction(action);
    }

    void MahjongTable::SendCommand(Ref<Array<int32_t>> values)
    {
        if (ReplayRunning())
            return;
        Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>();
        text->Append(TableText(kCommandPrefix));
        // Each value is followed by a comma, the last one too: {3, 7} becomes the prefix, "3,7,",
        // the separator and the identity. A null array simply adds no values.
        for (int32_t i = 0; values.Get() != nullptr && i < values->get_Length(); ++i)
        {
            text->Append(ToText(values->at(i)));
            text->Append(TableText(","));
        }
        text->Append(TableText(kCommandSeparator));
        text->Append(ToText(GetIdentity()));
        mahjong136::CommandRecord record{};
        record.text = Array<uint8_t>::New(mahjong136::CommandRecord::kTextBytes);
        // Raises if the text does not fit the fixed-size record, in which case nothing is sent.
        PackText(record.text, text->ToString(), false);
        Bytes bytes = GameUtil::StructToBytes(record);
        if (TileGameBase::get_Current().Get() != nullptr || get_Current().Get() != nullptr)
            GameBase::SendBytes(bytes);
    }

    void MahjongTable::PackText(Bytes buffer, Ref<String> text, bool lengthPrefixed)
    {
        Bytes encoded = BaseFun::GetTextEncoding()->GetBytes(text);
        // The size is counted in encoded bytes, not characters, and is checked before the first
        // write, so a refused text leaves the buffer untouched.
        const int32_t count = encoded->get_Length();
        if (lengthPrefixed)
        {
            const int32_t stored = count & 0xFF;
            if (stored + 1 > buffer->get_Length())
                Throw(New<System::IndexOutOfRangeException>());
            // The prefix takes byte 0 and the text starts at byte 1: five encoded bytes fill
            // indexes 0 to 5, and the rest of the buffer keeps its contents.
            buffer->at(0) = (uint8_t)stored;
            for (int32_t i = 0; i < stored; ++i)
                buffer->at(1 + i) = encoded->at(i);
            return;
        }
        // The terminating 0 needs its byte: a text that fills the buffer is refused whole.
        if (count + 1 > buffer->get_Length())
            Throw(New<System::IndexOutOfRangeException>());
        for (int32_t i = 0; i < count; ++i)
            buffer->at(i) = encoded->at(i);
        buffer->at(count) = 0;
    }

    Ref<String> MahjongTable::UnpackText(Bytes buffer, bool lengthPrefixed)
    {
        Ref<System::Text::Encoding> encoding = BaseFun::GetTextEncoding();
        // Reverses the prefixed layout of PackText: byte 0 tells how many bytes to decode from
        // index 1, so what lies after them is ignored.
        if (lengthPrefixed)
            return encoding->GetString(buffer, 1, buffer->at(0));
        return encoding->GetString(buffer);
    }
}
