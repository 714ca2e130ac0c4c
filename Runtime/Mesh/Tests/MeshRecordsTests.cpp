// The mesh's records: stored forms (older sub-meshes included), topology conversion,
// primitive counts, blend-shape checks and the copy-on-write payload.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace mesh_records_tests
{

namespace
{
    std::vector<uint16_t> ToVector(const dynamic_array<uint16_t>& a) { return std::vector<uint16_t>(a.begin(), a.end()); }

    // A sub-mesh as version 1 stored it.
    struct StoredSubMeshV1
    {
        // Every value differs from the SubMesh defaults the tests rely on or is checked by name
        // after the read: firstByte 6 must arrive as 6 and the centre's y as 2.
        uint32_t firstByte = 6, indexCount = 3;
        int32_t topology = 5;  // ignored by the reader
        uint32_t firstVertex = 0, vertexCount = 3;
        AABB localAABB = AABB(Vector3f(1, 2, 3), Vector3f(0, 0, 0));
        uint32_t isTriStrip = 7;
        // Decides whether isTriStrip is transferred at all. The same Transfer builds the type tree
        // and writes the bytes, so with false the field is missing from both and the stored form
        // still agrees with its tree.
        bool withFlag = true;

        static const char* GetTypeString() { return "SubMesh"; }
        template<class T>
        void Transfer(T& transfer)
        {
            // Marks the stored form as version 1, which is how the reading side can tell that it
            // has to derive the topology from the strip flag.
            transfer.SetVersion(1);
            transfer.Transfer(firstByte, "firstByte");
            transfer.Transfer(indexCount, "indexCount");
            transfer.Transfer(topology, "topology");
            transfer.Transfer(firstVertex, "firstVertex");
            transfer.Transfer(vertexCount, "vertexCount");
            transfer.Transfer(localAABB, "localAABB");
            if (withFlag)
                transfer.Transfer(isTriStrip, "isTriStrip");
        }
    };

    // Writes the old form and reads it into the current SubMesh. The tree describes how the bytes
    // are laid out, so fields are found by name and not by position. Tree and bytes must come from
    // the same stored value with the same withFlag; otherwise the tree would describe a field the
    // bytes lack, or the reverse.
    void ConvertingReadSubMesh(StoredSubMeshV1& stored, SubMesh& subMesh)
    {
        TypeTree tree;
        GenerateTypeTree(stored, "Base", tree);
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(stored, bytes);
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemDefault);
        transfer.Transfer(subMesh, "Base");
        transfer.End();
    }
}

TEST(SubMeshTransfer, TheStoredFieldsAndTheirOrder)
{
    SubMesh subMesh;
    // If this field were transferred, the size below would be 48 instead of 44 and the value read
    // back would be 99.
    subMesh.convertedFirstByte = 99;  // not stored
    subMesh.firstByte = 4;
    subMesh.indexCount = 6;
    subMesh.topology = kMeshTopologyQuads;
    subMesh.firstVertex = 1;
    subMesh.vertexCount = 2;
    subMesh.localAABB = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    dynamic_array<uint8_t> bytes;
    WriteValueToMemory(subMesh, bytes);
    // Five 4-byte fields and a box of six floats make 44 bytes. The assertion also guards the
    // memcpy below, which takes 11 words of 4 bytes from the buffer.
    ASSERT_EQ(bytes.size(), 5u * 4 + 24);
    uint32_t words[11];
    memcpy(words, bytes.data(), sizeof(words));
    // Word 0 is firstByte and word 2 the topology. The box follows the five integers, with its
    // centre in words 5 to 7 and its extent in words 8 to 10, so word 10 is the extent's z.
    EXPECT_EQ(words[0], 4u);
    EXPECT_EQ(words[2], 2u);
    EXPECT_EQ(__builtin_bit_cast(float, words[10]), 6.0f);

    SubMesh read;
    ASSERT_TRUE(ReadValueFromMemory(read, bytes));
    EXPECT_EQ(read.topology, kMeshTopologyQuads);
    EXPECT_EQ(read.localAABB, subMesh.localAABB);
    // The 99 set on the source was not carried over; a newly made SubMesh keeps its 0.
    EXPECT_EQ(read.convertedFirstByte, 0u);
}

