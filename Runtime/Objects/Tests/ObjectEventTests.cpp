// Object event callbacks: order, removal during a walk, and the will-destroy kind.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace object_event_tests
{

namespace
{
    class ObjectEventTest : public ::testing::Test
    {
    protected:
        // One callback's user data: its name and what it does when called.
        struct Listener
        {
            ObjectEventTest* test;
            const char* name;
            Listener* removes = nullptr;  // removed by this callback when it runs
            bool addsNew = false;
        };

        void SetUp() override
        {
            m_Object = CreateTestObject<ObjectsTestNamed>();
            ASSERT_NE(nullptr, m_Object);
        }
        // The will-destroy walk runs in here, while the listeners and m_Calls still exist; gtest
        // destroys the fixture's members only after TearDown.
        void TearDown() override { DeleteObjectInternal(m_Object); }

        // Static so that it can be passed as a plain function pointer; the fixture is reached
        // through the listener in userData. The call is logged before the callback list is
        // changed, as name and kind: "c:0" is listener c called with kind 0.
        static void OnEvent(void* userData, Object* object, int kind)
        {
            Listener* listener = static_cast<Listener*>(userData);
            ObjectEventTest* test = listener->test;
            test->m_Calls.push_back(std::string(listener->name) + ":" + std::to_string(kind));
            EXPECT_EQ(test->m_Object, object);
            // Every listener registers this same function, so the user data alone tells the
            // registrations apart.
            if (listener->removes != nullptr)
                object->RemoveEvent(OnEvent, listener->removes);
            if (listener->addsNew)
                object->AddEvent(OnEvent, &test->m_Late);
        }

        // Listeners live as long as the fixture: the object's will-destroy walk in TearDown
        // still calls them.
        Listener& Make(const std::string& name)
        {
            // The object keeps the listener's address and the listener keeps the name's
            // characters. Adding at the end of a deque leaves references to its elements valid; a
            // vector would move them as it grows and leave both pointers dangling.
            return m_Listeners.emplace_back(Listener{this, m_Names.emplace_back(name).c_str()});
        }
        void Add(Listener& listener) { m_Object->AddEvent(OnEvent, &listener); }
        std::vector<std::string> Invoke(int kind)
        {
            // Cleared first, so the result holds the calls of this walk alone.
            m_Calls.clear();
            m_Object->InvokeEvent(kind);
            return m_Calls;
        }

        std::deque<std::string> m_Names;
        std::deque<Listener> m_Listeners;
        Object* m_Object = nullptr;
        std::vector<std::string> m_Calls;
        // A member and not a local of OnEvent, because it stays registered after the callback that
        // added it returns.
        Listener m_Late{this, "late"};
    };

    typedef std::vector<std::string> Calls;
}

TEST_F(ObjectEventTest, NewestCallbackFirst)
{
    Listener& a = Make("a"), &b = Make("b"), &c = Make("c");
    Add(a);
    Add(b);
    Add(c);
    EXPECT_EQ((Calls{"c:0", "b:0", "a:0"}), Invoke(kObjectEventBecameVisible));
    EXPECT_EQ((Calls{"c:3", "b:3", "a:3"}), Invoke(kObjectEventAnimatorClearEvaluation));
}

TEST_F(ObjectEventTest, CallbackRemovingItselfRunsOnce)
{
    Listener& a = Make("a"), &self = Make("self"), &c = Make("c");
    self.removes = &self;
    Add(a);
    Add(self);
    Add(c);
    // The walk must go on to a although the entry it stands on has just been removed.
    EXPECT_EQ((Calls{"c:1", "self:1", "a:1"}), Invoke(kObjectEventBecameInvisible));
    EXPECT_FALSE(m_Object->HasEvent(OnEvent, &self));
    EXPECT_EQ((Calls{"c:1", "a:1"}), Invoke(kObjectEventBecameInvisible));
}

TEST_F(ObjectEventTest, CallbackRemovedEarlierInTheWalkIsSkipped)
{
    Listener& a = Make("a"), &b = Make("b"), &remover = Make("remover");
    remover.removes = &a;  // a comes after remover in the walk
    Add(a);
    Add(b);
    Add(remover);
    // The order is remover, b, a, so a is already gone when the walk would reach it, with b still
    // called in between.
    EXPECT_EQ((Calls{"remover:0", "b:0"}), Invoke(kObjectEventBecameVisible));
    EXPECT_FALSE(m_Object->HasEvent(OnEvent, &a));
    remover.removes = nullptr;
    EXPECT_EQ((Calls{"remover:0", "b:0"}), Invoke(kObjectEventBecameVisible));
}

TEST_F(ObjectEventTest, CallbacksAddedDuringTheWalkWaitForTheNext)
{
    Listener& a = Make("a"), &adder = Make("adder");
    adder.addsNew = true;
    Add(a);
    Add(adder);
    EXPECT_EQ((Calls{"adder:0", "a:0"}), Invoke(kObjectEventBecameVisible));
    // Otherwise the second walk would register m_Late once more.
    adder.addsNew = false;
    // The late listener was the last one added, so it now runs first.
    EXPECT_EQ((Calls{"late:0", "adder:0", "a:0"}), Invoke(kObjectEventBecameVisible));
}

TEST_F(ObjectEventTest, RemoveTakesOneMatchingPairFromTheFront)
{
    Listener& a = Make("a"), &b = Make("b");
    // The same pair may be registered twice: from the front the list is now a, b, a.
    Add(a);
    Add(b);
    Add(a);
    m_Object->RemoveEvent(OnEvent, &a);
    EXPECT_EQ((Calls{"b:0", "a:0"}), Invoke(kObjectEventBecameVisible)) << "the newer a went, the older stays";
    EXPECT_TRUE(m_Object->HasEvent(OnEvent, &a));

    Listener& stranger = Make("stranger");
    m_Object->RemoveEvent(OnEvent, &stranger);  // no match: nothing happens
    // The user data is registered, but with another function, so this matches nothing either.
    m_Object->RemoveEvent(nullptr, &a);
    EXPECT_EQ((Calls{"b:0", "a:0"}), Invoke(kObjectEventBecameVisible));
    EXPECT_FALSE(m_Object->HasEvent(OnEvent, &stranger));
}

TEST_F(ObjectEventTest, WalkOverManyCallbacks)
{
    // More nodes than the walk keeps inline; every third removes its successor in the walk.
    std::vector<Listener*> listeners(100);
    for (int i = 0; i < 100; ++i)
    {
        listeners[i] = &Make("n" + std::to_string(i));
        Add(*listeners[i]);  // walk order: 99, 98, ..., 0
    }
    Calls expected;
    for (int i = 99; i >= 0; --i)
    {
        // Set before the walk starts: 99 removes 98, 96 removes 95, and so on down to 3, which
        // removes 2. Listener 0 has no successor to remove.
        if (i % 3 == 0 && i > 0)
            listeners[i]->removes = listeners[i - 1];
        // True for 98, 95, ..., 2, whose predecessor in the walk is a multiple of three. These 33
        // are skipped, so 67 calls are expected: 99, 97, 96, 94, 93, ..., 1, 0.
        const bool removedBefore = i < 99 && (i + 1) % 3 == 0;
        if (!removedBefore)
            expected.push_back(std::string(listeners[i]->name) + ":0");
    }
    EXPECT_EQ(expected, Invoke(kObjectEventBecameVisible));
}

namespace
{
    struct Recorder
    {
        Calls* calls;
        const char* name;
        static void Record(void* userData, Object* object, int kind)
        {
            Recorder* recorder = static_cast<Recorder*>(userData);
            // The suffix shows up only if the ID is already 0, so the plain texts expected below
            // also prove that the callbacks run while the object still has its ID.
            recorder->calls->push_back(std::string(recorder->name) + ":" + std::to_string(kind) +
                                       (object->GetInstanceID() != 0 ? "" : " without ID"));
        }
    };
}

TEST(ObjectEvents, WillDestroyReachesEveryCallbackOnce)
{
    Object* doomed = CreateTestObject<ObjectsTestNamed>();
    ASSERT_NE(nullptr, doomed);
    Calls recorded;
    Recorder first{&recorded, "first"}, second{&recorded, "second"};
    doomed->AddEvent(Recorder::Record, &first);
    doomed->AddEvent(Recorder::Record, &second);
    // The recorders and the list they write to are locals declared before this call, so they
    // outlive the walk it starts.
    DeleteObjectInternal(doomed);
    EXPECT_EQ((Calls{"second:2", "first:2"}), recorded);
}

}  // namespace object_event_tests
