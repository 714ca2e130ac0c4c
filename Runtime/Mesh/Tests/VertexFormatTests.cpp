// Shared vertex formats, the declarations they ask the device for, the static holders and
// the shared rendering data's buffers.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Mesh/VertexFormat.h"

namespace vertex_format_tests
{

namespace
{
    // The declaration channels as "channel:stream/offset/format/dimension" for present ones.
    std::string Describe(const ChannelInfo channels[kShaderChannelCount])
    {
        // The fields are converted through std::to_string so that byte-sized members print as
        // numbers and not as characters. Each entry ends with a space, and so do the expected
        // strings in the tests. A geometry of float3 position alone reads "0:0/0/0/3 ".
        std::string out;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            const ChannelInfo& i = channels[c];
            if (i.dimension == 0)
                continue;
            out += std::to_string(c) + ":" + std::to_string(i.stream) + "/" + std::to_string(i.offset) + "/" +
                   std::to_string(i.format) + "/" + std::to_string(i.dimension) + " ";
        }
        return out;
    }

    class VertexFormatTest : public ::testing::Test
    {
    protected:
        // The graphics caps are process-wide and several tests overwrite the mask, so it is saved
        // here and put back in TearDown. TearDown also clears the current device, because the
        // tests install devices that live on their own stack.
        void SetUp() override { m_SavedMask = GetGraphicsCaps().defaultStreamChannelMask; }
        void TearDown() override
        {
            GetGraphicsCaps().defaultStreamChannelMask = m_SavedMask;
            SetGfxDevice(nullptr);
        }
        // Lays the requested channels out in stream 0 with the default formats and asks the
        // manager for the shared format, so a test can name a layout by its bit mask alone.
        const VertexFormat* Format(uint32_t channels)
        {
            ChannelInfo infos[kShaderChannelCount];
            BuildVertexChannels(channels, kDefaultVertexChannelFormats, infos);
            return GetVertexFormatManager().GetVertexFormat(infos);
        }
        uint32_t m_SavedMask = 0;
    };
}

TEST_F(VertexFormatTest, EqualLayoutsShareOneFormat)
{
    // Bit c of a mask stands for channel c: 0x0B is position, normal and first texcoord, while
    // 0x0D has colour in place of the normal, which is enough to make it another format.
    const VertexFormat* a = Format(0x0B);
    const VertexFormat* b = Format(0x0B);
    const VertexFormat* c = Format(0x0D);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a->GetID(), c->GetID());
    EXPECT_GE(a->GetID(), 1u);
    EXPECT_EQ(a->GetChannelMask(), 0x0Bu);
    EXPECT_EQ(a->GetStreamCount(), 1);
}

