// FixedJoint2D, FrictionJoint2D, RelativeJoint2D and TargetJoint2D.

#include "Runtime/Physics2D/Joints/FixedJoint2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_friction_joint.h>
#include <box2d/b2_motor_joint.h>
#include <box2d/b2_mouse_joint.h>
#include <box2d/b2_weld_joint.h>

#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

// Builds four joint components on Box2D's weld, friction, motor and mouse joints. The member
// fields hold the settings; CreateJoint copies them into a library definition, with degrees turned
// to radians, and hands it to CreateFromDefinition. CheckConsistency brings stored values into
// range. AwakeAfterLoad, for an animated mode, clamps the limits and spring values again and
// writes them into the live joint, so animation needs no new one. Reset, CheckConsistency,
// AwakeAfterLoad and Transfer run the base version first, while the weld's DestroyJoint has work
// to do before its base.
MORVA_ATTACH_CLASS(FixedJoint2D, 255);
MORVA_ATTACH_CLASS(FrictionJoint2D, 256);
MORVA_ATTACH_CLASS(RelativeJoint2D, 254);
MORVA_ATTACH_CLASS(TargetJoint2D, 257);

namespace
{
    // Serves the force and the torque alike, in the constructor and in Reset, so a reset joint has
    // the same limits as a new one.
    constexpr float kRelativeJointDefaultMaximum = 10000.0f;
    constexpr float kRelativeJointDefaultCorrection = 0.3f;
    constexpr float kTargetJointDefaultMaxForce = 10000.0f;
    constexpr float kTargetJointDefaultFrequency = 5.0f;

    float ClampMaximum(float value)
    {
        // Used for frequencies as well as forces and torques: -5 becomes 0, and 2,000,000 becomes
        // 1,000,000.
        return ClampJointValue(value, 0.0f, kJointMaximumValue);
    }

    float ClampUnit(float value)
    {
        return ClampJointValue(value, 0.0f, 1.0f);
    }

    // Passed as a function pointer to SaveReferenceAngle, because b2Joint itself has no reference
    // angle. The cast holds as FixedJoint2D creates nothing but weld joints.
    float WeldReferenceAngle(b2Joint& joint)
    {
        return static_cast<b2WeldJoint&>(joint).GetReferenceAngle();
    }

    // Box2D takes stiffness and damping, not frequency and ratio, so both are derived from the
    // rotational inertia of the two bodies. With inertia 2, frequency 0.5 and ratio 1, the angular
    // rate is pi, the stiffness 2 * pi * pi = 19.7 and the damping 2 * 2 * 1 * pi = 12.6.
    void ApplyWeldSpring(b2WeldJoint& joint, float frequency, float dampingRatio)
    {
        float stiffness = 0.0f, damping = 0.0f;
        b2AngularStiffness(stiffness, damping, frequency, dampingRatio, joint.GetBodyA(), joint.GetBodyB());
        joint.SetStiffness(stiffness);
        joint.SetDamping(damping);
    }
}

// [SECTION] FixedJoint2D
FixedJoint2D::FixedJoint2D(MemLabelIdentifier label, CreationMode mode)
    : AnchoredJoint2D(label, mode), m_DampingRatio(0.0f), m_Frequency(0.0f)
{
}

void FixedJoint2D::Reset()
{
    Super::Reset();
    m_DampingRatio = m_Frequency = 0.0f;
}

void FixedJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_DampingRatio = ClampUnit(m_DampingRatio);
    m_Frequency = ClampMaximum(m_Frequency);
}

void FixedJoint2D::CreateJoint()
{
    if (!CanCreateJoint())
        return;
    b2Body* own = GetOwnBody();
    b2Body* other = GetConnectedBody();
    if (own == nullptr || other == nullptr)
        return;
    b2WeldJointDef def;
    ComputeAnchors(def.localAnchorA, def.localAnchorB);
    // The saved angle lets a re-created weld keep the pose of its first creation instead of
    // freezing whatever angle the bodies have drifted to.
    def.referenceAngle = ReferenceAngle(m_SavedAngle, *own, *other);
    // Frequency 0 gives stiffness 0 and damping 0, which Box2D treats as a rigid weld rather than
    // as no spring at all.
    b2AngularStiffness(def.stiffness, def.damping, m_Frequency, m_DampingRatio, own, other);
    CreateFromDefinition(def);
}

