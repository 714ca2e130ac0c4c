/*
 * Runs the four-seat table as a state machine: the deal, a falling auction, the trump choice, the
 * burial, the tricks and the settlement. A seat's message goes through Judge, which decodes it
 * into a move and asks Refusal; Apply asks Refusal again, changes the members and sends records
 * with ToAll. RecordOf builds each viewer's record from those members, so a step must set phase,
 * turn and cards before it sends. Bots form moves from the same state. Once the hand is over,
 * Settle computes the units and EndHand sends the closing record.
 */
#include "Tools/LocalPlatform/Games/TwoDeck/TwoDeckTable.h"

#include <algorithm>
#include <tuple>

#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

namespace twodeckhost
{
    namespace
    {
        using tablehost::Judgement;
        using tablehost::Verdict;

        // The Base64 text of a record, and a little room; a longer text is no record of this game.
        constexpr size_t kLongestRecordText = (kRecordBytes + 2) / 3 * 4 + 16;
        constexpr uint8_t kLowerMarkRule = 1;  // the record's rule flag: the four-seat table's lower mark
        constexpr int kFirstPointStep = 40;
        constexpr int kSecondPointStep = 80;
        // Concessions cost a flat amount per seat; Settle does not multiply it by the bid's
        // multiplier.
        constexpr int kConcessionLoss = 1;
        constexpr int kRoomConcessionLoss = 2;
        // The bid's multiplier: below kDoubleMark, below kConcedeMark, from it.
        constexpr int kLowBidTimes = 4, kMiddleBidTimes = 2, kHighBidTimes = 1;
        // A result's units against the multiplier: the opponents at none or past the bid by 80,
        // under 40 or past it by 40, else.
        constexpr int kCleanTimes = 4, kNearTimes = 2, kFarTimes = 1;
        constexpr int kKittyTimes = 2;
        constexpr int kKittyTimesAfterPair = 4;
        constexpr int kBotBid = 100;
        constexpr int kBotTrumpsToBid = 8;

        struct RefusalText
        {
            const char* reason;
            const char* notice;
        };
        // The values index kRefusals, so both lists must keep the same order. An index added here
        // without its texts would leave null pointers in the table. Refusal returns -1 for an
        // allowed move, which is none of these.
        enum RefusalIndex : int
        {
            kUnreadable,
            kNoAction,
            kNoHand,
            kNotNow,
            kOutOfTurn,
            kBadBid,
            kNotDeclarer,
            kBadSuit,
            kBadBurial,
            kLowConcession,
            kNotHeld,
            kMixedLead,
            kBeatableLead,
            kCountDiffers,
            kSkipsGroup,
            kShapeBroken,
            kRefusalCount,
        };
        constexpr RefusalText kRefusals[kRefusalCount] = {
            {"not a record of this table", "无法识别的牌桌消息"},
            {"a record of no action a seat takes", "无法识别的牌桌消息"},
            {"no hand is running", "牌局还没有开始"},
            {"an action the hand is not at", "现在不能这样操作"},
            {"a record out of turn", "还没轮到你"},
            {"a bid that is not below the standing one in steps of five", "无效的叫分"},
            {"a declarer's action from another seat", "只有庄家可以这样操作"},
            {"a trump suit outside the four suits", "请选择一种花色作主"},
            {"a burial of other than eight cards of the hand", "请扣下手中的八张牌"},
            {"a concession below the bid that allows it", "叫分太低，不能认输"},
            {"cards the hand does not hold", "你没有这些牌"},
            {"a lead of cards of more than one group", "首家出牌必须是同一门"},
            {"a lead of several parts another seat can beat", "其他玩家管得上，不能这样出牌"},
            {"a follow of another count than the lead", "出牌张数必须与首家相同"},
            {"a follow that skips the led group it holds", "有首家出的那一门必须跟出"},
            {"a follow that breaks the lead's shape the hand could keep", "必须按首家的牌型跟牌"},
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

        // Seats count from 1: 1 gives 2, and 4 gives 4 % 4 + 1 = 1.
        int NextSeat(int seat) { return seat % kSeats + 1; }

        // Group and strength depend on the trump suit, so wire cards are made anew for each record
        // and the hands are kept as plain kinds.
        WireCard CardOf(int kind, int trumpSuit)
        {
            return {(uint8_t)SuitOf(kind), (uint8_t)FaceOf(kind), (uint8_t)GroupOf(kind, trumpSuit), (int8_t)StrengthOf(kind, trumpSuit)};
        }

        // `kinds` is a copy, so sorting for display does not reorder the hand it came from.
        std::vector<WireCard> CardsOf(std::vector<int> kinds, int trumpSuit, bool sorted)
        {
            if (sorted)
                SortStrongestFirst(kinds, trumpSuit);
            std::vector<WireCard> cards;
            for (int k : kinds)
                cards.push_back(CardOf(k, trumpSuit));
            return cards;
        }

        // Cards the viewer may not see: face down, a trump marked as one.
        std::vector<WireCard> FaceDown(const std::vector<int>& kinds, int trumpSuit)
        {
            std::vector<WireCard> cards;
            for (int k : kinds)
                cards.push_back({0, 0, (uint8_t)(GroupOf(k, trumpSuit) == kTrumpGroup ? kTrumpGroup : 0), 0});
            return cards;
        }

        // False when a card of the list is none of the packs'.
        bool KindsOf(const std::vector<WireCard>& cards, std::vector<int32_t>* kinds)
        {
            // Only suit and face are read; the group and strength a client sends have no effect.
            // On false the list may already hold the cards before the bad one.
            kinds->clear();
            for (const WireCard& c : cards)
            {
                const int k = KindOf(c.suit, c.face);
                if (k < 0)
                    return false;
                kinds->push_back(k);
            }
            return true;
        }

        std::vector<int> Without(std::vector<int> hand, const std::vector<int>& kinds)
        {
            // Removes one copy for each time a kind is listed, so a hand with two of a kind keeps
            // one when it is listed once. A kind the hand lacks is passed over.
            for (int k : kinds)
                if (auto at = std::find(hand.begin(), hand.end(), k); at != hand.end())
                    hand.erase(at);
            return hand;
        }

        // Weakest first: side cards before trumps, cards without points before those with them.
        void SortCheapestFirst(std::vector<int>& kinds, int trumpSuit)
        {
            // false sorts before true, so the order is trump, points, strength. In one plain suit
            // a 4 and an ace come before a 5, which has points although it is weaker than the ace.
            std::sort(kinds.begin(), kinds.end(), [trumpSuit](int a, int b) {
                return std::make_tuple(GroupOf(a, trumpSuit) == kTrumpGroup, PointsOf(a) > 0, StrengthOf(a, trumpSuit), SuitOf(a)) <
                       std::make_tuple(GroupOf(b, trumpSuit) == kTrumpGroup, PointsOf(b) > 0, StrengthOf(b, trumpSuit), SuitOf(b));
            });
        }

        // The form's cards and then the weakest of the rest, kinds not yet taken first (so the
        // filling makes no pairs it need not).
        std::vector<int> Filled(const std::vector<int>& taken, const std::vector<int>& from, size_t count, int trumpSuit)
        {
            std::vector<int> chosen = taken;
            std::vector<int> rest = Without(from, taken);
            SortCheapestFirst(rest, trumpSuit);
            // The first pass takes kinds not chosen yet, the second takes duplicates if cards are
            // still needed. From a rest of 3, 3, 4 with two cards wanted it takes 3 and 4, not the
            // pair. The result stays short when `from` has too few cards.
            for (int pass = 0; pass < 2 && chosen.size() < count; ++pass)
                for (size_t i = 0; i < rest.size() && chosen.size() < count; ++i)
                {
                    // -1 marks a card the first pass has used, so the second cannot take the same
                    // card again.
                    if (rest[i] < 0 || (pass == 0 && std::find(chosen.begin(), chosen.end(), rest[i]) != chosen.end()))
                        continue;
                    chosen.push_back(rest[i]);
                    rest[i] = -1;
                }
            return chosen;
        }
    }

