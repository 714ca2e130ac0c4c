// The two timed components: the hall guide's timer (started each time the guide is enabled)
// and the table tip's span (started at the engine's start), each two waits of its own
// delays raising its two static events in turn.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/Services/GuideHooks.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/TimedSignalComponent.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace timed_events_tests
{
    using namespace game_test;

    // The fixture steps the routines by hand instead of letting time pass, so a test sees each
    // wait and which events were raised before it.
    class TimedEventsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            Clear();
        }
        void TearDown() override
        {
            Clear();
            GameTest::TearDown();
        }
        // The events are static and outlive a test, while the handlers made by Note hold a pointer
        // to the fixture. A handler left behind would write into a destroyed object when a later
        // test raises the event.
        static void Clear()
        {
            game::GuideHooks::FirstTimer.Clear();
            game::GuideHooks::SecondTimer.Clear();
            game::TimedSignalComponent::Began.Clear();
            game::TimedSignalComponent::Ended.Clear();
        }
        // Each handler appends its mark to one shared string, which records both the order and the
        // number of the events.
        Ref<System::Action<>> Note(char mark)
        {
            return System::Action<>::Create([this, mark] { raised += mark; });
        }
        // Steps the routine once: the seconds of the wait it yielded, or -1 when it ended.
        static float Step(const Ref<System::Collections::IEnumerator>& routine)
        {
            // MoveNext runs the routine up to its next yield, so events due after a wait are
            // raised by the step that follows it. A yield that is not a wait in seconds gives -2,
            // which is distinct from the end.
            if (!routine->MoveNext())
                return -1.0f;
            Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(routine->get_Current());
            return wait.Get() != nullptr ? wait->seconds : -2.0f;
        }

        std::string raised;
    };

    TEST_F(TimedEventsTest, EnablingTheGuideRunsItsTimerAndEachEnablingRunsItAgain)
    {
        game::GuideHooks::FirstTimer.Add(Note('1'));
        game::GuideHooks::SecondTimer.Add(Note('2'));
        // This must exist before the guide is enabled, as it catches the started routine for the
        // test to step.
        StartedRoutines started;
        Ref<game::GuideHooks> guide = AddScript<game::GuideHooks>("Guide");
        EXPECT_EQ(guide->firstDelay, 0.5f);
        EXPECT_EQ(guide->secondDelay, 6.0f);
        // Delays changed after the defaults were checked must be the ones used. These values are
        // exact in binary, so the floats can be compared for equality.
        guide->firstDelay = 0.25f;
        guide->secondDelay = 3.0f;
        guide->OnEnable();
        ASSERT_EQ(started.count, 1);
        // The routine is kept here because the second enabling replaces the one held by the
        // helper.
        Ref<System::Collections::IEnumerator> timer = started.routine;
        EXPECT_EQ(Step(timer), 0.25f);
        EXPECT_EQ(raised, "");
        EXPECT_EQ(Step(timer), 3.0f);
        EXPECT_EQ(raised, "1");
        EXPECT_EQ(Step(timer), -1.0f);
        EXPECT_EQ(raised, "12");
        guide->OnEnable();
        EXPECT_EQ(started.count, 2);
        EXPECT_NE(started.routine.Get(), timer.Get());
    }

    TEST_F(TimedEventsTest, ATimerWithoutHandlersRunsToItsEnd)
    {
        StartedRoutines started;
        Ref<game::GuideHooks> guide = AddScript<game::GuideHooks>("Guide");
        // SetUp cleared the events, so nothing is attached and raising them must do no harm.
        guide->OnEnable();
        Ref<System::Collections::IEnumerator> timer = started.routine;
        EXPECT_EQ(Step(timer), 0.5f);
        EXPECT_EQ(Step(timer), 6.0f);
        EXPECT_EQ(Step(timer), -1.0f);
        // The span alike.
        Ref<game::TimedSignalComponent> signal = AddScript<game::TimedSignalComponent>("Signal");
        signal->Start();
        Ref<System::Collections::IEnumerator> span = started.routine;
        EXPECT_EQ(Step(span), 1.0f);
        EXPECT_EQ(Step(span), 5.0f);
        EXPECT_EQ(Step(span), -1.0f);
    }

    TEST_F(TimedEventsTest, TheSpanRaisesBeganAfterItsFirstDelayAndEndedAfterItsSecond)
    {
        game::TimedSignalComponent::Began.Add(Note('b'));
        game::TimedSignalComponent::Ended.Add(Note('e'));
        StartedRoutines started;
        Ref<game::TimedSignalComponent> signal = AddScript<game::TimedSignalComponent>("Signal");
        signal->firstDelay = 2.0f;
        // A delay of zero still yields a wait, so the end event comes one step after the begin
        // event, not together with it.
        signal->secondDelay = 0.0f;
        signal->Start();
        ASSERT_EQ(started.count, 1);
        Ref<System::Collections::IEnumerator> span = started.routine;
        EXPECT_EQ(Step(span), 2.0f);
        EXPECT_EQ(raised, "");
        EXPECT_EQ(Step(span), 0.0f);
        EXPECT_EQ(raised, "b");
        EXPECT_EQ(Step(span), -1.0f);
        EXPECT_EQ(raised, "be");
    }
}
