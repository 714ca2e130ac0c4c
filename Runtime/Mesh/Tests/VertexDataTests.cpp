// Vertex data: layouts, resizing, format conversion, byte order and the serialized form
// with its older and corrupt variants.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <math.h>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Mesh/VertexDataTransfer.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace vertex_data_tests
{

namespace
{
    // Exercises VertexData, a block of vertices whose channels are interleaved in one or more
    // streams. Channels are picked by mask: bit 0 is the position, 1 the normal, 2 the colour, 3
    // the first texture coordinate and 7 the tangent, so 0x0B is position, normal and texture
    // coordinate. Layout tests compare offsets and strides with sums done by hand, and copy tests
    // compare converted bytes. The transfer tests build the stored bytes themselves, so the reader
    // and writer are not merely checked against each other. A resize can move the buffer, so
    // channel pointers are fetched again after it.
    const uint32_t kVertexNormalUV = 0x0B;

    // A block of one channel in the given format.
    void MakeOneChannel(VertexData& data, int channel, int format, int dimension, uint32_t count)
    {
        // The format table has an entry for each channel, so the defaults are copied and just the
        // one under test is replaced.
        VertexChannelFormatAndDimension formats[kShaderChannelCount];
        memcpy(formats, kDefaultVertexChannelFormats, sizeof(formats));
        formats[channel] = {(uint8_t)format, (uint8_t)dimension};
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(data.Resize(count, 1u << channel, 0, kVertexStreamsSingle, formats));
    }

    // The stored form, byte by byte, as an independent check of the format.
    struct StoredVertexData
    {
        std::vector<uint8_t> bytes;
        void U32(uint32_t v)
        {
            // Lowest byte first: 0x0102 is stored as 02 01 00 00.
            for (int i = 0; i < 4; ++i)
                bytes.push_back((uint8_t)(v >> (8 * i)));
        }
        // A record is four single bytes, so it reads the same in either byte order.
        void Channel(uint8_t stream, uint8_t offset, uint8_t format, uint8_t dimension)
        {
            bytes.insert(bytes.end(), {stream, offset, format, dimension});
        }
        // The size is written without the padding. Zeros then fill up to a multiple of four, so 13
        // bytes are followed by three zeros. Counting from the start of the buffer works because
        // everything stored before is whole words.
        void Data(const std::vector<uint8_t>& data)
        {
            U32((uint32_t)data.size());
            bytes.insert(bytes.end(), data.begin(), data.end());
            while (bytes.size() % 4 != 0)
                bytes.push_back(0);
        }
        dynamic_array<uint8_t> Array() const
        {
            dynamic_array<uint8_t> out;
            for (uint8_t b : bytes)
                out.push_back(b);
            return out;
        }
    };

    // A block followed by a word, to see that a refused block is still read past.
    struct VertexDataThenWord
    {
        // Both pointers refer to the test's own variables, so the results remain with the test
        // after the read.
        VertexData* data;
        uint32_t* after;
        static const char* GetTypeString() { return "VertexDataThenWord"; }
        template<class T>
        void Transfer(T& transfer)
        {
            // The order of these two calls is the order in the stored bytes. If the block consumed
            // too few or too many bytes, the word after it would come out wrong.
            transfer.Transfer(*data, "data");
            transfer.Transfer(*after, "after");
        }
    };
}

TEST(VertexDataLayout, ChannelsArePackedInStreamsAtSixteenByteOffsets)
{
    VertexData data;
    // 12 bytes of position, 12 of normal and 8 of texture coordinate make a stride of 32, and 100
    // vertices make 3200 bytes.
    ASSERT_TRUE(data.Resize(100, kVertexNormalUV, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats));
    EXPECT_EQ(data.GetChannel(kShaderChannelVertex).offset, 0);
    EXPECT_EQ(data.GetChannel(kShaderChannelNormal).offset, 12);
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord0).offset, 24);
    EXPECT_EQ(data.GetStream(0).stride, 32);
    EXPECT_EQ(data.GetDataSize(), 3200u);
    EXPECT_EQ(data.GetChannelMask(), kVertexNormalUV);
    EXPECT_TRUE(data.IsFloatPath());
    ASSERT_NE(data.GetDataPtr(), nullptr);
    // The block starts on a 32-byte boundary, which is stricter than the 16 used between streams.
    EXPECT_EQ((uintptr_t)data.GetDataPtr() % 32, 0u);

    // Colour in a second stream; the positions stay where they were.
    float* positions = (float*)data.GetChannelPointer(kShaderChannelVertex);
    // A stride of 32 bytes is 8 floats, so 8 * 99 steps to the last vertex.
    positions[8 * 99] = 7.5f;  // vertex 99's x
    // Each entry is the mask of the channels that go into that stream. The first stream repeats
    // the present layout, so only the colour is new.
    const uint32_t streams[kMaxVertexStreams] = {kVertexNormalUV, 0x04, 0, 0};
    // The second argument names channels to add; the ones already in the block stay without being
    // named.
    ASSERT_TRUE(data.Resize(100, 0x04, 0, streams, kDefaultVertexChannelFormats));
    // 3200 is already a multiple of 16, so the colours follow directly, and 100 of 4 bytes end at
    // 3600.
    EXPECT_EQ(data.GetStream(1).offset, 3200u);
    EXPECT_EQ(data.GetStream(1).stride, 4);
    EXPECT_EQ(data.GetChannel(kShaderChannelColor).stream, 1);
    EXPECT_EQ(data.GetDataSize(), 3600u);
    EXPECT_EQ(((float*)data.GetChannelPointer(kShaderChannelVertex))[8 * 99], 7.5f);
    const uint8_t* bytes = data.GetDataPtr();
    // The new colours are zero, and so are 16 spare bytes behind the counted size, which must be
    // readable.
    for (uint32_t i = 3200; i < 3600 + 16; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST(VertexDataLayout, StreamsAreAlignedAndDroppedChannelsCleared)
{
    VertexData data;
    const uint32_t streams[kMaxVertexStreams] = {0x01, 0x04, 0, 0};
    // 3 vertices of 12 bytes end at 36: the colour stream starts at 48. TexCoord0 has no
    // stream and is dropped.
    data.UpdateStreams(3, 0x0D, 0, streams, kDefaultVertexChannelFormats);
    EXPECT_EQ(data.GetStream(1).offset, 48u);
    // The last stream ends at 48 + 3 * 4 = 60; the size is not rounded up behind it.
    EXPECT_EQ(data.GetDataSize(), 60u);
    EXPECT_EQ(data.GetChannelMask(), 0x05u);
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord0).dimension, 0);
    // The sum over both streams, 12 + 4, without the alignment gap between them.
    EXPECT_EQ(data.GetVertexSize(), 16u);

    // The third argument removes channels. Nothing is added, and the position stays.
    data.UpdateStreams(3, 0, 0x04, streams, kDefaultVertexChannelFormats);
    EXPECT_EQ(data.GetChannelMask(), 0x01u);
    EXPECT_EQ(data.GetChannel(kShaderChannelColor).dimension, 0);
}

