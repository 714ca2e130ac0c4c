// The collector: what goes, what stays (strong handles, attached threads' stacks, static
// storage, exceptions being unwound), and that no-collect mode keeps everything.
#include <stdlib.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "Platform/Quorax/QuoraxKeptRefs.h"
#include "Platform/Quorax/Tests/QuoraxTestMain.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace collector_tests
{

using namespace quorax_test;

namespace
{
    class Node : public System::Object
    {
        QUORAX_CLASS(Node, "QuoraxTests", "Node", System::Object)

    public:
        int32_t m_Value;
        Ref<Node> m_Next;
        Ref<QuoraxString> m_Name;
    };

    class WithFinalizer : public System::Object
    {
        QUORAX_CLASS(WithFinalizer, "QuoraxTests", "WithFinalizer", System::Object)

    protected:
        void Finalize() override {}
    };

    constexpr int kStaticRoots = kManyObjects;
    Ref<Node> s_StaticRoots[kStaticRoots];  // static storage is a root

    // Garbage enough to reuse freed memory if something was wrongly freed.
    void Churn()
    {
        for (int i = 0; i < 20000; ++i)
        {
            Ref<Node> node = New<Node>();
            node->m_Value = -1;
        }
    }

    Ref<Node> Target(QuoraxGCHandle handle) { return Ref<Node>::FromObject(QuoraxGCHandleGetTarget(handle)); }

    struct Kind
    {
        const char* name;
        QuoraxObject* (*make)();
    };
    const Kind kUnreachableKinds[] = {
        { "object", [] { return New<Node>().GetObject(); } },
        { "string (atomic)", [] { return reinterpret_cast<QuoraxObject*>(QuoraxStringNew("gone")); } },
        { "int array (atomic)", [] { return Array<int32_t>::New(100).GetObject(); } },
        { "object array", [] { return Array<Ref<Node>>::New(3).GetObject(); } },
        { "box", [] { return Box<int64_t>(5).GetObject(); } },
        { "finalizable", [] { return New<WithFinalizer>().GetObject(); } },
    };
    void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }
}

class QuoraxUnreachable : public ::testing::TestWithParam<Kind> {};

TEST_P(QuoraxUnreachable, GoesAndItsWeakHandleAnswersNull)
{
    std::vector<QuoraxGCHandle> weak;
    for (int i = 0; i < kManyObjects; ++i)
        weak.push_back(WeakOnWorker(GetParam().make));
    CollectAll();
    ExpectNearlyAllGone(weak);
    FreeAll(weak);
}

INSTANTIATE_TEST_SUITE_P(Kinds, QuoraxUnreachable, ::testing::ValuesIn(kUnreachableKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::to_string(info.index); });

// Only the thread sanitizer's build keeps the collector from collecting: every other build,
// the address sanitizer's among them, runs in the mode asked for.
TEST(QuoraxCollector, TheModeAskedForIsTheModeInForce)
{
#if defined(MORVA_TSAN)
    EXPECT_EQ(QuoraxGetGCMode(), kQuoraxGCNoCollect);
#else
    EXPECT_EQ(QuoraxGetGCMode(), g_RequestedQuoraxGCMode);
#endif
}

TEST(QuoraxCollector, KeptRefsKeepTheirObjectsUntilCleared)
{
    // On the C++ heap, which the collector does not scan, as a fixture's member would be.
    std::unique_ptr<KeptRefs<Node>> kept(new KeptRefs<Node>());
    std::vector<QuoraxGCHandle> weak;
    RunAttached([&] {
        for (int i = 0; i < kManyObjects; ++i)
        {
            Ref<Node> node = New<Node>();
            node->m_Value = i;
            kept->push_back(node);
            weak.push_back(QuoraxGCHandleNewWeak(node.GetObject(), false));
        }
    });
    CollectAll();
    Churn();
    CollectAll();
    ASSERT_EQ(kept->size(), (size_t)kManyObjects);
    for (int i = 0; i < kManyObjects; ++i)
    {
        ASSERT_EQ(QuoraxGCHandleGetTarget(weak[i]), (*kept)[i].GetObject());
        EXPECT_EQ((*kept)[i]->m_Value, i);
    }

    kept->clear();
    EXPECT_TRUE(kept->empty());
    CollectAll();
    ExpectNearlyAllGone(weak);
    FreeAll(weak);
}

