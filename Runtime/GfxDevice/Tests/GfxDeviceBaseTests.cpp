// What the device base class does itself: plug-in events, fixed answers, ids, statistics,
// the default-channel and dynamic buffers, pending job fences, state copies and the free
// functions.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/ImmediateModeState.h"
#include "Runtime/GfxDevice/Tests/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"

namespace gfx_device_base_tests
{

// [SECTION] Plug-in events and fixed answers
namespace
{
    RecordingGfxDevice* s_EventDevice = nullptr;
    void NoteEvent(int eventId)
    {
        s_EventDevice->Note("event " + std::to_string(eventId));
    }
}

TEST(GfxDeviceBase, PluginEventInvalidatesTheStateBeforeAndAfterTheCallback)
{
    RecordingGfxDevice device;
    s_EventDevice = &device;
    device.InsertPluginEvent(&NoteEvent, 7);
    s_EventDevice = nullptr;
    const std::vector<std::string> expected = {
        "InsertPluginEvent(function, 7)", "BeforeNativePluginCall()", "InvalidateState()", "event 7",
        "AfterNativePluginCall()",        "InvalidateState()",
    };
    EXPECT_EQ(device.GetLog(), expected);
}

TEST(GfxDeviceBase, FixedAnswersOfTheBase)
{
    GfxDeviceNull device;
    EXPECT_EQ(device.GetMinObjectsPerRenderJob(), 128);
    EXPECT_EQ(device.GetDefaultHDRRenderTextureFormat(), 2);
    EXPECT_EQ(device.GetDefaultRenderTextureFormat(), 0);
    EXPECT_EQ(device.GetDeviceLevel(), 0);
    EXPECT_EQ(device.GetParallelRenderJobCount(), 1);
    EXPECT_TRUE(device.IsStereoSupported());
    EXPECT_TRUE(device.ShouldProcessFrameEnd());
    EXPECT_FALSE(device.IsThreadedJobsDevice());
    EXPECT_FALSE(device.HasRandomWriteTargets());
    EXPECT_EQ(device.InsertCPUFence(), 0u);
    EXPECT_EQ(device.GetNativeDevice(), nullptr);
    EXPECT_EQ(device.CreateAsyncCommandData(), nullptr);
    const SparseTextureInfo tile = device.CreateSparseTexture(1, 256, 256, 4, 1, 0);
    EXPECT_EQ(tile.tileWidth, 1);
    EXPECT_EQ(tile.tileHeight, 1);
    int surface = 0;
    RenderSurfaceBase* handle = reinterpret_cast<RenderSurfaceBase*>(&surface);
    EXPECT_EQ(device.GetRealRenderSurface(handle), handle);
}

TEST(GfxDeviceBase, StereoRenderFlagAndBuffersAheadAreStored)
{
    GfxDeviceNull device;
    device.SetStereoRenderFlag(3);
    device.SetMaxBufferedFrames(4);
    EXPECT_EQ(device.GetStereoRenderFlag(), 3);
    EXPECT_EQ(device.GetMaxBufferedFrames(), 4);
    float bias = 0, slope = 0;
    device.SetGlobalDepthBias(1.5f, -2.0f);
    device.GetGlobalDepthBias(bias, slope);
    EXPECT_EQ(bias, 1.5f);
    EXPECT_EQ(slope, -2.0f);
}

TEST(GfxDeviceBase, ActiveTierGoesIntoTheCapabilities)
{
    const int previous = GetGraphicsCaps().activeTier;
    GfxDeviceNull device;
    device.SetActiveTier(2);
    EXPECT_EQ(GetGraphicsCaps().activeTier, 2);
    GetGraphicsCaps().activeTier = previous;
}

TEST(GfxDeviceBase, InvalidateStateForgetsCullingAndTheImmediateVertex)
{
    RecordingGfxDevice device;
    device.SetInvertCulling(true);
    device.SetForceCullMode(2);
    device.ImmediateColor(0.1f, 0.2f, 0.3f, 0.4f);
    device.ImmediateNormal(1, 2, 3);
    device.ImmediateTexCoordAll(5, 6, 7);
    device.ImmediateTexCoord(4, 9, 9, 9);  // no unit 4: nothing
    EXPECT_EQ(device.GetImmediateModeState().current.texCoords[3][0], 5.0f);

    device.InvalidateState();
    EXPECT_FALSE(device.GetInvertCulling());
    EXPECT_EQ(device.GetForceCullMode(), -1);
    const ImmediateVertexData& current = device.GetImmediateModeState().current;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(current.position[i], 0.0f);
        EXPECT_EQ(current.normal[i], 0.0f);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(current.color[i], 1.0f);
    for (int unit = 0; unit < 4; ++unit)
        EXPECT_EQ(current.texCoords[unit][0], 0.0f);
}

// [SECTION] Ids
TEST(GfxDeviceBase, TextureAndComputeBufferIdsAreUniqueAcrossThreads)
{
    GfxDeviceNull device;
    enum { kThreads = 4, kIdsPerThread = 2000 };
    std::vector<std::vector<int>> textureIds(kThreads), bufferIds(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kIdsPerThread; ++i)
            {
                textureIds[t].push_back(device.CreateTextureID());
                bufferIds[t].push_back(device.CreateComputeBufferID());
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto* ids : {&textureIds, &bufferIds})
    {
        std::set<int> all;
        for (const std::vector<int>& perThread : *ids)
        {
            for (size_t i = 1; i < perThread.size(); ++i)
                EXPECT_LT(perThread[i - 1], perThread[i]) << "each thread sees growing ids";
            all.insert(perThread.begin(), perThread.end());
        }
        EXPECT_EQ(all.size(), (size_t)kThreads * kIdsPerThread);
        EXPECT_GT(*all.begin(), 0);
    }
}

// [SECTION] Statistics
TEST(GfxDeviceStats, ScreenParametersKeepNegativeByteCounts)
{
    GfxDeviceStats stats;
    EXPECT_EQ(stats.GetScreenWidth(), 64);
    EXPECT_EQ(stats.GetScreenHeight(), 64);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stats.GetScreenBytes(i), 4);
    EXPECT_EQ(stats.GetScreenMemory(), 49152);

