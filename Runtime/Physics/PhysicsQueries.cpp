/*
 * Runs raycasts, box overlaps and particle collision tests against the kit's scene and turns the
 * kit's hits into engine records. Filter classes derived from one base decide per shape what
 * counts, and two of them also use the filter call itself to gather shapes. Queries on the scene
 * get it from QueryScene and end early, with no hits, while the kit is not running. RaycastAllInto
 * collects into an array owned by the physics manager, so its result lasts until the next such
 * call. The particle tests narrow down in steps: one box around the whole batch, then a box per
 * particle, then an exact sphere sweep.
 */
#include "Runtime/Physics/PhysicsQueries.h"

#include <math.h>

#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    // The largest finite float. It replaces an infinite ray length and serves as the starting
    // value when searching for a minimum.
    const float kLargestFloat = 3.4028235e38f;
    const uint16_t kRaycastHitFlags = physicskit::kHitPosition | physicskit::kHitNormal | physicskit::kHitDistance | physicskit::kHitUV;  // 15
    const uint16_t kRaycastQueryFlags = physicskit::kQueryStatic | physicskit::kQueryDynamic | physicskit::kQueryPrefilter |
                                        physicskit::kQueryPostfilter;  // 15
    const uint16_t kOverlapQueryFlags = physicskit::kQueryStatic | physicskit::kQueryDynamic | physicskit::kQueryPostfilter;  // 11
    // Widens bounds slightly, and is also the shortest vector from which a contact normal is
    // built.
    const float kParticleEpsilon = 1e-5f;

    // The kit's query filter of every query here.
    class CastFilter : public physicskit::QueryFilterCallback
    {
    public:
        // The hit type is the answer given for an accepted shape: block for a single nearest hit,
        // touch for collecting many. The trigger setting is resolved once here, so it cannot
        // change halfway through a query.
        CastFilter(physicskit::QueryHitType hitType, uint32_t layerMask, int triggerInteraction)
            : m_HitType(hitType), m_IgnoredActor(nullptr), m_LayerMask(layerMask), m_HitTriggers(HitsTriggers(triggerInteraction))
        {
        }

        static bool HitsTriggers(int triggerInteraction)
        {
            if (triggerInteraction == kQueryTriggerIgnore)
                return false;
            if (triggerInteraction == kQueryTriggerCollide)
                return true;
            // Neither of the two explicit values was given, so the project setting decides.
            // Without a manager, triggers are hit.
            const PhysicsManager* manager = GetPhysicsManagerIfExists();
            return manager == nullptr || manager->GetQueriesHitTriggers();
        }

        physicskit::QueryHitType preFilter(const physicskit::FilterData& filterData, const physicskit::Shape* shape,
                                           const physicskit::RigidActor* actor, uint16_t&) override
        {
            // The constructor leaves the ignored actor null, in which case no real actor matches.
            if (actor == m_IgnoredActor)
                return physicskit::kQueryHitNone;
            if ((shape->getFlags() & physicskit::kShapeTrigger) && !m_HitTriggers)
                return physicskit::kQueryHitNone;
            // The actor's userData is read as a Rigidbody; null means there is no body to ask, and
            // the shape goes on to the next test.
            const Rigidbody* body = static_cast<const Rigidbody*>(actor->userData);
            if (body != nullptr && !body->GetDetectCollisions())
                return physicskit::kQueryHitNone;
            const physicskit::FilterData shapeData = shape->getQueryFilterData();
            const Collider* queryCollider = ColliderFromWords(filterData.word1, filterData.word3);
            const Collider* shapeCollider = ColliderFromWords(shapeData.word1, shapeData.word3);
            // Ignored pairs matter only if the query carries a collider of its own as well as the
            // shape.
            if (queryCollider != nullptr && shapeCollider != nullptr && queryCollider->IsIgnoring(*shapeCollider))
                return physicskit::kQueryHitNone;
            // The low five bits of word0 are the shape's layer. Layer 8 gives bit 0x100, so a mask
            // of 0x100 accepts the shape and a mask of 0xFF does not.
            return (m_LayerMask & (1u << (shapeData.word0 & 31))) != 0 ? m_HitType : physicskit::kQueryHitNone;
        }

        // A ray that starts inside a shape does not report it.
        physicskit::QueryHitType postFilter(const physicskit::FilterData&, const physicskit::QueryHit& hit) override
        {
            // The cast holds for rays, whose hits have a distance. An overlap hit is another type,
            // so a filter for overlaps must override this method or leave out the postfilter flag.
            return static_cast<const physicskit::LocationHit&>(hit).distance > 0.0f ? m_HitType : physicskit::kQueryHitNone;
        }

    protected:
        physicskit::QueryHitType m_HitType;
        const physicskit::RigidActor* m_IgnoredActor;
        uint32_t m_LayerMask;
        bool m_HitTriggers;
    };

    // Hands every overlapping shape's collider to the visitor and records no hit.
    class PostFilteredUserCollector final : public CastFilter
    {
    public:
        PostFilteredUserCollector(uint32_t layerMask, int triggerInteraction, OverlapVisitor visitor, void* userData)
            : CastFilter(physicskit::kQueryHitTouch, layerMask, triggerInteraction), m_Visitor(visitor), m_UserData(userData)
        {
        }
        // Works as a per-shape callback. Answering none keeps the hit buffer empty, so its size
        // does not limit how many shapes reach the visitor, which runs while the kit's query is
        // still in progress.
        physicskit::QueryHitType postFilter(const physicskit::FilterData&, const physicskit::QueryHit& hit) override
        {
            if (hit.shape != nullptr && hit.shape->userData != nullptr && m_Visitor != nullptr)
                m_Visitor(m_UserData, *static_cast<Collider*>(hit.shape->userData), static_cast<const physicskit::OverlapHit&>(hit));
            return physicskit::kQueryHitNone;
        }

    private:
        OverlapVisitor m_Visitor;
        void* m_UserData;
    };

    // The candidates of a particle batch: height fields apart from the other shapes.
    class CollectBroadphaseTerrain final : public CastFilter
    {
    public:
        // The capacity applies to each of the two lists separately, so together they can hold
        // twice that number until CollideParticles merges them.
        CollectBroadphaseTerrain(uint32_t layerMask, int triggerInteraction, int capacity)
            : CastFilter(physicskit::kQueryHitTouch, layerMask, triggerInteraction), m_Capacity(capacity),
              heightFields(kMemTempAlloc), others(kMemTempAlloc)
        {
        }
        // Gathers shapes that pass the base filter and then answers none for them too, so the
        // query itself records no hit.
        physicskit::QueryHitType preFilter(const physicskit::FilterData& filterData, const physicskit::Shape* shape,
                                           const physicskit::RigidActor* actor, uint16_t& flags) override
        {
            if (CastFilter::preFilter(filterData, shape, actor, flags) == physicskit::kQueryHitNone)
                return physicskit::kQueryHitNone;
            dynamic_array<const physicskit::Shape*>& list =
                shape->getGeometryType() == physicskit::kGeometryHeightField ? heightFields : others;
            // Shapes beyond the capacity are dropped in the order the kit offers them, not by
            // distance.
            if ((int)list.size() < m_Capacity)
                list.push_back(shape);
            return physicskit::kQueryHitNone;
        }

        int m_Capacity;
        dynamic_array<const physicskit::Shape*> heightFields;
        dynamic_array<const physicskit::Shape*> others;
    };

    // Converts hits batch by batch from the fixed kit buffer into a growing array, so the buffer
    // size does not cap the number of results.
    class RaycastCallback final : public physicskit::HitCallback<physicskit::RaycastHit>
    {
    public:
        RaycastCallback(physicskit::RaycastHit* buffer, uint32_t size, dynamic_array<RaycastHit>& results)
            : HitCallback(buffer, size), m_Results(results)
        {
        }
        bool processTouches(const physicskit::RaycastHit* hits, uint32_t count) override
        {
            // Later batches go behind earlier ones: with 5 results present and 3 new hits, first
            // is 5 and slots 5 to 7 are filled.
            const size_t first = m_Results.size();
            // The new slots are not initialised, so ConvertRaycastHit has to write each field of
            // the record.
            m_Results.resize_without_fill(first + count);
            for (uint32_t i = 0; i < count; ++i)
                ConvertRaycastHit(hits[i], m_Results[first + i]);
            return true;
        }

    private:
        dynamic_array<RaycastHit>& m_Results;
    };

    // Back faces of meshes are reported only if a manager exists and its setting asks for them.
    uint16_t RaycastHitFlags()
    {
        const PhysicsManager* manager = GetPhysicsManagerIfExists();
        return manager != nullptr && manager->GetQueriesHitBackfaces() ? (uint16_t)(kRaycastHitFlags | physicskit::kHitMeshBothSides)
                                                                         : kRaycastHitFlags;
    }

    // Swaps positive infinity for a finite length; other values pass through unchanged.
    float QueryDistance(float maxDistance) { return maxDistance == __builtin_inff() ? kLargestFloat : maxDistance; }

    struct Box
    {
        Vector3f minimum;
        Vector3f maximum;
        bool Intersects(const Box& b) const
        {
            // Limits are inclusive, so boxes that merely touch count: x ranges 0 to 1 and 1 to 2
            // intersect.
            return minimum.x <= b.maximum.x && b.minimum.x <= maximum.x && minimum.y <= b.maximum.y &&
                   b.minimum.y <= maximum.y && minimum.z <= b.maximum.z && b.minimum.z <= maximum.z;
        }
    };

    // A group keeps four particles as parallel arrays, one lane each. As templates, these helpers
    // serve both the collision and the trigger groups.
    template<class Group>
    Vector3f LaneStart(const Group& g, int lane) { return Vector3f(g.startX[lane], g.startY[lane], g.startZ[lane]); }
    template<class Group>
    Vector3f LaneEnd(const Group& g, int lane) { return Vector3f(g.endX[lane], g.endY[lane], g.endZ[lane]); }

    // The box around one particle's segment: midpoint and half size plus the radius.
    template<class Group>
    Box SegmentBox(const Group& g, int lane)
    {
        const Vector3f a = LaneStart(g, lane);
        const Vector3f b = LaneEnd(g, lane);
        const Vector3f mid = (a + b) * 0.5f;
        const float r = g.radius[lane];
        // The absolute difference makes the direction of travel irrelevant. From x 0 to 4 with
        // radius 0.5, the middle is 2 and the half size 2.5, so the box spans -0.5 to 4.5.
        const Vector3f half(fabsf(b.x - a.x) * 0.5f + r, fabsf(b.y - a.y) * 0.5f + r, fabsf(b.z - a.z) * 0.5f + r);
        return Box{mid - half, mid + half};
    }

    // The bounds of a batch: every start and end, grown by the largest radius and 1e-5.
    template<class Group>
    Box BatchBounds(const Group* groups, int particleCount)
    {
        // Starts inside out, so the first point sets both corners. With no particles it would stay
        // that way, which is why both callers return early on a count of zero.
        Box box{Vector3f(kLargestFloat, kLargestFloat, kLargestFloat), Vector3f(-kLargestFloat, -kLargestFloat, -kLargestFloat)};
        float radius = 0.0f;
        for (int i = 0; i < particleCount; ++i)
        {
            // Particle 6 is lane 2 of group 1.
            const Group& g = groups[i / 4];
            const int lane = i % 4;
            const Vector3f points[2] = {LaneStart(g, lane), LaneEnd(g, lane)};
            for (const Vector3f& p : points)
                for (int axis = 0; axis < 3; ++axis)
                {
                    box.minimum[axis] = fminf(box.minimum[axis], p[axis]);
                    box.maximum[axis] = fmaxf(box.maximum[axis], p[axis]);
                }
            radius = fmaxf(radius, g.radius[lane]);
        }
        const Vector3f grow(radius + kParticleEpsilon, radius + kParticleEpsilon, radius + kParticleEpsilon);
        box.minimum -= grow;
        box.maximum += grow;
        return box;
    }

    Box ShapeBounds(const physicskit::Shape& shape)
    {
        const physicskit::Bounds3 b = physicskit::ShapeExt::getWorldBounds(shape, *shape.getActor(), 1.0f);
        // The margin gives a flat shape some thickness and keeps rounding from losing a contact at
        // the edge.
        const Vector3f grow(kParticleEpsilon, kParticleEpsilon, kParticleEpsilon);
        return Box{b.minimum - grow, b.maximum + grow};
    }

    // A sphere swept along the particle's motion against a shape.
    bool SweepParticle(const Vector3f& start, const Vector3f& end, float radius, const physicskit::Shape& shape,
                       float zeroLength, const Vector3f& zeroDirection, physicskit::SweepHit& hit)
    {
        const Vector3f motion = end - start;
        const float length = sqrtf(Dot(motion, motion));
        // Avoids dividing by a length of nearly zero. A particle that hardly moved takes the
        // direction its caller supplies, while the sweep length stays as measured.
        const Vector3f dir = length > zeroLength ? motion / length : zeroDirection;
        const physicskit::GeometryHolder geometry = shape.getGeometry();
        return physicskit::GeometryQuery::sweep(dir, length, physicskit::SphereGeometry(radius),
                                                physicskit::Pose(start, Quaternionf(0, 0, 0, 1)), geometry.any(),
                                                physicskit::ShapeExt::getGlobalPose(shape, *shape.getActor()), hit,
                                                physicskit::kHitPosition | physicskit::kHitNormal | physicskit::kHitDistance |
                                                    physicskit::kHitMTD);
    }

    // Null until the kit is initialised, so callers must test the result before querying.
    physicskit::Scene* QueryScene()
    {
        const PhysicsKitState& kit = GetPhysicsKitState();
        return kit.initialised ? kit.scene : nullptr;
    }
}

