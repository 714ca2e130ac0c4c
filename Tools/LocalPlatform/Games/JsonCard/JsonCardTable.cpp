/*
 * Runs the rules of a shedding card game in which the first seat to empty its hand wins, and
 * reports each change as a JSON state object. Judge decides what a client's text means without
 * changing the table; Apply turns an accepted move into new hands, turn and standing card, then
 * sends the result. Both rest on the same shared state: phase, turn, the seat and card that stand,
 * and the cards shown. Seats count from 1 inside, with 0 for nobody, and are shifted down by one
 * on the wire. Each viewer gets a separate state that hides the other hands.
 */
#include "Tools/LocalPlatform/Games/JsonCard/JsonCardTable.h"

#include <stdint.h>

#include <algorithm>

#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

namespace jsoncardhost
{
    namespace
    {
        using tablehost::Judgement;
        using tablehost::Verdict;

        // The wire's member names, as the client's records spell them.
        namespace state_names
        {
            constexpr const char* stateKind = "stateKind";
            constexpr const char* phase = "phase";
            constexpr const char* turnSeat = "turnSeat";
            constexpr const char* seats = "seats";
            constexpr const char* lastSeat = "lastSeat";
        }
        namespace seat_names
        {
            constexpr const char* seatValue = "seatValue";
            constexpr const char* hand = "hand";
            constexpr const char* done = "done";
            constexpr const char* shownCard = "shownCard";
        }

        // Cards are numbered from 1, so 0 can fill a hidden place without matching a real card.
        constexpr int kHiddenCard = 0;
        constexpr int kNoSeat = -1;                 // the wire's seat of nobody
        constexpr size_t kLongestCommand = 64;      // a longer text is no command of this game
        constexpr int kRankOfThree = 2;             // a rank's place from the ace
        constexpr int kRanksAboveThree = kRanksPerSuit - kRankOfThree;

        struct Refusal
        {
            const char* reason;
            const char* notice;
        };
        // These values index kRefusals, so both lists must keep the same order. A name added here
        // without a row there leaves that row's texts null.
        enum RefusalIndex : int
        {
            kUnreadable,
            kNoGame,
            kOutOfTurn,
            kLeadPass,
            kNotHeld,
            kNoBeat,
            kRefusalCount,
        };
        constexpr Refusal kRefusals[kRefusalCount] = {
            {"not a command of this game", "无法识别的牌桌消息"},
            {"no game is running", "牌局还没有开始"},
            {"a play out of turn", "还没轮到你"},
            {"a pass on the lead", "轮到你先出牌，不能不要"},
            {"a card not held", "你没有这张牌"},
            {"a card that does not beat", "压不过上家的牌"},
        };

        // Both texts travel in the judgement, but Refuse sends only the notice to the player.
        Judgement Refused(int index)
        {
            Judgement j;
            j.verdict = Verdict::kRefused;
            j.reason = kRefusals[index].reason;
            j.notice = kRefusals[index].notice;
            return j;
        }

        bool Holds(const std::vector<int>& hand, int card) { return std::find(hand.begin(), hand.end(), card) != hand.end(); }
    }

    // Ranks cards from the three up to the two, ignoring suit. With thirteen ranks, card 3 gives
    // rank 2 and strength 0, card 13 gives 10, the ace (card 1) gives 11 + 0 = 11 and the two
    // (card 2) gives 12. Card 16 is again a three with strength 0, so suits tie.
    int Strength(int card)
    {
        const int rank = (card - 1) % kRanksPerSuit;  // 0 the ace, 1 the two, 2 the three ...
        return rank >= kRankOfThree ? rank - kRankOfThree : kRanksAboveThree + rank;
    }

    std::vector<int> ShuffledPack(tablehost::DealRandom& random)
    {
        std::vector<int> pack;
        for (int card = 1; card <= kPackSize; ++card)
            pack.push_back(card);
        tablehost::Shuffle(random, pack);
        return pack;
    }

    // One slot per seat is made here and the vectors are never resized, so seat - 1 is a valid
    // index once a seat has been checked against 1..kSeats.
    JsonCardTable::JsonCardTable() : m_Hands(kSeats), m_Shown(kSeats, 0), m_AutoPlay(kSeats, false) {}

