// The kit's queries: scene raycasts over Bullet's ray test with exact hits on the
// primitives, scene overlaps over the broadphase, and the geometry queries (sphere sweeps,
// overlaps, world bounds).

#include <math.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
namespace
{
    const float kNoHit = 3.4028235e38f;

    struct LocalHit
    {
        float t;
        Vector3f normal;
    };

    // Ray o + t d (d of unit length) against a sphere; t = 0 when o lies inside.
    bool RaySphere(const Vector3f& o, const Vector3f& d, const Vector3f& centre, float r, LocalHit& hit)
    {
        const Vector3f m = o - centre;
        const float c = Dot(m, m) - r * r;
        if (c <= 0.0f)
        {
            hit.t = 0.0f;
            hit.normal = -d;
            return true;
        }
        const float b = Dot(m, d);
        if (b > 0.0f)
            return false;
        const float disc = b * b - c;
        if (disc < 0.0f)
            return false;
        hit.t = -b - sqrtf(disc);
        if (hit.t < 0.0f)
            hit.t = 0.0f;
        hit.normal = (m + d * hit.t) / r;
        return true;
    }

    float ClosestOnSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b)
    {
        const Vector3f ab = b - a;
        const float len2 = Dot(ab, ab);
        if (len2 <= 0.0f)
            return 0.0f;
        float s = Dot(p - a, ab) / len2;
        return s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
    }

    // Ray against the capsule around segment a-b.
    bool RayCapsule(const Vector3f& o, const Vector3f& d, const Vector3f& a, const Vector3f& b, float r, LocalHit& hit)
    {
        const Vector3f ab = b - a;
        const Vector3f nearest = a + ab * ClosestOnSegment(o, a, b);
        if (SqrMagnitude(o - nearest) <= r * r)
        {
            hit.t = 0.0f;
            hit.normal = -d;
            return true;
        }
        float best = kNoHit;
        Vector3f bestNormal(0, 0, 0);
        // The side: an infinite cylinder about the axis, kept between the ends.
        const float len2 = Dot(ab, ab);
        if (len2 > 0.0f)
        {
            const Vector3f axis = ab / sqrtf(len2);
            const Vector3f m = o - a;
            const Vector3f dp = d - axis * Dot(d, axis);
            const Vector3f mp = m - axis * Dot(m, axis);
            const float qa = Dot(dp, dp);
            const float qb = Dot(mp, dp);
            const float qc = Dot(mp, mp) - r * r;
            if (qa > 1e-12f)
            {
                const float disc = qb * qb - qa * qc;
                if (disc >= 0.0f)
                {
                    const float t = (-qb - sqrtf(disc)) / qa;
                    const float along = Dot(m + d * t, axis);
                    if (t >= 0.0f && along >= 0.0f && along * along <= len2)
                    {
                        best = t;
                        const Vector3f p = m + d * t;
                        bestNormal = (p - axis * along) / r;
                    }
                }
            }
        }
        LocalHit cap;
        if (RaySphere(o, d, a, r, cap) && cap.t < best)
        {
            best = cap.t;
            bestNormal = cap.normal;
        }
        if (RaySphere(o, d, b, r, cap) && cap.t < best)
        {
            best = cap.t;
            bestNormal = cap.normal;
        }
        if (best == kNoHit)
            return false;
        hit.t = best;
        hit.normal = bestNormal;
        return true;
    }

    // Ray against a box of half extents h grown by r on every side (r = 0: the box itself);
    // with region, only hits whose other two coordinates lie on the unrounded face.
    bool RayBoxSlabs(const Vector3f& o, const Vector3f& d, const Vector3f& h, float r, bool region, LocalHit& hit)
    {
        float enter = -kNoHit, exit = kNoHit;
        int axis = -1;
        float sign = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            const float extent = h[i] + r;
            if (fabsf(d[i]) < 1e-12f)
            {
                if (o[i] < -extent || o[i] > extent)
                    return false;
                continue;
            }
            float t0 = (-extent - o[i]) / d[i];
            float t1 = (extent - o[i]) / d[i];
            float s = -1.0f;
            if (t0 > t1)
            {
                const float swap = t0;
                t0 = t1;
                t1 = swap;
                s = 1.0f;
            }
            if (t0 > enter)
            {
                enter = t0;
                axis = i;
                sign = s;
            }
            if (t1 < exit)
                exit = t1;
            if (enter > exit)
                return false;
        }
        if (exit < 0.0f)
            return false;
        if (enter <= 0.0f || axis < 0)
        {
            hit.t = 0.0f;
            hit.normal = -d;
            return !region;
        }
        if (region)
        {
            const Vector3f p = o + d * enter;
            for (int i = 0; i < 3; ++i)
                if (i != axis && fabsf(p[i]) > h[i])
                    return false;
        }
        hit.t = enter;
        hit.normal = Vector3f(0, 0, 0);
        hit.normal[axis] = sign;
        return true;
    }

    // Ray against the box of half extents h rounded by r (a swept sphere of radius r).
    bool RayRoundedBox(const Vector3f& o, const Vector3f& d, const Vector3f& h, float r, LocalHit& hit)
    {
        // Inside the rounded box: the point's distance to the box is at most r.
        Vector3f clamped;
        for (int i = 0; i < 3; ++i)
            clamped[i] = o[i] < -h[i] ? -h[i] : (o[i] > h[i] ? h[i] : o[i]);
        if (SqrMagnitude(o - clamped) <= r * r)
        {
            hit.t = 0.0f;
            hit.normal = -d;
            return true;
        }
        if (r <= 0.0f)
            return RayBoxSlabs(o, d, h, 0.0f, false, hit);
        float best = kNoHit;
        Vector3f bestNormal(0, 0, 0);
        LocalHit candidate;
        if (RayBoxSlabs(o, d, h, r, true, candidate))
        {
            best = candidate.t;
            bestNormal = candidate.normal;
        }
        for (int axis = 0; axis < 3; ++axis)
        {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int su = -1; su <= 1; su += 2)
                for (int sv = -1; sv <= 1; sv += 2)
                {
                    Vector3f a(0, 0, 0), b(0, 0, 0);
                    a[axis] = -h[axis];
                    b[axis] = h[axis];
                    a[u] = b[u] = su * h[u];
                    a[v] = b[v] = sv * h[v];
                    if (RayCapsule(o, d, a, b, r, candidate) && candidate.t < best)
                    {
                        best = candidate.t;
                        bestNormal = candidate.normal;
                    }
                }
        }
        if (best == kNoHit)
            return false;
        hit.t = best;
        hit.normal = bestNormal;
        return true;
    }

    // A ray (world) against a geometry at pose, grown by radius: the exact hit.
    bool RayGeometry(const Vector3f& origin, const Vector3f& dir, const Geometry& geometry, const Pose& pose, float radius,
                     LocalHit& hit)
    {
        const Vector3f o = pose.RotateInverse(origin - pose.p);
        const Vector3f d = pose.RotateInverse(dir);
        bool ok;
        switch (geometry.type)
        {
            case kGeometryBox:
                ok = RayRoundedBox(o, d, static_cast<const BoxGeometry&>(geometry).halfExtents, radius, hit);
                break;
            case kGeometrySphere:
                ok = RaySphere(o, d, Vector3f(0, 0, 0), static_cast<const SphereGeometry&>(geometry).radius + radius, hit);
                break;
            case kGeometryCapsule:
            {
                const CapsuleGeometry& c = static_cast<const CapsuleGeometry&>(geometry);
                ok = RayCapsule(o, d, Vector3f(-c.halfHeight, 0, 0), Vector3f(c.halfHeight, 0, 0), c.radius + radius, hit);
                break;
            }
            case kGeometryConvexMesh:
            {
                // Grown by the radius face by face: a little wide at the hull's edges.
                ConvexMeshGeometry grown = static_cast<const ConvexMeshGeometry&>(geometry);
                ok = radius == 0.0f && KitRayConvexMesh(grown, o, d, hit.t, hit.normal);
                break;
            }
            default: return false;
        }
        if (ok)
            hit.normal = pose.Rotate(hit.normal);
        return ok;
    }

    // The closest point of a geometry to p (world) and whether p lies inside it; for a
    // point inside, the depth to the nearest surface and that surface's outward normal.
    struct ClosestPoint
    {
        Vector3f point;
        Vector3f normal;
        float distance;  // negative inside
    };

    // Ericson's closest point of triangle abc to p.
    Vector3f ClosestOnTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
    {
        const Vector3f ab = b - a, ac = c - a, ap = p - a;
        const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
        if (d1 <= 0.0f && d2 <= 0.0f)
            return a;
        const Vector3f bp = p - b;
        const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
        if (d3 >= 0.0f && d4 <= d3)
            return b;
        const float vc = d1 * d4 - d3 * d2;
        if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
            return a + ab * (d1 / (d1 - d3));
        const Vector3f cp = p - c;
        const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
        if (d6 >= 0.0f && d5 <= d6)
            return c;
        const float vb = d5 * d2 - d1 * d6;
        if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
            return a + ac * (d2 / (d2 - d6));
        const float va = d3 * d6 - d5 * d4;
        if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
            return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
        const float denom = 1.0f / (va + vb + vc);
        return a + ab * (vb * denom) + ac * (vc * denom);
    }

    // In the mesh's frame. A triangle mesh has no inside: the distance is never negative.
    bool ClosestPointOnMesh(const Vector3f& p, const Geometry& geometry, ClosestPoint& out)
    {
        if (geometry.type == kGeometryConvexMesh)
        {
            btConvexShape* shape = KitMakeBtConvexShape(geometry);
            if (shape == nullptr)
                return false;
            static_cast<btConvexHullShape*>(shape)->setMargin(0.0f);
            btGjkEpaSolver2::sResults results;
            const btScalar distance = btGjkEpaSolver2::SignedDistance(ToBt(p), 0.0f, shape, btTransform::getIdentity(), results);
            KitDeleteBtShape(shape);
            if (distance == SIMD_INFINITY)
                return false;
            const float inflation = static_cast<const ConvexMeshGeometry&>(geometry).convexMesh->getInflation();
            out.point = FromBt(results.witnesses[0]);
            out.normal = FromBt(results.normal);
            if (distance < 0.0f)
                out.normal = -out.normal;
            const float length = sqrtf(Dot(out.normal, out.normal));
            out.normal = length > 1e-9f ? out.normal / length : Vector3f(0, 1, 0);
            out.point = out.point + out.normal * inflation;
            out.distance = (float)distance - inflation;
            return true;
        }
        const TriangleMeshGeometry& mesh = static_cast<const TriangleMeshGeometry&>(geometry);
        const TriangleMesh& data = *mesh.triangleMesh;
        const Vector3f* vertices = data.getVertices();
        const uint16_t* indices = data.getTriangles();
        const Vector3f s = mesh.scale.scale;
        float best = kNoHit;
        for (uint32_t t = 0; t < data.getNbTriangles(); ++t)
        {
            Vector3f corner[3];
            for (int k = 0; k < 3; ++k)
            {
                const Vector3f& v = vertices[indices[3 * t + k]];
                corner[k] = Vector3f(v.x * s.x, v.y * s.y, v.z * s.z);
            }
            const Vector3f q = ClosestOnTriangle(p, corner[0], corner[1], corner[2]);
            const Vector3f delta = p - q;
            const float d2 = Dot(delta, delta);
            if (d2 < best)
            {
                best = d2;
                out.point = q;
            }
        }
        if (best == kNoHit)
            return false;
        out.distance = sqrtf(best);
        out.normal = out.distance > 1e-9f ? (p - out.point) / out.distance : Vector3f(0, 1, 0);
        return true;
    }

    ClosestPoint ClosestPointOnGeometry(const Vector3f& world, const Geometry& geometry, const Pose& pose)
    {
        const Vector3f p = pose.RotateInverse(world - pose.p);
        ClosestPoint out;
        switch (geometry.type)
        {
            case kGeometryBox:
            {
                const Vector3f h = static_cast<const BoxGeometry&>(geometry).halfExtents;
                Vector3f q;
                bool inside = true;
                for (int i = 0; i < 3; ++i)
                {
                    q[i] = p[i] < -h[i] ? -h[i] : (p[i] > h[i] ? h[i] : p[i]);
                    inside = inside && q[i] == p[i];
                }
                if (!inside)
                {
                    const Vector3f delta = p - q;
                    out.distance = sqrtf(Dot(delta, delta));
                    out.point = q;
                    out.normal = delta / out.distance;
                    break;
                }
                int axis = 0;
                float depth = h[0] - fabsf(p[0]);
                for (int i = 1; i < 3; ++i)
                    if (h[i] - fabsf(p[i]) < depth)
                    {
                        depth = h[i] - fabsf(p[i]);
                        axis = i;
                    }
                out.normal = Vector3f(0, 0, 0);
                out.normal[axis] = p[axis] < 0 ? -1.0f : 1.0f;
                out.point = p;
                out.point[axis] = out.normal[axis] * h[axis];
                out.distance = -depth;
                break;
            }
            case kGeometrySphere:
            case kGeometryCapsule:
            {
                Vector3f centre(0, 0, 0);
                float r;
                if (geometry.type == kGeometrySphere)
                    r = static_cast<const SphereGeometry&>(geometry).radius;
                else
                {
                    const CapsuleGeometry& c = static_cast<const CapsuleGeometry&>(geometry);
                    r = c.radius;
                    centre.x = p.x < -c.halfHeight ? -c.halfHeight : (p.x > c.halfHeight ? c.halfHeight : p.x);
                }
                const Vector3f delta = p - centre;
                const float length = sqrtf(Dot(delta, delta));
                out.normal = length > 1e-9f ? delta / length : Vector3f(0, 1, 0);
                out.point = centre + out.normal * r;
                out.distance = length - r;
                break;
            }
            case kGeometryConvexMesh:
            case kGeometryTriangleMesh:
                if (!ClosestPointOnMesh(p, geometry, out))
                {
                    out.point = p;
                    out.normal = Vector3f(0, 1, 0);
                    out.distance = kNoHit;
                }
                break;
            default:
                out.point = p;
                out.normal = Vector3f(0, 1, 0);
                out.distance = kNoHit;
                break;
        }
        out.point = pose.TransformPoint(out.point);
        out.normal = pose.Rotate(out.normal);
        return out;
    }

    bool IsDynamicObject(const btCollisionObject* object)
    {
        if (object->getUserIndex() == kObjectBody)
            return true;
        if (object->getUserIndex() == kObjectOwnShape)
            return static_cast<ShapeImpl*>(object->getUserPointer())->m_Actor.IsDynamic();
        return false;
    }

    bool PassesQueryFlags(const ShapeImpl& shape, uint16_t flags)
    {
        if (!shape.IsQueryShape())
            return false;
        return shape.m_Actor.IsDynamic() ? (flags & kQueryDynamic) != 0 : (flags & kQueryStatic) != 0;
    }

    template<class Hit>
    struct TouchSink
    {
        HitCallback<Hit>& callback;
        uint32_t count = 0;
        bool stopped = false;

        explicit TouchSink(HitCallback<Hit>& c) : callback(c) {}
        void Add(const Hit& hit)
        {
            if (callback.touches == nullptr || callback.maxNbTouches == 0)
                return;
            callback.touches[count++] = hit;
            if (count == callback.maxNbTouches)
            {
                stopped = !callback.processTouches(callback.touches, count);
                count = 0;
            }
        }
        void Finish()
        {
            if (count > 0)
                callback.processTouches(callback.touches, count);
            callback.nbTouches = count;
            callback.finalizeQuery();
        }
    };

    // What the ray and sweep callbacks share: which objects and shapes are candidates (the
    // query flags and the pre-filter), and where a hit goes (the post-filter, then the block
    // or the touches).
    template<class Hit>
    struct KitQuerySink
    {
        KitQuerySink(HitCallback<Hit>& callback, const QueryFilterData& filter, QueryFilterCallback* filterCallback)
            : m_Callback(callback), m_Filter(filter), m_FilterCallback(filterCallback), m_Touches(callback)
        {
        }

        bool Wants(const btBroadphaseProxy* proxy) const
        {
            if (m_Stop)
                return false;
            const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return IsDynamicObject(object) ? (m_Filter.flags & kQueryDynamic) != 0 : (m_Filter.flags & kQueryStatic) != 0;
        }

        // The hit's kit shape, or null when it is not a candidate; type is what the
        // pre-filter made of it.
        ShapeImpl* Candidate(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info, QueryHitType& type)
        {
            ShapeImpl* shape = ShapeOfObject(object, info != nullptr ? info->m_triangleIndex : -1);
            if (shape == nullptr || !PassesQueryFlags(*shape, m_Filter.flags))
                return nullptr;
            type = (m_Filter.flags & kQueryNoBlock) ? kQueryHitTouch : kQueryHitBlock;
            if ((m_Filter.flags & kQueryPrefilter) && m_FilterCallback != nullptr)
            {
                uint16_t flags = m_Filter.flags;
                type = m_FilterCallback->preFilter(m_Filter.data, shape, &shape->m_Actor.Kit(), flags);
                if (type == kQueryHitNone)
                    return nullptr;
            }
            return shape;
        }

        // The actor, the shape and a triangle mesh's source triangle.
        static void Identify(ShapeImpl& shape, const btCollisionWorld::LocalShapeInfo* info, Hit& hit)
        {
            hit.actor = &shape.m_Actor.Kit();
            hit.shape = &shape;
            if (shape.m_Geometry.getType() == kGeometryTriangleMesh && info != nullptr)
            {
                const TriangleMesh& mesh = *shape.m_Geometry.triangleMesh().triangleMesh;
                const uint32_t triangle = (uint32_t)info->m_triangleIndex;
                if (triangle < mesh.getNbTriangles())
                    hit.faceIndex = mesh.getTrianglesRemap()[triangle];
            }
        }

        // True when the hit blocks (the caller shortens its search to it).
        bool Deliver(const Hit& hit, QueryHitType type)
        {
            if ((m_Filter.flags & kQueryPostfilter) && m_FilterCallback != nullptr)
            {
                type = m_FilterCallback->postFilter(m_Filter.data, hit);
                if (type == kQueryHitNone)
                    return false;
            }
            if (type == kQueryHitBlock)
            {
                if (!m_Callback.hasBlock || hit.distance < m_Callback.block.distance)
                {
                    m_Callback.block = hit;
                    m_Callback.hasBlock = true;
                }
            }
            else
            {
                m_Touches.Add(hit);
                m_Stop = m_Touches.stopped;
            }
            if (m_Filter.flags & kQueryAnyHit)
                m_Stop = true;
            return type == kQueryHitBlock;
        }

        HitCallback<Hit>& m_Callback;
        const QueryFilterData& m_Filter;
        QueryFilterCallback* m_FilterCallback;
        TouchSink<Hit> m_Touches;
        bool m_Stop = false;
    };

    // Bullet's ray test hands its candidates here; hits are redone exactly per kit shape.
    struct KitRayCallback final : btCollisionWorld::RayResultCallback, KitQuerySink<RaycastHit>
    {
        KitRayCallback(const Vector3f& origin, const Vector3f& dir, float length, float maxDistance,
                       HitCallback<RaycastHit>& callback, const QueryFilterData& filter, QueryFilterCallback* filterCallback)
            : KitQuerySink<RaycastHit>(callback, filter, filterCallback), m_Origin(origin), m_Dir(dir), m_Length(length),
              m_MaxDistance(maxDistance)
        {
        }

        bool needsCollision(btBroadphaseProxy* proxy) const override { return Wants(proxy); }

        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
        {
            if (m_Stop)
                return 0.0f;
            QueryHitType type = kQueryHitNone;
            ShapeImpl* shape = Candidate(result.m_collisionObject, result.m_localShapeInfo, type);
            if (shape == nullptr)
                return m_closestHitFraction;
            RaycastHit hit;
            hit.flags = kHitPosition | kHitNormal | kHitDistance | kHitUV;
            Identify(*shape, result.m_localShapeInfo, hit);
            LocalHit exact;
            // Bullet's triangle hits are exact already.
            if (shape->m_Geometry.getType() != kGeometryTriangleMesh &&
                RayGeometry(m_Origin, m_Dir, shape->m_Geometry.any(), shape->GetWorldPose(), 0.0f, exact))
            {
                hit.distance = exact.t;
                hit.normal = exact.normal;
            }
            else
            {
                hit.distance = result.m_hitFraction * m_Length;
                const btVector3 n = normalInWorldSpace ? result.m_hitNormalLocal
                                                       : result.m_collisionObject->getWorldTransform().getBasis() *
                                                             result.m_hitNormalLocal;
                hit.normal = FromBt(n);
            }
            if (hit.distance > m_MaxDistance)
                return m_closestHitFraction;
            hit.position = m_Origin + m_Dir * hit.distance;
            if (Deliver(hit, type))
                m_closestHitFraction = btMin(m_closestHitFraction, btScalar(hit.distance / m_Length) + btScalar(1e-6f));
            if (m_Stop)
                m_closestHitFraction = 0.0f;
            return m_closestHitFraction;
        }

        Vector3f m_Origin, m_Dir;
        float m_Length, m_MaxDistance;
    };

    // Bullet's convex sweep hands its candidates here; the nearest block is kept.
    struct KitSweepCallback final : btCollisionWorld::ConvexResultCallback, KitQuerySink<SweepHit>
    {
        KitSweepCallback(const Vector3f& dir, float distance, HitCallback<SweepHit>& callback, const QueryFilterData& filter,
                         QueryFilterCallback* filterCallback)
            : KitQuerySink<SweepHit>(callback, filter, filterCallback), m_Dir(dir), m_Distance(distance)
        {
        }

        bool needsCollision(btBroadphaseProxy* proxy) const override { return Wants(proxy); }

        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
        {
            if (m_Stop)
                return m_closestHitFraction;
            const btVector3 n = normalInWorldSpace ? result.m_hitNormalLocal
                                                   : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                         result.m_hitNormalLocal;
            // Touching at the start: a block only when the sweep moves into the surface.
            if (!(result.m_hitFraction > 0.0f) && !(n.dot(ToBt(m_Dir)) < 0.0f))
                return m_closestHitFraction;
            QueryHitType type = kQueryHitNone;
            ShapeImpl* shape = Candidate(result.m_hitCollisionObject, result.m_localShapeInfo, type);
            if (shape == nullptr)
                return m_closestHitFraction;
            SweepHit hit;
            hit.flags = kHitDefault;
            Identify(*shape, result.m_localShapeInfo, hit);
            hit.distance = btMax(result.m_hitFraction, btScalar(0)) * m_Distance;
            Vector3f normal = FromBt(n);
            const float length = sqrtf(Dot(normal, normal));
            normal = length > 1e-9f ? normal / length : -m_Dir;
            // Towards the swept geometry's side.
            if (Dot(normal, m_Dir) > 0.0f)
                normal = -normal;
            hit.normal = normal;
            hit.position = FromBt(result.m_hitPointLocal);
            if (Deliver(hit, type))
                m_closestHitFraction = btMin(m_closestHitFraction, result.m_hitFraction);
            return m_closestHitFraction;
        }

        Vector3f m_Dir;
        float m_Distance;
    };

    struct CollectObjects final : btBroadphaseAabbCallback
    {
        bool process(const btBroadphaseProxy* proxy) override
        {
            objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
        btAlignedObjectArray<const btCollisionObject*> objects;
    };
}