// [SECTION] Hits
void ConvertRaycastHit(const physicskit::RaycastHit& kitHit, RaycastHit& out)
{
    // The shape's userData is read as its Collider; a hit without a shape gives a null collider.
    out.collider = kitHit.shape != nullptr ? static_cast<Collider*>(kitHit.shape->userData) : nullptr;
    out.point = kitHit.position;
    out.normal = kitHit.normal;
    out.distance = kitHit.distance;
    // A triangle mesh's hit names the source mesh's triangle (the kit applies its remap);
    // other shapes answer 0xFFFFFFFF.
    out.faceIndex = kitHit.faceIndex;
    out.uv = Vector2f(kitHit.u, kitHit.v);
}

ScriptingArrayPtr RaycastHitsToManaged(const RaycastHit* hits, size_t count)
{
    const PhysicsManagedClassLookup* lookup = GetPhysicsManagedClassLookup();
    // Without the managed class no array can be made, and the caller gets null rather than an
    // empty array.
    if (lookup == nullptr || lookup->raycastHit == nullptr)
        return nullptr;
    // Elements are written as native RaycastHit records, so the managed struct must have the same
    // size and layout.
    ScriptingArrayPtr array = ScriptingArrayNew(lookup->raycastHit, sizeof(RaycastHit), (int32_t)count);
    for (size_t i = 0; i < count; ++i)
        RaycastHitToManaged(hits[i], *static_cast<RaycastHit*>(ScriptingArrayElementAddress(array, sizeof(RaycastHit), (int32_t)i)));
    return array;
}

