// Rigidbodies: settings kept in range, forces by mode, constraints, moves, older data, the
// depth order, the integrator, rest, interpolation and extrapolation.

#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using physicstest::PhysicsFixture;

namespace
{
    // Checks Rigidbody from outside, through its setters, the kit actor behind it and the
    // Transform that follows it. Body builds a box body with the fixture's Make; a test then sets
    // it up, runs Step where simulation matters and compares the outcome with a value worked out
    // by hand. The force-mode tests don't step, so what AddForce queued can still be read from the
    // actor. The struct below stands for the stored form of an older Rigidbody, which
    // ConvertingReadFrom reads into a live body.
    struct StoredRigidbodyVersion1
    {
        PPtr<GameObject> gameObject;
        float mass = 3.0f;
        float drag = 0.5f;
        float angularDrag = 0.25f;
        bool useGravity = false;
        bool isKinematic = false;
        uint8_t interpolate = 1;
        bool freezeRotation = true;
        int collisionDetection = 2;
        static const char* GetTypeString() { return "Rigidbody"; }
        static constexpr bool kMightContainPPtr = true;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Marks the data as the old layout, in which rotation freezing is a single bool and
            // not a constraint mask.
            transfer.SetVersion(1);
            transfer.Transfer(gameObject, "m_GameObject");
            transfer.Transfer(mass, "m_Mass");
            transfer.Transfer(drag, "m_Drag");
            transfer.Transfer(angularDrag, "m_AngularDrag");
            transfer.Transfer(useGravity, "m_UseGravity");
            transfer.Transfer(isKinematic, "m_IsKinematic");
            transfer.Transfer(interpolate, "m_Interpolate");
            transfer.Transfer(freezeRotation, "m_FreezeRotation");
            // The small flags end here; the int after them has to start on an aligned offset, so
            // this call is part of the stored layout.
            transfer.Align();
            transfer.Transfer(collisionDetection, "m_CollisionDetection");
        }
    };

    class RigidbodyTest : public PhysicsFixture
    {
    protected:
        // A 1 m box body at position, without gravity unless asked.
        Rigidbody* Body(const Vector3f& position, bool gravity = false)
        {
            GameObject* go = Make("body", {"BoxCollider", "Rigidbody"}, nullptr, position);
            Rigidbody* body = Get<Rigidbody>(go);
            // Set in both cases, so a test that doesn't ask for gravity sees only the forces and
            // velocities it adds itself.
            body->SetUseGravity(gravity);
            return body;
        }
    };
}

TEST_F(RigidbodyTest, MassIsKeptInRange)
{
    Rigidbody* body = Body(Vector3f(0, 0, 0));
    // Pairs of mass set and mass expected: 0 and -3 rise to the floor of 1e-7, 2e9 drops to the
    // ceiling of 1e9, and 5 lies in range and passes unchanged.
    for (const auto& c : {std::pair<float, float>{0.0f, 1e-7f}, {2e9f, 1e9f}, {-3.0f, 1e-7f}, {5.0f, 5.0f}})
    {
        body->SetMass(c.first);
        EXPECT_FLOAT_EQ(c.second, body->GetMass()) << c.first;
        // The actor must hold the clamped mass as well, or the simulation would run with a
        // different value from the one GetMass reports.
        EXPECT_FLOAT_EQ(c.second, body->GetActor()->getMass()) << c.first;
    }
}

