/*
 * Exercises Thread, Semaphore and GetProcessorCount on Linux, largely by starting real threads and
 * observing them through /proc and the scheduler calls. A thread body is a struct whose static
 * Entry gets the struct back through a void pointer; it lives on the test's stack, takes its
 * inputs before Run and hands back results, so the thread must be finished before the test
 * returns. Bodies that have to be observed midway first signal a semaphore or store their kernel
 * id, and the test waits for that before looking. Tests that need something the system may not
 * offer skip themselves.
 */
#include <gtest/gtest.h>

#include <errno.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadInternal.h"

namespace thread_tests
{

using threads_test::LogCapture;
using threads_test::WaitUntil;

namespace
{
    // The kernel's own thread id, not the pthread handle: it names the directory under
    // /proc/self/task and is what sched_getparam and tgkill expect.
    pid_t KernelThreadID() { return (pid_t)syscall(SYS_gettid); }

    // If the file cannot be opened, getline stores nothing and the result is an empty string.
    std::string ReadThreadComm(pid_t tid)
    {
        std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/comm");
        std::string name;
        std::getline(file, name);
        return name;
    }

    // A body that reports its kernel id and then waits to be released.
    struct ParkedBody
    {
        Semaphore started;
        Semaphore release;
        std::atomic<pid_t> tid{ 0 };

        static void* Entry(void* data)
        {
            ParkedBody* self = (ParkedBody*)data;
            self->tid = KernelThreadID();
            // The id is stored before the signal, so a test that has waited on started reads the
            // real id and not the initial 0.
            self->started.Signal();
            self->release.Wait();
            return nullptr;
        }
    };

    // [SECTION] Names
    struct NameCase
    {
        const char* name;
        const char* kernelName;
    };

    class ThreadNameTest : public ::testing::TestWithParam<NameCase> {};

    TEST_P(ThreadNameTest, KernelSeesTheFirstFifteenCharacters)
    {
        ParkedBody body;
        Thread thread;
        thread.SetName(GetParam().name);
        ASSERT_TRUE(thread.Run(ParkedBody::Entry, &body));
        body.started.Wait();
        // The kernel keeps 16 bytes for a thread name, terminator included. "BackgroundWorker" has
        // 16 characters and loses its last one, while "FifteenCharName" just fits. The body is
        // still parked here, because its /proc entry disappears when the thread ends.
        EXPECT_EQ(ReadThreadComm(body.tid), GetParam().kernelName);
        body.release.Signal();
        thread.WaitForExit();
    }

    INSTANTIATE_TEST_SUITE_P(Names, ThreadNameTest,
                             ::testing::Values(NameCase{ "BatchDeleteObjects", "BatchDeleteObje" },
                                               NameCase{ "BackgroundWorker", "BackgroundWorke" },
                                               NameCase{ "Worker Thread", "Worker Thread" },
                                               NameCase{ "AsyncReadManager", "AsyncReadManage" },
                                               NameCase{ "FifteenCharName", "FifteenCharName" }));

    TEST(Thread, UnnamedThreadKeepsTheInheritedName)
    {
        ParkedBody body;
        Thread thread;
        ASSERT_TRUE(thread.Run(ParkedBody::Entry, &body));
        body.started.Wait();
        // On Linux a new thread starts with the name of the thread that created it, so the
        // expected value is read from the test's own thread instead of being a fixed string.
        EXPECT_EQ(ReadThreadComm(body.tid), ReadThreadComm(KernelThreadID()));
        body.release.Signal();
        thread.WaitForExit();
    }

    // [SECTION] Scratch stack
    BaseAllocator* FindAllocator(const char* name)
    {
        // Walks the manager's slots and skips null ones. A null result means that no allocator has
        // this name, which the caller uses to skip its test.
        MemoryManager& manager = GetMemoryManager();
        for (int i = 0; i < manager.GetAllocatorCount(); ++i)
            if (BaseAllocator* allocator = manager.GetAllocator(i))
                if (strcmp(allocator->GetName(), name) == 0)
                    return allocator;
        return nullptr;
    }

    struct ScratchProbe
    {
        BaseAllocator* scratch;
        size_t usedBefore = 0;
        size_t usedWhileHeld = 0;