// [SECTION] Scene queries
bool SceneImpl::raycast(const Vector3f& origin, const Vector3f& unitDir, float distance, HitCallback<RaycastHit>& callback,
                        uint16_t, const QueryFilterData& filter, QueryFilterCallback* filterCallback)
{
    callback.hasBlock = false;
    callback.nbTouches = 0;
    if (!IsFiniteVector(origin) || !IsFiniteVector(unitDir) || !(distance >= 0.0f) ||
        fabsf(SqrMagnitude(unitDir) - 1.0f) > 1e-3f)
    {
        KIT_REPORT(kErrorInvalidParameter, "raycast: invalid ray");
        return false;
    }
    if (m_World->getNumCollisionObjects() == 0)
        return false;
    // Bullet needs a finite segment: no longer than the way out of the world's bounds.
    btVector3 worldMin, worldMax;
    m_Broadphase->getBroadphaseAabb(worldMin, worldMax);
    float reach = 0.0f;
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f c((corner & 1) ? worldMax.x() : worldMin.x(), (corner & 2) ? worldMax.y() : worldMin.y(),
                         (corner & 4) ? worldMax.z() : worldMin.z());
        reach = btMax(reach, sqrtf(SqrMagnitude(c - origin)));
    }
    const float length = btMin(distance, reach + 1.0f);
    KitRayCallback ray(origin, unitDir, length, distance, callback, filter, filterCallback);
    m_World->rayTest(ToBt(origin), ToBt(origin + unitDir * length), ray);
    ray.m_Touches.Finish();
    return callback.hasAnyHits();
}

