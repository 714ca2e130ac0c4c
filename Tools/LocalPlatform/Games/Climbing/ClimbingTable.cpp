/*
 * Runs a climbing round on the host as a state machine that goes from waiting through dealing and
 * playing to settlement. A deal resets the round and names the leader, Judge checks a client's
 * record without changing anything, and Apply carries out a move and then ends the round, ends the
 * trick or hands on the turn. Snapshots are built afresh from the same members each time, with
 * other seats' hands blanked, so the members must be final before one is sent. The settlement
 * steps do nothing useful until EndRound has set m_Over, which stays set until the next DealIds.
 */
#include "Tools/LocalPlatform/Games/Climbing/ClimbingTable.h"

#include <algorithm>

#include "Game/Session/Pack/PackMemberNames.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

namespace climbinghost
{
    namespace
    {
        using tablehost::Judgement;
        using tablehost::Verdict;

        // Base64 turns each 3 bytes, or part of 3, into 4 characters, so this is the text length
        // of a full snapshot. For 808 bytes the same sum gives 4 * 270 = 1080.
        constexpr size_t kLongestRecordText = 4 * ((kSnapshotBytes + 2) / 3);
        constexpr int kFirstOutPlace = 3, kMiddlePlace = 2, kLastOutPlace = 1;
        // Finish codes count down from here: the first seat out gets 15 - 1 = 14, the second 13.
        // Zero stays free to mean "still playing".
        constexpr int kFinishCodeBase = kFirstFinishCode + 1;

        // Builds a refusal with two texts: the reason describes it in plain words, while the
        // notice is what Refuse sends to the player.
        Judgement Refused(std::string reason, const char* notice)
        {
            Judgement j;
            j.verdict = Verdict::kRefused;
            j.reason = std::move(reason);
            j.notice = notice;
            return j;
        }

        Measure MeasureOf(const Play& play) { return {play.count, play.rank}; }
    }

    // The player count is clamped before the per-seat vectors are sized from it. They keep that
    // size for the table's life, so a seat from 1 to m_Players can index them as seat - 1.
    ClimbingTable::ClimbingTable(int players, const Options& options)
        : m_Players(std::clamp(players, kFewestPlayers, kMostPlayers)), m_Options(options)
    {
        m_Hands.assign((size_t)m_Players, {});
        m_SeatTexts.assign((size_t)m_Players, {});
        m_Points.assign((size_t)m_Players, 0);
        m_Tallies.assign((size_t)m_Players, 0);
        m_Finished.assign((size_t)m_Players, 0);
    }

    // [SECTION] Deals
    void ClimbingTable::Deal(tablehost::DealRandom& random, tablehost::Outbox& out)
    {
        std::vector<int> values;
        for (int id = 1; id <= kPackCards * m_Players; ++id)
            values.push_back(id);
        tablehost::Shuffle(random, values);
        // The leader's card comes from the same random stream, after the shuffle. Changing the
        // order of the two would change both results for a given stream.
        const int32_t drawn = (int32_t)random.Below((uint32_t)(kPackCards * m_Players)) + 1;
        DealIds(std::vector<int32_t>(values.begin(), values.end()), drawn, out);
    }

