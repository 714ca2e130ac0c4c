/*
 * Builds the vertices and 16-bit indices of a batch out of separate meshes. BuildLayout decides
 * where each channel goes, and both MakeBatchVertexLayout and TransformBatchVertices rely on it,
 * so the layout handed out and the bytes written agree for the same source and mask.
 * TransformBatchVertices uses the core's strided routine when the source is arranged for it and
 * otherwise a loop channel by channel. The index routines keep no state either: the caller
 * supplies the buffers and the running vertex count.
 */
#include "Runtime/GfxDevice/BatchVertices.h"

#include <string.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/VectorRoutines.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace
{
    uint32_t ChannelBytes(const ChannelInfo& channel)
    {
        return GetChannelFormatSize(channel.format) * channel.dimension;
    }

    // Shifting binds tighter than &, so this tests bit number channel of mask. A channel that is
    // asked for but that the source lacks has dimension 0 and counts as absent.
    bool Present(const ChannelInfo* channels, uint32_t mask, int channel)
    {
        return (mask >> channel & 1) != 0 && channels[channel].dimension != 0;
    }

    // Where each channel sits in the batch vertex.
    struct BatchLayout
    {
        VertexChannelLayout layout;
        uint32_t stride;
        uint32_t extraOffset;  // first byte of colour and texture coordinates
        uint32_t extraBytes;   // padded to 4
    };

    BatchLayout BuildLayout(const ChannelInfo* source, uint32_t channels)
    {
        // Channels that are never placed keep dimension 0 from this, which is how the layout marks
        // them absent.
        BatchLayout out = {};
        uint32_t offset = 0;
        auto place = [&](int channel, uint8_t format, uint8_t dimension) {
            out.layout.channels[channel] = ChannelInfo{0, (uint8_t)offset, format, dimension};
            offset += GetChannelFormatSize(format) * dimension;
        };
        if (Present(source, channels, kShaderChannelVertex))
            place(kShaderChannelVertex, kChannelFormatFloat, 3);
        if (Present(source, channels, kShaderChannelNormal))
            place(kShaderChannelNormal, kChannelFormatFloat, 3);
        out.extraOffset = offset;
        // Relies on colour and the texture coordinates having consecutive channel numbers.
        for (int channel = kShaderChannelColor; channel <= kShaderChannelTexCoord3; ++channel)
            if (Present(source, channels, channel))
                place(channel, source[channel].format, source[channel].dimension);
        // The tangent is written through a float pointer, so it has to start on a multiple of 4.
        // Position plus 6 bytes of extras: the extras start at 12, 18 rounds up to 20, extraBytes
        // is 8, and a tangent at 20 makes the stride 36.
        offset = (offset + 3) & ~3u;
        out.extraBytes = offset - out.extraOffset;
        if (Present(source, channels, kShaderChannelTangent))
            place(kShaderChannelTangent, kChannelFormatFloat, 4);
        out.stride = offset;
        return out;
    }

    // The cast widens the product before it is added, so a large vertex number times the stride is
    // not cut to 32 bits where size_t is wider.
    const uint8_t* ChannelSource(const BatchVertexSource& source, int channel, uint32_t vertex)
    {
        const ChannelInfo& info = source.channels[channel];
        return source.streams[info.stream] + (size_t)vertex * source.strides[info.stream] + info.offset;
    }

    void TransformPoint(const Matrix4x4f& m, const float* p, float* out)
    {
        for (int r = 0; r < 3; ++r)
            out[r] = m.Get(r, 0) * p[0] + m.Get(r, 1) * p[1] + m.Get(r, 2) * p[2] + m.Get(r, 3);
    }

    // Leaves out the matrix's fourth column, so translation has no effect. The result is not
    // normalised: a matrix that scales by 2 doubles the length.
    void TransformDirection(const Matrix4x4f& m, const float* d, float* out)
    {
        for (int r = 0; r < 3; ++r)
            out[r] = m.Get(r, 0) * d[0] + m.Get(r, 1) * d[1] + m.Get(r, 2) * d[2];
    }
}

VertexChannelLayout MakeBatchVertexLayout(const ChannelInfo source[kShaderChannelCount], uint32_t channels,
                                          uint32_t* outStride)
{
    const BatchLayout layout = BuildLayout(source, channels);
    if (outStride != nullptr)
        *outStride = layout.stride;
    return layout.layout;
}