bool SceneImpl::overlap(const Geometry& geometry, const Pose& pose, HitCallback<OverlapHit>& callback,
                        const QueryFilterData& filter, QueryFilterCallback* filterCallback)
{
    callback.hasBlock = false;
    callback.nbTouches = 0;
    if (!IsValidGeometry(geometry) || !pose.IsValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "overlap: invalid geometry or pose");
        return false;
    }
    const Bounds3 bounds = GeometryQuery::getWorldBounds(geometry, pose, 1.0f);
    CollectObjects candidates;
    m_Broadphase->aabbTest(ToBt(bounds.minimum), ToBt(bounds.maximum), candidates);
    TouchSink<OverlapHit> touches(callback);
    bool stop = false;
    for (int i = 0; i < candidates.objects.size() && !stop; ++i)
    {
        ShapeImpl* shapes[64];
        const btCollisionObject* object = candidates.objects[i];
        int count = 0;
        if (object->getUserIndex() == kObjectOwnShape)
            shapes[count++] = static_cast<ShapeImpl*>(object->getUserPointer());
        else if (object->getUserIndex() == kObjectBody && !object->getCollisionShape()->isCompound())
        {
            if (ShapeImpl* shape = ShapeOfBt(object->getCollisionShape()))
                shapes[count++] = shape;
        }
        else if (object->getUserIndex() == kObjectBody)
        {
            const btCompoundShape* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
            for (int c = 0; c < compound->getNumChildShapes() && count < 64; ++c)
                if (ShapeImpl* shape = ShapeOfBt(compound->getChildShape(c)))
                    shapes[count++] = shape;
        }
        for (int s = 0; s < count && !stop; ++s)
        {
            ShapeImpl& shape = *shapes[s];
            if (!PassesQueryFlags(shape, filter.flags))
                continue;
            RigidActor* actor = &shape.m_Actor.Kit();
            QueryHitType type = (filter.flags & kQueryNoBlock) ? kQueryHitTouch : kQueryHitBlock;
            if ((filter.flags & kQueryPrefilter) && filterCallback != nullptr)
            {
                uint16_t flags = filter.flags;
                type = filterCallback->preFilter(filter.data, &shape, actor, flags);
                if (type == kQueryHitNone)
                    continue;
            }
            const Pose shapePose = shape.GetWorldPose();
            if (!GeometryQuery::getWorldBounds(shape.m_Geometry.any(), shapePose, 1.0f).Intersects(bounds) ||
                !GeometryQuery::overlap(geometry, pose, shape.m_Geometry.any(), shapePose))
                continue;
            OverlapHit hit;
            hit.actor = actor;
            hit.shape = &shape;
            if ((filter.flags & kQueryPostfilter) && filterCallback != nullptr)
            {
                type = filterCallback->postFilter(filter.data, hit);
                if (type == kQueryHitNone)
                    continue;
            }
            if (type == kQueryHitBlock)
            {
                callback.block = hit;
                callback.hasBlock = true;
                stop = true;
            }
            else
            {
                touches.Add(hit);
                stop = touches.stopped;
            }
            if (filter.flags & kQueryAnyHit)
                stop = true;
        }
    }
    touches.Finish();
    return callback.hasAnyHits();
}

