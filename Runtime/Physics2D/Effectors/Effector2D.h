#pragma once
// [SECTION] Effector2D: the abstract base of the 2D effectors (class 248, a behaviour).
// An effector acts through the colliders of its game object that have m_UsedByEffector
// set. The contact listener records every contact that begins between such a collider and
// another (one EffectorContact per library contact and side) and removes it when the
// contact ends; the contact filter asks the effector's collider mask in place of the layer
// matrix. The effector kinds say what a record does (OnContactBegin, OnContactPreSolve,
// FixedUpdateEffector, run by the manager after each step) through the shared steps below
// (variation, transform angle, grouping by body, forces at a point, drag, fixture bounds).
//
// Main thread only: the hooks run inside the world step.

#include <stdint.h>

#include <box2d/b2_collision.h>

#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Physics2D/Physics2DLists.h"

class b2Body;
class b2Contact;
class b2Fixture;
class Collider2D;

// One side of one library contact of an effector's collider.
struct EffectorContact
{
    b2Body* effectorBody;        // of the effector collider's first shape; null without shapes
    Collider2D* effectorCollider;
    b2Fixture* effectorFixture;
    int32_t effectorChildIndex;
    b2Body* targetBody;
    Collider2D* targetCollider;
    b2Fixture* targetFixture;
    int32_t targetChildIndex;
    b2Contact* contact;
    bool effectorIsFixtureA;
};

class Effector2D : public Behaviour
{
    MORVA_OBJECT_CLASS(Effector2D, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 248 };
    Effector2D(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Object and behaviour overrides
    // The behaviour's, then the colliders refreshed for mode 0 and bits 4 and 16.
    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    void CleanupBeforeDestroy() override;
    // Into the manager's effector list when it records contacts.
    void AddToManager() override;
    void RemoveFromManager() override;

    // [SECTION] The effector kinds' operations, in slot order
    virtual void OnContactBegin(EffectorContact& record) = 0;
    virtual void OnContactPreSolve(EffectorContact& record) = 0;
    virtual void FixedUpdateEffector(float deltaTime) = 0;
    virtual bool RecordsContacts() const = 0;
    virtual bool RejectsCollider(const Collider2D&) const { return false; }
    virtual bool SupportsColliderMask() const { return true; }
    virtual bool SupportsTriggerColliders() const = 0;
    virtual bool SupportsSolidColliders() const = 0;
    // While enabled: the effector's colliders filtered again, the touching bodies woken (a
    // static one put to rest).
    virtual void RefreshColliders();

    // [SECTION] The listener's and the filter's entry points
    // For a contact that begins, once for each side (effectorIsB false: collider is fixture A's).
    static void HandleBeginContact(bool effectorIsB, Collider2D* collider, Collider2D* other, b2Contact* contact);
    static void HandlePreSolve(bool effectorIsB, Collider2D* collider, Collider2D* other, b2Contact* contact);
    // The collider's effector forgets the contact (the last record moves into its place).
    static void RemoveContactRecord(Collider2D* collider, b2Contact* contact);
    // Both enabled and each passes the other's collider mask.
    static bool ShouldCollide(Collider2D* a, Collider2D* b);
    static bool PassesColliderMask(Collider2D* self, Collider2D* other);

    bool GetUseColliderMask() const { return m_UseColliderMask; }
    void SetUseColliderMask(bool use) { m_UseColliderMask = use; }
    uint32_t GetColliderMask() const { return m_ColliderMask.m_Bits; }
    void SetColliderMask(uint32_t mask) { m_ColliderMask.m_Bits = mask; }
    const dynamic_array<EffectorContact>& GetContactRecords() const { return m_Contacts; }
    Physics2DLink& GetManagerLink() { return m_ManagerLink; }

protected:
    ~Effector2D() override;

    // [SECTION] Shared steps of the effector kinds
    // base + variation × a draw in [0, 1].
    static float Vary(RandomGenerator& random, float base, float variation);
    // The effector transform's turn about Z in radians.
    float TransformAngle() const;
    // The records sorted by (target body, target fixture): one body's records adjacent.
    void GroupRecordsByBody();
    dynamic_array<EffectorContact>& GetMutableRecords() { return m_Contacts; }
    // A dynamic body woken and pushed at a world point.
    static void ApplyForceAtPoint(b2Body& body, const b2Vec2& force, const b2Vec2& point);
    // Velocities × 1 / (1 + coefficient · Δt), not on a static body (nor angular with fixed
    // rotation); nothing for a coefficient of 0 or less.
    static void ApplyLinearDrag(b2Body& body, float drag, float deltaTime);
    static void ApplyAngularDrag(b2Body& body, float drag, float deltaTime);
    // The world box of the record's target fixture for its child.
    static b2AABB TargetBounds(const EffectorContact& record);

private:
    static EffectorContact MakeRecord(bool effectorIsB, Collider2D* collider, Collider2D* other, b2Contact* contact);

    dynamic_array<EffectorContact> m_Contacts;
    bool m_UseColliderMask;
    BitField m_ColliderMask;
    Physics2DLink m_ManagerLink;
};
