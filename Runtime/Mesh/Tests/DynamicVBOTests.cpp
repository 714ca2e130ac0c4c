// The dynamic vertex buffer over the recording device: where chunks land in the shared
// buffers, quads drawn as triangles, frames, draw ranges and refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string.h>
#include <vector>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace dynamic_vbo_tests
{

namespace
{
    // The tests take a GenericDynamicVBO through acquire, release and, in some cases, draw, then
    // compare the chunk records and the text of the logged device calls. The caps and the frame
    // counter are reached through global accessors, so their values outlive a test. The fixture
    // therefore saves the two caps it may change, and each test begins by advancing the counter.
    class DynamicVBOTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_SavedCaps = GetGraphicsCaps().hasNativeQuad;
            m_SavedMask = GetGraphicsCaps().defaultStreamChannelMask;
            GetGraphicsCaps().hasNativeQuad = false;
            DynamicVBO::AdvanceMainThreadFrame();  // a frame of its own: numbering from 0
        }
        void TearDown() override
        {
            GetGraphicsCaps().hasNativeQuad = m_SavedCaps;
            GetGraphicsCaps().defaultStreamChannelMask = m_SavedMask;
        }

        // The new VBO is constructed before reset destroys the one it replaces, so in tests that
        // loop over cases a reference from an earlier call dangles after the next one. The default
        // minimums are 1048576 vertex bytes and 65536 index bytes; tests that need to reach the
        // end of a buffer pass small ones.
        GenericDynamicVBO& Make(int mode, uint32_t minVertices = 0x100000, uint32_t minIndices = 0x10000)
        {
            m_VBO.reset(new GenericDynamicVBO(m_Device, mode, minVertices, minIndices));
            return *m_VBO;
        }
        // The frame end as the device runs it.
        void EndFrame() { m_VBO->SetRenderThreadFrame(DynamicVBO::AdvanceMainThreadFrame()); }

        // A missing record fails the test but still yields an empty record, so the checks that
        // follow report mismatches instead of dereferencing null. EXPECT is needed here because a
        // gtest ASSERT cannot be used in a function that returns a value.
        const DynamicChunkRecord& Record(const DynamicChunkHandle& handle)
        {
            const DynamicChunkRecord* record = m_VBO->GetChunkRecord(handle, false);
            EXPECT_NE(record, nullptr);
            static const DynamicChunkRecord s_Empty;
            return record != nullptr ? *record : s_Empty;
        }
        // Reads back what the device holds, not what the test wrote: indexCount 16-bit values
        // starting at the record's byte offset in the shared index buffer. A record whose buffer
        // the device has no bytes for gives an empty list.
        std::vector<uint16_t> IndexBytes(const DynamicChunkHandle& handle)
        {
            const DynamicChunkRecord& record = Record(handle);
            const std::vector<uint8_t>* bytes = m_Device.GetBufferBytes(record.indexBuffer);
            if (bytes == nullptr)
                return {};
            std::vector<uint16_t> out(record.indexCount);
            memcpy(out.data(), bytes->data() + record.indexByteOffset, out.size() * 2);
            return out;
        }
        // The bracket after the name must match too, so a longer call name that starts with the
        // same letters is not picked up. Reading at strlen(name) stays in range: the compare has
        // shown the line to be at least that long, and a std::string yields a terminator at its
        // end.
        std::vector<std::string> Calls(const char* name)
        {
            std::vector<std::string> out;
            for (const std::string& line : m_Device.GetLog())
                if (line.compare(0, strlen(name), name) == 0 && line[strlen(name)] == '(')
                    out.push_back(line);
            return out;
        }

        // The device is declared before the VBO and is therefore destroyed after it; the VBO still
        // needs the device to delete its buffers in its destructor.
        RecordingGfxDevice m_Device;
        std::unique_ptr<GenericDynamicVBO> m_VBO;
        bool m_SavedCaps = false;
        uint32_t m_SavedMask = 0;
    };
}

