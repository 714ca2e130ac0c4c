/*
 * Runs the hands of one table: it deals, judges what a seat sends, applies moves, and after each
 * change sends every seat a full table cut to what that seat may see. Judging changes nothing;
 * Apply does, and both rest on PlayOf for the rules. m_Last is the play to beat, with seat 0
 * meaning a free lead, while m_Latest is the most recent action, passes included. A hand goes from
 * the deal through Apply until a seat is out, then EndHand records the coins and ToWaiting clears
 * the table, keeping the winner as the next leader.
 */
#include "Tools/LocalPlatform/Games/Shed/ShedTable.h"

#include <stdint.h>

#include <algorithm>

#include "Game/Session/Pack/PackMemberNames.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Games/Shed/ShedBot.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

namespace shedhost
{
    namespace
    {
        using tablehost::Judgement;
        using tablehost::Verdict;

        // What a refused message is told, in the log and to the player.
        struct Refusal
        {
            const char* reason;
            const char* notice;
        };
        constexpr Refusal kUnreadable = {"not Base64 of a table record", "无法识别的牌桌消息"};
        constexpr Refusal kWrongLength = {"a record of no length this table reads", "无法识别的牌桌消息"};
        constexpr Refusal kNoHand = {"no hand is running", "牌局还没有开始"};
        constexpr Refusal kOutOfTurn = {"a play out of turn", "还没轮到你出牌"};
        constexpr Refusal kLeadPass = {"a pass on the lead", "轮到你先出牌，不能不要"};
        constexpr Refusal kNotCards = {"a play text that is no card list", "无法识别的出牌"};
        constexpr Refusal kTwice = {"a card played twice", "同一张牌不能出两次"};
        constexpr Refusal kNotHeld = {"a card not held", "你没有这些牌"};
        constexpr Refusal kNoType = {"cards that make no hand", "这些牌不成牌型"};
        constexpr Refusal kNoBeat = {"a play that does not beat", "压不过上家的牌"};
        constexpr Refusal kOtherSeat = {"an automatic-play notice for another seat", "只能为自己托管"};

        Judgement Refused(const Refusal& refusal)
        {
            Judgement j;
            j.verdict = Verdict::kRefused;
            j.reason = refusal.reason;
            j.notice = refusal.notice;
            return j;
        }

        constexpr int kHistogramDigits = 20;

        // A hand as the game's rank digits: the digit at position r - 1 counts rank r.
        std::string Histogram(const std::vector<int>& values)
        {
            const RankCounts counts = RankCounts::Of(values);
            std::string digits;
            // Position 0 stands for rank 1, so a king (13) is counted at position 12. Rank 20 lies
            // past the end of the counts and is written as 0.
            for (int rank = 1; rank <= kHistogramDigits; ++rank)
                digits.push_back((char)('0' + (rank < kRankSlots ? counts.n[rank] : 0)));
            return digits;
        }

        // Coins are kept in 64 bits but sent in 32; an amount out of range is sent as the nearest
        // limit instead of wrapping to a wrong sign.
        int32_t ClampToInt32(int64_t value) { return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : (int32_t)value; }

        // For a pass the cards are empty, so the record names the seat with no cards, type 0 and
        // an empty text.
        PlayRecord RecordOf(int seat, const std::vector<int>& cards, const Hand& hand)
        {
            PlayRecord record;
            record.seat = seat;
            record.cardCount = (int32_t)cards.size();
            record.keyRank = hand.key;
            record.handType = (uint8_t)hand.type;
            record.cardsText = CardListText(cards);
            return record;
        }

        tablehost::Outgoing TableMessage(int seat, const std::string& bytes)
        {
            tablehost::Outgoing out;
            out.seat = seat;
            out.code = kTableMessageCode;
            out.body = EncodeRecordText(bytes);
            return out;
        }
    }

    ShedTable::ShedTable(int seats)
        : m_Seats(seats), m_TwoSeats(seats == 2), m_Dealt((size_t)seats), m_Hands((size_t)seats), m_SeatTexts((size_t)seats),
          m_Bombs((size_t)seats), m_AutoPlay((size_t)seats), m_CoinDeltas((size_t)seats), m_CardCoins((size_t)seats),
          m_BombCoins((size_t)seats)
    {
    }