TEST(VertexDataLayout, TheFloatPathNeedsFloatGeometryAndWholeWordsOfTexCoords)
{
    struct Case
    {
        int channel, format, dimension;
        bool floatPath;
    };
    // Half floats rule the path out for positions. For texture coordinates the size decides: two
    // halves fill a 4-byte word, one half does not. Colours do not affect it.
    const Case cases[] = {
        {kShaderChannelVertex, kChannelFormatFloat16, 4, false},
        {kShaderChannelTexCoord0, kChannelFormatFloat16, 2, true},
        {kShaderChannelTexCoord0, kChannelFormatFloat16, 1, false},
        {kShaderChannelColor, kChannelFormatColor, 4, true},
    };
    for (const Case& c : cases)
    {
        // Packs the three values into one number: the first texture coordinate with two halves
        // prints as 312.
        SCOPED_TRACE(c.channel * 100 + c.format * 10 + c.dimension);
        VertexData data;
        MakeOneChannel(data, c.channel, c.format, c.dimension, 4);
        EXPECT_EQ(data.IsFloatPath(), c.floatPath);
    }
}

TEST(VertexDataLayout, OffsetsAndChannelRecordsFromAMask)
{
    uint8_t offsets[kShaderChannelCount];
    // Channels are packed in channel order with no gaps: position at 0, colour at 12, texture
    // coordinate at 16 and tangent at 24, for 40 bytes in all.
    EXPECT_EQ(ComputeChannelOffsets(0x8D, kDefaultVertexChannelFormats, offsets), 12u + 4 + 8 + 16);
    EXPECT_EQ(offsets[kShaderChannelColor], 12);
    EXPECT_EQ(offsets[kShaderChannelTexCoord0], 16);
    EXPECT_EQ(offsets[kShaderChannelTangent], 24);

    VertexChannelFormatAndDimension half[kShaderChannelCount];
    for (auto& f : half)
        f = {kChannelFormatFloat16, 2};
    ChannelInfo channels[kShaderChannelCount];
    // Two masks, each with its own format table. The texture coordinate takes two halves from the
    // first, the position three floats from the second. The channel order decides the packing, not
    // the argument order, so the position comes first.
    EXPECT_EQ(BuildVertexChannels(0x08, half, 0x01, kDefaultVertexChannelFormats, channels), 12u + 4);
    EXPECT_EQ(channels[kShaderChannelVertex].format, kChannelFormatFloat);
    EXPECT_EQ(channels[kShaderChannelTexCoord0].format, kChannelFormatFloat16);
    EXPECT_EQ(channels[kShaderChannelTexCoord0].offset, 12);
    // A channel in neither mask is marked absent by dimension 0.
    EXPECT_EQ(channels[kShaderChannelNormal].dimension, 0);
}

