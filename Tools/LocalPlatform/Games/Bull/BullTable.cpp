/*
 * Plays the bull table's rounds as a small state machine that the table host drives. A deal sets
 * the hands, dice and the house bettors' plans, then StartRound clears the round's figures and
 * opens betting. From there client records pass through Judge, which turns them into moves, and
 * Apply, which carries them out, while clock moves step the phases through ClockStep until the
 * hands are valued. Settle then reports the results, EndHand publishes them and ToWaiting clears
 * the bets. Both player and house bets go through AddBets, so the totals, the room left and the
 * snapshots draw on the same figures.
 */
#include "Tools/LocalPlatform/Games/Bull/BullTable.h"

#include <stdio.h>
#include <string.h>

#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

namespace bullhost
{
    namespace
    {
        using tablehost::Judgement;
        using tablehost::Verdict;

        constexpr int kPackCards = 52;
        constexpr int kBanker = kHands;  // the banker's hand is the fifth
        // Checked before decoding, so an oversized body costs no work; 88 bytes need only 120
        // Base64 characters.
        constexpr size_t kLongestText = 512;  // the Base64 of the longest record a client sends (88 bytes), with room
        constexpr int kFewestDiceStart = 6;  // a dice sum below it names the first hand itself
        constexpr int kDieFaces = 6;
        constexpr uint32_t kMostBotAreas = 2;
        constexpr int32_t kBotChips[] = {100, 1000, 10000, 100000};
        constexpr uint8_t kAreaWon = 1, kAreaLost = 2;
        constexpr uint8_t kTrendWin = 1, kTrendLoss = 2;  // the clients' trend texts
        constexpr uint8_t kManualSeatFlag = 1;
        const char* const kHouseName = "庄家";

        struct RefusalText
        {
            const char* reason;
            const char* notice;
        };
        // The values index kRefusals, so both lists must keep the same order. They start at 0,
        // which leaves -1 free to mean that nothing is refused.
        enum Refusal : int
        {
            kUnreadable,
            kOtherSeat,
            kNotBetting,
            kBadArea,
            kBadAmount,
            kOverRoom,
            kOverCoins,
            kRoundEndAsked,
            kRefusalCount,
        };
        constexpr RefusalText kRefusals[kRefusalCount] = {
            {"not a record of this table", "无法识别的牌桌消息"},
            {"a record for another seat", "只能为自己操作"},
            {"a bet outside betting", "现在不能下注"},
            {"a bet on no area", "请选择下注区域"},
            {"a bet of no whole chip", "无效的下注"},
            {"a bet over the table's room", "超过本桌可下注额"},
            {"a bet over a fifth of the seat's coins", "金币不足"},
            {"a round's end asked by a client", "现在不能这样操作"},
        };

        // Takes an index into kRefusals; callers must rule out the -1 of an accepted move first.
        Judgement Refused(int index)
        {
            Judgement j;
            j.verdict = Verdict::kRefused;
            j.reason = kRefusals[index].reason;
            j.notice = kRefusals[index].notice;
            return j;
        }

        tablehost::Outgoing RecordTo(int seat, const std::string& bytes)
        {
            return {seat, kTableMessageCode, shedhost::EncodeRecordText(bytes), false};
        }
    }

    // Sums 2 to 5 name the hand directly and larger ones wrap round the five hands: 6 gives 1, 10
    // gives 5 (its remainder is 0) and 12 gives 2.
    int FirstHandOfDice(int sum)
    {
        if (sum < kFewestDiceStart)
            return sum;
        return sum % kHands == 0 ? kHands : sum % kHands;
    }