bool SceneImpl::sweep(const Geometry& geometry, const Pose& pose, const Vector3f& unitDir, float distance,
                      HitCallback<SweepHit>& callback, uint16_t, const QueryFilterData& filter,
                      QueryFilterCallback* filterCallback, float inflation)
{
    callback.hasBlock = false;
    callback.nbTouches = 0;
    const bool swept = geometry.type == kGeometrySphere || geometry.type == kGeometryCapsule || geometry.type == kGeometryBox;
    if (!swept || !IsValidGeometry(geometry) || !pose.IsValid() || !IsFiniteVector(unitDir) || !(distance >= 0.0f) ||
        !(distance < 3.4028235e38f) || !(inflation >= 0.0f) || fabsf(SqrMagnitude(unitDir) - 1.0f) > 1e-3f)
    {
        KIT_REPORT(kErrorInvalidParameter, "sweep: a sphere, capsule or box along a unit direction, finite values");
        return false;
    }
    if (distance == 0.0f || m_World->getNumCollisionObjects() == 0)
        return false;
    GeometryHolder grown(geometry);
    switch (geometry.type)
    {
        case kGeometrySphere: grown = GeometryHolder(SphereGeometry(grown.sphere().radius + inflation)); break;
        case kGeometryCapsule:
            grown = GeometryHolder(CapsuleGeometry(grown.capsule().radius + inflation, grown.capsule().halfHeight));
            break;
        default:
            grown = GeometryHolder(BoxGeometry(grown.box().halfExtents + Vector3f(inflation, inflation, inflation)));
            break;
    }
    btConvexShape* shape = KitMakeBtConvexShape(grown.any());
    if (shape == nullptr)
        return false;
    btTransform from = ToBt(pose);
    btTransform to = from;
    to.setOrigin(ToBt(pose.p + unitDir * distance));
    KitSweepCallback sweep(unitDir, distance, callback, filter, filterCallback);
    m_World->convexSweepTest(shape, from, to, sweep, 0.0f);
    sweep.m_Touches.Finish();
    KitDeleteBtShape(shape);
    return callback.hasAnyHits();
}

