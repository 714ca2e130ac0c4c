#pragma once
// [SECTION] TrailRenderer (class 96, renderer type 5): a ribbon behind its transform. While
// the renderer is in the scene its transform reports position, rotation and scale changes
// to a change system of the trail's own; each processed change records the transform's
// world position with the game time when it moved further than m_MinVertexDistance, and
// points older than m_Time seconds expire. The ribbon runs from the transform's current
// position back to the oldest point, built and drawn as the line renderer's are (one job
// per visible trail into one shared chunk per camera).
//
// The points are a ring that grows by one entry only when full, shared copy-on-write with
// the jobs; with m_Autodestruct a trail that emptied after having had a live point destroys
// its game object once a camera has rendered it.
//
//   trail->SetTime(2.0f);
//   trail->GetParametersForWrite().widthMultiplier = 0.2f;

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Textures/MeshDrawing.h"

class Camera;
class LineParameters;
class RendererScene;
class Transform;
struct Matrix4x4f;
struct RenderNodeQueueJob;
struct RendererUpdateJobData;
struct TransformHierarchyHandle;

class TrailRenderer : public Renderer
{
    MORVA_OBJECT_CLASS(TrailRenderer, Renderer)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 96 };
    // The animation module's binding kind of "m_Parameters.widthMultiplier".
    enum { kWidthMultiplierBinding = 30 };

    struct TrailPoint
    {
        Vector3f position;  // world space
        float time;         // game time when recorded
    };
    // The ring of recorded points, shared with the jobs that build from them.
    class TrailPoints : public ThreadSharedObject
    {
    public:
        explicit TrailPoints(MemLabelIdentifier label) : ThreadSharedObject(label), points(label) {}
        // As LineParameters::MakeUnique.
        static TrailPoints& MakeUnique(TrailPoints*& shared);

        dynamic_array<TrailPoint> points;
    };

    TrailRenderer(MemLabelIdentifier label, CreationMode mode);

    // The change system, the node passes, the bounds job with the recording hooks, the
    // prepare callback of type 5 and the width binding (with the animation module).
    static void InitializeClass();
    static void CleanupClass();
    static void RegisterAnimationBinding();
    static void CleanupAnimationBinding();
    // The trail's transform-change system; -1 until registered.
    static int GetChangeSystem();

    void CheckConsistency() override;
    // 5 seconds, 0.1 apart, default settings, no points; m_Autodestruct stays.
    void Reset() override;

    // [SECTION] Settings
    float GetTime() const { return m_Time; }
    void SetTime(float seconds) { m_Time = seconds; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool on) { m_Autodestruct = on; }
    const LineParameters& GetParameters() const { return *m_Parameters; }
    // The unique settings; registered: the bounds are recomputed.
    LineParameters& GetParametersForWrite();

    // [SECTION] Points
    int GetPointCount() const { return m_Count; }
    // The live point at age order index (0 the oldest).
    const TrailPoint& GetPoint(int index) const;
    int GetRingSize() const { return (int)m_Points->points.size(); }
    int GetHeadSlot() const { return m_Head; }
    int GetStartSlot() const { return m_Start; }
    bool HadLivePoints() const { return m_HadLivePoints; }
    // Records p unless it is within m_MinVertexDistance of the newest point.
    void AddPosition(const Vector3f& p);
    // Drops the points older than m_Time; from rendering an emptied trail may destroy its
    // game object.
    void RemoveExpiredPoints(bool fromRendering);
    // Records the transform's position after a change: add, expire, then the points' box.
    void ProcessTransformChange(const Vector3f& position);
    // The box of the live points; empty (min > max) without one.
    const Vector3f& GetPointsMin() const { return m_PointsMin; }
    const Vector3f& GetPointsMax() const { return m_PointsMax; }

    // [SECTION] Geometry and render nodes
    const DynamicGeometryNodeData& GetGeometry() const { return m_Geometry; }
    // The prepare step's chunk, for a ribbon given a range of it.
    void SetGeometryChunk(const DynamicChunkHandle& chunk)
    {
        if (m_Geometry.vertexCount != 0)
            m_Geometry.chunk = chunk;
    }
    bool HasDrawableGeometry() const { return m_Count > 0 && m_Geometry.vertexCount != 0; }
    // The vertex count of the current points (with the transform's position) and settings.
    int64_t ComputeVertexCount() const;
    // One node, or -1 without a point or scheduled geometry.
    int FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record) override;
    static void PrepareTrails(BaseRenderer* const* renderers, int count, Camera* camera,
                              const Matrix4x4f& worldToCamera);
    static void FlattenTrailsJob(RenderNodeQueueJob& job);
    static void FlattenTrailsMainThread(RenderNodeQueueJob& job);
    // The renderer updater's job of type 5: bounds from the points and the transform.
    static void UpdateBoundsJob(RendererUpdateJobData* data, int start, const TransformHierarchyHandle* accesses,
                                int count);
    // The updater's record callbacks: the changes for the trail's system are recorded first.
    static RendererUpdateJobData* CreateJobData(RendererScene& scene, MemLabelIdentifier label);
    static RendererUpdateJobData* CreateJobDataForRenderer(RendererScene& scene, Renderer& renderer,
                                                           MemLabelIdentifier label);

protected:
    ~TrailRenderer() override;
    void OnAddedToScene() override;
    void OnRemovedFromScene() override;

private:
    // Interest of the rendered transform in the trail's change system, on or off (off also
    // drops its pending change).
    void SetChangeInterest(bool on);
    void ClearPoints();
    void RecomputePointsBox(const Vector3f& fallback);

    bool m_BoundsDirty;
    bool m_HadLivePoints;
    TrailPoints* m_Points;
    int32_t m_Head;
    int32_t m_Start;
    int32_t m_Count;
    Vector3f m_PointsMin;
    Vector3f m_PointsMax;
    LineParameters* m_Parameters;
    float m_Time;
    float m_MinVertexDistance;
    bool m_Autodestruct;
    DynamicGeometryNodeData m_Geometry;
};

// Every trail of the transform's game object records the transform's world position.
void ProcessTrailTransformChange(const TransformHierarchyHandle& handle);
