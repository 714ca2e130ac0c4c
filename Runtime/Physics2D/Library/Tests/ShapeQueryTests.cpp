// The shape layer's queries on library shapes: the capsule's point test, ray cast, bounds
// and mass; rounded polygons, edges and chains; the convex polygon check.

#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>

#include "Runtime/Physics2D/Library/Physics2DTuning.h"
#include "Runtime/Physics2D/Library/PhysicsShape2D.h"

namespace shape_query_tests
{
    const b2Transform kIdentity(b2Vec2(0.0f, 0.0f), b2Rot(0.0f));

    b2RayCastInput Ray(b2Vec2 from, b2Vec2 to)
    {
        b2RayCastInput input;
        input.p1 = from;
        input.p2 = to;
        input.maxFraction = 1.0f;
        return input;
    }

    // A capsule as the shape layer builds it.
    b2PolygonShape Capsule(b2Vec2 v1, b2Vec2 v2, float radius)
    {
        b2PolygonShape capsule;
        const b2Vec2 e = v2 - v1;
        capsule.m_count = 2;
        capsule.m_vertices[0] = v1;
        capsule.m_vertices[1] = v2;
        capsule.m_normals[0] = b2Vec2(e.y / e.Length(), -e.x / e.Length());
        capsule.m_normals[1] = -capsule.m_normals[0];
        capsule.m_centroid = 0.5f * (v1 + v2);
        capsule.m_radius = radius;
        return capsule;
    }

    b2PolygonShape Box(float half, float radius)
    {
        b2PolygonShape box;
        box.SetAsBox(half, half);
        box.m_radius = radius;
        return box;
    }