    TwoDeckTable::TwoDeckTable(bool roomSteps) : m_RoomSteps(roomSteps) {}

    // Reads the option text by position: the first character is not looked at, and the next four
    // must be digits. The answer is whether the first of them is not 0, so "x1000" gives true,
    // while "x0100" and a text under five characters give false.
    bool TwoDeckTable::RoomSteps(const std::string& optionText)
    {
        constexpr size_t kFirstDigit = 1, kDigits = 4;
        if (optionText.size() < kFirstDigit + kDigits)
            return false;
        for (size_t i = kFirstDigit; i < kFirstDigit + kDigits; ++i)
            if (optionText[i] < '0' || optionText[i] > '9')
                return false;
        return optionText[kFirstDigit] != '0';
    }

    // Counts the half bids by which the points are past the bid. For a bid of 100, 160 points are
    // 60 past, one half of 50, so 1; 210 points are 110 past, one whole bid and 10 over, so 2.
    int TwoDeckTable::ScoreSteps(int points, int bid)
    {
        constexpr int kRoundTens = 10;
        // Also keeps the divisions below from dividing by zero.
        if (bid <= 0)
            return 0;
        const int past = points - bid;
        if (past < bid / 2)
            return 0;
        const int whole = past / bid, rest = past - whole * bid;
        if (rest < 1)
            return 2 * whole;
        // A bid that is not a multiple of ten has its half rounded up by the bid step: with steps
        // of 5, a bid of 85 gives (85 + 5) / 2 = 45, so being 42 past it still counts as 0.
        const int half = bid % kRoundTens == 0 ? bid / 2 : (bid + kBidStep) / 2;
        return 2 * whole + rest / half;
    }

    int TwoDeckTable::TurnSeat() const
    {
        // 0 means that no seat is to act, as when waiting or after the hand. In the trump choice
        // and the burial m_Turn is the declarer.
        return m_Phase == kBiddingPhase || m_Phase == kTrumpPhase || m_Phase == kBurialPhase || m_Phase == kPlayingPhase ? m_Turn : 0;
    }

    double TwoDeckTable::TurnSeconds(double) const
    {
        switch (m_Phase)
        {
            case kBurialPhase: return kBurySeconds;
            case kPlayingPhase: return kPlaySeconds;
            // The auction and the trump choice share this time.
            default: return kBidSeconds;
        }
    }

    // The auction goes downwards, so a lower bid is the harder promise and carries the higher
    // multiplier.
    int TwoDeckTable::Multiplier(int bid) { return bid < kDoubleMark ? kLowBidTimes : bid < kConcedeMark ? kMiddleBidTimes : kHighBidTimes; }

    // [SECTION] The deal and the auction
    void TwoDeckTable::Deal(tablehost::DealRandom& random, tablehost::Outbox& out)
    {
        std::vector<int> pack;
        // Going through 108 cards modulo 54 puts each kind in twice.
        for (int card = 0; card < kPackCards; ++card)
            pack.push_back(card % kKinds);
        tablehost::Shuffle(random, pack);
        // Redeal is reached from Apply, which is given no random source, so one is drawn here for
        // it. It is drawn after the shuffle; drawing it first would change the cards a given
        // source deals.
        m_Redeal = tablehost::DealRandom(random.Next());
        // The first call moves round with the deals: m_Deals of 0 gives seat 1, 3 gives seat 4 and
        // 4 gives seat 1 again. DealCards raises m_Deals, so it must be read before.
        DealCards(pack, m_Deals % kSeats + 1, out);
    }