void RaycastHitToManaged(const RaycastHit& hit, RaycastHit& managed)
{
    // Copies the whole record first, then overwrites its collider field with the managed
    // reference. After that the field must not be read as a native Collider pointer.
    managed = hit;
    // The managed record's last field holds the collider's managed object.
    ScriptingObjectPtr wrapper = GetOrCreateManagedWrapper(hit.collider);
    __builtin_memcpy(&managed.collider, &wrapper, sizeof(wrapper));
}

// [SECTION] Rays
bool RaycastSingle(const Ray& ray, uint32_t layerMask, int triggerInteraction, RaycastHit& hit, float maxDistance)
{
    physicskit::Scene* scene = QueryScene();
    if (scene == nullptr)
        return false;
    // With the block type the kit keeps one nearest hit, which is all this query reads.
    CastFilter filter(physicskit::kQueryHitBlock, layerMask, triggerInteraction);
    physicskit::HitBuffer<physicskit::RaycastHit> buffer;
    const physicskit::QueryFilterData data(physicskit::FilterData(), kRaycastQueryFlags);
    scene->raycast(ray.m_Origin, ray.m_Direction, QueryDistance(maxDistance), buffer, RaycastHitFlags(), data, &filter);
    // On this path the caller's hit is left untouched.
    if (!buffer.hasBlock || buffer.block.shape == nullptr)
        return false;
    ConvertRaycastHit(buffer.block, hit);
    return true;
}

