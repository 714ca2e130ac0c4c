#pragma once
// [SECTION] IPhysics: what other modules ask of the 3D physics module.
// Reached through GetIPhysics() (ModuleInterfaces.h), null while the module is absent; it
// exists from the module's initialisation to its clean-up, whatever the kit's state.
// Collision meshes are the physics engine's own objects, opaque to their holders.
// Operations in slot order.

#include <stdint.h>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class Collider;
class GameObject;
class Mesh;
class Rigidbody;
struct CollisionRecord;
struct ScriptingObject;
namespace physicskit
{
class HeightField;
struct HeightFieldDesc;
}

// A collider described as a primitive for other systems.
struct ColliderDescription
{
    enum Kind : int
    {
        kMesh = 0,
        kBox = 1,
        kSphere = 2,
        kCapsule = 3,
    };
    Collider* collider;
    int kind;
    Vector3f position;
    Quaternionf rotation;  // a capsule's is turned so that its local Y runs along it
    Vector3f size;         // box: full size; sphere: the diameter on each axis; capsule: (2r, h + 2r, 2r)
    Mesh* mesh;            // null for primitives
};

// A body's pose and velocities in world space.
struct PhysicsBodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

class IPhysics
{
public:
    enum BakedMeshKind
    {
        kBakedTriangleMesh = 0,
        kBakedConvexMesh = 1,
    };
    // (user data, collider whose shape overlaps).
    typedef void (*ColliderVisitor)(void* userData, Collider& collider);

    virtual ~IPhysics() {}

    // Every collider whose shape overlaps the box; the mask and trigger interaction are not
    // applied to the shapes.
    virtual void OverlapBox(const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation,
                            uint32_t layerMask, int triggerInteraction, ColliderVisitor visitor, void* userData) = 0;
    // False for a collider that is neither primitive nor mesh collider, or none.
    virtual bool DescribeCollider(Collider* collider, ColliderDescription& description) = 0;
    // The colliders of the game object and its descendants (skipping inactive objects unless
    // includeInactive); disabled ones removed unless keepDisabled.
    virtual void CollectColliders(GameObject& gameObject, bool includeInactive, bool keepDisabled,
                                  dynamic_array<Collider*>& colliders) = 0;
    virtual void SetBodyState(Rigidbody& rigidbody, const PhysicsBodyState& state) = 0;
    virtual void GetBodyState(Rigidbody& rigidbody, PhysicsBodyState& state) = 0;
    virtual Vector3f GetBodyVelocity(Rigidbody& rigidbody) = 0;
    virtual Vector3f GetGravity() = 0;
    virtual bool IsBodyKinematic(Rigidbody& rigidbody) = 0;
    // Nothing for a collider that is no capsule.
    virtual void SetCapsuleHeight(Collider& collider, float height) = 0;
    // The managed Collision of a collision record as its receiving side sees it.
    virtual ScriptingObject* BuildCollision(const CollisionRecord& record) = 0;
    virtual int32_t GetMaterialReference(Collider& collider) = 0;
    // 0 for a collider that is no mesh collider.
    virtual int32_t GetMeshReference(Collider& collider) = 0;
    // The convex or triangle collision mesh made from the mesh's geometry; null on failure.
    virtual void* CreateCollisionMesh(Mesh& mesh, bool convex) = 0;
    // Hands a mesh back (null ignored).
    virtual void ReleaseCollisionMesh(void* collisionMesh) = 0;
    // The cooked bytes of the mesh's convex or triangle collision mesh (for the target
    // platform the flag picks); false with bytes emptied on failure.
    virtual bool CookMeshToBytes(Mesh& mesh, bool convex, bool inflate, bool targetFlag, dynamic_array<uint8_t>& bytes) = 0;
    // A new height field from the description (read during the call only), owned by the
    // caller and released through its own release; null on failure.
    virtual physicskit::HeightField* CreateHeightField(const physicskit::HeightFieldDesc& desc) = 0;
    // A physics mesh of kind from baked bytes (copied when the caller keeps them); null on
    // failure.
    virtual void* CreateMeshFromBakedData(int kind, const void* bytes, uint32_t size) = 0;
};
