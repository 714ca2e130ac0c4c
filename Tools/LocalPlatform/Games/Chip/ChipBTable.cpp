/*
 * Runs hands in which the seats bid to be banker, stake against the banker and open their cards,
 * all seats acting within the same phase. Deal sets up the seats and sends the first tables; Judge
 * turns a received record into a move, and Apply stores it and moves the phase on once the last
 * awaited seat has acted. Both ask Refusal, so a move is held to the same rules twice. Settle
 * needs a finished hand, and EndHand then shows the coin changes. Phase numbers come from
 * BiddingPhase, StakingPhase and the like, and every table sent is built from the members at that
 * moment.
 */
#include "Tools/LocalPlatform/Games/Chip/ChipBTable.h"

#include <stdint.h>

#include <algorithm>

#include "Tools/LocalPlatform/Games/Chip/ChipTable.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

namespace chiphost
{
    namespace
    {
        using tablehost::Judgement;
        using tablehost::Verdict;

        constexpr int kBankerPackCards = 52;
        constexpr int kFourCards = 4;
        // Checked before decoding, so an oversized body is refused without being unpacked.
        constexpr size_t kBankerLongestText = 512;
        constexpr int32_t kBotHighStakeBull = 7;
        constexpr int kBotStakeLow = 0, kBotStakeHigh = 2;  // stake amount indexes

        struct BankerRefusalText
        {
            // The reason goes into the judgement for the host's side; the notice is the text
            // Refuse sends to the player.
            const char* reason;
            const char* notice;
        };
        // Each value is the row of its text in kBankerRefusals, so both lists must keep the same
        // order. A new value goes before kBankerRefusalCount and needs its row, or its texts would
        // be null.
        enum BankerRefusal : int
        {
            kBankerUnreadable,
            kBankerOtherSeat,
            kBankerWrongPhase,
            kBankerActedAlready,
            kBankerBadBid,
            kBankerStakesNothing,
            kBankerBadAmount,
            kBankerRefusalCount,
        };
        constexpr BankerRefusalText kBankerRefusals[kBankerRefusalCount] = {
            {"not a record of this table", "无法识别的牌桌消息"},
            {"a record for another seat", "只能为自己操作"},
            {"a record outside its phase", "现在不能这样操作"},
            {"a second record of one phase", "你已经操作过了"},
            {"a bid outside 0 to 4", "无效的抢庄倍数"},
            {"a stake by the banker", "庄家不用下注"},
            {"a stake of no amount offered", "无效的下注"},
        };

        Judgement BankerRefused(int index)
        {
            Judgement j;
            j.verdict = Verdict::kRefused;
            j.reason = kBankerRefusals[index].reason;
            j.notice = kBankerRefusals[index].notice;
            return j;
        }

        tablehost::Outgoing BankerRecordTo(int seat, const std::string& bytes)
        {
            return {seat, kTableMessageCode, shedhost::EncodeRecordText(bytes), false};
        }
    }

    // Options are single characters at fixed places. Text too short to reach a place leaves that
    // option off; small stakes turn on with anything but '0', the four-card order only with its
    // exact character.
    BankerVariant BankerVariantOfOptions(const std::string& options)
    {
        BankerVariant v;
        v.smallStakes = options.size() > kOptionSmallStakes && options[kOptionSmallStakes] != '0';
        v.fourCardOrder = options.size() > kOptionOrder && options[kOptionOrder] == kFourCardOrder;
        return v;
    }

    // The seat count is clamped before the vectors are sized from it, which relies on m_Seats
    // being declared ahead of them. The generator's 0 is replaced at each deal.
    ChipBTable::ChipBTable(int seats, const BankerVariant& variant)
        : m_Seats(std::clamp(seats, kFewestSeats, kMostSeats)), m_Variant(variant), m_Random(0), m_Hands((size_t)m_Seats),
          m_Entries((size_t)m_Seats), m_AutoPlay((size_t)m_Seats, false)
    {
    }

