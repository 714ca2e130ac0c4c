/*
 * Answers point overlaps, 2D ray casts and 3D rays against the 2D world's colliders. Each manager
 * method builds a query object around a filter and a result list; the library calls the object
 * back per fixture, the filter drops unwanted ones, and the list ends up with one entry per
 * collider, in a repeatable order. A ray can first run a point query at its origin to catch
 * colliders it starts in. The 3D ray reuses the 2D cast on its flat projection, then checks each
 * collider again at that collider's depth, the z of its transform.
 */
#include "Runtime/Physics2D/Queries/Physics2DQueries.h"

#include <math.h>

#include <algorithm>

#include <box2d/b2_body.h>
#include <box2d/b2_broad_phase.h>
#include <box2d/b2_contact_manager.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Library/PhysicsShape2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
    constexpr float kRadiansToDegrees = 57.29578f;
    // Depth travel or slope up to this counts as none, since the plane crossing divides by the
    // slope.
    constexpr float kRayDepthEpsilon = 0.000001f;

    // A NaN or infinite minimum falls back to 0, which leaves the range open at the bottom.
    float NormalizeMinAngle(float angle)
    {
        if (!isfinite(angle) || angle < 0.0f)
            return 0.0f;
        return std::min(angle, kQueryMaxNormalAngle);
    }

    // Unlike the minimum, a NaN or infinite maximum goes to the top of the range, so an unbounded
    // filter accepts all angles.
    float NormalizeMaxAngle(float angle)
    {
        if (!isfinite(angle))
            return kQueryMaxNormalAngle;
        if (angle < 0.0f)
            return 0.0f;
        return std::min(angle, kQueryMaxNormalAngle);
    }

    // Rejected when outside and not asked for outside, or inside and asked for outside.
    bool RejectedByRange(float value, float a, float b, bool useOutside)
    {
        // The limits may come in either order and belong to the range: for 2 to 5, the value 5 is
        // inside and 6 is outside, and useOutside swaps which of them is rejected.
        const bool outside = value > std::max(a, b) || value < std::min(a, b);
        return outside != useOutside;
    }

    // Null when the fixture has no library shape; the callers skip such fixtures.
    Collider2D* GetColliderOfFixture(const b2Fixture& fixture)
    {
        const PhysicsShape2D* shape = GetShapeOfFixture(fixture);
        return shape != nullptr ? static_cast<Collider2D*>(shape->GetOwner()) : nullptr;
    }

    // Triggers are hit when no settings exist. This is the project-wide switch, and a filter can
    // only narrow it further.
    bool QueriesHitTriggers()
    {
        const Physics2DSettings* settings = GetPhysics2DSettings();
        return settings == nullptr || settings->GetQueriesHitTriggers();
    }

    bool QueriesStartInColliders()
    {
        const Physics2DSettings* settings = GetPhysics2DSettings();
        return settings == nullptr || settings->GetQueriesStartInColliders();
    }

    // Null maps to 0, so the hit sort can compare entries without a separate check.
    int32_t InstanceIDOf(const Collider2D* collider) { return collider != nullptr ? collider->GetInstanceID() : 0; }

    b2World* QueryWorld()
    {
        Physics2DState* state = Physics2DState::Get();
        return state != nullptr ? state->GetWorld() : nullptr;
    }

    // A zero vector stays zero instead of turning into NaN, which gives a ray without travel.
    Vector3f Normalized3(const Vector3f& v)
    {
        const float length = Magnitude(v);
        return length > 0.0f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
    }

    b2Vec2 Normalized(const b2Vec2& v)
    {
        const float length = v.Length();
        return length > 0.0f ? b2Vec2(v.x / length, v.y / length) : b2Vec2(0.0f, 0.0f);
    }
}

// [SECTION] The filter
void ContactFilter2D::Normalize()
{
    // An infinity of either sign opens that end to the largest finite float, so later comparisons
    // work on finite limits.
    if (isinf(minDepth))
        minDepth = -3.4028235e38f;
    if (isinf(maxDepth))
        maxDepth = 3.4028235e38f;
    // Makes the order of the limits irrelevant: a 3D ray running from z 10 to z -5 passes 10 and
    // -5 and gets the range -5 to 10.
    if (minDepth > maxDepth)
        std::swap(minDepth, maxDepth);
    minNormalAngle = NormalizeMinAngle(minNormalAngle);
    maxNormalAngle = NormalizeMaxAngle(maxNormalAngle);
    // A range of 90 to 30 turns into 30 to 90, so no range wraps through 0.
    if (minNormalAngle > maxNormalAngle)
        std::swap(minNormalAngle, maxNormalAngle);
}

