// Managed threads, the thread pool, Interlocked and Volatile.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ClassLibrary/Threading/Interlocked.h"
#include "Platform/ClassLibrary/Threading/ThreadPool.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Core/Threads/Thread.h"

namespace threading_tests
{

using namespace quorax;
using namespace quorax_test;
using System::Threading::Interlocked;
using System::Threading::ThreadPool;
using System::Threading::Volatile;
using System::Threading::WaitCallback;
using ManagedThread = System::Threading::Thread;
using System::Threading::ThreadStart;

namespace threading_test
{
    // The game's kind of counter: a background thread that counts until told to stop.
    class Counter final : public System::Object
    {
        QUORAX_CLASS(Counter, "ClassLibraryTests", "Counter", System::Object)

    public:
        void Run()
        {
            // Stored before the loop so that the test can compare it with its own thread object
            // after the join.
            m_Thread = ManagedThread::get_CurrentThread();
            // The flag is set by another thread. The volatile read makes each pass load it again;
            // with a plain read the compiler could keep the first value and loop forever.
            while (!Volatile::Read(m_Stop))
            {
                // Atomic because the test polls this counter while the loop is running.
                Interlocked::Increment(m_Ticks);
                ManagedThread::Sleep(1);
            }
        }
        // A thread body that ends by an exception, for the test of the unhandled-exception hook.
        void Fail() { Throw(New<System::InvalidOperationException>(Str("thread body failed"))); }

        // The counting test sets neither this nor m_Stop beforehand: it relies on a new object
        // starting with zero ticks and a clear flag.
        int32_t m_Ticks;
        bool m_Stop;
        Ref<ManagedThread> m_Thread;
    };

    // Records what reaches the unhandled-exception hook while it lives.
    struct HookCapture
    {
        // The hook receives this object's address, so threads that may report to it must have
        // ended before the capture is destroyed. The destructor clears the hook instead of
        // restoring an earlier one, so two captures must not overlap.
        HookCapture() { QuoraxSetUnhandledExceptionHook(&Record, this); }
        ~HookCapture() { QuoraxSetUnhandledExceptionHook(nullptr, nullptr); }
        static void Record(QuoraxObject* exception, void* self)
        {
            HookCapture* capture = static_cast<HookCapture*>(self);
            // The hook can be called on the thread that failed, so the list is locked. The tests
            // read it without the lock, but only after a join or a shut-down.
            std::lock_guard<std::mutex> lock(capture->mutex);
            capture->messages.push_back(Utf8(Ref<System::Exception>::FromObject(exception)->get_Message()));
        }
        std::mutex mutex;
        std::vector<std::string> messages;
    };
}

namespace
{
    using threading_test::Counter;
    using threading_test::HookCapture;

    TEST(ThreadTest, ACounterThreadRunsUntilStoppedAndJoins)
    {
        Ref<Counter> counter = New<Counter>();
        Ref<ManagedThread> t = New<ManagedThread>(ThreadStart::Bind<&Counter::Run>(counter));
        t->set_IsBackground(true);
        t->set_Name(Str("Counter"));
        t->Start();
        // Three ticks prove that the body is inside its loop, so the checks for a live thread
        // below do not depend on how fast it starts.
        while (Volatile::Read(counter->m_Ticks) < 3)
            ManagedThread::Sleep(1);
        EXPECT_TRUE(t->get_IsAlive());
        // A timeout of 0 asks without waiting: false while the thread runs, true once it has
        // ended.
        EXPECT_FALSE(t->Join(0));  // still running
        // Must come before the untimed Join, which would otherwise wait forever.
        Volatile::Write(counter->m_Stop, true);
        t->Join();
        EXPECT_FALSE(t->get_IsAlive());
        EXPECT_TRUE(t->Join(0));
        EXPECT_TRUE(ReferenceEquals(counter->m_Thread, t));  // CurrentThread inside is the thread's object
        EXPECT_TRUE(t->get_IsBackground());
        EXPECT_EQ(Utf8(t->get_Name()), "Counter");
        // A thread's name can be set only once, even after the thread has ended.
        Raised<System::InvalidOperationException>([&] { t->set_Name(Str("again")); });
    }

    TEST(ThreadTest, StartAndJoinInTheWrongStateRaise)
    {
        Ref<Counter> counter = New<Counter>();
        // Run then leaves its loop at the first check, so the thread ends without any signal from
        // the test.
        counter->m_Stop = true;
        Ref<ManagedThread> t = New<ManagedThread>(ThreadStart::Bind<&Counter::Run>(counter));
        // Joining a thread that was never started raises instead of waiting for something that
        // cannot happen.
        Raised<System::Threading::ThreadStateException>([&] { t->Join(); });
        t->Start();
        t->Join();
        // By now the thread has ended, and a finished thread cannot be started a second time.
        EXPECT_EQ(RaisedMessage<System::Threading::ThreadStateException>([&] { t->Start(); }),
                  "Thread is running or terminated; it cannot restart.");
        Raised<System::ArgumentNullException>([&] { New<ManagedThread>(Ref<ThreadStart>()); });
        // In .NET -1 means to wait without limit, so -2 is the first value that is invalid.
        Raised<System::ArgumentOutOfRangeException>([&] { ManagedThread::Sleep(-2); });
    }

