/*
 * Runs one table of the game on the host: it deals, judges what a seat sends, applies accepted
 * moves, plays for bots and settles the round. A message goes to Judge, which decodes it and
 * changes nothing; an accepted move then goes to Apply, which updates the shared state and card
 * table and queues new records for the seats. Check holds the rules of play for Judge, Apply and
 * BotMove alike. A round runs from Deal through plays and passes until one seat is left; then
 * Finish closes play, EndHand sends the result and ToWaiting clears the table. Seats are numbered
 * from 1, arrays from 0, and seat 0 means none.
 */
#include "Tools/LocalPlatform/Games/Game5/Game5Table.h"

#include <algorithm>

#include "Game/Session/Pack/PackMemberNames.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

namespace game5host
{
    namespace
    {
        using tablehost::Judgement;
        using tablehost::Verdict;

        // Base64 turns each three bytes into four characters, rounding up, so the largest record,
        // 7428 bytes, gives 9904 characters. Judge refuses a longer body before decoding it.
        constexpr size_t kLongestMessageText = 4 * ((kFullStateBytes + 2) / 3);
        // Written as the mode in both the table state and the automatic-play record while a seat
        // is on; 0 is written when it is off.
        constexpr int32_t kAutoPlayMode = 10;
        constexpr int kFewCardsLeft = 3;
        constexpr int kGroupsToGoOut = 2;
        // One more than the highest place read below (12), so a text of this length can be indexed
        // at every place.
        constexpr size_t kRoomTextLength = 13;
        // Units for the best places, mirrored as losses for the worst. Three seats get 2, 0, -2;
        // four get 2, 1, -1, -2; five get 2, 1, 0, -1, -2.
        constexpr int kPlaceUnits[] = {2, 1};
        // The values of two options that several digits decide.
        constexpr int kOptionFByFirst = 1, kOptionFBySecond = 2;
        constexpr int kResultBySecond = 1, kResultByThird = 2, kResultRoomLayout = 3;
        enum OptionPlace : size_t
        {
            kPlaceA = 2,
            kPlaceB,
            kPlaceJokerRule,
            kPlaceD,
            kPlaceE,
            kPlaceF1,
            kPlaceF2,
            kPlaceG,
            kPlaceResult1,
            kPlaceResult2,
            kPlaceResult3,
        };

        Judgement Refused(const char* reason, const char* notice)
        {
            Judgement j;
            j.verdict = Verdict::kRefused;
            j.reason = reason;
            j.notice = notice;
            return j;
        }

        // The longest start of the ids whose text fits a play's card text.
        std::vector<int32_t> Fitting(std::vector<int32_t> ids)
        {
            // Measures the joined text, since ids differ in width. Twenty-five three-digit ids
            // take 75 digits and 24 separators, exactly the 99 allowed; a twenty-sixth would be
            // dropped.
            while (!ids.empty() && JoinIds(ids).size() > kLongestCardText)
                ids.pop_back();
            return ids;
        }

        // Clamps instead of casting, so a count of 300 is stored as 255 and not wrapped to 44.
        uint8_t Byte(int value) { return (uint8_t)std::clamp(value, 0, (int)UINT8_MAX); }
    }

    // Each option is one character at a fixed place in the room text. A text too short to hold
    // them all leaves every option at its default, never a partly read set.
    RoomOptions ReadRoomOptions(const std::string& text)
    {
        RoomOptions o;
        if (text.size() < kRoomTextLength)
            return o;
        auto digit = [&](size_t place) { return (int)text[place] - '0'; };
        o.optionA = digit(kPlaceA);
        o.optionB = digit(kPlaceB);
        o.jokerRule = digit(kPlaceJokerRule);
        o.optionD = digit(kPlaceD);
        o.optionE = digit(kPlaceE);
        // The first digit wins when both are set: places 7 and 8 as "01" give 2, but "10" and "11"
        // both give 1.
        o.optionF = digit(kPlaceF1) != 0 ? kOptionFByFirst : digit(kPlaceF2) != 0 ? kOptionFBySecond : 0;
        o.optionG = digit(kPlaceG);
        // Tested in order of precedence, which is not the order of the values: place 10 gives 3
        // whatever follows, then place 11 gives 1, then place 12 gives 2.
        o.resultMode = digit(kPlaceResult1) != 0   ? kResultRoomLayout
                       : digit(kPlaceResult2) != 0 ? kResultBySecond
                       : digit(kPlaceResult3) != 0 ? kResultByThird
                                                   : 0;
        return o;
    }

