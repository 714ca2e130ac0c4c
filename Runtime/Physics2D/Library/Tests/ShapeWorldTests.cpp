// The shape layer's shapes in a stepped world: capsule contacts with the library's polygon
// routines, two-sided chains, world queries on logical shapes, rejected input, and no
// changes while the world steps.

#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_world_callbacks.h>

#include "Runtime/Physics2D/Library/PhysicsShape2D.h"

namespace shape_world_tests
{
    constexpr float kStep = 1.0f / 60.0f;

    // Each test gets its own instance and so a fresh world. Tests add bodies through Body, hang
    // shapes on them with the layer's Create functions, step the world, then read positions,
    // contacts or fixtures back. Body pointers come from m_World and die with it, so none may be
    // kept across NewWorld.
    class ShapeWorld : public ::testing::Test
    {
    protected:
        ShapeWorld() : m_World(std::make_unique<b2World>(b2Vec2(0.0f, -10.0f))) {}
        // The destructor's body runs before the members are destroyed, so m_World is still alive
        // while the shapes are taken off its bodies.
        ~ShapeWorld() override { DestroyShapes(); }

        // A shape owns its fixtures, not the world's end: the shapes go before the world does,
        // or they leak.
        void NewWorld(b2Vec2 gravity)
        {
            DestroyShapes();
            // The old world goes with its bodies, joints and contacts at this assignment, which is
            // why a test that loops over NewWorld makes all its bodies again in each round.
            m_World = std::make_unique<b2World>(gravity);
        }

        // Works in two passes, since destroying a shape removes its fixtures from the very lists
        // the first pass walks. Several fixtures can lead to one shape, as an open chain's two do,
        // so the search through the collected shapes keeps each from being destroyed twice.
        // Fixtures that belong to no shape are passed over.
        void DestroyShapes()
        {
            std::vector<PhysicsShape2D*> shapes;
            for (b2Body* body = m_World->GetBodyList(); body != nullptr; body = body->GetNext())
                for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
                    if (PhysicsShape2D* shape = GetShapeOfFixture(*f); shape != nullptr && std::find(shapes.begin(), shapes.end(), shape) == shapes.end())
                        shapes.push_back(shape);
            for (PhysicsShape2D* shape : shapes)
                DestroyShape2D(shape);
        }

        // Makes a body without shapes. A dynamic one gets mass 1 and inertia 0.5 about its origin
        // by hand, so results don't hang on the shapes' areas. Box2D recomputes a body's mass when
        // a fixture of positive density is added, so the values last only while the fixtures added
        // have density zero.
        b2Body* Body(b2BodyType type, b2Vec2 position, float angle = 0.0f)
        {
            b2BodyDef def;
            def.type = type;
            def.position = position;
            def.angle = angle;
            b2Body* body = m_World->CreateBody(&def);
            if (type == b2_dynamicBody)
            {
                b2MassData mass{1.0f, b2Vec2(0.0f, 0.0f), 0.5f};
                body->SetMassData(&mass);
            }
            return body;
        }

        // Steps for about the given time. The cast drops any fraction of a step, so tests that use
        // this should look at settled states and not count on an exact number of steps.
        void Run(float seconds)
        {
            for (int i = 0; i < (int)(seconds / kStep); ++i)
                m_World->Step(kStep, 8, 3);
        }

        // Counts Box2D's fixtures and not logical shapes: an open chain adds two, a circle one.
        int FixtureCount() const
        {
            int n = 0;
            for (const b2Body* body = m_World->GetBodyList(); body != nullptr; body = body->GetNext())
                for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
                    ++n;
            return n;
        }

        std::unique_ptr<b2World> m_World;
        // Default settings shared by the tests. Those that need other friction or restitution
        // change a copy.
        PhysicsShapeDef2D m_Def;
    };