bool RaycastAny(const Ray& ray, uint32_t layerMask, int triggerInteraction, float maxDistance)
{
    physicskit::Scene* scene = QueryScene();
    if (scene == nullptr)
        return false;
    CastFilter filter(physicskit::kQueryHitBlock, layerMask, triggerInteraction);
    physicskit::HitBuffer<physicskit::RaycastHit> buffer;
    // The any-hit flag lets the kit stop at the first accepted shape, which need not be the
    // nearest.
    const physicskit::QueryFilterData data(physicskit::FilterData(), kRaycastQueryFlags | physicskit::kQueryAnyHit);
    // No hit details are requested, since only the existence of a hit is used.
    scene->raycast(ray.m_Origin, ray.m_Direction, QueryDistance(maxDistance), buffer, 0, data, &filter);
    return buffer.hasBlock;
}

// Returns the manager's own array, not a copy. The next call clears it, so callers must finish
// with the results or copy them first. The hits are not sorted here.
dynamic_array<RaycastHit>& RaycastAllInto(PhysicsManager& manager, const Ray& ray, uint32_t layerMask, int triggerInteraction,
                                         float maxDistance)
{
    dynamic_array<RaycastHit>& results = manager.GetRaycastResults();
    // Cleared before the scene test, so a call without a scene does not return the hits of an
    // earlier one.
    results.clear();
    physicskit::Scene* scene = QueryScene();
    if (scene == nullptr)
        return results;
    // The touch type lets the ray go on past a shape and report those behind it.
    CastFilter filter(physicskit::kQueryHitTouch, layerMask, triggerInteraction);
    RaycastCallback callback(manager.GetRaycastHitBuffer(), PhysicsManager::kQueryBufferSize, results);
    callback.block.distance = kLargestFloat;
    const physicskit::QueryFilterData data(physicskit::FilterData(), kRaycastQueryFlags);
    scene->raycast(ray.m_Origin, ray.m_Direction, QueryDistance(maxDistance), callback, RaycastHitFlags(), data, &filter);
    return results;
}

