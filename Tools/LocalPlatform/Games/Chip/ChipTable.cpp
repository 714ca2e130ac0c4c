/*
 * Runs one betting hand from the deal to the settlement, with the seat entries, turn, round, level
 * and step as the state every method shares. A seat's text goes to Judge, which decodes it into a
 * move and changes nothing; Apply then carries the move out and puts the records for the clients
 * in the outbox. Both ask Refusal, so a bot's move meets the same rules as a player's. Once a move
 * ends the hand, Settle gives the units won and lost, EndHand sends the settlement tables and
 * ToWaiting clears the entries; the winner can show its hand until then.
 */
#include "Tools/LocalPlatform/Games/Chip/ChipTable.h"

#include <stdint.h>

#include <algorithm>

#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

namespace chiphost
{
    namespace
    {
        using tablehost::Judgement;
        using tablehost::Verdict;

        constexpr int kPackCards = 52;
        // The longest record, the table of 268 bytes, takes 360 Base64 characters (90 groups of
        // 4), so every record fits below this limit.
        constexpr size_t kLongestRecordText = 512;  // a longer text is no record of this game
        // The values of SeatEntry::compareResult, where 0 is a seat not yet compared. Only kLost
        // puts a seat out: one that won a comparison plays on and can lose a later one.
        constexpr uint8_t kLost = 1, kWon = 2;

        // The reason goes into the judgement; the notice is the text Refuse sends to the player.
        struct RefusalText
        {
            const char* reason;
            const char* notice;
        };
        // Each value is an index into kRefusals, so the two must keep the same order. Counting
        // from 0 leaves -1 free for Refusal to say that the move is allowed.
        enum RefusalIndex : int
        {
            kUnreadable,
            kOtherSeat,
            kNoHand,
            kOut,
            kOutOfTurn,
            kOldStep,
            kLookedAlready,
            kBadLevel,
            kNotStakedYet,
            kBadTarget,
            kNoTarget,
            kNotTheWinner,
            kShownAlready,
            kTableIsTheHosts,
            kRefusalCount,
        };
        // Sized by kRefusalCount: one text too many does not compile, but one too few leaves null
        // pointers at the end, and two swapped rows compile and tell the player the wrong reason.
        constexpr RefusalText kRefusals[kRefusalCount] = {
            {"not a record of this table", "无法识别的牌桌消息"},
            {"a record for another seat", "只能为自己操作"},
            {"no hand is running", "牌局还没有开始"},
            {"a seat no longer in the hand", "你已经出局了"},
            {"a record out of turn", "还没轮到你"},
            {"a record of an earlier step", "牌桌已经变了，请重新操作"},
            {"a look at cards already seen", "你已经看过牌了"},
            {"a stake of no level that may be staked", "无效的下注"},
            {"a comparison before a first stake", "先下注才能比牌"},
            {"a comparison with a seat not in the hand", "只能和还在牌局中的玩家比牌"},
            {"a comparison with nobody left to compare", "没有可以比牌的玩家"},
            {"a show by a seat that did not win", "只有赢家可以亮牌"},
            {"a hand shown twice", "已经亮过牌了"},
            {"a table record from a seat", "无法识别的牌桌消息"},
        };

        Judgement Refused(int index)
        {
            Judgement j;
            j.verdict = Verdict::kRefused;
            j.reason = kRefusals[index].reason;
            j.notice = kRefusals[index].notice;
            return j;
        }

        Judgement MoveOf(int32_t kind, std::vector<int32_t> values = {})
        {
            Judgement j;
            j.verdict = Verdict::kMove;
            j.move.kind = kind;
            j.move.values = std::move(values);
            return j;
        }

        tablehost::Outgoing RecordTo(int seat, const std::string& bytes)
        {
            return {seat, kTableMessageCode, shedhost::EncodeRecordText(bytes), false};
        }

        // Clamps where a plain cast would wrap: 300 becomes 255, not 44.
        uint8_t Byte(int v) { return (uint8_t)std::clamp(v, 0, 255); }
    }

