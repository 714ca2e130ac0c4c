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
// The vertex copy writes position, normal, colour and the first texture coordinates of the
// mesh into the renderer's layout; the other channels are zeros.

#include <stddef.h>
#include <stdint.h>

class Mesh;
class ParticleSystemParticles;
class SharedMeshData;
class UVModule;
struct ParticleGeometryJob;
struct ParticleJobArrays;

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

// Draw order: the entries by their keys' bit patterns read as unsigned words, largest
// first (not stable). Quicksort on a median of three, heapsort past 2 log2(n) levels, and
// insertion sort for runs of 16 or fewer.
struct ParticleSortKey;
void IntroSort(ParticleSortKey* keys, size_t count);

// Writes the planned copies into vertices (stride of the job's layout) and indices.
void WriteMeshParticles(const ParticleGeometryJob& job, const ParticleSystemParticles& particles,
                        const ParticleJobArrays& arrays, void* vertices, uint16_t* indices);