    // Deals by position rather than by content, so a fixed list of ids gives a fixed deal. Ids
    // should be distinct, because the deck holds one entry, and so one seat, for each id.
    void ClimbingTable::DealIds(const std::vector<int32_t>& ids, int32_t drawnCard, tablehost::Outbox& out)
    {
        m_Deck = {};
        for (auto& hand : m_Hands)
            hand.clear();
        for (size_t i = 0; i < ids.size() && i < (size_t)(kHandCards * m_Players); ++i)
        {
            const int32_t id = ids[i];
            // A skipped id still uses up its position: the seat ends a card short and the later
            // seats keep their own ranges.
            if (id < 1 || id > kDeckEntries)
                continue;
            // With 54 cards a hand, positions 0 to 53 go to seat 1 and position 54 starts seat 2.
            const int seat = (int)i / kHandCards + 1;
            m_Hands[(size_t)seat - 1].push_back(id);
            Card& c = m_Deck[(size_t)id - 1];
            c.id = id;
            c.rank = (uint8_t)RankOf(id);
            c.seat = (uint8_t)seat;
            c.state = kInHand;
        }
        m_Drawn = drawnCard;
        // With three players, a drawn ace of rank 14 gives 14 % 3 + 1 = seat 3, and a two of rank
        // 15 gives seat 1.
        m_Dealer = RankOf(drawnCard) % m_Players + 1;
        m_Phase = kPhaseDealing;
        m_TurnMode = 1;
        m_Over = m_Ended = false;
        m_Turn = m_Dealer;
        m_Play = {};
        m_Lead = {};
        m_PassesInRow = 0;
        m_Trick.clear();
        for (auto& text : m_SeatTexts)
            text.clear();
        std::fill(m_Points.begin(), m_Points.end(), 0);
        std::fill(m_Tallies.begin(), m_Tallies.end(), 0);
        std::fill(m_Finished.begin(), m_Finished.end(), 0);
        m_FinishOrder.clear();
        // The messages go out only after every field is reset, since SnapshotTo reads them all.
        // Each seat hears who leads before it gets its cards.
        for (int seat = 1; seat <= m_Players; ++seat)
        {
            tablehost::Outgoing dealer;
            dealer.seat = seat;
            dealer.code = kTableMessageCode;
            dealer.body = EncodeText(WriteSeat(m_Dealer));
            out.push_back(dealer);
            SnapshotTo(seat, out);
        }
    }

    std::string ClimbingTable::DealSummary() const
    {
        return "drawn card " + std::to_string(m_Drawn) + " (rank " + std::to_string(RankOf(m_Drawn)) + "), seat " + std::to_string(m_Dealer) + " leads";
    }

    // [SECTION] What each seat sees
    State ClimbingTable::StateFor(int) const
    {
        State s;
        s.play = m_Play;
        s.lead = m_Lead;
        s.phase = m_Phase;
        s.playerCount = (uint8_t)m_Players;
        s.turnMode = m_TurnMode;
        s.currentSeat = (uint8_t)m_Turn;
        // All zeros until the round is over, so no place shows during play.
        const std::vector<int> places = Places();
        for (size_t i = 0; i < (size_t)m_Players; ++i)
        {
            s.seatTexts[i] = m_SeatTexts[i];
            s.seatPlayers[i] = (int32_t)i;
            s.points[i] = m_Points[i];
            // The record has one byte for the tally, so a larger count stops at 255 instead of
            // wrapping round.
            s.tally[i] = (uint8_t)std::min(m_Tallies[i], 255);
            s.place[i] = (uint8_t)places[i];
            s.finished[i] = (uint8_t)m_Finished[i];
            s.cardsLeft[i] = (uint8_t)m_Hands[i].size();
        }
        return s;
    }

    // Works on a copy, so blanking cards for one viewer never touches the host's own deck. Viewer
    // 0 sees everything, as does every seat once the phase is settlement.
    Deck ClimbingTable::DeckFor(int viewer) const
    {
        Deck d = m_Deck;
        if (viewer == 0 || m_Phase == kPhaseSettlement)
            return d;
        // Only cards still in another hand are blanked. Cards on the table or played earlier stay
        // visible to all.
        for (Card& c : d)
            if (c.state == kInHand && c.seat != viewer)
                c = Card{};
        return d;
    }

    void ClimbingTable::SnapshotTo(int seat, tablehost::Outbox& out) const
    {
        State s = StateFor(seat);
        if (m_Ended && !m_Options.room)
            s.scored[(size_t)seat - 1] = 1;  // its own change came with its settlement record
        tablehost::Outgoing message;
        message.seat = seat;
        message.code = kTableMessageCode;
        message.body = EncodeText(WriteSnapshot(s, DeckFor(seat)));
        out.push_back(message);
    }

    void ClimbingTable::ToAll(tablehost::Outbox& out) const
    {
        for (int seat = 1; seat <= m_Players; ++seat)
            SnapshotTo(seat, out);
    }

    // An unknown seat is ignored here because SnapshotTo uses the seat as an index without
    // checking it.
    void ClimbingTable::Snapshot(int seat, tablehost::Outbox& out) const
    {
        if (seat >= 1 && seat <= m_Players)
            SnapshotTo(seat, out);
    }

