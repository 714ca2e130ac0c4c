#pragma once
// [SECTION] ConstantForce: a behaviour of the fixed-update phase (class ID 75) that pushes
// its game object's Rigidbody each fixed step with a world force, a force in the body's
// local space, a world torque and a torque in the body's local space, all as continuous
// forces. While enabled and active it is in the fixed-update manager under key -1, so it
// runs before the physics step of that fixed step. Without a rigidbody it reports the
// missing body on every fixed step and stays enabled.

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/BehaviourManager.h"

class ConstantForce : public Behaviour
{
    MORVA_OBJECT_CLASS(ConstantForce, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 75, kFixedUpdateQueue = -1 };
    ConstantForce(MemLabelIdentifier label, CreationMode mode);

    void Reset() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    bool IsInFixedUpdateList() const { return m_FixedUpdateNode.IsLinked(); }

    const Vector3f& GetForce() const { return m_Force; }
    const Vector3f& GetRelativeForce() const { return m_RelativeForce; }
    const Vector3f& GetTorque() const { return m_Torque; }
    const Vector3f& GetRelativeTorque() const { return m_RelativeTorque; }
    void SetForce(const Vector3f& force) { m_Force = force; }
    void SetRelativeForce(const Vector3f& force) { m_RelativeForce = force; }
    void SetTorque(const Vector3f& torque) { m_Torque = torque; }
    void SetRelativeTorque(const Vector3f& torque) { m_RelativeTorque = torque; }

protected:
    ~ConstantForce() override {}

private:
    Vector3f m_Force;
    Vector3f m_RelativeForce;
    Vector3f m_Torque;
    Vector3f m_RelativeTorque;
    BehaviourListNode m_FixedUpdateNode;
};