    // Per-bettor vectors hold the players first and the house bettors after them, indexed by wire
    // seat less one; m_Coins and m_AutoBet cover the players alone.
    BullTable::BullTable(int seats, std::vector<std::string> names)
        : m_Seats(seats), m_Bets((size_t)(seats + kHouseBettors)), m_AreaNet((size_t)(seats + kHouseBettors)),
          m_Net((size_t)(seats + kHouseBettors), 0), m_Coins((size_t)seats, 0), m_Score((size_t)(seats + kHouseBettors), 0),
          m_AutoBet((size_t)seats, false), m_Plans((size_t)(seats + kHouseBettors)), m_LastAreaNet((size_t)(seats + kHouseBettors))
    {
        m_Names.assign((size_t)WireSeats(), std::string());
        // House bettors take names from the end of the list backwards and start over when it runs
        // out: with three names the indices go 2, 1, 0, 2. With no names they stay blank.
        for (int i = 0; i < kHouseBettors && !names.empty(); ++i)
            m_Names[(size_t)(m_Seats + i)] = names[(names.size() - 1 - (size_t)i % names.size())];
    }

    // Refusal measures a seat's bets against this figure. It starts at 0, so until it is set every
    // bet of that seat is refused as over its coins.
    void BullTable::SeatCoins(int seat, int64_t coins)
    {
        if (seat >= 1 && seat <= m_Seats)
            m_Coins[(size_t)seat - 1] = coins;
    }

    // [SECTION] The deal
    void BullTable::Deal(tablehost::DealRandom& random, tablehost::Outbox& out)
    {
        std::vector<int> pack;
        for (int c = 1; c <= kPackCards; ++c)
            pack.push_back(c);
        // The shuffle, the two dice and then the bettors' plans draw from one generator in this
        // order; changing the order or number of draws changes the round a seed gives.
        tablehost::Shuffle(random, pack);
        const uint8_t die1 = (uint8_t)(1 + random.Below(kDieFaces)), die2 = (uint8_t)(1 + random.Below(kDieFaces));
        // Card after card round the hands, from the one the dice name.
        std::array<BullHand, kHands> hands{};
        const int first = FirstHandOfDice(die1 + die2);
        // Card i goes to hand (first - 1 + i) % 5 at place i / 5. With first 3, cards 0 to 4 go to
        // hands 3, 4, 5, 1, 2 as their first card, and card 5 is the third hand's second.
        for (int i = 0; i < kHands * kHandCards; ++i)
            hands[(size_t)((first - 1 + i) % kHands)][(size_t)(i / kHands)] = pack[(size_t)i];
        m_Dice[0] = die1;
        m_Dice[1] = die2;
        for (int h = 0; h < kHands; ++h)
            m_Hands[(size_t)h] = InSendingOrder(hands[(size_t)h]);
        PlanBettors(random);
        StartRound(out);
    }

    // Skips the shuffle and the dealing order: the dice are only stored for the records and do not
    // move the hands. The seed decides the house bettors' plans alone.
    void BullTable::DealHands(const std::array<BullHand, kHands>& hands, uint8_t die1, uint8_t die2, uint64_t seed, tablehost::Outbox& out)
    {
        m_Dice[0] = die1;
        m_Dice[1] = die2;
        for (int h = 0; h < kHands; ++h)
            m_Hands[(size_t)h] = InSendingOrder(hands[(size_t)h]);
        tablehost::DealRandom random(seed);
        PlanBettors(random);
        StartRound(out);
    }

    // Each house bettor: a step, one or two areas and one chip.
    void BullTable::PlanBettors(tablehost::DealRandom& random)
    {
        for (Plan& p : m_Plans)
            p = Plan();
        // Here b is a zero-based index, so it begins at the first house bettor; the players' plans
        // stay empty.
        for (int b = m_Seats; b < WireSeats(); ++b)
        {
            Plan& p = m_Plans[(size_t)b];
            p.step = (int)random.Below(kBetSteps);
            const int32_t chip = kBotChips[random.Below((uint32_t)(sizeof kBotChips / sizeof kBotChips[0]))];
            const uint32_t areas = 1 + random.Below(kMostBotAreas);
            // Two draws may name the same area. The chip is then set twice rather than added, and
            // the bettor has one area with one chip.
            for (uint32_t k = 0; k < areas; ++k)
                p.amounts[random.Below(kAreas)] = chip;
        }
    }