    // The snapshot goes first, so the client is back at the host's state when the notice arrives.
    // A logged settlement gets no answer at all.
    void ClimbingTable::Refuse(int seat, const Judgement& judgement, tablehost::Outbox& out) const
    {
        if (judgement.move.kind == kSettleLogged || seat < 1 || seat > m_Players)
            return;
        SnapshotTo(seat, out);
        out.push_back(tablehost::ServerNotice(seat, judgement.notice));
    }

    // The player-state messages of the host tell the table about automatic play.
    void ClimbingTable::SetAutoPlay(int, bool, tablehost::Outbox&) {}

    // [SECTION] Judging what a seat sends
    Judgement ClimbingTable::Judge(int seat, int32_t code, const std::string& body) const
    {
        std::vector<uint8_t> bytes;
        if (code != kTableMessageCode || body.size() > kLongestRecordText || !DecodeText(body, &bytes))
            return Refused("the record does not decode", "牌局消息无法读取");
        // Tested before the turn and phase checks, so a client's settlement is logged whenever it
        // comes in.
        if (bytes.size() == kSettleBytes)
        {
            climbinghost::Settle s;
            ReadSettle(bytes, &s);
            Judgement j = Refused("a client's own settlement, logged only: seat " + std::to_string(s.seat) + " points " + std::to_string(s.points) +
                                      " place " + std::to_string(s.place) + " tally " + std::to_string(s.tally),
                                  "");
            // This kind is what makes Refuse stay silent.
            j.move.kind = kSettleLogged;
            return j;
        }
        if (bytes.size() != kStateBytes)
            return Refused("the record is of a wrong length", "牌局消息长度不对");
        if (m_Over || m_Turn == 0 || m_Phase == kPhaseWaiting || m_Phase == kPhaseSettlement)
            return Refused("no seat is to act", "现在不能出牌");
        if (seat != m_Turn)
            return Refused("out of turn", "还没轮到你");
        Play sent;
        if (!ReadSentPlay(bytes, &sent))
            return Refused("cards that do not read", "出牌无法读取");
        if (sent.seat != seat)
            return Refused("a play for another seat", "只能为自己出牌");
        Judgement j;
        j.verdict = Verdict::kMove;
        j.move.kind = kPlayMove;
        // A pass is accepted with move.values left empty, which is how Apply recognises it.
        if (sent.count == 0)
        {
            if (m_Lead.count == 0)
                return Refused("a pass on a free lead", "首出不能不出");
            return j;
        }
        if (sent.cards.empty())
            return Refused("a play without cards", "出牌无法读取");
        const std::vector<int32_t>& hand = m_Hands[(size_t)seat - 1];
        // Each id must be in the hand and be sent exactly once. Sending one held card twice to
        // pose as a pair fails on the second count.
        for (int32_t id : sent.cards)
            if (std::count(hand.begin(), hand.end(), id) == 0 || std::count(sent.cards.begin(), sent.cards.end(), id) != 1)
                return Refused("cards the seat does not hold", "出的牌不在手中");
        const Measure m = MeasurePlay(sent.cards, hand, m_Options);
        if (m.count == 0)
            return Refused("cards of more than one rank", "只能出同一点数的牌");
        if (!Beats(m, MeasureOf(m_Lead)))
            return Refused("a play that does not beat the lead", "出牌必须大过上家");
        // The play already beats the lead, so what is left to fail is the whole-group rule: two of
        // three tens on a pair of eights is refused in a room without free beats.
        if (!Legal(sent.cards, hand, MeasureOf(m_Lead), m_Options))
            return Refused("a part of a group where the whole group must follow", "须出整组牌");
        j.move.values = sent.cards;
        return j;
    }

    // [SECTION] Moves
    bool ClimbingTable::Playing(int seat) const { return seat >= 1 && seat <= m_Players && m_Finished[(size_t)seat - 1] == 0; }

    int ClimbingTable::PlayingSeats() const
    {
        int n = 0;
        for (int s = 1; s <= m_Players; ++s)
            n += Playing(s) ? 1 : 0;
        return n;
    }

    // Looks at the seats after this one in turn and wraps round: from seat 4 of 4 the first step
    // gives (4 - 1 + 1) % 4 + 1 = 1. The last step comes back to the seat itself, and 0 means
    // nobody is playing.
    int ClimbingTable::NextPlaying(int seat) const
    {
        for (int step = 1; step <= m_Players; ++step)
        {
            const int s = (seat - 1 + step) % m_Players + 1;
            if (Playing(s))
                return s;
        }
        return 0;
    }

