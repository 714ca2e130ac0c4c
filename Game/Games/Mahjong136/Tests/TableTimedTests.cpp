// The 136-tile table's short timed coroutines, driven frame by frame on the fake engine's
// virtual clock, and the per-seat figures of the variants' score display.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Session/GameBase.h"
#include "Game/Common/GameUtil.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/String.h"

namespace table_timed_tests
{
    using namespace game_test;
    using fake_engine::ScriptRunner;

    Ref<System::String> TimedText(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // Replaces two virtual methods of the table: the hub comes from a field the fixture fills, and
    // each clean-up call is counted instead of carried out.
    class TimedTable final : public game::MahjongTable
    {
        QUORAX_CLASS(TimedTable, "", "TableTimedTestTable", game::MahjongTable)

    public:
        TimedTable() { cleanUps = 0; }
        Ref<game::TableUiHub> GetHud() override { return hud; }
        void OnCleanUp() override { ++cleanUps; }

        // Null until the fixture's SetUp assigns it, so no coroutine may be started on the table
        // before then.
        Ref<game::TableUiHub> hud;
        int32_t cleanUps;
    };
}

// Stands at global scope with the qualified class name, which is why the namespace closes before
// it and opens again after it.
QUORAX_REGISTER(table_timed_tests::TimedTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace table_timed_tests
{
    // Builds a table with a four-player hub and a countdown panel whose digits can be read back as
    // a number. The tests start a coroutine on the table and then move time on only through
    // ScriptRunner::Frame.
    class TableTimedTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            ScriptRunner::Install();
            // The list of shown texts is static and outlives a test. The notice test counts from
            // zero, so leftovers would break its counts.
            game::NoticeService::get_ShownTexts()->Clear();
            // A new controller for each test, so that a seated flag set by one test does not carry
            // over to the next.
            game::SessionController::Instance = New<game::SessionController>();
            game::RequestApi::get_Instance()->set_MyPlayer(New<game::PlayerInfo>());
            game::SeatUtil::set_playerCount(4);
            table = AddScript<TimedTable>("Table");
            table->hud = AddScript<game::TableUiHub>("Hud");
            panel = AddScript<game::ActionPanel>("Actions");
            table->hud->actionPanel = panel;
            panel->countdown = Engine().CreateGameObject("Countdown");
            panel->countdownB = Engine().CreateGameObject("CountdownB");
            // Both objects start inactive, so finding them active later proves that the coroutine
            // switched them on.
            panel->countdown->SetActive(false);
            panel->countdownB->SetActive(false);
            panel->tensDigit = AddScript<MorvaEngine::UI::Image>("Tens");
            panel->unitsDigit = AddScript<MorvaEngine::UI::Image>("Units");
            panel->digitSprites = Array<Ref<MorvaEngine::Sprite>>::New(10);
            // Ten separate sprite objects with the same name: Digit tells them apart by identity
            // alone, and the index is the digit.
            for (int32_t i = 0; i < 10; ++i)
                panel->digitSprites->at(i) = Ref<MorvaEngine::Sprite>::FromObject(
                    fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "digit"));
        }
        void TearDown() override
        {
            // The time scale is global and the countdown test leaves it at 50, so it is put back
            // to 1 for whichever test runs next.
            MorvaEngine::Time::set_timeScale(1.0f);
            game::SessionController::Instance = nullptr;
            table = nullptr;
            panel = nullptr;
            GameTest::TearDown();
        }

        // Turns a drawn image back into its digit by looking for its sprite in the panel's array.
        // Returns -1 when the image shows none of the ten sprites.
        int32_t Digit(Ref<MorvaEngine::UI::Image> image)
        {
            for (int32_t i = 0; i < 10; ++i)
                if (image->get_sprite().Get() == panel->digitSprites->at(i).Get())
                    return i;
            return -1;
        }
        // Joins the two digits, for example sprites 2 and 7 give 27. With neither image drawn the
        // result is -11, which no countdown value equals.
        int32_t Shown() { return Digit(panel->tensDigit) * 10 + Digit(panel->unitsDigit); }

