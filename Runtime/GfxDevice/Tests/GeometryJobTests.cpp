// Geometry jobs over mapped buffer ranges and one dynamic-buffer chunk, and the immediate
// form of dynamic batching, on the recording device with the job system running.
#include <gtest/gtest.h>

#include <atomic>
#include <string.h>
#include <vector>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/BatchVertices.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"

namespace geometry_job_tests
{

namespace
{
    // The first 24 bytes the device writes, then what the job saw.
    struct JobData
    {
        void* vertices;
        void* indices;
        uint32_t vertexSize;
        uint32_t indexSize;
        std::atomic<int> runs{0};
        bool sawNullVertices = false;
    };

    void FillJob(void* userData)
    {
        JobData& data = *(JobData*)userData;
        if (data.vertices != nullptr)
            memset(data.vertices, 0xAB, data.vertexSize);
        data.sawNullVertices = data.vertices == nullptr;
        data.runs.fetch_add(1);
    }

    class FenceDevice : public RecordingGfxDevice
    {
    public:
        uint32_t TakeFence() { return m_GeometryJobFences.Allocate(); }
    };

    GfxBufferDesc VertexBufferDesc(uint32_t size)
    {
        return GfxBufferDesc{size, kGfxBufferTargetVertex, 1, 1, 0};
    }

    struct GeometryJobs : ::testing::Test
    {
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
        FenceDevice device;
    };

    void NoteDynamicJob(void* userData)
    {
        ((DynamicVBOGeometryJobInstruction*)userData)->jobValue += 1;
    }
    int s_Combined = 0;
    void CountCombine(void*) { ++s_Combined; }
}

TEST_F(GeometryJobs, SyncUnmapsOnceAndOnlyIdsHandedOut)
{
    GfxBuffer* buffer = device.CreateBuffer(VertexBufferDesc(64), nullptr, 0);
    const uint32_t fence = device.TakeFence();
    JobData data;
    GeometryJobInstruction job = {fence, 0, &data, buffer, 16, 32, nullptr, 0, 0};
    device.ScheduleGeometryJobs(&FillJob, &job, 1);
    device.ClearLog();

    device.SyncGeometryJob(fence + 1);  // never handed out
    EXPECT_EQ(device.CountCalls("EndBufferWrite"), 0);
    device.SyncGeometryJob(fence);
    EXPECT_EQ(data.runs.load(), 1);
    EXPECT_EQ(device.CountCalls("EndBufferWrite"), 1);
    device.SyncGeometryJob(fence);  // already synced
    EXPECT_EQ(device.CountCalls("EndBufferWrite"), 1);
    const std::vector<uint8_t>& bytes = *device.GetBufferBytes(buffer);
    EXPECT_EQ(bytes[15], 0);
    EXPECT_EQ(bytes[16], 0xAB);
    EXPECT_EQ(bytes[47], 0xAB);
    EXPECT_EQ(bytes[48], 0);
    device.DeleteBuffer(buffer);
}

TEST_F(GeometryJobs, AMapThatFailsStillRunsTheJobAndIsNotUnmapped)
{
    GfxBuffer* buffer = device.CreateBuffer(VertexBufferDesc(16), nullptr, 0);
    const uint32_t fence = device.TakeFence();
    JobData data;
    GeometryJobInstruction job = {fence, 0, &data, buffer, 8, 64, nullptr, 0, 0};  // beyond the buffer
    device.ScheduleGeometryJobs(&FillJob, &job, 1);
    device.SyncAllGeometryJobs();
    EXPECT_EQ(data.runs.load(), 1);
    EXPECT_TRUE(data.sawNullVertices);
    EXPECT_EQ(data.vertexSize, 64u);
    EXPECT_EQ(device.CountCalls("EndBufferWrite"), 0);
    EXPECT_FALSE(device.GetBufferBytes(buffer) == nullptr);
    device.DeleteBuffer(buffer);
}

TEST_F(GeometryJobs, DynamicBufferJobsShareOneChunkOfTheCommonStride)
{
    DynamicVBOGeometryJobInstruction jobs[2] = {};
    jobs[0].vertexCount = 3;  // 36 bytes
    jobs[0].vertexStride = 12;
    jobs[0].indexCount = 6;
    jobs[1].vertexCount = 5;
    jobs[1].vertexStride = 16;
    jobs[1].indexCount = 3;
    s_Combined = 0;
    DynamicChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&NoteDynamicJob, &CountCombine, nullptr, jobs, 2, kGfxTopologyTriangles,
                                          &chunk);
    ASSERT_NE(chunk.vertexPointer, nullptr);
    const DynamicChunkRecord* record = device.GetDynamicVBO()->GetChunkRecord(chunk, false);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->stride, 48u);
    EXPECT_EQ(record->vertexCount, 3u);  // (48 + 80) / 48 rounded up
    EXPECT_EQ(record->indexCount, 9u);
    EXPECT_EQ(jobs[0].vertexPointer, chunk.vertexPointer);
    EXPECT_EQ((uint8_t*)jobs[1].vertexPointer, (uint8_t*)chunk.vertexPointer + 48);
    EXPECT_EQ(jobs[1].indexPointer, chunk.indexPointer + 6);

    device.SyncAllGeometryJobs();  // waits for the jobs, then releases the chunk
    EXPECT_EQ(jobs[0].jobValue, 1u);
    EXPECT_EQ(jobs[1].jobValue, 1u);
    EXPECT_EQ(s_Combined, 1);
}

