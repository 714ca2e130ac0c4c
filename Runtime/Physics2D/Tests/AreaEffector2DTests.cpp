// AreaEffector2D: one force per touching dynamic body and step, its direction with and
// without the effector's turn, the force target, the shared variation draw, drag, and
// older data.

#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Physics2D/Colliders/CircleCollider2D.h"
#include "Runtime/Physics2D/Effectors/AreaEffector2D.h"

namespace area_effector2d_tests
{
    using physics2dtest::Physics2DFixture;

    // Plays the part of saved effector data: it writes a chosen version number and one field,
    // which the last test reads into a real AreaEffector2D. Fields not written here are absent
    // from the data.
    struct StoredArea
    {
        int version;
        bool useGlobalAngle = false;
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(version);
            transfer.Transfer(useGlobalAngle, "m_UseGlobalAngle");
            transfer.Align();
        }
        static const char* GetTypeString() { return "AreaEffector2D"; }
    };

    class AreaEffector2DTest : public Physics2DFixture
    {
    protected:
        // A 20 × 20 trigger area at the origin, turned by degrees about Z.
        AreaEffector2D* MakeArea(float degrees = 0.0f)
        {
            GameObject* go = MakeObject("Area");
            // A quaternion takes half the angle, in radians: 90 degrees gives half = 0.7854 and
            // the rotation (0, 0, 0.7071, 0.7071).
            const float half = degrees * 0.017453292f / 2.0f;
            go->QueryComponent<Transform>()->SetRotation(Quaternionf(0.0f, 0.0f, sinf(half), cosf(half)));
            BoxCollider2D* box = AddCollider<BoxCollider2D>(go);
            box->SetSize(Vector2f(20.0f, 20.0f));
            box->SetIsTrigger(true);
            box->SetUsedByEffector(true);
            return static_cast<AreaEffector2D*>(AddComponent(*go, TypeOf<AreaEffector2D>()));
        }
        // A unit-mass body without gravity or drag with a circle of radius 0.5.
        Rigidbody2D* MakeBall(const char* name, Vector3f position)
        {
            Rigidbody2D* body = MakeBody(name, position);
            body->SetGravityScale(0.0f);
            body->SetDragFields(0.0f, 0.0f);
            // SetDragFields only stores its two values, so the awake call has to come after it for
            // the library body to take them over.
            body->AwakeAfterLoad(0);
            AddCollider<CircleCollider2D>(&body->GetGameObject())->SetRadius(0.5f);
            return body;
        }
        static b2Vec2 Velocity(Rigidbody2D& body) { return body.GetBody()->GetLinearVelocity(); }
    };

    // The area's default force has magnitude 10 and points along +X. Turned by 90 degrees it must
    // push along +Y, unless the angle is global, in which case the turn is ignored and the push
    // stays on +X.
    TEST_F(AreaEffector2DTest, TheForceTurnsWithTheEffectorUnlessTheAngleIsGlobal)
    {
        // The first step records the contact and adds the force; the second applies it:
        // 10 × 0.02 on a unit mass.
        struct Case
        {
            float turn;
            bool global;
            b2Vec2 velocity;
        };
        for (const Case& c : {Case{0.0f, false, b2Vec2(0.2f, 0.0f)}, Case{90.0f, false, b2Vec2(0.0f, 0.2f)},
                              Case{90.0f, true, b2Vec2(0.2f, 0.0f)}})
        {
            AreaEffector2D* area = MakeArea(c.turn);
            area->SetUseGlobalAngle(c.global);
            Rigidbody2D* ball = MakeBall("Ball", Vector3f(1.0f, 1.0f, 0.0f));
            Step(2);
            EXPECT_NEAR(c.velocity.x, Velocity(*ball).x, 1e-4f) << c.turn << " " << c.global;
            EXPECT_NEAR(c.velocity.y, Velocity(*ball).y, 1e-4f) << c.turn << " " << c.global;
            // Ball and area both go before the next case; a leftover area would overlap the new
            // one at the origin and add its own force to the next ball.
            DestroyObjectImmediate(&ball->GetGameObject());
            DestroyObjectImmediate(&area->GetGameObject());
        }
    }

    // The small circle at x = 2 draws the fixtures' centre away from the centre of mass, which
    // stays near the larger circle. A force at the first point therefore spins the body, while one
    // at the second does not.
    TEST_F(AreaEffector2DTest, ABodyGetsOneForceAtItsFixturesCentreWithForceTarget)
    {
        struct Case
        {
            EffectorForceTarget2D target;
            bool turns;
        };
        for (const Case& c : {Case{kEffectorForceTargetCenterOfMass, false}, Case{kEffectorForceTargetFixtureBounds, true}})
        {
            AreaEffector2D* area = MakeArea();
            // The push has to be upward, across the X offset between the two centres. A force
            // along X would pass through both of them and cause no spin in either case.
            area->SetForceAngle(90.0f);
            area->SetForceTarget(c.target);
            Rigidbody2D* body = MakeBall("Pair", Vector3f(0.0f, 0.0f, 0.0f));
            CircleCollider2D* small = AddCollider<CircleCollider2D>(&body->GetGameObject());
            small->SetRadius(0.1f);
            small->SetOffset(Vector2f(2.0f, 0.0f));
            Step(2);
            // Each circle has its own contact record, yet the body must gain 10 × 0.02 = 0.2; a
            // force per record would give 0.4.
            ASSERT_EQ(2u, area->GetContactRecords().size());
            EXPECT_NEAR(0.2f, Velocity(*body).y, 1e-4f) << "one force, not two";
            EXPECT_EQ(c.turns, fabsf(body->GetBody()->GetAngularVelocity()) > 1e-3f) << c.target;
            DestroyObjectImmediate(&body->GetGameObject());
            DestroyObjectImmediate(&area->GetGameObject());
        }
    }

    // With magnitude 10 and variation 5 the drawn force lies between 10 and 15, so a unit mass
    // gains between 0.2 and 0.3 in each step of 0.02.
    TEST_F(AreaEffector2DTest, OneVariedMagnitudePerStepForEveryBody)
    {
        AreaEffector2D* area = MakeArea();
        area->SetForceVariation(5.0f);
        Rigidbody2D* a = MakeBall("A", Vector3f(-3.0f, 0.0f, 0.0f));
        Rigidbody2D* b = MakeBall("B", Vector3f(3.0f, 0.0f, 0.0f));
        // This step only puts the first force in place, so the speed read next is the baseline and
        // every pass of the loop measures the gain from a single draw.
        Step();
        float previous = Velocity(*a).x;
        bool varied = false;
        for (int i = 0; i < 10; ++i)
        {
            Step();
            const float gained = Velocity(*a).x - previous;
            EXPECT_GE(gained, 0.2f - 1e-5f);
            EXPECT_LE(gained, 0.3f + 1e-5f);
            // Both balls start at rest and sum the same gains, so a separate draw for each body
            // would soon drive their speeds apart.
            EXPECT_FLOAT_EQ(Velocity(*a).x, Velocity(*b).x) << "the same draw";
            // One draw may fall close to 10, so it is enough that one of the ten exceeds the
            // minimum gain by more than 0.001, that is, a force above 10.05.
            varied = varied || fabsf(gained - 0.2f) > 1e-3f;
            previous = Velocity(*a).x;
        }
        EXPECT_TRUE(varied);
    }

    TEST_F(AreaEffector2DTest, DragSlowsDynamicBodiesOnly)
    {
        AreaEffector2D* area = MakeArea();
        // Without a force, any change of velocity comes from the drag alone.
        area->SetForceMagnitude(0.0f);
        area->SetDrag(5.0f);
        area->SetAngularDrag(5.0f);
        Rigidbody2D* dynamic = MakeBall("Dynamic", Vector3f(-3.0f, 0.0f, 0.0f));
        Rigidbody2D* kinematic = MakeBall("Kinematic", Vector3f(3.0f, 0.0f, 0.0f));
        kinematic->SetBodyType(kRigidbodyKinematic);
        dynamic->GetBody()->SetLinearVelocity(b2Vec2(0.0f, 1.0f));
        dynamic->GetBody()->SetAngularVelocity(1.0f);
        kinematic->GetBody()->SetLinearVelocity(b2Vec2(0.0f, 1.0f));
        Step();
        // Drag 5 over a step of 0.02 divides the velocity by 1 + 5 × 0.02 = 1.1, leaving about
        // 0.909. One step is enough here, whereas the force tests need a second one before the
        // velocity changes.
        EXPECT_NEAR(1.0f / 1.1f, Velocity(*dynamic).y, 1e-4f);
        EXPECT_NEAR(1.0f / 1.1f, dynamic->GetBody()->GetAngularVelocity(), 1e-4f);
        EXPECT_FLOAT_EQ(1.0f, Velocity(*kinematic).y);
    }

    TEST_F(AreaEffector2DTest, RangesAndOlderData)
    {
        managertest::ScopedObject<AreaEffector2D> area;
        area->Reset();
        EXPECT_FLOAT_EQ(10.0f, area->GetForceMagnitude());
        EXPECT_FALSE(area->GetUseGlobalAngle());
        EXPECT_TRUE(area->GetUseColliderMask());
        area->SetForceAngle(400.0f);
        area->SetDrag(-1.0f);
        area->SetForceTarget((EffectorForceTarget2D)2);
        area->CheckConsistency();
        // An angle past the range is clamped to just under a full turn, not wrapped: 400 becomes
        // 359.9999 and not 40. Negative drag becomes 0, and the target value 2 falls back to the
        // centre of mass.
        EXPECT_FLOAT_EQ(359.9999f, area->GetForceAngle());
        EXPECT_FLOAT_EQ(0.0f, area->GetDrag());
        EXPECT_EQ(kEffectorForceTargetCenterOfMass, area->GetForceTarget());
        for (int version : {1, 2})
        {
            managertest::ScopedObject<AreaEffector2D> loaded;
            loaded->Reset();
            StoredArea stored{version};
            managertest::ConvertingReadFrom(*loaded, stored);
            // The stored flag is false for both versions, and so is the default after Reset. A
            // true value can thus only come from the conversion of version 1 data, while version 2
            // keeps what was stored.
            EXPECT_EQ(version == 1, loaded->GetUseGlobalAngle()) << version;
        }
    }
}