    // Resets the whole hand and sends it out. Deal, Redeal and StartPlay all come through here, so
    // a new member that belongs to one hand should be cleared here too.
    void TwoDeckTable::DealCards(const std::vector<int>& pack, int firstBidder, tablehost::Outbox& out)
    {
        for (int s = 0; s < kSeats; ++s)
        {
            m_Hands[s].clear();
            for (int k = 0; k < kHandCards; ++k)
            {
                // Each seat gets one block of the pack, and the kitty comes from the cards behind
                // the last block. A pack that is too short, or empty as from StartPlay, leaves
                // hands short instead of reading past its end.
                const size_t at = (size_t)(s * kHandCards + k);
                if (at < pack.size())
                    m_Hands[s].push_back(pack[at]);
            }
            m_Trick[s].clear();
            m_Bids[s] = 0;
        }
        m_Kitty.clear();
        for (size_t at = (size_t)(kSeats * kHandCards); at < pack.size() && m_Kitty.size() < (size_t)kKittyCards; ++at)
            m_Kitty.push_back(pack[at]);
        m_Lead.clear();
        m_ActorCards.clear();
        m_LastWinnerCards.clear();
        ++m_Deals;
        m_Phase = kBiddingPhase;
        m_FirstBidder = std::clamp(firstBidder, 1, kSeats);
        m_Turn = m_FirstBidder;
        // 0 stands for no bid yet: Refusal then allows up to kHighestBid, and a m_HighBidder of 0
        // keeps Apply from ending the auction.
        m_Bid = 0;
        m_HighBidder = 0;
        m_Declarer = 0;
        m_Trump = kNoTrump;
        m_Best = 0;
        m_Played = 0;
        m_Actor = 0;
        m_LastWinner = 0;
        m_Points = 0;
        m_Tricks = 0;
        m_Conceded = false;
        ToAll(kDealRecord, out);
    }

    // Starts a hand at its first lead with cards, declarer and bid given from outside, passing
    // over the auction, the trump choice and the burial.
    void TwoDeckTable::StartPlay(const std::vector<std::vector<int>>& hands, const std::vector<int>& kitty, int declarer, int trumpSuit, int bid,
                                 int points, tablehost::Outbox& out)
    {
        DealCards({}, declarer, out);
        // Drops the deal records DealCards has just queued. The whole outbox is emptied, so
        // anything a caller put in before is dropped too.
        out.clear();
        for (size_t s = 0; s < (size_t)kSeats; ++s)
        {
            m_Hands[s] = s < hands.size() ? hands[s] : std::vector<int>();
            // The seats other than the declarer are set as passed, as they would be after a
            // finished auction.
            m_Bids[s] = (int)s + 1 == declarer ? bid : kPass;
        }
        m_Kitty = kitty;
        m_Bid = bid;
        m_HighBidder = m_Declarer = m_Turn = std::clamp(declarer, 1, kSeats);
        m_Trump = trumpSuit;
        m_Points = points;
        m_Phase = kPlayingPhase;
        ToAll(kPlayRecord, out);
    }

    // Every seat passed: the same hand is dealt again, the next seat calling first.
    void TwoDeckTable::Redeal(tablehost::Outbox& out)
    {
        // Built in order again and shuffled from m_Redeal. That source moves on with its use, so
        // several rounds of passes in a row each shuffle from a new state.
        std::vector<int> pack;
        for (int card = 0; card < kPackCards; ++card)
            pack.push_back(card % kKinds);
        tablehost::Shuffle(m_Redeal, pack);
        --m_Deals;  // still the hand's one deal
        DealCards(pack, NextSeat(m_FirstBidder), out);
    }

    // Needs a high bidder, which Apply checks. The declarer gets the turn and the phase changes
    // before the record goes out, since the record shows both.
    void TwoDeckTable::EndAuction(tablehost::Outbox& out)
    {
        m_Declarer = m_HighBidder;
        m_Turn = m_Declarer;
        m_Phase = kTrumpPhase;
        ToAll(kTrumpRecord, out);
    }

    std::string TwoDeckTable::DealSummary() const
    {
        return "deal " + std::to_string(m_Deals) + ", seat " + std::to_string(m_FirstBidder) + " calls first";
    }

    // [SECTION] Judging what a seat sends
    Judgement TwoDeckTable::Judge(int seat, int32_t code, const std::string& body) const
    {
        // Changes nothing: it answers with a move for Apply or with a refusal and its texts.
        std::string bytes;
        TableRecord r;
        // Ordered from cheap to costly: the text's length is tested before it is decoded, and
        // ReadTable runs only on decoded bytes.
        if (code != kTableMessageCode || seat < 1 || seat > kSeats || body.size() > kLongestRecordText || !shedhost::DecodeRecordText(body, &bytes) ||
            !ReadTable(bytes, &r))
            return Refused(kUnreadable);
        Judgement j;
        std::vector<int32_t> kinds;
        // The record type picks the move, and only the field of that move is read. Whatever else
        // the client filled in, such as points, hands or turn, is ignored.
        switch (r.recordType)
        {
            // The bid is taken from the sender's own slot, so a seat cannot call for another.
            case kBiddingRecord: j = MoveOf(kBidMove, {r.bids[seat - 1]}); break;
            case kTrumpRecord: j = MoveOf(kTrumpMove, {r.trumpSuit}); break;
            case kBurialRecord:
                if (!KindsOf(r.kitty, &kinds))
                    return Refused(kNotHeld);
                j = MoveOf(kBuryMove, kinds);
                break;
            case kPlayRecord:
                // A suit and face that make no card are refused like a card that is not held.
                if (!KindsOf(r.actorCards, &kinds))
                    return Refused(kNotHeld);
                j = MoveOf(kPlayMove, kinds);
                break;
            case kResultRecord: j = MoveOf(kConcedeMove); break;
            default: return Refused(kNoAction);
        }
        const int refusal = Refusal(seat, j.move);
        return refusal < 0 ? j : Refused(refusal);
    }

