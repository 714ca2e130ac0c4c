// The shape layer's queries on library shapes: classification, point tests, ray casts,
// bounds and mass, with the capsule and the rounded radius of edges, chains and polygons.

#include <math.h>

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>

#include "Runtime/Physics2D/Library/Physics2DTuning.h"
#include "Runtime/Physics2D/Library/PhysicsShape2D.h"

namespace
{
    // Lengths up to this count as zero when a normal is scaled to unit length. The capsule cast
    // also compares it with a squared ray length, and the hull check with an area.
    constexpr float kShapeQueryEpsilon = 1.1920929e-7f;
    constexpr float kShapeQueryEpsilonSquared = 1.4210855e-14f;
    // About 1.2e-5. It serves as an absolute bound on the cross product that tells a crossing from
    // a parallel ray, and as a fraction of the segment's length at its two ends.
    constexpr float kShapeQuerySegmentTolerance = 100.0f * 1.1920929e-7f;
    constexpr float kShapeQueryPi = 3.1415927f;

    // The radius that rounds an edge, chain or polygon: 0 up to the contact offset.
    float RoundingRadiusOf(float radius)
    {
        // With an offset of 0.01, a radius of 0.01 gives 0 and a radius of 0.05 gives 0.04. A
        // result of 0 lets the callers take the library's flat casts instead of the capsule cast.
        const float offset = GetPhysics2DTuning().contactOffset;
        return radius <= offset ? 0.0f : radius - offset;
    }

    // The ray against segment u1 -> u2 from its right-hand side only, with a small tolerance
    // at both ends.
    bool RayCastSegmentFromRight(const b2Vec2& u1, const b2Vec2& u2, const b2RayCastInput& input, b2RayCastOutput& output)
    {
        // Cross products stand in for solving the crossing, so the division waits until the hit is
        // certain. Example: segment (0,0) to (0,1), ray (2,0.5) to (-2,0.5). Then denom = -4, a =
        // 2 and b = 2, so the hit lies at fraction 2/4 of the ray and 2/4 of the segment, with
        // normal (1,0).
        const b2Vec2 r = input.p2 - input.p1;
        const b2Vec2 s = u2 - u1;
        const float denom = b2Cross(r, s);
        // A ray that runs parallel, or crosses from left to right, has a denom of about zero or
        // above and is refused here. From here on -denom is positive. Written negated, the test
        // also refuses NaN, as do the two range tests below.
        if (!(denom < -kShapeQuerySegmentTolerance))
            return false;
        const b2Vec2 toStart = input.p1 - u1;
        const float a = b2Cross(toStart, s);
        // The fraction a / -denom must lie in 0 to maxFraction; both sides are multiplied by
        // -denom to avoid dividing.
        if (!(a >= 0.0f && a <= input.maxFraction * -denom))
            return false;
        const float b = b2Cross(toStart, r);
        if (!(b >= denom * kShapeQuerySegmentTolerance && b <= -denom * (1.0f + kShapeQuerySegmentTolerance)))
            return false;
        // The segment's direction turned clockwise, which points to the side the ray came from.
        b2Vec2 normal(s.y, -s.x);
        const float length = normal.Length();
        if (length >= kShapeQueryEpsilon)
            normal *= 1.0f / length;
        output.normal = normal;
        output.fraction = a / -denom;
        return true;
    }

    // Treats the cap as a full circle and solves |s + t d| = radius for the smaller t, the point
    // of entry. A start inside the circle gives a negative root and so no hit. The ray must have
    // some length, since the fraction is divided by dd; the caller checks that.
    bool RayCastCapsuleCap(const b2Vec2& center, float radius, const b2RayCastInput& input, b2RayCastOutput& output)
    {
        const b2Vec2 d = input.p2 - input.p1;
        const float dd = b2Dot(d, d);
        const b2Vec2 s = input.p1 - center;
        const float b = b2Dot(s, d);
        // A quarter of the usual discriminant, negative when the ray's line misses the circle.
        // Example: centre (0,0), radius 1, ray (-3,0) to (1,0): dd = 16, b = -12, sigma = 144 -
        // 128 = 16, a = 8 and fraction 0.5, which is the point (-1,0).
        const float sigma = b * b - dd * (b2Dot(s, s) - radius * radius);
        if (!(sigma >= 0.0f))
            return false;
        const float a = -(b + sqrtf(sigma));
        if (!(a >= 0.0f && a <= input.maxFraction * dd))
            return false;
        const float fraction = a / dd;
        // The vector from the centre to the hit. With a radius near zero it has no usable
        // direction and is left unscaled.
        b2Vec2 normal = s + fraction * d;
        const float length = normal.Length();
        if (length >= kShapeQueryEpsilon)
            normal *= 1.0f / length;
        output.fraction = fraction;
        output.normal = normal;
        return true;
    }