// Offsets are aligned to the stride of the chunk being placed, so that an offset can later be
// expressed as a whole number of vertices. The first chunk fills 20 * 5 = 100 bytes; the second
// has stride 32 and starts at 128, leaving 28 bytes unused.
TEST_F(DynamicVBOTest, ChunksOfOneFrameShareABufferAtStrideAlignedOffsets)
{
    GenericDynamicVBO& vbo = Make(GenericDynamicVBO::kModeSubAllocate);
    DynamicChunkHandle first, second;
    ASSERT_TRUE(vbo.AcquireChunk(20, 5, 0, kDynamicTopologyTriangles, first));
    vbo.ReleaseChunk(first, 5, 0);
    ASSERT_TRUE(vbo.AcquireChunk(32, 3, 0, kDynamicTopologyTriangles, second));
    vbo.ReleaseChunk(second, 3, 0);

    EXPECT_EQ(Record(first).vertexByteOffset, 0u);
    EXPECT_EQ(Record(second).vertexByteOffset, 128u) << "100 rounded up to a multiple of 32";
    EXPECT_EQ(Record(first).vertexBuffer, Record(second).vertexBuffer);
    EXPECT_EQ(first.indexPointer, nullptr);
    EXPECT_FALSE(Record(first).hasIndices);
    const std::vector<std::string> creates = Calls("CreateBuffer");
    // One creation covers both chunks, and as neither has indices no index buffer appears. The
    // size is the minimum given to Make, not the 224 bytes in use.
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(creates[0], "CreateBuffer({size 1048576 target 0 usage 2 1 0}, null, 0) -> buffer#1");
    // The write range opened at acquire is the chunk's offset and its full byte size: 20 * 5 =
    // 100, then 32 * 3 = 96.
    EXPECT_EQ(Calls("BeginBufferWrite"),
              (std::vector<std::string>{"BeginBufferWrite(buffer#1, 0, 100)", "BeginBufferWrite(buffer#1, 128, 96)"}));
    EXPECT_EQ(Calls("EndBufferWrite"),
              (std::vector<std::string>{"EndBufferWrite(buffer#1, 100)", "EndBufferWrite(buffer#1, 96)"}));
}

TEST_F(DynamicVBOTest, AChunkReachingTheBufferEndMovesToTheNextBuffer)
{
    struct Case
    {
        uint32_t vertices;
        bool movesOn;
    };
    // The first chunk takes 64 bytes. With 47 vertices the second ends at 64 + 188 = 252 and
    // stays; with 48 it ends at exactly 256 and moves on, so a chunk that would fill a shared
    // buffer to its last byte does not share it.
    const Case cases[] = {{47, false}, {48, true}};  // 64 + 4 * n against 256 bytes
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.vertices);
        GenericDynamicVBO& vbo = Make(GenericDynamicVBO::kModeSubAllocate, 256, 64);
        DynamicChunkHandle first, second;
        ASSERT_TRUE(vbo.AcquireChunk(4, 16, 0, kDynamicTopologyTriangles, first));
        vbo.ReleaseChunk(first, 16, 0);
        ASSERT_TRUE(vbo.AcquireChunk(4, c.vertices, 0, kDynamicTopologyTriangles, second));
        vbo.ReleaseChunk(second, c.vertices, 0);
        EXPECT_EQ(Record(second).vertexBuffer != Record(first).vertexBuffer, c.movesOn);
        EXPECT_EQ(Record(second).vertexByteOffset, c.movesOn ? 0u : 64u);
        EXPECT_EQ(vbo.GetVertexBuffers().size(), c.movesOn ? 2u : 1u);
        // Moves the global counter on, so the VBO of the next case also works in a frame of its
        // own.
        EndFrame();
    }
}

// Growth here differs from moving on within a frame. When the large chunk is the first of its
// frame, buffer 0 is replaced by a bigger one, and the list keeps its length of one.
TEST_F(DynamicVBOTest, SubAllocatedBuffersAreRewoundEachFrameAndGrowToAPowerOfTwo)
{
    GenericDynamicVBO& vbo = Make(GenericDynamicVBO::kModeSubAllocate, 256, 64);
    DynamicChunkHandle chunk;
    ASSERT_TRUE(vbo.AcquireChunk(4, 10, 0, kDynamicTopologyTriangles, chunk));
    vbo.ReleaseChunk(chunk, 10, 0);
    GfxBuffer* buffer = Record(chunk).vertexBuffer;
    EndFrame();

    ASSERT_TRUE(vbo.AcquireChunk(4, 10, 0, kDynamicTopologyTriangles, chunk));
    vbo.ReleaseChunk(chunk, 10, 0);
    EXPECT_EQ(Record(chunk).vertexBuffer, buffer) << "the next frame starts at buffer 0 again";
    EXPECT_EQ(Record(chunk).vertexByteOffset, 0u);
    EndFrame();

    // The 400 bytes exceed the 256 byte buffer, and the replacement is rounded up to 512. The
    // pointer kept from the first frame must not be used after this, since its buffer is deleted.
    ASSERT_TRUE(vbo.AcquireChunk(4, 100, 0, kDynamicTopologyTriangles, chunk));  // 400 bytes
    vbo.ReleaseChunk(chunk, 100, 0);
    ASSERT_EQ(vbo.GetVertexBuffers().size(), 1u);
    EXPECT_EQ(vbo.GetVertexBuffers()[0]->GetDesc().size, 512u);
    EXPECT_EQ(m_Device.CountCalls("DeleteBuffer"), 1) << "the smaller buffer was replaced";
}

