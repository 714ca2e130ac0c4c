#pragma once
// [SECTION] HingeJoint (Morva::HingeJoint, class ID 59): turns about one axis with an
// optional limit, spring or motor. Its kit joint is a revolute joint, or a six-axis joint
// whose only free or limited axis is the twist while the spring is in use (spring on and
// motor off). The kit joint is replaced at every creation; the frames survive the swap.
// The kit measures the angle the other way round: limits and motor speed are negated.
// Also the records JointSpring, JointMotor and JointLimits (the wheel collider stores its
// suspension spring as a JointSpring).

#include <stdint.h>

#include "Runtime/Physics/Joint.h"

struct JointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;  // rest angle, degrees
    static const char* GetTypeString() { return "JointSpring"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring");
        transfer.Transfer(damper, "damper");
        transfer.Transfer(targetPosition, "targetPosition");
    }
};

struct JointMotor
{
    float targetVelocity = 0.0f;  // degrees per second
    float force = 0.0f;
    int32_t freeSpin = 0;
    static const char* GetTypeString() { return "JointMotor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(targetVelocity, "targetVelocity");
        transfer.Transfer(force, "force");
        transfer.Transfer(freeSpin, "freeSpin");
    }
};

struct JointLimits
{
    float min = 0.0f;  // degrees
    float max = 0.0f;
    float bounciness = 0.0f;
    float bounceMinVelocity = 0.2f;
    float contactDistance = 0.0f;  // degrees
    static const char* GetTypeString() { return "JointLimits"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min");
        transfer.Transfer(max, "max");
        transfer.Transfer(bounciness, "bounciness");
        if constexpr (TransferFunction::IsConvertingRead())
            if (!transfer.DidReadLastField())
            {
                // Older data kept a bounciness per side: the larger wins.
                float minBounce = 0.0f, maxBounce = 0.0f;
                transfer.Transfer(minBounce, "minBounce");
                transfer.Transfer(maxBounce, "maxBounce");
                bounciness = minBounce > maxBounce ? minBounce : maxBounce;
            }
        transfer.Transfer(bounceMinVelocity, "bounceMinVelocity");
        transfer.Transfer(contactDistance, "contactDistance");
    }
};

namespace Morva
{
class HingeJoint : public Joint
{
    MORVA_OBJECT_CLASS(HingeJoint, Joint)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 59 };
    HingeJoint(MemLabelIdentifier label, CreationMode mode);

    void CheckConsistency() override;
    void CreateKitJoint() override;
    void RefreshFrames(int mask) override { RefreshFramesIfLive(mask); }

    const JointLimits& GetLimits() const { return m_Limits; }
    const JointSpring& GetSpring() const { return m_Spring; }
    const JointMotor& GetMotor() const { return m_Motor; }
    bool GetUseLimits() const { return m_UseLimits; }
    bool GetUseMotor() const { return m_UseMotor; }
    bool GetUseSpring() const { return m_UseSpring; }
    // Each stores the value and builds the kit joint again when the object is active.
    void SetLimits(const JointLimits& limits);
    void SetSpring(const JointSpring& spring);
    void SetMotor(const JointMotor& motor);
    void SetUseLimits(bool value);
    void SetUseMotor(bool value);
    void SetUseSpring(bool value);
    bool IsSpringDriveInUse() const { return m_SpringDriveInUse; }

    // The kit's limit pair for the stored limits (also the twist limit of the six-axis form).
    physicskit::JointAngularLimitPair KitLimits() const;

protected:
    ~HingeJoint() override {}

private:
    void Rebuild();

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits;
    bool m_UseMotor;
    bool m_UseSpring;
    bool m_SpringDriveInUse;
};
}  // namespace Morva
