// The immediate mesh draws, the procedural draws and the render-node callbacks, on the
// recording device with a dynamic vertex buffer that records what it is asked to draw.
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRenderNodeData.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Textures/MeshDrawing.h"

namespace mesh_drawing_tests
{

namespace
{
    // Runs the mesh, procedural and render-node draws against a DrawDevice installed as the
    // current device and checks what reached it. Evidence comes from three places: the device's
    // text log, from which DrawnRanges cuts the index ranges, its frame counters, and the
    // ChunkDraw records that RecordingVBO keeps of draws from dynamic chunks. These build up over
    // a test, so each one is cleared or measured before the draw in question. A ChunkDraw copies
    // the draw parts and notes where the caller's array lived, because that array may be gone once
    // the call returns.
    struct ChunkDraw
    {
        uint32_t shaderChannels;
        uint32_t chunkChannels;
        std::vector<DynamicDrawParams> parts;
        // Tells about the address of the caller's array, not of the copy in parts.
        bool partsInTempAlloc;
        // False for an array on the stack, and also when no array was passed.
        bool partsOwnedByAnAllocator;
    };

    class RecordingVBO : public GenericDynamicVBO
    {
    public:
        explicit RecordingVBO(GfxDevice& device) : GenericDynamicVBO(device, kModeSubAllocate, 0, 0) {}
        // Records first, while params still points at live memory and its allocator can be looked
        // up. A null params with count 0 becomes an empty parts list, which the Metal case reads
        // as the whole chunk.
        void DrawChunk(const DynamicChunkHandle& handle, uint32_t shaderChannels, uint32_t chunkChannels,
                       VertexDeclaration* declaration, const DynamicDrawParams* params, int paramCount) override
        {
            MemoryManager& memory = GetMemoryManager();
            BaseAllocator* temp = memory.GetAllocatorForLabel(kMemTempAlloc);
            draws.push_back(ChunkDraw{shaderChannels, chunkChannels,
                                      std::vector<DynamicDrawParams>(params, params + paramCount),
                                      params != nullptr && temp != nullptr && temp->Owns(params),
                                      params != nullptr && memory.FindOwningAllocator(params) != nullptr});
            // Forwarding keeps the real drawing path going, so the draw also appears in the
            // device's log for DrawnRanges.
            GenericDynamicVBO::DrawChunk(handle, shaderChannels, chunkChannels, declaration, params, paramCount);
        }
        std::vector<ChunkDraw> draws;
    };

    class DrawDevice : public RecordingGfxDevice
    {
    public:
        // The VBO holds a reference to this device, so it is deleted while the device is still
        // complete, before the base destructor runs.
        ~DrawDevice() override { DeleteDynamicVBO(); }
        DynamicVBO* CreateDynamicVBO() override
        {
            vbo = new RecordingVBO(*this);
            return vbo;
        }
        // Null until CreateDynamicVBO has run, so tests check it before use. It merely observes:
        // DeleteDynamicVBO disposes of the object.
        RecordingVBO* vbo = nullptr;
    };

    // The draws' ranges, "(topology firstByte indexCount ...)" of each DrawBuffers line.
    std::vector<std::string> DrawnRanges(const std::vector<std::string>& log)
    {
        std::vector<std::string> ranges;
        // Takes the text from the last opening bracket and drops the line's final character, the
        // bracket that closes the call: a line ending in "(0 6 3 0 4 3 0 0))" gives "(0 6 3 0 4 3
        // 0 0)". Of several bracketed groups in one line just the last is returned.
        for (const std::string& line : log)
            if (line.rfind("DrawBuffers(", 0) == 0)
                ranges.push_back(line.substr(line.rfind('('), line.size() - line.rfind('(') - 1));
        return ranges;
    }

    // Swaps the global device for the recording one and puts it back afterwards, together with the
    // two capability flags that the procedural test changes.
    class MeshDrawingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Saved = GetUncheckedGraphicsDevice();
            SetGfxDevice(&device);
            GraphicsCaps& caps = GetGraphicsCaps();
            m_SavedInstancing = caps.hasInstancing;
            m_SavedCompute = caps.hasComputeShaders;
            StaticVertexFormat::InitializeAll();
            mesh = NewMesh();
        }
        void TearDown() override
        {
            // The mesh goes while the device it was uploaded to is still current.
            DeleteObjectInternal(mesh);
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.hasInstancing = m_SavedInstancing;
            caps.hasComputeShaders = m_SavedCompute;
            // The recording device is a member and dies after TearDown, so the global pointer must
            // not be left on it.
            SetGfxDevice(m_Saved);
        }