// With both minimums at zero the sizes come from the chunks alone: 12 * 3 = 36 and 12 * 5 = 60
// vertex bytes, and 3 * 2 = 6 index bytes. The second chunk asks for no indices, so the index list
// stays at one buffer while the vertex list has two.
TEST_F(DynamicVBOTest, OneBufferPerAllocationIsExactlySizedAndReusedNextFrame)
{
    GenericDynamicVBO& vbo = Make(GenericDynamicVBO::kModeBufferPerAllocation, 0, 0);
    DynamicChunkHandle a, b;
    ASSERT_TRUE(vbo.AcquireChunk(12, 3, 3, kDynamicTopologyTriangles, a));
    vbo.ReleaseChunk(a, 3, 3);
    ASSERT_TRUE(vbo.AcquireChunk(12, 5, 0, kDynamicTopologyTriangles, b));
    vbo.ReleaseChunk(b, 5, 0);
    ASSERT_EQ(vbo.GetVertexBuffers().size(), 2u);
    EXPECT_EQ(vbo.GetVertexBuffers()[0]->GetDesc().size, 36u);
    EXPECT_EQ(vbo.GetVertexBuffers()[1]->GetDesc().size, 60u);
    EXPECT_EQ(vbo.GetVertexBuffers()[0]->GetDesc().usage, 1u);
    ASSERT_EQ(vbo.GetIndexBuffers().size(), 1u);
    EXPECT_EQ(vbo.GetIndexBuffers()[0]->GetDesc().size, 6u);
    EXPECT_EQ(vbo.GetIndexBuffers()[0]->GetDesc().target, (uint32_t)kGfxBufferTargetIndex);
    EXPECT_EQ(Record(b).vertexByteOffset, 0u);
    EndFrame();

    // The same 36 bytes are requested as for the first chunk of the last frame, so buffer 0 fits
    // as it is and no third buffer is added.
    ASSERT_TRUE(vbo.AcquireChunk(12, 3, 0, kDynamicTopologyTriangles, a));
    vbo.ReleaseChunk(a, 3, 0);
    EXPECT_EQ(vbo.GetVertexBuffers().size(), 2u) << "buffer 0 is taken again";
    EXPECT_EQ(Record(a).vertexBuffer, vbo.GetVertexBuffers()[0]);
}