TEST_F(VertexFormatTest, DeclarationChannelsFillWhatTheGeometryLacks)
{
    struct Case
    {
        const char* name;
        uint32_t formatChannels;
        uint32_t deviceMask;
        uint32_t requested;
        bool floatDefaults;
        const char* expected;
    };
    // Masks run formatChannels, deviceMask, requested. In the first row 0x21 asks for channels 0
    // and 5; the geometry has only 0 and 3, so channel 5 reads channel 3's place at offset 12.
    // Defaults go to streams after the geometry's own: normal and tangent together in stream 1,
    // colour in stream 2 when all three are wanted. The tangent's offset there is the normal's
    // size, 4 bytes normally and 12 as float3.
    const Case cases[] = {
        {"a missing texcoord reads the one below", 0x09, 0x04, 0x21, false, "0:0/0/0/3 5:0/12/0/2 "},
        {"a texcoord below none stays absent", 0x01, 0x04, 0x09, false, "0:0/0/0/3 "},
        {"colour default", 0x01, 0x04, 0x05, false, "0:0/0/0/3 2:1/0/2/4 "},
        {"normal and tangent share a stream", 0x01, 0x86, 0x87, false, "0:0/0/0/3 1:1/0/2/4 2:2/0/2/4 7:1/4/2/4 "},
        {"float defaults", 0x01, 0x86, 0x83, true, "0:0/0/0/3 1:1/0/0/3 7:1/12/0/4 "},
        {"outside the device's mask", 0x01, 0x04, 0x03, false, "0:0/0/0/3 "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetGraphicsCaps().defaultStreamChannelMask = c.deviceMask;
        // The output array is left uninitialised on purpose of the check: Describe reads all its
        // entries, so the call has to write absent channels too.
        ChannelInfo out[kShaderChannelCount];
        Format(c.formatChannels)->BuildDeclarationChannels(c.requested, nullptr, c.floatDefaults, out);
        EXPECT_EQ(Describe(out), c.expected);
    }
}

TEST_F(VertexFormatTest, ASecondFormatTakesTheStreamsAfterThisOne)
{
    // Both formats hold a normal. The expected string takes it from the second format, whose
    // stream 0 becomes stream 1 because the base already uses one stream; the base's own normal at
    // offset 12 is not used.
    const VertexFormat* base = Format(0x03);
    ChannelInfo extra[kShaderChannelCount] = {};
    extra[kShaderChannelNormal] = {0, 0, kChannelFormatFloat, 3};
    const VertexFormat* second = GetVertexFormatManager().GetVertexFormat(extra);
    ChannelInfo out[kShaderChannelCount];
    base->BuildDeclarationChannels(0x03, second, false, out);
    EXPECT_EQ(Describe(out), "0:0/0/0/3 1:1/0/0/3 ");
}

TEST_F(VertexFormatTest, DeclarationsAreMadeOnceByTheCurrentDevice)
{
    RecordingGfxDevice device;
    const VertexFormat* format = Format(0x4B);  // a layout no other test asks declarations of
    EXPECT_EQ(format->GetVertexDeclaration(0x4B, nullptr, false), nullptr) << "no device yet";
    SetGfxDevice(&device);
    // Bits 1, 2 and 7 let the device supply normal, colour and tangent. The 0xCB request below
    // needs this, since the format 0x4B has no tangent.
    GetGraphicsCaps().defaultStreamChannelMask = 0x86;
    VertexDeclaration* first = format->GetVertexDeclaration(0x4B, nullptr, false);
    ASSERT_NE(first, nullptr);
    // Bit 8 lies above the eight channels, so the request has to reach the same cached entry as
    // plain 0x4B.
    EXPECT_EQ(format->GetVertexDeclaration(0x4B | 0x100, nullptr, false), first) << "unknown bits are dropped";
    EXPECT_NE(format->GetVertexDeclaration(0xCB, nullptr, false), first);
    EXPECT_EQ(format->GetVertexDeclaration(0x4B, nullptr, false), first);
    // Four requests were made with a device set, but they amount to two different channel sets,
    // 0x4B and 0xCB.
    EXPECT_EQ(device.CountCalls("GetVertexDeclaration"), 2);
}

// A device made after another was destroyed (possibly at the same address) must never be
// handed the old device's declaration.
TEST_F(VertexFormatTest, EachDeviceGetsItsOwnDeclaration)
{
    const VertexFormat* format = Format(0x4D);  // a layout no other test asks declarations of
    GetGraphicsCaps().defaultStreamChannelMask = 0x86;
    // The first device lives in an inner scope so that it is destroyed before the next one is
    // made. It is also unset before it dies, so the format is never asked while a dead device is
    // current.
    VertexDeclaration* first = nullptr;
    {
        RecordingGfxDevice device;
        SetGfxDevice(&device);
        first = format->GetVertexDeclaration(0x4D, nullptr, false);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(device.CountCalls("GetVertexDeclaration"), 1);
        SetGfxDevice(nullptr);
    }
    EXPECT_EQ(format->GetVertexDeclaration(0x4D, nullptr, false), nullptr) << "no device, nothing stale";
    // The proof is the call count on the new device. Comparing the two declaration pointers would
    // show nothing, because an address can be used again after it is freed.
    RecordingGfxDevice next;
    SetGfxDevice(&next);
    VertexDeclaration* second = format->GetVertexDeclaration(0x4D, nullptr, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(next.CountCalls("GetVertexDeclaration"), 1) << "the new device was asked";
    EXPECT_EQ(format->GetVertexDeclaration(0x4D, nullptr, false), second);
    EXPECT_EQ(next.CountCalls("GetVertexDeclaration"), 1) << "and its answer is cached";
}

TEST_F(VertexFormatTest, StaticHoldersGetTheirFormatsWhenGraphicsStarts)
{
    // A new holder each run (registered for the process's life, as the engine's statics
    // are), so the test also holds when repeated.
    StaticVertexFormat* holder = new StaticVertexFormat(0x0D);
    // Constructing a holder only records the channels; the format appears when the graphics
    // callback below runs.
    EXPECT_EQ(holder->GetVertexFormat(), nullptr);
    GetEngineCallbacks().engineGraphicsInitialized.Invoke();
    ASSERT_NE(holder->GetVertexFormat(), nullptr);
    EXPECT_EQ(holder->GetVertexFormat(), Format(0x0D));
    // Colour starts right after the float3 position, 3 * 4 = 12 bytes, because 0x0D has no normal
    // between them.
    EXPECT_EQ(holder->GetVertexFormat()->GetChannels()[kShaderChannelColor].offset, 12);
}

TEST(SharedMeshRenderingDataTest, IndexBuffersAreUpdatedInPlaceOnlyWhenUpdatable)
{
    RecordingGfxDevice device;
    SharedMeshRenderingData* data = MORVA_NEW(SharedMeshRenderingData, kMemVertexData)(kMemVertexData);
    // Creation leaves one reference, which belongs to the test and is given back by the Release at
    // the end.
    EXPECT_EQ(data->GetReferenceCount(), 1);
    EXPECT_EQ(data->GetMemoryLabel(), kMemVertexData);
    const uint16_t indices[3] = {0, 1, 2};
    // Three 16-bit indices take 6 bytes. This description and staticDesc differ only in the third
    // field, which decides between updating the buffer in place and making a new one.
    const GfxBufferDesc dynamicDesc = {6, kGfxBufferTargetIndex, 1, 0, 0};
    data->UpdateIndexBuffer(device, dynamicDesc, indices, 0);
    GfxBuffer* made = data->indexBuffer;
    data->UpdateIndexBuffer(device, dynamicDesc, indices, 0);
    EXPECT_EQ(data->indexBuffer, made);
    EXPECT_EQ(device.CountCalls("UpdateBuffer"), 1);

    const GfxBufferDesc staticDesc = {6, kGfxBufferTargetIndex, 0, 0, 0};
    // The first static call replaces the dynamic buffer and the second replaces the static one,
    // hence two deletions while the update count stays at 1.
    data->UpdateIndexBuffer(device, staticDesc, indices, 0);
    data->UpdateIndexBuffer(device, staticDesc, indices, 0);
    EXPECT_EQ(device.CountCalls("UpdateBuffer"), 1) << "static buffers are made again";
    EXPECT_EQ(device.CountCalls("DeleteBuffer"), 2);

    // The buffer is put straight into slot 2 with the lower slots not set by the test, so
    // ReleaseBuffers has to look beyond the first slot. The live count then drops by two: this
    // buffer and the index buffer.
    data->vertexBuffers[2] = device.CreateBuffer(GfxBufferDesc{12, kGfxBufferTargetVertex, 0, 0, 0}, nullptr, 0);
    const int live = device.GetLiveBufferCount();
    data->ReleaseBuffers(device);
    EXPECT_EQ(device.GetLiveBufferCount(), live - 2);
    EXPECT_EQ(data->indexBuffer, nullptr);
    EXPECT_EQ(data->vertexBuffers[2], nullptr);
    data->Release();
}

TEST_F(VertexFormatTest, DefaultStreamsCoverTheDrawnVertices)
{
    RecordingGfxDevice device;
    GetGraphicsCaps().defaultStreamChannelMask = 0x86;
    MeshBuffers buffers;
    buffers.streamCount = 1;
    DrawBuffersRange range = {};
    range.baseVertex = 2;
    range.firstVertex = 3;
    range.vertexCount = 4;  // 9 vertices: default buffers of 16
    // Wanted 0x8F less present 0x09 leaves normal, colour and tangent, all within the device's
    // mask. They need two more streams, so the count goes from 1 to 3. The range reaches vertex 2
    // + 3 + 4 = 9.
    AddDefaultStreamsToMeshBuffers(device, buffers, 0x8F, 0x09, range);
    ASSERT_EQ(buffers.streamCount, 3);
    EXPECT_EQ(buffers.vertexStreams[1].stride, 8u);
    EXPECT_EQ(buffers.vertexStreams[1].buffer->GetDesc().size, 16u * 8);
    EXPECT_EQ(buffers.vertexStreams[2].buffer->GetDesc().size, 16u * 8);
    EXPECT_NE(buffers.vertexStreams[1].buffer, buffers.vertexStreams[2].buffer);

    // Here nothing wanted is missing, so no stream may be added.
    MeshBuffers none;
    AddDefaultStreamsToMeshBuffers(device, none, 0x09, 0x09, range);
    EXPECT_EQ(none.streamCount, 0);
}

}  // namespace vertex_format_tests
