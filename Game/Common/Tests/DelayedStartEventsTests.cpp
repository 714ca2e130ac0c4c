// The delayed start events: both waits with or without subscribers, the shared static events
// of two instances, and a raising handler that ends the coroutine.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/Services/DelayedStartEvents.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace delayed_start_events_tests
{
    using namespace game_test;
    using game::DelayedStartEvents;
    using Routine = Ref<System::Collections::IEnumerator>;

    class DelayedStartEventsTest : public GameTest
    {
    protected:
        void TearDown() override
        {
            // The events are static and outlive the test, while the handlers made by Note hold
            // this fixture's address. A handler left subscribed would write to a destroyed fixture
            // when a later test raises the event.
            DelayedStartEvents::FirstDelayElapsed.Clear();
            DelayedStartEvents::SecondDelayElapsed.Clear();
            GameTest::TearDown();
        }
        Ref<System::Action<>> Note(const char* what)
        {
            return System::Action<>::Create([this, what] { raised.push_back(what); });
        }
        // The seconds of the wait the routine stands at.
        static float Waits(Routine routine) { return As<MorvaEngine::WaitForSeconds>(routine->get_Current())->seconds; }

        std::vector<std::string> raised;
    };

    TEST_F(DelayedStartEventsTest, WithoutSubscribersBothWaitsRunAndTheRoutineEnds)
    {
        Ref<DelayedStartEvents> events = AddScript<DelayedStartEvents>("Events");
        Routine routine = events->Start();
        // Three steps cover the routine: to the first wait, past the first event to the second
        // wait, and past the second event to the end.
        ASSERT_TRUE(routine->MoveNext());
        EXPECT_FLOAT_EQ(Waits(routine), 5.0f);
        ASSERT_TRUE(routine->MoveNext());
        EXPECT_FLOAT_EQ(Waits(routine), 5.0f);  // the second event 10 s after the start
        EXPECT_FALSE(routine->MoveNext());
    }

    TEST_F(DelayedStartEventsTest, EachEventComesAfterItsWaitAndTwoInstancesRaiseEachTwice)
    {
        Ref<DelayedStartEvents> a = AddScript<DelayedStartEvents>("A");
        Ref<DelayedStartEvents> b = AddScript<DelayedStartEvents>("B");
        // Delays belong to the instance while the events are shared, so b gets its own values to
        // tell the two routines apart.
        b->firstDelay = 1.0f;
        b->secondDelay = 2.0f;
        DelayedStartEvents::add_FirstDelayElapsed(Note("first"));
        DelayedStartEvents::add_SecondDelayElapsed(Note("second"));
        Routine ra = a->Start(), rb = b->Start();
        ASSERT_TRUE(ra->MoveNext());
        ASSERT_TRUE(rb->MoveNext());
        EXPECT_FLOAT_EQ(Waits(rb), 1.0f);
        EXPECT_TRUE(raised.empty());
        // This step passes a's first wait and raises the first event. The single "first" handler
        // will hear it again when b gets there.
        ASSERT_TRUE(ra->MoveNext());
        EXPECT_EQ(raised, (std::vector<std::string>{ "first" }));
        ASSERT_TRUE(rb->MoveNext());
        EXPECT_FLOAT_EQ(Waits(rb), 2.0f);
        EXPECT_FALSE(ra->MoveNext());
        EXPECT_FALSE(rb->MoveNext());
        EXPECT_EQ(raised, (std::vector<std::string>{ "first", "first", "second", "second" }));

        // A removed handler hears nothing more.
        raised.clear();
        Ref<System::Action<>> kept = Note("kept");
        // Drops the "first" handler, which would otherwise still write to the log. The "second"
        // handler stays, but two steps do not reach its event.
        DelayedStartEvents::FirstDelayElapsed.Clear();
        DelayedStartEvents::add_FirstDelayElapsed(kept);
        DelayedStartEvents::remove_FirstDelayElapsed(kept);
        Routine again = a->Start();
        again->MoveNext();
        again->MoveNext();
        EXPECT_TRUE(raised.empty());
    }

    TEST_F(DelayedStartEventsTest, AHandlerThatRaisesEndsTheRoutineBeforeTheSecondEvent)
    {
        Ref<DelayedStartEvents> events = AddScript<DelayedStartEvents>("Events");
        DelayedStartEvents::add_FirstDelayElapsed(System::Action<>::Create([] {
            quorax::Throw(New<System::InvalidOperationException>(QUORAX_STR("handler failed")));
        }));
        DelayedStartEvents::add_SecondDelayElapsed(Note("second"));
        Routine routine = events->Start();
        ASSERT_TRUE(routine->MoveNext());
        // The handler runs inside MoveNext, so its exception comes out of this call and the
        // routine never gets to the second event, although that one has a subscriber.
        EXPECT_ANY_THROW(routine->MoveNext());
        EXPECT_TRUE(raised.empty());
    }
}
