/*
 * Serves collider, rigidbody and collision-mesh requests from other modules by passing them on to
 * the physics classes, the scene queries and the kit. One module instance sits in a file static:
 * the initialise hook creates it and registers it as the IPhysics implementation, and the clean-up
 * hook undoes both in reverse order. The class has no fields, so its answers come from the objects
 * passed in, the physics manager or the kit state. Where a collider has the wrong type or the kit
 * object is absent, the operations here answer null, 0 or false, or do nothing.
 */
#include "Runtime/Physics/PhysicsModule.h"

#include <math.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/PhysicsStep.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
    enum { kPhysicsModuleNumber = 13 };

    // Owned by the two hooks below. Null means not initialised, and both hooks test it first,
    // which turns a repeated call into a no-op.
    PhysicsModule* s_PhysicsModule = nullptr;

    // Carries the caller's visitor and its user data through the single userData pointer of the
    // scene query.
    struct OverlapForwarding
    {
        IPhysics::ColliderVisitor visitor;
        void* userData;
    };

    // Adapts the query's visitor signature to that of IPhysics, which has no place for the overlap
    // hit, so the hit is dropped here.
    void ForwardOverlap(void* userData, Collider& collider, const physicskit::OverlapHit&)
    {
        OverlapForwarding& forwarding = *static_cast<OverlapForwarding*>(userData);
        forwarding.visitor(forwarding.userData, collider);
    }

    void CollectCollidersOf(GameObject& gameObject, bool includeInactive, dynamic_array<Collider*>& colliders)
    {
        // Returning here also leaves out the children, so one inactive object prunes its whole
        // branch.
        if (!includeInactive && !gameObject.IsActiveInHierarchy())
            return;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Morva::Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (component != nullptr && component->Is<Collider>())
                colliders.push_back(static_cast<Collider*>(component));
        }
        const Transform* transform = gameObject.QueryTransform();
        if (transform == nullptr)
            return;
        // Depth first: an object's own colliders come before those of its children.
        for (int c = 0; c < transform->GetChildrenCount(); ++c)
            if (GameObject* child = transform->GetChild(c).GetGameObjectPtr())
                CollectCollidersOf(*child, includeInactive, colliders);
    }
}

// Hands both hooks over under the module's number; nothing in this file calls them directly.
static ModuleHookAttachment s_PhysicsModuleHooks(kPhysicsModuleNumber, &InitializePhysicsModule, &CleanupPhysicsModule);

void InitializePhysicsModule()
{
    if (s_PhysicsModule != nullptr)
        return;
    s_PhysicsModule = MORVA_NEW(PhysicsModule, kMemPhysics)();
    SetIPhysics(s_PhysicsModule);
}

void CleanupPhysicsModule()
{
    if (s_PhysicsModule == nullptr)
        return;
    // Another implementation may have been registered in the meantime, and that one stays in
    // place. Unregistering comes before the delete so that GetIPhysics does not hand out a freed
    // module.
    if (GetIPhysics() == s_PhysicsModule)
        SetIPhysics(nullptr);
    MORVA_DELETE(s_PhysicsModule, kMemPhysics);
    s_PhysicsModule = nullptr;
}

// [SECTION] Operations
void PhysicsModule::OverlapBox(const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation,
                               uint32_t layerMask, int triggerInteraction, ColliderVisitor visitor, void* userData)
{
    if (visitor == nullptr)
        return;
    // Can live on the stack because the query calls the visitor before it returns. The global
    // qualifier on the call below is needed, since the plain name would find this member.
    OverlapForwarding forwarding{visitor, userData};
    ::OverlapBox(center, halfExtents, rotation, layerMask, triggerInteraction, &ForwardOverlap, &forwarding);
}

// Fills a world-space description whose size holds full lengths for a box, sphere or capsule, but
// the scale for a mesh. On false the collider and rotation may already have been written, so
// callers must go by the return value.
bool PhysicsModule::DescribeCollider(Collider* collider, ColliderDescription& description)
{
    if (collider == nullptr || collider->GetGameObjectPtr() == nullptr)
        return false;
    const Transform& transform = *collider->GetGameObject().QueryTransform();
    description.collider = collider;
    description.mesh = nullptr;
    description.rotation = transform.GetRotation();
    if (collider->Is<BoxCollider>())
    {
        BoxCollider& box = *static_cast<BoxCollider*>(collider);
        description.kind = ColliderDescription::kBox;
        description.position = box.GetWorldCenter();
        description.size = box.GetEffectiveHalfExtents() * 2.0f;
        return true;
    }
    if (collider->Is<SphereCollider>())
    {
        SphereCollider& sphere = *static_cast<SphereCollider*>(collider);
        const Vector3f s = transform.GetLossyScale();
        // A sphere cannot stretch along one axis, so the largest absolute scale counts: radius 0.5
        // under scale (1, -3, 2) gives 3 here and a diameter of 3.
        const float largest = fmaxf(fabsf(s.x), fmaxf(fabsf(s.y), fabsf(s.z)));
        const float diameter = 2.0f * fabsf(sphere.GetRadius()) * largest;
        description.kind = ColliderDescription::kSphere;
        description.position = sphere.GetWorldCenter();
        description.size = Vector3f(diameter, diameter, diameter);
        return true;
    }
    if (collider->Is<CapsuleCollider>())
    {
        CapsuleCollider& capsule = *static_cast<CapsuleCollider*>(collider);
        float radius, height;
        capsule.GetEffectiveCapsule(radius, height);
        description.kind = ColliderDescription::kCapsule;
        description.position = capsule.GetWorldCenter();
        // The capsule's local Y axis along its direction: X and Z turn Y onto them.
        if (capsule.GetDirection() == CapsuleCollider::kDirectionX)
            description.rotation = description.rotation * Quaternionf(0.0f, 0.0f, -0.70710677f, 0.70710677f);
        else if (capsule.GetDirection() == CapsuleCollider::kDirectionZ)
            description.rotation = description.rotation * Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f);
        // The effective height leaves out the two round ends, so a radius is added for each:
        // radius 0.5 and height 1 give a size of (1, 2, 1).
        description.size = Vector3f(2.0f * radius, height + 2.0f * radius, 2.0f * radius);
        return true;
    }
    if (collider->Is<MeshCollider>())
    {
        Mesh* mesh = static_cast<MeshCollider*>(collider)->GetMesh();
        // A mesh collider with no mesh assigned has nothing to describe.
        if (mesh == nullptr)
            return false;
        description.kind = ColliderDescription::kMesh;
        description.position = transform.GetPosition();
        description.size = transform.GetLossyScale();
        description.mesh = mesh;
        return true;
    }
    return false;
}