    // The count is clamped because the table record has fixed arrays of kMostSeats places, which
    // TableFor fills seat by seat. m_Seats is declared before the vectors, so it has its value
    // when they are sized from it.
    ChipTable::ChipTable(int seats)
        : m_Seats(std::clamp(seats, kFewestSeats, kMostSeats)), m_Hands((size_t)m_Seats), m_Entries((size_t)m_Seats),
          m_AutoPlay((size_t)m_Seats, false), m_CoinDeltas((size_t)m_Seats, 0)
    {
    }

    // At level 3 a seat that has looked pays 6 and a blind one 3. The level itself is kept in
    // blind units, so it means the same for every seat.
    int32_t ChipTable::StakeOf(int seat, int32_t level) const { return EntryOf(seat).looked != 0 ? 2 * level : level; }

    bool ChipTable::StillIn(int seat) const
    {
        const SeatEntry& e = EntryOf(seat);
        return e.folded == 0 && e.compareResult != kLost;
    }

    int ChipTable::SeatsIn() const
    {
        int n = 0;
        for (int s = 1; s <= m_Seats; ++s)
            n += StillIn(s) ? 1 : 0;
        return n;
    }

    // Starts with the seat after the given one and wraps round: with 4 seats, seat 4 and k = 1
    // give (3 + 1) % 4 + 1 = 1. The last step comes back to the seat itself, so the only seat
    // still in gets its own number.
    int ChipTable::NextIn(int seat) const
    {
        for (int k = 1; k <= m_Seats; ++k)
        {
            const int s = (seat - 1 + k) % m_Seats + 1;
            if (StillIn(s))
                return s;
        }
        return seat;
    }

    // [SECTION] The deal
    void ChipTable::Deal(tablehost::DealRandom& random, tablehost::Outbox& out)
    {
        std::vector<int> pack;
        for (int card = 1; card <= kPackCards; ++card)
            pack.push_back(card);
        tablehost::Shuffle(random, pack);
        // m_Deals still counts the hands before this one, since DealCards raises it: with 3 seats
        // the first hand starts at seat 1, the third at seat 3 and the fourth at seat 1 again.
        DealCards(pack, m_Deals % m_Seats + 1, out);
    }

    // Resets everything that belongs to a single hand. m_AutoPlay is left alone, so a seat's
    // choice of automatic play lasts from hand to hand.
    void ChipTable::DealCards(const std::vector<int>& pack, int first, tablehost::Outbox& out)
    {
        for (int s = 1; s <= m_Seats; ++s)
        {
            for (int k = 0; k < kHandCards; ++k)
            {
                // Seat 2 takes places 5 to 9 of the pack. Places beyond a short pack give 0, no
                // card.
                const size_t at = (size_t)((s - 1) * kHandCards + k);
                m_Hands[(size_t)s - 1][(size_t)k] = at < pack.size() ? pack[at] : 0;
            }
            m_Entries[(size_t)s - 1] = SeatEntry();
            // The ante goes into the total only. lastStake stays 0, which is how Refusal knows
            // that the seat has not staked yet.
            m_Entries[(size_t)s - 1].total = kAnte;
        }
        ++m_Deals;
        m_Over = false;
        m_Shown = false;
        m_Winner = 0;
        m_Level = 1;
        m_Step = 1;
        m_Round = 1;
        m_Turn = std::clamp(first, 1, m_Seats);
        m_RoundStart = m_Turn;
        std::fill(m_CoinDeltas.begin(), m_CoinDeltas.end(), 0);
        // The ante, the deal and the first turn, each as the table the client steps through.
        for (uint8_t phase : {kAntePhase, kDealingPhase, kStakingPhase})
        {
            // TurnSeat gives 0 outside the staking phase, so only the third of these tables names
            // a seat to act. The loop also leaves m_Phase at staking, without which Refusal would
            // turn down every move of the hand.
            m_Phase = phase;
            TablesToAll(out);
        }
    }

    std::string ChipTable::DealSummary() const { return "deal " + std::to_string(m_Deals) + ", seat " + std::to_string(m_Turn) + " acts first"; }

