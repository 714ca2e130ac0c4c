/*
 * Runs rounds of a four-seat partnership card game on the host, keeping the authoritative state
 * record and card table. A seat's message is decoded and judged without changing anything; the
 * resulting move goes to Apply, which checks it again, changes the state and queues records for
 * the seats. Full states pass through one filter that blanks the cards a viewer may not see. A
 * hand and the seat that plays it are separate ideas here, since a partner can control a hand. The
 * round ends when both partners of a side are out, and Settle must run before ToWaiting clears the
 * over flag.
 */
#include "Tools/LocalPlatform/Games/CardGame2/CardGame2Table.h"

#include <stdint.h>

#include <algorithm>
#include <iterator>
#include <set>

#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

namespace cardgame2host
{
    namespace
    {
        using tablehost::Judgement;
        using tablehost::Verdict;

        constexpr int kAutoPlayValue = 10;        // an auto-play switch's value when on
        constexpr int kHalfPoints = 150;          // the points a side must pass to score
        constexpr int kPointsPerUnit = 10;
        constexpr int kBonusPerGroup = 3;         // each other seat pays 3 a group ...
        constexpr int kOthers = kSeats - 1;       // ... so the holder takes 3 x 3
        constexpr int kFirstNames = 16;           // the calls' two name tables
        constexpr int kSecondNames = 18;
        constexpr uint8_t kMarkSent = 3;          // marks A and B after actions 1 and 2
        constexpr uint8_t kMarkAnswered = 1;      // mark C of the seat that answered
        constexpr uint8_t kMarkAnsweredPartner = 2;
        constexpr int kAgree = 1, kDecline = 2;   // an answer's value (actions 3 and 4)
        constexpr int kOwnHand = 1, kPartnerHand = 2;  // action 5's value
        constexpr int kActionValue = 3;           // the value actions 1 and 2 carry
        constexpr int kDoubled = 2;

        // These numbers travel as the action byte of the 3-byte record, so they cannot be
        // renumbered without the clients. Answer 3 replies to a partner's action 1, and answer 4
        // to a partner's action 2.
        enum Action : int
        {
            kAskA = 1,
            kAskB = 2,
            kAnswerA = 3,
            kAnswerB = 4,
            kOpenHand = 5,
            kTakeBack = 6,
        };

        // The notice is the text Refuse sends to the player; the reason is carried beside it in
        // the judgement.
        struct Refusal
        {
            const char* reason;
            const char* notice;
        };
        // Accepted is -1 so that the first refusal is 0 and each value indexes kRefusals directly.
        // A new refusal needs its row at the same position: without one, the last entry would hold
        // null pointers, and a row out of order would show the wrong notice.
        enum RefusalIndex : int
        {
            kAccepted = -1,
            kUnreadable,
            kNoRound,
            kOtherSeat,
            kOutOfTurn,
            kLeadPass,
            kMismatch,
            kNotHeld,
            kMixed,
            kNoBeat,
            kWrongAction,
            kWrongCall,
            kRefusalCount,
        };
        constexpr Refusal kRefusals[kRefusalCount] = {
            {"not a record of this game", "无法识别的牌桌消息"},
            {"no round is being played", "牌局还没有开始"},
            {"a record for another seat", "不能替别人操作"},
            {"a play out of turn", "还没轮到你"},
            {"a pass on the lead", "轮到你先出牌，不能不要"},
            {"a play whose count or rank does not match its cards", "出牌的张数与牌不符"},
            {"cards not held", "你没有这些牌"},
            {"cards of more than one rank", "一次只能出同一点数的牌"},
            {"a play that does not beat", "压不过上家的牌"},
            {"an action the table does not take now", "现在不能这样操作"},
            {"a call outside its table", "无效的叫牌"},
        };

        // The index must be a real refusal; kAccepted is -1 and would read before the table, so
        // callers test for it first.
        Judgement Refused(int index)
        {
            Judgement j;
            j.verdict = Verdict::kRefused;
            j.reason = kRefusals[index].reason;
            j.notice = kRefusals[index].notice;
            return j;
        }

        // The values' layout depends on the kind: action and value for an action; kind, value, tag
        // and three flags for a call; the hand followed by its card codes for a play; nothing for
        // a refresh.
        Judgement Move(int32_t kind, std::vector<int32_t> values)
        {
            Judgement j;
            j.verdict = Verdict::kMove;
            j.move.kind = kind;
            j.move.values = std::move(values);
            return j;
        }

        bool InSeats(int seat) { return seat >= 1 && seat <= kSeats; }

        // Rebuilds the record from nothing, so no digits of a longer earlier text remain. With no
        // codes it describes a pass: the seat is set, count and rank are 0 and the text is all
        // zero. The rank comes from the first code alone, so the caller must already have checked
        // that the codes share one rank.
        void SetPlay(PlayRecord& play, int seat, const std::vector<int>& codes)
        {
            play = PlayRecord{};
            play.seat = seat;
            play.cardCount = (int32_t)codes.size();
            play.rank = codes.empty() ? 0 : RankOf(codes[0]);
            play.countByte = (uint8_t)codes.size();
            WriteCardText(codes, play.cardText);
            play.textCapacity = (uint8_t)kCardTextBytes;
        }
    }