TEST(SubMeshTransfer, VersionOneNamesStripsByItsFlag)
{
    struct Case
    {
        bool withFlag;
        uint32_t isTriStrip;
        int expected;
    };
    // Any non-zero flag means a strip, so 7 is used rather than 1. A zero flag and a missing flag
    // both give plain triangles.
    const Case cases[] = {{true, 7, kMeshTopologyTriangleStrip}, {true, 0, kMeshTopologyTriangles},
                          {false, 0, kMeshTopologyTriangles}};
    for (const Case& c : cases)
    {
        // The trace number tells the cases apart: 17 for flag 7, 10 for flag 0 and 0 for no flag.
        SCOPED_TRACE(c.withFlag * 10 + c.isTriStrip);
        StoredSubMeshV1 stored;
        stored.withFlag = c.withFlag;
        stored.isTriStrip = c.isTriStrip;
        SubMesh subMesh;
        // A value that no case expects. It shows that the read sets the topology even when the
        // flag is absent, and the stored topology of 5 must not come through either.
        subMesh.topology = 4;
        ConvertingReadSubMesh(stored, subMesh);
        EXPECT_EQ(subMesh.topology, c.expected);
        EXPECT_EQ(subMesh.firstByte, 6u);
        EXPECT_EQ(subMesh.localAABB.m_Center.y, 2.0f);
    }
}

TEST(MeshRecordTransfer, BinarySizesOfTheRecords)
{
    MeshBlendShape shape = {3, 4, true, false};
    dynamic_array<uint8_t> bytes;
    WriteValueToMemory(shape, bytes);
    // Two 4-byte integers and two one-byte flags take 10 bytes, and the record is filled up to 12.
    // The flags sit at offsets 8 and 9.
    EXPECT_EQ(bytes.size(), 12u);
    EXPECT_EQ(bytes[8], 1);
    EXPECT_EQ(bytes[9], 0);

    BoneInfluence influence = {{0.5f, 0.5f, 0, 0}, {1, 2, 0, -1}};
    WriteValueToMemory(influence, bytes);
    // Four float weights and four 32-bit bone indices. The last index starts at 16 + 3 * 4 = 28,
    // and -1 there shows that the sign is kept. The size also shows that a write replaces what the
    // buffer held before.
    ASSERT_EQ(bytes.size(), 32u);
    int32_t last;
    memcpy(&last, bytes.data() + 28, 4);
    EXPECT_EQ(last, -1);

    BlendShapeVertex vertex = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), 9};
    WriteValueToMemory(vertex, bytes);
    // Three vectors of 12 bytes and a 4-byte index.
    EXPECT_EQ(bytes.size(), 40u);

    // The whole container is checked by a round trip, which covers its arrays and the channel's
    // name without fixing their byte layout.
    BlendShapeData data;
    data.vertices.push_back(vertex);
    data.shapes.push_back(MeshBlendShape{0, 1, true, true});
    data.channels.resize(1);
    data.channels[0].name.AssignText("smile", kMemDefault);
    data.channels[0].frameCount = 1;
    data.fullWeights.push_back(100.0f);
    WriteValueToMemory(data, bytes);
    BlendShapeData read;
    ASSERT_TRUE(ReadValueFromMemory(read, bytes));
    ASSERT_EQ(read.channels.size(), 1u);
    EXPECT_STREQ(read.channels[0].name.c_str(), "smile");
    EXPECT_EQ(read.vertices[0].index, 9u);
    EXPECT_EQ(read.fullWeights[0], 100.0f);
}