    // The capsule ray cast on world points.
    bool RayCastWorldCapsule(const b2Vec2& w1, const b2Vec2& w2, float radius, const b2RayCastInput& input,
                             b2RayCastOutput& output)
    {
        // The points are already in world space, hence the identity transform. The steps below
        // rely on the start lying outside the capsule.
        if (CapsuleTestPoint(w1, w2, radius, b2Transform(b2Vec2(0.0f, 0.0f), b2Rot(0.0f)), input.p1))
            return false;
        const b2Vec2 e = w2 - w1;
        const float ee = b2Dot(e, e);
        // c is |e| times the distance of the ray's start from the line through the ends, positive
        // when the start is on the right of w1 -> w2.
        const float c = b2Cross(e, w1 - input.p1);
        // Only a start further than the radius from that line can meet a straight side first. A
        // nearer one lies beyond an end, where a cap comes first. Coincident ends give 0 > 0, so
        // the division by sqrtf(ee) is skipped for a circle cast as a capsule.
        if (c * c > ee * radius * radius)
        {
            const float k = radius / sqrtf(ee);
            if (c >= 0.0f)
            {
                // (e.y, -e.x) * k is the right-hand normal at the length of the radius. For e =
                // (0,4) and radius 0.5, k is 0.125 and the side is shifted by (0.5, 0).
                const b2Vec2 u1(w1.x + e.y * k, w1.y - e.x * k);
                const b2Vec2 u2(w2.x + e.y * k, w2.y - e.x * k);
                if (RayCastSegmentFromRight(u1, u2, input, output))
                    return true;
            }
            else
            {
                // The left side, with its ends swapped: seen along the reversed segment, a start
                // on the left is on the right, which is the one side RayCastSegmentFromRight
                // accepts.
                const b2Vec2 u1(w2.x - e.y * k, w2.y + e.x * k);
                const b2Vec2 u2(w1.x - e.y * k, w1.y + e.x * k);
                if (RayCastSegmentFromRight(u1, u2, input, output))
                    return true;
            }
        }
        const b2Vec2 d = input.p2 - input.p1;
        // The cap cast divides by this squared length, so a ray shorter than about 0.00035 ends
        // here without a hit.
        if (b2Dot(d, d) < kShapeQueryEpsilon)
            return false;
        // The cap whose end lies nearer the origin need not be hit first (a radius above the
        // length): both are tried and the nearer hit kept.
        b2RayCastOutput first, second;
        const bool hitsFirst = RayCastCapsuleCap(w1, radius, input, first);
        const bool hitsSecond = RayCastCapsuleCap(w2, radius, input, second);
        // Both circles lie within the capsule, so with the sides ruled out the earlier entry is
        // where the ray enters the capsule. On a miss, output is left untouched.
        if (hitsFirst && (!hitsSecond || first.fraction <= second.fraction))
            output = first;
        else if (hitsSecond)
            output = second;
        return hitsFirst || hitsSecond;
    }

    // A segment of an edge or chain, two-sided: the library's segment cast, or the capsule
    // cast when rounded.
    bool RayCastSegmentShape(const b2Vec2& v1, const b2Vec2& v2, float roundRadius, const b2Transform& xf,
                             const b2RayCastInput& input, b2RayCastOutput& output)
    {
        if (roundRadius > 0.0f)
            return CapsuleRayCast(v1, v2, roundRadius, xf, input, output);
        // A temporary edge made two-sided, because a chain's own segments are one-sided in the
        // library and would let a ray through from behind.
        b2EdgeShape edge;
        edge.SetTwoSided(v1, v2);
        return edge.RayCast(&output, input, xf, 0);
    }