    // The one place where the rules for a move are decided: Judge, Apply and Legal all ask here.
    // It returns an index into kRefusals, or -1 when the move is allowed, and tests phase before
    // turn or declarer and those before the content.
    int TwoDeckTable::Refusal(int seat, const tablehost::TableMove& move) const
    {
        if (seat < 1 || seat > kSeats)
            return kUnreadable;
        if (m_Phase == kWaitingPhase || m_Phase == kOverPhase)
            return kNoHand;
        const std::vector<int> kinds(move.values.begin(), move.values.end());
        switch (move.kind)
        {
            case kBidMove:
            {
                if (m_Phase != kBiddingPhase)
                    return kNotNow;
                if (seat != m_Turn)
                    return kOutOfTurn;
                const int bid = move.values.size() == 1 ? move.values[0] : -1;
                if (bid == kPass)
                    return -1;
                // Bids go down: over a standing 100, in steps of 5, the next may be 95 at most.
                // Passing was let through above and needs no amount.
                const int highest = m_Bid == 0 ? kHighestBid : m_Bid - kBidStep;
                return bid >= kLowestBid && bid <= highest && bid % kBidStep == 0 ? -1 : kBadBid;
            }
            case kTrumpMove:
            {
                if (m_Phase != kTrumpPhase)
                    return kNotNow;
                if (seat != m_Declarer)
                    return kNotDeclarer;
                // A move without exactly one value becomes suit 0, which the range refuses.
                const int suit = move.values.size() == 1 ? move.values[0] : 0;
                return suit >= 1 && suit <= kSuits ? -1 : kBadSuit;
            }
            case kBuryMove:
                if (m_Phase != kBurialPhase)
                    return kNotNow;
                if (seat != m_Declarer)
                    return kNotDeclarer;
                // The hand already includes the kitty in this phase, so the declarer may bury
                // cards from either.
                return kinds.size() == (size_t)kKittyCards && Holds(HandOf(seat), kinds) ? -1 : kBadBurial;
            case kConcedeMove:
                // Conceding is possible from the trump choice until the cards are buried, but not
                // once play has begun.
                if (m_Phase != kTrumpPhase && m_Phase != kBurialPhase)
                    return kNotNow;
                if (seat != m_Declarer)
                    return kNotDeclarer;
                return m_Bid >= kConcedeMark ? -1 : kLowConcession;
            case kPlayMove:
            {
                if (m_Phase != kPlayingPhase)
                    return kNotNow;
                if (seat != m_Turn)
                    return kOutOfTurn;
                // Holds accepts an empty choice, so that case is tested apart. FollowFaultOf
                // relies on this check, as it looks at groups and shape and not at whether the
                // cards are held.
                if (kinds.empty() || !Holds(HandOf(seat), kinds))
                    return kNotHeld;
                // m_Played is 0 before the first trick and stays at kSeats after a full one until
                // the next lead, so both mean that this play leads.
                if (m_Played == 0 || m_Played == kSeats)
                    return LeadRefusal(seat, kinds);
                switch (FollowFaultOf(HandOf(seat), kinds, m_Lead, m_Trump))
                {
                    case kFollowOk: return -1;
                    case kWrongCount: return kCountDiffers;
                    case kSkipsLedGroup: return kSkipsGroup;
                    default: return kShapeBroken;
                }
            }
            default: return kNoAction;
        }
    }

    // A lead is of one group; of several parts only when no other seat could beat one of them.
    int TwoDeckTable::LeadRefusal(int seat, const std::vector<int>& kinds) const
    {
        if (!OneGroup(kinds, m_Trump))
            return kMixedLead;
        const Shape shape = ShapeOf(kinds, m_Trump);
        // A lone card, pair or run may be led even when another seat has a stronger one; only a
        // lead of several parts must hold against the other hands.
        if (shape.parts.size() <= 1)
            return -1;
        const int group = GroupOf(kinds.front(), m_Trump);
        // Each part is measured by itself against each other hand. Leading ace and king of a plain
        // suit fails when another seat has the second ace: it does not beat the ace (14 against
        // 14) but beats the king (14 against 13).
        for (const Part& part : shape.parts)
            for (int other = 1; other <= kSeats; ++other)
            {
                if (other == seat)
                    continue;
                // Only cards of the led group count. That another seat could win with trumps does
                // not stop the lead.
                std::vector<int> theirs;
                for (int k : HandOf(other))
                    if (GroupOf(k, m_Trump) == group)
                        theirs.push_back(k);
                const std::vector<int> run = StrongestRun(theirs, group, part.run, part.size, m_Trump);
                if (!run.empty() && StrengthOf(run.front(), m_Trump) > StrengthOf(part.top, m_Trump))
                    return kBeatableLead;
            }
        return -1;
    }

