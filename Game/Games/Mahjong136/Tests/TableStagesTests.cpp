// The 136-tile table's stage follow-ups, hand restart and restore, driven frame by frame on
// the fake engine's virtual clock.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/SmallHelpers.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Common/SpriteNumber.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Mahjong136/Tests/LevelLogLines.h"
#include "Game/Games/Mahjong136/Tests/PlayFixture.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/Common/Mahjong/SeatInfoView.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/String.h"

namespace table_stages_tests
{
    using namespace game_test;
    using fake_engine::ScriptRunner;
    using game::MahjongTable;
    using Strings = std::vector<std::string>;

    // One list shared by the table's overrides and the test bodies. It outlives a single test, so
    // SetUp empties it, and the tests that loop over cases empty it again for each case; otherwise
    // the exact comparisons would also see entries from earlier cases.
    Strings& StageCalls()
    {
        static Strings calls;
        return calls;
    }

    // A variant that records its hand openings, deals, actions and score tracking.
    class StageTable final : public MahjongTable
    {
        QUORAX_CLASS(StageTable, "", "TableStagesTestTable", MahjongTable)

    public:
        StageTable() {}
        Ref<game::TableUiHub> GetHud() override { return hud; }
        Ref<game::TableScene> GetScene() override { return scene; }
        // Only the first two values are logged, so an action must hold at least two. An action
        // starting 30, 3 becomes "send 30,3".
        void SendAction(Ref<Array<int32_t>> action) override
        {
            StageCalls().push_back("send " + std::to_string(action->at(0)) + "," + std::to_string(action->at(1)));
        }
        void OnScoreTrackingOn() override { StageCalls().push_back("tracking"); }
        // Logs the mode and the dealer taken from the record, then finishes without yielding, so
        // the opening adds no frames of its own to the timing the tests measure.
        Ref<System::Collections::IEnumerator> PlayHandOpening(Ref<game::HandRecord> record, int32_t mode) override
        {
            StageCalls().push_back("opening " + std::to_string(mode) + " dealer " + std::to_string(record->dealer));
            co_return;
        }
        // Ends at once like the opening, so a "deal" entry shows that the deal was reached without
        // playing one.
        Ref<System::Collections::IEnumerator> PlayDeal() override
        {
            StageCalls().push_back("deal");
            co_return;
        }

        // Returned by GetHud and GetScene above. SetUp fills both, and the tests reach the board,
        // plates and panel through them.
        Ref<game::TableUiHub> hud;
        Ref<game::TableScene> scene;
    };
}

