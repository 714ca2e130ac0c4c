// The 2D joints: the connection to the ground or to another body, the guard, the break list
// and the breaks after a step, the anchors, and the distance and spring joints in motion.

#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include <box2d/b2_distance_joint.h>
#include <box2d/b2_motor_joint.h>
#include <box2d/b2_mouse_joint.h>
#include <box2d/b2_weld_joint.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_wheel_joint.h>

#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics2D/Joints/DistanceJoint2D.h"
#include "Runtime/Physics2D/Joints/FixedJoint2D.h"
#include "Runtime/Physics2D/Joints/HingeJoint2D.h"

namespace joints2d_tests
{
    using physics2dtest::Journal2D;
    using physics2dtest::Physics2DFixture;
    using serializetest::LogCapture;

    // Older anchored-distance data: the flags and the distance it stored, with its version.
    struct StoredDistanceJoint
    {
        // Without a default, because the test supplies it through braces; the fields after it then
        // keep their initial values.
        int version;
        bool autoAnchor = true;
        bool autoDistance = true;
        float distance = 2.5f;
        template<class T>
        void Transfer(T& transfer)
        {
            // The version goes first, since the reader decides by it how to treat the fields that
            // follow.
            transfer.SetVersion(version);
            transfer.Transfer(autoAnchor, "m_AutoConfigureConnectedAnchor");
            // A bool takes one byte, so the stream is padded before the next field.
            transfer.Align();
            transfer.Transfer(autoDistance, "m_AutoConfigureDistance");
            transfer.Align();
            transfer.Transfer(distance, "m_Distance");
        }
        // The component's type name, not this struct's, so that the data passes for the
        // component's own.
        static const char* GetTypeString() { return "DistanceJoint2D"; }
    };