    // [SECTION] The deal
    void ShedTable::Deal(tablehost::DealRandom& random, tablehost::Outbox& out)
    {
        std::vector<int> deck = DeckValues();
        tablehost::Shuffle(random, deck);
        std::vector<std::vector<int>> hands;
        // Seats take consecutive blocks of 16: seat 1 gets positions 0 to 15, seat 2 gets 16 to
        // 31. The seat count times 16 must stay within the 48 cards, which holds for the two and
        // three seats ShedSuits admits.
        for (int s = 0; s < m_Seats; ++s)
            hands.emplace_back(deck.begin() + s * kHandSize, deck.begin() + (s + 1) * kHandSize);
        // A first seat of 0 leaves the choice of leader to FirstSeat.
        DealHands(hands, 0, out);
    }

    void ShedTable::DealHands(const std::vector<std::vector<int>>& hands, int firstSeat, tablehost::Outbox& out)
    {
        // Starts as the full deck and loses each dealt value below; what remains becomes m_Unseen.
        std::vector<int> deck = DeckValues();
        for (int s = 0; s < m_Seats; ++s)
        {
            m_Dealt[(size_t)s] = s < (int)hands.size() ? hands[(size_t)s] : std::vector<int>();
            // CardsFor gives each seat exactly 16 slots, so a longer hand would run into the next
            // seat's.
            if (m_Dealt[(size_t)s].size() > (size_t)kHandSize)
                m_Dealt[(size_t)s].resize((size_t)kHandSize);
            std::sort(m_Dealt[(size_t)s].begin(), m_Dealt[(size_t)s].end());
            for (int value : m_Dealt[(size_t)s])
                deck.erase(std::remove(deck.begin(), deck.end(), value), deck.end());
            // m_Dealt stays whole for the rest of the hand while m_Hands shrinks with each play;
            // CardsFor tells played cards by the difference.
            m_Hands[(size_t)s] = m_Dealt[(size_t)s];
            m_SeatTexts[(size_t)s].clear();
            m_Bombs[(size_t)s] = 0;
            m_AutoPlay[(size_t)s] = false;
            m_CoinDeltas[(size_t)s] = m_CardCoins[(size_t)s] = m_BombCoins[(size_t)s] = 0;
        }
        m_Unseen = deck;
        m_Last = Play();
        m_Latest = Play();
        m_Winner = 0;
        m_Score = HandScore();
        m_Phase = Phase::kDealt;
        // FirstSeat reads the dealt cards, so this has to follow the loop above. A seat given by
        // the caller and in range takes precedence, even over the last winner.
        m_Turn = firstSeat >= 1 && firstSeat <= m_Seats ? firstSeat : FirstSeat();
        SendTables(out);
    }

    int ShedTable::FirstSeat() const
    {
        if (m_PreviousWinner != 0)
            return m_PreviousWinner;
        int best = 0, bestRank = 0, bestValue = 0;
        for (int s = 1; s <= m_Seats; ++s)
            for (int value : m_Dealt[(size_t)s - 1])
            {
                // In a full three-seat deal all 48 cards are out, so some seat holds this card.
                // With two seats it may be among the unseen ones, hence the lowest card decides
                // there.
                if (!m_TwoSeats && value == kThreeOfSpades)
                    return s;
                const int rank = RankOf(value);
                // Equal ranks are settled by value: 3 and 16 are both threes, and the seat with 3
                // leads. When no cards were dealt at all the result stays 0.
                if (best == 0 || rank < bestRank || (rank == bestRank && value < bestValue))
                    best = s, bestRank = rank, bestValue = value;
            }
        return best;
    }

    std::string ShedTable::DealSummary() const
    {
        // Reads the current turn, so the text describes the deal only until the first move passes
        // the turn on.
        const char* why = m_PreviousWinner != 0 ? "won the last hand" : m_TwoSeats ? "holds the lowest card" : "holds the three of spades";
        return "seat " + std::to_string(m_Turn) + " leads (" + why + ")";
    }

    // [SECTION] Judging
    Hand ShedTable::PlayOf(int seat, const std::vector<int>& cards) const
    {
        const Hand hand = Classify(cards, m_TwoSeats);
        // A short triple is allowed on the lead alone. It empties the hand, so no other seat ever
        // has to answer it. A result of type kNone means the cards may not be played now.
        if (m_Last.seat == 0)
            return hand.type != HandType::kNone ? hand : LastCardsLead(cards, (int)Held(seat).size());
        return Beats(hand, m_Last.hand, m_TwoSeats) ? hand : Hand();
    }

