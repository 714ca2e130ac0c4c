// Monitors (re-entrant, exclusive, owner checks, wait and pulse) and thread attachment.
#include <atomic>

#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

using namespace quorax_test;

namespace
{
    class Gate : public System::Object
    {
        QUORAX_CLASS(Gate, "QuoraxTests", "Gate", System::Object)

    public:
        int64_t m_Count;
        bool m_Open;
    };
}

TEST(QuoraxMonitor, IsReentrantAndAnExtraExitRaises)
{
    Ref<Gate> gate = New<Gate>();
    QuoraxObject* o = gate.GetObject();
    EXPECT_FALSE(QuoraxMonitorIsEntered(o));
    QuoraxMonitorEnter(o);
    QuoraxMonitorEnter(o);
    EXPECT_TRUE(QuoraxMonitorIsEntered(o));
    QuoraxMonitorExit(o);
    EXPECT_TRUE(QuoraxMonitorIsEntered(o)) << "entered twice, exited once";
    QuoraxMonitorExit(o);
    EXPECT_FALSE(QuoraxMonitorIsEntered(o));
    EXPECT_EQ(RaisedMessage<System::SynchronizationLockException>([&] { QuoraxMonitorExit(o); }),
              "Object synchronization method was called from an unsynchronized block of code.");
    Ref<Gate> neverLocked = New<Gate>();
    Raised<System::SynchronizationLockException>([&] { QuoraxMonitorExit(neverLocked.GetObject()); });
    Raised<System::ArgumentNullException>([] { QuoraxMonitorEnter(nullptr); });
}

TEST(QuoraxMonitor, IsExclusiveAndANonOwnerCannotExit)
{
    Ref<Gate> gate = New<Gate>();
    QuoraxObject* o = gate.GetObject();
    QuoraxMonitorEnter(o);
    bool tryNow = true, tryBriefly = true, exitRaised = false;
    RunAttached([&] {
        tryNow = QuoraxMonitorTryEnter(o, 0);
        tryBriefly = QuoraxMonitorTryEnter(o, 30);
        try
        {
            QuoraxMonitorExit(o);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            exitRaised = As<System::SynchronizationLockException>(w.Exception()).Get() != nullptr;
        }
    });
    EXPECT_FALSE(tryNow);
    EXPECT_FALSE(tryBriefly);
    EXPECT_TRUE(exitRaised);
    EXPECT_TRUE(QuoraxMonitorIsEntered(o)) << "the failed exit changed nothing";
    QuoraxMonitorExit(o);

    bool taken = false;
    RunAttached([&] {
        taken = QuoraxMonitorTryEnter(o, 1000);
        QuoraxMonitorExit(o);
    });
    EXPECT_TRUE(taken);

    // Counting without atomics: only exclusion keeps the total.
    constexpr int kThreads = 4, kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            QuoraxThread* thread = QuoraxThreadAttach(QuoraxDomainGet());
            for (int i = 0; i < kRounds; ++i)
            {
                Lock lock(gate);
                gate->m_Count = gate->m_Count + 1;
            }
            QuoraxThreadDetach(thread);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(gate->m_Count, (int64_t)kThreads * kRounds);
}

namespace
{
    // Two threads count through timed entries of one monitor; with plantRace the second
    // counts without entering. Only the monitor orders the counts.
    void CountThroughTimedEntries(bool plantRace)
    {
        Ref<Gate> gate = New<Gate>();
        QuoraxObject* o = gate.GetObject();
        // The monitor is made here: a thread that attached and then made a monitor goes
        // unseen by the thread sanitizer afterwards (see the closing note of the tsan docs).
        QuoraxMonitorEnter(o);
        QuoraxMonitorExit(o);
        constexpr int kRounds = 2000;
        int64_t count = 0;
        // Relaxed, so that the meeting orders nothing: attaching and detaching take locks,
        // and a thread that ran after the other's detach would be ordered after all of it.
        std::atomic<int> attached{ 0 };
        auto run = [&](bool enter) {
            QuoraxThread* thread = QuoraxThreadAttach(QuoraxDomainGet());
            attached.fetch_add(1, std::memory_order_relaxed);
            while (attached.load(std::memory_order_relaxed) < 2)
                std::this_thread::yield();
            for (int i = 0; i < kRounds; ++i)
            {
                if (enter)
                {
                    while (!QuoraxMonitorTryEnter(o, 1000))
                    {
                    }
                }
                count = count + 1;
                gate->m_Count = gate->m_Count + 1;
                if (enter)
                    QuoraxMonitorExit(o);
            }
            QuoraxThreadDetach(thread);
        };
        std::thread first(run, true), second(run, !plantRace);
        first.join();
        second.join();
        if (!plantRace)
        {
            EXPECT_EQ(count, 2 * kRounds);
            EXPECT_EQ(gate->m_Count, 2 * kRounds);
        }
    }
}