    TEST(ThreadTest, ParametersIdentitiesAndTheMainThread)
    {
        int32_t received = 0;
        // The body writes to a local of this test through the reference, so the test must join
        // before it reads the value or returns.
        Ref<ManagedThread> t = New<ManagedThread>(System::Threading::ParameterizedThreadStart::Create(
            [&received](Ref<System::Object> value) { received = Unbox<int32_t>(value); }));
        t->Start(Box(17));
        t->Join();
        EXPECT_EQ(received, 17);
        Ref<ManagedThread> main = ManagedThread::get_CurrentThread();
        // Asking twice must give the same object, not a new wrapper for each call.
        EXPECT_TRUE(ReferenceEquals(main, ManagedThread::get_CurrentThread()));
        EXPECT_EQ(main->get_ManagedThreadId(), 1);
        EXPECT_NE(t->get_ManagedThreadId(), main->get_ManagedThreadId());
        EXPECT_TRUE(main->get_IsAlive());
    }

    TEST(ThreadTest, AnExceptionLeavingTheBodyGoesToTheHook)
    {
        // Installed before the thread starts and alive until after the join, so the report can
        // neither be missed nor reach a destroyed object.
        HookCapture hook;
        Ref<Counter> counter = New<Counter>();
        Ref<ManagedThread> t = New<ManagedThread>(ThreadStart::Bind<&Counter::Fail>(counter));
        t->Start();
        // Join returns normally: the exception goes to the hook and is not raised again in the
        // joining thread.
        t->Join();
        ASSERT_EQ(hook.messages.size(), 1u);
        EXPECT_EQ(hook.messages[0], "thread body failed");
        EXPECT_FALSE(t->get_IsAlive());
    }

    TEST(ThreadPoolTest, AThousandItemsRunOnAttachedWorkersAndShutdownJoins)
    {
        // Static so that the callback can use them without capturing. The counters are set again
        // below because statics keep their values if the test is repeated in one process.
        static int32_t s_Done;
        static std::atomic<int32_t> s_Detached;
        static std::mutex s_Mutex;
        static std::set<std::string> s_Names;
        s_Done = 0;
        s_Detached = 0;
        // One delegate serves all 1000 items, so its body may run on several workers at once and
        // everything it touches has to be atomic or locked.
        Ref<WaitCallback> work = WaitCallback::Create([](Ref<System::Object> state) {
            // Null means that the worker is not attached to the runtime. It is counted here and
            // checked once at the end, on the test's own thread.
            if (QuoraxThreadCurrent() == nullptr)
                s_Detached.fetch_add(1);
            (void)Unbox<int32_t>(state);  // the state arrives
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            {
                // std::set does not allow concurrent inserts.
                std::lock_guard<std::mutex> lock(s_Mutex);
                s_Names.insert(name);
            }
            Interlocked::Increment(s_Done);
        });
        for (int32_t i = 0; i < 1000; ++i)
            ASSERT_TRUE(ThreadPool::QueueUserWorkItem(work, Box(i)));
        EXPECT_GE(ThreadPool::GetWorkerCount(), 2);
        ThreadPool::Shutdown();  // lets every queued item run, then joins
        EXPECT_EQ(ThreadPool::GetWorkerCount(), 0);
        EXPECT_EQ(Volatile::Read(s_Done), 1000);
        EXPECT_EQ(s_Detached.load(), 0);
        // A set keeps each name once, so this holds only if every item ran on a thread with this
        // name.
        EXPECT_EQ(s_Names, (std::set<std::string>{ "Quorax Pool" }));  // started through the engine's threads
        Raised<System::ArgumentNullException>([&] { ThreadPool::QueueUserWorkItem(Ref<WaitCallback>()); });
    }