QUORAX_REGISTER(table_stages_tests::StageTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace table_stages_tests
{
    class TableStagesTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture and the script runner come before any AddScript or coroutine call
            // below.
            GameTest::SetUp();
            ScriptRunner::Install();
            StageCalls().clear();
            log.Start();
            // The shown notices are reached through a static accessor, so they are emptied here to
            // let a test count its own from zero.
            game::NoticeService::get_ShownTexts()->Clear();
            game::SessionController::Instance = New<game::SessionController>();
            game::RequestApi::get_Instance()->set_MyPlayer(New<game::PlayerInfo>());
            Ref<game::ResumeState> resume = game::ResumeState::get_Instance();
            // False selects the live path; the restore test switches it per case, and TearDown
            // puts it back.
            resume->isPlayback = false;
            resume->Busy = true;
            game::SeatUtil::set_playerCount(4);
            game::SeatUtil::set_handEnded(false);
            table = AddScript<StageTable>("Table");
            table->hud = AddScript<game::TableUiHub>("Hud");
            table->hud->actionPanel = AddScript<game::ActionPanel>("Actions");
            // The panel points back to the table that reaches it through the hud, so both
            // directions have to be wired.
            table->hud->actionPanel->table = table;
            // The action buttons and the number row a new hand hides.
            for (int32_t i = 0; i < table->hud->actionPanel->items->get_Length(); ++i)
                table->hud->actionPanel->items->at(i) = Engine().CreateGameObject("Action");
            table->hud->seatNumbers = AddScript<game::NumberRow>("Numbers");
            // An empty row rather than a null one: code that walks the digits finds nothing to do.
            table->hud->seatNumbers->Digits = Array<Ref<game::SpriteNumber>>::New(0);
            table->scene = AddScript<game::TableScene>("Scene");
            table->scene->board = AddScript<game::TileBoard>("Board");
            table->scene->board->round = New<game::MahjongRoundState>();
            table->scene->board->extraRenderers = Array<Ref<MorvaEngine::Renderer>>::New(0);
            table->scene->board->directionLights = Array<Ref<MorvaEngine::Renderer>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                table->scene->board->directionLights->at(i) = AddScript<MorvaEngine::Renderer>("light");
            table->scene->board->built = true;  // a rebuild: no prefabs to load
            table->scene->material = New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>());
            // Three colours leave room for the restart test, which moves the index from 0 to 1.
            table->scene->colors = Array<MorvaEngine::Color>::New(3);
            // The seat records a new hand clears the wall segments of.
            Ref<Array<Ref<game::SeatTiles>>> records = Array<Ref<game::SeatTiles>>::New(4);
            // Each seat gets its own record object, so no slot of the array is left null or
            // shared.
            for (int32_t seat = 0; seat < 4; ++seat)
                records->at(seat) = New<game::SeatTiles>();
            table->scene->board->round->set_SeatTiles(records);
            // The config is unpacked from 244 zero bytes, so the first rule byte starts at 0. The
            // record test later writes into the ruleBytes array that this step provides.
            table->config = game::GameUtil::BytesToStruct<MahjongTable::TableConfig>(Array<uint8_t>::New(244));
            table->tableState = 0;
        }
        void TearDown() override
        {
            // Undoes the process-wide state set up above, then drops the table reference before
            // the base fixture tears down.
            log.Stop();
            game::ResumeState::get_Instance()->isPlayback = false;
            game::SessionController::Instance = nullptr;
            game::SeatUtil::set_handEnded(false);
            table = nullptr;
            GameTest::TearDown();
        }

        // Builds a fresh 20-slot array on every call and leaves the unused slots at zero. Passing
        // the stage event and 5 puts the event at index 0 and 5 at index 1. More than 20 values
        // would run past the end. Because the array is new each time, a test can tell by identity
        // whether the table kept this one.
        void SetCodes(std::vector<int32_t> values)
        {
            Ref<Array<int32_t>> codes = Array<int32_t>::New(20);
            for (size_t i = 0; i < values.size(); ++i)
                codes->at((int32_t)i) = values[i];
            table->GetRoundData()->set_Codes(codes);
            table->GetRoundData()->set_TurnPosition(-1);
        }

        // Captures log lines between SetUp and TearDown, so tests can check how many errors a
        // stage or restore reported.
        mahjong136_test::LevelLogLines log;
        Ref<StageTable> table;
    };

    TEST_F(TableStagesTest, TheHandRecordStageWaitsOneSecondOnlyWhenTheFirstRuleByteIsOne)
    {
        // The value 2 matters as much as 0: it shows that the wait depends on the byte being
        // exactly one, not merely non-zero.
        for (const uint8_t rule : { 1, 0, 2 })
        {
            StageCalls().clear();
            table->config.ruleBytes->at(0) = rule;
            SetCodes({ MahjongTable::kEventStage, MahjongTable::kStageRecord });
            table->StartCoroutine(table->PlayStage());
            if (rule == 1)
            {
                // With rule 1 the clock stands at 0.9 s after the first frame, still short of the
                // second, and at 1.1 s after the next. For the other values no frame runs before
                // the check below, so the opening must already be logged when StartCoroutine
                // returns.
                EXPECT_TRUE(StageCalls().empty());
                ScriptRunner::Frame(0.9f);
                EXPECT_TRUE(StageCalls().empty());
                ScriptRunner::Frame(0.2f);
            }
            // An assert rather than an expect, because the next line indexes the first entry.
            ASSERT_EQ(1u, StageCalls().size()) << int(rule);
            EXPECT_EQ("opening 1 dealer 1", StageCalls()[0]) << int(rule);
            // One more frame lets the stage coroutine finish, so the next rule value starts with
            // nothing left running.
            ScriptRunner::Frame(0.02f);
            EXPECT_EQ(0, ScriptRunner::RunningCoroutines()) << int(rule);
        }
    }

    TEST_F(TableStagesTest, KeptStagesStoreTheirCodesAndUnknownOnesPlayTheRecord)
    {
        struct Case
        {
            int32_t stage;
            bool kept;
        };
        for (const Case c : { Case{ 3, true }, Case{ 4, true }, Case{ 6, true }, Case{ 9, true }, Case{ 5, false }, Case{ 17, false } })
        {
            StageCalls().clear();
            log.lines.clear();
            // The same table serves all cases, so the stored codes are cleared first; an array
            // kept by an earlier case must not decide a later one.
            table->stageCodes = nullptr;
            SetCodes({ MahjongTable::kEventStage, c.stage });
            table->StartCoroutine(table->PlayStage());
            ScriptRunner::Frame(0.02f);
            if (c.kept)
            {
                // Compares pointers, not contents: the table has to hold the very array the round
                // data holds.
                EXPECT_EQ(table->GetRoundData()->get_Codes().Get(), table->stageCodes.Get()) << c.stage;
                EXPECT_TRUE(StageCalls().empty()) << c.stage;
                EXPECT_EQ(0, log.Errors()) << c.stage;
            }
            else
            {
                EXPECT_EQ(nullptr, table->stageCodes.Get()) << c.stage;
                // The dealer comes out equal to the stage code. Stage 17 therefore logs "opening 1
                // dealer 17", along with exactly one error.
                EXPECT_EQ(Strings{ "opening 1 dealer " + std::to_string(c.stage) }, StageCalls()) << c.stage;
                EXPECT_EQ(1, log.Errors()) << c.stage;
            }
        }
    }

    TEST_F(TableStagesTest, TheRestartStageTracksScoresResetsTheHandCyclesTheColourAndDeals)
    {
        // The callback runs twice, with false when the restart begins and with true once it is
        // done, and both calls land in the same list as the table's overrides, which lets the test
        // check their relative order.
        table->onRestartPhase = System::Action<bool>::Create([](bool done) { StageCalls().push_back(done ? "restart done" : "restart begins"); });
        // Every flag starts at the opposite of its expected value, so the checks below pass only
        // if the restart really cleared it. The hand-ended flag exists both on the table and in
        // SeatUtil, and both are covered.
        table->handEnded = true;
        table->resultShown = true;
        table->discardSent = true;
        game::SeatUtil::set_handEnded(true);
        table->colorIndex = 0;
        SetCodes({ MahjongTable::kEventStage, MahjongTable::kStageRestart });
        table->StartCoroutine(table->PlayStage());
        // No frame has run yet: the first callback, score tracking and the flag resets all happen
        // inside StartCoroutine, while the final callback and the deal need frames.
        EXPECT_EQ((Strings{ "restart begins", "tracking" }), StageCalls());
        EXPECT_TRUE(table->get_ScoreTracking());
        EXPECT_FALSE(table->handEnded);
        EXPECT_FALSE(table->resultShown);
        EXPECT_FALSE(table->discardSent);
        EXPECT_FALSE(game::SeatUtil::get_handEnded());
        EXPECT_TRUE(table->isPlaying);
        // At most 20 frames of 0.02 s, or 0.4 s of virtual time. The bound keeps a stuck coroutine
        // from looping forever; the check after the loop then reports it.
        for (int32_t frame = 0; frame < 20 && ScriptRunner::RunningCoroutines() > 0; ++frame)
            ScriptRunner::Frame(0.02f);
        EXPECT_EQ(0, ScriptRunner::RunningCoroutines());
        EXPECT_EQ((Strings{ "restart begins", "tracking", "restart done", "deal" }), StageCalls());
        EXPECT_EQ(1, table->colorIndex);
    }
}