    std::vector<int> PlaceUnits(int seats)
    {
        // A negative count yields an empty list instead of a huge size after the cast.
        std::vector<int> units((size_t)std::max(seats, 0), 0);
        for (int p = 0; p < seats / 2 && p < (int)std::size(kPlaceUnits); ++p)
        {
            units[(size_t)p] = kPlaceUnits[p];
            units[(size_t)(seats - 1 - p)] = -kPlaceUnits[p];
        }
        return units;
    }

    // The vectors are sized from m_Seats, the clamped count, not from the argument. Members
    // initialise in declaration order, so m_Seats has to be declared ahead of them.
    Game5Table::Game5Table(int seats, const RoomOptions& options)
        : m_Seats(std::clamp(seats, kFewestSeats, kMostSeats)), m_Options(options), m_Bombs((size_t)m_Seats, 0),
          m_BigBombs((size_t)m_Seats, 0), m_SeatRecordSeen((size_t)m_Seats, false)
    {
        m_State.playerCount = (uint8_t)m_Seats;
    }

    // [SECTION] Deals
    void Game5Table::Deal(tablehost::DealRandom& random, tablehost::Outbox& out)
    {
        std::vector<int> values;
        for (int id = 1; id <= kDeckCards; ++id)
            values.push_back(id);
        tablehost::Shuffle(random, values);
        // Drawn separately from the shuffled order: this card only chooses who starts and is still
        // dealt like the others.
        const int32_t drawn = (int32_t)random.Below((uint32_t)kDeckCards) + 1;
        DealIds(std::vector<int32_t>(values.begin(), values.end()), drawn, out);
    }

    // Deals a given order, so the same deck and drawn card always give the same table. The round's
    // state, bomb counts and passes are reset here, but the seat records already seen are kept;
    // ToWaiting clears those.
    void Game5Table::DealIds(const std::vector<int32_t>& deck, int32_t drawn, tablehost::Outbox& out)
    {
        m_State = TableState{};
        m_Cards = CardTable{};
        std::fill(m_Bombs.begin(), m_Bombs.end(), 0);
        std::fill(m_BigBombs.begin(), m_BigBombs.end(), 0);
        m_Passes = 0;
        m_Over = false;
        // The remainder picks the seat: with four seats, a drawn rank of 11 leaves 3 and so seat 4
        // starts.
        m_FirstPlayer = RankOf(drawn) % m_Seats + 1;
        std::vector<int> held((size_t)m_Seats, 0);
        for (size_t i = 0; i < deck.size(); ++i)
        {
            // An id outside the deck is skipped but still uses up its position, so the cards after
            // it keep their owners.
            const int32_t id = deck[i];
            if (id < 1 || id > kDeckCards)
                continue;
            // Hands are consecutive blocks of the deck: the first kHandCards entries go to seat 1,
            // the next block to seat 2, and so on.
            const size_t dealt = i / (size_t)kHandCards;
            int owner = dealt < (size_t)m_Seats ? (int)dealt + 1 : 0;
            // Five seats leave two cards over, which go to the first player.
            if (owner == 0 && m_Seats == kMostSeats)
                owner = m_FirstPlayer;
            // An undealt card keeps an empty record with id 0, so Hand never finds it and the
            // seats are sent nothing about it.
            if (owner == 0)
                continue;  // unseen
            CardRecord& c = m_Cards[(size_t)id - 1];
            c.id = id;
            c.suit = (uint8_t)SuitOf(id);
            c.rank = (uint8_t)RankOf(id);
            c.owner = (uint8_t)owner;
            c.location = kInHand;
            ++held[(size_t)owner - 1];
        }
        m_State.playerCount = (uint8_t)m_Seats;
        for (int s = 1; s <= m_Seats; ++s)
        {
            m_State.inRound[(size_t)s - 1] = 1;
            m_State.cardsLeft[(size_t)s - 1] = Byte(held[(size_t)s - 1]);
        }
        // This field carries the id of the drawn card, not a count; DealSummary reads it back from
        // here.
        m_State.dealCount = drawn;
        m_State.turnSeat = (uint8_t)m_FirstPlayer;
        // Each seat gets two messages, in this order: first the full state with its cards in the
        // dealing phase, then the bare state that opens play. The second can omit the cards
        // because no hand changes in between.
        m_State.phase = kPhaseDealing;
        ToAll(out);
        // The turn of the first player, with the draw that chose it to be shown.
        m_State.phase = kPhasePlaying;
        // Stays set until the first accepted play clears it in Apply.
        m_State.drawPending = 1;
        for (int viewer = 1; viewer <= m_Seats; ++viewer)
            out.push_back(Message(viewer, WriteState(m_State)));
    }

