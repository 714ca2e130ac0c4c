#pragma once
// [SECTION] The shape layer: the only code that builds shapes of the 2D physics library.
// The library knows circles, edges, polygons and chains. This layer adds the capsule (a
// segment swept by a circle) and gives the radius of edges, chains and polygons a rounded
// meaning above the contact offset (Physics2DTuning.h), without changing the library:
//   capsule    a library polygon of two vertices (v1, v2), normals +-(e.y, -e.x)/|e|, centroid
//              (v1 + v2)/2, the capsule's radius. Against circles, edges and chains its
//              contacts are the library's polygon routines; against polygons and capsules the
//              layer's own (CollideCapsulesAndPolygons2D), installed in the library's contact
//              registry before the first fixture. A capsule whose ends coincide is built as a
//              circle.
//   polygon    convex, 3 to 8 points, checked by IsValidConvexPolygon before the library sees
//              it (the library asserts on what it cannot take); radius contact offset + edge radius
//   chain      two one-sided library chains over the same points in opposite order, so that
//              either side collides (open ones prolonged by ghost vertices); one logical shape
//   circle     the library's own
// Every query (point test, ray cast, bounds, mass) goes through the functions below, never
// the library's own, which know no capsule and no rounded polygon.
//
// Mass: fixtures get library density 0, so the library never resets a body's mass itself
// and never computes the mass of a capsule; each logical shape keeps its own mass data
// (with area) at its density, and the body's owner sets the body's mass from those.
//
// Input is checked before any library call: non-finite values, coordinates beyond
// kPhysicsShapeCoordinateLimit, negative radii, too few or coincident points build nothing
// (null). Nothing is built or destroyed while the world steps.
//
// Sections: kinds and records, queries on library shapes, shapes on bodies, queries on
// shapes.

#include <stdint.h>

#include <box2d/b2_collision.h>
#include <box2d/b2_math.h>

class b2Body;
class b2Fixture;
class b2PolygonShape;
class b2Shape;

// [SECTION] Kinds and records
// The library's numbering, the capsule fifth.
enum PhysicsShapeKind2D : int
{
    kPhysicsShapeCircle = 0,
    kPhysicsShapeEdge = 1,
    kPhysicsShapePolygon = 2,
    kPhysicsShapeChain = 3,
    kPhysicsShapeCapsule = 4,
};

// Coordinates and radii beyond this build nothing.
constexpr float kPhysicsShapeCoordinateLimit = 1000000.0f;
// The library's own weld distance of polygon points, squared.
constexpr float kPhysicsPolygonWeldSquared = 6.25e-6f;

// A shape's mass at a density: mass, centre, rotational inertia about the shape origin, area.
struct ShapeMass2D
{
    float mass = 0.0f;
    b2Vec2 center{0.0f, 0.0f};
    float inertia = 0.0f;
    float area = 0.0f;
};

// [SECTION] Queries on library shapes (body space shapes, world transforms)
// The kind this layer sees: a two-vertex polygon is a capsule.
PhysicsShapeKind2D GetShapeKind(const b2Shape& shape);
// How far bounds are widened: circles and capsules their radius; polygons, edges and
// chains their radius up to the contact offset, the radius less the offset above it.
float ShapeGetBoundsRadius(const b2Shape& shape);
bool ShapeTestPoint(const b2Shape& shape, const b2Transform& xf, const b2Vec2& point);
// One child's hit nearest p1 within the input's maximum fraction; false for none and for
// a ray starting inside a capsule.
bool ShapeRayCast(const b2Shape& shape, const b2Transform& xf, int32_t childIndex, const b2RayCastInput& input,
                  b2RayCastOutput& output);
// The same against the shape grown by extraRadius (0 or more): a moving circle's sweep.
bool ShapeRayCastGrown(const b2Shape& shape, const b2Transform& xf, int32_t childIndex, float extraRadius,
                       const b2RayCastInput& input, b2RayCastOutput& output);
// One child's bounds; the radius of edges, chains and polygons (GetBoundsRadius) only with
// includeRadius; circles and capsules always with theirs.
void ShapeComputeAABB(const b2Shape& shape, const b2Transform& xf, int32_t childIndex, bool includeRadius, b2AABB& aabb);
ShapeMass2D ShapeComputeMass(const b2Shape& shape, float density);

// The capsule's own operations, on its segment (v1, v2) and radius.
bool CapsuleTestPoint(const b2Vec2& v1, const b2Vec2& v2, float radius, const b2Transform& xf, const b2Vec2& point);
bool CapsuleRayCast(const b2Vec2& v1, const b2Vec2& v2, float radius, const b2Transform& xf,
                    const b2RayCastInput& input, b2RayCastOutput& output);
ShapeMass2D CapsuleComputeMass(const b2Vec2& v1, const b2Vec2& v2, float radius, float density);