// Depth exists only in the scene, not in the physics world, so it is read from the transform;
// without a game object or transform it is 0.
float GetColliderDepth(const Collider2D& collider)
{
    const GameObject* gameObject = collider.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition().z : 0.0f;
}

// The checks shared by ray and point queries. It expects a normalized filter and leaves the normal
// angle out, because that needs a hit normal, which only the ray query has.
bool PassesQueryFilter(const ContactFilter2D& filter, const b2Fixture& fixture, const Collider2D& collider)
{
    // A trigger needs the consent of both the filter and the project settings.
    if (fixture.IsSensor() && !(filter.useTriggers && QueriesHitTriggers()))
        return false;
    if (filter.useLayerMask)
    {
        const GameObject* gameObject = collider.GetGameObjectPtr();
        // A collider without a game object has no layer and so fails any layer mask.
        if (gameObject == nullptr || (filter.layerMask & (1u << gameObject->GetLayer())) == 0)
            return false;
    }
    if (filter.useDepth && RejectedByRange(GetColliderDepth(collider), filter.minDepth, filter.maxDepth, filter.useOutsideDepth))
        return false;
    return true;
}

// [SECTION] The ray query
Raycast2DQuery::Raycast2DQuery(const ContactFilter2D& filter, const Collider2D* ignored, const b2Vec2& origin,
                               const b2Vec2& end, RaycastHitList2D& hits)
    : m_Filter(filter), m_Ignored(ignored), m_Origin(origin), m_End(end), m_Hits(hits)
{
    // Works on the query's own copy, so the caller's filter keeps its values.
    m_Filter.Normalize();
}

// Filters one ray hit and merges it into the list. The return value steers the library's cast: -1
// skips the fixture, and 1 keeps the full ray length. The hit's fraction is never returned,
// because that would shorten the ray and hide colliders farther along.
float Raycast2DQuery::ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction)
{
    Collider2D* collider = GetColliderOfFixture(*fixture);
    if (collider == nullptr)
        return -1.0f;
    if (fixture->IsSensor() && !(m_Filter.useTriggers && QueriesHitTriggers()))
        return -1.0f;
    if (collider == m_Ignored)
        return 1.0f;
    if (!PassesQueryFilter(m_Filter, *fixture, *collider))
        return -1.0f;
    if (m_Filter.useNormalAngle)
    {
        float angle = atan2f(normal.y, normal.x) * kRadiansToDegrees;
        // atan2f gives -180 to 180, and this wraps negative angles to the upper end: a normal
        // pointing straight down goes from -90 to the maximum minus 90.
        angle -= kQueryMaxNormalAngle * floorf(angle / kQueryMaxNormalAngle);
        const float low = std::clamp(m_Filter.minNormalAngle, 0.0f, kQueryMaxNormalAngle);
        const float high = std::clamp(m_Filter.maxNormalAngle, 0.0f, kQueryMaxNormalAngle);
        if (RejectedByRange(angle, low, high, m_Filter.useOutsideNormalAngle))
            return -1.0f;
    }

    RaycastHit2D hit;
    hit.centroid = Vector2f(point.x, point.y);
    hit.point = hit.centroid;
    hit.normal = Vector2f(normal.x, normal.y);
    hit.fraction = fraction;
    hit.distance = fraction > 0.0f ? (point - m_Origin).Length() : 0.0f;
    hit.collider = collider;
    // A collider can have several fixtures but gets one entry, its nearest hit. Fractions of 0.6,
    // 0.3 and 0.8 leave 0.3. An entry that Run made for a collider around the origin has fraction
    // 0, so no later hit replaces it.
    for (RaycastHit2D& listed : m_Hits)
    {
        if (listed.collider != collider)
            continue;
        if (fraction < listed.fraction)
            listed = hit;
        return 1.0f;
    }
    m_Hits.push_back(hit);
    return 1.0f;
}