    // Needs m_Hands and m_Dice to be set already. The trend, the round count and the last round's
    // review are left alone, since they outlive a round.
    void BullTable::StartRound(tablehost::Outbox& out)
    {
        for (size_t i = 0; i < m_Bets.size(); ++i)
        {
            m_Bets[i].fill(0);
            m_AreaNet[i].fill(0);
            m_Net[i] = 0;
            m_Score[i] = 0;
        }
        memset(m_Totals, 0, sizeof m_Totals);
        memset(m_PlayerTotals, 0, sizeof m_PlayerTotals);
        memset(m_AreaWin, 0, sizeof m_AreaWin);
        // Valuing, the deal summary and the review read these codes, so they must follow each
        // change of the hands.
        for (int h = 0; h < kHands; ++h)
            m_Codes[(size_t)h] = CodeOf(m_Hands[(size_t)h]);
        // Set before the snapshots go out: SnapshotFor leaves out cards and dice in this phase,
        // though the hands are already fixed.
        m_Phase = kBetting;
        m_Step = 0;
        m_Over = false;
        m_Valued = false;
        ++m_Rounds;
        // Addressed to each seat: its client takes it over as the round's start; the names after.
        for (int seat = 1; seat <= m_Seats; ++seat)
            out.push_back(RecordTo(seat, WriteSnapshot(SnapshotFor(seat - 1))));
        NameList names;
        for (int s = 0; s < WireSeats(); ++s)
            PutName(m_Names[(size_t)s], names.names[s]);
        names.count = WireSeats();
        ToAll(WriteNameList(names), out);
    }

    // Meaningful only after StartRound, which works out the banker's code.
    std::string BullTable::DealSummary() const
    {
        char line[160];
        snprintf(line, sizeof line, "dice %d+%d, the banker's hand code %d", m_Dice[0], m_Dice[1], (int)m_Codes[kBanker - 1]);
        return line;
    }

    // [SECTION] Bets
    int32_t BullTable::BetRoom() const
    {
        // One room serves all four areas, measured from the fullest. The cover of 200,000,000 over
        // 5 times 4 allows 10,000,000 an area; with 3,000,000 on the fullest, 7,000,000 is left.
        // Four full areas lost at five times come to exactly the cover.
        int32_t fullest = 0;
        for (int32_t t : m_Totals)
            fullest = t > fullest ? t : fullest;
        const int32_t room = kHouseCover / (kMostMultiple * kAreas) - fullest;
        // Rounded down to whole chips, and 0 rather than a negative figure.
        return room > 0 ? room / kSmallestChip * kSmallestChip : 0;
    }

    int32_t BullTable::SeatTotal(int wireSeat) const
    {
        int32_t total = 0;
        for (int32_t b : m_Bets[(size_t)wireSeat - 1])
            total += b;
        return total;
    }

    // Changes nothing itself: it decodes the record, checks who it speaks for and asks Refusal
    // whether the move may be made now. The move it returns is checked again in Apply.
    tablehost::Judgement BullTable::Judge(int seat, int32_t code, const std::string& body) const
    {
        std::string bytes;
        // The switch is answered before any decoding, so its body is ignored. The verdict is the
        // opposite of the flag the seat has now.
        if (code == kAutoBetCode && seat >= 1 && seat <= m_Seats)
        {
            Judgement j;
            j.verdict = m_AutoBet[(size_t)seat - 1] ? Verdict::kAutoPlayOff : Verdict::kAutoPlayOn;
            return j;
        }
        if (code != kTableMessageCode || seat < 1 || seat > m_Seats || body.size() > kLongestText || !shedhost::DecodeRecordText(body, &bytes))
            return Refused(kUnreadable);
        Judgement j;
        j.verdict = Verdict::kMove;
        int32_t sender = 0;
        // The length alone tells the records apart. Each case has matched its reader's exact
        // length, which is why the readers' results are not looked at.
        switch (bytes.size())
        {
            case kBetBytes:
            {
                BetRecord r;
                ReadBet(bytes, &r);
                sender = r.seat;
                j.move = {kBetMove, {r.area, r.amount}};
                break;
            }
            case kMultiBetBytes:
            {
                MultiBetRecord r;
                ReadMultiBet(bytes, &r);
                sender = r.seat;
                j.move = {kMultiBetMove, {r.areaAmounts[0], r.areaAmounts[1], r.areaAmounts[2], r.areaAmounts[3]}};
                break;
            }
            case kSeatNoticeBytes:
            case kSeatPairBytes:
            case kSeatTripleBytes:
            {
                SeatRecord r;
                ReadSeatRecord(bytes, &r);
                // A client may not end a round, so this length is turned down whichever seat it
                // names.
                if (bytes.size() == kSeatTripleBytes)
                    return Refused(kRoundEndAsked);
                sender = r.seat;
                j.move = {bytes.size() == kSeatNoticeBytes ? kSeatNoticeMove : kSeatPairMove, {}};
                break;
            }
            case kReviewBytes:
            {
                ReviewRecord r;
                ReadReview(bytes, &r);
                sender = r.seat;
                j.move = {kReviewMove, {}};
                break;
            }
            default: return Refused(kUnreadable);
        }
        // The seat written inside the record must be the one that sent it, or a client could bet
        // with another seat's coins.
        if (sender != seat)
            return Refused(kOtherSeat);
        const int refusal = Refusal(seat, j.move);
        return refusal < 0 ? j : Refused(refusal);
    }