// Looks at what the source holds, not at a channel mask, so a non-float tangent rejects the mesh
// even when the batch doesn't ask for tangents.
bool IsVertexLayoutBatchable(const ChannelInfo channels[kShaderChannelCount], const uint32_t strides[kMaxVertexStreams])
{
    const int floatChannels[3] = {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTangent};
    for (int channel : floatChannels)
        if (channels[channel].dimension != 0 && channels[channel].format != kChannelFormatFloat)
            return false;
    uint32_t total = 0;
    // Strides of streams without channels count too, so they must be set, normally to 0. Strides
    // 24 and 12 pass with 36; 24 and 6 fail with 30.
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
        total += strides[stream];
    return total % 4 == 0;
}

uint32_t TransformBatchVertices(void* destination, const Matrix4x4f& matrix, const BatchVertexSource& source,
                                uint32_t firstVertex, uint32_t vertexCount, uint32_t channels, int)
{
    const ChannelInfo* in = source.channels;
    if (vertexCount == 0 || !Present(in, channels, kShaderChannelVertex) ||
        !IsVertexLayoutBatchable(in, source.strides))
        return 0;
    const BatchLayout layout = BuildLayout(in, channels);
    const bool hasNormal = Present(in, channels, kShaderChannelNormal);
    const bool hasTangent = Present(in, channels, kShaderChannelTangent);

    // The core's strided transform takes the normal 12 bytes behind the position, the
    // colour and texture coordinates as one run of at most 20 bytes, and one stride.
    const ChannelInfo& position = in[kShaderChannelVertex];
    const uint32_t stride = source.strides[position.stream];
    bool fast = !hasNormal || (in[kShaderChannelNormal].stream == position.stream &&
                               in[kShaderChannelNormal].offset == position.offset + 12);
    if (hasTangent)
        fast = fast && source.strides[in[kShaderChannelTangent].stream] == stride;
    int extraStream = -1;
    uint32_t extraStart = 0, expected = 0;
    // Walks the extras in channel order and demands that each starts where the one before ended.
    // Colour of 4 bytes at offset 24 and a coordinate pair of 8 at 28 pass, with expected going
    // 24, 28, 36. A gap, another order or another stream ends the loop with fast false.
    for (int channel = kShaderChannelColor; fast && channel <= kShaderChannelTexCoord3; ++channel)
    {
        if (!Present(in, channels, channel))
            continue;
        if (extraStream < 0)
        {
            extraStream = in[channel].stream;
            extraStart = expected = in[channel].offset;
        }
        fast = in[channel].stream == extraStream && in[channel].offset == expected &&
               source.strides[extraStream] == stride;
        expected += ChannelBytes(in[channel]);
    }
    const uint32_t extraBytes = expected - extraStart;
    // layout.extraBytes is padded, so equality also rules out a run such as 6 bytes, which the
    // batch stores as 8; the loop below handles that one.
    fast = fast && extraBytes == layout.extraBytes && extraBytes <= kVecTransformMaxExtraBytes;

    if (fast)
    {
        const int group = hasTangent ? 2 : hasNormal ? 1 : 0;
        const uint8_t* begin = ChannelSource(source, kShaderChannelVertex, firstVertex);
        // Without extras the run is 0 bytes long, and the vertex start merely serves as a valid
        // pointer.
        const uint8_t* extra = extraStream >= 0 ? source.streams[extraStream] + (size_t)firstVertex * stride + extraStart
                                                : begin;
        const uint8_t* tangent = hasTangent ? ChannelSource(source, kShaderChannelTangent, firstVertex) : nullptr;
        // Group 2 writes the tangent behind the extra bytes; groups 0 and 1 need no tangent.
        VecTransformVertices[VecTransformVerticesIndex(group, (int)extraBytes)](
            begin, begin + (size_t)vertexCount * stride, extra, matrix, destination, (int)stride, tangent);
        return vertexCount;
    }

    uint8_t* out = (uint8_t*)destination;
    for (uint32_t v = 0; v < vertexCount; ++v, out += layout.stride)
    {
        const uint32_t vertex = firstVertex + v;
        float p[3];
        // Copied to locals because nothing here guarantees that source channels are aligned for
        // float access.
        memcpy(p, ChannelSource(source, kShaderChannelVertex, vertex), sizeof(p));
        TransformPoint(matrix, p, (float*)(out + layout.layout.channels[kShaderChannelVertex].offset));
        if (hasNormal)
        {
            float n[3];
            memcpy(n, ChannelSource(source, kShaderChannelNormal, vertex), sizeof(n));
            TransformDirection(matrix, n, (float*)(out + layout.layout.channels[kShaderChannelNormal].offset));
        }
        // The channel copies below fill everything but the padding, which would otherwise keep
        // whatever the destination held.
        memset(out + layout.extraOffset, 0, layout.extraBytes);
        for (int channel = kShaderChannelColor; channel <= kShaderChannelTexCoord3; ++channel)
            if (Present(in, channels, channel))
                memcpy(out + layout.layout.channels[channel].offset, ChannelSource(source, channel, vertex),
                       ChannelBytes(in[channel]));
        if (hasTangent)
        {
            float t[4];
            memcpy(t, ChannelSource(source, kShaderChannelTangent, vertex), sizeof(t));
            float* target = (float*)(out + layout.layout.channels[kShaderChannelTangent].offset);
            TransformDirection(matrix, t, target);
            // The fourth component is no part of the direction and passes through unchanged.
            target[3] = t[3];
        }
    }
    return vertexCount;
}

