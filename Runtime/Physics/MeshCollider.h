#pragma once
// [SECTION] MeshCollider (class ID 64): the collider whose shape is a cooked kit mesh made
// from a Mesh, a convex hull when m_Convex is set, else a triangle mesh. Also the collision
// mesh extraction (welded positions, 16-bit triangles) and the two cooking operations the
// physics module offers other modules (into a kit mesh, into bytes).
//
// Kit meshes: a uniformly or diagonally scaled collider uses the Mesh's shared cooked mesh
// (CollisionMeshCache, owned by the Mesh) with the scale on the shape; an inflated collider,
// a sheared or mirrored transform, or a mesh edited since its shared meshes were cooked
// gets a mesh of its own with the scale baked in, living exactly as long as its shape.
// A non-convex collider makes no shape on a non-kinematic body, nor as a trigger: it
// queues an error reported at the next step. Main thread only.
//
// Serialized form, version 2, after the Collider fields: "m_Convex", "m_InflateMesh",
// alignment to 4, "m_SkinWidth", "m_Mesh".

#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/CoreStringFwd.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"


class MeshCollider : public Collider
{
    MORVA_OBJECT_CLASS(MeshCollider, Collider)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 64 };

    MeshCollider(MemLabelIdentifier label, CreationMode mode);

    // "OnDidModifyMesh" and "OnDidModifyMeshDelete".
    static void InitializeClass();

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SetIsTrigger(bool trigger) override;
    void CreateShape(Rigidbody* ignoredRigidbody) override;
    void UpdateShapeGeometry() override;
    void ReleaseShape() override;
    void TransformChanged(uint32_t changeMask) override;

    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    void SetInflateMesh(bool inflate) { m_InflateMesh = inflate; }
    bool GetInflateMesh() const { return m_InflateMesh; }
    void SetMesh(const PPtr<Mesh>& mesh);
    const PPtr<Mesh>& GetMesh() const { return m_Mesh; }
    // Kept within [1e-20, 3.4028233e38].
    void SetSkinWidth(float width);
    float GetSkinWidth() const { return m_SkinWidth; }
    InstanceID GetMeshReference() const { return m_Mesh.GetInstanceID(); }
    bool IsDirty() const { return m_Dirty; }
    // Whether the current shape uses the mesh's shared kit mesh.
    bool UsesSharedMesh() const { return m_Shape != nullptr && m_SharedMesh; }

    // The kit mesh for the current transform (null when none can be had); scale is the
    // shape's scale and shared whether the mesh belongs to the Mesh.
    void* GetCookedMesh(Vector3f& scale, bool& shared);
    bool NeedsBakedScale() const;
    // "OnDidModifyMesh": the next SetMesh of the same mesh rebuilds.
    void OnMeshModified() { m_Dirty = true; }

    // [SECTION] Collision meshes of a Mesh (also the physics module's operations)
    static bool ExtractCollisionMesh(Mesh& mesh, dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                                     dynamic_array<int>& remap);
    // A kit convex or triangle mesh (as void*), or null. matrix applies unless scaleType is 0.
    static void* CookMesh(Mesh& mesh, bool convex, bool inflate, const Matrix4x4f& matrix, uint32_t scaleType,
                          float skinWidth);
    // The cooked bytes; on failure bytes is emptied and false answered.
    static bool CookMeshToBytes(Mesh& mesh, bool convex, bool inflate, bool targetFlag, dynamic_array<uint8_t>& bytes);
    // The description appended to extraction errors and queued warnings.
    static core::string DescribeMesh(const Mesh& mesh);
    // Hands a kit mesh made by CookMesh back (null ignored).
    static void ReleaseCookedMesh(void* kitMesh, bool convex);

protected:
    ~MeshCollider() override;

private:
    static void OnMeshDestroyed(MeshUserNode& node);
    void UnlinkEntries();

    PPtr<Mesh> m_Mesh;
    bool m_Convex;
    bool m_InflateMesh;
    bool m_SharedMesh;
    bool m_Dirty;
    bool m_LastInflate;
    float m_SkinWidth;
    float m_LastSkinWidth;
    InstanceID m_LastMesh;
    MeshUserNode m_MeshUser;
    RigidbodyColliderNode m_RigidbodyEntry;
    ColliderWarningEntry m_Warning;
};