    int PartnerOf(int seat)
    {
        // 0 stands for no seat; callers that index arrays with the result must pass a seat from 1
        // to 4.
        if (!InSeats(seat))
            return 0;
        // Partners sit opposite: seat 1 gives 2 % 4 + 1 = 3, and seat 4 gives 5 % 4 + 1 = 2.
        return (seat + 1) % kSeats + 1;
    }

    std::vector<int> PackCodes(bool optionA)
    {
        // One joker of each kind is left out, the last pack's, unless every card plays.
        const int last = kPacks * kFacesPerPack;
        // The two codes left out are the highest two, because the loop below simply stops early.
        const int leftOut = optionA ? 0 : 2;
        std::vector<int> codes;
        for (int code = 1; code <= last - leftOut; ++code)
            codes.push_back(code);
        return codes;
    }

    void RoundResults(const int32_t (&pointsTaken)[kSeats], const int32_t (&finishOrder)[kSeats], int32_t (&seatResult)[kSeats])
    {
        // Seats 1 and 3 form one side and seats 2 and 4 the other, which is why parity of seat - 1
        // identifies the side below.
        const int sideA = pointsTaken[0] + pointsTaken[2];
        const int sideB = pointsTaken[1] + pointsTaken[3];
        const int won = sideA > sideB ? 1 : sideB > sideA ? 2 : 0;  // seat 1's side or seat 2's
        // Whole tens above 150 count and the remainder is dropped: 205 points against 95 give (205
        // - 150) / 10 = 5 units.
        int units = won == 0 ? 0 : (std::max(sideA, sideB) - kHalfPoints) / kPointsPerUnit;
        if (units < 0)
            units = 0;  // more than the other side but not past half: nothing to pay
        const int first = finishOrder[0], second = finishOrder[1];
        // The stake doubles when the first two seats to go out both belong to the winning side.
        // With won = 1 and a finishing order starting 3, 1, both parities are 0 and 5 units become
        // 10. An unfilled place is 0 and fails InSeats, so it cannot count as a finisher.
        if (units > 0 && InSeats(first) && InSeats(second) && (first - 1) % 2 == won - 1 && (second - 1) % 2 == won - 1)
            units *= kDoubled;
        // Both winners get the units and both losers their negative, so the four results sum to
        // zero; a tie gives zeros.
        for (int s = 1; s <= kSeats; ++s)
            seatResult[s - 1] = won == 0 ? 0 : ((s - 1) % 2 == won - 1 ? units : -units);
    }

    CardGame2Table::CardGame2Table(bool optionA) : m_OptionA(optionA) {}

    // [SECTION] The deal
    void CardGame2Table::Deal(tablehost::DealRandom& random, tablehost::Outbox& out)
    {
        std::vector<int> codes = PackCodes(m_OptionA);
        tablehost::Shuffle(random, codes);
        // The leader is drawn after the shuffle from the same random source. Changing the order of
        // these draws would change which deal a given random sequence produces.
        const int leader = (int)random.Below(kSeats) + 1;
        DealCards(codes, leader, out);
    }

    void CardGame2Table::DealCards(const std::vector<int>& codes, int leader, tablehost::Outbox& out)
    {
        // Replacing the whole record also clears the marks, hand control, shown hands, auto-play
        // pairs and results of the previous round. Only the option chosen at construction carries
        // over.
        m_State = StateRecord{};
        m_Cards = CardTable{};
        m_Over = false;
        m_Passes = 0;
        m_TrickPoints = 0;
        // A leader outside 1 to 4 becomes seat 1, so the turn always starts on a real hand.
        m_Leader = InSeats(leader) ? leader : 1;
        const size_t perSeat = (size_t)(m_OptionA ? kHandCardsOptionA : kHandCards);
        std::set<int> seen;
        for (size_t i = 0; i < codes.size(); ++i)
        {
            const int code = codes[i];
            if (code < 1 || code > kTableCards || !seen.insert(code).second)
                continue;  // a replay's fault: no card twice, none outside the packs
            // A card's slot is fixed by its code, so later lookups use code - 1 without searching.
            // Slots of undealt codes keep cardCode 0, which is how the other methods recognise
            // them.
            CardEntry& e = m_Cards.entries[code - 1];
            e.cardCode = code;
            e.suit = SuitOf(code);
            e.rank = (uint8_t)RankOf(code);
            // The position in the list decides the owner: the first perSeat codes go to seat 1,
            // and i equal to perSeat gives 1 + 1 = seat 2. Skipped codes still use up their
            // position, so the later cards do not shift to other seats. Anything past the four
            // hands forms the bottom.
            if (i < perSeat * kSeats)
            {
                e.ownerSeat = (uint8_t)(i / perSeat + 1);
                e.location = kInHand;
                ++m_State.cardsLeft[e.ownerSeat - 1];
            }
            else
                e.location = kBottom;
        }
        // This has to follow the dealing loop, because Held reads the finished card table.
        for (int s = 1; s <= kSeats; ++s)
            m_State.bonusCounts[s - 1] = BonusGroups(RankCounts(Held(s)));
        for (int k = 0; k < kSeats; ++k)
            for (int s = 0; s < kSeats; ++s)
            {
                const int groups = m_State.bonusCounts[k];
                // Row k shows what seat k's bonus groups move between the seats. With 2 groups,
                // the holder gets 3 x 3 x 2 = 18 and each other seat loses 3 x 2 = 6, so each row
                // sums to zero.
                m_State.scoreRows[k * kSeats + s] = s == k ? kBonusPerGroup * kOthers * groups : -kBonusPerGroup * groups;
            }
        m_State.turnSeat = (uint8_t)m_Leader;
        // The round is already playable in this phase; the first accepted play switches it to the
        // play phase.
        m_State.phase = kBonusPhase;
        ToAll(out);
    }

