// The vertex declaration cache, the recording client's declaration and buffer proxies, and
// the device's list of live buffers.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/threaded/ThreadedBuffer.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"

namespace vertex_declaration_cache_tests
{

namespace
{
    // Keeps the layout it was made from, so a test can cast a returned declaration back and check
    // that the right key reached the back end.
    class CountedDeclaration : public VertexDeclaration
    {
    public:
        explicit CountedDeclaration(const VertexChannelLayout& l) : layout(l) {}
        VertexChannelLayout layout;
    };

    // A back end that counts what it makes and destroys; it can answer null and can take
    // its time making (to widen races).
    class CountingCache : public VertexDeclarationCache
    {
    public:
        // The declarations must go here: once the base destructor runs, DestroyVertexDeclaration
        // no longer reaches this class. The destroyed list is still alive in this body, so the
        // pushes are valid.
        ~CountingCache() override { DestroyAllDeclarations(); }

        VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override
        {
            // Counted before the null choice, so a refused layout counts as an attempt too.
            created.fetch_add(1);
            if (createDelay > 0.0)
                Thread::Sleep(createDelay);
            return answerNull ? nullptr : new CountedDeclaration(layout);
        }
        void DestroyVertexDeclaration(VertexDeclaration* declaration) override
        {
            // Recorded before the delete, null included. The stored pointers dangle afterwards and
            // may be compared but not followed.
            destroyed.push_back(declaration);
            delete declaration;
        }

        std::atomic<int> created{0};
        std::vector<VertexDeclaration*> destroyed;
        bool answerNull = false;
        double createDelay = 0.0;
    };

    // Position (float3) in stream 0, optionally normals; other channels absent.
    VertexChannelLayout Layout(bool withNormal)
    {
        VertexChannelLayout layout;
        // Layouts compare as raw bytes, so the absent channels must be zeroed; leftover stack
        // bytes would turn equal layouts into different keys.
        memset(&layout, 0, sizeof(layout));
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
        if (withNormal)
            layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, 0, 3};
        // With normals the vertex holds position at bytes 0 to 11 and the normal from byte 12,
        // since three 4-byte floats come first.
        return layout;
    }
}

// [SECTION] The cache
TEST(VertexDeclarationCache, EqualLayoutsShareOneDeclarationAndAbsentBytesCount)
{
    CountingCache cache;
    VertexChannelLayout a = Layout(true);
    VertexChannelLayout b = Layout(true);
    VertexDeclaration* first = cache.GetVertexDeclaration(a);
    ASSERT_NE(first, nullptr);
    // The second layout is a separate object with the same bytes, so the match comes from content
    // and not from the address.
    EXPECT_EQ(cache.GetVertexDeclaration(b), first);
    EXPECT_EQ(cache.created.load(), 1);
    EXPECT_EQ(static_cast<CountedDeclaration*>(first)->layout, a);

    // A stray byte in a channel whose dimension is 0 still makes another key.
    VertexChannelLayout stray = Layout(true);
    // The tangent channel is all zero in the first key, so this one byte is the whole difference
    // between the two. The lookup has to miss and raise the count from 1 to 2.
    stray.channels[kShaderChannelTangent].offset = 9;
    VertexDeclaration* other = cache.GetVertexDeclaration(stray);
    EXPECT_NE(other, first);
    EXPECT_EQ(cache.created.load(), 2);
    EXPECT_NE(cache.GetVertexDeclaration(Layout(false)), first);
    EXPECT_EQ(cache.created.load(), 3);
}