void FixedJoint2D::DestroyJoint(bool permanent)
{
    // Must come before the base call: the angle is read from the live joint, which is gone
    // afterwards.
    SaveReferenceAngle(m_SavedAngle, permanent, &WeldReferenceAngle);
    Super::DestroyJoint(permanent);
}

void FixedJoint2D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (!IsAnimated(mode))
        return;
    // Animation writes the fields directly, so the clamps run before the spring is computed from
    // them. Without a live joint the clamped values simply wait for CreateJoint.
    m_DampingRatio = ClampUnit(m_DampingRatio);
    m_Frequency = ClampMaximum(m_Frequency);
    if (GetJoint() != nullptr)
        ApplyWeldSpring(*static_cast<b2WeldJoint*>(GetJoint()), m_Frequency, m_DampingRatio);
}

template<class TransferFunction>
void FixedJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // m_SavedAngle is left out of the stored data: it belongs to the running joint, not to the
    // settings.
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
}
MORVA_IMPLEMENT_TRANSFERS(FixedJoint2D)

// [SECTION] FrictionJoint2D
FrictionJoint2D::FrictionJoint2D(MemLabelIdentifier label, CreationMode mode)
    : AnchoredJoint2D(label, mode), m_MaxForce(1.0f), m_MaxTorque(1.0f)
{
}

void FrictionJoint2D::Reset()
{
    Super::Reset();
    m_MaxForce = m_MaxTorque = 1.0f;
}

void FrictionJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Zero is a valid limit and switches off that half of the friction.
    m_MaxForce = ClampMaximum(m_MaxForce);
    m_MaxTorque = ClampMaximum(m_MaxTorque);
}

void FrictionJoint2D::CreateJoint()
{
    if (!CanCreateJoint())
        return;
    b2FrictionJointDef def;
    ComputeAnchors(def.localAnchorA, def.localAnchorB);
    // The limits are upper bounds: the solver applies just enough to stop the relative motion, up
    // to this force and this torque.
    def.maxForce = m_MaxForce;
    def.maxTorque = m_MaxTorque;
    CreateFromDefinition(def);
}

void FrictionJoint2D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (!IsAnimated(mode))
        return;
    m_MaxForce = ClampMaximum(m_MaxForce);
    m_MaxTorque = ClampMaximum(m_MaxTorque);
    // The static_cast of a null b2Joint pointer stays null, so this one test covers the case of no
    // live joint.
    if (b2FrictionJoint* joint = static_cast<b2FrictionJoint*>(GetJoint()))
    {
        joint->SetMaxForce(m_MaxForce);
        joint->SetMaxTorque(m_MaxTorque);
    }
}

template<class TransferFunction>
void FrictionJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MaxForce, "m_MaxForce");
    transfer.Transfer(m_MaxTorque, "m_MaxTorque");
}
MORVA_IMPLEMENT_TRANSFERS(FrictionJoint2D)

// [SECTION] RelativeJoint2D
RelativeJoint2D::RelativeJoint2D(MemLabelIdentifier label, CreationMode mode)
    : Joint2D(label, mode), m_MaxForce(kRelativeJointDefaultMaximum), m_MaxTorque(kRelativeJointDefaultMaximum),
      m_CorrectionScale(kRelativeJointDefaultCorrection), m_AutoConfigureOffset(true), m_LinearOffset(0.0f, 0.0f),
      m_AngularOffset(0.0f)
{
}

void RelativeJoint2D::Reset()
{
    Super::Reset();
    m_MaxForce = m_MaxTorque = kRelativeJointDefaultMaximum;
    m_CorrectionScale = kRelativeJointDefaultCorrection;
    m_AutoConfigureOffset = true;
    m_LinearOffset = Vector2f(0.0f, 0.0f);
    m_AngularOffset = 0.0f;
}

void RelativeJoint2D::CheckConsistency()
{
    // The base's break ranges hold here too (Joint2D::CheckConsistency).
    Super::CheckConsistency();
    m_MaxForce = ClampMaximum(m_MaxForce);
    m_MaxTorque = ClampMaximum(m_MaxTorque);
    m_CorrectionScale = ClampUnit(m_CorrectionScale);
    // The offset has no range limit, as a body may be held at any distance; it only has to be
    // finite.
    m_LinearOffset = FiniteJointVector(m_LinearOffset);
    // A NaN or infinity would spread through the solver to both bodies. Finite angles stay as they
    // are, so 720 is not wrapped to 0.
    if (!isfinite(m_AngularOffset))
        m_AngularOffset = 0.0f;
}

