// Finalizers: once, on the finalizer thread; SuppressFinalize; a throwing one is reported
// and the others still run; releases posted for the main thread wait for its drain.
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace finalizer_tests
{

using namespace quorax_test;

namespace
{
    // Guards s_Finalized, s_FinalizerThreads and Finalizable::s_Released. Finalizers write the
    // first two off the main thread while the tests read them from theirs.
    std::mutex s_Mutex;
    // A multiset, because a plain set would swallow a second run of the same finalizer. Here an id
    // finalized twice counts 2.
    std::multiset<int32_t> s_Finalized;  // ids of finalized objects (native memory, no Refs)
    std::set<pthread_t> s_FinalizerThreads;

    class Finalizable : public System::Object
    {
        QUORAX_CLASS(Finalizable, "QuoraxTests", "Finalizable", System::Object)

    public:
        explicit Finalizable(int32_t id) { m_Id = id; }
        int32_t m_Id;
        // The constructor sets only m_Id. This flag and m_PostRelease must read false unless a
        // setUp turned them on, or a quiet batch would throw or post as well.
        bool m_Throw;
        bool m_PostRelease;

    protected:
        // The order matters: the id is recorded first, so an object that throws still counts as
        // finalized, and the throw comes last because nothing after it would run. The lock is
        // dropped before the release is posted, since Released takes the same non-recursive mutex.
        void Finalize() override
        {
            {
                std::lock_guard<std::mutex> lock(s_Mutex);
                s_Finalized.insert(m_Id);
                s_FinalizerThreads.insert(pthread_self());
            }
            // The id travels inside the pointer value itself, so the queued release refers to no
            // memory of the object being finalized.
            if (m_PostRelease)
                QuoraxPostMainThreadRelease(&Released, reinterpret_cast<void*>((intptr_t)m_Id));
            if (m_Throw)
                Throw(New<System::InvalidOperationException>(Str("finalizer failure")));
        }

    public:
        // Runs inside the drain and locks s_Mutex, so a test must not hold that mutex while it
        // drains.
        static void Released(void* id)
        {
            std::lock_guard<std::mutex> lock(s_Mutex);
            s_Released.push_back((int)(intptr_t)id);
        }
        static inline std::vector<int> s_Released;
    };

    class DerivedFinalizable : public Finalizable
    {
        QUORAX_CLASS(DerivedFinalizable, "QuoraxTests", "DerivedFinalizable", Finalizable)
    };

    class NotFinalizable : public System::Object
    {
        QUORAX_CLASS(NotFinalizable, "QuoraxTests", "NotFinalizable", System::Object)
    };

    // Ids handed out across tests, so each test finds only its own objects.
    std::atomic<int32_t> s_NextId{ 1 };

    // The half-open id range [first, first + count) of one batch.
    struct Made
    {
        int32_t first;
        int32_t count;
    };

    // Makes the objects on a worker, so their Refs lie on that thread's stack and not on the
    // caller's, where a conservative scan could still find them. setUp runs while the local Ref
    // holds the object. It is a plain function pointer, so the lambdas passed for it cannot
    // capture.
    Made MakeGarbage(int count, void (*setUp)(Finalizable*) = nullptr)
    {
        // fetch_add returns the value before the addition: with the counter at 1 and a count of 4,
        // the batch gets ids 1 to 4 and the next one starts at 5.
        Made made{ s_NextId.fetch_add(count), count };
        RunAttached([&] {
            for (int i = 0; i < count; ++i)
            {
                Ref<Finalizable> object = New<Finalizable>(made.first + i);
                if (setUp != nullptr)
                    setUp(object.Get());
            }
        });
        return made;
    }

    // How many of made were finalized, and how often the most finalized one was.
    std::pair<int, int> Finalized(Made made)
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        int distinct = 0, most = 0;
        for (int32_t id = made.first; id < made.first + made.count; ++id)
        {
            // For three ids finalized 1, 0 and 2 times, distinct ends as 2 and most as 2. So
            // distinct shows how many ran, and a most above 1 gives away a repeated run.
            const int times = (int)s_Finalized.count(id);
            distinct += times > 0 ? 1 : 0;
            most = times > most ? times : most;
        }
        return { distinct, most };
    }

    struct HookRecord
    {
        std::mutex mutex;
        std::vector<std::string> messages;
    };

    void RecordUnhandled(QuoraxObject* exception, void* userData)
    {
        HookRecord* record = static_cast<HookRecord*>(userData);
        // Only the text is stored, since the vector's memory is not scanned and could not keep the
        // exception alive. An object of another type gives a null Ref and leaves the placeholder.
        Ref<System::Exception> e = As<System::Exception>(Ref<QuoraxObject>(exception));
        std::lock_guard<std::mutex> lock(record->mutex);
        record->messages.push_back(e.Get() != nullptr ? Utf8(e->get_Message()) : "<not an exception>");
    }
}