    stats.SetScreenParameters(100, 50, -1, 4, 4);
    EXPECT_EQ(stats.GetScreenWidth(), 100);
    EXPECT_EQ(stats.GetScreenHeight(), 50);
    EXPECT_EQ(stats.GetScreenBytes(0), 4) << "a negative count keeps the stored one";
    EXPECT_EQ(stats.GetScreenMemory(), 100 * 50 * 12);

    stats.SetScreenParameters(10, 10, 2, -1, 0);
    EXPECT_EQ(stats.GetScreenMemory(), 10 * 10 * (2 + 4 + 0));
}

TEST(GfxDeviceStats, SaveResetRestoreAndThePresentCopy)
{
    GfxDeviceNull device;
    GfxFrameCounters& counters = device.GetFrameStats().GetCounters();
    counters.triangles = 11;
    counters.vertices = 33;
    counters.batches = 5;
    counters.grabs = 6;
    counters.readbacks = 7;  // past the seven words the present copies
    device.AddSetPassCall();
    device.AddSetPassCall();
    EXPECT_EQ(counters.setPassCalls, 2u);

    unsigned long long lastFrame[GfxDevice::kFrameStatWordCount + 1];
    memset(lastFrame, 0xEE, sizeof(lastFrame));
    device.SetFrameStatsDestination(lastFrame);
    device.PresentFrame(-1);
    EXPECT_EQ(memcmp(lastFrame, &counters, GfxDevice::kFrameStatWordCount * sizeof(uint64_t)), 0);
    EXPECT_EQ(lastFrame[GfxDevice::kFrameStatWordCount], 0xEEEEEEEEEEEEEEEEull) << "only seven words";

    device.SaveStats();
    device.ResetFrameStats();
    EXPECT_EQ(counters.triangles, 0u);
    EXPECT_EQ(counters.setPassCalls, 0u);
    device.RestoreStats();
    EXPECT_EQ(counters.triangles, 11u);
    EXPECT_EQ(counters.readbacks, 7u);
    EXPECT_EQ(counters.setPassCalls, 2u);

    device.SetFrameStatsDestination(nullptr);
    counters.triangles = 99;
    device.PresentFrame(-1);  // no destination: no copy
    EXPECT_EQ(lastFrame[0], 11u);
}

