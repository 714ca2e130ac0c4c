// Immediate mode over the recording device and its dynamic buffer: chunks, strips across
// chunk boundaries, the current vertex, and the pass check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ImmediateModeState.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"

namespace immediate_mode_tests
{

namespace
{
    // The vertex counts of the DrawBuffers lines, in order.
    std::vector<unsigned> DrawnVertexCounts(const RecordingGfxDevice& device)
    {
        // The sixth number in the parenthesised range is the vertex count. A DrawBuffers line that
        // does not parse adds no entry, so a change of the log format shows up as a vector that is
        // too short, not as a wrong number.
        std::vector<unsigned> counts;
        for (const std::string& line : device.GetLog())
        {
            // Searching backwards from position 0 can only match at the start of the line, so this
            // is a prefix test.
            if (line.rfind("DrawBuffers(", 0) != 0)
                continue;
            // "DrawBuffers(" is 12 characters long, so the search starts behind the call's own
            // parenthesis and finds the next one, which opens the range.
            const size_t range = line.find('(', 12);
            int topology;
            unsigned firstIndex, indexCount, baseVertex, firstVertex, vertexCount;
            if (range != std::string::npos &&
                sscanf(line.c_str() + range, "(%d %u %u %u %u %u", &topology, &firstIndex, &indexCount, &baseVertex,
                       &firstVertex, &vertexCount) == 6)
                counts.push_back(vertexCount);
        }
        return counts;
    }

    // The pointer belongs to the chunk that is current at the time of the call. Fetch it again
    // after adding vertices that may have filled the chunk.
    const ImmediateVertexData* ChunkVertices(const GfxDevice& device)
    {
        return (const ImmediateVertexData*)device.GetImmediateModeState().chunk.vertexPointer;
    }

    // A dynamic buffer that never has space.
    class NoSpaceDynamicVBO : public GenericDynamicVBO
    {
    public:
        explicit NoSpaceDynamicVBO(GfxDevice& device) : GenericDynamicVBO(device, kModeSubAllocate, 0, 0) {}
        // The handle is left untouched; the null return alone tells the caller that there is no
        // space.
        void* AllocateVertexSpace(uint32_t, DynamicChunkHandle&) override { return nullptr; }
    };

    class NoSpaceDevice : public RecordingGfxDevice
    {
    public:
        // Immediate mode takes its chunks from the buffer made here, so overriding this factory is
        // enough to make it run without space.
        DynamicVBO* CreateDynamicVBO() override { return new NoSpaceDynamicVBO(*this); }
    };

