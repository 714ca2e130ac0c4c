// PointEffector2D: the pull towards the source, the fall-off modes with the scaled distance
// raised to 1, a target on the source, the transform as source, and the ranges.

#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics2D/Colliders/CircleCollider2D.h"
#include "Runtime/Physics2D/Effectors/PointEffector2D.h"

namespace point_effector2d_tests
{
    using physics2dtest::Physics2DFixture;

    // Places a ball in a trigger circle that carries a point effector and reads the force back
    // from the velocity the ball gains. Gravity and drag are zero, so the effector is the only
    // thing that changes the velocity. MakeField and MakeBall build the pair, and two steps give
    // one step's worth of force. The last test needs no world: it checks the defaults and the
    // repair of values out of range.
    class PointEffector2DTest : public Physics2DFixture
    {
    protected:
        // A trigger circle of radius 10 at a position, without a rigid body.
        PointEffector2D* MakeField(Vector3f position = Vector3f(0.0f, 0.0f, 0.0f))
        {
            GameObject* go = MakeObject("Field", position);
            CircleCollider2D* circle = AddCollider<CircleCollider2D>(go);
            circle->SetRadius(10.0f);
            circle->SetIsTrigger(true);
            circle->SetUsedByEffector(true);
            return static_cast<PointEffector2D*>(AddComponent(*go, TypeOf<PointEffector2D>()));
        }
        Rigidbody2D* MakeBall(Vector3f position)
        {
            Rigidbody2D* body = MakeBody("Ball", position);
            body->SetGravityScale(0.0f);
            body->SetDragFields(0.0f, 0.0f);
            body->AwakeAfterLoad(0);
            AddCollider<CircleCollider2D>(&body->GetGameObject())->SetRadius(0.1f);
            return body;
        }
    };

    TEST_F(PointEffector2DTest, ForcesByModeAndDistance)
    {
        // After two steps a unit mass has gained force × 0.02 along +X.
        struct Case
        {
            PointEffectorMode2D mode;
            float magnitude;
            float x;
            float velocity;
        };
        // A negative magnitude pulls and a positive one pushes. Constant gives -10 × 0.02 = -0.2
        // at 3 and at 8 alike. Inverse squared at 2 gives 10 / 4 × 0.02 = 0.05, but at 0.5 the
        // distance counts as 1, giving 0.2 and not 0.8. Inverse linear at 4 gives 10 / 4 × 0.02 =
        // 0.05. At distance 0 there is no direction, so no force.
        for (const Case& c : {Case{kPointModeConstant, -10.0f, 3.0f, -0.2f}, Case{kPointModeConstant, -10.0f, 8.0f, -0.2f},
                              Case{kPointModeInverseSquared, 10.0f, 2.0f, 0.05f}, Case{kPointModeInverseSquared, 10.0f, 0.5f, 0.2f},
                              Case{kPointModeInverseLinear, 10.0f, 4.0f, 0.05f}, Case{kPointModeConstant, 10.0f, 0.0f, 0.0f}})
        {
            PointEffector2D* field = MakeField();
            field->SetForceMode(c.mode);
            field->SetForceMagnitude(c.magnitude);
            Rigidbody2D* ball = MakeBall(Vector3f(c.x, 0.0f, 0.0f));
            Step(2);
            EXPECT_NEAR(c.velocity, ball->GetBody()->GetLinearVelocity().x, 1e-5f) << c.mode << " at " << c.x;
            DestroyObjectImmediate(&ball->GetGameObject());
            DestroyObjectImmediate(&field->GetGameObject());
        }
    }

    TEST_F(PointEffector2DTest, WithoutARigidbodyTheTransformIsTheSource)
    {
        PointEffector2D* field = MakeField(Vector3f(5.0f, 0.0f, 0.0f));
        Rigidbody2D* ball = MakeBall(Vector3f(5.0f, 3.0f, 0.0f));
        Step(2);
        // The field runs on its default mode and magnitude. A source at the world origin would
        // pull along (-5, -3) and give x about -0.17, so zero here shows that the source sits at x
        // = 5.
        EXPECT_NEAR(0.0f, ball->GetBody()->GetLinearVelocity().x, 1e-5f);
        EXPECT_NEAR(-0.2f, ball->GetBody()->GetLinearVelocity().y, 1e-5f);
        EXPECT_EQ(1u, field->GetContactRecords().size());
    }

    TEST_F(PointEffector2DTest, Ranges)
    {
        managertest::ScopedObject<PointEffector2D> field;
        field->Reset();
        EXPECT_FLOAT_EQ(-10.0f, field->GetForceMagnitude());
        field->SetDistanceScale(0.0f);
        field->SetForceMode((PointEffectorMode2D)7);
        field->SetForceSource((PointEffectorSource2D)2);
        field->CheckConsistency();
        // The scale is raised to a small positive floor, while an unknown mode or source is
        // replaced by a valid one.
        EXPECT_FLOAT_EQ(0.0001f, field->GetDistanceScale());
        EXPECT_EQ(kPointModeInverseSquared, field->GetForceMode());
        EXPECT_EQ(kPointSourceRigidbody, field->GetForceSource());
    }
}