TEST_F(RigidbodyTest, ForcesReachTheKitByMode)
{
    struct Case
    {
        int mode;
        Vector3f force;
        Vector3f impulse;
    };
    // The input is (0, 1, 0) on a mass of 2. Force and impulse pass through as they are; velocity
    // change and acceleration are multiplied by the mass, 1 * 2 = 2, and land in the impulse and
    // the force respectively.
    const Case cases[] = {
        {kPhysicsForce, Vector3f(0, 1, 0), Vector3f(0, 0, 0)},
        {kPhysicsImpulse, Vector3f(0, 0, 0), Vector3f(0, 1, 0)},
        {kPhysicsVelocityChange, Vector3f(0, 0, 0), Vector3f(0, 2, 0)},
        {kPhysicsAcceleration, Vector3f(0, 2, 0), Vector3f(0, 0, 0)},
        {7, Vector3f(0, 1, 0), Vector3f(0, 0, 0)},  // any other mode is a force
    };
    for (const Case& c : cases)
    {
        // A new body per case, because pending forces add up and would carry over from one mode to
        // the next.
        Rigidbody* body = Body(Vector3f(0, 0, 0));
        body->SetMass(2.0f);
        body->AddForce(Vector3f(0, 1, 0), c.mode);
        EXPECT_EQ(c.force, body->GetActor()->getPendingForce()) << c.mode;
        EXPECT_EQ(c.impulse, body->GetActor()->getPendingImpulse()) << c.mode;
        DestroyObjectImmediate(&body->GetGameObject(), true);
    }
}

TEST_F(RigidbodyTest, KinematicOutOfSceneAndZeroForcesAreIgnored)
{
    Rigidbody* kinematic = Body(Vector3f(0, 0, 0));
    kinematic->SetIsKinematic(true);
    kinematic->AddForce(Vector3f(0, 5, 0), kPhysicsForce);
    EXPECT_EQ(Vector3f(0, 0, 0), kinematic->GetActor()->getPendingForce());

    Rigidbody* zero = Body(Vector3f(5, 0, 0));
    zero->AddForce(Vector3f(0, 0, 0), kPhysicsImpulse);
    EXPECT_EQ(Vector3f(0, 0, 0), zero->GetActor()->getPendingImpulse());

    Rigidbody* outside = Body(Vector3f(10, 0, 0));
    outside->GetGameObject().SetActive(false);
    // Deactivating the object takes the body out of the scene but keeps its actor, which the
    // pending impulse is read from below.
    ASSERT_NE(nullptr, outside->GetActor());
    EXPECT_FALSE(outside->IsInScene());
    outside->AddForce(Vector3f(0, 5, 0), kPhysicsImpulse);
    EXPECT_EQ(Vector3f(0, 0, 0), outside->GetActor()->getPendingImpulse());
    // Extrapolation outside the scene makes no interpolation record.
    outside->SetInterpolation(kExtrapolate);
    EXPECT_EQ(nullptr, outside->GetInterpolationInfo());
}

TEST_F(RigidbodyTest, FrozenPositionsKeepTheCentreWhereTheTransformHadIt)
{
    Rigidbody* body = Body(Vector3f(1, 2, 3), true);
    body->SetConstraints(kFreezePosition);
    for (int i = 0; i < 20; ++i)
    {
        // Pushes along three axes on top of gravity, and again before each step, so even a small
        // leak through the constraint would add up over the 20 steps.
        body->AddForce(Vector3f(30, 50, -20), kPhysicsForce);
        Step();
        EXPECT_NEAR(1.0f, body->GetPosition().x, 1e-5f);
        EXPECT_NEAR(2.0f, body->GetPosition().y, 1e-5f);
        EXPECT_NEAR(3.0f, body->GetPosition().z, 1e-5f);
        EXPECT_EQ(Vector3f(0, 0, 0), body->GetVelocity());
    }
    EXPECT_NEAR(2.0f, T(&body->GetGameObject()).GetPosition().y, 1e-5f);
}

TEST_F(RigidbodyTest, VersionOneFreezeRotationReadsAsAllRotationsFrozen)
{
    Rigidbody* body = Body(Vector3f(0, 0, 0));
    StoredRigidbodyVersion1 stored;
    physicstest::ConvertingReadFrom(*body, stored);
    // 112 is 16 + 32 + 64, one bit for each rotation axis; no position bit is set.
    EXPECT_EQ(112, body->GetConstraints());
    EXPECT_FLOAT_EQ(3.0f, body->GetMass());
    EXPECT_EQ(2, body->GetCollisionDetectionMode());
    // The second read goes into the same body, so it also shows that the old bool replaces the
    // mask: false clears the 112 left by the first read.
    stored.freezeRotation = false;
    physicstest::ConvertingReadFrom(*body, stored);
    EXPECT_EQ(0, body->GetConstraints());
}

