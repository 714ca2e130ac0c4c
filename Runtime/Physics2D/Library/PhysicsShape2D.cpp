// The shape layer's shapes on bodies: checked input, the library shapes and fixtures of
// each kind, the logical shape record behind the fixtures' user data, and world queries.

#include "Runtime/Physics2D/Library/PhysicsShape2D.h"

#include <math.h>

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_contact_manager.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Physics2D/Library/Physics2DTuning.h"

// Each creation function checks its input, builds a library shape on the stack and wraps it in a
// PhysicsShape2D record through New, AddFixture and Finish. The fixtures' user data points back to
// that record. A refused input or a stepping world gives null before a record is made. A chain
// becomes two fixtures, one for each direction, while mass and the queries at the end work on one
// of them, so nothing counts twice. The tuning record is read at creation, so a later change
// reaches only shapes made after it. Records end through DestroyShape2D, which needs the body
// still alive.
Physics2DTuning& GetPhysics2DTuning()
{
    static Physics2DTuning s_Tuning;
    return s_Tuning;
}

namespace
{
    bool IsUsableCoordinate(float value)
    {
        // NaN and infinity fail the first test; the limit itself is still accepted.
        return isfinite(value) && fabsf(value) <= kPhysicsShapeCoordinateLimit;
    }

    bool IsUsablePoint(const b2Vec2& point)
    {
        return IsUsableCoordinate(point.x) && IsUsableCoordinate(point.y);
    }

    bool IsUsableRadius(float radius)
    {
        // Zero is allowed and gives a shape without rounding.
        return IsUsableCoordinate(radius) && radius >= 0.0f;
    }

    bool AreUsablePoints(const b2Vec2* points, int count)
    {
        // A null array fails even for count 0, while a non-null one with count 0 passes, so
        // callers check the count themselves.
        if (points == nullptr)
            return false;
        for (int i = 0; i < count; ++i)
            if (!IsUsablePoint(points[i]))
                return false;
        return true;
    }

    // Bodies of a stepping world take no new fixtures (the library asserts).
    bool CanChangeFixtures(const b2Body& body)
    {
        return !body.GetWorld()->IsLocked();
    }

    // The skin every polygon and chain gets, plus the caller's rounding.
    float SkinnedRadius(float edgeRadius)
    {
        // With the default offset of 0.01 and a rounding of 0.05 the radius is 0.06. Circles and
        // capsules do not come through here and keep their exact radius.
        return GetPhysics2DTuning().contactOffset + edgeRadius;
    }
}

namespace
{
    // The library keeps a fixture's broad-phase proxies protected; pointers to the members
    // reach them.
    struct FixtureProxyAccess2D : b2Fixture
    {
        // Naming the member through the derived struct satisfies the access rule, yet the
        // pointer's type belongs to b2Fixture, so it applies to a fixture that is not of this
        // struct.
        static b2FixtureProxy* b2Fixture::*Proxies() { return &FixtureProxyAccess2D::m_proxies; }
        static int32 b2Fixture::*ProxyCount() { return &FixtureProxyAccess2D::m_proxyCount; }
    };

    void SetChainFixtureRadius(b2Fixture& fixture, float radius)
    {
        // CreateFixture cloned the caller's shape, so this is the fixture's own copy and changing
        // it affects no other fixture.
        b2Shape& copy = *fixture.GetShape();
        if (copy.m_radius == radius)
            return;
        copy.m_radius = radius;
        // The world hands out its contact manager as const only, but moving proxies needs it
        // writable.
        b2BroadPhase& broadPhase = const_cast<b2ContactManager&>(fixture.GetBody()->GetWorld()->GetContactManager()).m_broadPhase;
        b2FixtureProxy* proxies = fixture.*FixtureProxyAccess2D::Proxies();
        const int32 count = fixture.*FixtureProxyAccess2D::ProxyCount();
        const b2Transform& xf = fixture.GetBody()->GetTransform();
        // There is one proxy for each chain segment. A body that is not enabled has none, and then
        // only the radius changes.
        for (int32 i = 0; i < count; ++i)
        {
            copy.ComputeAABB(&proxies[i].aabb, xf, proxies[i].childIndex);
            // The box was computed with the old radius. Without this move the broad phase could
            // miss pairs that touch only within the larger radius. The displacement is zero
            // because the body itself has not moved.
            broadPhase.MoveProxy(proxies[i].proxyId, proxies[i].aabb, b2Vec2(0.0f, 0.0f));
        }
    }
}