    // Returns an index into kRefusals, or -1 when the move may be made. Judge and Apply share it,
    // so a move judged earlier is still tested against the bets and phase at the time it is
    // applied.
    int BullTable::Refusal(int seat, const tablehost::TableMove& move) const
    {
        if (seat < 1 || seat > m_Seats)
            return kUnreadable;
        // Notices, pairs and review requests pass in every phase; a clock move passes only while
        // the table's clock runs.
        if (move.kind != kBetMove && move.kind != kMultiBetMove)
            return move.kind == kClockMove && !TableClock() ? kNotBetting : -1;
        if (m_Phase != kBetting || m_Over)
            return kNotBetting;
        // A single bet becomes a four-area list with three zeros, so both kinds of bet go through
        // the same checks below.
        int32_t amounts[kAreas] = {};
        if (move.kind == kBetMove)
        {
            if (move.values.size() != 2 || move.values[0] < 1 || move.values[0] > kAreas)
                return kBadArea;
            amounts[move.values[0] - 1] = move.values[1];
        }
        else
        {
            if (move.values.size() != kAreas)
                return kBadAmount;
            for (int a = 0; a < kAreas; ++a)
                amounts[a] = move.values[(size_t)a];
        }
        int64_t sum = 0;
        for (int32_t amount : amounts)
        {
            // Zero is a whole number of chips and passes here, because a multi-bet may leave areas
            // empty; a bet of nothing at all is caught by the sum.
            if (amount < 0 || amount % kSmallestChip != 0)
                return kBadAmount;
            // Testing each amount on its own is enough: the room counts from the fullest area, so
            // no area can pass its limit even when all four are filled at once.
            if (amount > BetRoom())
                return kOverRoom;
            sum += amount;
        }
        if (sum == 0)
            return move.kind == kBetMove ? kBadAmount : kBadArea;
        // Bets already placed count too. With 10,000 coins and 1,500 bet, 500 more makes 2,000
        // times 5, just allowed, while 600 more makes 10,500 and is refused. The sum is 64-bit, so
        // the product is as well.
        if ((SeatTotal(seat) + sum) * kMostMultiple > m_Coins[(size_t)seat - 1])
            return kOverCoins;
        return -1;
    }

    // Checks nothing; callers must have tested the amounts against the room. m_Totals counts
    // everyone's bets and m_PlayerTotals the players' alone.
    void BullTable::AddBets(int wireSeat, const int32_t* amounts)
    {
        for (int a = 0; a < kAreas; ++a)
        {
            m_Bets[(size_t)wireSeat - 1][(size_t)a] += amounts[a];
            m_Totals[a] += amounts[a];
            if (wireSeat <= m_Seats)
                m_PlayerTotals[a] += amounts[a];
        }
    }