    // [SECTION] Moves
    bool TwoDeckTable::Apply(int seat, const tablehost::TableMove& move, tablehost::Outbox& out)
    {
        // A refused move changes nothing and sends nothing, so a caller can tell from the result
        // that the table stands as before.
        if (Refusal(seat, move) >= 0)
            return false;
        const std::vector<int> kinds(move.values.begin(), move.values.end());
        switch (move.kind)
        {
            case kBidMove:
            {
                const int bid = move.values[0];
                m_Bids[seat - 1] = bid;
                if (bid != kPass)
                {
                    m_Bid = bid;
                    m_HighBidder = seat;
                }
                // Goes once round from the seat after the caller and ends at the caller itself,
                // counting the seats that have not passed; the first one found is next. A seat
                // that has not called has 0 in m_Bids and counts as in, so kPass must not be 0.
                // After three passes without a bid one seat is left, but with no high bidder it
                // still gets its call.
                int left = 0, next = 0;
                for (int k = 1; k <= kSeats; ++k)
                {
                    const int s = (seat - 1 + k) % kSeats + 1;
                    if (m_Bids[s - 1] != kPass)
                    {
                        ++left;
                        next = next == 0 ? s : next;
                    }
                }
                if (left == 0)
                {
                    // Redeal sends its own deal records, so no bidding record goes out for this
                    // last pass.
                    Redeal(out);
                    return true;
                }
                // The last bidder alone, or a bid none may go under: the auction is over.
                if (m_HighBidder != 0 && (left == 1 || m_Bid == kLowestBid))
                {
                    // Sent before EndAuction changes phase and turn, so the seats get the last
                    // call first and the trump record after it.
                    ToAll(kBiddingRecord, out);
                    EndAuction(out);
                    return true;
                }
                // Must be set before the record, which names the seat to call.
                m_Turn = next;
                ToAll(kBiddingRecord, out);
                return true;
            }
            case kTrumpMove:
            {
                m_Trump = move.values[0];
                std::vector<int>& hand = m_Hands[seat - 1];
                // The kitty is copied and m_Kitty keeps its cards, because a concession during the
                // burial needs them to take the same cards out again.
                hand.insert(hand.end(), m_Kitty.begin(), m_Kitty.end());
                m_Phase = kBurialPhase;
                ToAll(kBurialRecord, out);
                return true;
            }
            case kBuryMove:
            {
                // The hand goes back to its size before the kitty was added. The buried cards
                // become the new kitty, whose points can still count after the last trick.
                m_Hands[seat - 1] = Without(HandOf(seat), kinds);
                m_Kitty = kinds;
                m_Phase = kPlayingPhase;
                m_Turn = m_Declarer;
                ToAll(kPlayRecord, out);
                return true;
            }
            case kConcedeMove:
            {
                // Conceded while burying: the kitty goes back out of the declarer's hand.
                if (m_Phase == kBurialPhase)
                    m_Hands[seat - 1] = Without(HandOf(seat), m_Kitty);
                // No record goes out here; EndHand sends the result once the phase is over. Settle
                // looks at m_Conceded and not at the points.
                m_Conceded = true;
                m_Phase = kOverPhase;
                m_Turn = 0;
                return true;
            }
            case kPlayMove: PlayCards(seat, kinds, out); return true;
            default: return false;
        }
    }

    // Expects a play that Refusal has let through. It moves the cards from the hand to the trick,
    // keeps the best seat up to date and, on the last play of a trick, counts the points and
    // perhaps ends the hand.
    void TwoDeckTable::PlayCards(int seat, const std::vector<int>& kinds, tablehost::Outbox& out)
    {
        m_Hands[seat - 1] = Without(HandOf(seat), kinds);
        if (m_Played == 0 || m_Played == kSeats)
        {
            // The finished trick is cleared at the next lead and not when it ends, so the record
            // after the last play still shows all its cards.
            for (std::vector<int>& t : m_Trick)
                t.clear();
            m_Lead = kinds;
            m_Best = seat;
            m_Played = 0;
        }
        else if (Beats(kinds, TrickOf(m_Best), m_Lead, m_Trump))
            m_Best = seat;
        // Comes after the comparison above, which measures the new cards against the best ones so
        // far. On a tie Beats is false and the earlier seat stays best.
        m_Trick[seat - 1] = kinds;
        m_Actor = seat;
        m_ActorCards = kinds;
        ++m_Played;
        if (m_Played < kSeats)
        {
            m_Turn = NextSeat(seat);
            ToAll(kPlayRecord, out);
            return;
        }
        // The trick is complete: its winner takes the points and leads.
        ++m_Tricks;
        m_LastWinner = m_Best;
        m_LastWinnerCards = TrickOf(m_Best);
        // Only the opponents' points are kept; what the declarer's tricks hold is not added
        // anywhere.
        const bool opponents = m_Best != m_Declarer;
        int points = 0;
        for (const std::vector<int>& t : m_Trick)
            points += PointsOf(t);
        // The hand ends when all hands are empty. This is looked at after the current cards were
        // taken out at the top.
        bool handDone = true;
        for (const std::vector<int>& h : m_Hands)
            handDone = handDone && h.empty();
        if (opponents)
        {
            m_Points += points;
            if (handDone)
            {
                // When the opponents win the last trick, the kitty's points count twice, or four
                // times if that trick's lead had a pair in it. A kitty with a king and a five has
                // 15 points and adds 30 or 60.
                bool pairLed = false;
                for (const Part& p : ShapeOf(m_Lead, m_Trump).parts)
                    pairLed = pairLed || p.size >= 2;
                m_Points += PointsOf(m_Kitty) * (pairLed ? kKittyTimesAfterPair : kKittyTimes);
            }
        }
        // The winner leads next. m_Played stays at kSeats, which is how the next play is known as
        // a lead.
        m_Turn = m_Best;
        if (!handDone)
        {
            ToAll(kPlayRecord, out);
            return;
        }
        // Set before the two records, because RecordOf opens the kitty to all seats only in a
        // finished hand.
        m_Phase = kOverPhase;
        ToAll(kPlayRecord, out);
        ToAll(kRevealRecord, out);
        // Cleared after both records, so they still carry the winner as the turn seat.
        m_Turn = 0;
    }

