// The router's table traffic: table messages before and at the table, coded texts rebuilt
// by kind, and the removal of a table player's record.
#include "Game/Session/Tests/Support/RoomFixture.h"

#include "Game/Session/GameBase.h"
#include "Game/Common/Services/AppTexts.h"
#include "Game/Games/Common/Mahjong/MahjongGame.h"
#include "Game/Requests/RouterGameBase.h"
#include "Game/Requests/TableViewBase.h"
#include "Game/Games/Common/Mahjong/TileGameBase.h"
#include "Game/Lobby/LobbyMessages.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/SocketClient.h"
#include "Platform/ClassLibrary/Action.h"

namespace table_routing_tests
{

namespace
{
    using namespace room_test;
    using game::LobbyMessages;
    using game::MessageRouter;

    // A table view that keeps what the router hands it.
    class RecordingTableView : public game::TableViewBase
    {
        QUORAX_CLASS(RecordingTableView, "", "RecordingTableView", game::TableViewBase)

    public:
        RecordingTableView() {}
        // Each destination writes its own tag in front of the text, so an expected string such as
        // "table:body" checks both the route taken and the text handed over.
        void OnTableMessage(StringRef text) override { Received().push_back("table:" + Utf8(text)); }
        void OnCodedText(StringRef text, int32_t kind) override
        {
            Received().push_back("coded:" + std::to_string(kind) + ":" + Utf8(text));
        }
        // One list is shared by this view, the card game and the tile handlers, so comparing it
        // with a single expected entry also shows that no other destination got the message. Being
        // static it outlives a test, so SetUp clears it, and tests that loop over cases clear it
        // again for each case.
        static std::vector<std::string>& Received()
        {
            static std::vector<std::string> received;
            return received;
        }
    };

    // A card-table game object that keeps the texts it is handed.
    class RecordingCardGame : public game::CardTableGameBase
    {
        QUORAX_CLASS(RecordingCardGame, "", "RecordingCardGame", game::CardTableGameBase)

    public:
        RecordingCardGame() {}
        // Writes into the view's list, not one of its own, so the order of deliveries can be
        // checked across both kinds of receiver.
        void OnTableData(StringRef text) override { RecordingTableView::Received().push_back("game:" + Utf8(text)); }
    };

    // The revealed-hands table's data handler: what it is handed, as text, and the offset.
    Ref<game::TileGameBase::DataHandler> RevealHandler()
    {
        // Turns the bytes back into text and appends the offset after "@": the four bytes of
        // "body" at offset 0 are recorded as "reveal:body@0". A text that was not decoded first
        // would show up here still in Base64.
        return game::TileGameBase::DataHandler::Create([](Ref<Array<uint8_t>> bytes, int32_t offset) {
            RecordingTableView::Received().push_back("reveal:" + std::string(bytes->begin(), bytes->end()) + "@" + std::to_string(offset));
        });
    }