    // Returns false with nothing changed or sent when the move is refused. Bets are added before
    // the record is filled, so the totals and room sent already include them.
    bool BullTable::Apply(int seat, const tablehost::TableMove& move, tablehost::Outbox& out)
    {
        if (Refusal(seat, move) >= 0)
            return false;
        switch (move.kind)
        {
            case kClockMove: ClockStep(out); return true;
            case kBetMove:
            {
                int32_t amounts[kAreas] = {};
                const int area = move.values[0];
                amounts[area - 1] = move.values[1];
                AddBets(seat, amounts);
                BetRecord r;
                r.seat = (uint8_t)seat;
                r.area = (uint8_t)area;
                r.amount = move.values[1];
                for (int a = 0; a < kAreas; ++a)
                    r.seatAreaBets[a] = BetOf(seat, a + 1);
                r.areaTotal = m_Totals[area - 1];
                r.areaTotal2 = m_PlayerTotals[area - 1];
                r.betRoom = BetRoom();
                r.phase = m_Phase;
                ToAll(WriteBet(r), out);
                return true;
            }
            case kMultiBetMove:
            {
                MultiBetRecord r;
                for (int a = 0; a < kAreas; ++a)
                    r.areaAmounts[a] = move.values[(size_t)a];
                AddBets(seat, r.areaAmounts);
                r.seat = (uint8_t)seat;
                r.seatFlag = kManualSeatFlag;
                for (int a = 0; a < kAreas; ++a)
                {
                    r.seatAreaBets[a] = BetOf(seat, a + 1);
                    r.areaTotals[a] = m_Totals[a];
                    r.areaTotals2[a] = m_PlayerTotals[a];
                }
                r.betRoom = BetRoom();
                r.phase = m_Phase;
                ToAll(WriteMultiBet(r), out);
                return true;
            }
            case kSeatNoticeMove:
            {
                SeatRecord r;
                r.seat = seat;
                ToAll(WriteSeatRecord(r, kSeatNoticeBytes), out);
                return true;
            }
            case kSeatPairMove:
            {
                SeatRecord r;
                r.seat = seat;
                // Unlike the 4-byte notice, which every seat gets, this goes back to its sender
                // alone.
                out.push_back(RecordTo(seat, WriteSeatRecord(r, kSeatPairBytes)));
                return true;
            }
            case kReviewMove:
            {
                // Works on a copy, as the stored round is shared by all seats and only the seat
                // number and results differ for each requester.
                ReviewRecord r = m_LastRound;
                r.seat = seat;
                // Cards count from 1, so a first card of 0 means no round has been settled yet;
                // the results then stay zero.
                for (int a = 0; a < kAreas && r.cards[0] != 0; ++a)
                {
                    r.values2[a] = (int32_t)m_LastAreaNet[(size_t)seat - 1][(size_t)a];
                    r.value3 += r.values2[a];
                }
                out.push_back(RecordTo(seat, WriteReview(r)));
                return true;
            }
            default: return false;
        }
    }

    // [SECTION] The table's clock
    void BullTable::ClockStep(tablehost::Outbox& out)
    {
        // The second timed phase ends here. No record is sent: setting m_Over stops the clock and
        // reports the hand as over, and EndHand tells the clients the outcome.
        if (m_Phase == kDealing)
        {
            ValueHands();
            m_Over = true;
            return;
        }
        // The house bettors of a step bet as it ends. Steps 0 and 1 return below; step 2 closes
        // the betting.
        BettorsBet(m_Step, out);
        if (++m_Step < kBetSteps)
            return;
        m_Phase = kBettingClosed;
        TotalsRecord closed;
        for (int a = 0; a < kAreas; ++a)
        {
            closed.areaTotals[a] = m_Totals[a];
            closed.areaTotals2[a] = m_PlayerTotals[a];
        }
        closed.betRoom = BetRoom();
        closed.phase = m_Phase;
        ToAll(WriteTotals(closed), out);
        // The closed phase lasts only for the totals record. The phase must move on before the
        // snapshot is built, or that snapshot would lack the cards and dice.
        m_Phase = kDealing;
        ToAll(WriteSnapshot(SnapshotFor(-1)), out);
    }