TEST(VertexDataResize, NewVerticesAreZeroAndOldOnesKept)
{
    VertexData data;
    ASSERT_TRUE(data.Resize(2, 0x01, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats));
    float* p = (float*)data.GetChannelPointer(kShaderChannelVertex);
    // Two vertices of three floats get the values 1 to 6, so every component can be told apart
    // later.
    for (int i = 0; i < 6; ++i)
        p[i] = (float)(i + 1);
    ASSERT_TRUE(data.Resize(4, 0, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats));  // same layout
    // Fetched again because growing may have moved the buffer.
    p = (float*)data.GetChannelPointer(kShaderChannelVertex);
    EXPECT_EQ(p[5], 6.0f);
    for (int i = 6; i < 12; ++i)
        EXPECT_EQ(p[i], 0.0f);

    // Adding a channel re-lays the buffer and converts what was there.
    ASSERT_TRUE(data.Resize(3, 0x02, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats));
    p = (float*)data.GetChannelPointer(kShaderChannelVertex);
    EXPECT_EQ(data.GetStream(0).stride, 24);
    // The stride is now six floats, so vertex 1 starts at p[6]. Its x was the fourth float
    // written, 4.
    EXPECT_EQ(p[6], 4.0f) << "vertex 1 x";
    EXPECT_EQ(((float*)data.GetChannelPointer(kShaderChannelNormal))[0], 0.0f);

    ASSERT_TRUE(data.Resize(0, 0, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats));
    // With no vertices there is no buffer either, so callers must expect a null pointer.
    EXPECT_EQ(data.GetDataPtr(), nullptr);
}

TEST(VertexDataResize, AHugeLayoutIsRefusedAndTheDataKept)
{
    serializetest::LogCapture log;
    VertexData data;
    ASSERT_TRUE(data.Resize(2, 0x01, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats));
    // Position and tangent take 28 bytes. Times 268,435,456 vertices that is about 7.5 billion
    // bytes, more than even 32 bits can count.
    EXPECT_FALSE(data.Resize(0x10000000u, 0x80, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats));
    EXPECT_EQ(log.Count("VertexData: the vertex layout needs more than 2 GB"), 1);
    // A refused resize leaves the old count and buffer in place, so the block can still be used.
    EXPECT_EQ(data.GetVertexCount(), 2u);
    EXPECT_NE(data.GetDataPtr(), nullptr);
}

TEST(VertexDataCopy, AChannelSubsetKeepsFormatsAndValues)
{
    VertexData source;
    // Position and colour give a stride of 16 bytes, so 16 * 2 + 1 below is vertex 2's second
    // colour byte.
    ASSERT_TRUE(source.Resize(3, 0x05, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats));
    uint8_t* colors = (uint8_t*)source.GetChannelPointer(kShaderChannelColor);
    colors[16 * 2 + 1] = 77;  // vertex 2's green
    VertexData subset(source, 0x04);
    EXPECT_EQ(subset.GetChannelMask(), 0x04u);
    EXPECT_EQ(subset.GetStream(0).stride, 4);
    // Alone in its block the colour has a stride of 4, so the same byte is found at 4 * 2 + 1.
    EXPECT_EQ(((const uint8_t*)subset.GetChannelPointer(kShaderChannelColor))[4 * 2 + 1], 77);

    // The mask may name channels the source lacks. They are ignored, and the copy has the same
    // layout byte for byte.
    VertexData whole(source, 0xFF);
    EXPECT_EQ(memcmp(whole.GetDataPtr(), source.GetDataPtr(), source.GetDataSize()), 0);
}

