#pragma once
// [SECTION] Particle quads: four vertices per particle for the billboard render modes
// (view, world, local and facing alignment, 2D or 3D rotation), stretched, horizontal and
// vertical billboards, written in draw order into the job's vertex range.
// Corners: 0 left top (0, 1), 1 right top (1, 1), 2 right bottom (1, 0), 3 left bottom
// (0, 0); each quad is drawn as the triangles (0, 1, 2) and (0, 2, 3). The size clamp keeps
// the aspect; a negative minimum collapses the particle and a negative maximum is no limit.
// The variant is chosen once per call, so the per-particle loop tests no mode.
// Aligned billboards with a 2D rotation, no texture sheet or flip and the default 36-byte
// vertex (position, normal, colour, TexCoord0) are written four particles at a time with
// SSE; their sines and cosines come from a polynomial a few ulp from the library's.
// Vertices: the renderer's layout (ParticleVertexStreams.h), stride bytes each; the count
// written is 4 x the particle count rounded up to 4. Job threads.

#include <stddef.h>

class ParticleSystemParticles;
class UVModule;
struct ParticleGeometryJob;
struct ParticleJobArrays;

void GenerateParticleSystemQuads(void* vertices, const ParticleGeometryJob& job, const UVModule& uv,
                                 const ParticleSystemParticles& particles, const ParticleJobArrays& arrays);