// [SECTION] Box overlap
void OverlapBox(const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation, uint32_t layerMask,
                int triggerInteraction, OverlapVisitor visitor, void* userData)
{
    physicskit::Scene* scene = QueryScene();
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (scene == nullptr)
        return;
    PostFilteredUserCollector collector(layerMask, triggerInteraction, visitor, userData);
    physicskit::OverlapHit single;
    // One slot is enough because the collector answers none for each shape. The local slot stands
    // in when there is no manager to lend its buffer.
    physicskit::HitBuffer<physicskit::OverlapHit> buffer(manager != nullptr ? manager->GetOverlapHitBuffer() : &single, 1);
    const physicskit::QueryFilterData data(physicskit::FilterData(), kOverlapQueryFlags);
    scene->overlap(physicskit::BoxGeometry(halfExtents), physicskit::Pose(center, rotation), buffer, data, &collector);
}

// [SECTION] IRaycast
bool PhysXRaycast::Raycast(const Ray& ray, uint32_t layerMask, int triggerInteraction, RaycastHit& hit, float maxDistance)
{
    return RaycastSingle(ray, layerMask, triggerInteraction, hit, maxDistance);
}

// Adds to the caller's array and keeps what it already holds. That array must not be the manager's
// result array, which is cleared and then read here.
void PhysXRaycast::RaycastAll(const Ray& ray, uint32_t layerMask, int triggerInteraction, dynamic_array<RaycastHit>& hits,
                              float maxDistance)
{
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (manager == nullptr)
        return;
    const dynamic_array<RaycastHit>& found = RaycastAllInto(*manager, ray, layerMask, triggerInteraction, maxDistance);
    hits.reserve(hits.size() + found.size());
    for (const RaycastHit& hit : found)
        hits.push_back(hit);
}

GameObject* PhysXRaycast::GetHitGameObject(const RaycastHit& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    // A body speaks for its colliders: a hit on a child object's collider gives the object that
    // holds the Rigidbody.
    if (Rigidbody* body = hit.collider->GetAttachedRigidbody())
        return body->GetGameObjectPtr();
    return hit.collider->GetGameObjectPtr();
}

// Unlike GetHitGameObject, this ignores any attached body and gives the object the collider itself
// sits on.
GameObject* PhysXRaycast::GetColliderGameObject(const RaycastHit& hit)
{
    return hit.collider != nullptr ? hit.collider->GetGameObjectPtr() : nullptr;
}

