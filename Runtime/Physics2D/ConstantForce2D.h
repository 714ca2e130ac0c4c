#pragma once
// [SECTION] PhysicsUpdateBehaviour2D and ConstantForce2D.
// PhysicsUpdateBehaviour2D (class 246, abstract) is a behaviour of the fixed-update phase:
// while enabled and active it is in the fixed-update manager under key -1, so its
// FixedUpdate runs each fixed step before the physics steps of that step.
// ConstantForce2D (class 247) adds, each fixed step, a world force, a force turned with the
// body and a torque (degrees, applied in radians) to the game object's Rigidbody2D; the
// rigid body applies them to a dynamic body only.

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/BehaviourManager.h"

class PhysicsUpdateBehaviour2D : public Behaviour
{
    MORVA_OBJECT_CLASS(PhysicsUpdateBehaviour2D, Behaviour)
public:
    enum { kClassID = 246, kFixedUpdateQueue = -1 };
    PhysicsUpdateBehaviour2D(MemLabelIdentifier label, CreationMode mode);

    void AddToManager() override;
    void RemoveFromManager() override;
    bool IsInFixedUpdateList() const { return m_FixedUpdateNode.IsLinked(); }

protected:
    ~PhysicsUpdateBehaviour2D() override {}

private:
    BehaviourListNode m_FixedUpdateNode;
};

class ConstantForce2D : public PhysicsUpdateBehaviour2D
{
    MORVA_OBJECT_CLASS(ConstantForce2D, PhysicsUpdateBehaviour2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 247 };
    ConstantForce2D(MemLabelIdentifier label, CreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    void FixedUpdate() override;

    const Vector2f& GetForce() const { return m_Force; }
    const Vector2f& GetRelativeForce() const { return m_RelativeForce; }
    float GetTorque() const { return m_Torque; }
    void SetForce(const Vector2f& force) { m_Force = force; }
    void SetRelativeForce(const Vector2f& force) { m_RelativeForce = force; }
    void SetTorque(float degrees) { m_Torque = degrees; }

protected:
    ~ConstantForce2D() override {}

private:
    Vector2f m_Force;
    Vector2f m_RelativeForce;
    float m_Torque;  // degrees
};