TEST_F(RigidbodyTest, InvalidRotationsAndTensorsAreRefused)
{
    Rigidbody* body = Body(Vector3f(0, 0, 0));
    serializetest::LogCapture log;
    const Quaternionf before = body->GetRotation();
    // Length 2, then a NaN component: both fail the unit-length test, and each call logs its own
    // message, hence the count of 2.
    body->MoveRotation(Quaternionf(0, 0, 0, 2));
    body->MoveRotation(Quaternionf(0, 0, 0, __builtin_nanf("")));
    EXPECT_EQ(2, log.Count("Rotation quaternions must be unit length."));
    EXPECT_EQ(before, body->GetRotation());
    // One zero coordinate is enough to have the whole tensor refused.
    body->SetInertiaTensor(Vector3f(1, 0, 1));
    EXPECT_EQ(1, log.Count("Inertia tensor must be larger then zero in all coordinates."));
    // A quarter turn about z, of unit length since 0.7071² + 0.7071² = 1. On this non-kinematic
    // body it shows in GetRotation at once, with no step between.
    body->MoveRotation(Quaternionf(0, 0, 0.70710677f, 0.70710677f));
    EXPECT_NEAR(0.70710677f, body->GetRotation().z, 1e-6f);
}

TEST_F(RigidbodyTest, BodiesDeeperThan62AreOrderedAtDepth63)
{
    Transform* parent = nullptr;
    // Makes 63 nested links at depths 0 to 62, so the object created under the last one sits at
    // depth 63.
    for (int depth = 0; depth < 63; ++depth)
        parent = &T(Make("link", {}, parent));
    serializetest::LogCapture log;
    GameObject* deep = Make("deep", {"Rigidbody"}, parent);
    EXPECT_EQ(1, log.Count("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"));
    // The body was created last, so it is looked for at the end of its list.
    EXPECT_EQ(Get<Rigidbody>(deep), manager->GetDepthList(63).back()->GetOwner());
}

TEST_F(RigidbodyTest, FreeFallFollowsTheIntegratorsClosedForm)
{
    Rigidbody* body = Body(Vector3f(0, 100, 0), true);
    const float dt = 0.02f;
    Step(50, dt);
    const float g = -9.81f;
    // Velocity is updated before position, so after n steps v = n g dt and the fall is g dt² n(n +
    // 1) / 2. For n = 50 that gives -9.81 m/s and 9.81 * 0.0004 * 1275 = 5.003 m, which leaves y
    // at 94.997. Moving before accelerating would sum to 1225 in place of 1275, and the test would
    // fail. The formula has no drag term.
    EXPECT_NEAR(50 * g * dt, body->GetVelocity().y, 1e-3f);
    EXPECT_NEAR(100.0f + g * dt * dt * 50 * 51 / 2, T(&body->GetGameObject()).GetPosition().y, 1e-3f);
}

TEST_F(RigidbodyTest, ABoxOnTheGroundStaysAtRest)
{
    // Centre at -0.5 and height 1 put the top at y = 0, exactly under the 1 m box centred at 0.5,
    // so the box starts in contact and doesn't drop.
    GameObject* ground = Make("ground", {"BoxCollider"}, nullptr, Vector3f(0, -0.5f, 0));
    Get<BoxCollider>(ground)->SetSize(Vector3f(20, 1, 20));
    Rigidbody* box = Body(Vector3f(0, 0.5f, 0), true);
    Step(50);
    // The reference is taken after 50 steps, so a small first settling is allowed; the 1000 steps
    // after it may not add a drift of 1e-4.
    const Vector3f settled = T(&box->GetGameObject()).GetPosition();
    Step(1000);
    EXPECT_LT(physicstest::Length(T(&box->GetGameObject()).GetPosition() - settled), 1e-4f);
}

