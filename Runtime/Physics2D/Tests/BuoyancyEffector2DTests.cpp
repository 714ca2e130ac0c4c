// BuoyancyEffector2D: buoyancy of wholly and partly submerged fixtures, the fixtures it
// leaves alone, the drag bound, and the submerged parts of circles and polygons.

#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include <box2d/b2_circle_shape.h>

#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Physics2D/Colliders/CircleCollider2D.h"
#include "Runtime/Physics2D/Effectors/BuoyancyEffector2D.h"

namespace buoyancy_effector2d_tests
{
    using physics2dtest::Physics2DFixture;

    // Puts bodies into a 20 by 20 trigger box that carries the effector and compares their
    // velocities after whole physics steps with values worked out by hand. SetUp makes gravity 10
    // downwards and takes the effector's drag away, so that weight and lift alone change a crate's
    // speed. A force the effector adds in one step acts in the next, so a test needs two steps
    // before it can judge one. The last test does without steps and calls the area calculation
    // directly.
    class BuoyancyEffector2DTest : public Physics2DFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture goes first, because m_Settings and the object helpers are used
            // right after it.
            Physics2DFixture::SetUp();
            m_Settings->SetGravity(Vector2f(0.0f, -10.0f));
            GameObject* go = MakeObject("Pool");
            BoxCollider2D* water = AddCollider<BoxCollider2D>(go);
            water->SetSize(Vector2f(20.0f, 20.0f));
            water->SetIsTrigger(true);
            water->SetUsedByEffector(true);
            pool = static_cast<BuoyancyEffector2D*>(AddComponent(*go, TypeOf<BuoyancyEffector2D>()));
            pool->SetLinearDrag(0.0f);
            pool->SetAngularDrag(0.0f);
        }
        // A unit-mass body with a unit box collider.
        Rigidbody2D* MakeCrate(Vector3f position, bool sensor = false)
        {
            Rigidbody2D* body = MakeBody("Crate", position);
            body->SetDragFields(0.0f, 0.0f);
            body->AwakeAfterLoad(0);
            BoxCollider2D* box = AddCollider<BoxCollider2D>(&body->GetGameObject());
            box->SetSize(Vector2f(1.0f, 1.0f));
            box->SetIsTrigger(sensor);
            return body;
        }
        static float VelocityY(Rigidbody2D& body) { return body.GetBody()->GetLinearVelocity().y; }

        BuoyancyEffector2D* pool = nullptr;
    };

    TEST_F(BuoyancyEffector2DTest, AWhollySubmergedBoxIsBuoyedByTheDisplacedFluid)
    {
        // Step 1 falls 0.2; then 2 × 1 × 10 = 20 up against a weight of 10: +0.2.
        Rigidbody2D* crate = MakeCrate(Vector3f(0.0f, -5.0f, 0.0f));
        Step();
        EXPECT_NEAR(-0.2f, VelocityY(*crate), 1e-4f);
        Step();
        // The lift leaves (20 - 10) × 0.02 = 0.2 per step, which cancels the -0.2 of the first
        // step.
        EXPECT_NEAR(0.0f, VelocityY(*crate), 1e-4f);
        // A lighter fluid than the box lets it sink (from the step after the next: the
        // force added now acts then).
        pool->SetDensity(0.5f);
        // This step still spends the lift of the denser fluid, so its result serves as the base of
        // the comparison below.
        Step();
        const float rising = VelocityY(*crate);
        Step();
        // Lift is now 0.5 × 1 × 10 = 5 against a weight of 10, so one step takes 5 × 0.02 = 0.1
        // off the speed.
        EXPECT_NEAR(rising - 0.1f, VelocityY(*crate), 1e-4f);
    }

    TEST_F(BuoyancyEffector2DTest, DrySensorAndWeightlessFixturesGetNothing)
    {
        // The circle's lowest point is at 0.5001 - 0.5 = 0.0001, just above the surface at 0 but
        // well inside the trigger box, which reaches up to 10.
        Rigidbody2D* dry = MakeBody("Dry", Vector3f(-4.0f, 0.5001f, 0.0f));
        dry->SetDragFields(0.0f, 0.0f);
        AddCollider<CircleCollider2D>(&dry->GetGameObject())->SetRadius(0.5f);
        Rigidbody2D* sensor = MakeCrate(Vector3f(0.0f, -5.0f, 0.0f), true);
        // A weightless box on an auto-mass body moves as its twin outside the pool.
        Rigidbody2D* weightless = MakeCrate(Vector3f(4.0f, -5.0f, 0.0f));
        Rigidbody2D* twin = MakeCrate(Vector3f(40.0f, -5.0f, 0.0f));
        for (Rigidbody2D* body : {weightless, twin})
        {
            body->SetUseAutoMass(true);
            body->GetGameObject().QueryComponent<BoxCollider2D>()->SetDensity(0.0f);
        }
        Step(2);
        for (Rigidbody2D* body : {dry, sensor})
            EXPECT_NEAR(-0.4f, VelocityY(*body), 1e-4f) << body->GetGameObject().GetName();
        // Compared exactly: both bodies are set up alike, so the slightest lift would part them.
        EXPECT_EQ(VelocityY(*twin), VelocityY(*weightless));
        // Dry, sensor and weightless each leave a record; the twin at x = 40 is far beyond the
        // pool's edge at 10.
        EXPECT_EQ(1u + 1u + 1u, pool->GetContactRecords().size()) << "recorded all the same";
    }

    TEST_F(BuoyancyEffector2DTest, DragNeverMoreThanStopsTheBody)
    {
        // Without gravity there is neither weight nor lift, which leaves drag alone to change the
        // speed.
        m_Settings->SetGravity(Vector2f(0.0f, 0.0f));
        pool->SetLinearDrag(1e6f);
        Rigidbody2D* crate = MakeCrate(Vector3f(0.0f, -5.0f, 0.0f));
        crate->GetBody()->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
        Step(2);
        EXPECT_NEAR(0.0f, crate->GetBody()->GetLinearVelocity().x, 1e-3f) << "stopped, not reversed";
    }

    TEST_F(BuoyancyEffector2DTest, SubmergedPartsOfCirclesAndBoxes)
    {
        Rigidbody2D* body = MakeBody("Probe", Vector3f(0.0f, 0.0f, 0.0f));
        CircleCollider2D* circle = AddCollider<CircleCollider2D>(&body->GetGameObject());
        circle->SetRadius(1.0f);
        // Taken after SetRadius so that it is the fixture of the final radius; it must not be used
        // once the circle is destroyed below.
        const b2Fixture& round = *body->GetBody()->GetFixtureList();
        struct Case
        {
            float level;
            bool wet;
            float area;
            float centroidY;
        };
        // Half under: π/2 at 4/(3π) below the centre; wholly under: π at the centre.
        for (const Case& c : {Case{-1.0001f, false, 0.0f, 0.0f}, Case{0.0f, true, 1.5707963f, -0.4244132f},
                              Case{2.0f, true, 3.1415927f, 0.0f}})
        {
            float area = 0.0f;
            b2Vec2 centroid(0.0f, 0.0f);
            EXPECT_EQ(c.wet, BuoyancyEffector2D::SubmergedPart(round, c.level, area, centroid)) << c.level;
            // Area and centroid are compared for wet cases alone; the dry case, with the surface
            // 0.0001 below the circle, checks just the return value.
            if (c.wet)
            {
                EXPECT_NEAR(c.area, area, 1e-4f) << c.level;
                EXPECT_NEAR(c.centroidY, centroid.y, 1e-4f) << c.level;
            }
        }
        // With the circle gone, the head of the body's fixture list is the box's fixture.
        DestroyObjectImmediate(circle);

        // A unit box a quarter under: area 0.25 centred 0.125 above its bottom.
        BoxCollider2D* box = AddCollider<BoxCollider2D>(&body->GetGameObject());
        box->SetSize(Vector2f(1.0f, 1.0f));
        float area = 0.0f;
        b2Vec2 centroid(0.0f, 0.0f);
        // The box reaches from -0.5 to 0.5, so a surface at -0.25 covers its lowest 0.25, and the
        // centroid lies at -0.5 + 0.125 = -0.375.
        ASSERT_TRUE(BuoyancyEffector2D::SubmergedPart(*body->GetBody()->GetFixtureList(), -0.25f, area, centroid));
        EXPECT_NEAR(0.25f, area, 1e-5f);
        EXPECT_NEAR(-0.375f, centroid.y, 1e-5f);
        EXPECT_NEAR(0.0f, centroid.x, 1e-5f);
    }
}