TEST(VertexDataCopy, FormatsConvertAsTheTableSays)
{
    struct Case
    {
        const char* name;
        int channel;
        // Formats by number: 0 is a float, 1 a half float, 2 a colour byte from 0 to 1 and 3 a
        // signed byte from -1 to 1.
        int sourceFormat, sourceDimension;
        std::vector<uint8_t> sourceBytes;  // one vertex
        int destinationFormat, destinationDimension;
        std::vector<uint8_t> expected;
    };
    // Gives the floats' bytes as they lie in memory, so they can be set beside the bytes of the
    // block.
    auto f = [](std::initializer_list<float> values) {
        std::vector<uint8_t> out;
        for (float v : values)
        {
            uint8_t b[4];
            memcpy(b, &v, 4);
            out.insert(out.end(), b, b + 4);
        }
        return out;
    };
    // Missing components become 0, except a position's fourth, which becomes 1 even in half floats
    // (0x3C00). Going to bytes, 0.5 * 255 = 127.5 rounds to 128, 2.0 is clamped to 255 and -1
    // becomes -127. Coming back, -128 / 127 is left slightly below -1 and not clamped. Between
    // equal formats surplus components are dropped.
    const Case cases[] = {
        {"Float2 into a Float4 position", kShaderChannelVertex, 0, 2, f({1, 2}), 0, 4, f({1, 2, 0, 1})},
        {"Float2 into a Float4 texcoord", kShaderChannelTexCoord0, 0, 2, f({1, 2}), 0, 4, f({1, 2, 0, 0})},
        {"0.5 into Color", kShaderChannelColor, 0, 1, f({0.5f}), 2, 1, {128}},
        {"Float into Color, clamped and filled", kShaderChannelTexCoord1, 0, 1, f({2.0f}), 2, 4, {255, 0, 0, 0}},
        {"-1 into Byte", kShaderChannelNormal, 0, 1, f({-1.0f}), 3, 1, {(uint8_t)-127}},
        {"1 into Float16", kShaderChannelTexCoord0, 0, 1, f({1.0f}), 1, 1, {0x00, 0x3C}},
        {"Color into Float", kShaderChannelColor, 2, 1, {51}, 0, 1, f({51 * (1.0f / 255.0f)})},
        {"Byte into Float", kShaderChannelNormal, 3, 1, {(uint8_t)-128}, 0, 1, f({-128 * (1.0f / 127.0f)})},
        {"Float16 into Float", kShaderChannelTexCoord0, 1, 1, {0x00, 0xC0}, 0, 1, f({-2.0f})},
        {"same format, narrower", kShaderChannelTexCoord0, 0, 3, f({1, 2, 3}), 0, 2, f({1, 2})},
        {"Float16 2 into Float16 4 position", kShaderChannelVertex, 1, 2, {0x00, 0x3C, 0x00, 0x40}, 1, 4,
         {0x00, 0x3C, 0x00, 0x40, 0, 0, 0x00, 0x3C}},
        {"Color 2 into Color 4", kShaderChannelColor, 2, 2, {9, 8}, 2, 4, {9, 8, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData source, destination;
        MakeOneChannel(source, c.channel, c.sourceFormat, c.sourceDimension, 1);
        MakeOneChannel(destination, c.channel, c.destinationFormat, c.destinationDimension, 1);
        memcpy(source.GetChannelPointer(c.channel), c.sourceBytes.data(), c.sourceBytes.size());
        CopyVertexChannels(1, 1u << c.channel, source, destination);
        const uint8_t* out = (const uint8_t*)destination.GetChannelPointer(c.channel);
        // Only the bytes of the one channel are compared, not the spare ones behind them.
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.expected.size()), c.expected);
    }
}

