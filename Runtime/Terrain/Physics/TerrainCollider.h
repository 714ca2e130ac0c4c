#pragma once
// [SECTION] TerrainCollider (class 154): the 3D collider of a terrain. Its shape is a height
// field over its terrain data's heightmap, on the nearest rigidbody or its own static actor,
// always axis-aligned at the transform's position (rotation and scale never reach physics).
// While the world plays and m_EnableTreeColliders is set, the trees whose prefabs carry box,
// sphere or capsule colliders get static shapes too, grouped in a g x g grid of static actors
// (about 64 trees each) that all sit at the terrain's position; every tree shape carries its
// own offset and reports this collider as its owner.
//
// Stored form (version 1): the Collider fields (m_Material, m_Enabled; no m_IsTrigger),
// aligned, m_TerrainData, m_EnableTreeColliders (read from "m_CreateTreeColliders" too).
// "OnTerrainChanged" with exactly 256 (the data is about to go) releases the shape.
//
// Main thread.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Physics/Collider.h"

class TerrainData;

class TerrainCollider : public Collider
{
    MORVA_OBJECT_CLASS(TerrainCollider, Collider)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 154 };

    TerrainCollider(MemLabelIdentifier label, CreationMode mode);

    static void InitializeClass();

    void CleanupBeforeDestroy() override;
    bool SupportsIsTrigger() const override { return false; }
    // True only warns: terrain colliders are never triggers.
    void SetIsTrigger(bool trigger) override;
    bool GetIsTrigger() const override { return false; }
    // Rebuilds the height-field shape (and, while playing, the tree colliders) from scratch.
    void CreateShape(Rigidbody* ignoredRigidbody) override;
    void UpdateShapeGeometry() override {}
    void ReleaseShape() override;
    void GetShapeWorldPose(const Transform& transform, Vector3f& position, Quaternionf& rotation) const override;
    void TransformChanged(uint32_t changeMask) override;
    // The shape's actor and every tree actor at the transform's position, unrotated.
    void UpdateStaticActorPose() override;

    void CreateTreeColliders();
    void ReleaseTreeColliders();
    // The handler of "OnTerrainChanged".
    void TerrainChanged(int flags);

    void SetTerrainData(InstanceID data) { m_TerrainData.SetInstanceID(data); }
    InstanceID GetTerrainDataID() const { return m_TerrainData.GetInstanceID(); }
    TerrainData* GetTerrainData() const;
    bool GetEnableTreeColliders() const { return m_EnableTreeColliders; }
    void SetEnableTreeColliders(bool enable) { m_EnableTreeColliders = enable; }
    const dynamic_array<physicskit::RigidStatic*>& GetTreeActors() const { return m_TreeActors; }
    bool IsLinkedToHeightmap() const { return m_HeightmapLink.IsInList(); }

    // The side of the tree grid for n trees: truncate(sqrt(n / 64) + 0.99999994) in single
    // precision.
    static int TreeGridSize(size_t treeCount);

protected:
    ~TerrainCollider() override;

private:
    PPtr<TerrainData> m_TerrainData;
    bool m_EnableTreeColliders;
    ListNode<TerrainCollider> m_HeightmapLink;
    dynamic_array<physicskit::RigidStatic*> m_TreeActors;
};