TEST(QuoraxCollector, AStrongHandleKeepsItsObjectAndWhatItReferences)
{
    std::vector<QuoraxGCHandle> strong, weakNext;
    RunAttached([&] {
        for (int i = 0; i < kManyObjects; ++i)
        {
            Ref<Node> node = New<Node>();
            node->m_Value = i;
            node->m_Next = New<Node>();
            node->m_Next->m_Value = 1000 + i;
            node->m_Name = Str("kept");
            strong.push_back(QuoraxGCHandleNew(node.GetObject(), true));
            weakNext.push_back(QuoraxGCHandleNewWeak(node->m_Next.GetObject(), false));
        }
    });
    CollectAll();
    Churn();
    CollectAll();
    RunAttached([&] {
        for (int i = 0; i < kManyObjects; ++i)
        {
            Ref<Node> node = Target(strong[i]);
            ASSERT_TRUE(node.Get() != nullptr);
            EXPECT_EQ(node->m_Value, i);
            EXPECT_EQ(node->m_Next->m_Value, 1000 + i);
            EXPECT_EQ(Utf8(node->m_Name), "kept");
            EXPECT_EQ(QuoraxGCHandleGetTarget(weakNext[i]), node->m_Next.GetObject());
        }
    });

    FreeAll(strong);
    CollectAll();
    ExpectNearlyAllGone(weakNext);
    FreeAll(weakNext);

    EXPECT_EQ(QuoraxGCHandleGetTarget(kQuoraxGCHandleNone), nullptr);
    QuoraxGCHandleFree(kQuoraxGCHandleNone);
    QuoraxGCHandle nullTarget = QuoraxGCHandleNewWeak(nullptr, false);
    EXPECT_EQ(QuoraxGCHandleGetTarget(nullTarget), nullptr);
    QuoraxGCHandleFree(nullTarget);
}

TEST(QuoraxCollector, AnObjectOnlyOnAnAttachedWorkersStackSurvivesACollectionFromMain)
{
    std::mutex mutex;
    std::condition_variable changed;
    int stage = 0;  // 1: worker holds its object; 2: main collected
    QuoraxGCHandle weak = kQuoraxGCHandleNone;
    int32_t seen = 0;
    std::thread worker([&] {
        QuoraxThread* thread = QuoraxThreadAttach(QuoraxDomainGet());
        Ref<Node> local = New<Node>();
        local->m_Value = 99;
        local->m_Next = New<Node>();
        local->m_Next->m_Value = 100;
        {
            std::lock_guard<std::mutex> lock(mutex);
            weak = QuoraxGCHandleNewWeak(local.GetObject(), false);
            stage = 1;
        }
        changed.notify_all();
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stage == 2; });
        seen = local->m_Value + local->m_Next->m_Value;
        lock.unlock();
        QuoraxThreadDetach(thread);
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stage == 1; });
    }
    CollectAll();
    Churn();
    CollectAll();
    const bool alive = Alive(weak);
    {
        std::lock_guard<std::mutex> lock(mutex);
        stage = 2;
    }
    changed.notify_all();
    worker.join();
    EXPECT_TRUE(alive);
    EXPECT_EQ(seen, 199);
    QuoraxGCHandleFree(weak);
}

TEST(QuoraxCollector, RefsInStaticStorageAreRoots)
{
    // Held by static storage, every object survives. Once released they must go, but an
    // integer in some library's data that happens to fall inside a few of them keeps those
    // (conservative scanning cannot tell), so a round with too many stragglers is tried
    // again with new objects: a static root that really kept its object fails every round.
    constexpr int kRounds = 3;
    const int allowed = QuoraxGetGCMode() == kQuoraxGCStress ? kStaticRoots / 2 : kStaticRoots / 4;
    int lingering = kStaticRoots;
    for (int round = 0; round < kRounds && lingering > allowed; ++round)
    {
        std::vector<QuoraxGCHandle> weak;
        RunAttached([&] {
            for (int i = 0; i < kStaticRoots; ++i)
            {
                s_StaticRoots[i] = New<Node>();
                s_StaticRoots[i]->m_Next = New<Node>();
                s_StaticRoots[i]->m_Next->m_Value = i;
                weak.push_back(QuoraxGCHandleNewWeak(s_StaticRoots[i]->m_Next.GetObject(), false));
            }
        });
        CollectAll();
        Churn();
        CollectAll();
        EXPECT_EQ(CountAlive(weak), kStaticRoots);
        RunAttached([] {
            for (int i = 0; i < kStaticRoots; ++i)
            {
                EXPECT_EQ(s_StaticRoots[i]->m_Next->m_Value, i);
                s_StaticRoots[i] = nullptr;
            }
        });
        CollectAll();
        if (!Collects())
        {
            ExpectNearlyAllGone(weak);
            FreeAll(weak);
            return;
        }
        lingering = CountAlive(weak);
        FreeAll(weak);
    }
    EXPECT_LE(lingering, allowed) << lingering << " of " << kStaticRoots << " stayed in every round";
}

