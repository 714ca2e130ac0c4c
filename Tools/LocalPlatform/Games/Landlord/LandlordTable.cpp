/*
 * Runs one landlord table from the deal through bidding, doubling and playing to the round's end
 * and back to waiting. Judge reads a client's message and turns it into a move without changing
 * the table; Apply checks the move again, changes the state and puts the resulting messages in the
 * outbox. BotMove builds moves of the same form. Seats count from 1 here, with 0 for nobody, and
 * from 0 on the wire. m_Phase and m_Turn decide which moves are open, and m_Last decides who
 * leads; messages are built from the current state, so the state must be changed first.
 */
#include "Tools/LocalPlatform/Games/Landlord/LandlordTable.h"

#include <stdint.h>

#include <algorithm>

#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Games/Landlord/LandlordBot.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

namespace landlordhost
{
    namespace
    {
        using tablehost::Judgement;
        using tablehost::Verdict;

        // The wire's member names, as the client's records spell them.
        namespace message_names
        {
            constexpr const char* seat = "seat";
            constexpr const char* type = "type";
            constexpr const char* players = "players";
            constexpr const char* text = "text";
            constexpr const char* extra = "extra";
            constexpr const char* next = "next";
            constexpr const char* result = "result";
            constexpr const char* wild = "wild";
            constexpr const char* level = "level";
        }
        namespace action_names
        {
            constexpr const char* seat = "seat";
            constexpr const char* code = "code";
            constexpr const char* cards = "cards";
            constexpr const char* value = "value";
        }
        namespace card_names
        {
            constexpr const char* rank = "rank";
            constexpr const char* suit = "suit";
            constexpr const char* weight = "weight";
            constexpr const char* tag = "tag";
        }
        namespace player_names
        {
            constexpr const char* seat = "seat";
            constexpr const char* isLandlord = "isLandlord";
            constexpr const char* hand = "hand";
            constexpr const char* played = "played";
            constexpr const char* comboType = "comboType";
        }

        // Results a play message carries: the hand goes on, the round is over, or the sender's
        // action was refused.
        constexpr int kPlayGoesOn = 1;
        constexpr int kRoundOver = 0;
        constexpr int kRefused = -1;
        constexpr int kNoPrompt = -1;
        constexpr int kNoWild = -1;
        // Positions in a room's option text, counted from 0; the character '1' at a position turns
        // that option on.
        constexpr int kOptionPlain = 1;
        constexpr int kOptionFourSeats = 2;
        constexpr int kOptionWild = 3;
        constexpr int kOptionNoShuffle = 4;
        constexpr size_t kLongestAction = 64 * 1024;  // a longer text is no action of this game

        // What a refused message is told, in the log and to the player.
        struct Refusal
        {
            const char* reason;
            const char* notice;
        };
        // Indices into kRefusals, so both lists must keep the same order and grow together; a
        // missing row would leave null texts. Values start at 0, which lets JudgePlay use -1 for a
        // play it accepts.
        enum RefusalIndex : int
        {
            kUnreadable,
            kNoHand,
            kOtherSeat,
            kOutOfTurn,
            kNotBidding,
            kBadBid,
            kBidNotAbove,
            kNotDoubling,
            kBadDouble,
            kNotPlaying,
            kLeadPass,
            kNoCards,
            kNotHeld,
            kBadWild,
            kNoType,
            kNoBeat,
            kUnknownCode,
            kRefusalCount,
        };
        constexpr Refusal kRefusals[kRefusalCount] = {
            {"not a card action", "无法识别的牌桌消息"},
            {"no hand is running", "牌局还没有开始"},
            {"an action for another seat", "只能为自己出牌"},
            {"an action out of turn", "还没轮到你"},
            {"a bid outside the bidding", "现在不是叫分的时候"},
            {"a bid of no value", "无效的叫分"},
            {"a bid not above the highest", "叫分必须高于当前最高分"},
            {"a double outside the doubling", "现在不是加倍的时候"},
            {"a double of no value", "无效的加倍选择"},
            {"a play outside the playing", "现在不是出牌的时候"},
            {"a pass on the lead", "轮到你先出牌，不能不要"},
            {"a play of no cards", "请选择要出的牌"},
            {"a card not held", "你没有这些牌"},
            {"a wild card standing for no rank", "癞子只能当作普通点数"},
            {"cards that make no combination", "这些牌不成牌型"},
            {"a play that does not beat", "压不过上家的牌"},
            {"an action of no code this game reads", "无法识别的牌桌消息"},
        };

        Judgement Refused(int index)
        {
            Judgement j;
            j.verdict = Verdict::kRefused;
            j.reason = kRefusals[index].reason;
            j.notice = kRefusals[index].notice;
            return j;
        }

        void WriteCard(JsonCompactWriter& w, const Card& c)
        {
            w.StartObject();
            w.Key(card_names::rank);
            w.Int(c.rank);
            w.Key(card_names::suit);
            w.Int(c.suit);
            w.Key(card_names::weight);
            w.Int(c.weight);
            w.Key(card_names::tag);
            w.Int(c.tag);
            w.EndObject();
        }