void RelativeJoint2D::SetLinearOffset(const Vector2f& offset)
{
    // The field is written even without a live joint, so that the next CreateJoint can use it.
    // AwakeAfterLoad also calls this to push an animated offset.
    m_LinearOffset = offset;
    if (b2MotorJoint* joint = static_cast<b2MotorJoint*>(GetJoint()))
        joint->SetLinearOffset(b2Vec2(offset.x, offset.y));
}

void RelativeJoint2D::CreateJoint()
{
    if (!CanCreateJoint())
        return;
    b2Body* own = GetOwnBody();
    b2Body* other = GetConnectedBody();
    if (own == nullptr || other == nullptr)
        return;
    // With auto-configuration both offsets are overwritten from the present pose, so the joint
    // starts at rest. With it off, the stored offsets stand and the bodies are driven towards
    // them.
    if (m_AutoConfigureOffset)
    {
        // b2MulT applies the inverse rotation and so brings the world difference into the own
        // body's frame. With the own body at (1, 0) turned 90 degrees and the other at (1, 2), the
        // difference (0, 2) becomes (2, 0).
        const b2Vec2 offset = b2MulT(own->GetTransform().q, other->GetPosition() - own->GetPosition());
        m_LinearOffset = Vector2f(offset.x, offset.y);
        // Body angles are radians and are not wrapped, so full turns count: 370 degrees against 0
        // gives 370, not 10.
        m_AngularOffset = (other->GetAngle() - own->GetAngle()) * kJointRadiansToDegrees;
    }
    b2MotorJointDef def;
    def.linearOffset = b2Vec2(m_LinearOffset.x, m_LinearOffset.y);
    def.angularOffset = m_AngularOffset * kJointDegreesToRadians;
    def.maxForce = m_MaxForce;
    def.maxTorque = m_MaxTorque;
    def.correctionFactor = m_CorrectionScale;
    CreateFromDefinition(def);
}

void RelativeJoint2D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (!IsAnimated(mode))
        return;
    m_MaxForce = ClampMaximum(m_MaxForce);
    m_MaxTorque = ClampMaximum(m_MaxTorque);
    m_CorrectionScale = ClampUnit(m_CorrectionScale);
    // The clamps above run with or without a live joint; everything below needs one.
    b2MotorJoint* joint = static_cast<b2MotorJoint*>(GetJoint());
    if (joint == nullptr)
        return;
    joint->SetMaxForce(m_MaxForce);
    joint->SetMaxTorque(m_MaxTorque);
    joint->SetCorrectionFactor(m_CorrectionScale);
    SetLinearOffset(m_LinearOffset);
    // The field stays in degrees and only the value passed on is converted: 90 becomes 1.571.
    joint->SetAngularOffset(m_AngularOffset * kJointDegreesToRadians);
}

template<class TransferFunction>
void RelativeJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MaxForce, "m_MaxForce");
    transfer.Transfer(m_MaxTorque, "m_MaxTorque");
    transfer.Transfer(m_CorrectionScale, "m_CorrectionScale");
    transfer.Transfer(m_AutoConfigureOffset, "m_AutoConfigureOffset");
    // The bool takes less room than the fields around it, so the stream is aligned before the
    // vector. Dropping this call would shift all that follows and break existing data.
    transfer.Align();
    transfer.Transfer(m_LinearOffset, "m_LinearOffset", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_AngularOffset, "m_AngularOffset");
}
MORVA_IMPLEMENT_TRANSFERS(RelativeJoint2D)

// [SECTION] TargetJoint2D
TargetJoint2D::TargetJoint2D(MemLabelIdentifier label, CreationMode mode)
    : Joint2D(label, mode), m_Anchor(0.0f, 0.0f), m_Target(0.0f, 0.0f), m_AutoConfigureTarget(true),
      m_MaxForce(kTargetJointDefaultMaxForce), m_DampingRatio(1.0f), m_Frequency(kTargetJointDefaultFrequency)
{
}

