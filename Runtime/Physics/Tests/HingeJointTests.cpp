// HingeJoint: limits, spring and motor reaching the kit, the swap between the revolute and
// the six-axis form keeping the frames, a limited pendulum, validation and the stored form.

#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace hinge_joint_tests
{
    // Checks how the settings of a HingeJoint, given in degrees, arrive at the kit joint in
    // radians and with the sign reversed. Pendulum builds a bob on a hinge; the tests then change
    // limits, spring or motor and read the result through GetKitJoint. That joint can change
    // between the revolute and the six-axis form, so its type is asserted before the first cast to
    // each form. One test lets the pendulum fall and measures the angle it stops at, and the
    // remaining ones check validation and the stored layout without stepping physics.
    float Radians(float degrees) { return degrees / 360.0f * 2.0f * 3.1415927f; }

    class HingeJointTest : public physicstest::PhysicsFixture
    {
    protected:
        // A bob one metre out along x, hinged to the world at the origin about z.
        Morva::HingeJoint* Pendulum(GameObject*& go)
        {
            go = Make("bob", {"SphereCollider", "Rigidbody", "HingeJoint"}, nullptr, Vector3f(1, 5, 0));
            T(go).SetLocalScale(Vector3f(0.4f, 0.4f, 0.4f));
            Morva::HingeJoint* hinge = Get<Morva::HingeJoint>(go);
            hinge->SetAxis(Vector3f(0, 0, 1));
            // The anchor is in the bob's scaled space: -2.5 * 0.4 = -1 along x from (1, 5, 0) puts
            // the pivot at (0, 5, 0), the point the pendulum test measures its length from.
            hinge->SetAnchor(Vector3f(-2.5f, 0, 0));  // one metre at scale 0.4
            return hinge;
        }
    };

    TEST_F(HingeJointTest, LimitsReachTheKitNegatedCutAndWithTheirContactDistance)
    {
        // The first four values are the component's settings in degrees, the last three what the
        // kit should hold in radians.
        struct Case
        {
            float min, max, bounciness, contact;
            float upper, lower, distance;
        };
        // Reversing the sign also swaps the ends: a minimum of -30 becomes the upper limit +30 and
        // a maximum of 60 the lower limit -60. In the last row the contact distance of 30 degrees
        // exceeds the range of 10 - (-10) = 20 degrees, so 20 degrees, about 0.349 radians, is
        // used.
        const Case cases[] = {
            {-30, 60, 0, 0, Radians(30), Radians(-60), 0.2f},        // the 0.2 floor wins
            {-200, 190, 0, 0, Radians(177), Radians(-177), 0.2f},    // cut to ±177
            {-30, 60, 0.5f, 0, Radians(30), Radians(-60), 1e-5f},    // bouncy: 1e-5
            {-10, 10, 0, 30, Radians(10), Radians(-10), 0.34906584f},  // limited to the range
        };
        GameObject* go = nullptr;
        Morva::HingeJoint* hinge = Pendulum(go);
        for (const Case& c : cases)
        {
            JointLimits limits;
            limits.min = c.min;
            limits.max = c.max;
            limits.bounciness = c.bounciness;
            limits.contactDistance = c.contact;
            hinge->SetLimits(limits);
            hinge->SetUseLimits(true);
            // The cast below is valid only for the revolute form, so any other type has to end the
            // test here.
            ASSERT_EQ(physicskit::kJointRevolute, hinge->GetKitJoint()->getType());
            const physicskit::JointAngularLimitPair pair =
                static_cast<physicskit::RevoluteJoint*>(hinge->GetKitJoint())->getLimit();
            EXPECT_FLOAT_EQ(c.upper, pair.upper) << c.min;
            EXPECT_FLOAT_EQ(c.lower, pair.lower) << c.min;
            EXPECT_FLOAT_EQ(c.distance, pair.contactDistance) << c.min;
            EXPECT_FLOAT_EQ(c.bounciness, pair.restitution);
            // No row sets bounceMinVelocity, so the same threshold is expected throughout.
            EXPECT_FLOAT_EQ(0.2f, pair.bounceThreshold);
        }
    }

    TEST_F(HingeJointTest, TheSpringSwapsInTheSixAxisFormAndBackKeepingTheFrames)
    {
        GameObject* go = nullptr;
        Morva::HingeJoint* hinge = Pendulum(go);
        ASSERT_NE(nullptr, hinge->GetKitJoint());
        // The frames are copied by value because the joint they are read from is replaced further
        // down.
        const physicskit::Pose frame0 = hinge->GetKitJoint()->getLocalPose(0);
        const physicskit::Pose frame1 = hinge->GetKitJoint()->getLocalPose(1);
        EXPECT_EQ(physicskit::kJointRevolute, hinge->GetKitJoint()->getType());

        JointSpring spring;
        spring.spring = 50.0f;
        spring.damper = 2.0f;
        spring.targetPosition = 30.0f;
        hinge->SetSpring(spring);
        hinge->SetUseSpring(true);
        ASSERT_EQ(physicskit::kJointD6, hinge->GetKitJoint()->getType());
        EXPECT_TRUE(hinge->IsSpringDriveInUse());
        physicskit::D6Joint* d6 = static_cast<physicskit::D6Joint*>(hinge->GetKitJoint());
        // Twist is the rotation about the hinge axis and the one motion left open. A free swing or
        // translation would let the body leave the hinge.
        EXPECT_EQ(physicskit::kD6Free, d6->getMotion(physicskit::kD6Twist));
        EXPECT_EQ(physicskit::kD6Locked, d6->getMotion(physicskit::kD6Swing1));
        EXPECT_EQ(physicskit::kD6Locked, d6->getMotion(physicskit::kD6X));
        const physicskit::D6JointDrive drive = d6->getDrive(physicskit::kD6DriveTwist);
        EXPECT_EQ(50.0f, drive.stiffness);
        EXPECT_EQ(2.0f, drive.damping);
        // This is the largest finite float, so the spring's strength is in practice not capped.
        EXPECT_EQ(3.4028235e38f, drive.forceLimit);
        const Quaternionf target = d6->getDrivePosition().q;
        // A quaternion holds half the angle, and the target is reversed like the limits: 30
        // degrees gives sin(-15) = -0.259 for x and cos(-15) = 0.966 for w.
        EXPECT_NEAR(sinf(-Radians(30) / 2), target.x, 1e-6f);
        EXPECT_NEAR(cosf(-Radians(30) / 2), target.w, 1e-6f);
        // The positions are compared exactly: the swap has to carry the frames over, as
        // recomputing them from a body that has moved would shift the hinge.
        EXPECT_EQ(frame0.p, d6->getLocalPose(0).p);
        EXPECT_EQ(frame1.p, d6->getLocalPose(1).p);

        // Equal limits lock the twist of the six-axis form.
        JointLimits limits;
        limits.min = limits.max = 15.0f;
        hinge->SetLimits(limits);
        hinge->SetUseLimits(true);
        // The joint is fetched again because changing the limits may have replaced it.
        d6 = static_cast<physicskit::D6Joint*>(hinge->GetKitJoint());
        EXPECT_EQ(physicskit::kD6Locked, d6->getMotion(physicskit::kD6Twist));

        // The motor wins over the spring: back to the revolute form with the same frames.
        JointMotor motor;
        motor.targetVelocity = 90.0f;
        motor.force = 40.0f;
        motor.freeSpin = 1;
        hinge->SetMotor(motor);
        // The spring is still switched on at this point, which is what makes this a test of
        // precedence.
        hinge->SetUseMotor(true);
        ASSERT_EQ(physicskit::kJointRevolute, hinge->GetKitJoint()->getType());
        EXPECT_FALSE(hinge->IsSpringDriveInUse());
        physicskit::RevoluteJoint* revolute = static_cast<physicskit::RevoluteJoint*>(hinge->GetKitJoint());
        // 90 degrees per second become -1.5708 radians per second, with the same sign change as
        // the limits.
        EXPECT_FLOAT_EQ(-Radians(90), revolute->getDriveVelocity());
        EXPECT_EQ(40.0f, revolute->getDriveForceLimit());
        // The flags are compared as a whole. The limit flag is there because the limits enabled
        // for the six-axis form must survive the swap back.
        EXPECT_EQ(physicskit::kRevoluteLimitEnabled | physicskit::kRevoluteDriveEnabled | physicskit::kRevoluteDriveFreeSpin,
                  revolute->getRevoluteJointFlags());
        EXPECT_EQ(frame0.p, revolute->getLocalPose(0).p);
        EXPECT_EQ(frame1.p, revolute->getLocalPose(1).p);
    }

    TEST_F(HingeJointTest, ALimitedPendulumStopsAtItsConfiguredAngle)
    {
        struct Case
        {
            float min, max;
        };
        // The bob falls clockwise about z: the hinge angle falls to the minimum.
        for (const Case& c : {Case{-30.0f, 60.0f}, Case{-55.0f, 10.0f}})
        {
            GameObject* go = nullptr;
            Morva::HingeJoint* hinge = Pendulum(go);
            JointLimits limits;
            limits.min = c.min;
            limits.max = c.max;
            hinge->SetLimits(limits);
            hinge->SetUseLimits(true);
            // The solver iterations decide how closely the limit and the pivot are held, and the
            // checks below allow only half a degree and one centimetre.
            Get<Rigidbody>(go)->GetActor()->setSolverIterationCounts(20);
            // The angle is read once at the end, so the steps have to cover the fall to the stop
            // and the settling there.
            Step(200);
            const Quaternionf q = T(go).GetRotation();
            // The bob turns about z alone, so twice the half angle from z and w is the whole
            // rotation. At -30 degrees z is -0.259 and w is 0.966, which gives -30 again.
            const float aboutZ = 2.0f * atan2f(q.z, q.w) * 180.0f / 3.1415927f;
            EXPECT_NEAR(c.min, aboutZ, 0.5f) << c.min;
            const Vector3f p = T(go).GetPosition();
            // The distance to the pivot shows that the hinge itself held while the limit stopped
            // the swing.
            EXPECT_NEAR(1.0f, physicstest::Length(p - Vector3f(0, 5, 0)), 0.01f);
            // The next case puts its bob at the same place, so this one has to go first.
            DestroyObjectImmediate(go);
        }
    }

    TEST(HingeJointData, ValidationAndTheStoredForm)
    {
        managertest::ScopedObject<Morva::HingeJoint> hinge;
        JointLimits limits;
        // The limits are given in the wrong order; the check is expected to swap them to 10 and
        // 50, not to drop either.
        limits.min = 50;
        limits.max = 10;
        limits.bounciness = -1;
        hinge->SetLimits(limits);
        JointSpring spring;
        // 270 is cut to 180, not wrapped around to -90.
        spring.targetPosition = 270;
        spring.spring = -5;
        hinge->SetSpring(spring);
        JointMotor motor;
        motor.force = -3;
        motor.targetVelocity = INFINITY;
        hinge->SetMotor(motor);
        hinge->CheckConsistency();
        EXPECT_EQ(10.0f, hinge->GetLimits().min);
        EXPECT_EQ(50.0f, hinge->GetLimits().max);
        EXPECT_EQ(0.0f, hinge->GetLimits().bounciness);
        EXPECT_EQ(180.0f, hinge->GetSpring().targetPosition);
        EXPECT_EQ(0.0f, hinge->GetSpring().spring);
        EXPECT_EQ(0.0f, hinge->GetMotor().force);
        // Infinity ends just below the largest float, 3.4028235e38, so the stored velocity stays
        // finite.
        EXPECT_EQ(3.4028233e38f, hinge->GetMotor().targetVelocity);

        const std::string tree = managertest::DumpTreeOf(*hinge);
        // Each search starts from the previous match, so the fields must appear in the listed
        // order, though others may stand between them. Some names carry their type to pin that
        // down as well.
        size_t at = 0;
        for (const char* field : {"m_ConnectedBody", "m_Anchor", "m_Axis", "m_AutoConfigureConnectedAnchor",
                                  "m_ConnectedAnchor", "m_UseSpring", "JointSpring m_Spring", "m_UseMotor",
                                  "JointMotor m_Motor", "int freeSpin", "m_UseLimits", "JointLimits m_Limits",
                                  "contactDistance", "m_BreakForce", "m_BreakTorque", "m_EnableCollision",
                                  "m_EnablePreprocessing"})
        {
            const size_t found = tree.find(field, at);
            ASSERT_NE(std::string::npos, found) << field << "\n" << tree;
            at = found;
        }
    }

    // Limits stored with a bounciness per side take the larger.
    struct OlderLimits
    {
        // All values differ from each other, so a field read into the wrong place would be
        // noticed.
        float min = -20, max = 40, minBounce = 0.25f, maxBounce = 0.75f, bounceMinVelocity = 0.5f, contactDistance = 3;
        // The type name equals that of the present limits, so the reader sees one type whose
        // fields have changed.
        static const char* GetTypeString() { return "JointLimits"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(min, "min");
            transfer.Transfer(max, "max");
            transfer.Transfer(minBounce, "minBounce");
            transfer.Transfer(maxBounce, "maxBounce");
            transfer.Transfer(bounceMinVelocity, "bounceMinVelocity");
            transfer.Transfer(contactDistance, "contactDistance");
        }
    };

    // This and OlderHolder share the type name and the field name m_Limits, which lets the
    // converting read match the stored limits to the present ones.
    struct LimitsHolder
    {
        JointLimits limits;
        static const char* GetTypeString() { return "Holder"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(limits, "m_Limits");
        }
    };
    struct OlderHolder
    {
        OlderLimits limits;
        static const char* GetTypeString() { return "Holder"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(limits, "m_Limits");
        }
    };

    TEST(HingeJointData, OlderLimitsTakeTheLargerBounciness)
    {
        OlderHolder stored;
        TypeTree tree;
        // The tree describes the bytes as they were written, so it must be built from the older
        // holder and not from the one being read.
        GenerateTypeTree(stored, "Base", tree);
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(stored, bytes);
        // The reader works on the byte array, which therefore has to stay alive and unchanged
        // until the transfer has ended.
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemDefault);
        LimitsHolder read;
        transfer.Transfer(read, "Base");
        transfer.End();
        EXPECT_EQ(-20.0f, read.limits.min);
        EXPECT_EQ(40.0f, read.limits.max);
        // The larger of 0.25 and 0.75 is expected; taking the first would give 0.25 and averaging
        // 0.5.
        EXPECT_EQ(0.75f, read.limits.bounciness);
        EXPECT_EQ(0.5f, read.limits.bounceMinVelocity);
        EXPECT_EQ(3.0f, read.limits.contactDistance);
    }
}  // namespace hinge_joint_tests