    // [SECTION] Judging what a seat sends
    Judgement ChipTable::Judge(int seat, int32_t code, const std::string& body) const
    {
        std::string bytes;
        // The order counts: the seat is checked before EntryOf uses it as an index further down,
        // and the length before the text is decoded.
        if (code != kTableMessageCode || seat < 1 || seat > m_Seats || body.size() > kLongestRecordText || !shedhost::DecodeRecordText(body, &bytes))
            return Refused(kUnreadable);
        int32_t sender = 0;
        Judgement j;
        // The length picks the record, so the readers below get the length they ask for and their
        // results are not tested.
        switch (bytes.size())
        {
            case kLookBytes:
            {
                LookRecord r;
                ReadLook(bytes, &r);
                sender = r.seat;
                j = MoveOf(kLookMove);
                break;
            }
            case kFoldBytes:
            {
                FoldRecord r;
                ReadFold(bytes, &r);
                sender = r.seat;
                j = MoveOf(kFoldMove);
                break;
            }
            case kShowBytes:
            {
                ShowRecord r;
                ReadShow(bytes, &r);
                sender = r.seat;
                j = MoveOf(kShowMove);
                break;
            }
            case kStakeBytes:
            {
                StakeRecord r;
                ReadStake(bytes, &r);
                sender = r.seat;
                // Every applied stake, fold or comparison raises the step, so a stake sent before
                // the table moved on is refused and does not count at a level or turn the player
                // had not seen.
                if (r.step != m_Step)
                    return Refused(kOldStep);
                // The amount is in the seat's units: a seat that looked stakes twice the level.
                const bool looked = EntryOf(seat).looked != 0;
                // Without this test the division would round an odd amount down, and 5 from a seat
                // that has looked would pass as level 2.
                if (looked && r.amount % 2 != 0)
                    return Refused(kBadLevel);
                j = MoveOf(kStakeMove, {looked ? r.amount / 2 : r.amount});
                break;
            }
            case kCompareBytes:
            {
                CompareRecord r;
                ReadCompare(bytes, &r);
                sender = r.seat;
                if (r.step != m_Step)
                    return Refused(kOldStep);
                if (r.mode == CompareRecord::kChoosing)
                    j = MoveOf(kChooseMove);
                else if (r.mode == CompareRecord::kResult)
                    j = MoveOf(kCompareMove, {r.target});
                else
                    return Refused(kUnreadable);
                break;
            }
            case kTableBytes: return Refused(kTableIsTheHosts);
            default: return Refused(kUnreadable);
        }
        // The seat inside the record is only what the client wrote; it has to be the seat the
        // message came from, or one player could act for another.
        if (sender != seat)
            return Refused(kOtherSeat);
        const int refusal = Refusal(seat, j.move);
        return refusal < 0 ? j : Refused(refusal);
    }

    // Reads the state and changes nothing. The order of the tests decides which reason the player
    // is told: a seat that folded hears that it is out, not that it is out of turn.
    int ChipTable::Refusal(int seat, const tablehost::TableMove& move) const
    {
        if (seat < 1 || seat > m_Seats)
            return kUnreadable;
        // A show comes after the hand is over, when the test below refuses every other move, so it
        // has to be judged before it. Once ToWaiting has cleared the winner, there is nothing left
        // to show.
        if (move.kind == kShowMove)
        {
            if (!m_Over || m_Winner == 0)
                return kNoHand;
            if (seat != m_Winner)
                return kNotTheWinner;
            return m_Shown ? kShownAlready : -1;
        }
        if (m_Phase != kStakingPhase || m_Over)
            return kNoHand;
        if (!StillIn(seat))
            return kOut;
        const SeatEntry& e = EntryOf(seat);
        // Judged before the turn is, because a seat may look while another one is acting.
        if (move.kind == kLookMove)
            return e.looked != 0 ? kLookedAlready : -1;
        if (seat != m_Turn)
            return kOutOfTurn;
        switch (move.kind)
        {
            case kFoldMove: return -1;
            case kStakeMove:
            {
                // A move without exactly one value counts as level 0, which is always below
                // m_Level and so refused. When the level stands at 3, levels 3 and 4 pass; at 5
                // only 5 does.
                const int32_t level = move.values.size() == 1 ? move.values[0] : 0;
                return level >= m_Level && level <= m_Level + 1 && level <= kMostLevel ? -1 : kBadLevel;
            }
            case kChooseMove: return e.lastStake < 1 ? kNotStakedYet : SeatsIn() < 2 ? kNoTarget : -1;
            case kCompareMove:
            {
                if (e.lastStake < 1)
                    return kNotStakedYet;
                const int32_t target = move.values.size() == 1 ? move.values[0] : 0;
                return target >= 1 && target <= m_Seats && target != seat && StillIn(target) ? -1 : kBadTarget;
            }
            default: return kUnreadable;
        }
    }