    // Gives 0 without a banker, 1 for a banker drawn when nobody bid, and otherwise the winning
    // bid, so a bid of 3 triples the stakes.
    int32_t ChipBTable::BankerMultiple() const
    {
        if (m_Banker == 0)
            return 0;
        const uint8_t bid = EntryOf(m_Banker).bid;
        return bid == kNoBidBanker ? 1 : bid;
    }

    // [SECTION] The deal and the phases
    void ChipBTable::Deal(tablehost::DealRandom& random, tablehost::Outbox& out)
    {
        std::vector<int> pack;
        for (int card = 1; card <= kBankerPackCards; ++card)
            pack.push_back(card);
        tablehost::Shuffle(random, pack);
        // The hand gets a seed of its own, so pack and seed together fix both the cards and any
        // draw for the banker.
        DealCards(pack, random.Next(), out);
    }

    void ChipBTable::DealCards(const std::vector<int>& pack, uint64_t seed, tablehost::Outbox& out)
    {
        m_Random = tablehost::DealRandom(seed);
        for (int s = 1; s <= m_Seats; ++s)
        {
            for (int k = 0; k < kHandCards; ++k)
            {
                // Each seat takes one unbroken run of the pack: with hands of five, seat 2 gets
                // places 5 to 9. A pack that is too short leaves 0 in the missing places.
                const size_t at = (size_t)((s - 1) * kHandCards + k);
                m_Hands[(size_t)s - 1][(size_t)k] = at < pack.size() ? pack[at] : 0;
            }
            // Bids, stakes and opened marks start afresh, while m_AutoPlay is left alone and
            // carries over to the next hand.
            m_Entries[(size_t)s - 1] = BSeatEntry();
        }
        ++m_Deals;
        m_Banker = 0;
        m_Over = false;
        // Cleared before the first EnterPhase below, since a flag left from the last hand would
        // send the new cards open to all seats.
        m_AllShown = false;
        // The four-card order shows four cards before the bidding.
        if (m_Variant.fourCardOrder)
            EnterPhase(1, out);
        // In the four-card order this follows phase 1 at once, so each seat gets two tables from
        // one deal.
        EnterPhase(BiddingPhase(), out);
    }

    std::string ChipBTable::DealSummary() const
    {
        return "deal " + std::to_string(m_Deals) + (m_Variant.fourCardOrder ? ", four cards before the bidding" : ", the bidding first");
    }

    void ChipBTable::EnterPhase(uint8_t phase, tablehost::Outbox& out)
    {
        // Set before sending, because TableFor takes from it both the phase and the number of
        // cards to show.
        m_Phase = phase;
        TablesToAll(out);
    }

    bool ChipBTable::Acted(int seat) const
    {
        const BSeatEntry& e = EntryOf(seat);
        // A bid of 0 is a valid act, so the noWait mark is tested and not the bid itself.
        if (m_Phase == BiddingPhase())
            return e.noWait != 0;
        // The banker never stakes and counts as done; otherwise the phase would wait for it
        // forever.
        if (m_Phase == StakingPhase())
            return seat == m_Banker || e.stake > 0;
        if (m_Phase == OpeningPhase())
            return e.opened != 0;
        // Phases that wait for nobody count everyone as done, so TurnSeat gives 0 in them.
        return true;
    }

    bool ChipBTable::AllActed() const
    {
        for (int s = 1; s <= m_Seats; ++s)
            if (!Acted(s))
                return false;
        return true;
    }

    // The lowest seat still awaited, or 0. It does not limit who may act: Refusal accepts the
    // seats of a phase in any order.
    int ChipBTable::TurnSeat() const
    {
        if (m_Over)
            return 0;
        for (int s = 1; s <= m_Seats; ++s)
            if (!Acted(s))
                return s;
        return 0;
    }

