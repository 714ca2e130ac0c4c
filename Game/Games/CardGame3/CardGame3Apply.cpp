// The apply step: the record a table message stored moves into the live table. Seat numbers,
// areas and counts from the server are checked before they index anything: an entry out of
// range is skipped with a log line and the rest of the record applied.
#include "Game/Games/CardGame3/CardGame3Rules.h"

#include "Game/Common/GameSound.h"
#include "Game/Common/GameText.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatState.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame3/CardGame3Texts.h"
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/Encoding.h"

namespace game::cardgame3
{
    using System::String;

    namespace
    {
        // Copies as far as the shorter list goes. With 4 entries in `to` and 3 in `from`, entries
        // 0 to 2 are overwritten and entry 3 keeps its value.
        void CopyInts(Ref<Array<int32_t>> to, Ref<Array<int32_t>> from)
        {
            for (int32_t i = 0; i < to->get_Length() && i < from->get_Length(); ++i)
                to->at(i) = from->at(i);
        }

        void LogSkipped(const char* what, int32_t value)
        {
            LevelLog::Warning(String::Concat(Text(texts::kSkippedLog), Text(what), Text(" "), System::ToString(value)));
        }
    }

    // Seat numbers in messages count from 1, so seat 1 is entry 0, and seat 0 is logged and gives
    // nullptr. The pointer leads into the live table: a write through it changes the table at
    // once, and every caller has to test it first.
    SeatRecord* CardGame3Rules::SeatBySeatNumber(int32_t seat)
    {
        if (seat < 1 || seat > liveTable.seats->get_Length())
        {
            LogSkipped(texts::kSeatWord, seat);
            return nullptr;
        }
        return &liveTable.seats->at(seat - 1);
    }

    int32_t CardGame3Rules::ApplyKindFor(int32_t byteCount)
    {
        // The byte count alone decides the kind, so the record sizes must all differ. Two records
        // of one size would give two equal case labels, which does not compile, and a new record
        // with a clashing size shows up at build time.
        switch (byteCount)
        {
        case records::LayoutOf<SeatNoticeRecord>::kSize: return kApplySeatFlag;
        case records::LayoutOf<SeatPairRecord>::kSize: return kApplyPairMark;
        case records::LayoutOf<SeatTripleRecord>::kSize: return kApplyPhaseEight;
        case records::LayoutOf<NamedCounterRecord>::kSize: return kApplyCounter;
        case records::LayoutOf<BetRecord>::kSize: return kApplyBet;
        case records::LayoutOf<SeatAmountList>::kSize: return kApplySeatAmounts;
        case records::LayoutOf<BetTotalsRecord>::kSize: return kApplyTotals;
        case records::LayoutOf<MultiBetRecord>::kSize: return kApplyMultiBet;
        // A batch shares its kind with the single bet, and ApplyBetRecord reads `lastBet` for
        // both.
        case records::LayoutOf<BetBatch>::kSize: return kApplyBet;
        case records::LayoutOf<NameListRecord>::kSize: return kApplyNames;
        case records::LayoutOf<WinnerList>::kSize: return kApplyWinners;
        case records::LayoutOf<TableSnapshot>::kSize: return kApplySnapshot;
        default: return kNoApply;  // the 16-byte message among them: accepted, nothing applied
        }
    }