    // Repeats the turn, phase and legality checks, so a move that did not come through Judge, such
    // as a bot's, is held to the same rules. All checks come before the first change, so false
    // means the table is as it was.
    bool ClimbingTable::Apply(int seat, const tablehost::TableMove& move, tablehost::Outbox& out)
    {
        if (m_Over || seat != m_Turn || move.kind != kPlayMove || (m_Phase != kPhaseDealing && m_Phase != kPhasePlaying))
            return false;
        std::vector<int32_t>& hand = m_Hands[(size_t)seat - 1];
        if (!Legal(move.values, hand, MeasureOf(m_Lead), m_Options))
            return false;
        m_Phase = kPhasePlaying;
        m_TurnMode = 0;
        if (move.values.empty())
        {
            // A pass replaces the latest play but leaves m_Lead alone, so the next seat still has
            // to beat the same cards.
            m_Play = Play{seat, 0, 0, {}};
            m_SeatTexts[(size_t)seat - 1].clear();
            ++m_PassesInRow;
        }
        else
        {
            // Measured before the cards leave the hand, because a joker group's bonus depends on
            // whether the whole held group is played.
            const Measure m = MeasurePlay(move.values, hand, m_Options);
            // The seat's previous play in this trick leaves the table, so only its newest cards
            // show as on the table.
            for (Card& c : m_Deck)
                if (c.seat == seat && c.state == kOnTable)
                    c.state = kPlayedEarlier;
            for (int32_t id : move.values)
            {
                // The find has to succeed, as erasing end() is undefined. Legal has judged these
                // ids against this same hand.
                hand.erase(std::find(hand.begin(), hand.end(), id));
                m_Deck[(size_t)id - 1].state = kOnTable;
                m_Trick.push_back(id);
            }
            m_Play = Play{seat, m.count, m.rank, move.values};
            m_Lead = m_Play;
            m_SeatTexts[(size_t)seat - 1] = move.values;
            m_PassesInRow = 0;
            // Uses the measured count, so a joker bonus counts towards the bomb size.
            if (m.count >= kBombCards)
                ++m_Tallies[(size_t)seat - 1];
            if (hand.empty())
            {
                m_FinishOrder.push_back(seat);
                // The seat is already in m_FinishOrder, so the size is its own place in the order.
                m_Finished[(size_t)seat - 1] = kFinishCodeBase - (int)m_FinishOrder.size();
            }
        }
        // The end of the round is tested first, since EndRound gives away the standing trick
        // itself.
        if (PlayingSeats() <= 1)
            EndRound();
        else
        {
            // The leader need not pass on its own play. With four seats in and the leader among
            // them, three passes end the trick; if the leader went out and three remain, all three
            // must pass.
            const int others = PlayingSeats() - (Playing(m_Lead.seat) ? 1 : 0);
            if (m_Lead.count > 0 && m_PassesInRow >= others)
                EndTrick();
            else
                m_Turn = NextPlaying(seat);
        }
        ToAll(out);
        return true;
    }

    // Needs a lead that is still set. The winner's seat is saved first because m_Lead is cleared
    // before the next turn is chosen.
    void ClimbingTable::EndTrick()
    {
        const int winner = m_Lead.seat;
        for (int32_t id : m_Trick)
            m_Points[(size_t)winner - 1] += PointsOf(id);
        m_Trick.clear();
        for (Card& c : m_Deck)
            if (c.state == kOnTable)
                c.state = kPlayedEarlier;
        for (auto& text : m_SeatTexts)
            text.clear();
        m_Lead = {};
        m_PassesInRow = 0;
        m_Turn = Playing(winner) ? winner : NextPlaying(winner);
    }

    // The finished seats' hands are empty, so the cards left over are those of the one seat still
    // playing, and their points go to the first seat out.
    void ClimbingTable::EndRound()
    {
        if (m_Lead.seat != 0)
            for (int32_t id : m_Trick)
                m_Points[(size_t)m_Lead.seat - 1] += PointsOf(id);
        m_Trick.clear();
        if (!m_FinishOrder.empty())
            for (int s = 1; s <= m_Players; ++s)
                if (Playing(s))
                    for (int32_t id : m_Hands[(size_t)s - 1])
                        m_Points[(size_t)m_FinishOrder.front() - 1] += PointsOf(id);
        m_Over = true;
        m_Turn = 0;
    }

