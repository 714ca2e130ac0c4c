#pragma once
// [SECTION] Vertex channel layouts and the declarations made from them.
// A vertex declaration is the back end's description of how vertex data feeds the vertex
// shader: which shader channels are present, in which stream, at which offset, in which
// component format and with how many components. Mesh code describes a layout with eight
// ChannelInfo records and asks the device for its declaration (GfxDevice::
// GetVertexDeclaration, through VertexDeclarationCache.h).

#include <stdint.h>
#include <string.h>

#include "Runtime/Mesh/Base/VertexChannels.h"

class GfxBuffer;

// The key of a declaration: compared as its 32 raw bytes (absent channels included).
struct VertexChannelLayout
{
    ChannelInfo channels[kShaderChannelCount];

    int Compare(const VertexChannelLayout& other) const { return memcmp(channels, other.channels, sizeof(channels)); }
    bool operator==(const VertexChannelLayout& other) const { return Compare(other) == 0; }
    bool operator<(const VertexChannelLayout& other) const { return Compare(other) < 0; }
};
static_assert(sizeof(VertexChannelLayout) == 32);

// One vertex stream of a draw. The stride is the stream's own: a program that reads only
// some of its channels still steps over whole vertices.
struct VertexStreamSource
{
    GfxBuffer* buffer;
    uint32_t stride;
};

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