// Under the thread sanitizer this also checks that it sees timed entries: unseen, the
// counts would be reported as a race.
TEST(QuoraxMonitor, TimedEntriesExcludeEachOther)
{
    CountThroughTimedEntries(false);
}

TEST(QuoraxMonitor, ARaceBesideTimedEntriesIsReported)
{
#if defined(MORVA_TSAN)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The sanitizer ends a process that reported a race with exit code 66.
    EXPECT_EXIT(
        {
            CountThroughTimedEntries(true);
            exit(0);
        },
        ::testing::ExitedWithCode(66), "WARNING: ThreadSanitizer: data race");
#else
    GTEST_SKIP() << "races are seen by the thread sanitizer build only";
#endif
}

TEST(QuoraxMonitor, WaitReleasesTheMonitorUntilPulsed)
{
    Ref<Gate> gate = New<Gate>();
    QuoraxObject* o = gate.GetObject();
    Raised<System::SynchronizationLockException>([&] { QuoraxMonitorWait(o, 0); });
    Raised<System::SynchronizationLockException>([&] { QuoraxMonitorPulse(o); });

    QuoraxMonitorEnter(o);
    EXPECT_FALSE(QuoraxMonitorWait(o, 20)) << "nobody pulses: times out, owning again";
    EXPECT_TRUE(QuoraxMonitorIsEntered(o));
    QuoraxMonitorExit(o);

    std::atomic<bool> ready{ false };
    bool pulsed = false;
    std::thread waiter([&] {
        QuoraxThread* thread = QuoraxThreadAttach(QuoraxDomainGet());
        QuoraxMonitorEnter(o);
        QuoraxMonitorEnter(o);  // a re-entered monitor is released whole while waiting
        ready = true;           // set while owning: main can enter only once we wait
        while (!gate->m_Open)
            pulsed = QuoraxMonitorWait(o, -1);
        QuoraxMonitorExit(o);
        EXPECT_TRUE(QuoraxMonitorIsEntered(o)) << "the re-entry count came back";
        QuoraxMonitorExit(o);
        QuoraxThreadDetach(thread);
    });
    while (!ready.load())
        std::this_thread::yield();
    QuoraxMonitorEnter(o);
    gate->m_Open = true;
    QuoraxMonitorPulse(o);
    QuoraxMonitorExit(o);
    waiter.join();
    EXPECT_TRUE(pulsed);
}

TEST(QuoraxMonitor, LocksUnscannedObjects)
{
    // Strings, boxes of primitives and primitive arrays are not scanned by the collector,
    // so their word 8 cannot keep a monitor alive: it must survive collections by itself.
    Ref<QuoraxString> text = Str("locked text");
    Ref<Array<int32_t>> numbers = Array<int32_t>::New(8);
    Ref<System::Object> boxed = quorax::Box<int32_t>(3);
    QuoraxObject* objects[] = { text.GetObject(), numbers.GetObject(), boxed.GetObject() };
    for (QuoraxObject* o : objects)
        QuoraxMonitorEnter(o);
    for (int round = 0; round < 3; ++round)
    {
        CollectAll();
        for (int i = 0; i < 2000; ++i)
        {
            // Monitors of other objects reuse freed memory. Each is left again at once: a
            // thread holding thousands of locks is past what the thread sanitizer tracks.
            Ref<Gate> other = New<Gate>();
            Lock gateLock(other);
            Ref<QuoraxString> garbage = Str("garbage");
            Lock lock(garbage);
        }
    }
    for (QuoraxObject* o : objects)
    {
        EXPECT_TRUE(QuoraxMonitorIsEntered(o));
        bool other = true;
        RunAttached([&] { other = QuoraxMonitorTryEnter(o, 0); });
        EXPECT_FALSE(other);
        QuoraxMonitorExit(o);
        EXPECT_FALSE(QuoraxMonitorIsEntered(o));
    }
}

TEST(QuoraxThreads, CurrentIsNullBeforeAttachAndAfterDetach)
{
    EXPECT_NE(QuoraxThreadCurrent(), nullptr) << "the main thread is attached by start-up";
    EXPECT_STREQ(QuoraxDomainGetName(QuoraxDomainGet()), "QUORAX Root Domain");
    bool before = false, attached = false, same = false, after = false;
    std::thread worker([&] {
        before = QuoraxThreadCurrent() == nullptr;
        QuoraxThread* thread = QuoraxThreadAttach(QuoraxDomainGet());
        attached = thread != nullptr && QuoraxThreadCurrent() == thread;
        same = QuoraxThreadAttach(QuoraxDomainGet()) == thread;
        QuoraxThreadDetach(thread);
        after = QuoraxThreadCurrent() == nullptr;
    });
    worker.join();
    EXPECT_TRUE(before);
    EXPECT_TRUE(attached);
    EXPECT_TRUE(same);
    EXPECT_TRUE(after);

    // A thread that ends attached is detached as it exits; collections go on.
    std::thread forgetful([] { QuoraxThreadAttach(QuoraxDomainGet()); });
    forgetful.join();
    QuoraxGCCollect();
}