    // Older slider data: the angle, the auto flag and the motor it stored.
    struct StoredSliderJoint
    {
        int version;
        bool autoAngle = true;
        float angle = 90.0f;
        // 180 is a telling speed: read as degrees it stays 180, converted to radians it becomes
        // 3.1415927, and the upgrade test tells versions apart by this.
        JointMotor2D motor{180.0f, 50.0f};
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(version);
            transfer.Transfer(autoAngle, "m_AutoConfigureAngle");
            transfer.Align();
            transfer.Transfer(angle, "m_Angle");
            transfer.Transfer(motor, "m_Motor");
        }
        static const char* GetTypeString() { return "SliderJoint2D"; }
    };

    // Data naming the collision flag by its former name.
    struct StoredCollideConnected
    {
        bool collide = true;
        template<class T>
        void Transfer(T& transfer)
        {
            // One fixed version will do, as the test using this data is about the field's name and
            // not about the version.
            transfer.SetVersion(4);
            transfer.Transfer(collide, "m_CollideConnected");
        }
        static const char* GetTypeString() { return "HingeJoint2D"; }
    };

    // Shared helpers for the joint tests. Bodies are made floating where gravity would disturb the
    // measurement, and turning where the joint acts on the angle.
    class Joints2DTest : public Physics2DFixture
    {
    protected:
        template<class T>
        T* AddJoint(Rigidbody2D& body)
        {
            // The cast is unchecked and relies on TypeOf<T> naming the class that is added. For
            // the distance, hinge, friction and target joints the tests expect a live library
            // joint right after this call; the wheel has none until it gets a connected body.
            return static_cast<T*>(AddComponent(body.GetGameObject(), TypeOf<T>()));
        }
        // A body without gravity or drag.
        Rigidbody2D* FloatingBody(const char* name, Vector3f position)
        {
            Rigidbody2D* body = MakeBody(name, position);
            body->SetGravityScale(0.0f);
            body->SetDragFields(0.0f, 0.0f);
            // Awaking follows the setters so that the body is refreshed with the values just
            // stored.
            body->AwakeAfterLoad(0);
            return body;
        }
        // A floating body with a box of half size 0.5, so that it can turn.
        Rigidbody2D* TurningBody(const char* name, Vector3f position)
        {
            Rigidbody2D* body = FloatingBody(name, position);
            AddBox(*body, 0.5f, 1.0f);
            return body;
        }
        // Measured between the body origins. That equals the joint's length in the tests that use
        // it, because their anchors sit at the origins.
        static float Separation(b2Body& a, b2Body& b) { return b2Distance(a.GetPosition(), b.GetPosition()); }
        bool IsListed(Joint2D& joint) { return joint.GetBreakLink().IsLinked(); }
    };

    TEST_F(Joints2DTest, WithoutConnectedBodyTheJointHoldsToTheGround)
    {
        Rigidbody2D* body = MakeBody("Swing", Vector3f(2.0f, 3.0f, 0.0f));
        DistanceJoint2D* joint = AddJoint<DistanceJoint2D>(*body);
        ASSERT_NE(nullptr, joint->GetJoint());
        // The component's own body is A and the connection is B. Signs of speeds and angles
        // further down depend on this order, and the target joint turns it round.
        EXPECT_EQ(body->GetBody(), joint->GetJoint()->GetBodyA());
        EXPECT_EQ(Physics2DState::Get()->GetGroundBody(), joint->GetJoint()->GetBodyB());
        // The user data holds a pointer to the Joint2D base, so it must be cast back to that type
        // and not to the derived class.
        EXPECT_EQ(joint, reinterpret_cast<Joint2D*>(joint->GetJoint()->GetUserData().pointer));
        EXPECT_FALSE(joint->GetJoint()->GetCollideConnected());

        // With auto-configuration the connected anchor is the anchor's world point; both
        // anchors then coincide and the measured distance is the smallest stored.
        joint->SetAutoConfigureConnectedAnchor(true);
        joint->SetEnableCollision(true);
        // The body stands at (2, 3), so anchor (1, 0) is world point (3, 3). The ground's frame is
        // the world's, which makes (3, 3) the connected anchor too; the distance of 0 between them
        // is raised to 0.005.
        joint->SetAnchor(Vector2f(1.0f, 0.0f));
        EXPECT_FLOAT_EQ(3.0f, joint->GetConnectedAnchor().x);
        EXPECT_FLOAT_EQ(3.0f, joint->GetConnectedAnchor().y);
        EXPECT_FLOAT_EQ(0.005f, joint->GetDistance());
        EXPECT_TRUE(joint->GetJoint()->GetCollideConnected());
    }

    TEST_F(Joints2DTest, AnAutoAnchorOnAConnectedBodyIsInItsFrameAndScale)
    {
        Rigidbody2D* own = FloatingBody("Own", Vector3f(1.0f, 0.0f, 0.0f));
        Rigidbody2D* other = FloatingBody("Other", Vector3f(5.0f, 0.0f, 0.0f));
        other->GetTransformPtr()->SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f));
        DistanceJoint2D* joint = AddJoint<DistanceJoint2D>(*own);
        joint->SetConnectedRigidbody(other);
        joint->SetAutoConfigureConnectedAnchor(true);
        joint->SetAnchor(Vector2f(1.0f, 0.0f));
        ASSERT_NE(nullptr, joint->GetJoint());
        EXPECT_EQ(other->GetBody(), joint->GetJoint()->GetBodyB());
        // World point (2, 0) is (-3, 0) from the other body, (-1.5, 0) before its scale.
        EXPECT_FLOAT_EQ(-1.5f, joint->GetConnectedAnchor().x);
        // The component stores the anchor before scaling, -1.5. The library knows no scale, so it
        // is given -1.5 * 2 = -3.
        EXPECT_FLOAT_EQ(-3.0f, static_cast<b2DistanceJoint*>(joint->GetJoint())->GetLocalAnchorB().x);
        EXPECT_NEAR(0.005f, joint->GetDistance(), 1e-6f);
    }

    TEST_F(Joints2DTest, AJointToItsOwnBodyWarnsAtEachAttempt)
    {
        Rigidbody2D* body = MakeBody("Loop");
        DistanceJoint2D* joint = AddJoint<DistanceJoint2D>(*body);
        // Capturing starts after the component was added, so its first creation cannot add to the
        // count.
        LogCapture log;
        joint->SetConnectedRigidbody(body);
        joint->AwakeAfterLoad(0);
        const std::string warning = "Cannot create 2D joint on 'Loop' as it connects to itself.\n";
        // The setter and the awake call together give one warning, not two.
        EXPECT_EQ(1, log.Count(warning));
        ASSERT_FALSE(log.entries.empty());
        EXPECT_EQ(kLogTypeWarning, log.entries.front().logType);
        EXPECT_EQ(nullptr, joint->GetJoint());
        // Re-creation is a fresh attempt and warns again; the refusal is not remembered.
        joint->Recreate(false);
        EXPECT_EQ(2, log.Count(warning));
    }

    TEST_F(Joints2DTest, NoJointWhileTheConnectedBodyIsInactive)
    {
        Rigidbody2D* body = MakeBody("Body");
        DistanceJoint2D* joint = AddJoint<DistanceJoint2D>(*body);
        Rigidbody2D* other = MakeBody("Other", Vector3f(0.0f, 2.0f, 0.0f));
        joint->SetConnectedRigidbody(other);
        other->GetGameObject().SetActive(false);
        LogCapture log;
        // The connected object is inactive at this point, so no joint is made. Unlike a connection
        // to itself, this is an ordinary state and nothing is logged.
        joint->AwakeAfterLoad(0);
        EXPECT_EQ(nullptr, joint->GetJoint());
        EXPECT_TRUE(log.entries.empty());
        other->GetGameObject().SetActive(true);
        joint->AwakeAfterLoad(0);
        ASSERT_NE(nullptr, joint->GetJoint());

        // Deactivating the connected body takes the library joint; the component stays.
        other->GetGameObject().SetActive(false);
        // Box2D destroys the joints of a body together with the body, so the component has to drop
        // its pointer or it would dangle.
        EXPECT_EQ(nullptr, joint->GetJoint());
        // One more step runs with the component present and its library joint gone.
        Step();
    }

    TEST_F(Joints2DTest, FiniteBreakValuesListTheJointAtItsNextCreation)
    {
        Rigidbody2D* body = MakeBody("Body");
        DistanceJoint2D* joint = AddJoint<DistanceJoint2D>(*body);
        EXPECT_FALSE(IsListed(*joint));
        // The setter changes the stored value, but whether the joint is on the break list is
        // settled when it is created. Code that sets a limit on a live joint must therefore call
        // Recreate for it to be listed.
        joint->SetBreakTorque(10.0f);
        EXPECT_FALSE(IsListed(*joint)) << "stored only";
        joint->Recreate(false);
        EXPECT_TRUE(IsListed(*joint));
        // Torque goes back to infinity as force becomes finite, which shows that either value
        // alone lists the joint. With both infinite it leaves the list.
        joint->SetBreakTorque(INFINITY);
        joint->SetBreakForce(5.0f);
        joint->Recreate(false);
        EXPECT_TRUE(IsListed(*joint));
        joint->SetBreakForce(INFINITY);
        joint->Recreate(false);
        EXPECT_FALSE(IsListed(*joint));
        // Loaded negative values become 0.
        joint->SetBreakForce(-3.0f);
        EXPECT_EQ(0.0f, joint->GetBreakForce());
    }

    TEST_F(Joints2DTest, AnOverloadedJointBreaksAfterTheStep)
    {
        // A unit mass hanging 2 below a fixed point pulls with its weight, about 9.81.
        struct Case
        {
            // The load of about 9.81 exceeds 9 and stays below 20, so the first joint breaks and
            // the second holds.
            float breakForce;
            bool breaks;
        };
        for (const Case& c : {Case{9.0f, true}, Case{20.0f, false}})
        {
            // The journal is shared between the rounds, so entries from the last one must go
            // before the count is checked.
            Journal2D().clear();
            Rigidbody2D* body = MakeBody("Weight", Vector3f(0.0f, -2.0f, 0.0f));
            AddRecorder(&body->GetGameObject());
            DistanceJoint2D* joint = AddJoint<DistanceJoint2D>(*body);
            joint->SetConnectedAnchor(Vector2f(0.0f, 0.0f));
            joint->SetBreakForce(c.breakForce);
            // Re-creation does two things here: it measures the distance again from the new
            // connected anchor, (0, -2) to (0, 0) being 2, and it puts the joint on the break
            // list.
            joint->Recreate(false);
            ASSERT_NEAR(2.0f, joint->GetDistance(), 1e-5f);
            // The id is taken beforehand because a break destroys the component; after the steps
            // the joint pointer may not be used.
            const InstanceID id = joint->GetInstanceID();
            Step(20);
            EXPECT_EQ(c.breaks, Object::IDToPointer(id) == nullptr) << c.breakForce;
            // The object's component list must have let go of the joint as well, not just the id
            // lookup.
            EXPECT_EQ(c.breaks, body->GetGameObject().QueryComponent<DistanceJoint2D>() == nullptr);
            ASSERT_EQ(c.breaks ? 1u : 0u, Journal2D().size()) << c.breakForce;
            if (c.breaks)
            {
                EXPECT_EQ("OnJointBreak2D", Journal2D()[0].message);
                EXPECT_EQ("Weight", Journal2D()[0].receiver);
                EXPECT_EQ("DistanceJoint2D", Journal2D()[0].other);
                // The message is sent under a callback restriction, and the next check shows that
                // it is lifted again afterwards.
                EXPECT_NE(0, Journal2D()[0].restrictions & kCallbackRestrictionPhysicsAndAnimationEvents);
                EXPECT_EQ(0, GetCallbackRestrictionFlags());
                // Looking at the head of the world's list is enough, since Box2D puts new joints
                // there and this round made a single one.
                EXPECT_FALSE(World().GetJointList() != nullptr && World().GetJointList()->GetUserData().pointer != 0);
            }
            // The weight goes at the end of the round, so the next one hangs alone.
            DestroyObjectImmediate(&body->GetGameObject());
        }
    }

    TEST_F(Joints2DTest, ADistanceJointKeepsItsMeasuredDistanceAndMeasuresAgainAfterATeleport)
    {
        Rigidbody2D* hub = FloatingBody("Hub", Vector3f(0.0f, 0.0f, 0.0f));
        Rigidbody2D* rim = FloatingBody("Rim", Vector3f(3.0f, 0.0f, 0.0f));
        DistanceJoint2D* joint = AddJoint<DistanceJoint2D>(*rim);
        joint->SetConnectedRigidbody(hub);
        joint->AwakeAfterLoad(0);
        ASSERT_NEAR(3.0f, joint->GetDistance(), 1e-5f);
        // The velocity has 4 along the joint and 3 across it, so it tries to stretch the joint and
        // to turn it at once.
        rim->GetBody()->SetLinearVelocity(b2Vec2(4.0f, 3.0f));
        for (int i = 0; i < 50; ++i)
        {
            Step();
            EXPECT_NEAR(3.0f, Separation(*hub->GetBody(), *rim->GetBody()), 0.02f);
        }
        // The hub was dragged along: the new distance is from where it is now.
        rim->GetTransformPtr()->SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
        const float expected = b2Distance(hub->GetBody()->GetPosition(), b2Vec2(0.0f, 5.0f));
        // Guards the checks below: if the hub happened to be about 3 away, a joint that kept its
        // old distance would pass them too.
        ASSERT_GT(fabsf(expected - 3.0f), 0.5f);
        EXPECT_NEAR(expected, joint->GetDistance(), 1e-4f);
        ASSERT_NE(nullptr, joint->GetJoint());
        // The component's field and the library joint's length must agree, so both are compared.
        EXPECT_NEAR(expected, static_cast<b2DistanceJoint*>(joint->GetJoint())->GetLength(), 1e-4f);
    }

    TEST_F(Joints2DTest, TheRopeFormLetsTheBodiesComeCloserButNotFarther)
    {
        Rigidbody2D* body = MakeBody("Bob", Vector3f(0.0f, -2.0f, 0.0f));
        DistanceJoint2D* joint = AddJoint<DistanceJoint2D>(*body);
        joint->SetMaxDistanceOnly(true);
        joint->Recreate(false);
        ASSERT_NEAR(2.0f, joint->GetDistance(), 1e-5f);
        // Thrown up at 4 against gravity, the bob rises about 16 / 19.62 = 0.8, from 2 below the
        // anchor to about 1.2. That is inside the 1.5 bound, and a rigid joint would not allow it.
        body->GetBody()->SetLinearVelocity(b2Vec2(0.0f, 4.0f));
        float closest = 2.0f, farthest = 0.0f;
        for (int i = 0; i < 120; ++i)
        {
            Step();
            // The ground anchor is the world origin, so the length of the position is the distance
            // from it.
            const float d = body->GetBody()->GetPosition().Length();
            closest = std::min(closest, d);
            farthest = std::max(farthest, d);
        }
        EXPECT_LT(closest, 1.5f);
        EXPECT_LT(farthest, 2.02f);

        // An animated distance reaches the live joint in its form, without a new joint.
        b2Joint* live = joint->GetJoint();
        // Distance and form are both changed in the component, then awoken with mode 16. The live
        // joint takes the distance of 1 as its maximum length, while the new form waits for a
        // re-creation: a rigid joint would have a minimum of 1 as well.
        joint->SetDistance(1.0f);
        joint->SetMaxDistanceOnly(false);
        joint->AwakeAfterLoad(16);
        ASSERT_EQ(live, joint->GetJoint());
        EXPECT_FLOAT_EQ(1.0f, static_cast<b2DistanceJoint*>(live)->GetMaxLength());
        EXPECT_LT(static_cast<b2DistanceJoint*>(live)->GetMinLength(), 0.01f) << "still a rope";
    }

    TEST_F(Joints2DTest, ASpringOfFrequencyZeroIsRigid)
    {
        struct Case
        {
            float frequency;
            bool rigid;
        };
        for (const Case& c : {Case{0.0f, true}, Case{1.0f, false}})
        {
            Rigidbody2D* anchor = FloatingBody("Anchor", Vector3f(0.0f, 0.0f, 0.0f));
            // A static anchor is not dragged along, so the separation shows the joint's give
            // alone.
            anchor->SetBodyType(kRigidbodyStatic);
            Rigidbody2D* body = FloatingBody("Bob", Vector3f(2.0f, 0.0f, 0.0f));
            SpringJoint2D* spring = AddJoint<SpringJoint2D>(*body);
            spring->SetConnectedRigidbody(anchor);
            spring->SetFrequency(c.frequency);
            spring->AwakeAfterLoad(0);
            ASSERT_NE(nullptr, spring->GetJoint());
            EXPECT_NEAR(2.0f, spring->GetDistance(), 1e-5f);
            // Pulled outward at 5, an undamped unit mass on a spring of frequency 1 swings out by
            // 5 / (2 * pi), about 0.8, and so reaches about 2.8. The rigid case has to stay at 2,
            // and the bounds 2.02 and 2.5 lie between the two.
            body->GetBody()->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
            float farthest = 0.0f;
            for (int i = 0; i < 20; ++i)
            {
                Step();
                farthest = std::max(farthest, Separation(*anchor->GetBody(), *body->GetBody()));
            }
            if (c.rigid)
                EXPECT_LT(farthest, 2.02f);
            else
                EXPECT_GT(farthest, 2.5f);
            // Both objects are removed so that the next round builds its pair in an empty world.
            DestroyObjectImmediate(&body->GetGameObject());
            DestroyObjectImmediate(&anchor->GetGameObject());
        }
    }

    TEST_F(Joints2DTest, DefaultsAndRanges)
    {
        managertest::ScopedObject<SpringJoint2D> spring;
        spring->Reset();
        EXPECT_FALSE(spring->GetAutoConfigureConnectedAnchor());
        EXPECT_TRUE(spring->GetAutoConfigureDistance());
        EXPECT_FLOAT_EQ(1.0f, spring->GetDistance());
        EXPECT_FLOAT_EQ(1.0f, spring->GetFrequency());
        // Infinity stands for a joint that does not break, which also keeps it off the break list.
        EXPECT_EQ(INFINITY, spring->GetBreakForce());
        spring->SetDistance(0.0f);
        spring->SetDampingRatio(2.0f);
        spring->SetFrequency(-1.0f);
        spring->SetAnchor(Vector2f(NAN, 1.0f));
        // The values are read after this call, so the test fixes the final ranges and leaves open
        // whether a setter or the check applies them: distance 0 becomes 0.005, damping 2 becomes
        // 1, frequency -1 becomes 0.
        spring->CheckConsistency();
        EXPECT_FLOAT_EQ(0.005f, spring->GetDistance());
        EXPECT_FLOAT_EQ(1.0f, spring->GetDampingRatio());
        EXPECT_FLOAT_EQ(0.0f, spring->GetFrequency());
        // The NaN was in x, yet y is cleared from 1 to 0 too: one bad component resets the whole
        // vector.
        EXPECT_EQ(0.0f, spring->GetAnchor().y);

        managertest::ScopedObject<DistanceJoint2D> distance;
        distance->Reset();
        EXPECT_FALSE(distance->GetAutoConfigureConnectedAnchor());
        EXPECT_FALSE(distance->GetMaxDistanceOnly());
        distance->SetDistance(5e6f);
        distance->CheckConsistency();
        // The upper end of the range: 5e6 is cut to 1e6.
        EXPECT_FLOAT_EQ(1e6f, distance->GetDistance());
    }

    TEST_F(Joints2DTest, OlderDataKeepsItsStoredDistanceAndAnchor)
    {
        for (int version : {3, 4})
        {
            managertest::ScopedObject<DistanceJoint2D> joint;
            joint->Reset();
            StoredDistanceJoint stored{version};
            managertest::ConvertingReadFrom(*joint, stored);
            // Both rounds store true for the two flags. Version 3 data reads them as false all the
            // same, so its distance of 2.5 and its anchor are not replaced by measured ones;
            // version 4 data is taken as stored.
            EXPECT_EQ(version > 3, joint->GetAutoConfigureConnectedAnchor()) << version;
            EXPECT_EQ(version > 3, joint->GetAutoConfigureDistance()) << version;
            EXPECT_FLOAT_EQ(2.5f, joint->GetDistance());
        }
    }

    TEST_F(Joints2DTest, TheBreakValuesAreHiddenInTheTypeTree)
    {
        managertest::ScopedObject<DistanceJoint2D> joint;
        const std::string tree = managertest::DumpTreeOf(*joint);
        // The comparison begins at the first joint field and runs to the end of the dump, so
        // changes in the fields before it do not matter here, while a field added after it does.
        const size_t start = tree.find("  bool m_EnableCollision");
        // Stopping here matters, because substr throws when given npos.
        ASSERT_NE(std::string::npos, start) << tree;
        // The two break values are the fields with flag 0x1. Order, sizes and flags are all part
        // of the expected text.
        EXPECT_EQ("  bool m_EnableCollision size=1 flags=0x4000\n"
                  "  PPtr<Rigidbody2D> m_ConnectedRigidBody size=12 flags=0x0\n"
                  "    int m_FileID size=4 flags=0x0\n    SInt64 m_PathID size=8 flags=0x0\n"
                  "  float m_BreakForce size=4 flags=0x1\n  float m_BreakTorque size=4 flags=0x1\n"
                  "  bool m_AutoConfigureConnectedAnchor size=1 flags=0x4000\n"
                  "  Vector2f m_Anchor size=8 flags=0x200000\n    float x size=4 flags=0x200000\n    float y size=4 flags=0x200000\n"
                  "  Vector2f m_ConnectedAnchor size=8 flags=0x200000\n    float x size=4 flags=0x200000\n    float y size=4 flags=0x200000\n"
                  "  bool m_AutoConfigureDistance size=1 flags=0x4000\n  float m_Distance size=4 flags=0x0\n"
                  "  bool m_MaxDistanceOnly size=1 flags=0x4000\n",
                  tree.substr(start));
    }

    // [SECTION] Hinge, slider and wheel
    TEST_F(Joints2DTest, AHingeKeepsItsFirstRelativeAngleUntilItIsDestroyed)
    {
        Rigidbody2D* own = TurningBody("Door", Vector3f(0.0f, 0.0f, 0.0f));
        Rigidbody2D* other = TurningBody("Frame", Vector3f(1.0f, 0.0f, 0.0f));
        HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*own);
        hinge->SetConnectedRigidbody(other);
        hinge->AwakeAfterLoad(0);
        ASSERT_NE(nullptr, hinge->GetJoint());
        // The library's reference angle is the angle of body B less that of body A, here 0 for two
        // bodies that are not turned.
        EXPECT_NEAR(0.0f, static_cast<b2RevoluteJoint*>(hinge->GetJoint())->GetReferenceAngle(), 1e-6f);

        // Turning a body re-creates the joint; disabling and enabling too: the angle stays.
        const float turn = 30.0f * kJointDegreesToRadians;
        // A turn about z has the quaternion (0, 0, sin(half), cos(half)); for 30 degrees that is
        // about 0.259 and 0.966.
        other->GetTransformPtr()->SetRotation(Quaternionf(0.0f, 0.0f, sinf(turn / 2.0f), cosf(turn / 2.0f)));
        // Disabling takes the library joint and enabling makes a new one. The new joint gets the
        // angle kept in the component, 0, although the bodies now differ by 30 degrees.
        hinge->SetEnabled(false);
        EXPECT_EQ(nullptr, hinge->GetJoint());
        hinge->SetEnabled(true);
        ASSERT_NE(nullptr, hinge->GetJoint());
        EXPECT_NEAR(0.0f, static_cast<b2RevoluteJoint*>(hinge->GetJoint())->GetReferenceAngle(), 1e-6f);

        // A new hinge measures the angle now.
        DestroyObjectImmediate(hinge);
        HingeJoint2D* fresh = AddJoint<HingeJoint2D>(*own);
        fresh->SetConnectedRigidbody(other);
        fresh->AwakeAfterLoad(0);
        ASSERT_NE(nullptr, fresh->GetJoint());
        // The fresh component has no kept angle, so it takes the present one, 30 degrees or about
        // 0.524 radians.
        EXPECT_NEAR(turn, static_cast<b2RevoluteJoint*>(fresh->GetJoint())->GetReferenceAngle(), 1e-5f);
    }

    TEST_F(Joints2DTest, HingeLimitsAreOrderedForTheLibraryOnly)
    {
        Rigidbody2D* body = TurningBody("Flap", Vector3f(0.0f, 0.0f, 0.0f));
        HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*body);
        JointAngleLimits2D limits;
        limits.m_LowerAngle = 30.0f;
        limits.m_UpperAngle = -30.0f;
        // The limits are given the wrong way round on purpose. The component returns them as set,
        // while the library gets -30 and 30, as Box2D requires the lower limit not to exceed the
        // upper. Setting limits also switches them on.
        hinge->SetLimits(limits);
        EXPECT_TRUE(hinge->GetUseLimits());
        EXPECT_FLOAT_EQ(30.0f, hinge->GetLimits().m_LowerAngle);
        // This reference is good until the joint is re-created, which is why the last check
        // fetches the joint again.
        const b2RevoluteJoint& joint = *static_cast<b2RevoluteJoint*>(hinge->GetJoint());
        EXPECT_TRUE(joint.IsLimitEnabled());
        EXPECT_NEAR(-30.0f * kJointDegreesToRadians, joint.GetLowerLimit(), 1e-6f);
        EXPECT_NEAR(30.0f * kJointDegreesToRadians, joint.GetUpperLimit(), 1e-6f);
        // The body spun hard stays within them.
        body->GetBody()->SetAngularVelocity(20.0f);
        for (int i = 0; i < 30; ++i)
        {
            Step();
            // Half a degree is allowed beyond the limit, because the solver corrects an overshoot
            // over the following steps.
            EXPECT_LT(fabsf(body->GetBody()->GetAngle()), 30.5f * kJointDegreesToRadians);
        }
        // Re-creation orders them the same way.
        hinge->Recreate(false);
        EXPECT_NEAR(-30.0f * kJointDegreesToRadians, static_cast<b2RevoluteJoint*>(hinge->GetJoint())->GetLowerLimit(), 1e-6f);
    }

    TEST_F(Joints2DTest, MotorsTurnInRadiansAndSlideInUnits)
    {
        Rigidbody2D* wheel = TurningBody("Wheel", Vector3f(0.0f, 0.0f, 0.0f));
        HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*wheel);
        // The speed is in degrees per second, so 180 must arrive as pi radians per second. The
        // large torque lets the wheel reach it within the three steps, and setting a motor
        // switches it on.
        hinge->SetMotor(JointMotor2D{180.0f, 10000.0f});
        EXPECT_TRUE(hinge->GetUseMotor());
        Step(3);
        const b2RevoluteJoint& revolute = *static_cast<b2RevoluteJoint*>(hinge->GetJoint());
        EXPECT_NEAR(3.1415927f, revolute.GetJointSpeed(), 1e-3f);
        // Joint speed is that of body B less that of body A. The ground is B here, so the wheel
        // itself turns the other way and just the size is compared.
        EXPECT_NEAR(3.1415927f, fabsf(wheel->GetBody()->GetAngularVelocity()), 1e-3f);

        // A slider between (0, 0) and (0, 5) measures 90 degrees and slides along it.
        Rigidbody2D* rail = TurningBody("Rail", Vector3f(10.0f, 5.0f, 0.0f));
        // The rail is static so that the cart takes up the whole motion.
        rail->SetBodyType(kRigidbodyStatic);
        Rigidbody2D* cart = TurningBody("Cart", Vector3f(10.0f, 0.0f, 0.0f));
        SliderJoint2D* slider = AddJoint<SliderJoint2D>(*cart);
        slider->SetConnectedRigidbody(rail);
        slider->AwakeAfterLoad(0);
        EXPECT_NEAR(90.0f, slider->GetAngle(), 1e-4f);
        // A slider's speed is a length per second and is passed on unconverted: 2 stays 2. The
        // cart is body A, hence the absolute value in the check of v.y.
        slider->SetMotor(JointMotor2D{2.0f, 10000.0f});
        Step(3);
        const b2Vec2 v = cart->GetBody()->GetLinearVelocity();
        EXPECT_NEAR(0.0f, v.x, 1e-4f);
        EXPECT_NEAR(2.0f, fabsf(v.y), 1e-3f);
        EXPECT_NEAR(2.0f, static_cast<b2PrismaticJoint*>(slider->GetJoint())->GetJointSpeed(), 1e-3f);
    }

    TEST_F(Joints2DTest, AnimatedMotorsReachTheLiveJointWithTheStoredUseFlag)
    {
        Rigidbody2D* body = TurningBody("Wheel", Vector3f(0.0f, 0.0f, 0.0f));
        HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*body);
        b2RevoluteJoint* live = static_cast<b2RevoluteJoint*>(hinge->GetJoint());
        hinge->SetMotor(JointMotor2D{90.0f, 50.0f});
        // SetMotor has switched the motor on, so it is switched off again to give the stored flag
        // a value that differs from what the setter did.
        hinge->SetUseMotor(false);
        hinge->AwakeAfterLoad(16);
        ASSERT_EQ(live, hinge->GetJoint()) << "no new joint";
        EXPECT_FALSE(live->IsMotorEnabled());
        EXPECT_FALSE(live->IsLimitEnabled());
        // The values are handed over even with the motor off: 90 degrees become about 1.571
        // radians per second.
        EXPECT_NEAR(90.0f * kJointDegreesToRadians, live->GetMotorSpeed(), 1e-6f);
        EXPECT_FLOAT_EQ(50.0f, live->GetMaxMotorTorque());
        EXPECT_FALSE(hinge->GetUseMotor());
    }

    TEST_F(Joints2DTest, TheSignedReactionTorqueBreaksAJoint)
    {
        // A motor at its largest torque against a heavy wheel: the reaction is that torque,
        // signed by the motor's sense.
        struct Case
        {
            // The speed is far out of reach, so the motor pushes with its full torque. Case one
            // reacts with 10.5, above the limit of 10, and breaks. Case two reacts with -20, which
            // is larger in size but below 10 as a signed number, and holds.
            float speed;
            float maxTorque;
            bool breaks;
        };
        for (const Case& c : {Case{1e6f, 10.5f, true}, Case{-1e6f, 20.0f, false}})
        {
            Rigidbody2D* body = TurningBody("Wheel", Vector3f(0.0f, 0.0f, 0.0f));
            HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*body);
            hinge->SetBreakTorque(10.0f);
            hinge->SetMotor(JointMotor2D{c.speed, c.maxTorque});
            // The hinge was created before it had a finite break torque, so it is listed by this
            // re-creation.
            hinge->Recreate(false);
            const InstanceID id = hinge->GetInstanceID();
            Step();
            EXPECT_EQ(c.breaks, Object::IDToPointer(id) == nullptr) << c.maxTorque;
            DestroyObjectImmediate(&body->GetGameObject());
        }
    }

    TEST_F(Joints2DTest, TheFormerCollisionFieldNameIsRead)
    {
        managertest::ScopedObject<HingeJoint2D> hinge;
        hinge->Reset();
        StoredCollideConnected stored;
        managertest::ConvertingReadFrom(*hinge, stored);
        EXPECT_TRUE(hinge->GetEnableCollision());
    }

    TEST_F(Joints2DTest, OlderSliderDataIsUpgraded)
    {
        struct Case
        {
            // What becomes of the stored 90 degrees, auto flag and speed 180. Version 1 loses the
            // angle but keeps the rest. Versions 2 and 3 keep the angle, clear the flag and turn
            // the speed into radians, 180 * pi / 180. Version 4 is taken as it stands.
            int version;
            float angle;
            bool autoAngle;
            float speed;
        };
        for (const Case& c : {Case{1, 0.0f, true, 180.0f}, Case{2, 90.0f, false, 3.1415927f},
                              Case{3, 90.0f, false, 3.1415927f}, Case{4, 90.0f, true, 180.0f}})
        {
            managertest::ScopedObject<SliderJoint2D> slider;
            slider->Reset();
            StoredSliderJoint stored{c.version};
            managertest::ConvertingReadFrom(*slider, stored);
            EXPECT_FLOAT_EQ(c.angle, slider->GetAngle()) << c.version;
            EXPECT_EQ(c.autoAngle, slider->GetAutoConfigureAngle()) << c.version;
            EXPECT_NEAR(c.speed, slider->GetMotor().m_MotorSpeed, 1e-5f) << c.version;
        }
    }

    TEST_F(Joints2DTest, AWheelNeedsAConnectedBody)
    {
        Rigidbody2D* car = TurningBody("Car", Vector3f(0.0f, 0.0f, 0.0f));
        WheelJoint2D* wheel = AddJoint<WheelJoint2D>(*car);
        // The distance and hinge joints fall back to the ground; a wheel does not, and simply has
        // no library joint yet.
        EXPECT_EQ(nullptr, wheel->GetJoint());
        EXPECT_FLOAT_EQ(90.0f, wheel->GetSuspension().m_Angle);
        Rigidbody2D* tyre = TurningBody("Tyre", Vector3f(1.0f, -1.0f, 0.0f));
        wheel->SetConnectedRigidbody(tyre);
        wheel->SetConnectedAnchor(Vector2f(0.0f, 0.0f));
        wheel->AwakeAfterLoad(0);
        ASSERT_NE(nullptr, wheel->GetJoint());
        const b2WheelJoint& joint = *static_cast<b2WheelJoint*>(wheel->GetJoint());
        // The suspension angle of 90 degrees gives the axis (cos 90, sin 90) = (0, 1) in the car's
        // frame.
        EXPECT_NEAR(0.0f, joint.GetLocalAxisA().x, 1e-6f);
        EXPECT_NEAR(1.0f, joint.GetLocalAxisA().y, 1e-6f);
        EXPECT_GT(joint.GetStiffness(), 0.0f);
        EXPECT_FALSE(joint.IsMotorEnabled());
        wheel->SetMotor(JointMotor2D{90.0f, 5.0f});
        // Read through the reference taken before SetMotor, so the motor has to reach the live
        // joint and not a replacement.
        EXPECT_TRUE(joint.IsMotorEnabled());
        EXPECT_NEAR(90.0f * kJointDegreesToRadians, joint.GetMotorSpeed(), 1e-6f);
    }

    // [SECTION] Fixed, friction, relative and target
    Quaternionf TurnedBy(float degrees)
    {
        // A quaternion holds half the angle; 30 degrees gives the sine and cosine of 15.
        const float half = degrees * kJointDegreesToRadians / 2.0f;
        return Quaternionf(0.0f, 0.0f, sinf(half), cosf(half));
    }

    TEST_F(Joints2DTest, AWeldKeepsItsAngleDifferenceAcrossReEnabling)
    {
        Rigidbody2D* own = TurningBody("Own", Vector3f(0.0f, 0.0f, 0.0f));
        Rigidbody2D* other = TurningBody("Other", Vector3f(1.0f, 0.0f, 0.0f));
        other->GetTransformPtr()->SetRotation(TurnedBy(30.0f));
        FixedJoint2D* weld = AddJoint<FixedJoint2D>(*own);
        weld->SetConnectedRigidbody(other);
        weld->AwakeAfterLoad(0);
        ASSERT_NE(nullptr, weld->GetJoint());
        EXPECT_NEAR(30.0f * kJointDegreesToRadians, static_cast<b2WeldJoint*>(weld->GetJoint())->GetReferenceAngle(), 1e-5f);
        EXPECT_EQ(0.0f, static_cast<b2WeldJoint*>(weld->GetJoint())->GetStiffness()) << "frequency 0: rigid";
        weld->SetEnabled(false);
        // Turned while no joint exists, so that the real difference, 80 degrees, no longer matches
        // the kept 30.
        other->GetTransformPtr()->SetRotation(TurnedBy(80.0f));
        weld->SetEnabled(true);
        EXPECT_NEAR(30.0f * kJointDegreesToRadians, static_cast<b2WeldJoint*>(weld->GetJoint())->GetReferenceAngle(), 1e-5f);
        // Enabled with the old angle, the weld has to turn the bodies back by 50 degrees, and the
        // steps give it time to do so.
        Step(60);
        EXPECT_NEAR(30.0f * kJointDegreesToRadians, other->GetBody()->GetAngle() - own->GetBody()->GetAngle(), 0.02f);
    }

    TEST_F(Joints2DTest, FrictionOfZeroHasNoEffect)
    {
        struct Case
        {
            // A maximum of 0 means no friction at all, not friction without a limit. Force and
            // torque get the same value, so sliding and spinning are tested together.
            float maximum;
            bool slows;
        };
        for (const Case& c : {Case{0.0f, false}, Case{5.0f, true}})
        {
            Rigidbody2D* body = TurningBody("Puck", Vector3f(0.0f, 0.0f, 0.0f));
            FrictionJoint2D* friction = AddJoint<FrictionJoint2D>(*body);
            friction->SetMaxForce(c.maximum);
            friction->SetMaxTorque(c.maximum);
            friction->Recreate(false);
            ASSERT_NE(nullptr, friction->GetJoint());
            body->GetBody()->SetLinearVelocity(b2Vec2(3.0f, 0.0f));
            body->GetBody()->SetAngularVelocity(2.0f);
            Step(10);
            // The puck starts at 3 and spins at 2. The bounds of 2.9 and 1.9 leave room for
            // rounding in the case without friction.
            EXPECT_EQ(c.slows, body->GetBody()->GetLinearVelocity().x < 2.9f) << c.maximum;
            EXPECT_EQ(c.slows, body->GetBody()->GetAngularVelocity() < 1.9f) << c.maximum;
            DestroyObjectImmediate(&body->GetGameObject());
        }
    }

    TEST_F(Joints2DTest, ARelativeJointHoldsItsMeasuredOffsetInDegrees)
    {
        Rigidbody2D* own = TurningBody("Own", Vector3f(0.0f, 0.0f, 0.0f));
        // Holding the own body still makes the other one's position equal to the offset, as the
        // own body is at the origin and not turned.
        own->SetBodyType(kRigidbodyStatic);
        Rigidbody2D* other = TurningBody("Other", Vector3f(2.0f, 1.0f, 0.0f));
        other->GetTransformPtr()->SetRotation(TurnedBy(45.0f));
        RelativeJoint2D* relative = AddJoint<RelativeJoint2D>(*own);
        relative->SetConnectedRigidbody(other);
        relative->AwakeAfterLoad(0);
        ASSERT_NE(nullptr, relative->GetJoint());
        EXPECT_NEAR(2.0f, relative->GetLinearOffset().x, 1e-5f);
        EXPECT_NEAR(1.0f, relative->GetLinearOffset().y, 1e-5f);
        // The component keeps degrees and the library joint radians: 45 and about 0.785.
        EXPECT_NEAR(45.0f, relative->GetAngularOffset(), 1e-3f);
        const b2MotorJoint& motor = *static_cast<b2MotorJoint*>(relative->GetJoint());
        EXPECT_NEAR(45.0f * kJointDegreesToRadians, motor.GetAngularOffset(), 1e-5f);

        // The push drives the body off its offset, so the checks after the steps show that it was
        // brought back and not merely left alone.
        other->GetBody()->SetLinearVelocity(b2Vec2(2.0f, -1.0f));
        Step(200);
        EXPECT_NEAR(2.0f, other->GetBody()->GetPosition().x, 0.05f);
        EXPECT_NEAR(1.0f, other->GetBody()->GetPosition().y, 0.05f);
        EXPECT_NEAR(45.0f * kJointDegreesToRadians, other->GetBody()->GetAngle(), 0.02f);

        // Moving a body measures again; an animated offset in degrees reaches the live joint.
        other->GetTransformPtr()->SetPosition(Vector3f(3.0f, 3.0f, 0.0f));
        EXPECT_NEAR(3.0f, relative->GetLinearOffset().x, 1e-4f);
        relative->SetAngularOffset(90.0f);
        relative->AwakeAfterLoad(16);
        // The joint is fetched again, because the reference above dates from before the move,
        // which may have replaced the joint.
        EXPECT_NEAR(90.0f * kJointDegreesToRadians, static_cast<b2MotorJoint*>(relative->GetJoint())->GetAngularOffset(), 1e-5f);
    }

    TEST_F(Joints2DTest, ATargetJointPullsItsScaledAnchorToTheTarget)
    {
        Rigidbody2D* body = TurningBody("Dragged", Vector3f(0.0f, 0.0f, 0.0f));
        TargetJoint2D* target = AddJoint<TargetJoint2D>(*body);
        ASSERT_NE(nullptr, target->GetJoint());
        // Box2D's mouse joint moves its body B, so here the ground is A and the component's own
        // body is B.
        EXPECT_EQ(Physics2DState::Get()->GetGroundBody(), target->GetJoint()->GetBodyA());
        EXPECT_TRUE(target->GetJoint()->GetCollideConnected());
        Step(30);
        EXPECT_NEAR(0.0f, body->GetBody()->GetPosition().Length(), 1e-4f) << "auto target: it stays";

        body->GetTransformPtr()->SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f));
        target->SetAutoConfigureTarget(false);
        target->SetAnchor(Vector2f(1.0f, 0.0f));
        target->SetTarget(Vector2f(5.0f, 0.0f));
        target->Recreate(false);
        // The pulled point starts at the anchor's world point, not at the target.
        EXPECT_NEAR(2.0f, target->GetJoint()->GetAnchorB().x, 1e-5f);
        EXPECT_NEAR(5.0f, static_cast<b2MouseJoint*>(target->GetJoint())->GetTarget().x, 1e-5f);
        Step(300);
        // The body point 2 along local x sits on the target.
        const b2Vec2 pulled = body->GetBody()->GetWorldPoint(b2Vec2(2.0f, 0.0f));
        EXPECT_NEAR(5.0f, pulled.x, 0.05f);
        EXPECT_NEAR(0.0f, pulled.y, 0.05f);
    }

    TEST_F(Joints2DTest, ATargetJointNeverKeepsAConnectedBody)
    {
        Rigidbody2D* body = TurningBody("Dragged", Vector3f(1.0f, 2.0f, 0.0f));
        Rigidbody2D* other = TurningBody("Other", Vector3f(4.0f, 0.0f, 0.0f));
        TargetJoint2D* target = AddJoint<TargetJoint2D>(*body);
        target->SetConnectedRigidbody(other);
        target->SetEnableCollision(false);
        // The check undoes both setters: the connection is dropped and collision is switched back
        // on.
        target->CheckConsistency();
        EXPECT_EQ(nullptr, target->GetConnectedRigidbody());
        EXPECT_TRUE(target->GetEnableCollision());
        // Resetting with a body at hand puts the target at that body's position, (1, 2).
        target->ResetToContext();
        EXPECT_FLOAT_EQ(1.0f, target->GetTarget().x);
        EXPECT_FLOAT_EQ(2.0f, target->GetTarget().y);

        // Its type tree hides the connection it does not use.
        const std::string tree = managertest::DumpTreeOf(*target);
        // 0x4001 is the 0x4000 of the distance joint's tree with the hiding bit 0x1 added; the
        // connected body goes from 0x0 to 0x1 in the same way.
        EXPECT_NE(std::string::npos, tree.find("  bool m_EnableCollision size=1 flags=0x4001\n")) << tree;
        EXPECT_NE(std::string::npos, tree.find("  PPtr<Rigidbody2D> m_ConnectedRigidBody size=12 flags=0x1\n")) << tree;
    }
}