        static void* Entry(void* data)
        {
            ScratchProbe* self = (ScratchProbe*)data;
            // Both readings are taken on the started thread, around its own allocation, and the
            // second one comes before the free, since afterwards the block would no longer count.
            self->usedBefore = self->scratch->GetUsedBytes();
            void* block = AllocateWithLabel(1000, 16, kMemTempAlloc);
            self->usedWhileHeld = self->scratch->GetUsedBytes();
            FreeWithLabel(block, kMemTempAlloc);
            return nullptr;
        }
    };

    TEST(Thread, StartedThreadServesLabelOneFromItsOwnScratchStack)
    {
        BaseAllocator* scratch = FindAllocator("ALLOC_TEMP_THREAD");
        if (scratch == nullptr)
            GTEST_SKIP() << "no ALLOC_TEMP_THREAD allocator yet: enabled once the per-thread scratch stacks exist";

        ScratchProbe probe;
        probe.scratch = scratch;
        Thread thread;
        // Set before Run, so the size is known when the thread starts.
        thread.SetTemporaryAllocatorSize(262144);
        ASSERT_TRUE(thread.Run(ScratchProbe::Entry, &probe));
        thread.WaitForExit();
        // A lower bound and not an equality, which leaves room for alignment and bookkeeping on
        // top of the 1000 bytes asked for.
        EXPECT_GE(probe.usedWhileHeld, probe.usedBefore + 1000);
    }

    // [SECTION] Priorities
    struct PriorityCase
    {
        int value;
        int minimum;
        int defaultPriority;
        int maximum;
        int expected;
    };

    class ThreadPriorityMappingTest : public ::testing::TestWithParam<PriorityCase> {};

    TEST_P(ThreadPriorityMappingTest, SelectsThePlatformPriority)
    {
        const PriorityCase& c = GetParam();
        EXPECT_EQ(MapThreadPriority(c.value, c.minimum, c.defaultPriority, c.maximum), c.expected);
    }

    // Values 0 and 3 select the minimum, 2 the default, 4 the maximum, and 1 the point halfway
    // from minimum to default: 1 + 49 / 2 is 25. The row with minimum 10 and default 1 fixes the
    // rounding: 10 + (-9) / 2 is 10 - 4 = 6, whereas (10 + 1) / 2 would give 5.
    INSTANTIATE_TEST_SUITE_P(Table, ThreadPriorityMappingTest,
                             ::testing::Values(
                                 // A real-time range: 1..99, default 50.
                                 PriorityCase{ 0, 1, 50, 99, 1 }, PriorityCase{ 1, 1, 50, 99, 25 },
                                 PriorityCase{ 2, 1, 50, 99, 50 }, PriorityCase{ 3, 1, 50, 99, 1 },
                                 PriorityCase{ 4, 1, 50, 99, 99 },
                                 // Halfway truncates toward zero, also below the minimum.
                                 PriorityCase{ 1, 2, 5, 9, 3 }, PriorityCase{ 1, 10, 1, 20, 6 },
                                 // SCHED_OTHER: every value is 0.
                                 PriorityCase{ 0, 0, 0, 0, 0 }, PriorityCase{ 1, 0, 0, 0, 0 },
                                 PriorityCase{ 4, 0, 0, 0, 0 }));

    // The failure value -1000 lies outside the priority ranges of Linux, so a failed query cannot
    // match an expected priority.
    int CurrentPriorityOf(pid_t tid)
    {
        sched_param parameters;
        return sched_getparam(tid, &parameters) == 0 ? parameters.sched_priority : -1000;
    }

    // A body that moves itself to SCHED_RR (so priorities mean something) and parks.
    struct RealTimeBody : ParkedBody
    {
        std::atomic<int> switched{ -1 };

        static void* Entry(void* data)
        {
            RealTimeBody* self = (RealTimeBody*)data;
            sched_param parameters;
            parameters.sched_priority = 10;
            self->switched = pthread_setschedparam(pthread_self(), SCHED_RR, &parameters);
            // The outcome of the switch is stored before this call signals started, so the test
            // can read it after that wait. Entry casts the same pointer to ParkedBody, which
            // relies on the base being at the start of the object.
            return ParkedBody::Entry(data);
        }
    };

