#pragma once
// [SECTION] ParticleSystemRenderer (class 199, renderer type 7): the renderer of the
// ParticleSystem on the same game object (first cut: drawing is not built yet).
// It holds the render settings (mode, sorting, size limits, stretching, alignment, pivot,
// vertex streams, meshes) and keeps its scene bounds equal to the particle system's world
// bounds, which the system hands over after each update; its type's update job writes them.
// Visibility reaches the system: becoming invisible culls a system that can be simulated in
// closed form, becoming visible catches it up.
//
// The custom vertex layout is a fixed list of at most 39 stream numbers ended by
// kParticleStreamListEnd; a 39 inside the list ends it for every consumer, and numbers of 40
// or more are kept (the layout builder reports and skips them). The stored form (version 3)
// holds the list without its end marker; older data held a bit mask, rebuilt into the list
// on reading. A read or any other transfer that changes the render mode marks the vertex
// layout stale.

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Renderers/Renderer.h"

class Mesh;
class ParticleSystem;
struct RendererUpdateJobData;
struct TransformHierarchyHandle;

enum ParticleRenderMode : uint16_t
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretched = 1,
    kParticleRenderHorizontal = 2,
    kParticleRenderVertical = 3,
    kParticleRenderMesh = 4,
    kParticleRenderNone = 5,
};

enum ParticleSortMode : uint16_t
{
    kParticleSortNone = 0,
    kParticleSortByDistance = 1,
    kParticleSortOldestInFront = 2,
    kParticleSortYoungestInFront = 3,
};

enum ParticleRenderAlignment : int32_t
{
    kParticleAlignView = 0,
    kParticleAlignWorld = 1,
    kParticleAlignLocal = 2,
    kParticleAlignFacing = 3,
};

// What a custom vertex layout is made of, in list order.
enum ParticleVertexStream : uint8_t
{
    kParticleStreamPosition = 0,
    kParticleStreamNormal = 1,
    kParticleStreamTangent = 2,
    kParticleStreamColor = 3,
    kParticleStreamTexCoord0 = 4,
    kParticleStreamTexCoord1 = 5,
    kParticleStreamTexCoord2 = 6,
    kParticleStreamTexCoord3 = 7,
    kParticleStreamSheetBlend = 8,
    kParticleStreamSheetFrame = 9,
    kParticleStreamCenter = 10,
    kParticleStreamVertexIndex = 11,
    kParticleStreamSize1 = 12,
    kParticleStreamSize2 = 13,
    kParticleStreamSize3 = 14,
    kParticleStreamRotation1 = 15,
    kParticleStreamRotation3 = 16,
    kParticleStreamSpin1 = 17,
    kParticleStreamSpin3 = 18,
    kParticleStreamVelocity = 19,
    kParticleStreamSpeed = 20,
    kParticleStreamAge = 21,
    kParticleStreamInvLifetime = 22,
    kParticleStreamFixedRandom1 = 23,
    kParticleStreamFixedRandom2 = 24,
    kParticleStreamFixedRandom3 = 25,
    kParticleStreamFixedRandom4 = 26,
    kParticleStreamAgingRandom1 = 27,
    kParticleStreamAgingRandom2 = 28,
    kParticleStreamAgingRandom3 = 29,
    kParticleStreamAgingRandom4 = 30,
    kParticleStreamCustom0_1 = 31,
    kParticleStreamCustom0_2 = 32,
    kParticleStreamCustom0_3 = 33,
    kParticleStreamCustom0_4 = 34,
    kParticleStreamCustom1_1 = 35,
    kParticleStreamCustom1_2 = 36,
    kParticleStreamCustom1_3 = 37,
    kParticleStreamCustom1_4 = 38,
    kParticleStreamListEnd = 39,  // ends a list; not a stream
};

class ParticleSystemRenderer : public Renderer
{
    MORVA_OBJECT_CLASS(ParticleSystemRenderer, Renderer)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 199, kMaxVertexStreams = 39 };
    // The mask of data stored before the list (version 2 and older) when it is missing.
    enum { kDefaultVertexStreamMask = 27 };

    ParticleSystemRenderer(MemLabelIdentifier label, CreationMode mode);

    // Type 7's bounds job.
    static void InitializeClass();
    static void UpdateBoundsJob(RendererUpdateJobData* data, int start, const TransformHierarchyHandle* accesses,
                                int count);

    void Reset() override;
    // Sizes at least 0 and max at least min; the normal direction into [0, 1].
    void CheckConsistency() override;
    void BecameVisible() override;
    void BecameInvisible() override;

    // The particle system's world bounds; the scene node follows when registered.
    void SetParticleBounds(const AABB& worldBounds);
    const AABB& GetParticleBounds() const { return m_ParticleBounds; }
    // The largest half-size length among the cached meshes; 0 without meshes.
    float GetMaxMeshExtent() const { return 0.0f; }

    // [SECTION] Vertex streams
    // The entries before the end marker (at most 39).
    int GetVertexStreamCount() const;
    const uint8_t* GetVertexStreams() const { return m_VertexStreams; }
    // The first 39 of count streams, then the end marker.
    void SetVertexStreams(const uint8_t* streams, int count);
    // The list rebuilt from a stored bit mask, lowest bit first.
    void SetVertexStreamsFromMask(uint32_t mask);
    // The layout no longer matches the settings it was built from.
    bool IsVertexLayoutStale() const;
    // The layout builder took the current settings.
    void MarkVertexLayoutApplied();

    uint16_t m_RenderMode;
    uint16_t m_SortMode;
    float m_MinParticleSize;
    float m_MaxParticleSize;
    float m_CameraVelocityScale;
    float m_VelocityScale;
    float m_LengthScale;
    float m_SortingFudge;
    float m_NormalDirection;
    int32_t m_RenderAlignment;
    Vector3f m_Pivot;
    bool m_UseCustomVertexStreams;
    uint8_t m_VertexStreams[kMaxVertexStreams + 1];  // ended by kParticleStreamListEnd
    PPtr<Mesh> m_Mesh;
    PPtr<Mesh> m_Mesh1;
    PPtr<Mesh> m_Mesh2;
    PPtr<Mesh> m_Mesh3;

protected:
    ~ParticleSystemRenderer() override;

private:
    ParticleSystem* GetParticleSystem() const;
    // The next read of the layout rebuilds it.
    void MarkVertexLayoutStale() { m_AppliedUseCustomVertexStreams = !m_UseCustomVertexStreams; }

    AABB m_ParticleBounds;
    // The settings the vertex layout was last built from (not stored).
    bool m_AppliedUseCustomVertexStreams;
    uint8_t m_AppliedVertexStreams[kMaxVertexStreams + 1];
};