// Whether points make a convex polygon the library accepts: 3 to 8 points; points nearer
// than the weld distance to an earlier kept one are dropped; the gift-wrapped hull has at
// least 3 points, no edge shorter than 1.1920929e-7 and a finite area above 1.1920929e-7.
bool IsValidConvexPolygon(const b2Vec2* points, int count, float weldSquared);
// The same check, with the hull's points in the library's order (at most 8).
bool ComputeValidConvexHull(const b2Vec2* points, int count, float weldSquared, b2Vec2* hull, int& hullCount);

// The contact of two library polygons of which one or both are capsules: apart when the cores
// are further apart than the two radii; where the nearest features are a corner of each (a
// capsule's end), the two meet as circles (their distance less the radii); else the library's
// polygon routine, whose face normals then separate exactly. Two polygons: the library's.
void CollideCapsulesAndPolygons2D(b2Manifold& manifold, const b2PolygonShape& a, const b2Transform& xfA, const b2PolygonShape& b,
                                  const b2Transform& xfB);
// Puts the contact above in the library's registry for polygon pairs; once per process, before
// any polygon contact exists (the shape layer calls it before every fixture it makes).
void InstallCapsuleContacts2D();

// [SECTION] Shapes on bodies
// What every fixture of a shape gets.
struct PhysicsShapeDef2D
{
    float density = 1.0f;      // the shape's mass data only: the fixture's library density is 0
    float friction = 0.4f;
    float restitution = 0.0f;
    bool isSensor = false;
    uint16_t categoryBits = 0x0001;
    uint16_t maskBits = 0xFFFF;
    int16_t groupIndex = 0;
    void* owner = nullptr;     // the component the shape belongs to
};

// One logical shape on one body: its library fixtures (two for a chain), its mass data at
// its density, and its owner. Each fixture's user data leads back here.
class PhysicsShape2D
{
public:
    enum { kMaxFixtures = 2 };

    PhysicsShapeKind2D GetKind() const { return m_Kind; }
    b2Body* GetBody() const { return m_Body; }
    int GetFixtureCount() const { return m_FixtureCount; }
    b2Fixture* GetFixture(int index) const { return m_Fixtures[index]; }
    // The fixture queries read (a chain's first, in the points' own order).
    b2Fixture* GetPrimaryFixture() const { return m_Fixtures[0]; }
    float GetDensity() const { return m_Density; }
    // At the shape's density, in body space.
    const ShapeMass2D& GetMass() const { return m_Mass; }
    void* GetOwner() const { return m_Owner; }
    bool IsSensor() const;

private:
    friend struct PhysicsShapeBuilder2D;  // the creation and destruction functions below

    PhysicsShapeKind2D m_Kind = kPhysicsShapeCircle;
    b2Body* m_Body = nullptr;
    b2Fixture* m_Fixtures[kMaxFixtures] = {nullptr, nullptr};
    int m_FixtureCount = 0;
    float m_Density = 0.0f;
    ShapeMass2D m_Mass;
    void* m_Owner = nullptr;
};

// Each answers the new shape, or null when the input builds nothing (or the world is
// stepping). Points are in body space.
PhysicsShape2D* CreateCircleShape2D(b2Body& body, const b2Vec2& center, float radius, const PhysicsShapeDef2D& def);
PhysicsShape2D* CreateCapsuleShape2D(b2Body& body, const b2Vec2& v1, const b2Vec2& v2, float radius,
                                     const PhysicsShapeDef2D& def);
// The library's hull of the points; radius contact offset + edgeRadius.
PhysicsShape2D* CreatePolygonShape2D(b2Body& body, const b2Vec2* points, int count, float edgeRadius,
                                     const PhysicsShapeDef2D& def);
// Consecutive points nearer than the library's linear slop are merged first (a closed
// chain's last point also against its first); then an open chain needs 2 points, a closed
// one 3. Radius contact offset + edgeRadius.
PhysicsShape2D* CreateChainShape2D(b2Body& body, const b2Vec2* points, int count, bool closed, float edgeRadius,
                                   const PhysicsShapeDef2D& def);
// Destroys the fixtures and frees the shape; null is ignored. Refused (false) while the
// world steps.
bool DestroyShape2D(PhysicsShape2D* shape);
// The shape a fixture belongs to; null for a fixture this layer did not make.
PhysicsShape2D* GetShapeOfFixture(const b2Fixture& fixture);
// The shape whose primary fixture this is, else null: one visit per logical shape.
PhysicsShape2D* GetShapeOfPrimaryFixture(const b2Fixture& fixture);

// [SECTION] Queries on shapes (world space, the body's current transform)
bool TestPoint(const PhysicsShape2D& shape, const b2Vec2& point);
// The nearest hit over every child.
bool RayCast(const PhysicsShape2D& shape, const b2RayCastInput& input, b2RayCastOutput& output);
// Every child's bounds together.
b2AABB ComputeAABB(const PhysicsShape2D& shape, bool includeRadius);