    // Casts against one capsule per polygon edge; together they form the rounded border around the
    // core. The caller must first rule out a start inside the core, from where the ray would meet
    // an edge capsule from within.
    bool RayCastRoundedPolygon(const b2PolygonShape& polygon, float roundRadius, const b2Transform& xf,
                               const b2RayCastInput& input, b2RayCastOutput& output)
    {
        bool hit = false;
        b2RayCastInput nearest = input;
        for (int32 i = 0; i < polygon.m_count; ++i)
        {
            const b2Vec2& v1 = polygon.m_vertices[i];
            const b2Vec2& v2 = polygon.m_vertices[i + 1 < polygon.m_count ? i + 1 : 0];
            b2RayCastOutput candidate;
            if (CapsuleRayCast(v1, v2, roundRadius, xf, nearest, candidate))
            {
                hit = true;
                output = candidate;
                // Shortening the ray keeps the nearest hit: after a hit at 0.4, an edge met at 0.7
                // is beyond the limit and cannot overwrite output.
                nearest.maxFraction = candidate.fraction;
            }
        }
        return hit;
    }

    // Inside the polygon's core (its vertices, without radius).
    bool IsInsidePolygonCore(const b2PolygonShape& polygon, const b2Transform& xf, const b2Vec2& point)
    {
        // The point is taken to body space once, instead of every vertex and normal to world
        // space. A point exactly on a face counts as inside.
        const b2Vec2 local = b2MulT(xf.q, point - xf.p);
        for (int32 i = 0; i < polygon.m_count; ++i)
            if (b2Dot(polygon.m_normals[i], local - polygon.m_vertices[i]) > 0.0f)
                return false;
        return true;
    }

    // The two ends alone bound a segment under any rotation, so the box is exact. Passing the same
    // point twice gives the box of a circle.
    void SegmentBounds(const b2Vec2& v1, const b2Vec2& v2, float radius, const b2Transform& xf, b2AABB& aabb)
    {
        const b2Vec2 w1 = b2Mul(xf, v1);
        const b2Vec2 w2 = b2Mul(xf, v2);
        const b2Vec2 r(radius, radius);
        aabb.lowerBound = b2Min(w1, w2) - r;
        aabb.upperBound = b2Max(w1, w2) + r;
    }

    // Child i of a chain as its two vertices.
    void ChainSegment(const b2ChainShape& chain, int32_t childIndex, b2Vec2& v1, b2Vec2& v2)
    {
        const int32 last = chain.m_count - 1;
        // Clamps the index to an existing segment: with 4 vertices, -1 becomes 0 and 7 becomes 2.
        // The chain must have at least 2 vertices, or the clamp itself yields -1; both callers
        // check that first. A closed chain repeats its first vertex at the end, so it needs no
        // wrap here.
        const int32 i = childIndex < 0 ? 0 : (childIndex > last - 1 ? last - 1 : childIndex);
        v1 = chain.m_vertices[i];
        v2 = chain.m_vertices[i + 1];
    }
}

// [SECTION] Classification
PhysicsShapeKind2D GetShapeKind(const b2Shape& shape)
{
    switch (shape.GetType())
    {
    case b2Shape::e_circle: return kPhysicsShapeCircle;
    case b2Shape::e_edge: return kPhysicsShapeEdge;
    case b2Shape::e_chain: return kPhysicsShapeChain;
    case b2Shape::e_polygon:
    default:
        // The vertex count is the only mark of a capsule. Code that casts a shape to its library
        // type must ask this function first, since the library's own type says polygon for both.
        return static_cast<const b2PolygonShape&>(shape).m_count == 2 ? kPhysicsShapeCapsule : kPhysicsShapePolygon;
    }
}

// Unlike RoundingRadiusOf, a radius up to the contact offset is kept and not turned into 0. With
// an offset of 0.01, a radius of 0.005 stays 0.005, while 0.05 becomes 0.04.
float ShapeGetBoundsRadius(const b2Shape& shape)
{
    const PhysicsShapeKind2D kind = GetShapeKind(shape);
    if (kind == kPhysicsShapeCircle || kind == kPhysicsShapeCapsule)
        return shape.m_radius;
    const float offset = GetPhysics2DTuning().contactOffset;
    return shape.m_radius <= offset ? shape.m_radius : shape.m_radius - offset;
}