namespace table_stages_tests
{
    // A restore also rebuilds the views: the play tests' board, a plate list, wall sides
    // without a break and a frozen seat panel set (its seats empty).
    class TableRestoreTest : public TableStagesTest
    {
    protected:
        void SetUp() override
        {
            // The base SetUp has to run first, since everything below extends the table, scene and
            // board it creates.
            TableStagesTest::SetUp();
            mahjong136_test::FillPlayBoard(table->scene->board);
            table->scene->table = table;
            table->scene->board->scene = table->scene;
            table->GetRoundData()->set_ActTile(-1);  // no discard yet: the pointer parks
            table->hud->seatViews = AddScript<game::SeatInfoList>("Plates");
            table->hud->seatViews->owner = table;
            table->hud->seatViews->views = Array<Ref<game::SeatInfoView>>::New(0);
            Ref<game::MahjongRoundState> round = table->GetRoundData();
            // Four sides of 34 slots make 136, matching the wall tile count set below.
            round->WallSides = Array<Ref<game::MahjongWallSide>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
            {
                round->WallSides->at(i) = New<game::MahjongWallSide>();
                round->WallSides->at(i)->Slots = Array<int8_t>::New(34);
            }
            round->WallMode = 9;  // no wall break: the dealt marks need no dice
            game::SeatUtil::set_wallTileCount(136);
            table->seatPanels = New<game::TileSeatBoard>();
            table->seatPanels->frozen = true;  // the player count and level without a table record
            table->seatPanels->frozenPlayerCount = 4;
            table->seatPanels->seats = Array<Ref<game::SeatPlayer>>::New(4);
        }
    };

