#pragma once
// [SECTION] CharacterJoint (Morva::CharacterJoint, class ID 144): a ball-and-socket joint for
// ragdoll limbs over the kit's six-axis joint: the linear axes locked, the twist about the
// axis between a low and a high limit, the swings about the swing axis and their cross
// product inside two limits, each optionally soft and bouncy, with optional projection.
// Also the limit records SoftJointLimit, SoftJointLimitSpring and the older
// SoftJointLimit_Morva4, and the twist and swing validation the configurable joint shares.
// Serialized version 2; version 1 stored the limits as SoftJointLimit_Morva4.

#include "Runtime/Physics/Joint.h"

struct SoftJointLimit
{
    float limit = 0.0f;  // degrees (a distance for a linear limit)
    float bounciness = 0.0f;
    float contactDistance = 0.0f;
    static const char* GetTypeString() { return "SoftJointLimit"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit");
        transfer.Transfer(bounciness, "bounciness");
        transfer.Transfer(contactDistance, "contactDistance");
    }
};

struct SoftJointLimitSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    static const char* GetTypeString() { return "SoftJointLimitSpring"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring");
        transfer.Transfer(damper, "damper");
    }
};

// The older record, read only when converting old data.
struct SoftJointLimit_Morva4
{
    float limit = 0.0f;
    float bounciness = 0.0f;
    float spring = 0.0f;
    float damper = 0.0f;
    static const char* GetTypeString() { return "SoftJointLimit_Morva4"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit");
        transfer.Transfer(bounciness, "bounciness");
        transfer.Transfer(spring, "spring");
        transfer.Transfer(damper, "damper");
    }
};

enum JointLimitSide : int
{
    kJointLowSide = 0,
    kJointHighSide = 1,
};

// Both cut to ±177; the low side takes the smaller with the low record's bounciness and
// contact distance, the high side the larger with the high record's.
SoftJointLimit ClampTwistLimit(const SoftJointLimit& low, const SoftJointLimit& high, JointLimitSide side);
// 0 stays 0, anything else below 3 becomes 3, at most 177.
SoftJointLimit ClampSwingLimit(const SoftJointLimit& limit);
SoftJointLimitSpring ClampLimitSpring(const SoftJointLimitSpring& spring);
// The two older records of a pair as one spring and two limits.
void ConvertOlderLimits(const SoftJointLimit_Morva4& a, const SoftJointLimit_Morva4& b, SoftJointLimitSpring& spring,
                        SoftJointLimit& first, SoftJointLimit& second);

namespace Morva
{
class CharacterJoint : public Joint
{
    MORVA_OBJECT_CLASS(CharacterJoint, Joint)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 144 };
    CharacterJoint(MemLabelIdentifier label, CreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void ComputeWorldJointSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void CreateKitJoint() override;
    void RefreshFrames(int mask) override { RefreshFramesIfLive(mask); }
    virtual void SetSwingAxis(const Vector3f& axis);

    void SetLowTwistLimit(const SoftJointLimit& limit);
    void SetHighTwistLimit(const SoftJointLimit& limit);
    void SetSwing1Limit(const SoftJointLimit& limit);
    void SetSwing2Limit(const SoftJointLimit& limit);
    void SetTwistLimitSpring(const SoftJointLimitSpring& spring);
    void SetSwingLimitSpring(const SoftJointLimitSpring& spring);
    void SetEnableProjection(bool value) { m_EnableProjection = value; }
    void SetProjectionDistance(float distance) { m_ProjectionDistance = distance; }
    void SetProjectionAngle(float angle) { m_ProjectionAngle = angle; }

    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }
    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }
    const SoftJointLimit& GetHighTwistLimit() const { return m_HighTwistLimit; }
    const SoftJointLimit& GetSwing1Limit() const { return m_Swing1Limit; }
    const SoftJointLimit& GetSwing2Limit() const { return m_Swing2Limit; }
    const SoftJointLimitSpring& GetTwistLimitSpring() const { return m_TwistLimitSpring; }
    const SoftJointLimitSpring& GetSwingLimitSpring() const { return m_SwingLimitSpring; }
    bool GetEnableProjection() const { return m_EnableProjection; }
    float GetProjectionDistance() const { return m_ProjectionDistance; }
    float GetProjectionAngle() const { return m_ProjectionAngle; }

protected:
    ~CharacterJoint() override {}

private:
    physicskit::D6Joint* LiveKitJoint() const;
    void ApplyTwist(physicskit::D6Joint& kit, JointLimitSide side);
    void ApplySwing(physicskit::D6Joint& kit, int swing);
    void ApplyTwistSpring(physicskit::D6Joint& kit);
    void ApplySwingSpring(physicskit::D6Joint& kit);

    Vector3f m_SwingAxis;
    SoftJointLimitSpring m_TwistLimitSpring;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimitSpring m_SwingLimitSpring;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
    bool m_EnableProjection;
    float m_ProjectionDistance;
    float m_ProjectionAngle;
};

// The contact distance rule of the angular limits: r(c) when c > 0, else the automatic
// value; at least 0.2; 1e-5 once the limit bounces.
float JointContactDistance(float contactDegrees, float automatic, float restitution);
}  // namespace Morva