    // Sets up the request singleton for the routing tests. The api object, the current game and
    // the received list are shared state, so whatever a test changes on them has to be put back in
    // SetUp or TearDown.
    class TableRoutingTest : public RoomTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up runs first because the lines below already write through the
            // singleton's myPlayer and pendingMessages, which must exist by then.
            RoomTest::SetUp();
            RecordingTableView::Received().clear();
            api = game::RequestApi::get_Instance();
            // A new configuration for each test, so a tableSwitch value set by one test does not
            // reach the next.
            api->tableConfig = New<game::TableConfig>();
            api->pendingMessages->Clear();
            // The id that the queueing test expects to find again in queuedPlayerId.
            api->myPlayer->PlayerId = 31;
        }
        void TearDown() override
        {
            // The current game and the registration count are static and would otherwise carry a
            // test's game into the next test. They are reset before the base tear-down, while api
            // is still in use.
            game::GameBase::current = nullptr;
            game::GameBase::registrationCount = 0;
            api->set_CurrentTable(nullptr);
            api->pendingMessages->Clear();
            api->tableConfig = nullptr;
            RoomTest::TearDown();
        }
        // Creates a new view on each call and replaces the one before; what was received stays,
        // because the list is static and not part of the view.
        void UseRecordingView() { api->tableView = AddScript<RecordingTableView>("RecordingTable"); }
        // Joins the JSON by hand without escaping, so value and text must not contain quotes or
        // backslashes. Coded(7, "V", "x") gives {"Kind":7,"Value":"V","Text":"x"}.
        static std::string Coded(int32_t kind, const char* value, const char* text)
        {
            return "{\"Kind\":" + std::to_string(kind) + ",\"Value\":\"" + value + "\",\"Text\":\"" + text + "\"}";
        }
        Ref<game::RequestApi> api;
    };

    TEST_F(TableRoutingTest, TheDispatchHandsCodes5004And5030ToTheTableView)
    {
        UseRecordingView();
        api->myPlayer->State = 4;
        // Message ids are the game number times 10000 plus the code, so both messages are
        // addressed to this game and differ in the last four digits.
        MessageRouter::OnMessage(New<game::MsgHead>(kGame * 10000 + 5004), Str("body"));
        MessageRouter::OnMessage(New<game::MsgHead>(kGame * 10000 + 5030), Str(Coded(7, "V", "x").c_str()));
        // The coded message arrives with empty text because kind 7 passes on neither the value "V"
        // nor the text "x".
        EXPECT_EQ(RecordingTableView::Received(), (std::vector<std::string>{ "table:body", "coded:7:" }));
        EXPECT_FALSE(MessageRouter::get_DispatchFlag());
    }

    TEST_F(TableRoutingTest, ATableMessageWithoutViewIsQueuedAndTheLoggedCountPrecedesTheAppend)
    {
        api->tableView = nullptr;
        api->myPlayer->State = 4;
        LobbyMessages::OnTableMessage(Str("first"));
        LobbyMessages::OnTableMessage(Str("second"));
        ASSERT_EQ(api->pendingMessages->get_Count(), 2);
        EXPECT_EQ(Utf8(api->pendingMessages->get_Item(1)->Body), "second");
        // The handler was called directly with a text alone, yet the queued entry carries a header
        // with the id a dispatched 5004 message would have.
        EXPECT_EQ(api->pendingMessages->get_Item(0)->Header->MsgId, kGame * 10000 + 5004);
        EXPECT_EQ(api->queuedPlayerId, 31);
        const std::string queued = game::app_texts::kTableQueued;
        // The first message logs 0 and the second logs 1, since the count is read before the
        // append. A logged 2 would mean it was read after the second append.
        EXPECT_TRUE(Logged(0, queued + "0"));
        EXPECT_TRUE(Logged(0, queued + "1"));
        EXPECT_FALSE(Logged(0, queued + "2"));
    }

    TEST_F(TableRoutingTest, ATableMessageGoesToTheViewElseToTheBoundCardGameOrTheReadyTileGameElseToTheQueue)
    {
        enum class Game
        {
            None,
            Bound,      // current and bound as the table
            Unbound,    // current, not yet bound
            OtherKind,  // a current game that is no card-table game
            TileReady,  // a 136-tile variant's game whose table installed its record handler
            TileEarly,  // that game before its table started
            RevealReady,  // the revealed-hands table's tile game, bound, its data handler set
            RevealEarly,  // that game before its table started
        };
        struct Case
        {
            const char* name;
            bool view;
            Game game;
            const char* received;  // nullptr: queued
        };
        // Read as an order of precedence: a view wins over whichever game is current. Without a
        // view the message needs a game that can take it, and otherwise it waits in the queue.
        const Case cases[] = {
            { "view and bound game", true, Game::Bound, "table:Ym9keQ==" },
            { "view only", true, Game::None, "table:Ym9keQ==" },
            { "bound card game only", false, Game::Bound, "game:Ym9keQ==" },
            { "card game not bound yet", false, Game::Unbound, nullptr },
            { "another kind of game", false, Game::OtherKind, nullptr },
            { "neither", false, Game::None, nullptr },
            { "view and tile game", true, Game::TileReady, "table:Ym9keQ==" },
            { "tile game with its handler", false, Game::TileReady, "tile:body" },
            { "tile game before its table", false, Game::TileEarly, nullptr },
            { "revealing table's game bound with its handler", false, Game::RevealReady, "reveal:body@0" },
            { "revealing table's game before its table", false, Game::RevealEarly, nullptr },
        };
        // Table texts are Base64 here: the tile game decodes them before its handler.
        for (const Case& c : cases)
        {
            // The cases share one api object, so the list, queue, state and view are reset each
            // time; a message left queued by one case would break the count in the next.
            RecordingTableView::Received().clear();
            api->pendingMessages->Clear();
            api->myPlayer->State = 4;
            api->tableView = nullptr;
            if (c.view)
                UseRecordingView();
            Ref<game::GameBase> current;
            if (c.game == Game::OtherKind)
                current = New<game::GameBase>();
            else if (c.game == Game::TileReady || c.game == Game::TileEarly)
            {
                Ref<game::MahjongGame> tile = New<game::MahjongGame>();
                // The handler alone separates the two tile cases: with it the message is
                // delivered, without it the message is queued.
                if (c.game == Game::TileReady)
                    tile->rawDataHandler = System::Action<Ref<Array<uint8_t>>>::Create([](Ref<Array<uint8_t>> bytes) {
                        RecordingTableView::Received().push_back("tile:" + std::string(bytes->begin(), bytes->end()));
                    });
                current = tile;
            }
            else if (c.game == Game::RevealReady || c.game == Game::RevealEarly)
            {
                Ref<game::TileGameVariant> reveal = New<game::TileGameVariant>();
                if (c.game == Game::RevealReady)
                    reveal->onTableData = RevealHandler();
                current = reveal;
            }
            else if (c.game != Game::None)
                current = New<RecordingCardGame>();
            game::GameBase::current = current;
            // TileReady is left unbound on purpose: its handler is enough for delivery. The
            // unbound card game is queued although it is current, and OtherKind is queued although
            // it is bound.
            api->set_CurrentTable(c.game == Game::Bound || c.game == Game::OtherKind || c.game == Game::RevealReady ? current
                                                                                                                   : Ref<game::GameBase>());
            // "Ym9keQ==" is Base64 for "body". The view and the card game receive it as sent,
            // while the tile games receive the decoded bytes, hence "tile:body" beside
            // "game:Ym9keQ==".
            LobbyMessages::OnTableMessage(Str("Ym9keQ=="));
            if (c.received != nullptr)
            {
                EXPECT_EQ(RecordingTableView::Received(), std::vector<std::string>{ c.received }) << c.name;
                EXPECT_EQ(api->pendingMessages->get_Count(), 0) << c.name;
            }
            else
            {
                EXPECT_TRUE(RecordingTableView::Received().empty()) << c.name;
                // An ASSERT, because the next line reads item 0. A failure here ends the whole
                // test, so the remaining cases do not run.
                ASSERT_EQ(api->pendingMessages->get_Count(), 1) << c.name;
                EXPECT_EQ(Utf8(api->pendingMessages->get_Item(0)->Body), "Ym9keQ==") << c.name;
            }
        }
    }

    TEST_F(TableRoutingTest, TheMessagesQueuedBeforeTheCardGameIsBoundReachItInOrderBeforeTheLiveOnes)
    {
        api->tableView = nullptr;
        api->myPlayer->State = 4;
        Ref<RecordingCardGame> cardGame = New<RecordingCardGame>();
        game::GameBase::SetCurrent(cardGame);
        // The game is current but not bound yet, so this text goes to the queue.
        LobbyMessages::OnTableMessage(Str("early"));
        // Binding itself hands over the queue: there is no separate replay call here, unlike the
        // revealed-hands game in the next test.
        cardGame->BindTable();
        LobbyMessages::OnTableMessage(Str("live"));
        EXPECT_EQ(RecordingTableView::Received(), (std::vector<std::string>{ "game:early", "game:live" }));
        EXPECT_EQ(api->pendingMessages->get_Count(), 0);
    }

    // The revealed-hands table's tile game: the texts that came before its table bound it wait
    // (nothing handed them over, so the configuration and deal were lost and every later text
    // queued for ever), then reach its data handler decoded, in order, before the live ones.
    TEST_F(TableRoutingTest, TheTextsQueuedBeforeTheRevealingTablesGameIsBoundReachItInOrder)
    {
        api->tableView = nullptr;
        api->myPlayer->State = 4;
        Ref<game::TileGameVariant> reveal = New<game::TileGameVariant>();
        game::TileGameBase::Register(reveal);
        LobbyMessages::OnTableMessage(Str("ZWFybHk="));  // "early"
        EXPECT_EQ(api->pendingMessages->get_Count(), 1);
        // The handler is set before the replay, because it is what receives the queued texts. Here
        // binding and ReplayQueued are two steps, and the live message comes after both so that it
        // cannot overtake "early".
        reveal->onTableData = RevealHandler();
        reveal->BindTable(reveal);
        reveal->ReplayQueued();
        LobbyMessages::OnTableMessage(Str("bGl2ZQ=="));  // "live"
        EXPECT_EQ(RecordingTableView::Received(), (std::vector<std::string>{ "reveal:early@0", "reveal:live@0" }));
        EXPECT_EQ(api->pendingMessages->get_Count(), 0);
        game::GameBase::current = nullptr;
    }

    TEST_F(TableRoutingTest, BeforeTheTableStateTheSwitchDropsEntersOrLeavesTheState)
    {
        struct Case
        {
            int32_t tableSwitch;
            int32_t stateAfter;
            bool delivered;
        };
        // Starting from state 2, switch 0 drops the message and keeps the state, 1 moves the
        // player to state 4 and delivers, and 5 delivers but leaves the state at 2.
        const Case cases[] = { { 0, 2, false }, { 1, 4, true }, { 5, 2, true } };
        for (const Case& c : cases)
        {
            UseRecordingView();
            RecordingTableView::Received().clear();
            // The first case logs the switched-off line and the later ones expect it to be absent,
            // so the log must be emptied for each case.
            LevelLines().clear();
            // Set again each time because the case with switch 1 leaves the player in state 4,
            // where the switch would no longer be what is tested.
            api->myPlayer->State = 2;
            api->tableConfig->tableSwitch = c.tableSwitch;
            LobbyMessages::OnTableMessage(Str("body"));
            EXPECT_EQ(api->myPlayer->State, c.stateAfter) << c.tableSwitch;
            EXPECT_EQ(RecordingTableView::Received(),
                      c.delivered ? std::vector<std::string>{ "table:body" } : std::vector<std::string>{})
                << c.tableSwitch;
            EXPECT_EQ(Logged(2, game::app_texts::kTableSwitchOff), !c.delivered) << c.tableSwitch;
            // Holds for the dropped message too: it is discarded, not kept for later.
            EXPECT_EQ(api->pendingMessages->get_Count(), 0);
        }
    }

    TEST_F(TableRoutingTest, WithoutOwnPlayerNothingHappens)
    {
        api->myPlayer = nullptr;
        // With a view in place, the empty list shows that the missing player stopped the messages,
        // not the lack of a receiver.
        UseRecordingView();
        LobbyMessages::OnTableMessage(Str("body"));
        LobbyMessages::OnCodedText(Str(Coded(100, "v", "t").c_str()));
        EXPECT_TRUE(RecordingTableView::Received().empty());
        EXPECT_EQ(api->pendingMessages->get_Count(), 0);
    }

    TEST_F(TableRoutingTest, CodedTextsAreRebuiltByKind)
    {
        const std::string prefix = game::app_texts::kCodedPrefix;
        struct Case
        {
            int32_t kind;
            const char* text;
            std::string passed;
        };
        // Kind 100 puts the prefix before the whole text. Kind 0 replaces the first part with the
        // value, and kind 2 the third, so "a|b|c|d" becomes "a|b|V" and the fourth part is lost.
        // Kind 7 passes an empty text.
        const Case cases[] = {
            { 100, "a|b|c", "coded:100:" + prefix + "a|b|c" },
            { 0, "a|b|c", "coded:0:V|b|c" },
            { 2, "a|b|c|d", "coded:2:a|b|V" },
            { 7, "a|b|c", "coded:7:" },
        };
        for (const Case& c : cases)
        {
            UseRecordingView();
            RecordingTableView::Received().clear();
            // State 3 counts as seated for coded texts, as state 4 does in the other tests.
            api->myPlayer->State = 3;
            LobbyMessages::OnCodedText(Str(Coded(c.kind, "V", c.text).c_str()));
            EXPECT_EQ(RecordingTableView::Received(), std::vector<std::string>{ c.passed }) << c.kind;
        }
    }

    TEST_F(TableRoutingTest, CodedTextsOutsideTheSeatedStatesOrUnreadableAreNotPassed)
    {
        UseRecordingView();
        // Kind 100 is used because it needs no particular number of parts, so the state is the one
        // reason left for the text to be held back.
        for (int32_t state : { 0, 1, 5 })
        {
            api->myPlayer->State = state;
            LobbyMessages::OnCodedText(Str(Coded(100, "V", "x").c_str()));
        }
        // Back to a state that lets texts through, so the broken JSON reaches the parser and its
        // log line can be checked.
        api->myPlayer->State = 4;
        LobbyMessages::OnCodedText(Str("{broken"));
        EXPECT_TRUE(RecordingTableView::Received().empty());
        EXPECT_TRUE(Logged(2, game::app_texts::kCodedUnreadable));
    }

    // The replacing kinds split the text into three parts; a server text with fewer is not
    // shown (nothing reaches the view) and the log says why.
    TEST_F(TableRoutingTest, ACodedTextWithTooFewPartsIsIgnoredWithALogLine)
    {
        UseRecordingView();
        api->myPlayer->State = 4;
        for (int32_t kind : { 0, 2 })
            for (const char* text : { "a|b", "a", "" })
            {
                // Emptied for each text, otherwise the line logged for the first one would satisfy
                // the check for all that follow.
                LevelLines().clear();
                RecordingTableView::Received().clear();
                LobbyMessages::OnCodedText(Str(Coded(kind, "V", text).c_str()));
                EXPECT_TRUE(RecordingTableView::Received().empty()) << kind << " " << text;
                EXPECT_TRUE(Logged(2, game::app_texts::kCodedTooFewParts)) << kind << " " << text;
            }
        // Three parts is the smallest number accepted. The log is emptied first, since the loop
        // has just filled it with the very line that must not appear now.
        LevelLines().clear();
        LobbyMessages::OnCodedText(Str(Coded(2, "V", "a|b|c").c_str()));
        EXPECT_EQ(RecordingTableView::Received(), std::vector<std::string>{ "coded:2:a|b|V" });
        EXPECT_FALSE(Logged(2, game::app_texts::kCodedTooFewParts));
    }

    TEST_F(TableRoutingTest, ARemovedPlayerLeavesTheListOrTheIndexIsAnArgumentError)
    {
        // The counts below rely on this list being empty at the start of the test.
        Ref<game::RequestApi::PlayerList> players = api->get_Players();
        for (int32_t id : { 10, 11, 12 })
        {
            Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
            p->UserId = id;
            players->Add(p);
        }
        // The body is an index and not a user id: "1" removes the player with id 11 and leaves 10
        // and 12.
        LobbyMessages::OnPlayerRemoved(Str("1"));
        ASSERT_EQ(players->get_Count(), 2);
        EXPECT_EQ(players->get_Item(1)->UserId, 12);
        // Index 0 is then the player with id 10, so 12 is the one left.
        LobbyMessages::OnPlayerRemoved(Str("not a number"));  // reads as 0
        ASSERT_EQ(players->get_Count(), 1);
        EXPECT_EQ(players->get_Item(0)->UserId, 12);
        // With one player left, 1 is the first index past the end and -1 lies below the range, so
        // both limits are tried.
        for (const char* body : { "1", "-1" })
        {
            try
            {
                LobbyMessages::OnPlayerRemoved(Str(body));
                // Reached when the call returns without throwing. It records the failure and
                // throws nothing itself, so the catch below does not hide it.
                ADD_FAILURE() << body;
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                // Managed exceptions arrive inside a wrapper, so the type is checked on the object
                // within; As gives null for any other exception type.
                EXPECT_NE(As<System::ArgumentOutOfRangeException>(w.Exception()).Get(), nullptr) << body;
            }
        }
        // The two refused removals must leave the list as it was.
        EXPECT_EQ(players->get_Count(), 1);
    }
}

}

// Stands outside the namespaces and so uses qualified names. Both recording classes pair a
// QUORAX_CLASS line in their body with a registration here; a further script class in these tests
// needs the same pair.
QUORAX_REGISTER(table_routing_tests::RecordingTableView, "GameTests") {}
QUORAX_REGISTER(table_routing_tests::RecordingCardGame, "GameTests") {}
