// SurfaceEffector2D: the drive along the tangent from above and from below, a tenth of the
// missing speed per step, and contacts without friction.

#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include <box2d/b2_contact.h>

#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Physics2D/Effectors/SurfaceEffector2D.h"

namespace surface_effector2d_tests
{
    using physics2dtest::Physics2DFixture;

    // Fixture for a belt and a crate that rests against it. The belt keeps its default speed and
    // force scale, so the numbers expected below depend on those defaults.
    class SurfaceEffector2DTest : public Physics2DFixture
    {
    protected:
        SurfaceEffector2D* MakeBelt()
        {
            GameObject* go = MakeObject("Belt");
            BoxCollider2D* box = AddCollider<BoxCollider2D>(go);
            box->SetSize(Vector2f(20.0f, 1.0f));
            box->SetUsedByEffector(true);
            return static_cast<SurfaceEffector2D*>(AddComponent(*go, TypeOf<SurfaceEffector2D>()));
        }
        // A unit box pressed onto the belt from a side (gravity towards it).
        Rigidbody2D* MakeCrate(float y, float gravityScale)
        {
            // Both boxes are 1 high, so their centres are 1.0 apart when they just touch. A y of
            // 0.99 or -0.99 starts them overlapping by 0.01, which gives a contact early on.
            Rigidbody2D* body = MakeBody("Crate", Vector3f(0.0f, y, 0.0f));
            body->SetGravityScale(gravityScale);
            // Any drag would eat into the speed gained per step, and the tenth-per-step check
            // would no longer match.
            body->SetDragFields(0.0f, 0.0f);
            body->AwakeAfterLoad(0);
            AddCollider<BoxCollider2D>(&body->GetGameObject())->SetSize(Vector2f(1.0f, 1.0f));
            return body;
        }
    };

    TEST_F(SurfaceEffector2DTest, DrivesAlongTheTangentOfTheSideTouched)
    {
        struct Case
        {
            float y;
            float gravityScale;
            float direction;
        };
        // A negative gravity scale lifts the second crate against the underside, where the tangent
        // points the other way and the expected direction becomes -1.
        for (const Case& c : {Case{0.99f, 1.0f, 1.0f}, Case{-0.99f, -1.0f, -1.0f}})
        {
            SurfaceEffector2D* belt = MakeBelt();
            belt->SetUseFriction(false);
            Rigidbody2D* crate = MakeCrate(c.y, c.gravityScale);
            // Stops at the first recorded contact, so the speed is sampled while the crate is
            // still far from the belt's speed.
            for (int i = 0; i < 10 && belt->GetContactRecords().empty(); ++i)
                Step();
            ASSERT_FALSE(belt->GetContactRecords().empty());
            EXPECT_EQ(0.0f, belt->GetContactRecords()[0].contact->GetFriction()) << "from the first contact";
            const float before = crate->GetBody()->GetLinearVelocity().x;
            Step();
            const float after = crate->GetBody()->GetLinearVelocity().x;
            // A tenth of the missing speed per step.
            EXPECT_NEAR(before + 0.1f * (c.direction - before), after, 2e-3f) << c.y;
            // Each step leaves nine tenths of the gap: from 0 the speed goes to 0.1, then 0.19.
            // After 200 steps the remainder is far below the 0.02 tolerance.
            Step(200);
            EXPECT_NEAR(c.direction, crate->GetBody()->GetLinearVelocity().x, 0.02f) << c.y;
            // The next case builds its own pair in the same world, so neither object may stay
            // behind to touch it.
            DestroyObjectImmediate(&crate->GetGameObject());
            DestroyObjectImmediate(&belt->GetGameObject());
        }
    }
}