    // [SECTION] Bots
    // Bids 100 with eight trumps (jokers, 2s and the longest suit) when it may, else passes;
    // names its longest suit; buries its weakest side cards, points last; leads its weakest
    // side pair, else the weakest card of its longest side suit; follows with the weakest
    // cards it may, taking a trick that holds points when it can.
    tablehost::TableMove TwoDeckTable::BotMove(int seat) const
    {
        tablehost::TableMove move;
        if (seat < 1 || seat > kSeats)
            return move;
        const std::vector<int>& hand = HandOf(seat);
        // Counted with no trump suit, so 2s and jokers are apart from their suits. Suits start at
        // 1 and entry 0 stays unused.
        int bySuit[kSuits + 1] = {};
        int highTrumps = 0;
        for (int k : hand)
        {
            if (GroupOf(k, kNoTrump) == kTrumpGroup)
                ++highTrumps;
            else
                ++bySuit[SuitOf(k)];
        }
        // Of suits of equal length the lower number stays.
        int longest = 1;
        for (int s = 2; s <= kSuits; ++s)
            longest = bySuit[s] > bySuit[longest] ? s : longest;
        switch (m_Phase)
        {
            case kBiddingPhase:
            {
                move.kind = kBidMove;
                // The bot knows one bid, 100, and it must lie at least a step under the standing
                // one: over 105 it may still call, over 100 it passes.
                const bool mayBid = m_Bid == 0 || m_Bid - kBidStep >= kBotBid;
                // Three jokers or 2s with five cards in the longest suit make eight and are
                // enough.
                move.values = {mayBid && highTrumps + bySuit[longest] >= kBotTrumpsToBid ? kBotBid : kPass};
                return move;
            }
            case kTrumpPhase:
                move.kind = kTrumpMove;
                move.values = {longest};
                return move;
            case kBurialPhase:
            {
                std::vector<int> cards = hand;
                SortCheapestFirst(cards, m_Trump);
                // The min keeps resize from growing a short hand, which would add cards of kind 0.
                cards.resize(std::min(cards.size(), (size_t)kKittyCards));
                move.kind = kBuryMove;
                move.values.assign(cards.begin(), cards.end());
                return move;
            }
            case kPlayingPhase: return BotPlay(seat);
            default: return move;
        }
    }

    // Its leads are one card or one pair, each a single part, so LeadRefusal has no other hand to
    // measure them against.
    tablehost::TableMove TwoDeckTable::BotPlay(int seat) const
    {
        tablehost::TableMove move;
        move.kind = kPlayMove;
        const std::vector<int>& hand = HandOf(seat);
        std::vector<int> chosen;
        if (m_Played == 0 || m_Played == kSeats)
        {
            // The weakest side pair, else the weakest card of the longest side suit.
            std::vector<int> side;
            for (int k : hand)
                if (GroupOf(k, m_Trump) != kTrumpGroup)
                    side.push_back(k);
            constexpr int kPairSize = 2;
            // TakeForm reads only run and size, so the top of 0 has no meaning here.
            const Part pairForm{0, 1, kPairSize};
            const std::vector<int> pair = TakeForm(side, {pairForm}, m_Trump, true);
            if (!pair.empty())
                chosen = pair;
            else if (!side.empty())
            {
                int count[kSuits + 1] = {};
                for (int k : side)
                    ++count[SuitOf(k)];
                // Starts at a suit that is surely present and changes only to a longer one, so
                // `suit` below has at least one card and front() exists.
                int longest = SuitOf(side.front());
                for (int s = 1; s <= kSuits; ++s)
                    longest = count[s] > count[longest] ? s : longest;
                std::vector<int> suit;
                for (int k : side)
                    if (SuitOf(k) == longest)
                        suit.push_back(k);
                SortCheapestFirst(suit, m_Trump);
                chosen = {suit.front()};
            }
            else if (!hand.empty())
            {
                // Only trumps are left: the weakest one without points is led, and if all have
                // points, the weakest of those.
                std::vector<int> all = hand;
                SortCheapestFirst(all, m_Trump);
                chosen = {all.front()};
            }
        }
        else
            chosen = BotFollow(seat);
        move.values.assign(chosen.begin(), chosen.end());
        return move;
    }

    bool TwoDeckTable::Legal(int seat, int32_t kind, const std::vector<int>& kinds) const
    {
        tablehost::TableMove move;
        move.kind = kind;
        move.values.assign(kinds.begin(), kinds.end());
        return Refusal(seat, move) < 0;
    }