    std::string CardGame2Table::DealSummary() const
    {
        std::string groups;
        for (int s = 1; s <= kSeats; ++s)
            groups += (s > 1 ? "/" : "") + std::to_string(m_State.bonusCounts[s - 1]);
        return "seat " + std::to_string(m_Leader) + " leads; bonus groups " + groups + (m_OptionA ? " (all 162 cards)" : "");
    }

    std::vector<int> CardGame2Table::Held(int seat) const
    {
        // Codes come out in ascending order, since the table is walked by slot. BotMove depends on
        // this order when it picks which cards of a rank to play.
        std::vector<int> codes;
        for (const CardEntry& e : m_Cards.entries)
            if (e.cardCode != 0 && e.ownerSeat == seat && e.location == kInHand)
                codes.push_back(e.cardCode);
        return codes;
    }

    int CardGame2Table::NetBonus(int seat) const
    {
        int others = 0;
        for (int s = 1; s <= kSeats; ++s)
            if (s != seat)
                others += m_State.bonusCounts[s - 1];
        // Equals the sum of the seat's column in the score rows. With groups 2/0/1/0, seat 1 nets
        // 3 x (3 x 2 - 1) = 15, seat 3 nets 3 x (3 x 1 - 2) = 3, and seats 2 and 4 net -9 each.
        // The seat must be valid, as it indexes the counts.
        return kBonusPerGroup * (kOthers * m_State.bonusCounts[seat - 1] - others);
    }

    // [SECTION] Turns
    int CardGame2Table::ActingSeat(int hand) const
    {
        if (!InSeats(hand))
            return 0;
        // Maps a hand to the seat that plays it: the partner when the hand is marked as
        // controlled, otherwise its owner.
        return m_State.handControl[hand - 1] == kControlledHand ? PartnerOf(hand) : hand;
    }

    int CardGame2Table::TurnSeat() const
    {
        if (m_Over || (m_State.phase != kBonusPhase && m_State.phase != kPlayPhase))
            return 0;
        // The state's turnSeat names the hand to play, while this returns the seat expected to
        // act. If seat 3's hand is controlled, its turn is reported as seat 1's.
        return ActingSeat(m_State.turnSeat);
    }

    int CardGame2Table::NextHand(int seat) const
    {
        for (int k = 1; k <= kSeats; ++k)
        {
            // Walks upwards and wraps round: from seat 3 it tries 4, 1, 2 and finally 3 itself.
            // Seats without cards are skipped, and 0 means that no hand has any left.
            const int s = (seat - 1 + k) % kSeats + 1;
            if (HasCards(s))
                return s;
        }
        return 0;
    }