    // The highest bid banks; ties and nobody bidding are drawn from the hand's seed.
    void ChipBTable::ChooseBanker()
    {
        // Starting from 0 means some seat always matches the highest bid. Bids 0, 2, 2, 1 leave
        // seats 2 and 3 to draw between; all zeros leave every seat.
        int highest = 0;
        for (int s = 1; s <= m_Seats; ++s)
            highest = std::max(highest, (int)EntryOf(s).bid);
        std::vector<int> bidders;
        for (int s = 1; s <= m_Seats; ++s)
            if (EntryOf(s).bid == highest)
                bidders.push_back(s);
        m_Banker = bidders[m_Random.Below((uint32_t)bidders.size())];
        // The mark makes BankerMultiple give 1; a plain 0 would multiply every stake down to
        // nothing.
        if (highest == 0)
            m_Entries[(size_t)m_Banker - 1].bid = kNoBidBanker;
    }

    // [SECTION] Judging what a seat sends
    Judgement ChipBTable::Judge(int seat, int32_t code, const std::string& body) const
    {
        std::string bytes;
        if (code != kTableMessageCode || seat < 1 || seat > m_Seats || body.size() > kBankerLongestText || !shedhost::DecodeRecordText(body, &bytes))
            return BankerRefused(kBankerUnreadable);
        int32_t sender = 0;
        Judgement j;
        j.verdict = Verdict::kMove;
        // The decoded size alone tells the kind of record, so the three record sizes must stay
        // different.
        switch (bytes.size())
        {
            case kBidBytes:
            {
                BidRecord r;
                ReadBid(bytes, &r);
                sender = r.seat;
                j.move = {kBidMove, {r.bid}};
                break;
            }
            case kBStakeBytes:
            {
                BStakeRecord r;
                ReadBStake(bytes, &r);
                sender = r.seat;
                j.move = {kBStakeMove, {r.amount}};
                break;
            }
            case kOpenBytes:
            {
                OpenRecord r;
                ReadOpen(bytes, &r);
                sender = r.seat;
                j.move = {kOpenMove, {}};
                break;
            }
            default: return BankerRefused(kBankerUnreadable);
        }
        // The seat written in the record must be the seat it came from, so nobody can act for
        // another.
        if (sender != seat)
            return BankerRefused(kBankerOtherSeat);
        const int refusal = Refusal(seat, j.move);
        return refusal < 0 ? j : BankerRefused(refusal);
    }

    // Gives -1 for a move that is allowed, otherwise the row of the refusal text.
    int ChipBTable::Refusal(int seat, const tablehost::TableMove& move) const
    {
        if (seat < 1 || seat > m_Seats || m_Over)
            return seat < 1 || seat > m_Seats ? kBankerUnreadable : kBankerWrongPhase;
        const int32_t value = move.values.empty() ? 0 : move.values[0];
        switch (move.kind)
        {
            case kBidMove:
                if (m_Phase != BiddingPhase())
                    return kBankerWrongPhase;
                if (Acted(seat))
                    return kBankerActedAlready;
                return value >= 0 && value <= kMostBid ? -1 : kBankerBadBid;
            case kBStakeMove:
            {
                if (m_Phase != StakingPhase())
                    return kBankerWrongPhase;
                // Must come before the Acted test, which is true for the banker in this phase and
                // would give it the wrong notice.
                if (seat == m_Banker)
                    return kBankerStakesNothing;
                if (Acted(seat))
                    return kBankerActedAlready;
                const int32_t* amounts = StakeAmounts();
                return std::find(amounts, amounts + kStakeAmounts, value) != amounts + kStakeAmounts ? -1 : kBankerBadAmount;
            }
            case kOpenMove:
                if (m_Phase != OpeningPhase())
                    return kBankerWrongPhase;
                return Acted(seat) ? kBankerActedAlready : -1;
            default: return kBankerUnreadable;
        }
    }

