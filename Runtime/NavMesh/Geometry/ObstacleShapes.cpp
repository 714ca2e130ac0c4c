/*
 * Cuts boxes and capsules to a height range and measures, seen from above, how deep a circle
 * reaches into the cut. The box path runs from the corners through SliceBoxCorners and
 * ConvexHull2D, then either to outward-moved segments or to ConvexHullPenetration; both rely on
 * the hull's clockwise winding. The capsule path reduces the shape to a circle or a thick segment
 * in SliceCapsule and then needs only a point or segment distance.
 */
#include "Runtime/NavMesh/Geometry/ObstacleShapes.h"

#include <math.h>

#include <algorithm>

#include "Runtime/NavMesh/Geometry/FloatOrder.h"

namespace obstacle_shapes
{
    constexpr float kMinSegmentLength = 0.00001f;
    constexpr int kSliceReserve = 12;

    // The 12 box edges in the order the section visits them.
    constexpr uint8_t kBoxEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7}, {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

    // Corner 5 is binary 101, so it gets +1 on X, -1 on Y and +1 on Z.
    inline float Sign(int corner, int bit) { return (corner & (1 << bit)) != 0 ? 1.0f : -1.0f; }

    inline float Length(const Vector2f& v) { return sqrtf(Dot(v, v)); }

    // Drops b (the last hull point) while (a, b, p) does not turn clockwise.
    inline bool TurnsClockwise(const Vector2f& a, const Vector2f& b, const Vector2f& p)
    {
        // For a (0, 0), b (0, 1) and p (1, 1) this is 1 * 1 - 0 * 1 = 1, a clockwise turn.
        // Collinear or repeated points give 0 and so count as no turn, which is how the hull loses
        // them.
        return (b.y - a.y) * (p.x - a.x) - (b.x - a.x) * (p.y - a.y) > 0.0f;
    }

    void AppendCrossing(dynamic_array<Vector2f>& out, const Vector3f& lo, const Vector3f& hi, float y)
    {
        // Both callers pass lo.y < y < hi.y, so the divisor is above zero. With heights 1 and 3
        // and y 2.5, t is 0.75: three quarters of the way to hi.
        const float t = (y - lo.y) / (hi.y - lo.y);
        out.push_back(Vector2f(hi.x * t + lo.x * (1.0f - t), hi.z * t + lo.z * (1.0f - t)));
    }

    inline float Clamp01(float v)
    {
        // NaN (a 0 / 0 on a level segment exactly at the range) becomes 0: both ends coincide.
        if (!(v >= 0.0f))
            return 0.0f;
        return v > 1.0f ? 1.0f : v;
    }

    inline Vector2f Flat(const Vector3f& p) { return Vector2f(p.x, p.z); }
}  // namespace obstacle_shapes

void CalcBoxCorners(Vector3f outCorners[8], const Vector3f& centre, const Vector3f& extents, const Vector3f& xAxis,
                    const Vector3f& yAxis, const Vector3f& zAxis)
{
    using obstacle_shapes::Sign;
    for (int i = 0; i < 8; ++i)
        outCorners[i] = centre + xAxis * (Sign(i, 0) * extents.x) + yAxis * (Sign(i, 1) * extents.y) + zAxis * (Sign(i, 2) * extents.z);
}

void CalcBoxExtents(Vector3f& out, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    // Sums how far each half axis reaches along world axis k. A box of half sizes 1 turned 45
    // degrees about Y reaches 0.707 + 0.707 = 1.414 along world x.
    for (int k = 0; k < 3; ++k)
        out[k] = fabsf(xAxis[k]) * extents.x + fabsf(yAxis[k]) * extents.y + fabsf(zAxis[k]) * extents.z;
}

