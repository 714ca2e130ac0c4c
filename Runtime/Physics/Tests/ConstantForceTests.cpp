// ConstantForce: the four pushes of each fixed step, its fixed-update membership, the missing
// body reported every step, holding a body against gravity and the serialized form.

#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "Runtime/Objects/BaseObjects/BehaviourManager.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace constant_force_tests
{
    // Runs ConstantForce components through fixed steps and compares the velocities they give a
    // body with values worked out by hand. Pushed builds a drag-free, weightless cube carrying the
    // component, and FixedStep runs the fixed-update behaviours ahead of the physics step, so a
    // push shows in the velocity after a single call. The tests set vectors or switch the
    // component or its object off, then read the body, the update list or the captured log. The
    // last test works on the component alone, without stepping physics.
    const float kDt = 0.02f;
    // Log counts are taken against this text, so its wording has to stay the same as the message
    // the component reports.
    const char* const kNoBody = "ConstantForce requires a Rigidbody component, but non is present.";

    class ConstantForceTest : public physicstest::PhysicsFixture
    {
    protected:
        // A cube body without gravity (a cube's inertia keeps torque and spin parallel).
        ConstantForce* Pushed(Rigidbody*& body, const Quaternionf& rotation = Quaternionf(0, 0, 0, 1))
        {
            GameObject* go = Make("pushed", {"BoxCollider", "Rigidbody", "ConstantForce"});
            T(go).SetRotation(rotation);
            body = Get<Rigidbody>(go);
            // Gravity and drag are switched off so that whatever velocity a step leaves comes from
            // the pushes alone.
            body->SetUseGravity(false);
            body->SetDrag(0.0f);
            body->SetAngularDrag(0.0f);
            return Get<ConstantForce>(go);
        }
        // The fixed-update behaviours, then the physics step, as one fixed step of the loop.
        void FixedStep()
        {
            // The behaviours go first because they hand their forces to the body. With the order
            // reversed, the first step would integrate without them and the single-step tests
            // would read zero.
            GetFixedBehaviourManager()->Update();
            Step(1, kDt);
        }
    };

    void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance, const char* what)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
        EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
        EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
    }

    TEST_F(ConstantForceTest, ZeroOrDisabledPushesNothing)
    {
        Rigidbody* body = nullptr;
        ConstantForce* force = Pushed(body);
        ASSERT_NE(nullptr, force);
        EXPECT_TRUE(force->IsInFixedUpdateList());
        FixedStep();
        EXPECT_EQ(Vector3f(0, 0, 0), body->GetVelocity());
        EXPECT_EQ(Vector3f(0, 0, 0), body->GetAngularVelocity());

        // Real pushes are set before disabling, so the zero velocities below come from the
        // disabled state and not from zero vectors.
        force->SetForce(Vector3f(1, 2, 3));
        force->SetTorque(Vector3f(0, 0, 1));
        force->SetEnabled(false);
        EXPECT_FALSE(force->IsInFixedUpdateList());
        FixedStep();
        EXPECT_EQ(Vector3f(0, 0, 0), body->GetVelocity());
        EXPECT_EQ(Vector3f(0, 0, 0), body->GetAngularVelocity());

        force->SetEnabled(true);
        EXPECT_TRUE(force->IsInFixedUpdateList());
        // The component was enabled again just above, so here the inactive object alone takes it
        // out of the list.
        body->GetGameObject().SetActive(false);
        EXPECT_FALSE(force->IsInFixedUpdateList());
    }

    TEST_F(ConstantForceTest, RelativePushesTurnWithTheBody)
    {
        // A quarter turn about +Y takes local +X to world -Z.
        const Quaternionf quarterY(0.0f, 0.70710677f, 0.0f, 0.70710677f);
        // One row holds the four inputs and the world directions they should lead to. The
        // directions are unit vectors, or zero where that kind of motion must not appear.
        struct Case
        {
            Vector3f force, relativeForce, torque, relativeTorque;
            Vector3f velocityDirection, spinDirection;
        };
        // Each row sets a single push, so a force that leaked into spin, or a torque into
        // velocity, would show. With the quarter turn, a relative +X is expected as world -Z,
        // while a plain +X stays +X.
        const Case cases[] = {
            {Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 0)},
            {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 0, 0)},
            {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0)},
            {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, -1)},
        };
        for (const Case& c : cases)
        {
            Rigidbody* body = nullptr;
            // A new body for each row starts at rest, so one step's velocity equals that step's
            // change.
            ConstantForce* force = Pushed(body, quarterY);
            force->SetForce(c.force);
            force->SetRelativeForce(c.relativeForce);
            force->SetTorque(c.torque);
            force->SetRelativeTorque(c.relativeTorque);
            FixedStep();
            // A continuous force over one step: Δv = F·dt / m.
            ExpectNear(c.velocityDirection * (kDt / body->GetMass()), body->GetVelocity(), 1e-5f, "velocity");
            const Vector3f spin = body->GetAngularVelocity();
            const float speed = physicstest::Length(spin);
            // A zero expectation demands exactly no spin and is split off because there is no axis
            // to normalize.
            if (Dot(c.spinDirection, c.spinDirection) == 0.0f)
                EXPECT_EQ(0.0f, speed);
            else
            {
                // Only the axis is compared, since the speed depends on the cube's inertia. The
                // assertion also keeps the division below away from zero.
                ASSERT_GT(speed, 0.0f);
                ExpectNear(c.spinDirection, spin / speed, 1e-4f, "spin axis");
            }
            // Each row builds its cube with the same arguments, so one left behind would sit in
            // the next one's place and could disturb it by contact.
            DestroyObjectImmediate(&body->GetGameObject(), true);
        }
    }

    TEST_F(ConstantForceTest, HoldsABodyAgainstGravity)
    {
        Rigidbody* body = nullptr;
        ConstantForce* force = Pushed(body);
        body->SetUseGravity(true);
        // The mass has to be set before the force, which is computed from it. With a gravity of
        // -9.81 the push is 9.81 * 2.5 = 24.525 upwards.
        body->SetMass(2.5f);
        const Vector3f start = T(&body->GetGameObject()).GetPosition();
        force->SetForce(Vector3f(0, -manager->GetGravity().y * body->GetMass(), 0));
        // A hundred steps of 0.02 make two seconds, long enough for a small imbalance to add up to
        // a visible drift.
        for (int i = 0; i < 100; ++i)
            FixedStep();
        EXPECT_NEAR(0.0f, body->GetVelocity().y, 1e-4f);
        EXPECT_NEAR(start.y, T(&body->GetGameObject()).GetPosition().y, 1e-3f);

        // Without the push the same body falls.
        force->SetEnabled(false);
        FixedStep();
        // One step of free fall at 9.81 gives about -0.196, well past the bound.
        EXPECT_LT(body->GetVelocity().y, -0.1f);
    }

    TEST_F(ConstantForceTest, WithoutARigidbodyEveryStepReportsIt)
    {
        GameObject* go = Make("bare", {"ConstantForce"});
        ConstantForce* force = Get<ConstantForce>(go);
        ASSERT_NE(nullptr, force);
        force->SetForce(Vector3f(1, 0, 0));
        // The capture starts after the component is set up, so the count covers the steps alone.
        serializetest::LogCapture log;
        for (int i = 0; i < 3; ++i)
            FixedStep();
        EXPECT_EQ(3, log.Count(kNoBody));
        // The missing body must not switch the component off, or it could not start pushing once a
        // body appears.
        EXPECT_TRUE(force->GetEnabled());
        EXPECT_TRUE(force->IsInFixedUpdateList());

        // A body added later is pushed, and the reports stop.
        log.Clear();
        // Nothing on the component is set or enabled again after this, so it has to find the new
        // body by itself.
        AddComponentUnchecked(*go, TypeOf<Rigidbody>());
        Rigidbody* body = Get<Rigidbody>(go);
        body->SetUseGravity(false);
        FixedStep();
        EXPECT_EQ(0, log.Count(kNoBody));
        // Only the sign is checked, because mass and drag keep their defaults here.
        EXPECT_GT(body->GetVelocity().x, 0.0f);
    }

    TEST(ConstantForceData, ResetAndSerializedForm)
    {
        managertest::ScopedObject<ConstantForce> force;
        EXPECT_TRUE(force->GetEnabled());
        // All components are non-zero, so a vector that Reset left out would fail the loop below.
        force->SetForce(Vector3f(1, 2, 3));
        force->SetRelativeForce(Vector3f(4, 5, 6));
        force->SetTorque(Vector3f(7, 8, 9));
        force->SetRelativeTorque(Vector3f(-1, -2, -3));
        force->Reset();
        for (const Vector3f& v : {force->GetForce(), force->GetRelativeForce(), force->GetTorque(), force->GetRelativeTorque()})
            EXPECT_EQ(Vector3f(0, 0, 0), v);

        // The behaviour's fields, then the four vectors, nothing after them.
        std::string expected = "  UInt8 m_Enabled size=1 flags=0x4101\n";
        // Each vector adds a 12-byte entry followed by its three 4-byte floats, in the order the
        // component stores them.
        for (const char* field : {"m_Force", "m_RelativeForce", "m_Torque", "m_RelativeTorque"})
            expected += std::string("  Vector3f ") + field + " size=12 flags=0x0\n    float x size=4 flags=0x0\n"
                        "    float y size=4 flags=0x0\n    float z size=4 flags=0x0\n";
        const std::string tree = managertest::DumpTreeOf(*force);
        // A tree shorter than the expected text would make the subtraction below wrap around and
        // substr throw, so the test stops here first.
        ASSERT_GE(tree.size(), expected.size()) << tree;
        EXPECT_EQ(expected, tree.substr(tree.size() - expected.size())) << tree;
    }
}