TEST(BatchIndices, StripsAreJoinedAndKeepTheirWinding)
{
    const uint16_t first[4] = {0, 1, 2, 3};
    const uint16_t second[5] = {10, 11, 12, 13, 14};
    uint16_t out[16] = {};
    uint32_t n = CopyBatchIndices(out, first, 4, 0, 0, true);
    ASSERT_EQ(n, 4u);
    // The second mesh: its first vertex 10 lands behind the 4 vertices already written.
    const uint32_t added = CopyBatchIndices(out + n, second, 5, 10, 4, true);
    EXPECT_EQ(added, 8u);  // 2 joining, the 5, one repeat
    const uint16_t expected[12] = {0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 8, 8};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(GetBatchIndexCount(kGfxTopologyStrip, 5, false), 8u);
    EXPECT_EQ(GetBatchIndexCount(kGfxTopologyQuads, 8, false), 12u);
}

namespace
{
    struct Vertex
    {
        float position[3];
        float uv[2];
    };

    BatchVertexSource SourceOf(const Vertex* vertices)
    {
        BatchVertexSource source = {};
        source.streams[0] = (const uint8_t*)vertices;
        source.strides[0] = sizeof(Vertex);
        source.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        source.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kChannelFormatFloat, 2};
        return source;
    }
    const uint32_t kBatchChannels = 1u << kShaderChannelVertex | 1u << kShaderChannelTexCoord0;
}

TEST_F(GeometryJobs, DynamicBatchOfQuadsWritesTwoTrianglesPerQuad)
{
    Vertex vertices[8] = {};
    for (int i = 0; i < 8; ++i)
        vertices[i] = Vertex{{(float)i, 0, 0}, {0.5f, (float)i}};
    const BatchVertexSource source = SourceOf(vertices);
    const uint16_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    Matrix4x4f moved = Matrix4x4f::identity;
    moved[12] = 100.0f;

    const GfxFrameCounters before = device.GetFrameStats().GetCounters();
    device.BeginDynamicBatching(kBatchChannels, kBatchChannels, 20, nullptr, 16, 16, kGfxTopologyQuads);
    device.DynamicBatchMesh(moved, &source, 0, 8, quads, 8, 0, nullptr);
    device.DynamicBatchMesh(moved, &source, 0, 8, quads, 8, 0, nullptr);
    device.ClearLog();
    device.EndDynamicBatching(0);
    EXPECT_EQ(device.CountCalls("DrawBuffers"), 1);
    const GfxFrameCounters& after = device.GetFrameStats().GetCounters();
    EXPECT_EQ(after.dynamicBatches, before.dynamicBatches + 1);
    EXPECT_EQ(after.dynamicBatchedMeshes, before.dynamicBatchedMeshes + 2);
    EXPECT_EQ(after.dynamicBatchedVertices, before.dynamicBatchedVertices + 16);
    EXPECT_EQ(after.dynamicBatchedPrimitives, before.dynamicBatchedPrimitives + 8);  // 24 indices / 3
    EXPECT_GE(after.batchingTicks, before.batchingTicks);
    bool drewIndices = false;
    for (const std::string& line : device.GetLog())
        if (line.rfind("DrawBuffers(", 0) == 0)
            drewIndices = line.find("(0 0 24 ") != std::string::npos;
    EXPECT_TRUE(drewIndices) << "12 indices per mesh of 8 quad indices";
}

TEST_F(GeometryJobs, BatchVerticesAreTransformedAndIndicesRebased)
{
    Vertex vertices[3] = {{{1, 2, 3}, {0.25f, 0.75f}}, {{4, 5, 6}, {1, 1}}, {{7, 8, 9}, {0, 0}}};
    const BatchVertexSource source = SourceOf(vertices);
    Matrix4x4f moved = Matrix4x4f::identity;
    moved[12] = 10.0f;
    float out[3 * 5] = {};
    ASSERT_EQ(TransformBatchVertices(out, moved, source, 1, 2, kBatchChannels, 0), 2u);
    EXPECT_EQ(out[0], 14.0f);
    EXPECT_EQ(out[1], 5.0f);
    EXPECT_EQ(out[3], 1.0f);
    EXPECT_EQ(out[5], 17.0f);
    EXPECT_EQ(out[8], 0.0f);

    // The same through the per-channel path: texture coordinates in a stream of their own.
    float uvs[3][2] = {{0.25f, 0.75f}, {1, 1}, {0, 0}};
    BatchVertexSource split = source;
    split.streams[1] = (const uint8_t*)uvs;
    split.strides[1] = 8;
    split.channels[kShaderChannelTexCoord0] = ChannelInfo{1, 0, kChannelFormatFloat, 2};
    float slow[3 * 5] = {};
    ASSERT_EQ(TransformBatchVertices(slow, moved, split, 1, 2, kBatchChannels, 0), 2u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(slow[i], out[i]) << i;
}

TEST_F(GeometryJobs, EndAfterAFailedBeginDrawsNothingAndCountsNothing)
{
    const GfxFrameCounters before = device.GetFrameStats().GetCounters();
    // More than the dynamic buffer can hand out in one chunk.
    device.BeginDynamicBatching(kBatchChannels, kBatchChannels, 0x10000, nullptr, 0x10000, 6, kGfxTopologyTriangles);
    device.ClearLog();
    device.EndDynamicBatching(0);
    EXPECT_EQ(device.CountCalls("DrawBuffers"), 0);
    EXPECT_EQ(memcmp(&before, &device.GetFrameStats().GetCounters(), sizeof(before)), 0);
}

}  // namespace geometry_job_tests