        void WriteCards(JsonCompactWriter& w, const std::vector<Card>& cards)
        {
            w.StartArray();
            for (const Card& c : cards)
                WriteCard(w, c);
            w.EndArray();
        }

        // Highest weight first, then rank and suit, so a hand reads the same every time.
        void SortHand(std::vector<Card>& hand)
        {
            // Moves name cards by their index in this order, so a hand has to be sorted again
            // after cards join it and before anyone picks from it. Two decks hold twin cards that
            // compare equal; the stable sort leaves those in the order they came.
            std::stable_sort(hand.begin(), hand.end(), [](const Card& a, const Card& b) {
                if (a.weight != b.weight)
                    return a.weight > b.weight;
                if (a.rank != b.rank)
                    return a.rank > b.rank;
                return a.suit > b.suit;
            });
        }

        // A card as dealt: its own weight and tag.
        Card Natural(const Card& c) { return {c.rank, c.suit, WeightOfRank(c.rank), c.suit}; }

        // A missing or null member counts as success and leaves *out as it was, so the caller must
        // set the default first. A value that is not a 32-bit integer fails. The JSON value must
        // already be known to be an object.
        bool Integer(const JsonValue& object, const char* key, int32_t* out)
        {
            const auto m = object.FindMember(key);
            if (m == object.MemberEnd() || m->value.IsNull())
                return true;  // members at 0 are left out
            if (!m->value.IsInt())
                return false;
            *out = m->value.GetInt();
            return true;
        }

        // Checks only that the members are integers, not their ranges: the numbers mean something
        // only once they are matched against the cards a seat holds.
        bool ReadCard(const JsonValue& v, Card* card)
        {
            if (!v.IsObject())
                return false;
            int32_t rank = 0, suit = 0, weight = 0, tag = 0;
            if (!Integer(v, card_names::rank, &rank) || !Integer(v, card_names::suit, &suit) || !Integer(v, card_names::weight, &weight) ||
                !Integer(v, card_names::tag, &tag))
                return false;
            *card = {rank, suit, weight, tag};
            return true;
        }
    }

    // A text too short to reach a position reads as that option being off. The plain option keeps
    // the wild and no-shuffle positions from being read, while the seat option counts either way.
    LandlordVariant VariantOfOptions(const std::string& options)
    {
        auto set = [&](int at) { return (int)options.size() > at && options[(size_t)at] == '1'; };
        LandlordVariant v;
        v.seats = set(kOptionFourSeats) ? 4 : 3;
        if (!set(kOptionPlain))
        {
            v.wild = set(kOptionWild);
            // Wild cards win when both positions are set, so options choose at most one of the two
            // rules.
            v.noShuffle = !v.wild && set(kOptionNoShuffle);
        }
        return v;
    }

    // The seat count fixes the length of the per-seat vectors here, and later code indexes them
    // with seat - 1 on that basis. The generator gets its working seed in DealCards.
    LandlordTable::LandlordTable(const LandlordVariant& variant)
        : m_Variant(variant), m_Layout(LayoutFor(variant.seats)), m_Random(0), m_Hands((size_t)variant.seats),
          m_Played((size_t)variant.seats), m_PlayedType((size_t)variant.seats, kNoCombo), m_Plays((size_t)variant.seats),
          m_AutoPlay((size_t)variant.seats), m_CoinDeltas((size_t)variant.seats)
    {
    }

    // [SECTION] The deal
    void LandlordTable::Deal(tablehost::DealRandom& random, tablehost::Outbox& out)
    {
        // Drawn before either branch so that both take exactly one number for the seed. The
        // shuffle branch then goes on drawing from the caller's generator.
        const uint64_t seed = random.Next();
        std::vector<Card> deck;
        // The first hand of a no-shuffle table has no pile yet and so falls through to a full
        // shuffle.
        if (m_Variant.noShuffle && !m_Pile.empty())
        {
            tablehost::DealRandom cut(seed);
            deck = m_Pile;
            // A cut moves the front part of the pile to the back and leaves neighbours together,
            // so the sets laid down in the last hand stay mostly in one place.
            std::rotate(deck.begin(), deck.begin() + cut.Below((uint32_t)deck.size()), deck.end());
            DealCards(deck, cut.Next(), out);
            return;
        }
        const std::vector<Card> cards = MakeDeck(m_Layout.decks);
        std::vector<int> order;
        for (size_t i = 0; i < cards.size(); ++i)
            order.push_back((int)i);
        tablehost::Shuffle(random, order);
        for (int i : order)
            deck.push_back(cards[(size_t)i]);
        DealCards(deck, seed, out);
    }

    void LandlordTable::DealCards(const std::vector<Card>& deck, uint64_t seed, tablehost::Outbox& out)
    {
        // The table's own generator later picks the wild rank and drives redeals, so those follow
        // from this seed and the deck.
        m_Random = tablehost::DealRandom(seed);
        // The pile is used up by the deal. The deck passed in must therefore not be m_Pile itself,
        // which would be empty before StartDeal reads it; Deal hands over a copy.
        m_Pile.clear();
        m_CoinDeltas.assign((size_t)m_Variant.seats, 0);
        StartDeal(deck, kDealMessage, out);
    }