    std::string Game5Table::DealSummary() const
    {
        return "first player seat " + std::to_string(m_FirstPlayer) + " (drawn card " + std::to_string(m_State.dealCount) + ")";
    }

    // [SECTION] What each seat sees
    CardTable Game5Table::CardsFor(int viewer) const
    {
        // Works on a copy. Another seat's card is blanked only while in hand; once played it is
        // shown to everyone. Viewer 0 gets the table unfiltered.
        CardTable cards = m_Cards;
        if (viewer != 0)
            for (CardRecord& c : cards)
                if (c.owner != viewer && c.location == kInHand)
                    c = CardRecord{};
        return cards;
    }

    // The hand comes out in ascending id order, because entry k - 1 of the table holds id k.
    std::vector<HandCard> Game5Table::Hand(int seat) const
    {
        std::vector<HandCard> hand;
        for (const CardRecord& c : m_Cards)
            if (c.id != 0 && c.owner == seat && c.location == kInHand)
                hand.push_back({c.id, c.rank});
        return hand;
    }

    tablehost::Outgoing Game5Table::Message(int seat, const std::string& bytes) const
    {
        tablehost::Outgoing message;
        message.seat = seat;
        message.code = kTableMessageCode;
        message.body = shedhost::EncodeRecordText(bytes);
        return message;
    }

    void Game5Table::ToAll(tablehost::Outbox& out) const
    {
        // The full record is built anew for each viewer, since the visible cards differ; one
        // shared text would show every hand.
        for (int viewer = 1; viewer <= m_Seats; ++viewer)
            out.push_back(Message(viewer, WriteFullState(m_State, CardsFor(viewer))));
    }

    bool Game5Table::Ready(int seat) const { return seat >= 1 && seat <= m_Seats && m_SeatRecordSeen[(size_t)seat - 1]; }

    void Game5Table::Snapshot(int seat, tablehost::Outbox& out) const
    {
        // The result again (a refusal, a return): the client took its score with the first.
        TableState state = m_State;
        // Only the copy is marked as settled. The stored state keeps 0, as sent in the first
        // result from EndHand.
        if (state.phase == kPhaseResult)
            for (int s = 0; s < m_Seats; ++s)
                state.settled[(size_t)s] = 1;
        out.push_back(Message(seat, WriteFullState(state, CardsFor(seat))));
    }

    // The seat's own view of the table goes out first, so its client is back at the host's state
    // when the notice arrives.
    void Game5Table::Refuse(int seat, const Judgement& judgement, tablehost::Outbox& out) const
    {
        Snapshot(seat, out);
        out.push_back(tablehost::ServerNotice(seat, judgement.notice));
    }

    // Records the choice and tells every seat; it makes no play itself.
    void Game5Table::SetAutoPlay(int seat, bool on, tablehost::Outbox& out)
    {
        if (seat < 1 || seat > m_Seats)
            return;
        m_State.autoPlay[(size_t)seat - 1] = {on ? kAutoPlayMode : 0, on ? 1 : 0};
        AutoPlayRecord record;
        record.mode = on ? kAutoPlayMode : 0;
        record.on = on ? 1 : 0;
        record.seat = seat;
        record.phase = m_State.phase;
        const std::string bytes = WriteAutoPlay(record);
        for (int viewer = 1; viewer <= m_Seats; ++viewer)
            out.push_back(Message(viewer, bytes));
    }

