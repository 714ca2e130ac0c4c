// Static constructors: once under a race, re-entry by the running thread, a stored failure
// raised at every access, threads that initialise each other's classes.
#include <atomic>
#include <barrier>
#include <chrono>

#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace static_constructor_tests
{

using namespace quorax_test;

namespace
{
    // Its constructor is slow on purpose, so threads that start together meet while it is still
    // running. The run counter and the value then show whether a second run happened or a thread
    // was let through early.
    class Raced : public System::Object
    {
        QUORAX_CLASS(Raced, "QuoraxTests", "Raced", System::Object)
        QUORAX_CCTOR(Raced)

    public:
        // TypeInit comes before the read: without it a first caller would get the zero that
        // s_Value starts with instead of 42.
        static int32_t get_Value()
        {
            TypeInit<Raced>();
            return s_Value;
        }
        // Atomic, so that even two constructor runs at the same time on different threads would
        // both be counted.
        static inline std::atomic<int> s_Runs;
        static inline int32_t s_Value;
    };

    void Raced::StaticConstructor()
    {
        s_Runs.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the others pile up
        // Written after the sleep, so a thread that did not wait for the constructor to end would
        // read 0 and be missing from the test's count.
        s_Value = 42;
    }

    class Reentrant : public System::Object
    {
        QUORAX_CLASS(Reentrant, "QuoraxTests", "Reentrant", System::Object)
        QUORAX_CCTOR(Reentrant)

    public:
        static int32_t get_Second()
        {
            TypeInit<Reentrant>();
            return s_Second;
        }
        static int32_t get_First()
        {
            TypeInit<Reentrant>();
            return s_First;
        }
        static inline int32_t s_First;
        static inline int32_t s_Second;
        // Starts at -1, a value the constructor cannot store here: 0 then proves that the nested
        // read took place and came before s_Second was set.
        static inline int32_t s_SecondSeenInside = -1;
    };

    // The nested get_Second calls TypeInit for the class whose constructor is already running on
    // this thread. It has to return at once, as waiting would block the thread on itself. The
    // trace is s_First = 1, then 0 read from s_Second, then s_Second = 2.
    void Reentrant::StaticConstructor()
    {
        s_First = 1;
        s_SecondSeenInside = get_Second();  // re-entry: proceeds, sees the partial state
        s_Second = 2;
    }

    class Throwing : public System::Object
    {
        QUORAX_CLASS(Throwing, "QuoraxTests", "Throwing", System::Object)
        QUORAX_CCTOR(Throwing)

    public:
        static int32_t get_Value()
        {
            TypeInit<Throwing>();
            return 1;
        }
        static inline int s_Runs;
    };

    // Counts the run before throwing, so failed runs are counted as well and a retry on a later
    // access would show as 2.
    void Throwing::StaticConstructor()
    {
        ++s_Runs;
        Throw(New<System::InvalidOperationException>(Str("boom")));
    }

    // Two classes whose static constructors, on two threads, each need the other.
    std::atomic<int> s_CrossStarted;

    // Holds each constructor until both have begun: the first caller raises the count to 1 and
    // spins, the second raises it to 2 and frees both. The count is never reset, so the meeting
    // works once per process, and a constructor that runs without its partner spins here for good.
    void AwaitBoth()
    {
        s_CrossStarted.fetch_add(1);
        while (s_CrossStarted.load() < 2)
            std::this_thread::yield();
    }

    class CrossB;
    class CrossA : public System::Object
    {
        QUORAX_CLASS(CrossA, "QuoraxTests", "CrossA", System::Object)
        QUORAX_CCTOR(CrossA)

    public:
        static inline int32_t s_Ready;
    };

    class CrossB : public System::Object
    {
        QUORAX_CLASS(CrossB, "QuoraxTests", "CrossB", System::Object)
        QUORAX_CCTOR(CrossB)

    public:
        static inline int32_t s_Ready;
    };

    // The body stands after both classes, so that CrossB is complete where it is used.
    void CrossA::StaticConstructor()
    {
        AwaitBoth();
        // The other thread is inside CrossB's constructor by now and is about to ask for CrossA.
        // If both waited, neither would end, so at least one has to go on with the other class
        // half initialised.
        TypeInit<CrossB>();
        s_Ready = 1;
    }

    void CrossB::StaticConstructor()
    {
        AwaitBoth();
        TypeInit<CrossA>();
        s_Ready = 1;
    }

    class Plain : public System::Object
    {
        QUORAX_CLASS(Plain, "QuoraxTests", "Plain", System::Object)
    };

    // Inherits from a class with a static constructor but declares none, to show that the base's
    // is not copied into the derived class's record.
    class DerivedFromRaced : public Raced
    {
        QUORAX_CLASS(DerivedFromRaced, "QuoraxTests", "DerivedFromRaced", Raced)
    };
}

TEST(QuoraxStaticConstructor, RunsOnceWhenEightThreadsRaceAndAllSeeItsResult)
{
    constexpr int kThreads = 8;
    std::barrier start(kThreads);
    std::atomic<int> sawValue{ 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            QuoraxThread* thread = QuoraxThreadAttach(QuoraxDomainGet());
            // Attaching is done before the barrier, so its cost does not spread the threads out
            // and all eight reach get_Value close together.
            start.arrive_and_wait();
            if (Raced::get_Value() == 42)
                sawValue.fetch_add(1);
            QuoraxThreadDetach(thread);
        });
    for (std::thread& t : threads)
        t.join();
    // Read after the joins, so both counters are final.
    EXPECT_EQ(Raced::s_Runs.load(), 1);
    EXPECT_EQ(sawValue.load(), kThreads);
    EXPECT_EQ(ClassOf<Raced>()->initState, kQuoraxTypeInitDone);
}

