// Joints: the joint space and frames, the automatic connected anchor, the finishing step's
// thresholds and flags, connected bodies coming and going, the break dispatch and the
// fixed joint holding its pose.

#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace joint_tests
{
    // Follows a joint from its settings on the component to the kit joint built from them and on
    // to the motion of the bodies. Jointed makes a cube with a fixed joint, connected to the world
    // until a body is set. The tests read frames, flags and actors back from the kit joint, or
    // step the scene and look at where the bodies end up. The kit joint exists only while its
    // object is active and has a body, and a joint that breaks is destroyed during the step, so
    // pointers to either must not be kept beyond that.
    const float kLargestFloat = 3.4028235e38f;

    // Compares each component separately, so a failure shows which one is off.
    void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance, const std::string& what = "")
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
        EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
        EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
    }

    class JointTest : public physicstest::PhysicsFixture
    {
    protected:
        // A 1 kg cube body with a fixed joint, at position.
        Morva::FixedJoint* Jointed(const char* name, const Vector3f& position, GameObject*& go)
        {
            go = Make(name, {"BoxCollider", "Rigidbody", "FixedJoint"}, nullptr, position);
            return Get<Morva::FixedJoint>(go);
        }
    };

    TEST_F(JointTest, TheJointSpaceFallsBackOnTheXAxisAndAPerpendicularNormal)
    {
        struct Case
        {
            Vector3f axis, anchor, wantAxis, wantNormal;
        };
        // The normal is axis x anchor. In the first row the zero axis becomes x, and x crossed
        // with an anchor along z gives (0, -1, 0). Where the anchor is zero or lies along the axis
        // the product vanishes, and a perpendicular to the axis is expected instead.
        const Case cases[] = {
            {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, -1, 0)},  // zero axis is x
            {Vector3f(0.001f, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},  // too short too
            {Vector3f(2, 0, 0), Vector3f(3, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},  // anchor on the axis
            {Vector3f(0, 0, 1), Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
            {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)},  // axis x anchor
        };
        GameObject* go = nullptr;
        Morva::FixedJoint* joint = Jointed("space", Vector3f(1, 2, 3), go);
        ASSERT_NE(nullptr, joint);
        for (const Case& c : cases)
        {
            joint->SetAxis(c.axis);
            joint->SetAnchor(c.anchor);
            Vector3f anchor, axis, normal;
            joint->ComputeWorldJointSpace(anchor, axis, normal);
            ExpectNear(c.wantAxis, axis, 1e-6f, "axis");
            ExpectNear(c.wantNormal, normal, 1e-6f, "normal");
            // The object is neither turned nor scaled yet, so the world anchor is simply the
            // position plus the anchor.
            ExpectNear(Vector3f(1, 2, 3) + c.anchor, anchor, 1e-6f, "anchor");
        }
        // The Transform turns the space; scale moves the anchor but not the directions.
        T(go).SetRotation(Quaternionf(0, 0, 0.70710677f, 0.70710677f));  // 90 degrees about z
        T(go).SetLocalScale(Vector3f(2, 2, 2));
        joint->SetAxis(Vector3f(1, 0, 0));
        joint->SetAnchor(Vector3f(0, 1, 0));
        Vector3f anchor, axis, normal;
        joint->ComputeWorldJointSpace(anchor, axis, normal);
        ExpectNear(Vector3f(0, 1, 0), axis, 1e-5f);
        ExpectNear(Vector3f(0, 0, 1), normal, 1e-5f);
        // The anchor (0, 1, 0) doubles to (0, 2, 0), turns to (-2, 0, 0) and is added to (1, 2,
        // 3), which gives (-1, 2, 3). The normal is the turned axis y crossed with -x, which is
        // +z.
        ExpectNear(Vector3f(-1, 2, 3), anchor, 1e-5f);
    }

    TEST_F(JointTest, AWorldJointHoldsItsBodyWhereItWasWithTheAnchorConfigured)
    {
        GameObject* go = nullptr;
        Morva::FixedJoint* joint = Jointed("held", Vector3f(0, 5, 0), go);
        ASSERT_NE(nullptr, joint->GetKitJoint());
        joint->SetAnchor(Vector3f(0, 1, 0));
        // The connected anchor is the anchor's world position; the world frame sits there.
        ExpectNear(Vector3f(0, 6, 0), joint->GetConnectedAnchor(), 1e-6f);
        // Frame 1 is the connected side, here the world, and frame 0 the body's own side. The
        // joint is at rest when both describe the same point, as 5 + 1 = 6 does here.
        ExpectNear(Vector3f(0, 6, 0), joint->GetKitJoint()->getLocalPose(1).p, 1e-6f);
        ExpectNear(Vector3f(0, 1, 0), joint->GetKitJoint()->getLocalPose(0).p, 1e-6f);
        // Gravity is on, so a joint that did not hold would let the body drop well past the
        // tolerance.
        Step(100);
        ExpectNear(Vector3f(0, 5, 0), T(go).GetPosition(), 0.02f);

        // Without auto-configuration the stored world point holds: the body hangs below it.
        joint->SetAutoConfigureConnectedAnchor(false);
        // The anchor is still one unit above the body's centre, so pinning it at height 3 should
        // bring the body to 3 - 1 = 2.
        joint->SetConnectedAnchor(Vector3f(0, 3, 0));
        Step(150);
        ExpectNear(Vector3f(0, 2, 0), T(go).GetPosition(), 0.05f);
    }

    TEST_F(JointTest, TheFinishingStepHandsThresholdsAndFlagsToTheKit)
    {
        GameObject* go = nullptr;
        Morva::FixedJoint* joint = Jointed("flags", Vector3f(0, 0, 0), go);
        // The pointer is kept across the setters below, so they have to change the live joint; one
        // that rebuilt it would leave this pointer dangling.
        physicskit::Joint* kit = joint->GetKitJoint();
        ASSERT_NE(nullptr, kit);
        float force = 0.0f, torque = 0.0f;
        kit->getBreakForce(force, torque);
        // The component's default threshold is infinite, and the kit receives the largest finite
        // float in its place.
        EXPECT_EQ(kLargestFloat, force);  // +infinity
        EXPECT_EQ(kLargestFloat, torque);
        // The kit joint points back to its component through userData.
        EXPECT_EQ(joint, kit->userData);
        // Compared as a whole, so neither the collision flag nor the one that disables
        // preprocessing may be set by default.
        EXPECT_EQ(physicskit::kConstraintVisualization, kit->getConstraintFlags());
        EXPECT_EQ(0.0f, kit->getConstraint()->getMinResponseThreshold());

        joint->SetBreakForce(250.0f);
        joint->SetBreakTorque(12.5f);
        kit->getBreakForce(force, torque);
        EXPECT_EQ(250.0f, force);
        EXPECT_EQ(12.5f, torque);

        joint->SetEnablePreprocessing(false);
        EXPECT_TRUE(kit->getConstraintFlags() & physicskit::kConstraintDisablePreprocessing);
        // The response threshold goes together with the preprocessing flag: 1e-8 while
        // preprocessing is off and back to 0 once it is on.
        EXPECT_EQ(1e-8f, kit->getConstraint()->getMinResponseThreshold());
        joint->SetEnablePreprocessing(true);
        EXPECT_FALSE(kit->getConstraintFlags() & physicskit::kConstraintDisablePreprocessing);
        EXPECT_EQ(0.0f, kit->getConstraint()->getMinResponseThreshold());

        joint->SetEnableCollision(true);
        EXPECT_TRUE(kit->getConstraintFlags() & physicskit::kConstraintCollisionEnabled);

        // Without a kit joint there is no force to report.
        Vector3f f(1, 1, 1), t(1, 1, 1);
        // Deactivating the object releases the kit joint, so the pointer taken at the start is not
        // used after this.
        go->Deactivate(kDeactivateNormal);
        EXPECT_EQ(nullptr, joint->GetKitJoint());
        joint->GetCurrentForces(f, t);
        EXPECT_EQ(Vector3f(0, 0, 0), f);
        EXPECT_EQ(Vector3f(0, 0, 0), t);
    }

    TEST_F(JointTest, ConnectedBodiesOnInactiveObjectsAreReplacedByTheWorld)
    {
        GameObject* go = nullptr;
        Morva::FixedJoint* joint = Jointed("own", Vector3f(0, 5, 0), go);
        GameObject* other = Make("other", {"BoxCollider", "Rigidbody"}, nullptr, Vector3f(2, 5, 0));
        Rigidbody* otherBody = Get<Rigidbody>(other);
        joint->SetConnectedBody(otherBody);
        physicskit::RigidActor* a0 = nullptr;
        physicskit::RigidActor* a1 = nullptr;
        joint->GetKitJoint()->getActors(a0, a1);
        // The joint's own body is the first actor and the connected one the second; a null second
        // actor stands for the world.
        EXPECT_EQ(Get<Rigidbody>(go)->GetActor(), a0);
        EXPECT_EQ(otherBody->GetActor(), a1);
        // The fixed joint's connected anchor is the own origin in the other body's space.
        ExpectNear(Vector3f(-2, 0, 0), joint->GetConnectedAnchor(), 1e-5f);
        Step(50);
        // Nothing ties the pair to the world, so both fall. Their offset is checked, not their
        // positions.
        ExpectNear(Vector3f(2, 0, 0), T(other).GetPosition() - T(go).GetPosition(), 0.02f);

        other->Deactivate(kDeactivateNormal);
        // The kit joint is built again by hand, so that the choice between body and world is made
        // with the other object inactive.
        joint->CreateKitJoint();
        joint->GetKitJoint()->getActors(a0, a1);
        EXPECT_EQ(nullptr, a1);
        other->Activate();
        // The connected body is not set again here, so the component must have kept its reference
        // while the world stood in for it.
        joint->CreateKitJoint();
        joint->GetKitJoint()->getActors(a0, a1);
        EXPECT_EQ(otherBody->GetActor(), a1);

        // A connection to the own body is removed.
        joint->SetConnectedBody(Get<Rigidbody>(go));
        joint->CheckConsistency();
        EXPECT_EQ(nullptr, joint->GetConnectedBody());
    }

    TEST_F(JointTest, AJointWithoutABodyMakesNoKitJoint)
    {
        GameObject* go = Make("bodiless", {"BoxCollider", "FixedJoint"});
        Morva::FixedJoint* joint = Get<Morva::FixedJoint>(go);
        ASSERT_NE(nullptr, joint);
        EXPECT_EQ(nullptr, joint->GetKitJoint());
        // Stepping must not bring up a kit joint later on either, as there is still no body to
        // attach it to.
        Step(2);
        EXPECT_EQ(nullptr, joint->GetKitJoint());
    }

    TEST_F(JointTest, ABrokenJointSendsItsForceOnceAndIsGoneAfterTheStep)
    {
        GameObject* go = nullptr;
        Morva::FixedJoint* joint = Jointed("breaking", Vector3f(0, 10, 0), go);
        // Dividing by 9.81 makes the weight 150, about 15.3 kg, which is above the break force of
        // 100 set below.
        Get<Rigidbody>(go)->SetMass(150.0f / 9.81f);
        AddRecorder(go, {&EngineMessages::OnJointBreak});
        // The joint is destroyed in the step, so its identifier is taken now and looked up
        // afterwards instead of touching the old pointer.
        const InstanceID id = joint->GetInstanceID();
        joint->SetBreakForce(100.0f);
        Step(1);
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
        EXPECT_EQ(nullptr, go->QueryComponent<Morva::Joint>());
        // The assertion guards the two reads of the first entry below.
        ASSERT_EQ(1u, physicstest::Journal().size());
        EXPECT_EQ("OnJointBreak", physicstest::Journal()[0].message);
        // The value sent along is the force at the break, close to the weight of 150, and not the
        // threshold of 100.
        EXPECT_NEAR(150.0f, physicstest::Journal()[0].value, 5.0f);
        Step(5);
        // Further steps must not send the message again.
        EXPECT_EQ(1u, physicstest::Journal().size());
        EXPECT_LT(T(go).GetPosition().y, 10.0f);

        // Under its threshold a joint holds and stays.
        GameObject* held = nullptr;
        // Placed five units to the side, so the falling body from the first half does not touch
        // it.
        Morva::FixedJoint* strong = Jointed("holding", Vector3f(5, 10, 0), held);
        Get<Rigidbody>(held)->SetMass(50.0f / 9.81f);
        strong->SetBreakForce(100.0f);
        Step(5);
        EXPECT_EQ(strong, held->QueryComponent<Morva::Joint>());
        Vector3f force, torque;
        strong->GetCurrentForces(force, torque);
        // At rest the joint carries the body's weight, 5.1 kg * 9.81 = 50, half of what would
        // break it.
        EXPECT_NEAR(50.0f, physicstest::Length(force), 2.0f);
    }

    TEST(JointData, ResetAndTheFixedJointsSerializedForm)
    {
        managertest::ScopedObject<Morva::FixedJoint> joint;
        EXPECT_EQ(Vector3f(1, 0, 0), joint->GetAxis());
        EXPECT_TRUE(joint->GetAutoConfigureConnectedAnchor());
        EXPECT_TRUE(isinf(joint->GetBreakForce()));
        EXPECT_TRUE(joint->GetEnablePreprocessing());
        EXPECT_FALSE(joint->GetEnableCollision());
        // Anchor, axis and break force are all moved off their defaults, to tell apart what Reset
        // restores from what it leaves alone.
        joint->SetAnchor(Vector3f(1, 2, 3));
        joint->SetAxis(Vector3f(0, 1, 0));
        joint->SetBreakForce(5.0f);
        joint->Reset();
        EXPECT_EQ(Vector3f(0, 0, 0), joint->GetAnchor());
        EXPECT_EQ(Vector3f(1, 0, 0), joint->GetAxis());
        EXPECT_EQ(5.0f, joint->GetBreakForce());  // thresholds keep their values

        // The connected body, then the second half: no anchor, axis or connected anchor.
        const std::string tree = managertest::DumpTreeOf(*joint);
        // The reference takes 12 bytes, 4 for the file and 8 for the path, and is followed
        // directly by the break force. Only the end of the tree is compared, so the base fields
        // before it are left open.
        const std::string expected = "  PPtr<Rigidbody> m_ConnectedBody size=12 flags=0x0\n"
                                     "    int m_FileID size=4 flags=0x0\n"
                                     "    SInt64 m_PathID size=8 flags=0x0\n"
                                     "  float m_BreakForce size=4 flags=0x0\n"
                                     "  float m_BreakTorque size=4 flags=0x0\n"
                                     "  bool m_EnableCollision size=1 flags=0x0\n"
                                     "  bool m_EnablePreprocessing size=1 flags=0x0\n";
        // Guards the subtraction below, which would wrap around for a tree shorter than the
        // expected text.
        ASSERT_GE(tree.size(), expected.size()) << tree;
        EXPECT_EQ(expected, tree.substr(tree.size() - expected.size())) << tree;
    }
}  // namespace joint_tests