TEST(MeshTopologyConversion, StripsAndQuadsBecomeTriangleLists)
{
    struct Case
    {
        const char* name;
        bool strip;
        std::vector<uint16_t> indices;
        std::vector<uint16_t> expected;
    };
    // In 0 1 2 2 3 the windows (1,2,2) and (2,2,3) repeat an index and are dropped. In 0 1 2 3 the
    // second window (1,2,3) is written as 2 1 3, which keeps the facing of the first. Each quad a
    // b c d becomes a b c, a c d; with ten indices the last two form no quad and are left out.
    const Case cases[] = {
        {"a strip with a degenerate join", true, {0, 1, 2, 2, 3}, {0, 1, 2}},
        {"odd strip triangles turn", true, {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {"a strip too short", true, {0, 1}, {}},
        {"ten quad indices", false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {"fewer than four", false, {0, 1, 2}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint16_t> out;
        out.push_back(42);  // appended after what is there
        if (c.strip)
            AppendTrianglesOfStrip(c.indices.data(), (uint32_t)c.indices.size(), out);
        else
            AppendTrianglesOfQuads(c.indices.data(), (uint32_t)c.indices.size(), out);
        // The 42 must still come first, so a converter that cleared its output or wrote from the
        // start would fail, also in the cases that append nothing.
        std::vector<uint16_t> expected = {42};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(ToVector(out), expected);
    }
}

TEST(MeshTopologyConversion, PrimitiveCountsByTopology)
{
    // Topology 0 gives 10 / 3 = 3 and topology 1, a strip, 10 - 2 = 8. Quads (2) count as two
    // triangles each: 10 / 4 = 2 quads, so 4. The next three give 10 / 2, 10 - 1 and 10, and the
    // unknown value 6 gives 0.
    const int expected[7] = {3, 8, 4, 5, 9, 10, 0};  // 10 indices in topologies 0..6
    for (int topology = 0; topology < 7; ++topology)
    {
        SubMesh subMesh;
        subMesh.indexCount = 10;
        subMesh.topology = topology;
        EXPECT_EQ(GetPrimitiveCount(subMesh), (uint32_t)expected[topology]) << topology;
    }
}

TEST(BlendShapeValidation, InconsistentShapesAreDropped)
{
    struct Case
    {
        const char* name;
        uint32_t baseIndex;
        MeshBlendShape shape;
        int32_t frameIndex, frameCount;
        int weights;
        bool valid;
    };
    // Each failing case breaks one rule against a base mesh of 4 vertices and data with 2 shape
    // vertices and 1 shape. Base index 4 is one past the last vertex, 3. Shape {1, 2} would need
    // vertices 1 and 2, of which only 1 exists. Two frames from 0 pass the single shape, and two
    // weights do not match it.
    const Case cases[] = {
        {"consistent", 3, {0, 2, false, false}, 0, 1, 1, true},
        {"base vertex at the count", 4, {0, 2, false, false}, 0, 1, 1, false},
        {"shape range past the vertices", 0, {1, 2, false, false}, 0, 1, 1, false},
        {"frames past the shapes", 0, {0, 2, false, false}, 0, 2, 1, false},
        {"negative frame index", 0, {0, 2, false, false}, -1, 1, 1, false},
        {"weights other than the shapes", 0, {0, 2, false, false}, 0, 1, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        serializetest::LogCapture log;
        BlendShapeData data;
        data.vertices.push_back(BlendShapeVertex{Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0});
        // The tested base index sits on the second vertex, so checking the first one alone would
        // not be enough.
        data.vertices.push_back(BlendShapeVertex{Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), c.baseIndex});
        data.shapes.push_back(c.shape);
        data.channels.resize(1);
        data.channels[0].frameIndex = c.frameIndex;
        data.channels[0].frameCount = c.frameCount;
        for (int i = 0; i < c.weights; ++i)
            data.fullWeights.push_back(100.0f);
        EXPECT_EQ(ValidateBlendShapes(data, 4, "m"), c.valid);
        // A rejected set logs one message, not one for each broken entry, and loses its shapes and
        // channels as a whole.
        EXPECT_EQ(log.entries.size(), c.valid ? 0u : 1u);
        EXPECT_EQ(data.shapes.size(), c.valid ? 1u : 0u);
        EXPECT_EQ(data.channels.size(), c.valid ? 1u : 0u);
    }
}

TEST(SharedMeshDataTest, AHeldSnapshotKeepsItsData)
{
    SharedMeshData* data = MORVA_NEW(SharedMeshData, kMemVertexData)(kMemVertexData);
    ASSERT_TRUE(data->GetVertexData().Resize(3, 0x01, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats));
    ((float*)data->GetVertexData().GetChannelPointer(kShaderChannelVertex))[0] = 1.0f;
    data->m_SubMeshes.push_back(SubMesh{});

    // With a reference count of one, Unshare has nothing to protect and returns the same object
    // without a copy.
    EXPECT_EQ(SharedMeshData::Unshare(data), data) << "the only holder writes in place";
    SharedMeshData* snapshot = data;
    snapshot->Retain();
    // The second reference forces a copy. Unshare also gives up the caller's reference on the old
    // object, which is why the snapshot's count is back at 1 and why the result must replace the
    // caller's pointer.
    data = SharedMeshData::Unshare(data);
    ASSERT_NE(data, snapshot);
    EXPECT_EQ(snapshot->GetReferenceCount(), 1);
    EXPECT_EQ(data->GetMemoryLabel(), kMemVertexData);
    ((float*)data->GetVertexData().GetChannelPointer(kShaderChannelVertex))[0] = 2.0f;
    data->m_SubMeshes[0].indexCount = 9;
    // Both the vertex bytes and the sub-mesh array must be copied deeply; a shared buffer would
    // show 2 here, and a shared array would show 9 below.
    EXPECT_EQ(((const float*)snapshot->GetVertexData().GetChannelPointer(kShaderChannelVertex))[0], 1.0f);
    EXPECT_EQ(snapshot->m_SubMeshes[0].indexCount, 0u);
    EXPECT_EQ(data->m_SubMeshes.size(), 1u);
    snapshot->Release();
    data->Release();
}

// A fake render thread reads snapshots while the main thread keeps writing (run under
// the tsan preset to see the hand-over is race-free).
TEST(SharedMeshDataTest, ReadersOnAnotherThreadSeeWholeSnapshots)
{
    SharedMeshData* data = MORVA_NEW(SharedMeshData, kMemVertexData)(kMemVertexData);
    // 16 vertices with three position floats each are the 48 floats that both loops run over.
    ASSERT_TRUE(data->GetVertexData().Resize(16, 0x01, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats));

    // A slot for one snapshot. The pointer in it owns a reference, and since both sides take it
    // out by exchange, just one of them gets to release it.
    std::atomic<SharedMeshData*> handOver{nullptr};
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done.load(std::memory_order_acquire))
        {
            // Acquire pairs with the writer's release, so the floats written before the hand-over
            // are visible here.
            SharedMeshData* snapshot = handOver.exchange(nullptr, std::memory_order_acq_rel);
            if (snapshot == nullptr)
                continue;
            const float* p = (const float*)snapshot->GetVertexData().GetChannelPointer(kShaderChannelVertex);
            for (int i = 1; i < 48; ++i)
                if (p[i] != p[0])
                    torn.fetch_add(1);
            snapshot->Release();
        }
    });
    for (int frame = 1; frame <= 200; ++frame)
    {
        // Unsharing has to come before the writes. While the slot or the reader still holds the
        // last frame's data this gives a fresh copy; once both have let go, the same object is
        // written again.
        data = SharedMeshData::Unshare(data);
        float* p = (float*)data->GetVertexData().GetChannelPointer(kShaderChannelVertex);
        // All floats carry the frame number, so a snapshot changed while being read shows up as a
        // value that differs from p[0].
        for (int i = 0; i < 48; ++i)
            p[i] = (float)frame;
        // Must happen before the exchange: once the pointer is in the slot, the reader may release
        // it at any moment, and that must not take the writer's own reference.
        data->Retain();  // the render thread's reference
        // A snapshot the reader did not fetch in time comes back here, and its reference is
        // dropped in the reader's place.
        if (SharedMeshData* old = handOver.exchange(data, std::memory_order_acq_rel))
            old->Release();
    }
    done.store(true, std::memory_order_release);
    // Joining first leaves this thread as the sole user of the slot. The reader may have stopped
    // with a snapshot still in it, which is released next.
    reader.join();
    if (SharedMeshData* left = handOver.exchange(nullptr))
        left->Release();
    EXPECT_EQ(torn.load(), 0);
    data->Release();
}

}  // namespace mesh_records_tests
