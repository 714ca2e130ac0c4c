#pragma once
// [SECTION] IPhysics2D: what other modules ask of the 2D physics module.
// Reached through GetIPhysics2D() (ModuleInterfaces.h), null while the module is absent; the
// module grows this interface as its callers need more of it.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"

class Collider2D;
class GameObject;
class Rigidbody2D;
struct Ray;
struct ScriptingObject;
template<class T, size_t Align> class dynamic_array;

// What a contact callback hands its collision argument over as (the contact dispatch
// defines it).
struct Collision2DRecord;
// Four particles for the world queries, each quantity as four lanes (one particle a lane).
// Spare lanes of the last block copy the last particle; their index (not below the
// particle count) excludes them. The collision query reads neither endZ nor result; the
// trigger test sets result to 1 for a lane that meets a collider and never clears it.
struct alignas(16) ParticleQueryBlock2D
{
    int32_t index[4];
    float startX[4];
    float startY[4];
    float startZ[4];
    float endX[4];
    float endY[4];
    float endZ[4];
    float radius[4];
    int32_t result[4];
};

// A 2D collider a query met.
struct RaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    Collider2D* collider;
};

// One particle's collision with the world: fifteen 32-bit values.
struct ParticleCollision2D
{
    int32_t particleIndex;
    float start[3];
    float direction[3];
    float normal[3];
    float point[3];
    int32_t colliderInstanceID;
    int32_t bodyInstanceID;  // the collider's attached rigidbody, else the collider
};

// The operations in slot order.
class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}

    // The fixed step (each fixed update) and the interpolation pass (each frame after the
    // fixed updates); both do nothing while the world is not playing this frame.
    virtual void Simulate() = 0;
    virtual void UpdateInterpolation() = 0;
    // The script object of a collision callback's argument.
    virtual ScriptingObject* CreateCollision2D(const Collision2DRecord& record) = 0;

    // The first 2D collider on the layers of layerMask that the 3D ray (unit direction) meets
    // within distance. True with the hit written to hit.
    virtual bool GetRayIntersectionFirst(const Ray& ray, uint32_t layerMask, RaycastHit2D& hit, float distance) = 0;
    // The game object a hit stands for: the collider's attached rigidbody's, else the
    // collider's; null for a hit without a collider.
    virtual GameObject* GetHitGameObject(const RaycastHit2D& hit) = 0;
    // Particle collision and trigger tests against the world (worker jobs; they only read).
    virtual void IntersectParticles(const ParticleQueryBlock2D* blocks, int blockCount, int particleCount,
                                    dynamic_array<ParticleCollision2D, alignof(ParticleCollision2D)>& collisions,
                                    uint32_t layerMask, int maxCandidates) = 0;
    // The first 2D collider of each ID's game object, missing ones skipped; the number found.
    virtual int GetCollidersFromInstanceIDs(const int32_t* instanceIDs, Collider2D** colliders, int count) = 0;
    virtual void TestParticleTriggers(ParticleQueryBlock2D* blocks, int blockCount, Collider2D* const* colliders,
                                      int colliderCount) = 0;
    // (0, 0) without a library body or for a static one; else the body's linear velocity.
    virtual Vector2f GetRigidbodyVelocity(const Rigidbody2D& body) = 0;
    // Its body type is kinematic.
    virtual bool IsRigidbodyKinematic(const Rigidbody2D& body) = 0;
};
