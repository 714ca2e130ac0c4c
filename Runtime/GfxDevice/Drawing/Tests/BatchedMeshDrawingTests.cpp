// Batched mesh drawing over the recording device: static-batch ranges, which meshes may be
// batched dynamically, how runs are split, and what a dynamic batch draws.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/Drawing/BatchedMeshDrawing.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Mesh/MeshRenderNodeData.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Mesh/VertexData.h"

namespace batched_mesh_drawing_tests
{

namespace
{
    // Position takes three floats and the texture coordinate two, so a vertex is five floats wide;
    // the chunk offsets checked further down (5, 15, 25) count on that.
    const uint32_t kPositionAndUV = 1u << kShaderChannelVertex | 1u << kShaderChannelTexCoord0;

    // A mesh of vertexCount vertices along x, triangles over them, one sub-mesh per entry of
    // ranges {first index, index count}.
    struct FakeMesh
    {
        // Ranges are counted in indices, not bytes. uvFormat changes only how the texture
        // coordinates are stored, so two meshes can have the same channels and still differ in
        // layout.
        FakeMesh(uint32_t vertexCount, uint32_t channels, std::vector<std::pair<uint32_t, uint32_t>> ranges,
                 uint8_t uvFormat = kChannelFormatFloat)
            : data(MORVA_NEW(SharedMeshData, kMemVertexData)(kMemVertexData))
        {
            VertexChannelFormatAndDimension formats[kShaderChannelCount];
            memcpy(formats, kDefaultVertexChannelFormats, sizeof(formats));
            formats[kShaderChannelTexCoord0] = {uvFormat, 2};
            EXPECT_TRUE(data->GetVertexData().Resize(vertexCount, channels, 0, kVertexStreamsSingle, formats));
            // Channels are interleaved in a single stream, so the loop steps by the stride in
            // bytes. Only x is written, and x is the only position component the tests read.
            float* position = (float*)data->GetVertexData().GetChannelPointer(kShaderChannelVertex);
            const uint32_t stride = data->GetVertexData().GetChannelStride(kShaderChannelVertex);
            for (uint32_t v = 0; v < vertexCount; ++v)
                ((float*)((uint8_t*)position + v * stride))[0] = (float)v;
            uint32_t indexCount = 0;
            // The buffer reaches to the furthest range end, not the sum of the counts, so gaps
            // between ranges stay: {0, 6}, {6, 6}, {30, 6} need 36 indices, 72 bytes.
            for (auto& range : ranges)
                indexCount = std::max(indexCount, range.first + range.second);
            data->m_IndexBuffer.resize_without_fill(indexCount * 2);
            uint16_t* indices = (uint16_t*)data->m_IndexBuffer.data();
            // The buffer was resized without a fill, so this writes every index, those in gaps
            // too. The modulo keeps each one below vertexCount.
            for (uint32_t i = 0; i < indexCount; ++i)
                indices[i] = (uint16_t)(i % vertexCount);
            for (auto& range : ranges)
            {
                SubMesh sub;
                // Indices are 16 bits wide, so a range starting at index 30 starts at byte 60.
                sub.firstByte = range.first * 2;
                sub.indexCount = range.second;
                sub.firstVertex = 0;
                sub.vertexCount = vertexCount;
                data->m_SubMeshes.push_back(sub);
            }
            // The last flag is the one DynamicBatchLimits varies as keepsIndices; with false
            // there, a small mesh is refused for dynamic batching.
            node = MeshRenderNodeData{data, false, true, true};
        }
        // Gives back the reference taken at creation. Pass a FakeMesh by reference: a copy would
        // release the same data a second time.
        ~FakeMesh() { data->Release(); }
        SharedMeshData* data;
        MeshRenderNodeData node;
    };

    // Node draw callbacks are plain functions without state, so the count is a static; the
    // fixture's constructor sets it back to zero for each test.
    int s_DrawnAlone = 0;
    void CountAlone(const void*, const RenderNode*, uint32_t, uint32_t, int) { ++s_DrawnAlone; }