    // [SECTION] Judging
    Judgement CardGame2Table::Judge(int seat, int32_t code, const std::string& body) const
    {
        std::string bytes;
        if (code != kTableMessageCode || !InSeats(seat) || !shedhost::DecodeRecordText(body, &bytes))
            return Refused(kUnreadable);
        const bool running = !m_Over && (m_State.phase == kBonusPhase || m_State.phase == kPlayPhase);
        // The byte length alone selects the record, so each reader below gets exactly the size it
        // expects. A bare state of 784 bytes or a card table of 1944 is not a message a seat may
        // send and falls to the default.
        switch (bytes.size())
        {
            case kActionBytes:
            {
                ActionRecord r;
                ReadAction(bytes, &r);
                if (r.seat != seat)
                    return Refused(kOtherSeat);
                // The seat is left out of the move because it has just been matched to the sender;
                // Check and Apply receive the sender separately.
                const tablehost::TableMove move{kActionMove, {r.action, r.value}};
                const int refusal = Check(seat, move);
                return refusal == kAccepted ? Move(move.kind, move.values) : Refused(refusal);
            }
            case kFlagBytes:
            {
                FlagRecord r;
                ReadFlag(bytes, &r);
                if (r.value != 1)
                    return Refused(kUnreadable);
                // A refresh does not depend on the turn; any seat may ask while the round is
                // running.
                return running ? Move(kRefreshMove, {}) : Refused(kNoRound);
            }
            case kAutoPlayBytes:
            {
                AutoPlayRecord r;
                ReadAutoPlay(bytes, &r);
                if (r.seat != seat)
                    return Refused(kOtherSeat);
                if (!running)
                    return Refused(kNoRound);
                Judgement j;
                // Only the two consistent pairs are accepted, 10 with 1 for on and 0 with 0 for
                // off. A mixed pair such as 10 with 0 is unreadable.
                if (r.autoOn == 1 && r.autoValue == kAutoPlayValue)
                    j.verdict = Verdict::kAutoPlayOn;
                else if (r.autoOn == 0 && r.autoValue == 0)
                    j.verdict = Verdict::kAutoPlayOff;
                else
                    return Refused(kUnreadable);
                return j;
            }
            case kCallBytes:
            {
                CallRecord r;
                ReadCall(bytes, &r);
                if (r.seat != seat)
                    return Refused(kOtherSeat);
                // Check and Apply read these values by position, so their order must stay the same
                // in all three places.
                const tablehost::TableMove move{kCallMove, {r.kind, r.value, r.tag, r.isSix, r.isFour, r.isTen}};
                const int refusal = Check(seat, move);
                return refusal == kAccepted ? Move(move.kind, move.values) : Refused(refusal);
            }
            case kFullStateBytes:
            {
                // Only the play is read: the rest of a returned state is the client's copy.
                StateRecord state;
                CardTable cards;
                ReadFullState(bytes, &state, &cards);
                const PlayRecord& play = state.currentPlay;
                std::vector<int> codes;
                if (!ReadCardText(play.cardText, &codes))
                    return Refused(kUnreadable);
                // The claimed count and rank must agree with the card text. An empty text with
                // count 0 is a pass, whose rank is ignored. Only the first card's rank is compared
                // here; Check refuses a mix of ranks later.
                if (play.cardCount != (int32_t)codes.size() || (!codes.empty() && play.rank != RankOf(codes[0])))
                    return Refused(kMismatch);
                // The play's seat is the hand being played, which may be the partner's, so it is
                // not compared with the sender here. Check decides through ActingSeat whether the
                // sender may play it.
                tablehost::TableMove move{kPlayMove, {play.seat}};
                move.values.insert(move.values.end(), codes.begin(), codes.end());
                const int refusal = Check(seat, move);
                return refusal == kAccepted ? Move(move.kind, move.values) : Refused(refusal);
            }
            default: return Refused(kUnreadable);
        }
    }

    // The one rule check behind both Judge and Apply. It changes nothing and returns kAccepted or
    // an index into kRefusals.
    int CardGame2Table::Check(int seat, const tablehost::TableMove& move) const
    {
        if (!InSeats(seat))
            return kUnreadable;
        if (m_Over || (m_State.phase != kBonusPhase && m_State.phase != kPlayPhase))
            return kNoRound;
        switch (move.kind)
        {
            case kRefreshMove: return move.values.empty() ? kAccepted : kUnreadable;
            case kActionMove:
            {
                if (move.values.size() != 2)
                    return kUnreadable;
                ActionRecord r;
                r.seat = (uint8_t)seat;
                r.action = (uint8_t)move.values[0];
                r.value = (uint8_t)move.values[1];
                // Values are compared after narrowing to a byte, so 257, which would wrap to
                // action 1, is refused instead of being taken as that action.
                return move.values[0] == r.action && move.values[1] == r.value ? CheckAction(seat, r) : kWrongAction;
            }
            case kCallMove:
            {
                if (move.values.size() != 6)
                    return kUnreadable;
                const int32_t kind = move.values[0], value = move.values[1];
                // An unknown kind gets an upper limit of 0, so no value can pass the range test.
                // Kind 1 takes 1 to 16 and kind 2 takes 1 to 18.
                const int32_t most = kind == 1 ? kFirstNames : kind == 2 ? kSecondNames : 0;
                if (value < 1 || value > most)
                    return kWrongCall;
                const bool anyFlag = move.values[3] != 0 || move.values[4] != 0 || move.values[5] != 0;
                // The six, four and ten flags may accompany a call of the first kind only.
                return kind == 2 && anyFlag ? kWrongCall : kAccepted;
            }
            case kPlayMove:
            {
                if (move.values.empty())
                    return kUnreadable;
                const int hand = move.values[0];
                // Two conditions hold together: the hand must be the one whose turn it is, and the
                // sender must be the seat now playing that hand. The owner of a controlled hand is
                // therefore out of turn even on its own turn.
                if (!InSeats(hand) || hand != m_State.turnSeat || ActingSeat(hand) != seat)
                    return kOutOfTurn;
                const std::vector<int> codes(move.values.begin() + 1, move.values.end());
                if (codes.empty())
                    return m_State.lastPlay.cardCount == 0 ? kLeadPass : kAccepted;
                std::set<int> seen;
                for (int code : codes)
                {
                    // The range is tested before the code is used as an index, and the set stops
                    // one card being counted twice in a play.
                    if (code < 1 || code > kTableCards || !seen.insert(code).second)
                        return kNotHeld;
                    const CardEntry& e = m_Cards.entries[code - 1];
                    // The cards must belong to the hand being played, not to the sender, since the
                    // sender may be playing its partner's cards. An undealt slot fails because its
                    // cardCode is 0.
                    if (e.cardCode != code || e.ownerSeat != hand || e.location != kInHand)
                        return kNotHeld;
                }
                const int rank = RankOf(codes[0]);
                for (int code : codes)
                    if (RankOf(code) != rank)
                        return kMixed;
                const Play play{(int)codes.size(), rank};
                const Play toBeat{m_State.lastPlay.cardCount, m_State.lastPlay.rank};
                return Beats(play, toBeat) ? kAccepted : kNoBeat;
            }
            default: return kUnreadable;
        }
    }