    // [SECTION] Judging what a seat sends
    bool Game5Table::Check(int seat, const std::vector<int32_t>& ids, PlayChoice* play, std::string* reason, std::string* notice) const
    {
        // Fills both texts for a refusal: the notice is what Refuse sends to the seat, the reason
        // is the host's own wording. After a false return, callers must not use the play.
        auto no = [&](const char* why, const char* text) {
            *reason = why;
            *notice = text;
            return false;
        };
        if (m_Over || m_State.phase != kPhasePlaying || m_State.turnSeat == 0)
            return no("no seat is to act", "现在不能出牌");
        if (seat != m_State.turnSeat)
            return no("out of turn", "还没轮到你");
        // Level 0 means an empty table, so the seat to act has the lead and may not pass.
        const LastPlay last{m_State.lastPlay.level, m_State.lastPlay.rank};
        if (ids.empty())
        {
            if (last.level == 0)
                return no("a pass on the lead", "首家必须出牌");
            *play = PlayChoice{};
            return true;
        }
        // An accepted play must fit the card text field when Apply writes it into the state, so
        // length is settled here.
        if (JoinIds(ids).size() > kLongestCardText)
            return no("a play too long for its card text", "出牌张数过多");
        const std::vector<HandCard> hand = Hand(seat);
        for (int32_t id : ids)
            if (std::none_of(hand.begin(), hand.end(), [id](const HandCard& c) { return c.id == id; }))
                return no("ids not held", "出的牌不在你的手里");
        if (!ReadGroup(hand, ids, m_Options.jokerRule != 0, play))
            return no("a group of mixed ranks", "出牌必须是同一点数");
        if (!Beats(play->level, play->rank, last))
            return no("a play that does not beat the table", "出牌没有大过上家");
        return true;
    }

    // The decoded length alone selects the kind of record. Each kind names a seat, which must
    // match the sender's, so a client can act only for itself.
    Judgement Game5Table::Judge(int seat, int32_t code, const std::string& body) const
    {
        std::string bytes;
        if (code != kTableMessageCode || body.size() > kLongestMessageText || !shedhost::DecodeRecordText(body, &bytes))
            return Refused("the record does not decode", "牌局消息无法读取");
        if (seat < 1 || seat > m_Seats)
            return Refused("a seat the table does not have", "座位不对");
        switch (bytes.size())
        {
            case kAutoPlayBytes:
            {
                AutoPlayRecord record;
                // The case has already fixed the length, so the result is not tested.
                ReadAutoPlay(bytes, &record);
                if (record.seat != seat)
                    return Refused("automatic play for another seat", "只能为自己托管");
                Judgement j;
                // Only the on value decides; the mode and phase sent with it are ignored.
                j.verdict = record.on > 0 ? Verdict::kAutoPlayOn : Verdict::kAutoPlayOff;
                return j;
            }
            case kSeatRecordBytes:
            {
                SeatRecord record;
                ReadSeatRecord(bytes, &record);
                if (record.seat != seat)
                    return Refused("a seat record for another seat", "座位不对");
                // One record per wait: the mark set by Apply stays through the round until
                // ToWaiting clears it.
                if (m_SeatRecordSeen[(size_t)seat - 1])
                    return Refused("a second seat record before the next wait", "已经收到你的座位信息");
                if (m_Over)
                    return Refused("a seat record while the round is settled", "本局正在结算");
                Judgement j;
                j.verdict = Verdict::kMove;
                j.move.kind = kSeatRecordMove;
                j.reason = "its seat record (" + std::to_string(record.valueA) + " " + std::to_string(record.valueB) + " " +
                           std::to_string(record.valueC) + " " + std::to_string(record.valueD) + "), taken as ready; no coins move";
                return j;
            }
            case kStateBytes:
            case kFullStateBytes:
            {
                int sender = 0;
                std::vector<int32_t> ids;
                if (!ReadSentPlay(bytes, &sender, &ids))
                    return Refused("a play whose card text does not read", "出牌无法读取");
                if (sender != seat)
                    return Refused("a play for another seat", "只能为自己出牌");
                PlayChoice play;
                Judgement j;
                // A failed check returns with just the two texts filled in, which relies on a
                // fresh Judgement counting as a refusal.
                if (!Check(seat, ids, &play, &j.reason, &j.notice))
                    return j;
                j.verdict = Verdict::kMove;
                j.move.kind = kPlayMove;
                // Only ids travel in the move; Apply runs Check again to work out level and rank.
                j.move.values = ids;
                return j;
            }
            default: return Refused("a record of a wrong length", "牌局消息长度不对");
        }
    }