// Creation and destruction reach the shape's fields through this one friend.
struct PhysicsShapeBuilder2D
{
    static PhysicsShape2D* New(PhysicsShapeKind2D kind, b2Body& body, const PhysicsShapeDef2D& def)
    {
        PhysicsShape2D* shape = MORVA_NEW(PhysicsShape2D, kMemPhysics2D)();
        shape->m_Kind = kind;
        shape->m_Body = &body;
        // A negative, infinite or NaN density becomes 0, so it cannot spread into the mass.
        shape->m_Density = isfinite(def.density) && def.density > 0.0f ? def.density : 0.0f;
        shape->m_Owner = def.owner;
        return shape;
    }

    static void AddFixture(PhysicsShape2D& shape, const b2Shape& libraryShape, const PhysicsShapeDef2D& def)
    {
        // Comes before the fixture exists, so that its first contact is already made by the
        // capsule-aware type.
        InstallCapsuleContacts2D();
        b2FixtureDef fixtureDef;
        fixtureDef.shape = &libraryShape;
        // Mass is kept in the record by Finish. With density 0 the library does not recompute the
        // body's mass for each added fixture.
        fixtureDef.density = 0.0f;
        fixtureDef.friction = def.friction;
        fixtureDef.restitution = def.restitution;
        fixtureDef.restitutionThreshold = GetPhysics2DTuning().velocityThreshold;
        fixtureDef.isSensor = def.isSensor;
        fixtureDef.filter.categoryBits = def.categoryBits;
        fixtureDef.filter.maskBits = def.maskBits;
        fixtureDef.filter.groupIndex = def.groupIndex;
        // The record's address is stored in the fixture, so the record must not move or go while
        // the fixture lives.
        fixtureDef.userData.pointer = reinterpret_cast<uintptr_t>(&shape);
        // The library clones the shape, which is why callers can pass one from their stack.
        shape.m_Fixtures[shape.m_FixtureCount++] = shape.m_Body->CreateFixture(&fixtureDef);
    }

    static PhysicsShape2D* Finish(PhysicsShape2D* shape, const b2Shape& libraryShape)
    {
        // Takes one library shape, so the second fixture of a chain adds nothing to the mass.
        shape->m_Mass = ShapeComputeMass(libraryShape, shape->m_Density);
        return shape;
    }

    static void Destroy(PhysicsShape2D* shape)
    {
        // Fixtures go before the record: destroying one ends its contacts, and a contact listener
        // may still follow the user data to the record.
        for (int i = 0; i < shape->m_FixtureCount; ++i)
            shape->m_Body->DestroyFixture(shape->m_Fixtures[i]);
        shape->m_FixtureCount = 0;
        MORVA_DELETE(shape, kMemPhysics2D);
    }
};

bool PhysicsShape2D::IsSensor() const
{
    // Every fixture of a shape is made from the same definition, so the first answers for all. A
    // record without fixtures is not a sensor.
    return m_FixtureCount > 0 && m_Fixtures[0]->IsSensor();
}

// [SECTION] Creation
PhysicsShape2D* CreateCircleShape2D(b2Body& body, const b2Vec2& center, float radius, const PhysicsShapeDef2D& def)
{
    if (!CanChangeFixtures(body) || !IsUsablePoint(center) || !IsUsableRadius(radius))
        return nullptr;
    b2CircleShape circle;
    circle.m_p = center;
    circle.m_radius = radius;
    PhysicsShape2D* shape = PhysicsShapeBuilder2D::New(kPhysicsShapeCircle, body, def);
    PhysicsShapeBuilder2D::AddFixture(*shape, circle, def);
    return PhysicsShapeBuilder2D::Finish(shape, circle);
}