// Appends to the list without clearing it. With keepDisabled false, the pass below also covers
// entries the caller had put there before.
void PhysicsModule::CollectColliders(GameObject& gameObject, bool includeInactive, bool keepDisabled,
                                     dynamic_array<Collider*>& colliders)
{
    CollectCollidersOf(gameObject, includeInactive, colliders);
    if (keepDisabled)
        return;
    for (size_t i = 0; i < colliders.size();)
    {
        if (!colliders[i]->GetEnabled())
        {
            // Fills the gap with the last entry, which is cheap but does not keep the order. The
            // index stays put because the moved entry is still untested: in [A, B, C] with B
            // disabled, C lands at 1 and is looked at next.
            colliders[i] = colliders.back();
            colliders.pop_back();
        }
        else
            ++i;
    }
}

void PhysicsModule::SetBodyState(Rigidbody& rigidbody, const PhysicsBodyState& state) { rigidbody.SetState(state); }
void PhysicsModule::GetBodyState(Rigidbody& rigidbody, PhysicsBodyState& state) { rigidbody.GetState(state); }
Vector3f PhysicsModule::GetBodyVelocity(Rigidbody& rigidbody) { return rigidbody.GetVelocity(); }

Vector3f PhysicsModule::GetGravity()
{
    const PhysicsManager* manager = GetPhysicsManagerIfExists();
    return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
}

bool PhysicsModule::IsBodyKinematic(Rigidbody& rigidbody) { return rigidbody.IsKinematic(); }

void PhysicsModule::SetCapsuleHeight(Collider& collider, float height)
{
    // Other collider types are left as they are, without an error.
    if (collider.Is<CapsuleCollider>())
        static_cast<CapsuleCollider&>(collider).SetHeight(height);
}

// Without the global qualifier this would call itself.
ScriptingObject* PhysicsModule::BuildCollision(const CollisionRecord& record) { return ::BuildCollision(record); }

int32_t PhysicsModule::GetMaterialReference(Collider& collider) { return collider.GetMaterialReference(); }

int32_t PhysicsModule::GetMeshReference(Collider& collider)
{
    return collider.Is<MeshCollider>() ? static_cast<MeshCollider&>(collider).GetMeshReference() : 0;
}

void* PhysicsModule::CreateCollisionMesh(Mesh& mesh, bool convex)
{
    // An identity matrix keeps the vertices in the mesh's own space.
    Matrix4x4f identity;
    identity.SetIdentity();
    return MeshCollider::CookMesh(mesh, convex, false, identity, kNoScaleTransform, 0.0f);
}

void PhysicsModule::ReleaseCollisionMesh(void* collisionMesh) { MeshCollider::ReleaseCookedMesh(collisionMesh, false); }

bool PhysicsModule::CookMeshToBytes(Mesh& mesh, bool convex, bool inflate, bool targetFlag, dynamic_array<uint8_t>& bytes)
{
    return MeshCollider::CookMeshToBytes(mesh, convex, inflate, targetFlag, bytes);
}

physicskit::HeightField* PhysicsModule::CreateHeightField(const physicskit::HeightFieldDesc& desc)
{
    physicskit::Physics* physics = GetPhysicsKitState().physics;
    return physics != nullptr ? physics->createHeightField(desc) : nullptr;
}

void* PhysicsModule::CreateMeshFromBakedData(int kind, const void* bytes, uint32_t size)
{
    physicskit::Physics* physics = GetPhysicsKitState().physics;
    // Rejects empty input before a stream is built on it.
    if (physics == nullptr || bytes == nullptr || size == 0)
        return nullptr;
    // The stream takes a non-const pointer, hence the const_cast.
    MemoryStream stream(static_cast<uint8_t*>(const_cast<void*>(bytes)), size, kMemPhysics);
    physicskit::CookedMesh* mesh = nullptr;
    if (kind == kBakedConvexMesh)
        mesh = physics->createConvexMesh(stream);
    else if (kind == kBakedTriangleMesh)
        mesh = physics->createTriangleMesh(stream);
    // Still null if the kind is neither of the two above. The void pointer is made from a
    // CookedMesh pointer, so it must be cast back to that same type.
    return mesh;
}