// Follows entries from the pending table to the published one. The pointers handed out before the
// merge must stay the answers after it, because callers may still hold them.
TEST(VertexDeclarationCache, AMergePublishesThePendingDeclarations)
{
    CountingCache cache;
    VertexDeclaration* made = cache.GetVertexDeclaration(Layout(true));
    cache.GetVertexDeclaration(Layout(false));
    EXPECT_EQ(cache.GetPendingCount(), 2u);
    EXPECT_EQ(cache.GetPublishedCount(), 0u);
    cache.MergePendingDeclarations();
    EXPECT_EQ(cache.GetPendingCount(), 0u);
    EXPECT_EQ(cache.GetPublishedCount(), 2u);
    EXPECT_EQ(cache.GetVertexDeclaration(Layout(true)), made);
    EXPECT_EQ(cache.created.load(), 2);
    EXPECT_EQ(cache.GetPendingCount(), 0u) << "a published layout is answered without the pending table";

    cache.MergePendingDeclarations();
    EXPECT_EQ(cache.GetPublishedCount(), 2u) << "an empty merge changes nothing";
    VertexChannelLayout third = Layout(false);
    // Adds a channel to a layout that is already published, giving a new key. The next merge then
    // has to weave one pending entry into two published ones, and the old entries must still be
    // found by binary search afterwards.
    third.channels[kShaderChannelColor] = ChannelInfo{1, 0, 2, 4};
    VertexDeclaration* later = cache.GetVertexDeclaration(third);
    cache.MergePendingDeclarations();
    EXPECT_EQ(cache.GetPublishedCount(), 3u);
    EXPECT_EQ(cache.GetVertexDeclaration(third), later);
    EXPECT_EQ(cache.GetVertexDeclaration(Layout(true)), made);
}

TEST(VertexDeclarationCache, TwoThreadsMissingAtOnceMakeOneDeclaration)
{
    threads_test::Watchdog watchdog("TwoThreadsMissingAtOnce", threads_test::kStressSeconds);
    CountingCache cache;
    // The maker sleeps while it holds the cache's mutex, which gives the other thread time to miss
    // in the published table and queue on that mutex. Once let in, it must find the new entry in
    // the pending table.
    cache.createDelay = 0.05;
    std::atomic<int> ready{0};
    VertexDeclaration* answers[2] = {};
    auto ask = [&](int i) {
        ready.fetch_add(1);
        // Neither thread starts its lookup until both have arrived, so a slow thread start cannot
        // turn the race into two lookups in a row.
        threads_test::WaitUntil([&] { return ready.load() == 2; });
        answers[i] = cache.GetVertexDeclaration(Layout(true));
    };
    std::thread a(ask, 0), b(ask, 1);
    a.join();
    b.join();
    EXPECT_EQ(cache.created.load(), 1);
    ASSERT_NE(answers[0], nullptr);
    EXPECT_EQ(answers[0], answers[1]);
}