TEST_F(RigidbodyTest, AKinematicMoveReachesItsTarget)
{
    Rigidbody* body = Body(Vector3f(0, 0, 0));
    body->SetIsKinematic(true);
    body->MovePosition(Vector3f(3, 1, -2));
    body->MoveRotation(Quaternionf(0, 0.70710677f, 0, 0.70710677f));
    // Both targets are set before the step, and a single step carries the body the whole way,
    // however far it is.
    Step();
    EXPECT_NEAR(3.0f, T(&body->GetGameObject()).GetPosition().x, 1e-5f);
    EXPECT_NEAR(-2.0f, T(&body->GetGameObject()).GetPosition().z, 1e-5f);
    EXPECT_NEAR(0.70710677f, T(&body->GetGameObject()).GetRotation().y, 1e-5f);
}

TEST_F(RigidbodyTest, InterpolationBlendsThePreviousAndSimulatedPoses)
{
    Rigidbody* body = Body(Vector3f(0, 0, 0));
    body->SetInterpolation(kInterpolate);
    ASSERT_NE(nullptr, body->GetInterpolationInfo());
    body->SetVelocity(Vector3f(10, 0, 0));
    body->SetAngularVelocity(Vector3f(0, 0, 0));
    Step();  // previous (0), simulated 0.2
    // The blend is measured against the body's own simulated position, so integrator rounding
    // doesn't enter the comparison.
    const float simulated = body->GetPosition().x;
    ASSERT_NEAR(0.2f, simulated, 1e-4f);
    // 0.005 / 0.02 = 0.25 of the way from 0 to 0.2, so the transform shows 0.05 while the body
    // stays at 0.2.
    InterpolatePhysicsBodies(0.005f, 0.02f);  // f = 0.25
    EXPECT_NEAR(0.25f * simulated, T(&body->GetGameObject()).GetPosition().x, 1e-5f);
    // 0.04 / 0.02 = 2 would overshoot to 0.4; interpolation never goes past the simulated pose.
    InterpolatePhysicsBodies(0.04f, 0.02f);  // f clamps to 1
    EXPECT_NEAR(simulated, T(&body->GetGameObject()).GetPosition().x, 1e-5f);
}

TEST_F(RigidbodyTest, ExtrapolationRunsAheadOnTheVelocities)
{
    Rigidbody* body = Body(Vector3f(0, 0, 0));
    body->SetInterpolation(kExtrapolate);
    body->SetVelocity(Vector3f(0, 0, 4));
    body->SetAngularVelocity(Vector3f(0, 2, 0));
    Step();
    const Vector3f position = body->GetPosition();
    const Quaternionf rotation = body->GetRotation();
    // Read back after the step and not assumed to be 2, since damping may have changed it.
    const Vector3f w = body->GetAngularVelocity();
    const float t = 0.01f;
    InterpolatePhysicsBodies(t, 0.02f);
    EXPECT_NEAR(position.z + body->GetVelocity().z * t, T(&body->GetGameObject()).GetPosition().z, 1e-5f);
    // The turn by |w| t about w, composed on the left.
    const float half = 0.5f * w.y * t;
    // A quaternion holds half the angle: about 2 rad/s for 0.01 s is a turn of 0.02 rad, so half
    // is about 0.01.
    const Quaternionf delta(0, sinf(half), 0, cosf(half));
    const Quaternionf expected = delta * rotation;
    const Quaternionf actual = T(&body->GetGameObject()).GetRotation();
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.w, actual.w, 1e-5f);

    // At rest, the transform is the simulated pose.
    body->SetVelocity(Vector3f(0, 0, 0));
    body->SetAngularVelocity(Vector3f(0, 0, 0));
    Step();
    InterpolatePhysicsBodies(t, 0.02f);
    EXPECT_NEAR(body->GetPosition().z, T(&body->GetGameObject()).GetPosition().z, 1e-6f);
}