    int CardGame2Table::CheckAction(int seat, const ActionRecord& r) const
    {
        const int p = PartnerOf(seat);
        const size_t s = (size_t)seat - 1, q = (size_t)p - 1;
        // The answers use 1 for agree and 2 for decline; any other value is refused before a mark
        // is looked at.
        const bool answer = r.value == kAgree || r.value == kDecline;
        switch (r.action)
        {
            case kAskA:
            case kAskB: return r.value == kActionValue ? kAccepted : kWrongAction;
            // An answer needs the partner's request to be pending, so a seat cannot answer its own
            // request.
            case kAnswerA: return answer && m_State.seatMarksA[q] == kMarkSent ? kAccepted : kWrongAction;
            case kAnswerB:
                // Action 4 is also open to a seat with no cards left, even when its partner has
                // sent no request.
                return answer && (m_State.seatMarksB[q] == kMarkSent || m_State.cardsLeft[s] == 0) ? kAccepted : kWrongAction;
            case kOpenHand:
                // Either hand of the pair being shown already rules this out, so a pair can open
                // just one hand by this action.
                return (r.value == kOwnHand || r.value == kPartnerHand) && m_State.handShown[s] == 0 && m_State.handShown[q] == 0
                           ? kAccepted
                           : kWrongAction;
            // Both the controlling and the controlled seat have a non-zero mark, so either of them
            // can end the arrangement.
            case kTakeBack: return m_State.handControl[s] != 0 ? kAccepted : kWrongAction;
            default: return kWrongAction;
        }
    }

    // [SECTION] Moves
    bool CardGame2Table::Apply(int seat, const tablehost::TableMove& move, tablehost::Outbox& out)
    {
        // Moves are checked again here because they need not have come through Judge, and the
        // branches below index arrays and cards without further tests. A refused move leaves state
        // and outbox untouched.
        if (Check(seat, move) != kAccepted)
            return false;
        switch (move.kind)
        {
            case kRefreshMove: out.push_back({seat, kTableMessageCode, shedhost::EncodeRecordText(FullStateFor(seat)), false}); return true;
            case kActionMove:
            {
                // Copies are taken before ApplyAction so that the comparison afterwards can tell
                // whether visibility or control changed. A plain request or a declined answer then
                // sends the small action record only.
                const uint8_t shownBefore[kSeats] = {m_State.handShown[0], m_State.handShown[1], m_State.handShown[2], m_State.handShown[3]};
                const uint8_t controlBefore[kSeats] = {m_State.handControl[0], m_State.handControl[1], m_State.handControl[2],
                                                       m_State.handControl[3]};
                ApplyAction(seat, move.values[0], move.values[1]);
                ActionRecord r;
                r.seat = (uint8_t)seat;
                r.action = (uint8_t)move.values[0];
                r.value = (uint8_t)move.values[1];
                const std::string text = shedhost::EncodeRecordText(WriteAction(r));
                // The sender gets the record too, and it is queued ahead of any full state that
                // follows.
                for (int viewer = 1; viewer <= kSeats; ++viewer)
                    out.push_back({viewer, kTableMessageCode, text, false});
                // An opened or handed-over hand changes who sees and plays which cards.
                if (!std::equal(shownBefore, shownBefore + kSeats, m_State.handShown) ||
                    !std::equal(controlBefore, controlBefore + kSeats, m_State.handControl))
                    ToAll(out);
                return true;
            }
            case kCallMove:
            {
                CallRecord& call = m_State.call;
                // Starting from an empty record keeps nothing of the previous call. The call stays
                // in the state, so a seat that later receives a full state sees the latest one.
                call = CallRecord{};
                call.kind = move.values[0];
                call.value = move.values[1];
                call.tag = (uint8_t)move.values[2];
                call.seat = seat;
                call.isSix = move.values[3] != 0;
                call.isFour = move.values[4] != 0;
                call.isTen = move.values[5] != 0;
                const std::string text = shedhost::EncodeRecordText(WriteCall(call));
                for (int viewer = 1; viewer <= kSeats; ++viewer)
                    out.push_back({viewer, kTableMessageCode, text, false});
                return true;
            }
            case kPlayMove:
            {
                const int hand = move.values[0];
                const std::vector<int> codes(move.values.begin() + 1, move.values.end());
                if (codes.empty())
                    Pass(hand, out);
                else
                    PlayCards(hand, codes, out);
                return true;
            }
            default: return false;
        }
    }

