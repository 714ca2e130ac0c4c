/*
 * Enlists behaviours for the fixed update and, on each such update, pushes a constant load onto a
 * rigid body. The base class only links and unlinks its list node; the derived class supplies the
 * FixedUpdate that does the work. Loaded values pass CheckConsistency, which turns numbers that
 * are not finite into zero before they can reach the body.
 */
#include "Runtime/Physics2D/ConstantForce2D.h"

#include <math.h>

#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

MORVA_ATTACH_CLASS(ConstantForce2D, 247);

namespace
{
    constexpr float kConstantForceDegreesToRadians = 0.017453292f;

    Vector2f FiniteOrZero(const Vector2f& v)
    {
        // One bad component clears the whole vector: (3, NaN) becomes (0, 0), not (3, 0).
        return isfinite(v.x) && isfinite(v.y) ? v : Vector2f(0.0f, 0.0f);
    }
}

// [SECTION] PhysicsUpdateBehaviour2D
PhysicsUpdateBehaviour2D::PhysicsUpdateBehaviour2D(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_FixedUpdateNode(this)
{
}

void PhysicsUpdateBehaviour2D::AddToManager()
{
    if (FixedBehaviourManager* manager = GetFixedBehaviourManager())
        manager->AddBehaviour(m_FixedUpdateNode, kFixedUpdateQueue);
}

void PhysicsUpdateBehaviour2D::RemoveFromManager()
{
    // Without a manager the node is unlinked directly, so IsInFixedUpdateList doesn't go on
    // reporting true.
    if (FixedBehaviourManager* manager = GetFixedBehaviourManager())
        manager->RemoveBehaviour(m_FixedUpdateNode);
    else
        m_FixedUpdateNode.Unlink();
}

// [SECTION] ConstantForce2D
ConstantForce2D::ConstantForce2D(MemLabelIdentifier label, CreationMode mode)
    : PhysicsUpdateBehaviour2D(label, mode), m_Force(0.0f, 0.0f), m_RelativeForce(0.0f, 0.0f), m_Torque(0.0f)
{
}

void ConstantForce2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Force = FiniteOrZero(m_Force);
    m_RelativeForce = FiniteOrZero(m_RelativeForce);
    if (!isfinite(m_Torque))
        m_Torque = 0.0f;
}

void ConstantForce2D::Reset()
{
    Super::Reset();
    m_Force = Vector2f(0.0f, 0.0f);
    m_RelativeForce = Vector2f(0.0f, 0.0f);
    m_Torque = 0.0f;
}

void ConstantForce2D::FixedUpdate()
{
    GameObject* gameObject = GetGameObjectPtr();
    // Looked up on each step and not cached, so a body added or removed later is noticed; without
    // one the step does nothing.
    Rigidbody2D* body = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody2D>() : nullptr;
    if (body == nullptr)
        return;
    body->AddForce(m_Force, kForceMode2DForce);
    body->AddRelativeForce(m_RelativeForce, kForceMode2DForce);
    // The mode comes first here, unlike in the two force calls. A torque of 90 is passed on as
    // about 1.5708.
    body->AddTorque(kForceMode2DForce, m_Torque * kConstantForceDegreesToRadians);
}

template<class TransferFunction>
void ConstantForce2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
}

MORVA_IMPLEMENT_TRANSFERS(ConstantForce2D)
