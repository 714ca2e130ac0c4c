#pragma once
// [SECTION] LineRenderer (class 120, renderer type 6): a ribbon through stored points, with
// the settings of a shared LineParameters. Nothing is kept between frames: when a camera
// renders, PrepareLines gives every visible line one geometry job that builds its vertices
// straight into one dynamic vertex buffer chunk shared by all of them, and each line's
// render node draws its range of that chunk.
//
// Points and settings are copy-on-write (jobs hold references to the snapshots they
// build from): every change goes through a unique copy.
//
//   renderer->SetPositions(points, 4);
//   renderer->GetParametersForWrite().widthMultiplier = 0.1f;

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Textures/MeshDrawing.h"

class Camera;
class LineParameters;
struct Matrix4x4f;
struct RenderNodeQueueJob;
struct RendererUpdateJobData;
struct TransformHierarchyHandle;

class LineRenderer : public Renderer
{
    MORVA_OBJECT_CLASS(LineRenderer, Renderer)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 120 };
    // The animation module's binding kind of "m_Parameters.widthMultiplier".
    enum { kWidthMultiplierBinding = 29 };

    // The stored points, shared with the jobs that build from them.
    class LinePoints : public ThreadSharedObject
    {
    public:
        explicit LinePoints(MemLabelIdentifier label) : ThreadSharedObject(label), points(label) {}
        // As LineParameters::MakeUnique.
        static LinePoints& MakeUnique(LinePoints*& shared);

        dynamic_array<Vector3f> points;
    };

    LineRenderer(MemLabelIdentifier label, CreationMode mode);

    // The node preparation passes, the bounds job, the prepare callback of type 6 and the
    // width binding (with the animation module).
    static void InitializeClass();
    static void CleanupClass();
    // "m_Parameters.widthMultiplier" with the animation module, when it is there.
    static void RegisterAnimationBinding();
    static void CleanupAnimationBinding();

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    // World space, one segment (0, 0, 0) to (0, 0, 1), default settings.
    void Reset() override;

    // [SECTION] Points and settings
    int GetPositionCount() const;
    const Vector3f* GetPositions() const;
    void SetPositions(const Vector3f* positions, int count);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool on);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool on) { m_Loop = on; }
    const LineParameters& GetParameters() const { return *m_Parameters; }
    // The unique settings; registered: the bounds are recomputed.
    LineParameters& GetParametersForWrite();

    // [SECTION] Geometry and render nodes
    // Where this frame's geometry lies; no chunk while the line was not scheduled.
    const DynamicGeometryNodeData& GetGeometry() const { return m_Geometry; }
    // The prepare step's chunk, for a ribbon given a range of it.
    void SetGeometryChunk(const DynamicChunkHandle& chunk)
    {
        if (m_Geometry.vertexCount != 0)
            m_Geometry.chunk = chunk;
    }
    // Two points or more and geometry scheduled this frame.
    bool HasDrawableGeometry() const { return GetPositionCount() >= 2 && m_Geometry.vertexCount != 0; }
    // The vertex count of the current points and settings (64 bits: counts come from data).
    int64_t ComputeVertexCount() const;
    // One node, or -1 with fewer than two points or no scheduled geometry.
    int FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record) override;
    // The prepare step: one job per drawable line into one shared chunk, one scheduling call.
    static void PrepareLines(BaseRenderer* const* renderers, int count, Camera* camera,
                             const Matrix4x4f& worldToCamera);
    static void FlattenLinesJob(RenderNodeQueueJob& job);
    static void FlattenLinesMainThread(RenderNodeQueueJob& job);
    // The renderer updater's job of type 6: bounds from the points.
    static void UpdateBoundsJob(RendererUpdateJobData* data, int start, const TransformHierarchyHandle* accesses,
                                int count);

protected:
    ~LineRenderer() override;

private:
    void MarkChangedIfInScene();

    bool m_UseWorldSpace;
    bool m_Loop;
    LineParameters* m_Parameters;
    LinePoints* m_Points;
    DynamicGeometryNodeData m_Geometry;
};

// The most vertices one dynamic-buffer chunk takes of this geometry.
enum : int64_t { kMaxLineChunkVertices = 0x80000000ll / kDynamicGeometryStride };

// [SECTION] Shared by the line and trail renderers
// The node's record and callbacks from geometry: batch keys 1 and batchKey. False (the
// node released) when no page came.
bool AttachDynamicGeometryNode(RenderNode* nodes, uint32_t nodeIndex, PagedLinearBuffer& buffer,
                               const DynamicGeometryNodeData& geometry, uint32_t batchKey);