TEST(VertexDataCopy, AnUnsupportedPairIsLoggedAndTheOtherChannelsStillConvert)
{
    serializetest::LogCapture log;
    VertexChannelFormatAndDimension sourceFormats[kShaderChannelCount], destinationFormats[kShaderChannelCount];
    memcpy(sourceFormats, kDefaultVertexChannelFormats, sizeof(sourceFormats));
    memcpy(destinationFormats, kDefaultVertexChannelFormats, sizeof(destinationFormats));
    // Colour bytes have no conversion to signed bytes, while floats to half floats below do, so
    // one call meets both outcomes.
    destinationFormats[kShaderChannelColor] = {kChannelFormatByte, 4};
    destinationFormats[kShaderChannelVertex] = {kChannelFormatFloat16, 3};
    VertexData source, destination;
    ASSERT_TRUE(source.Resize(1, 0x05, 0, kVertexStreamsSingle, sourceFormats));
    ASSERT_TRUE(destination.Resize(1, 0x05, 0, kVertexStreamsSingle, destinationFormats));
    ((float*)source.GetChannelPointer(kShaderChannelVertex))[0] = 1.0f;
    // A value other than zero, so that bytes copied despite the refusal would be noticed below.
    memset(source.GetChannelPointer(kShaderChannelColor), 200, 4);
    CopyVertexChannels(1, 0x05, source, destination);
    EXPECT_EQ(log.Count("Unsupported conversion of vertex formats"), 1);
    uint16_t x;
    memcpy(&x, destination.GetChannelPointer(kShaderChannelVertex), 2);
    // 1.0 as a half float is 0x3C00. Only the first component is read, two bytes wide.
    EXPECT_EQ(x, 0x3C00);
    EXPECT_EQ(((uint8_t*)destination.GetChannelPointer(kShaderChannelColor))[0], 0) << "left as it was";
}

// Packed channel arrays written into interleaved streams: the given channels take their
// values, every other byte of the block (the channels not given, the spare bytes behind the
// data) stays as it was, across block boundaries and at the last vertex.
TEST(VertexDataCopy, PackedChannelsFillOnlyTheirOwnBytes)
{
    struct Case
    {
        const char* name;
        uint32_t channels;  // position, normal, colour, uv0
        // A stream mask may name channels the block does not have: 0xFF puts whatever is present
        // into one stream.
        uint32_t streams[kMaxVertexStreams];
        // The channels that get a source array; the rest must keep their bytes.
        uint32_t given;
    };
    const Case cases[] = {
        {"all four in one stream", 0x0F, {0xFF, 0, 0, 0}, 0x0F},
        {"positions alone beside normals", 0x0F, {0xFF, 0, 0, 0}, 0x01},
        {"positions and uvs, normals between", 0x0F, {0xFF, 0, 0, 0}, 0x09},
        {"normals before colours not given", 0x0F, {0xFF, 0, 0, 0}, 0x03},
        {"geometry and the rest in two streams", 0x0F, {0x03, 0x0C, 0, 0}, 0x0F},
        {"normals last in their stream", 0x0F, {0x03, 0x0C, 0, 0}, 0x02},
        {"positions alone in their stream", 0x0F, {0x01, 0x0E, 0, 0}, 0x05},
    };
    for (const Case& c : cases)
    {
        // Besides a single vertex and a few, the counts sit on and around multiples of 64: exactly
        // one group, one vertex more, and two groups with two left over.
        for (uint32_t count : {1u, 5u, 64u, 65u, 130u})
        {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(count) + " vertices");
            VertexData data;
            ASSERT_TRUE(data.Resize(count, c.channels, 0, c.streams, kDefaultVertexChannelFormats));
            // A filler marks every byte, including the 16 behind the data, so that any stray write
            // changes something. The expected block starts as a copy of it.
            memset(data.GetDataPtr(), 0xAB, data.GetDataSize() + 16);
            std::vector<uint8_t> expected(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize() + 16);
            std::vector<std::vector<uint8_t>> values(kShaderChannelCount);
            // Entries for channels not given stay null, in step with the mask passed along.
            const void* sources[kShaderChannelCount] = {};
            for (int channel = 0; channel < kShaderChannelCount; ++channel)
            {
                if ((c.given >> channel & 1) == 0)
                    continue;
                const ChannelInfo& info = data.GetChannel(channel);
                // Bytes per vertex in the packed array: 12 for a position, 4 for a colour.
                const uint32_t size = GetChannelFormatSize(info.format) * info.dimension;
                // Each channel starts its run of values 40 further on, so mixed-up channels or
                // vertices shifted by one give different bytes. The cast wraps at 256.
                for (uint32_t i = 0; i < count * size; ++i)
                    values[channel].push_back((uint8_t)(channel * 40 + i));
                sources[channel] = values[channel].data();
                // Vertex v of a channel lies at stream offset + channel offset + v * stride. With
                // all four channels in one stream the stride is 36 and the texture coordinate
                // starts at 28, so vertex 2's is at 100.
                const uint32_t start = data.GetStream(info.stream).offset + info.offset;
                for (uint32_t v = 0; v < count; ++v)
                    memcpy(&expected[start + v * data.GetChannelStride(channel)], &values[channel][v * size], size);
            }
            CopyPackedChannels(count, c.given, sources, data);
            // One comparison covers the written channels, the untouched ones, the gaps between
            // streams and the spare bytes.
            EXPECT_EQ(std::vector<uint8_t>(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize() + 16), expected);
        }
    }
}