float Raycast2DQuery::RayCastCallback(const b2RayCastInput& input, int32_t proxyId)
{
    const b2FixtureProxy* proxy = static_cast<const b2FixtureProxy*>(m_BroadPhase->GetUserData(proxyId));
    b2Fixture* fixture = proxy->fixture;
    b2RayCastOutput output;
    // Returning the current maxFraction leaves the ray as it is and moves on to the next proxy.
    if (!ShapeRayCast(*fixture->GetShape(), fixture->GetBody()->GetTransform(), proxy->childIndex, input, output))
        return input.maxFraction;
    const float fraction = output.fraction;
    // The fraction refers to the whole segment from p1 to p2, so interpolating between them gives
    // the world point.
    const b2Vec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
    return ReportFixture(fixture, point, output.normal, fraction);
}

// Lists the colliders around the origin first if asked, then casts the ray. A ray too short to
// cast still returns the first group.
int Raycast2DQuery::Run(bool startInColliders)
{
    const b2Vec2 travel = m_End - m_Origin;
    const float lengthSquared = travel.LengthSquared();
    if (startInColliders)
    {
        ColliderList2D inside;
        // These hits skip ReportFixture, so the filter's normal angle does not apply to them.
        OverlapPointQuery2D overlap(m_Filter, m_Ignored, m_Origin, inside);
        overlap.Run();
        // A ray starting inside has no surface normal, so the hit gets the reverse of the travel,
        // or zero for a ray without length.
        const b2Vec2 back = lengthSquared > kQueryMinRayLengthSquared ? Normalized(-travel) : b2Vec2(0.0f, 0.0f);
        for (Collider2D* collider : inside)
        {
            RaycastHit2D hit;
            hit.centroid = Vector2f(m_Origin.x, m_Origin.y);
            hit.point = hit.centroid;
            hit.normal = Vector2f(back.x, back.y);
            hit.distance = 0.0f;
            hit.fraction = 0.0f;
            hit.collider = collider;
            m_Hits.push_back(hit);
        }
    }
    b2World* world = QueryWorld();
    if (lengthSquared > kQueryMinRayLengthSquared && world != nullptr)
    {
        // RayCastCallback needs the broad phase to turn a proxy ID into a fixture, so the pointer
        // is set just for the duration of the cast.
        m_BroadPhase = &world->GetContactManager().m_broadPhase;
        b2RayCastInput input;
        input.p1 = m_Origin;
        input.p2 = m_End;
        input.maxFraction = 1.0f;
        m_BroadPhase->RayCast(this, input);
        m_BroadPhase = nullptr;
        // The tree reports hits in no useful order. Sorting by fraction puts the nearest first,
        // and the instance ID settles ties so that equal hits come out the same way each time.
        std::sort(m_Hits.begin(), m_Hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
            if (a.fraction != b.fraction)
                return a.fraction < b.fraction;
            return InstanceIDOf(a.collider) < InstanceIDOf(b.collider);
        });
    }
    return static_cast<int>(m_Hits.size());
}

// [SECTION] The point query
Overlap2DQueryBase::Overlap2DQueryBase(const ContactFilter2D& filter, const Collider2D* ignored, const b2Body* ignoredBody,
                                       ColliderList2D& results)
    : m_Filter(filter), m_Ignored(ignored), m_IgnoredBody(ignoredBody), m_Results(results)
{
    m_Filter.Normalize();
}

// Called back per fixture whose box meets the query box. It returns true on all paths, so the
// search runs to its end.
bool Overlap2DQueryBase::ReportFixture(b2Fixture* fixture)
{
    Collider2D* collider = GetColliderOfFixture(*fixture);
    if (collider == nullptr || collider == m_Ignored || fixture->GetBody() == m_IgnoredBody)
        return true;
    if (!PassesQueryFilter(m_Filter, *fixture, *collider))
        return true;
    // Checked before the shape test, so further fixtures of a listed collider cost no geometry
    // work and add no duplicate.
    if (std::find(m_Results.begin(), m_Results.end(), collider) != m_Results.end())
        return true;
    if (TestFixture(*fixture))
        m_Results.push_back(collider);
    return true;
}

