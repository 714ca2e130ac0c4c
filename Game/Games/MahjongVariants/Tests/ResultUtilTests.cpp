// The result utility panel: its close and share buttons, the screenshot shared a tenth of a
// second later from the data folder, the seat roles of a hand result, and the rows it writes
// through its row writer.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/RowWriter.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/Tests/Support/FileHost.h"
#include "Game/Common/Tests/Support/SnapshotRig.h"
#include "Game/Games/Common/Mahjong/ResultUtil.h"
#include "Game/Lobby/Tests/Support/ShellStandIn.h"
#include "Game/Common/SeatUtil.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace result_util_tests
{
    using namespace game_test;
    using game::ResultUtil;

    // Gives each test a fresh panel on a four-seat table, with a script runner installed so that
    // coroutines started by a click can be stepped frame by frame. ResultRowsTest below adds a row
    // writer to it.
    class ResultUtilTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::ScriptRunner::Install();
            // The player count is static and outlives a test. The roles test sets it to 2, so it
            // is put to 4 here and again in TearDown.
            game::SeatUtil::set_playerCount(4);
            panel = AddScript<ResultUtil>("ResultUtil");
        }
        void TearDown() override
        {
            game::SeatUtil::set_playerCount(4);
            // The snapshot instance is static too; left set, it would carry one test's rig into
            // the next.
            game::ScreenSnapshot::Instance = nullptr;
            GameTest::TearDown();
        }
        // A new item carrying just the name is enough, since the panel picks its action by that
        // name. The result tells whether the click was handled.
        bool Click(const char* name) { return panel->OnClick(AddScript<game::UiItem>(name)); }
        // Builds the record from a plain byte buffer, then sets the two fields that the role cases
        // vary.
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
        // A null item counts as not handled, and the panel stays open.
        EXPECT_FALSE(panel->OnClick(nullptr));
        EXPECT_TRUE(panel->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(Click("close"));
        EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());
    }

    TEST_F(ResultUtilTest, TheShareWaitsATenthThenSharesTheShotFromTheDataFolder)
    {
        // Results and counts are looked up by this full signature, so the text must match the
        // recorded call exactly.
        constexpr const char* kEncode = "MorvaEngine.Texture2D::EncodeToJPG(System.Int32)";
        FileHost host;
        lobby_test::ShellStandIn shell;
        game::ScreenSnapshot::Instance = MakeSnapshotRig();
        AddSceneCamera("Table camera", 0.0f);
        Ref<Array<uint8_t>> jpeg = Array<uint8_t>::New(2);
        fake_engine::Recorder().SetObjectResult(kEncode, jpeg.GetObject());
        // Counted before the coroutine exists, so the checks below measure only what the share
        // adds.
        const size_t encoded = fake_engine::Recorder().Count(kEncode);
        Ref<System::Collections::IEnumerator> share = panel->ShareScreenshot();
        // The enumerator is stepped by hand, so no time has to pass: the first step stops at the
        // wait, the second encodes, shares and ends.
        ASSERT_TRUE(share->MoveNext());
        EXPECT_FLOAT_EQ(ResultUtil::kShotDelaySeconds, As<MorvaEngine::WaitForSeconds>(share->get_Current())->seconds);
        EXPECT_EQ(encoded, fake_engine::Recorder().Count(kEncode));  // nothing before the wait
        EXPECT_TRUE(shell.Calls().empty());
        EXPECT_FALSE(share->MoveNext());
        EXPECT_EQ(encoded + 1, fake_engine::Recorder().Count(kEncode));
        const std::string path = host.Folder() + "/" + ResultUtil::kShotFile;
        // The whole call list is compared, so a second or different shell call fails too. The
        // shot's path is the fourth argument.
        EXPECT_EQ(shell.Calls(), (std::vector<lobby_test::ShellCall>{ { "wxShare", { "1", "", "", path, "1", "" } } }));

        // Drops the call made by hand above, so the single wxShare counted at the end is the
        // button's.
        shell.Clear();
        EXPECT_TRUE(Click("share"));  // the button starts the same coroutine on the panel
        EXPECT_TRUE(shell.Calls().empty());
        // 0.11 seconds is just past the wait. The frame after it adds a step but no time.
        fake_engine::ScriptRunner::Frame(0.11f);
        fake_engine::ScriptRunner::Frame(0.0f);
        EXPECT_EQ(1u, shell.Count("wxShare"));
    }

    // A source of -1 is a self-drawn win, which has no payer; 0 to 3 is the discarding seat; 10
    // and up is a seat plus 10. In the third case position 2 less viewpoint 1 gives 1, the
    // winner's seat.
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
            // SeatRole is not passed the player count, so the shared one must be set before the
            // call: position 2 is seat 1 with two players but seat 2 with four.
            game::SeatUtil::set_playerCount(c.players);
            game::mahjong136::TableResult result = Result(c.winner, c.source);
            // The cast prints the source as a number; an int8_t would be streamed as a character.
            EXPECT_EQ(c.role, ResultUtil::SeatRole(c.viewpoint, c.position, result))
                << c.players << " " << c.viewpoint << " " << c.position << " " << (int)c.source;
        }
    }

    class ResultRowsTest : public ResultUtilTest
    {
    protected:
        void SetUp() override
        {
            ResultUtilTest::SetUp();
            // Set before the writer and cells are made, because the tests read anchoredPosition,
            // which a plain Transform does not have.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            // The sink captures this fixture, so TearDown must clear it before the fixture and its
            // lines are gone.
            game::LevelLog::sink = game::LevelLogSink::Create([this](int32_t, Ref<System::String> text) { lines.push_back(Utf8(text)); });
            writer = AddScript<game::RowWriter>("Rows");
            writer->cellTemplate = AddScript<MorvaEngine::UI::Text>("Cell");
            writer->cellTemplate->set_text(Str("template"));
            // The template is inactive and has its own text, so a test can tell that only the
            // clones were shown and written.
            writer->cellTemplate->get_gameObject()->SetActive(false);
            writer->rowHeight = 30.0f;
            panel->rowWriter = writer;
        }
        void TearDown() override
        {
            game::LevelLog::sink = nullptr;
            Engine().transformClass = nullptr;
            ResultUtilTest::TearDown();
        }
        // The clones the next n cells are made from.
        void QueueCells(int32_t n)
        {
            // A row takes three clones, one per column, so two rows need six queued.
            for (int32_t i = 0; i < n; ++i)
                fake_engine::Recorder().QueueObjectResult(kCloneSingle, AddScript<MorvaEngine::UI::Text>("Clone").GetObject());
        }
        // Cells are stored row after row: row r, column c is at 3r + c, so index 5 is the second
        // row's value.
        Ref<MorvaEngine::UI::Text> CellAt(int32_t i) { return writer->cells->get_Item(i); }

        static constexpr const char* kCloneSingle = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
        static constexpr const char* kDestroy = "MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)";
        Ref<game::RowWriter> writer;
        std::vector<std::string> lines;
    };

    TEST_F(ResultRowsTest, EachRowIsTheTwoTextsAndTheValueInThreeColumnsOneRowHeightApart)
    {
        QueueCells(6);
        panel->WriteRow(New<game::RowEntry>(Str("East"), Str("Self drawn")), 12);
        // A null text gives an empty cell and still keeps its column.
        panel->WriteRow(New<game::RowEntry>(nullptr, Str("Bonus")), -4);
        EXPECT_EQ(writer->get_RowCount(), 2);
        ASSERT_EQ(writer->cells->get_Count(), 6);
        // Columns are 20 apart, and row r sits at -30r, the row height set in SetUp.
        const struct { const char* text; float x, y; } cells[] = {
            { "East", 0, 0 }, { "Self drawn", 20, 0 }, { "12", 40, 0 },
            { "", 0, -30 }, { "Bonus", 20, -30 }, { "-4", 40, -30 },
        };
        for (int32_t i = 0; i < 6; ++i)
        {
            Ref<MorvaEngine::UI::Text> cell = CellAt(i);
            EXPECT_EQ(Utf8(cell->get_text()), cells[i].text) << i;
            const MorvaEngine::Vector2 at = cell->get_rectTransform()->get_anchoredPosition();
            EXPECT_EQ(at.x, cells[i].x) << i;
            EXPECT_EQ(at.y, cells[i].y) << i;
            EXPECT_TRUE(cell->get_gameObject()->get_activeSelf()) << i;
            EXPECT_EQ(cell->get_transform()->get_parent().Get(), writer->get_transform().Get()) << "the writer's own transform when rows is unset";
        }
        EXPECT_EQ(Utf8(writer->cellTemplate->get_text()), "template");
        EXPECT_FALSE(writer->cellTemplate->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(lines.empty());
    }

    TEST_F(ResultRowsTest, RowsGoUnderTheirParentAndClearStartsAgainAtTheTop)
    {
        // Only the transform matters here; the second RowWriter is just an object to take it from.
        writer->rows = AddScript<game::RowWriter>("Parent")->get_transform();
        QueueCells(3);
        panel->WriteRow(New<game::RowEntry>(Str("a"), Str("b")), 0);
        EXPECT_EQ(CellAt(0)->get_transform()->get_parent().Get(), writer->rows.Get());
        const size_t destroyed = fake_engine::Recorder().Count(kDestroy);
        writer->Clear();
        EXPECT_EQ(writer->get_RowCount(), 0);
        EXPECT_EQ(writer->cells->get_Count(), 0);
        EXPECT_EQ(fake_engine::Recorder().Count(kDestroy), destroyed + 3) << "the written cells are destroyed";
        // The cell's whole GameObject is destroyed, not just its Text, and with no delay.
        EXPECT_EQ(fake_engine::Recorder().Last(kDestroy)->args, "<GameObject>, 0");
        QueueCells(3);
        panel->WriteRow(New<game::RowEntry>(Str("c"), Str("d")), 7);
        // Back at 0, not -30: Clear also resets the row position.
        EXPECT_EQ(CellAt(2)->get_rectTransform()->get_anchoredPosition().y, 0.0f);
        EXPECT_EQ(Utf8(CellAt(2)->get_text()), "7");
    }

    TEST_F(ResultRowsTest, WithoutAWriterOrATemplateNothingIsWrittenAndItIsLogged)
    {
        writer->cellTemplate = nullptr;
        const size_t clones = fake_engine::Recorder().Count(kCloneSingle);
        panel->WriteRow(New<game::RowEntry>(Str("a"), Str("b")), 1);
        EXPECT_EQ(writer->get_RowCount(), 0);
        EXPECT_EQ(fake_engine::Recorder().Count(kCloneSingle), clones);
        ASSERT_EQ(lines.size(), 1u);
        // With a writer but no template, the message is the writer's own. Without a writer, the
        // one checked below is logged instead, as the second line.
        EXPECT_EQ(lines[0], game::RowWriter::kNoTemplateLog);
        panel->rowWriter = nullptr;
        panel->WriteRow(New<game::RowEntry>(Str("a"), Str("b")), 1);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[1].find("no row writer"), std::string::npos);
    }
}