    // A circle settles on a capsule whichever body (and fixture) the world holds first.
    TEST_F(ShapeWorld, CircleRestsOnCapsuleEitherOrder)
    {
        // Box2D sorts a contact's fixtures by shape type, whichever was made first, so both orders
        // of creation have to end in the same rest. That rest is the two radii added: 0.5 + 0.25 =
        // 0.75.
        for (bool circleFirst : {false, true})
        {
            NewWorld(b2Vec2(0.0f, -10.0f));
            b2Body* ball = nullptr;
            b2Body* ground = nullptr;
            for (int i = 0; i < 2; ++i)
            {
                // With circleFirst true the ball is made at i = 0 and the ground at i = 1; with it
                // false the two swap.
                if ((i == 0) == circleFirst)
                {
                    ball = Body(b2_dynamicBody, b2Vec2(0.0f, 2.0f));
                    ASSERT_NE(nullptr, CreateCircleShape2D(*ball, b2Vec2(0.0f, 0.0f), 0.25f, m_Def));
                }
                else
                {
                    ground = Body(b2_staticBody, b2Vec2(0.0f, 0.0f));
                    ASSERT_NE(nullptr, CreateCapsuleShape2D(*ground, b2Vec2(-2.0f, 0.0f), b2Vec2(2.0f, 0.0f), 0.5f, m_Def));
                }
            }
            Run(2.0f);
            EXPECT_NEAR(0.75f, ball->GetPosition().y, 0.02f) << "circle first: " << circleFirst;
            bool touching = false;
            // A body's contact list also holds pairs whose bounds merely overlap, so being listed
            // isn't enough: the contact has to be touching and lead to the ground.
            for (b2ContactEdge* edge = ball->GetContactList(); edge != nullptr; edge = edge->next)
                touching |= edge->contact->IsTouching() && edge->other == ground;
            EXPECT_TRUE(touching) << "circle first: " << circleFirst;
        }
    }

    TEST_F(ShapeWorld, CapsulesAndPolygonsCollide)
    {
        b2Body* ground = Body(b2_staticBody, b2Vec2(0.0f, 0.0f));
        const b2Vec2 floor[] = {{-5, -1}, {5, -1}, {5, 0}, {-5, 0}};
        ASSERT_NE(nullptr, CreatePolygonShape2D(*ground, floor, 4, 0.0f, m_Def));
        // An upright capsule on the box, a lying one on the upright one's neighbour.
        b2Body* upright = Body(b2_dynamicBody, b2Vec2(-2.0f, 3.0f));
        ASSERT_NE(nullptr, CreateCapsuleShape2D(*upright, b2Vec2(0.0f, -0.5f), b2Vec2(0.0f, 0.5f), 0.25f, m_Def));
        b2Body* lying = Body(b2_dynamicBody, b2Vec2(2.0f, 3.0f));
        ASSERT_NE(nullptr, CreateCapsuleShape2D(*lying, b2Vec2(-0.5f, 0.0f), b2Vec2(0.5f, 0.0f), 0.25f, m_Def));
        b2Body* top = Body(b2_dynamicBody, b2Vec2(2.0f, 5.0f));
        ASSERT_NE(nullptr, CreateCapsuleShape2D(*top, b2Vec2(-0.5f, 0.0f), b2Vec2(0.5f, 0.0f), 0.25f, m_Def));
        for (b2Body* body : {upright, lying, top})
        {
            // The order matters. SetFixedRotation makes Box2D recompute the mass from the
            // fixtures, which would drop the mass set in Body, so it is given again afterwards.
            // Inertia is zero because these bodies must not turn; the upright capsule would
            // otherwise be free to topple.
            body->SetFixedRotation(true);
            b2MassData mass{1.0f, b2Vec2(0.0f, 0.0f), 0.0f};
            body->SetMassData(&mass);
        }
        Run(3.0f);
        // The heights add up from the floor at 0, whose polygon carries a radius of 0.01. Upright:
        // half length 0.5 + radius 0.25 + 0.01 = 0.76. Lying: 0.25 + 0.01 = 0.26. Top: 0.26 + 0.25
        // + 0.25 = 0.76, with a wider tolerance as it rests on a second contact.
        EXPECT_NEAR(0.75f + 0.01f, upright->GetPosition().y, 0.03f);
        EXPECT_NEAR(0.25f + 0.01f, lying->GetPosition().y, 0.03f);
        EXPECT_NEAR(0.75f + 0.01f, top->GetPosition().y, 0.05f);
    }

