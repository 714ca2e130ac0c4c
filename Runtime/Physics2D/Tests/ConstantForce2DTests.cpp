// ConstantForce2D and its fixed-update membership: the forces and torque it adds each
// fixed step, the bodies it leaves alone, loaded values at no number.

#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "Runtime/Objects/BaseObjects/BehaviourManager.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics2D/ConstantForce2D.h"

namespace constant_force2d_tests
{
    using physics2dtest::Physics2DFixture;

    // Lets a constant force push a body through fixed steps and compares the speed it gains with
    // force times step over mass, or torque times step over inertia. MakeForce supplies a body
    // that nothing else pushes, and FixedStep runs the behaviours before the physics step, so a
    // force counts in the step that follows it. The last test needs no world: it reads stored
    // values into a lone component and repairs them.
    struct StoredForce
    {
        Vector2f force;
        Vector2f relativeForce;
        float torque;
        template<class T>
        void Transfer(T& transfer)
        {
            // Two pairs of floats and one float need no alignment call; the order follows the
            // component's own, which the last test checks.
            transfer.Transfer(force, "m_Force");
            transfer.Transfer(relativeForce, "m_RelativeForce");
            transfer.Transfer(torque, "m_Torque");
        }
        static const char* GetTypeString() { return "ConstantForce2D"; }
    };

    class ConstantForce2DTest : public Physics2DFixture
    {
    protected:
        // A body without gravity or drag and its constant force.
        ConstantForce2D* MakeForce(Rigidbody2D*& body)
        {
            // The body goes back through the reference, as the caller needs it for measuring while
            // the return value is the force.
            body = MakeBody("Pushed");
            body->SetGravityScale(0.0f);
            body->SetDragFields(0.0f, 0.0f);
            body->AwakeAfterLoad(0);
            return static_cast<ConstantForce2D*>(AddComponent(body->GetGameObject(), TypeOf<ConstantForce2D>()));
        }
        // The fixed-update behaviours, then the 2D step, as one fixed step of the player loop.
        void FixedStep()
        {
            // Must come before the step: this is where the component adds its force, and the step
            // then turns it into speed. The other way round the first step would show nothing.
            GetFixedBehaviourManager()->Update();
            Step();
        }
    };

    TEST_F(ConstantForce2DTest, TorqueIsAppliedInRadians)
    {
        Rigidbody2D* body = nullptr;
        ConstantForce2D* force = MakeForce(body);
        ASSERT_NE(nullptr, force);
        EXPECT_TRUE(force->IsInFixedUpdateList());
        // Given in degrees; 90 is what becomes the π/2 used below.
        force->SetTorque(90.0f);
        const float inertia = body->GetBody()->GetInertia();
        FixedStep();
        // One step of torque π/2: the angular velocity grows by τ·dt / I.
        EXPECT_NEAR(1.5707963f * kFixedStep / inertia, body->GetBody()->GetAngularVelocity(), 1e-5f);
        FixedStep();
        // Exactly twice the first step's gain: the torque is added anew for each step and does not
        // pile up.
        EXPECT_NEAR(2.0f * 1.5707963f * kFixedStep / inertia, body->GetBody()->GetAngularVelocity(), 1e-5f);
    }

    TEST_F(ConstantForce2DTest, RelativeForceTurnsWithTheBody)
    {
        Rigidbody2D* body = nullptr;
        ConstantForce2D* force = MakeForce(body);
        // Half of the angle is 0.7853982, π/4, so the body is turned by 90 degrees and its own +X
        // points along the world's +Y.
        body->GetTransformPtr()->SetRotation(Quaternionf(0.0f, 0.0f, sinf(0.7853982f), cosf(0.7853982f)));
        // A body that kept turning would carry the relative force away from +Y.
        body->GetBody()->SetAngularVelocity(0.0f);
        force->SetRelativeForce(Vector2f(1.0f, 0.0f));
        force->SetForce(Vector2f(0.0f, 0.0f));
        FixedStep();
        const b2Vec2 v = body->GetBody()->GetLinearVelocity();
        EXPECT_NEAR(0.0f, v.x, 1e-6f);
        EXPECT_NEAR(kFixedStep / body->GetBody()->GetMass(), v.y, 1e-6f) << "pushed along +Y";
        // The world force adds to it.
        force->SetForce(Vector2f(2.0f, 0.0f));
        FixedStep();
        // The relative force still pushes along +Y, so x gets the world force alone: 2 ×
        // kFixedStep for a body of mass 1.
        EXPECT_NEAR(2.0f * kFixedStep, body->GetBody()->GetLinearVelocity().x, 1e-6f);
    }

