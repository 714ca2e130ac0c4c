#pragma once
// [SECTION] PhysicsModule: the 3D physics module as other modules reach it (IPhysics).
// Made by the module's initialise hook (physics label) and registered as IPhysics; the
// clean-up hook unregisters and frees it. Its kit-bound operations are not used before the
// kit starts. Main thread only.

#include "Runtime/Core/Startup/IPhysics.h"

class PhysicsModule final : public IPhysics
{
public:
    void OverlapBox(const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation, uint32_t layerMask,
                    int triggerInteraction, ColliderVisitor visitor, void* userData) override;
    bool DescribeCollider(Collider* collider, ColliderDescription& description) override;
    void CollectColliders(GameObject& gameObject, bool includeInactive, bool keepDisabled,
                          dynamic_array<Collider*>& colliders) override;
    void SetBodyState(Rigidbody& rigidbody, const PhysicsBodyState& state) override;
    void GetBodyState(Rigidbody& rigidbody, PhysicsBodyState& state) override;
    Vector3f GetBodyVelocity(Rigidbody& rigidbody) override;
    Vector3f GetGravity() override;
    bool IsBodyKinematic(Rigidbody& rigidbody) override;
    void SetCapsuleHeight(Collider& collider, float height) override;
    ScriptingObject* BuildCollision(const CollisionRecord& record) override;
    int32_t GetMaterialReference(Collider& collider) override;
    int32_t GetMeshReference(Collider& collider) override;
    // Collision meshes are the kit's CookedMesh objects (convex or triangle).
    void* CreateCollisionMesh(Mesh& mesh, bool convex) override;
    void ReleaseCollisionMesh(void* collisionMesh) override;
    bool CookMeshToBytes(Mesh& mesh, bool convex, bool inflate, bool targetFlag, dynamic_array<uint8_t>& bytes) override;
    physicskit::HeightField* CreateHeightField(const physicskit::HeightFieldDesc& desc) override;
    void* CreateMeshFromBakedData(int kind, const void* bytes, uint32_t size) override;
};

// The module's hooks (module 13 of the module list).
void InitializePhysicsModule();
void CleanupPhysicsModule();
