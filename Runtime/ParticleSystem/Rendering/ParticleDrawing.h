#pragma once
// [SECTION] Particle drawing: what a particle renderer's render node draws, and the
// callbacks that draw it.
// ParticleSystem::PrepareGeometryJobs writes each visible renderer's draw state on the main
// thread before its geometry jobs are scheduled; every render node of the renderer copies
// it into a ParticleDrawRecord in the queue's pages, so drawing never touches the
// component. Quads are drawn in world space through the frame's shared quad index list, cut
// into runs of at most 16 384 quads so 16-bit indices reach every vertex; all nodes of one
// batch key become one draw call. Mesh particles draw one call per batch of at most 65 535
// vertices, in the record's particle-to-world space (mirrored winding for an odd negative
// scale). Material 0 draws the particles; material 1 the trails, as strips of the frame's
// trail chunk (a node with a trail material is drawn alone: a batch cannot tell which
// material it draws). Render thread or main thread.

#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/ParticleSystem/Rendering/MeshParticleVertices.h"

class VertexFormat;
struct RenderNode;

// Where a mesh-mode record's batches end (ParticleMeshBatches without its sources).
struct ParticleMeshBatchEnds
{
    uint16_t meshCount;
    uint16_t batchCount;
    uint32_t endVertex[kMaxParticleMeshBatches];
    uint32_t endIndex[kMaxParticleMeshBatches];
};

struct ParticleDrawRecord
{
    DynamicChunkHandle geometryChunk;  // of the frame; no chunk (ID kDynamicChunkNoID) when none
    uint32_t vertexByteOffset;
    uint32_t indexByteOffset;
    uint32_t particleCount;  // 0: nothing to draw
    Matrix4x4f particleToWorld;
    ParticleMeshBatchEnds meshBatches;
    const VertexFormat* vertexFormat;
    uint32_t stride;
    uint8_t oddNegativeScale;
    DynamicChunkHandle trailChunk;
    uint32_t trailVertexCount;  // 0: no trails
    uint32_t trailVertexByteOffset;
    uint32_t renderMode;
};

// An empty record: no chunks, nothing to draw.
void ResetParticleDrawRecord(ParticleDrawRecord& record);

// The draw ranges of a record's quads: at most 16 384 quads each, vertices advancing, one
// index offset; answers the count written (at most capacity).
int BuildParticleQuadRanges(const ParticleDrawRecord& record, DynamicDrawParams* out, int capacity);

// The draw ranges of a mesh-mode record's batches; answers the count written.
int BuildParticleMeshRanges(const ParticleDrawRecord& record, DynamicDrawParams* out, int capacity);

// Render-node callbacks of the non-mesh modes.
void DrawParticleNode(const void* queue, const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels, int material);
void DrawParticleNodes(const void* queue, const RenderNode* nodes, const uint32_t* nodeIndices, uint32_t count,
                       uint32_t channels);
// And of mesh mode (each node in its own particle-to-world space, one draw per batch).
void DrawMeshParticleNode(const void* queue, const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels,
                          int material);
void DrawMeshParticleNodes(const void* queue, const RenderNode* nodes, const uint32_t* nodeIndices, uint32_t count,
                           uint32_t channels);
