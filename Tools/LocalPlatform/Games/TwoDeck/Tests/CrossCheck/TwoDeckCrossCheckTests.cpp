// The host's two-deck records read by the client's own conversion and rules, and the client's
// own records read by the host: in whole hands of bots every record the host sends decodes as
// the client decodes it (BytesToStruct) to the host's values field by field; each bot move is
// sent by the client's own senders (bid, trump, kitty, play, concession) from the host's record
// of that seat and judged by the host as the same move; the client's play check takes every
// play the host took; and the client's hand result over the host's last record shows the
// host's outcome and scores every seat as the host settles it; every record passes the
// client's intake checks. This program alone links both sides; the host's library never links
// the game's.
#include "Game/Tests/GameTestSupport.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/TwoDeckRecords.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/SharedConfig.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/Games/TwoDeck/TwoDeckTable.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace two_deck_cross_check_tests
{
    using game::GameUtil;
    using game::twodeck::CardList;
    using game::twodeck::TwoDeckRules;
    using game::twodeck::TwoDeckTableView;
    using quorax::Array;
    using quorax::New;
    using quorax::Ref;
    namespace host = twodeckhost;
    using ClientRecord = game::twodeck::TableRecord;

    // The stake is the rate of the single level record that SetUp installs, and SameResult
    // multiplies the host's settled units by it. A seat settled at -3 units must therefore show 30
    // coins lost.
    constexpr int32_t kStake = 10;  // the level's coins a unit
    // Kept at namespace scope because CrossCheckRules::SendRecord appends here while the fixture
    // reads. Hold empties it, so after one client sender has run exactly one text is expected.
    std::vector<std::string> s_Sent;  // the client's sent records, as Base64 texts
    // ShowOutcome stores the client's outcome code here. The result helpers set it to 0 before
    // each OnHandResult, so a code left by an earlier seat cannot satisfy the comparison.
    int32_t s_Outcome = 0;

    // Stands in for the table's display so the client's result code can run in a test. The outcome
    // is captured for comparison and the other two display calls do nothing.
    class CrossCheckView : public TwoDeckTableView
    {
        QUORAX_CLASS(CrossCheckView, "", "TwoDeckCrossCheckView", TwoDeckTableView)

    public:
        CrossCheckView() {}
        // Ties the client's seat count to the host's constant, so both sides loop over and rotate
        // the same number of seats.
        int32_t SeatCount() override { return host::kSeats; }
        void ShowOutcome(int32_t code) override { s_Outcome = code; }
        void ShowHandResult() override {}
        void EndHandState() override {}
    };

    // The client's rules with their decisions and record writing left as they are. Three calls are
    // replaced, and the important one is SendRecord, which keeps the record as text where the test
    // can hand it to the host.
    class CrossCheckRules : public TwoDeckRules
    {
        QUORAX_CLASS(CrossCheckRules, "", "TwoDeckCrossCheckRules", TwoDeckRules)

    public:
        // Left empty so that mySeatValue stays as the test assigns it; Hold and the result helpers
        // move one client from seat to seat this way.
        void RefreshMySeat() override {}
        void PlayLine(StringRef) override {}
        void SendRecord() override
        {
            // The record goes through the client's own struct conversion and then Base64, which is
            // the text form the host's Judge takes. A difference in the layout of the two sides
            // would show up there.
            Ref<System::String> text = System::Convert::ToBase64String(GameUtil::StructToBytes(record));
            s_Sent.push_back(quorax_test::Utf8(text));
        }
    };
}
QUORAX_REGISTER(two_deck_cross_check_tests::CrossCheckView, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(two_deck_cross_check_tests::CrossCheckRules, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace two_deck_cross_check_tests
{
    // Turns a message body into the client's struct by the client's own path. It makes no length
    // check, so SameRecord compares the byte count with the client's layout before calling it.
    ClientRecord ClientOf(const std::string& text) { return GameUtil::BytesToStruct<ClientRecord>(GameUtil::DecodeBase64(quorax_test::Str(text.c_str()))); }

    void SameCards(const CardList& c, const std::vector<host::WireCard>& h, const std::string& where)
    {
        // The counts must agree before the loop, because it indexes the host's vector by the
        // client's count. A fatal failure here leaves only this helper; the caller carries on
        // until it asks HasFatalFailure.
        ASSERT_EQ(c.count, (int32_t)h.size()) << where;
        for (int32_t i = 0; i < c.count; ++i)
        {
            const game::twodeck::Card& card = c.cards->at(i);
            EXPECT_EQ(card.suit, h[(size_t)i].suit) << where << " card " << i;
            EXPECT_EQ(card.face, h[(size_t)i].face) << where << " card " << i;
            EXPECT_EQ(card.group, h[(size_t)i].group) << where << " card " << i;
            EXPECT_EQ(card.order, h[(size_t)i].order) << where << " card " << i;
        }
    }

    // One host message as the client reads it.
    void SameRecord(const tablehost::Outgoing& o, const std::string& where)
    {
        // Messages marked plainId are not table records, so there is nothing for the client's
        // record conversion to read in them.
        if (o.plainId)
            return;
        std::string bytes;
        host::TableRecord h;
        // The host's own reader must take the text first, since its values are the reference for
        // every comparison below.
        ASSERT_TRUE(shedhost::DecodeRecordText(o.body, &bytes) && host::ReadTable(bytes, &h)) << where;
        // The byte count must equal the client's struct size before ClientOf runs. With another
        // length, fields could be read from shifted positions and the later mismatches would hide
        // the real cause.
        ASSERT_EQ(bytes.size(), (size_t)game::records::LayoutOf<ClientRecord>::kSize) << where;
        const ClientRecord c = ClientOf(o.body);
        // The client's intake takes it (it drops a record it finds out of its bounds).
        const Ref<System::String> fault = TwoDeckRules::CheckRecord(c);
        // A null fault means the client accepts the record. The reason is converted to text only
        // when there is one, so the failure message can be built in either case.
        EXPECT_EQ(fault.Get(), nullptr) << where << ": " << (fault.Get() != nullptr ? quorax_test::Utf8(fault) : std::string());
        EXPECT_EQ(c.recordType, h.recordType) << where;
        EXPECT_EQ(c.playerCount, h.playerCount) << where;
        EXPECT_EQ(c.ruleFlag, h.ruleFlag) << where;
        EXPECT_EQ(c.ruleFlag2, h.ruleFlag2) << where;
        EXPECT_EQ(c.bid, h.bid) << where;
        EXPECT_EQ(c.trumpSuit, h.trumpSuit) << where;
        EXPECT_EQ(c.declarerSeat, h.declarerSeat) << where;
        EXPECT_EQ(c.turnSeat, h.turnSeat) << where;
        EXPECT_EQ(c.firstBidSeat, h.firstBidSeat) << where;
        EXPECT_EQ(c.leadGroup, h.leadGroup) << where;
        EXPECT_EQ(c.leadCount, h.leadCount) << where;
        EXPECT_EQ(c.attackerPoints, h.attackerPoints) << where;
        EXPECT_EQ(c.actorSeat, h.actorSeat) << where;
        EXPECT_EQ(c.trickWinnerSeat, h.trickWinnerSeat) << where;
        SameCards(c.actorCards, h.actorCards, where + " actor");
        SameCards(c.trickWinnerCards, h.trickWinnerCards, where + " trick winner");
        SameCards(c.kitty, h.kitty, where + " kitty");
        // The pattern's counts are settled first for the same reason as in SameCards: the loop
        // indexes both sides by the client's count.
        ASSERT_EQ(c.leadPattern.count, (int32_t)h.leadPattern.size()) << where;
        for (int32_t i = 0; i < c.leadPattern.count; ++i)
        {
            EXPECT_EQ(c.leadPattern.parts->at(i).runLength, h.leadPattern[(size_t)i].run) << where;
            EXPECT_EQ(c.leadPattern.parts->at(i).groupSize, h.leadPattern[(size_t)i].size) << where;
            // Of each part's card only the face is compared here, together with the run length and
            // group size; the suit, group and order are not.
            EXPECT_EQ(c.leadPattern.parts->at(i).card.face, h.leadPattern[(size_t)i].card.face) << where;
        }
        // The loop runs over the record's own seat slots, kRecordSeats, rather than the kSeats
        // players, so a slot without a player has to agree as well. Slots count from 0 and the
        // messages name seats from 1.
        for (int32_t s = 0; s < host::kRecordSeats; ++s)
        {
            EXPECT_EQ(c.bids->at(s), h.bids[s]) << where;
            EXPECT_EQ(c.bidLimits->at(s), h.bidLimits[s]) << where;
            EXPECT_EQ(c.seatValuesA->at(s), h.seatValuesA[s]) << where;
            SameCards(c.seats->at(s).hand, h.seats[s].hand, where + " hand " + std::to_string(s + 1));
            SameCards(c.seats->at(s).played, h.seats[s].played, where + " played " + std::to_string(s + 1));
            SameCards(c.seatLists->at(s), h.seatLists[s], where + " list " + std::to_string(s + 1));
        }
    }

    class TwoDeckCrossCheckTest : public game_test::GameTest
    {
    protected:
        // Builds the client side that the helpers reuse: a view, the rules bound to it, four
        // players and one level. The host's table is a plain member and needs no setup here.
        void SetUp() override
        {
            GameTest::SetUp();
            s_Sent.clear();
            s_Outcome = 0;
            view = AddScript<CrossCheckView>("Table");
            view->seatGroup = New<game::SeatViewGroup>();
            view->seatResultObjects = Array<Ref<MorvaEngine::GameObject>>::New(host::kSeats);
            // One result object for each seat, so the client's result code finds an object at
            // every index it may touch.
            for (int32_t i = 0; i < host::kSeats; ++i)
                view->seatResultObjects->at(i) = Engine().CreateGameObject("result");
            rules = New<CrossCheckRules>();
            rules->set_View(view);
            // The rules are made current only after their view is set, so code that reaches them
            // through the current instance finds them complete.
            TwoDeckRules::SetCurrent(rules);
            // The four players by their places; scores apply at the level's stake.
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            // Places count from 0 while the host's seats count from 1, so seat 3 is the player at
            // index 2 with Place 2. The result helpers use the same shift when they choose
            // myPlayer.
            for (int32_t i = 0; i < host::kSeats; ++i)
            {
                Ref<game::PlayerInfo> player = New<game::PlayerInfo>();
                player->Place = i;
                player->UserId = 100 + i;
                api->players->Add(player);
            }
            Ref<game::TableConfig> config = New<game::TableConfig>();
            // A single level is enough, and its rate is what turns the client's score units into
            // coins.
            config->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
            config->levelRecords->at(0) = New<game::LevelRecord>();
            config->levelRecords->at(0)->rate = kStake;
            api->tableConfig = config;
        }
        // RequestApi, SessionController and the current rules are reached through statics that
        // outlive a test, so each is put back before the next test builds its own.
        void TearDown() override
        {
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            api->myPlayer = nullptr;
            api->tableConfig = nullptr;
            // SameSeatedResult clears this itself on its normal way out, but a fatal assertion
            // inside it returns early. Clearing it again here keeps a room session from leaking
            // into the next test.
            game::SessionController::Instance = nullptr;
            TwoDeckRules::SetCurrent(nullptr);
            // The two references are static members and would otherwise keep their objects alive
            // past the fixture, so they are dropped before the base class tears down.
            rules = nullptr;
            view = nullptr;
            GameTest::TearDown();
        }

        // The client of the seat holds the host's last record for it.
        void Hold(int seat)
        {
            tablehost::Outbox out;
            table.Snapshot(seat, out);
            // A snapshot for one seat must be exactly one message; the check also keeps front()
            // off an empty outbox.
            ASSERT_EQ(out.size(), 1u);
            rules->record = ClientOf(out.front().body);
            rules->mySeatValue = seat;
            // Earlier sends are forgotten here, so the size check in SendAsTheClient counts only
            // the move that follows.
            s_Sent.clear();
        }
        // The cards of the seat's own hand in the client's record that the kinds name.
        CardList ClientCards(const std::vector<int32_t>& kinds)
        {
            // Walks the kinds in order and takes the first unused card that matches each. For the
            // kinds {17, 17}, two fives of suit 2, the first pass takes one five and the second
            // must find the other. A kind the hand lacks adds no card, so callers that need them
            // all compare the count.
            CardList list = CardList::Create();
            const CardList& hand = rules->record.seats->at(rules->mySeatValue - 1).hand;
            // One mark for each hand position rather than for each kind, because two decks hold
            // equal cards and a pair needs two separate positions.
            std::vector<bool> used((size_t)hand.count, false);
            for (int32_t k : kinds)
                for (int32_t i = 0; i < hand.count; ++i)
                {
                    const game::twodeck::Card& card = hand.cards->at(i);
                    if (!used[(size_t)i] && card.suit == host::SuitOf(k) && card.face == host::FaceOf(k))
                    {
                        used[(size_t)i] = true;
                        // The client's own card is copied, so its group and order come from the
                        // decoded record and are not worked out again by the test.
                        list.cards->at(list.count++) = card;
                        break;
                    }
                }
            return list;
        }
        // The client's own sender writes the move; the host must read the same move from it.
        void SendAsTheClient(int seat, const tablehost::TableMove& move, const std::string& where)
        {
            // The record is taken afresh before each send, because the client's senders write
            // their action into the record they hold.
            Hold(seat);
            switch (move.kind)
            {
                case host::kBidMove:
                    // The auction's opening pass cannot go through SendBid, so this case writes
                    // the pass into the record and sends it directly.
                    if (move.values[0] == host::kPass && rules->record.bid == 0)
                    {
                        // The client passes only once a bid stands; its record as it would be.
                        rules->record.recordType = TwoDeckRules::kBidding;
                        rules->record.bids->at(seat - 1) = host::kPass;
                        rules->SendRecord();
                    }
                    else
                        rules->SendBid(move.values[0]);
                    break;
                case host::kTrumpMove: rules->SendTrump(move.values[0]); break;
                case host::kBuryMove: rules->SendKitty(ClientCards(move.values)); break;
                case host::kPlayMove:
                {
                    const CardList chosen = ClientCards(move.values);
                    // A shorter list means the client's record of this seat lacks a card the
                    // host's bot is about to play; sending it would only blur that failure.
                    ASSERT_EQ(chosen.count, (int32_t)move.values.size()) << where;
                    // The client's play check takes what the host's bot plays.
                    EXPECT_TRUE(rules->CanPlay(seat - 1, chosen)) << where;
                    rules->SendPlay(chosen);
                    break;
                }
                // The client sends its concession through SendHighBidRequest; what counts is that
                // the host reads the result as kConcedeMove, which is checked below.
                case host::kConcedeMove: rules->SendHighBidRequest(); break;
                default: FAIL() << where << ": a move of kind " << move.kind;
            }
            ASSERT_EQ(s_Sent.size(), 1u) << where;
            // Judge reads the text against the table as it stands and does not play the move. The
            // caller applies it afterwards, so the table must not have moved on before this call.
            const tablehost::Judgement j = table.Judge(seat, host::kTableMessageCode, s_Sent.front());
            ASSERT_EQ(j.verdict, tablehost::Verdict::kMove) << where << ": " << j.reason;
            EXPECT_EQ(j.move.kind, move.kind) << where;
            // Both lists are sorted as copies because only the choice of cards has to agree, not
            // the order in which the host lists them.
            std::vector<int32_t> got = j.move.values, want = move.values;
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got, want) << where;
        }
        // The client's result over the host's last record of the hand, seen from the seat.
        void SameResult(int seat, const tablehost::Outbox& end, const std::string& where)
        {
            // Finds the table record addressed to this seat. The loop does not stop at a match, so
            // the last one wins; the pointer refers into the outbox, which must outlive this call.
            const tablehost::Outgoing* own = nullptr;
            for (const tablehost::Outgoing& o : end)
                if (o.seat == seat && !o.plainId)
                    own = &o;
            ASSERT_NE(own, nullptr) << where;
            rules->record = ClientOf(own->body);
            rules->mySeatValue = seat;
            // The client works out its result from its own player's point of view, so the player
            // must change together with mySeatValue.
            game::RequestApi::get_Instance()->myPlayer = game::RequestApi::get_Instance()->players->get_Item(seat - 1);
            s_Outcome = 0;
            Ref<game::RequestApi::PlayerList> players = game::RequestApi::get_Instance()->players;
            // The client adds to the players' running coins, and this helper runs for four seats
            // in a row without a reset. Remembering the coins first lets each call compare only
            // its own change.
            std::vector<int64_t> coins;
            for (int32_t i = 0; i < host::kSeats; ++i)
                coins.push_back(players->get_Item(i)->Coins);
            rules->OnHandResult();
            EXPECT_EQ(s_Outcome, (int32_t)table.OutcomeOf()) << where;
            // Each seat's score and the coins the client shows it win or lose: the host's settlement.
            const std::vector<int64_t> units = table.Settle();
            for (int s = 1; s <= host::kSeats; ++s)
            {
                // The client stores totals by view position, which turns with the viewer, while
                // the host settles by seat. SeatToView gives a position from 1, hence the -1 on
                // both indexes.
                EXPECT_EQ(rules->dealTotals->at(rules->SeatToView(s) - 1), units[(size_t)s - 1]) << where << " seat " << s;
                // The coins are checked as well as the score: with a stake of 10, a settlement of
                // -3 must lower the player's coins by 30.
                EXPECT_EQ(players->get_Item(s - 1)->Coins - coins[(size_t)s - 1], units[(size_t)s - 1] * kStake) << where << " seat " << s;
            }
        }

        // The same at a room's table (seated), by the room's steps when its first digit says so:
        // each position's result record holds the host's score as its contract score.
        void SameSeatedResult(int seat, const tablehost::Outbox& end, bool steps, const std::string& where)
        {
            const tablehost::Outgoing* own = nullptr;
            for (const tablehost::Outgoing& o : end)
                if (o.seat == seat && !o.plainId)
                    own = &o;
            ASSERT_NE(own, nullptr) << where;
            // A seated session makes the client score as a room does. It exists only for the
            // length of this helper, so SameResult in other tests still takes the unseated path.
            game::SessionController::Instance = New<game::SessionController>();
            game::SessionController::Instance->set_IsSeated(true);
            rules->record = ClientOf(own->body);
            rules->mySeatValue = seat;
            game::RequestApi::get_Instance()->myPlayer = game::RequestApi::get_Instance()->players->get_Item(seat - 1);
            // The first digit carries the choice of steps and must match the flag the host's table
            // was built with, or the two sides would score by different rules.
            rules->ruleDigits = {(uint8_t)(steps ? 1 : 0), 0, 0, 0};
            // Room totals add up from hand to hand. They start from zero for each viewer, so that
            // the total checked below equals this one hand's score.
            for (int32_t k = 0; k < host::kSeats; ++k)
                rules->roomTotals->at(k) = 0;
            s_Outcome = 0;
            rules->OnHandResult();
            EXPECT_EQ(s_Outcome, 0) << where;  // a room shows no outcome
            const std::vector<int64_t> units = table.Settle();
            for (int s = 1; s <= host::kSeats; ++s)
            {
                // Results are held by view position, so the seat is converted before the host's
                // units for that seat are compared.
                const int32_t k = rules->SeatToView(s) - 1;
                const Ref<game::twodeck::SeatResult> result = rules->seatResults->at(k);
                ASSERT_NE(result.Get(), nullptr) << where;
                EXPECT_EQ(result->contractScore, units[(size_t)s - 1]) << where << " seat " << s;
                EXPECT_EQ(result->total, units[(size_t)s - 1]) << where << " seat " << s;
            }
            game::SessionController::Instance = nullptr;
        }
        // A hand of bots to its end, the opening call at `openingBid`, every record read back.
        void PlayHand(uint64_t seed, int32_t openingBid, tablehost::Outbox* end)
        {
            // Failures in here are fatal only to this helper, so the caller must test
            // HasFatalFailure before it uses the outbox. The same seed gives the same deal.
            tablehost::DealRandom random(seed);
            tablehost::Outbox out;
            table.Deal(random, out);
            // The cap of 2000 moves stops a table that never finishes from hanging the test; the
            // HandOver check after the loop then reports it.
            for (int step = 0; !table.HandOver() && step < 2000; ++step)
            {
                const int seat = table.TurnSeat();
                tablehost::TableMove move = table.BotMove(seat);
                // While no bid stands the bot's call is replaced, even a pass, so the hand is
                // always played at a chosen bid. Once Bid() is nonzero the bots' own calls go
                // through.
                if (move.kind == host::kBidMove && table.Bid() == 0)
                    move.values = {openingBid};
                out.clear();
                ASSERT_TRUE(table.Apply(seat, move, out));
                for (const tablehost::Outgoing& o : out)
                    SameRecord(o, "seed " + std::to_string(seed));
            }
            ASSERT_TRUE(table.HandOver());
            // Cleared so that the result records are the only messages the caller searches.
            end->clear();
            table.EndHand({}, 10, *end);
        }

        // Each test gets a new fixture object and so a new table. A test that plays several hands
        // either returns this one to waiting or assigns a fresh one.
        host::TwoDeckTable table;
        static inline Ref<CrossCheckRules> rules;
        static inline Ref<CrossCheckView> view;
    };

    TEST_F(TwoDeckCrossCheckTest, WholeHandsReadAsTheHostWroteThemAndTheClientsRecordsAreTaken)
    {
        // Indexed by the seed modulo 4, so seeds 1 to 6 open at 80, 60, 40, 100, 80 and 60.
        constexpr int32_t kOpeningBids[] = {100, 80, 60, 40};
        for (uint64_t seed = 1; seed <= 6; ++seed)
        {
            const std::string hand = "seed " + std::to_string(seed);
            tablehost::DealRandom random(seed);
            tablehost::Outbox out;
            table.Deal(random, out);
            for (const tablehost::Outgoing& o : out)
                SameRecord(o, hand + " deal");
            for (int step = 0; !table.HandOver() && step < 2000; ++step)
            {
                const int seat = table.TurnSeat();
                tablehost::TableMove move = table.BotMove(seat);
                // The hand's opening call at bids of each multiplier (1, 2 and 4) and on either side of its marks; the bots pass under it.
                if (move.kind == host::kBidMove && table.Bid() == 0)
                    move.values = {kOpeningBids[seed % std::size(kOpeningBids)]};
                const std::string where = hand + " step " + std::to_string(step);
                // The client's version is judged before the host applies the move, because both
                // must be looking at the same position.
                SendAsTheClient(seat, move, where);
                out.clear();
                ASSERT_TRUE(table.Apply(seat, move, out)) << where;
                for (const tablehost::Outgoing& o : out)
                    SameRecord(o, where);
                // An assertion in a helper returns from that helper alone. Without this check the
                // loop would go on from a broken step and bury the first failure under later ones.
                if (HasFatalFailure())
                    return;
            }
            ASSERT_TRUE(table.HandOver()) << hand;
            out.clear();
            table.EndHand({}, 10, out);
            for (const tablehost::Outgoing& o : out)
                SameRecord(o, hand + " end");
            // The same outbox is read from all four seats, since the client turns positions and
            // outcome to its own viewpoint.
            for (int seat = 1; seat <= host::kSeats; ++seat)
                SameResult(seat, out, hand + " seen from seat " + std::to_string(seat));
            out.clear();
            // The table is reused for the next seed, so it goes back to waiting before another
            // deal.
            table.ToWaiting(out);
        }
    }

    TEST_F(TwoDeckCrossCheckTest, ARoomsHandsScoreTheSameOnBothSidesWithAndWithoutTheRoomsSteps)
    {
        // Seeds run from 1 to 4 and index this by seed - 1, so both kinds of room play the same
        // deals at 80, 65, 40 and 95.
        constexpr int32_t kOpeningBids[] = {80, 65, 40, 95};
        for (bool steps : {false, true})
            for (uint64_t seed = 1; seed <= 4; ++seed)
            {
                // A new table for each hand, because the choice of steps is fixed when the table
                // is built.
                table = host::TwoDeckTable(steps);
                tablehost::Outbox end;
                PlayHand(seed, kOpeningBids[seed - 1], &end);
                if (HasFatalFailure())
                    return;
                for (int seat = 1; seat <= host::kSeats; ++seat)
                    SameSeatedResult(seat, end, steps, std::string(steps ? "steps" : "plain") + " seed " + std::to_string(seed) + " seat " + std::to_string(seat));
            }
    }

    TEST_F(TwoDeckCrossCheckTest, TheClientsConcessionIsTheHostsAndItsResultTheHostsScore)
    {
        // An unshuffled pack that runs through all the kinds in order and starts over, so the deal
        // is the same on every run.
        std::vector<int> pack;
        for (int k = 0; k < host::kPackCards; ++k)
            pack.push_back(k % host::kKinds);
        tablehost::Outbox out;
        // Seat 3 calls first, which makes the passing order below 4, 1, 2.
        table.DealCards(pack, 3, out);
        SendAsTheClient(3, {host::kBidMove, {80}}, "the bid");
        ASSERT_TRUE(table.Apply(3, {host::kBidMove, {80}}, out));
        for (int seat : {4, 1, 2})
        {
            SendAsTheClient(seat, {host::kBidMove, {host::kPass}}, "a pass");
            ASSERT_TRUE(table.Apply(seat, {host::kBidMove, {host::kPass}}, out));
        }
        // The three passes have ended the auction with seat 3 as declarer, the one seat that may
        // concede. Its bid of 80 is high enough for the host to allow it.
        SendAsTheClient(3, {host::kConcedeMove, {}}, "the concession");
        ASSERT_TRUE(table.Apply(3, {host::kConcedeMove, {}}, out));
        out.clear();
        table.EndHand({}, 10, out);
        for (const tablehost::Outgoing& o : out)
            SameRecord(o, "the result");
        for (int seat = 1; seat <= host::kSeats; ++seat)
            SameResult(seat, out, "seen from seat " + std::to_string(seat));
        // Stated outright as well as compared, so the two sides cannot agree on a wrong score: the
        // declarer in seat 3 pays one unit to each of the other three.
        EXPECT_EQ(table.Settle(), (std::vector<int64_t>{1, 1, -3, 1}));
    }

    // Follows of every kind drawn from the hand: what the host takes the client's play check takes.
    TEST_F(TwoDeckCrossCheckTest, EveryFollowTheHostTakesTheClientsPlayCheckTakes)
    {
        // These two counts prove at the end that the random follows reached both answers and the
        // comparison was not empty.
        int compared = 0, refusedByBoth = 0;
        for (uint64_t seed = 1; seed <= 8; ++seed)
        {
            // The follows are drawn from a second generator, so the number of draws has no effect
            // on the deal.
            tablehost::DealRandom random(seed), draws(seed * 977);
            tablehost::Outbox out;
            table.Deal(random, out);
            for (int step = 0; !table.HandOver() && step < 2000; ++step)
            {
                const int seat = table.TurnSeat();
                const tablehost::TableMove move = table.BotMove(seat);
                // Looks only at a seat about to follow: something has been led and the seat has
                // not yet played to the trick. Leads of six cards or more are left out.
                if (move.kind == host::kPlayMove && table.TrickOf(seat).empty() && !table.Lead().empty() && table.Lead().size() < 6)
                {
                    // The client needs the record from before the play, with the lead on the table
                    // and the seat's hand complete.
                    Hold(seat);
                    std::vector<int> hand = table.HandOf(seat);
                    // Twelve random follows for each turn. A hand smaller than the lead is
                    // skipped, since the drawing below would run out of cards.
                    for (int t = 0; t < 12 && hand.size() >= table.Lead().size(); ++t)
                    {
                        std::vector<int> pool = hand, chosen;
                        while (chosen.size() < table.Lead().size())
                        {
                            // Drawn without replacement: each card leaves the pool once chosen, so
                            // the follow always consists of cards the hand really holds.
                            const size_t at = draws.Below((uint32_t)pool.size());
                            chosen.push_back(pool[at]);
                            pool.erase(pool.begin() + (long)at);
                        }
                        const std::vector<int32_t> values(chosen.begin(), chosen.end());
                        tablehost::TableMove play{host::kPlayMove, values};
                        tablehost::Outbox scratch;
                        // The trial goes to a copy, because an accepted play would otherwise
                        // change the table that the remaining draws and the bot's own move depend
                        // on.
                        host::TwoDeckTable copy = table;
                        const bool hostTakes = copy.Apply(seat, play, scratch);
                        const bool clientTakes = rules->CanPlay(seat - 1, ClientCards(values));
                        ++compared;
                        refusedByBoth += !hostTakes && !clientTakes ? 1 : 0;
                        // Both directions are checked. A client stricter than the host would block
                        // legal plays, and a looser one would send plays the host refuses.
                        if (hostTakes)
                            EXPECT_TRUE(clientTakes) << "seed " << seed << " step " << step;
                        else
                            EXPECT_FALSE(clientTakes) << "seed " << seed << " step " << step << " the client takes what the host refuses";
                    }
                }
                out.clear();
                ASSERT_TRUE(table.Apply(seat, move, out));
            }
        }
        // With no refusal shared by both sides, the draws would never have tested the follow rule.
        EXPECT_GT(refusedByBoth, 0);
        // At least one compared follow must also have been something other than a shared refusal,
        // so legal follows were tried too.
        EXPECT_GT(compared, refusedByBoth);
    }

    // A follow that skips the led suit is refused by both sides.
    TEST_F(TwoDeckCrossCheckTest, AFollowThatSkipsTheLedSuitIsRefusedByBothSides)
    {
        tablehost::Outbox out;
        auto C = [](int suit, int face) { return (suit - 1) * 13 + face - 1; };
        // Seat 1 declares and leads with suit 1 as trumps at a bid of 80. Seat 2 holds one card of
        // the led suit and one of suit 3, so exactly one of its two cards is a legal follow.
        table.StartPlay({{C(2, 5), C(2, 9)}, {C(2, 3), C(3, 4)}, {C(3, 6), C(3, 7)}, {C(4, 3), C(4, 4)}}, {}, 1, 1, 80, 0, out);
        ASSERT_TRUE(table.Apply(1, {host::kPlayMove, {C(2, 5)}}, out));
        Hold(2);
        const CardList skip = ClientCards({C(3, 4)});
        // CanPlay counts seats from 0, so seat 2 is passed as 1.
        EXPECT_FALSE(rules->CanPlay(1, skip));
        // Sent although the client's check has just refused it, so that the host's own judgement
        // is tested too.
        rules->SendPlay(skip);
        ASSERT_EQ(s_Sent.size(), 1u);
        EXPECT_EQ(table.Judge(2, host::kTableMessageCode, s_Sent.front()).verdict, tablehost::Verdict::kRefused);
        // The same check takes the led suit, which shows the refusal above came from the choice of
        // card and not from the setup.
        EXPECT_TRUE(rules->CanPlay(1, ClientCards({C(2, 3)})));
    }
}