        Ref<TimedTable> table;
        Ref<game::ActionPanel> panel;
    };

    TEST_F(TableTimedTest, ItemNoticesShowCountedItemsOneSecondApart)
    {
        // The result is made from a byte buffer, which gives it an itemCounts array that the loop
        // below can write to. All the counts the loop leaves alone stay 0.
        table->result = game::GameUtil::BytesToStruct<game::MahjongTable::TableResult>(Array<uint8_t>::New(6440));
        table->variantValues = Array<int32_t>::New(3);
        // Texts and counts are indexed by item id and not by position in variantValues, so six
        // entries are needed for the highest id, 5.
        table->variantTexts = Array<Ref<System::String>>::New(6);
        const int32_t ids[] = { 4, 1, 5 };
        // Item 4 counts 1, item 1 counts 0 and item 5 counts 2. Two notices are expected in all: a
        // zero is skipped, and a count of 2 still gives a single notice.
        const int32_t counts[] = { 1, 0, 2 };
        for (int32_t i = 0; i < 3; ++i)
        {
            table->variantValues->at(i) = ids[i];
            table->result.detail.itemCounts->at(ids[i]) = counts[i];
            table->variantTexts->at(ids[i]) = TimedText("item " + std::to_string(ids[i]));
        }
        Ref<MorvaEngine::Coroutine> running = table->StartCoroutine(table->ShowItemNotices());
        Ref<game::NoticeService::TextList> shown = game::NoticeService::get_ShownTexts();
        // Starting the coroutine runs it up to its first wait, so the first notice is there before
        // any frame has passed.
        ASSERT_EQ(1, shown->get_Count());
        EXPECT_EQ("item 4", quorax_test::Utf8(shown->get_Item(0)));
        // The two frames bracket the one-second wait: nothing new at 0.95 s, the next notice at
        // 1.05 s.
        ScriptRunner::Frame(0.95f);
        EXPECT_EQ(1, shown->get_Count());
        ScriptRunner::Frame(0.1f);  // item 1 counts 0: item 5 at once
        ASSERT_EQ(2, shown->get_Count());
        EXPECT_EQ("item 5", quorax_test::Utf8(shown->get_Item(1)));
        // The coroutine also waits a second after its last notice, so it is still running here and
        // ends only 1.05 s later.
        EXPECT_EQ(1, ScriptRunner::RunningCoroutines());
        ScriptRunner::Frame(0.95f);
        EXPECT_EQ(1, ScriptRunner::RunningCoroutines());
        ScriptRunner::Frame(0.1f);
        EXPECT_EQ(0, ScriptRunner::RunningCoroutines());
        EXPECT_EQ(2, shown->get_Count());
    }

    TEST_F(TableTimedTest, TheCleanUpHookRunsAfterFiveSeconds)
    {
        table->StartCoroutine(table->HookAfterDelay());
        // The hook must not have run at 4.9 s and must have run exactly once at 5.1 s, which pins
        // the delay to five seconds within a tenth or so.
        ScriptRunner::Frame(4.9f);
        EXPECT_EQ(0, table->cleanUps);
        ScriptRunner::Frame(0.2f);
        EXPECT_EQ(1, table->cleanUps);
        EXPECT_EQ(0, ScriptRunner::RunningCoroutines());
    }

    TEST_F(TableTimedTest, TheCountdownShowsThirtyToZeroInRealTimeAtAnyTimeScale)
    {
        // A wait on scaled time would be over after about 0.6 s at scale 50. The same expectations
        // at both scales show that the count follows real time.
        for (const float scale : { 1.0f, 50.0f })
        {
            MorvaEngine::Time::set_timeScale(scale);
            game::SessionController::Instance->set_IsSeated(true);
            // The count is measured from this moment, so it is set before the start, whose first
            // step already draws a value. It is taken again in each pass because the clock has
            // moved on by some 30 s.
            table->countdownTick = MorvaEngine::Time::get_realtimeSinceStartup();
            table->StartCoroutine(table->RunCountdown());
            EXPECT_TRUE(panel->countdown->get_activeSelf());
            EXPECT_TRUE(panel->countdownB->get_activeSelf());
            // Read before the first frame, so the opening 30 is part of the list.
            std::vector<int32_t> seen{ Shown() };
            float elapsed = 0.0f;
            // The 40 s limit keeps a count that never ends from hanging the test. Frames of 0.25 s
            // look at each shown second about four times, so none is missed.
            while (ScriptRunner::RunningCoroutines() > 0 && elapsed < 40.0f)
            {
                ScriptRunner::Frame(0.25f);
                elapsed += 0.25f;
                // Only changes are noted, so a full count leaves 31 entries, from 30 down to 0.
                if (Shown() != seen.back())
                    seen.push_back(Shown());
            }
            std::vector<int32_t> expected;
            for (int32_t s = 30; s >= 0; --s)
                expected.push_back(s);
            EXPECT_EQ(expected, seen) << scale;
            // The last value, 0, shows for the final second: the count ends once 30 s are up.
            EXPECT_GT(elapsed, 30.0f) << scale;
            // Elapsed time grows in steps of 0.25, which a float holds exactly, so the two bounds
            // together allow only 30.25 s.
            EXPECT_LT(elapsed, 30.5f) << scale;
            EXPECT_FALSE(panel->countdownB->get_activeSelf()) << scale;
        }
    }

    TEST_F(TableTimedTest, TheCountdownStopsAfterOneStepWithoutASeat)
    {
        // The session controller from SetUp was never marked as seated, and the player's own value
        // is set to -1 as well.
        game::RequestApi::get_Instance()->get_MyPlayer()->Attr0 = -1;
        table->countdownTick = MorvaEngine::Time::get_realtimeSinceStartup();
        table->StartCoroutine(table->RunCountdown());
        EXPECT_EQ(30, Shown());
        // No frame was run: the coroutine drew 30 and finished within StartCoroutine. It leaves
        // the first countdown object active, as the next line checks.
        EXPECT_EQ(0, ScriptRunner::RunningCoroutines());
        EXPECT_TRUE(panel->countdown->get_activeSelf());
        EXPECT_FALSE(panel->countdownB->get_activeSelf());  // not seated: never shown
    }

    TEST_F(TableTimedTest, TheSeatFactorPrefersXAndTheNetAmountSharesTheTotal)
    {
        game::SeatUtil::set_playerCount(4);
        Ref<game::SeatNumbers> numbers = New<game::SeatNumbers>();
        numbers->x = 2;
        numbers->y = 2;
        // Seat 2 matches both x and y, and the factor for x wins.
        EXPECT_EQ(game::SeatUtil::get_tuning6(), numbers->SeatFactor(2));
        numbers->y = 1;
        // With y moved to 1, seat 1 matches y alone and gets the other factor. Seat 0 matches
        // neither and gets 0.
        EXPECT_EQ(game::SeatUtil::get_tuning7(), numbers->SeatFactor(1));
        EXPECT_EQ(0, numbers->SeatFactor(0));
        numbers->v = Array<int32_t>::New(4);
        numbers->v->at(0) = 5;
        // Each seat gets four times its own amount less the total of all seats. With amounts 5, 0,
        // 0, 0 that is 20 - 5 = 15 for seat 0 and 0 - 5 = -5 for each other seat, so the four add
        // up to 0.
        EXPECT_EQ(15, numbers->NetAmount(0));
        for (int32_t i = 1; i < 4; ++i)
            EXPECT_EQ(-5, numbers->NetAmount(i));
    }
}
