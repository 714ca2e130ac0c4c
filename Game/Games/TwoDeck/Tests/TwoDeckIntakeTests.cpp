// The 108-card rules' record intake: checked decoding (bad texts and values dropped, the
// previous record kept), dispatch by record type with a failing handler, the view's record
// hook, the turn and points bookkeeping, trick points, the seat-to-view table and the card
// image index.
#include "Game/Tests/GameTestSupport.h"

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/SocketClient.h"
#include "Platform/ClassLibrary/Convert.h"

namespace two_deck_intake_tests
{
    using namespace game_test;
    using game::twodeck::BySeat;
    using game::twodeck::Card;
    using game::twodeck::CardList;
    using game::twodeck::TableRecord;
    using game::twodeck::TwoDeckRules;
    using game::twodeck::TwoDeckTableView;

    std::vector<std::string> s_IntakeCalls;

    class RecordingTwoDeckRules : public TwoDeckRules
    {
        QUORAX_CLASS(RecordingTwoDeckRules, "", "IntakeTestRules", TwoDeckRules)

    public:
        void SyncSeat() override { Called("sync"); }
        void OnDeal() override { Called("deal"); }
        void OnBidding() override { Called("bidding"); }
        void OnTrumpChoice() override { Called("trump"); }
        void OnBurial() override { Called("burial"); }
        void ApplyPlay() override { Called("play"); }
        void OnDealReveal() override { Called("reveal"); }
        void OnHandResult() override { Called("result"); }
        void ShowTrickMarkers(int32_t position, bool) override { Called("markers " + std::to_string(position)); }
        void RefreshMySeat() override { Called("seat refresh"); }
        void ResetTableUi() override { Called("ui reset"); }
        void AfterSeatSync() override { Called("after sync"); }
        void Called(const std::string& what)
        {
            s_IntakeCalls.push_back(what);
            if (what == failing)
                quorax::ThrowInvalidOperation("handler broke");
        }
        std::string failing;

    protected:
        void Finalize() override
        {
            game_test::EndMembers(failing);
            TwoDeckRules::Finalize();
        }
    };

    class RecordingTwoDeckView : public TwoDeckTableView
    {
        QUORAX_CLASS(RecordingTwoDeckView, "", "IntakeTestView", TwoDeckTableView)