    // [SECTION] Moves
    int Game5Table::NextPlaying(int seat) const
    {
        // Walks round the table and tries the given seat last, so a lone remaining seat finds
        // itself. With four seats, seat 4 is followed by 1. Returns 0 when every seat has a
        // finishing place.
        for (int k = 1; k <= m_Seats; ++k)
        {
            const int next = (seat - 1 + k) % m_Seats + 1;
            if (m_State.finishOrder[(size_t)next - 1] == 0)
                return next;
        }
        return 0;
    }

    int Game5Table::PlayingCount() const
    {
        int n = 0;
        for (int s = 1; s <= m_Seats; ++s)
            n += m_State.finishOrder[(size_t)s - 1] == 0 ? 1 : 0;
        return n;
    }

    // Judges the move again against the current state, and returns false before changing anything.
    bool Game5Table::Apply(int seat, const tablehost::TableMove& move, tablehost::Outbox& out)
    {
        if (seat < 1 || seat > m_Seats)
            return false;
        if (move.kind == kSeatRecordMove)
        {
            if (m_SeatRecordSeen[(size_t)seat - 1])
                return false;
            m_SeatRecordSeen[(size_t)seat - 1] = true;  // an acknowledgement: no coins, no record
            return true;
        }
        if (move.kind != kPlayMove)
            return false;
        PlayChoice choice;
        std::string reason, notice;
        if (!Check(seat, move.values, &choice, &reason, &notice))
            return false;
        m_State.drawPending = 0;
        Play play;
        play.seat = (uint8_t)seat;
        if (choice.ids.empty())
        {
            // A pass is stored as a play with level 0 and no cards. lastPlay is left alone, so the
            // next seat still has to beat the same cards.
            m_State.myPlay = play;
            m_State.seatPlays[(size_t)seat - 1] = play;
            ++m_Passes;
            const int leader = m_State.lastPlay.seat;
            const bool leaderPlaying = leader != 0 && m_State.finishOrder[(size_t)leader - 1] == 0;
            // A leader still playing does not pass on its own cards: with four playing, three
            // passes end the trick. If the leader went out with that play, three seats remain and
            // all three must pass.
            if (m_Passes >= PlayingCount() - (leaderPlaying ? 1 : 0))
            {
                // Everyone else passed: the table clears and the last player leads.
                m_Passes = 0;
                m_State.lastPlay = Play{};
                for (Play& p : m_State.seatPlays)
                    p = Play{};
                for (CardRecord& c : m_Cards)
                    if (c.location == kOnTable)
                        c.location = kPlayedEarlier;
                // A leader who has gone out cannot lead, so the lead falls to the next seat still
                // playing.
                m_State.turnSeat = (uint8_t)(leaderPlaying ? leader : NextPlaying(leader));
            }
            else
                m_State.turnSeat = (uint8_t)NextPlaying(seat);
            ToAll(out);
            return true;
        }
        play.level = Byte(choice.level);
        play.rank = Byte(choice.rank);
        play.smallJokers = Byte(choice.smallJokers);
        play.cardText = JoinIds(choice.ids);
        // Only this seat's previous cards leave the table; the other seats' latest plays stay on
        // it until the trick clears.
        for (CardRecord& c : m_Cards)
            if (c.owner == seat && c.location == kOnTable)
                c.location = kPlayedEarlier;
        for (int32_t id : choice.ids)
            m_Cards[(size_t)id - 1].location = kOnTable;
        m_State.myPlay = m_State.lastPlay = m_State.seatPlays[(size_t)seat - 1] = play;
        m_Passes = 0;
        uint8_t& left = m_State.cardsLeft[(size_t)seat - 1];
        // Capped at what is left, so the unsigned count stops at 0 and cannot wrap.
        left = (uint8_t)(left - std::min<size_t>(left, choice.ids.size()));
        // Two independent tests, so one play can add to both counts. The big bombs are the ones
        // Settle pays for.
        if (choice.level >= kBombLevel)
            ++m_Bombs[(size_t)seat - 1];
        if (choice.level >= kPairBombLevel)
            ++m_BigBombs[(size_t)seat - 1];
        m_State.countA[(size_t)seat - 1] = Byte(m_Bombs[(size_t)seat - 1]);
        m_State.pairValue[(size_t)seat - 1] = Byte(m_BigBombs[(size_t)seat - 1]);
        if (left == 0)
        {
            // The first seat out gets 1, the next 2; a nonzero value is what marks a seat as no
            // longer playing.
            m_State.finishOrder[(size_t)seat - 1] = ++m_State.outCount;
            // With four players the round ends when the third goes out. Finish runs before the
            // state is sent, so the message already carries the last place.
            if (m_State.outCount >= m_State.playerCount - 1)
            {
                Finish();
                ToAll(out);
                return true;
            }
        }
        m_State.turnSeat = (uint8_t)NextPlaying(seat);
        ToAll(out);
        return true;
    }