    // [SECTION] Capsule contacts against exact distances
    // The distance between segment a-b and segment c-d.
    double SegmentDistance(b2Vec2 a, b2Vec2 b, b2Vec2 c, b2Vec2 d)
    {
        const auto cross = [](b2Vec2 u, b2Vec2 v) { return (double)u.x * v.y - (double)u.y * v.x; };
        // d1 and d2 tell on which side of line a-b the points c and d lie, d3 and d4 the same for
        // a and b against line c-d. Both pairs split means the segments cross. Collinear segments
        // give four zeros and fall through to the end distances, which are 0 where they overlap.
        const double d1 = cross(b - a, c - a), d2 = cross(b - a, d - a), d3 = cross(d - c, a - c), d4 = cross(d - c, b - c);
        if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)))
            return 0.0;
        const auto toSegment = [](b2Vec2 p, b2Vec2 u, b2Vec2 v) {
            const double ex = (double)v.x - u.x, ey = (double)v.y - u.y;
            const double ll = ex * ex + ey * ey;
            // The nearest point's place along u-v, held to 0..1 on the next line so that it stays
            // on the segment. A segment of no length uses u itself and avoids dividing by zero.
            double t = ll > 0 ? (((double)p.x - u.x) * ex + ((double)p.y - u.y) * ey) / ll : 0.0;
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            const double dx = p.x - (u.x + t * ex), dy = p.y - (u.y + t * ey);
            return sqrt(dx * dx + dy * dy);
        };
        // When two segments don't cross, their least distance is reached at an end of one of them,
        // so four end-to-segment distances are enough.
        return std::min(std::min(toSegment(a, c, d), toSegment(b, c, d)), std::min(toSegment(c, a, b), toSegment(d, a, b)));
    }

    // The distance from segment a-b to a convex polygon (counter-clockwise, world points).
    double SegmentPolygonDistance(b2Vec2 a, b2Vec2 b, const std::vector<b2Vec2>& polygon)
    {
        // For counter-clockwise corners a point is inside when it lies to the left of every edge;
        // a point on the border counts as inside. Clockwise corners would turn the answer round.
        const auto inside = [&](b2Vec2 p) {
            for (size_t i = 0; i < polygon.size(); ++i)
            {
                const b2Vec2 u = polygon[i], v = polygon[(i + 1) % polygon.size()];
                if ((double)(v.x - u.x) * (p.y - u.y) - (double)(v.y - u.y) * (p.x - u.x) < 0)
                    return false;
            }
            return true;
        };
        // Needed for a segment wholly inside, which crosses no edge and would otherwise report its
        // distance to the border. One that runs right through with both ends outside gets its 0
        // from the edges below.
        if (inside(a) || inside(b))
            return 0.0;
        double best = 1e300;
        for (size_t i = 0; i < polygon.size(); ++i)
            best = std::min(best, SegmentDistance(a, b, polygon[i], polygon[(i + 1) % polygon.size()]));
        return best;
    }

    // Random capsules about a random box or capsule, one pair at a time, with the world's
    // contact made and evaluated by a step of no time: touching exactly when the cores lie
    // within the two radii, and then separated by the distance less the radii.
    TEST_F(ShapeWorld, CapsulesTouchBoxesAndCapsulesAtTheirTrueDistance)
    {
        // The fixed seed repeats the same pairs on every run with the same standard library, so
        // the index in a fault message leads back to its case. The second round goes on with the
        // sequence where the first stopped.
        std::mt19937 random(255);
        const auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
        const float skin = 0.01f;  // the polygon's radius: the contact offset
        for (bool againstCapsule : {false, true})
        {
            int checked = 0, touching = 0;
            std::vector<std::string> faults;
            for (int i = 0; i < 4000; ++i)
            {
                // One world per pair: the head of the contact list can then only be this pair's
                // contact.
                NewWorld(b2Vec2(0.0f, 0.0f));
                b2Body* standing = Body(b2_staticBody, b2Vec2(uniform(-1, 1), uniform(-1, 1)), uniform(-3.2f, 3.2f));
                std::vector<b2Vec2> corners;
                b2Vec2 s1, s2;
                float standingRadius;
                if (againstCapsule)
                {
                    const float half = uniform(0.1f, 1.0f);
                    standingRadius = uniform(0.05f, 0.6f);
                    ASSERT_NE(nullptr, CreateCapsuleShape2D(*standing, b2Vec2(-half, 0), b2Vec2(half, 0), standingRadius, m_Def));
                    s1 = b2Mul(standing->GetTransform(), b2Vec2(-half, 0));
                    s2 = b2Mul(standing->GetTransform(), b2Vec2(half, 0));
                }
                else
                {
                    const float hx = uniform(0.2f, 1.2f), hy = uniform(0.2f, 1.2f);
                    const b2Vec2 box[] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
                    ASSERT_NE(nullptr, CreatePolygonShape2D(*standing, box, 4, 0.0f, m_Def));
                    // The corners go to world space in the order of the box. A rotation keeps them
                    // counter-clockwise, as SegmentPolygonDistance needs.
                    for (const b2Vec2& corner : box)
                        corners.push_back(b2Mul(standing->GetTransform(), corner));
                    standingRadius = skin;
                }
                const float half = uniform(0.1f, 1.0f), radius = uniform(0.05f, 0.6f);
                // The range grows with the moving capsule so that the pairs include both overlaps
                // and clear misses. With half 0.5 and radius 0.3 the offset runs from -2.3 to 2.3
                // on each axis.
                const float reach = 1.5f + half + radius;
                b2Body* moving = Body(b2_dynamicBody, standing->GetPosition() + b2Vec2(uniform(-reach, reach), uniform(-reach, reach)),
                                      uniform(-3.2f, 3.2f));
                ASSERT_NE(nullptr, CreateCapsuleShape2D(*moving, b2Vec2(-half, 0), b2Vec2(half, 0), radius, m_Def));
                const b2Vec2 a = b2Mul(moving->GetTransform(), b2Vec2(-half, 0)), b = b2Mul(moving->GetTransform(), b2Vec2(half, 0));
                const double distance = againstCapsule ? SegmentDistance(a, b, s1, s2) : SegmentPolygonDistance(a, b, corners);
                // Positive when apart, negative when overlapping. Cores 0.5 apart with radii 0.3
                // and 0.01 leave a gap of 0.19; cores 0.2 apart give -0.11.
                const double gap = distance - radius - standingRadius;
                // With a time step of zero Box2D finds and evaluates contacts but solves no
                // motion, so the bodies stay at the transforms the exact distance was worked out
                // from.
                m_World->Step(0.0f, 8, 3);
                // The list is empty when even the bounds of the two shapes are apart, which counts
                // as not touching.
                const b2Contact* contact = m_World->GetContactList();
                const bool touches = contact != nullptr && contact->IsTouching();
                // Within float noise of touching, either answer holds.
                if (fabs(gap) < 1e-4)
                    continue;
                ++checked;
                touching += gap <= 0;
                std::string fault;
                if (touches != (gap <= 0))
                    fault = touches ? "touches while " + std::to_string(gap) + " apart" : "misses at overlap " + std::to_string(-gap);
                else if (touches && distance > 1e-3)
                {
                    // Separations are compared only while the cores are apart. Once they cross,
                    // the exact distance stays at 0 however deep they go, while the manifold goes
                    // on measuring depth.
                    b2WorldManifold manifold;
                    contact->GetWorldManifold(&manifold);
                    // A manifold holds one or two points here, and only the first pointCount
                    // separations are set. The smallest belongs to the closest place of the two
                    // shapes, so that is the one to match the gap.
                    float deepest = 1e30f;
                    for (int p = 0; p < contact->GetManifold()->pointCount; ++p)
                        deepest = std::min(deepest, manifold.separations[p]);
                    if (fabs(deepest - gap) > 1e-3)
                        fault = "separated by " + std::to_string(deepest) + " for " + std::to_string(gap);
                }
                if (!fault.empty())
                    faults.push_back(std::to_string(i) + ": " + fault);
            }
            const char* what = againstCapsule ? "capsule at capsule" : "capsule at box";
            // Guards the test itself: if the random placement hardly ever made the shapes touch,
            // agreement would prove little.
            EXPECT_GT(touching, checked / 5) << what;
            EXPECT_TRUE(faults.empty()) << what << ": " << faults.size() << " of " << checked << " wrong, first " << faults[0];
        }
    }

    // Held to a vertical slide, an upright capsule whose lower end hangs past a ledge's corner
    // by d rests where a circle of its radius does: sqrt((r + skin)^2 - d^2) above the corner,
    // not on the ledge's top plane.
    TEST_F(ShapeWorld, ACapsuleEndRestsOnALedgeCornerAsACircle)
    {
        const float radius = 0.3f, past = 0.2f, skin = 0.01f;
        // Here sqrt(0.31^2 - 0.2^2) = sqrt(0.0561), about 0.237. Resting on the top plane would
        // give 0.31, far outside the tolerance of 0.01 used below.
        const float expected = sqrtf((radius + skin) * (radius + skin) - past * past);
        // The circle is the control: both shapes have to come to the same height.
        for (bool capsule : {true, false})
        {
            NewWorld(b2Vec2(0.0f, -10.0f));
            b2Body* ledge = Body(b2_staticBody, b2Vec2(0.0f, 0.0f));
            const b2Vec2 box[] = {{-2, -1}, {1, -1}, {1, 0}, {-2, 0}};
            ASSERT_NE(nullptr, CreatePolygonShape2D(*ledge, box, 4, 0.0f, m_Def));
            // The lower end's centre at the body's origin, 1 + past along x.
            b2Body* hanging = Body(b2_dynamicBody, b2Vec2(1.0f + past, 1.0f));
            if (capsule)
                ASSERT_NE(nullptr, CreateCapsuleShape2D(*hanging, b2Vec2(0, 0), b2Vec2(0, 1), radius, m_Def));
            else
                ASSERT_NE(nullptr, CreateCircleShape2D(*hanging, b2Vec2(0, 0), radius, m_Def));
            // The slide holds the angle too.
            b2PrismaticJointDef slide;
            slide.Initialize(ledge, hanging, hanging->GetPosition(), b2Vec2(0.0f, 1.0f));
            // Box2D lets joined bodies pass through each other unless this is set, and the hanging
            // body would then slide down past the ledge.
            slide.collideConnected = true;
            m_World->CreateJoint(&slide);
            Run(3.0f);
            EXPECT_NEAR(expected, hanging->GetPosition().y, 0.01f) << (capsule ? "capsule" : "circle");
        }
    }

    TEST_F(ShapeWorld, ChainCollidesFromBothSides)
    {
        b2Body* ground = Body(b2_staticBody, b2Vec2(0.0f, 0.0f));
        const b2Vec2 line[] = {{-5, 0}, {5, 0}};
        PhysicsShape2D* chain = CreateChainShape2D(*ground, line, 2, false, 0.0f, m_Def);
        ASSERT_NE(nullptr, chain);
        // A Box2D chain segment collides from one side, while the boxes below arrive from opposite
        // sides. The layer holds this open chain as two fixtures under one shape.
        EXPECT_EQ(2, chain->GetFixtureCount());
        const b2Vec2 box[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        b2Body* dropped = Body(b2_dynamicBody, b2Vec2(-2.0f, 2.0f));
        ASSERT_NE(nullptr, CreatePolygonShape2D(*dropped, box, 4, 0.0f, m_Def));
        b2Body* pushed = Body(b2_dynamicBody, b2Vec2(2.0f, -2.0f));
        ASSERT_NE(nullptr, CreatePolygonShape2D(*pushed, box, 4, 0.0f, m_Def));
        // Turns the pull of -10 into one of +10, so this box rises from y = -2 and comes to rest
        // against the chain's underside at -0.5.
        pushed->SetGravityScale(-1.0f);
        Run(2.0f);
        EXPECT_NEAR(0.5f, dropped->GetPosition().y, 0.05f);
        EXPECT_NEAR(-0.5f, pushed->GetPosition().y, 0.05f);
    }

    TEST_F(ShapeWorld, BoxSlidesAlongChainWithoutCatchingOnJoints)
    {
        b2Body* ground = Body(b2_staticBody, b2Vec2(0.0f, 0.0f));
        // The box starts at x = -8 and crosses the joints at -5, 0 and 5. The last segment runs on
        // to 30, so it can't leave the chain during the test.
        const b2Vec2 line[] = {{-10, 0}, {-5, 0}, {0, 0}, {5, 0}, {30, 0}};
        PhysicsShapeDef2D slippery = m_Def;
        slippery.friction = 0.0f;
        ASSERT_NE(nullptr, CreateChainShape2D(*ground, line, 5, false, 0.0f, slippery));
        const b2Vec2 box[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        b2Body* slider = Body(b2_dynamicBody, b2Vec2(-8.0f, 0.51f));
        ASSERT_NE(nullptr, CreatePolygonShape2D(*slider, box, 4, 0.0f, slippery));
        // As in the capsule test, the mass has to follow SetFixedRotation, which recomputes it.
        slider->SetFixedRotation(true);
        b2MassData mass{1.0f, b2Vec2(0.0f, 0.0f), 0.0f};
        slider->SetMassData(&mass);
        slider->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
        float slowest = 5.0f;
        for (int i = 0; i < 240; ++i)
        {
            m_World->Step(kStep, 8, 3);
            // The lowest speed over all steps is kept, since a snag at a joint may last one step
            // and not show in the final speed.
            slowest = fminf(slowest, slider->GetLinearVelocity().x);
        }
        EXPECT_GT(slowest, 4.9f);
        // At 5 units a second, 240 steps (4 seconds) carry the box from -8 to about 12.
        EXPECT_GT(slider->GetPosition().x, 10.0f);
        EXPECT_NEAR(0.5f, slider->GetPosition().y, 0.05f);
    }

    TEST_F(ShapeWorld, CircleStaysInsideClosedChain)
    {
        b2Body* ground = Body(b2_staticBody, b2Vec2(0.0f, 0.0f));
        const b2Vec2 square[] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
        PhysicsShapeDef2D bouncy = m_Def;
        bouncy.restitution = 1.0f;
        ASSERT_NE(nullptr, CreateChainShape2D(*ground, square, 4, true, 0.0f, bouncy));
        b2Body* ball = Body(b2_dynamicBody, b2Vec2(0.0f, 0.0f));
        ASSERT_NE(nullptr, CreateCircleShape2D(*ball, b2Vec2(0.0f, 0.0f), 0.2f, bouncy));
        // About 43.6 units a second, or 0.73 in one step, which is more than the ball's width of
        // 0.4. Testing only the positions at the end of each step could let it jump a wall. Full
        // restitution keeps it fast through all 600 steps.
        ball->SetLinearVelocity(b2Vec2(37.0f, 23.0f));
        for (int i = 0; i < 600; ++i)
        {
            m_World->Step(kStep, 8, 3);
            const b2Vec2 p = ball->GetPosition();
            // The walls stand at 2 and the bound is on the ball's centre, so this fails at the
            // first step in which the centre reaches a wall.
            ASSERT_LT(fabsf(p.x), 2.0f) << "step " << i;
            ASSERT_LT(fabsf(p.y), 2.0f) << "step " << i;
        }
    }

    TEST_F(ShapeWorld, QueriesOnLogicalShapes)
    {
        // A quarter turn about (3, 0) takes a local point (x, y) to (3 - y, x). The capsule's ends
        // come to (3, -1) and (3, 1), and with radius 0.5 the bounds are 2.5 to 3.5 by -1.5 to
        // 1.5.
        b2Body* body = Body(b2_staticBody, b2Vec2(3.0f, 0.0f), 0.5f * b2_pi);
        PhysicsShape2D* capsule = CreateCapsuleShape2D(*body, b2Vec2(-1.0f, 0.0f), b2Vec2(1.0f, 0.0f), 0.5f, m_Def);
        ASSERT_NE(nullptr, capsule);
        EXPECT_EQ(kPhysicsShapeCapsule, capsule->GetKind());
        EXPECT_EQ(0.0f, capsule->GetPrimaryFixture()->GetDensity()) << "the library never weighs it";
        // The shape still reports its own area though its fixture has density zero: 2 * 1 for the
        // straight part plus pi * 0.25 for the caps.
        EXPECT_NEAR(2.7854f, capsule->GetMass().area, 1e-4f);
        const b2AABB box = ComputeAABB(*capsule, false);
        EXPECT_NEAR(2.5f, box.lowerBound.x, 1e-5f);
        EXPECT_NEAR(-1.5f, box.lowerBound.y, 1e-5f);
        EXPECT_NEAR(3.5f, box.upperBound.x, 1e-5f);
        EXPECT_NEAR(1.5f, box.upperBound.y, 1e-5f);
        EXPECT_TRUE(TestPoint(*capsule, b2Vec2(3.0f, 1.4f)));
        EXPECT_FALSE(TestPoint(*capsule, b2Vec2(3.6f, 0.0f)));

        // A chain's queries see one shape over every segment.
        const b2Vec2 points[] = {{-1, 5}, {1, 5}, {1, 7}};
        PhysicsShape2D* chain = CreateChainShape2D(*body, points, 3, false, 0.0f, m_Def);
        ASSERT_NE(nullptr, chain);
        b2RayCastInput input;
        input.p1 = b2Vec2(-10.0f, 0.0f);
        input.p2 = b2Vec2(10.0f, 0.0f);
        input.maxFraction = 1.0f;
        b2RayCastOutput output;
        ASSERT_TRUE(RayCast(*chain, input, output));
        // The first segment lands on x = -2 between y = -1 and 1, so a ray from -10 to 10 meets it
        // at 8 / 20 = 0.4. The second lies along y = 1 and is missed.
        EXPECT_NEAR(0.4f, output.fraction, 1e-4f) << "the body turned the chain's first segment upright at x = -2";
        // Either fixture leads back to the chain, but only fixture 0 answers as the primary one.
        // Code that walks fixtures can use that to meet each shape once.
        EXPECT_EQ(chain, GetShapeOfFixture(*chain->GetFixture(1)));
        EXPECT_EQ(chain, GetShapeOfPrimaryFixture(*chain->GetFixture(0)));
        EXPECT_EQ(nullptr, GetShapeOfPrimaryFixture(*chain->GetFixture(1)));
        EXPECT_TRUE(DestroyShape2D(chain));
        EXPECT_TRUE(DestroyShape2D(capsule));
        EXPECT_EQ(0, FixtureCount());
    }

    TEST_F(ShapeWorld, UnusableInputBuildsNothing)
    {
        b2Body* body = Body(b2_dynamicBody, b2Vec2(0.0f, 0.0f));
        const float nan = NAN;
        const float inf = INFINITY;
        // Finite, but still refused: a coordinate of 2e6 is beyond what the layer accepts.
        const b2Vec2 farAway[] = {{0, 0}, {2e6f, 0}, {0, 1}};
        const b2Vec2 notANumber[] = {{0, 0}, {1, 0}, {nan, 1}};
        const b2Vec2 line[] = {{0, 0}, {1, 0}, {2, 0}};
        const b2Vec2 crowded[] = {{0, 0}, {0.001f, 0}, {0.002f, 0}};
        const b2Vec2 square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        EXPECT_EQ(nullptr, CreateCircleShape2D(*body, b2Vec2(nan, 0.0f), 1.0f, m_Def));
        EXPECT_EQ(nullptr, CreateCircleShape2D(*body, b2Vec2(0.0f, 0.0f), -1.0f, m_Def));
        EXPECT_EQ(nullptr, CreateCircleShape2D(*body, b2Vec2(0.0f, 0.0f), inf, m_Def));
        EXPECT_EQ(nullptr, CreateCapsuleShape2D(*body, b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, inf), 1.0f, m_Def));
        EXPECT_EQ(nullptr, CreatePolygonShape2D(*body, farAway, 3, 0.0f, m_Def));
        EXPECT_EQ(nullptr, CreatePolygonShape2D(*body, notANumber, 3, 0.0f, m_Def));
        EXPECT_EQ(nullptr, CreatePolygonShape2D(*body, line, 3, 0.0f, m_Def));
        EXPECT_EQ(nullptr, CreatePolygonShape2D(*body, square, 4, nan, m_Def));
        EXPECT_EQ(nullptr, CreatePolygonShape2D(*body, nullptr, 4, 0.0f, m_Def));
        EXPECT_EQ(nullptr, CreateChainShape2D(*body, crowded, 3, false, 0.0f, m_Def)) << "merges into one point";
        EXPECT_EQ(nullptr, CreateChainShape2D(*body, line, 2, true, 0.0f, m_Def)) << "a loop needs three";
        EXPECT_EQ(nullptr, CreateChainShape2D(*body, notANumber, 3, false, 0.0f, m_Def));
        // Checks that the refused calls left nothing half built on the body; a null result alone
        // wouldn't show that.
        EXPECT_EQ(0, FixtureCount());
        // A capsule without length is a circle; a chain loses its crowded points.
        PhysicsShape2D* dot = CreateCapsuleShape2D(*body, b2Vec2(1.0f, 1.0f), b2Vec2(1.0f, 1.0f), 0.5f, m_Def);
        ASSERT_NE(nullptr, dot);
        EXPECT_EQ(b2Shape::e_circle, dot->GetPrimaryFixture()->GetType());
        EXPECT_TRUE(TestPoint(*dot, b2Vec2(1.4f, 1.0f)));
        const b2Vec2 stutter[] = {{0, 0}, {0.001f, 0}, {1, 0}, {1, 0}, {1, 1}};
        PhysicsShape2D* chain = CreateChainShape2D(*body, stutter, 5, false, 0.0f, m_Def);
        ASSERT_NE(nullptr, chain);
        // The points 0.001 apart merge and the repeated (1, 0) goes, leaving (0, 0), (1, 0) and
        // (1, 1): three points, two segments.
        EXPECT_EQ(2, chain->GetPrimaryFixture()->GetShape()->GetChildCount());
        m_World->Step(kStep, 8, 3);
    }

    // Contact callbacks run inside the step: the layer refuses to change fixtures there.
    class DestroyingListener : public b2ContactListener
    {
    public:
        // Tries both kinds of change while the world is locked, and counts a destroy that returned
        // false and a create that returned a shape. The test expects one refusal and no creation.
        void BeginContact(b2Contact* contact) override
        {
            PhysicsShape2D* shape = GetShapeOfFixture(*contact->GetFixtureA());
            refused += DestroyShape2D(shape) ? 0 : 1;
            created += CreateCircleShape2D(*contact->GetFixtureA()->GetBody(), b2Vec2(0.0f, 0.0f), 1.0f, PhysicsShapeDef2D()) != nullptr;
        }
        int refused = 0;
        int created = 0;
    };

    TEST_F(ShapeWorld, NoChangesWhileStepping)
    {
        DestroyingListener listener;
        m_World->SetContactListener(&listener);
        b2Body* ground = Body(b2_staticBody, b2Vec2(0.0f, 0.0f));
        ASSERT_NE(nullptr, CreateCircleShape2D(*ground, b2Vec2(0.0f, 0.0f), 1.0f, m_Def));
        // The centres are 1.5 apart and the radii add up to 2, so the contact begins within the
        // first step and the callback runs once.
        b2Body* ball = Body(b2_dynamicBody, b2Vec2(0.0f, 1.5f));
        ASSERT_NE(nullptr, CreateCircleShape2D(*ball, b2Vec2(0.0f, 0.0f), 1.0f, m_Def));
        m_World->Step(kStep, 8, 3);
        EXPECT_EQ(1, listener.refused);
        EXPECT_EQ(0, listener.created);
        EXPECT_EQ(2, FixtureCount());
        // The listener is a local and dies before the fixture's destructor runs. Destroying a
        // touching shape there makes Box2D report the end of the contact, which would go to a dead
        // object if the pointer stayed set.
        m_World->SetContactListener(nullptr);
    }
}