    public:
        RecordingTwoDeckView() {}
        void OnRecordReceived() override { s_IntakeCalls.push_back("hook"); }
        void OnHandEnd() override { s_IntakeCalls.push_back("hand end"); }
        void PlaceSeatCards(int32_t row) override { s_IntakeCalls.push_back("place " + std::to_string(row)); }
        int32_t SeatCount() override { return 4; }
    };
}
QUORAX_REGISTER(two_deck_intake_tests::RecordingTwoDeckRules, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(two_deck_intake_tests::RecordingTwoDeckView, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace two_deck_intake_tests
{
    using Strings = std::vector<std::string>;
    std::vector<std::pair<int32_t, std::string>> s_IntakeLines;

    // A record with every list present (decoded from zeros).
    TableRecord EmptyRecord()
    {
        return game::GameUtil::BytesToStruct<TableRecord>(Array<uint8_t>::New(game::records::LayoutOf<TableRecord>::kSize));
    }

    Ref<System::String> TextOf(const TableRecord& record) { return System::Convert::ToBase64String(game::GameUtil::StructToBytes(record)); }

    void AddCard(CardList& list, int32_t suit, int32_t face)
    {
        list.cards->at(list.count++) = Card{ (uint8_t)suit, (uint8_t)face, (uint8_t)suit, (int8_t)face };
    }

    class TwoDeckIntakeTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            s_IntakeCalls.clear();
            s_IntakeLines.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { s_IntakeLines.push_back({ level, Utf8(text) }); });
            rules = New<RecordingTwoDeckRules>();
            rules->mySeatValue = 1;
            view = AddScript<RecordingTwoDeckView>("Table");
            rules->set_View(view);
            // Four players; the user sits at place 0 (seat 1).
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            for (int32_t place = 0; place < 4; ++place)
            {
                Ref<game::PlayerInfo> player = New<game::PlayerInfo>();
                player->Place = place;
                api->players->Add(player);
            }
            api->myPlayer = api->players->get_Item(0);
        }
        void TearDown() override
        {
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            api->myPlayer = nullptr;
            game::LevelLog::sink = nullptr;
            rules = nullptr;
            view = nullptr;
            GameTest::TearDown();
        }
        void Receive(const TableRecord& record) { rules->OnTableData(TextOf(record)); }
        bool Logged(const std::string& part) const
        {
            for (const auto& [level, text] : s_IntakeLines)
                if (level == 2 && text.find(part) != std::string::npos)
                    return true;
            return false;
        }

        // Static storage is a root: the collector never scans a fixture's own members.
        static inline Ref<RecordingTwoDeckRules> rules;
        static inline Ref<RecordingTwoDeckView> view;
    };

    TEST_F(TwoDeckIntakeTest, EachRecordTypeReachesItsHandlerThenTheHook)
    {
        const std::vector<std::pair<int32_t, Strings>> cases = {
            { 0, { "sync", "hook" } },    { 1, { "deal", "hook" } },     { 2, { "bidding", "hook" } },
            { 3, { "trump", "hook" } },   { 4, { "burial", "hook" } },   { 5, { "play", "hook" } },
            { 6, { "hand end", "hook" } }, { 8, { "hook" } },            { 9, { "hook" } },
            { 10, { "result", "hook" } },
            { 7, { "markers 0", "place 1", "markers 1", "place 2", "markers 2", "place 3", "markers 3", "place 4", "reveal", "hook" } },
        };
        for (const auto& [type, calls] : cases)
        {
            s_IntakeCalls.clear();
            TableRecord record = EmptyRecord();
            record.recordType = (uint8_t)type;
            record.recordValue = 1000 + type;
            Receive(record);
            EXPECT_EQ(calls, s_IntakeCalls) << "type " << type;
            EXPECT_EQ(1000 + type, rules->record.recordValue) << "type " << type;
        }
        EXPECT_EQ((int32_t)cases.size(), rules->receivedCount);
        EXPECT_TRUE(rules->endFlag);  // type 7 came last
        TableRecord deal = EmptyRecord();
        deal.recordType = TwoDeckRules::kDeal;
        Receive(deal);
        EXPECT_FALSE(rules->endFlag);
    }

    // Every deal starts from a fresh deal state, not only the table's first: what the last
    // hand left (bids shown, tricks, the kitty, the history page) is gone when the next deal's
    // record arrives, and that record is the one kept.
    // A deal sent with the seat list arrives while the scene loads: the router queues it, the
    // rules take the queue as the table is bound and hand it to the intake once the view
    // starts the table; a later replay (the player list's) finds nothing to take again.
    TEST_F(TwoDeckIntakeTest, ADealQueuedBeforeTheSceneReachesTheIntakeOnceTheTableStarts)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        TableRecord deal = EmptyRecord();
        deal.recordType = TwoDeckRules::kDeal;
        deal.recordValue = 77;
        api->pendingMessages->Clear();
        api->pendingMessages->Add(New<game::ReceivedMessage>(nullptr, TextOf(deal)));
        rules->BindTable(rules);
        api->pendingMessages->Clear();
        EXPECT_TRUE(s_IntakeCalls.empty()) << "nothing is handled before the table starts";

        rules->StartTable();
        EXPECT_EQ((Strings{ "deal", "hook" }), s_IntakeCalls);
        EXPECT_EQ(77, rules->record.recordValue);
        EXPECT_EQ(1, rules->receivedCount);

        s_IntakeCalls.clear();
        api->myPlayer->State = 4;  // playing: the player list's step replays the queue
        rules->ReplayQueuedIfPlaying();
        EXPECT_TRUE(s_IntakeCalls.empty());
        EXPECT_EQ(1, rules->receivedCount);
        game::RequestApi::get_Instance()->set_CurrentTable(nullptr);
    }

    TEST_F(TwoDeckIntakeTest, EveryDealStartsFromAFreshDealState)
    {
        for (int32_t hand = 0; hand < 2; ++hand)
        {
            SCOPED_TRACE(hand);
            rules->shownBids->at(1) = 85;
            rules->kittyFlag = true;
            rules->trickIndex = 7;
            rules->historyPage = 2;
            rules->handState = 3;
            rules->trickHistory->at(0)->at(0) = New<game::twodeck::CardPile>();
            rules->trickHistory->at(0)->at(0)->count = 4;
            TableRecord deal = EmptyRecord();
            deal.recordType = TwoDeckRules::kDeal;
            deal.recordValue = 40 + hand;
            Receive(deal);
            EXPECT_EQ(rules->shownBids->at(1), 0);
            EXPECT_FALSE(rules->kittyFlag);
            EXPECT_EQ(rules->trickIndex, 0);
            EXPECT_EQ(rules->historyPage, -1);
            EXPECT_EQ(rules->trickHistory->at(0)->at(0)->count, 0);
            EXPECT_EQ(rules->record.recordValue, 40 + hand) << "the deal's own record";
        }
        // Other records keep the hand's state.
        rules->trickIndex = 5;
        TableRecord play = EmptyRecord();
        play.recordType = TwoDeckRules::kPlay;
        Receive(play);
        EXPECT_EQ(rules->trickIndex, 5);
    }

    TEST_F(TwoDeckIntakeTest, AFailingHandlerIsLoggedWithTheRecordTypeAndTheRecordStays)
    {
        rules->failing = "burial";
        TableRecord record = EmptyRecord();
        record.recordType = TwoDeckRules::kBurial;
        record.bid = 120;
        Receive(record);
        EXPECT_TRUE(Logged("record type 4 failed: handler broke"));
        EXPECT_EQ(120, rules->record.bid);
        EXPECT_EQ((Strings{ "burial", "hook" }), s_IntakeCalls);
    }

    TEST_F(TwoDeckIntakeTest, BadTextsAndValuesAreDroppedAndThePreviousRecordKept)
    {
        TableRecord good = EmptyRecord();
        good.recordType = 8;
        good.bid = 90;
        Receive(good);

        TableRecord longHand = EmptyRecord();
        longHand.recordType = TwoDeckRules::kDeal;
        BySeat(longHand.seats, 2).hand.count = 109;
        TableRecord badTurn = EmptyRecord();
        badTurn.recordType = TwoDeckRules::kDeal;
        badTurn.turnSeat = 5;
        TableRecord badPattern = EmptyRecord();
        badPattern.leadPattern.count = 201;
        TableRecord fivePlayers = EmptyRecord();
        fivePlayers.playerCount = 5;
        Ref<Array<uint8_t>> shortBytes = Array<uint8_t>::New(game::records::LayoutOf<TableRecord>::kSize - 1);

        const std::vector<std::pair<Ref<System::String>, std::string>> cases = {
            { QUORAX_STR("not*base64"), "not Base64" },
            { Ref<System::String>(), "not Base64" },
            { System::Convert::ToBase64String(shortBytes), "length 8295" },
            { TextOf(longHand), "card count 109" },
            { TextOf(badTurn), "seat 5" },
            { TextOf(badPattern), "pattern count 201" },
            { TextOf(fivePlayers), "player count 5" },
        };
        for (const auto& [text, logged] : cases)
        {
            s_IntakeCalls.clear();
            s_IntakeLines.clear();
            rules->OnTableData(text);
            EXPECT_TRUE(Logged(logged)) << logged;
            EXPECT_TRUE(s_IntakeCalls.empty()) << logged;
            EXPECT_EQ(90, rules->record.bid) << logged;
        }
        EXPECT_EQ(1 + (int32_t)cases.size(), rules->receivedCount);
    }

    TEST_F(TwoDeckIntakeTest, TrickPointsCountFivesTensAndKingsUnlessTheDeclarerTookTheTrick)
    {
        rules->record = EmptyRecord();
        AddCard(BySeat(rules->record.seats, 1).played, 1, 5);
        AddCard(BySeat(rules->record.seats, 2).played, 2, 10);
        AddCard(BySeat(rules->record.seats, 3).played, 3, 13);
        AddCard(BySeat(rules->record.seats, 4).played, 4, 12);
        rules->record.declarerSeat = 2;
        rules->record.trickWinnerSeat = 3;
        EXPECT_EQ(25, rules->TrickPoints());
        rules->record.trickWinnerSeat = 2;
        EXPECT_EQ(0, rules->TrickPoints());
    }

    TEST_F(TwoDeckIntakeTest, PlaysCountThePointsGainedLeavingTheLastTricksOwnOut)
    {
        TableRecord play = EmptyRecord();
        play.recordType = TwoDeckRules::kPlay;
        play.turnSeat = 2;
        play.declarerSeat = 1;
        play.trickWinnerSeat = 3;
        AddCard(BySeat(play.seats, 1).hand, 1, 3);
        play.attackerPoints = 20;
        Receive(play);
        EXPECT_EQ(20, rules->pointsGained);
        EXPECT_EQ(20, rules->lastAttackerPoints);
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        for (int32_t place = 0; place < 4; ++place)
            EXPECT_EQ(place == 1 ? 19 : -1, api->players->get_Item(place)->Countdown) << place;

        // The last trick: seat 1's hand is empty; its 15 points are left out.
        play = EmptyRecord();
        play.recordType = TwoDeckRules::kPlay;
        play.declarerSeat = 1;
        play.trickWinnerSeat = 3;
        AddCard(BySeat(play.seats, 2).played, 2, 5);
        AddCard(BySeat(play.seats, 3).played, 3, 10);
        play.attackerPoints = 55;
        Receive(play);
        EXPECT_EQ(55 - 15 - 20, rules->pointsGained);
        EXPECT_EQ(55, rules->lastAttackerPoints);

        // No points yet: nothing changes.
        play.attackerPoints = 0;
        Receive(play);
        EXPECT_EQ(20, rules->pointsGained);
        EXPECT_EQ(1, rules->savedBaseValue);
    }

    TEST_F(TwoDeckIntakeTest, SeatsMapToViewPositions)
    {
        // Rows: own seat; columns: seats 0..5.
        struct Case
        {
            int32_t players, own;
            std::vector<int32_t> views;
        };
        const std::vector<Case> cases = {
            { 4, 1, { 0, 1, 2, 3, 4, 5 } }, { 4, 2, { 0, 4, 1, 2, 3, 0 } }, { 4, 3, { 0, 3, 4, 1, 2, 0 } },
            { 4, 4, { 0, 2, 3, 4, 1, 0 } }, { 3, 1, { 4, 1, 2, 4, 4, 4 } }, { 3, 2, { 0, 4, 1, 2, 0, 0 } },
            { 3, 3, { 0, 2, 4, 1, 0, 0 } }, { 3, 4, { 0, 0, 0, 0, 0, 0 } }, { 2, 1, { 0, 0, 0, 0, 0, 0 } },
        };
        for (const Case& c : cases)
        {
            rules->playerCount = c.players;
            rules->mySeatValue = c.own;
            for (int32_t seat = 0; seat < (int32_t)c.views.size(); ++seat)
                EXPECT_EQ(c.views[seat], rules->SeatToView(seat)) << c.players << " players, own seat " << c.own << ", seat " << seat;
        }
    }

    TEST_F(TwoDeckIntakeTest, TheRulesFindTheirViewAgainAfterItIsDestroyed)
    {
        EXPECT_EQ(view.Get(), rules->get_View108().Get());
        Ref<RecordingTwoDeckView> second = AddScript<RecordingTwoDeckView>("Table2");
        rules->set_View(second);
        EXPECT_EQ(view.Get(), rules->get_View108().Get());  // still cached
        Engine().Destroy(view);
        EXPECT_EQ(second.Get(), rules->get_View108().Get());
        rules->set_View(New<TwoDeckRules>());
        Engine().Destroy(second);
        EXPECT_EQ(nullptr, rules->get_View108().Get());
    }

    TEST_F(TwoDeckIntakeTest, CurrentIsNullWhileAnotherGamesRulesAreCurrent)
    {
        game::GameBase::current = New<game::TableRulesBase>();
        EXPECT_EQ(nullptr, TwoDeckRules::get_Current().Get());
        game::GameBase::current = rules;
        EXPECT_EQ(rules.Get(), TwoDeckRules::get_Current().Get());
        game::GameBase::current = nullptr;
    }

    TEST_F(TwoDeckIntakeTest, ResetAllRefreshesTheSeatResetsTheUiThenRunsTheAfterSyncStep)
    {
        rules->ResetAll();
        EXPECT_EQ((Strings{ "seat refresh", "ui reset", "after sync" }), s_IntakeCalls);
    }

    std::string ReadGolden(const std::string& file)
    {
        std::ifstream in(std::string(MORVA_RECORD_VECTORS) + "/" + file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    Ref<System::String> GoldenText(const std::string& name) { return Ref<System::String>(QuoraxStringNew(ReadGolden(name + ".b64").c_str())); }

    TEST_F(TwoDeckIntakeTest, TheGoldenHandsArriveFieldByField)
    {
        rules->OnTableData(GoldenText("TwoDeckDeal"));
        EXPECT_EQ((Strings{ "deal", "hook" }), s_IntakeCalls);
        EXPECT_EQ(4, rules->record.playerCount);
        EXPECT_EQ(25, BySeat(rules->record.seats, 4).hand.count);
        EXPECT_EQ(8, rules->record.kitty.count);
        EXPECT_EQ(93, rules->record.kitty.cards->at(1).face);
        EXPECT_EQ(85, BySeat(rules->record.bidLimits, 4));

        rules->OnTableData(GoldenText("TwoDeckBid"));
        EXPECT_EQ(60, rules->record.bid);
        EXPECT_EQ(255, BySeat(rules->record.bids, 2));
        EXPECT_EQ(3, rules->record.turnSeat);

        rules->OnTableData(GoldenText("TwoDeckLead"));
        const game::twodeck::PatternList& lead = rules->record.leadPattern;
        ASSERT_EQ(3, lead.count);
        EXPECT_EQ(2, lead.parts->at(0).runLength);
        EXPECT_EQ(2, lead.parts->at(0).groupSize);
        EXPECT_EQ(6, lead.parts->at(1).card.face);
        EXPECT_EQ(1, lead.parts->at(2).groupSize);
        EXPECT_EQ(7, rules->record.leadCount);
        EXPECT_EQ(4, rules->record.leadGroup);
        EXPECT_EQ(7, BySeat(rules->record.seats, 2).played.count);
        EXPECT_EQ(25, rules->pointsGained);

        rules->OnTableData(GoldenText("TwoDeckHandResult"));
        EXPECT_EQ(10, rules->record.recordType);
        EXPECT_EQ(85, rules->record.attackerPoints);
        EXPECT_EQ(3, BySeat(rules->record.seatValuesC, 4));
        EXPECT_EQ(0, rules->TrickPoints());  // no cards in the trick
    }

    TEST_F(TwoDeckIntakeTest, TheGoldenTextsAreTheirRecordsAndGoBackByteForByte)
    {
        for (const char* name : { "TwoDeckDeal", "TwoDeckBid", "TwoDeckLead", "TwoDeckHandResult", "TwoDeckTableRecord" })
        {
            const std::string bin = ReadGolden(std::string(name) + ".bin");
            Ref<Array<uint8_t>> bytes = System::Convert::FromBase64String(GoldenText(name));
            ASSERT_EQ(bin, std::string(bytes->data(), bytes->data() + bytes->get_Length())) << name;
            const TableRecord record = game::GameUtil::BytesToStruct<TableRecord>(bytes);
            Ref<Array<uint8_t>> back = game::GameUtil::StructToBytes(record);
            EXPECT_EQ(bin, std::string(back->data(), back->data() + back->get_Length())) << name;
        }
        // The marked record's counts are markers: it is refused, and nothing is dispatched.
        rules->OnTableData(GoldenText("TwoDeckTableRecord"));
        EXPECT_TRUE(Logged("card count"));
        EXPECT_TRUE(s_IntakeCalls.empty());
    }

    TEST(TwoDeckCardImageTest, IndexByCard)
    {
        const std::vector<std::pair<Card, int32_t>> cases = {
            { Card{ 1, 14, 1, 14 }, 0 }, { Card{ 1, 1, 1, 14 }, 0 }, { Card{ 4, 13, 4, 13 }, 51 }, { Card{ 2, 2, 6, 15 }, 14 },
            { Card{ 5, 92, 6, 19 }, 52 }, { Card{ 5, 93, 6, 20 }, 53 }, { Card{ 0, 0, 0, 0 }, 54 }, { Card{ 6, 5, 6, 5 }, 54 },
            { Card{ 3, 0, 3, 0 }, 54 },
        };
        for (const auto& [card, index] : cases)
            EXPECT_EQ(index, TwoDeckTableView::CardImageIndex(card)) << (int)card.suit << "," << (int)card.face;
    }
}