    // Shared by the first deal and a redeal. It resets all that belongs to one hand, while the
    // coin deltas are cleared in DealCards and the pile is left alone.
    void LandlordTable::StartDeal(const std::vector<Card>& deck, int32_t type, tablehost::Outbox& out)
    {
        const size_t perSeat = (size_t)m_Layout.perSeat;
        for (size_t s = 0; s < (size_t)m_Variant.seats; ++s)
        {
            m_Hands[s].clear();
            // Each seat takes one block of the deck: with 17 cards per seat, seat 1 gets 0 to 16,
            // seat 2 gets 17 to 33 and seat 3 gets 34 to 50, which leaves 51 to 53 for the bottom.
            // The second bound stops the loop on a deck that is too short.
            for (size_t k = s * perSeat; k < (s + 1) * perSeat && k < deck.size(); ++k)
                m_Hands[s].push_back(Natural(deck[k]));
            SortHand(m_Hands[s]);
            m_Played[s].clear();
            m_PlayedType[s] = kNoCombo;
            m_Plays[s] = 0;
            // Automatic play does not carry over: a seat has to turn it on again after each deal,
            // redeals included.
            m_AutoPlay[s] = false;
        }
        m_Bottom.clear();
        for (size_t k = perSeat * (size_t)m_Variant.seats; k < deck.size(); ++k)
            m_Bottom.push_back(Natural(deck[k]));
        m_PlayOrder.clear();
        m_Last = StandingPlay();
        m_Phase = Phase::kBidding;
        // Seat 1 opens the bidding in every deal, and Apply relies on this to know that the last
        // seat closes it.
        m_Turn = 1;
        m_HighestBid = 0;
        m_Bidder = 0;
        m_Landlord = 0;
        m_Doubles = 0;
        m_DoubleChoices = 0;
        m_Bombs = 0;
        m_WildWeight = kNoWild;
        m_Winner = 0;
        ++m_Deals;
        // Sent last, since the message reads the hands, the phase and the turn set above.
        ToAll(Message(type, 0, TurnCode(), 0, "", nullptr, 0), out);
    }

    // Starts the bidding over after a round in which nobody bid. It draws from the table's own
    // generator, so the new cards follow from the seed of the deal.
    void LandlordTable::Redeal(tablehost::Outbox& out)
    {
        std::vector<Card> deck;
        if (m_Variant.noShuffle)
        {
            // The pile must be gathered before StartDeal, which clears the hands it is read from.
            // The bottom cards are asked for because no seat has taken them yet.
            deck = Pile(true);
            std::rotate(deck.begin(), deck.begin() + m_Random.Below((uint32_t)deck.size()), deck.end());
        }
        else
        {
            const std::vector<Card> cards = MakeDeck(m_Layout.decks);
            std::vector<int> order;
            for (size_t i = 0; i < cards.size(); ++i)
                order.push_back((int)i);
            tablehost::Shuffle(m_Random, order);
            for (int i : order)
                deck.push_back(cards[(size_t)i]);
        }
        StartDeal(deck, kRedealMessage, out);
    }

    // Gathers the cards of a hand in the order bottom, played, still held by seat. Once the
    // landlord has the bottom cards they are already in his hand or in m_PlayOrder, so bottomFirst
    // must then be false or they would be counted twice. Natural takes off the wild tags.
    std::vector<Card> LandlordTable::Pile(bool bottomFirst) const
    {
        std::vector<Card> pile;
        if (bottomFirst)
            for (const Card& c : m_Bottom)
                pile.push_back(Natural(c));
        for (const Card& c : m_PlayOrder)
            pile.push_back(Natural(c));
        for (const std::vector<Card>& hand : m_Hands)
            for (const Card& c : hand)
                pile.push_back(Natural(c));
        return pile;
    }

    std::string LandlordTable::DealSummary() const
    {
        return "deal " + std::to_string(m_Deals) + ", seat 1 bids first" + (m_Variant.wild ? ", wild cards" : "") +
               (m_Variant.noShuffle ? ", no shuffle" : "");
    }

    // Packs the seat to act and the kind of prompt into one number: the seat from 0, plus a base
    // for bidding or doubling, or the bare seat while playing. It reads m_Turn and m_Phase, so
    // both must have moved on before a message is built.
    int LandlordTable::TurnCode() const
    {
        if (m_Turn == 0)
            return kNoPrompt;
        switch (m_Phase)
        {
            case Phase::kBidding: return m_Turn - 1 + kBidPrompt;
            case Phase::kDoubling: return m_Turn - 1 + kDoublePrompt;
            case Phase::kPlaying: return m_Turn - 1;
            default: return kNoPrompt;
        }
    }

    // Bidding and doubling have a fixed clock; the other phases use the time the caller passes in.
    double LandlordTable::TurnSeconds(double rowSeconds) const
    {
        return m_Phase == Phase::kBidding || m_Phase == Phase::kDoubling ? kBidSeconds : rowSeconds;
    }