    // The turn is still with the seat that just went out, so the search from there finds the one
    // seat left. The phase does not change until EndHand; until then m_Over is what makes Check
    // refuse further plays.
    void Game5Table::Finish()
    {
        m_Over = true;
        // The last seat still playing takes the last place; the record keeps it as the turn.
        const int last = NextPlaying(m_State.turnSeat);
        if (last != 0)
        {
            m_State.finishOrder[(size_t)last - 1] = m_State.playerCount;
            m_State.turnSeat = (uint8_t)last;
        }
    }

    // Leads its weakest legal group, answers with ordinary cards when it can, and keeps bombs for
    // when they matter. Empty values mean a pass, and candidates go through Check, so the bot
    // follows the same rules as a client.
    tablehost::TableMove Game5Table::BotMove(int seat) const
    {
        tablehost::TableMove move;
        move.kind = kPlayMove;
        if (m_Over || seat != m_State.turnSeat)
            return move;
        const bool jokerRule = m_Options.jokerRule != 0;
        const std::vector<HandCard> hand = Hand(seat);
        const GroupRow row = AnalyseHand(hand, jokerRule, false);  // weakest first
        const LastPlay last{m_State.lastPlay.level, m_State.lastPlay.rank};
        PlayChoice play;
        std::string reason, notice;
        auto legal = [&](const std::vector<int32_t>& ids) { return !ids.empty() && Check(seat, ids, &play, &reason, &notice); };
        if (last.level == 0)
        {
            for (const CardGroup& g : row)
                if (!g.Empty() && legal(Fitting(g.ids)))
                {
                    move.values = play.ids;
                    return move;
                }
            if (!hand.empty())
                move.values = {hand.front().id};  // a single card always leads
            return move;
        }
        if (last.level <= kHighestNonBomb)
            for (const CardGroup& g : row)
            {
                // Wants an unmerged, ordinary group of higher rank whose level equals its card
                // count. It may be larger than needed: against level 2, a group of level 3 gives
                // its first two ids.
                if (g.Empty() || g.merged || g.level > kHighestNonBomb || g.level != (int)g.ids.size() || (int)g.ids.size() < last.level ||
                    g.rank <= last.rank)
                    continue;
                const std::vector<int32_t> ids(g.ids.begin(), g.ids.begin() + last.level);
                if (legal(ids))
                {
                    move.values = ids;
                    return move;
                }
            }
        int groups = 0;
        for (const CardGroup& g : row)
            groups += g.Empty() ? 0 : 1;
        bool threatened = false;
        for (int s = 1; s <= m_Seats; ++s)
            if (s != seat && m_State.finishOrder[(size_t)s - 1] == 0 && m_State.cardsLeft[(size_t)s - 1] <= kFewCardsLeft)
                threatened = true;
        // A bomb is spent only if a rival still playing has three cards or fewer, or this hand is
        // down to two groups; otherwise the bot passes.
        if (threatened || groups <= kGroupsToGoOut)
            for (const CardGroup& g : row)
                if (!g.Empty() && g.level >= kBombLevel && legal(Fitting(g.ids)))
                {
                    move.values = play.ids;
                    return move;
                }
        return move;  // a pass
    }