    // Relies on Check having accepted the action; it tests neither the seat nor the request marks
    // again.
    void CardGame2Table::ApplyAction(int seat, int action, int value)
    {
        const size_t s = (size_t)seat - 1, q = (size_t)PartnerOf(seat) - 1;
        StateRecord& st = m_State;
        // The seat that agrees becomes the one playing its partner's hand, so in seat 1's answer s
        // is seat 1 and q is seat 3. Both control marks are set together, because ActingSeat reads
        // the controlled side.
        auto handOver = [&]() {
            st.handControl[s] = kControlsPartner;
            st.handControl[q] = kControlledHand;
            st.handShown[q] = 1;  // a hand played by another lies open
        };
        switch (action)
        {
            case kAskA: st.seatMarksA[s] = kMarkSent; break;
            case kAskB: st.seatMarksB[s] = kMarkSent; break;
            case kAnswerA:
                if (value == kAgree)
                {
                    st.seatMarksC[s] = kMarkAnswered;
                    st.seatMarksC[q] = kMarkAnsweredPartner;
                    // Agreeing to the first request also settles a pending second one: if either
                    // partner has a B mark, the hand is handed over as well.
                    if (st.seatMarksB[s] != 0 || st.seatMarksB[q] != 0)
                        handOver();
                }
                // Either answer closes both kinds of request for the pair. The B marks must be
                // read above before they are cleared here.
                st.seatMarksA[s] = st.seatMarksA[q] = st.seatMarksB[s] = st.seatMarksB[q] = 0;
                break;
            case kAnswerB:
                if (value == kAgree)
                    handOver();
                st.seatMarksB[s] = st.seatMarksB[q] = 0;
                break;
            case kOpenHand: st.handShown[value == kOwnHand ? s : q] = 1; break;
            // Control returns to the owners, but a hand that was laid open stays open.
            case kTakeBack: st.handControl[s] = st.handControl[q] = 0; break;
            default: break;
        }
    }

    bool CardGame2Table::PlayCards(int hand, const std::vector<int>& codes, tablehost::Outbox& out)
    {
        // The hand's previous play is moved to the earlier pile first, so that afterwards only its
        // newest cards are marked as played last.
        for (CardEntry& e : m_Cards.entries)
            if (e.ownerSeat == hand && e.location == kPlayedLast)
                e.location = kPlayedEarlier;
        for (int code : codes)
        {
            m_Cards.entries[code - 1].location = kPlayedLast;
            // Points gather on the trick and belong to nobody until CloseTrick or EndRound credits
            // them.
            m_TrickPoints += PointsOf(RankOf(code));
        }
        m_State.cardsLeft[hand - 1] -= (int32_t)codes.size();
        // lastPlay is the play to beat and survives passes; currentPlay is the latest thing a hand
        // did, which a pass overwrites.
        SetPlay(m_State.lastPlay, hand, codes);
        m_State.currentPlay = m_State.lastPlay;
        std::copy(std::begin(m_State.lastPlay.cardText), std::end(m_State.lastPlay.cardText), m_State.seatPlayTexts + (size_t)(hand - 1) * kCardTextBytes);
        m_State.phase = kPlayPhase;
        // Passes are counted from the newest play, so each play gives the other hands another
        // chance.
        m_Passes = 0;
        if (!HasCards(hand))
        {
            // The hand takes the first free place, so the array lists seats in the order they went
            // out, with 0 for places not yet filled.
            for (int32_t& place : m_State.finishOrder)
                if (place == 0)
                {
                    place = hand;
                    break;
                }
            const int p = PartnerOf(hand);
            // The round is over once both partners are out, even if the other side still holds
            // cards. The states are sent after EndRound, so they already carry the results and the
            // revealed cards.
            if (!HasCards(p))
            {
                EndRound();
                ToAll(out);
                return true;
            }
            // The partner's hand is laid open and played from here from now on.
            m_State.handShown[p - 1] = 1;
            // The seat that went out now plays for its partner, replacing any control agreed
            // earlier in the other direction.
            m_State.handControl[hand - 1] = kControlsPartner;
            m_State.handControl[p - 1] = kControlledHand;
        }
        // The next turn goes to a hand that still has cards; ActingSeat then finds who plays it.
        m_State.turnSeat = (uint8_t)NextHand(hand);
        ToAll(out);
        return true;
    }

    void CardGame2Table::Pass(int hand, tablehost::Outbox& out)
    {
        // The pass is recorded in currentPlay alone. lastPlay must stay, as the next hand still
        // has to beat it.
        SetPlay(m_State.currentPlay, hand, {});
        m_State.phase = kPlayPhase;
        ++m_Passes;
        // Check refuses a pass on the lead, so there is a standing play here and its seat is
        // valid.
        const int standing = m_State.lastPlay.seat;
        int others = 0;
        for (int s = 1; s <= kSeats; ++s)
            if (s != standing && HasCards(s))
                ++others;
        // The trick closes when each hand with cards, apart from the standing one, has passed.
        // With four hands in play that takes three passes; with one opponent out it takes two.
        if (m_Passes >= others)
            CloseTrick();
        else
            m_State.turnSeat = (uint8_t)NextHand(hand);
        ToAll(out);
    }