// [SECTION] Geometry queries
namespace
{
    // A sphere swept against a hull or a triangle mesh through Bullet's convex cast (meshes have
    // no closed form for a grown ray). A hull's inflation grows the sphere instead.
    bool KitSweepSphereMesh(const Vector3f& origin, const Vector3f& unitDir, float distance, float radius,
                            const Geometry& mesh, const Pose& pose, SweepHit& hit)
    {
        if (!(distance > 0.0f))
            return false;
        btCollisionShape* shape = KitMakeBtShape(mesh);
        if (shape == nullptr)
            return false;
        float swept = radius;
        if (mesh.type == kGeometryConvexMesh)
        {
            shape->setMargin(0.0f);
            swept += static_cast<const ConvexMeshGeometry&>(mesh).convexMesh->getInflation();
        }
        bool found = false;
        if (swept > 0.0f)
        {
            btSphereShape sphere(swept);
            const btVector3 from = ToBt(origin);
            const btVector3 to = ToBt(origin + unitDir * distance);
            btCollisionWorld::ClosestConvexResultCallback result(from, to);
            btCollisionObject object;
            object.setCollisionShape(shape);
            object.setWorldTransform(ToBt(pose));
            btTransform start = btTransform::getIdentity(), end = btTransform::getIdentity();
            start.setOrigin(from);
            end.setOrigin(to);
            btCollisionWorld::objectQuerySingle(&sphere, start, end, &object, shape, object.getWorldTransform(), result, 0.0f);
            found = result.hasHit();
            if (found)
            {
                hit.distance = result.m_closestHitFraction * distance;
                Vector3f normal = FromBt(result.m_hitNormalWorld);
                const float length = sqrtf(Dot(normal, normal));
                normal = length > 1e-9f ? normal / length : -unitDir;
                // Towards the sphere's side.
                if (Dot(normal, unitDir) > 0.0f)
                    normal = -normal;
                hit.normal = normal;
                hit.position = origin + unitDir * hit.distance - normal * radius;
            }
        }
        else
        {
            LocalHit exact;
            found = RayGeometry(origin, unitDir, mesh, pose, 0.0f, exact) && exact.t <= distance;
            if (found)
            {
                hit.distance = exact.t;
                hit.normal = exact.normal;
                hit.position = origin + unitDir * exact.t;
            }
        }
        KitDeleteBtShape(shape);
        return found;
    }
}