TEST(GfxDeviceStats, FrameStatsCollectRenderTime)
{
    GfxDeviceNull device;
    device.BeginFrameStats();
    EXPECT_TRUE(device.GetFrameStats().IsCollecting());
    EXPECT_GE(device.GetFrameStats().GetStartTime(), 0.0);
    device.EndFrameStats();
    EXPECT_FALSE(device.GetFrameStats().IsCollecting());
    EXPECT_GE(device.GetFrameStats().GetRenderTime(), 0.0f);
}

// [SECTION] Rectangles and reload
namespace
{
    struct FlipCase
    {
        RectInt rect;
        int targetHeight;
        int expectedY;
        int expectedHeight;
    };
    class FlipRectTest : public ::testing::TestWithParam<FlipCase>
    {
    };
}

TEST_P(FlipRectTest, FlipsInsideTheTargetClippingAtZero)
{
    const FlipCase& c = GetParam();
    const RectInt flipped = FlipRectVertically(c.rect, c.targetHeight);
    EXPECT_EQ(flipped.x, c.rect.x);
    EXPECT_EQ(flipped.width, c.rect.width);
    EXPECT_EQ(flipped.y, c.expectedY);
    EXPECT_EQ(flipped.height, c.expectedHeight);
}

INSTANTIATE_TEST_SUITE_P(Rects, FlipRectTest,
                         ::testing::Values(FlipCase{{0, 10, 20, 30}, 100, 60, 30},
                                           FlipCase{{0, 90, 10, 20}, 100, 0, 10},  // sticks out at the top
                                           FlipCase{{5, 120, 10, 10}, 100, 0, 0},  // wholly outside
                                           FlipCase{{0, 0, 8, 100}, 100, 0, 100}));

namespace
{
    struct ReloadCase
    {
        int flags;
        bool logsShaders;
    };
    class ReloadGraphicsResourcesTest : public ::testing::TestWithParam<ReloadCase>
    {
    };
}

TEST_P(ReloadGraphicsResourcesTest, OnlyTheShaderBitLogs)
{
    threads_test::LogCapture log;
    ReloadGraphicsResources(GetParam().flags);
    const std::vector<std::string> expected =
        GetParam().logsShaders ? std::vector<std::string>{"Cannot reload shaders on this platform"}
                               : std::vector<std::string>{};
    EXPECT_EQ(log.Messages(), expected);
}

INSTANTIATE_TEST_SUITE_P(Flags, ReloadGraphicsResourcesTest,
                         ::testing::Values(ReloadCase{7, true}, ReloadCase{2, true}, ReloadCase{5, false},
                                           ReloadCase{0, false}));

// [SECTION] Default-channel buffers
namespace
{
    uint32_t FloatWord(float value)
    {
        uint32_t word;
        memcpy(&word, &value, sizeof(word));
        return word;
    }

    struct PatternCase
    {
        GfxDefaultChannelBuffer kind;
        uint32_t stride;
        std::vector<uint32_t> words;
    };
    class DefaultChannelBufferTest : public ::testing::TestWithParam<PatternCase>
    {
    };
}

TEST_P(DefaultChannelBufferTest, EveryVertexHoldsThePattern)
{
    const PatternCase& c = GetParam();
    RecordingGfxDevice device;
    uint32_t stride = 0;
    GfxBuffer* buffer = device.GetDefaultVertexBuffer(c.kind, 4, &stride);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(stride, c.stride);
    EXPECT_EQ(buffer->GetDesc().size, 4u * c.stride);
    EXPECT_EQ(buffer->GetDesc().target, (uint32_t)kGfxBufferTargetVertex);
    const std::vector<uint8_t>* bytes = device.GetBufferBytes(buffer);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(bytes->size(), 4u * c.stride);
    for (int vertex = 0; vertex < 4; ++vertex)
        EXPECT_EQ(memcmp(bytes->data() + vertex * c.stride, c.words.data(), c.stride), 0) << "vertex " << vertex;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DefaultChannelBufferTest,
    ::testing::Values(PatternCase{kGfxDefaultChannelOther, 8, {0xFFFFFFFFu, 0u}},
                      PatternCase{kGfxDefaultChannelNormal, 8, {0x00FF0000u, 0x000000FFu}},
                      PatternCase{kGfxDefaultChannelTangent,
                                  28,
                                  {FloatWord(0), FloatWord(0), FloatWord(-1), FloatWord(1), FloatWord(0), FloatWord(0),
                                   FloatWord(-1)}}));

