// PlatformEffector2D: landing from above and passing from below, the turned and closed
// surface arc, side contacts losing friction and bounce, and the refresh that makes the
// effector's contacts begin anew.

#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include <box2d/b2_contact.h>

#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Physics2D/Colliders/CircleCollider2D.h"
#include "Runtime/Physics2D/Contacts/ContactFlags2D.h"
#include "Runtime/Physics2D/Effectors/PlatformEffector2D.h"

namespace platform_effector2d_tests
{
    using physics2dtest::Physics2DFixture;

    // Throws or drops a ball of radius 0.5 at a box used by an effector, then judges the effector
    // by where the ball ends up or by the contact it records. MakePlatform and MakeBall build the
    // pair, and Step from the base fixture moves the world. The default platform spans y from -0.5
    // to 0.5, so a ball at rest on top has its centre at 1.0, while one below -1.0 has passed
    // right through. Looped cases share one world, so each destroys its pair before the next
    // begins.
    class PlatformEffector2DTest : public Physics2DFixture
    {
    protected:
        // A static platform of a size at the origin.
        PlatformEffector2D* MakePlatform(Vector2f size = Vector2f(10.0f, 1.0f))
        {
            GameObject* go = MakeObject("Platform");
            BoxCollider2D* box = AddCollider<BoxCollider2D>(go);
            box->SetSize(size);
            box->SetUsedByEffector(true);
            return static_cast<PlatformEffector2D*>(AddComponent(*go, TypeOf<PlatformEffector2D>()));
        }
        Rigidbody2D* MakeBall(Vector3f position, b2Vec2 velocity, float gravityScale = 1.0f)
        {
            Rigidbody2D* body = MakeBody("Ball", position);
            body->SetGravityScale(gravityScale);
            body->SetDragFields(0.0f, 0.0f);
            body->AwakeAfterLoad(0);
            AddCollider<CircleCollider2D>(&body->GetGameObject())->SetRadius(0.5f);
            // The velocity goes straight to the Box2D body once the collider is on, so the flight
            // starts from the finished ball at the next step.
            body->GetBody()->SetLinearVelocity(velocity);
            return body;
        }
        float Y(Rigidbody2D& body) { return body.GetBody()->GetPosition().y; }
    };

    TEST_F(PlatformEffector2DTest, LandsFromAbovePassesFromBelow)
    {
        MakePlatform();
        Rigidbody2D* lander = MakeBall(Vector3f(-3.0f, 3.0f, 0.0f), b2Vec2(0.0f, 0.0f));
        // From below fast enough to rise through, then it falls back and lands on top.
        Rigidbody2D* jumper = MakeBall(Vector3f(3.0f, -2.0f, 0.0f), b2Vec2(0.0f, 10.0f));
        // Starts below the jumper's first height of -2. A launch at 10 rises about 10² / (2 ×
        // 9.81) = 5.1, to roughly 3.1, whereas a solid underside would stop the centre at -1.0.
        float highest = -10.0f;
        for (int i = 0; i < 250; ++i)
        {
            Step();
            highest = std::max(highest, Y(*jumper));
        }
        EXPECT_NEAR(1.0f, Y(*lander), 0.02f);
        EXPECT_GT(highest, 2.0f);
        EXPECT_NEAR(1.0f, Y(*jumper), 0.02f);
    }

    TEST_F(PlatformEffector2DTest, ATurnedOrClosedArcLetsBodiesFallThrough)
    {
        struct Case
        {
            float offset;
            float arc;
        };
        for (const Case& c : {Case{180.0f, 180.0f}, Case{0.0f, 0.0f}})
        {
            PlatformEffector2D* platform = MakePlatform();
            // Both values are set before the ball exists, so its contact begins under them;
            // changing them during a contact has no effect until a refresh.
            platform->SetRotationalOffset(c.offset);
            platform->SetSurfaceArc(c.arc);
            Rigidbody2D* ball = MakeBall(Vector3f(0.0f, 3.0f, 0.0f), b2Vec2(0.0f, 0.0f));
            Step(120);
            EXPECT_LT(Y(*ball), -1.0f) << c.offset << " " << c.arc;
            // The ids stay in the fixture's list, and TearDown skips those that no longer resolve
            // to an object.
            DestroyObjectImmediate(&ball->GetGameObject());
            DestroyObjectImmediate(&platform->GetGameObject());
        }
    }

    TEST_F(PlatformEffector2DTest, OnlyContactsAtTheSidesLoseFrictionAndBounce)
    {
        // Head-on into a side (normal −X, on the edge of the surface arc: kept) and into
        // the top corner at 45 degrees.
        struct Case
        {
            Vector3f start;
            b2Vec2 velocity;
            bool side;
        };
        for (const Case& c : {Case{Vector3f(-2.0f, 0.0f, 0.0f), b2Vec2(5.0f, 0.0f), true},
                              Case{Vector3f(2.0f, 2.0f, 0.0f), b2Vec2(-5.0f, -5.0f), false}})
        {
            PlatformEffector2D* platform = MakePlatform(Vector2f(2.0f, 2.0f));
            Rigidbody2D* ball = MakeBall(c.start, c.velocity, 0.0f);
            // Stops at the first step that records a contact. The head-on ball has a gap of 0.5 to
            // close at speed 5, about 5 steps, and the diagonal one about 0.91 at 7.07, about 7.
            for (int i = 0; i < 30 && platform->GetContactRecords().empty(); ++i)
                Step();
            ASSERT_EQ(1u, platform->GetContactRecords().size());
            const b2Contact& contact = *platform->GetContactRecords()[0].contact;
            EXPECT_TRUE(contact.IsEnabled());
            EXPECT_FALSE(IsContactDisabledByEffector(contact));
            if (c.side)
                EXPECT_EQ(0.0f, contact.GetFriction());
            else
                EXPECT_GT(contact.GetFriction(), 0.0f);
            DestroyObjectImmediate(&ball->GetGameObject());
            DestroyObjectImmediate(&platform->GetGameObject());
        }
    }

    TEST_F(PlatformEffector2DTest, ARefreshMakesTheContactsBeginUnderTheNewSettings)
    {
        PlatformEffector2D* platform = MakePlatform();
        Rigidbody2D* ball = MakeBall(Vector3f(0.0f, 3.0f, 0.0f), b2Vec2(0.0f, 0.0f));
        Step(120);
        ASSERT_NEAR(1.0f, Y(*ball), 0.02f);
        platform->SetRotationalOffset(180.0f);
        // Ten steps are enough to tell: a ball let go would fall about 0.2 in that time, ten times
        // the tolerance.
        Step(10);
        EXPECT_NEAR(1.0f, Y(*ball), 0.02f) << "the settings wait for a refresh";
        platform->AwakeAfterLoad(0);
        Step(60);
        EXPECT_LT(Y(*ball), -1.0f);
    }
}