TEST(QuoraxCollector, AnExceptionSurvivesACollectionDuringItsUnwinding)
{
    // The exceptions are made and thrown on a worker; only the thrown wrappers (in memory
    // the collector does not scan) carry them to this thread.
    std::vector<std::exception_ptr> thrown;
    std::vector<QuoraxGCHandle> weak;
    RunAttached([&] {
        for (int i = 0; i < kManyObjects; ++i)
        {
            try
            {
                Ref<System::InvalidOperationException> e = New<System::InvalidOperationException>(Str("kept while unwinding"));
                weak.push_back(QuoraxGCHandleNewWeak(e.GetObject(), false));
                Throw(e);
            }
            catch (...)
            {
                thrown.push_back(std::current_exception());
            }
        }
    });

    struct CollectOnUnwind
    {
        ~CollectOnUnwind()
        {
            CollectAll();
            Churn();
            CollectAll();
        }
    };
    int caught = 0;
    for (int i = 0; i < kManyObjects; ++i)
    {
        try
        {
            CollectOnUnwind collect;
            std::rethrow_exception(thrown[i]);
        }
        catch (QuoraxExceptionWrapper copy)  // by value: the copy takes its own handle
        {
            ++caught;
            thrown[i] = nullptr;  // the original wrapper goes
            CollectAll();
            EXPECT_TRUE(Alive(weak[i]));
            RunAttached([&] {
                Ref<System::InvalidOperationException> e = As<System::InvalidOperationException>(copy.Exception());
                ASSERT_TRUE(e.Get() != nullptr);
                EXPECT_EQ(Utf8(e->get_Message()), "kept while unwinding");
            });
        }
        if (i == 0 && QuoraxGetGCMode() == kQuoraxGCStress)
            break;  // collections add up in stress mode; one exception shows it
    }
    EXPECT_GE(caught, 1);
    thrown.clear();
    CollectAll();
    if (caught == kManyObjects)
        ExpectNearlyAllGone(weak);  // released with their last wrapper
    FreeAll(weak);
}

TEST(QuoraxCollector, ATrackResurrectionHandleOutlivesFinalizationButNotTheObject)
{
    // Finalized objects can stay behind a stale word the collector scans, now and then a
    // good part of a batch: such a round is tried again with new objects, while a handle
    // that really kept its object fails every round.
    constexpr int kRounds = 3;
    const int allowed = QuoraxGetGCMode() == kQuoraxGCStress ? kManyObjects / 2 : kManyObjects / 4;
    int lingering = kManyObjects;
    for (int round = 0; round < kRounds && lingering > allowed; ++round)
    {
        std::vector<QuoraxGCHandle> shortWeak, longWeak;
        RunAttached([&] {
            for (int i = 0; i < kManyObjects; ++i)
            {
                Ref<WithFinalizer> object = New<WithFinalizer>();
                shortWeak.push_back(QuoraxGCHandleNewWeak(object.GetObject(), false));
                longWeak.push_back(QuoraxGCHandleNewWeak(object.GetObject(), true));
            }
        });
        QuoraxGCCollect();  // unreachable: queued for their finalizers, kept until those ran
        if (QuoraxGetGCMode() == kQuoraxGCNormal)  // (stress mode collects again on the way)
        {
            ExpectNearlyAllGone(shortWeak);
            EXPECT_EQ(CountAlive(longWeak), kManyObjects);
        }
        CollectAll();
        ExpectNearlyAllGone(shortWeak);
        if (!Collects())
        {
            ExpectNearlyAllGone(longWeak);
            FreeAll(shortWeak);
            FreeAll(longWeak);
            return;
        }
        lingering = CountAlive(longWeak);
        FreeAll(shortWeak);
        FreeAll(longWeak);
    }
    EXPECT_LE(lingering, allowed) << lingering << " of " << kManyObjects << " stayed in every round";
}

// The allocated-bytes count grows by at least what is allocated (thread free lists are
// counted when they are filled) and never falls, collections included.
TEST(QuoraxCollector, AllocatedBytesCountWhatIsAllocated)
{
    constexpr int kObjects = 10000;
    const uint64_t before = QuoraxGCGetAllocatedBytes();
    for (int i = 0; i < kObjects; ++i)
        New<Node>();
    const uint64_t after = QuoraxGCGetAllocatedBytes();
    EXPECT_GE(after - before, (uint64_t)(kObjects - 1024) * sizeof(Node));
    QuoraxGCCollect();
    EXPECT_GE(QuoraxGCGetAllocatedBytes(), after);
}

// The leak check at exit of an address-sanitizer build scans the collector's heap: native
// memory that only a managed object holds is not reported (builds that never collect keep
// such memory until exit), while memory nothing holds still is.
TEST(QuoraxCollector, TheLeakCheckSeesNativeMemoryThatOnlyAManagedObjectHolds)
{
#if defined(MORVA_ASAN)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto holdOnWorker = [](bool managedHolder) {
        RunAttached([managedHolder] {
            Ref<Array<int64_t>> holder = Array<int64_t>::New(1);
            void* native = malloc(1000);
            if (managedHolder)
                holder->at(0) = (int64_t)(intptr_t)native;
            QuoraxGCHandleNew(holder.Get(), false);
        });
    };
    EXPECT_EXIT(
        {
            holdOnWorker(true);
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            holdOnWorker(false);
            exit(0);
        },
        ::testing::ExitedWithCode(1), "LeakSanitizer: detected memory leaks");
#else
    GTEST_SKIP() << "the leak check runs in address-sanitizer builds only";
#endif
}

}  // namespace collector_tests