    // Makes the highest bidder the landlord. Someone must have bid: with m_Bidder at 0 the hand
    // index below would be out of range, which is why Apply redeals first in that case.
    void LandlordTable::FinishBidding()
    {
        m_Landlord = m_Bidder;
        std::vector<Card>& hand = m_Hands[(size_t)m_Landlord - 1];
        // The cards are copied, not moved: m_Bottom stays filled so that the table can go on
        // showing it.
        hand.insert(hand.end(), m_Bottom.begin(), m_Bottom.end());
        if (m_Variant.wild)
        {
            // The wild rank is drawn from the 13 ordinary ranks only, so a joker cannot become
            // wild.
            const int rank = (int)m_Random.Below((uint32_t)kOrdinaryRanks);
            m_WildWeight = WeightOfRank(rank);
            auto mark = [&](std::vector<Card>& cards) {
                // Only the tag changes. Rank, suit and weight stay as dealt, which lets a wild
                // card be matched by suit, played at its own weight and turned back by Natural.
                for (Card& c : cards)
                    if (c.rank == rank)
                        c.tag = kWildTag;
            };
            for (std::vector<Card>& h : m_Hands)
                mark(h);
            // m_Bottom holds its own copies of the landlord's new cards, so it needs the marks as
            // well.
            mark(m_Bottom);
        }
        // The landlord's hand had the bottom cards added at its end and must be sorted before it
        // is shown or indexed.
        for (std::vector<Card>& h : m_Hands)
            SortHand(h);
        m_Phase = Phase::kDoubling;
        m_Turn = m_Landlord;
    }

    // [SECTION] Judging
    int LandlordTable::JudgePlay(int seat, const Chosen& chosen, Combo* combo) const
    {
        const std::vector<Card>& held = Held(seat);
        if (chosen.indices.empty())
            return kNoCards;
        std::vector<bool> used(held.size(), false);
        for (size_t k = 0; k < chosen.indices.size(); ++k)
        {
            const int i = chosen.indices[k];
            // The used flags refuse an index named twice, which would otherwise play one card as
            // two.
            if (i < 0 || i >= (int)held.size() || used[(size_t)i])
                return kNotHeld;
            used[(size_t)i] = true;
            const Card& c = held[(size_t)i];
            // A natural card must be given its own weight, while a wild card may take 2 to 13 or
            // 20, so it cannot stand for a joker.
            if (c.Wild() ? !OrdinaryWeight(chosen.weights[k]) : chosen.weights[k] != c.weight)
                return kBadWild;
        }
        *combo = Classify(chosen.weights, m_Variant.seats);
        if (!combo->Valid())
            return kNoType;
        // A seat whose own play still stands has seen the others pass and may lead any valid
        // combination. The first lead works the same way, because m_Last.seat is set to the
        // landlord when the doubling ends.
        if (m_Last.seat != seat && !Beats(*combo, m_Last.combo))
            return kNoBeat;
        return -1;
    }