TEST(GfxDeviceBase, DefaultChannelBuffersGrowByPowersOfTwoAndAreReused)
{
    RecordingGfxDevice device;
    GfxBuffer* none = device.GetDefaultVertexBuffer(kGfxDefaultChannelNormal, 0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetDesc().size, 8u) << "0 vertices make a 1-vertex buffer";
    EXPECT_EQ(device.GetDefaultVertexBuffer(kGfxDefaultChannelNormal, 1), none);
    EXPECT_EQ(device.CountCalls("CreateBuffer"), 1);

    GfxBuffer* five = device.GetDefaultVertexBuffer(kGfxDefaultChannelNormal, 5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->GetDesc().size, 8u * 8u) << "5 vertices round up to 8";
    EXPECT_EQ(device.CountCalls("DeleteBuffer"), 1) << "the smaller buffer went";

    EXPECT_EQ(device.GetDefaultVertexBuffer(kGfxDefaultChannelNormal, 3), five);
    EXPECT_EQ(device.CountCalls("CreateBuffer"), 2);
    EXPECT_EQ(device.GetLiveBufferCount(), 1);

    EXPECT_EQ(device.GetDefaultVertexBuffer((GfxDefaultChannelBuffer)7, 1), nullptr);
}

namespace
{
    // A device whose buffers cannot be made.
    class NoBufferDevice : public RecordingGfxDevice
    {
    public:
        GfxBuffer* CreateBuffer(const GfxBufferDesc&, const void*, uint32_t) override { return nullptr; }
    };
}

TEST(GfxDeviceBase, DefaultChannelBufferIsNullWhenCreationFails)
{
    NoBufferDevice device;
    EXPECT_EQ(device.GetDefaultVertexBuffer(kGfxDefaultChannelOther, 2), nullptr);
    EXPECT_EQ(device.GetDefaultVertexBuffer(kGfxDefaultChannelOther, 2), nullptr) << "and asks again next time";
}

TEST(GfxDeviceBase, CreatedBuffersAreListedUntilDeleted)
{
    RecordingGfxDevice device;
    GfxBufferDesc desc = {16, kGfxBufferTargetIndex, 0, 0, 0};
    const uint8_t data[16] = {1, 2, 3};
    GfxBuffer* a = device.CreateBuffer(desc, data, 0);
    GfxBuffer* b = device.CreateBuffer(desc, nullptr, 0);
    EXPECT_EQ(device.GetLiveBufferCount(), 2);
    EXPECT_EQ(device.GetBufferList().front(), b) << "new buffers go to the head";
    EXPECT_EQ((*device.GetBufferBytes(a))[2], 3);
    device.DeleteBuffer(a);
    EXPECT_EQ(device.GetLiveBufferCount(), 1);
    EXPECT_EQ(device.GetBufferList().front(), b);
}

