/*
 * Turns a particle renderer's stream settings into a finished vertex layout, rebuilding only when
 * the stored one is stale. UpdateVertexFormat picks a request list, walks it into the effective
 * list while summing bytes and tail floats, spreads the tail over texture coordinates, then has
 * the channels declared and the format looked up. The width table steers the walk: 0 sends a
 * stream to its own channel, another value sends it to the tail. A reset layout has stride 0,
 * which is what marks it as unbuilt.
 */
#include "Runtime/ParticleSystem/Rendering/ParticleVertexStreams.h"

#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/XXHash.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

namespace
{
    // Floats of each tail stream by id; 0 marks a fixed stream.
    const uint8_t kParticleTailStreamWidths[] = {
        0, 0, 0, 0,  // Position, Normal, Tangent, Color
        2, 2, 2, 2,  // TexCoord0-3
        1, 1,        // FrameBlend, FramePosition
        3, 1,        // Center, CornerIndex
        1, 2, 3,     // SizeX, SizeXY, SizeXYZ
        1, 3, 1, 3,  // Rotation, Rotation3D, RotationSpeed, RotationSpeed3D
        3, 1,        // Velocity, Speed
        1, 1,        // AgeFraction, InverseStartLifetime
        1, 2, 3, 4,  // FixedRandomX-XYZW
        1, 2, 3, 4,  // AgeRandomX-XYZW
        1, 2, 3, 4,  // CustomData1X-XYZW
        1, 2, 3, 4,  // CustomData2X-XYZW
    };
    // Catches a missing or extra width only; two swapped entries would still compile, so the order
    // must follow the ids.
    static_assert(sizeof(kParticleTailStreamWidths) == kParticleStreamListEnd, "one width per stream id");

    const uint8_t kParticleDefaultStreamList[] = {kParticleStreamPosition, kParticleStreamNormal, kParticleStreamColor,
                                                  kParticleStreamTexCoord0, kParticleStreamListEnd};

    // The bound on n keeps a list without an end marker from being read past its last entry.
    int ParticleStreamListLength(const uint8_t* list)
    {
        int n = 0;
        while (n < ParticleSystemRenderer::kMaxVertexStreams && list[n] != kParticleStreamListEnd)
            ++n;
        return n;
    }

    // Compares up to the marker, so leftover bytes behind it never count as a change.
    bool SameParticleStreamList(const uint8_t* a, const uint8_t* b)
    {
        const int n = ParticleStreamListLength(a);
        return n == ParticleStreamListLength(b) && memcmp(a, b, (size_t)n) == 0;
    }

    void ReportUnexpectedParticleStream(int stream)
    {
        char message[64];
        snprintf(message, sizeof(message), "Unexpected Particle System vertex stream (%d)", stream);
        ErrorString(message);
    }

    // The list the layout is built from, before the fix-ups of the walk.
    void ChooseParticleStreamList(const ParticleSystemRenderer& renderer, uint8_t out[kParticleStreamListBytes])
    {
        // The renderer's own list is the answer for custom streams and also for mesh mode without
        // a cached mesh; the cases below overwrite it.
        memcpy(out, renderer.m_VertexStreams, kParticleStreamListBytes);
        out[ParticleSystemRenderer::kMaxVertexStreams] = kParticleStreamListEnd;
        if (renderer.m_UseCustomVertexStreams)
            return;
        if (renderer.m_RenderMode != kParticleRenderMesh)
        {
            // Only the first five bytes are replaced. Older entries may remain behind the marker,
            // and the walk stops before them.
            memcpy(out, kParticleDefaultStreamList, sizeof(kParticleDefaultStreamList));
            return;
        }
        const Mesh* mesh = renderer.GetCachedMesh(0);
        if (mesh == nullptr)
            return;
        // Normal and tangent follow the mesh, colour is always present. UV sets are not listed
        // here; UpdateVertexFormat adds them after the walk.
        const uint32_t channels = mesh->GetChannelMask();
        int n = 0;
        out[n++] = kParticleStreamPosition;
        if ((channels & (1u << kShaderChannelNormal)) != 0)
            out[n++] = kParticleStreamNormal;
        out[n++] = kParticleStreamColor;
        if ((channels & (1u << kShaderChannelTangent)) != 0)
            out[n++] = kParticleStreamTangent;
        out[n] = kParticleStreamListEnd;
    }
}