    // [SECTION] The deal
    void JsonCardTable::Deal(tablehost::DealRandom& random, tablehost::Outbox& out) { DealCards(ShuffledPack(random), out); }

    // Deals from the pack in the order given, in blocks: seat 1 takes the first kCardsPerSeat
    // cards, seat 2 the next block, and so on. A pack that is too short leaves the later hands
    // short or empty instead of reading past its end. Automatic play flags carry over from the
    // previous hand.
    void JsonCardTable::DealCards(const std::vector<int>& pack, tablehost::Outbox& out)
    {
        for (int s = 1; s <= kSeats; ++s)
        {
            std::vector<int>& hand = m_Hands[(size_t)s - 1];
            hand.clear();
            for (int k = 0; k < kCardsPerSeat && (size_t)((s - 1) * kCardsPerSeat + k) < pack.size(); ++k)
                hand.push_back(pack[(size_t)((s - 1) * kCardsPerSeat + k)]);
            // Shown weakest first, as a player sorts a hand.
            std::sort(hand.begin(), hand.end(), [](int a, int b) { return Strength(a) != Strength(b) ? Strength(a) < Strength(b) : a < b; });
        }
        std::fill(m_Shown.begin(), m_Shown.end(), 0);
        // Seat 1 leads if no hand holds kLeadCard, which can happen with a short pack.
        m_Leader = 1;
        for (int s = 1; s <= kSeats; ++s)
            if (Holds(Held(s), kLeadCard))
                m_Leader = s;
        // The whole state is set before ToAll, because StateFor reads these members while writing
        // the message.
        m_Phase = kPlayPhase;
        m_Turn = m_Leader;
        m_Standing = 0;
        m_StandingCard = 0;
        m_LastSeat = 0;
        m_Winner = 0;
        ToAll(kDealState, out);
    }

    std::string JsonCardTable::DealSummary() const { return "seat " + std::to_string(m_Leader) + " holds the three of diamonds and leads"; }

    // [SECTION] Commands
    Judgement JsonCardTable::Judge(int seat, int32_t code, const std::string& body) const
    {
        // The length is checked before parsing, so an overlong text never reaches the parser.
        if (code != kTableMessageCode || body.size() > kLongestCommand || seat < 1 || seat > kSeats)
            return Refused(kUnreadable);
        JsonDocument doc;
        doc.Parse(body.c_str(), body.size());
        if (doc.HasParseError() || !doc.IsArray() || doc.Empty())
            return Refused(kUnreadable);
        // Every element is proved to be an int first, since GetInt below may only be called on
        // one. The Empty test above likewise guards doc[0].
        for (const JsonValue& v : doc.GetArray())
            if (!v.IsInt())
                return Refused(kUnreadable);
        const int32_t command = doc[0].GetInt();
        Judgement j;
        if (command == kAutoPlayCommand && doc.Size() == 1)
        {
            if (m_Phase != kPlayPhase)
                return Refused(kNoGame);
            // The command is a toggle: the verdict names the opposite of the seat's present flag.
            // The flag itself changes only in SetAutoPlay.
            j.verdict = m_AutoPlay[(size_t)seat - 1] ? Verdict::kAutoPlayOff : Verdict::kAutoPlayOn;
            return j;
        }
        if (command != kPlayCommand || doc.Size() != 2)
            return Refused(kUnreadable);
        if (m_Phase != kPlayPhase)
            return Refused(kNoGame);
        if (seat != m_Turn)
            return Refused(kOutOfTurn);
        const int32_t card = doc[1].GetInt();
        // No standing seat means the trick is open: any held card may be played, but a pass is
        // refused.
        const bool leading = m_Standing == 0;
        // The pass value is tested before the hand is searched, as it is not a card to be held.
        // Otherwise the card must be strictly stronger than the standing one, so with thirteen
        // ranks king 26 does not beat king 13, both having strength 10.
        if (card == kPassValue)
        {
            if (leading)
                return Refused(kLeadPass);
        }
        else if (!Holds(Held(seat), card))
            return Refused(kNotHeld);
        else if (!leading && Strength(card) <= Strength(m_StandingCard))
            return Refused(kNoBeat);
        j.verdict = Verdict::kMove;
        j.move.kind = kPlayCommand;
        j.move.values = {card};
        return j;
    }