TEST(VertexDataValues, DefaultsSwapsAndViews)
{
    VertexData data;
    // Position, normal and colour make 28 bytes, so vertex 1 starts at byte 28 and its colour 24
    // bytes further.
    ASSERT_TRUE(data.Resize(3, 0x07, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats));
    memset(data.GetDataPtr(), 0x11, data.GetDataSize());
    // Starts at vertex 1 and touches only the normal and the colour. The default differs by
    // channel: zero for normals, 255 in each colour byte.
    data.FillDefaultValues(1, 5, 0x06);  // clamped to the two last vertices
    const uint8_t* v1 = data.GetDataPtr() + 28;
    EXPECT_EQ(v1[0], 0x11) << "position untouched";
    EXPECT_EQ(v1[12], 0) << "normal zeroed";
    EXPECT_EQ(v1[24], 0xFF) << "colour white";
    EXPECT_EQ(data.GetDataPtr()[24], 0x11) << "vertex 0 untouched";

    float* p = (float*)data.GetChannelPointer(kShaderChannelVertex);
    p[0] = 1.0f;
    uint8_t* color = (uint8_t*)data.GetChannelPointer(kShaderChannelColor);
    color[0] = 1;
    color[1] = 2;
    // Swaps in place. 1.0 is 0x3F800000 and reads as 0x0000803F afterwards. The two colour bytes
    // differ, so a swap of them would show as well.
    data.SwapEndianness();
    uint32_t word;
    memcpy(&word, p, 4);
    EXPECT_EQ(word, 0x0000803Fu);
    EXPECT_EQ(color[0], 1) << "colours are bytes";
    EXPECT_EQ(color[1], 2);

    float values[4] = {1, 2, 3, 4};
    VertexData view;
    // The view points into the caller's array and copies nothing, so the array must outlive it.
    // Two floats per vertex give a stride of 8, and two vertices 16 bytes.
    view.MakeSingleChannelView(values, 2, kShaderChannelTexCoord1, {kChannelFormatFloat, 2});
    EXPECT_EQ(view.GetStream(0).stride, 8);
    EXPECT_EQ(view.GetDataSize(), 16u);
    EXPECT_EQ(view.GetChannelPointer(kShaderChannelTexCoord1), (void*)values);
}

TEST(VertexDataValues, NormalsWeighLargerTriangles)
{
    // The fifth position belongs to no triangle.
    const Vector3f positions[] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1}, {5, 5, 5}};
    const uint32_t indices[] = {0, 1, 2, 0, 3, 1};  // +z (area 2), then +y (area 1)
    Vector3f normals[5];
    // The cross products are summed before normalizing, and their length is twice the area: (0, 0,
    // 4) and (0, 2, 0). Vertices 0 and 1 are in both triangles and get (0, 2, 4) divided by the
    // root of 20, leaning towards the larger one.
    CalculateVertexNormals(positions, indices, 2, 5, normals);
    EXPECT_FLOAT_EQ(normals[2].z, 1.0f);
    EXPECT_NEAR(normals[0].z, 4.0f / sqrtf(20.0f), 1e-6f);
    EXPECT_NEAR(normals[0].y, 2.0f / sqrtf(20.0f), 1e-6f);
    EXPECT_NEAR(normals[3].y, 1.0f, 1e-6f);
    // Nothing was added for this vertex, so it must come out as zero and not as the NaN of a
    // division by zero length.
    EXPECT_EQ(normals[4].x, 0.0f);
    EXPECT_EQ(normals[4].y, 0.0f);
}

