// The Metal dynamic vertex buffer: chunks carved out of the device's scratch memory, their
// draws through temporary buffer records, and the records dropped at each frame.
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/metal/MetalDynamicVBO.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"

namespace metal_dynamic_vbo_tests
{

namespace
{
    // Adds the device's dynamic vertex buffer and a declaration to draw with. No frame is begun
    // here; the tests that draw call BindPrograms and BeginFrame themselves.
    class MetalDynamicVBOTest : public metal_test::MetalDeviceFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceFixture::SetUp();
            m_VBO = static_cast<MetalDynamicVBO*>(m_Device->GetDynamicVBO());
            ASSERT_NE(m_VBO, nullptr);
            VertexChannelLayout layout = {};
            // Only channel 0 is filled in, so a draw reads one vertex stream. The indexed test
            // relies on this when it expects a single setVertexBuffer call.
            layout.channels[0] = ChannelInfo{0, 0, 0, 3};
            m_Declaration = m_Device->GetVertexDeclaration(layout);
        }
        MetalDynamicVBO* m_VBO = nullptr;
        VertexDeclaration* m_Declaration = nullptr;
    };

    TEST_F(MetalDynamicVBOTest, TwoChunksInAFrameGetSeparateStrideAlignedRegionsAndRenderThreadHandles)
    {
        DynamicChunkHandle a, b;
        // The arguments are stride, vertex count and index count: a has 5 vertices of 12 bytes and
        // 6 indices, b has 3 vertices of 20 bytes and no indices.
        ASSERT_TRUE(m_VBO->AcquireChunk(12, 5, 6, kDynamicTopologyTriangles, a));
        ASSERT_TRUE(m_VBO->AcquireChunk(20, 3, 0, kDynamicTopologyTriangles, b));
        EXPECT_NE(a.frameStamp & kDynamicChunkRenderThreadStamp, 0u);
        EXPECT_NE(b.frameStamp & kDynamicChunkRenderThreadStamp, 0u);
        const MetalAllocation* av = m_VBO->GetVertexAllocation(a);
        const MetalAllocation* ai = m_VBO->GetIndexAllocation(a);
        const MetalAllocation* bv = m_VBO->GetVertexAllocation(b);
        ASSERT_TRUE(av != nullptr && ai != nullptr && bv != nullptr);
        // Fatal, because the offset comparisons below mean something only within one buffer.
        ASSERT_EQ(av->buffer, bv->buffer) << "one scratch buffer";
        // A multiple of the stride lets a draw name the region by its first vertex, offset /
        // stride, without moving the buffer binding.
        EXPECT_EQ(av->offset % 12, 0u);
        EXPECT_EQ(ai->offset % 12, 0u);
        EXPECT_EQ(bv->offset % 20, 0u);
        // Each region starts at or after the end of the one before, so the three do not overlap.
        // Gaps are allowed, since alignment to 20 after 12 can leave some.
        EXPECT_GE(ai->offset, av->offset + av->size);
        EXPECT_GE(bv->offset, ai->offset + ai->size);
        EXPECT_EQ(m_VBO->GetIndexAllocation(b)->buffer, nullptr) << "no indices, no index region";
        m_VBO->ReleaseChunk(a, 5, 6);
        m_VBO->ReleaseChunk(b, 3, 0);
        // Two vertex regions and one index region; the missing indices of b are not counted.
        EXPECT_EQ(m_Device->GetFrameStats().GetCounters().dynamicBufferAllocations, 3u);
    }

    TEST_F(MetalDynamicVBOTest, AChunkWithoutIndicesDrawsNonIndexedFromItsRegion)
    {
        BindPrograms();
        BeginFrame();
        DynamicChunkHandle first, second;
        // This chunk is never drawn. It pushes the second one away from offset 0, where a draw
        // that ignored the offset would look correct.
        ASSERT_TRUE(m_VBO->AcquireChunk(12, 7, 0, kDynamicTopologyTriangles, first));
        m_VBO->ReleaseChunk(first, 7, 0);
        ASSERT_TRUE(m_VBO->AcquireChunk(12, 3, 0, kDynamicTopologyTriangles, second));
        m_VBO->ReleaseChunk(second, 3, 0);
        const uint32_t offset = m_VBO->GetVertexAllocation(second)->offset;
        ASSERT_GT(offset, 0u);
        m_VBO->DrawChunk(second, 1, 1, m_Declaration);
        const std::vector<std::string> draws = Calls("drawPrimitives");
        ASSERT_EQ(draws.size(), 1u);
        // The numbers are the triangle type, first vertex, vertex count and instance count. If the
        // second region followed the 7 * 12 = 84 bytes of the first directly, its first vertex
        // would be 84 / 12 = 7.
        EXPECT_EQ(draws[0], "drawPrimitives 3 " + std::to_string(offset / 12) + " 3 1");
        EXPECT_TRUE(Calls("drawIndexedPrimitives").empty());
    }

    // An indexed draw finds its data by byte offsets: the index region's in the draw call and the
    // vertex region's in the buffer binding. The non-indexed draw uses a first vertex instead.
    TEST_F(MetalDynamicVBOTest, IndexedChunksRebaseTheirIndicesAndVertices)
    {
        BindPrograms();
        BeginFrame();
        DynamicChunkHandle chunk;
        ASSERT_TRUE(m_VBO->AcquireChunk(12, 4, 6, kDynamicTopologyTriangles, chunk));
        m_VBO->ReleaseChunk(chunk, 4, 6);
        m_VBO->DrawChunk(chunk, 1, 1, m_Declaration);
        const std::vector<std::string> draws = Calls("drawIndexedPrimitives");
        ASSERT_EQ(draws.size(), 1u);
        // Only the end of the recorded line is compared, the index offset in bytes and the
        // instance count of 1.
        const std::string offset = " " + std::to_string(m_VBO->GetIndexAllocation(chunk)->offset) + " 1";
        EXPECT_EQ(draws[0].substr(draws[0].size() - offset.size()), offset) << draws[0];
        const std::vector<std::string> binds = Calls("setVertexBuffer ");
        ASSERT_EQ(binds.size(), 1u);
        // The binding's offset followed by its slot, 0.
        const std::string vertexOffset = " " + std::to_string(m_VBO->GetVertexAllocation(chunk)->offset) + " 0";
        EXPECT_EQ(binds[0].substr(binds[0].size() - vertexOffset.size()), vertexOffset) << binds[0];
    }

    TEST_F(MetalDynamicVBOTest, AfterSetRenderThreadFrameAUsedChunkIndexStartsFresh)
    {
        DynamicChunkHandle chunk;
        ASSERT_TRUE(m_VBO->AcquireChunk(16, 4, 6, kDynamicTopologyTriangles, chunk));
        m_VBO->ReleaseChunk(chunk, 4, 6);
        ASSERT_EQ(m_VBO->GetChunkRecord(chunk, false)->renderMode, kDynamicTopologyTriangles);
        // Starting a frame drops the records but leaves the handle in the test's hands, so the
        // lookups below use an index whose record is gone.
        m_Device->SetDynamicVBOFrame(DynamicVBO::GetRenderThreadFrame());
        EXPECT_EQ(m_VBO->GetRecordCount(), 0u);
        EXPECT_EQ(m_VBO->GetChunkRecord(chunk, false), nullptr) << "the old record is gone";
        // The flag decides what a missing record means: false gives null, true creates one. A
        // created record has render mode -1 and no regions, so nothing of the old triangles chunk
        // shows through.
        DynamicChunkRecord* fresh = m_VBO->GetChunkRecord(chunk, true);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->renderMode, -1);
        EXPECT_EQ(m_VBO->GetVertexAllocation(chunk)->buffer, nullptr);
    }
}

}  // namespace metal_dynamic_vbo_tests
