// The self-filling bar on the coroutine driver with seeded step sizes: it fills, hides and
// calls back once (or only hides without a callback), pauses when the one-in-twenty draw
// hits, restarts on a second Begin, and its last unclipped step can read past 100 %.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/Panels/PanelTexts.h"
#include "Game/Common/Panels/SimulatedProgressBar.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace simulated_progress_bar_tests
{
    using namespace game_test;
    using game::SimulatedProgressBar;

    constexpr const char* kIntDraw = "MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)";
    constexpr float kFrame = 1.0f / 60.0f;

    int g_Completed = 0;
    void Completed() { ++g_Completed; }

    class SimulatedProgressBarTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::CoroutineDriver::Install();
            fake_engine::SettingsFakes::Get().Install();
            fake_engine::SettingsFakes::Get().SeedRandom(11);
            fake_engine::Recorder().SetResult(kIntDraw, 1);  // no pause
            g_Completed = 0;
            bar = AddScript<SimulatedProgressBar>("Bar");
            bar->bar = AddScript<MorvaEngine::UI::Image>("Fill");
            bar->label = AddScript<MorvaEngine::UI::Text>("Label");
        }
        void TearDown() override
        {
            fake_engine::CoroutineDriver::StopAll();
            fake_engine::SettingsFakes::Get().Reset();
            bar = nullptr;
            GameTest::TearDown();
        }
        // Frames until the bar hides (or the limit): how many it took.
        int RunToEnd(int limit = 500)
        {
            int frames = 0;
            while (bar->get_gameObject()->get_activeSelf() && frames < limit)
            {
                fake_engine::CoroutineDriver::Frame(kFrame);
                ++frames;
            }
            return frames;
        }

        Ref<SimulatedProgressBar> bar;
    };

    TEST_F(SimulatedProgressBarTest, FillsInSmallStepsThenHidesAndCallsBackOnce)
    {
        bar->onComplete = System::Action<>::Create(&Completed);
        bar->Begin();
        EXPECT_TRUE(bar->get_gameObject()->get_activeSelf());
        const int frames = RunToEnd();
        EXPECT_FALSE(bar->get_gameObject()->get_activeSelf());
        // Steps of 1 to 3 %: between 34 and 100 of them.
        EXPECT_GE(frames, 33);
        EXPECT_LE(frames, 101);
        EXPECT_GE(bar->get_fill(), 1.0f);
        EXPECT_LT(bar->get_fill(), 1.0f + SimulatedProgressBar::kStepMax + 1e-4f);
        EXPECT_FLOAT_EQ(bar->bar->get_fillAmount(), 1.0f);
        for (int i = 0; i < 10; ++i)
            fake_engine::CoroutineDriver::Frame(kFrame);
        EXPECT_EQ(g_Completed, 1);
    }

    TEST_F(SimulatedProgressBarTest, WithoutACallbackItStillHides)
    {
        bar->Begin();
        RunToEnd();
        EXPECT_FALSE(bar->get_gameObject()->get_activeSelf());
        EXPECT_EQ(fake_engine::CoroutineDriver::Running(), 0);
    }

    // The routine stepped by hand: the driver does not keep waits.
    TEST_F(SimulatedProgressBarTest, AHitOnTheOneInTwentyDrawPausesBeforeTheStep)
    {
        fake_engine::Recorder().SetResult(kIntDraw, 0);
        Ref<System::Collections::IEnumerator> routine = bar->FillRoutine();
        ASSERT_TRUE(routine->MoveNext());
        Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(routine->get_Current());
        ASSERT_TRUE(wait.Get() != nullptr);
        EXPECT_GE(wait->seconds, SimulatedProgressBar::kPauseMin);
        EXPECT_LE(wait->seconds, SimulatedProgressBar::kPauseMax);
        EXPECT_EQ(bar->get_fill(), 0.0f);
        ASSERT_TRUE(routine->MoveNext());
        EXPECT_GE(bar->get_fill(), SimulatedProgressBar::kStepMin);
        EXPECT_TRUE(routine->get_Current().Get() == nullptr);
        // A miss steps at once.
        fake_engine::Recorder().SetResult(kIntDraw, 7);
        const float before = bar->get_fill();
        ASSERT_TRUE(routine->MoveNext());
        EXPECT_TRUE(routine->get_Current().Get() == nullptr);
        EXPECT_GT(bar->get_fill(), before);
    }

    TEST_F(SimulatedProgressBarTest, ASecondBeginStartsAgainFromZero)
    {
        bar->Begin();
        for (int i = 0; i < 20; ++i)
            fake_engine::CoroutineDriver::Frame(kFrame);
        ASSERT_GT(bar->get_fill(), 0.1f);
        bar->Hide();
        bar->Begin();
        EXPECT_TRUE(bar->get_gameObject()->get_activeSelf());
        EXPECT_LE(bar->get_fill(), SimulatedProgressBar::kStepMax + 1e-4f);
    }

    TEST_F(SimulatedProgressBarTest, TheLastStepIsNotClipped)
    {
        bar->Advance(0.985f);
        bar->Advance(0.03f);
        EXPECT_EQ(Utf8(bar->label->get_text()), "101.5%");
        EXPECT_FLOAT_EQ(bar->bar->get_fillAmount(), 1.0f);
    }
}
