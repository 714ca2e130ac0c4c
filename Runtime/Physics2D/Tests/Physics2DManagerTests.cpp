// The 2D physics manager and world state: world creation and the reset after a scene
// unload, the write-back by depth, interpolation and extrapolation, non-finite bodies, the
// player-loop slots, the twist of rotations, depth lists, ignored pairs.

#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"

namespace physics2d_manager_tests
{
    using physics2dtest::Physics2DFixture;

    // A unit quaternion for a turn about z holds the sine and cosine of half the angle: 2 radians
    // give z 0.84 and w 0.54.
    Quaternionf AboutZ(float radians)
    {
        return Quaternionf(0.0f, 0.0f, sinf(radians * 0.5f), cosf(radians * 0.5f));
    }

    class Physics2DManagerTest : public Physics2DFixture
    {
    protected:
        // Past the time manager's nominal first steps, the fixed clock caught up with the frame.
        void AlignClocks()
        {
            for (int i = 0; i < 2; ++i)
            {
                physics2dtest::TestClock() += 0.02;
                m_Time->Update();
            }
            // Uses up the fixed steps that are due without simulating any, so the bodies stay
            // where they are while the clocks meet.
            while (m_Time->AdvanceFixedClock())
            {
            }
            ASSERT_NEAR(0.0, m_Time->GetTime() - m_Time->GetFixedState().time, 1e-9);
        }

        // The frame clock moved on to the given time since the last fixed step.
        void FrameAfterFixedStep(double elapsed)
        {
            // The fixed time is read once, since nothing in the loop advances it. The elapsed time
            // is measured from there, so repeated calls within one step must ask for rising
            // values.
            const double fixed = m_Time->GetFixedState().time;
            double now = m_Time->GetTime();
            // Whole nominal steps are what the test clock gives; the first update after a
            // reset advances nothing.
            while (now - fixed < elapsed - 1e-9)
            {
                // Time moves in ticks of 0.01, so the wanted value must be a multiple of that:
                // 0.015 would run on to 0.02 and fail the check below. The 1e-9 in the loop
                // condition keeps rounding from adding a tick.
                physics2dtest::TestClock() += 0.01;
                m_Time->Update();
                now = m_Time->GetTime();
            }
            ASSERT_NEAR(elapsed, now - fixed, 1e-6);
        }
    };

    TEST_F(Physics2DManagerTest, WorldIsMadeWithStartGravityAndRemadeWhenEmpty)
    {
        // The fixture already has a world, so it is taken down first to watch creation from
        // nothing. Destroying it must empty the player-loop slot as well.
        Physics2DState::Destroy();
        EXPECT_EQ(nullptr, Physics2DState::Get());
        EXPECT_EQ(nullptr, GetPlayerLoopSlots().slots[kPhysics2DFixedStepSlot]);
        Physics2DState::Create();
        ASSERT_NE(nullptr, Physics2DState::Get());
        EXPECT_EQ(&Manager(), Physics2DState::Get()->GetManager());
        EXPECT_NE(nullptr, GetPlayerLoopSlots().slots[kPhysics2DFixedStepSlot]);
        EXPECT_NE(nullptr, GetPlayerLoopSlots().slots[kPhysics2DInterpolationSlot]);
        EXPECT_EQ(b2Vec2(0.0f, -9.81f), World().GetGravity());
        EXPECT_EQ(1, World().GetBodyCount()) << "the ground body";
        EXPECT_EQ(b2_staticBody, Physics2DState::Get()->GetGroundBody()->GetType());

        // Three gravities tell the outcomes apart: a fresh world takes this one from the settings,
        // while a world that was kept still has the (1, 1) set in the loop.
        m_Settings->SetGravity(Vector2f(0.0f, -5.0f));
        struct Case
        {
            const char* what;
            bool addBody;
            bool addGroundFixture;
            bool remade;
        };
        const Case cases[] = {
            {"only the ground body", false, false, true},
            {"another body", true, false, false},
            {"a fixture on the ground body", false, true, false},
        };
        for (const Case& c : cases)
        {
            World().SetGravity(b2Vec2(1.0f, 1.0f));
            Rigidbody2D* body = c.addBody ? MakeBody("Body") : nullptr;
            PhysicsShape2D* shape =
                c.addGroundFixture ? CreateCircleShape2D(*Physics2DState::Get()->GetGroundBody(), b2Vec2(0, 0), 1.0f, PhysicsShapeDef2D()) : nullptr;
            Physics2DState::ResetWorldIfEmpty(0);
            EXPECT_EQ(c.remade ? b2Vec2(0.0f, -5.0f) : b2Vec2(1.0f, 1.0f), World().GetGravity()) << c.what;
            if (body != nullptr)
            {
                // The ground body and the added one: a world that is kept keeps its bodies.
                EXPECT_EQ(World().GetBodyCount(), 2) << c.what;
            }
            // The shape is null in the cases that add no fixture. Cleaning up after each case
            // matters because the next one must find just the ground body plus its own addition.
            DestroyShape2D(shape);
            if (body != nullptr)
                DestroyObjectImmediate(&body->GetGameObject());
        }
    }