// [SECTION] The capsule
bool CapsuleTestPoint(const b2Vec2& v1, const b2Vec2& v2, float radius, const b2Transform& xf, const b2Vec2& point)
{
    const b2Vec2 q = b2MulT(xf.q, point - xf.p);
    const b2Vec2 e = v2 - v1;
    const float ee = b2Dot(e, e);
    b2Vec2 closest = v1;
    // Ends closer than about 1.2e-7 are taken as the single point v1, which avoids dividing by
    // zero.
    if (!(ee < kShapeQueryEpsilonSquared))
    {
        // The projection onto the segment, clamped to its ends. For v1 = (0,0), v2 = (4,0), radius
        // 1 and q = (5,0.5), t is 20/16 = 1.25 and becomes 1. The closest point is then (4,0), the
        // squared distance 1.25, and the point is outside.
        float t = b2Dot(q - v1, e) / ee;
        t = t > 1.0f ? 1.0f : t;
        t = t < 0.0f ? 0.0f : t;
        closest = v1 + t * e;
    }
    return b2DistanceSquared(q, closest) <= radius * radius;
}

// Moves the ends to world space, where the ray already is, so the normal needs no turning back.
// The transform has no scale, so the radius carries over.
bool CapsuleRayCast(const b2Vec2& v1, const b2Vec2& v2, float radius, const b2Transform& xf,
                    const b2RayCastInput& input, b2RayCastOutput& output)
{
    return RayCastWorldCapsule(b2Mul(xf, v1), b2Mul(xf, v2), radius, input, output);
}

// Splits the capsule into a rectangle and two half discs that together weigh as much as one disc.
// With coincident ends the rectangle vanishes and the result is that of a circle.
ShapeMass2D CapsuleComputeMass(const b2Vec2& v1, const b2Vec2& v2, float radius, float density)
{
    const float length = (v2 - v1).Length();
    const float rectangleMass = density * (2.0f * length * radius);
    const float capMass = density * (kShapeQueryPi * radius * radius);
    ShapeMass2D mass;
    mass.mass = rectangleMass + capMass;
    mass.center = 0.5f * (v1 + v2);
    // Computed without the density, so a shape of density 0 still reports its area.
    mass.area = 2.0f * length * radius + kShapeQueryPi * radius * radius;
    const float ll = length * length;
    const float rr = radius * radius;
    // The rectangle L x 2r about its centre; the two half discs about their flat sides
    // (m r^2 / 2) moved out to the ends, whose centroids sit 4r / (3 pi) beyond them.
    const float capCentroid = 4.0f * radius / (3.0f * kShapeQueryPi);
    // The half discs contribute r^2/2 + L^2/4 + L * capCentroid per unit of mass, and the last
    // term moves the total from the capsule's centre to the shape origin. For ends (-1,0) and
    // (1,0), radius 1 and density 1, the rectangle gives 2.67 and the caps 7.38, about 10.05 in
    // all.
    mass.inertia = rectangleMass * (ll + 4.0f * rr) / 12.0f + capMass * (ll * 0.25f + rr * 0.5f + length * capCentroid) +
                   mass.mass * b2Dot(mass.center, mass.center);
    return mass;
}

// [SECTION] Queries on library shapes
bool ShapeTestPoint(const b2Shape& shape, const b2Transform& xf, const b2Vec2& point)
{
    switch (GetShapeKind(shape))
    {
    case kPhysicsShapeCapsule:
    {
        const b2PolygonShape& capsule = static_cast<const b2PolygonShape&>(shape);
        return CapsuleTestPoint(capsule.m_vertices[0], capsule.m_vertices[1], capsule.m_radius, xf, point);
    }
    case kPhysicsShapeEdge:
    {
        const b2EdgeShape& edge = static_cast<const b2EdgeShape&>(shape);
        return CapsuleTestPoint(edge.m_vertex1, edge.m_vertex2, edge.m_radius, xf, point);
    }
    case kPhysicsShapeChain:
    {
        const b2ChainShape& chain = static_cast<const b2ChainShape&>(shape);
        // A chain no thicker than the contact offset is tested as bare lines, which contain only
        // points at a computed distance of zero.
        float radius = chain.m_radius - GetPhysics2DTuning().contactOffset;
        radius = radius > 0.0f ? radius : 0.0f;
        for (int32 i = 0; i + 1 < chain.m_count; ++i)
            if (CapsuleTestPoint(chain.m_vertices[i], chain.m_vertices[i + 1], radius, xf, point))
                return true;
        return false;
    }
    case kPhysicsShapeCircle:
    case kPhysicsShapePolygon:
    default:
        // The library tests a polygon against its faces alone, so the radius adds nothing to the
        // polygon's inside.
        return shape.TestPoint(xf, point);
    }
}

