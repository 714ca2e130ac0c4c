#pragma once
// [SECTION] IRaycast: the scene queries other modules ask of the 3D physics module.
// Reached through GetIRaycast() (ModuleInterfaces.h), null while the module is absent:
// particle collisions, camera picking and lens flares run their queries here.

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class Collider;
class GameObject;
struct Ray;

// A hit as managed code receives it (48 bytes, the managed RaycastHit's layout; the
// bindings swap the collider for its managed object).
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceIndex;  // the source mesh's triangle for mesh colliders, else 0xFFFFFFFF
    float distance;
    Vector2f uv;         // barycentric coordinates on the triangle
    Collider* collider;
};
static_assert(sizeof(RaycastHit) == 48, "managed code reads 48-byte hits");

// Particles in groups of four, one 32-bit lane per particle: index, start and end
// positions, radius.
struct ParticleCollisionGroup
{
    int32_t index[4];
    float startX[4], startY[4], startZ[4];
    float endX[4], endY[4], endZ[4];
    float radius[4];
};

// The same and a lane per particle for the answer: 1 inside or touching, 0 not.
struct ParticleTriggerGroup
{
    int32_t index[4];
    float startX[4], startY[4], startZ[4];
    float endX[4], endY[4], endZ[4];
    float radius[4];
    int32_t result[4];
};

// The nearest world hit of one moving particle.
struct ParticleCollisionResult
{
    int32_t index;
    Vector3f start;
    Vector3f end;
    Vector3f normal;
    Vector3f position;  // the hit position pushed out by radius + 1e-6 along the normal
    int32_t colliderInstanceID;
    int32_t rigidbodyInstanceID;  // the collider's attached body, else the collider
};

// Trigger interaction: 0 the physics settings decide, 1 triggers are ignored, 2 hit.
enum QueryTriggerInteraction : int
{
    kQueryTriggerUseGlobal = 0,
    kQueryTriggerIgnore = 1,
    kQueryTriggerCollide = 2,
};

class IRaycast
{
public:
    virtual ~IRaycast() {}

    // The closest world hit of each particle moving from start to end; nothing for a
    // candidate capacity of 0 or less.
    virtual void CollideParticles(const ParticleCollisionGroup* groups, int particleCount,
                                  dynamic_array<ParticleCollisionResult>& results, uint32_t layerMask,
                                  bool includeDynamic, int candidateCapacity, int triggerInteraction,
                                  bool initialOverlap) = 0;
    // Marks the particles whose sweep touches one of the colliders (groups of four; the
    // lanes of the last group beyond particleCount are left alone).
    virtual void TestParticlesInColliders(ParticleTriggerGroup* groups, int particleCount, Collider* const* colliders,
                                          int colliderCount) = 0;
    // The first hit of the ray (unit direction) up to maxDistance (+infinity allowed) on the
    // layers of layerMask; hit is written only on a hit.
    virtual bool Raycast(const Ray& ray, uint32_t layerMask, int triggerInteraction, RaycastHit& hit,
                         float maxDistance) = 0;
    // Every hit along the ray, in the kit's order, appended to hits.
    virtual void RaycastAll(const Ray& ray, uint32_t layerMask, int triggerInteraction, dynamic_array<RaycastHit>& hits,
                            float maxDistance) = 0;
    // The game object a hit stands for: the collider's attached rigidbody's, else the
    // collider's; null for a hit without a collider.
    virtual GameObject* GetHitGameObject(const RaycastHit& hit) = 0;
    // The hit collider's own game object; null for a hit without a collider.
    virtual GameObject* GetColliderGameObject(const RaycastHit& hit) = 0;
};