TEST_F(RigidbodyTest, TheAnimatorsRootMotionMovesTheBodyOnce)
{
    Rigidbody* kinematic = Body(Vector3f(1, 0, 0));
    kinematic->SetIsKinematic(true);
    RootMotionData motion{Vector3f(0.5f, 0, 0), Quaternionf(0, 0.70710677f, 0, 0.70710677f), 1.0f, 0};
    MessageData data;
    data.SetData(&motion, TypeOf<RootMotionData>());
    kinematic->GetGameObject().SendMessageToComponents(EngineMessages::OnAnimatorMoveBuiltin, data);
    // The receiver sets didApply in the sender's struct, which is how later receivers learn that
    // the motion is used up.
    EXPECT_EQ(1, motion.didApply);
    EXPECT_NEAR(1.5f, kinematic->GetPosition().x, 1e-6f);
    EXPECT_NEAR(0.70710677f, kinematic->GetRotation().y, 1e-6f);
    // Applied already: a second receiver leaves it.
    kinematic->GetGameObject().SendMessageToComponents(EngineMessages::OnAnimatorMoveBuiltin, data);
    EXPECT_NEAR(1.5f, kinematic->GetPosition().x, 1e-6f);

    // A dynamic body takes the motion as its velocity over the frame's step (the time
    // manager's); with a gravity weight of 1 it keeps its own fall.
    GameManager* previousTime = GetGameManagerIfExists(kTimeManagerSlot);
    // The dynamic case needs a frame step, so a time manager of the test's own takes the slot
    // until the end.
    TimeManager* time = static_cast<TimeManager*>(
        Object::CreateInstanceOfType(TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kTimeManagerSlot, time);
    Rigidbody* dynamic = Body(Vector3f(5, 0, 0), true);
    dynamic->SetVelocity(Vector3f(0, -2, 0));
    // The 0.3 upward must be ignored at weight 1: y keeps its -2, and only x takes the motion.
    RootMotionData walk{Vector3f(0.1f, 0.3f, 0), Quaternionf(0, 0, 0, 1), 1.0f, 0};
    data.SetData(&walk, TypeOf<RootMotionData>());
    dynamic->GetGameObject().SendMessageToComponents(EngineMessages::OnAnimatorMoveBuiltin, data);
    const float inverseStep = time->GetInverseDeltaTime();
    // With an inverse step of 0 the velocity checks would compare against 0 and prove little.
    ASSERT_GT(inverseStep, 0.0f);
    EXPECT_NEAR(0.1f * inverseStep, dynamic->GetVelocity().x, 1e-4f);
    EXPECT_NEAR(-2.0f, dynamic->GetVelocity().y, 1e-5f);
    EXPECT_EQ(Vector3f(0, 0, 0), dynamic->GetActor()->getPendingForce());
    // With a weight of 0 the motion drives the up axis too, and gravity is cancelled.
    RootMotionData lift{Vector3f(0, 0.3f, 0), Quaternionf(0, 0, 0, 1), 0.0f, 0};
    data.SetData(&lift, TypeOf<RootMotionData>());
    dynamic->GetGameObject().SendMessageToComponents(EngineMessages::OnAnimatorMoveBuiltin, data);
    EXPECT_NEAR(0.3f * inverseStep, dynamic->GetVelocity().y, 1e-4f);
    // The earlier check found no pending force, so this upward 9.81 comes from the second message
    // alone.
    EXPECT_NEAR(9.81f, dynamic->GetActor()->getPendingForce().y, 1e-5f);
    // The old manager goes back first, so the slot never points at a deleted object.
    SetGameManager(kTimeManagerSlot, previousTime);
    DeleteObjectInternal(time);
}