    tablehost::TableMove ClimbingTable::BotMove(int seat) const
    {
        tablehost::TableMove move;
        move.kind = kPlayMove;
        if (seat < 1 || seat > m_Players)
            return move;
        // Starts at a number no hand can exceed, so the first seat compared always replaces it.
        // The bot uses the result to tell when a rival is close to going out.
        int fewest = kHandCards * kMostPlayers;
        for (int s = 1; s <= m_Players; ++s)
            if (s != seat && Playing(s))
                fewest = std::min(fewest, (int)m_Hands[(size_t)s - 1].size());
        move.values = BotPlay(m_Hands[(size_t)seat - 1], MeasureOf(m_Lead), fewest, m_Options);
        return move;
    }

    // [SECTION] The round's end
    std::vector<int> ClimbingTable::Places() const
    {
        std::vector<int> places((size_t)m_Players, 0);
        if (!m_Over)
            return places;
        for (size_t i = 0; i < places.size(); ++i)
            places[i] = m_Finished[i] == 0 ? kLastOutPlace : kMiddlePlace;
        if (!m_FinishOrder.empty())
            places[(size_t)m_FinishOrder.front() - 1] = kFirstOutPlace;
        return places;
    }

    SettleParts ClimbingTable::SeatSettlement(int seat) const { return SettleSeat(m_Points, Places(), m_Tallies, (size_t)seat - 1, m_Options); }

    std::vector<int64_t> ClimbingTable::Settle() const
    {
        std::vector<int64_t> units((size_t)m_Players, 0);
        if (!m_Over)
            return units;
        for (int s = 1; s <= m_Players; ++s)
            units[(size_t)s - 1] = SeatSettlement(s).total;
        return units;
    }

    // The phase and m_Ended are set before any snapshot, since they open every hand in DeckFor and
    // mark the seat as scored. The coin changes and the stake passed in are not used.
    void ClimbingTable::EndHand(const std::vector<int64_t>&, int64_t, tablehost::Outbox& out)
    {
        if (!m_Over)
            return;
        m_Phase = kPhaseSettlement;
        m_Ended = true;
        for (int seat = 1; seat <= m_Players; ++seat)
        {
            if (!m_Options.room)
            {
                const SettleParts p = SeatSettlement(seat);
                tablehost::Outgoing settle;
                settle.seat = seat;
                settle.code = kTableMessageCode;
                settle.body = EncodeText(WriteSettle(climbinghost::Settle{seat, p.points, p.place, p.tally}));
                out.push_back(settle);
            }
            SnapshotTo(seat, out);
        }
    }

    // Clears cards, turn and lead but not m_Over, the points or the finish order, which last until
    // the next DealIds.
    void ClimbingTable::ToWaiting(tablehost::Outbox& out)
    {
        m_Phase = kPhaseWaiting;
        m_Turn = 0;
        m_TurnMode = 0;
        m_Play = {};
        m_Lead = {};
        m_Deck = {};
        for (auto& hand : m_Hands)
            hand.clear();
        for (auto& text : m_SeatTexts)
            text.clear();
        m_Ended = false;
        ToAll(out);
    }

    // An empty option text gives the default options of a coin table; otherwise the text is read
    // as a room's rules.
    std::unique_ptr<tablehost::TableRules> MakeClimbingTable(const tablehost::TableGame& game)
    {
        return std::make_unique<ClimbingTable>(game.seats, game.optionText.empty() ? Options{} : RoomOptions(game.optionText));
    }

    // Writes to why only when it returns false, and why must then point to a string.
    bool ClimbingSuits(const tablehost::TableGame& game, std::string* why)
    {
        if (game.seats < kFewestPlayers || game.seats > kMostPlayers)
        {
            *why = "the climbing game is played by three to five seats";
            return false;
        }
        return true;
    }

    int ClimbingRoomSeats(const tablehost::TableGame& game)
    {
        const int chosen = RoomSeatChoice(game.optionText);
        // A choice of 0 means the text names no seat count, so the table's own number stands.
        return chosen != 0 ? chosen : game.seats;
    }
}