    Judgement ShedTable::Judge(int seat, int32_t code, const std::string& body) const
    {
        std::string bytes;
        if (code != kTableMessageCode || !DecodeRecordText(body, &bytes))
            return Refused(kUnreadable);
        // The length of the decoded record tells the two kinds of message apart: an automatic-play
        // notice or a whole play message.
        if ((int)bytes.size() == kNoticeBytes)
        {
            AutoPlayNotice notice;
            ReadNotice(bytes, &notice);
            // Unlike a play, the notice is accepted out of turn, as long as a hand is running and
            // the seat speaks for itself.
            if (!Running() || HandOver())
                return Refused(kNoHand);
            if (notice.seat != seat)
                return Refused(kOtherSeat);
            Judgement j;
            j.verdict = notice.on != 0 ? Verdict::kAutoPlayOn : Verdict::kAutoPlayOff;
            return j;
        }
        if ((int)bytes.size() != MessageBytes(m_Seats))
            return Refused(kWrongLength);
        TableState sent(m_Seats);
        CardSet ignored;
        // The message holds a whole table, but the card text of the sender's play is all that is
        // used. Turn, hands and the play to beat come from the host's own state.
        ReadPlayMessage(bytes, m_Seats, &sent, &ignored);
        if (!Running() || HandOver())
            return Refused(kNoHand);
        if (seat != m_Turn)
            return Refused(kOutOfTurn);
        Judgement j;
        j.verdict = Verdict::kMove;
        // An empty card text is how a pass arrives.
        if (sent.myPlay.cardsText.empty())
        {
            if (m_Last.seat == 0)
                return Refused(kLeadPass);
            j.move.kind = kMovePass;
            return j;
        }
        std::vector<int> cards;
        if (!ParseCardList(sent.myPlay.cardsText, &cards))
            return Refused(kNotCards);
        // Sorting brings equal values side by side for the duplicate test. It works on a copy
        // because the move keeps the order in which the player sent the cards.
        std::vector<int> sorted = cards;
        std::sort(sorted.begin(), sorted.end());
        // The held test below looks at one value at a time, so 5/5 would get through it with a
        // single 5 in hand and then count as a pair.
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            return Refused(kTwice);
        const std::vector<int>& held = Held(seat);
        for (int value : cards)
            if (std::find(held.begin(), held.end(), value) == held.end())
                return Refused(kNotHeld);
        if (PlayOf(seat, cards).type == HandType::kNone)
        {
            // Classified once more just to choose the message: a proper hand that is too low is
            // told apart from cards that form nothing. On the lead there is nothing to beat, so
            // kNoType is the answer.
            const bool typed = Classify(cards, m_TwoSeats).type != HandType::kNone;
            return Refused(m_Last.seat != 0 && typed ? kNoBeat : kNoType);
        }
        j.move.kind = kMovePlay;
        j.move.values.assign(cards.begin(), cards.end());
        return j;
    }