void CalcCapsuleExtents(Vector3f& out, const Vector3f& extents, const Vector3f&, const Vector3f& yAxis, const Vector3f&)
{
    // The capsule is a core segment of half length h swept by radius r. Extents (0.5, 2, 0.3) give
    // r 0.5 and h 1.5, so an upright one has half height 2. When the height is below the radius, h
    // is 0 and a sphere remains.
    const float r = extents.x < extents.z ? extents.z : extents.x;
    const float h = std::max(extents.y - r, 0.0f);
    for (int k = 0; k < 3; ++k)
        out[k] = r + fabsf(yAxis[k]) * h;
}

void SliceBoxCorners(dynamic_array<Vector2f>& out, const Vector3f corners[8], float yMin, float yMax)
{
    out.clear();
    out.reserve(obstacle_shapes::kSliceReserve);
    for (int i = 0; i < 8; ++i)
        if (yMin < corners[i].y && corners[i].y < yMax)
            out.push_back(Vector2f(corners[i].x, corners[i].z));
    for (const uint8_t* edge : obstacle_shapes::kBoxEdges)
    {
        const Vector3f& first = corners[edge[0]];
        const Vector3f& second = corners[edge[1]];
        // On equal heights second counts as the high end. A level edge then meets neither test
        // below, so AppendCrossing never divides by its zero height.
        const bool secondIsHigh = !(second.y < first.y);
        const Vector3f& lo = secondIsHigh ? first : second;
        const Vector3f& hi = secondIsHigh ? second : first;
        // An edge passing through the whole range adds two points. A vertical one gives the same
        // (x, z) twice, and the hull drops the repeat.
        if (hi.y > yMax && lo.y < yMax)
            obstacle_shapes::AppendCrossing(out, lo, hi, yMax);
        if (hi.y > yMin && lo.y < yMin)
            obstacle_shapes::AppendCrossing(out, lo, hi, yMin);
    }
}

bool LessXThenY(const Vector2f& a, const Vector2f& b)
{
    // Comparing keys instead of floats makes -0 and +0 tie, so such points are ordered by their
    // second coordinate.
    const int32_t ax = FloatOrderKey(a.x), bx = FloatOrderKey(b.x);
    if (ax != bx)
        return ax < bx;
    return FloatOrderKey(a.y) < FloatOrderKey(b.y);
}

void ConvexHull2D(dynamic_array<Vector2f>& outHull, dynamic_array<Vector2f>& points)
{
    using obstacle_shapes::TurnsClockwise;
    outHull.clear();
    const size_t count = points.size();
    if (count == 0)
        return;
    outHull.reserve(count + 1);
    std::sort(points.begin(), points.end(), LessXThenY);

    // Going from left to right while keeping only clockwise turns leaves the upper chain, from the
    // leftmost to the rightmost point.
    for (size_t i = 0; i < count; ++i)
    {
        const Vector2f p = points[i];
        while (outHull.size() >= 2 && !TurnsClockwise(outHull[outHull.size() - 2], outHull[outHull.size() - 1], p))
            outHull.pop_back();
        outHull.push_back(p);
    }
    // Guards the finished chain: with 3 points in it this is 4, so the second sweep removes a
    // point only after adding one of its own and never the rightmost point.
    const size_t lowerStart = outHull.size() + 1;
    // Starts at count - 2, since the rightmost point is already in. A single point skips the loop,
    // and the final pop_back then leaves the hull empty.
    for (size_t i = count - 1; i-- > 0;)
    {
        const Vector2f p = points[i];
        while (outHull.size() >= lowerStart && !TurnsClockwise(outHull[outHull.size() - 2], outHull[outHull.size() - 1], p))
            outHull.pop_back();
        outHull.push_back(p);
    }
    outHull.pop_back();  // the first point again
}