PhysicsShape2D* CreateCapsuleShape2D(b2Body& body, const b2Vec2& v1, const b2Vec2& v2, float radius,
                                     const PhysicsShapeDef2D& def)
{
    if (!CanChangeFixtures(body) || !IsUsablePoint(v1) || !IsUsablePoint(v2) || !IsUsableRadius(radius))
        return nullptr;
    const b2Vec2 e = v2 - v1;
    const float length = e.Length();
    // Guards the division by length below. The record's kind stays capsule although its fixture
    // holds a circle.
    if (!(length >= 1.1920929e-7f))
    {
        // Both ends at one point: the capsule is that circle.
        b2CircleShape circle;
        circle.m_p = v1;
        circle.m_radius = radius;
        PhysicsShape2D* shape = PhysicsShapeBuilder2D::New(kPhysicsShapeCapsule, body, def);
        PhysicsShapeBuilder2D::AddFixture(*shape, circle, def);
        return PhysicsShapeBuilder2D::Finish(shape, circle);
    }
    b2PolygonShape capsule;
    // The fields are filled by hand because the library's Set needs at least three points. A count
    // of 2 is also how CollideCapsulesAndPolygons2D recognises a capsule.
    capsule.m_count = 2;
    capsule.m_vertices[0] = v1;
    capsule.m_vertices[1] = v2;
    // The unit normal to the right of the segment: from (0, 0) to (0, 2), e is (0, 2) and the
    // normal is (1, 0). The second side gets its opposite, (-1, 0).
    capsule.m_normals[0] = b2Vec2(e.y / length, -e.x / length);
    capsule.m_normals[1] = -capsule.m_normals[0];
    capsule.m_centroid = 0.5f * (v1 + v2);
    capsule.m_radius = radius;
    PhysicsShape2D* shape = PhysicsShapeBuilder2D::New(kPhysicsShapeCapsule, body, def);
    PhysicsShapeBuilder2D::AddFixture(*shape, capsule, def);
    return PhysicsShapeBuilder2D::Finish(shape, capsule);
}

PhysicsShape2D* CreatePolygonShape2D(b2Body& body, const b2Vec2* points, int count, float edgeRadius,
                                     const PhysicsShapeDef2D& def)
{
    // The count is checked before the points are read, and its upper limit also keeps the hull
    // within the fixed array below.
    if (!CanChangeFixtures(body) || count < 3 || count > b2_maxPolygonVertices || !AreUsablePoints(points, count) ||
        !IsUsableRadius(edgeRadius))
        return nullptr;
    // The library re-welds and re-wraps what it is given: handing it the checked hull keeps
    // it on the path that was checked.
    b2Vec2 hull[b2_maxPolygonVertices];
    int hullCount = 0;
    if (!ComputeValidConvexHull(points, count, kPhysicsPolygonWeldSquared, hull, hullCount))
        return nullptr;
    b2PolygonShape polygon;
    polygon.Set(hull, hullCount);
    // Replaces the library's default polygon radius, so the skin follows the tuning record.
    polygon.m_radius = SkinnedRadius(edgeRadius);
    PhysicsShape2D* shape = PhysicsShapeBuilder2D::New(kPhysicsShapePolygon, body, def);
    PhysicsShapeBuilder2D::AddFixture(*shape, polygon, def);
    return PhysicsShapeBuilder2D::Finish(shape, polygon);
}

PhysicsShape2D* CreateChainShape2D(b2Body& body, const b2Vec2* points, int count, bool closed, float edgeRadius,
                                   const PhysicsShapeDef2D& def)
{
    if (!CanChangeFixtures(body) || count < 2 || !AreUsablePoints(points, count) || !IsUsableRadius(edgeRadius))
        return nullptr;
    // The library asserts that neighbours lie farther apart than its linear slop.
    const float minimumSquared = b2_linearSlop * b2_linearSlop;
    b2Vec2* merged = static_cast<b2Vec2*>(MORVA_MALLOC(kMemTempAlloc, sizeof(b2Vec2) * (size_t)count));
    int mergedCount = 0;
    // Each point is compared with the last one kept, not with its neighbour in the input. A run of
    // tiny steps is therefore dropped until one lies far enough from the kept point.
    for (int i = 0; i < count; ++i)
        if (mergedCount == 0 || b2DistanceSquared(points[i], merged[mergedCount - 1]) > minimumSquared)
            merged[mergedCount++] = points[i];
    // A loop joins its last point to its first, so trailing points on the start are dropped. A
    // square given with its first corner repeated goes from 5 points to 4.
    while (closed && mergedCount > 1 && !(b2DistanceSquared(merged[mergedCount - 1], merged[0]) > minimumSquared))
        --mergedCount;
    // Merging can leave too few points even when the input had enough: a loop needs 3 and an open
    // chain 2.
    if (mergedCount < (closed ? 3 : 2))
    {
        MORVA_FREE(kMemTempAlloc, merged);
        return nullptr;
    }

    b2ChainShape forward;
    b2ChainShape backward;
    b2Vec2* reversed = static_cast<b2Vec2*>(MORVA_MALLOC(kMemTempAlloc, sizeof(b2Vec2) * (size_t)mergedCount));
    // Library chains collide on one side only, decided by the order of their points. The reversed
    // copy covers the other side.
    for (int i = 0; i < mergedCount; ++i)
        reversed[i] = merged[mergedCount - 1 - i];
    if (closed)
    {
        forward.CreateLoop(merged, mergedCount);
        backward.CreateLoop(reversed, mergedCount);
    }
    else
    {
        // Ghost vertices prolong the ends, so a body sliding off an end meets no corner.
        const b2Vec2 before = merged[0] + (merged[0] - merged[1]);
        // The last segment carried on by its own length: ending (1, 0), (2, 0), it gives (3, 0).
        const b2Vec2 after = merged[mergedCount - 1] + (merged[mergedCount - 1] - merged[mergedCount - 2]);
        forward.CreateChain(merged, mergedCount, before, after);
        // The reversed chain starts at the old end, so the two ghost vertices change places.
        backward.CreateChain(reversed, mergedCount, after, before);
    }
    // Both chains copied their points, so the buffers can go now.
    MORVA_FREE(kMemTempAlloc, reversed);
    MORVA_FREE(kMemTempAlloc, merged);
    forward.m_radius = backward.m_radius = SkinnedRadius(edgeRadius);

    PhysicsShape2D* shape = PhysicsShapeBuilder2D::New(kPhysicsShapeChain, body, def);
    PhysicsShapeBuilder2D::AddFixture(*shape, forward, def);
    PhysicsShapeBuilder2D::AddFixture(*shape, backward, def);
    // The library's copy of a chain takes the default radius: the fixtures get ours, and
    // their own broad-phase boxes are made again around it.
    for (int i = 0; i < shape->GetFixtureCount(); ++i)
        SetChainFixtureRadius(*shape->GetFixture(i), forward.m_radius);
    // Only the forward chain is measured, although the shape has two fixtures.
    return PhysicsShapeBuilder2D::Finish(shape, forward);
}

