#pragma once
// [SECTION] Mesh particles: every particle drawn as a copy of one of up to four meshes,
// moved by its position, rotation and size, into the job's range with 16-bit indices.
// Copies are cut into at most eight batches: a batch ends before the copy that would bring
// it to 65 535 vertices or more (a single copy may fill a batch alone); what does not fit
// is dropped with a warning. PlanMeshBatches lays the batches out on the main thread; the
// writer follows that plan exactly, so no batch outgrows its range or wraps its indices:
// with sorting and several meshes the plan counts every particle as the largest mesh, and
// the writer fills what a batch leaves over with zero vertices and degenerate triangles.
// A particle's mesh among m: the first c with its random value in [c/m, (c+1)/m].
//
// The vertex writers (WriteMeshParticleVertices, and ...Animated with the texture sheet)
// write one vertex per mesh vertex through a cursor, in the layout's order:
//   position 3 floats | normal 3 floats | colour 4 bytes |
//   built-in: texture set k 2 floats each, set 1 4 (u, v, blend, frame) | custom: the
//   particle's whole stream record | tangent 4 floats
// position = M x mesh position + T (T holds the rotated pivot); normal and tangent xyz go
// through the rotation only (tangent w copied); colour per channel (p x (m + 1)) >> 8.
// An absent mesh channel is a constant source of stride 0: position, normal and tangent
// zeros, colour white, texture set k the set below it (set 0 zeros). With custom streams
// every listed TexCoord0..3 slot of the record gets mesh set k, the VertexIndex slot the
// vertex number, and once per particle Velocity (the rotation times velocity + animated
// velocity), Speed (its length) and Center (the particle's position).
// Sheet remap of set k (animated, bit k of the mask): F = f x frames, tile trunc(F) for set
// 0 and trunc(F) + 1 above, column = tile mod tilesX, row = tile div tilesX from the top:
// u' = (u + column) / tilesX, v' = (1 - 1 / tilesY) - row / tilesY + v / tilesY.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"

class Mesh;
class ParticleSystemParticles;
class SharedMeshData;
class VertexData;
struct ParticleGeometryJob;
struct ParticleJobArrays;
struct ParticleStreamSlots;

enum
{
    kMaxParticleMeshBatches = 8,
    kParticleMeshBatchVertexLimit = 65535,
};

struct ParticleMeshSource
{
    uint32_t indexCount;
    const uint16_t* indices;
    SharedMeshData* meshData;  // one reference held for the job
};

struct ParticleMeshBatches
{
    uint16_t meshCount;
    uint16_t batchCount;
    uint32_t maxVertexCount;
    uint32_t batchEndParticle[kMaxParticleMeshBatches];  // in draw order
    uint32_t batchEndVertex[kMaxParticleMeshBatches];
    uint32_t batchEndIndex[kMaxParticleMeshBatches];
    ParticleMeshSource meshes[4];
};

// The particle's fixed random value in [0, 1) (2^-23 steps).
float ParticleMeshRandom(uint32_t seed);
// Which of meshCount meshes the random value picks.
int ChooseParticleMesh(float value, int meshCount);

// Main thread: the batch table for the job's renderer settings (references taken on the
// meshes' shared data; ReleaseMeshBatches gives them back). sorted: the writer walks the
// particles in another order than the buffer's.
void PlanMeshBatches(Mesh* const meshes[4], const uint16_t* const convertedIndices[4],
                     const uint32_t convertedCounts[4], bool sorted, const ParticleSystemParticles& particles,
                     ParticleMeshBatches& batches);
void ReleaseMeshBatches(ParticleMeshBatches& batches);

// [SECTION] Draw order
// Entries by their keys' bit patterns read as unsigned words, largest first (not stable).
struct ParticleSortKey;
bool ParticleSortKeyBefore(const ParticleSortKey& a, const ParticleSortKey& b);
// Sorts [first, end) by ParticleSortKeyBefore: ranges above 31 entries by quicksort (pivot
// the median of three, or of three medians of three past 64 entries) while the depth budget
// lasts (each level leaves budget / 2 + budget / 4), then by heap sort; 31 or fewer by
// insertion. Callers pass the entry count as the budget.
void IntroSort(ParticleSortKey* first, ParticleSortKey* end, size_t depthBudget);

// [SECTION] Vertex writers
struct MeshParticleChannels
{
    const uint8_t* position;
    const uint8_t* normal;
    const uint8_t* tangent;
    const uint8_t* color;
    const uint8_t* texCoord[4];
    uint32_t positionStride, normalStride, tangentStride, colorStride;
    uint32_t texCoordStride[4];
    uint32_t vertexCount;
};
// Float channels of too few components (or another format) count as absent.
void OpenMeshParticleChannels(const VertexData& data, MeshParticleChannels& channels);

// The layout and sheet facts of one job.
struct MeshParticleWriteSettings
{
    bool normal, color, tangent;  // in the layout
    bool customStreams;
    uint8_t texCoordSets;  // built-in layout: sets written (at most 4)
    uint32_t recordSize;   // custom layout: bytes of a particle's stream record (a multiple of 4)
    const ParticleStreamSlots* slots;  // custom layout
    uint32_t tilesX;
    uint32_t uvMask;  // bits 0-4
    float invTilesX, invTilesY, frameCount;
};
// The bytes of one vertex the writers write for these settings.
uint32_t MeshParticleVertexSize(const MeshParticleWriteSettings& settings);

struct MeshParticleTransform
{
    float matrix[9];     // column-major, rotation times the render size (and space scale)
    Vector3f translation;  // the position plus the rotated pivot offset
    float rotation[9];   // column-major, no scale
    Vector3f center;
};

// Each returns the cursor past the particle's last vertex; record is the particle's stream
// record with custom streams (null otherwise).
float* WriteMeshParticleVertices(const MeshParticleWriteSettings& settings, const MeshParticleChannels& mesh,
                                 const MeshParticleTransform& transform, const ParticleSystemParticles& particles,
                                 size_t particle, ColorRGBA32 color, uint8_t* record, float* cursor);
// sheetPosition: the particle's f in [0, 1).
float* WriteMeshParticleVerticesAnimated(const MeshParticleWriteSettings& settings, const MeshParticleChannels& mesh,
                                         const MeshParticleTransform& transform, const ParticleSystemParticles& particles,
                                         size_t particle, ColorRGBA32 color, float sheetPosition, uint8_t* record,
                                         float* cursor);

// The job's planned copies into vertices (stride of the job's layout) and indices.
void WriteMeshParticles(const ParticleGeometryJob& job, const ParticleSystemParticles& particles,
                        const ParticleJobArrays& arrays, void* vertices, uint16_t* indices);