// A quad a b c d becomes the triangles a b c and a c d, which keeps its winding. The conversion
// happens at release, because the final counts are not known before that.
TEST_F(DynamicVBOTest, QuadsWithoutNativeSupportReleaseAsTriangles)
{
    struct Case
    {
        const char* name;
        uint32_t vertices;
        std::vector<uint16_t> quadIndices;  // empty: a chunk without indices
        std::vector<uint16_t> expected;
    };
    // Ten vertices hold two whole quads, so vertices 8 and 9 are dropped. Five indices hold one
    // quad, so the trailing 3 is dropped and 7 6 5 4 becomes 7 6 5, 7 5 4. Three vertices make no
    // quad and leave an empty index list.
    const Case cases[] = {
        {"ten vertices", 10, {}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {"indexed, a leftover corner", 8, {7, 6, 5, 4, 3}, {7, 6, 5, 7, 5, 4}},
        {"fewer than four", 3, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GenericDynamicVBO& vbo = Make(GenericDynamicVBO::kModeSubAllocate, 1024, 256);
        DynamicChunkHandle chunk;
        ASSERT_TRUE(vbo.AcquireChunk(12, c.vertices, (uint32_t)c.quadIndices.size(), kDynamicTopologyQuads, chunk));
        EXPECT_TRUE(vbo.GetIndexBuffers().empty()) << "no index space while quads are written";
        // The pointer can be written although no index buffer exists yet, so the quad indices are
        // not going into device memory. They are input for the conversion at release.
        for (size_t i = 0; i < c.quadIndices.size(); ++i)
            chunk.indexPointer[i] = c.quadIndices[i];
        vbo.ReleaseChunk(chunk, c.vertices, (uint32_t)c.quadIndices.size());

        const DynamicChunkRecord& record = Record(chunk);
        EXPECT_EQ(record.renderMode, kDynamicTopologyTriangles);
        // This holds even for chunks acquired without indices, since the triangles need generated
        // ones. With zero indices the record must still count as indexed, or the draw below would
        // fall back to the plain vertices.
        EXPECT_TRUE(record.hasIndices);
        EXPECT_EQ(record.indexCount, c.expected.size());
        EXPECT_EQ(IndexBytes(chunk), c.expected);

        m_Device.ClearLog();
        vbo.DrawChunk(chunk, 1, 1, nullptr);
        EXPECT_EQ(m_Device.CountCalls("DrawBuffers"), c.expected.empty() ? 0 : 1);
        EndFrame();
    }
}

// Here the release leaves the topology alone and generates no indices. The flag overrides the
// false set in SetUp, and TearDown puts the saved value back.
TEST_F(DynamicVBOTest, NativeQuadsAreKept)
{
    GetGraphicsCaps().hasNativeQuad = true;
    GenericDynamicVBO& vbo = Make(GenericDynamicVBO::kModeSubAllocate, 1024, 256);
    DynamicChunkHandle chunk;
    ASSERT_TRUE(vbo.AcquireChunk(12, 8, 0, kDynamicTopologyQuads, chunk));
    vbo.ReleaseChunk(chunk, 8, 0);
    EXPECT_EQ(Record(chunk).renderMode, kDynamicTopologyQuads);
    EXPECT_FALSE(Record(chunk).hasIndices);
}

// AcquireChunk reads the handle it is given as well as filling it: a stamp of the current frame
// keeps the ID, an older one leads to a new ID and record. Another chunk is acquired first so that
// the tested handle does not get ID 0, which would make it look the same after renumbering.
TEST_F(DynamicVBOTest, AHandleOfAnEarlierFrameGetsAFreshChunk)
{
    GenericDynamicVBO& vbo = Make(GenericDynamicVBO::kModeSubAllocate);
    DynamicChunkHandle chunk, other;
    ASSERT_TRUE(vbo.AcquireChunk(16, 4, 6, kDynamicTopologyTriangles, other));
    vbo.ReleaseChunk(other, 4, 6);
    ASSERT_TRUE(vbo.AcquireChunk(16, 4, 6, kDynamicTopologyTriangles, chunk));
    const uint32_t id = chunk.chunkID;
    const uint32_t stamp = chunk.frameStamp;
    EXPECT_EQ(stamp, DynamicVBO::GetMainThreadFrame());
    vbo.ReleaseChunk(chunk, 4, 6);

    // The same frame: the handle keeps its ID and record.
    ASSERT_TRUE(vbo.AcquireChunk(16, 2, 0, kDynamicTopologyTriangles, chunk));
    EXPECT_EQ(chunk.chunkID, id);
    vbo.ReleaseChunk(chunk, 2, 0);

    EndFrame();
    EXPECT_FALSE(vbo.IsChunkHandleValid(chunk));
    ASSERT_TRUE(vbo.AcquireChunk(16, 4, 0, kDynamicTopologyTriangles, chunk));
    // EndFrame advances the counter once, hence the difference of exactly one.
    EXPECT_EQ(chunk.frameStamp, stamp + 1);
    EXPECT_EQ(chunk.chunkID, 0u) << "numbering starts again in the new frame";
    EXPECT_NE(chunk.chunkID, id);
    EXPECT_FALSE(Record(chunk).hasIndices) << "a fresh record";
    EXPECT_EQ(Record(chunk).vertexByteOffset, 0u);
}

// Positions are relative to the chunk for the caller and to the shared buffer for the device. The
// pad chunk takes 24 vertex and 4 index bytes, so the indexed chunk begins at vertex 24 / 8 = 3
// and index byte 4. The plain chunk follows at byte 24 + 32 = 56, which is vertex 7.
TEST_F(DynamicVBOTest, DrawRangesAreRebasedIntoTheSharedBuffers)
{
    GenericDynamicVBO& vbo = Make(GenericDynamicVBO::kModeSubAllocate);
    DynamicChunkHandle pad, indexed, plain;
    ASSERT_TRUE(vbo.AcquireChunk(8, 3, 2, kDynamicTopologyTriangles, pad));
    vbo.ReleaseChunk(pad, 3, 2);  // 24 vertex bytes, 4 index bytes
    ASSERT_TRUE(vbo.AcquireChunk(8, 4, 6, kDynamicTopologyTriangles, indexed));
    vbo.ReleaseChunk(indexed, 4, 6);
    ASSERT_TRUE(vbo.AcquireChunk(8, 6, 0, 5, plain));
    vbo.ReleaseChunk(plain, 6, 0);

    m_Device.ClearLog();
    vbo.DrawChunk(indexed, 1, 1, nullptr);
    // The second part lies 8 vertex bytes and 6 index bytes into the chunk. It is drawn with base
    // vertex 3 + 8 / 8 = 4 from index byte 4 + 6 = 10, and both parts go out in a single device
    // call.
    DynamicDrawParams parts[2] = {{8, 0, 3, 0, 3}, {8, 8, 3, 6, 3}};
    vbo.DrawChunk(indexed, 1, 1, nullptr, parts, 2);
    vbo.DrawChunk(plain, 1, 1, nullptr);
    EXPECT_EQ(m_Device.GetLog(),
              (std::vector<std::string>{
                  "DrawBuffers(buffer#2, buffer#1/8, 1, 1, null, 1, (0 4 6 3 0 4 1 0))",
                  "DrawBuffers(buffer#2, buffer#1/8, 1, 2, null, 1, (0 4 3 3 0 3 1 0), (0 10 3 4 0 3 1 0))",
                  "DrawBuffers(null, buffer#1/8, 1, 1, null, 1, (5 0 0 0 7 6 1 0))",
              }));
}

// The draw wants 0x8F and the chunk supplies 0x01, which leaves 0x8E. Masked with the defaults
// 0x86, three channels remain to be filled, and two default buffers are bound after the chunk's
// own to serve them.
TEST_F(DynamicVBOTest, ChannelsTheChunkLacksReadTheDefaultBuffers)
{
    GetGraphicsCaps().defaultStreamChannelMask = 0x86;
    GenericDynamicVBO& vbo = Make(GenericDynamicVBO::kModeSubAllocate);
    DynamicChunkHandle chunk;
    ASSERT_TRUE(vbo.AcquireChunk(12, 5, 0, kDynamicTopologyTriangles, chunk));
    vbo.ReleaseChunk(chunk, 5, 0);
    m_Device.ClearLog();
    // Vertex is there; Normal, Tangent and Color are not; TexCoord0 has no default.
    vbo.DrawChunk(chunk, 0x8F, 0x01, nullptr);
    const std::vector<std::string> draws = Calls("DrawBuffers");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], "DrawBuffers(null, buffer#1/12, buffer#2/8, buffer#3/8, 3, 1, null, 143, (0 0 0 0 0 5 1 0))");
    ASSERT_EQ(Calls("CreateBuffer").size(), 2u);
    // The prefix of 38 characters ends right after the usage, so the rest of the logged call is
    // not compared. The buffer's 64 bytes are 8 vertices of stride 8, enough for the 5 being
    // drawn.
    EXPECT_EQ(Calls("CreateBuffer")[0].substr(0, 38), "CreateBuffer({size 64 target 0 usage 0") << "kind 1, 8 vertices";
}

