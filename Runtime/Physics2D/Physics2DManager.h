#pragma once
// [SECTION] The 2D physics manager and the world state.
// Physics2DManager implements IPhysics2D: made by the module's initialise hook and
// published with SetIPhysics2D (Physics2DModule.h). It holds the bodies in 64 lists by
// transform depth (so the write-back after a step reaches parents before children without
// sorting), the list of bodies that interpolate or extrapolate (rebuilt from the depth
// lists when a body joined or left), the effectors and breakable joints, and the set of
// collider pairs whose collisions are ignored.
//
// Physics2DState is the one world: the library world, its static ground body, the contact
// listener with its pair records and the contact filter (Contacts/CollisionListener2D.h), made
// when the Physics2DSettings class is initialised (player-loop slots 42, the fixed step,
// and 48, the interpolation pass, filled then) and destroyed at its clean-up; after a scene
// unload a world that holds nothing but the ground body is made anew with the settings'
// gravity. Main thread only.
//
// Each fixed step: the world step, the write-back, the effectors' step, the joint breaks,
// then the contact callbacks of the step.
//
// Sections: the manager (IPhysics2D, registrations, ignored pairs, contact callbacks,
// message switches), the state.

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Startup/IPhysics2D.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Physics2D/Contacts/ColliderPairTable2D.h"
#include "Runtime/Physics2D/Physics2DLists.h"

class b2Body;
class b2World;
class Collider2D;
class CollisionListener2D;
class Rigidbody2D;
class WorldContactFilter2D;
struct ContactFilter2D;
struct TypeRecord;

// The player-loop slots of the fixed step and of the interpolation pass.
enum Physics2DPlayerLoopSlot : int
{
    kPhysics2DFixedStepSlot = 42,
    kPhysics2DInterpolationSlot = 48,
};

class Physics2DManager : public IPhysics2D
{
public:
    enum { kDepthListCount = 64 };

    Physics2DManager();
    ~Physics2DManager() override;
    Physics2DManager(const Physics2DManager&) = delete;
    Physics2DManager& operator=(const Physics2DManager&) = delete;

    // [SECTION] IPhysics2D
    void Simulate() override;
    void UpdateInterpolation() override;
    ScriptingObject* CreateCollision2D(const Collision2DRecord& record) override;
    // The queries (Queries/Physics2DQueries.cpp); the particle collision and trigger tests
    // come with the particle modules' blocks and until then find nothing.
    bool GetRayIntersectionFirst(const Ray& ray, uint32_t layerMask, RaycastHit2D& hit, float distance) override;
    GameObject* GetHitGameObject(const RaycastHit2D& hit) override;
    void IntersectParticles(const ParticleQueryBlock2D* blocks, int blockCount, int particleCount,
                            dynamic_array<ParticleCollision2D, alignof(ParticleCollision2D)>& collisions,
                            uint32_t layerMask, int maxCandidates) override;
    int GetCollidersFromInstanceIDs(const int32_t* instanceIDs, Collider2D** colliders, int count) override;
    void TestParticleTriggers(ParticleQueryBlock2D* blocks, int blockCount, Collider2D* const* colliders,
                              int colliderCount) override;
    Vector2f GetRigidbodyVelocity(const Rigidbody2D& body) override;
    bool IsRigidbodyKinematic(const Rigidbody2D& body) override;

    // [SECTION] Queries (main thread)
    // The hits along a ray, nearest first, at most maxCount written; start-in-collider hits
    // by the settings. An infinite distance casts 100000 units and reports fractions as
    // distances along the ray.
    int Raycast(const Vector2f& origin, const Vector2f& direction, float distance, const ContactFilter2D& filter,
                RaycastHit2D* results, int maxCount);
    // The 2D colliders a 3D ray crosses within distance, in its depth order; each hit's point
    // is where the ray meets the collider's plane. Empty for a ray that does not cross depth.
    int GetRayIntersection(const Ray& ray, float distance, uint32_t layerMask, dynamic_array<RaycastHit2D>& hits);
    int GetRayIntersectionNonAlloc(const Ray& ray, uint32_t layerMask, RaycastHit2D* results, int maxCount, float distance);
    // The colliders whose shapes contain the point, by world z ascending.
    int OverlapPoint(const Vector2f& point, const ContactFilter2D& filter, const Collider2D* ignored,
                     dynamic_array<Collider2D*>& results);

