// The automatic start's countdown: the seconds shown as they run down on game time, the
// finish callback once at the end, a restart, a stop, and the default length.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/AutoStartControl.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"

namespace auto_start_control_tests
{
    using namespace game_test;
    using game::AutoStartControl;

    class AutoStartControlTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            control = AddScript<AutoStartControl>("AutoStart");
            control->label = AddScript<MorvaEngine::UI::Text>("Seconds");
            s_Finished = 0;
            control->Finished = System::Action<>::Create([] { ++s_Finished; });
        }
        void TearDown() override
        {
            control = nullptr;
            GameTest::TearDown();
        }
        // One frame of that many seconds; the label's text after it.
        std::string Frame(float seconds)
        {
            Engine().deltaTime = seconds;
            control->Update();
            return Utf8(control->label->get_text());
        }
        static inline Ref<AutoStartControl> control;
        static inline int s_Finished = 0;
    };

    TEST_F(AutoStartControlTest, TheCountdownShowsTheSecondsLeftAndFinishesOnce)
    {
        control->Update();  // not started: nothing runs
        EXPECT_FALSE(control->Running);
        control->seconds = 3.0f;
        control->Start();
        EXPECT_TRUE(control->Running);
        EXPECT_EQ(Utf8(control->label->get_text()), "3");
        EXPECT_EQ(Frame(0.5f), "3");  // 2.5 left: rounded up
        EXPECT_EQ(Frame(1.0f), "2");
        EXPECT_EQ(Frame(1.0f), "1");
        EXPECT_EQ(s_Finished, 0);
        EXPECT_EQ(Frame(0.75f), "0");
        EXPECT_FALSE(control->Running);
        EXPECT_EQ(s_Finished, 1);
        Frame(1.0f);
        EXPECT_EQ(s_Finished, 1) << "finished once";
    }

    TEST_F(AutoStartControlTest, ARestartBeginsAgainAndAStopEndsWithoutTheCallback)
    {
        control->seconds = 2.0f;
        control->Start();
        Frame(1.5f);
        control->Start();
        EXPECT_EQ(Utf8(control->label->get_text()), "2");
        control->Stop();
        Frame(5.0f);
        EXPECT_EQ(s_Finished, 0);
        // No length set: the default one; no label and no callback are fine too.
        control->seconds = 0.0f;
        control->label = nullptr;
        control->Finished = nullptr;
        control->Start();
        EXPECT_EQ(control->remaining, AutoStartControl::kDefaultSeconds);
        Engine().deltaTime = AutoStartControl::kDefaultSeconds;
        control->Update();
        EXPECT_FALSE(control->Running);
    }
}