int32_t BuildBoxSliceSegments(Segment2D* outSegments, Vector2f* outHullPoints, const Vector3f corners[8], float yMin, float yMax,
                              float distance)
{
    dynamic_array<Vector2f> slice(kMemTempAlloc);
    dynamic_array<Vector2f> hull(kMemTempAlloc);
    SliceBoxCorners(slice, corners, yMin, yMax);
    ConvexHull2D(hull, slice);
    const int32_t n = int32_t(hull.size());
    if (n < 3)
        return 0;
    for (int32_t i = 0; i < n; ++i)
    {
        // The edge that closes the loop, from the last point to point 0, comes first but goes into
        // slot n - 1, so every slot matches the hull point its edge starts from.
        const int32_t j = i == 0 ? n - 1 : i - 1;
        const Vector2f a = hull[j];
        const Vector2f b = hull[i];
        const Vector2f d = b - a;
        const float len = obstacle_shapes::Length(d);
        // An edge going up, d (0, 2), gets normal (-1, 0): left, which is outside for a clockwise
        // hull. Edges too short to give a direction keep a zero normal and stay where they are.
        const Vector2f normal = len > obstacle_shapes::kMinSegmentLength ? Vector2f(-d.y / len, d.x / len) : Vector2f(0.0f, 0.0f);
        outSegments[j].start = a + normal * distance;
        outSegments[j].end = b + normal * distance;
        outHullPoints[j] = a;
    }
    return n;
}

bool BoxSlicePenetration(float& outDepth, const Vector3f corners[8], const Vector3f& position, float radius, float yMin, float yMax)
{
    dynamic_array<Vector2f> slice(kMemTempAlloc);
    dynamic_array<Vector2f> hull(kMemTempAlloc);
    SliceBoxCorners(slice, corners, yMin, yMax);
    ConvexHull2D(hull, slice);
    if (hull.size() > 2)
        return ConvexHullPenetration(outDepth, hull, Vector2f(position.x, position.z), radius);
    outDepth = 0.0f;
    return false;
}

bool ConvexHullPenetration(float& outDepth, const dynamic_array<Vector2f>& hull, const Vector2f& p, float radius)
{
    outDepth = 0.0f;
    const size_t n = hull.size();
    if (n == 0)
        return false;
    Vector2f c(0.0f, 0.0f);
    for (size_t i = 0; i < n; ++i)
        c += hull[i];
    c = c / float(n);
    const Vector2f u = p - c;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f a = hull[i == 0 ? n - 1 : i - 1];
        const Vector2f b = hull[i];
        // Passes when u lies clockwise of a and counterclockwise of b as seen from c. Both bounds
        // are inclusive, so a direction through a corner takes the first of its two edges, and p
        // exactly at c takes edge 0. NaN fails the test and skips the edge.
        if (!((a.x - c.x) * u.y - (a.y - c.y) * u.x <= 0.0f && u.y * (b.x - c.x) - u.x * (b.y - c.y) >= 0.0f))
            continue;
        const Vector2f e = b - a;
        const Vector2f w = p - a;
        const float ee = Dot(e, e);
        float d2;
        if (ee == 0.0f)
            d2 = SqrMagnitude(a - p);
        else
        {
            const float t = Dot(w, e) / ee;
            const Vector2f closest = t <= 0.0f ? a : (t >= 1.0f ? b : b * t + a * (1.0f - t));
            d2 = SqrMagnitude(closest - p);
        }
        // Negative means right of the edge, the inside of a clockwise hull. From a (-1, 1) along e
        // (2, 0), p (0, 0) gives 2 * -1 - 0 * 1 = -2.
        const float side = e.x * w.y - e.y * w.x;
        if (side < 0.0f)
        {
            // From inside, the circle has to cross the edge and clear it by its radius: distance 1
            // and radius 0.5 give depth 1.5.
            outDepth = sqrtf(d2) + radius;
            return true;
        }
        if (d2 >= radius * radius)
            return false;
        outDepth = radius - sqrtf(d2);
        return true;
    }
    return false;
}