    // Only the kind is passed in. The records are read from the members, so the message has to be
    // stored there before this is called.
    void CardGame3Rules::ApplyMessage(int32_t kind)
    {
        switch (kind)
        {
        case kApplySnapshot: ApplySnapshotRecord(); break;
        case kApplySeatFlag:
            // A bad seat number has been logged by the look-up and changes nothing here.
            if (SeatRecord* seat = SeatBySeatNumber(seatNotice.seat))
                seat->flags7->at(5) = 1;
            break;
        case kApplyBet: ApplyBetRecord(); break;
        case kApplyMultiBet: ApplyMultiBetRecord(); break;
        case kApplyTotals:
            for (int32_t k = 0; k < kAreaCount; ++k)
            {
                State().areaTotals->at(k) = betTotals.areaTotals->at(k);
                State().areaTotals2->at(k) = betTotals.areaTotals2->at(k);
                // The message carries one room value and the live table has one per area, so it is
                // written to all of them. The bet messages do the same, and CanBet reads entry 0
                // alone.
                State().betRoom->at(k) = betTotals.betRoom;
            }
            State().phase = betTotals.phase;
            for (int32_t l = 0; l < BetTotalsRecord::kListLength; ++l)
                State().list24->at(l) = betTotals.list24->at(l);
            break;
        case kApplyWinners: ApplyWinners(); break;
        case kApplyNames: LoadPlayerNames(); break;
        case kApplyPhaseEight: State().phase = kPhaseEight; break;
        case kApplySeatAmounts:
            // What the server means these pairs to update is not settled: they are only read.
            for (int32_t k = 0; k < SeatAmountList::kPairCount; ++k)
            {
                const SeatAmount& pair = seatAmounts.pairs->at(k);
                if (pair.amount >= 1 && pair.playerId == GetSeatAttribute(k, kPlayerIdKind))
                    GetSeatAttribute(k, kCoinsOfSeat);
            }
            break;
        case kApplyPairMark: State().flags3->at(kFlags3Mark) = 1; break;
        case kApplyCounter: ApplyNamedCounter(); break;
        default: break;
        }
    }

    // Runs in a fixed order: seats, then the table state, then the featured seats inside that new
    // state, then the names and scores shown for them. Each later step reads what the earlier one
    // wrote.
    void CardGame3Rules::ApplySnapshotRecord()
    {
        for (int32_t k = 0; k < kSeatCount; ++k)
        {
            SeatRecord& seat = liveTable.seats->at(k);
            const SeatSnapshot& from = lastSnapshot.seats->at(k);
            // Done before the seat is tested, so an empty seat takes over the snapshot's bets as
            // well.
            CopyInts(seat.areaBets, from.areaBets);
            if (!IsSeatTaken(k))
            {
                // The reset covers the same fields that the branch for a taken seat fills. A field
                // added to one belongs in the other too, or the next player in the seat starts
                // with the last one's value.
                seat.playerId = -1;
                for (int32_t c : { 0, 1, 2, 4, 6 })
                    seat.counters->at(c) = 0;
                for (int32_t f : { 0, 2, 5, 6 })
                    seat.flags7->at(f) = 0;
                seat.flags10->at(1) = 0;
                seat.flags10->at(3) = 0;
                seat.score = 0;
                continue;
            }
            // A taken seat is filled from two sources: player id, coins, level and two flags come
            // from the seat attributes, the rest from the snapshot.
            seat.playerId = GetSeatAttribute(k, kPlayerIdKind);
            seat.counters->at(0) = GetSeatAttribute(k, kCoinsOfSeat);
            // The cast keeps the low 8 bits only, so an attribute of 256 would be stored as 0.
            seat.flags7->at(0) = (uint8_t)GetSeatAttribute(k, kFlagKindA);
            seat.flags7->at(2) = (uint8_t)GetSeatAttribute(k, kFlagKindB);
            seat.counters->at(6) = GetSeatAttribute(k, kLevelKind);
            // The indexes differ on the two sides. Snapshot counters 0, 1 and 2 go to counter 1,
            // the score and counter 4; snapshot flags 0 to 4 go to flags7[5], counter 2,
            // flags10[1], flags10[3] and flags7[6]. Counter 1 is the seat's stake, which MaxBet
            // works out anew.
            seat.counters->at(1) = from.counters->at(0);
            seat.score = from.counters->at(1);
            seat.counters->at(4) = from.counters->at(2);
            seat.flags7->at(5) = from.flags->at(0);
            seat.counters->at(2) = from.flags->at(1);
            seat.flags10->at(1) = from.flags->at(2);
            seat.flags10->at(3) = from.flags->at(3);
            seat.flags7->at(6) = from.flags->at(4);
        }
        // A copy of its own: later changes of the live state leave the snapshot as received.
        liveTable.state = GameUtil::BytesToStruct<TableState>(GameUtil::StructToBytes(lastSnapshot.state));
        // Counts from 1, as the shown featured entries do, hence the `- 1` in the look-ups below.
        const int32_t me = MyIndex();
        Ref<Array<int32_t>> featured = State().featuredSeats;
        for (int32_t l = 0; l < kFeaturedShown; ++l)
            if (featured->at(l) == me)
            {
                // When my seat is among the shown entries, it moves to kFeaturedMine and the value
                // there comes here with one added. With me = 3 and a 5 in that entry, this slot
                // becomes 6 and that entry 3. Only the first match is handled.
                featured->at(l) = featured->at(kFeaturedMine) + 1;
                featured->at(kFeaturedMine) = me;
                break;
            }
        Ref<Array<SeatState>> states = get_SeatStates();
        for (int32_t m = 0; m < kFeaturedShown; ++m)
        {
            // A seat number outside the table names nobody: the look-ups answer -1 and "".
            states->at(m).nickname = GetSeatText(featured->at(m) - 1, 0);
            states->at(m).score = GetSeatAttribute(featured->at(m) - 1, kCoinsOfSeat);
        }
        // My own seat always uses the last position. CanBetSelected reads its score from there.
        SeatState& mine = states->at(kPositions - 1);
        mine.nickname = GetSeatText(me - 1, 0);
        mine.score = GetSeatAttribute(me - 1, kCoinsOfSeat);
        mine.level = GameUtil::FindRangeIndex(GetSeatAttribute(me - 1, kLevelKind));
        // Looked up while it is still negative; once a valid id is held, later snapshots leave it
        // alone.
        if (myPlayerId < 0)
            myPlayerId = MyPlayerId();
    }