    // The house bettors of one step, five to a batch; a bet past the room is left out.
    void BullTable::BettorsBet(int step, tablehost::Outbox& out)
    {
        BetBatch batch;
        // Sends and empties the batch, with totals taken at that moment. An empty batch sends
        // nothing, so the closing call is harmless after a full one: twelve bettors make batches
        // of 5, 5 and 2.
        auto send = [&]() {
            if (batch.count == 0)
                return;
            for (int a = 0; a < kAreas; ++a)
            {
                batch.areaTotals[a] = m_Totals[a];
                batch.areaTotals2[a] = m_PlayerTotals[a];
            }
            batch.betRoom = BetRoom();
            batch.phase = m_Phase;
            ToAll(WriteBatch(batch), out);
            batch = BetBatch();
        };
        for (int b = m_Seats + 1; b <= WireSeats(); ++b)
        {
            const Plan& p = m_Plans[(size_t)b - 1];
            if (p.step != step)
                continue;
            int32_t amounts[kAreas] = {};
            bool any = false;
            for (int a = 0; a < kAreas; ++a)
                if (p.amounts[a] > 0 && p.amounts[a] <= BetRoom())
                {
                    amounts[a] = p.amounts[a];
                    any = true;
                }
            if (!any)
                continue;
            AddBets(b, amounts);
            BetEntry& e = batch.entries[batch.count++];
            e.seat = (uint8_t)b;
            for (int a = 0; a < kAreas; ++a)
            {
                e.areaAmounts[a] = amounts[a];
                e.seatAreaBets[a] = BetOf(b, a + 1);
            }
            if (batch.count == kBatchEntries)
                send();
        }
        send();
    }

    // Each area against the banker, at the winning hand's multiple.
    void BullTable::ValueHands()
    {
        const BullHand& banker = m_Hands[kBanker - 1];
        int multiple[kAreas] = {};
        for (int a = 0; a < kAreas; ++a)
        {
            // The area must beat the banker outright; an equal comparison counts as a loss.
            const bool wins = CompareBull(m_Hands[(size_t)a], banker) > 0;
            m_AreaWin[a] = wins ? kAreaWon : 0;
            // The multiple is the winning hand's and its sign is the bettor's side. A bet of 1,000
            // on an area winning at 3 nets 3,000; against a banker winning at 2 it nets -2,000.
            multiple[a] = (wins ? 1 : -1) * MultipleOf(wins ? m_Codes[(size_t)a] : m_Codes[kBanker - 1]);
        }
        for (int s = 0; s < WireSeats(); ++s)
        {
            m_Net[(size_t)s] = 0;
            for (int a = 0; a < kAreas; ++a)
            {
                m_AreaNet[(size_t)s][(size_t)a] = (int64_t)m_Bets[(size_t)s][(size_t)a] * multiple[a];
                m_Net[(size_t)s] += m_AreaNet[(size_t)s][(size_t)a];
            }
        }
        m_Valued = true;
    }

    // The bettors' results summed with the sign turned, house bettors included; negative when the
    // house pays out.
    int64_t BullTable::HouseTake() const
    {
        int64_t take = 0;
        for (int64_t n : m_Net)
            take -= n;
        return take;
    }

    // [SECTION] The round's end
    std::vector<int64_t> BullTable::Settle() const
    {
        std::vector<int64_t> units((size_t)m_Seats, 0);
        for (int s = 0; s < m_Seats && m_Valued; ++s)
            units[(size_t)s] = m_Net[(size_t)s];
        return units;
    }