    // [SECTION] Moves
    bool ChipTable::Apply(int seat, const tablehost::TableMove& move, tablehost::Outbox& out)
    {
        // Nothing has been changed yet, so a refused move leaves the table as it was. Passing also
        // proves that a stake or comparison holds exactly one value, which the cases below read
        // without a test of their own.
        if (Refusal(seat, move) >= 0)
            return false;
        // Written for every accepted move, so the pause for the comparison scene is asked for
        // after a comparison and no longer after the move that follows it.
        m_Compared = move.kind == kCompareMove;
        SeatEntry& e = m_Entries[(size_t)seat - 1];
        switch (move.kind)
        {
            case kLookMove:
            {
                // Set before TableFor builds the looker's table, which would otherwise still hide
                // the cards. The step stays as it is, so a look does not turn a record that the
                // seat on turn is just sending into an old one.
                e.looked = 1;
                ToAll(WriteLook({seat}), out);
                // The looker's own cards come with its table.
                out.push_back(RecordTo(seat, WriteTable(TableFor(seat))));
                return true;
            }
            case kFoldMove:
            {
                // The seat has to be out before the seats are counted. If one is left after the
                // fold, NextIn has found exactly that seat, and it wins.
                e.folded = 1;
                const int next = NextIn(seat);
                PassTurn(seat);
                ++m_Step;
                ToAll(WriteFold({seat, next}), out);
                if (SeatsIn() == 1)
                    EndWith(next);
                else if (m_Round > kMostRounds)
                    FinishByComparing();
                return true;
            }
            case kStakeMove:
            {
                m_Level = move.values[0];
                const int32_t amount = StakeOf(seat, m_Level);
                e.total += amount;
                e.lastStake = amount;
                // The turn and the step move on before the record is filled, so the clients learn
                // the round, step and seat that hold after this stake.
                PassTurn(seat);
                ++m_Step;
                StakeRecord r;
                r.seat = seat;
                r.amount = amount;
                r.total = e.total;
                r.round = Byte(m_Round);
                r.step = m_Step;
                r.nextSeat = m_Turn;
                ToAll(WriteStake(r), out);
                // True once the tenth round has closed. The stake record has gone out by then;
                // finishing sends no record of its own, and the clients see the outcome in the
                // settlement table.
                if (m_Round > kMostRounds)
                    FinishByComparing();
                return true;
            }
            case kChooseMove:
            {
                // Opening the choice moves neither the turn nor the step, so the challenge that
                // follows can carry the same step.
                CompareRecord r;
                r.seat = seat;
                r.step = m_Step;
                r.mode = CompareRecord::kChoosing;
                r.nextSeat = seat;
                out.push_back(RecordTo(seat, WriteCompare(r)));
                return true;
            }
            case kCompareMove:
            {
                const int target = move.values[0];
                const int32_t amount = StakeOf(seat, m_Level);
                e.total += amount;
                e.lastStake = amount;
                SeatEntry& t = m_Entries[(size_t)target - 1];
                // The challenger has to be strictly better: hands that compare as equal would
                // count against it.
                const bool challengerWins = CompareHands(HandOf(seat), HandOf(target)) > 0;
                e.compared = t.compared = 1;
                e.compareResult = challengerWins ? kWon : kLost;
                t.compareResult = challengerWins ? kLost : kWon;
                // Comes after both results are written, so that the loser is skipped: if seat 1
                // beats seat 2 with seat 3 still in, the turn goes to 3.
                PassTurn(seat);
                ++m_Step;
                CompareRecord r;
                r.seat = seat;
                r.target = target;
                r.amount = amount;
                r.total = e.total;
                r.step = m_Step;
                r.mode = CompareRecord::kResult;
                r.winner = challengerWins ? seat : target;
                r.nextSeat = m_Turn;
                r.finishing = SeatsIn() == 1 ? 1 : 0;
                ToAll(WriteCompare(r), out);
                if (SeatsIn() == 1)
                    EndWith(r.winner);
                else if (m_Round > kMostRounds)
                    FinishByComparing();
                return true;
            }
            case kShowMove:
            {
                m_Shown = true;
                ToAll(WriteShow({seat, (int32_t)TypeOf(HandOf(seat)), 0}), out);
                return true;
            }
            default: return false;
        }
    }