    // At shut-down the world may go before the bodies: they then leave the lists without it.
    TEST_F(Physics2DManagerTest, BodiesOutlivingTheWorldLeaveTheLists)
    {
        Rigidbody2D* body = MakeBody("Orphan");
        // Interpolation puts the body on a second list besides its depth list, so leaving both can
        // be checked.
        body->SetInterpolation(kRigidbodyInterpolate);
        body->SetConstraints(kRigidbodyFreezePositionY);
        Step();
        // Makes sure the body was listed, or the empty lists below would prove nothing.
        ASSERT_FALSE(Manager().GetDepthList(0).IsEmpty());
        // The order is the point here: the world goes first, and destroying the object afterwards
        // must unlink it with no world to ask.
        Physics2DState::Destroy();
        DestroyObjectImmediate(&body->GetGameObject());
        EXPECT_TRUE(Manager().GetDepthList(0).IsEmpty());
        EXPECT_TRUE(Manager().GetInterpolationList().IsEmpty());
        // Makes a world again and applies the settings to it, so the test ends with one in place
        // as it began.
        Physics2DState::Create();
        m_Settings->AwakeAfterLoad(0);
    }

    TEST_F(Physics2DManagerTest, StaticBodiesAreWrittenBackBelowTheRootOnly)
    {
        GameObject* parent = MakeObject("Parent", Vector3f(0.0f, 0.0f, 0.0f));
        Rigidbody2D* root = MakeBody("Root", Vector3f(1.0f, 1.0f, 0.0f));
        Rigidbody2D* child = MakeBody("Child", Vector3f(2.0f, 2.0f, 0.0f), parent);
        root->SetBodyType(kRigidbodyStatic);
        child->SetBodyType(kRigidbodyStatic);
        // The depth is the number of transforms above the body: none for the root, one for the
        // child.
        EXPECT_TRUE(root->GetDepthLink().list == &Manager().GetDepthList(0));
        EXPECT_TRUE(child->GetDepthLink().list == &Manager().GetDepthList(1));
        // Moved without telling anyone: only the child's transform is put back on its body.
        root->GetTransformPtr()->SetPositionSilently(Vector3f(5.0f, 5.0f, 0.0f));
        // Moving the parent by 3 carries the child's transform from x 2 to 5, while its body stays
        // at 2.
        parent->QueryComponent<Transform>()->SetPositionSilently(Vector3f(3.0f, 0.0f, 0.0f));
        for (int step = 0; step < 2; ++step)
        {
            Step();
            EXPECT_EQ(Vector3f(5.0f, 5.0f, 0.0f), PositionOf(*root)) << step;
            const Vector3f p = PositionOf(*child);
            EXPECT_NEAR(2.0f, p.x, 1e-5f) << step;
            EXPECT_NEAR(2.0f, p.y, 1e-5f) << step;
            // Displaces the child again, this time by -6 to x -4. The second pass then shows that
            // the write-back happens on every step and not just on the first.
            parent->QueryComponent<Transform>()->SetPositionSilently(Vector3f(-3.0f, 0.0f, 0.0f));
        }
    }