bool ShapeRayCast(const b2Shape& shape, const b2Transform& xf, int32_t childIndex, const b2RayCastInput& input,
                  b2RayCastOutput& output)
{
    return ShapeRayCastGrown(shape, xf, childIndex, 0.0f, input, output);
}

bool ShapeRayCastGrown(const b2Shape& shape, const b2Transform& xf, int32_t childIndex, float extraRadius,
                       const b2RayCastInput& input, b2RayCastOutput& output)
{
    // A negative or NaN growth counts as none.
    const float extra = extraRadius > 0.0f ? extraRadius : 0.0f;
    switch (GetShapeKind(shape))
    {
    case kPhysicsShapeCircle:
    {
        const b2CircleShape& circle = static_cast<const b2CircleShape&>(shape);
        if (extra == 0.0f)
            return circle.RayCast(&output, input, xf, 0);
        // A capsule with both ends at the centre is the grown circle: radius 0.5 with an extra
        // 0.25 is cast as 0.75.
        return CapsuleRayCast(circle.m_p, circle.m_p, circle.m_radius + extra, xf, input, output);
    }
    case kPhysicsShapeCapsule:
    {
        const b2PolygonShape& capsule = static_cast<const b2PolygonShape&>(shape);
        return CapsuleRayCast(capsule.m_vertices[0], capsule.m_vertices[1], capsule.m_radius + extra, xf, input, output);
    }
    case kPhysicsShapeEdge:
    {
        const b2EdgeShape& edge = static_cast<const b2EdgeShape&>(shape);
        // The contact offset comes off before the growth is added: radius 0.05, offset 0.01 and
        // extra 0.2 make 0.24. When the sum is 0, the flat two-sided segment is cast.
        return RayCastSegmentShape(edge.m_vertex1, edge.m_vertex2, RoundingRadiusOf(edge.m_radius) + extra, xf, input, output);
    }
    case kPhysicsShapeChain:
    {
        const b2ChainShape& chain = static_cast<const b2ChainShape&>(shape);
        if (chain.m_count < 2)
            return false;
        b2Vec2 v1, v2;
        ChainSegment(chain, childIndex, v1, v2);
        return RayCastSegmentShape(v1, v2, RoundingRadiusOf(chain.m_radius) + extra, xf, input, output);
    }
    case kPhysicsShapePolygon:
    default:
    {
        const b2PolygonShape& polygon = static_cast<const b2PolygonShape&>(shape);
        // An empty polygon must stop here, because the core test finds no face to reject a point
        // and would call every start inside.
        if (polygon.m_count < 3)
            return false;
        const float round = RoundingRadiusOf(polygon.m_radius) + extra;
        // With no rounding and no growth, the library's cast against the bare faces is enough.
        if (round <= 0.0f)
            return polygon.RayCast(&output, input, xf, 0);
        if (IsInsidePolygonCore(polygon, xf, input.p1))
            return false;
        return RayCastRoundedPolygon(polygon, round, xf, input, output);
    }
    }
}

