#pragma once
// [SECTION] Scene queries: rays, box overlaps and the particles' batch tests.
// PhysXRaycast implements IRaycast over the physics manager's kit scene; the managed
// bindings and the physics module use the single, any and all-hits raycasts and the box
// overlap below. Every query filters shapes by layer mask, trigger interaction and the
// detect-collisions switch of their body (CastFilter), drops hits at distance 0 (a ray
// starting inside a shape does not report it) and returns colliders through the shapes'
// user data. Main thread only; RaycastAllInto's list is the manager's and valid until the
// next all-hits query.

#include <stdint.h>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Startup/IRaycast.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Collider;
class PhysicsManager;
struct AABB;
namespace physicskit
{
struct OverlapHit;
struct RaycastHit;
}

// The collider, point, normal, distance, face index (0xFFFFFFFF off meshes) and uv of a kit hit.
void ConvertRaycastHit(const physicskit::RaycastHit& kitHit, RaycastHit& out);

// Records for managed code: a new MorvaEngine.RaycastHit array of the records with each
// collider replaced by its managed object (created on first use), and the same for one
// record written into managed memory.
ScriptingArrayPtr RaycastHitsToManaged(const RaycastHit* hits, size_t count);
void RaycastHitToManaged(const RaycastHit& hit, RaycastHit& managed);

// Max distance +infinity reads as the largest float.
bool RaycastSingle(const Ray& ray, uint32_t layerMask, int triggerInteraction, RaycastHit& hit, float maxDistance);
bool RaycastAny(const Ray& ray, uint32_t layerMask, int triggerInteraction, float maxDistance);
dynamic_array<RaycastHit>& RaycastAllInto(PhysicsManager& manager, const Ray& ray, uint32_t layerMask,
                                         int triggerInteraction, float maxDistance);

// Every collider whose shape overlaps the box, handed to the visitor; layer mask and trigger
// interaction are kept in the filter but not applied (the query runs without the pre-filter).
typedef void (*OverlapVisitor)(void* userData, Collider& collider, const physicskit::OverlapHit& hit);
void OverlapBox(const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation, uint32_t layerMask,
                int triggerInteraction, OverlapVisitor visitor, void* userData);

class PhysXRaycast final : public IRaycast
{
public:
    void CollideParticles(const ParticleCollisionGroup* groups, int particleCount,
                          dynamic_array<ParticleCollisionResult>& results, uint32_t layerMask, bool includeDynamic,
                          int candidateCapacity, int triggerInteraction, bool initialOverlap) override;
    void TestParticlesInColliders(ParticleTriggerGroup* groups, int particleCount, Collider* const* colliders,
                                  int colliderCount) override;
    bool Raycast(const Ray& ray, uint32_t layerMask, int triggerInteraction, RaycastHit& hit, float maxDistance) override;
    void RaycastAll(const Ray& ray, uint32_t layerMask, int triggerInteraction, dynamic_array<RaycastHit>& hits,
                    float maxDistance) override;
    GameObject* GetHitGameObject(const RaycastHit& hit) override;
    GameObject* GetColliderGameObject(const RaycastHit& hit) override;
};