    // Builds candidate follows and returns the first one Refusal allows. It needs an open trick,
    // since it reads the lead's first card.
    std::vector<int> TwoDeckTable::BotFollow(int seat) const
    {
        const std::vector<int>& hand = HandOf(seat);
        const size_t n = m_Lead.size();
        const int group = GroupOf(m_Lead.front(), m_Trump);
        std::vector<int> led, trumps;
        for (int k : hand)
        {
            // When trumps are led, both lists get the same cards.
            if (GroupOf(k, m_Trump) == group)
                led.push_back(k);
            if (GroupOf(k, m_Trump) == kTrumpGroup)
                trumps.push_back(k);
        }
        int trickPoints = 0;
        for (const std::vector<int>& t : m_Trick)
            trickPoints += PointsOf(t);
        const std::vector<Part> shape = ShapeOf(m_Lead, m_Trump).parts;
        const std::vector<int>& best = TrickOf(m_Best);
        std::vector<std::vector<int>> tries;
        if (led.size() >= n)
        {
            // Match first cuts the lead's shape down to what the hand can give; asking TakeForm
            // for the full shape would leave out a long run entirely instead of giving a shorter
            // one.
            const std::vector<Part> form = Match(led, shape, m_Trump).parts;
            const std::vector<int> cheap = Filled(TakeForm(led, form, m_Trump, true), led, n, m_Trump);
            const std::vector<int> strong = Filled(TakeForm(led, form, m_Trump, false), led, n, m_Trump);
            // Strong cards are spent only when the trick already has points, they would take it
            // and the cheap choice would not.
            if (trickPoints > 0 && Legal(seat, kPlayMove, strong) && Beats(strong, best, m_Lead, m_Trump) && !Beats(cheap, best, m_Lead, m_Trump))
                return strong;
            // Taking the weakest run first can use up cards a later part needs, so the cheap
            // choice may break the shape. The strong one is tried next, then plain filling.
            tries = {cheap, strong, Filled({}, led, n, m_Trump)};
        }
        else
        {
            std::vector<int> rest = Without(hand, led);
            // Trumps go in only when the hand has nothing of a plain led suit, the trick holds
            // points and there are enough of them. The weakest fitting set that wins is taken
            // before the strongest is tried.
            if (led.empty() && group != kTrumpGroup && trickPoints > 0 && trumps.size() >= n)
                for (bool weakest : {true, false})
                {
                    // TakeForm leaves out parts the trumps cannot make, so a shorter result means
                    // that the lead's shape is not held.
                    const std::vector<int> ruff = TakeForm(trumps, shape, m_Trump, weakest);
                    if (ruff.size() == n && Legal(seat, kPlayMove, ruff) && Beats(ruff, best, m_Lead, m_Trump))
                        return ruff;
                }
            // All cards of the led group must go, and the cheapest others fill up the count.
            tries = {Filled(led, hand, n, m_Trump)};
        }
        for (const std::vector<int>& t : tries)
            if (Legal(seat, kPlayMove, t))
                return t;
        // Both branches put at least one entry in `tries`, so front() exists.
        return tries.front();
    }

    // [SECTION] The hand's end
    Outcome TwoDeckTable::OutcomeOf() const
    {
        if (m_Conceded)
            return kConceded;
        // Points equal to the bid already break it. For a bid of 80 under the finer scale: 0 is
        // clean, 35 under 40, 75 from 40, 80 to 119 broken, 120 broken by 40 and 160 broken by 80.
        const int g = m_Points, h = m_Bid;
        if (m_RoomSteps)
            return g < h ? kMadeFrom40 : kBrokenUnder40;
        if (g < h)
            return g == 0 ? kMadeClean : g < kFirstPointStep ? kMadeUnder40 : kMadeFrom40;
        return g >= h + kSecondPointStep ? kBrokenBy80 : g >= h + kFirstPointStep ? kBrokenBy40 : kBrokenUnder40;
    }

    // Gives one amount per seat, adding up to zero. All are zero while the hand still runs or when
    // there was no declarer.
    std::vector<int64_t> TwoDeckTable::Settle() const
    {
        std::vector<int64_t> units((size_t)kSeats, 0);
        if (m_Phase != kOverPhase || m_Declarer == 0)
            return units;
        const int o = Multiplier(m_Bid);
        int won = 0;  // what the declarer wins from each other seat, negative when it loses
        const int g = m_Points;
        if (m_RoomSteps)
        {
            if (m_Conceded)
                won = -kRoomConcessionLoss;
            else if (g < m_Bid)
                won = (g == 0 ? kCleanTimes : g < kFirstPointStep ? kNearTimes : kFarTimes) * o;
            else
                won = -o * (1 + ScoreSteps(g, m_Bid));
        }
        else
            switch (OutcomeOf())
            {
                case kConceded: won = -kConcessionLoss; break;
                case kMadeClean: won = kCleanTimes * o; break;
                case kMadeUnder40: won = kNearTimes * o; break;
                case kMadeFrom40: won = o; break;
                case kBrokenBy80: won = -kCleanTimes * o; break;
                case kBrokenBy40: won = -kNearTimes * o; break;
                case kBrokenUnder40: won = -o; break;
            }
        // The declarer settles with each other seat alone: a `won` of 4 gives it 12 and the three
        // others -4 each.
        for (int s = 1; s <= kSeats; ++s)
            units[(size_t)s - 1] = s == m_Declarer ? (int64_t)won * (kSeats - 1) : -won;
        return units;
    }

    void TwoDeckTable::EndHand(const std::vector<int64_t>&, int64_t, tablehost::Outbox& out)
    {
        // The amounts passed in are not put in the record; the type alone tells a concession from
        // a hand played out.
        if (m_Phase == kOverPhase)
            ToAll(m_Conceded ? kResultRecord : kHandEndRecord, out);
    }

    void TwoDeckTable::ToWaiting(tablehost::Outbox& out)
    {
        // A table already waiting sends nothing, so repeated calls do not repeat the record.
        if (m_Phase == kWaitingPhase)
            return;
        m_Phase = kWaitingPhase;
        m_Turn = 0;
        ToAll(kSeatSyncRecord, out);
    }

    // [SECTION] Automatic play, returning seats and refusals
    // The bot plays a seat in automatic play as it plays any other; the record has no mark of it.
    void TwoDeckTable::SetAutoPlay(int, bool, tablehost::Outbox&) {}

