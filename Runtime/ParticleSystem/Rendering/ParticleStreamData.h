#pragma once
// [SECTION] Per-particle vertex stream data: the tail record of each particle's vertices.
// With custom vertex streams every vertex carries, after position, normal and colour, a
// tail laid out in the order of the effective stream list (ParticleVertexStreams.h). The
// pre-pass writes into one scratch record per particle every value shared by all its
// vertices and answers where the producer's own values go (texture coordinates, corner
// index: per vertex; centre, velocity, speed: per particle). Slots it does not fill start
// as zeros (TexCoord2 and TexCoord3 of quads stay zero).
// Random streams: R(S) = Random01FromSeed(S); FixedRandom k draws R(seed + 1068538453 + k),
// AgeRandom k R(seed + 1068538453 + trunc(agePercent * 100000) + k).
// Job threads; no allocation.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/ParticleSystem/ParticleRandomConstants.h"

class ParticleSystemParticles;
struct ParticleGeometryJob;
struct ParticleJobArrays;

// Byte offset of each stream's slot in a record; -1 when not listed. Fixed streams
// (position, normal, tangent, colour) get 0 when listed.
struct ParticleStreamSlots
{
    int16_t offset[39];
    bool Has(int stream) const { return offset[stream] >= 0; }
};

// Fills count records of stride bytes from tail (16-byte aligned, zeroed here first) from
// the effective list (ended by 39); rotation3D picks the 3D rotation values.
void WriteParticleVertexStreams(const uint8_t* streams, uint8_t* tail, size_t stride, bool rotation3D,
                                const ParticleGeometryJob& job, const ParticleSystemParticles& particles,
                                const ParticleJobArrays& arrays, size_t count, ParticleStreamSlots& slots);
