#pragma once
// [SECTION] The joints that hold or drag whole bodies.
// FixedJoint2D (class 255, library weld joint) welds two bodies, rigid at frequency 0 or
// through an angular spring, keeping the relative angle of its first creation like the
// hinge. FrictionJoint2D (class 256, friction joint) slows their relative motion with a
// bounded force and torque. RelativeJoint2D (class 254, motor joint) holds the connected
// body at a linear and angular offset in the own body's frame; m_AngularOffset is degrees
// like every angle field, measured again at each creation with auto-configuration.
// TargetJoint2D (class 257, mouse joint with the ground as body A) pulls the anchor point of
// its body to a world target through a spring; it never uses a connected body.

#include "Runtime/Physics2D/Joints/Joint2D.h"

class FixedJoint2D : public AnchoredJoint2D
{
    MORVA_OBJECT_CLASS(FixedJoint2D, AnchoredJoint2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 255 };
    FixedJoint2D(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void CreateJoint() override;
    void DestroyJoint(bool permanent) override;

    float GetDampingRatio() const { return m_DampingRatio; }
    void SetDampingRatio(float ratio) { m_DampingRatio = ratio; }
    float GetFrequency() const { return m_Frequency; }
    void SetFrequency(float frequency) { m_Frequency = frequency; }

protected:
    ~FixedJoint2D() override {}

private:
    float m_DampingRatio;
    float m_Frequency;
    SavedReferenceAngle2D m_SavedAngle;
};

class FrictionJoint2D : public AnchoredJoint2D
{
    MORVA_OBJECT_CLASS(FrictionJoint2D, AnchoredJoint2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 256 };
    FrictionJoint2D(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void CreateJoint() override;

    float GetMaxForce() const { return m_MaxForce; }
    void SetMaxForce(float force) { m_MaxForce = force; }
    float GetMaxTorque() const { return m_MaxTorque; }
    void SetMaxTorque(float torque) { m_MaxTorque = torque; }

protected:
    ~FrictionJoint2D() override {}

private:
    float m_MaxForce;
    float m_MaxTorque;
};

class RelativeJoint2D : public Joint2D
{
    MORVA_OBJECT_CLASS(RelativeJoint2D, Joint2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 254 };
    RelativeJoint2D(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void CreateJoint() override;

    float GetMaxForce() const { return m_MaxForce; }
    void SetMaxForce(float force) { m_MaxForce = force; }
    float GetMaxTorque() const { return m_MaxTorque; }
    void SetMaxTorque(float torque) { m_MaxTorque = torque; }
    float GetCorrectionScale() const { return m_CorrectionScale; }
    void SetCorrectionScale(float scale) { m_CorrectionScale = scale; }
    bool GetAutoConfigureOffset() const { return m_AutoConfigureOffset; }
    void SetAutoConfigureOffset(bool on) { m_AutoConfigureOffset = on; }
    const Vector2f& GetLinearOffset() const { return m_LinearOffset; }
    // Stored; the live joint's offset set.
    void SetLinearOffset(const Vector2f& offset);
    float GetAngularOffset() const { return m_AngularOffset; }
    void SetAngularOffset(float degrees) { m_AngularOffset = degrees; }

protected:
    ~RelativeJoint2D() override {}

private:
    float m_MaxForce;
    float m_MaxTorque;
    float m_CorrectionScale;
    bool m_AutoConfigureOffset;
    Vector2f m_LinearOffset;
    float m_AngularOffset;  // degrees
};

class TargetJoint2D : public Joint2D
{
    MORVA_OBJECT_CLASS(TargetJoint2D, Joint2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 257 };
    TargetJoint2D(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // The target at the transform's world position.
    void ResetToContext() override;
    void CreateJoint() override;
    bool ConnectedBodyIsBodyA() const override { return true; }
    bool UsesConnectedBody() const override { return false; }

    const Vector2f& GetAnchor() const { return m_Anchor; }
    void SetAnchor(const Vector2f& anchor) { m_Anchor = anchor; }
    const Vector2f& GetTarget() const { return m_Target; }
    // Stored; the live joint's target set (the library wakes the body).
    void SetTarget(const Vector2f& target);
    bool GetAutoConfigureTarget() const { return m_AutoConfigureTarget; }
    void SetAutoConfigureTarget(bool on) { m_AutoConfigureTarget = on; }
    float GetMaxForce() const { return m_MaxForce; }
    void SetMaxForce(float force) { m_MaxForce = force; }
    float GetDampingRatio() const { return m_DampingRatio; }
    void SetDampingRatio(float ratio) { m_DampingRatio = ratio; }
    float GetFrequency() const { return m_Frequency; }
    void SetFrequency(float frequency) { m_Frequency = frequency; }

protected:
    ~TargetJoint2D() override {}

private:
    // The transform's world position (x, y).
    Vector2f TransformPoint() const;
    void ApplySpring();

    Vector2f m_Anchor;
    Vector2f m_Target;
    bool m_AutoConfigureTarget;
    float m_MaxForce;
    float m_DampingRatio;
    float m_Frequency;
};