bool GeometryQuery::sweep(const Vector3f& unitDir, float distance, const Geometry& geometry0, const Pose& pose0,
                          const Geometry& geometry1, const Pose& pose1, SweepHit& hit, uint16_t hitFlags, float inflation)
{
    if (geometry0.type != kGeometrySphere || !IsValidGeometry(geometry0) || !IsValidGeometry(geometry1) ||
        !IsFiniteVector(unitDir) || !(distance >= 0.0f))
    {
        KIT_REPORT(kErrorInvalidParameter, "GeometryQuery::sweep: a sphere swept against a primitive, finite values");
        return false;
    }
    const float radius = static_cast<const SphereGeometry&>(geometry0).radius + inflation;
    hit.flags = kHitPosition | kHitNormal | kHitDistance;
    hit.faceIndex = 0xFFFFFFFFu;
    if (!(hitFlags & kHitAssumeNoInitialOverlap))
    {
        const ClosestPoint closest = ClosestPointOnGeometry(pose0.p, geometry1, pose1);
        if (closest.distance <= radius)
        {
            if (hitFlags & kHitMTD)
            {
                hit.distance = closest.distance - radius;
                hit.normal = closest.normal;
                hit.position = closest.point;
            }
            else
            {
                hit.distance = 0.0f;
                hit.normal = -unitDir;
                hit.position = pose0.p;
            }
            return true;
        }
    }
    if (geometry1.type == kGeometryTriangleMesh || geometry1.type == kGeometryConvexMesh)
        return KitSweepSphereMesh(pose0.p, unitDir, distance, radius, geometry1, pose1, hit);
    // The centre's ray against the geometry grown by the radius.
    LocalHit exact;
    if (!RayGeometry(pose0.p, unitDir, geometry1, pose1, radius, exact) || exact.t > distance)
        return false;
    hit.distance = exact.t;
    hit.normal = exact.normal;
    hit.position = pose0.p + unitDir * exact.t - exact.normal * radius;
    return true;
}

