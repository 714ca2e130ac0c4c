#pragma once
// [SECTION] The contact dispatch: which fixture pairs may touch (WorldContactFilter2D), what
// the library reports of touching pairs during a step (CollisionListener2D), and after the
// step the script messages "OnCollisionEnter2D/Stay2D/Exit2D" and "OnTriggerEnter2D/
// Stay2D/Exit2D". Records are per collider pair (ordered by instance ID, lower first), in
// a ColliderPairTable2D whose bucket order is the order of the messages:
//   state   1 entered, 4 staying, 2 exited, 3 entered and exited before the flush;
//           0 in a delivery list: the remaining sends are skipped
//   flush   per pair in bucket order: copied into the delivery list (staying pairs only
//           when a body is awake), 3 -> Enter and Exit copies and erased, 2 -> erased,
//           1 -> 4; then the copies are delivered with immediate destruction refused
//   recheck a collider rebuilding in place marks its pairs; the new shapes' contacts only
//           change the touching count, and a pair still at 0 exits at the next flush
// Main thread only; the library calls the listener and the filter inside the step.

#include <stdint.h>

#include <box2d/b2_world_callbacks.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Physics2D/Contacts/ColliderPairTable2D.h"

class b2Fixture;
class Collider2D;
class Rigidbody2D;

enum CollisionState2D : int32_t
{
    kCollisionStateSkipped = 0,
    kCollisionStateEntered = 1,
    kCollisionStateExited = 2,
    kCollisionStateEnteredAndExited = 3,
    kCollisionStateStaying = 4,
};

// One library contact (fixture pair and child pair) of a collision pair, in key order.
struct ContactEntry2D
{
    uint8_t removed;   // ended in the step the pair entered: kept for the Enter message
    uint8_t enabled;
    b2Fixture* fixtureA;
    b2Fixture* fixtureB;
    int32_t childIndexA;
    int32_t childIndexB;
    int32_t pointCount;
    float normal[2];             // from collider B towards collider A
    float points[2][2];          // world space
    float relativeVelocities[2][2];  // body B's material point's velocity less body A's
    float separations[2];
    float normalImpulses[2];
    float tangentImpulses[2];
};

struct Collision2DRecord
{
    Collision2DRecord() : contacts(kMemPhysics2D) {}

    dynamic_array<ContactEntry2D> contacts;
    int32_t state = kCollisionStateEntered;
    int32_t touchingCount = 0;
    Rigidbody2D* rigidbodyA = nullptr;
    Rigidbody2D* rigidbodyB = nullptr;
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    uint8_t enabled = 0;
    uint8_t trigger = 0;
    uint8_t recheck = 0;
    Collider2D* receiver = nullptr;  // during delivery only

    bool Names(const Collider2D* collider) const { return colliderA == collider || colliderB == collider; }
};

// The collider a library fixture belongs to (null for fixtures no collider made).
Collider2D* GetColliderOfFixture(const b2Fixture* fixture);

class WorldContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

class CollisionListener2D : public b2ContactListener
{
public:
    CollisionListener2D();
    ~CollisionListener2D() override;

    // [SECTION] The library's callbacks
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    // [SECTION] Operations
    // Every pair, or those naming the collider; delivered when deliver is set.
    void FlushCallbacks(const Collider2D* collider, bool deliver);
    // Erased without a message.
    void DropCallbacks(const Collider2D* collider);
    // Every pair erased (the world went).
    void Clear();
    void RecheckCallbacks(const Collider2D* collider);
    // In every delivery under way, the records naming the collider get state 0 (a callback
    // disabled, deactivated or destroyed it).
    void StopDeliveriesNaming(const Collider2D* collider);

    // [SECTION] Inspection (tests and benchmarks)
    const ColliderPairTable2D<Collision2DRecord>& GetPairs() const { return m_Pairs; }
    Collision2DRecord* FindPair(const Collider2D* a, const Collider2D* b);

private:
    struct DeliveryList;
    void DispatchCallbacks(DeliveryList& list);
    // The flush of the pair in bucket index; the pair may be erased.
    void FlushPairAt(uint32_t index, DeliveryList* list);
    // Erases the pair in bucket index and forgets it in both colliders' partners.
    void ErasePairAt(uint32_t index);
    // The bucket indices of the collider's pairs, ascending.
    void CollectPairIndices(const Collider2D* collider, dynamic_array<uint32_t>& indices) const;
    Collision2DRecord* FindRecord(b2Contact* contact, bool& fixtureAIsColliderA);
    static ContactEntry2D* FindEntry(Collision2DRecord& record, b2Contact* contact, bool fixtureAIsColliderA);

    ColliderPairTable2D<Collision2DRecord> m_Pairs;
    enum { kMaxNestedDeliveries = 16 };
    DeliveryList* m_Deliveries[kMaxNestedDeliveries];
    int m_DeliveryDepth;
};