    void TwoDeckTable::Snapshot(int seat, tablehost::Outbox& out) const
    {
        // Built for this seat alone, so it shows its own hand open and the others face down, under
        // the type last sent to all.
        if (seat >= 1 && seat <= kSeats && m_Phase != kWaitingPhase)
            out.push_back({seat, kTableMessageCode, shedhost::EncodeRecordText(WriteTable(RecordFor(seat))), false});
    }

    void TwoDeckTable::Refuse(int seat, const Judgement& judgement, tablehost::Outbox& out) const
    {
        if (seat < 1 || seat > kSeats)
            return;
        // The state goes out before the notice. While the table waits, Snapshot sends nothing and
        // the notice goes alone.
        Snapshot(seat, out);
        out.push_back(tablehost::ServerNotice(seat, judgement.notice));
    }

    // [SECTION] The records
    TableRecord TwoDeckTable::RecordFor(int viewer) const
    {
        // A returning seat in the auction is shown the calls so far.
        return RecordOf(viewer, m_LastType == kDealRecord ? (uint8_t)kBiddingRecord : m_LastType);
    }

    // Decides what each viewer may see; every record that leaves the table is built here. Fields
    // not set below, such as the values in the seat blocks, go out as zero.
    TableRecord TwoDeckTable::RecordOf(int viewer, uint8_t type) const
    {
        TableRecord r;
        r.playerCount = kSeats;
        r.ruleFlag = kLowerMarkRule;
        r.ruleFlag2 = m_Conceded ? 1 : 0;
        // The record has one byte for the bid, so bids must stay under 256.
        r.bid = (uint8_t)m_Bid;
        r.trumpSuit = (uint8_t)m_Trump;
        r.declarerSeat = (uint8_t)m_Declarer;
        r.recordType = type;
        // The last trick's record names its winner still, as every finished trick's does.
        r.turnSeat = (uint8_t)m_Turn;
        r.firstBidSeat = (uint8_t)m_FirstBidder;
        r.attackerPoints = m_Points;
        const bool over = m_Phase == kOverPhase || m_Phase == kWaitingPhase;
        for (int s = 1; s <= kSeats; ++s)
        {
            r.bids[s - 1] = m_Bids[s - 1];
            r.bidLimits[s - 1] = kHighestBid;
            SeatBlock& block = r.seats[s - 1];
            // Other hands show only how many cards they have and which of them are trumps.
            block.hand = s == viewer ? CardsOf(HandOf(s), m_Trump, true) : FaceDown(HandOf(s), m_Trump);
            block.played = CardsOf(TrickOf(s), m_Trump, false);
        }
        // The declarer sees the kitty from the burial on, not while choosing trumps. The
        // comparison relies on the burial coming before the later phases in the enumeration's
        // order.
        const bool kittyOpen = over || (viewer == m_Declarer && m_Phase >= kBurialPhase);
        // Blank cards keep the kitty's size visible and nothing else.
        r.kitty = kittyOpen ? CardsOf(m_Kitty, m_Trump, false) : std::vector<WireCard>(m_Kitty.size());
        // Lead fields are filled only inside an open trick, where m_Lead is known to have a first
        // card; otherwise they stay zero and the pattern empty.
        if (m_Phase == kPlayingPhase && m_Played > 0 && m_Played < kSeats)
        {
            r.leadGroup = (uint8_t)GroupOf(m_Lead.front(), m_Trump);
            r.leadCount = (uint8_t)m_Lead.size();
            for (const Part& p : ShapeOf(m_Lead, m_Trump).parts)
                r.leadPattern.push_back({CardOf(p.top, m_Trump), (int16_t)p.run, (int16_t)p.size});
        }
        r.actorSeat = m_Actor;
        r.actorCards = CardsOf(m_ActorCards, m_Trump, false);
        // Inside a trick the winning cards so far: their count is what every later play of the
        // trick must have (the client's automatic follow and its suggestion read it); between
        // tricks the last trick's winner.
        const bool trickOpen = m_Phase == kPlayingPhase && m_Played > 0 && m_Played < kSeats;
        r.trickWinnerSeat = trickOpen ? m_Best : m_LastWinner;
        r.trickWinnerCards = CardsOf(trickOpen ? TrickOf(m_Best) : m_LastWinnerCards, m_Trump, false);
        // After the hand the kitty is also shown in the declarer's own list. Without a declarer
        // there is no slot for it, and the test keeps the index from becoming -1.
        if (over && m_Declarer != 0)
            r.seatLists[m_Declarer - 1] = CardsOf(m_Kitty, m_Trump, false);
        return r;
    }

    void TwoDeckTable::ToAll(uint8_t type, tablehost::Outbox& out)
    {
        // Remembered so that Snapshot can give a single seat a record of the same type later.
        m_LastType = type;
        for (int viewer = 1; viewer <= kSeats; ++viewer)
            out.push_back({viewer, kTableMessageCode, shedhost::EncodeRecordText(WriteTable(RecordOf(viewer, type))), false});
    }

    // [SECTION] The kind
    std::unique_ptr<tablehost::TableRules> MakeTwoDeckTable(const tablehost::TableGame& game)
    {
        return std::make_unique<TwoDeckTable>(TwoDeckTable::RoomSteps(game.optionText));
    }

    // Checks only the number of seats; `why` is written on a refusal and left alone otherwise.
    bool TwoDeckSuits(const tablehost::TableGame& game, std::string* why)
    {
        if (game.seats == kSeats)
            return true;
        *why = "the two-deck table is played by four seats";
        return false;
    }
}