// What counts is the number passed at release, not at acquire. The second chunk was acquired with
// indices and released with none: it must not be drawn as 4 plain vertices.
TEST_F(DynamicVBOTest, EmptyChunksDrawNothing)
{
    GenericDynamicVBO& vbo = Make(GenericDynamicVBO::kModeSubAllocate);
    DynamicChunkHandle noVertices, noIndices;
    ASSERT_TRUE(vbo.AcquireChunk(12, 4, 6, kDynamicTopologyTriangles, noVertices));
    vbo.ReleaseChunk(noVertices, 0, 6);
    ASSERT_TRUE(vbo.AcquireChunk(12, 4, 6, kDynamicTopologyTriangles, noIndices));
    vbo.ReleaseChunk(noIndices, 4, 0);
    m_Device.ClearLog();
    vbo.DrawChunk(noVertices, 1, 1, nullptr);
    vbo.DrawChunk(noIndices, 1, 1, nullptr);
    EXPECT_EQ(m_Device.CountCalls("DrawBuffers"), 0);
}

TEST_F(DynamicVBOTest, ReleasedCountsAreClampedToWhatWasAcquired)
{
    serializetest::LogCapture log;
    GenericDynamicVBO& vbo = Make(GenericDynamicVBO::kModeSubAllocate);
    DynamicChunkHandle chunk, next;
    ASSERT_TRUE(vbo.AcquireChunk(16, 4, 6, kDynamicTopologyTriangles, chunk));
    vbo.ReleaseChunk(chunk, 40, 60);
    EXPECT_EQ(Record(chunk).vertexCount, 4u);
    EXPECT_EQ(Record(chunk).indexCount, 6u);
    ASSERT_TRUE(vbo.AcquireChunk(16, 1, 0, kDynamicTopologyTriangles, next));
    // The next chunk starts at 4 * 16 = 64; an unclamped count would have put it at 640. It has no
    // indices, so the last logged write is the one for its vertices.
    EXPECT_EQ(Calls("BeginBufferWrite").back(), "BeginBufferWrite(buffer#1, 64, 16)") << "after 4 vertices, not 40";
}