void TargetJoint2D::Reset()
{
    Super::Reset();
    m_Anchor = m_Target = Vector2f(0.0f, 0.0f);
    m_AutoConfigureTarget = true;
    m_MaxForce = kTargetJointDefaultMaxForce;
    m_DampingRatio = 1.0f;
    m_Frequency = kTargetJointDefaultFrequency;
}

// Without a game object or transform it returns the current target, so callers that assign the
// result leave m_Target unchanged.
Vector2f TargetJoint2D::TransformPoint() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return m_Target;
    const Vector3f position = transform->GetPosition();
    return Vector2f(position.x, position.y);
}

void TargetJoint2D::ResetToContext()
{
    m_Target = TransformPoint();
}

void TargetJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // This joint has no second body, so the base's connection settings are forced to fixed values
    // whatever was loaded.
    m_ConnectedRigidBody = nullptr;
    m_EnableCollision = true;
    m_Anchor = FiniteJointVector(m_Anchor);
    m_Target = FiniteJointVector(m_Target);
    m_MaxForce = ClampMaximum(m_MaxForce);
    m_DampingRatio = ClampUnit(m_DampingRatio);
    m_Frequency = ClampMaximum(m_Frequency);
}

void TargetJoint2D::SetTarget(const Vector2f& target)
{
    m_Target = target;
    if (b2MouseJoint* joint = static_cast<b2MouseJoint*>(GetJoint()))
        joint->SetTarget(b2Vec2(target.x, target.y));
}

// Reads the stored fields, so callers clamp or set them first. It needs a live joint because the
// stiffness depends on the masses of its bodies.
void TargetJoint2D::ApplySpring()
{
    b2MouseJoint* joint = static_cast<b2MouseJoint*>(GetJoint());
    if (joint == nullptr)
        return;
    float stiffness = 0.0f, damping = 0.0f;
    // The ground has no mass, so the own body's mass counts alone. With mass 1, frequency 5 and
    // ratio 1, the rate is 31.4, the stiffness about 987 and the damping about 62.8.
    b2LinearStiffness(stiffness, damping, m_Frequency, m_DampingRatio, joint->GetBodyA(), joint->GetBodyB());
    joint->SetMaxForce(m_MaxForce);
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

void TargetJoint2D::CreateJoint()
{
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // Done before the own body is checked, so the target follows the transform even when no joint
    // results.
    if (m_AutoConfigureTarget)
        m_Target = TransformPoint();
    // Set again here because the fields may have changed since the last CheckConsistency.
    m_ConnectedRigidBody = nullptr;
    m_EnableCollision = true;
    b2Body* own = GetOwnBody();
    if (own == nullptr)
        return;
    // The library takes its body anchor from the target at creation: the anchor's world
    // point first, the real target after.
    Vector2f scale(1.0f, 1.0f);
    if (const Transform* transform = gameObject->QueryComponent<Transform>())
    {
        const Vector3f s = transform->GetLossyScale();
        scale = Vector2f(s.x, s.y);
    }
    b2MouseJointDef def;
    // Box2D bodies carry no scale, so the anchor is scaled by hand before the body transform.
    // Anchor (0.5, 0) with scale (2, 1) on an unturned body at (3, 4) gives (4, 4).
    def.target = b2Mul(own->GetTransform(), b2Vec2(m_Anchor.x * scale.x, m_Anchor.y * scale.y));
    def.maxForce = m_MaxForce;
    CreateFromDefinition(def);
    // Has to follow creation, since it works on the live joint; the definition carried only the
    // maximum force.
    ApplySpring();
    // Moves only the target end. The body anchor is already fixed, and the gap between the two is
    // what the spring pulls closed.
    SetTarget(m_Target);
}

void TargetJoint2D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (!IsAnimated(mode))
        return;
    SetTarget(m_Target);
    m_MaxForce = ClampMaximum(m_MaxForce);
    m_DampingRatio = ClampUnit(m_DampingRatio);
    m_Frequency = ClampMaximum(m_Frequency);
    // Comes after the clamps, as it reads all three fields; it returns at once when there is no
    // joint.
    ApplySpring();
}

template<class TransferFunction>
void TargetJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Anchor, "m_Anchor", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_Target, "m_Target", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_AutoConfigureTarget, "m_AutoConfigureTarget");
    transfer.Align();
    transfer.Transfer(m_MaxForce, "m_MaxForce");
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
}
MORVA_IMPLEMENT_TRANSFERS(TargetJoint2D)