    // Does nothing unless ValueHands has run. Scores, phase and trend are set before the snapshot,
    // which carries all three.
    void BullTable::EndHand(const std::vector<int64_t>& coinDeltas, int64_t, tablehost::Outbox& out)
    {
        if (!m_Valued)
            return;
        // The score a client adds to its coins: its bets back and the result as its account
        // took it (the host's seats) or as valued (the house bettors).
        for (int s = 1; s <= WireSeats(); ++s)
        {
            const int64_t result = s <= m_Seats && (size_t)s <= coinDeltas.size() ? coinDeltas[(size_t)s - 1] : m_Net[(size_t)s - 1];
            // The stake comes back with the result: 1,000 bet and 3,000 won scores 4,000, while
            // 1,000 bet and 2,000 lost scores -1,000.
            m_Score[(size_t)s - 1] = (int32_t)(SeatTotal(s) + result);
        }
        m_Phase = kSettlement;
        // The trend keeps the last rounds: one row of four areas a round.
        if (m_RoundCount == kTrendRounds)
        {
            // With all 72 rows full, everything moves up one row of 4 cells and the oldest round
            // drops out. The ranges overlap, hence memmove; the new round goes into row 71, cells
            // 284 to 287.
            memmove(m_TrendA, m_TrendA + kAreas, kTrendCells - kAreas);
            memmove(m_TrendB, m_TrendB + kAreas, kTrendCells - kAreas);
            --m_RoundCount;
        }
        for (int a = 0; a < kAreas; ++a)
        {
            m_TrendA[m_RoundCount * kAreas + a] = m_AreaWin[a] != 0 ? 1 : 0;
            m_TrendB[m_RoundCount * kAreas + a] = m_AreaWin[a] != 0 ? kTrendWin : kTrendLoss;
        }
        ++m_RoundCount;
        ToAll(WriteSnapshot(SnapshotFor(-1)), out);

        WinnerList winners;
        for (int s = 1; s <= WireSeats(); ++s)
        {
            // Listed by the round's overall result, so a seat that won an area but lost more
            // elsewhere is left out. A listed seat's losing areas show 0, so its area wins can add
            // up to more than its value.
            if (m_Net[(size_t)s - 1] <= 0)
                continue;
            WinnerEntry& e = winners.entries[winners.count++];
            PutName(m_Names[(size_t)s - 1], e.name);
            for (int a = 0; a < kAreas; ++a)
                e.areaWins[a] = m_AreaNet[(size_t)s - 1][(size_t)a] > 0 ? (int32_t)m_AreaNet[(size_t)s - 1][(size_t)a] : 0;
            e.value = (int32_t)m_Net[(size_t)s - 1];
        }
        ToAll(WriteWinnerList(winners), out);

        // Kept apart from the live round, so a review can still be asked for while the next one is
        // being bet. Seat and results stay zero here; Apply fills them for each requester.
        m_LastRound = ReviewRecord();
        for (int h = 0; h < kHands; ++h)
        {
            for (int k = 0; k < kHandCards; ++k)
                m_LastRound.cards[h * kHandCards + k] = (uint8_t)m_Hands[(size_t)h][(size_t)k];
            m_LastRound.handTypes[h] = (uint8_t)m_Codes[(size_t)h];
        }
        for (int a = 0; a < kAreas; ++a)
            m_LastRound.areaResults[a] = m_AreaWin[a] != 0 ? kAreaWon : kAreaLost;
        m_LastRound.value4 = m_Rounds;
        m_LastAreaNet = m_AreaNet;
    }

    // Calling it again between rounds does nothing. The round-end snapshot goes out before the
    // bets and scores are cleared, so it still shows them.
    void BullTable::ToWaiting(tablehost::Outbox& out)
    {
        if (m_Phase == kBetweenRounds)
            return;
        m_Phase = kRoundEnd;
        ToAll(WriteSnapshot(SnapshotFor(-1)), out);
        m_Phase = kBetweenRounds;
        m_Over = false;
        m_Valued = false;
        for (size_t i = 0; i < m_Bets.size(); ++i)
        {
            m_Bets[i].fill(0);
            m_Score[i] = 0;
        }
        memset(m_Totals, 0, sizeof m_Totals);
        memset(m_PlayerTotals, 0, sizeof m_PlayerTotals);
    }

    // Setting the flag to what it already is sends nothing. A change between rounds is kept
    // silently and reaches the clients with the next round's first snapshot.
    void BullTable::SetAutoPlay(int seat, bool on, tablehost::Outbox& out)
    {
        if (seat < 1 || seat > m_Seats || m_AutoBet[(size_t)seat - 1] == on)
            return;
        m_AutoBet[(size_t)seat - 1] = on;
        if (m_Phase != kBetweenRounds)
            ToAll(WriteSnapshot(SnapshotFor(-1)), out);
    }