    TEST(Thread, SetPriorityOnARunningThreadUsesItsPolicysRange)
    {
        RealTimeBody body;
        Thread thread;
        ASSERT_TRUE(thread.Run(RealTimeBody::Entry, &body));
        body.started.Wait();
        if (body.switched != 0)
        {
            // The parked thread still uses body, so it has to be released and joined before the
            // skip leaves this scope.
            body.release.Signal();
            thread.WaitForExit();
            GTEST_SKIP() << "this process may not use SCHED_RR";
        }
        // The body starts at priority 10. Values 3 and 0 both lead to the minimum, so the maximum
        // is set between them; otherwise the last check would pass even if SetPriority(0) did
        // nothing.
        thread.SetPriority(3);
        EXPECT_EQ(CurrentPriorityOf(body.tid), sched_get_priority_min(SCHED_RR));
        thread.SetPriority(4);
        EXPECT_EQ(CurrentPriorityOf(body.tid), sched_get_priority_max(SCHED_RR));
        thread.SetPriority(0);
        EXPECT_EQ(CurrentPriorityOf(body.tid), sched_get_priority_min(SCHED_RR));
        body.release.Signal();
        thread.WaitForExit();
    }

    // [SECTION] Sleep
    struct SleepCase
    {
        double seconds;
        long wholeSeconds;
        long nanoseconds;
    };

    class ThreadSleepIntervalTest : public ::testing::TestWithParam<SleepCase> {};

    TEST_P(ThreadSleepIntervalTest, AsksForWholeSecondsAndMicroseconds)
    {
        timespec interval = ThreadSleepInterval(GetParam().seconds);
        EXPECT_EQ(interval.tv_sec, GetParam().wholeSeconds);
        EXPECT_EQ(interval.tv_nsec, GetParam().nanoseconds);
    }

    // The fraction is cut to whole microseconds: 0.0000015 s is 1.5 microseconds and gives 1000
    // ns, and 0.0000004 s gives 0. For -0.5 the seconds go down to -1 and 500000000 ns are added
    // back, which keeps the nanosecond field from being negative.
    INSTANTIATE_TEST_SUITE_P(Table, ThreadSleepIntervalTest,
                             ::testing::Values(SleepCase{ 1.5, 1, 500000000 }, SleepCase{ 0.0000004, 0, 0 },
                                               SleepCase{ 0.0000015, 0, 1000 }, SleepCase{ 2.25, 2, 250000000 },
                                               SleepCase{ 0.001, 0, 1000000 },
                                               // Negative values round toward negative infinity.
                                               SleepCase{ -0.5, -1, 500000000 }));

    // [SECTION] Quitting and joining
    // Stops on the quit request, or by itself after about 100 ms.
    struct QuitPollingBody
    {
        // The body polls its own Thread through this pointer, so it must be set before Run.
        Thread* thread = nullptr;
        std::atomic<bool> sawQuit{ false };
        // Chosen before Run. With true, an early end can be put down to the quit request, and the
        // cap of 5000 rounds of 2 ms turns a lost request into a failed check instead of a hang.
        bool untilQuitOnly = false;

        static void* Entry(void* data)
        {
            QuitPollingBody* self = (QuitPollingBody*)data;
            // The bounded form stops after ~100 ms; the other after 10 s at most.
            int rounds = self->untilQuitOnly ? 5000 : 50;
            for (int i = 0; i < rounds; ++i)
            {
                if (self->thread->IsQuitSignaled())
                {
                    self->sawQuit = true;
                    break;
                }
                Thread::Sleep(0.002);
            }
            return nullptr;
        }
    };

    TEST(Thread, WaitForExitWithoutSignalLeavesTheQuitRequestClear)
    {
        Thread thread;
        QuitPollingBody body;
        body.thread = &thread;
        ASSERT_TRUE(thread.Run(QuitPollingBody::Entry, &body));
        // Uses the bounded form, which ends by itself after 50 rounds. Had this call raised the
        // quit request, the body would have had about 100 ms in which to notice it and set
        // sawQuit.
        thread.WaitForExit(false);
        EXPECT_FALSE(body.sawQuit);
        EXPECT_FALSE(thread.IsQuitSignaled());
        EXPECT_FALSE(thread.IsRunning());
    }