        // Three triangle sub-meshes of 3 indices each over 9 vertices (first bytes 0, 6, 12),
        // or the given topologies.
        void MakeMesh(std::vector<int> topologies = {0, 0, 0})
        {
            std::vector<Vector3f> positions;
            // Twelve positions make three groups of four. Sub-mesh s indexes from vertex s * 4, so
            // a triangle in sub-mesh 1 uses 4, 5 and 6, and up to three sub-meshes fit.
            for (int i = 0; i < 12; ++i)
                positions.push_back(Vector3f((float)i, 0, 0));
            mesh->SetVertices(positions.data(), (uint32_t)positions.size());
            mesh->SetSubMeshCount((uint32_t)topologies.size(), false);
            for (size_t s = 0; s < topologies.size(); ++s)
            {
                const int count = topologies[s] == kMeshTopologyQuads ? 4 : 3;
                std::vector<int32_t> indices;
                for (int i = 0; i < count; ++i)
                    indices.push_back((int32_t)(s * 4) + i);
                // A failure here returns from MakeMesh alone; the test that called it continues.
                ASSERT_TRUE(mesh->SetIndices(indices.data(), (uint32_t)count, (uint32_t)s, topologies[s], 0));
            }
            // Uploading now and then clearing the log keeps the buffer set-up out of what a test
            // reads later.
            mesh->UploadToDevice();
            device.ClearLog();
        }

        GfxFrameCounters& Counters() { return device.GetFrameStats().GetCounters(); }

        // Declared before the device, so it is destroyed after it and is still capturing while the
        // device shuts down.
        threads_test::LogCapture log;
        DrawDevice device;
        Mesh* mesh = nullptr;

