#pragma once
// [SECTION] Vertex channel layouts and the declarations made from them.
// A vertex declaration is the back end's description of how vertex data feeds the vertex
// shader: which shader channels are present, in which stream, at which offset, in which
// component format and with how many components. Mesh code describes a layout with eight
// ChannelInfo records and asks the device for its declaration (GfxDevice::
// GetVertexDeclaration, through VertexDeclarationCache.h).

#include <stdint.h>
#include <string.h>

// One shader channel; dimension 0 means absent, and producers write an absent channel as
// four zero bytes.
struct ChannelInfo
{
    uint8_t stream;     // vertex stream index
    uint8_t offset;     // byte offset of the channel within a vertex of its stream
    uint8_t format;     // component format number
    uint8_t dimension;  // components; 0 absent
};
static_assert(sizeof(ChannelInfo) == 4);

enum ShaderChannel
{
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,  // ... kShaderChannelTexCoord0 + 3
    kShaderChannelTangent = 7,
    kShaderChannelCount = 8,
};

// The key of a declaration: compared as its 32 raw bytes (absent channels included).
struct VertexChannelLayout
{
    ChannelInfo channels[kShaderChannelCount];

    int Compare(const VertexChannelLayout& other) const { return memcmp(channels, other.channels, sizeof(channels)); }
    bool operator==(const VertexChannelLayout& other) const { return Compare(other) == 0; }
    bool operator<(const VertexChannelLayout& other) const { return Compare(other) < 0; }
};
static_assert(sizeof(VertexChannelLayout) == 32);

// The base of every back end's declaration object; the back ends keep a copy of the layout
// it was made for.
class VertexDeclaration
{
public:
    VertexDeclaration() = default;
    virtual ~VertexDeclaration() {}
    VertexDeclaration(const VertexDeclaration&) = delete;
    VertexDeclaration& operator=(const VertexDeclaration&) = delete;
};