    // [SECTION] Moves
    bool ShedTable::Apply(int seat, const tablehost::TableMove& move, tablehost::Outbox& out)
    {
        // Repeats the checks of Judge, since a move can also be built without it, as BotMove does.
        // Each false return comes before the first change, so a rejected move leaves the table as
        // it was and sends nothing.
        if (!Running() || HandOver() || seat != m_Turn)
            return false;
        if (move.kind == kMovePass)
        {
            if (m_Last.seat == 0)
                return false;
            m_Phase = Phase::kPlaying;
            // Records the pass as the latest action, with a seat but no cards; m_Last keeps the
            // play that still has to be beaten.
            m_Latest = Play();
            m_Latest.seat = seat;
            m_SeatTexts[(size_t)seat - 1].clear();
            m_Turn = NextSeat(seat);
            // Once the turn is back at the seat that made the last play, everybody else has
            // passed: seat 1 plays, the other two pass, and seat 1 leads freely. Clearing m_Last
            // before the tables go out shows this to the clients at once.
            if (m_Turn == m_Last.seat)
                m_Last = Play();
            SendTables(out);
            return true;
        }
        const std::vector<int> cards(move.values.begin(), move.values.end());
        std::vector<int>& held = m_Hands[(size_t)seat - 1];
        std::vector<int> sorted = cards;
        std::sort(sorted.begin(), sorted.end());
        if (move.kind != kMovePlay || cards.empty() || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            return false;
        for (int value : cards)
            if (std::find(held.begin(), held.end(), value) == held.end())
                return false;
        Play play;
        play.seat = seat;
        play.cards = cards;
        // Has to run before the cards leave the hand, because a short triple is legal only if it
        // is as large as the whole held hand.
        play.hand = PlayOf(seat, cards);
        if (play.hand.type == HandType::kNone)
            return false;
        m_Phase = Phase::kPlaying;
        for (int value : cards)
            held.erase(std::find(held.begin(), held.end(), value));
        // Counted when played; a bomb that is beaten later still scores.
        if (play.hand.type == HandType::kBomb || play.hand.type == HandType::kThreeAces)
            ++m_Bombs[(size_t)seat - 1];
        m_SeatTexts[(size_t)seat - 1] = CardListText(cards);
        m_Last = play;
        m_Latest = play;
        if (held.empty())
        {
            m_Winner = seat;
            // No seat is on turn from here on. The phase stays kPlaying until EndHand, but a set
            // winner already opens all hands in the tables sent below.
            m_Turn = 0;
            std::vector<int> left;
            for (const std::vector<int>& hand : m_Hands)
                left.push_back((int)hand.size());
            // The played cards are gone from m_Hands by now, so the winner's entry is 0. The score
            // is in units; the stake comes in with EndHand.
            m_Score = ScoreHand(left, m_Bombs, m_Winner);
        }
        else
            m_Turn = NextSeat(seat);
        SendTables(out);
        return true;
    }

    tablehost::TableMove ShedTable::BotMove(int seat) const
    {
        BotSituation situation;
        situation.hand = Held(seat);
        // On a free lead the play to beat keeps its default count of 0, which the bot reads as
        // leading.
        if (m_Last.seat != 0)
            situation.last = m_Last.hand;
        situation.nextSeatHeld = (int)Held(NextSeat(seat)).size();
        situation.twoSeats = m_TwoSeats;
        const std::vector<int> cards = BotPlay(situation);
        tablehost::TableMove move;
        // Nothing is applied here. An empty answer becomes a pass, which Apply turns down on a
        // lead.
        move.kind = cards.empty() ? kMovePass : kMovePlay;
        move.values.assign(cards.begin(), cards.end());
        return move;
    }

    // [SECTION] The round's end
    std::vector<int64_t> ShedTable::Settle() const { return m_Score.total; }

    void ShedTable::EndHand(const std::vector<int64_t>& coinDeltas, int64_t stake, tablehost::Outbox& out)
    {
        m_Phase = Phase::kRoundOver;
        for (int s = 0; s < m_Seats; ++s)
        {
            m_CoinDeltas[(size_t)s] = s < (int)coinDeltas.size() ? coinDeltas[(size_t)s] : 0;
            // Units times stake: a card score of -5 at stake 100 shows as -500. The total change
            // is taken from the caller as given and not recomputed from these two parts. Relies on
            // m_Score, so it must come before ToWaiting clears it.
            m_CardCoins[(size_t)s] = s < (int)m_Score.cards.size() ? m_Score.cards[(size_t)s] * stake : 0;
            m_BombCoins[(size_t)s] = s < (int)m_Score.bombs.size() ? m_Score.bombs[(size_t)s] * stake : 0;
        }
        SendTables(out);
    }

    void ShedTable::ToWaiting(tablehost::Outbox& out)
    {
        // Saved before m_Winner is reset, so that FirstSeat lets this seat lead the next hand. A
        // hand that ended without a winner keeps the earlier one.
        if (m_Winner != 0)
            m_PreviousWinner = m_Winner;
        m_Phase = Phase::kWaiting;
        m_Turn = 0;
        m_Winner = 0;
        m_Last = Play();
        m_Latest = Play();
        for (int s = 0; s < m_Seats; ++s)
        {
            m_Dealt[(size_t)s].clear();
            m_Hands[(size_t)s].clear();
            m_SeatTexts[(size_t)s].clear();
            m_Bombs[(size_t)s] = 0;
            m_AutoPlay[(size_t)s] = false;
            m_CoinDeltas[(size_t)s] = m_CardCoins[(size_t)s] = m_BombCoins[(size_t)s] = 0;
        }
        m_Unseen.clear();
        m_Score = HandScore();
        SendTables(out);
    }

    // [SECTION] Automatic play, returning seats and refusals
    void ShedTable::SetAutoPlay(int seat, bool on, tablehost::Outbox& out)
    {
        if (seat < 1 || seat > m_Seats)
            return;
        // Lasts for the current hand at most: both a new deal and ToWaiting switch it off again.
        m_AutoPlay[(size_t)seat - 1] = on;
        AutoPlayNotice notice;
        notice.on = notice.onShown = on ? 1 : 0;
        notice.seat = seat;
        notice.phase = (uint8_t)m_Phase;
        // The notice clears the seat's flags at every client; the table after it carries them.
        for (int viewer = 1; viewer <= m_Seats; ++viewer)
            out.push_back(TableMessage(viewer, WriteNotice(notice)));
        SendTables(out);
    }

    void ShedTable::Snapshot(int seat, tablehost::Outbox& out) const
    {
        // Carries the complete state as this seat may see it and needs no earlier message, so it
        // can be sent at any moment.
        out.push_back(TableMessage(seat, WritePlayMessage(StateFor(seat), CardsFor(seat))));
    }

    void ShedTable::Refuse(int seat, const Judgement& judgement, tablehost::Outbox& out) const
    {
        // The table goes out ahead of the notice, giving the seat the host's unchanged state again
        // after its refused message.
        Snapshot(seat, out);
        out.push_back(tablehost::ServerNotice(seat, judgement.notice));
    }

    // [SECTION] What each seat sees
    void ShedTable::SendTables(tablehost::Outbox& out) const
    {
        for (int viewer = 1; viewer <= m_Seats; ++viewer)
            Snapshot(viewer, out);
    }

    TableState ShedTable::StateFor(int viewer) const
    {
        TableState state(m_Seats);
        // Hands stay hidden until a seat has gone out or the round is over; CardsFor applies the
        // same condition.
        const bool open = m_Winner != 0 || m_Phase == Phase::kRoundOver;
        for (int s = 1; s <= m_Seats; ++s)
        {
            const size_t i = (size_t)s - 1;
            state.seatCardTexts[i] = m_SeatTexts[i];
            // The rank counts would give a hidden hand away, so other viewers get an empty text.
            // The number of cards left is sent to everyone.
            state.seatHistograms[i] = s == viewer || open ? Histogram(m_Hands[i]) : std::string();
            state.seatFlags[i].autoPlay = state.seatFlags[i].autoPlayShown = m_AutoPlay[i] ? 1 : 0;
            state.cardsLeft[i] = (int32_t)m_Hands[i].size();
            state.scoreDelta[i] = ClampToInt32(m_CoinDeltas[i]);
            state.valuesD[i] = ClampToInt32(m_CardCoins[i]);
            state.valuesF[i] = ClampToInt32(m_BombCoins[i]);
        }
        // After a pass these two records differ: this one shows the pass, the next one the play
        // still to beat. After a play both are the same.
        if (m_Latest.seat != 0)
            state.myPlay = RecordOf(m_Latest.seat, m_Latest.cards, m_Latest.hand);
        if (m_Last.seat != 0)
            state.lastPlay = RecordOf(m_Last.seat, m_Last.cards, m_Last.hand);
        state.phase = (uint8_t)m_Phase;
        state.turnSeat = (uint8_t)m_Turn;
        return state;
    }

    CardSet ShedTable::CardsFor(int viewer) const
    {
        CardSet set;
        const bool open = m_Winner != 0 || m_Phase == Phase::kRoundOver;
        for (int s = 1; s <= m_Seats; ++s)
        {
            const std::vector<int>& dealt = m_Dealt[(size_t)s - 1];
            const std::vector<int>& held = m_Hands[(size_t)s - 1];
            for (size_t k = 0; k < dealt.size(); ++k)
            {
                // A card keeps its slot for the whole hand, counted by its place in the sorted
                // deal: the fourth card of seat 2 is at 1 * 16 + 3 = 19. Undealt cards are not
                // written to any slot.
                CardRecord& c = set.cards[(size_t)(s - 1) * kHandSize + k];
                const bool used = std::find(held.begin(), held.end(), dealt[k]) == held.end();
                c.owner = (uint8_t)s;
                c.used = used ? 1 : 0;
                // A card's value goes to its owner, to everyone once it is played, and to everyone
                // when the hands are open. Otherwise the slot carries the face-down code and its
                // rank is not filled in.
                if (s == viewer || used || open)
                {
                    c.value = dealt[k];
                    c.rank = (uint8_t)RankOf(dealt[k]);
                }
                else
                    c.value = kFaceDown;
            }
        }
        return set;
    }

    // [SECTION] The kind
    // A room's option text (the two-seat window's digits) changes none of the table's rules:
    // the deal, the plays and the score are the same in a room.
    std::unique_ptr<tablehost::TableRules> MakeShedTable(const tablehost::TableGame& game)
    {
        return std::make_unique<ShedTable>(game.seats);
    }

    bool ShedSuits(const tablehost::TableGame& game, std::string* why)
    {
        // Sixteen cards a seat from a deck of 48 allow three seats at most; four would need 64.
        // The reason is written on refusal only, so why must point to a string then.
        if (game.seats == 3 || game.seats == 2)
            return true;
        *why = "card game 1 is played by three or two seats";
        return false;
    }
}