void ShapeComputeAABB(const b2Shape& shape, const b2Transform& xf, int32_t childIndex, bool includeRadius, b2AABB& aabb)
{
    switch (GetShapeKind(shape))
    {
    case kPhysicsShapeCircle:
    {
        const b2CircleShape& circle = static_cast<const b2CircleShape&>(shape);
        SegmentBounds(circle.m_p, circle.m_p, circle.m_radius, xf, aabb);
        return;
    }
    case kPhysicsShapeCapsule:
    {
        const b2PolygonShape& capsule = static_cast<const b2PolygonShape&>(shape);
        SegmentBounds(capsule.m_vertices[0], capsule.m_vertices[1], capsule.m_radius, xf, aabb);
        return;
    }
    case kPhysicsShapeEdge:
    {
        const b2EdgeShape& edge = static_cast<const b2EdgeShape&>(shape);
        SegmentBounds(edge.m_vertex1, edge.m_vertex2, includeRadius ? ShapeGetBoundsRadius(shape) : 0.0f, xf, aabb);
        return;
    }
    case kPhysicsShapeChain:
    {
        const b2ChainShape& chain = static_cast<const b2ChainShape&>(shape);
        if (chain.m_count < 2)
        {
            // A chain without a segment gets an empty box at the body's origin, so the caller
            // still receives defined bounds.
            aabb.lowerBound = aabb.upperBound = xf.p;
            return;
        }
        b2Vec2 v1, v2;
        ChainSegment(chain, childIndex, v1, v2);
        SegmentBounds(v1, v2, includeRadius ? ShapeGetBoundsRadius(shape) : 0.0f, xf, aabb);
        return;
    }
    case kPhysicsShapePolygon:
    default:
    {
        const b2PolygonShape& polygon = static_cast<const b2PolygonShape&>(shape);
        b2Vec2 lower = b2Mul(xf, polygon.m_vertices[0]);
        b2Vec2 upper = lower;
        for (int32 i = 1; i < polygon.m_count; ++i)
        {
            const b2Vec2 v = b2Mul(xf, polygon.m_vertices[i]);
            lower = b2Min(lower, v);
            upper = b2Max(upper, v);
        }
        // Without includeRadius the box fits the core exactly. With it, each side moves out by the
        // same r whatever the rotation, as the rounding reaches equally far in every direction.
        const float r = includeRadius ? ShapeGetBoundsRadius(shape) : 0.0f;
        aabb.lowerBound = lower - b2Vec2(r, r);
        aabb.upperBound = upper + b2Vec2(r, r);
        return;
    }
    }
}

ShapeMass2D ShapeComputeMass(const b2Shape& shape, float density)
{
    // Starts as all zeros, which is also the answer for edges and chains: they have no area and
    // add nothing to a body's mass.
    ShapeMass2D mass;
    switch (GetShapeKind(shape))
    {
    case kPhysicsShapeCircle:
    {
        const b2CircleShape& circle = static_cast<const b2CircleShape&>(shape);
        const float rr = circle.m_radius * circle.m_radius;
        mass.area = kShapeQueryPi * rr;
        mass.mass = density * mass.area;
        mass.center = circle.m_p;
        // A disc's r^2/2 plus the squared distance of its centre from the shape origin. Radius 2
        // at (3,0) with density 1 has mass 12.57 and inertia 12.57 * (2 + 9), about 138.2.
        mass.inertia = mass.mass * (0.5f * rr + b2Dot(circle.m_p, circle.m_p));
        return mass;
    }
    case kPhysicsShapeCapsule:
    {
        const b2PolygonShape& capsule = static_cast<const b2PolygonShape&>(shape);
        return CapsuleComputeMass(capsule.m_vertices[0], capsule.m_vertices[1], capsule.m_radius, density);
    }
    case kPhysicsShapePolygon:
    {
        // The library's polygon mass (of the core, as the library counts it) at unit
        // density gives the area; its shapes here are built only from checked hulls.
        const b2PolygonShape& polygon = static_cast<const b2PolygonShape&>(shape);
        b2MassData unit;
        polygon.ComputeMass(&unit, 1.0f);
        mass.area = unit.mass;
        mass.mass = density * unit.mass;
        mass.center = unit.center;
        // The library gives this inertia about the shape origin too, so scaling by the density is
        // enough to match the other kinds.
        mass.inertia = density * unit.I;
        return mass;
    }
    case kPhysicsShapeEdge:
    case kPhysicsShapeChain:
    default:
        return mass;
    }
}

// [SECTION] Convex polygon check
namespace
{
    bool WrapValidHull(const b2Vec2* points, int count, float weldSquared, b2Vec2* hullPoints, int& hullCount);
}

// The library welds and wraps the hull it is given once more, and a gift wrap of a sliver is
// not stable when the points inside it are gone: the hull must wrap to itself.
bool ComputeValidConvexHull(const b2Vec2* points, int count, float weldSquared, b2Vec2* hullPoints, int& hullCount)
{
    if (!WrapValidHull(points, count, weldSquared, hullPoints, hullCount))
        return false;
    // The second wrap goes to a scratch array and only its point count is compared; the caller
    // keeps the first hull.
    b2Vec2 again[b2_maxPolygonVertices];
    int againCount = 0;
    if (WrapValidHull(hullPoints, hullCount, weldSquared, again, againCount) && againCount == hullCount)
        return true;
    // The first wrap has already filled hullPoints, so the count must return to 0 for the caller
    // to see no hull.
    hullCount = 0;
    return false;
}