    // Goes from the form of the message to its meaning: size, JSON and number types first, then
    // whether a hand is running, whose seat it names, and last the rules of the action itself. The
    // table stays unchanged, and the move returned holds just what Apply needs.
    Judgement LandlordTable::Judge(int seat, int32_t code, const std::string& body) const
    {
        if (code != kTableMessageCode || body.size() > kLongestAction)
            return Refused(kUnreadable);
        JsonDocument doc;
        doc.Parse(body.c_str(), body.size());
        if (doc.HasParseError() || !doc.IsObject())
            return Refused(kUnreadable);
        // Members left out of the message keep these zeros, so a first seat or a value of 0 need
        // not be sent.
        int32_t sentSeat = 0, action = 0, value = 0;
        if (!Integer(doc, action_names::seat, &sentSeat) || !Integer(doc, action_names::code, &action) || !Integer(doc, action_names::value, &value))
            return Refused(kUnreadable);
        std::vector<Card> cards;
        const auto m = doc.FindMember(action_names::cards);
        if (m != doc.MemberEnd() && !m->value.IsNull())
        {
            if (!m->value.IsArray())
                return Refused(kUnreadable);
            for (const JsonValue& v : m->value.GetArray())
            {
                Card c;
                if (!ReadCard(v, &c))
                    return Refused(kUnreadable);
                cards.push_back(c);
            }
        }
        if (m_Phase == Phase::kWaiting || m_Phase == Phase::kOver)
            return Refused(kNoHand);
        if (sentSeat != seat - 1)
            return Refused(kOtherSeat);
        Judgement j;
        j.verdict = Verdict::kMove;
        j.move.kind = action;
        switch (action)
        {
            case kBidMessage:
                if (m_Phase != Phase::kBidding)
                    return Refused(kNotBidding);
                if (seat != m_Turn)
                    return Refused(kOutOfTurn);
                if (value < kBidValueBase || value > kBidValueBase + kHighestBid)
                    return Refused(kBadBid);
                // The bare base value is a pass and is open at any height. With the highest bid at
                // 2, the base plus 1 or 2 is refused and the base plus 3 is taken.
                if (value > kBidValueBase && value - kBidValueBase <= m_HighestBid)
                    return Refused(kBidNotAbove);
                // The value keeps its base here; Apply takes it off.
                j.move.values = {value};
                return j;
            case kAnswerMessage:
                if (m_Phase != Phase::kDoubling)
                    return Refused(kNotDoubling);
                if (seat != m_Turn)
                    return Refused(kOutOfTurn);
                if (value != 0 && value != 1)
                    return Refused(kBadDouble);
                j.move.values = {value};
                return j;
            case kPassMessage:
                if (m_Phase != Phase::kPlaying)
                    return Refused(kNotPlaying);
                if (seat != m_Turn)
                    return Refused(kOutOfTurn);
                // The seat that owns the standing play has the lead and must put something down,
                // or the hand could go round without end.
                if (m_Last.seat == seat)
                    return Refused(kLeadPass);
                return j;
            case kPlayMessage: {
                if (m_Phase != Phase::kPlaying)
                    return Refused(kNotPlaying);
                if (seat != m_Turn)
                    return Refused(kOutOfTurn);
                // Each card sent names one held: a natural card by rank and suit, a wild card
                // (tag -1) by its suit among the wild cards held, else any wild card left.
                const std::vector<Card>& held = Held(seat);
                if (cards.empty())
                    return Refused(kNoCards);
                // More cards than the hand holds cannot match, so this ends the work before the
                // nested search below.
                if (cards.size() > held.size())
                    return Refused(kNotHeld);
                std::vector<bool> used(held.size(), false);
                Chosen chosen;
                for (const Card& c : cards)
                {
                    int at = -1;
                    // The first round looks for exact matches, the second only serves wild cards.
                    // With wild cards of suits 0 and 2 held, one sent as suit 2 takes that very
                    // card, and one sent as suit 3 finds nothing in the first round and takes the
                    // first free wild card in the second.
                    for (int pass = 0; pass < 2 && at < 0; ++pass)
                        for (size_t i = 0; i < held.size() && at < 0; ++i)
                        {
                            const Card& h = held[i];
                            if (used[i] || h.Wild() != c.Wild())
                                continue;
                            if (c.Wild() ? (pass == 1 || h.suit == c.suit) : (pass == 0 && h.rank == c.rank && h.suit == c.suit))
                                at = (int)i;
                        }
                    if (at < 0)
                        return Refused(kNotHeld);
                    // Marking the card as taken makes a second identical card in the message look
                    // for a twin, which two decks may provide.
                    used[(size_t)at] = true;
                    chosen.indices.push_back(at);
                    // A natural card's weight comes from the hand and the one sent is not looked
                    // at. For a wild card the sent weight is the player's choice, and JudgePlay
                    // checks it.
                    chosen.weights.push_back(c.Wild() ? c.weight : held[(size_t)at].weight);
                }
                Combo combo;
                const int refusal = JudgePlay(seat, chosen, &combo);
                if (refusal >= 0)
                    return Refused(refusal);
                // The play is stored flat as pairs of index and weight: the card at index 3 played
                // as weight 7 becomes 3, 7. Apply unpacks the pairs in this same order.
                for (size_t k = 0; k < chosen.indices.size(); ++k)
                {
                    j.move.values.push_back(chosen.indices[k]);
                    j.move.values.push_back(chosen.weights[k]);
                }
                return j;
            }
            default: return Refused(kUnknownCode);
        }
    }

    // [SECTION] Moves
    std::vector<Card> LandlordTable::PlayedCards(int seat, const Chosen& chosen) const
    {
        std::vector<Card> played;
        for (size_t k = 0; k < chosen.indices.size(); ++k)
        {
            Card c = Held(seat)[(size_t)chosen.indices[k]];
            if (c.Wild())
            {
                c.weight = chosen.weights[k];
                c.rank = RankOfWeight(c.weight);
            }
            played.push_back(c);
        }
        return played;
    }