uint32_t CopyBatchIndices(uint16_t* destination, const uint16_t* source, uint32_t count, uint32_t firstVertex,
                          uint32_t verticesBefore, bool joinStrip)
{
    // destination[-1] is read only when a join will use it, so the first mesh may start at the
    // very beginning of a buffer. The condition must match the one in CopyBatchIndicesAfter.
    const bool joins = joinStrip && verticesBefore > 0 && count > 0;
    return CopyBatchIndicesAfter(destination, source, count, firstVertex, verticesBefore, joinStrip,
                                 joins ? destination[-1] : (uint16_t)0);
}

uint32_t CopyBatchIndicesAfter(uint16_t* destination, const uint16_t* source, uint32_t count, uint32_t firstVertex,
                               uint32_t verticesBefore, bool joinStrip, uint16_t previous)
{
    // May wrap below zero, which the unsigned addition undoes: with firstVertex 100 and
    // verticesBefore 10, index 105 becomes 15. Rebased indices must fit in 16 bits, since the cast
    // drops the rest.
    const uint32_t delta = verticesBefore - firstVertex;
    uint16_t* out = destination;
    // Behind index 3, strip 0, 1, 2 with delta 4 becomes 3, 4, 4, 5, 6, 6. Two joining indices and
    // an even length let the next strip start at an even position again.
    if (joinStrip && verticesBefore > 0 && count > 0)
    {
        *out++ = previous;
        *out++ = (uint16_t)(source[0] + delta);
    }
    for (uint32_t i = 0; i < count; ++i)
        *out++ = (uint16_t)(source[i] + delta);
    if (joinStrip && (count & 1) != 0)
    {
        const uint16_t last = out[-1];
        *out++ = last;
    }
    return (uint32_t)(out - destination);
}

// Sizes the space before the copy. A strip of 5 takes 6 as the first and 8 later; 10 quad indices
// give 12, as the incomplete quad is dropped.
uint32_t GetBatchIndexCount(int topology, uint32_t count, bool first)
{
    if (topology == kGfxTopologyQuads)
        return count / 4 * 6;
    if (topology == kGfxTopologyStrip)
        return count + (count & 1) + (first ? 0 : 2);
    return count;
}

// Indices are not rebased here: 4, 5, 6, 7 becomes 4, 5, 6, 4, 6, 7. The buffers must not overlap,
// since six written for every four read would overrun quads still to come.
uint32_t ConvertBatchQuads(uint16_t* destination, const uint16_t* source, uint32_t count)
{
    const uint32_t quads = count / 4;
    for (uint32_t q = 0; q < quads; ++q)
    {
        const uint16_t* in = source + q * 4;
        uint16_t* out = destination + q * 6;
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = in[0];
        out[4] = in[2];
        out[5] = in[3];
    }
    return quads * 6;
}