bool GeometryQuery::overlap(const Geometry& geometry0, const Pose& pose0, const Geometry& geometry1, const Pose& pose1)
{
    if (geometry0.type == kGeometrySphere)
        return ClosestPointOnGeometry(pose0.p, geometry1, pose1).distance <= static_cast<const SphereGeometry&>(geometry0).radius;
    if (geometry1.type == kGeometrySphere)
        return ClosestPointOnGeometry(pose1.p, geometry0, pose0).distance <= static_cast<const SphereGeometry&>(geometry1).radius;
    if (geometry1.type == kGeometryTriangleMesh)
        return geometry0.type != kGeometryTriangleMesh &&
               KitOverlapTriangleMesh(geometry0, pose0, static_cast<const TriangleMeshGeometry&>(geometry1), pose1);
    if (geometry0.type == kGeometryTriangleMesh)
        return KitOverlapTriangleMesh(geometry1, pose1, static_cast<const TriangleMeshGeometry&>(geometry0), pose0);
    btConvexShape* a = KitMakeBtConvexShape(geometry0);
    btConvexShape* b = KitMakeBtConvexShape(geometry1);
    bool result = false;
    if (a != nullptr && b != nullptr)
    {
        a->setMargin(0.0f);
        b->setMargin(0.0f);
        btGjkEpaSolver2::sResults results;
        result = !btGjkEpaSolver2::Distance(a, ToBt(pose0), b, ToBt(pose1), btVector3(1, 0, 0), results) ||
                 results.distance <= 0.0f;
    }
    KitDeleteBtShape(a);
    KitDeleteBtShape(b);
    return result;
}

