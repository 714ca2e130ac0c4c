#pragma once
// [SECTION] MeshParticleEmitter (class 87): a legacy emitter that spawns on a mesh, at its
// vertices (in order or at random) or anywhere on the triangles of its first sub-mesh,
// optionally pushed along the surface normal. It follows the mesh of a MeshFilter on the
// same game object ("OnMeshFilterChanged").
//
// A mesh without sub-meshes, indices or vertices, and (for triangle spawning) a list of
// fewer than 3 indices, a strip without a whole triangle or an index past the vertex count,
// is unusable: particles then start on the emitter's path with no normal velocity. The
// check runs when the mesh changes, not per particle.

#include <stdint.h>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/ParticleSystem/Legacy/ParticleEmitter.h"

class MeshParticleEmitter : public ParticleEmitter
{
    MORVA_OBJECT_CLASS(MeshParticleEmitter, ParticleEmitter)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 87 };

    MeshParticleEmitter(MemLabelIdentifier label, CreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
    static void ReseedRandom();

    void Reset() override;
    void CleanupBeforeDestroy() override;
    // Takes the sibling MeshFilter's mesh when it differs.
    void OnMeshFilterChanged();
    // The linked mesh changed or went away: checked again before the next spawn.
    void OnMeshModified();

    void SetMesh(Mesh* mesh) { m_Mesh = mesh; }
    Mesh* GetMesh() const { return m_Mesh; }
    int32_t GetVertexCursor() const { return m_VertexCursor; }

    bool m_InterpolateTriangles = false;
    bool m_Systematic = false;
    float m_MinNormalVelocity = 0.0f;
    float m_MaxNormalVelocity = 0.0f;

protected:
    ~MeshParticleEmitter() override;
    void InitParticles(dynamic_array<Particle>& particles, const Vector3f& velocity, const Matrix3x3f& orientation,
                       size_t first) override;

private:
    struct MeshReader;
    enum MeshState : uint8_t
    {
        kMeshUnchecked,
        kMeshUnusable,
        kMeshVerticesOnly,  // its indices cannot be spawned on
        kMeshUsable,
    };
    // Links to the resolved mesh and checks it when it is a different one or changed.
    Mesh* AcquireMesh();
    static void OnLinkedMeshDestroyed(MeshUserNode& node);

    int32_t m_VertexCursor = 0;
    PPtr<Mesh> m_Mesh;
    MeshUserNode m_MeshUser;
    InstanceID m_CheckedMeshID = kInstanceIDNone;
    MeshState m_MeshState = kMeshUnchecked;
};