TEST(QuoraxStaticConstructor, ReentryFromTheRunningConstructorSeesPartialState)
{
    // This first access runs the whole constructor. The two checks after it look at what the
    // constructor left behind.
    EXPECT_EQ(Reentrant::get_First(), 1);
    EXPECT_EQ(Reentrant::s_SecondSeenInside, 0);
    EXPECT_EQ(Reentrant::get_Second(), 2);
}

TEST(QuoraxStaticConstructor, AThrowingConstructorRaisesTheSameTypeInitializationExceptionAtEveryAccess)
{
    // The first access runs the constructor. Its exception arrives wrapped, with the original kept
    // as the inner exception.
    Ref<System::TypeInitializationException> first = Raised<System::TypeInitializationException>([] { Throwing::get_Value(); });
    ASSERT_TRUE(first.Get() != nullptr);
    EXPECT_EQ(Utf8(first->get_Message()), "The type initializer for 'QuoraxTests.Throwing' threw an exception.");
    EXPECT_EQ(Utf8(first->get_TypeName()), "QuoraxTests.Throwing");
    Ref<System::InvalidOperationException> inner = As<System::InvalidOperationException>(first->get_InnerException());
    ASSERT_TRUE(inner.Get() != nullptr);
    EXPECT_EQ(Utf8(inner->get_Message()), "boom");

    Ref<System::TypeInitializationException> second = Raised<System::TypeInitializationException>([] { Throwing::get_Value(); });
    EXPECT_TRUE(ReferenceEquals(first, second));
    // Creating an object is an access too, both through New and through the raw call below, and
    // must raise the stored exception object and not a new one with equal text.
    Ref<System::TypeInitializationException> onNew = Raised<System::TypeInitializationException>([] { New<Throwing>(); });
    EXPECT_TRUE(ReferenceEquals(first, onNew));
    Ref<System::TypeInitializationException> onRaw =
        Raised<System::TypeInitializationException>([] { QuoraxObjectNew(ClassOf<Throwing>()); });
    EXPECT_TRUE(ReferenceEquals(first, onRaw));
    // Four accesses were made (two reads, New, the raw call), yet the constructor ran once.
    EXPECT_EQ(Throwing::s_Runs, 1);
    EXPECT_EQ(ClassOf<Throwing>()->initState, kQuoraxTypeInitFailed);
}

TEST(QuoraxStaticConstructor, ThreadsInitialisingEachOthersClassesDoNotWaitForEver)
{
    std::thread a([] {
        QuoraxThread* thread = QuoraxThreadAttach(QuoraxDomainGet());
        TypeInit<CrossA>();
        QuoraxThreadDetach(thread);
    });
    std::thread b([] {
        QuoraxThread* thread = QuoraxThreadAttach(QuoraxDomainGet());
        TypeInit<CrossB>();
        QuoraxThreadDetach(thread);
    });
    // A deadlock would show as a join that never returns, not as a failed check.
    a.join();
    b.join();
    // Each flag is set after the nested TypeInit, so 1 in both means that both constructors got
    // past it and finished.
    EXPECT_EQ(CrossA::s_Ready, 1);
    EXPECT_EQ(CrossB::s_Ready, 1);
}

TEST(QuoraxStaticConstructor, OnlyTheDeclaringClassOwnsIt)
{
    EXPECT_EQ(ClassOf<Plain>()->staticConstructor, nullptr);
    EXPECT_EQ(ClassOf<Plain>()->flags & kQuoraxClassHasStaticConstructor, 0u);
    EXPECT_EQ(ClassOf<DerivedFromRaced>()->staticConstructor, nullptr) << "a derived class does not rerun its base's";
    EXPECT_NE(ClassOf<Raced>()->staticConstructor, nullptr);
}

}  // namespace static_constructor_tests
