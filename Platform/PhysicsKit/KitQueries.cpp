// The kit's queries: scene raycasts over Bullet's ray test with exact hits on the
// primitives, scene overlaps over the broadphase, scene sweeps over the broadphase's
// candidates met exactly shape by shape, and the geometry queries (sphere sweeps, overlaps,
// world bounds).

#include <math.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
namespace
{
    // The largest finite float marks "nothing found yet" in the nearest-hit searches, and
    // ClosestPointOnGeometry returns it as the distance of a geometry it can't measure. The
    // searches test for it with ==, so it has to be stored unchanged and not computed with first.
    const float kNoHit = 3.4028235e38f;

    // t is the advance along a unit ray, so it is a distance. The normal is in the frame of the
    // ray that was passed in. Read either field only after the test returned true, since
    // RayBoxSlabs can write to both and still return false.
    struct LocalHit
    {
        float t;
        Vector3f normal;
    };

    // Ray o + t d (d of unit length) against a sphere; t = 0 when o lies inside.
    bool RaySphere(const Vector3f& o, const Vector3f& d, const Vector3f& centre, float r, LocalHit& hit)
    {
        // With m the start relative to the centre, the hit solves t² + 2bt + c = 0. For o = (-5,
        // 0, 0), d = (1, 0, 0) and r = 1 at the origin: c = 25 - 1 = 24, b = -5, disc = 25 - 24 =
        // 1, so t = 5 - 1 = 4 and the normal is (-1, 0, 0).
        const Vector3f m = o - centre;
        const float c = Dot(m, m) - r * r;
        if (c <= 0.0f)
        {
            hit.t = 0.0f;
            hit.normal = -d;
            return true;
        }
        // The start is outside the sphere here, so b > 0 means the ray leads away from the centre
        // and can't meet it. Without this test a sphere behind the ray would yield a negative root
        // that the clamp below turns into a hit at 0.
        const float b = Dot(m, d);
        if (b > 0.0f)
            return false;
        const float disc = b * b - c;
        if (disc < 0.0f)
            return false;
        hit.t = -b - sqrtf(disc);
        // With c > 0 and b <= 0 the nearer root is not negative on paper; the clamp keeps rounding
        // from returning a slightly negative distance for a start almost on the surface.
        if (hit.t < 0.0f)
            hit.t = 0.0f;
        hit.normal = (m + d * hit.t) / r;
        return true;
    }

