// ConfigurableJoint: motions, limits and drives on the kit's six-axis joint, world-space
// axes, exchanged bodies, validation and older drives.

#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace configurable_joint_tests
{
    class ConfigurableJointTest : public physicstest::PhysicsFixture
    {
    protected:
        // Builds an object with a collider, a body and the joint at (0, 2, 0), and hands the
        // object back through the reference parameter, overwriting what the caller had there. The
        // return value is the joint.
        Morva::ConfigurableJoint* Configurable(GameObject*& go)
        {
            go = Make("configured", {"BoxCollider", "Rigidbody", "ConfigurableJoint"}, nullptr, Vector3f(0, 2, 0));
            return Get<Morva::ConfigurableJoint>(go);
        }
        // Casts without a check, so the joint must already have its kit joint; the first test
        // asserts that before calling.
        static physicskit::D6Joint& Kit(Morva::ConfigurableJoint* joint)
        {
            return *static_cast<physicskit::D6Joint*>(joint->GetKitJoint());
        }
    };

    TEST_F(ConfigurableJointTest, ResetFreesEverythingAndSettingsReachTheKit)
    {
        GameObject* go = nullptr;
        Morva::ConfigurableJoint* joint = Configurable(go);
        ASSERT_NE(nullptr, joint->GetKitJoint());
        // This reference is used across later CreateKitJoint calls, so the test relies on those
        // calls updating the same kit joint. If they built a new one, the reference would dangle.
        physicskit::D6Joint& kit = Kit(joint);
        for (int axis = 0; axis < physicskit::kD6AxisCount; ++axis)
            EXPECT_EQ(physicskit::kD6Free, kit.getMotion((physicskit::D6Axis)axis)) << axis;
        // Half pi, the widest swing to each side, stands here while the motions are free.
        EXPECT_FLOAT_EQ(1.5707964f, kit.getSwingLimit().yAngle);
        EXPECT_FLOAT_EQ(1.5707964f, kit.getSwingLimit().zAngle);
        EXPECT_EQ(0.0f, kit.getTwistLimit().upper);
        EXPECT_EQ(0.0f, kit.getTwistLimit().lower);
        EXPECT_EQ(3.4028235e38f, kit.getLinearLimit().value);  // never written

        // A linear limit of 0 locks the limited linear axes; a zero swing limit locks its swing.
        joint->m_XMotion = kConfigurableLimited;
        joint->m_AngularYMotion = kConfigurableLimited;
        joint->m_AngularXMotion = kConfigurableLimited;
        // What locks the twist is the empty range, not a limit of 0: low and high are both 20, so
        // there is no room between them.
        joint->m_LowAngularXLimit.limit = joint->m_HighAngularXLimit.limit = 20.0f;
        joint->m_RotationDriveMode = 1;
        joint->m_SlerpDrive.positionSpring = 7.0f;
        joint->m_AngularXDrive.positionSpring = 9.0f;
        // A mode other than kProjectionOn leaves the projection flag unset, as the check after the
        // first creation shows.
        joint->m_ProjectionMode = 2;
        joint->CreateKitJoint();
        EXPECT_EQ(physicskit::kD6Locked, kit.getMotion(physicskit::kD6X));
        EXPECT_EQ(physicskit::kD6Free, kit.getMotion(physicskit::kD6Y));
        EXPECT_EQ(physicskit::kD6Locked, kit.getMotion(physicskit::kD6Swing1));
        EXPECT_EQ(physicskit::kD6Locked, kit.getMotion(physicskit::kD6Twist));
        EXPECT_EQ(7.0f, kit.getDrive(physicskit::kD6DriveSlerp).stiffness);
        EXPECT_EQ(0.0f, kit.getDrive(physicskit::kD6DriveTwist).stiffness);  // the spherical drive only
        EXPECT_FALSE(kit.getConstraintFlags() & physicskit::kConstraintProjection);
        joint->m_ProjectionMode = Morva::ConfigurableJoint::kProjectionOn;
        // With room to move, the same limited x motion now arrives as limited instead of locked,
        // so the limit value decides between the two.
        joint->m_LinearLimit.limit = 0.5f;
        joint->CreateKitJoint();
        EXPECT_TRUE(kit.getConstraintFlags() & physicskit::kConstraintProjection);
        EXPECT_EQ(physicskit::kD6Limited, kit.getMotion(physicskit::kD6X));
        EXPECT_EQ(0.5f, kit.getLinearLimit().value);
        EXPECT_FLOAT_EQ(0.2f, kit.getLinearLimit().contactDistance);
    }

    TEST_F(ConfigurableJointTest, WorldSpaceAxesStayAndSwappedFramesStayWithTheirBodies)
    {
        GameObject* go = nullptr;
        Morva::ConfigurableJoint* joint = Configurable(go);
        // A quarter turn about z, which takes the joint's x axis to world y. In world space mode
        // the same call must return the axes unturned.
        T(go).SetRotation(Quaternionf(0, 0, 0.70710677f, 0.70710677f));
        Vector3f anchor, axis, normal;
        joint->ComputeWorldJointSpace(anchor, axis, normal);
        EXPECT_NEAR(1.0f, axis.y, 1e-5f);  // turned with the body
        joint->m_ConfiguredInWorldSpace = true;
        joint->ComputeWorldJointSpace(anchor, axis, normal);
        EXPECT_EQ(Vector3f(1, 0, 0), axis);
        EXPECT_EQ(Vector3f(0, 1, 0), normal);

        GameObject* other = Make("other", {"BoxCollider", "Rigidbody"}, nullptr, Vector3f(3, 2, 0));
        // Set before the connected body, because connecting is what makes the kit joint take its
        // two actors and their order.
        joint->m_SwapBodies = true;
        joint->SetConnectedBody(Get<Rigidbody>(other));
        physicskit::RigidActor* a0 = nullptr;
        physicskit::RigidActor* a1 = nullptr;
        joint->GetKitJoint()->getActors(a0, a1);
        EXPECT_EQ(Get<Rigidbody>(other)->GetActor(), a0);
        EXPECT_EQ(Get<Rigidbody>(go)->GetActor(), a1);
        // The own frame sits at the own origin (anchor 0), now at index 1.
        const physicskit::Pose frame0 = joint->GetKitJoint()->getLocalPose(0);
        const physicskit::Pose frame1 = joint->GetKitJoint()->getLocalPose(1);
        EXPECT_EQ(Vector3f(0, 0, 0), frame1.p);
        // The joint's body is at x 0 and the other at x 3, so the shared anchor seen from the
        // other body is at 0 - 3 = -3. Had the actors been exchanged without their frames, this
        // value would be found at index 1.
        EXPECT_NEAR(-3.0f, frame0.p.x, 1e-5f);
        // Creating again writes no frames, so nothing is exchanged back.
        joint->CreateKitJoint();
        joint->CreateKitJoint();
        EXPECT_EQ(frame0.p, joint->GetKitJoint()->getLocalPose(0).p);
        EXPECT_EQ(frame1.p, joint->GetKitJoint()->getLocalPose(1).p);
    }

    // A drive stored before it had a version: no force limit of its own.
    struct OlderDrive
    {
        // The stored force of 1 differs from both the cleared value and the expected result, so a
        // plain copy of it would be noticed.
        float positionSpring = 4.0f, positionDamper = 2.0f, maximumForce = 1.0f;
        static const char* GetTypeString() { return "JointDrive"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(positionSpring, "positionSpring");
            transfer.Transfer(positionDamper, "positionDamper");
            transfer.Transfer(maximumForce, "maximumForce");
        }
    };

    TEST(ConfigurableJointData, ValidationAndOlderDrives)
    {
        managertest::ScopedObject<Morva::ConfigurableJoint> joint;
        joint->Reset();
        // Each value breaks one rule of the consistency check: 0.0005 rises to the smallest limit
        // 0.001, a rotation with an infinite part becomes the identity as a whole, 400 degrees
        // drops to 180, and a negative spring becomes 0.
        joint->m_LinearLimit.limit = 0.0005f;
        joint->m_TargetRotation = Quaternionf(INFINITY, 0, 0, 1);
        joint->m_ProjectionAngle = 400.0f;
        joint->m_XDrive.positionSpring = -1.0f;
        joint->CheckConsistency();
        EXPECT_EQ(0.001f, joint->m_LinearLimit.limit);
        EXPECT_EQ(Quaternionf(0, 0, 0, 1), joint->m_TargetRotation);
        EXPECT_EQ(180.0f, joint->m_ProjectionAngle);
        EXPECT_EQ(0.0f, joint->m_XDrive.positionSpring);
        EXPECT_EQ(2, joint->m_XMotion);  // motions stay

        OlderDrive stored;
        TypeTree tree;
        // The tree and the bytes must come from the same object, since the reader finds its way
        // through the bytes by the tree.
        GenerateTypeTree(stored, "Base", tree);
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(stored, bytes);
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemDefault);
        JointDrive read;
        // Cleared so that the largest float expected below has to be set by the read itself and
        // cannot be left over from construction.
        read.maximumForce = 0.0f;
        transfer.Transfer(read, "Base");
        transfer.End();
        EXPECT_EQ(4.0f, read.positionSpring);
        EXPECT_EQ(2.0f, read.positionDamper);
        EXPECT_EQ(3.4028235e38f, read.maximumForce);
    }
}  // namespace configurable_joint_tests