    // [SECTION] Registrations
    // At the end of list min(depth, 63) (out of any depth list first); the lists are stale.
    void RegisterBody(Rigidbody2D& body);
    // Out of its depth list and the interpolation list; the lists are stale.
    void UnregisterBody(Rigidbody2D& body);
    // The effectors that keep contact records and the joints with a finite break force or
    // torque, by their links (owned by the effector and the joint).
    void AddEffector(Physics2DLink& link) { m_Effectors.PushBack(link); }
    void RemoveEffector(Physics2DLink& link) { Physics2DList::Remove(link); }
    void AddBreakableJoint(Physics2DLink& link) { m_Joints.PushBack(link); }
    void RemoveBreakableJoint(Physics2DLink& link) { Physics2DList::Remove(link); }
    bool IsRigidbodySleeping(const Rigidbody2D& body) const;

    // [SECTION] Ignored pairs (ordered by instance ID, lower first)
    bool IsCollisionIgnored(const Collider2D* a, const Collider2D* b) const;
    // Every pair that names the collider.
    void RemoveIgnoredPairs(const Collider2D* collider);
    // Adds or removes one pair; nothing for a null collider or a collider with itself.
    void SetCollisionIgnored(const Collider2D* a, const Collider2D* b, bool ignore);

    // [SECTION] Contact callbacks (the listener's, for one collider)
    // Its pairs flushed, their messages delivered when deliver is set.
    void FlushColliderCallbacks(const Collider2D* collider, bool deliver);
    // Its pairs erased without a message.
    void DropColliderCallbacks(const Collider2D* collider);
    // Its pairs wait to learn whether the rebuilt shapes still touch.
    void RecheckColliderCallbacks(const Collider2D* collider);
    // Deliveries under way skip the records naming it (with m_ChangeStopsCallbacks).
    void StopDeliveriesNaming(const Collider2D* collider);

    // [SECTION] Message switches
    // Sets or clears the "OnTransformChanged" bit of every collider class.
    void SetColliderTransformMessages(bool on);
    bool GetColliderTransformMessages() const { return m_ColliderTransformMessagesOn != 0; }

    // [SECTION] Inspection (tests)
    const Physics2DList& GetDepthList(int index) const { return m_DepthLists[index]; }
    const Physics2DList& GetInterpolationList() const { return m_InterpolationList; }
    bool AreListsStale() const { return m_ListsStale != 0; }

private:

    void WriteBackBodies();
    void FindColliderTypes();
    // The listed joints whose reaction exceeds a break value: "OnJointBreak2D", then gone.
    void BreakOverloadedJoints(float dt);

    // Keyed and hashed as the contact pairs; the values mean nothing.
    ColliderPairTable2D<uint8_t> m_IgnoredPairs;
    Physics2DList m_DepthLists[kDepthListCount];
    Physics2DList m_Effectors;
    Physics2DList m_Joints;
    Physics2DList m_InterpolationList;
    dynamic_array<const TypeRecord*> m_ColliderTypes;  // every non-abstract collider class
    uint8_t m_ColliderTypesFound;
    uint8_t m_ColliderTransformMessagesOn;
    uint8_t m_ListsStale;
};

// The published manager when it is this module's (null otherwise).
Physics2DManager* GetPhysics2DManager();

// [SECTION] The state
class Physics2DState
{
public:
    // Class initialisation of Physics2DSettings: the state, the listener and the filter, the
    // world with gravity (0, -9.81), the two player-loop slots. Nothing when it exists.
    static void Create();
    // Class clean-up: the world, then the state; the slots emptied.
    static void Destroy();
    // Null before Create and after Destroy.
    static Physics2DState* Get();

    // After a scene's objects were unloaded: a world of at most one body and no joint,
    // whose ground body has no fixture and no joint, is made anew with the settings' gravity.
    static void ResetWorldIfEmpty(int sceneHandle);

    b2World* GetWorld() const { return m_World; }
    b2Body* GetGroundBody() const { return m_GroundBody; }
    Physics2DManager* GetManager() const { return m_Manager; }
    CollisionListener2D* GetContactListener() const { return m_Listener; }

    void CreateWorld(const Vector2f& gravity);
    void DestroyWorld();

private:
    Physics2DState() = default;
    friend struct Physics2DStateAllocation;

    Physics2DManager* m_Manager = nullptr;
    b2World* m_World = nullptr;
    b2Body* m_GroundBody = nullptr;
    CollisionListener2D* m_Listener = nullptr;
    WorldContactFilter2D* m_Filter = nullptr;
};

// What the world step and the write-back do with a body whose pose became non-finite: at
// the origin, at rest, its joints and constraints made again.
void ResetNonFiniteBody(Rigidbody2D& body);