    // Returns false, with nothing changed or sent, unless the move is legal at this moment.
    bool JsonCardTable::Apply(int seat, const tablehost::TableMove& move, tablehost::Outbox& out)
    {
        if (seat < 1 || seat > kSeats || move.kind != kPlayCommand || move.values.size() != 1)
            return false;
        // The move is written back as a client's text and judged again, so moves from any source
        // pass the same rules. This also guarantees that the card is in the hand before it is
        // erased below.
        const std::string body = "[" + std::to_string(kPlayCommand) + "," + std::to_string(move.values[0]) + "]";
        if (Judge(seat, kTableMessageCode, body).verdict != Verdict::kMove)
            return false;
        const int card = move.values[0];
        m_LastSeat = seat;
        if (card == kPassValue)
        {
            // Around to the seat whose card stands: it leads a new trick.
            m_Turn = NextSeat(seat);
            // If seat 2's card stands and the other seats pass in turn, the last pass brings the
            // turn back to seat 2. Clearing the standing card then lets that seat lead anything,
            // and the shown cards are wiped with it.
            if (m_Turn == m_Standing)
            {
                m_Standing = 0;
                m_StandingCard = 0;
                std::fill(m_Shown.begin(), m_Shown.end(), 0);
            }
            ToAll(kPassState, out);
            return true;
        }
        std::vector<int>& hand = m_Hands[(size_t)seat - 1];
        // Erasing keeps the remaining cards in order, which BotMove relies on.
        hand.erase(std::find(hand.begin(), hand.end(), card));
        m_Shown[(size_t)seat - 1] = card;
        m_Standing = seat;
        m_StandingCard = card;
        if (hand.empty())
        {
            // The hand ends at once, without waiting for the others to answer the card. Turn 0
            // goes out as kNoSeat, and the new phase makes Judge refuse further plays.
            m_Winner = seat;
            m_Phase = kFinishedPhase;
            m_Turn = 0;
            ToAll(kResultState, out);
            return true;
        }
        m_Turn = NextSeat(seat);
        ToAll(kPlayState, out);
        return true;
    }

    // The weakest card that beats, the weakest card on the lead, else a pass.
    tablehost::TableMove JsonCardTable::BotMove(int seat) const
    {
        // The pass is the default and is replaced by the first card that fits. On the lead every
        // card fits, so a pass comes out there only for an empty hand. Neither turn nor phase is
        // checked here; Apply does that.
        tablehost::TableMove move;
        move.kind = kPlayCommand;
        move.values = {kPassValue};
        if (seat < 1 || seat > kSeats)
            return move;
        for (int card : Held(seat))  // held weakest first
            if (m_Standing == 0 || Strength(card) > Strength(m_StandingCard))
            {
                move.values = {card};
                break;
            }
        return move;
    }

    // [SECTION] The game's end
    std::vector<int64_t> JsonCardTable::Settle() const
    {
        // Units sum to zero: with four seats the winner gets 3 and the others -1 each, however
        // many cards they still hold. An unfinished hand gives all zeros.
        std::vector<int64_t> units((size_t)kSeats, 0);
        if (m_Phase != kFinishedPhase || m_Winner == 0)
            return units;
        for (int s = 1; s <= kSeats; ++s)
            units[(size_t)s - 1] = s == m_Winner ? kSeats - 1 : -1;
        return units;
    }

    void JsonCardTable::EndHand(const std::vector<int64_t>&, int64_t, tablehost::Outbox&)
    {
        // The result state went out with the last card; the client settles from it.
    }

    // Settle yields zeros once the phase has changed here, so the result has to be taken first. A
    // table already waiting sends nothing again.
    void JsonCardTable::ToWaiting(tablehost::Outbox& out)
    {
        if (m_Phase == kWaitingPhase)
            return;
        m_Phase = kWaitingPhase;
        m_Turn = 0;
        m_Standing = 0;
        m_StandingCard = 0;
        std::fill(m_Shown.begin(), m_Shown.end(), 0);
        for (std::vector<int>& hand : m_Hands)
            hand.clear();
        ToAll(kWaitingState, out);
    }

