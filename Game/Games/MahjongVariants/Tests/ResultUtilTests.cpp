// The result utility panel: its close and share buttons, the screenshot shared a tenth of a
// second later from the data folder, and the seat roles of a hand result.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/Tests/Support/FileHost.h"
#include "Game/Common/Tests/Support/SnapshotRig.h"
#include "Game/Games/MahjongVariants/ResultUtil.h"
#include "Game/Lobby/Tests/Support/ShellStandIn.h"
#include "Game/Requests/SeatUtil.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace result_util_tests
{
    using namespace game_test;
    using game::ResultUtil;

    class ResultUtilTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::ScriptRunner::Install();
            game::SeatUtil::set_playerCount(4);
            panel = AddScript<ResultUtil>("ResultUtil");
        }
        void TearDown() override
        {
            game::SeatUtil::set_playerCount(4);
            game::ScreenSnapshot::Instance = nullptr;
            GameTest::TearDown();
        }
        bool Click(const char* name) { return panel->OnClick(AddScript<game::UiItem>(name)); }
        static game::mahjong136::TableResult Result(int32_t winner, int8_t source)
        {
            game::mahjong136::TableResult result = game::GameUtil::BytesToStruct<game::mahjong136::TableResult>(Array<uint8_t>::New(6440));
            result.winnerSeat = winner;
            result.winSource = source;
            return result;
        }

        Ref<ResultUtil> panel;
    };

    TEST_F(ResultUtilTest, CloseHidesThePanelAndOtherNamesAreNotHandled)
    {
        EXPECT_FALSE(Click("other"));
        EXPECT_FALSE(panel->OnClick(nullptr));
        EXPECT_TRUE(panel->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(Click("close"));
        EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());
    }

    TEST_F(ResultUtilTest, TheShareWaitsATenthThenSharesTheShotFromTheDataFolder)
    {
        constexpr const char* kEncode = "MorvaEngine.Texture2D::EncodeToJPG(System.Int32)";
        FileHost host;
        lobby_test::ShellStandIn shell;
        game::ScreenSnapshot::Instance = MakeSnapshotRig();
        AddSceneCamera("Table camera", 0.0f);
        Ref<Array<uint8_t>> jpeg = Array<uint8_t>::New(2);
        fake_engine::Recorder().SetObjectResult(kEncode, jpeg.GetObject());
        const size_t encoded = fake_engine::Recorder().Count(kEncode);
        Ref<System::Collections::IEnumerator> share = panel->ShareScreenshot();
        ASSERT_TRUE(share->MoveNext());
        EXPECT_FLOAT_EQ(ResultUtil::kShotDelaySeconds, As<MorvaEngine::WaitForSeconds>(share->get_Current())->seconds);
        EXPECT_EQ(encoded, fake_engine::Recorder().Count(kEncode));  // nothing before the wait
        EXPECT_TRUE(shell.Calls().empty());
        EXPECT_FALSE(share->MoveNext());
        EXPECT_EQ(encoded + 1, fake_engine::Recorder().Count(kEncode));
        const std::string path = host.Folder() + "/" + ResultUtil::kShotFile;
        EXPECT_EQ(shell.Calls(), (std::vector<lobby_test::ShellCall>{ { "wxShare", { "1", "", "", path, "1", "" } } }));

        shell.Clear();
        EXPECT_TRUE(Click("share"));  // the button starts the same coroutine on the panel
        EXPECT_TRUE(shell.Calls().empty());
        fake_engine::ScriptRunner::Frame(0.11f);
        fake_engine::ScriptRunner::Frame(0.0f);
        EXPECT_EQ(1u, shell.Count("wxShare"));
    }

    TEST_F(ResultUtilTest, SeatRolesNameTheWinnerThePayerOrNobody)
    {
        const struct
        {
            int32_t players, viewpoint, position, winner;
            int8_t source;
            int32_t role;
        } cases[] = {
            { 4, 0, 1, 1, -1, ResultUtil::kSelfDrawnWinner },
            { 4, 0, 2, 1, -1, ResultUtil::kNoRole },
            { 4, 1, 2, 1, 3, ResultUtil::kWinner },     // relative position 1 is the winner's
            { 4, 0, 3, 1, 3, ResultUtil::kPayer },      // the discarding seat
            { 4, 0, 2, 1, 12, ResultUtil::kPayer },     // a meld tile of seat 12 - 10
            { 4, 0, 3, 1, 12, ResultUtil::kNoRole },
            { 2, 0, 2, 1, 0, ResultUtil::kWinner },     // two players: server seat 1 sits at 2
            { 2, 0, 0, 1, 0, ResultUtil::kPayer },
        };
        for (const auto& c : cases)
        {
            game::SeatUtil::set_playerCount(c.players);
            game::mahjong136::TableResult result = Result(c.winner, c.source);
            EXPECT_EQ(c.role, ResultUtil::SeatRole(c.viewpoint, c.position, result))
                << c.players << " " << c.viewpoint << " " << c.position << " " << (int)c.source;
        }
    }
}