    // The turn to the next seat still in; a round is over when the turn comes to (or passes)
    // the seat that began it.
    void ChipTable::PassTurn(int from)
    {
        const int next = NextIn(from);
        for (int k = 1; k <= m_Seats; ++k)
        {
            const int s = (from - 1 + k) % m_Seats + 1;
            // The seat that began the round may have gone out, so testing the next seat alone
            // would not do. With 4 seats and a round begun by seat 1, now folded, the turn from 4
            // to 2 passes 1: the round closes and seat 2 begins the new one.
            if (s == m_RoundStart)
            {
                ++m_Round;
                m_RoundStart = next;
                break;
            }
            if (s == next)
                break;
        }
        m_Turn = next;
    }

    void ChipTable::EndWith(int winner)
    {
        m_Winner = winner;
        m_Over = true;
        m_Turn = 0;
    }

    void ChipTable::FinishByComparing()
    {
        int best = 0;
        // Only a strictly better hand replaces the best so far, so the lower seat would win if two
        // hands compared as equal.
        for (int s = 1; s <= m_Seats; ++s)
            if (StillIn(s) && (best == 0 || CompareHands(HandOf(s), HandOf(best)) > 0))
                best = s;
        EndWith(best);
    }

    // Looks at once; stakes with a pair or better, or in the first two rounds; compares when one
    // other seat is left; else folds. A seat whose player lets the table play folds.
    tablehost::TableMove ChipTable::BotMove(int seat) const
    {
        tablehost::TableMove move;
        move.kind = kFoldMove;
        if (seat < 1 || seat > m_Seats || m_AutoPlay[(size_t)seat - 1])
            return move;
        const SeatEntry& e = EntryOf(seat);
        if (e.looked == 0)
        {
            move.kind = kLookMove;
            return move;
        }
        // A comparison before the seat's first stake would be refused, so such a seat goes on to
        // the rule below. With two seats in, NextIn is the opponent.
        if (SeatsIn() == 2 && e.lastStake >= 1)
        {
            move.kind = kCompareMove;
            move.values = {NextIn(seat)};
            return move;
        }
        if (TypeOf(HandOf(seat)) >= kPair || m_Round <= 2)
        {
            move.kind = kStakeMove;
            move.values = {std::min(m_Level, kMostLevel)};
        }
        return move;
    }

    // [SECTION] The hand's end
    std::vector<int64_t> ChipTable::Settle() const
    {
        // What the winner put in itself is left out, so the units add up to zero: totals of 3, 5
        // and 2 with seat 2 as the winner give -3, 5 and -2. While no winner stands, all are 0.
        std::vector<int64_t> units((size_t)m_Seats, 0);
        if (!m_Over || m_Winner == 0)
            return units;
        for (int s = 1; s <= m_Seats; ++s)
            if (s != m_Winner)
            {
                units[(size_t)s - 1] = -EntryOf(s).total;
                units[(size_t)m_Winner - 1] += EntryOf(s).total;
            }
        return units;
    }

    void ChipTable::EndHand(const std::vector<int64_t>& coinDeltas, int64_t, tablehost::Outbox& out)
    {
        if (!m_Over)
            return;
        // A seat without a given change counts as 0. The record's field has 32 bits, so a larger
        // change is held at the limit and does not wrap into the other sign.
        for (size_t s = 0; s < m_CoinDeltas.size(); ++s)
        {
            const int64_t d = s < coinDeltas.size() ? coinDeltas[s] : 0;
            m_CoinDeltas[s] = d;
            m_Entries[s].scoreChange = (int32_t)std::clamp<int64_t>(d, INT32_MIN, INT32_MAX);
        }
        // Set before the tables are built, since this phase is what makes TableFor lay every hand
        // open.
        m_Phase = kSettlementPhase;
        TablesToAll(out);
    }