// [SECTION] Dynamic vertex buffer
TEST(GfxDeviceBase, TwoThreadsMakeOneDynamicBuffer)
{
    RecordingGfxDevice device;
    device.SetCreateDynamicVBODelay(0.02);
    std::atomic<int> ready{0};
    DynamicVBO* seen[2] = {};
    std::thread threads[2];
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread([&, t] {
            ready.fetch_add(1);
            while (ready.load() < 2)
            {
            }
            seen[t] = device.GetDynamicVBO();
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(device.CountCalls("CreateDynamicVBO"), 1);
    EXPECT_EQ(device.GetDynamicVBO(), seen[0]);
}

TEST(GfxDeviceBase, DynamicBufferFrameRestartsTheChunkNumbering)
{
    RecordingGfxDevice device;
    device.SetDynamicVBOFrame(41);
    DynamicVBO* vbo = device.GetDynamicVBO();
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(DynamicVBO::GetRenderThreadFrame(), 42u);

    GfxDeviceNull nullDevice;  // makes no dynamic buffer: nothing to tell
    nullDevice.SetDynamicVBOFrame(3);
    EXPECT_EQ(nullDevice.GetDynamicVBO(), nullptr);
}

TEST(DynamicVBO, AdvancingTheMainFrameAnswersThePreviousOne)
{
    const uint32_t first = DynamicVBO::AdvanceMainThreadFrame();
    EXPECT_EQ(DynamicVBO::GetMainThreadFrame(), first + 1);
    EXPECT_EQ(DynamicVBO::AdvanceMainThreadFrame(), first + 1);
    EXPECT_EQ(DynamicVBO::AdvanceMainThreadFrame(), first + 2);
}

// [SECTION] Frame end
namespace
{
    class EndOfRenderingTest : public ::testing::TestWithParam<bool>
    {
    };
}

TEST_P(EndOfRenderingTest, RunsTheFrameEndStepsOnlyOnADeviceThatProcessesThem)
{
    const bool processes = GetParam();
    RecordingGfxDevice device;
    device.SetShouldProcessFrameEnd(processes);
    const uint32_t next = DynamicVBO::AdvanceMainThreadFrame() + 1;
    device.ClearLog();
    device.EndOfRenderingBookkeeping();
    std::vector<std::string> expected = {"ShouldProcessFrameEnd()"};
    if (processes)
    {
        expected.push_back("SyncPendingJobFences()");
        expected.push_back("SetDynamicVBOFrame(" + std::to_string(next) + ")");
        expected.push_back("CreateDynamicVBO() -> vbo#1");
    }
    EXPECT_EQ(device.GetLog(), expected);
}

INSTANTIATE_TEST_SUITE_P(ProcessesFrameEnd, EndOfRenderingTest, ::testing::Bool());

// [SECTION] Pending job fences
namespace
{
    struct FenceOrder
    {
        std::atomic<int> blockersStarted{0};
        std::atomic<bool> releaseBlockers{false};
        std::vector<int> ran;  // by the main thread only while the workers are held
    };
    FenceOrder* s_Order = nullptr;

    void BlockWorker(void*)
    {
        s_Order->blockersStarted.fetch_add(1);
        while (!s_Order->releaseBlockers.load())
            Thread::Sleep(0.0005);
    }

    void NoteJob(void* userData)
    {
        s_Order->ran.push_back((int)(intptr_t)userData);
    }

    class PendingFencesTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_StartedJobs = GetJobQueue() == nullptr;
            InitializeJobSystem();
        }
        void TearDown() override
        {
            if (m_StartedJobs)
                ShutdownJobSystem();
        }
        bool m_StartedJobs = false;
    };
}

TEST_F(PendingFencesTest, WaitsTheLastFenceFirstAndEmptiesTheList)
{
    FenceOrder order;
    s_Order = &order;
    // Every worker held, so the jobs below only run when a wait starts them on this thread.
    const int workers = GetJobQueueThreadCount();
    std::vector<JobFence> blockers((size_t)workers);
    for (JobFence& blocker : blockers)
        ScheduleJob(blocker, &BlockWorker, nullptr);
    while (order.blockersStarted.load() < workers)
        Thread::Sleep(0.0005);

    RecordingGfxDevice device;
    for (intptr_t job = 1; job <= 3; ++job)
    {
        JobFence fence;
        ScheduleJob(fence, &NoteJob, (void*)job);
        device.AddPendingJobFence(fence);
    }
    device.AddPendingJobFence(JobFence());  // a cleared fence holds nothing to wait for
    EXPECT_EQ(device.GetPendingJobFenceCount(), 3);

    device.SyncPendingJobFences();
    // The first wait runs its own job first; a wait may then start the next queued group, as
    // a worker would, so only the first place tells the order of the waits.
    ASSERT_EQ(order.ran.size(), 3u);
    EXPECT_EQ(order.ran.front(), 3);
    EXPECT_EQ(device.GetPendingJobFenceCount(), 0);

    order.releaseBlockers.store(true);
    for (JobFence& blocker : blockers)
        SyncFence(blocker);
    s_Order = nullptr;
}