    TEST_F(TableRestoreTest, OnlyASnapshotRestoreShowsTheNoticeAndOnlyALiveOneSendsTheViewSeat)
    {
        struct Case
        {
            int32_t state;
            bool resuming;
            int32_t players;
            int32_t viewSeat;
            int32_t notices;
            const char* sent;  // nullptr: nothing sent
        };
        // The last live case traces the scaling: view seat 2 is sent as 1 with two players, while
        // the four-player case before it sends 2 unchanged. The resuming cases repeat three of the
        // states to show that the notice follows the state and the send follows the playback flag.
        for (const Case c : { Case{ MahjongTable::kStateSnapshot, false, 4, 3, 1, "send 30,3" },
                              Case{ MahjongTable::kStateSnapshot + 1, false, 4, 1, 1, "send 30,1" },
                              Case{ MahjongTable::kStateReset, false, 4, 3, 0, "send 30,3" },
                              Case{ MahjongTable::kStateRestart, false, 4, 2, 0, "send 30,2" },
                              Case{ MahjongTable::kStateRestart, false, 2, 2, 0, "send 30,1" },  // scaled for two players
                              Case{ MahjongTable::kStateSnapshot, true, 4, 3, 1, nullptr },
                              Case{ MahjongTable::kStateReset, true, 4, 3, 0, nullptr },
                              Case{ MahjongTable::kStateRestart, true, 4, 3, 0, nullptr } })
        {
            const std::string label = std::to_string(c.state) + (c.resuming ? " resuming" : " live") + " players " + std::to_string(c.players);
            StageCalls().clear();
            // Notices are counted per case, so those of the previous restore are dropped first.
            game::NoticeService::get_ShownTexts()->Clear();
            game::SeatUtil::set_playerCount(c.players);
            game::ResumeState::get_Instance()->isPlayback = c.resuming;
            table->viewSeat = c.viewSeat;
            table->tableState = c.state;
            SetCodes({ MahjongTable::kEventDraw });
            table->StartCoroutine(table->RestoreTable());
            for (int32_t frame = 0; frame < 30 && ScriptRunner::RunningCoroutines() > 0; ++frame)
            {
                // Checked before each frame while a coroutine is running, so the state may change
                // only in the frame that ends the restore.
                EXPECT_EQ(c.state, table->tableState) << label;  // every event meanwhile restores again
                ScriptRunner::Frame(0.02f);
            }
            EXPECT_EQ(0, ScriptRunner::RunningCoroutines()) << label;
            EXPECT_EQ(MahjongTable::kStateDealt, table->tableState) << label;
            EXPECT_EQ(c.notices, game::NoticeService::get_ShownTexts()->get_Count()) << label;
            // The whole list is compared, so a restore that also played an opening, dealt or
            // switched on score tracking would fail here too.
            EXPECT_EQ(c.sent != nullptr ? Strings{ c.sent } : Strings{}, StageCalls()) << label;
            // The log is not cleared between cases, so zero here covers every restore run so far.
            EXPECT_EQ(0, log.Errors()) << label;
        }
    }
}