// Finds at most one contact per particle and appends it to the results; particles that hit nothing
// add no entry. Candidate shapes are gathered once for the whole batch, then tested particle by
// particle.
void PhysXRaycast::CollideParticles(const ParticleCollisionGroup* groups, int particleCount,
                                    dynamic_array<ParticleCollisionResult>& results, uint32_t layerMask, bool includeDynamic,
                                    int candidateCapacity, int triggerInteraction, bool initialOverlap)
{
    physicskit::Scene* scene = QueryScene();
    if (candidateCapacity <= 0 || particleCount <= 0 || scene == nullptr)
        return;
    const Box batch = BatchBounds(groups, particleCount);
    CollectBroadphaseTerrain collector(layerMask, triggerInteraction, candidateCapacity);
    // The collector does its work in the prefilter, so the postfilter is not requested. Dynamic
    // actors are added on demand.
    uint16_t flags = physicskit::kQueryStatic | physicskit::kQueryPrefilter;
    if (includeDynamic)
        flags |= physicskit::kQueryDynamic;
    physicskit::HitBuffer<physicskit::OverlapHit> none;
    const Vector3f centre = (batch.minimum + batch.maximum) * 0.5f;
    const Vector3f half = (batch.maximum - batch.minimum) * 0.5f;
    scene->overlap(physicskit::BoxGeometry(half), physicskit::Pose(centre, Quaternionf(0, 0, 0, 1)), none,
                   physicskit::QueryFilterData(physicskit::FilterData(), flags), &collector);
    // The other shapes first; height fields take the places of the last ones beyond capacity.
    dynamic_array<const physicskit::Shape*> candidates(kMemTempAlloc);
    const size_t fields = collector.heightFields.size();
    // With a capacity of 8, 7 other shapes and 3 height fields, the total of 10 is too many, so 5
    // others are kept and the 3 fields follow. The subtraction cannot go below zero because the
    // collector already limits the fields to the capacity.
    const size_t keep = collector.others.size() + fields > (size_t)candidateCapacity ? (size_t)candidateCapacity - fields
                                                                                   : collector.others.size();
    for (size_t i = 0; i < keep; ++i)
        candidates.push_back(collector.others[i]);
    for (const physicskit::Shape* shape : collector.heightFields)
        candidates.push_back(shape);
    // Runs parallel to the candidates: the same index means the same shape in both.
    dynamic_array<Box> bounds(kMemTempAlloc);
    for (const physicskit::Shape* shape : candidates)
        bounds.push_back(ShapeBounds(*shape));

    // Rounds up, so 5 particles take 2 groups, the second one partly filled.
    const int groupCount = (particleCount + 3) / 4;
    for (int g = 0; g < groupCount; ++g)
    {
        const ParticleCollisionGroup& group = groups[g];
        Box boxes[4];
        bool touches = false;
        for (int lane = 0; lane < 4; ++lane)
        {
            // Boxes are computed for all four lanes even after a touch is found, because the loop
            // below uses them again.
            boxes[lane] = SegmentBox(group, lane);
            // Lanes past the particle count hold no particle and must not make the group count as
            // touching.
            for (size_t c = 0; c < bounds.size() && !touches; ++c)
                touches = g * 4 + lane < particleCount && boxes[lane].Intersects(bounds[c]);
        }
        if (!touches)
            continue;
        for (int lane = 0; lane < 4 && g * 4 + lane < particleCount; ++lane)
        {
            const Vector3f start = LaneStart(group, lane);
            const Vector3f end = LaneEnd(group, lane);
            const float radius = group.radius[lane];
            bool found = false;
            physicskit::SweepHit best;
            const Collider* bestCollider = nullptr;
            float bestDistance = kLargestFloat;
            for (size_t c = 0; c < candidates.size(); ++c)
            {
                if (!boxes[lane].Intersects(bounds[c]))
                    continue;
                const Collider* collider = static_cast<const Collider*>(candidates[c]->userData);
                // Triggers are left out as collision partners here, even if the trigger setting
                // let them through the filter.
                if (collider == nullptr || (collider->SupportsIsTrigger() && collider->GetIsTrigger()))
                    continue;
                physicskit::SweepHit hit;
                if (!SweepParticle(start, end, radius, *candidates[c], 1e-6f, Vector3f(0, 0, 0), hit))
                    continue;
                // A distance of zero or less means the sphere already overlapped at its start. A
                // distance of -0.2 is accepted with initialOverlap and rejected without it; -1.5
                // is rejected either way.
                if (!(initialOverlap ? hit.distance > -1.0f : hit.distance > 0.0f))
                    continue;
                // The winner is the contact point closest to the start, measured squared, not the
                // shortest sweep distance. On a tie the earlier candidate stays.
                const float d = SqrMagnitude(hit.position - start);
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = hit;
                    bestCollider = collider;
                    found = true;
                }
            }
            if (!found)
                continue;
            Vector3f normal = best.normal;
            // For an initial overlap the normal is rebuilt to point from the contact towards the
            // start, or straight up if the two nearly coincide and no direction can be taken.
            if (best.distance <= 0.0f)
            {
                const Vector3f away = start - best.position;
                const float length = sqrtf(Dot(away, away));
                normal = length > kParticleEpsilon ? away / length : Vector3f(0, 1, 0);
            }
            ParticleCollisionResult result;
            result.index = group.index[lane];
            result.start = start;
            result.end = end;
            result.normal = normal;
            // Moves from the contact to where the sphere's centre rests, just clear of the
            // surface: a contact at y 0 with an upward normal and radius 0.5 gives y 0.500001.
            result.position = best.position + normal * (radius + 1e-6f);
            result.colliderInstanceID = bestCollider->GetInstanceID();
            const Rigidbody* body = bestCollider->GetAttachedRigidbody();
            // Without a body the collider's own ID is stored here as well, so equal IDs mean there
            // is no Rigidbody.
            result.rigidbodyInstanceID = body != nullptr ? body->GetInstanceID() : bestCollider->GetInstanceID();
            results.push_back(result);
        }
    }
}