int GetParticleTailStreamWidth(uint8_t stream)
{
    return stream < kParticleStreamListEnd ? kParticleTailStreamWidths[stream] : 0;
}

// Width 0 alone is ambiguous, because unknown ids report it too; the range check tells the two
// apart.
bool IsParticleFixedStream(uint8_t stream)
{
    return stream < kParticleStreamListEnd && kParticleTailStreamWidths[stream] == 0;
}

void ResetParticleVertexLayout(ParticleVertexLayout& layout, bool useCustomVertexStreams)
{
    memset(&layout, 0, sizeof(layout));
    layout.streams[0] = kParticleStreamListEnd;
    layout.builtFrom[0] = kParticleStreamListEnd;
    // The opposite flag makes the custom-flag comparison fail as well, next to the zero stride.
    layout.builtForCustom = !useCustomVertexStreams;
}

bool IsParticleVertexLayoutStale(const ParticleVertexLayout& layout, const ParticleSystemRenderer& renderer)
{
    // Never built (a built layout holds at least a position): the custom flag alone cannot
    // tell, when streams were switched on with an empty list.
    if (layout.stride == 0)
        return true;
    if (layout.builtForCustom != renderer.m_UseCustomVertexStreams)
        return true;
    if (renderer.m_UseCustomVertexStreams)
        return !SameParticleStreamList(layout.builtFrom, renderer.m_VertexStreams);
    // Without custom streams an edited list is ignored outside mesh mode, since the default list
    // is used there.
    return renderer.m_RenderMode == kParticleRenderMesh;
}