    // [SECTION] Moves
    bool ChipBTable::Apply(int seat, const tablehost::TableMove& move, tablehost::Outbox& out)
    {
        // A refused move changes nothing and sends nothing.
        if (Refusal(seat, move) >= 0)
            return false;
        BSeatEntry& e = m_Entries[(size_t)seat - 1];
        switch (move.kind)
        {
            case kBidMove:
                e.bid = (uint8_t)move.values[0];
                e.noWait = 1;
                // The bid is stored before this test, so the last bidder's own call finds everyone
                // done and moves the phase on.
                if (!AllActed())
                {
                    TablesToAll(out);
                    return true;
                }
                // Chosen before the phase changes, so the next tables already name the banker.
                ChooseBanker();
                EnterPhase((uint8_t)(BiddingPhase() + 1), out);  // the banker chosen
                EnterPhase(StakingPhase(), out);
                return true;
            case kBStakeMove:
                e.stake = move.values[0];
                e.noWait = 1;
                if (!AllActed())
                {
                    TablesToAll(out);
                    return true;
                }
                // Three phases go out in a row without waiting. TableFor deals out the full hands
                // from the second of them on.
                EnterPhase((uint8_t)(StakingPhase() + 1), out);  // staking over
                EnterPhase((uint8_t)(StakingPhase() + 2), out);  // the (fifth) cards
                EnterPhase(OpeningPhase(), out);
                return true;
            case kOpenMove:
                e.opened = 1;
                if (!AllActed())
                {
                    TablesToAll(out);
                    return true;
                }
                // Set before EnterPhase so that its tables carry every hand; m_Over follows, which
                // closes the hand to moves and lets Settle pay.
                m_AllShown = true;
                EnterPhase((uint8_t)(OpeningPhase() + 1), out);  // all hands shown
                m_Over = true;
                return true;
            default: return false;
        }
    }

    // Bids by what its four cards promise, stakes the lowest amount (the third with bull 7 or
    // better), opens at once. A seat whose player went bids nothing and stakes the lowest.
    tablehost::TableMove ChipBTable::BotMove(int seat) const
    {
        tablehost::TableMove move;
        if (seat < 1 || seat > m_Seats)
            return move;
        const Hand& hand = HandOf(seat);
        // Only the first four cards count, even once the full hand is dealt.
        const int four[4] = {hand[0], hand[1], hand[2], hand[3]};
        const int promise = BullOfFour(four);
        const bool away = m_AutoPlay[(size_t)seat - 1];
        // A promise of 7 or more bids 3, 4 to 6 bids 2, 1 to 3 bids 1, and 0 bids nothing. Any
        // phase other than bidding or staking yields an opening move, which Refusal accepts only
        // in the opening phase.
        if (m_Phase == BiddingPhase())
            move = {kBidMove, {away ? 0 : promise >= kBotHighStakeBull ? 3 : promise >= 4 ? 2 : promise >= 1 ? 1 : 0}};
        else if (m_Phase == StakingPhase())
            move = {kBStakeMove, {StakeAmounts()[!away && promise >= kBotHighStakeBull ? kBotStakeHigh : kBotStakeLow]}};
        else
            move = {kOpenMove, {}};
        return move;
    }

    // [SECTION] The hand's end
    std::vector<int64_t> ChipBTable::Settle() const
    {
        std::vector<int64_t> units((size_t)m_Seats, 0);
        // An unfinished hand, or one without a banker, settles at zero for every seat.
        if (!m_Over || m_Banker == 0)
            return units;
        const int64_t multiple = BankerMultiple();
        for (int s = 1; s <= m_Seats; ++s)
        {
            if (s == m_Banker)
                continue;
            // The player must be strictly better; an equal comparison goes to the banker.
            const bool playerWins = CompareBullHands(HandOf(s), HandOf(m_Banker)) > 0;
            const int winningType = BullTypeOf(playerWins ? HandOf(s) : HandOf(m_Banker));
            // The winner's hand type sets the last factor, whichever side won. Stake 5, bid 2 and
            // a type worth 3 make 30.
            const int64_t amount = (int64_t)EntryOf(s).stake * multiple * BullMultiple(winningType);
            units[(size_t)s - 1] = playerWins ? amount : -amount;
            // The banker takes the opposite of each player's result, so the units always add up to
            // zero.
            units[(size_t)m_Banker - 1] -= units[(size_t)s - 1];
        }
        return units;
    }

    void ChipBTable::EndHand(const std::vector<int64_t>& coinDeltas, int64_t, tablehost::Outbox& out)
    {
        if (!m_Over)
            return;
        // Seats without a delta get 0, and amounts beyond 32 bits are held at the limit instead of
        // wrapping.
        for (size_t s = 0; s < m_Entries.size(); ++s)
            m_Entries[s].scoreChange = (int32_t)std::clamp<int64_t>(s < coinDeltas.size() ? coinDeltas[s] : 0, INT32_MIN, INT32_MAX);
        EnterPhase(SettlementPhase(), out);
    }

