// The 136-tile table's stage follow-ups and hand restart, driven frame by frame on
// the fake engine's virtual clock.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Games/CardGame1/ResumeState.h"
#include "Game/Games/Mahjong136/Board/TileBoard.h"
#include "Game/Games/Mahjong136/SeatPlayer.h"
#include "Game/Games/Mahjong136/Table/MahjongTable.h"
#include "Game/Games/Mahjong136/Tests/LevelLogLines.h"
#include "Game/Games/Mahjong136/Ui/NoticeService.h"
#include "Game/Games/Mahjong136/Ui/TableUiHub.h"
#include "Game/Games/MahjongVariants/ActionPanel.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/SeatUtil.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/UI/MahjongRoundState.h"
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
        void SendAction(Ref<Array<int32_t>> action) override
        {
            StageCalls().push_back("send " + std::to_string(action->at(0)) + "," + std::to_string(action->at(1)));
        }
        void OnScoreTrackingOn() override { StageCalls().push_back("tracking"); }
        Ref<System::Collections::IEnumerator> PlayHandOpening(Ref<game::HandRecord> record, int32_t mode) override
        {
            StageCalls().push_back("opening " + std::to_string(mode) + " dealer " + std::to_string(record->dealer));
            co_return;
        }
        Ref<System::Collections::IEnumerator> PlayDeal() override
        {
            StageCalls().push_back("deal");
            co_return;
        }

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
            GameTest::SetUp();
            ScriptRunner::Install();
            StageCalls().clear();
            log.Start();
            game::NoticeService::get_ShownTexts()->Clear();
            game::SessionController::Instance = New<game::SessionController>();
            game::RequestApi::get_Instance()->set_MyPlayer(New<game::PlayerInfo>());
            Ref<game::ResumeState> resume = game::ResumeState::get_Instance();
            resume->isPlayback = false;
            resume->Busy = true;
            game::SeatUtil::set_playerCount(4);
            game::SeatUtil::set_handEnded(false);
            table = AddScript<StageTable>("Table");
            table->hud = AddScript<game::TableUiHub>("Hud");
            table->hud->actionPanel = AddScript<game::ActionPanel>("Actions");
            table->hud->actionPanel->table = table;
            table->scene = AddScript<game::TableScene>("Scene");
            table->scene->board = AddScript<game::TileBoard>("Board");
            table->scene->board->round = New<game::MahjongRoundState>();
            table->scene->board->extraRenderers = Array<Ref<MorvaEngine::Renderer>>::New(0);
            table->scene->board->directionLights = Array<Ref<MorvaEngine::Renderer>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                table->scene->board->directionLights->at(i) = AddScript<MorvaEngine::Renderer>("light");
            table->scene->board->built = true;  // a rebuild: no prefabs to load
            table->scene->material = New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>());
            table->scene->colors = Array<MorvaEngine::Color>::New(3);
            table->config = game::GameUtil::BytesToStruct<MahjongTable::TableConfig>(Array<uint8_t>::New(244));
            table->tableState = 0;
        }
        void TearDown() override
        {
            log.Stop();
            game::ResumeState::get_Instance()->isPlayback = false;
            game::SessionController::Instance = nullptr;
            game::SeatUtil::set_handEnded(false);
            table = nullptr;
            GameTest::TearDown();
        }

        void SetCodes(std::vector<int32_t> values)
        {
            Ref<Array<int32_t>> codes = Array<int32_t>::New(20);
            for (size_t i = 0; i < values.size(); ++i)
                codes->at((int32_t)i) = values[i];
            table->GetRoundData()->set_Codes(codes);
            table->GetRoundData()->set_TurnPosition(-1);
        }

        mahjong136_test::LevelLogLines log;
        Ref<StageTable> table;
    };

    TEST_F(TableStagesTest, TheHandRecordStageWaitsOneSecondOnlyWhenTheFirstRuleByteIsOne)
    {
        for (const uint8_t rule : { 1, 0, 2 })
        {
            StageCalls().clear();
            table->config.ruleBytes->at(0) = rule;
            SetCodes({ MahjongTable::kEventStage, MahjongTable::kStageRecord });
            table->StartCoroutine(table->PlayStage());
            if (rule == 1)
            {
                EXPECT_TRUE(StageCalls().empty());
                ScriptRunner::Frame(0.9f);
                EXPECT_TRUE(StageCalls().empty());
                ScriptRunner::Frame(0.2f);
            }
            ASSERT_EQ(1u, StageCalls().size()) << int(rule);
            EXPECT_EQ("opening 1 dealer 1", StageCalls()[0]) << int(rule);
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
            table->stageCodes = nullptr;
            SetCodes({ MahjongTable::kEventStage, c.stage });
            table->StartCoroutine(table->PlayStage());
            ScriptRunner::Frame(0.02f);
            if (c.kept)
            {
                EXPECT_EQ(table->GetRoundData()->get_Codes().Get(), table->stageCodes.Get()) << c.stage;
                EXPECT_TRUE(StageCalls().empty()) << c.stage;
                EXPECT_EQ(0, log.Errors()) << c.stage;
            }
            else
            {
                EXPECT_EQ(nullptr, table->stageCodes.Get()) << c.stage;
                EXPECT_EQ(Strings{ "opening 1 dealer " + std::to_string(c.stage) }, StageCalls()) << c.stage;
                EXPECT_EQ(1, log.Errors()) << c.stage;
            }
        }
    }

    TEST_F(TableStagesTest, TheRestartStageTracksScoresResetsTheHandCyclesTheColourAndDeals)
    {
        table->onRestartPhase = System::Action<bool>::Create([](bool done) { StageCalls().push_back(done ? "restart done" : "restart begins"); });
        table->handEnded = true;
        table->resultShown = true;
        table->discardSent = true;
        game::SeatUtil::set_handEnded(true);
        table->colorIndex = 0;
        SetCodes({ MahjongTable::kEventStage, MahjongTable::kStageRestart });
        table->StartCoroutine(table->PlayStage());
        EXPECT_EQ((Strings{ "restart begins", "tracking" }), StageCalls());
        EXPECT_TRUE(table->get_ScoreTracking());
        EXPECT_FALSE(table->handEnded);
        EXPECT_FALSE(table->resultShown);
        EXPECT_FALSE(table->discardSent);
        EXPECT_FALSE(game::SeatUtil::get_handEnded());
        EXPECT_TRUE(table->isPlaying);
        for (int32_t frame = 0; frame < 20 && ScriptRunner::RunningCoroutines() > 0; ++frame)
            ScriptRunner::Frame(0.02f);
        EXPECT_EQ(0, ScriptRunner::RunningCoroutines());
        EXPECT_EQ((Strings{ "restart begins", "tracking", "restart done", "deal" }), StageCalls());
        EXPECT_EQ(1, table->colorIndex);
    }
}