    void ChipTable::ToWaiting(tablehost::Outbox& out)
    {
        if (m_Phase == kWaitingPhase)
            return;
        m_Phase = kWaitingPhase;
        m_Over = false;
        m_Turn = 0;
        m_Winner = 0;
        // Clearing the looked marks also hides the old cards, which stay in m_Hands until the next
        // deal.
        for (SeatEntry& e : m_Entries)
            e = SeatEntry();
        TablesToAll(out);
    }

    // [SECTION] Automatic play, returning seats and refusals
    void ChipTable::SetAutoPlay(int seat, bool on, tablehost::Outbox&)
    {
        if (seat >= 1 && seat <= m_Seats)
            m_AutoPlay[(size_t)seat - 1] = on;
    }

    void ChipTable::Snapshot(int seat, tablehost::Outbox& out) const
    {
        if (seat >= 1 && seat <= m_Seats && m_Phase != kWaitingPhase)
            out.push_back(RecordTo(seat, WriteTable(TableFor(seat))));
    }

    void ChipTable::Refuse(int seat, const Judgement& judgement, tablehost::Outbox& out) const
    {
        if (seat < 1 || seat > m_Seats)
            return;
        out.push_back(RecordTo(seat, WriteTable(TableFor(seat))));
        out.push_back(tablehost::ServerNotice(seat, judgement.notice));
    }

    // [SECTION] The records
    TableRecord ChipTable::TableFor(int viewer) const
    {
        TableRecord r;
        const bool allShown = m_Phase == kSettlementPhase;
        for (int s = 1; s <= m_Seats; ++s)
        {
            r.seats[s - 1] = EntryOf(s);
            // Cards and types not seen stay 0 in the record, so they never reach the client. The
            // entry copied above is open to everyone, the looked mark included.
            const bool seen = allShown || (s == viewer && EntryOf(s).looked != 0);
            if (!seen)
                continue;
            for (int k = 0; k < kHandCards; ++k)
                r.state.cards[(s - 1) * kHandCards + k] = (uint8_t)HandOf(s)[(size_t)k];
            r.state.handTypes[s - 1] = (uint8_t)TypeOf(HandOf(s));
        }
        r.state.phase = m_Phase;
        // Taken from TurnSeat and not from m_Turn, which is already set while the ante and dealing
        // tables go out.
        r.state.turnSeat = (uint8_t)TurnSeat();
        r.state.round = Byte(m_Round);
        r.state.winnerSeat = (uint8_t)m_Winner;
        r.state.finishing = m_Over ? 1 : 0;
        r.state.anteAmount = kAnte;
        r.state.stakeLevel = m_Level;
        r.state.step = m_Step;
        return r;
    }

    void ChipTable::ToAll(const std::string& bytes, tablehost::Outbox& out) const
    {
        for (int viewer = 1; viewer <= m_Seats; ++viewer)
            out.push_back(RecordTo(viewer, bytes));
    }

    // Built anew for each viewer, because each sees different cards; ToAll, which sends everybody
    // the same bytes, would give hands away.
    void ChipTable::TablesToAll(tablehost::Outbox& out) const
    {
        for (int viewer = 1; viewer <= m_Seats; ++viewer)
            out.push_back(RecordTo(viewer, WriteTable(TableFor(viewer))));
    }

    // [SECTION] The kind
    std::unique_ptr<tablehost::TableRules> MakeChipTable(const tablehost::TableGame& game) { return std::make_unique<ChipTable>(game.seats); }

    // Writes to why only when it returns false, and the pointer must then be valid. The
    // constructor would clamp a wrong count without a word, so the count has to be asked about
    // here.
    bool ChipSuits(const tablehost::TableGame& game, std::string* why)
    {
        if (game.seats >= kFewestSeats && game.seats <= kMostSeats)
            return true;
        *why = "the chip table is played by three to five seats";
        return false;
    }
}