    // Checks the move on its own account and does not count on Judge having seen it. Each false
    // return comes before the first change, so a refused move leaves the table as it was.
    bool LandlordTable::Apply(int seat, const tablehost::TableMove& move, tablehost::Outbox& out)
    {
        if (seat < 1 || seat > m_Variant.seats || seat != m_Turn)
            return false;
        const size_t s = (size_t)seat - 1;
        const int value = move.values.empty() ? 0 : move.values[0];
        switch (move.kind)
        {
            case kBidMessage: {
                const int bid = value - kBidValueBase;
                if (m_Phase != Phase::kBidding || move.values.size() != 1 || bid < 0 || bid > kHighestBid || (bid > 0 && bid <= m_HighestBid))
                    return false;
                if (bid > m_HighestBid)
                {
                    m_HighestBid = bid;
                    m_Bidder = seat;
                }
                // Each seat bids at most once, from seat 1 up, so the bidding ends at the last
                // seat or as soon as the highest possible bid makes further bids pointless.
                if (bid == kHighestBid || seat == m_Variant.seats)
                {
                    if (m_HighestBid == 0)
                    {
                        // StartDeal sends the redeal message, so the last pass gets no message of
                        // its own.
                        Redeal(out);
                        return true;
                    }
                    // Must come before the message, which is to carry the new landlord, the bottom
                    // cards, the wild weight and the doubling prompt.
                    FinishBidding();
                    ToAll(Message(kBidMessage, seat, TurnCode(), value, "", &m_Bottom, m_HighestBid), out);
                    return true;
                }
                m_Turn = NextSeat(seat);
                ToAll(Message(kBidMessage, seat, TurnCode(), value, "", nullptr, m_HighestBid), out);
                return true;
            }
            case kAnswerMessage:
                if (m_Phase != Phase::kDoubling || move.values.size() != 1 || (value != 0 && value != 1))
                    return false;
                // Every yes counts, the landlord's included, and each one doubles the amount for
                // the whole table.
                m_Doubles += value;
                // The answers go round once from the landlord. Counting them, not watching for a
                // certain seat, ends the round wherever it began.
                if (++m_DoubleChoices < m_Variant.seats)
                    m_Turn = NextSeat(seat);
                else
                {
                    m_Phase = Phase::kPlaying;
                    m_Turn = m_Landlord;
                    m_Last = StandingPlay();
                    // An empty play owned by the landlord gives him the lead: JudgePlay asks for
                    // nothing to beat, and a pass is refused.
                    m_Last.seat = m_Landlord;
                }
                ToAll(Message(kAnswerMessage, seat, TurnCode(), value, "", nullptr, 0), out);
                return true;
            case kPassMessage:
                if (m_Phase != Phase::kPlaying || m_Last.seat == seat || !move.values.empty())
                    return false;
                // Only the seat's own shown cards go. m_Last stays, so the next seat still has to
                // beat the same play, and when the turn comes back to its owner he leads.
                m_Played[s].clear();
                m_PlayedType[s] = kNoCombo;
                m_Turn = NextSeat(seat);
                ToAll(Message(kPassMessage, seat, TurnCode(), 0, "", nullptr, 0), out);
                return true;
            case kPlayMessage: {
                if (m_Phase != Phase::kPlaying || move.values.empty() || move.values.size() % 2 != 0)
                    return false;
                Chosen chosen;
                for (size_t k = 0; k < move.values.size(); k += 2)
                {
                    chosen.indices.push_back(move.values[k]);
                    chosen.weights.push_back(move.values[k + 1]);
                }
                Combo combo;
                // Judged against the standing play, so this has to come before m_Last is replaced
                // below.
                if (JudgePlay(seat, chosen, &combo) >= 0)
                    return false;
                // Taken while the indices still point at the right cards; the hand is cut down
                // further on.
                m_Played[s] = PlayedCards(seat, chosen);
                m_PlayedType[s] = combo.type;
                std::vector<int> order = chosen.indices;
                // Cards are removed from the highest index down, because an erase shifts those
                // behind it. With indices 2 and 5, taking out 5 first leaves 2 valid; the other
                // way round, 5 would name the wrong card.
                std::sort(order.rbegin(), order.rend());
                // The pile for the next hand gets the cards as held, not as shown in m_Played:
                // there a wild card has the rank it stood for, and Natural could not bring back
                // its real one.
                for (int i : chosen.indices)
                    m_PlayOrder.push_back(m_Hands[s][(size_t)i]);
                for (int i : order)
                    m_Hands[s].erase(m_Hands[s].begin() + i);
                // Outcome reads these counts to tell a spring.
                ++m_Plays[s];
                if (combo.type == kBombClass)
                    ++m_Bombs;
                m_Last.seat = seat;
                m_Last.combo = combo;
                if (m_Hands[s].empty())
                {
                    m_Winner = seat;
                    // The hand stops here, but no score is worked out: Settle gives it, and
                    // EndHand announces it. With m_Turn at 0 the message below prompts nobody.
                    m_Phase = Phase::kOver;
                    m_Turn = 0;
                }
                else
                    m_Turn = NextSeat(seat);
                ToAll(Message(kPlayMessage, seat, TurnCode(), kPlayGoesOn, "", nullptr, 0), out);
                return true;
            }
            default: return false;
        }
    }

    // Builds a move for the current phase in the form Apply expects, without checking that it is
    // the seat's turn; Apply does that. A seat out of range, or a phase with nothing to do, gets
    // the default move.
    tablehost::TableMove LandlordTable::BotMove(int seat) const
    {
        tablehost::TableMove move;
        if (seat < 1 || seat > m_Variant.seats)
            return move;
        const std::vector<Card>& hand = Held(seat);
        switch (m_Phase)
        {
            case Phase::kBidding:
                move.kind = kBidMessage;
                move.values = {kBidValueBase + BotBid(hand, m_Variant.seats, m_HighestBid)};
                break;
            case Phase::kDoubling:
                move.kind = kAnswerMessage;
                move.values = {BotDoubles(hand, m_Variant.seats) ? 1 : 0};
                break;
            case Phase::kPlaying: {
                BotSituation situation;
                situation.hand = hand;
                situation.seats = m_Variant.seats;
                situation.leading = m_Last.seat == seat;
                situation.last = m_Last.combo;
                // Two seats are partners when neither is the landlord.
                situation.lastIsPartner = seat != m_Landlord && m_Last.seat != m_Landlord;
                for (int o = 1; o <= m_Variant.seats; ++o)
                    if (o != seat && (seat == m_Landlord || o == m_Landlord))
                        situation.fewestOpponentCards = std::min(situation.fewestOpponentCards, (int)Held(o).size());
                const std::vector<int> indices = BotPlay(situation);
                move.kind = indices.empty() ? kPassMessage : kPlayMessage;
                for (int i : indices)
                {
                    move.values.push_back(i);
                    // In the hand a wild card still has its own weight, so the bot plays it as the
                    // card it is.
                    move.values.push_back(hand[(size_t)i].weight);
                }
                break;
            }
            default: break;
        }
        return move;
    }

