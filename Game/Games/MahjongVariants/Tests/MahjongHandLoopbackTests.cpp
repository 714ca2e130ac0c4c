// A 136-tile hand at a VariantTableB table against the loopback game server playing the kept
// table script (Tests/Fixtures/hand.tablescript, written by Tests/Support/MahjongHandScript.h;
// MORVA_WRITE_FIXTURES=1 writes it again): the configuration and the discards arrive as 5004
// records over the connection, the action panel offers the sequence (confirmed in its box)
// and then the win, the hand's result comes back and the result panel shows its row. Every command the client sends is the
// script's expected record byte for byte, and an error line the run does not expect fails it.
// The session's router hands the table messages to the variant's game object once the
// table's Start installed its record handler, which passes them to the table; texts that came
// before the table's Start wait in the request API's queue and are handed over, in order, then.
#include <cstdlib>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Game/Common/AppMain.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/SmallHelpers.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/SpriteNumber.h"
#include "Game/Games/Common/Mahjong/SeatInfoView.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Mahjong136/Tests/PlayFixture.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Common/ItemBinders.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Games/Common/Mahjong/ResultPanel.h"
#include "Game/Games/MahjongVariants/Tests/Support/MahjongHandScript.h"
#include "Game/Games/MahjongVariants/VariantTables.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Tests/Support/LoopbackConnection.h"
#include "Game/Tests/RecordingHost.h"
#include "Game/Common/PanelRegistry.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace mahjong_hand_loopback_tests
{
    using namespace mahjong136_test;
    namespace hand = mahjong_hand_script;
    using game::ActionPanel;

    // The error lines this run makes on purpose: the fake engine has no assets or clips.
    constexpr const char* kExpectedErrors[] = { "AssetLoader", "no sound clip", "Closing the game connection", "GameRoot: disconnected" };

    Ref<System::String> HandText(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    class MahjongHandLoopbackTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::ScriptRunner::Install();
            fake_engine::SpatialFakes::Get().Install();
            log.Start();
            game_test::RecordingHost::Install(game_test::RecordingHost::kNever);
            game::SeatUtil::set_wallTileCount(136);
            game::SeatUtil::set_playerCount(4);
            game::ResumeState::get_Instance()->isPlayback = false;
            fake_engine::SettingsFakes::Get().Install();  // Awake's data tables
            game::SessionController::Instance = New<game::SessionController>();
            app = AddScript<game::AppMain>("AppMain");
            game::AppMain::set_Instance(app);
            app->ActionsA = Array<Ref<game::LaunchHandler>>::New(game::MahjongTable::kAppSlot + 1);
            game::GameBase::current = nullptr;
            game::GameBase::registrationCount = 0;
            game::BaseFun::SeedRandom(7);
            root = AddScript<game::GameRoot>("Root");
            game::GameRoot::SetInstanceForTests(root);
            api = game::RequestApi::get_Instance();
            api->myPlayer = New<game::PlayerInfo>();
            api->myPlayer->State = 4;
            api->myPlayer->Experience = 1;
            api->gameId = hand::kGameId;
            api->pendingMessages->Clear();

            table = AddScript<game::VariantTableB>("Table");
            hud = AddScriptTo<game::TableUiHub>(table->get_gameObject());
            panel = AddScript<ActionPanel>("Actions");
            panel->table = table;
            hud->actionPanel = panel;
            hud->seatViews = AddScript<game::SeatInfoList>("Plates");
            hud->seatViews->owner = table;
            hud->seatViews->views = Array<Ref<game::SeatInfoView>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
            {
                hud->seatViews->views->at(i) = AddScript<game::SeatInfoView>("Plate");
                hud->seatViews->views->at(i)->root = Engine().CreateGameObject("PlateRoot");
            }
            hud->seatNumbers = AddScript<game::NumberRow>("Numbers");
            hud->seatNumbers->Digits = Array<Ref<game::SpriteNumber>>::New(0);
            for (int32_t i = 0; i < ActionPanel::kButtonCount; ++i)
            {
                panel->items->at(i) = Engine().CreateGameObject("Button");
                panel->items->at(i)->SetActive(false);
            }
            panel->options = Engine().CreateGameObject("Options");
            panel->countdownBox = Engine().CreateGameObject("Continue");
            panel->countdownText = AddScript<MorvaEngine::UI::Text>("Seconds");
            table->view = AddScript<game::TableController>("Controller");
            table->settings = New<game::TableSettings>();
            table->seatPanels = New<game::TileSeatBoard>();
            table->seatPanels->seats = Array<Ref<game::SeatPlayer>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                table->seatPanels->seats->at(i) = New<game::SeatPlayer>();
            quorax::Cast<game::TableController>(table->view)->sound->table = table;
            scene = AddScript<game::TableScene>("Scene");
            board = AddScript<game::TileBoard>("Board");
            scene->table = table;
            scene->board = board;
            board->scene = scene;
            FillPlayBoard(board);
            board->label = Engine().CreateGameObject("Label");
            board->labelText = AddScript<MorvaEngine::UI::Text>("LabelText");
            // The table finds its scene set by type.
            Ref<Array<Ref<MorvaEngine::Object>>> found = Array<Ref<MorvaEngine::Object>>::New(1);
            found->at(0) = scene;
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Object::FindObjectsOfType(System.Type)", found.GetObject());
            table->viewSeat = hand::kMySeat;
            table->mySeat = hand::kMySeat;
            table->Awake();  // registers the variant's game object
        }
        void TearDown() override
        {
            connection.reset();
            if (game::GameBase::current.Get() != nullptr)
                table->OnDestroy();
            log.Stop();
            api->gameId = 0;
            api->myPlayer = nullptr;
            api->pendingMessages->Clear();
            game::GameBase::current = nullptr;
            game::GameBase::registrationCount = 0;
            game::SeatUtil::set_variantTexts(nullptr);
            fake_engine::SettingsFakes::Get().Reset();
            game::SessionController::Instance = nullptr;
            app = nullptr;
            game::AppMain::ResetForTests();
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }
        static std::string FixturePath() { return std::string(MAHJONG_FIXTURE_DIR) + "/" + hand::kFile; }

        // Pumps the connection until done; nothing may wait in the router's queue.
        bool Deliver(std::function<bool()> done)
        {
            const bool reached = game_test::PumpUntil(root, connection->client, 5000, done);
            EXPECT_EQ(0, api->pendingMessages->get_Count());
            return reached;
        }
        bool FramesUntil(std::function<bool()> done)
        {
            for (int32_t i = 0; i < 1000 && !done(); ++i)
                fake_engine::ScriptRunner::Frame(0.02f);
            return done();
        }
        bool Shown(int32_t button) { return panel->items->at(button)->get_activeSelf(); }
        bool Click(const char* name) { return panel->OnClick(AddScript<game::UiItem>(name)); }
        std::vector<std::string> UnexpectedErrors()
        {
            std::vector<std::string> out;
            for (const std::string& line : log.lines)
            {
                if (line.rfind("2 ", 0) != 0)
                    continue;
                bool expected = false;
                for (const char* known : kExpectedErrors)
                    expected = expected || line.find(known) != std::string::npos;
                if (!expected)
                    out.push_back(line);
            }
            return out;
        }

        LevelLogLines log;
        Ref<game::AppMain> app;
        Ref<game::GameRoot> root;
        Ref<game::RequestApi> api;
        Ref<game::VariantTableB> table;
        Ref<game::TableUiHub> hud;
        Ref<ActionPanel> panel;
        Ref<game::TableScene> scene;
        Ref<game::TileBoard> board;
        std::unique_ptr<LoopbackConnection> connection;
        loopback::TableScript script;
    };

    TEST_F(MahjongHandLoopbackTest, TheKeptHandScriptIsTheGenerators)
    {
        const std::string generated = hand::ScriptText();
        ASSERT_FALSE(generated.empty());
        if (const char* write = std::getenv("MORVA_WRITE_FIXTURES"); write != nullptr && std::string(write) == "1")
            std::ofstream(FixturePath(), std::ios::binary) << generated;
        std::ifstream in(FixturePath(), std::ios::binary);
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(kept.str(), generated) << "hand.tablescript is out of date";
    }

    TEST_F(MahjongHandLoopbackTest, AStartMakesTheSeatSetATableHasNot)
    {
        // The hand's end reads the seat set: a table whose scene brings none makes its own.
        table->seatPanels = nullptr;
        table->Start();
        ASSERT_NE(table->seatPanels.Get(), nullptr);
        EXPECT_NE(table->seatPanels->seats.Get(), nullptr);
    }

    TEST_F(MahjongHandLoopbackTest, AHandFromTheOfferToTheResultAgainstTheServersTableScript)
    {
        std::string error;
        ASSERT_TRUE(loopback::ReadTableScriptFile(FixturePath(), &script, &error)) << error;
        table->Start();
        game::MessageRouter::Install();
        connection = std::make_unique<LoopbackConnection>(root);
        ASSERT_TRUE(connection->Connect(script.scripts));

        // The configuration, the deal's dealer tile and seat 3's discard: the sequence offer.
        ASSERT_TRUE(Deliver([&] { return table->get_TileState()->get_ClaimTile() == hand::kClaimTile; }));
        EXPECT_EQ(1, table->config.wildOptions->at(0));
        EXPECT_EQ(hand::kDealerTile, board->dealerTile);
        EXPECT_EQ(game::MahjongTable::kStateDealt, table->tableState);
        const bool offered = FramesUntil([&] { return Shown(ActionPanel::kSequence); });
        ASSERT_TRUE(offered);
        EXPECT_TRUE(Shown(ActionPanel::kPass));
        EXPECT_FALSE(Shown(ActionPanel::kWin));
        EXPECT_EQ(hand::kClaimTile, table->get_TileState()->get_ClaimTile());

        // A wild tile in the sequence: the box asks first, and nothing leaves before the answer.
        EXPECT_TRUE(Click("action#sequence"));
        fake_engine::ScriptRunner::Frame(0.02f);
        Ref<game::PanelRecord> record = game::PanelRegistry::Find(HandText(game::GameUi::kSecondBoxPanel));
        ASSERT_NE(record.Get(), nullptr);
        Ref<game::MessageBoxArgs> box = Cast<game::MessageBoxArgs>(record->Payload);
        EXPECT_EQ(board->claimSeconds, box->countdown);  // the claim clock's limit
        EXPECT_GT(board->claimSeconds, 0);
        EXPECT_TRUE(connection->FramesOf(hand::kTableText, 1, 200).empty());
        EXPECT_TRUE(panel->OnConfirmAnswer(0, box));
        fake_engine::ScriptRunner::Frame(0.02f);

        // Seat 2's discard: the win offer.
        ASSERT_TRUE(Deliver([&] { return table->get_TileState()->get_ClaimTile() == hand::kWinTile; }));
        ASSERT_TRUE(FramesUntil([&] { return Shown(ActionPanel::kWin); }));
        EXPECT_FALSE(Shown(ActionPanel::kSequence));
        EXPECT_TRUE(Click("action#win"));
        EXPECT_FALSE(Shown(ActionPanel::kWin));

        // The hand's result.
        ASSERT_TRUE(Deliver([&] { return table->result.winTile == hand::kWinTile; }));
        EXPECT_EQ(hand::kWinTile, table->result.winTile);
        EXPECT_EQ(hand::kMySeat, table->result.winnerSeat);
        // The result panel shows the result's row: my seat's column and seat 2's.
        Ref<game::mahjong136::ResultPanel> result = AddScript<game::mahjong136::ResultPanel>("ResultPanel");
        result->ownerView = table->view;
        table->seatPanels->frozen = true;
        table->seatPanels->frozenRate = 1;
        for (int32_t i = 0; i < 4; ++i)
            table->seatPanels->seats->at(i)->playerId = 200 + i;
        result->Show(table->seatPanels, nullptr, hand::kMySeat, hand::kMySeat, false, nullptr, table->result);
        ASSERT_EQ(1, result->rows->get_Length());
        Ref<game::TileRecord> row = result->rows->at(0);
        EXPECT_EQ(hand::kWinRow, row->codes->at(0));
        EXPECT_EQ(hand::kWinValue, row->records->at(hand::kMySeat)->amount);
        EXPECT_EQ(-hand::kWinValue, row->records->at(2)->amount);
        EXPECT_EQ(hand::kWinValue, result->headerCells->at(hand::kMySeat)->total);

        // The continue countdown ends by itself.
        table->StartCoroutine(panel->Countdown());
        ASSERT_TRUE(FramesUntil([&] { return !panel->countdownRunning; }));
        EXPECT_FALSE(panel->countdownBox->get_activeSelf());

        const std::vector<loopback::Frame> sent = connection->FramesOf(hand::kTableText, script.expected.size(), 5000);
        EXPECT_EQ(script.expected.size(), sent.size());
        EXPECT_EQ(std::vector<std::string>{}, loopback::CheckExpected(script, connection->server->Frames()));
        EXPECT_EQ(std::vector<std::string>{}, UnexpectedErrors());
    }

    TEST_F(MahjongHandLoopbackTest, TextsThatArriveBeforeTheTableStartsAreHandedToItInOrder)
    {
        std::string error;
        ASSERT_TRUE(loopback::ReadTableScriptFile(FixturePath(), &script, &error)) << error;
        game::MessageRouter::Install();
        connection = std::make_unique<LoopbackConnection>(root);
        ASSERT_TRUE(connection->Connect(script.scripts));

        // The configuration, the dealer's tile and seat 3's discard all come before the scene
        // is ready: no record handler yet, so they wait.
        constexpr int32_t kTextsOnConnect = 3;
        ASSERT_TRUE(game_test::PumpUntil(root, connection->client, 5000, [&] { return api->pendingMessages->get_Count() == kTextsOnConnect; }));
        EXPECT_NE(game::MahjongTable::kStateDealt, table->tableState);
        EXPECT_EQ(0, board->dealerTile);

        table->Start();
        EXPECT_EQ(0, api->pendingMessages->get_Count());
        // Replayed in order: the configuration first (wild tiles on), the dealer's tile makes the
        // table a dealt one, and the discard last leaves its tile as the claim tile.
        EXPECT_EQ(1, table->config.wildOptions->at(0));
        EXPECT_EQ(hand::kDealerTile, board->dealerTile);
        EXPECT_EQ(game::MahjongTable::kStateDealt, table->tableState);
        EXPECT_EQ(hand::kClaimTile, table->get_TileState()->get_ClaimTile());
        EXPECT_TRUE(FramesUntil([&] { return Shown(ActionPanel::kSequence); }));

        // The hand goes on live from there: the answered sequence brings seat 2's discard.
        EXPECT_TRUE(Click("action#sequence"));
        fake_engine::ScriptRunner::Frame(0.02f);
        Ref<game::PanelRecord> record = game::PanelRegistry::Find(HandText(game::GameUi::kSecondBoxPanel));
        ASSERT_NE(record.Get(), nullptr);
        EXPECT_TRUE(panel->OnConfirmAnswer(0, Cast<game::MessageBoxArgs>(record->Payload)));
        fake_engine::ScriptRunner::Frame(0.02f);
        EXPECT_EQ(1u, connection->FramesOf(hand::kTableText, 1, 5000).size());
        ASSERT_TRUE(Deliver([&] { return table->get_TileState()->get_ClaimTile() == hand::kWinTile; }));
        EXPECT_EQ(std::vector<std::string>{}, UnexpectedErrors());
    }
}