// Marks for each tested particle whether its path meets one of the given colliders. It needs no
// scene query, since the caller's list takes the place of the filters, and neither layers nor
// trigger settings are looked at.
void PhysXRaycast::TestParticlesInColliders(ParticleTriggerGroup* groups, int particleCount, Collider* const* colliders,
                                            int colliderCount)
{
    if (particleCount <= 0 || colliderCount <= 0)
        return;
    const Box batch = BatchBounds(groups, particleCount);
    dynamic_array<const physicskit::Shape*> candidates(kMemTempAlloc);
    dynamic_array<Box> bounds(kMemTempAlloc);
    for (int i = 0; i < colliderCount; ++i)
    {
        const Collider* collider = colliders[i];
        // Colliders without a shape or on an inactive object are passed over.
        if (collider == nullptr || collider->GetShape() == nullptr || collider->GetGameObjectPtr() == nullptr ||
            !collider->GetGameObject().IsActiveInHierarchy())
            continue;
        const Box box = ShapeBounds(*collider->GetShape());
        // Far colliders are dropped once for the whole batch, which shortens the loops below.
        if (!box.Intersects(batch))
            continue;
        candidates.push_back(collider->GetShape());
        bounds.push_back(box);
    }
    const int groupCount = (particleCount + 3) / 4;
    for (int g = 0; g < groupCount; ++g)
    {
        ParticleTriggerGroup& group = groups[g];
        Box boxes[4];
        bool touches = false;
        for (int lane = 0; lane < 4; ++lane)
        {
            boxes[lane] = SegmentBox(group, lane);
            for (size_t c = 0; c < bounds.size() && !touches; ++c)
                touches = g * 4 + lane < particleCount && boxes[lane].Intersects(bounds[c]);
        }
        // The lanes of a skipped group keep the result they came with, so results must start at 0
        // if they are to read as outside.
        if (!touches)
            continue;
        for (int lane = 0; lane < 4 && g * 4 + lane < particleCount; ++lane)
        {
            int inside = 0;
            // Stops at the first collider met, since the answer is only yes or no.
            for (size_t c = 0; c < candidates.size() && !inside; ++c)
            {
                physicskit::SweepHit hit;
                // The cheap box test comes first and spares most sweeps. Particles that moved 1e-5
                // or less are swept upwards, and a hit counts whatever its distance, including an
                // overlap at the start.
                if (boxes[lane].Intersects(bounds[c]) &&
                    SweepParticle(LaneStart(group, lane), LaneEnd(group, lane), group.radius[lane], *candidates[c], 1e-5f,
                                  Vector3f(0, 1, 0), hit))
                    inside = 1;
            }
            group.result[lane] = inside;
        }
    }
}