    TEST(Thread, WaitForExitSignalsQuitAndTheThreadCanRunAgain)
    {
        Thread thread;
        QuitPollingBody body;
        body.thread = &thread;
        body.untilQuitOnly = true;
        for (int round = 0; round < 2; ++round)
        {
            // Cleared for each round, or the second one could pass on the value left by the first.
            body.sawQuit = false;
            ASSERT_TRUE(thread.Run(QuitPollingBody::Entry, &body));
            // This cannot race with the end of the body: no quit has been requested yet, and
            // without one the body keeps polling for about 10 seconds.
            EXPECT_TRUE(thread.IsRunning());
            EXPECT_FALSE(thread.IsQuitSignaled()) << "Run clears the previous request";
            thread.WaitForExit(true);
            EXPECT_TRUE(body.sawQuit);
            EXPECT_FALSE(thread.IsRunning());
        }
    }

    TEST(Thread, SignalQuitReachesThePollingBody)
    {
        Thread thread;
        QuitPollingBody body;
        body.thread = &thread;
        body.untilQuitOnly = true;
        ASSERT_TRUE(thread.Run(QuitPollingBody::Entry, &body));
        thread.SignalQuit();
        EXPECT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }));
        // Still needed after IsRunning has turned false, to join the thread. Passing false leaves
        // SignalQuit as the only source of the request that the body saw.
        thread.WaitForExit(false);
        EXPECT_TRUE(body.sawQuit);
    }

    struct SelfJoiningBody
    {
        Thread* thread = nullptr;
        Semaphore go;
        bool runningAfterItsJoin = false;

        static void* Entry(void* data)
        {
            SelfJoiningBody* self = (SelfJoiningBody*)data;
            self->go.Wait();  // Run has returned: the handle is stored
            self->thread->WaitForExit(false);
            // Read on the thread itself right after its own join attempt, to show that the attempt
            // does not mark the Thread as stopped while the body is still executing.
            self->runningAfterItsJoin = self->thread->IsRunning();
            return nullptr;
        }
    };

    TEST(Thread, JoiningItselfIsLoggedAndTreatedAsJoined)
    {
        LogCapture capture;
        Thread thread;
        thread.SetName("SelfJoiner");
        SelfJoiningBody body;
        body.thread = &thread;
        ASSERT_TRUE(thread.Run(SelfJoiningBody::Entry, &body));
        body.go.Signal();
        // The test polls instead of joining, because the join under test is the one made by the
        // thread itself. Calling WaitForExit here could join first and hide that case.
        ASSERT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }));
        // Still running until its body returned: the owner must not reuse the Thread
        // while the wrapper may touch it.
        EXPECT_TRUE(body.runningAfterItsJoin);

        EXPECT_TRUE(capture.Contains("***Thread 'SelfJoiner' tried to join itself!***"));
        EXPECT_TRUE(capture.Contains("Error joining threads: " + std::to_string(EDEADLK)));
        // Nothing left to join: no second error.
        size_t logged = capture.Messages().size();
        thread.WaitForExit();
        EXPECT_EQ(capture.Messages().size(), logged);
    }

    // [SECTION] Creation failure
    int RefuseThreadCreation(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; }

    void* ReturnAtOnce(void*) { return nullptr; }

    TEST(Thread, FailedCreationIsLoggedAndLeavesTheThreadStopped)
    {
        LogCapture capture;
        Thread thread;
        thread.SetName("Doomed");
        SetCreatePlatformThreadFunction(RefuseThreadCreation);
        bool started = thread.Run(ReturnAtOnce, nullptr);
        // Undone straight after the single Run that needs it and before anything is checked,
        // because the tests that follow have to start real threads.
        SetCreatePlatformThreadFunction(nullptr);

        EXPECT_FALSE(started);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_TRUE(capture.Contains("Thread 'Doomed' could not be started (error " + std::to_string(EAGAIN) + ")"));
        thread.WaitForExit();  // returns at once, nothing to join
        // The one message is the creation failure, so the WaitForExit above logged nothing of its
        // own.
        EXPECT_EQ(capture.Messages().size(), 1u);
    }

    TEST(Thread, OneTebibyteStackCannotBeCreated)
    {
        LogCapture capture;
        Thread thread;
        thread.SetName("HugeStack");
        // The cast comes before the shift because 1 << 40 does not fit in a 32-bit int.
        bool started = thread.Run(ReturnAtOnce, nullptr, (size_t)1 << 40);
        if (started)
        {
            thread.WaitForExit();
            GTEST_SKIP() << "this system commits a 1 TiB stack";
        }
        EXPECT_FALSE(thread.IsRunning());
        std::vector<std::string> messages = capture.Messages();
        ASSERT_EQ(messages.size(), 1u);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. The error number is left open, as it depends on how the system refuses the
        // stack.
        EXPECT_EQ(messages[0].rfind("Thread 'HugeStack' could not be started (error ", 0), 0u) << messages[0];
    }

    // [SECTION] Semaphore
    TEST(Semaphore, CountsSignalsGivenBeforeTheWaits)
    {
        Semaphore semaphore;
        semaphore.Signal();
        semaphore.Signal();
        // The two signals must be counted separately. If they merged into one, the second Wait
        // would block the test forever.
        semaphore.Wait();
        semaphore.Wait();  // both return at once
        SUCCEED();
    }

    struct WaitingBody
    {
        Semaphore* semaphore = nullptr;
        // Any negative value selects the plain Wait, since 0 is itself a valid spin time.
        double spinSeconds = -1;  // 0 or more: WaitSpinning
        std::atomic<pid_t> tid{ 0 };
        std::atomic<bool> returned{ false };

        static void* Entry(void* data)
        {
            WaitingBody* self = (WaitingBody*)data;
            // Stored before the wait begins: tests poll for a nonzero id and then use it to look
            // up the thread's state.
            self->tid = KernelThreadID();
            if (self->spinSeconds >= 0)
                self->semaphore->WaitSpinning(self->spinSeconds);
            else
                self->semaphore->Wait();
            self->returned = true;
            return nullptr;
        }
    };

    // A signal handler receives no user pointer, so its counter has to live outside the test. It
    // is atomic because the handler runs on the waiting thread while the test thread reads it.
    std::atomic<int> s_InterruptsDelivered{ 0 };
    void CountInterrupt(int) { s_InterruptsDelivered.fetch_add(1); }

    bool IsSleepingInTheKernel(pid_t tid)
    {
        std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/stat");
        std::string stat;
        std::getline(file, stat);
        // The name stands in parentheses and may itself contain spaces or parentheses, so the last
        // ')' marks its end and the state letter follows one space later. In "42 (My Worker) S 1"
        // the ')' is at index 13 and the S at 15. An empty line, as from a thread that has gone,
        // finds no ')' and gives false.
        size_t close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
    }

    TEST(Semaphore, WaitKeepsWaitingThroughAnInterruptingSignal)
    {
        // Installed without SA_RESTART, so the interrupted sem_wait answers EINTR.
        struct sigaction action = {};
        struct sigaction previous = {};
        action.sa_handler = CountInterrupt;
        sigemptyset(&action.sa_mask);
        ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
        s_InterruptsDelivered = 0;

        Semaphore semaphore;
        WaitingBody body;
        body.semaphore = &semaphore;
        Thread thread;
        ASSERT_TRUE(thread.Run(WaitingBody::Entry, &body));
        // The thread must already be asleep in Wait. A signal delivered earlier would run the
        // handler without interrupting anything, and the test would prove nothing.
        ASSERT_TRUE(WaitUntil([&] { return body.tid != 0 && IsSleepingInTheKernel(body.tid); }));

        // To the waiting thread only.
        syscall(SYS_tgkill, getpid(), (pid_t)body.tid, SIGUSR1);
        ASSERT_TRUE(WaitUntil([&] { return s_InterruptsDelivered > 0; }));
        // The handler counts before the interrupted wait resumes, so a Wait that wrongly returned
        // needs this time to set the flag.
        Thread::Sleep(0.05);
        EXPECT_FALSE(body.returned) << "Wait returned without a signal of the semaphore";

        semaphore.Signal();
        thread.WaitForExit(false);
        EXPECT_TRUE(body.returned);
        // Restored only after the thread has been joined, so that the handler is in place for as
        // long as the waiting thread exists.
        sigaction(SIGUSR1, &previous, nullptr);
    }

    TEST(Semaphore, TryWaitAndWaitSpinningTakeOneSignalEach)
    {
        Semaphore semaphore;
        EXPECT_FALSE(semaphore.TryWait());
        semaphore.Signal();
        semaphore.Signal();
        semaphore.Signal();
        EXPECT_TRUE(semaphore.TryWait());
        semaphore.WaitSpinning(0.0);
        semaphore.WaitSpinning(1.0);  // a pending signal ends the spin at once
        // Three signals were given and three taken, one by TryWait and two by WaitSpinning, so
        // nothing may remain. A call that took none would leave one behind, and one that took two
        // would block a later wait.
        EXPECT_FALSE(semaphore.TryWait());
    }

    // A thread waits (spinSeconds as in WaitingBody): it must fall asleep without
    // returning, and return once signalled.
    void ExpectSleepsUntilSignalled(Semaphore& semaphore, double spinSeconds, const char* fault)
    {
        WaitingBody body;
        body.semaphore = &semaphore;
        body.spinSeconds = spinSeconds;
        Thread thread;
        ASSERT_TRUE(thread.Run(WaitingBody::Entry, &body));
        // Waiting for the sleeping state, and not just for the id, shows that the thread went past
        // any spinning and blocked in the kernel.
        ASSERT_TRUE(WaitUntil([&] { return body.tid != 0 && IsSleepingInTheKernel(body.tid); }));
        EXPECT_FALSE(body.returned) << fault;

        semaphore.Signal();
        thread.WaitForExit(false);
        EXPECT_TRUE(body.returned);
    }

    TEST(Semaphore, WaitSpinningSleepsOnceItsSpinIsOver)
    {
        Semaphore semaphore;
        ExpectSleepsUntilSignalled(semaphore, 0.001, "WaitSpinning returned without a signal");
        // The single signal must have been used up by the waiter. If WaitSpinning returned without
        // taking it, this call would succeed.
        EXPECT_FALSE(semaphore.TryWait()) << "the signal was not taken";
    }

    TEST(Semaphore, ResetDropsPendingSignals)
    {
        Semaphore semaphore;
        semaphore.Signal();
        semaphore.Signal();
        semaphore.Reset();
        // The -1 selects the plain Wait. Had either earlier signal survived the reset, that Wait
        // would return at once and the thread would not be found asleep in it.
        ExpectSleepsUntilSignalled(semaphore, -1, "a signal from before the reset was still counted");
    }

    // [SECTION] Processor count
    int AffinityCount()
    {
        cpu_set_t mask;
        CPU_ZERO(&mask);
        // Process id 0 means the calling thread. The result is the number of bits set, so a mask
        // holding processors 0, 2 and 3 gives 3. A failure gives -1, which cannot equal a valid
        // count.
        return sched_getaffinity(0, sizeof(mask), &mask) == 0 ? CPU_COUNT(&mask) : -1;
    }

    struct NarrowedBody
    {
        int countAfterNarrowing = 0;

        static void* Entry(void* data)
        {
            NarrowedBody* self = (NarrowedBody*)data;
            cpu_set_t one;
            CPU_ZERO(&one);
            // The thread picks the processor it is running on, which is therefore one that its
            // mask allows.
            CPU_SET(sched_getcpu(), &one);
            // With id 0 this narrows the calling thread alone, so the test's own thread keeps its
            // mask.
            sched_setaffinity(0, sizeof(one), &one);
            self->countAfterNarrowing = GetProcessorCount();
            return nullptr;
        }
    };

    TEST(GetProcessorCount, CountsTheAffinityMaskOnce)
    {
        // Asked before the narrowed thread exists, so the answer that is kept comes from the full
        // mask. With 8 processors allowed, the thread confined to one must still be told 8.
        int count = GetProcessorCount();
        EXPECT_EQ(count, AffinityCount());
        EXPECT_GE(count, 1);

        // A thread confined to one processor later still gets the first answer.
        NarrowedBody body;
        Thread thread;
        ASSERT_TRUE(thread.Run(NarrowedBody::Entry, &body));
        thread.WaitForExit();
        EXPECT_EQ(body.countAfterNarrowing, count);
    }
}

}  // namespace thread_tests