// The byte size is 2 to the power of 32, which wraps to 0 in 32 bits, so the check needs a wider
// product. Refusal comes before any buffer is created, leaves both pointers null, and does not
// stop a later acquire from succeeding.
TEST_F(DynamicVBOTest, OversizedChunksAreRefused)
{
    serializetest::LogCapture log;
    GenericDynamicVBO& vbo = Make(GenericDynamicVBO::kModeSubAllocate);
    DynamicChunkHandle chunk;
    EXPECT_FALSE(vbo.AcquireChunk(0x10000, 0x10000, 0, kDynamicTopologyTriangles, chunk));  // 4 GB
    EXPECT_FALSE(vbo.GetLastAcquireResult());
    EXPECT_EQ(chunk.vertexPointer, nullptr);
    EXPECT_EQ(chunk.indexPointer, nullptr);
    EXPECT_EQ(log.Count("DynamicVBO: a chunk larger than 2 GB was refused"), 1);
    EXPECT_EQ(m_Device.CountCalls("CreateBuffer"), 0);

    EXPECT_TRUE(vbo.AcquireChunk(4, 4, 0, kDynamicTopologyTriangles, chunk));
    EXPECT_TRUE(vbo.GetLastAcquireResult());
}

// The stamp alone makes the handle stale, although it was acquired and released properly in its
// own frame. Both calls then report a message and reach the device with nothing.
TEST_F(DynamicVBOTest, HandlesOfAnotherFrameAreNotReleasedOrDrawn)
{
    serializetest::LogCapture log;
    GenericDynamicVBO& vbo = Make(GenericDynamicVBO::kModeSubAllocate);
    DynamicChunkHandle chunk;
    ASSERT_TRUE(vbo.AcquireChunk(4, 4, 0, kDynamicTopologyTriangles, chunk));
    vbo.ReleaseChunk(chunk, 4, 0);
    EndFrame();
    m_Device.ClearLog();
    vbo.ReleaseChunk(chunk, 4, 0);
    vbo.DrawChunk(chunk, 1, 1, nullptr);
    EXPECT_EQ(m_Device.GetLog().size(), 0u);
    EXPECT_EQ(log.Count("DynamicVBO: released a chunk that was not acquired in this frame"), 1);
    EXPECT_EQ(log.Count("DynamicVBO: drew a chunk that was not acquired in this frame"), 1);
}

TEST_F(DynamicVBOTest, DestructionDeletesEveryBuffer)
{
    GenericDynamicVBO& vbo = Make(GenericDynamicVBO::kModeBufferPerAllocation, 0, 0);
    DynamicChunkHandle chunk;
    // Acquiring the same handle again within a frame still takes new buffers in this mode: three
    // rounds of one vertex and one index buffer give the 6 deletions expected below.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(vbo.AcquireChunk(4, 4, 6, kDynamicTopologyTriangles, chunk));
        vbo.ReleaseChunk(chunk, 4, 6);
    }
    const int live = m_Device.GetLiveBufferCount();
    // Destroys the VBO while the device lives on to be counted; the vbo reference is dangling from
    // here.
    m_VBO.reset();
    EXPECT_EQ(live - m_Device.GetLiveBufferCount(), 6);
}

}  // namespace dynamic_vbo_tests