    TEST(CapsuleShape, PointTestCoversTheSweptCircle)
    {
        const b2PolygonShape capsule = Capsule(b2Vec2(0.0f, -1.0f), b2Vec2(0.0f, 1.0f), 0.5f);
        struct Case
        {
            b2Vec2 point;
            bool inside;
        };
        const Case cases[] = {
            {{0.5f, 0.0f}, true},     // on the side
            {{0.0f, 1.5f}, true},     // on the top cap
            {{0.4f, 1.4f}, false},    // beside the cap, sqrt(0.32) from its centre
            {{0.0f, -1.49f}, true},   // inside the bottom cap
            {{0.51f, 0.0f}, false},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.inside, ShapeTestPoint(capsule, kIdentity, c.point)) << c.point.x << ", " << c.point.y;
            EXPECT_EQ(c.inside, CapsuleTestPoint(capsule.m_vertices[0], capsule.m_vertices[1], 0.5f, kIdentity, c.point));
        }
        // Both ends at one point: a circle.
        EXPECT_TRUE(CapsuleTestPoint(b2Vec2(1.0f, 1.0f), b2Vec2(1.0f, 1.0f), 0.5f, kIdentity, b2Vec2(1.4f, 1.0f)));
        EXPECT_FALSE(CapsuleTestPoint(b2Vec2(1.0f, 1.0f), b2Vec2(1.0f, 1.0f), 0.5f, kIdentity, b2Vec2(1.6f, 1.0f)));
    }

    TEST(CapsuleShape, RayCastHitsSidesAndCaps)
    {
        const b2PolygonShape capsule = Capsule(b2Vec2(0.0f, -1.0f), b2Vec2(0.0f, 1.0f), 0.5f);
        struct Case
        {
            const char* what;
            b2Vec2 from, to;
            bool hit;
            float fraction;
            b2Vec2 normal;
        };
        const Case cases[] = {
            {"side from the left", {-2.0f, 0.0f}, {2.0f, 0.0f}, true, 0.375f, {-1.0f, 0.0f}},
            {"side from the right", {2.0f, 0.5f}, {-2.0f, 0.5f}, true, 0.375f, {1.0f, 0.0f}},
            {"top cap", {0.0f, 3.0f}, {0.0f, 0.0f}, true, 0.5f, {0.0f, 1.0f}},
            {"bottom cap", {0.0f, -3.0f}, {0.0f, 0.0f}, true, 0.5f, {0.0f, -1.0f}},
            {"from inside", {0.0f, 0.0f}, {5.0f, 0.0f}, false, 0.0f, {0.0f, 0.0f}},
            {"too short", {-2.0f, 0.0f}, {-1.0f, 0.0f}, false, 0.0f, {0.0f, 0.0f}},
            {"passes beside", {-2.0f, 2.0f}, {2.0f, 2.0f}, false, 0.0f, {0.0f, 0.0f}},
            {"zero length outside", {3.0f, 3.0f}, {3.0f, 3.0f}, false, 0.0f, {0.0f, 0.0f}},
        };
        for (const Case& c : cases)
        {
            b2RayCastOutput output;
            ASSERT_EQ(c.hit, ShapeRayCast(capsule, kIdentity, 0, Ray(c.from, c.to), output)) << c.what;
            if (!c.hit)
                continue;
            EXPECT_NEAR(c.fraction, output.fraction, 1e-5f) << c.what;
            EXPECT_NEAR(c.normal.x, output.normal.x, 1e-5f) << c.what;
            EXPECT_NEAR(c.normal.y, output.normal.y, 1e-5f) << c.what;
        }
        // The top cap's hit point.
        b2RayCastOutput output;
        ASSERT_TRUE(ShapeRayCast(capsule, kIdentity, 0, Ray(b2Vec2(0.0f, 3.0f), b2Vec2(0.0f, 0.0f)), output));
        EXPECT_NEAR(1.5f, 3.0f - 3.0f * output.fraction, 1e-5f);
        // A maximum fraction short of the hit.
        b2RayCastInput shortRay = Ray(b2Vec2(-2.0f, 0.0f), b2Vec2(2.0f, 0.0f));
        shortRay.maxFraction = 0.3f;
        EXPECT_FALSE(ShapeRayCast(capsule, kIdentity, 0, shortRay, output));
    }

    // The second moment of a capsule about the origin by integration across its axis: the
    // width at each point along it is 2r on the straight part and the chord of the caps beyond,
    // a strip of width w at x adds w x^2 + w^3 / 12 (Simpson's rule over 20,000 strips); the
    // offset of the centre by the parallel axes.
    double IntegratedInertia(double length, double radius, double density, double centreSquared)
    {
        const double half = 0.5 * length, end = half + radius;
        const auto strip = [&](double x) {
            const double beyond = fabs(x) - half;
            const double w = beyond <= 0.0 ? 2.0 * radius : 2.0 * sqrt(std::max(0.0, radius * radius - beyond * beyond));
            return w * x * x + w * w * w / 12.0;
        };
        const int n = 20000;
        const double h = 2.0 * end / n;
        double sum = strip(-end) + strip(end);
        for (int i = 1; i < n; ++i)
            sum += (i % 2 ? 4.0 : 2.0) * strip(-end + i * h);
        const double area = 2.0 * radius * length + M_PI * radius * radius;
        return density * (sum * h / 3.0 + area * centreSquared);
    }

    TEST(CapsuleShape, InertiaOfRandomCapsulesMatchesTheIntegral)
    {
        std::mt19937 random(41);
        const auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
        for (int i = 0; i < 200; ++i)
        {
            const b2Vec2 v1(uniform(-3, 3), uniform(-3, 3));
            // Lengths from all but a circle to long; radii from thin to fat.
            const float angle = uniform(-3.2f, 3.2f), length = uniform(0.01f, 4.0f), radius = uniform(0.01f, 2.0f);
            const b2Vec2 v2 = v1 + length * b2Vec2(cosf(angle), sinf(angle));
            const float density = uniform(0.1f, 5.0f);
            const b2PolygonShape capsule = Capsule(v1, v2, radius);
            const ShapeMass2D mass = ShapeComputeMass(capsule, density);
            const b2Vec2 centre = 0.5f * (v1 + v2);
            const double expected = IntegratedInertia((v2 - v1).Length(), radius, density, b2Dot(centre, centre));
            ASSERT_NEAR(expected, mass.inertia, 2e-5 * expected + 1e-6)
                << "length " << length << ", radius " << radius << ", density " << density;
        }
    }

    // 2D rays against random capsules (many of them fatter than long) by the first zero of the
    // signed distance along the ray: the hit is the nearest surface, whichever end cap that is.
    TEST(CapsuleShape, RaysHitTheNearestSurfaceOfRandomCapsules)
    {
        std::mt19937 random(97);
        const auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
        int checked = 0, hits = 0;
        std::vector<std::string> faults;
        for (int i = 0; i < 20000; ++i)
        {
            const double angle = uniform(-3.2, 3.2), length = uniform(0.05, 2.0), radius = uniform(0.05, 2.0);
            const b2Vec2 v1((float)uniform(-1, 1), (float)uniform(-1, 1));
            const b2Vec2 v2 = v1 + b2Vec2((float)(length * cos(angle)), (float)(length * sin(angle)));
            const b2PolygonShape capsule = Capsule(v1, v2, (float)radius);
            const double towards = uniform(-3.2, 3.2), reach = 6.0;
            const b2Vec2 from((float)(reach * cos(towards)), (float)(reach * sin(towards)));
            const b2Vec2 aim((float)uniform(-2.5, 2.5), (float)uniform(-2.5, 2.5));
            const b2Vec2 to = from + 2.0f * (aim - from);
            const auto gap = [&](double t) {
                const double px = from.x + t * (to.x - from.x), py = from.y + t * (to.y - from.y);
                const double ex = (double)v2.x - v1.x, ey = (double)v2.y - v1.y;
                double s = ((px - v1.x) * ex + (py - v1.y) * ey) / (ex * ex + ey * ey);
                s = std::max(0.0, std::min(1.0, s));
                return hypot(px - (v1.x + s * ex), py - (v1.y + s * ey)) - (double)capsule.m_radius;
            };
            if (gap(0.0) <= 0.0)
                continue;
            // The gap along a line is convex: its least by golden sections, then the first zero.
            double a = 0.0, b = 1.0;
            for (int k = 0; k < 100; ++k)
            {
                const double c = b - 0.618034 * (b - a), d = a + 0.618034 * (b - a);
                if (gap(c) < gap(d))
                    b = d;
                else
                    a = c;
            }
            const double least = gap(0.5 * (a + b));
            if (fabs(least) < 1e-4)
                continue;
            ++checked;
            b2RayCastOutput output;
            const bool hit = ShapeRayCast(capsule, kIdentity, 0, Ray(from, to), output);
            hits += least < 0.0;
            if (hit != (least < 0.0))
            {
                faults.push_back(std::to_string(i) + (hit ? ": a hit that misses" : ": a miss that hits"));
                continue;
            }
            if (!hit)
                continue;
            double low = 0.0, high = 0.5 * (a + b);
            for (int k = 0; k < 100; ++k)
                (gap(0.5 * (low + high)) > 0.0 ? low : high) = 0.5 * (low + high);
            if (fabs(output.fraction - low) > 1e-4)
                faults.push_back(std::to_string(i) + ": fraction " + std::to_string(output.fraction) + " for " + std::to_string(low) +
                                 " (length " + std::to_string(length) + ", radius " + std::to_string(radius) + ")");
        }
        EXPECT_GT(hits, checked / 4);
        EXPECT_TRUE(faults.empty()) << faults.size() << " of " << checked << " rays wrong, first " << faults[0];
    }

    TEST(CapsuleShape, MassBoundsAndGrownRay)
    {
        const b2PolygonShape capsule = Capsule(b2Vec2(-1.0f, 0.0f), b2Vec2(1.0f, 0.0f), 0.5f);
        const ShapeMass2D mass = ShapeComputeMass(capsule, 1.0f);
        EXPECT_NEAR(2.7854f, mass.area, 1e-4f);
        EXPECT_NEAR(2.7854f, mass.mass, 1e-4f);
        EXPECT_NEAR(2.0502f, mass.inertia, 1e-4f);
        EXPECT_FLOAT_EQ(0.0f, mass.center.x);
        EXPECT_FLOAT_EQ(0.0f, mass.center.y);
        EXPECT_NEAR(3.0f * 2.7854f, ShapeComputeMass(capsule, 3.0f).mass, 1e-3f);

        // Rotated by 90 degrees about a body at (3, 0); the radius counts either way.
        const b2Transform xf(b2Vec2(3.0f, 0.0f), b2Rot(0.5f * b2_pi));
        for (bool includeRadius : {true, false})
        {
            b2AABB box;
            ShapeComputeAABB(capsule, xf, 0, includeRadius, box);
            EXPECT_NEAR(2.5f, box.lowerBound.x, 1e-5f);
            EXPECT_NEAR(-1.5f, box.lowerBound.y, 1e-5f);
            EXPECT_NEAR(3.5f, box.upperBound.x, 1e-5f);
            EXPECT_NEAR(1.5f, box.upperBound.y, 1e-5f);
        }
        EXPECT_FLOAT_EQ(0.5f, ShapeGetBoundsRadius(capsule));

        // Grown by 0.25, the side is met 0.25 earlier.
        b2RayCastOutput output;
        ASSERT_TRUE(ShapeRayCastGrown(capsule, kIdentity, 0, 0.25f, Ray(b2Vec2(0.0f, 4.0f), b2Vec2(0.0f, 0.0f)), output));
        EXPECT_NEAR(0.8125f, output.fraction, 1e-5f);
    }

    TEST(RoundedShapes, RadiusAboveTheContactOffsetRounds)
    {
        const float offset = GetPhysics2DTuning().contactOffset;
        ASSERT_FLOAT_EQ(0.01f, offset);
        // A unit box of radius 0.51 casts as 0.5 capsules along its edges.
        const b2PolygonShape rounded = Box(1.0f, 0.51f);
        b2RayCastOutput output;
        ASSERT_TRUE(ShapeRayCast(rounded, kIdentity, 0, Ray(b2Vec2(-3.0f, 0.0f), b2Vec2(3.0f, 0.0f)), output));
        EXPECT_NEAR(1.5f / 6.0f, output.fraction, 1e-5f);
        EXPECT_NEAR(-1.0f, output.normal.x, 1e-5f);
        // Past a corner the hit lies on the rounded corner: 0.5 from (1, 1) along the diagonal.
        const b2Vec2 from(3.0f, 3.0f);
        ASSERT_TRUE(ShapeRayCast(rounded, kIdentity, 0, Ray(from, b2Vec2(0.0f, 0.0f)), output));
        const b2Vec2 point = from + output.fraction * (b2Vec2(0.0f, 0.0f) - from);
        EXPECT_NEAR(0.5f, (point - b2Vec2(1.0f, 1.0f)).Length(), 1e-4f);
        EXPECT_NEAR(0.5f, ShapeGetBoundsRadius(rounded), 1e-6f);
        b2AABB box;
        ShapeComputeAABB(rounded, kIdentity, 0, true, box);
        EXPECT_NEAR(-1.5f, box.lowerBound.x, 1e-5f);
        ShapeComputeAABB(rounded, kIdentity, 0, false, box);
        EXPECT_NEAR(-1.0f, box.lowerBound.x, 1e-5f);

        // At the contact offset the polygon is the library's: its core is hit.
        const b2PolygonShape plain = Box(1.0f, offset);
        ASSERT_TRUE(ShapeRayCast(plain, kIdentity, 0, Ray(b2Vec2(-3.0f, 0.0f), b2Vec2(3.0f, 0.0f)), output));
        EXPECT_NEAR(2.0f / 6.0f, output.fraction, 1e-5f);
        EXPECT_FLOAT_EQ(offset, ShapeGetBoundsRadius(plain));

        // An edge: its full radius for the point test, radius less offset for rays.
        b2EdgeShape edge;
        edge.SetTwoSided(b2Vec2(-1.0f, 0.0f), b2Vec2(1.0f, 0.0f));
        edge.m_radius = 0.51f;
        EXPECT_TRUE(ShapeTestPoint(edge, kIdentity, b2Vec2(0.0f, 0.505f)));
        ASSERT_TRUE(ShapeRayCast(edge, kIdentity, 0, Ray(b2Vec2(0.0f, 2.0f), b2Vec2(0.0f, -2.0f)), output));
        EXPECT_NEAR(1.5f / 4.0f, output.fraction, 1e-5f);
        // A plain edge answers from both sides.
        edge.m_radius = offset;
        for (float side : {1.0f, -1.0f})
        {
            ASSERT_TRUE(ShapeRayCast(edge, kIdentity, 0, Ray(b2Vec2(0.0f, 2.0f * side), b2Vec2(0.0f, -2.0f * side)), output));
            EXPECT_NEAR(0.5f, output.fraction, 1e-5f);
        }
        ShapeComputeAABB(edge, kIdentity, 0, false, box);
        EXPECT_FLOAT_EQ(0.0f, box.upperBound.y);
        ShapeComputeAABB(edge, kIdentity, 0, true, box);
        EXPECT_FLOAT_EQ(offset, box.upperBound.y);
    }

    TEST(RoundedShapes, ChainChildrenAndPointTest)
    {
        const b2Vec2 points[] = {{0.0f, 0.0f}, {2.0f, 0.0f}, {2.0f, 2.0f}};
        b2ChainShape chain;
        chain.CreateChain(points, 3, b2Vec2(-1.0f, 0.0f), b2Vec2(2.0f, 3.0f));
        chain.m_radius = 0.26f;
        // Point test: any segment's capsule of radius 0.25.
        EXPECT_TRUE(ShapeTestPoint(chain, kIdentity, b2Vec2(1.0f, 0.2f)));
        EXPECT_TRUE(ShapeTestPoint(chain, kIdentity, b2Vec2(2.2f, 1.0f)));
        EXPECT_FALSE(ShapeTestPoint(chain, kIdentity, b2Vec2(1.0f, 1.0f)));
        // Child 1 is the upright segment; rays reach it from either side.
        b2RayCastOutput output;
        EXPECT_FALSE(ShapeRayCast(chain, kIdentity, 1, Ray(b2Vec2(1.0f, 3.0f), b2Vec2(1.0f, -3.0f)), output));
        ASSERT_TRUE(ShapeRayCast(chain, kIdentity, 1, Ray(b2Vec2(0.0f, 1.0f), b2Vec2(4.0f, 1.0f)), output));
        EXPECT_NEAR(1.75f / 4.0f, output.fraction, 1e-5f);
        b2AABB box;
        ShapeComputeAABB(chain, kIdentity, 1, true, box);
        EXPECT_NEAR(1.75f, box.lowerBound.x, 1e-5f);
        EXPECT_NEAR(2.25f, box.upperBound.y, 1e-5f);
        EXPECT_EQ(0.0f, ShapeComputeMass(chain, 5.0f).mass);
    }

    TEST(ConvexPolygonCheck, AcceptsWhatTheLibraryTakes)
    {
        const float nan = NAN;
        const float weld = kPhysicsPolygonWeldSquared;
        struct Case
        {
            const char* what;
            std::vector<b2Vec2> points;
            bool valid;
        };
        std::vector<b2Vec2> nine;
        for (int i = 0; i < 9; ++i)
            nine.push_back(b2Vec2(cosf(i * 0.6981317f), sinf(i * 0.6981317f)));
        const Case cases[] = {
            {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
            {"square in any order", {{1, 1}, {0, 0}, {0, 1}, {1, 0}}, true},
            {"triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
            {"nine points", nine, false},
            {"two points", {{0, 0}, {1, 0}}, false},
            {"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false},
            {"welded to two", {{0, 0}, {0.001f, 0}, {1, 0}}, false},
            {"duplicates", {{0, 0}, {0, 0}, {1, 1}, {1, 1}}, false},
            {"not a number", {{0, 0}, {1, 0}, {nan, 1}}, false},
            {"overflowing area", {{-3e38f, -3e38f}, {3e38f, -3e38f}, {3e38f, 3e38f}}, false},
            {"sliver", {{0, 0}, {1, 0}, {0.5f, 1e-7f}}, false},
            // Its hull of three wraps to two once the point inside is gone (the library
            // wraps the hull it is given again, and stopped on an assertion).
            {"sliver that wraps apart",
             {{0x1.2979dcp+15f, -0x1.e78246p+10f}, {0x1.868686p+7f, -0x1.4p+3f}, {0x1.894e34p+14f, -0x1.424728p+10f},
              {0x1.0d00d8p-127f, 0x1.4p-144f}},
             false},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.valid, IsValidConvexPolygon(c.points.data(), (int)c.points.size(), weld)) << c.what;
            b2Vec2 taken[8];
            int takenCount = 0;
            if (!ComputeValidConvexHull(c.points.data(), (int)c.points.size(), weld, taken, takenCount))
                continue;
            // The library keeps every point of an accepted hull.
            b2PolygonShape polygon;
            polygon.Set(taken, takenCount);
            EXPECT_EQ(takenCount, polygon.m_count) << c.what;
        }
        // The hull comes in the library's order: from the largest x, counter-clockwise.
        const b2Vec2 square[] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}};
        b2Vec2 hull[8];
        int count = 0;
        ASSERT_TRUE(ComputeValidConvexHull(square, 4, weld, hull, count));
        ASSERT_EQ(4, count);
        EXPECT_EQ(1.0f, hull[0].x);
        EXPECT_EQ(0.0f, hull[0].y);
        EXPECT_EQ(1.0f, hull[1].y);
    }
}