// The derived query supplies the box and the exact test; this part does the search and the
// ordering. The result sorts by depth, lowest z first, then by instance ID.
int Overlap2DQueryBase::Run()
{
    if (b2World* world = QueryWorld())
        world->QueryAABB(this, ComputeQueryBox());
    std::sort(m_Results.begin(), m_Results.end(), [](const Collider2D* a, const Collider2D* b) {
        const float za = GetColliderDepth(*a);
        const float zb = GetColliderDepth(*b);
        if (za != zb)
            return za < zb;
        return a->GetInstanceID() < b->GetInstanceID();
    });
    return static_cast<int>(m_Results.size());
}

// A box without size is enough, because the broad phase counts touching boxes as overlapping.
b2AABB OverlapPointQuery2D::ComputeQueryBox() const
{
    b2AABB box;
    box.lowerBound = m_Point;
    box.upperBound = m_Point;
    return box;
}

bool OverlapPointQuery2D::TestFixture(const b2Fixture& fixture) const
{
    return ShapeTestPoint(*fixture.GetShape(), fixture.GetBody()->GetTransform(), m_Point);
}

// [SECTION] The manager's queries
int Physics2DManager::OverlapPoint(const Vector2f& point, const ContactFilter2D& filter, const Collider2D* ignored,
                                   ColliderList2D& results)
{
    // The list is not cleared first, so entries already in it are sorted in and counted.
    OverlapPointQuery2D query(filter, ignored, b2Vec2(point.x, point.y), results);
    return query.Run();
}

int Physics2DManager::Raycast(const Vector2f& origin, const Vector2f& direction, float distance,
                              const ContactFilter2D& filter, RaycastHit2D* results, int maxCount)
{
    if (maxCount <= 0)
        return 0;
    const b2Vec2 start(origin.x, origin.y);
    const b2Vec2 d = Normalized(b2Vec2(direction.x, direction.y));
    // Only positive infinity asks for an endless ray, which is cast with a long finite length
    // instead.
    const bool infinite = isinf(distance) && distance > 0.0f;
    const float length = infinite ? kQueryInfiniteRayLength : distance;
    b2Vec2 end = start + length * d;
    // Catches a NaN, a negative infinity or a length so large that squaring it overflows; the ray
    // then runs forward for the infinite-ray length.
    if (!isfinite((end - start).Length()))
        end = start + kQueryInfiniteRayLength * d;

    RaycastHitList2D hits(kMemTempAlloc);
    Raycast2DQuery query(filter, nullptr, start, end, hits);
    // The query gathers and sorts all hits before the cut, so with five hits and room for two the
    // caller gets the two nearest.
    const int count = std::min(maxCount, query.Run(QueriesStartInColliders()));
    for (int i = 0; i < count; ++i)
    {
        results[i] = hits[i];
        // A fraction of an endless ray means little, so it is scaled back into a distance along
        // the ray.
        if (infinite)
            results[i].fraction *= kQueryInfiniteRayLength;
    }
    return count;
}