// Mixes lock-free hits on published layouts with locked lookups of pending ones. No merge runs
// while the threads do, which is the condition for reading the published table without a lock.
TEST(VertexDeclarationCache, ManyThreadsGetOneDeclarationPerLayout)
{
    threads_test::Watchdog watchdog("ManyThreadsGetOneDeclarationPerLayout", threads_test::kStressSeconds);
    CountingCache cache;
    const int kLayouts = 16;
    std::vector<VertexChannelLayout> layouts;
    for (int i = 0; i < kLayouts; ++i)
    {
        VertexChannelLayout layout = Layout(true);
        // The texture coordinate offset runs from 24 to 39, just past position and normal (12 + 12
        // bytes). That single byte makes the 16 keys distinct.
        layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, (uint8_t)(24 + i), 0, 2};
        layouts.push_back(layout);
    }
    // Half the layouts are published before the threads start; the rest stay pending.
    for (int i = 0; i < kLayouts / 2; ++i)
        cache.GetVertexDeclaration(layouts[i]);
    // Publishes layouts 0 to 7. It has to come before the threads start, as it replaces the table
    // they search without a lock.
    cache.MergePendingDeclarations();

    std::vector<std::vector<VertexDeclaration*>> seen(4, std::vector<VertexDeclaration*>(kLayouts));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // The thread number is captured by value because the loop goes on changing it. Each thread
        // writes just its own row of seen, so the rows need no lock.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
            {
                for (int i = 0; i < kLayouts; ++i)
                {
                    // Each thread starts three layouts further on but still visits all 16 per
                    // round: thread 3 begins at 9 and at i = 10 reaches (10 + 9) % 16 = 3. The
                    // threads therefore meet the pending layouts in different orders.
                    const int which = (i + t * 3) % kLayouts;
                    VertexDeclaration* declaration = cache.GetVertexDeclaration(layouts[which]);
                    // The first round sets the reference answer. A later mismatch stores null, and
                    // null differs from any real declaration, so the slot stays null and the
                    // failure cannot be hidden by later rounds.
                    if (round == 0)
                        seen[t][which] = declaration;
                    else if (seen[t][which] != declaration)
                        seen[t][which] = nullptr;  // changed: caught below
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Eight were made before the threads started and eight by whichever thread missed first, so 16
    // in all despite 4 threads times 200 rounds.
    EXPECT_EQ(cache.created.load(), kLayouts);
    for (int i = 0; i < kLayouts; ++i)
    {
        for (int t = 0; t < 4; ++t)
            ASSERT_EQ(seen[t][i], seen[0][i]) << "layout " << i << " thread " << t;
        ASSERT_NE(seen[0][i], nullptr);
    }
}

// A hit is decided by the layout found in a table, not by a non-null pointer. A failed creation is
// therefore remembered in both the pending and the published table, and is not retried on every
// draw.
TEST(VertexDeclarationCache, ANullAnswerIsCachedAndPassedOnAtTheEnd)
{
    CountingCache cache;
    cache.answerNull = true;
    EXPECT_EQ(cache.GetVertexDeclaration(Layout(true)), nullptr);
    EXPECT_EQ(cache.GetVertexDeclaration(Layout(true)), nullptr);
    cache.MergePendingDeclarations();
    EXPECT_EQ(cache.GetVertexDeclaration(Layout(true)), nullptr);
    EXPECT_EQ(cache.created.load(), 1) << "asked once";
    cache.DestroyAllDeclarations();
    // One null entry: the cache hands the cached failure to DestroyVertexDeclaration like any
    // other declaration, so a back end has to cope with it.
    EXPECT_EQ(cache.destroyed, std::vector<VertexDeclaration*>{nullptr});
}

TEST(VertexDeclarationCache, DestroyAllDestroysEachOncePendingOnesIncluded)
{
    CountingCache cache;
    VertexDeclaration* published = cache.GetVertexDeclaration(Layout(true));
    cache.MergePendingDeclarations();
    VertexDeclaration* pending = cache.GetVertexDeclaration(Layout(false));
    cache.DestroyAllDeclarations();
    // Destruction follows the sorted order of the layouts, not the order of creation, so the
    // comparison ignores order. A multiset keeps duplicates, so destroying one declaration twice
    // would still show up.
    EXPECT_EQ(std::multiset<VertexDeclaration*>(cache.destroyed.begin(), cache.destroyed.end()),
              (std::multiset<VertexDeclaration*>{published, pending}));
    EXPECT_EQ(cache.GetPublishedCount(), 0u);
    EXPECT_EQ(cache.GetPendingCount(), 0u);

    EXPECT_NE(cache.GetVertexDeclaration(Layout(true)), nullptr);
    EXPECT_EQ(cache.created.load(), 3) << "a later lookup makes a fresh declaration";
    cache.destroyed.clear();
}

#if !defined(NDEBUG)
// The thread check is compiled out when NDEBUG is defined, so this test exists under the same
// condition.
TEST(VertexDeclarationCache, MergingOffTheOwnersThreadIsReported)
{
    CountingCache cache;
    cache.GetVertexDeclaration(Layout(true));
    threads_test::LogCapture log;
    std::thread other([&] { cache.MergePendingDeclarations(); });
    other.join();
    EXPECT_EQ(log.Messages(), std::vector<std::string>{
                                  "VertexDeclarationCache: MergePendingDeclarations called off the owner's thread"});
    // Ownership is taken from the thread that calls SetOwnerThread, so the call must run on the
    // new owner itself. DestroyAllDeclarations checks the thread once directly and again through
    // its merge, and neither check may add a message.
    std::thread owner([&] {
        cache.SetOwnerThread();
        cache.DestroyAllDeclarations();
    });
    owner.join();
    EXPECT_EQ(log.Messages().size(), 1u) << "the new owner may";
}
#endif

// [SECTION] The recording client's declarations
TEST(ThreadedVertexDeclaration, TheRealDeclarationIsAskedForOnce)
{
    RecordingGfxDevice real;
    ThreadedVertexDeclarationCache cache;
    // The cache's interface returns the base type; the cast reaches the proxy's own calls.
    ThreadedVertexDeclaration* proxy = static_cast<ThreadedVertexDeclaration*>(cache.GetVertexDeclaration(Layout(true)));
    ASSERT_NE(proxy, nullptr);
    // Making the proxy does not involve the real device. The layout is kept in the proxy so that
    // the real declaration can be asked for later.
    EXPECT_EQ(proxy->GetRealDeclarationIfMade(), nullptr);
    EXPECT_EQ(proxy->GetLayout(), Layout(true));
    VertexDeclaration* first = proxy->GetRealDeclaration(real);
    VertexDeclaration* second = proxy->GetRealDeclaration(real);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(real.CountCalls("GetVertexDeclaration"), 1);
    EXPECT_EQ(real.GetLog().back(), "GetVertexDeclaration(ptr) -> declaration#1");
    // Asking the device directly gives the same pointer, so proxy and device agree on one real
    // declaration.
    EXPECT_EQ(real.GetVertexDeclaration(Layout(true)), first) << "the real device's own cache holds it";
}

TEST(ThreadedVertexDeclaration, TheSharedCacheLivesWhileClientsHoldIt)
{
    // The shared cache is process-wide state, so the counts below hold only if nothing else still
    // has a reference.
    ASSERT_EQ(GetSharedVertexDeclarationCache(), nullptr);
    ThreadedVertexDeclarationCache* first = AcquireSharedVertexDeclarationCache();
    ThreadedVertexDeclarationCache* second = AcquireSharedVertexDeclarationCache();
    EXPECT_EQ(first, second);
    EXPECT_EQ(GetSharedVertexDeclarationCacheReferenceCount(), 2);
    // Leaves a declaration in the cache, so the last release has something to destroy along with
    // it.
    EXPECT_NE(first->GetVertexDeclaration(Layout(true)), nullptr);
    ReleaseSharedVertexDeclarationCache();
    EXPECT_EQ(GetSharedVertexDeclarationCache(), first);
    ReleaseSharedVertexDeclarationCache();
    EXPECT_EQ(GetSharedVertexDeclarationCache(), nullptr) << "the last reference destroys it";
    ReleaseSharedVertexDeclarationCache();  // nothing left: nothing happens

    AcquireSharedVertexDeclarationCache();
    // Shutdown does not wait for the outstanding reference: the cache goes and the count drops
    // from 1 to 0.
    ShutdownSharedVertexDeclarationCache();
    EXPECT_EQ(GetSharedVertexDeclarationCache(), nullptr);
    EXPECT_EQ(GetSharedVertexDeclarationCacheReferenceCount(), 0);
}

// [SECTION] Buffers
namespace
{
    // The using declaration makes LinkBuffer public here, so the test can move a buffer between
    // two devices' lists by hand.
    class LinkingDevice : public GfxDeviceNull
    {
    public:
        using GfxDevice::LinkBuffer;
    };
}

TEST(GfxBufferList, CreatedBuffersAreLinkedAtTheHeadAndUnlinkedWhenDeleted)
{
    LinkingDevice device;
    GfxBufferDesc desc = {};
    desc.size = 16;
    GfxBuffer* first = device.CreateBuffer(desc, nullptr, 0);
    GfxBuffer* second = device.CreateBuffer(desc, nullptr, 0);
    // The newest buffer comes first: second is the head and first follows it.
    EXPECT_EQ(device.GetBufferList().front(), second);
    EXPECT_EQ(device.GetBufferList().next(*second), first);
    EXPECT_EQ(first->GetDesc(), desc);

    LinkingDevice other;
    other.LinkBuffer(*first);
    EXPECT_EQ(other.GetBufferList().front(), first);
    EXPECT_EQ(device.GetBufferList().next(*second), nullptr) << "unlinked from its previous list first";
    // The buffer is deleted through the device whose list now holds it, not the one that created
    // it.
    other.DeleteBuffer(first);
    EXPECT_TRUE(other.GetBufferList().empty());
    device.DeleteBuffer(second);
    EXPECT_TRUE(device.GetBufferList().empty());
}

TEST(ThreadedBuffer, ProxiesStartEmptyAndStageWrites)
{
    GfxBufferDesc desc = {};
    desc.size = 96;
    desc.usage = 2;
    ThreadedBuffer* proxy = MORVA_NEW(ThreadedBuffer, kMemGfxThread)(desc);
    EXPECT_EQ(proxy->GetRealBuffer(), nullptr);
    EXPECT_EQ(proxy->GetStagingData(), nullptr);
    EXPECT_EQ(proxy->GetStagingOffset(), 0u);
    EXPECT_EQ(proxy->GetStagingSize(), 0u);
    EXPECT_EQ(proxy->GetDesc(), desc);

    void* whole = proxy->BeginStagingWrite(0, 0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(proxy->GetStagingSize(), 96u) << "offset and size 0 stage the whole buffer";
    memset(whole, 0xAB, 96);
    // A new write replaces the staged range instead of adding to it: bytes 32 to 47 are staged
    // now, no longer all 96.
    void* part = proxy->BeginStagingWrite(32, 16);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(proxy->GetStagingOffset(), 32u);
    EXPECT_EQ(proxy->GetStagingSize(), 16u);
    // Size 0 means the whole buffer only together with offset 0. With offset 8 the write is
    // refused, and the range staged before is dropped as well.
    EXPECT_EQ(proxy->BeginStagingWrite(8, 0), nullptr);
    EXPECT_EQ(proxy->GetStagingData(), nullptr);
    proxy->BeginStagingWrite(0, 4);  // left staged: the proxy frees it when it goes

    RecordingGfxDevice real;
    // With a real buffer attached, destroying the proxy must also delete that buffer on the
    // device, exactly once.
    proxy->SetRealBuffer(real.CreateBuffer(desc, nullptr, 0));
    DestroyThreadedBuffer(proxy, &real);
    EXPECT_EQ(real.CountCalls("DeleteBuffer"), 1);
    EXPECT_EQ(real.GetLiveBufferCount(), 0);
}

TEST(ThreadedGPUSkinPoseBuffer, DeletingOnlyTouchesARealPoseBufferThatExists)
{
    RecordingGfxDevice real;
    ThreadedGPUSkinPoseBuffer* proxy = MORVA_NEW(ThreadedGPUSkinPoseBuffer, kMemGfxThread)();
    EXPECT_EQ(proxy->GetBoneCount(), 0u);
    proxy->SetBoneCount(42);
    // Read through the base class, to show that code which knows only GPUSkinPoseBuffer sees the
    // count set on the proxy.
    EXPECT_EQ(static_cast<GPUSkinPoseBuffer*>(proxy)->GetBoneCount(), 42u);
    EXPECT_EQ(proxy->GetRealPoseBuffer(), nullptr);
    DestroyThreadedGPUSkinPoseBuffer(proxy, &real);
    EXPECT_EQ(real.CountCalls("DeleteGPUSkinPoseBuffer"), 0) << "only the proxy is freed";

    class RealPoseBuffer : public GPUSkinPoseBuffer
    {
    };
    RealPoseBuffer realPose;
    // The earlier proxy is already freed, so the second case needs a new one. With a real pose
    // buffer attached, the device must now be called.
    proxy = MORVA_NEW(ThreadedGPUSkinPoseBuffer, kMemGfxThread)();
    proxy->SetRealPoseBuffer(&realPose);
    DestroyThreadedGPUSkinPoseBuffer(proxy, &real);
    EXPECT_EQ(real.CountCalls("DeleteGPUSkinPoseBuffer"), 1);
}

}  // namespace vertex_declaration_cache_tests