    // [SECTION] The round's end
    std::vector<int64_t> Game5Table::Settle() const
    {
        // Units stay at zero until the round is over.
        std::vector<int64_t> units((size_t)m_Seats, 0);
        if (!m_Over)
            return units;
        const std::vector<int> places = PlaceUnits(m_State.playerCount);
        int64_t pairs = 0;
        for (int s = 0; s < m_Seats; ++s)
            pairs += m_BigBombs[(size_t)s];
        for (int s = 0; s < m_Seats; ++s)
        {
            const int order = m_State.finishOrder[(size_t)s];
            const int64_t place = order >= 1 && order <= (int)places.size() ? places[(size_t)order - 1] : 0;
            const int64_t mine = m_BigBombs[(size_t)s];
            // Each big bomb earns one unit from every other player. With four players and three
            // big bombs, a seat holding two gets 3 * 2 - 1 = 5, the seat with one gets 3 - 2 = 1
            // and the others -3 each, which sums to zero.
            units[(size_t)s] = place + (m_State.playerCount - 1) * mine - (pairs - mine);
        }
        return units;
    }

    // The units are worked out again by Settle, not taken from the arguments. The total is shown
    // with its parts: a first place worth 2 and big bombs worth 5 give a round score of 7.
    void Game5Table::EndHand(const std::vector<int64_t>&, int64_t, tablehost::Outbox& out)
    {
        if (!m_Over)
            return;
        const std::vector<int> places = PlaceUnits(m_State.playerCount);
        const std::vector<int64_t> units = Settle();
        for (int s = 0; s < m_Seats; ++s)
        {
            const int order = m_State.finishOrder[(size_t)s];
            const int place = order >= 1 && order <= (int)places.size() ? places[(size_t)order - 1] : 0;
            m_State.scoreA[(size_t)s] = place;
            m_State.roundScore[(size_t)s] = (int32_t)units[(size_t)s];
            m_State.scoreD[(size_t)s] = (int32_t)(units[(size_t)s] - place);
            m_State.scoreB[(size_t)s] = m_State.cardsLeft[(size_t)s];
        }
        m_State.phase = kPhaseResult;
        // The bare state holds no cards, so one text serves every seat.
        const std::string bytes = WriteState(m_State);
        for (int viewer = 1; viewer <= m_Seats; ++viewer)
            out.push_back(Message(viewer, bytes));
    }

    // Every seat must send its seat record again before Ready is true for it. The bomb counts are
    // left for DealIds to reset; Settle gives zeros meanwhile because m_Over is false.
    void Game5Table::ToWaiting(tablehost::Outbox& out)
    {
        m_State = TableState{};
        m_State.playerCount = (uint8_t)m_Seats;
        m_Cards = CardTable{};
        m_Over = false;
        m_Passes = 0;
        std::fill(m_SeatRecordSeen.begin(), m_SeatRecordSeen.end(), false);
        const std::string bytes = WriteState(m_State);
        for (int viewer = 1; viewer <= m_Seats; ++viewer)
            out.push_back(Message(viewer, bytes));
    }

    std::unique_ptr<tablehost::TableRules> MakeGame5Table(const tablehost::TableGame& game)
    {
        return std::make_unique<Game5Table>(game.seats, ReadRoomOptions(game.optionText));
    }

    // Refuses a wrong seat count outright, where the constructor would quietly clamp it. The text
    // is written only on refusal.
    bool Game5Suits(const tablehost::TableGame& game, std::string* why)
    {
        if (game.seats < kFewestSeats || game.seats > kMostSeats)
        {
            *why = "card game 5 is played by three to five seats";
            return false;
        }
        return true;
    }
}