// Treats each collider as a flat shape at its own depth and collects those the 3D ray passes
// through, ordered along the ray's depth.
int Physics2DManager::GetRayIntersection(const Ray& ray, float distance, uint32_t layerMask, RaycastHitList2D& hits)
{
    hits.clear();
    const Vector3f& origin = ray.GetOrigin();
    const Vector3f direction = Normalized3(ray.GetDirection());
    const bool infinite = isinf(distance) && distance > 0.0f;
    const float length = infinite ? kQueryInfiniteRayLength : distance;
    const float endZ = origin.z + direction.z * length;
    // A ray that stays at one depth crosses no collider plane.
    if (fabsf(origin.z - endZ) <= kRayDepthEpsilon)
        return 0;

    ContactFilter2D filter;
    filter.useTriggers = 1;
    filter.useLayerMask = 1;
    filter.useDepth = 1;
    filter.layerMask = layerMask;
    // The limits may be reversed for a ray towards lower z; the query's Normalize puts them in
    // order.
    filter.minDepth = origin.z;
    filter.maxDepth = endZ;
    filter.minNormalAngle = 0.0f;
    filter.maxNormalAngle = kQueryMaxNormalAngle;
    const b2Vec2 start(origin.x, origin.y);
    const b2Vec2 end = start + length * b2Vec2(direction.x, direction.y);
    RaycastHitList2D found(kMemTempAlloc);
    Raycast2DQuery query(filter, nullptr, start, end, found);
    // Starting inside counts here whatever the project setting says. A ray straight along z has no
    // length in 2D, so colliders around its origin are the only ones it can find.
    query.Run(true);

    // The 2D cast sorted by flat distance, but a 3D ray meets colliders by depth: lowest z first
    // when travelling up in z, highest first otherwise.
    const bool nearerFirst = origin.z < endZ;
    std::sort(found.begin(), found.end(), [nearerFirst](const RaycastHit2D& a, const RaycastHit2D& b) {
        const float za = GetColliderDepth(*a.collider);
        const float zb = GetColliderDepth(*b.collider);
        if (za != zb)
            return nearerFirst ? za < zb : za > zb;
        return a.collider->GetInstanceID() < b.collider->GetInstanceID();
    });
    // Iterates by copy, because the hit is rewritten before it goes into the result.
    for (RaycastHit2D hit : found)
    {
        // The plane of the collider's depth, facing the ray's travel.
        const float planeZ = GetColliderDepth(*hit.collider);
        const float facing = nearerFirst ? direction.z : -direction.z;
        if (fabsf(facing) <= kRayDepthEpsilon)
            continue;
        // From z -10 with a direction of (0.8, 0, 0.6), a collider at depth 5 is met after 15 /
        // 0.6 = 25 units, at an x offset of 20.
        const float along = (planeZ - origin.z) / direction.z;
        // A collider at the ray's own starting depth gives 0 and is dropped.
        if (!(along > 0.0f))
            continue;
        const Vector2f point(origin.x + direction.x * along, origin.y + direction.y * along);
        // The flat cast shows only that the projection touches the collider somewhere; this tests
        // the spot where the ray is at the collider's depth.
        if (!hit.collider->OverlapPoint(point))
            continue;
        // Point, distance and fraction now describe the 3D ray, while centroid and normal keep
        // their values from the 2D cast.
        hit.point = point;
        hit.distance = along;
        hit.fraction = infinite ? along : along / distance;
        hits.push_back(hit);
    }
    return static_cast<int>(hits.size());
}

int Physics2DManager::GetRayIntersectionNonAlloc(const Ray& ray, uint32_t layerMask, RaycastHit2D* results, int maxCount,
                                                 float distance)
{
    if (maxCount <= 0)
        return 0;
    RaycastHitList2D hits(kMemTempAlloc);
    // The hits are already in ray order, so the cut keeps those met first.
    const int count = std::min(maxCount, GetRayIntersection(ray, distance, layerMask, hits));
    std::copy(hits.begin(), hits.begin() + count, results);
    return count;
}

bool Physics2DManager::GetRayIntersectionFirst(const Ray& ray, uint32_t layerMask, RaycastHit2D& hit, float distance)
{
    // With room for one result, the count is 0 or 1, and hit is left untouched when nothing is
    // met.
    return GetRayIntersectionNonAlloc(ray, layerMask, &hit, 1, distance) == 1;
}

GameObject* Physics2DManager::GetHitGameObject(const RaycastHit2D& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    // The body's object takes precedence, since a collider may sit on a different object than the
    // body it belongs to.
    if (const Rigidbody2D* body = hit.collider->GetAttachedRigidbody(false))
        return body->GetGameObjectPtr();
    return hit.collider->GetGameObjectPtr();
}

// Writes the colliders found without gaps and returns their number, so positions do not match the
// input IDs. The output needs room for count entries, as each ID can yield one.
int Physics2DManager::GetCollidersFromInstanceIDs(const int32_t* instanceIDs, Collider2D** colliders, int count)
{
    // Worker threads: the table's read-only lookup, never a load.
    int found = 0;
    for (int i = 0; i < count; ++i)
    {
        Object* object = Object::IDToPointer(instanceIDs[i]);
        const GameObject* gameObject = nullptr;
        // An ID may name a component or a game object. Either way the collider is looked up on the
        // game object, so a component's ID need not be that of the collider itself.
        if (object != nullptr && object->Is<Morva::Component>())
            gameObject = static_cast<Morva::Component*>(object)->GetGameObjectPtr();
        else if (object != nullptr && object->Is<GameObject>())
            gameObject = static_cast<GameObject*>(object);
        if (gameObject == nullptr)
            continue;
        if (Collider2D* collider = gameObject->QueryComponent<Collider2D>())
            colliders[found++] = collider;
    }
    return found;
}
