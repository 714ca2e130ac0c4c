/*
 * Pushes and turns the Rigidbody found on the same game object with four stored vectors, once per
 * fixed update. AddToManager links the component's list node into the fixed-update queue, which is
 * how FixedUpdate comes to be called, and RemoveFromManager takes it out again. The vectors are
 * plain state: a new value takes effect at the next FixedUpdate, with nothing to refresh.
 */
#include "Runtime/Physics/ConstantForce.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

MORVA_ATTACH_CLASS(ConstantForce, 75);

ConstantForce::ConstantForce(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode),
      m_Force(0.0f, 0.0f, 0.0f),
      m_RelativeForce(0.0f, 0.0f, 0.0f),
      m_Torque(0.0f, 0.0f, 0.0f),
      m_RelativeTorque(0.0f, 0.0f, 0.0f),
      m_FixedUpdateNode(this)
{
}

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = Vector3f(0.0f, 0.0f, 0.0f);
    m_RelativeForce = Vector3f(0.0f, 0.0f, 0.0f);
    m_Torque = Vector3f(0.0f, 0.0f, 0.0f);
    m_RelativeTorque = Vector3f(0.0f, 0.0f, 0.0f);
}

void ConstantForce::AddToManager()
{
    if (FixedBehaviourManager* manager = GetFixedBehaviourManager())
        manager->AddBehaviour(m_FixedUpdateNode, kFixedUpdateQueue);
}

void ConstantForce::RemoveFromManager()
{
    // With no manager to take the node out, it is unlinked directly, so it does not stay linked.
    if (FixedBehaviourManager* manager = GetFixedBehaviourManager())
        manager->RemoveBehaviour(m_FixedUpdateNode);
    else
        m_FixedUpdateNode.Unlink();
}

void ConstantForce::FixedUpdate()
{
    // The body is looked up on every call instead of being cached, so one added or removed between
    // steps needs no notification here.
    GameObject* gameObject = GetGameObjectPtr();
    Rigidbody* body = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody>() : nullptr;
    if (body == nullptr)
    {
        ErrorStringObject("ConstantForce requires a Rigidbody component, but non is present.", GetInstanceID());
        return;
    }
    body->AddForce(m_Force, kPhysicsForce);
    body->AddRelativeForce(m_RelativeForce, kPhysicsForce);
    body->AddTorque(m_Torque, kPhysicsForce);
    body->AddRelativeTorque(m_RelativeTorque, kPhysicsForce);
}

template<class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
}

MORVA_IMPLEMENT_TRANSFERS(ConstantForce)
