#pragma once
// [SECTION] Particle vertex streams: a particle renderer's settings turned into the list of
// streams its vertices carry, their channel layout, stride, shared vertex format and the
// batch key that lets render nodes of one layout draw together.
// Fixed streams (position, normal, colour, tangent) take their own channels wherever they
// stand in the list; every other stream is packed, in list order, into the "tail": texture
// coordinates 0-3, four floats a channel, the last one 1-4. A vertex is laid out in channel
// order: position, normal, colour, tail, tangent.
// The effective list always starts its vertex with a position (the writers write one into
// every vertex), holds each fixed stream once, and leaves out ids of 40 or more and tail
// streams that no longer fit the 16 tail floats (both reported with "Unexpected Particle
// System vertex stream (%d)", once per rebuild), so the stride always equals the declaration.
// Main thread, before the frame's geometry jobs start; the jobs read copies.

#include <stdint.h>

#include "Runtime/Mesh/Base/VertexChannels.h"

class ParticleSystemRenderer;
class VertexFormat;

enum
{
    kParticleStreamListBytes = 40,      // the list with its end marker
    kParticleTailFloatCapacity = 16,    // four texture-coordinate channels of four floats
};

// What a renderer's vertices are, rebuilt when its settings change.
struct ParticleVertexLayout
{
    uint8_t streams[kParticleStreamListBytes];    // effective list, ended by kParticleStreamListEnd
    uint8_t builtFrom[kParticleStreamListBytes];  // the renderer's list it was built from
    bool builtForCustom;                          // m_UseCustomVertexStreams at that time
    uint16_t stride;                              // bytes per vertex
    uint16_t tailStride;                          // bytes of the tail streams
    uint16_t texCoordStreamCount;                 // TexCoord0-3 entries; mesh mode: UV channels
    uint32_t channelMask;
    ChannelInfo channels[kShaderChannelCount];
    const VertexFormat* format;                   // owned by the format manager
    uint32_t batchKey;                            // XXH32 of streams (engine seed); 0 without custom streams
};

// Floats a tail stream holds; 0 for the fixed streams, the end marker and unknown ids.
int GetParticleTailStreamWidth(uint8_t stream);
bool IsParticleFixedStream(uint8_t stream);

// Empty effective list; the first update rebuilds.
void ResetParticleVertexLayout(ParticleVertexLayout& layout, bool useCustomVertexStreams);
// The next UpdateVertexFormat rebuilds: the custom flag or the list changed, or mesh mode
// without custom streams (which follows its first mesh's channels every time).
bool IsParticleVertexLayoutStale(const ParticleVertexLayout& layout, const ParticleSystemRenderer& renderer);
// Brings the renderer's layout up to date with its settings and first cached mesh.
void UpdateVertexFormat(ParticleSystemRenderer& renderer);