namespace
{
    class PresentHookTest : public ::testing::TestWithParam<bool>
    {
    };
}

TEST_P(PresentHookTest, PresentHookRunsOnlyWithGraphicsJobs)
{
    gfxtest::PlayerSettingsScope settings;
    settings.Get().graphicsJobs = GetParam();
    RecordingGfxDevice device;
    device.SyncPendingJobFences();
    EXPECT_EQ(device.CountCalls("OnFramePresentHook"), GetParam() ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(GraphicsJobs, PresentHookTest, ::testing::Bool());

TEST(GfxDeviceBase, PresentHookNeedsPlayerSettings)
{
    ASSERT_EQ(GetPlayerSettingsIfExists(), nullptr);
    RecordingGfxDevice device;
    device.SyncPendingJobFences();
    EXPECT_EQ(device.CountCalls("OnFramePresentHook"), 0);
}

// [SECTION] Device state copies
namespace
{
    // Every field different from the constructed device's and from each other.
    void FillState(GfxDeviceState& state)
    {
        memset(&state, 0, sizeof(state));
        unsigned char* builtins = reinterpret_cast<unsigned char*>(&state.builtins);
        for (size_t i = 0; i < sizeof(state.builtins); ++i)
            builtins[i] = (unsigned char)(i * 7 + 1);
        for (int i = 0; i < 16; ++i)
        {
            state.worldMatrix.m_Data[i] = 100.0f + (float)i;
            state.projectionMatrix.m_Data[i] = 200.0f + (float)i;
            state.worldViewMatrix.m_Data[i] = 300.0f + (float)i;
        }
        state.worldViewDirty = true;
        state.insideFrame = true;
        state.activeCubeFace = 3;
        state.activeMipLevel = 4;
        state.activeDepthSlice = 5;
        state.stereoEye = 1;
        state.singlePassStereo = 2;
        state.invertProjectionMatrix = true;
        state.invertCulling = true;
        state.forceCullMode = 1;
        state.globalDepthBias = 0.25f;
        state.globalSlopeDepthBias = -0.75f;
    }

    void ExpectSameState(const GfxDeviceState& a, const GfxDeviceState& b)
    {
        EXPECT_EQ(memcmp(&a.builtins, &b.builtins, sizeof(a.builtins)), 0);
        EXPECT_EQ(memcmp(&a.worldMatrix, &b.worldMatrix, sizeof(Matrix4x4f)), 0);
        EXPECT_EQ(memcmp(&a.projectionMatrix, &b.projectionMatrix, sizeof(Matrix4x4f)), 0);
        EXPECT_EQ(memcmp(&a.worldViewMatrix, &b.worldViewMatrix, sizeof(Matrix4x4f)), 0);
        EXPECT_EQ(a.worldViewDirty, b.worldViewDirty);
        EXPECT_EQ(a.insideFrame, b.insideFrame);
        EXPECT_EQ(a.activeCubeFace, b.activeCubeFace);
        EXPECT_EQ(a.activeMipLevel, b.activeMipLevel);
        EXPECT_EQ(a.activeDepthSlice, b.activeDepthSlice);
        EXPECT_EQ(a.stereoEye, b.stereoEye);
        EXPECT_EQ(a.singlePassStereo, b.singlePassStereo);
        EXPECT_EQ(a.invertProjectionMatrix, b.invertProjectionMatrix);
        EXPECT_EQ(a.invertCulling, b.invertCulling);
        EXPECT_EQ(a.forceCullMode, b.forceCullMode);
        EXPECT_EQ(a.globalDepthBias, b.globalDepthBias);
        EXPECT_EQ(a.globalSlopeDepthBias, b.globalSlopeDepthBias);
    }
}

TEST(GfxDeviceState, SaveAndRestoreRoundTripEveryField)
{
    GfxDeviceState* filled = new GfxDeviceState;
    FillState(*filled);
    GfxDeviceNull device;
    device.RestoreDeviceState(*filled);
    EXPECT_TRUE(device.IsInsideFrame());
    EXPECT_EQ(device.GetStereoEye(), 1);
    EXPECT_TRUE(device.GetInvertProjectionMatrix());

    GfxDeviceState* saved = new GfxDeviceState;
    memset(saved, 0, sizeof(*saved));
    device.SaveDeviceState(*saved);
    ExpectSameState(*saved, *filled);

    // Another device takes it all over.
    GfxDeviceNull copy;
    copy.CopyStateFrom(device);
    GfxDeviceState* copied = new GfxDeviceState;
    memset(copied, 0, sizeof(*copied));
    copy.SaveDeviceState(*copied);
    ExpectSameState(*copied, *filled);
    delete filled;
    delete saved;
    delete copied;
}

// [SECTION] Asynchronous commands
namespace
{
    struct TestCommand : GfxDeviceAsyncCommand::ArgScratch
    {
        std::vector<std::string>* events = nullptr;
        int index = 0;
        void ReleaseResources() override { events->push_back("release " + std::to_string(index)); }
    };

    void SetupCommand(GfxDeviceAsyncCommand::ArgScratch* command, void* userData)
    {
        TestCommand* test = static_cast<TestCommand*>(command);
        test->events->push_back("setup " + std::to_string(test->index) + " on " +
                                (command->device == userData ? "this device" : "another device"));
    }
}

TEST(GfxDeviceBase, ExecuteAsyncSetsUpAndReleasesEachCommandInOrder)
{
    GfxDeviceNull device;
    std::vector<std::string> events;
    TestCommand commands[2];
    GfxDeviceAsyncCommand::ArgScratch* list[2] = {&commands[0], &commands[1]};
    for (int i = 0; i < 2; ++i)
    {
        commands[i].events = &events;
        commands[i].index = i;
    }
    device.ExecuteAsync(2, &SetupCommand, list, &device, JobFence());
    const std::vector<std::string> expected = {"setup 0 on this device", "release 0", "setup 1 on this device",
                                               "release 1"};
    EXPECT_EQ(events, expected);
}

TEST(GfxDeviceBase, AsyncCommandDataKeepsItsSource)
{
    GfxDeviceNull device;
    GfxAsyncCommandData data = {nullptr};
    GfxAsyncCommandData* record = &data;
    int source = 0;
    device.InitAsyncCommandData(record, &source, 1);
    EXPECT_EQ(data.source, &source);
    device.ClearAsyncCommandData(record);
    EXPECT_EQ(data.source, nullptr);
    EXPECT_EQ(record, &data) << "the base keeps the caller's record";
}

// [SECTION] Real-device registration
TEST(GfxDeviceRegistration, RealDeviceAndItsOwnerThread)
{
    ASSERT_FALSE(IsGraphicsDeviceCreated());
    EXPECT_TRUE(IsRealGfxDeviceThread()) << "no separate real device";

    GfxDeviceNull client;
    GfxDevice* real = MORVA_NEW(GfxDeviceNull, kMemGfxDevice)();
    SetGfxDevice(&client);
    SetRealGfxDevice(real);
    EXPECT_EQ(&GetGraphicsDevice(), &client);
    EXPECT_EQ(&GetRealGraphicsDevice(), real);
    EXPECT_EQ(GetUncheckedRealGraphicsDevice(), real);
    EXPECT_TRUE(IsRealGfxDeviceThread());
    bool otherThreadOwns = true;
    std::thread([&] { otherThreadOwns = IsRealGfxDeviceThread(); }).join();
    EXPECT_FALSE(otherThreadOwns);

    std::thread([] { SetRealGfxDeviceOwnerThread(); }).join();
    EXPECT_FALSE(IsRealGfxDeviceThread()) << "another thread took the device";
    SetRealGfxDeviceOwnerThread();
    EXPECT_TRUE(IsRealGfxDeviceThread());

    DestroyRealGfxDevice();
    EXPECT_EQ(GetUncheckedRealGraphicsDevice(), &client) << "the current device again";
    DestroyRealGfxDevice();  // nothing registered: nothing happens
    SetGfxDevice(nullptr);
    EXPECT_EQ(GetUncheckedGraphicsDevice(), nullptr);
}

}  // namespace gfx_device_base_tests
