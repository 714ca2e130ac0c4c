#pragma once
// [SECTION] The motorised anchored joints and their value types.
// HingeJoint2D (class 233, library revolute joint) lets the bodies turn about a shared
// point, SliderJoint2D (class 234, prismatic) slide along one direction, WheelJoint2D
// (class 235, wheel) holds a body on a sprung line; each with an optional motor, the hinge
// and slider with limits. Angles and angular speeds are degrees in the fields and radians in
// the library; the slider's motor speed is units per second. Hinge and slider keep the
// relative angle of their first creation across re-creation (SavedReferenceAngle2D); a
// permanent destruction forgets it. A wheel joint needs a connected rigidbody (it never
// joins the ground). Animated motors and limits reach the live joint without a new one,
// the stored use flags kept.

#include "Runtime/Physics2D/Joints/Joint2D.h"

// [SECTION] Value types
struct JointMotor2D
{
    float m_MotorSpeed = 0.0f;
    float m_MaximumMotorForce = 10000.0f;
    static const char* GetTypeString() { return "JointMotor2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
        transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
    }
    // Speed within ±1,000,000, force within [0, 1,000,000].
    void Clamp();
};

struct JointAngleLimits2D
{
    float m_LowerAngle = 0.0f;
    float m_UpperAngle = 359.0f;
    static const char* GetTypeString() { return "JointAngleLimits2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerAngle, "m_LowerAngle");
        transfer.Transfer(m_UpperAngle, "m_UpperAngle");
    }
};

struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0.0f;
    float m_UpperTranslation = 0.0f;
    static const char* GetTypeString() { return "JointTranslationLimits2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerTranslation, "m_LowerTranslation");
        transfer.Transfer(m_UpperTranslation, "m_UpperTranslation");
    }
};

struct JointSuspension2D
{
    float m_DampingRatio = 0.7f;
    float m_Frequency = 2.0f;
    float m_Angle = 90.0f;
    static const char* GetTypeString() { return "JointSuspension2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
        transfer.Transfer(m_Angle, "m_Angle");
    }
};

// [SECTION] HingeJoint2D
class HingeJoint2D : public AnchoredJoint2D
{
    MORVA_OBJECT_CLASS(HingeJoint2D, AnchoredJoint2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 233 };
    HingeJoint2D(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void CreateJoint() override;
    void DestroyJoint(bool permanent) override;

    const JointMotor2D& GetMotor() const { return m_Motor; }
    const JointAngleLimits2D& GetLimits() const { return m_AngleLimits; }
    bool GetUseMotor() const { return m_UseMotor; }
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseMotor(bool on) { m_UseMotor = on; }
    void SetUseLimits(bool on) { m_UseLimits = on; }
    // Stored clamped, the use flag set, the live joint's motor on.
    void SetMotor(const JointMotor2D& motor);
    // Stored clamped (order kept), the use flag set, the live joint's limits on.
    void SetLimits(const JointAngleLimits2D& limits);

protected:
    ~HingeJoint2D() override {}

private:
    bool m_UseMotor;
    JointMotor2D m_Motor;
    bool m_UseLimits;
    JointAngleLimits2D m_AngleLimits;
    SavedReferenceAngle2D m_SavedAngle;
};

// [SECTION] SliderJoint2D
class SliderJoint2D : public AnchoredJoint2D
{
    MORVA_OBJECT_CLASS(SliderJoint2D, AnchoredJoint2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 234 };
    SliderJoint2D(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void CreateJoint() override;
    void DestroyJoint(bool permanent) override;

    float GetAngle() const { return m_Angle; }
    void SetAngle(float degrees) { m_Angle = degrees; }
    bool GetAutoConfigureAngle() const { return m_AutoConfigureAngle; }
    void SetAutoConfigureAngle(bool on) { m_AutoConfigureAngle = on; }
    const JointMotor2D& GetMotor() const { return m_Motor; }
    const JointTranslationLimits2D& GetLimits() const { return m_TranslationLimits; }
    bool GetUseMotor() const { return m_UseMotor; }
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseMotor(bool on) { m_UseMotor = on; }
    void SetUseLimits(bool on) { m_UseLimits = on; }
    void SetMotor(const JointMotor2D& motor);
    // Stored clamped with the upper raised to the lower, the use flag set, the live limits on.
    void SetLimits(const JointTranslationLimits2D& limits);

protected:
    ~SliderJoint2D() override {}

private:
    bool m_AutoConfigureAngle;
    float m_Angle;  // degrees, in the own body's frame
    bool m_UseMotor;
    JointMotor2D m_Motor;
    bool m_UseLimits;
    JointTranslationLimits2D m_TranslationLimits;
    SavedReferenceAngle2D m_SavedAngle;
};

// [SECTION] WheelJoint2D
class WheelJoint2D : public AnchoredJoint2D
{
    MORVA_OBJECT_CLASS(WheelJoint2D, AnchoredJoint2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 235 };
    WheelJoint2D(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void CreateJoint() override;

    const JointSuspension2D& GetSuspension() const { return m_Suspension; }
    void SetSuspension(const JointSuspension2D& suspension) { m_Suspension = suspension; }
    const JointMotor2D& GetMotor() const { return m_Motor; }
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool on) { m_UseMotor = on; }
    // Stored as given, the use flag set, the live joint's motor on.
    void SetMotor(const JointMotor2D& motor);

protected:
    ~WheelJoint2D() override {}

private:
    JointSuspension2D m_Suspension;
    bool m_UseMotor;
    JointMotor2D m_Motor;
};