    TEST_F(Physics2DManagerTest, InterpolationAndExtrapolationBetweenSteps)
    {
        Rigidbody2D* interpolated = MakeBody("Interpolated", Vector3f(0.0f, 10.0f, 3.0f));
        Rigidbody2D* extrapolated = MakeBody("Extrapolated", Vector3f(5.0f, 10.0f, -2.0f));
        interpolated->SetInterpolation(kRigidbodyInterpolate);
        extrapolated->SetInterpolation(kRigidbodyExtrapolate);
        // Without some spin the two rotations would be equal and the angle checks could not tell
        // which pose was shown.
        interpolated->GetBody()->SetAngularVelocity(1.0f);
        // Has to come before the steps, as the interpolation fraction is worked out from the gap
        // between frame time and fixed time.
        AlignClocks();
        // The first step builds the list, the second makes previous poses.
        Step(2);
        // Walks the linked list to count it: both modes share one list.
        ASSERT_EQ(2, [&] { int n = 0; for (auto* l = Manager().GetInterpolationList().first; l; l = l->next) ++n; return n; }());
        // Both poses are copied, so the checks below keep comparing with the same step.
        const Pose2D previous = interpolated->GetPoseState().previous;
        const Pose2D simulated = interpolated->GetPoseState().simulated;
        ASSERT_LT(simulated.position.y, previous.position.y) << "it falls";

        // t = 0: the previous pose; z is the transform's own.
        FrameAfterFixedStep(0.0);
        Manager().UpdateInterpolation();
        Vector3f p = PositionOf(*interpolated);
        EXPECT_FLOAT_EQ(previous.position.y, p.y);
        EXPECT_FLOAT_EQ(3.0f, p.z);
        EXPECT_NEAR(RotationToPlaneAngle(previous.rotation), RotationToPlaneAngle(interpolated->GetTransformPtr()->GetRotation()), 1e-5f);
        // Half way, and t = 1: the simulated pose.
        FrameAfterFixedStep(0.01);
        Manager().UpdateInterpolation();
        EXPECT_NEAR(0.5f * (previous.position.y + simulated.position.y), PositionOf(*interpolated).y, 1e-5f);
        const b2Vec2 v = extrapolated->GetBody()->GetLinearVelocity();
        // Extrapolation starts from the latest simulated pose and adds the body's velocity times
        // the elapsed 0.01 seconds, so it runs ahead where interpolation lags by up to a step.
        EXPECT_NEAR(extrapolated->GetPoseState().simulated.position.y + v.y * 0.01f, PositionOf(*extrapolated).y, 1e-5f);
        EXPECT_FLOAT_EQ(-2.0f, PositionOf(*extrapolated).z);
        FrameAfterFixedStep(0.02);
        Manager().UpdateInterpolation();
        EXPECT_FLOAT_EQ(simulated.position.y, PositionOf(*interpolated).y);
        EXPECT_NEAR(RotationToPlaneAngle(simulated.rotation), RotationToPlaneAngle(interpolated->GetTransformPtr()->GetRotation()), 1e-5f);
        // The interpolation pass moves no body.
        EXPECT_FLOAT_EQ(simulated.position.y, interpolated->GetBody()->GetPosition().y);

        // At rest, extrapolation gives the simulated pose.
        extrapolated->GetBody()->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        // Without this the next step would give the body a falling speed again.
        extrapolated->GetBody()->SetGravityScale(0.0f);
        Step();
        FrameAfterFixedStep(0.02);
        extrapolated->GetBody()->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        Manager().UpdateInterpolation();
        // With zero velocity the added offset is exactly zero, which allows an exact comparison.
        EXPECT_EQ(extrapolated->GetPoseState().simulated.position, PositionOf(*extrapolated));
    }