    void CardGame3Rules::ApplyBetRecord()
    {
        const BetRecord& bet = lastBet;
        // With a bad seat number only the seat's own bets are skipped. Totals, room and phase
        // still come from the record.
        SeatRecord* seat = SeatBySeatNumber(bet.seat);
        for (int32_t i = 0; i < kAreaCount; ++i)
        {
            if (seat != nullptr)
                seat->areaBets->at(i) = bet.seatAreaBets->at(i);
            State().betRoom->at(i) = bet.betRoom;
        }
        if (bet.area >= 1 && bet.area <= kAreaCount)
        {
            // Areas count from 1, and only the area that was bet on gets new totals. Area 0 goes
            // to the log instead.
            State().areaTotals->at(bet.area - 1) = bet.areaTotal;
            State().areaTotals2->at(bet.area - 1) = bet.areaTotal2;
        }
        else
            LogSkipped(texts::kAreaWord, bet.area);
        // Phase, totals and seat bets must be stored before the chips are shown: ShowBetMarks
        // picks its objects by phase and reads my bets, and a full chip pool is laid out again
        // from the totals.
        State().phase = bet.phase;
        if (bet.seat == MyIndex())
        {
            // The bet comes off the score, so a bet of 500 is passed as -500.
            ApplyScoreChange(bet.seat, -bet.amount, 1, false);
            ShowMyBetChips(bet);
            ShowBetMarks(true);
        }
        else
            ShowBetChips(bet);
        PlayEffectClip(Text(texts::kBetSound));
    }

