#pragma once
// [SECTION] Particle trails: a camera-facing ribbon per particle through its current position
// and its history points (newest first), all ribbons of a frame in one triangle strip of
// 24-byte vertices (position, colour, one texture coordinate) joined by repeating each
// ribbon's first and last vertex. A ribbon of F history points takes 2 (F + 2) vertices;
// particles without history take none. Width: 0.5 x the cube root of the emitter scale's
// volume x the size factor x widthOverTrail; colour: base x colorOverTrail as 8-bit
// products (a (b + 1)) >> 8. Texture modes: 0 stretch (u = m = D/L), 1 tile by distance
// (u = D), 2 per point (u = m = k/F), 3 tiled per point (u = k); a ribbon of length 0 has
// m = u = 0. ParticleSystem::PrepareGeometryJobs schedules the records (one per renderer
// with trails) after the particle batch. Job threads.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

class ParticleSystemModules;
class ParticleSystemParticles;
struct LineVertex;

struct ParticleTrailJob
{
    ParticleSystemParticles* particles;  // one reference held
    ParticleSystemModules* modules;
    Matrix4x4f pointsToCamera;
    Matrix4x4f cameraToWorld;
    Matrix4x4f emitterToWorld;
    Vector3f emitterScale;
    uint8_t sizeAffectsWidth;
    uint8_t inheritParticleColor;
    uint8_t meshMode;
    uint8_t worldSpaceTrail;
};

// The vertices the particles' ribbons take.
uint32_t CountParticleTrailVertices(const ParticleSystemParticles& particles);
// Writes every ribbon of the job into out (CountParticleTrailVertices of them).
void BuildParticleTrails(const ParticleTrailJob& job, LineVertex* out);

struct ParticleTrailJobBlock
{
    uint32_t count;
    uint32_t padding[3];
    struct DynamicVBOGeometryJobInstruction* Requests();
    ParticleTrailJob* Jobs();
};
ParticleTrailJobBlock* AllocateTrailJobBlock(uint32_t count);
void ParticleTrailJobFunc(void* request);
// The trail batch's block-release callback (its argument is the first request).
void FreeTrailJobBlock(void* firstRequest);