    void CardGame2Table::CloseTrick()
    {
        // The winner is read first because clearing lastPlay below wipes the seat.
        const int winner = m_State.lastPlay.seat;
        m_State.pointsTaken[winner - 1] += m_TrickPoints;
        m_TrickPoints = 0;
        m_Passes = 0;
        // An empty last play is what tells Check and BotMove that the next hand leads.
        m_State.lastPlay = PlayRecord{};
        std::fill(std::begin(m_State.seatPlayTexts), std::end(m_State.seatPlayTexts), (uint8_t)0);
        const int p = PartnerOf(winner);
        // The winner leads next. If its last cards won the trick, the lead goes to its partner,
        // and only then to the next hand with cards.
        m_State.turnSeat = (uint8_t)(HasCards(winner) ? winner : HasCards(p) ? p : NextHand(winner));
    }

    // The hand that just went out took the last trick: it takes the trick, the bottom and what
    // the hands still hold, so every point of the pack is taken.
    void CardGame2Table::EndRound()
    {
        const int winner = m_State.lastPlay.seat;
        int points = m_TrickPoints;
        // The cards of the open trick are already in m_TrickPoints and are no longer in a hand, so
        // this loop does not count them twice.
        for (const CardEntry& e : m_Cards.entries)
            if (e.cardCode != 0 && (e.location == kBottom || e.location == kInHand))
                points += PointsOf(e.rank);
        m_State.pointsTaken[winner - 1] += points;
        m_TrickPoints = 0;
        // From here Check refuses all moves, TurnSeat returns 0 and FullStateFor shows each hand
        // and the bottom. The phase itself changes only in EndHand.
        m_Over = true;
        m_State.options.roundEnded = true;
        m_State.options.handsRevealed = true;
        // This must come after the last points are credited, since the results are worked out from
        // pointsTaken.
        RoundResults(m_State.pointsTaken, m_State.finishOrder, m_State.seatResult);
    }

    // The weakest play that beats; none over the partner's unless it empties the hand.
    tablehost::TableMove CardGame2Table::BotMove(int seat) const
    {
        const int hand = m_State.turnSeat;
        // The move starts as a pass for the hand on turn, and each branch that finds nothing to
        // play returns it as it stands.
        tablehost::TableMove move{kPlayMove, {hand}};
        if (!InSeats(hand) || ActingSeat(hand) != seat)
            return move;
        const std::vector<int> held = Held(hand);
        const std::vector<int> counts = RankCounts(held);
        // Adds the first n held cards of the rank, those with the lowest codes. It does not check
        // that n are there, so callers compare with counts first.
        auto take = [&](int rank, int n) {
            for (int code : held)
                if (n > 0 && RankOf(code) == rank)
                {
                    move.values.push_back(code);
                    --n;
                }
        };
        const Play toBeat{m_State.lastPlay.cardCount, m_State.lastPlay.rank};
        if (toBeat.count == 0)
        {
            // The lowest rank short of a bomb, whole; a hand of bombs leads its lowest.
            int lead = 0;
            // Both loops stop as soon as lead is set, so the second runs only if no rank below
            // bomb size was found.
            for (int r = kLowestRank; r < kRankSlots && lead == 0; ++r)
                if (counts[(size_t)r] > 0 && counts[(size_t)r] < kBombSize)
                    lead = r;
            for (int r = kLowestRank; r < kRankSlots && lead == 0; ++r)
                if (counts[(size_t)r] > 0)
                    lead = r;
            if (lead != 0)
                take(lead, counts[(size_t)lead]);
            return move;
        }
        if (m_State.lastPlay.seat == PartnerOf(hand))
        {
            const int rank = held.empty() ? 0 : RankOf(held[0]);
            // The partner's play is beaten only if the whole hand is a single rank and goes out at
            // once; otherwise the bot passes.
            if (!held.empty() && counts[(size_t)rank] == (int)held.size() && Beats({(int)held.size(), rank}, toBeat))
                take(rank, (int)held.size());
            return move;
        }
        // Plays of the count to beat, keeping bombs whole where it can; then the smallest bomb.
        for (int keepBombs = 1; keepBombs >= 0; --keepBombs)
            for (int r = kLowestRank; r < kRankSlots; ++r)
            {
                const int c = counts[(size_t)r];
                if (c >= toBeat.count && (!keepBombs || c < kBombSize) && Beats({toBeat.count, r}, toBeat))
                {
                    take(r, toBeat.count);
                    return move;
                }
            }
        // Size is the outer loop, so a smaller bomb of a high rank is chosen before a larger bomb
        // of a low one. A rank held in greater number may give just n of its cards.
        for (int n = kBombSize; n <= (int)held.size(); ++n)
            for (int r = kLowestRank; r < kRankSlots; ++r)
                if (counts[(size_t)r] >= n && Beats({n, r}, toBeat))
                {
                    take(r, n);
                    return move;
                }
        return move;
    }