    // Returns the fraction along a-b and not the point, clamped to the ends. For a = (0, 0, 0), b
    // = (2, 0, 0), p = (3, 1, 0) the fraction is 6 / 4 = 1.5, clamped to 1, which is b. A segment
    // of no length answers 0, so the caller lands on a and no division by zero happens.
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
        // The capsule is met as a cylinder side and two end spheres, and the least t wins. A start
        // inside has to be caught first, because the side test below looks at the first crossing
        // alone and drops it when it lies behind the start.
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
            // Taking the part along the axis out of d and m leaves a ray against a circle in the
            // plane square to the axis. For a = (-2, 0, 0), b = (2, 0, 0), r = 1, o = (0, 5, 0), d
            // = (0, -1, 0): qa = 1, qb = -5, qc = 24, disc = 1, so t = 4, and along = 2 lies
            // within the length of 4.
            const Vector3f dp = d - axis * Dot(d, axis);
            const Vector3f mp = m - axis * Dot(m, axis);
            const float qa = Dot(dp, dp);
            const float qb = Dot(mp, dp);
            const float qc = Dot(mp, mp) - r * r;
            // When the ray runs almost parallel to the axis, qa nears zero and the division would
            // blow up. From outside the capsule such a ray can first meet an end sphere only, and
            // those are tested below.
            if (qa > 1e-12f)
            {
                const float disc = qb * qb - qa * qc;
                if (disc >= 0.0f)
                {
                    const float t = (-qb - sqrtf(disc)) / qa;
                    const float along = Dot(m + d * t, axis);
                    // Comparing along² with len2 keeps the hit before the far end without another
                    // square root; along >= 0 keeps it past the near end. A crossing beyond either
                    // end belongs to the infinite cylinder and not to the capsule.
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
        // A capsule whose ends coincide skips the side test and is still answered here, as a
        // sphere. The start is outside both spheres by now, because the inside test covered the
        // whole capsule.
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
        // The ray is inside the box while it is between all three pairs of faces: enter is the
        // latest entry, exit the earliest exit. For h = (1, 1, 1), r = 0, o = (-3, 0, 0), d = (1,
        // 0, 0), the x pair gives 2 and 4 and the others set no limit, so the hit is at 2 with
        // normal (-1, 0, 0).
        float enter = -kNoHit, exit = kNoHit;
        int axis = -1;
        float sign = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            const float extent = h[i] + r;
            // A ray parallel to a pair of faces never crosses them, so it either stays between
            // them, setting no limit, or misses the box for good. Going on to the division would
            // give infinities, or NaN for a start exactly on a face.
            if (fabsf(d[i]) < 1e-12f)
            {
                if (o[i] < -extent || o[i] > extent)
                    return false;
                continue;
            }
            float t0 = (-extent - o[i]) / d[i];
            float t1 = (extent - o[i]) / d[i];
            // s is the side on which the ray enters this pair: the lower face by default, the
            // upper one once t0 and t1 had to be swapped. It becomes the sign of the normal when
            // this axis has the latest entry.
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
        // The start is inside the grown box. With region this is no hit: RayRoundedBox has already
        // ruled out a start inside the rounded shape, so the start lies in the gap at a sharp edge
        // or corner, from where only the edge capsules can be met.
        if (enter <= 0.0f || axis < 0)
        {
            hit.t = 0.0f;
            hit.normal = -d;
            return !region;
        }
        // For h = 1 on each axis and r = 0.5, a ray along +x from (-3, 1.2, 0) enters the grown
        // box at t = 1.5, at y = 1.2. That is beyond the flat face, which ends at 1, so the hit is
        // dropped; the edge capsule gives the true one at about t = 1.54.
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
        // The start clamped into the box is the box's nearest point to it, and stays equal to the
        // start when that lies inside. The distance between the two decides whether the sweep
        // begins in contact, before any surface is searched.
        for (int i = 0; i < 3; ++i)
            clamped[i] = o[i] < -h[i] ? -h[i] : (o[i] > h[i] ? h[i] : o[i]);
        if (SqrMagnitude(o - clamped) <= r * r)
        {
            hit.t = 0.0f;
            hit.normal = -d;
            return true;
        }
        // Without rounding, the flat faces are the whole surface, so the edge capsules can be left
        // out. The inside case has been answered above, which leaves a start outside the box.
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
        // Three directions with four sign pairs give the box's twelve edges, each a capsule of
        // radius r whose end spheres also round the corners. Every capsule lies within the rounded
        // box, so none can report a hit before the true surface, and the least t over faces and
        // edges is the answer.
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
        // The ray is turned into the geometry's own frame, where boxes are axis-aligned and a
        // capsule lies along x. Rotation and translation keep lengths, so t holds in the world as
        // it is, and only the normal is turned back at the end.
        const Vector3f o = pose.RotateInverse(origin - pose.p);
        const Vector3f d = pose.RotateInverse(dir);
        bool ok;
        switch (geometry.type)
        {
            case kGeometryBox:
                ok = RayRoundedBox(o, d, static_cast<const BoxGeometry&>(geometry).halfExtents, radius, hit);
                break;
            case kGeometrySphere:
                // A sphere or capsule grown by a radius is the same shape with a larger one. This
                // lets SweepSpherePrimitive and GeometryQuery::sweep treat a moving sphere as a
                // ray from its centre.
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
                // A hull is met here with a radius of exactly zero only; any other radius reports
                // no hit. GeometryQuery::sweep therefore sends hulls to KitSweepSphereMesh before
                // it would reach this function with a radius.
                ok = radius == 0.0f && KitRayConvexMesh(grown, o, d, hit.t, hit.normal);
                break;
            }
            // Triangle meshes and height fields end here with no hit, so a caller has to take
            // their hits from Bullet's own tests, as KitRayCallback does.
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
        // ClosestPointOnGeometry fills the members in the geometry's frame and turns point and
        // normal into the world just before it returns. The distance is the same in both frames.
        Vector3f point;
        Vector3f normal;
        float distance;  // negative inside
    };

    // Ericson's closest point of triangle abc to p.
    Vector3f ClosestOnTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
    {
        // The tests run over the corners, then the edges, and leave the face for last; the face
        // formula holds only when none of the earlier regions took the point. For a = (0, 0, 0), b
        // = (1, 0, 0), c = (0, 1, 0), p = (0.25, 0.25, 2): va = 0.5, vb = vc = 0.25, and the
        // answer is (0.25, 0.25, 0).
        const Vector3f ab = b - a, ac = c - a, ap = p - a;
        const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
        if (d1 <= 0.0f && d2 <= 0.0f)
            return a;
        const Vector3f bp = p - b;
        const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
        if (d3 >= 0.0f && d4 <= d3)
            return b;
        const float vc = d1 * d4 - d3 * d2;
        // Here d1 - d3 equals the squared length of ab, so the quotient is the fraction along that
        // edge. The other two edge cases divide by their own squared lengths in the same way.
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
            // The hull is built as a Bullet shape for this one query and released straight after
            // it, ahead of the returns that follow. The margin is set to zero so that the solver
            // measures the bare hull; the hull's own rounding is added below.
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
            // For a point inside, the solver's normal is reversed, since ClosestPoint promises one
            // that faces out of the surface.
            if (distance < 0.0f)
                out.normal = -out.normal;
            const float length = sqrtf(Dot(out.normal, out.normal));
            out.normal = length > 1e-9f ? out.normal / length : Vector3f(0, 1, 0);
            // The hull's rounding moves the surface out along the normal, so the point moves out
            // and the distance shrinks by as much: 0.5 from the bare hull with an inflation of 0.1
            // becomes 0.4. A point less than 0.1 outside the bare hull thus counts as inside.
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
        // Every triangle is visited, so the cost grows with the size of the mesh. Squared
        // distances are compared and one root is taken at the end; of two equally near triangles
        // the first stays. A mesh without triangles leaves best untouched and answers false.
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
        // A point on the surface itself has no direction away from it, so the normal falls back to
        // (0, 1, 0) in the mesh's frame.
        out.normal = out.distance > 1e-9f ? (p - out.point) / out.distance : Vector3f(0, 1, 0);
        return true;
    }

    // The one distance function behind the overlaps, the start tests of the sphere sweeps and
    // SegmentGap's search. It works in the geometry's frame and returns world values; a negative
    // distance means that the point is inside a shape with a volume.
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
                // The point is inside when clamping moves none of its coordinates. A point exactly
                // on a face counts as inside too, and so takes the depth branch instead of
                // dividing by a distance of zero.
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
                // From inside, the nearest surface is the face with the least depth. For h = (1,
                // 2, 3) and p = (0.9, 0, 0) that is +x with a depth of 0.1, so the distance is
                // -0.1. Ties go to the earlier axis, and the exact middle of a cube answers +x.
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
                // A sphere is measured from its centre, a capsule from the nearest point of its
                // axis, after which both are the same problem. With halfHeight = 2, radius = 0.5
                // and p = (3, 0, 0), the axis point is (2, 0, 0), the surface point (2.5, 0, 0)
                // and the distance 0.5.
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
                // A point on the centre or axis has no direction of its own. Local y serves there,
                // which is square to a capsule's axis, so the surface point built from it still
                // lies on the capsule.
                out.normal = length > 1e-9f ? delta / length : Vector3f(0, 1, 0);
                out.point = centre + out.normal * r;
                out.distance = length - r;
                break;
            }
            case kGeometryConvexMesh:
            case kGeometryTriangleMesh:
                if (!ClosestPointOnMesh(p, geometry, out))
                {
                    // A mesh that can't be measured is reported as infinitely far, so comparisons
                    // of the form distance <= radius come out as no contact. Types without a case
                    // of their own get the same answer in the default branch.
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

    // For a body's collision object the user index alone answers; for an object that holds a
    // single shape, the shape's actor decides. Objects of any other kind count as static in Wants.
    bool IsDynamicObject(const btCollisionObject* object)
    {
        if (object->getUserIndex() == kObjectBody)
            return true;
        if (object->getUserIndex() == kObjectOwnShape)
            return static_cast<ShapeImpl*>(object->getUserPointer())->m_Actor.IsDynamic();
        return false;
    }

    // A shape outside the scene's queries is refused whatever the flags are. After that the
    // actor's kind picks the flag that has to be set, so a query with neither flag finds nothing.
    bool PassesQueryFlags(const ShapeImpl& shape, uint16_t flags)
    {
        if (!shape.IsQueryShape())
            return false;
        return shape.m_Actor.IsDynamic() ? (flags & kQueryDynamic) != 0 : (flags & kQueryStatic) != 0;
    }

    // Gathers touches in the caller's array and hands them over in batches. With room for two, a
    // third touch comes after processTouches has received the first two, and Finish delivers it by
    // itself. A query must call Finish once after its last Add, because that is where
    // finalizeQuery is called.
    template<class Hit>
    struct TouchSink
    {
        HitCallback<Hit>& callback;
        // How many touches wait in the buffer since the last hand-over, not how many were found in
        // total.
        uint32_t count = 0;
        bool stopped = false;

        explicit TouchSink(HitCallback<Hit>& c) : callback(c) {}
        void Add(const Hit& hit)
        {
            // A caller without a touch buffer gets no touches; they are dropped here and don't end
            // the query.
            if (callback.touches == nullptr || callback.maxNbTouches == 0)
                return;
            callback.touches[count++] = hit;
            if (count == callback.maxNbTouches)
            {
                // A false answer from processTouches ends the query: KitQuerySink copies stopped
                // into m_Stop, and SceneImpl::overlap leaves its loops on it.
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
        // The callback and the filter are held by reference and the filter callback by pointer, so
        // all three must outlive the sink. The queries keep it as a local for the length of one
        // call.
        KitQuerySink(HitCallback<Hit>& callback, const QueryFilterData& filter, QueryFilterCallback* filterCallback)
            : m_Callback(callback), m_Filter(filter), m_FilterCallback(filterCallback), m_Touches(callback)
        {
        }

        // A first sieve on whole objects while the broadphase is walked, so that Bullet needn't
        // test geometry that the flags rule out. It can't replace Admit, which also checks the
        // single shape and runs the pre-filter. Once the query has stopped it refuses everything
        // that is left.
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
            // Bullet's ray test reports the child it hit in a compound shape through
            // m_triangleIndex, which is why that index goes to ShapeOfObject. Without shape
            // information, -1 names no child.
            return Admit(ShapeOfObject(object, info != nullptr ? info->m_triangleIndex : -1), type);
        }

        // The shape when the query flags and the pre-filter take it, else null.
        ShapeImpl* Admit(ShapeImpl* shape, QueryHitType& type)
        {
            // The flags are checked before the pre-filter, so the user's callback isn't asked
            // about shapes that the query leaves out anyway.
            if (shape == nullptr || !PassesQueryFlags(*shape, m_Filter.flags))
                return nullptr;
            // The default type follows kQueryNoBlock, but a pre-filter's answer replaces it, so a
            // filter that returns a block still blocks under that flag. The flags it receives are
            // a local copy, which isn't read again after the call.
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
                // The conversion turns an index of -1 into 4294967295, so the one comparison below
                // rejects both a missing triangle and one out of range. In those cases, and for
                // other geometry types, faceIndex is left as the hit came with it.
                const uint32_t triangle = (uint32_t)info->m_triangleIndex;
                if (triangle < mesh.getNbTriangles())
                    hit.faceIndex = mesh.getTrianglesRemap()[triangle];
            }
        }

        // True when the hit blocks (the caller shortens its search to it).
        bool Deliver(const Hit& hit, QueryHitType type)
        {
            // The post-filter sees the finished hit and has the last word: its answer replaces the
            // type that the pre-filter or the default chose, and kQueryHitNone drops the hit as
            // though it had not been found.
            if ((m_Filter.flags & kQueryPostfilter) && m_FilterCallback != nullptr)
            {
                type = m_FilterCallback->postFilter(m_Filter.data, hit);
                if (type == kQueryHitNone)
                    return false;
            }
            if (type == kQueryHitBlock)
            {
                // Hits can arrive in any order of distance, so a block replaces the stored one
                // only when it is nearer. At equal distances the first stays.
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
            // With kQueryAnyHit the first hit that passes the filters ends the query, be it a
            // block or a touch. This has to come after the branch above, which sets m_Stop from
            // the touches and would otherwise undo it.
            if (m_Filter.flags & kQueryAnyHit)
                m_Stop = true;
            return type == kQueryHitBlock;
        }

        HitCallback<Hit>& m_Callback;
        const QueryFilterData& m_Filter;
        QueryFilterCallback* m_FilterCallback;
        TouchSink<Hit> m_Touches;
        // Once true, no further candidates are taken: Wants refuses objects, the ray callback
        // returns a fraction of zero and the loop in SceneImpl::sweep ends.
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
            // Bullet uses the returned value as the new limit of its search, so zero leaves
            // nothing more to find. Returning m_closestHitFraction unchanged, as the rejections
            // below do, ignores this candidate and searches on.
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
            // Bullet's triangle hits are exact already; on the primitives and bare hulls its
            // hit is only a candidate, which the exact test keeps or drops.
            const Geometry& geometry = shape->m_Geometry.any();
            // For these shapes the exact test has the final say, so a candidate that it misses is
            // dropped. A hull with inflation takes the exact hit when there is one and keeps
            // Bullet's otherwise; triangle meshes and height fields rely on Bullet's alone.
            const bool exactDecides = geometry.type == kGeometryBox || geometry.type == kGeometrySphere ||
                                      geometry.type == kGeometryCapsule ||
                                      (geometry.type == kGeometryConvexMesh &&
                                       shape->m_Geometry.convexMesh().convexMesh->getInflation() == 0.0f);
            const bool exactHit = geometry.type != kGeometryTriangleMesh &&
                                  RayGeometry(m_Origin, m_Dir, geometry, shape->GetWorldPose(), 0.0f, exact);
            if (exactDecides && !exactHit)
                return m_closestHitFraction;
            if (exactHit)
            {
                hit.distance = exact.t;
                hit.normal = exact.normal;
            }
            else
            {
                // Bullet's fraction runs over the segment given to rayTest, so it is scaled by
                // m_Length and not by the caller's distance.
                hit.distance = result.m_hitFraction * m_Length;
                const btVector3 n = normalInWorldSpace ? result.m_hitNormalLocal
                                                       : result.m_collisionObject->getWorldTransform().getBasis() *
                                                             result.m_hitNormalLocal;
                hit.normal = FromBt(n);
            }
            if (hit.distance > m_MaxDistance)
                return m_closestHitFraction;
            hit.position = m_Origin + m_Dir * hit.distance;
            // Only a block shortens the search; touches leave it as it is, so the ray goes on
            // behind them. The small addition keeps rounding from cutting off shapes at the same
            // distance: a block at 4 on a segment of 10 gives a limit of 0.400001.
            if (Deliver(hit, type))
                m_closestHitFraction = btMin(m_closestHitFraction, btScalar(hit.distance / m_Length) + btScalar(1e-6f));
            if (m_Stop)
                m_closestHitFraction = 0.0f;
            return m_closestHitFraction;
        }

        Vector3f m_Origin, m_Dir;
        // m_Length is the segment that Bullet tests and converts between fractions and distances.
        // m_MaxDistance is the caller's limit, which is checked again because the exact test knows
        // nothing of the segment's end.
        float m_Length, m_MaxDistance;
    };

    // [SECTION] Scene sweeps
    // A swept sphere, capsule or box meets each candidate shape exactly (Bullet's own sweep
    // rounds boxes by their margin inside their extents): in closed form where one of the two
    // is a sphere or both are boxes (the separating axes), by conservative advancement on the
    // exact gap where a capsule meets a box or a capsule, and on GJK's gap of the margin-free
    // cores against a hull. Triangle meshes and height fields take Bullet's cast, as rays do.
    const float kSweepContactGap = 1e-5f;     // a gap this small is contact
    const float kSweepMinimumClosing = 1e-6f;  // slower than this, a gap never closes
    const float kSweepBisectSpan = 1e-6f;      // narrowest bracket of a contact passed by GJK
    const float kSweepParallelAxis = 1e-6f;    // shorter edge-edge axes are left out
    // Limits on the iterations. The bisection usually stops sooner on its span: a bracket of
    // length 1 falls below 1e-6 after 20 halvings. Golden sections shrink their bracket by 0.618
    // each time, so 36 of them leave about 3e-8 of the segment.
    const int kSweepAdvanceSteps = 64;
    const int kSweepBisectSteps = 32;
    const int kSweepGoldenSteps = 36;
    const int kSweepProjectionSteps = 32;
    const float kSweepFeatureSlack = 1e-4f;    // a box axis this near square to the normal spans its feature
    const float kSweepParallelLines = 1e-12f;  // sin² of the angle below which two edges run parallel

    // The parameters (in [-1, 1] units of the half vectors) of the nearest points of the lines
    // a + sa da and b + sb db; sa as the second's nearest to the first's centre when parallel.
    void ClosestOnLines(const Vector3f& a, const Vector3f& da, const Vector3f& b, const Vector3f& db, float& sa, float& sb)
    {
        // For a = (0, 0, 0), da = (1, 0, 0), b = (0.5, 0, 1), db = (0, 1, 0) this gives denom = 1,
        // sa = 0.5 and sb = 0. The parameter sa is clamped to its edge, while sb is left unclamped
        // for the caller to limit. Both directions must have a length, since bb is a divisor.
        const Vector3f r = a - b;
        const float aa = Dot(da, da), bb = Dot(db, db), ab = Dot(da, db), ar = Dot(da, r), br = Dot(db, r);
        const float denom = aa * bb - ab * ab;
        // denom equals aa · bb · sin² of the angle between the lines, so comparing it with a
        // multiple of aa · bb tests the angle whatever the lengths of the edges.
        sa = denom > kSweepParallelLines * aa * bb ? (ab * br - bb * ar) / denom : 0.0f;
        sa = sa < -1.0f ? -1.0f : (sa > 1.0f ? 1.0f : sa);
        sb = (ab * sa + br) / bb;
    }

    // The first contact of a sweep with one shape; normal from the shape towards the swept
    // geometry, point on the shape.
    struct ShapeContact
    {
        float t = 0.0f;
        Vector3f normal = Vector3f(0, 1, 0);
        Vector3f point = Vector3f(0, 0, 0);
        // Stays -1 unless SweepConcaveShape fills it in. SceneImpl::sweep uses it to look up the
        // face index of a triangle mesh.
        int triangle = -1;
    };

    // The gap after an advance t: signed, with the normal from the scene's shape towards the
    // swept one and the nearest point on the scene's shape.
    struct Gap
    {
        float gap;
        Vector3f normal;
        Vector3f point;
    };

    // Conservative advancement. The gap of two convex shapes under a translation is convex in
    // the advance: a step of the gap over the closing speed never passes the contact, and one
    // from past it lands before it. measure(t, gap) answers false where the gap is not known
    // (GJK's cores overlap); that bisects back to the last advance known apart.
    template<class Measure>
    bool Advance(Measure& measure, const Vector3f& dir, float distance, ShapeContact& out)
    {
        // apart is the last advance at which a positive gap was measured, with -1 for none yet. It
        // is the lower end of the bracket if a later measurement finds the cores overlapping.
        float t = 0.0f, apart = -1.0f;
        Gap gap;
        for (int step = 0; step < kSweepAdvanceSteps; ++step)
        {
            if (!measure(t, gap))
            {
                // Without an advance known to be apart there is nothing to bisect from, so an
                // unknown gap at the start answers false. SweepConvexShape deals with that case
                // itself before it calls this for a hull.
                if (apart < 0.0f)
                    return false;
                float low = apart, high = t;
                for (int i = 0; i < kSweepBisectSteps && high - low > kSweepBisectSpan; ++i)
                {
                    const float middle = 0.5f * (low + high);
                    (measure(middle, gap) && gap.gap > kSweepContactGap ? low : high) = middle;
                }
                // The bisection leaves in gap whatever it sampled last, which can belong to the
                // overlapping side. Measuring again at low makes the normal and the point fit the
                // advance that is reported.
                if (!measure(low, gap))
                    return false;
                // GJK knows no gap below its own tolerance: the last one closes along its
                // direction, which the contact's is by now.
                const float closing = -Dot(dir, gap.normal);
                // One more step from the last known gap along its normal, held back to high, where
                // overlap has been seen. If the gap isn't closing or isn't positive, low itself is
                // the answer.
                t = closing > kSweepMinimumClosing && gap.gap > 0.0f ? fminf(low + gap.gap / closing, high) : low;
                break;
            }
            const float closing = -Dot(dir, gap.normal);
            // At the start any overlap, however deep, is contact at 0. Later a negative gap only
            // means that a step went slightly too far, so a gap near zero on either side is
            // accepted there and a larger overlap is stepped back from below.
            if ((step == 0 && gap.gap <= kSweepContactGap) || fabsf(gap.gap) <= kSweepContactGap)
                break;
            // Since the gap is convex in the advance, one that is open and not closing now won't
            // close later, so the sweep misses. The comparison is negated so that a NaN closing
            // speed ends the loop as well.
            if (!(closing > kSweepMinimumClosing))
            {
                if (gap.gap > 0.0f)
                    return false;
                break;
            }
            if (gap.gap > 0.0f)
                apart = t;
            // A gap of 2 that closes at full speed moves t on by 2; met at a slant with a closing
            // speed of 0.5, it moves t on by 4. A negative gap turns the same division into a step
            // back.
            t += gap.gap / closing;
            if (t > distance)
                return false;
            t = t < 0.0f ? 0.0f : t;
        }
        out.t = t;
        out.normal = gap.normal;
        out.point = gap.point;
        return true;
    }

    // The least of a convex function of s in [0, 1] by golden sections, with both ends.
    template<class F>
    float GoldenMinimum(const F& f, float& at)
    {
        // c and d divide the bracket so that, when it shrinks, one of them falls on the place the
        // other needs; each round thus calls f once. The first probes are at 0.381966 and
        // 0.618034. If c is lower, b becomes 0.618034, d takes over 0.381966 and the new c is
        // 0.236068.
        const float g = 0.618034f;
        float a = 0.0f, b = 1.0f, c = b - g, d = g;
        float fc = f(c), fd = f(d);
        for (int i = 0; i < kSweepGoldenSteps; ++i)
        {
            // The order within these assignments matters: d has to take the old c, and fd the old
            // fc, before both are computed anew. The other branch mirrors this.
            if (fc < fd)
                b = d, d = c, fd = fc, c = b - g * (b - a), fc = f(c);
            else
                a = c, c = d, fc = fd, d = a + g * (b - a), fd = f(d);
        }
        at = 0.5f * (a + b);
        float low = f(at);
        // The bracket closes in on an end of the segment without quite reaching it. Testing 0 and
        // 1 themselves gives the exact end when the minimum lies there, as for a capsule that
        // meets a surface with its cap first.
        for (float end : {0.0f, 1.0f})
        {
            const float value = f(end);
            if (value < low)
                low = value, at = end;
        }
        return low;
    }

    // A segment a-b (a point when they coincide) of radius r against a box or capsule: the
    // least signed distance over the segment.
    Gap SegmentGap(const Vector3f& a, const Vector3f& b, float r, const Geometry& primitive, const Pose& pose)
    {
        // The signed distance to a convex shape is convex along a straight segment, which is what
        // the golden sections need. A segment of no length skips the search. Otherwise each gap
        // costs some forty distance queries, which Advance repeats at each of its steps.
        float at = 0.0f;
        if (SqrMagnitude(b - a) > 0.0f)
            GoldenMinimum([&](float s) { return ClosestPointOnGeometry(a + (b - a) * s, primitive, pose).distance; }, at);
        const ClosestPoint closest = ClosestPointOnGeometry(a + (b - a) * at, primitive, pose);
        return Gap{closest.distance - r, closest.normal, closest.point};
    }

    // A capsule's axis (a sphere's centre twice) at a pose.
    void CoreSegment(const Geometry& geometry, const Pose& pose, Vector3f& a, Vector3f& b, float& r)
    {
        // A box has no core segment here and gets its centre twice with a radius of 0. HullGap
        // depends on that zero, since it calls this for the radius alone.
        a = b = pose.p;
        r = 0.0f;
        if (geometry.type == kGeometrySphere)
            r = static_cast<const SphereGeometry&>(geometry).radius;
        else if (geometry.type == kGeometryCapsule)
        {
            const CapsuleGeometry& c = static_cast<const CapsuleGeometry&>(geometry);
            a = pose.TransformPoint(Vector3f(-c.halfHeight, 0, 0));
            b = pose.TransformPoint(Vector3f(c.halfHeight, 0, 0));
            r = c.radius;
        }
    }

    // A sphere (centre c, radius r) moving along dir against a primitive, exactly.
    bool SweepSpherePrimitive(const Vector3f& c, float r, const Vector3f& dir, float distance, const Geometry& primitive,
                              const Pose& pose, ShapeContact& out)
    {
        // The start is checked first so that a sphere already in contact gets the surface's own
        // normal. RayGeometry would answer such a start with the reversed direction, and the
        // sweep's test for motion into the surface would then always pass.
        const ClosestPoint closest = ClosestPointOnGeometry(c, primitive, pose);
        if (closest.distance <= r)
        {
            out.t = 0.0f;
            out.normal = closest.normal;
            out.point = closest.point;
            return true;
        }
        LocalHit exact;
        if (!RayGeometry(c, dir, primitive, pose, r, exact) || exact.t > distance)
            return false;
        out.t = exact.t;
        out.normal = exact.normal;
        // The centre at contact less the radius along the normal. A sphere of radius 1 moving
        // along +x from (-5, 0, 0) to a box of half extents 1 at the origin stops after t = 3 with
        // its centre at (-2, 0, 0), so the point is (-1, 0, 0).
        out.point = c + dir * exact.t - exact.normal * r;
        return true;
    }

    // A box or hull in the world for the separating axes: corners, face normals and edge
    // directions (a hull's from its faces' fans: the fans' diagonals only add axes that never
    // separate later than the true ones).
    struct Polytope
    {
        // Corners are world positions, faces are unit normals, and edges are directions whose
        // length doesn't matter, because SweepPolytopes normalizes their cross products.
        btAlignedObjectArray<Vector3f> corners, faces, edges;
    };

    void BoxPolytope(const Vector3f& h, const Pose& pose, Polytope& out)
    {
        // The three low bits of i choose the signs, so i = 5 is the corner at +x, -y, +z.
        for (int i = 0; i < 8; ++i)
            out.corners.push_back(pose.TransformPoint(Vector3f(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z)));
        // Opposite faces of a box share an axis, and its edges run along the same three
        // directions, so three of each are enough.
        for (int i = 0; i < 3; ++i)
        {
            Vector3f unit(0, 0, 0);
            unit[i] = 1.0f;
            out.faces.push_back(pose.Rotate(unit));
            out.edges.push_back(out.faces[i]);
        }
    }

    void HullPolytope(const ConvexMeshGeometry& geometry, const Pose& pose, Polytope& out)
    {
        const ConvexMeshImpl& mesh = *static_cast<const ConvexMeshImpl*>(geometry.convexMesh);
        const Vector3f s = geometry.scale.scale;
        for (int i = 0; i < mesh.m_Vertices.size(); ++i)
        {
            const Vector3f& v = mesh.m_Vertices[i];
            out.corners.push_back(pose.TransformPoint(Vector3f(v.x * s.x, v.y * s.y, v.z * s.z)));
        }
        for (int i = 0; i < mesh.m_Planes.size(); ++i)
        {
            // The plane's normal under the scale: n / s.
            const btVector4& plane = mesh.m_Planes[i];
            // Under an uneven scale a normal is divided by the scale and then normalized again.
            // With a scale of (2, 1, 1), the normal (0.707, 0.707, 0) becomes (0.354, 0.707, 0),
            // which at unit length is (0.447, 0.894, 0). Multiplying by the scale would tilt it
            // the wrong way.
            const Vector3f n(plane.x() / s.x, plane.y() / s.y, plane.z() / s.z);
            const float length = sqrtf(SqrMagnitude(n));
            if (length > 0.0f)
                out.faces.push_back(pose.Rotate(n / length));
        }
        for (int t = 0; t + 2 < mesh.m_Triangles.size(); t += 3)
            for (int k = 0; k < 3; ++k)
            {
                const uint16_t a = mesh.m_Triangles[t + k], b = mesh.m_Triangles[t + (k + 1) % 3];
                // Two neighbouring triangles of the same winding run along their common edge in
                // opposite directions, so keeping a < b takes it once. The corners were added in
                // vertex order, so the mesh's indices fit them directly.
                if (a < b)
                    out.edges.push_back(out.corners[b] - out.corners[a]);
            }
    }

    void Project(const Polytope& polytope, const Vector3f& axis, float& low, float& high)
    {
        // The range starts inverted, so the first corner sets both ends.
        low = kNoHit, high = -kNoHit;
        for (int i = 0; i < polytope.corners.size(); ++i)
        {
            const float along = Dot(polytope.corners[i], axis);
            low = along < low ? along : low;
            high = along > high ? along : high;
        }
    }

    // A box moving along dir against a box or hull by the separating axes: the advance at which
    // every axis's projections overlap (faces and the edge pairs' cross products).
    bool SweepPolytopes(const Polytope& a, const Polytope& b, const Vector3f& dir, float distance, float& t, Vector3f& normal)
    {
        // enter and exit bound the time in which the projections overlap on all the axes tested so
        // far. In parallel, shallowest keeps the axis of least overlap at the start, which
        // supplies the normal if the two already intersect.
        float enter = -kNoHit, exit = kNoHit, shallowest = kNoHit;
        Vector3f enterNormal = -dir, overlapNormal = -dir;
        // Tests one unit axis and returns false when that axis alone proves that the two never
        // meet, which lets the loops below stop early.
        const auto test = [&](const Vector3f& axis) {
            float aLow, aHigh, bLow, bHigh;
            Project(a, axis, aLow, aHigh);
            Project(b, axis, bLow, bHigh);
            // At the start: the axis of least overlap says which way out of B.
            const float below = aHigh - bLow, above = bHigh - aLow;
            // The shorter way to push A clear of B along this axis; a negative value is a gap.
            // With A over [0, 1] and B over [0.8, 2], below is 0.2 and above is 2, so A gets out
            // towards -axis by 0.2.
            const float overlap = below < above ? below : above;
            if (overlap < shallowest)
            {
                shallowest = overlap;
                overlapNormal = below < above ? -axis : axis;
            }
            const float speed = Dot(dir, axis);
            // The motion runs square to this axis, so the projections stay as they are: a gap
            // remains for the whole sweep, and an overlap puts no limit on the time.
            if (fabsf(speed) < kSweepMinimumClosing)
                return overlap >= 0.0f;
            // With A over [0, 1], B over [3, 4] and a speed of 0.5 along the axis, they start to
            // overlap at t0 = 2 / 0.5 = 4 and part again at t1 = 4 / 0.5 = 8. A negative speed
            // swaps the pairs of ends.
            const float t0 = speed > 0.0f ? (bLow - aHigh) / speed : (bHigh - aLow) / speed;
            const float t1 = speed > 0.0f ? (bHigh - aLow) / speed : (bLow - aHigh) / speed;
            // Contact begins when the last axis starts to overlap, so the largest t0 decides both
            // the time and the normal. The normal is turned against the motion, from B towards A.
            if (t0 > enter)
            {
                enter = t0;
                enterNormal = speed > 0.0f ? -axis : axis;
            }
            exit = t1 < exit ? t1 : exit;
            return true;
        };
        for (int i = 0; i < a.faces.size(); ++i)
            if (!test(a.faces[i]))
                return false;
        for (int i = 0; i < b.faces.size(); ++i)
            if (!test(b.faces[i]))
                return false;
        for (int i = 0; i < a.edges.size(); ++i)
            for (int j = 0; j < b.edges.size(); ++j)
            {
                const Vector3f c = Cross(a.edges[i], b.edges[j]);
                const float length = sqrtf(SqrMagnitude(c));
                // The cross product of nearly parallel edges is almost zero and its direction is
                // mostly rounding, so such pairs are left out. The threshold is scaled by both
                // lengths and thus depends on the angle alone.
                if (length > kSweepParallelAxis * sqrtf(SqrMagnitude(a.edges[i]) * SqrMagnitude(b.edges[j])) && !test(c / length))
                    return false;
            }
        // There is no contact if one axis parts before another begins to overlap, if the overlap
        // lies behind the start, or if it begins beyond the sweep's end.
        if (enter > exit || exit < 0.0f || enter > distance)
            return false;
        // An entry at or before zero means that they overlap at the start. The time of entry says
        // nothing useful about the direction then, so the axis of least overlap takes over.
        t = enter > 0.0f ? enter : 0.0f;
        normal = enter > 0.0f ? enterNormal : overlapNormal;
        return true;
    }

    // A swept box (half extents ha) against the scene's box or hull.
    bool SweepBoxPolytope(const Vector3f& ha, const Pose& poseA, const Vector3f& dir, float distance, const Geometry& target,
                          const Pose& targetPose, ShapeContact& out)
    {
        Polytope a, b;
        BoxPolytope(ha, poseA, a);
        if (target.type == kGeometryBox)
            BoxPolytope(static_cast<const BoxGeometry&>(target).halfExtents, targetPose, b);
        else
            HullPolytope(static_cast<const ConvexMeshGeometry&>(target), targetPose, b);
        if (!SweepPolytopes(a, b, dir, distance, out.t, out.normal))
            return false;
        // Where they meet: each one's corners furthest along the normal (one, an edge's two, or
        // a face's), at the contact.
        const Vector3f shift = dir * out.t;
        // a is projected where it started. Its shift to the contact moves all its corners equally
        // along the normal, so which of them are lowest doesn't change.
        float aLow, aHigh, bLow, bHigh;
        Project(a, out.normal, aLow, aHigh);
        Project(b, out.normal, bLow, bHigh);
        Vector3f touchingA[2], touchingB[2];
        int countA = 0, countB = 0;
        // The normal points from the scene's shape to the box, so the box touches with its lowest
        // corners and the target with its highest. The two slots hold the first and the last
        // corner found, while the counts go on past 2 to tell a face from an edge.
        for (int i = 0; i < a.corners.size(); ++i)
            if (Dot(a.corners[i], out.normal) - aLow < kSweepFeatureSlack)
                touchingA[countA < 2 ? countA : 1] = a.corners[i] + shift, ++countA;
        for (int i = 0; i < b.corners.size(); ++i)
            if (bHigh - Dot(b.corners[i], out.normal) < kSweepFeatureSlack)
                touchingB[countB < 2 ? countB : 1] = b.corners[i], ++countB;
        // A single corner settles the point: the target's as it is, or the box's own taken to the
        // nearest point of the target. Only contacts without a lone corner on either side need the
        // work below.
        if (countB == 1)
            out.point = touchingB[0];
        else if (countA == 1)
            out.point = ClosestPointOnGeometry(touchingA[0], target, targetPose).point;
        else if (countA == 2 && countB == 2)
        {
            // Two edges across each other: their nearest points.
            const Vector3f ca = (touchingA[0] + touchingA[1]) * 0.5f, cb = (touchingB[0] + touchingB[1]) * 0.5f;
            const Vector3f da = (touchingA[1] - touchingA[0]) * 0.5f, db = (touchingB[1] - touchingB[0]) * 0.5f;
            float sa, sb;
            ClosestOnLines(ca, da, cb, db, sa, sb);
            // ClosestOnLines doesn't limit its second parameter, so it is clamped here to keep the
            // point on the target's edge.
            out.point = cb + db * (sb < -1.0f ? -1.0f : (sb > 1.0f ? 1.0f : sb));
        }
        else
        {
            // Faces or an edge on a face, in one plane: projections onto each in turn close on
            // a common point.
            Pose moved = poseA;
            moved.p = poseA.p + shift;
            const BoxGeometry boxA(ha);
            Vector3f point = touchingA[0];
            for (int i = 0; i < kSweepProjectionSteps; ++i)
            {
                point = ClosestPointOnGeometry(point, target, targetPose).point;
                const ClosestPoint onA = ClosestPointOnGeometry(point, boxA, moved);
                // A distance of zero or less means that the target's point also lies on or in the
                // moved box, so it is common to both and the projections can end early.
                if (onA.distance <= 0.0f)
                    break;
                point = onA.point;
            }
            out.point = ClosestPointOnGeometry(point, target, targetPose).point;
        }
        return true;
    }

    // GJK's gap of the margin-free cores (the swept shape's and a hull's) less their
    // roundings, as a lower bound: the separation along GJK's direction by the shapes' own
    // support points, which holds whether or not GJK met its tolerance.
    struct HullGap
    {
        HullGap(const Geometry& swept, const Pose& pose, const Vector3f& dir, const Geometry& hull, const Pose& hullPose)
            : m_Swept(KitMakeBtConvexShape(swept)), m_Hull(KitMakeBtConvexShape(hull)), m_From(ToBt(pose)),
              m_HullPose(ToBt(hullPose)), m_Dir(dir), m_HullRadius(static_cast<const ConvexMeshGeometry&>(hull).convexMesh->getInflation())
        {
            // A box has sharp corners, so its margin is taken off. For a sphere or capsule Bullet
            // keeps the radius as the margin, and GJK works without margins here, so that radius
            // comes back in as m_SweptRadius.
            if (swept.type == kGeometryBox && m_Swept != nullptr)
                m_Swept->setMargin(0.0f);
            if (m_Hull != nullptr)
                m_Hull->setMargin(0.0f);
            Vector3f a, b;
            CoreSegment(swept, pose, a, b, m_SweptRadius);
            // GJK starts its search from the direction between the two origins. Origins that
            // coincide give no direction, so the x axis is used.
            m_Guess = m_From.getOrigin() - m_HullPose.getOrigin();
            if (m_Guess.fuzzyZero())
                m_Guess = btVector3(1, 0, 0);
        }
        // The object owns both shapes. Pass it by reference, as Advance does: a copy would hold
        // the same pointers and release them a second time.
        ~HullGap()
        {
            KitDeleteBtShape(m_Swept);
            KitDeleteBtShape(m_Hull);
        }
        // Check this before the first measurement, since operator() dereferences both shapes
        // without looking.
        bool Usable() const { return m_Swept != nullptr && m_Hull != nullptr; }

        static btVector3 Support(const btConvexShape& shape, const btTransform& pose, const btVector3& direction)
        {
            // Multiplying a vector by the basis from the left applies its transpose, which for a
            // rotation turns the world direction into the shape's frame. The support point found
            // there is then brought back into the world.
            return pose * shape.localGetSupportingVertexWithoutMargin(direction * pose.getBasis());
        }

        bool operator()(float t, Gap& out)
        {
            btTransform moved = m_From;
            moved.setOrigin(m_From.getOrigin() + ToBt(m_Dir * t));
            btGjkEpaSolver2::sResults results;
            // GJK's search starts from a guess of the swept core's point less the hull's.
            if (!btGjkEpaSolver2::Distance(m_Swept, moved, m_Hull, m_HullPose, m_Guess, results))
                return false;
            // From the hull's witness to the swept core's, so the normal faces the swept shape.
            // Witnesses that nearly coincide give no usable direction, and the gap counts as
            // unknown, just as when GJK finds the cores overlapping.
            btVector3 n = results.witnesses[0] - results.witnesses[1];
            if (n.fuzzyZero())
                return false;
            n.normalize();
            // The direction found is the next call's first guess, which helps because Advance
            // measures at places close to each other. The results of GJK can therefore depend
            // slightly on the order of the calls.
            m_Guess = n;
            // The swept core's lowest point along n less the hull's highest. With those at 3 and
            // 1, the cores are 2 apart; a swept radius of 0.5 and an inflation of 0.1 leave a gap
            // of 1.4.
            const btScalar separation = Support(*m_Swept, moved, -n).dot(n) - Support(*m_Hull, m_HullPose, n).dot(n);
            out.normal = FromBt(n);
            out.gap = (float)separation - m_SweptRadius - m_HullRadius;
            out.point = FromBt(results.witnesses[1]) + out.normal * m_HullRadius;
            return true;
        }

        btConvexShape* m_Swept;
        btConvexShape* m_Hull;
        btTransform m_From, m_HullPose;
        Vector3f m_Dir;
        float m_SweptRadius = 0.0f;
        float m_HullRadius;
        btVector3 m_Guess;
    };

    // The types for which RayGeometry can grow a shape by a radius, which is what
    // SweepSpherePrimitive needs of its target.
    bool IsPrimitive(int type) { return type == kGeometrySphere || type == kGeometryCapsule || type == kGeometryBox; }

    // The swept geometry (grown already) against one convex shape of the scene.
    bool SweepConvexShape(const Geometry& swept, const Pose& pose, const Vector3f& dir, float distance, const ShapeImpl& shape,
                          ShapeContact& out)
    {
        // The pairs are tried from the exact forms down to the iterative ones, and the later
        // branches count on the earlier ones having returned. What gets through to the hull code
        // is a sphere or capsule, or a box against a hull with inflation.
        const Geometry& target = shape.m_Geometry.any();
        const Pose targetPose = shape.GetWorldPose();
        if (swept.type == kGeometrySphere && IsPrimitive(target.type))
            return SweepSpherePrimitive(pose.p, static_cast<const SphereGeometry&>(swept).radius, dir, distance, target,
                                        targetPose, out);
        if (target.type == kGeometrySphere)
        {
            // The scene's sphere seen from the swept shape, which moves the other way.
            const float r = static_cast<const SphereGeometry&>(target).radius;
            // The roles are swapped, so the normal that comes back points from the swept shape to
            // the scene's sphere and has to be reversed. The contact point is then taken on the
            // sphere where it really stands, since it was the other shape that moved.
            if (!SweepSpherePrimitive(targetPose.p, r, -dir, distance, swept, pose, out))
                return false;
            out.normal = -out.normal;
            out.point = targetPose.p + out.normal * r;
            return true;
        }
        if (swept.type == kGeometryBox &&
            (target.type == kGeometryBox ||
             (target.type == kGeometryConvexMesh && static_cast<const ConvexMeshGeometry&>(target).convexMesh->getInflation() == 0.0f)))
            return SweepBoxPolytope(static_cast<const BoxGeometry&>(swept).halfExtents, pose, dir, distance, target, targetPose, out);
        if (target.type == kGeometryBox || target.type == kGeometryCapsule)
        {
            if (swept.type == kGeometryCapsule)
            {
                // The swept axis against the scene's box or capsule.
                Vector3f a, b;
                float r;
                CoreSegment(swept, pose, a, b, r);
                // The gap is known for any t here, overlapping or not, so this measure always
                // answers true and Advance doesn't need its bisection. The same holds for the box
                // against the capsule below.
                auto measure = [&](float t, Gap& gap) {
                    gap = SegmentGap(a + dir * t, b + dir * t, r, target, targetPose);
                    return true;
                };
                return Advance(measure, dir, distance, out);
            }
            // A swept box against the scene's capsule: the capsule's axis against the box,
            // which moves.
            Vector3f a, b;
            float r;
            CoreSegment(target, targetPose, a, b, r);
            auto measure = [&](float t, Gap& gap) {
                Pose moved = pose;
                moved.p = pose.p + dir * t;
                gap = SegmentGap(a, b, r, swept, moved);
                // SegmentGap measured from the box, so its normal points from the box to the
                // capsule and its point lies on the box. Both are converted to the scene's
                // capsule, as Gap promises.
                gap.normal = -gap.normal;
                gap.point = ClosestPointOnGeometry(gap.point, target, targetPose).point;
                return true;
            };
            return Advance(measure, dir, distance, out);
        }
        if (target.type != kGeometryConvexMesh)
            return false;
        HullGap measure(swept, pose, dir, target, targetPose);
        if (!measure.Usable())
            return false;
        Gap start;
        // This has to be settled before Advance, which would take an unknown gap at its first step
        // for a miss. The difference of EPA's two witnesses gives the normal; when they coincide,
        // the reversed direction of motion is used.
        if (!measure(0.0f, start))
        {
            // The cores overlap at the start: EPA's way out of the hull.
            btGjkEpaSolver2::sResults results;
            if (!btGjkEpaSolver2::Penetration(measure.m_Swept, measure.m_From, measure.m_Hull, measure.m_HullPose, measure.m_Guess,
                                              results, false))
                return false;
            const Vector3f onSwept = FromBt(results.witnesses[0]), onHull = FromBt(results.witnesses[1]);
            const float length = sqrtf(SqrMagnitude(onHull - onSwept));
            out.t = 0.0f;
            out.normal = length > 0.0f ? (onHull - onSwept) / length : -dir;
            out.point = onHull;
            return true;
        }
        return Advance(measure, dir, distance, out);
    }

    // Bullet's cast against a triangle mesh or height field: the nearest hit, the start's
    // touches only when the sweep moves into them.
    struct ConcaveSweep final : btCollisionWorld::ConvexResultCallback
    {
        explicit ConcaveSweep(const Vector3f& dir) : m_Dir(dir) {}
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
        {
            const btVector3 n = normalInWorldSpace ? result.m_hitNormalLocal
                                                   : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                         result.m_hitNormalLocal;
            // A sweep that starts in contact gets a fraction of zero from Bullet. Such a triangle
            // is ignored when the motion leads away from it or along it, so a shape resting on the
            // ground can still slide and find what lies ahead.
            if (!(result.m_hitFraction > 0.0f) && !(n.dot(ToBt(m_Dir)) < 0.0f))
                return m_closestHitFraction;
            // Storing and returning the fraction makes Bullet pass over later triangles that are
            // further away, so the last hit accepted is the nearest.
            m_closestHitFraction = result.m_hitFraction;
            m_Normal = FromBt(n);
            // Despite its name, this point is used as a world position; it is stored and later
            // reported without a transform.
            m_Point = FromBt(result.m_hitPointLocal);
            m_Triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
            m_Found = true;
            return m_closestHitFraction;
        }
        Vector3f m_Dir;
        Vector3f m_Normal = Vector3f(0, 1, 0);
        Vector3f m_Point = Vector3f(0, 0, 0);
        int m_Triangle = -1;
        bool m_Found = false;
    };

    bool SweepConcaveShape(const btConvexShape& cast, const btTransform& from, const btTransform& to, const Vector3f& dir,
                           float distance, const btCollisionObject* object, const ShapeImpl& shape, ShapeContact& out)
    {
        // The object's transform is that of the whole body. If the shape is a child of a compound,
        // its own placement has to be added, or the cast would meet it at the body's origin.
        btTransform placed = object->getWorldTransform();
        if (shape.m_ChildIndex >= 0 && object->getCollisionShape()->isCompound())
            placed = placed * static_cast<const btCompoundShape*>(object->getCollisionShape())->getChildTransform(shape.m_ChildIndex);
        ConcaveSweep result(dir);
        // The cast tests this one shape and not the object's whole compound, so the hit belongs to
        // the shape that the filters admitted.
        btCollisionWorld::objectQuerySingle(&cast, from, to, const_cast<btCollisionObject*>(object), shape.m_BtShape, placed,
                                            result, 0.0f);
        if (!result.m_Found)
            return false;
        out.t = btMax(result.m_closestHitFraction, btScalar(0)) * distance;
        const float length = sqrtf(SqrMagnitude(result.m_Normal));
        out.normal = length > 1e-9f ? result.m_Normal / length : -dir;
        // A triangle can be met from either side, so the normal is turned to face the incoming
        // shape, as ShapeContact promises.
        if (Dot(out.normal, dir) > 0.0f)
            out.normal = -out.normal;
        out.point = result.m_Point;
        out.triangle = result.m_Triangle;
        return true;
    }

    // The broadphase's objects along the sweep: its ray walk with the swept shape's box.
    struct SweepCandidates final : btBroadphaseRayCallback
    {
        SweepCandidates(const btVector3& from, const btVector3& to, const KitQuerySink<SweepHit>& sink) : m_Sink(sink)
        {
            // These are the values that Bullet's broadphase reads for its box tests along a ray. A
            // travel of (0, 0, -10) gives a direction of (0, 0, -1), an inverse of
            // (BT_LARGE_FLOAT, BT_LARGE_FLOAT, -1), a sign set on z alone and a lambda_max of 10.
            const btVector3 travel = to - from;
            const btVector3 dir = travel.fuzzyZero() ? btVector3(0, 0, 0) : travel.normalized();
            for (int i = 0; i < 3; ++i)
            {
                m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
                m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
            }
            m_lambda_max = dir.dot(travel);
        }
        bool process(const btBroadphaseProxy* proxy) override
        {
            // Objects are only collected here and met later in SceneImpl::sweep. Returning true
            // lets the walk go on, so no object along the way is lost however near the others are.
            if (m_Sink.Wants(proxy))
                m_Objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
        const KitQuerySink<SweepHit>& m_Sink;
        btAlignedObjectArray<const btCollisionObject*> m_Objects;
    };

    // A contact that waits for sorting, together with the type it got from Admit. Delivery comes
    // later, so the type has to be kept with the hit.
    struct SweepCandidateHit
    {
        SweepHit hit;
        QueryHitType type;
    };

    // Gathers every object whose broadphase box meets the tested one. Flags and filters are
    // applied afterwards, shape by shape, in SceneImpl::overlap.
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
    // The comparison is negated so that a NaN distance is refused along with a negative one; an
    // infinite distance passes and is cut down below. The direction's squared length may be off by
    // 0.001, so a length of 1.0004 passes and 1.001 doesn't.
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
        // No point of the world's box is further from the origin than its farthest corner, so a
        // ray of this length reaches everything in it. With that corner at 50 and an unlimited
        // distance, the segment becomes 51 long.
        reach = btMax(reach, sqrtf(SqrMagnitude(c - origin)));
    }
    const float length = btMin(distance, reach + 1.0f);
    KitRayCallback ray(origin, unitDir, length, distance, callback, filter, filterCallback);
    m_World->rayTest(ToBt(origin), ToBt(origin + unitDir * length), ray);
    // This comes after the ray test, when no more touches can arrive, and before the result is
    // read.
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
    // The last argument is a factor on the extents and not a length, so 1 leaves the bounds exact.
    const Bounds3 bounds = GeometryQuery::getWorldBounds(geometry, pose, 1.0f);
    CollectObjects candidates;
    m_Broadphase->aabbTest(ToBt(bounds.minimum), ToBt(bounds.maximum), candidates);
    TouchSink<OverlapHit> touches(callback);
    bool stop = false;
    for (int i = 0; i < candidates.objects.size() && !stop; ++i)
    {
        // The shapes of one object are listed first, so that single shapes, plain bodies and
        // compounds go through the same loop below. The limit of 64 in the compound's loop is the
        // size of this array.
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
            // Comparing the shape's own bounds first is cheap and spares the exact test for parts
            // of a compound that lie elsewhere. The pre-filter has already run by now, so it can
            // be asked about shapes that don't overlap.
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
            // Overlaps have no distance, so no later block could be better than the first, and the
            // query ends with it.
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
    // A sweep of no length finds nothing, and the filters and touch callbacks aren't called.
    if (distance == 0.0f || m_World->getNumCollisionObjects() == 0)
        return false;
    // The inflation is worked into the shape once, so the code below needs no separate term for
    // it. A sphere of 0.5 with an inflation of 0.1 becomes one of 0.6; a capsule grows in radius
    // and keeps its halfHeight; a box grows in its half extents and keeps sharp corners.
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
    btConvexShape* cast = KitMakeBtConvexShape(grown.any());
    if (cast == nullptr)
        return false;
    const btTransform from = ToBt(pose);
    btTransform to = from;
    to.setOrigin(ToBt(pose.p + unitDir * distance));
    KitQuerySink<SweepHit> sink(callback, filter, filterCallback);
    // The swept shape's box about its origin, carried along the way by the broadphase.
    btTransform turned = from;
    // The broadphase moves this box along the ray from the shape's origin, so the box has to hold
    // the rotation but not the position. Leaving the position in would count it twice.
    turned.setOrigin(btVector3(0, 0, 0));
    btVector3 boxMin, boxMax;
    cast->getAabb(turned, boxMin, boxMax);
    SweepCandidates candidates(from.getOrigin(), to.getOrigin(), sink);
    m_Broadphase->rayTest(from.getOrigin(), to.getOrigin(), candidates, boxMin, boxMax);

    // Contacts are collected first and delivered after sorting. The pre-filter thus sees shapes in
    // the broadphase's order, while the post-filter and the touches get them by distance.
    btAlignedObjectArray<SweepCandidateHit> hits;
    for (int i = 0; i < candidates.m_Objects.size(); ++i)
    {
        const btCollisionObject* object = candidates.m_Objects[i];
        const btCollisionShape* held = object->getCollisionShape();
        const int count = object->getUserIndex() == kObjectBody && held->isCompound()
                              ? static_cast<const btCompoundShape*>(held)->getNumChildShapes()
                              : 1;
        for (int child = 0; child < count; ++child)
        {
            QueryHitType type = kQueryHitNone;
            ShapeImpl* shape = sink.Admit(ShapeOfObject(object, count > 1 ? child : -1), type);
            if (shape == nullptr)
                continue;
            const int targetType = shape->m_Geometry.getType();
            ShapeContact contact;
            const bool met = targetType == kGeometryTriangleMesh || targetType == kGeometryHeightField
                                 ? SweepConcaveShape(*cast, from, to, unitDir, distance, object, *shape, contact)
                                 : SweepConvexShape(grown.any(), pose, unitDir, distance, *shape, contact);
            // Touching at the start: a block only when the sweep moves into the surface.
            if (!met || (contact.t <= 0.0f && !(Dot(contact.normal, unitDir) < 0.0f)))
                continue;
            SweepCandidateHit candidate;
            candidate.type = type;
            candidate.hit.flags = kHitDefault;
            // A made-up shape information that carries just the triangle, so that Identify serves
            // rays and sweeps alike. Contacts with convex shapes pass null and leave the face
            // index alone.
            btCollisionWorld::LocalShapeInfo info;
            info.m_shapePart = 0;
            info.m_triangleIndex = contact.triangle;
            KitQuerySink<SweepHit>::Identify(*shape, contact.triangle >= 0 ? &info : nullptr, candidate.hit);
            candidate.hit.distance = contact.t;
            candidate.hit.normal = contact.normal;
            candidate.hit.position = contact.point;
            hits.push_back(candidate);
        }
    }
    // Nearest first: what lies beyond the first block is hidden by it.
    hits.quickSort([](const SweepCandidateHit& a, const SweepCandidateHit& b) { return a.hit.distance < b.hit.distance; });
    for (int i = 0; i < hits.size() && !sink.m_Stop; ++i)
    {
        // The comparison is strict, so contacts at exactly the block's distance are still
        // delivered. The loop can end at the first one beyond it because the hits are in order.
        if (callback.hasBlock && hits[i].hit.distance > callback.block.distance)
            break;
        sink.Deliver(hits[i].hit, hits[i].type);
    }
    sink.m_Touches.Finish();
    // The cast shape is released here for every path that created it; no return lies between its
    // creation and this line.
    KitDeleteBtShape(cast);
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
        // Both branches below come out at the single release at the end, so a new early return
        // would have to delete the shape too.
        btCollisionShape* shape = KitMakeBtShape(mesh);
        if (shape == nullptr)
            return false;
        float swept = radius;
        if (mesh.type == kGeometryConvexMesh)
        {
            // A hull is cast against without its margin, and its rounding goes into the sphere's
            // radius: a radius of 0.5 and an inflation of 0.1 sweep a sphere of 0.6. A triangle
            // mesh keeps the margin that KitMakeBtShape gave it.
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
            // A temporary object that gives the bare shape a pose for Bullet's cast. It belongs to
            // no world and ends with this block, before the shape is deleted.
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
                // The caller's radius is taken off here and not the swept one, so the position
                // lies on the hull's rounded surface: with 0.5 and 0.1, the centre stops 0.6 from
                // the bare hull and the point is 0.1 off it.
                hit.position = origin + unitDir * hit.distance - normal * radius;
            }
        }
        else
        {
            // A sphere without size is a ray. RayGeometry knows hulls but not triangle meshes, so
            // such a mesh reports no hit here.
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
    // The inflation simply adds to the sphere's radius, and everything below works with the sum.
    const float radius = static_cast<const SphereGeometry&>(geometry0).radius + inflation;
    hit.flags = kHitPosition | kHitNormal | kHitDistance;
    hit.faceIndex = 0xFFFFFFFFu;
    // With kHitAssumeNoInitialOverlap the caller vouches that the start is clear, which saves the
    // distance query. Without it, an overlap at the start is answered here and the sweep itself
    // isn't run.
    if (!(hitFlags & kHitAssumeNoInitialOverlap))
    {
        const ClosestPoint closest = ClosestPointOnGeometry(pose0.p, geometry1, pose1);
        if (closest.distance <= radius)
        {
            // With kHitMTD the distance is negative and tells how far to push the sphere along the
            // normal to part them: a centre 0.3 from the surface with a radius of 0.5 gives -0.2.
            // Without it the hit is at 0, with the reversed direction and the sphere's own centre.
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
    // Both mesh types leave here, because RayGeometry can't grow them by a radius. The closed
    // forms below are for boxes, spheres and capsules.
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
    // A sphere overlaps when its centre is no further from the other geometry than its radius,
    // touching included. The distance is negative inside a solid, so a sphere wholly within one is
    // found too. Triangle meshes have no inside, and there only the surface counts.
    if (geometry0.type == kGeometrySphere)
        return ClosestPointOnGeometry(pose0.p, geometry1, pose1).distance <= static_cast<const SphereGeometry&>(geometry0).radius;
    if (geometry1.type == kGeometrySphere)
        return ClosestPointOnGeometry(pose1.p, geometry0, pose0).distance <= static_cast<const SphereGeometry&>(geometry1).radius;
    // Two triangle meshes are reported as not overlapping. With one mesh the arguments are put in
    // the order that KitOverlapTriangleMesh takes, so overlap gives the same answer whichever side
    // the mesh is on.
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
        // Distance answers false when the bare cores intersect, which is an overlap already.
        // Otherwise their gap is held against both roundings: a capsule core 0.4 from a box
        // overlaps it at a radius of 0.5.
        result = !btGjkEpaSolver2::Distance(a, ToBt(pose0), b, ToBt(pose1), btVector3(1, 0, 0), results) ||
                 results.distance <= KitCoreRounding(geometry0) + KitCoreRounding(geometry1);
    }
    KitDeleteBtShape(a);
    KitDeleteBtShape(b);
    return result;
}

Bounds3 GeometryQuery::getWorldBounds(const Geometry& geometry, const Pose& pose, float inflation)
{
    // For boxes, spheres, capsules and meshes alike, inflation multiplies the extents about the
    // middle of the bounds: 1 leaves them as they are and 1.1 widens them by a tenth.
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
            // A box with half extents of 1, turned 45 degrees about z, reaches 0.707 + 0.707 =
            // 1.414 along world x. The absolute values pick, for each world axis, the corner that
            // lies furthest out.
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
            // Only the local x axis matters, since the capsule's axis runs along it and the caps
            // reach equally far in all directions. Standing along world y with halfHeight = 2 and
            // radius = 0.5, it extends (0.5, 2.5, 0.5).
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
            // A mesh's vertices needn't be centred on its origin, so the middle of its local box
            // is moved into the world by itself. The shared code at the end would centre the
            // bounds on pose.p, which is why this case returns on its own.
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
        // A type without a case keeps an extent of zero, and its bounds shrink to the point
        // pose.p.
        default: break;
    }
    extent *= inflation;
    Bounds3 out;
    out.minimum = pose.p - extent;
    out.maximum = pose.p + extent;
    return out;
}
}  // namespace physicskit