    // The mesh's buffers, told apart by the mesh: one fake index buffer per mesh.
    bool MeshGeometry(const RenderNode& node, uint32_t, int subMesh, MeshBuffers& buffers, DrawBuffersRange& range)
    {
        const MeshRenderNodeData& data = *(const MeshRenderNodeData*)node.customData;
        // The mesh's address stands in for a buffer: it can be compared, but must not be
        // dereferenced as a GfxBuffer.
        buffers.indexBuffer = (GfxBuffer*)(void*)data.mesh;
        buffers.streamCount = 0;
        const SubMesh& sub = data.mesh->m_SubMeshes[(size_t)subMesh];
        range = DrawBuffersRange{sub.topology, sub.firstByte, sub.indexCount, 0, sub.firstVertex, sub.vertexCount, 1, 0};
        return true;
    }

    struct BatchedDrawing : ::testing::Test
    {
        BatchedDrawing()
        {
            SetGfxDevice(&device);
            s_DrawnAlone = 0;
        }
        // Runs before the members are destroyed, so the global device pointer never outlives the
        // device it points to.
        ~BatchedDrawing() override { SetGfxDevice(nullptr); }

        // The node keeps a pointer into the mesh, which must outlive the draw. The returned
        // reference holds only until the next Add, as the vector may then move its nodes.
        RenderNode& Add(const FakeMesh& mesh, int subMesh, float x = 0.0f)
        {
            RenderNode node = {};
            node.worldMatrix = Matrix4x4f::identity;
            // Element 12 is the translation along x.
            node.worldMatrix[12] = x;
            node.rendererFlags = 1;  // a mesh renderer's node
            node.customData = const_cast<MeshRenderNodeData*>(&mesh.node);
            node.draw = CountAlone;
            nodes.push_back(node);
            refs.push_back(RenderNodeRef{(uint32_t)nodes.size() - 1, subMesh});
            return nodes.back();
        }

        // The log is cleared first, so DrawLines sees this draw alone. s_DrawnAlone is not reset
        // here and adds up over several draws in one test.
        void Draw(uint32_t channels = kPositionAndUV)
        {
            device.ClearLog();
            MeshNodeRun run = {nodes.data(), refs.data(), (int)refs.size(), true, nullptr, MeshGeometry};
            DrawMeshNodes(nullptr, run, channels);
        }

        std::vector<std::string> DrawLines() const
        {
            std::vector<std::string> lines;
            for (const std::string& line : device.GetLog())
                if (line.rfind("DrawBuffers(", 0) == 0)
                    lines.push_back(line);
            return lines;
        }

        RecordingGfxDevice device;
        std::vector<RenderNode> nodes;
        std::vector<RenderNodeRef> refs;
    };
}

TEST_F(BatchedDrawing, AdjacentStaticBatchPartsMakeOneRangeAndAGapTwo)
{
    // 400 vertices are too many for dynamic batching (301 already are, see DynamicBatchLimits), so
    // any merging here comes from the static batch info.
    FakeMesh mesh(400, kPositionAndUV, {{0, 6}, {6, 6}, {30, 6}});
    Add(mesh, 0).staticBatchInfo.subMeshCount = 1;
    Add(mesh, 1).staticBatchInfo.subMeshCount = 1;
    Draw();
    std::vector<std::string> lines = DrawLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" 1 "), std::string::npos);
    // The first part ends at byte 12, where the second begins, so they join into 12 indices from
    // byte 0.
    EXPECT_NE(lines[0].find("(0 0 12 "), std::string::npos) << lines[0];

    // The refs hold indices into nodes, so both lists are emptied together.
    nodes.clear();
    refs.clear();
    Add(mesh, 0).staticBatchInfo.subMeshCount = 1;
    Add(mesh, 2).staticBatchInfo.subMeshCount = 1;
    Draw();
    lines = DrawLines();
    ASSERT_EQ(lines.size(), 1u);
    // The first part ends at byte 12 and the other starts at byte 60: two ranges, still passed in
    // one DrawBuffers call.
    EXPECT_NE(lines[0].find("(0 0 6 "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("(0 60 6 "), std::string::npos) << lines[0];
    EXPECT_EQ(s_DrawnAlone, 0);
}