    private:
        GfxDevice* m_Saved = nullptr;
        bool m_SavedInstancing = false;
        bool m_SavedCompute = false;
    };

    TEST_F(MeshDrawingTest, ProceduralDrawsRefuseWhatTheDeviceCannotDoAndCountWhatTheyDraw)
    {
        struct Case
        {
            bool instancing;
            bool compute;
            bool indirect;
            int instances;
            ComputeBufferID buffer;
            const char* refusal;  // null: drawn
            // Expected of both triangle counters and the vertex counter alike: vertices times
            // instances for a direct draw, and 1 for an indirect one.
            uint64_t counted;
        };
        // A single instance needs no instancing, while four do; 3 vertices in 4 instances count as
        // 12. An indirect draw needs both capabilities, so each is withheld once, and the invalid
        // buffer 0 is tried with both present so that nothing else can cause the refusal.
        const Case cases[] = {
            {false, true, false, 4, 0, "Can't do instanced Graphics.DrawProcedural", 0},
            {false, true, false, 1, 0, nullptr, 3},
            {true, false, false, 4, 0, nullptr, 12},
            {true, false, true, 1, 7, "Can't do indirect Graphics.DrawProcedural", 0},
            {false, true, true, 1, 7, "Can't do indirect Graphics.DrawProcedural", 0},
            {true, true, true, 1, 0, "Graphics.DrawProceduralIndirect with invalid buffer", 0},
            {true, true, true, 1, 7, nullptr, 1},
        };
        for (const Case& c : cases)
        {
            GetGraphicsCaps().hasInstancing = c.instancing;
            GetGraphicsCaps().hasComputeShaders = c.compute;
            // The counters add up over draws, so without the reset a case would include the ones
            // before it.
            device.ResetFrameStats();
            device.ClearLog();
            // Messages pile up over the cases; the earlier count lets a refusal be checked for
            // exactly one new message.
            const size_t logged = log.Messages().size();
            if (c.indirect)
                DrawProceduralIndirect(kMeshTopologyTriangles, c.buffer, 16);
            else
                DrawProcedural(kMeshTopologyTriangles, 3, c.instances);
            const std::string what = c.refusal != nullptr ? c.refusal : "drawn";
            const GfxFrameCounters& n = Counters();
            EXPECT_EQ(n.triangles, c.counted) << what;
            EXPECT_EQ(n.secondTriangles, c.counted) << what;
            EXPECT_EQ(n.vertices, c.counted) << what;
            EXPECT_EQ(n.drawCalls, c.refusal != nullptr ? 0u : 1u) << what;
            EXPECT_EQ(n.batches, c.refusal != nullptr ? 0u : 1u) << what;
            const int drawn = device.CountCalls("DrawProcedural") + device.CountCalls("DrawProceduralIndirect");
            EXPECT_EQ(drawn, c.refusal != nullptr ? 0 : 1) << what;
            if (c.refusal != nullptr)
            {
                ASSERT_EQ(log.Messages().size(), logged + 1) << what;
                EXPECT_EQ(log.Messages().back(), c.refusal);
            }
        }
    }

    TEST_F(MeshDrawingTest, SubMeshMinusOneDrawsEverySubMeshAndTheWorldMatrixComesBack)
    {
        MakeMesh();
        // The two matrices move along different axes, x by 9 and y by 2, so the old one coming
        // back cannot be confused with the drawn one or with identity.
        Matrix4x4f before = Matrix4x4f::identity;
        before.Get(0, 3) = 9.0f;
        device.SetWorldMatrix(before);
        Matrix4x4f world = Matrix4x4f::identity;
        world.Get(1, 3) = 2.0f;
        struct Case
        {
            int subMesh;
            std::vector<std::string> ranges;
        };
        // -1 draws all three, and 7, beyond the last sub-mesh, falls back to the last. In "(0 6 3
        // 0 4 3 0 0)" the range starts at byte 6, after three 2-byte indices, and has 3 indices
        // that use 3 vertices from vertex 4.
        const Case cases[] = {
            {-1, {"(0 0 3 0 0 3 0 0)", "(0 6 3 0 4 3 0 0)", "(0 12 3 0 8 3 0 0)"}},
            {7, {"(0 12 3 0 8 3 0 0)"}},
            {1, {"(0 6 3 0 4 3 0 0)"}},
        };
        for (const Case& c : cases)
        {
            device.ClearLog();
            MeshDraw::DrawMeshWithMatrix(0x1, *mesh, c.subMesh, world, 0);
            EXPECT_EQ(DrawnRanges(device.GetLog()), c.ranges) << c.subMesh;
            EXPECT_EQ(memcmp(&device.GetWorldMatrix(), &before, sizeof(before)), 0) << c.subMesh;
        }
        // Position and rotation: the world matrix during the draw has the translation.
        device.ClearLog();
        MeshDraw::DrawMeshWithPositionRotation(0x1, *mesh, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), 0);
        bool translated = false;
        // The log shows what was set during the draw, which the device's matrix afterwards need
        // not. The values run column by column, so the translation 1 2 3 stands in the last four,
        // and the identity rotation leaves the rest plain.
        for (const std::string& line : device.GetLog())
            translated |= line.rfind("SetWorldMatrixAndType([1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1], 0)", 0) == 0;
        EXPECT_TRUE(translated);
    }

    TEST_F(MeshDrawingTest, QuadsAndStripsTakeTheirTriangleListAsTessellationDecides)
    {
        MakeMesh({kMeshTopologyQuads, kMeshTopologyTriangleStrip});
        // The place of a generated triangle list is the mesh's own affair, so it is asked for
        // instead of written as a number. The flag is false for quads and true for the strip,
        // matching the cases in which each is drawn as triangles.
        const SubMeshDrawRange quadsAsTriangles = mesh->GetSubMeshDrawRange(0, false);
        const SubMeshDrawRange stripAsTriangles = mesh->GetSubMeshDrawRange(1, true);
        struct Case
        {
            bool hull;
            bool domain;
            int subMesh;
            int topology;
            uint32_t firstByte;
        };
        // Either stage alone counts as tessellation, and it works in opposite ways: quads stay
        // quads with it and become triangles without, whereas a strip stays a strip without it and
        // becomes triangles with it. The strip's own indices start at byte 8, after the quad's
        // four 2-byte indices.
        const Case cases[] = {
            {false, false, 0, kMeshTopologyTriangles, quadsAsTriangles.firstByte},
            {true, false, 0, kMeshTopologyQuads, 0},
            {false, true, 0, kMeshTopologyQuads, 0},
            {false, false, 1, kMeshTopologyTriangleStrip, 8},
            {true, false, 1, kMeshTopologyTriangles, stripAsTriangles.firstByte},
        };
        for (const Case& c : cases)
        {
            // Both stages are set in every case, so none inherits a stage from the one before.
            device.SetShaderActive(kShaderStageHull, c.hull);
            device.SetShaderActive(kShaderStageDomain, c.domain);
            device.ClearLog();
            MeshDraw::DrawSubMesh(0x1, *mesh, c.subMesh);
            const std::vector<std::string> ranges = DrawnRanges(device.GetLog());
            ASSERT_EQ(ranges.size(), 1u);
            // Compares just the topology and first byte; the trailing space keeps a first byte of
            // 8 from matching 80.
            const std::string expected = "(" + std::to_string(c.topology) + " " + std::to_string(c.firstByte) + " ";
            EXPECT_EQ(ranges[0].rfind(expected, 0), 0u) << ranges[0] << " hull " << c.hull << " sub " << c.subMesh;
        }
    }

    TEST_F(MeshDrawingTest, ADynamicMeshOnOpenGLESDrawsSubMeshZeroThroughItsOwnBuffers)
    {
        MakeMesh();
        device.SetRendererKind(kGfxRendererOpenGLES3x);
        MeshDraw::DrawDynamicMesh(0x1, *mesh, GetDynamicGeometryVertexFormat());
        EXPECT_EQ(DrawnRanges(device.GetLog()), std::vector<std::string>{"(0 0 3 0 0 3 0 0)"});
        // Either no dynamic buffer was ever created or it was not drawn from; both mean that the
        // mesh's own buffers were used.
        EXPECT_TRUE(device.vbo == nullptr || device.vbo->draws.empty());

        // On Metal the whole mesh goes through a chunk, one range.
        device.SetRendererKind(kGfxRendererMetal);
        // Static, so the format is still alive when a later SetUp calls InitializeAll. That call
        // is repeated here because the one in SetUp ran before this format existed.
        static StaticVertexFormat positions(0x1);
        StaticVertexFormat::InitializeAll();
        device.ClearLog();
        MeshDraw::DrawDynamicMesh(0x1, *mesh, positions);
        // Three sub-meshes of 3 indices merge into one range of 9, over all 12 vertices.
        EXPECT_EQ(DrawnRanges(device.GetLog()), std::vector<std::string>{"(0 0 9 0 0 12 1 0)"});
        ASSERT_NE(device.vbo, nullptr);
        ASSERT_EQ(device.vbo->draws.size(), 1u);
        EXPECT_TRUE(device.vbo->draws[0].parts.empty()) << "the whole chunk";
        EXPECT_EQ(device.vbo->draws[0].chunkChannels, 0x1u);
    }

    TEST_F(MeshDrawingTest, AMeshNodeDrawsItsSubMeshAndItsCleanUpGivesTheReferencesBack)
    {
        MakeMesh();
        const int sharedBefore = mesh->GetSharedMeshData().GetReferenceCount();
        MeshRenderNodeData data;
        data.Fill(*mesh, nullptr, 77);
        EXPECT_EQ(mesh->GetSharedMeshData().GetReferenceCount(), sharedBefore + 1);
        ShaderPropertySheet* sheet = MORVA_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        // Node 0 stays empty and the data goes into node 1, so a callback that ignored its index
        // would find nothing to draw.
        RenderNode nodes[2] = {};
        nodes[1].customData = &data;
        nodes[1].propertySheet = sheet;
        nodes[1].draw = &MeshRenderNodeDraw;
        nodes[1].cleanup = &MeshRenderNodeCleanup;
        device.ClearLog();
        // Through a node, -1 yields the last sub-mesh alone (byte 12), unlike DrawMeshWithMatrix,
        // where it means all of them.
        nodes[1].draw(nullptr, nodes, 1, 0x1, -1);
        EXPECT_EQ(DrawnRanges(device.GetLog()), std::vector<std::string>{"(0 12 3 0 8 3 0 0)"});
        EXPECT_EQ(device.CountCalls("SetShaderPropertiesShared"), 1);
        nodes[1].cleanup(nodes, 1);
        EXPECT_EQ(data.mesh, nullptr);
        EXPECT_EQ(mesh->GetSharedMeshData().GetReferenceCount(), sharedBefore);
        device.ClearLog();
        // Node 1 still points at data, whose mesh the clean-up has set to null; the draw has to
        // cope with that.
        MeshRenderNodeDraw(nullptr, nodes, 1, 0x1, 0);
        EXPECT_TRUE(DrawnRanges(device.GetLog()).empty()) << "released data draws nothing";
        // The test made the sheet and gives it up last, after the final draw that is handed a node
        // pointing to it.
        sheet->Release(kMemShader);
    }

    TEST_F(MeshDrawingTest, LineNodesDrawOnePartEachFromTheFirstNodesChunk)
    {
        struct Case
        {
            uint32_t nodes;
            bool inTempAlloc;
        };
        // The parts array moves from the stack to the temp allocator between 99 and 100 nodes, at
        // 20 bytes a part between 1980 and 2000 bytes. The single node at the end shows that a
        // small batch after large ones is back on the stack.
        for (const Case& c : {Case{99, false}, Case{120, true}, Case{100, true}, Case{1, false}})
        {
            // Sized up front, so the addresses stored in customData stay valid while the nodes are
            // in use.
            std::vector<DynamicGeometryNodeData> data(c.nodes);
            std::vector<RenderNode> nodes(c.nodes, RenderNode{});
            std::vector<uint32_t> indices;
            for (uint32_t i = 0; i < c.nodes; ++i)
            {
                // Node i owns the four vertices from i * 4, so a part's offset reveals which node
                // it came from.
                data[i] = DynamicGeometryNodeData{DynamicChunkHandle{}, i * 4, 4};
                nodes[i].customData = &data[i];
                // Reversed, so that following the index list gives a different result from walking
                // the node array.
                indices.push_back(c.nodes - 1 - i);
            }
            DynamicGeometryNodeDrawBatch(nullptr, nodes.data(), indices.data(), c.nodes, 0xD);
            ASSERT_NE(device.vbo, nullptr);
            // A copy, not a reference, because the next line empties the list.
            const ChunkDraw draw = device.vbo->draws.back();
            device.vbo->draws.clear();
            ASSERT_EQ(draw.parts.size(), c.nodes);
            EXPECT_EQ(draw.parts.size() * sizeof(DynamicDrawParams), c.nodes * 20u);
            EXPECT_EQ(draw.partsInTempAlloc, c.inTempAlloc) << c.nodes;
            EXPECT_EQ(draw.partsOwnedByAnAllocator, c.inTempAlloc) << c.nodes << ": the stack is no allocator's";
            // In list order: the last node first.
            EXPECT_EQ(draw.parts[0].stride, 24u);
            // With 99 nodes the first part belongs to node 98: 98 * 4 * 24 = 9408 bytes.
            EXPECT_EQ(draw.parts[0].vertexByteOffset, (c.nodes - 1) * 4 * 24u);
            EXPECT_EQ(draw.parts[0].vertexCount, 4u);
            EXPECT_EQ(draw.parts[0].indexCount, 0u);
            EXPECT_EQ(draw.chunkChannels, 0xDu);
        }
        // One node alone: identity world matrix, one part.
        DynamicGeometryNodeData one{DynamicChunkHandle{}, 6, 2};
        RenderNode node = {};
        node.customData = &one;
        Matrix4x4f moved = Matrix4x4f::identity;
        moved.Get(0, 3) = 4.0f;
        // Starts from a moved matrix, so finding identity afterwards proves that the draw set it.
        // Unlike the mesh draws above, this one leaves its matrix in place.
        device.SetWorldMatrix(moved);
        DynamicGeometryNodeDraw(nullptr, &node, 0, 0xD, 0);
        EXPECT_EQ(memcmp(&device.GetWorldMatrix(), &Matrix4x4f::identity, sizeof(Matrix4x4f)), 0);
        ASSERT_EQ(device.vbo->draws.size(), 1u);
        ASSERT_EQ(device.vbo->draws[0].parts.size(), 1u);
        // First vertex 6 at a stride of 24 bytes gives 144.
        EXPECT_EQ(device.vbo->draws[0].parts[0].vertexByteOffset, 6 * 24u);
        EXPECT_EQ(device.vbo->draws[0].parts[0].vertexCount, 2u);
        // A node without geometry draws nothing.
        node.customData = nullptr;
        DynamicGeometryNodeDraw(nullptr, &node, 0, 0xD, 0);
        // The list was not cleared after the previous draw, so a count still at 1 means that
        // nothing was added.
        EXPECT_EQ(device.vbo->draws.size(), 1u);
    }
}

}  // namespace mesh_drawing_tests