    // [SECTION] The round's end
    std::vector<int64_t> CardGame2Table::Settle() const
    {
        std::vector<int64_t> units((size_t)kSeats, 0);
        // An unfinished round settles at zero for all seats, bonus groups included.
        if (!m_Over)
            return units;
        for (int s = 1; s <= kSeats; ++s)
            units[(size_t)s - 1] = m_State.seatResult[s - 1] + NetBonus(s);
        return units;
    }

    void CardGame2Table::EndHand(const std::vector<int64_t>&, int64_t, tablehost::Outbox& out)
    {
        // The clients apply the round's units (seatResult) at their rate, as the bonus rows
        // at the deal: the host's coins are the same units at the level's stake.
        m_State.phase = kResultPhase;
        ToAll(out);
    }

    void CardGame2Table::ToWaiting(tablehost::Outbox&)
    {
        // The clients count down and start their next round themselves; the deal follows.
        m_State.phase = kWaitingPhase;
        // After this Settle returns zeros, so the round must be settled beforehand. No turn opens
        // either, because TurnSeat and Check accept only the bonus and play phases.
        m_Over = false;
    }

    // [SECTION] Automatic play, returning seats and refusals
    void CardGame2Table::SetAutoPlay(int seat, bool on, tablehost::Outbox& out)
    {
        if (!InSeats(seat))
            return;
        AutoPlayEntry& e = m_State.autoPlay[seat - 1];
        e.autoValue = on ? kAutoPlayValue : 0;
        e.autoOn = on ? 1 : 0;
        // While the table waits, the pair is stored but no record is sent.
        if (m_State.phase == kWaitingPhase)
            return;
        AutoPlayRecord r;
        r.autoValue = e.autoValue;
        r.autoOn = e.autoOn;
        r.seat = seat;
        // The record carries the current phase along with the switch, and all four seats are told,
        // not just the one that changed.
        r.phase = m_State.phase;
        const std::string text = shedhost::EncodeRecordText(WriteAutoPlay(r));
        for (int viewer = 1; viewer <= kSeats; ++viewer)
            out.push_back({viewer, kTableMessageCode, text, false});
    }

    void CardGame2Table::Snapshot(int seat, tablehost::Outbox& out) const
    {
        // Between rounds there is no state to show, so a returning seat gets nothing until the
        // next deal reaches everyone.
        if (m_State.phase == kWaitingPhase || !InSeats(seat))
            return;
        out.push_back({seat, kTableMessageCode, shedhost::EncodeRecordText(FullStateFor(seat)), false});
    }

    void CardGame2Table::Refuse(int seat, const Judgement& judgement, tablehost::Outbox& out) const
    {
        if (!InSeats(seat))
            return;
        // The host's state is queued ahead of the notice, so the seat has the real table again
        // when the message appears. While waiting, only the notice is sent.
        if (m_State.phase != kWaitingPhase)
            out.push_back({seat, kTableMessageCode, shedhost::EncodeRecordText(FullStateFor(seat)), false});
        out.push_back(tablehost::ServerNotice(seat, judgement.notice));
    }

    // [SECTION] What each seat is sent
    std::string CardGame2Table::FullStateFor(int viewer) const
    {
        const bool revealed = m_Over || m_State.phase == kResultPhase;
        // Hiding works on a copy; clearing entries in m_Cards itself would lose the cards for the
        // rest of the round.
        CardTable cards = m_Cards;
        for (CardEntry& e : cards.entries)
        {
            if (e.cardCode == 0)
                continue;
            // Played cards stay visible to everyone. The bottom is shown only at the end, and a
            // hand to its owner, to all viewers once it is marked shown, or at the end.
            bool seen = true;
            if (e.location == kBottom)
                seen = revealed;
            else if (e.location == kInHand)
                seen = revealed || e.ownerSeat == viewer || m_State.handShown[e.ownerSeat - 1] != 0;
            if (!seen)
                e = CardEntry{};
        }
        return WriteFullState(m_State, cards);
    }

    void CardGame2Table::ToAll(tablehost::Outbox& out) const
    {
        // The text is built separately for each viewer, as the visible cards differ; one shared
        // text would reveal hands.
        for (int viewer = 1; viewer <= kSeats; ++viewer)
            out.push_back({viewer, kTableMessageCode, shedhost::EncodeRecordText(FullStateFor(viewer)), false});
    }

    // [SECTION] The kind
    std::unique_ptr<tablehost::TableRules> MakeCardGame2Table(const tablehost::TableGame& game)
    {
        // The room's first option digit: every card plays.
        const bool optionA = !game.optionText.empty() && game.optionText[0] >= '1' && game.optionText[0] <= '9';
        // An empty option text or a leading 0 gives the ordinary deal, with two cards left out.
        return std::make_unique<CardGame2Table>(optionA);
    }

    // The reason is written only when the seat count is wrong; on success the string is left as it
    // was.
    bool CardGame2Suits(const tablehost::TableGame& game, std::string* why)
    {
        if (game.seats == kSeats)
            return true;
        *why = "card game 2 is played by four seats in two partnerships";
        return false;
    }
}