namespace
{
bool WrapValidHull(const b2Vec2* points, int count, float weldSquared, b2Vec2* hullPoints, int& hullCount)
{
    hullCount = 0;
    if (points == nullptr || count < 3 || count > b2_maxPolygonVertices)
        return false;
    b2Vec2 kept[b2_maxPolygonVertices];
    int keptCount = 0;
    for (int i = 0; i < count; ++i)
    {
        bool unique = true;
        // Compares with kept points only, so the order of the input matters. At a weld distance of
        // 0.0025, points at 0, 0.002 and 0.004 on a line keep the first and the third: the second
        // is dropped and no longer counts.
        for (int j = 0; j < keptCount && unique; ++j)
            unique = !(b2DistanceSquared(points[i], kept[j]) < weldSquared);
        if (unique)
            kept[keptCount++] = points[i];
    }
    if (keptCount < 3)
        return false;

    // The rightmost point, the lowest of equals, is a corner of the hull, so the wrap can begin
    // and end there.
    int start = 0;
    for (int i = 1; i < keptCount; ++i)
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
            start = i;
    int hull[b2_maxPolygonVertices];
    int n = 0;
    int current = start;
    for (;;)
    {
        // Rounding can keep the wrap from returning to its start; this ends the loop before hull
        // overflows.
        if (n == b2_maxPolygonVertices)
            return false;
        hull[n++] = current;
        int next = 0;
        for (int j = 1; j < keptCount; ++j)
        {
            if (next == current)
            {
                next = j;
                continue;
            }
            const b2Vec2 r = kept[next] - kept[current];
            const b2Vec2 v = kept[j] - kept[current];
            const float c = b2Cross(r, v);
            // A negative c puts point j to the right of the line to the current candidate, so j
            // replaces it and the hull comes out counterclockwise. On the same line the further
            // point wins, which drops points in the middle of an edge: from (0,0), the point (2,0)
            // replaces (1,0).
            if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared()))
                next = j;
        }
        current = next;
        if (current == start)
            break;
    }
    // Points on one line wrap to their two extremes and back, leaving n at 2.
    if (n < 3)
        return false;
    b2Vec2 average(0.0f, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        const b2Vec2& a = kept[hull[i]];
        const b2Vec2& b = kept[hull[i + 1 < n ? i + 1 : 0]];
        // Such an edge has no usable direction for a normal. This matters when the caller passes a
        // weld distance smaller than this limit.
        if (b2DistanceSquared(a, b) <= kShapeQueryEpsilonSquared)
            return false;
        average += a;
    }
    average *= 1.0f / (float)n;
    float area = 0.0f;
    // The library sums its area about the hull's first point and asserts on it: the same
    // sum must pass too, whatever the rounding.
    float libraryArea = 0.0f;
    const b2Vec2& first = kept[hull[0]];
    for (int i = 0; i < n; ++i)
    {
        const b2Vec2& a = kept[hull[i]];
        const b2Vec2& b = kept[hull[i + 1 < n ? i + 1 : 0]];
        // Triangles fanned around the average, positive for counterclockwise corners. A unit
        // square sums four times 0.25 here, and 0 + 0.5 + 0.5 + 0 about its first corner below.
        area += 0.5f * b2Cross(a - average, b - average);
        libraryArea += 0.5f * b2Cross(a - first, b - first);
    }
    if (!(isfinite(area) && area > kShapeQueryEpsilon && isfinite(libraryArea) && libraryArea > kShapeQueryEpsilon))
        return false;
    // Written only after every check has passed, so a refused input leaves the caller's array as
    // it was. The array must have room for b2_maxPolygonVertices points.
    for (int i = 0; i < n; ++i)
        hullPoints[i] = kept[hull[i]];
    hullCount = n;
    return true;
}
}

bool IsValidConvexPolygon(const b2Vec2* points, int count, float weldSquared)
{
    // The hull is needed only to run the check and is discarded.
    b2Vec2 hull[b2_maxPolygonVertices];
    int hullCount = 0;
    return ComputeValidConvexHull(points, count, weldSquared, hull, hullCount);
}
