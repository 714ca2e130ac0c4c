#pragma once
// [SECTION] Shader channels, their records and the component formats of vertex data.
// A channel's index is its bit in every channel mask. Mesh code, sprites and the device's
// declaration cache describe a vertex layout with eight ChannelInfo records, one per
// channel; the record is the same in memory and in files.

#include <stdint.h>

enum ShaderChannel
{
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,  // ... kShaderChannelTexCoord0 + 3
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTexCoord2 = 5,
    kShaderChannelTexCoord3 = 6,
    kShaderChannelTangent = 7,
    kShaderChannelCount = 8,
};

enum
{
    kShaderChannelsTexCoords = 0x78,
    kShaderChannelsNormalColorTangent = 0x86,
    kMaxVertexStreams = 4,
};

// One byte per component format; the size table has exactly these five entries.
enum VertexChannelFormat
{
    kChannelFormatFloat = 0,    // 32-bit float
    kChannelFormatFloat16 = 1,  // 16-bit float
    kChannelFormatColor = 2,    // 8-bit unsigned, normalised to 0..1
    kChannelFormatByte = 3,     // 8-bit signed, normalised to -1..1
    kChannelFormatUInt32 = 4,
    kChannelFormatCount = 5,
};

// One shader channel; dimension 0 means absent, and producers write an absent channel as
// four zero bytes.
struct ChannelInfo
{
    uint8_t stream;     // vertex stream index, 0..3
    uint8_t offset;     // byte offset of the channel within a vertex of its stream
    uint8_t format;     // VertexChannelFormat
    uint8_t dimension;  // components, 1..4; 0 absent

    static const char* GetTypeString() { return "ChannelInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(format, "format");
        transfer.Transfer(dimension, "dimension");
    }
};
static_assert(sizeof(ChannelInfo) == 4);

// A format and component count, as layouts are asked for.
struct VertexChannelFormatAndDimension
{
    uint8_t format;
    uint8_t dimension;
};

// Bytes per component; 0 for a format outside the table.
inline uint32_t GetChannelFormatSize(uint32_t format)
{
    static const uint8_t kSizes[kChannelFormatCount] = {4, 2, 1, 1, 4};
    return format < (uint32_t)kChannelFormatCount ? kSizes[format] : 0u;
}

// The default format and dimension of each channel.
extern const VertexChannelFormatAndDimension kDefaultVertexChannelFormats[kShaderChannelCount];
// Stream masks: everything in stream 0; or positions, normals and tangents in stream 0
// and the rest in stream 1 (skinned meshes and meshes with blend shapes).
extern const uint32_t kVertexStreamsSingle[kMaxVertexStreams];
extern const uint32_t kVertexStreamsSkinned[kMaxVertexStreams];