// [SECTION] Serialized form
TEST(VertexDataTransfer, WrittenBytesReadBackInEveryByteOrder)
{
    VertexData data;
    ASSERT_TRUE(data.Resize(2, 0x05, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats));
    ((float*)data.GetChannelPointer(kShaderChannelVertex))[4] = 3.25f;  // vertex 1 x
    ((uint8_t*)data.GetChannelPointer(kShaderChannelColor))[16 + 2] = 9;

    dynamic_array<uint8_t> bytes;
    WriteValueToMemory(data, bytes);
    StoredVertexData expected;
    // The stored order is the channel mask, the vertex count, the number of channel records, the
    // records, then the data with its size in front.
    expected.U32(0x05);
    expected.U32(2);
    expected.U32(8);
    expected.Channel(0, 0, 0, 3);
    expected.Channel(0, 0, 0, 0);
    expected.Channel(0, 12, 2, 4);
    // Absent channels are stored too, as zero records, so there are always eight here.
    for (int i = 0; i < 5; ++i)
        expected.Channel(0, 0, 0, 0);
    // Two vertices of 12 + 4 bytes are written exactly as they lie in memory.
    expected.Data(std::vector<uint8_t>(data.GetDataPtr(), data.GetDataPtr() + 32));
    ASSERT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected.bytes);

    VertexData read;
    ASSERT_TRUE(ReadValueFromMemory(read, bytes));
    EXPECT_EQ(read.GetChannelMask(), 0x05u);
    EXPECT_EQ(((float*)read.GetChannelPointer(kShaderChannelVertex))[4], 3.25f);
    EXPECT_EQ(((uint8_t*)read.GetChannelPointer(kShaderChannelColor))[16 + 2], 9);

    // The other byte order: every integer and every float component swapped.
    StoredVertexData swapped;
    // Highest byte first, the reverse of what U32 writes.
    auto U32BE = [&](uint32_t v) {
        for (int i = 3; i >= 0; --i)
            swapped.bytes.push_back((uint8_t)(v >> (8 * i)));
    };
    U32BE(0x05);
    U32BE(2);
    U32BE(8);
    swapped.Channel(0, 0, 0, 3);
    swapped.Channel(0, 0, 0, 0);
    swapped.Channel(0, 12, 2, 4);
    for (int i = 0; i < 5; ++i)
        swapped.Channel(0, 0, 0, 0);
    std::vector<uint8_t> vertexBytes(data.GetDataPtr(), data.GetDataPtr() + 32);
    for (int v = 0; v < 2; ++v)
        for (int k = 0; k < 3; ++k)
            std::reverse(vertexBytes.begin() + v * 16 + k * 4, vertexBytes.begin() + v * 16 + k * 4 + 4);
    U32BE(32);
    swapped.bytes.insert(swapped.bytes.end(), vertexBytes.begin(), vertexBytes.end());
    VertexData readSwapped;
    // The explicit template argument picks the reader that swaps. The values must then match those
    // of the plain read.
    ASSERT_TRUE(ReadValueFromMemory<SwappedBinaryReadTransfer>(readSwapped, swapped.Array()));
    EXPECT_EQ(((float*)readSwapped.GetChannelPointer(kShaderChannelVertex))[4], 3.25f);
    EXPECT_EQ(((uint8_t*)readSwapped.GetChannelPointer(kShaderChannelColor))[16 + 2], 9);
}