    TEST_F(Physics2DManagerTest, NonFiniteBodyReappearsAtTheOrigin)
    {
        Rigidbody2D* body = MakeBody("Lost", Vector3f(4.0f, 4.0f, 1.0f));
        body->SetConstraints(kRigidbodyFreezePositionX);
        const float nan = NAN;
        // Set directly on the Box2D body, so the bad value is already there when the step begins.
        body->GetBody()->SetLinearVelocity(b2Vec2(nan, nan));
        Step();
        const Vector3f p = PositionOf(*body);
        EXPECT_EQ(0.0f, p.x);
        EXPECT_EQ(0.0f, p.y);
        // The z coordinate is no part of the 2D simulation and keeps its starting value through
        // the reset.
        EXPECT_EQ(1.0f, p.z);
        // The velocity has to be cleared along with the position, or the next step would make the
        // position NaN again.
        EXPECT_EQ(b2Vec2(0.0f, 0.0f), body->GetBody()->GetLinearVelocity());
        // It goes on falling from there, its frozen X now at the origin.
        Step(10);
        EXPECT_LT(PositionOf(*body).y, 0.0f);
        // If the frozen axis still held its old anchor, the body would be drawn back towards x 4.
        EXPECT_NEAR(0.0f, PositionOf(*body).x, 1e-4f);
        // The ground body it was held to was mended too.
        const b2Body* ground = Physics2DState::Get()->GetGroundBody();
        EXPECT_EQ(b2Vec2(0.0f, 0.0f), ground->GetPosition());
        EXPECT_EQ(b2Vec2(0.0f, 0.0f), ground->GetLinearVelocity());
    }

    TEST_F(Physics2DManagerTest, SlotsDoNothingWhileTheWorldIsNotPlaying)
    {
        Rigidbody2D* body = MakeBody("Faller", Vector3f(0.0f, 0.0f, 0.0f));
        body->SetInterpolation(kRigidbodyInterpolate);
        // The slots are plain function pointers, called here directly in place of the player loop.
        PlayerLoopFunction fixedStep = GetPlayerLoopSlots().slots[kPhysics2DFixedStepSlot];
        PlayerLoopFunction interpolation = GetPlayerLoopSlots().slots[kPhysics2DInterpolationSlot];
        ASSERT_NE(nullptr, fixedStep);
        ASSERT_NE(nullptr, interpolation);
        g_IsWorldPlayingThisFrame = false;
        // Called twice because one step builds the lists and a second one makes the previous
        // poses. The same two calls further down do move the body, so the flag alone accounts for
        // its rest here.
        fixedStep();
        fixedStep();
        EXPECT_EQ(0.0f, body->GetBody()->GetPosition().y);
        interpolation();
        EXPECT_EQ(0.0f, PositionOf(*body).y);
        // The flag is global, so setting it back also matters to the tests that run later.
        g_IsWorldPlayingThisFrame = true;
        fixedStep();
        fixedStep();
        EXPECT_LT(body->GetBody()->GetPosition().y, 0.0f);
        // The interpolation slot has not been called since the flag came back, so this movement of
        // the transform comes from the fixed step's own write-back.
        EXPECT_LT(PositionOf(*body).y, 0.0f);
    }

    TEST(TwistRotationToAngle, KeepsTiltAndSetsTheTurn)
    {
        struct Case
        {
            Quaternionf rotation;
            float angle;
        };
        // A tilt of about 0.61 radians around x, which takes the object out of the plane.
        const Quaternionf tilt = Normalize(Quaternionf(0.3f, 0.0f, 0.0f, 0.95f));
        const Case cases[] = {
            {Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f},
            {AboutZ(2.0f), -0.5f},
            {-AboutZ(2.0f), 0.25f},  // w < 0
            {AboutZ(0.7f) * tilt, 1.5f},
        };
        for (const Case& c : cases)
        {
            // The angle replaces the present turn and is not added to it: a rotation of 2.0 given
            // -0.5 must end at -0.5, not at 1.5.
            const Quaternionf r = TwistRotationToAngle(c.rotation, c.angle);
            EXPECT_NEAR(c.angle, RotationToPlaneAngle(r), 1e-5f);
            EXPECT_NEAR(1.0f, Magnitude(r), 1e-5f);
        }
        // The tilt stays: the turn is applied after the rotation.
        const Quaternionf r = TwistRotationToAngle(AboutZ(0.7f) * tilt, 0.7f);
        // This rotation already has a turn of 0.7, so asking for 0.7 must give it back. The
        // absolute value is taken because q and -q are the same rotation, with dot products of 1
        // and -1.
        EXPECT_NEAR(1.0f, fabsf(Dot(r, AboutZ(0.7f) * tilt)), 1e-5f);
    }