TEST(DynamicBatchLimits, VerticesAndAttributesBoundWhatIsBatched)
{
    // With a null mesh, the answer has to come from the flags, channels and vertex count passed
    // in.
    SharedMeshData* data = nullptr;
    struct Case
    {
        uint32_t vertices;
        uint32_t channels;
        bool keepsIndices;
        bool batched;
    };
    // Attributes are vertices times channels. 301 vertices with one channel fail on the vertex
    // count alone, 300 with four channels on 1200 attributes.
    const Case cases[] = {
        {301, 0x01, true, false},
        {300, 0x0F, true, false},  // 1200 attributes
        {225, 0x0F, true, true},   // 900
        {100, 0x01, false, false},
    };
    for (const Case& c : cases)
    {
        const MeshRenderNodeData mesh = {data, false, true, c.keepsIndices};
        EXPECT_EQ(CanDynamicBatchMesh(mesh, c.channels, c.vertices), c.batched) << c.vertices;
    }
    // Bits 2 and 5 are set, so bits 3 and 4 between them are filled in, giving 0x3C. The gap
    // between bits 0 and 7 is left as it is.
    EXPECT_EQ(FillTexCoordChannelGaps(0x01 | 0x04 | 0x20), 0x01u | 0x3Cu);
    EXPECT_EQ(FillTexCoordChannelGaps(0x81), 0x81u);
}

TEST_F(BatchedDrawing, SmallMeshesAreTransformedIntoOneChunk)
{
    FakeMesh mesh(3, kPositionAndUV, {{0, 3}});
    Add(mesh, 0, 10.0f);
    Add(mesh, 0, 20.0f);
    Draw();
    const std::vector<std::string> lines = DrawLines();
    ASSERT_EQ(lines.size(), 1u);
    // Two meshes of three indices and three vertices each make one range of six and six, drawn as
    // a single instance.
    EXPECT_NE(lines[0].find("(0 0 6 0 0 6 1 0)"), std::string::npos) << lines[0];
    EXPECT_EQ(s_DrawnAlone, 0);
    // The chunk's vertices: positions moved by each node's matrix, texture coordinates after.
    const GenericDynamicVBO& vbo = *static_cast<GenericDynamicVBO*>(device.GetDynamicVBO());
    const std::vector<uint8_t>& bytes = *device.GetBufferBytes(vbo.GetVertexBuffers()[0]);
    const float* v = (const float*)bytes.data();
    // At five floats a vertex, v[15] is vertex 3, the second mesh's first: 0 + 20. v[25] is vertex
    // 5: 2 + 20.
    EXPECT_EQ(v[0], 10.0f);
    EXPECT_EQ(v[5], 11.0f);
    EXPECT_EQ(v[15], 20.0f);
    EXPECT_EQ(v[25], 22.0f);
    // The indices of the second mesh follow its vertices.
    const std::vector<uint8_t>& indexBytes = *device.GetBufferBytes(vbo.GetIndexBuffers()[0]);
    const uint16_t* indices = (const uint16_t*)indexBytes.data();
    // The second mesh's own indices 0, 1, 2 are raised by the three vertices ahead of it, giving
    // 3, 4, 5.
    EXPECT_EQ(indices[3], 3);
    EXPECT_EQ(indices[5], 5);
}

TEST_F(BatchedDrawing, AnotherTextureCoordinateFormatDrawsBothAlone)
{
    FakeMesh floats(3, kPositionAndUV, {{0, 3}});
    FakeMesh halves(3, kPositionAndUV, {{0, 3}}, kChannelFormatFloat16);
    Add(floats, 0);
    Add(halves, 0);
    Draw();
    EXPECT_TRUE(DrawLines().empty());
    // Neither mesh becomes a batch of one; each goes through its node's own draw callback.
    EXPECT_EQ(s_DrawnAlone, 2);
}

TEST_F(BatchedDrawing, AMirroredNodeIsNeverBatchedAndSplitsTheRun)
{
    FakeMesh mesh(3, kPositionAndUV, {{0, 3}});
    for (int i = 0; i < 5; ++i)
        Add(mesh, 0, (float)i);
    // The node in the middle leaves a pair on either side, 0 with 1 and 3 with 4, so both sides
    // can still form a batch.
    nodes[2].transformType = kRenderNodeOddNegativeScale;
    Draw();
    EXPECT_EQ(DrawLines().size(), 2u) << "a batch before it and one after";
    EXPECT_EQ(s_DrawnAlone, 1);
}

}  // namespace batched_mesh_drawing_tests