    // Does nothing when already waiting. The old cards stay in m_Hands, but with no phase, no
    // opened marks and m_AllShown off no table shows them.
    void ChipBTable::ToWaiting(tablehost::Outbox& out)
    {
        if (m_Phase == 0)
            return;
        m_Over = false;
        m_AllShown = false;
        m_Banker = 0;
        for (BSeatEntry& e : m_Entries)
            e = BSeatEntry();
        EnterPhase(0, out);
    }

    // [SECTION] Automatic play, returning seats and refusals
    void ChipBTable::SetAutoPlay(int seat, bool on, tablehost::Outbox&)
    {
        // Only notes the switch and sends nothing; BotMove reads it to play the seat cautiously.
        if (seat >= 1 && seat <= m_Seats)
            m_AutoPlay[(size_t)seat - 1] = on;
    }

    void ChipBTable::Snapshot(int seat, tablehost::Outbox& out) const
    {
        if (seat >= 1 && seat <= m_Seats && m_Phase != 0)
            out.push_back(BankerRecordTo(seat, WriteBTable(TableFor(seat))));
    }

    void ChipBTable::Refuse(int seat, const Judgement& judgement, tablehost::Outbox& out) const
    {
        if (seat < 1 || seat > m_Seats)
            return;
        // The seat's current table goes ahead of the notice, so the client can return to the
        // host's state after a move that was not taken.
        out.push_back(BankerRecordTo(seat, WriteBTable(TableFor(seat))));
        out.push_back(tablehost::ServerNotice(seat, judgement.notice));
    }

    // [SECTION] The records
    BTableRecord ChipBTable::TableFor(int viewer) const
    {
        BTableRecord r;
        r.state.phase = m_Phase;
        r.state.bankerSeat = (uint8_t)m_Banker;
        // The cards dealt so far: four before the fifth in the four-card order.
        int dealt = 0;
        if (m_Phase != 0)
        {
            // Both orders deal the (fifth) cards two phases after the staking.
            const bool allDealt = m_Phase >= StakingPhase() + 2;
            // Until the full hands are out, a seat sees four of its cards in the four-card order
            // and none in the other.
            dealt = allDealt ? kHandCards : m_Variant.fourCardOrder ? kFourCards : 0;
        }
        for (int s = 1; s <= m_Seats; ++s)
        {
            // Bids, stakes and opened marks go to every viewer; only the cards depend on who is
            // looking.
            r.seats[s - 1] = EntryOf(s);
            const bool open = m_AllShown || EntryOf(s).opened != 0;
            for (int k = 0; k < kHandCards; ++k)
            {
                const uint8_t card = (uint8_t)HandOf(s)[(size_t)k];
                const size_t at = (size_t)((s - 1) * kHandCards + k);
                // A seat's own cards go only to that seat and only as far as dealt; other viewers
                // see them in the open cards below once shown.
                if (s == viewer && k < dealt)
                    r.state.ownCards[at] = card;
                if (open)
                    r.state.cards[at] = card;
            }
            // Sent only with an open hand, since the type would give away cards still hidden.
            if (open)
                r.state.handTypes[s - 1] = (uint8_t)BullTypeOf(HandOf(s));
        }
        return r;
    }

    void ChipBTable::TablesToAll(tablehost::Outbox& out) const
    {
        // Each viewer needs a record of its own, because the own cards differ from seat to seat.
        for (int viewer = 1; viewer <= m_Seats; ++viewer)
            out.push_back(BankerRecordTo(viewer, WriteBTable(TableFor(viewer))));
    }

    // [SECTION] The kind
    std::unique_ptr<tablehost::TableRules> MakeChipBTable(const tablehost::TableGame& game)
    {
        return std::make_unique<ChipBTable>(game.seats, BankerVariantOfOptions(game.optionText));
    }
}