    // [SECTION] The round's end
    HandOutcome LandlordTable::Outcome() const
    {
        HandOutcome o;
        o.seats = m_Variant.seats;
        o.landlord = m_Landlord - 1;
        o.landlordWon = m_Winner == m_Landlord;
        o.bid = m_HighestBid;
        o.bombs = m_Bombs;
        o.doubles = m_Doubles;
        bool farmersPlayed = false;
        for (int s = 1; s <= m_Variant.seats; ++s)
            farmersPlayed = farmersPlayed || (s != m_Landlord && m_Plays[(size_t)s - 1] > 0);
        // A spring: the farmers never played, or the landlord played only his first lead.
        o.spring = o.landlordWon ? !farmersPlayed : m_Landlord != 0 && m_Plays[(size_t)m_Landlord - 1] == 1;
        return o;
    }

    // Gives units of the base stake, not coins. A hand that was broken off, or that had no
    // landlord, costs nobody anything.
    std::vector<int64_t> LandlordTable::Settle() const
    {
        if (m_Phase != Phase::kOver || m_Landlord == 0)
            return std::vector<int64_t>((size_t)m_Variant.seats, 0);
        return ScoreHand(Outcome());
    }

    // Tells each seat how a finished hand came out; in any other phase it does nothing. The coin
    // changes come from the caller and are not worked out again here.
    void LandlordTable::EndHand(const std::vector<int64_t>& coinDeltas, int64_t stake, tablehost::Outbox& out)
    {
        if (m_Phase != Phase::kOver)
            return;
        // A list shorter than the table leaves the remaining seats at 0.
        for (size_t s = 0; s < m_CoinDeltas.size(); ++s)
            m_CoinDeltas[s] = s < coinDeltas.size() ? coinDeltas[s] : 0;
        const HandOutcome o = Outcome();
        // The fields are doubles, bid, bombs, each farmer's amount times the stake, and the spring
        // flag. One double, bid 3, two bombs and no spring at stake 10 give 3 << 3 = 24 and the
        // text 1-3-2-240-0.
        const std::string text = std::to_string(o.doubles) + "-" + std::to_string(o.bid) + "-" + std::to_string(o.bombs) + "-" +
                                 std::to_string(FarmerAmount(o) * stake) + "-" + std::to_string(o.spring ? 1 : 0);
        for (int viewer = 1; viewer <= m_Variant.seats; ++viewer)
        {
            const int64_t own = m_CoinDeltas[(size_t)viewer - 1];
            // The coin change travels in a 32-bit field, so a larger one is held at the limit and
            // does not wrap round to the other sign.
            const int level = own > INT32_MAX ? INT32_MAX : own < INT32_MIN ? INT32_MIN : (int)own;
            tablehost::Outgoing message;
            message.seat = viewer;
            message.code = kTableMessageCode;
            // Built per viewer because the level field holds that seat's own coins; the rest is
            // the same for all.
            message.body = Message(kPlayMessage, m_Winner, kNoPrompt, kRoundOver, text, nullptr, level);
            out.push_back(message);
        }
    }

    void LandlordTable::ToWaiting(tablehost::Outbox&)
    {
        if (m_Variant.noShuffle && m_Phase != Phase::kWaiting)
            m_Pile = Pile(false);
        m_Phase = Phase::kWaiting;
        m_Turn = 0;
    }

    // [SECTION] Automatic play, returning seats and refusals
    void LandlordTable::SetAutoPlay(int seat, bool on, tablehost::Outbox&)
    {
        // Only the flag changes and no message goes out; a seat number outside the table is
        // ignored.
        if (seat >= 1 && seat <= m_Variant.seats)
            m_AutoPlay[(size_t)seat - 1] = on;
    }

    // Brings one seat up to date with a single message holding the whole state, the prompt
    // included. A finished hand is still sent until the table goes back to waiting.
    void LandlordTable::Snapshot(int seat, tablehost::Outbox& out) const
    {
        if (m_Phase == Phase::kWaiting)
            return;
        const std::vector<Card> none;
        // The bottom cards are shown once the landlord has them.
        const std::vector<Card>* bottom = m_Landlord != 0 ? &m_Bottom : &none;
        // Names the seat of the standing play, before any play the landlord, and during the
        // bidding seat 1, where the bidding began.
        const int leader = m_Last.seat != 0 ? m_Last.seat : m_Landlord != 0 ? m_Landlord : 1;
        tablehost::Outgoing message;
        message.seat = seat;
        message.code = kTableMessageCode;
        message.body = Message(kResumeMessage, leader, TurnCode(), m_HighestBid, "", bottom, m_HighestBid);
        out.push_back(message);
    }

    // Answers the refused seat alone, with a play message whose result marks the refusal and whose
    // text is the notice. The current prompt goes with it, so the seat learns whose move is still
    // awaited.
    void LandlordTable::Refuse(int seat, const Judgement& judgement, tablehost::Outbox& out) const
    {
        if (seat < 1 || seat > m_Variant.seats)
            return;
        const int standing = m_Phase == Phase::kPlaying && m_Last.seat != 0 ? m_Last.seat : seat;
        tablehost::Outgoing message;
        message.seat = seat;
        message.code = kTableMessageCode;
        message.body = Message(kPlayMessage, standing, TurnCode(), kRefused, judgement.notice, nullptr, m_HighestBid);
        out.push_back(message);
    }