Bounds3 GeometryQuery::getWorldBounds(const Geometry& geometry, const Pose& pose, float inflation)
{
    Vector3f extent(0, 0, 0);
    // |R| h: the box's extents along the world axes.
    const Vector3f ex = pose.Rotate(Vector3f(1, 0, 0));
    const Vector3f ey = pose.Rotate(Vector3f(0, 1, 0));
    const Vector3f ez = pose.Rotate(Vector3f(0, 0, 1));
    switch (geometry.type)
    {
        case kGeometryBox:
        {
            const Vector3f h = static_cast<const BoxGeometry&>(geometry).halfExtents;
            for (int i = 0; i < 3; ++i)
                extent[i] = fabsf(ex[i]) * h.x + fabsf(ey[i]) * h.y + fabsf(ez[i]) * h.z;
            break;
        }
        case kGeometrySphere:
        {
            const float r = static_cast<const SphereGeometry&>(geometry).radius;
            extent = Vector3f(r, r, r);
            break;
        }
        case kGeometryCapsule:
        {
            const CapsuleGeometry& c = static_cast<const CapsuleGeometry&>(geometry);
            for (int i = 0; i < 3; ++i)
                extent[i] = fabsf(ex[i]) * c.halfHeight + c.radius;
            break;
        }
        case kGeometryConvexMesh:
        case kGeometryTriangleMesh:
        case kGeometryHeightField:
        {
            // The local box turned into the world, grown about its own centre.
            const Bounds3 local = KitMeshLocalBounds(geometry);
            const Vector3f centre = (local.minimum + local.maximum) * 0.5f;
            const Vector3f h = (local.maximum - local.minimum) * 0.5f;
            for (int i = 0; i < 3; ++i)
                extent[i] = (fabsf(ex[i]) * h.x + fabsf(ey[i]) * h.y + fabsf(ez[i]) * h.z) * inflation;
            const Vector3f world = pose.TransformPoint(centre);
            Bounds3 out;
            out.minimum = world - extent;
            out.maximum = world + extent;
            return out;
        }
        default: break;
    }
    extent *= inflation;
    Bounds3 out;
    out.minimum = pose.p - extent;
    out.maximum = pose.p + extent;
    return out;
}
}  // namespace physicskit