    void BullTable::Snapshot(int seat, tablehost::Outbox& out) const
    {
        if (seat >= 1 && seat <= m_Seats)
            out.push_back(RecordTo(seat, WriteSnapshot(SnapshotFor(seat - 1))));
    }

    // The totals go first so that the client's figures are put right before the notice tells the
    // player why.
    void BullTable::Refuse(int seat, const Judgement& judgement, tablehost::Outbox& out) const
    {
        if (seat < 1 || seat > m_Seats)
            return;
        TotalsRecord totals;
        for (int a = 0; a < kAreas; ++a)
        {
            totals.areaTotals[a] = m_Totals[a];
            totals.areaTotals2[a] = m_PlayerTotals[a];
        }
        totals.betRoom = BetRoom();
        totals.phase = m_Phase;
        out.push_back(RecordTo(seat, WriteTotals(totals)));
        out.push_back(tablehost::ServerNotice(seat, judgement.notice));
    }

    // [SECTION] The records
    Snapshot BullTable::SnapshotFor(int addressee) const
    {
        // Qualified because inside the class the plain name means the member function Snapshot.
        bullhost::Snapshot r;
        for (int s = 0; s < WireSeats(); ++s)
        {
            for (int a = 0; a < kAreas; ++a)
                r.seats[s].areaBets[a] = m_Bets[(size_t)s][(size_t)a];
            r.seats[s].counters[0] = SeatTotal(s + 1);
            r.seats[s].counters[1] = m_Score[(size_t)s];
            r.seats[s].autoFlag = s < m_Seats && m_AutoBet[(size_t)s] ? kAutoBetFlag : 0;
        }
        TableState& t = r.state;
        t.phase = m_Phase;
        t.bankerId = kHouseId;
        PutName(kHouseName, t.bankerName);
        t.bankerCoins = kHouseCover;
        t.bankerValue = kHouseCover;
        // The cards from the deal on; who won from the settlement on.
        if (m_Phase >= kDealing)
            for (int h = 0; h < kHands; ++h)
                for (int k = 0; k < kHandCards; ++k)
                    t.cardsShown[h * kHandCards + k] = t.cardsValued[h * kHandCards + k] = (uint8_t)m_Hands[(size_t)h][(size_t)k];
        // The phase values rise in playing order, so one comparison covers the settlement and the
        // round's end. Before that the winners stay zero, even once the hands are valued.
        if (m_Phase >= kSettlement)
            memcpy(t.areaWin, m_AreaWin, sizeof m_AreaWin);
        if (m_Phase >= kDealing)
            memcpy(t.dice, m_Dice, sizeof m_Dice);
        t.betRoom = BetRoom();
        memcpy(t.areaTotals, m_Totals, sizeof m_Totals);
        memcpy(t.areaTotals2, m_PlayerTotals, sizeof m_PlayerTotals);
        t.roundCount = m_RoundCount;
        memcpy(t.trendA, m_TrendA, sizeof m_TrendA);
        memcpy(t.trendB, m_TrendB, sizeof m_TrendB);
        // A zero-based seat for a snapshot meant for one client, or -1 for one sent to all.
        t.addressee = addressee;
        return r;
    }

    void BullTable::ToAll(const std::string& bytes, tablehost::Outbox& out) const
    {
        for (int seat = 1; seat <= m_Seats; ++seat)
            out.push_back(RecordTo(seat, bytes));
    }

    // [SECTION] The kind
    std::unique_ptr<tablehost::TableRules> MakeBullTable(const tablehost::TableGame& game)
    {
        return std::make_unique<BullTable>(game.seats, game.bots);
    }

    // Fills in the reason only when it returns false.
    bool BullSuits(const tablehost::TableGame& game, std::string* why)
    {
        // With 20 house bettors this allows at most 180 host seats. The limit also keeps each wire
        // seat number within the one byte that the bet records give it.
        if (game.seats + kHouseBettors > kWireSeats)
        {
            *why = "the bull table has 200 wire seats in all";
            return false;
        }
        for (const tablehost::TableLevel& level : game.levels)
            if (level.stake != 1)
            {
                *why = "the bull table pays its bets in coins: every level's stake is 1";
                return false;
            }
        return true;
    }
}
