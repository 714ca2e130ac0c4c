#pragma once
// [SECTION] ParticleGeometryJob: one renderer's particle geometry for one camera, written by
// a worker into the frame's dynamic-buffer chunk.
// ParticleSystem::PrepareGeometryJobs (ParticleRenderPreparation.cpp) fills one record per
// renderer with particles on the main thread (CopyRenderSettings, SetupGeometryJob) plus
// one chunk request (DynamicVBOGeometryJobInstruction, jobValue = the record's index) per
// record, and one request of indices only for the shared quad index list; the device runs
// ParticleGeometryJobFunc once per request. Each record holds one reference to its particle
// buffer, dropped at the end of its job (the last one destroys a buffer whose system is
// gone). Everything lies in one block of job-temporary memory, freed with the batch.
//
// flags word of a record:
//   bits  0-11 tilesX   | 12-23 tilesY | 24-28 uvChannelMask | 29 hasFrameArray
//   bit  30 randomFlip  | 31 the system does not simulate in world space

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/ParticleSystem/Rendering/MeshParticleVertices.h"
#include "Runtime/ParticleSystem/Rendering/ParticleVertexStreams.h"

class Mesh;
class ParticleSystem;
class ParticleSystemModules;
class ParticleSystemParticles;
class ParticleSystemRenderer;

enum ParticleGeometryFlags : uint32_t
{
    kParticleFlagTilesXMask = 0xFFFu,
    kParticleFlagTilesYShift = 12,
    kParticleFlagTilesYMask = 0xFFFu << 12,
    kParticleFlagUVMaskShift = 24,
    kParticleFlagUVMask = 0x1Fu << 24,
    kParticleFlagHasFrameArray = 1u << 29,
    kParticleFlagRandomFlip = 1u << 30,
    kParticleFlagLocalSpace = 1u << 31,
};
static_assert((kParticleFlagTilesXMask & kParticleFlagTilesYMask) == 0 && (kParticleFlagTilesYMask & kParticleFlagUVMask) == 0 &&
                  ((kParticleFlagTilesXMask | kParticleFlagTilesYMask | kParticleFlagUVMask) &
                   (kParticleFlagHasFrameArray | kParticleFlagRandomFlip | kParticleFlagLocalSpace)) == 0,
              "flag fields overlap");

enum
{
    kParticleQuadsPerIndexRun = 16384,  // 65 536 vertices: 16-bit indices reach them all
    kParticleIndicesPerQuad = 6,
    kParticleVerticesPerQuad = 4,
};

// The renderer's settings as a job reads them.
struct ParticleRenderSettings
{
    uint16_t renderMode;
    uint16_t sortMode;
    float minParticleSize;
    float maxParticleSize;
    float cameraVelocityScale;
    float velocityScale;
    float lengthScale;
    float sortingFudge;
    float normalDirection;
    int32_t renderAlignment;
    Vector3f pivot;
    bool useCustomVertexStreams;
    ParticleVertexLayout layout;
    float maxMeshExtent;
    Mesh* meshes[4];
};

// What the camera contributes to a job.
struct ParticleCameraInfo
{
    Matrix4x4f worldToCamera;  // the view matrix of the pass
    Vector3f velocity;         // world space
    bool orthographic;
    float nearClip;
    float viewWidth;  // world width of the pixel rectangle at the near plane
};

// One draw-order entry: the particle and its key.
struct ParticleSortKey
{
    uint32_t index;
    float key;
};
static_assert(sizeof(ParticleSortKey) == 8);

// A job's scratch, one 16-byte aligned block sized for the count rounded up to 4; every
// member null with no particles.
struct ParticleJobArrays
{
    ColorRGBA32* colors;
    float* sizeX;
    float* sizeY;  // sizeX unless the particles have 3D sizes
    float* sizeZ;
    float* frame;  // with a texture sheet of more than one tile
    ParticleSortKey* sortKeys;  // when the renderer sorts, in draw order
    void* block;
};

struct ParticleGeometryJob
{
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    Matrix4x4f particleToWorld;
    Matrix4x4f particleToCamera;
    Matrix4x4f localAlignment;
    Vector3f cameraVelocity;  // world space at set-up, camera space inside the job
    uint32_t flags;           // ParticleGeometryFlags
    float depthPlane[4];      // view depth of a simulation-space point: dot(xyz, p) + w
    float minSizePerDepth, maxSizePerDepth;
    float minSizeConstant, maxSizeConstant;
    float frameCount;
    float invTilesX, invTilesY;
    Vector3f axisA, axisB;
    float normalBend;
    Vector3f baseNormal;
    Vector3f emitterScale;
    ParticleMeshBatches meshBatches;  // mesh particles: planned on the main thread
    ParticleRenderSettings renderSettings;
    ParticleSystemParticles* particles;  // one reference held; null for the index job
    ParticleSystemModules* modules;  // left to the job with the buffer when the system goes
};

// a x b of two matrices, all 16 entries.
Matrix4x4f ParticleMatrixProduct(const Matrix4x4f& a, const Matrix4x4f& b);

void CopyRenderSettings(ParticleGeometryJob& job, const ParticleSystemRenderer& renderer);
// Main thread: matrices, size limits and flags of the system and camera; the caller sets
// flags bit 31.
void SetupGeometryJob(const ParticleSystemRenderer& renderer, ParticleSystem& system, const ParticleCameraInfo& camera,
                      ParticleGeometryJob& job);
// Inside the job, before writing: camera-space velocity, sorting, render colours and sizes,
// sheet constants, quad axes, UV flag bits and normal terms.
void ComputeParticleJobConstants(ParticleGeometryJob& job, ParticleJobArrays& arrays);
// Draw order of the particles for the job's sort mode (count entries, padded to a multiple
// of 4 with the last one).
void SortParticlesForRendering(const ParticleGeometryJob& job, const ParticleSystemParticles& particles,
                               ParticleSortKey* keys);

bool AllocateJobArrays(size_t count, bool needFrame, bool need3DSize, bool needSortKeys, ParticleJobArrays& arrays);
void FreeJobArrays(ParticleJobArrays& arrays);

// The shared quad index list: indexCount / 6 quads of (4q, 4q+1, 4q+2, 4q, 4q+2, 4q+3).
void WriteParticleQuadIndices(uint16_t* indices, uint32_t indexCount);

// The record of request k and its block.
struct ParticleGeometryJobBlock
{
    uint32_t count;
    uint32_t padding[3];
    struct DynamicVBOGeometryJobInstruction* Requests();
    ParticleGeometryJob* Jobs();
};
// One block for count requests and records (job-temporary memory); null when it cannot be had.
ParticleGeometryJobBlock* AllocateGeometryJobBlock(uint32_t count);
// The device's job function (its argument is a request of the block).
void ParticleGeometryJobFunc(void* request);
// The batch's block-release callback (its argument is the first request).
void FreeGeometryJobBlock(void* firstRequest);
// Drops the record's buffer and mesh references (destroying a buffer whose system is gone).
void ReleaseGeometryJob(ParticleGeometryJob& job);