    // [SECTION] Automatic play, returning seats and refusals
    void JsonCardTable::SetAutoPlay(int seat, bool on, tablehost::Outbox& out)
    {
        if (seat < 1 || seat > kSeats || m_AutoPlay[(size_t)seat - 1] == on)
            return;
        // The flag is stored in any phase, but clients are told only during play. An unchanged
        // flag sends nothing.
        m_AutoPlay[(size_t)seat - 1] = on;
        if (m_Phase == kPlayPhase)
            ToAll(kAutoPlayState, out);
    }

    void JsonCardTable::Snapshot(int seat, tablehost::Outbox& out) const
    {
        if (m_Phase == kWaitingPhase || seat < 1 || seat > kSeats)
            return;
        out.push_back({seat, kTableMessageCode, StateFor(seat, kSnapshotState), false});
    }

    // The seat first gets the table as it really stands, then the notice with the reason for the
    // player.
    void JsonCardTable::Refuse(int seat, const Judgement& judgement, tablehost::Outbox& out) const
    {
        if (seat < 1 || seat > kSeats)
            return;
        out.push_back({seat, kTableMessageCode, StateFor(seat, kRefusedState), false});
        out.push_back(tablehost::ServerNotice(seat, judgement.notice));
    }

    // [SECTION] The state object
    std::string JsonCardTable::StateFor(int viewer, int32_t kind) const
    {
        JsonStringBuffer buffer;
        JsonCompactWriter w(buffer);
        w.StartObject();
        w.Key(state_names::stateKind);
        w.Int(kind);
        w.Key(state_names::phase);
        w.Int(m_Phase);
        w.Key(state_names::turnSeat);
        // Seat 1 is written as 0, and the internal 0 becomes -1.
        w.Int(m_Turn > 0 ? m_Turn - 1 : kNoSeat);
        w.Key(state_names::lastSeat);
        w.Int(m_LastSeat > 0 ? m_LastSeat - 1 : kNoSeat);
        w.Key(state_names::seats);
        w.StartArray();
        for (int s = 1; s <= kSeats; ++s)
        {
            const std::vector<int>& hand = Held(s);
            const int left = (int)hand.size();
            w.StartObject();
            w.Key(seat_names::seatValue);
            // During play this is the number of cards left. At the end the winner has 0 and a
            // loser with five cards has -5, which is separate from the units of Settle.
            w.Int(m_Phase == kFinishedPhase ? (s == m_Winner ? 0 : -left) : left);
            w.Key(seat_names::hand);
            w.StartArray();
            // Hidden cards are still written one by one, so a viewer can count another hand but
            // not read it.
            for (int card : hand)
                w.Int(s == viewer ? card : kHiddenCard);
            w.EndArray();
            w.Key(seat_names::done);
            // Hands are also empty while waiting, so that phase is excluded or every seat would
            // appear to have finished.
            w.Bool(m_Phase != kWaitingPhase && hand.empty());
            w.Key(seat_names::shownCard);
            w.Int(m_Shown[(size_t)s - 1]);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
        return std::string(buffer.GetString(), buffer.GetSize());
    }

    // The text is built anew for each viewer, since one shared text would reveal hands.
    void JsonCardTable::ToAll(int32_t kind, tablehost::Outbox& out) const
    {
        for (int viewer = 1; viewer <= kSeats; ++viewer)
            out.push_back({viewer, kTableMessageCode, StateFor(viewer, kind), false});
    }

    // [SECTION] The kind
    std::unique_ptr<tablehost::TableRules> MakeJsonCardTable(const tablehost::TableGame&) { return std::make_unique<JsonCardTable>(); }

    // The reason is written only on a mismatch, so `why` must point to a string whenever the seat
    // count may be wrong.
    bool JsonCardSuits(const tablehost::TableGame& game, std::string* why)
    {
        if (game.seats == kSeats)
            return true;
        *why = "the JSON card game is played by four seats";
        return false;
    }
}
