#pragma once
// [SECTION] ConfigurableJoint (Morva::ConfigurableJoint, class ID 153): the kit's six-axis
// joint almost field for field: a motion per degree of freedom (0 locked, 1 limited,
// 2 free), soft limits, position drives per axis or one spherical drive for the rotation,
// drive targets, projection, axes given in world space and exchanged bodies. Reuses the
// limit records and rules of the character joint. Serialized version 2 (version 1 stored
// the older limit records; a version 1 JointDrive had no force limit).

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Physics/CharacterJoint.h"

struct JointDrive
{
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = 3.4028235e38f;
    static const char* GetTypeString() { return "JointDrive"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(positionSpring, "positionSpring");
        transfer.Transfer(positionDamper, "positionDamper");
        transfer.Transfer(maximumForce, "maximumForce");
        if constexpr (TransferFunction::IsConvertingRead())
            if (transfer.IsStoredVersionAtMost(1))
                maximumForce = 3.4028235e38f;
    }
};

enum ConfigurableMotion : int
{
    kConfigurableLocked = 0,
    kConfigurableLimited = 1,
    kConfigurableFree = 2,
};

// A linear limit of exactly 0 stays 0, anything else below 0.001 becomes 0.001.
SoftJointLimit ClampLinearLimit(const SoftJointLimit& limit);

namespace Morva
{
class ConfigurableJoint : public Joint
{
    MORVA_OBJECT_CLASS(ConfigurableJoint, Joint)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 153, kProjectionOn = 1 };
    ConfigurableJoint(MemLabelIdentifier label, CreationMode mode);
    static void InitializeClass() {}
    static void CleanupClass() {}

    void Reset() override;
    void CheckConsistency() override;
    void ComputeWorldJointSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void CreateKitJoint() override;
    void RefreshFrames(int mask) override { RefreshFramesIfLive(mask); }

    // The fields, for the component's users; CreateKitJoint applies them.
    int m_XMotion, m_YMotion, m_ZMotion;
    int m_AngularXMotion, m_AngularYMotion, m_AngularZMotion;
    SoftJointLimitSpring m_LinearLimitSpring;
    SoftJointLimit m_LinearLimit;
    SoftJointLimitSpring m_AngularXLimitSpring;
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimitSpring m_AngularYZLimitSpring;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    JointDrive m_XDrive, m_YDrive, m_ZDrive;
    JointDrive m_AngularYZDrive, m_AngularXDrive, m_SlerpDrive;
    int m_ProjectionMode;
    float m_ProjectionDistance;
    float m_ProjectionAngle;
    int m_RotationDriveMode;
    bool m_ConfiguredInWorldSpace;
    bool m_SwapBodies;
    Vector3f m_TargetPosition;
    Quaternionf m_TargetRotation;
    Vector3f m_TargetVelocity;
    Vector3f m_TargetAngularVelocity;
    Vector3f m_SecondaryAxis;

protected:
    ~ConfigurableJoint() override {}
};
}  // namespace Morva