bool DestroyShape2D(PhysicsShape2D* shape)
{
    // Null counts as done. On false the shape is untouched and the caller still holds it; on true
    // the pointer is no longer valid.
    if (shape == nullptr)
        return true;
    if (!CanChangeFixtures(*shape->GetBody()))
        return false;
    PhysicsShapeBuilder2D::Destroy(shape);
    return true;
}

PhysicsShape2D* GetShapeOfFixture(const b2Fixture& fixture)
{
    return reinterpret_cast<PhysicsShape2D*>(const_cast<b2Fixture&>(fixture).GetUserData().pointer);
}

PhysicsShape2D* GetShapeOfPrimaryFixture(const b2Fixture& fixture)
{
    PhysicsShape2D* shape = GetShapeOfFixture(fixture);
    // Null for the second fixture of a chain, so a walk over a body's fixtures that uses this
    // meets each shape once.
    return shape != nullptr && shape->GetPrimaryFixture() == &fixture ? shape : nullptr;
}

// [SECTION] Queries on shapes
bool TestPoint(const PhysicsShape2D& shape, const b2Vec2& point)
{
    const b2Fixture& fixture = *shape.GetPrimaryFixture();
    // The point is in world space; the body's transform places the shape.
    return ShapeTestPoint(*fixture.GetShape(), fixture.GetBody()->GetTransform(), point);
}

bool RayCast(const PhysicsShape2D& shape, const b2RayCastInput& input, b2RayCastOutput& output)
{
    const b2Fixture& fixture = *shape.GetPrimaryFixture();
    const b2Shape& libraryShape = *fixture.GetShape();
    const b2Transform& xf = fixture.GetBody()->GetTransform();
    b2RayCastInput nearest = input;
    bool hit = false;
    for (int32 child = 0; child < libraryShape.GetChildCount(); ++child)
    {
        b2RayCastOutput candidate;
        if (ShapeRayCast(libraryShape, xf, child, nearest, candidate))
        {
            hit = true;
            output = candidate;
            // Each hit shortens the ray for the remaining segments: after a hit at 0.8 a later one
            // counts only if it is no farther. The last hit written is therefore the nearest, and
            // on a miss output stays unchanged.
            nearest.maxFraction = candidate.fraction;
        }
    }
    return hit;
}

b2AABB ComputeAABB(const PhysicsShape2D& shape, bool includeRadius)
{
    const b2Fixture& fixture = *shape.GetPrimaryFixture();
    const b2Shape& libraryShape = *fixture.GetShape();
    const b2Transform& xf = fixture.GetBody()->GetTransform();
    b2AABB total;
    // The first child fills the box, because b2AABB starts uninitialised and Combine would
    // otherwise merge with garbage.
    ShapeComputeAABB(libraryShape, xf, 0, includeRadius, total);
    for (int32 child = 1; child < libraryShape.GetChildCount(); ++child)
    {
        b2AABB box;
        ShapeComputeAABB(libraryShape, xf, child, includeRadius, box);
        total.Combine(box);
    }
    return total;
}