TEST(QuoraxFinalizer, RunsOnceOnTheFinalizerThread)
{
    EXPECT_NE(ClassOf<Finalizable>()->flags & kQuoraxClassHasFinalizer, 0u);
    EXPECT_NE(ClassOf<DerivedFinalizable>()->flags & kQuoraxClassHasFinalizer, 0u) << "inherited";
    EXPECT_EQ(ClassOf<NotFinalizable>()->flags & kQuoraxClassHasFinalizer, 0u);

    const Made made = MakeGarbage(kManyObjects);
    CollectAll();
    CollectAll();
    const auto [distinct, most] = Finalized(made);
    // Without collections no finalizer is due, so the count must be exactly zero and there is no
    // finalizer thread to check.
    if (!Collects())
    {
        EXPECT_EQ(distinct, 0);
        return;
    }
    // A conservative scan may keep a few objects through stray words, so a share is asked for and
    // not the whole batch.
    EXPECT_GE(distinct, kManyObjects * 3 / 4);
    EXPECT_EQ(most, 1) << "a finalizer runs once";
    std::lock_guard<std::mutex> lock(s_Mutex);
    // This set is not cleared between tests, so a size of 1 covers the finalizers of every test
    // run so far. The assertion also protects the dereference of begin() below.
    ASSERT_EQ(s_FinalizerThreads.size(), 1u);
    EXPECT_FALSE(pthread_equal(*s_FinalizerThreads.begin(), pthread_self())) << "not on the main thread";
}

TEST(QuoraxFinalizer, SuppressFinalizeStopsItAndReRegisterBringsItBack)
{
    const Made suppressed = MakeGarbage(kManyObjects, [](Finalizable* o) { QuoraxGCSuppressFinalize(o); });
    const Made reregistered = MakeGarbage(kManyObjects, [](Finalizable* o) {
        QuoraxGCSuppressFinalize(o);
        QuoraxGCReRegisterForFinalize(o);
    });
    CollectAll();
    CollectAll();
    // Holds in every mode, so it is checked before asking whether the collector runs.
    EXPECT_EQ(Finalized(suppressed).first, 0);
    if (Collects())
    {
        EXPECT_GE(Finalized(reregistered).first, kManyObjects * 3 / 4);
    }
    Raised<System::ArgumentNullException>([] { QuoraxGCSuppressFinalize(nullptr); });
}

TEST(QuoraxFinalizer, AThrowingOneIsReportedAndTheOthersStillRun)
{
    HookRecord record;
    QuoraxSetUnhandledExceptionHook(RecordUnhandled, &record);
    const Made throwing = MakeGarbage(4, [](Finalizable* o) { o->m_Throw = true; });
    const Made quiet = MakeGarbage(kManyObjects);
    CollectAll();
    CollectAll();
    // The hook has the address of the local record, so it must be unset before this function
    // returns by any path.
    QuoraxSetUnhandledExceptionHook(nullptr, nullptr);
    if (!Collects())
    {
        EXPECT_TRUE(record.messages.empty());
        return;
    }
    const int failed = Finalized(throwing).first;
    EXPECT_GE(failed, 1);
    // One report for each throwing finalizer that ran. This works out because Finalize records the
    // id before it throws.
    EXPECT_EQ((int)record.messages.size(), failed);
    for (const std::string& message : record.messages)
        EXPECT_EQ(message, "finalizer failure");
    EXPECT_GE(Finalized(quiet).first, kManyObjects * 3 / 4);
}

TEST(QuoraxFinalizer, UnhandledExceptionsWithoutAHookAreLogged)
{
    // Needs no hook to be set, so a test that installs one has to take it off again.
    LogCapture log;
    QuoraxReportUnhandledException(New<System::InvalidOperationException>(Str("nobody caught me")).GetObject());
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find("System.InvalidOperationException: nobody caught me"), std::string::npos) << log.messages[0];
}

TEST(QuoraxFinalizer, AQueuedReleaseWaitsForTheMainThreadsDrain)
{
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        Finalizable::s_Released.clear();
    }
    // Shows that the queue starts empty, so the totals below count this test's releases only.
    EXPECT_EQ(QuoraxDrainMainThreadReleases(), 0);

    // From a finalizer (when the collector runs) and from any other thread.
    const Made posting = MakeGarbage(kManyObjects, [](Finalizable* o) { o->m_PostRelease = true; });
    // Ids start at 1, so -1 cannot be mistaken for a finalizer's release.
    RunAttached([] { QuoraxPostMainThreadRelease(&Finalizable::Released, reinterpret_cast<void*>((intptr_t)-1)); });
    CollectAll();
    CollectAll();
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        EXPECT_TRUE(Finalizable::s_Released.empty()) << "nothing runs before the drain";
    }

    // Starts at -1 so that a drain which answered 0 differs from one that was not run.
    int drainedOffMain = -1;
    {
        LogCapture log;
        RunAttached([&] { drainedOffMain = QuoraxDrainMainThreadReleases(); });
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0], "Function QuoraxDrainMainThreadReleases may only be called from main thread!");
    }
    EXPECT_EQ(drainedOffMain, 0);

    const int finalized = Finalized(posting).first;
    // The extra one is the worker's -1 release: 60 finalized objects would give 61, and a mode
    // without collections gives 1. It also shows that the refused drain above dropped nothing.
    EXPECT_EQ(QuoraxDrainMainThreadReleases(), finalized + 1);
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        EXPECT_EQ((int)Finalizable::s_Released.size(), finalized + 1);
        EXPECT_EQ(std::count(Finalizable::s_Released.begin(), Finalizable::s_Released.end(), -1), 1);
    }
    EXPECT_EQ(QuoraxDrainMainThreadReleases(), 0) << "each release runs once";
}

}  // namespace finalizer_tests
