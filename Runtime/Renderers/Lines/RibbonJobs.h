#pragma once
// [SECTION] What the line and trail renderers share: the geometry jobs of one camera's
// ribbons (one block holds the header, the device's job records and the ribbon records, in
// that order; one scheduling call writes them all into one chunk), the alignment matrices,
// the inverse the bounds use and the node passes. Included by the two renderers only.

#include <stdint.h>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Lines/LineRenderer.h"
#include "Runtime/Renderers/RendererUpdater.h"

class LineParameters;

// One ribbon's job. A line builds straight from its points; a trail's points are the
// transform's position followed by its ring, newest first.
struct RibbonJobRecord
{
    LineParameters* parameters;      // one reference held
    ThreadSharedObject* pointsOwner; // one reference held
    const Vector3f* points;          // a line's points
    Matrix4x4f toAlignment;
    Matrix4x4f fromAlignment;
    int32_t count;  // the points, plus one for a closed line or for a trail's head
    bool loop;
    bool released;
    // A trail: its ring (entries of 16 bytes, the position first) and the live range.
    const uint8_t* ring;
    int32_t ringSize;
    int32_t ringStart;
    Vector3f head;
};

struct alignas(16) RibbonJobBlock
{
    int32_t count;
    RibbonJobRecord* ribbons;
    DynamicVBOGeometryJobInstruction* Jobs() { return reinterpret_cast<DynamicVBOGeometryJobInstruction*>(this + 1); }
};

// Null when the memory is not there.
RibbonJobBlock* AllocateRibbonJobs(int count);
// Every job of the block into one chunk; the block frees itself after the last job.
void ScheduleRibbonJobs(GfxDevice& device, RibbonJobBlock& block, DynamicChunkHandle* chunk);

// The jobs scheduled, then the chunk given to every ribbon of the list that has geometry.
template<class R>
void ScheduleRibbonJobs(GfxDevice& device, RibbonJobBlock& block, BaseRenderer* const* renderers, int count)
{
    DynamicChunkHandle chunk;
    ScheduleRibbonJobs(device, block, &chunk);
    for (int i = 0; i < count; ++i)
        static_cast<R*>(renderers[i]->GetRendererComponent())->SetGeometryChunk(chunk);
}

// The render-node writer of a ribbon: -1 without geometry this frame.
template<class R>
int FlattenRibbonNode(R& ribbon, RenderNodeQueue& queue, const RenderNodeFlattenRecord& record, uint32_t batchKey)
{
    if (!ribbon.HasDrawableGeometry())
        return -1;
    if (ribbon.Renderer::FlattenToRenderNode(queue, record) == -1)
        return -1;
    if (!AttachDynamicGeometryNode(queue.GetNodes(), record.nodeIndex, *record.buffer, ribbon.GetGeometry(), batchKey))
        return -1;
    return (int)record.nodeIndex;
}

// A world box computed from world points: the local box derived from it, both stored.
void StoreRibbonWorldBounds(const RendererUpdateJobData& data, Renderer& renderer, const Matrix4x4f& world,
                            uint32_t transformType, const AABB& worldBox);

// View alignment: the camera's matrices; otherwise the world matrix and its inverse. Local
// points go to world space first.
void RibbonAlignmentMatrices(const LineParameters& parameters, const Matrix4x4f& worldToCamera,
                             const Matrix4x4f& cameraToWorld, const Matrix4x4f& world, bool useWorldSpace,
                             Matrix4x4f& to, Matrix4x4f& from);
// The inverse of a world matrix for deriving a local box, or the identity for a (near)
// singular one.
Matrix4x4f InverseForRibbonBounds(const Matrix4x4f& world);

// A node pass over the scene nodes of one renderer type: R tells whether it draws
// (HasDrawableGeometry) and where its geometry lies (GetGeometry).
template<class R, bool kJob>
void FlattenRibbons(RenderNodeQueueJob& job, int rendererType, uint32_t batchKey)
{
    for (; job.position < job.endPosition; ++job.position)
    {
        const SceneNode& sceneNode = job.GetSceneNode();
        if (sceneNode.renderer == nullptr || sceneNode.renderer->GetRendererType() != rendererType)
            return;
        if ((sceneNode.flags & kSceneNodeRemovalPending) != 0)
            continue;
        R& ribbon = *static_cast<R*>(sceneNode.renderer->GetRendererComponent());
        if (!ribbon.HasDrawableGeometry())
            continue;
        const uint32_t nodeIndex = (uint32_t)job.outputIndex;
        if (StartRenderNode(ribbon, job, sceneNode, kJob) == nullptr)
            continue;
        if (!AttachDynamicGeometryNode(job.nodes, nodeIndex, job.customDataBuffer, ribbon.GetGeometry(), batchKey))
            continue;
        ++job.outputIndex;
    }
}