TEST(VertexDataTransfer, OlderChannelListsAndStoredOffsets)
{
    // Captures across all three blocks below, so the last check covers them together.
    serializetest::LogCapture log;
    {
        // Six channels; the colour of dimension 1 becomes 4; offsets stored are ignored.
        StoredVertexData stored;
        stored.U32(0x05);
        stored.U32(1);
        stored.U32(6);
        stored.Channel(0, 40, 0, 3);
        stored.Channel(0, 0, 0, 0);
        stored.Channel(0, 99, 2, 1);
        stored.Channel(0, 0, 0, 0);
        stored.Channel(0, 0, 0, 0);
        stored.Channel(0, 0, 0, 0);
        // 16 bytes are the position plus a colour of four. With the stored dimension of 1 the
        // layout would need only 13.
        stored.Data(std::vector<uint8_t>(16, 1));
        VertexData read;
        ASSERT_TRUE(ReadValueFromMemory(read, stored.Array()));
        EXPECT_EQ(read.GetChannel(kShaderChannelColor).dimension, 4);
        EXPECT_EQ(read.GetChannel(kShaderChannelColor).offset, 12);
        EXPECT_EQ(read.GetChannel(kShaderChannelVertex).offset, 0);
        EXPECT_EQ(read.GetDataSize(), 16u);
    }
    {
        // No channels: the mask's bit 5 is the tangent now; default formats.
        StoredVertexData stored;
        // Bits 0 and 5. The second moves to bit 7, so 0x21 is read as 0x81, and 12 + 16 gives the
        // 28 bytes stored below.
        stored.U32(0x21);
        stored.U32(1);
        stored.U32(0);
        stored.Data(std::vector<uint8_t>(28, 0));
        VertexData read;
        ASSERT_TRUE(ReadValueFromMemory(read, stored.Array()));
        EXPECT_EQ(read.GetChannelMask(), 0x81u);
        EXPECT_EQ(read.GetChannel(kShaderChannelTangent).offset, 12);
        EXPECT_EQ(read.GetChannel(kShaderChannelTangent).dimension, 4);
        EXPECT_EQ(read.GetStream(0).stride, 28);
    }
    {
        StoredVertexData stored;
        stored.U32(0x01);
        stored.U32(1);
        // Seven is none of the counts read above, so the records are not interpreted. The read
        // still succeeds, with a message and no channels.
        stored.U32(7);
        for (int i = 0; i < 7; ++i)
            stored.Channel(0, 0, 0, 3);
        stored.Data(std::vector<uint8_t>(12, 0));
        VertexData read;
        ASSERT_TRUE(ReadValueFromMemory(read, stored.Array()));
        EXPECT_EQ(log.Count("Unknown shader channel count"), 1);
        EXPECT_EQ(read.GetChannelMask(), 0u);
    }
    EXPECT_EQ(log.Count("Corrupt vertex data"), 0);
}

TEST(VertexDataTransfer, CorruptRecordsLeaveTheBlockEmpty)
{
    struct Case
    {
        const char* name;
        uint8_t stream, format, dimension;
        uint32_t vertexCount;
        uint32_t dataSize;
        bool corrupt;
    };
    // Streams and dimensions go one past the last valid value. Two vertices of 12 bytes need 24,
    // but only 20 are stored. 0x20000000 vertices of 16 bytes are 8 GB, a product that wraps to 0
    // in 32 bits and would then seem to fit the 16 bytes. The last row stores 20 bytes where 12
    // are needed, and that is accepted.
    const Case cases[] = {
        {"stream 4", 4, 0, 3, 1, 12, true},
        {"format 5", 0, 5, 3, 1, 12, true},
        {"dimension 5", 0, 0, 5, 1, 20, true},
        {"bytes fewer than the layout", 0, 0, 3, 2, 20, true},
        {"a count whose layout passes 4 GB", 0, 0, 4, 0x20000000u, 16, true},
        {"more bytes than the layout", 0, 0, 3, 1, 20, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        serializetest::LogCapture log;
        StoredVertexData stored;
        stored.U32(0x01);
        stored.U32(c.vertexCount);
        stored.U32(8);
        stored.Channel(c.stream, 0, c.format, c.dimension);
        for (int i = 0; i < 7; ++i)
            stored.Channel(0, 0, 0, 0);
        stored.Data(std::vector<uint8_t>(c.dataSize, 2));
        stored.U32(0xABCD);  // what follows must still be read
        VertexData read;
        uint32_t after = 0;
        VertexDataThenWord pair = {&read, &after};
        // Corrupt vertex data does not fail the read as a whole; it is reported through the log
        // and an empty block.
        ASSERT_TRUE(ReadValueFromMemory(pair, stored.Array()));
        EXPECT_EQ(after, 0xABCDu);
        EXPECT_EQ(log.Count("Corrupt vertex data"), c.corrupt ? 1 : 0);
        if (c.corrupt)
        {
            // Mask, buffer and count are all reset, so nothing of the refused record remains to be
            // used.
            EXPECT_EQ(read.GetChannelMask(), 0u);
            EXPECT_EQ(read.GetDataPtr(), nullptr);
            EXPECT_EQ(read.GetVertexCount(), 0u);
        }
        else
        {
            EXPECT_EQ(read.GetDataSize(), c.dataSize) << "the larger stored size is kept";
            // Byte 19 is the last one stored, beyond the 12 the layout uses, so the surplus really
            // was copied.
            EXPECT_EQ(read.GetDataPtr()[19], 2);
        }
    }
}

}  // namespace vertex_data_tests