    TEST_F(ConstantForce2DTest, BodiesItLeavesAlone)
    {
        // Without a rigid body: nothing, and nothing reported.
        GameObject* bare = MakeObject("Bare");
        // The unchecked call puts the component on an object that has no Rigidbody2D.
        ConstantForce2D* lone = static_cast<ConstantForce2D*>(AddComponentUnchecked(*bare, TypeOf<ConstantForce2D>()));
        ASSERT_NE(nullptr, lone);
        lone->SetForce(Vector2f(5.0f, 5.0f));
        // Started after the setup, so that just the messages of the step are caught.
        serializetest::LogCapture log;
        FixedStep();
        EXPECT_TRUE(log.entries.empty());

        for (RigidbodyType2D type : {kRigidbodyKinematic, kRigidbodyStatic})
        {
            Rigidbody2D* body = nullptr;
            ConstantForce2D* force = MakeForce(body);
            // Changed after MakeForce, so the component has to cope with the type the body has at
            // the time of the step.
            body->SetBodyType(type);
            force->SetForce(Vector2f(5.0f, 0.0f));
            force->SetTorque(45.0f);
            FixedStep();
            EXPECT_EQ(b2Vec2(0.0f, 0.0f), body->GetBody()->GetLinearVelocity()) << type;
            EXPECT_EQ(0.0f, body->GetBody()->GetAngularVelocity()) << type;
        }
    }

    TEST_F(ConstantForce2DTest, DisabledOrInactiveIsNotListed)
    {
        Rigidbody2D* body = nullptr;
        ConstantForce2D* force = MakeForce(body);
        force->SetForce(Vector2f(1.0f, 0.0f));
        force->SetEnabled(false);
        EXPECT_FALSE(force->IsInFixedUpdateList());
        // A disabled component is off the list, so the update passes it by and the body stays at
        // rest.
        FixedStep();
        EXPECT_EQ(0.0f, body->GetBody()->GetLinearVelocity().x);
        force->SetEnabled(true);
        EXPECT_TRUE(force->IsInFixedUpdateList());
        // The component itself is still enabled here; an inactive object is enough to take it off
        // the list.
        body->GetGameObject().SetActive(false);
        EXPECT_FALSE(force->IsInFixedUpdateList());
    }

    TEST(ConstantForce2DData, ValuesAtNoNumberBecomeZero)
    {
        managertest::ScopedObject<ConstantForce2D> force;
        EXPECT_EQ(Vector2f(0.0f, 0.0f), force->GetForce());
        EXPECT_EQ(0.0f, force->GetTorque());
        struct Case
        {
            StoredForce stored;
            Vector2f force;
            Vector2f relative;
            float torque;
        };
        // A component that is not finite clears its whole vector, so (1, NaN) becomes (0, 0),
        // while the other fields keep their values. Large finite numbers such as -1e30 stay: there
        // is no clamp.
        const Case cases[] = {
            {{Vector2f(1.0f, NAN), Vector2f(2.0f, 3.0f), 4.0f}, Vector2f(0.0f, 0.0f), Vector2f(2.0f, 3.0f), 4.0f},
            {{Vector2f(1.0f, 2.0f), Vector2f(INFINITY, 0.0f), NAN}, Vector2f(1.0f, 2.0f), Vector2f(0.0f, 0.0f), 0.0f},
            {{Vector2f(-1e30f, 2.0f), Vector2f(0.0f, 0.0f), -INFINITY}, Vector2f(-1e30f, 2.0f), Vector2f(0.0f, 0.0f), 0.0f},
        };
        for (const Case& c : cases)
        {
            // Copied because Transfer is not const and the table is.
            StoredForce stored = c.stored;
            // One object serves all the cases; each read brings all three fields, so nothing of
            // the case before is left.
            managertest::ConvertingReadFrom(*force, stored);
            force->CheckConsistency();
            EXPECT_EQ(c.force, force->GetForce());
            EXPECT_EQ(c.relative, force->GetRelativeForce());
            EXPECT_EQ(c.torque, force->GetTorque());
        }
        // Fixes the stored layout: force, relative force, torque, in this order.
        const std::string tree = managertest::DumpTreeOf(*force);
        EXPECT_NE(std::string::npos, tree.find("  Vector2f m_Force size=8 flags=0x0\n    float x size=4 flags=0x0\n"
                                               "    float y size=4 flags=0x0\n  Vector2f m_RelativeForce size=8 flags=0x0\n"
                                               "    float x size=4 flags=0x0\n    float y size=4 flags=0x0\n"
                                               "  float m_Torque size=4 flags=0x0\n"))
            << tree;
    }
}