    struct ImmediateMode : ::testing::Test
    {
        // ImmediateEnd takes an active vertex stage as the sign that a pass is set. Without this
        // line it would log an error and draw nothing.
        ImmediateMode() { device.SetShaderActive(kShaderStageVertex, true); }
        RecordingGfxDevice device;
    };
}

TEST_F(ImmediateMode, TrianglesDrawWholePrimitivesOnly)
{
    threads_test::LogCapture log;
    device.ImmediateBegin(0, -1);
    for (int i = 0; i < 3; ++i)
        device.ImmediateVertex((float)i, 0, 0);
    device.ImmediateEnd();
    EXPECT_EQ(DrawnVertexCounts(device), std::vector<unsigned>{3});

    // Drops the first triangle's draw line, so that the empty result below speaks for the second
    // block alone.
    device.ClearLog();
    device.ImmediateBegin(0, -1);
    device.ImmediateVertex(0, 0, 0);
    device.ImmediateVertex(1, 0, 0);
    device.ImmediateEnd();
    EXPECT_TRUE(DrawnVertexCounts(device).empty()) << "two vertices are no triangle";
    // An unfinished primitive is not an error: it is left out without a message.
    EXPECT_TRUE(log.Messages().empty());
    // A null write pointer after ImmediateEnd shows that no chunk stays open for writing.
    EXPECT_EQ(device.GetImmediateModeState().writePtr, nullptr);
}

TEST_F(ImmediateMode, StripContinuesInTheNextChunkWithItsLastTwoVertices)
{
    // Mode 1 is the strip. A triangle needs the two vertices before it, so a chunk switch must
    // carry two over.
    device.ImmediateBegin(1, -1);
    // Exactly one chunk of vertices. Each x is the vertex's number counted from 1, so a carried
    // vertex can be told by its position.
    for (int i = 0; i < 768; ++i)
        device.ImmediateVertex((float)(i + 1), 0, 0);
    // The second chunk starts with vertices 767 and 768.
    const ImmediateVertexData* second = ChunkVertices(device);
    ASSERT_NE(second, nullptr);
    // The switch happens as soon as vertex 768 is written, and the two carried vertices already
    // count although no new one has arrived.
    EXPECT_EQ(device.GetImmediateModeState().count, 2);
    EXPECT_EQ(second[0].position[0], 767.0f);
    EXPECT_EQ(second[1].position[0], 768.0f);
    for (int i = 768; i < 1000; ++i)
        device.ImmediateVertex((float)(i + 1), 0, 0);
    device.ImmediateEnd();
    // The second chunk holds 2 carried and 232 new vertices, which makes 234. The triangles add up
    // to 766 + 232 = 998, as many as an unbroken strip of 1000 vertices has.
    EXPECT_EQ(DrawnVertexCounts(device), (std::vector<unsigned>{768, 234}));  // 766 and 232 triangles
}

TEST_F(ImmediateMode, ChunksOfOtherPrimitivesSplitCleanly)
{
    device.ImmediateBegin(2, -1);
    for (int i = 0; i < 800; ++i)
        device.ImmediateVertex((float)i, 0, 0);
    // Positions count from 0 here, so x = 768 is the first vertex after a full chunk: nothing was
    // carried over. The two draws therefore add up to exactly 800 vertices.
    EXPECT_EQ(ChunkVertices(device)[0].position[0], 768.0f);
    device.ImmediateEnd();
    EXPECT_EQ(DrawnVertexCounts(device), (std::vector<unsigned>{768, 32}));
}

TEST_F(ImmediateMode, TheCurrentVertexStartsWhiteAtBegin)
{
    // Set before ImmediateBegin, so it must be lost. If Begin kept the current vertex, the colour
    // check below would see these values in place of 1.
    device.ImmediateColor(0.5f, 0.25f, 0.0f, 0.5f);
    device.ImmediateBegin(0, 0x0D);
    // Units run from 0 to 3. The nines would show in the loop over the units if this call changed
    // one of them.
    device.ImmediateTexCoord(4, 9, 9, 9);  // no unit 4
    device.ImmediateTexCoord(1, 2, 3, 4);
    device.ImmediateVertex(1, 2, 3);
    // Differs from the open primitive in both mode and channels, so either check below would
    // notice if it took effect.
    device.ImmediateBegin(3, -1);  // ignored while open
    EXPECT_EQ(device.GetImmediateModeState().mode, 0);
    EXPECT_EQ(device.GetImmediateModeState().channels, 0x0Du);
    const ImmediateVertexData& v = ChunkVertices(device)[0];
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v.color[i], 1.0f);
    for (int unit = 0; unit < 4; ++unit)
        EXPECT_EQ(v.texCoords[unit][0], unit == 1 ? 2.0f : 0.0f);
    EXPECT_EQ(v.position[2], 3.0f);
    device.ImmediateEnd();
}

TEST_F(ImmediateMode, EndWithoutAPassLogsOncePerCallAndDrawsNothing)
{
    // Undoes what the fixture's constructor set, which leaves no active pass.
    device.SetShaderActive(kShaderStageVertex, false);
    threads_test::LogCapture log;
    // Two rounds show that the message is not held back after its first time, and that a refused
    // End still closes the primitive so the next Begin works.
    for (int round = 0; round < 2; ++round)
    {
        device.ImmediateBegin(0, -1);
        for (int i = 0; i < 3; ++i)
            device.ImmediateVertex((float)i, 0, 0);
        device.ImmediateEnd();
    }
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"GL.End requires material.SetPass before!",
                                                         "GL.End requires material.SetPass before!"}));
    EXPECT_TRUE(DrawnVertexCounts(device).empty());

    // Removes the stage queries of the two rounds above. With nothing open, ImmediateEnd must
    // return before it asks for the shader stage, so the count stays 0.
    device.ClearLog();
    device.ImmediateEnd();  // nothing open
    EXPECT_EQ(device.CountCalls("IsShaderActive"), 0);
}

TEST(ImmediateModeWithoutSpace, APrimitiveWithoutAChunkIsDroppedSilently)
{
    NoSpaceDevice device;
    // The pass check would succeed, so the lack of a chunk is the only reason why nothing is
    // drawn.
    device.SetShaderActive(kShaderStageVertex, true);
    threads_test::LogCapture log;
    device.ImmediateBegin(0, -1);
    // Each of these calls runs without a chunk to write to and must do nothing.
    for (int i = 0; i < 3; ++i)
        device.ImmediateVertex((float)i, 0, 0);
    device.ImmediateEnd();
    EXPECT_EQ(device.GetImmediateModeState().writePtr, nullptr);
    EXPECT_EQ(device.CountCalls("DrawBuffers"), 0);
    // Unlike a missing pass, missing space gives no message.
    EXPECT_TRUE(log.Messages().empty());
}

}  // namespace immediate_mode_tests