void UpdateVertexFormat(ParticleSystemRenderer& renderer)
{
    ParticleVertexLayout& layout = renderer.GetWritableVertexLayout();
    if (!IsParticleVertexLayoutStale(layout, renderer))
        return;

    uint8_t requested[kParticleStreamListBytes];
    ChooseParticleStreamList(renderer, requested);
    // Keeps the renderer's raw list, not the chosen or cleaned one, so the staleness test compares
    // like with like; a dropped entry would otherwise force a rebuild every time.
    memcpy(layout.builtFrom, renderer.m_VertexStreams, kParticleStreamListBytes);
    layout.builtFrom[ParticleSystemRenderer::kMaxVertexStreams] = kParticleStreamListEnd;
    layout.builtForCustom = renderer.m_UseCustomVertexStreams;

    // Every vertex starts with the position the writers write; each fixed stream once.
    uint8_t* list = layout.streams;
    int count = 0;
    // Position is seeded here and its mask bit set, so a position in the request is skipped as a
    // duplicate wherever it stands.
    list[count++] = kParticleStreamPosition;
    uint32_t mask = 1u << kShaderChannelVertex;
    VertexChannelFormatAndDimension formats[kShaderChannelCount] = {};
    formats[kShaderChannelVertex] = {kChannelFormatFloat, 3};
    int fixedStride = 12;
    int tailFloats = 0;
    int texCoordStreams = 0;
    const int requestedCount = ParticleStreamListLength(requested);
    for (int i = 0; i < requestedCount; ++i)
    {
        const uint8_t stream = requested[i];
        if (stream >= kParticleStreamListEnd)
        {
            ReportUnexpectedParticleStream(stream);
            continue;
        }
        const int width = kParticleTailStreamWidths[stream];
        if (width == 0)
        {
            static const struct { int channel; VertexChannelFormatAndDimension format; int bytes; } kFixed[] = {
                {kShaderChannelVertex, {kChannelFormatFloat, 3}, 12},   // Position
                {kShaderChannelNormal, {kChannelFormatFloat, 3}, 12},   // Normal
                {kShaderChannelTangent, {kChannelFormatFloat, 4}, 16},  // Tangent
                {kShaderChannelColor, {kChannelFormatColor, 4}, 4},     // Color
            };
            // Indexed directly by stream id, so the rows must keep the order of ids 0 to 3.
            const auto& fixed = kFixed[stream];
            if ((mask & (1u << fixed.channel)) != 0)
                continue;
            mask |= 1u << fixed.channel;
            formats[fixed.channel] = fixed.format;
            fixedStride += fixed.bytes;
            list[count++] = stream;
            continue;
        }
        // Skips just this stream: with 15 floats taken, a two-float stream is dropped but a later
        // one-float stream still fits.
        if (tailFloats + width > kParticleTailFloatCapacity)
        {
            ReportUnexpectedParticleStream(stream);
            continue;
        }
        tailFloats += width;
        if (stream >= kParticleStreamTexCoord0 && stream <= kParticleStreamTexCoord3)
            ++texCoordStreams;
        // At most 4 fixed and 16 one-float streams get in, 20 entries of 40, so there is always
        // room for the marker. Repeated tail streams are kept and take space again.
        list[count++] = stream;
    }
    // The key hashes all 40 bytes: nothing of an earlier list may stay behind the marker.
    memset(list + count, kParticleStreamListEnd, (size_t)(kParticleStreamListBytes - count));

    // The tail fills texture coordinates 0-3, four floats each, the last one 1-4.
    for (int channel = 0, left = tailFloats; left > 0; ++channel, left -= 4)
    {
        const int c = kShaderChannelTexCoord0 + channel;
        mask |= 1u << c;
        formats[c] = {kChannelFormatFloat, (uint8_t)(left < 4 ? left : 4)};
    }
    int stride = fixedStride + 4 * tailFloats;

    const Mesh* mesh = renderer.GetCachedMesh(0);
    // Here the chosen list held fixed streams only, so the tail is empty and these channels are
    // free for the mesh's UVs.
    if (!renderer.m_UseCustomVertexStreams && renderer.m_RenderMode == kParticleRenderMesh && mesh != nullptr)
    {
        const uint32_t meshChannels = mesh->GetChannelMask();
        int highest = -1;
        for (int k = 0; k < 4; ++k)
            if ((meshChannels & (1u << (kShaderChannelTexCoord0 + k))) != 0)
                highest = k;
        // Counts up to the highest set, so gaps are filled: a mesh with sets 0 and 2 gets three
        // channels.
        if (texCoordStreams < highest + 1)
            texCoordStreams = highest + 1;
        for (int k = 0; k < texCoordStreams; ++k)
        {
            mask |= 1u << (kShaderChannelTexCoord0 + k);
            // The second set carries the sheet's blend pair beside its coordinates.
            formats[kShaderChannelTexCoord0 + k] = {kChannelFormatFloat, (uint8_t)(k == 1 ? 4 : 2)};
        }
        // Two floats per set, plus two more for the second: three sets take 24 + 8 = 32 bytes.
        stride += 8 * texCoordStreams + (texCoordStreams > 1 ? 8 : 0);
    }

    // Mesh UV bytes are part of the stride but not of this value.
    layout.tailStride = (uint16_t)(4 * tailFloats);
    layout.texCoordStreamCount = (uint16_t)texCoordStreams;
    layout.channelMask = mask;
    memset(layout.channels, 0, sizeof(layout.channels));
    const uint32_t declared = BuildVertexChannels(mask, formats, layout.channels);
    // The stride summed here and the one from the channel declaration are computed separately; the
    // format is fetched only if they agree. The default list gives 12 + 12 + 4 + 8 = 36.
    FAIL_IF_RET(declared != (uint32_t)stride, , "particle vertex stride and declaration disagree");
    layout.stride = (uint16_t)stride;
    layout.format = GetVertexFormatManager().GetVertexFormat(layout.channels);
    layout.batchKey = renderer.m_UseCustomVertexStreams
                          ? ComputeXXHash32(layout.streams, kParticleStreamListBytes)
                          : 0u;
}
