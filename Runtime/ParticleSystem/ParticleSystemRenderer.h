#pragma once
// [SECTION] ParticleSystemRenderer (class 199, renderer type 7): the renderer of the
// ParticleSystem on the same game object (first cut).
// It holds the render settings (mode, sorting, size limits, stretching, alignment, pivot,
// vertex streams, meshes) and keeps its scene bounds equal to the particle system's world
// bounds, which the system hands over after each update; its type's update job writes them.
// Visibility reaches the system: becoming invisible culls a system that can be simulated in
// closed form, becoming visible catches it up. Drawing is not built yet.

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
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

enum ParticleVertexStreamID : uint8_t
{
    kParticleStreamPosition = 0,
    kParticleStreamNormal = 1,
    kParticleStreamColor = 3,
    kParticleStreamTexCoord0 = 4,
    kParticleStreamEnd = 39,  // terminates a stored list
};

class ParticleSystemRenderer : public Renderer
{
    MORVA_OBJECT_CLASS(ParticleSystemRenderer, Renderer)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 199, kMaxVertexStreams = 39 };

    ParticleSystemRenderer(MemLabelIdentifier label, CreationMode mode);

    // Type 7's bounds job.
    static void InitializeClass();
    static void UpdateBoundsJob(RendererUpdateJobData* data, int start, const TransformHierarchyHandle* accesses,
                                int count);

    void Reset() override;
    void BecameVisible() override;
    void BecameInvisible() override;

    // The particle system's world bounds; the scene node follows when registered.
    void SetParticleBounds(const AABB& worldBounds);
    const AABB& GetParticleBounds() const { return m_ParticleBounds; }
    // The largest half-size length among the cached meshes; 0 without meshes.
    float GetMaxMeshExtent() const { return 0.0f; }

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
    dynamic_array<uint8_t> m_VertexStreams;
    PPtr<Mesh> m_Mesh;
    PPtr<Mesh> m_Mesh1;
    PPtr<Mesh> m_Mesh2;
    PPtr<Mesh> m_Mesh3;

protected:
    ~ParticleSystemRenderer() override;

private:
    ParticleSystem* GetParticleSystem() const;

    AABB m_ParticleBounds;
};