    void CardGame3Rules::ApplyMultiBetRecord()
    {
        const MultiBetRecord& bet = lastMultiBet;
        // Totals change only where something was bet. Amounts of {200, 0, 0, 500} update the first
        // and the last area and leave the two between as they were.
        for (int32_t j = 0; j < kAreaCount; ++j)
            if (bet.areaAmounts->at(j) > 0)
            {
                State().areaTotals->at(j) = bet.areaTotals->at(j);
                State().areaTotals2->at(j) = bet.areaTotals2->at(j);
            }
        SeatRecord* seat = SeatBySeatNumber(bet.seat);
        for (int32_t k = 0; k < kAreaCount; ++k)
        {
            // Unlike the totals, the seat's bets are taken for all areas, zeros included.
            if (seat != nullptr)
                seat->areaBets->at(k) = bet.seatAreaBets->at(k);
            State().betRoom->at(k) = bet.betRoom;
        }
        if (seat != nullptr)
            seat->flags7->at(6) = bet.seatFlag;
        State().phase = bet.phase;
        if (bet.seat == MyIndex())
        {
            for (int32_t k = 0; k < kAreaCount; ++k)
                ApplyScoreChange(bet.seat, -bet.areaAmounts->at(k), 1, false);
            // With the hint on, only my own bets are heard, from here. With it off, the line at
            // the end plays the sound for everyone, so no bet sounds twice.
            if (betHintOn)
                PlayEffectClip(Text(texts::kBetSound));
            ShowBetMarks(true);
        }
        // Used for my bets too, so chips of a multi bet go to the other players' pool.
        ShowMultiBetChips(bet);
        if (!betHintOn)
            PlayEffectClip(Text(texts::kBetSound));
    }

    void CardGame3Rules::ApplyWinners()
    {
        Ref<CardGame3View> view = get_View();
        int32_t count = winnerList.count;
        if (count < 0 || count > winnerList.entries->get_Length())
        {
            LogSkipped(texts::kCountWord, count);
            // A negative count becomes 0 and one that is too large becomes the list's length, so
            // the loop stays within the entries.
            count = count < 0 ? 0 : winnerList.entries->get_Length();
        }
        for (int32_t k = 0; k < count; ++k)
        {
            const WinnerEntry& entry = winnerList.entries->at(k);
            for (int32_t l = 0; l < kAreaCount; ++l)
            {
                const int32_t wins = entry.areaWins->at(l);
                // Small wins are passed over. The test is made per area, so one winner can give
                // several announcements.
                if (wins < amountThreshold)
                    continue;
                // The separator text is taken out of the name before the sentence is built. The
                // amount is a whole number of units, as the division drops the remainder.
                StringRef name = DecodeText(entry.name)->Replace(Text(texts::kHandSeparatorText), String::Empty());
                StringRef text = String::Concat(name, Text(texts::kWinnerText), System::ToString(wins / kAnnouncementUnit),
                                                Text(texts::kWinnerUnit));
                text = String::Concat(text, Text(texts::kAreaNames[l]));
                // The view may be absent; the texts are then built and shown nowhere.
                if (view.Get() != nullptr)
                    view->Announce(text);
            }
        }
    }

    void CardGame3Rules::ApplyNamedCounter()
    {
        // Lowers the count in the stored record itself, so the text carries the new value, and
        // applying the same record again would lower it once more. A count of 3 is sent as 2.
        --namedCounter.count;
        StringRef name = System::Text::Encoding::get_Default()->GetString(namedCounter.name);
        StringRef text = String::Concat(name, Text(texts::kCounterText), System::ToString(namedCounter.value2), Text(texts::kHandSeparatorText));
        text = String::Concat(text, System::ToString(namedCounter.count), Text(texts::kHandSeparatorText), name);
        SendRequestText(text, kRequestNumber);
    }

    // [SECTION] Where the apply step reaches the services
    void CardGame3Rules::PlayEffectClip(StringRef clip) { GameSound::get_Instance()->Play(clip, kEffectChannel, 1.0f); }

    int32_t CardGame3Rules::MyPlayerId() { return GameBase::GetMyPlayerId(); }
}