    TEST(ThreadPoolTest, AThrowingItemIsReportedAndThePoolGoesOn)
    {
        HookCapture hook;
        LogCapture log;
        static int32_t s_Ran;
        s_Ran = 0;
        Ref<WaitCallback> fail = WaitCallback::Create([](Ref<System::Object>) { Throw(New<System::ArgumentException>(Str("item failed"))); });
        Ref<WaitCallback> count = WaitCallback::Create([](Ref<System::Object>) { Interlocked::Increment(s_Ran); });
        // Item 3 throws and the other nine count, so a total of 9 shows that the failure cost no
        // other item its run.
        for (int i = 0; i < 10; ++i)
            ThreadPool::QueueUserWorkItem(i == 3 ? fail : count);
        ThreadPool::Shutdown();
        // A plain read is enough, because Shutdown has joined the workers.
        EXPECT_EQ(s_Ran, 9);
        ASSERT_EQ(hook.messages.size(), 1u);
        EXPECT_EQ(hook.messages[0], "item failed");
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_NE(log.messages[0].find("thread-pool work item"), std::string::npos);

        // Work queued after a shut-down starts the pool again; so does work queued by work.
        static Ref<WaitCallback> s_Chain;
        // Static so that the body can queue its own delegate again without capturing it.
        s_Chain = WaitCallback::Create([](Ref<System::Object> state) {
            // States 0 to 5 make six runs, since the run with state 5 queues nothing more. With
            // the nine from before the total is 15.
            if (Unbox<int32_t>(state) < 5)
                ThreadPool::QueueUserWorkItem(s_Chain, Box(Unbox<int32_t>(state) + 1));
            Interlocked::Increment(s_Ran);
        });
        ThreadPool::QueueUserWorkItem(s_Chain, Box(0));
        // Each run queues its successor before it counts itself, so at 15 the whole chain has been
        // queued and the shut-down cannot fall between two links.
        while (Volatile::Read(s_Ran) < 15)
            ManagedThread::Sleep(1);
        ThreadPool::Shutdown();
        EXPECT_EQ(s_Ran, 15);
        // Releases the delegate now; the static would otherwise hold it until the process ends.
        s_Chain = nullptr;
    }

    TEST(InterlockedTest, OperationsAnswerAsDocumented)
    {
        int32_t i = 2147483647;
        // Increment, Decrement and Add answer with the new value; Exchange and CompareExchange
        // answer with the old one.
        EXPECT_EQ(Interlocked::Increment(i), -2147483647 - 1);  // wraps
        EXPECT_EQ(Interlocked::Decrement(i), 2147483647);
        EXPECT_EQ(Interlocked::Add(i, -7), 2147483640);
        EXPECT_EQ(Interlocked::Exchange(i, 5), 2147483640);
        // The order is location, new value, expected value. The location holds 5 and not 4, so 9
        // is not stored; the next call expects 5 and stores it.
        EXPECT_EQ(Interlocked::CompareExchange(i, 9, 4), 5);  // no match: unchanged
        EXPECT_EQ(i, 5);
        EXPECT_EQ(Interlocked::CompareExchange(i, 9, 5), 5);
        EXPECT_EQ(i, 9);
        int64_t l = 1;
        // 2 to the 40th does not fit in 32 bits, so an addition cut to the narrower type would
        // show here.
        EXPECT_EQ(Interlocked::Add(l, (int64_t)1 << 40), ((int64_t)1 << 40) + 1);
        EXPECT_EQ(Interlocked::Read(l), ((int64_t)1 << 40) + 1);
        float f = 1.5f;
        EXPECT_EQ(Interlocked::Exchange(f, 2.5f), 1.5f);
        EXPECT_EQ(Interlocked::CompareExchange(f, 3.0f, 2.5f), 2.5f);
        EXPECT_EQ(f, 3.0f);
        double d = 0.25;
        // The expected 0.5 does not match 0.25, so the call only reports the current value.
        EXPECT_EQ(Interlocked::CompareExchange(d, 1.0, 0.5), 0.25);
        EXPECT_EQ(d, 0.25);

        Ref<QuoraxString> a = Str("a");
        Ref<QuoraxString> b = Str("a");  // equal text, another object
        Ref<QuoraxString> slot = a;
        // b has the same text as the slot's object but is another object, so "c" must not be
        // stored.
        EXPECT_TRUE(ReferenceEquals(Interlocked::CompareExchange(slot, Str("c"), b), a));
        EXPECT_TRUE(ReferenceEquals(slot, a));  // identity, not content
        EXPECT_TRUE(ReferenceEquals(Interlocked::Exchange(slot, b), a));
        EXPECT_TRUE(ReferenceEquals(Volatile::Read(slot), b));
        // A null reference can be stored like any other and empties the slot.
        Volatile::Write(slot, Ref<QuoraxString>());
        EXPECT_EQ(slot.Get(), nullptr);
        double v = 0;
        Volatile::Write(v, 2.0);
        EXPECT_EQ(Volatile::Read(v), 2.0);
    }

    TEST(InterlockedTest, ConcurrentIncrementsAreNotLost)
    {
        static int64_t s_Total;
        s_Total = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([] {
                for (int i = 0; i < 20000; ++i)
                    Interlocked::Increment(s_Total);
            });
        // All eight must be joined before the plain read below: 8 times 20000 is 160000.
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(s_Total, 8 * 20000);
    }
}

}  // namespace threading_tests