int32_t SliceCapsule(Vector2f outPoints[2], float& outRadius, const Vector3f& centre, const Vector3f& extents, const Vector3f& upAxis,
                     float yMin, float yMax)
{
    using obstacle_shapes::Clamp01;
    using obstacle_shapes::Flat;
    constexpr float kUpright = 0.99f;
    const float r = extents.x < extents.z ? extents.z : extents.x;
    const float h = std::max(extents.y - r, 0.0f);
    // A capsule looks the same with its axis reversed, so pointing the axis up makes p0 the lower
    // end and keeps length from being negative.
    const Vector3f a = upAxis.y < 0.0f ? -upAxis : upAxis;
    const Vector3f p0 = centre - a * h;
    const Vector3f p1 = centre + a * h;
    const float y0 = p0.y;
    const float y1 = p1.y;
    const float length = y1 - y0;
    // 0 for an upright capsule, 1 for a lying one. It scales how far the cuts below are moved
    // along the core to allow for the round side of a tilted capsule.
    const float s = 1.0f - a.y;
    auto lerp = [&](float t) { return Flat(p1 * t + p0 * (1.0f - t)); };

    if (y0 > yMax)
    {
        const float dz = y0 - yMax;
        if (dz > r)
            return kCapsuleSliceNone;
        outPoints[0] = Flat(p0);
        // Radius of the end sphere cut at distance dz from its centre: r 0.5 and dz 0.3 give 0.4.
        outRadius = sqrtf(r * r - dz * dz);
        if (a.y > kUpright)
            return kCapsuleSliceCircle;
        // When the upper cap reaches the range too, the footprint runs along the whole core;
        // otherwise it ends where the tilted side leaves the range. On a level core the division
        // by a zero length gives infinity, which Clamp01 turns into the far end.
        outPoints[1] = y1 - yMax < r ? Flat(p1) : lerp(Clamp01((dz + r * s) / length));
        return kCapsuleSliceSegment;
    }
    if (y1 < yMin)
    {
        const float dz = yMin - y1;
        if (dz > r)
            return kCapsuleSliceNone;
        outPoints[0] = Flat(p1);
        outRadius = sqrtf(r * r - dz * dz);
        if (a.y > kUpright)
            return kCapsuleSliceCircle;
        outPoints[1] = yMin - y0 < r ? Flat(p0) : lerp(Clamp01((yMin - y0 - r * s) / length));
        return kCapsuleSliceSegment;
    }
    // Core ends inside the range stay, the others are cut back. An upright core from 0 to 4 with
    // range 1 to 3 gives t 0.25 and 0.75; its two points then coincide, but the kind is still a
    // segment.
    outPoints[0] = y0 >= yMin ? Flat(p0) : lerp(Clamp01((yMin - y0 - r * s) / length));
    outPoints[1] = y1 <= yMax ? Flat(p1) : lerp(Clamp01((yMax - y0 + r * s) / length));
    outRadius = r;
    return kCapsuleSliceSegment;
}

bool CapsuleSlicePenetration(float& outDepth, const Vector3f& centre, const Vector3f& extents, const Vector3f& upAxis,
                             const Vector3f& position, float radius, float yMin, float yMax)
{
    outDepth = 0.0f;
    Vector2f points[2];
    float sliceRadius = 0.0f;
    const int32_t kind = SliceCapsule(points, sliceRadius, centre, extents, upAxis, yMin, yMax);
    if (kind == kCapsuleSliceNone)
        return false;
    const Vector2f p(position.x, position.z);
    const float d = kind == kCapsuleSliceCircle ? obstacle_shapes::Length(p - points[0])
                                                : obstacle_shapes::Length(ClosestPointOnSegment2D(p, points[0], points[1]) - p);
    // The gap between the two outlines: distance 0.7 with radii 0.4 and 0.5 gives -0.2, so a depth
    // of 0.2.
    const float a = d - sliceRadius - radius;
    if (a > 0.0f)
        return false;
    outDepth = -a;
    return true;
}

Vector2f ClosestPointOnSegment2D(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    Vector2f d = b - a;
    // With d normalised, t is a length along the segment and is clamped to 0 and len. A segment
    // too short to normalise keeps its raw d, and the clamp holds the answer close to a.
    const float len = obstacle_shapes::Length(d);
    if (len > obstacle_shapes::kMinSegmentLength)
        d = d / len;
    float t = Dot(p - a, d);
    if (t > len)
        t = len;
    if (t < 0.0f)
        t = 0.0f;
    return a + d * t;
}