    // [SECTION] The records
    std::string LandlordTable::PlayersJson() const
    {
        JsonStringBuffer buffer;
        JsonCompactWriter w(buffer);
        w.StartArray();
        for (int s = 1; s <= m_Variant.seats; ++s)
        {
            w.StartObject();
            w.Key(player_names::seat);
            w.Int(s - 1);
            w.Key(player_names::isLandlord);
            w.Bool(s == m_Landlord);
            w.Key(player_names::hand);
            WriteCards(w, m_Hands[(size_t)s - 1]);
            w.Key(player_names::played);
            WriteCards(w, m_Played[(size_t)s - 1]);
            w.Key(player_names::comboType);
            w.Int(m_PlayedType[(size_t)s - 1]);
            w.EndObject();
        }
        w.EndArray();
        return std::string(buffer.GetString(), buffer.GetSize());
    }

    // Builds the one record shape that all messages of this table share. The players, the wild
    // weight and the landlord mark come from the current state, the rest from the arguments.
    std::string LandlordTable::Message(int32_t type, int seat, int next, int result, const std::string& text, const std::vector<Card>* extra,
                                       int level) const
    {
        JsonStringBuffer buffer;
        JsonCompactWriter w(buffer);
        const std::string players = PlayersJson();
        w.StartObject();
        w.Key(message_names::seat);
        // Nobody (0) and seat 1 are both written as 0, so the seat tells something only in
        // messages that have an actor.
        w.Int(seat > 0 ? seat - 1 : 0);
        w.Key(message_names::type);
        w.Int(type);
        w.Key(message_names::players);
        // The array is already JSON text and is copied in unquoted; writing it as a string would
        // escape it.
        w.RawValue(players.data(), players.size(), rapidjson::kArrayType);
        w.Key(message_names::text);
        w.String(text.data(), (rapidjson::SizeType)text.size());
        w.Key(message_names::extra);
        // A null extra becomes an empty array, so the member is present in every message.
        WriteCards(w, extra != nullptr ? *extra : std::vector<Card>());
        w.Key(message_names::next);
        w.Int(next);
        w.Key(message_names::result);
        w.Int(result);
        w.Key(message_names::wild);
        w.Int(m_WildWeight);
        w.Key(message_names::level);
        w.Int(level);
        w.EndObject();
        return std::string(buffer.GetString(), buffer.GetSize());
    }

    // All seats get the same body, built once by the caller; what differs by viewer is sent seat
    // by seat, as in EndHand.
    void LandlordTable::ToAll(const std::string& body, tablehost::Outbox& out) const
    {
        for (int viewer = 1; viewer <= m_Variant.seats; ++viewer)
        {
            tablehost::Outgoing message;
            message.seat = viewer;
            message.code = kTableMessageCode;
            message.body = body;
            out.push_back(message);
        }
    }

    // [SECTION] The kinds: the catalogue's row sets the seats, the kind the rest
    namespace
    {
        // A room's option text chooses the variant; the seat count stays the table's own
        // (a room's table has the seats its options chose, LandlordRoomSeats).
        LandlordVariant RowVariant(const tablehost::TableGame& game)
        {
            LandlordVariant v = game.optionText.empty() ? LandlordVariant{} : VariantOfOptions(game.optionText);
            // Overrides the seat count read from the options, so that the table's vectors match
            // the seats the game row really has.
            v.seats = game.seats;
            return v;
        }
    }

    std::unique_ptr<tablehost::TableRules> MakeLandlordTable(const tablehost::TableGame& game)
    {
        return std::make_unique<LandlordTable>(RowVariant(game));
    }

    // The kind switches wild cards on after the options are read, so they apply whatever the
    // option text says.
    std::unique_ptr<tablehost::TableRules> MakeWildLandlordTable(const tablehost::TableGame& game)
    {
        LandlordVariant v = RowVariant(game);
        v.wild = true;
        return std::make_unique<LandlordTable>(v);
    }

    std::unique_ptr<tablehost::TableRules> MakeNoShuffleLandlordTable(const tablehost::TableGame& game)
    {
        LandlordVariant v = RowVariant(game);
        v.noShuffle = true;
        return std::make_unique<LandlordTable>(v);
    }

    // Guards the two layouts LayoutFor knows. The reason is written only on a refusal, so *why is
    // untouched when the seats fit.
    bool LandlordSuits(const tablehost::TableGame& game, std::string* why)
    {
        if (game.seats == 3 || game.seats == 4)
            return true;
        *why = "the landlord game is played by three or four seats";
        return false;
    }

    // Works out the seats before a room's table exists. Going through VariantOfOptions keeps the
    // count in step with what the same text means for the rules.
    int LandlordRoomSeats(const tablehost::TableGame& game)
    {
        return game.optionText.empty() ? game.seats : VariantOfOptions(game.optionText).seats;
    }
}