    TEST_F(Physics2DManagerTest, DepthListsFollowTheHierarchy)
    {
        GameObject* parent = MakeObject("Root");
        // The links sit at depths 1 to 65 under the root, which puts the two bodies at 66 and 67.
        // Both are past the end of the depth lists and share the last one.
        for (int i = 0; i < 65; ++i)
            parent = MakeObject("Link", Vector3f(0.0f, 0.0f, 0.0f), parent);
        Rigidbody2D* deep = MakeBody("Deep", Vector3f(0.0f, 0.0f, 0.0f), parent);
        Rigidbody2D* deeper = MakeBody("Deeper", Vector3f(0.0f, 0.0f, 0.0f), &deep->GetGameObject());
        const Physics2DList& last = Manager().GetDepthList(Physics2DManager::kDepthListCount - 1);
        EXPECT_EQ(&deep->GetDepthLink(), last.first);
        // Within the shared list the parent has to stay ahead of its child: written back later, it
        // would carry the child's transform along with it.
        EXPECT_EQ(&deeper->GetDepthLink(), last.last) << "insertion order";
        // A new parent moves the body to its new depth's list.
        deeper->GetTransformPtr()->SetParent(nullptr, true);
        // The body changes lists as soon as it gets its new parent, before any step runs. The
        // stale mark stays until the next step clears it.
        EXPECT_TRUE(deeper->GetDepthLink().list == &Manager().GetDepthList(0));
        EXPECT_TRUE(Manager().AreListsStale());
        Step();
        EXPECT_FALSE(Manager().AreListsStale());
    }

    TEST_F(Physics2DManagerTest, IgnoredPairsAreUnorderedAndPurged)
    {
        // Any engine objects stand for colliders here: only their identity and IDs count.
        std::vector<Object*> objects;
        for (int i = 0; i < 40; ++i)
            objects.push_back(MakeObject("Collider"));
        // The cast changes just the pointer's type, so these pointers may go to calls that compare
        // or look up colliders, but not to code that reads collider members.
        auto C = [&](int i) { return reinterpret_cast<const Collider2D*>(objects[(size_t)i]); };
        // Makes 20 separate pairs: 0 with 1, 2 with 3, up to 38 with 39.
        for (int i = 0; i + 1 < 40; i += 2)
            Manager().SetCollisionIgnored(C(i), C(i + 1), true);
        for (int i = 0; i + 1 < 40; i += 2)
        {
            EXPECT_TRUE(Manager().IsCollisionIgnored(C(i), C(i + 1))) << i;
            EXPECT_TRUE(Manager().IsCollisionIgnored(C(i + 1), C(i))) << i;
        }
        // Neighbours from two different pairs: being in some ignored pair does not make a collider
        // ignored by others.
        EXPECT_FALSE(Manager().IsCollisionIgnored(C(1), C(2)));
        EXPECT_FALSE(Manager().IsCollisionIgnored(C(0), C(0)));
        // A null collider is accepted and belongs to no pair.
        EXPECT_FALSE(Manager().IsCollisionIgnored(C(0), nullptr));
        // Naming one side is enough to drop the pair, and the pairs of other colliders stay.
        Manager().RemoveIgnoredPairs(C(4));
        EXPECT_FALSE(Manager().IsCollisionIgnored(C(4), C(5)));
        EXPECT_TRUE(Manager().IsCollisionIgnored(C(6), C(7)));
        // The pair was added as 6 and 7 and is taken out as 7 and 6, so removal ignores the order
        // as lookup does.
        Manager().SetCollisionIgnored(C(7), C(6), false);
        EXPECT_FALSE(Manager().IsCollisionIgnored(C(6), C(7)));
        // Goes over both sides of each pair, including those already removed, so a call that finds
        // nothing to remove has to be harmless.
        for (int i = 0; i < 40; ++i)
            Manager().RemoveIgnoredPairs(C(i));
        EXPECT_FALSE(Manager().IsCollisionIgnored(C(0), C(1)));
    }
}
