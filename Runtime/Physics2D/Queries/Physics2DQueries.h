#pragma once
// [SECTION] 2D queries: which colliders lie along a ray or under a point.
// Each query object lives on the stack for one call and reads the library world only. Rays
// go through the broad phase's ray cast with the shape layer's ray casts (the library's own
// know no capsule and no rounded polygon); the ray is never clipped, so every collider along
// it is gathered once (its nearest fixture) and the list is sorted once at the end.
// Equal fractions (and equal depths) are ordered by collider instance ID, so results are
// the same from run to run.
//
// Sections: the filter, the ray query, the point query.

#include <stdint.h>

#include <box2d/b2_collision.h>
#include <box2d/b2_world_callbacks.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Startup/IPhysics2D.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class b2Body;
class b2BroadPhase;
class b2Fixture;
class Collider2D;

// [SECTION] The filter (the script value type's layout)
struct ContactFilter2D
{
    uint8_t useTriggers = 0;
    uint8_t useLayerMask = 0;
    uint8_t useDepth = 0;
    uint8_t useOutsideDepth = 0;
    uint8_t useNormalAngle = 0;
    uint8_t useOutsideNormalAngle = 0;
    uint32_t layerMask = 0;
    float minDepth = 0.0f;
    float maxDepth = 0.0f;
    float minNormalAngle = 0.0f;
    float maxNormalAngle = 0.0f;

    // Infinite depths to the float range, angles into [0, 359.9999], upside-down ranges swapped.
    void Normalize();
};

// Normal angles stop short of a full turn.
constexpr float kQueryMaxNormalAngle = 359.9999f;
// Rays of infinite distance (or whose end overflows) are cast this far.
constexpr float kQueryInfiniteRayLength = 100000.0f;
// Rays shorter than this (squared) are not cast.
constexpr float kQueryMinRayLengthSquared = 1.4210855e-14f;

using RaycastHitList2D = dynamic_array<RaycastHit2D>;
using ColliderList2D = dynamic_array<Collider2D*>;

// Whether a collider passes the filter's trigger, layer and depth tests (the sensor test on
// the fixture's own flag); shared by the ray and point queries.
bool PassesQueryFilter(const ContactFilter2D& filter, const b2Fixture& fixture, const Collider2D& collider);
// The world z of the collider's transform (0 without one).
float GetColliderDepth(const Collider2D& collider);

// [SECTION] The ray query
class Raycast2DQuery : public b2RayCastCallback
{
public:
    // The filter is normalised here.
    Raycast2DQuery(const ContactFilter2D& filter, const Collider2D* ignored, const b2Vec2& origin, const b2Vec2& end,
                   RaycastHitList2D& hits);

    // -1 ignores the fixture, 1 lets the ray go on unclipped.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;
    // The broad phase's visit of one proxy: the shape layer's ray cast of its child.
    float RayCastCallback(const b2RayCastInput& input, int32_t proxyId);

    // Start-in-collider hits (when asked), the ray cast, the sort; the number of hits.
    int Run(bool startInColliders);

private:
    ContactFilter2D m_Filter;
    const Collider2D* m_Ignored;
    b2Vec2 m_Origin;
    b2Vec2 m_End;
    RaycastHitList2D& m_Hits;
    const b2BroadPhase* m_BroadPhase = nullptr;
};

// [SECTION] The point query
class Overlap2DQueryBase : public b2QueryCallback
{
public:
    Overlap2DQueryBase(const ContactFilter2D& filter, const Collider2D* ignored, const b2Body* ignoredBody,
                       ColliderList2D& results);
    ~Overlap2DQueryBase() override = default;

    // Always true: the query goes on.
    bool ReportFixture(b2Fixture* fixture) override;
    virtual b2AABB ComputeQueryBox() const = 0;
    virtual bool TestFixture(const b2Fixture& fixture) const = 0;

    // The box query, then the results sorted by world z ascending; their number.
    int Run();

protected:
    ContactFilter2D m_Filter;
    const Collider2D* m_Ignored;
    const b2Body* m_IgnoredBody;
    ColliderList2D& m_Results;
};

class OverlapPointQuery2D : public Overlap2DQueryBase
{
public:
    OverlapPointQuery2D(const ContactFilter2D& filter, const Collider2D* ignored, const b2Vec2& point,
                        ColliderList2D& results)
        : Overlap2DQueryBase(filter, ignored, nullptr, results), m_Point(point) {}

    b2AABB ComputeQueryBox() const override;
    bool TestFixture(const b2Fixture& fixture) const override;

private:
    b2Vec2 m_Point;
};
