// CharacterJoint: the limits on the kit's six-axis joint, their validation, the swing axis
// as the frames' normal and the conversion of version 1 limits.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace character_joint_tests
{
    // Tests a character joint in two ways. The fixture tests build one on a game object and read
    // the kit joint back after each setter, so they cover the whole path from component to kit.
    // The data tests use a joint with no game object and check the clamping rules and the reading
    // of old records. Component limits are in degrees and kit limits in radians, so expected kit
    // angles go through this helper; 180 gives 3.1415927.
    float Radians(float degrees) { return degrees / 360.0f * 2.0f * 3.1415927f; }

    // Bounciness and contact distance default to zero, so a case that passes one number differs
    // from the others in its angle alone.
    SoftJointLimit Limit(float limit, float bounciness = 0.0f, float contact = 0.0f)
    {
        SoftJointLimit s;
        s.limit = limit;
        s.bounciness = bounciness;
        s.contactDistance = contact;
        return s;
    }

    class CharacterJointTest : public physicstest::PhysicsFixture
    {
    };

    TEST_F(CharacterJointTest, ResetLimitsReachTheKitAndZeroSwingsLock)
    {
        GameObject* go = Make("limb", {"CapsuleCollider", "Rigidbody", "CharacterJoint"}, nullptr, Vector3f(0, 3, 0));
        Morva::CharacterJoint* joint = Get<Morva::CharacterJoint>(go);
        ASSERT_NE(nullptr, joint->GetKitJoint());
        // The type is asserted before the cast below, because a static_cast to the wrong kit joint
        // would go unnoticed and make each later read meaningless.
        ASSERT_EQ(physicskit::kJointD6, joint->GetKitJoint()->getType());
        physicskit::D6Joint& kit = *static_cast<physicskit::D6Joint*>(joint->GetKitJoint());
        // The three linear axes are locked, which holds the anchors together; the joint moves by
        // its three angular axes alone.
        for (physicskit::D6Axis axis : {physicskit::kD6X, physicskit::kD6Y, physicskit::kD6Z})
            EXPECT_EQ(physicskit::kD6Locked, kit.getMotion(axis));
        for (physicskit::D6Axis axis : {physicskit::kD6Twist, physicskit::kD6Swing1, physicskit::kD6Swing2})
            EXPECT_EQ(physicskit::kD6Limited, kit.getMotion(axis));
        EXPECT_FLOAT_EQ(Radians(-20), kit.getTwistLimit().lower);
        EXPECT_FLOAT_EQ(Radians(70), kit.getTwistLimit().upper);
        EXPECT_FLOAT_EQ(Radians(40), kit.getSwingLimit().yAngle);
        EXPECT_FLOAT_EQ(Radians(40), kit.getSwingLimit().zAngle);
        EXPECT_FLOAT_EQ(0.1f, kit.getProjectionLinearTolerance());
        EXPECT_FLOAT_EQ(Radians(180), kit.getProjectionAngularTolerance());
        // The projection tolerances are handed over even while projection is off, so the flag has
        // to be checked separately from the two values above.
        EXPECT_FALSE(kit.getConstraintFlags() & physicskit::kConstraintProjection);

        // A swing of 0 locks its axis and leaves the cone a quarter turn there.
        joint->SetSwing1Limit(Limit(0.0f));
        // The kit reference was taken before the setters ran, so these reads rely on the setters
        // changing the existing kit joint instead of making a new one.
        EXPECT_EQ(physicskit::kD6Locked, kit.getMotion(physicskit::kD6Swing1));
        EXPECT_FLOAT_EQ(1.5707964f, kit.getSwingLimit().yAngle);
        // Equal twists lock the twist.
        joint->SetLowTwistLimit(Limit(30.0f));
        joint->SetHighTwistLimit(Limit(30.0f));
        EXPECT_EQ(physicskit::kD6Locked, kit.getMotion(physicskit::kD6Twist));
        // Contact distances: the 0.2 floor wins over a narrow range; bouncing gives 1e-5.
        joint->SetHighTwistLimit(Limit(30.0f + 5.729578f));  // 0.1 radians of range
        EXPECT_FLOAT_EQ(0.2f, kit.getTwistLimit().contactDistance);
        joint->SetSwing2Limit(Limit(20.0f, 1.5f));
        // The bounciness of 1.5 is clamped to 1 in the component itself, and the kit receives the
        // clamped value as restitution.
        EXPECT_EQ(1.0f, joint->GetSwing2Limit().bounciness);
        EXPECT_FLOAT_EQ(1e-5f, kit.getSwingLimit().contactDistance);
        EXPECT_FLOAT_EQ(1.0f, kit.getSwingLimit().restitution);
        SoftJointLimitSpring spring;
        spring.spring = 30.0f;
        // A negative damper becomes 0 on its way to the kit, while the valid spring of 30 arrives
        // unchanged as stiffness.
        spring.damper = -2.0f;
        joint->SetTwistLimitSpring(spring);
        EXPECT_EQ(30.0f, kit.getTwistLimit().stiffness);
        EXPECT_EQ(0.0f, kit.getTwistLimit().damping);

        // The swing axis is the frames' y axis.
        joint->SetAxis(Vector3f(0, 0, 1));
        // The two axes are perpendicular and the limb was given no rotation, so the world frame is
        // expected to repeat both exactly.
        joint->SetSwingAxis(Vector3f(1, 0, 0));
        Vector3f anchor, axis, normal;
        joint->ComputeWorldJointSpace(anchor, axis, normal);
        EXPECT_EQ(Vector3f(0, 0, 1), axis);
        EXPECT_EQ(Vector3f(1, 0, 0), normal);
    }

    TEST(CharacterJointData, ValidationRules)
    {
        struct SwingCase
        {
            float in, out;
        };
        // Swings other than 0 are held between 3 and 177. Zero is exempt because it means a locked
        // axis, and -5 becomes 3, not 5, so the sign is not simply dropped.
        for (const SwingCase& c : {SwingCase{2, 3}, SwingCase{-5, 3}, SwingCase{0, 0}, SwingCase{179, 177}, SwingCase{90, 90}})
            EXPECT_EQ(c.out, ClampSwingLimit(Limit(c.in)).limit) << c.in;
        EXPECT_EQ(-177.0f, ClampTwistLimit(Limit(-200), Limit(10), kJointLowSide).limit);

        managertest::ScopedObject<Morva::CharacterJoint> joint;
        joint->Reset();
        // The setters validate at once: a high limit below the low one meets it.
        joint->SetLowTwistLimit(Limit(50));
        joint->SetHighTwistLimit(Limit(10));
        // The low limit is already 50 when 10 is set as the high one, so the high limit is raised
        // to 50 and the low one stays.
        EXPECT_EQ(50.0f, joint->GetHighTwistLimit().limit);
        joint->SetProjectionAngle(200);
        joint->SetProjectionDistance(-1);
        // The projection values are judged after this check, so the test does not say whether
        // their setters clamp too. 200 comes down to 180 and -1 up to 0.
        joint->CheckConsistency();
        EXPECT_EQ(180.0f, joint->GetProjectionAngle());
        EXPECT_EQ(0.0f, joint->GetProjectionDistance());
    }

    // Version 1 kept a spring and a damper in every limit.
    struct StoredVersion1
    {
        // The members and their order in Transfer stand for the old record's layout. Changing a
        // name, a type or the order would make the reader see a different record.
        PPtr<Object> gameObject;
        PPtr<Object> connectedBody;
        Vector3f anchor = Vector3f(0, 0, 0), axis = Vector3f(1, 0, 0);
        bool autoConfigure = true;
        Vector3f connectedAnchor = Vector3f(0, 0, 0), swingAxis = Vector3f(0, 1, 0);
        SoftJointLimit_Morva4 low, high, swing1, swing2;
        static const char* GetTypeString() { return "CharacterJoint"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(gameObject, "m_GameObject");
            transfer.Transfer(connectedBody, "m_ConnectedBody");
            transfer.Transfer(anchor, "m_Anchor");
            transfer.Transfer(axis, "m_Axis");
            transfer.Transfer(autoConfigure, "m_AutoConfigureConnectedAnchor");
            // The bool takes less room than the floats around it, so the stream is aligned before
            // the next vector.
            transfer.Align();
            transfer.Transfer(connectedAnchor, "m_ConnectedAnchor");
            transfer.Transfer(swingAxis, "m_SwingAxis");
            transfer.Transfer(low, "m_LowTwistLimit");
            transfer.Transfer(high, "m_HighTwistLimit");
            transfer.Transfer(swing1, "m_Swing1Limit");
            transfer.Transfer(swing2, "m_Swing2Limit");
        }
    };

    TEST(CharacterJointData, Version1LimitsBecomeOneSpringAndTwoLimits)
    {
        StoredVersion1 stored;
        // The four numbers are limit, bounciness, spring and damper, in that order.
        stored.low = {-30.0f, 0.25f, 5.0f, 1.0f};
        stored.high = {60.0f, 0.5f, 8.0f, 0.5f};
        stored.swing1 = {20.0f, 0.0f, 2.0f, 3.0f};
        stored.swing2 = {25.0f, 0.0f, 1.0f, 4.0f};
        managertest::ScopedObject<Morva::CharacterJoint> joint;
        physicstest::ConvertingReadFrom(*joint, stored);
        // The two sides of a pair now share one spring, which takes the larger of each value on
        // its own: spring max(5, 8) = 8 from the high side, damper max(1, 0.5) = 1 from the low
        // side.
        EXPECT_EQ(8.0f, joint->GetTwistLimitSpring().spring);
        EXPECT_EQ(1.0f, joint->GetTwistLimitSpring().damper);
        EXPECT_EQ(-30.0f, joint->GetLowTwistLimit().limit);
        EXPECT_EQ(0.25f, joint->GetLowTwistLimit().bounciness);
        // The old record has no contact distance, so the converted limit has 0.
        EXPECT_EQ(0.0f, joint->GetLowTwistLimit().contactDistance);
        EXPECT_EQ(60.0f, joint->GetHighTwistLimit().limit);
        EXPECT_EQ(2.0f, joint->GetSwingLimitSpring().spring);
        EXPECT_EQ(4.0f, joint->GetSwingLimitSpring().damper);
        EXPECT_EQ(25.0f, joint->GetSwing2Limit().limit);

        // Loaded limits the wrong way round are exchanged by the consistency check.
        stored.low.limit = 50.0f;
        stored.high.limit = 10.0f;
        physicstest::ConvertingReadFrom(*joint, stored);
        joint->CheckConsistency();
        // Unlike the setters, which would raise the high limit to meet the low one, the check
        // swaps 50 and 10. The angles alone change places.
        EXPECT_EQ(10.0f, joint->GetLowTwistLimit().limit);
        EXPECT_EQ(0.25f, joint->GetLowTwistLimit().bounciness);  // each side keeps its record's
        EXPECT_EQ(50.0f, joint->GetHighTwistLimit().limit);
        EXPECT_EQ(0.5f, joint->GetHighTwistLimit().bounciness);
    }
}  // namespace character_joint_tests
