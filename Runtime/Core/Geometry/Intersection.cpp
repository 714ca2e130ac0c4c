/*
 * Answers geometric questions for culling and clipping: moving boxes through matrices, testing
 * boxes, spheres, rays and segments against each other or against planes, and cutting polygons and
 * frustums. A box is stored as center and half size or as min and max, and a plane's kept side is
 * where dot(normal, p) + distance is at least 0. Plane culling can go one plane at a time or
 * through blocks of four that PackPlanesSoA must fill first; the packed tests use SSE2 where
 * available and scalar twins elsewhere. Polygon cutting runs through ClipPolygonInto, whose
 * crossing points let the frustum clipper close the hole each cut leaves. Nothing is kept between
 * calls, and results travel through the return value and the reference or array arguments.
 */
#include "Runtime/Core/Geometry/Intersection.h"

#include <math.h>

#include "Runtime/Core/Geometry/IntersectionScalar.h"
#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/VectorOps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
// Chosen at compile time. The scalar versions in intersection_scalar are built either way, so both
// can be called side by side and compared.
#define MORVA_GEOMETRY_SSE2 1
#else
#define MORVA_GEOMETRY_SSE2 0
#endif

namespace
{
// Starting value for running bounds: with min at +infinity and max at -infinity, the first finite
// point replaces both.
constexpr float kInfinity = __builtin_inff();

// Affine transform only: row 3 of the matrix is ignored and nothing is divided by w. A perspective
// matrix needs MultiplyPointProjective instead.
Vector3f MultiplyPoint3(const Matrix4x4f& m, const Vector3f& p)
{
    return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                    m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                    m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
}

// The full 4x4 product with the projective divide; w within 1e-7 of 0 gives the origin.
Vector3f MultiplyPointProjective(const Matrix4x4f& m, const Vector3f& p)
{
    // Only the magnitude of w is tested below, so a negative w still divides and flips the signs
    // of x, y and z.
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (fabsf(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
    const float z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
    return Vector3f(x / w, y / w, z / w);
}

// Columns 0 to 2 are the transformed axes with their scale still in them; column 3 is the
// translation. Row 3 is dropped.
Vector3f Column(const Matrix4x4f& m, int c)
{
    return Vector3f(m.Get(0, c), m.Get(1, c), m.Get(2, c));
}

// If either component is NaN the comparison fails and b's component is returned. Max behaves the
// same way.
Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}

Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

// t is not clamped, so values outside 0..1 extrapolate beyond a or b.
Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t)
{
    return a + (b - a) * t;
}

// Gives the half size of the axis-aligned box that encloses the rotated one. Taking absolute
// values makes the three contributions add up instead of cancelling: a 45 degree turn about z
// takes extent (1, 1, 1) to about (1.414, 1.414, 1). The result goes to out while extent is still
// being read, so the two must be different vectors.
void RotatedExtent(const Matrix3x3f& m, const Vector3f& extent, Vector3f& out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = fabsf(m.Get(i, 0) * extent.x) + fabsf(m.Get(i, 1) * extent.y) + fabsf(m.Get(i, 2) * extent.z);
}

Vector3f Multiply3x3(const Matrix3x3f& m, const Vector3f& v)
{
    return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                    m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                    m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
}

// One lane of the packed box-plane test: dot(n, c) + d + dot(abs(n), e), in the order the
// vector form computes it.
inline bool BoxBehindPlaneLane(float nx, float ny, float nz, float d, const Vector3f& c, const Vector3f& e)
{
    float distance = nx * c.x + ny * c.y;
    distance = distance + nz * c.z;
    distance = distance + d;
    // radius is how far the box reaches along the normal, so distance + radius is the signed
    // distance of its foremost corner. With normal (0, 1, 0), d = 0, center y = -3 and extent y =
    // 2 the sum is -1 and the box is behind; with extent y = 3 the sum is 0, which still counts as
    // touching.
    float radius = fabsf(nx) * e.x + fabsf(ny) * e.y;
    radius = radius + fabsf(nz) * e.z;
    return distance + radius < 0.0f;
}

inline bool BoxBehindPlane(const AABB& box, const Plane& p)
{
    return BoxBehindPlaneLane(p.normal.x, p.normal.y, p.normal.z, p.distance, box.m_Center, box.m_Extent);
}

// Clips into out with room for outCapacity vertices, appending crossings (when not null)
// at crossingCount below crossingCapacity. Answers whether everything fitted; what did not
// is left out.
bool ClipPolygonInto(int vertexCount, const Vector3f* vertices, const Plane& plane, Vector3f* out, int outCapacity,
                     int& outCount, Vector3f* crossings, int crossingCapacity, int& crossingCount)
{
    // outCount restarts here but crossingCount does not, so a caller can gather the crossings of
    // several polygons in one array.
    outCount = 0;
    // Fewer than three vertices is no polygon: the result is empty, yet it counts as fitted.
    if (vertexCount <= 2)
        return true;

    bool fitted = true;
    auto emit = [&](const Vector3f& v) {
        if (outCount < outCapacity)
            out[outCount++] = v;
        else
            fitted = false;
    };
    // The point goes into both the clipped polygon and the crossing list. When
    // SegmentPlaneIntersection finds the edge too nearly parallel to the plane, neither receives
    // anything.
    auto emitCrossing = [&](const Vector3f& a, const Vector3f& b) {
        Vector3f p;
        if (!SegmentPlaneIntersection(a, b, plane, p))
            return;
        emit(p);
        if (crossings != nullptr)
        {
            if (crossingCount < crossingCapacity)
                crossings[crossingCount++] = p;
            else
                fitted = false;
        }
    };

    // Each edge emits its end vertex when that is kept, plus a crossing when the two ends lie on
    // different sides. A triangle whose vertices are at heights 1, 1, -1 above the plane gives v1,
    // then a crossing, then another crossing and v0: four vertices. A vertex exactly on the plane
    // counts as kept, so a crossing can repeat it.
    bool startKept = plane.GetDistanceToPoint(vertices[0]) >= 0.0f;
    for (int i = 0; i < vertexCount; ++i)
    {
        const Vector3f& a = vertices[i];
        const Vector3f& b = vertices[i + 1 == vertexCount ? 0 : i + 1];
        const bool endKept = plane.GetDistanceToPoint(b) >= 0.0f;
        if (startKept && endKept)
            emit(b);
        else if (startKept)
            emitCrossing(a, b);
        else if (endKept)
        {
            emitCrossing(a, b);
            emit(b);
        }
        // The end of this edge is the start of the next, which saves a second distance computation
        // per vertex.
        startKept = endKept;
    }
    return fitted;
}

// A set of polygons stored one after another, for the frustum clipper's two scratch sets.
// A convex frustum cut by six planes stays far below these bounds.
struct PolygonSet
{
    static constexpr int kMaxPolygons = 64;
    static constexpr int kMaxVertices = 1024;

    Vector3f vertices[kMaxVertices];
    // Polygon sizes are bytes, so a single polygon may hold at most 255 vertices. Offsets are not
    // stored: a polygon is found by adding up the counts before it.
    uint8_t counts[kMaxPolygons];
    int polygonCount;
    int vertexCount;
};

}  // namespace

// Overflowing scratch space is the caller's mistake: reported where assertions are on.
#if !defined(NDEBUG)
#define GEOMETRY_ASSERT_MSG(cond, msg) do { if (!(cond)) AssertString(msg); } while (0)
#else
// Neither argument is evaluated here, so a condition must not have side effects. The callers cut
// their output short on overflow in both kinds of build.
#define GEOMETRY_ASSERT_MSG(cond, msg) do { } while (0)
#endif

// ---------------------------------------------------------------------------------------
// [SECTION] Box transforms

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    // Both results are computed into locals before out is written, so out may be the same object
    // as box.
    const Vector3f center = MultiplyPoint3(m, box.m_Center);
    const Vector3f& e = box.m_Extent;
    Vector3f extent;
    // Summing the absolute values of each matrix row encloses the transformed box without visiting
    // its corners. For non-negative extents it matches TransformAABBByCorners apart from rounding.
    for (int i = 0; i < 3; ++i)
        extent[i] = fabsf(m.Get(i, 0)) * e.x + fabsf(m.Get(i, 1)) * e.y + fabsf(m.Get(i, 2)) * e.z;
    out.m_Center = center;
    out.m_Extent = extent;
}

// The center is rotated first and moved second. A quarter turn about z takes extent (1, 2, 3) to
// (2, 1, 3). The rotation is expected to be a unit quaternion.
void TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f m;
    QuaternionToMatrix(rotation, m);
    Vector3f extent;
    RotatedExtent(m, box.m_Extent, extent);
    out.m_Center = Multiply3x3(m, box.m_Center) + position;
    out.m_Extent = extent;
}

// Undoes the steps in reverse order: subtract the position, then rotate by the conjugate, which is
// the inverse only for a unit quaternion. The result is again an enclosing box, so transforming
// there and back can return a larger box than it started from.
void InverseTransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f m;
    QuaternionToMatrix(Conjugate(rotation), m);
    Vector3f extent;
    RotatedExtent(m, box.m_Extent, extent);
    out.m_Center = Multiply3x3(m, box.m_Center - position);
    out.m_Extent = extent;
}

// Works from the extreme values of the eight transformed corners. Because out is written last, it
// may be the same object as box.
void TransformAABBByCorners(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    Vector3f lo(kInfinity, kInfinity, kInfinity);
    Vector3f hi(-kInfinity, -kInfinity, -kInfinity);
    for (const Vector3f& corner : corners)
    {
        const Vector3f p = MultiplyPoint3(m, corner);
        lo = Min(lo, p);
        hi = Max(hi, p);
    }
    out.m_Center = (lo + hi) * 0.5f;
    out.m_Extent = (hi - lo) * 0.5f;
}

void TransformMinMaxAABB(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& out)
{
    const MinMaxAABB source = box;  // out may be box
    // The inverted bounds make the first transformed corner set both ends. The corners below are
    // picked from the copy because these writes may already have overwritten box.
    out.m_Min = Vector3f(kInfinity, kInfinity, kInfinity);
    out.m_Max = Vector3f(-kInfinity, -kInfinity, -kInfinity);
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f corner((i & 1) ? source.m_Max.x : source.m_Min.x, (i & 2) ? source.m_Max.y : source.m_Min.y,
                              (i & 4) ? source.m_Max.z : source.m_Min.z);
        const Vector3f p = MultiplyPoint3(m, corner);
        out.m_Min = Min(out.m_Min, p);
        out.m_Max = Max(out.m_Max, p);
    }
}

// The bits of the index choose the side: bit 0 for x, bit 1 for y, bit 2 for z, with a set bit
// taking the maximum. Corner 5 is therefore (max x, min y, max z). This is not the order that the
// frustum corner functions use.
void GetAABBCorners(const AABB& box, Vector3f corners[8])
{
    const Vector3f lo = box.GetMin();
    const Vector3f hi = box.GetMax();
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
}

// ---------------------------------------------------------------------------------------
// [SECTION] Overlap and containment

bool AABBOverlapsAABB(const AABB& a, const AABB& b)
{
    // Strict comparison: boxes that merely share a face do not overlap. With centers 2 apart on x
    // and extents of 1, the test is 2 < 2 and fails. The negated form also makes a NaN answer
    // false.
    for (int i = 0; i < 3; ++i)
        if (!(fabsf(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool AABBTouchesAABB(const AABB& a, const AABB& b)
{
    // Inclusive counterpart of AABBOverlapsAABB: the same pair, 2 apart with extents of 1, passes
    // here because 2 <= 2.
    for (int i = 0; i < 3; ++i)
        if (!(fabsf(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

namespace intersection_scalar
{
// Tests four query boxes against every entry until some pair touches. The answer doesn't tell
// which pair it was, shared faces count, and an empty list gives false.
bool PackedAABBsTouchAnyAABB(const PackedVector3x4& queryCenters, const PackedVector3x4& queryExtents,
                             const AABB* boxes, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i)
    {
        const AABB& b = boxes[i];
        for (int lane = 0; lane < 4; ++lane)
        {
            const bool x = queryExtents.x[lane] + b.m_Extent.x >= fabsf(queryCenters.x[lane] - b.m_Center.x);
            const bool y = queryExtents.y[lane] + b.m_Extent.y >= fabsf(queryCenters.y[lane] - b.m_Center.y);
            const bool z = queryExtents.z[lane] + b.m_Extent.z >= fabsf(queryCenters.z[lane] - b.m_Center.z);
            if (x && y && z)
                return true;
        }
    }
    return false;
}
}  // namespace intersection_scalar

bool PackedAABBsTouchAnyAABB(const PackedVector3x4& queryCenters, const PackedVector3x4& queryExtents,
                             const AABB* boxes, uint64_t count)
{
#if MORVA_GEOMETRY_SSE2
    // Clearing the top bit of a float removes its sign, so an AND with this mask is a four-lane
    // fabsf.
    const __m128 signMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    // These are aligned loads, so the lane arrays of both query arguments must start on a 16-byte
    // boundary.
    const __m128 cx = _mm_load_ps(queryCenters.x);
    const __m128 cy = _mm_load_ps(queryCenters.y);
    const __m128 cz = _mm_load_ps(queryCenters.z);
    const __m128 ex = _mm_load_ps(queryExtents.x);
    const __m128 ey = _mm_load_ps(queryExtents.y);
    const __m128 ez = _mm_load_ps(queryExtents.z);
    for (uint64_t i = 0; i < count; ++i)
    {
        const AABB& b = boxes[i];
        const __m128 dx = _mm_and_ps(_mm_sub_ps(cx, _mm_set1_ps(b.m_Center.x)), signMask);
        const __m128 dy = _mm_and_ps(_mm_sub_ps(cy, _mm_set1_ps(b.m_Center.y)), signMask);
        const __m128 dz = _mm_and_ps(_mm_sub_ps(cz, _mm_set1_ps(b.m_Center.z)), signMask);
        const __m128 tx = _mm_cmpge_ps(_mm_add_ps(ex, _mm_set1_ps(b.m_Extent.x)), dx);
        const __m128 ty = _mm_cmpge_ps(_mm_add_ps(ey, _mm_set1_ps(b.m_Extent.y)), dy);
        const __m128 tz = _mm_cmpge_ps(_mm_add_ps(ez, _mm_set1_ps(b.m_Extent.z)), dz);
        // A lane stays set only if its query box touches b on all three axes, so a non-zero mask
        // means at least one of the four does.
        if (_mm_movemask_ps(_mm_and_ps(_mm_and_ps(tx, ty), tz)) != 0)
            return true;
    }
    return false;
#else
    return intersection_scalar::PackedAABBsTouchAnyAABB(queryCenters, queryExtents, boxes, count);
#endif
}

// Boxes that only share a face count as overlapping, as in AABBTouchesAABB.
bool MinMaxAABBOverlaps(const MinMaxAABB& a, const MinMaxAABB& b)
{
    // Written as what must hold, so that a NaN bound overlaps nothing.
    for (int i = 0; i < 3; ++i)
        if (!(a.m_Min[i] <= b.m_Max[i] && a.m_Max[i] >= b.m_Min[i]))
            return false;
    return true;
}

// out is written only when the boxes overlap; boxes that touch at a face give a result with zero
// thickness. The minimum is finished before the maximum is read, so out may be a or b.
bool IntersectMinMaxAABBs(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    if (!MinMaxAABBOverlaps(a, b))
        return false;
    out.m_Min = Max(a.m_Min, b.m_Min);
    out.m_Max = Min(a.m_Max, b.m_Max);
    return true;
}

// Bounds may coincide, so a box is inside itself. A NaN bound makes the answer false.
bool IsAABBInsideAABB(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    for (int i = 0; i < 3; ++i)
        if (!(innerMin[i] >= outerMin[i] && innerMax[i] <= outerMax[i]))
            return false;
    return true;
}

// On each axis only the part of the offset beyond the half size counts, which is 0 between the two
// faces. For a box at the origin with extent 1 and the point (4, 5, 0) the excesses are 3, 4 and
// 0, so the result is 25. A point inside gives 0.
float SqrDistancePointAABB(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float d = point[i] - box.m_Center[i];
        const float e = box.m_Extent[i];
        float excess = 0.0f;
        if (d < -e)
            excess = d + e;
        else if (d > e)
            excess = d - e;
        sum += excess * excess;
    }
    return sum;
}

// Strict comparison: a sphere that just reaches the surface does not intersect, and a radius of 0
// answers false even inside the box.
bool SphereIntersectsAABB(const Vector3f& center, float radius, const AABB& box)
{
    return SqrDistancePointAABB(center, box) < radius * radius;
}

// With the non-uniform flag the test runs in the target space along the box's own axes; otherwise
// the sphere is brought into the box's local space. scaleMode is not checked against m, so the
// caller must pass flags that describe it.
bool SphereIntersectsTransformedAABB(const AABB& localBox, const Matrix4x4f& m, int scaleMode,
                                     const Vector3f& center, float radius)
{
    const Vector3f& e = localBox.m_Extent;
    if (scaleMode & kTransformedAABBNonUniformScale)
    {
        // A sphere that contains the box's center intersects it whatever its shape, which spares
        // the axis work below.
        const Vector3f diff = center - MultiplyPoint3(m, localBox.m_Center);
        if (SqrMagnitude(diff) < radius * radius)
            return true;

        Vector3f axes[3];
        float halfSize[3];
        for (int j = 0; j < 3; ++j)
        {
            axes[j] = Column(m, j);
            // Moves the scale from the axis into the half size: extent 2 on a column of length 3
            // becomes 6 along a unit axis. A column of length 0 stays a zero vector with half size
            // 0, so it adds no gap later.
            const float length = Magnitude(axes[j]);
            if (length > 0.0f)
                axes[j] /= length;
            halfSize[j] = e[j] * length;
        }
        const float h01 = fabsf(Dot(axes[0], axes[1]));
        const float h12 = fabsf(Dot(axes[1], axes[2]));
        const float h20 = fabsf(Dot(axes[2], axes[0]));
        // For unit axes each dot product is the cosine of the angle between them, so h is 0 when
        // the three are perpendicular and grows with shear.
        const float h = fmaxf(h01, fmaxf(h12, h20));
        const bool skewed = h > 1e-4f;
        if (skewed)
        {
            // Separate along the face normals of the parallelepiped instead of its edges.
            Matrix3x3f basis(axes[0].x, axes[0].y, axes[0].z, axes[1].x, axes[1].y, axes[1].z, axes[2].x, axes[2].y, axes[2].z);
            basis.InvertTranspose();
            for (int j = 0; j < 3; ++j)
            {
                Vector3f normal(basis.Get(0, j), basis.Get(1, j), basis.Get(2, j));
                const float length = Magnitude(normal);
                // A normal too short to normalize becomes zero. Its projection and half size are
                // then both 0, so this axis cannot separate anything.
                normal = length < 1e-5f ? Vector3f(0.0f, 0.0f, 0.0f) : normal / length;
                axes[j] = normal;
                // The half edge projected onto the normal can come out negative, which is why the
                // gap below takes its absolute value.
                halfSize[j] = e[j] * Dot(Column(m, j), normal);
            }
        }

        float sum = 0.0f, largest = 0.0f;
        for (int j = 0; j < 3; ++j)
        {
            // The gap is how far the sphere's center lies outside the slab between two opposite
            // faces, or 0 when it lies within.
            const float g = fmaxf(0.0f, fabsf(Dot(diff, axes[j])) - fabsf(halfSize[j]));
            sum += g * g;
            largest = fmaxf(largest, g);
        }
        // Perpendicular gaps add up to the true squared distance, but skewed ones do not, so there
        // only the largest gap is compared. That gap never exceeds the real distance, which makes
        // the skewed test generous near edges and corners. Gaps of 3 and 4 with radius 4.5 fail
        // the perpendicular test (25 against 20.25) and pass the skewed one (4 against 4.5).
        return skewed ? largest < radius : sum < radius * radius;
    }

    // k undoes the scale, measured on the first column alone because the others are taken to have
    // the same length. Without the flag the columns must already be unit length.
    const float k = (scaleMode & kTransformedAABBUniformScale) ? 1.0f / Magnitude(Column(m, 0)) : 1.0f;
    const Vector3f relative = center - Column(m, 3);
    const float k2 = k * k;
    // For perpendicular columns of equal length the transpose divided by the squared scale is the
    // inverse, so no matrix inversion is needed. At scale 2 the offset (4, 0, 0) dotted with
    // column (2, 0, 0) is 8, and times 0.25 gives the local 2. The radius shrinks by k only once,
    // since it is a length.
    const Vector3f local(k2 * Dot(relative, Column(m, 0)), k2 * Dot(relative, Column(m, 1)), k2 * Dot(relative, Column(m, 2)));
    const float r = k * radius;
    return SqrDistancePointAABB(local, localBox) < r * r;
}

// ---------------------------------------------------------------------------------------
// [SECTION] Plane tests

bool AABBIntersectsPlanes(const AABB& box, const Plane* planes, int count)
{
    // One plane with the whole box behind it is enough to reject. A true answer is weaker: a box
    // near a corner of the volume can lie outside it and still be behind no single plane. With no
    // planes the answer is true.
    for (int i = 0; i < count; ++i)
        if (BoxBehindPlane(box, planes[i]))
            return false;
    return true;
}

bool AABBIntersectsFrustum(const AABB& box, const Plane planes[6])
{
    return AABBIntersectsPlanes(box, planes, 6);
}

bool AABBIntersectsMaskedPlanes(const AABB& box, const Plane* planes, uint32_t mask)
{
    int i = 0;
    // Bit i stands for planes[i], so mask 5 tests planes 0 and 2, and the array need only reach
    // the highest set bit. The bit != 0 check ends the loop when bit 31 is set, because the next
    // shift gives 0, which would otherwise pass bit <= mask forever.
    for (uint32_t bit = 1; bit != 0 && bit <= mask; bit <<= 1, ++i)
        if ((mask & bit) && BoxBehindPlane(box, planes[i]))
            return false;
    return true;
}

// The return value is the padded count that the packed tests take as paddedCount, and blocks needs
// room for a quarter of it. A count of 0 or less writes nothing.
int PackPlanesSoA(const Plane* planes, int count, PackedPlaneBlock* blocks)
{
    if (count <= 0)
        return 0;
    const int padded = (count + 3) & ~3;
    for (int i = 0; i < padded; ++i)
    {
        // Spare lanes repeat the last plane, since testing a plane twice cannot change the answer.
        // Six planes are padded to 8: the last two lanes of the second block both hold plane 5.
        const Plane& p = planes[i < count ? i : count - 1];
        PackedPlaneBlock& block = blocks[i >> 2];
        const int lane = i & 3;
        block.normalX[lane] = p.normal.x;
        block.normalY[lane] = p.normal.y;
        block.normalZ[lane] = p.normal.z;
        block.distance[lane] = p.distance;
    }
    return padded;
}

namespace intersection_scalar
{
// paddedCount must be a multiple of 4, as the division drops any remainder. All four lanes are
// evaluated before deciding, just as one vector comparison does, and a count of 0 gives true.
bool AABBIntersectsPackedPlanes(const AABB& box, const PackedPlaneBlock* blocks, int paddedCount)
{
    for (int b = 0; b < paddedCount / 4; ++b)
    {
        const PackedPlaneBlock& block = blocks[b];
        bool behind = false;
        for (int lane = 0; lane < 4; ++lane)
            behind |= BoxBehindPlaneLane(block.normalX[lane], block.normalY[lane], block.normalZ[lane], block.distance[lane],
                                         box.m_Center, box.m_Extent);
        if (behind)
            return false;
    }
    return true;
}

// Rejects when the center lies more than radius behind some plane. This compares real lengths only
// if the normals are unit length. A sphere that touches a plane from behind still counts as
// intersecting.
bool SphereIntersectsPackedPlanes(const Vector3f& center, float radius, const PackedPlaneBlock* blocks, int paddedCount)
{
    const float negativeRadius = -radius;
    for (int b = 0; b < paddedCount / 4; ++b)
    {
        const PackedPlaneBlock& block = blocks[b];
        bool behind = false;
        for (int lane = 0; lane < 4; ++lane)
        {
            float distance = block.normalX[lane] * center.x + block.normalY[lane] * center.y;
            distance = distance + block.normalZ[lane] * center.z;
            distance = distance + block.distance[lane];
            behind |= distance < negativeRadius;
        }
        if (behind)
            return false;
    }
    return true;
}
}  // namespace intersection_scalar

#if MORVA_GEOMETRY_SSE2
namespace
{
// One box with each component repeated across four lanes, so that it can be compared with four
// planes at once. It is filled once per test and reused for each block.
struct BoxLanes
{
    __m128 cx, cy, cz, ex, ey, ez;
};

// Lanes where the box lies wholly behind the block's plane.
inline __m128 BoxBehindBlock(const BoxLanes& b, const PackedPlaneBlock& block, __m128 signMask)
{
    // Aligned loads again: the arrays inside a block must start on 16-byte boundaries. The
    // additions follow the order of BoxBehindPlaneLane, because another order could round
    // differently at the boundary.
    const __m128 nx = _mm_load_ps(block.normalX);
    const __m128 ny = _mm_load_ps(block.normalY);
    const __m128 nz = _mm_load_ps(block.normalZ);
    __m128 distance = _mm_add_ps(_mm_mul_ps(nx, b.cx), _mm_mul_ps(ny, b.cy));
    distance = _mm_add_ps(distance, _mm_mul_ps(nz, b.cz));
    distance = _mm_add_ps(distance, _mm_load_ps(block.distance));
    __m128 radius = _mm_add_ps(_mm_mul_ps(_mm_and_ps(nx, signMask), b.ex), _mm_mul_ps(_mm_and_ps(ny, signMask), b.ey));
    radius = _mm_add_ps(radius, _mm_mul_ps(_mm_and_ps(nz, signMask), b.ez));
    return _mm_cmplt_ps(_mm_add_ps(distance, radius), _mm_setzero_ps());
}
}  // namespace
#endif

bool AABBIntersectsPackedPlanes(const AABB& box, const PackedPlaneBlock* blocks, int paddedCount)
{
#if MORVA_GEOMETRY_SSE2
    const __m128 signMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const BoxLanes b = {_mm_set1_ps(box.m_Center.x), _mm_set1_ps(box.m_Center.y), _mm_set1_ps(box.m_Center.z),
                        _mm_set1_ps(box.m_Extent.x), _mm_set1_ps(box.m_Extent.y), _mm_set1_ps(box.m_Extent.z)};
    // Two blocks per step, leaving early only while blocks remain: a frustum's six planes
    // take one step without a branch on the data, which would mispredict as often as boxes
    // change between seen and unseen.
    const int blockCount = paddedCount / 4;
    __m128 behind = _mm_setzero_ps();
    for (int i = 0; i < blockCount; i += 2)
    {
        behind = _mm_or_ps(behind, BoxBehindBlock(b, blocks[i], signMask));
        // An odd number of blocks leaves the last one without a partner. With a paddedCount of 12
        // there are 3 blocks: the first step tests blocks 0 and 1 and may return early, and the
        // second tests block 2 alone and falls through to the final check.
        if (i + 1 < blockCount)
            behind = _mm_or_ps(behind, BoxBehindBlock(b, blocks[i + 1], signMask));
        if (i + 2 < blockCount && _mm_movemask_ps(behind) != 0)
            return false;
    }
    return _mm_movemask_ps(behind) == 0;
#else
    return intersection_scalar::AABBIntersectsPackedPlanes(box, blocks, paddedCount);
#endif
}

bool SphereIntersectsPackedPlanes(const Vector3f& center, float radius, const PackedPlaneBlock* blocks, int paddedCount)
{
#if MORVA_GEOMETRY_SSE2
    const __m128 cx = _mm_set1_ps(center.x);
    const __m128 cy = _mm_set1_ps(center.y);
    const __m128 cz = _mm_set1_ps(center.z);
    const __m128 negativeRadius = _mm_set1_ps(-radius);
    // Marks the planes that have the whole sphere behind them, with the sums in the same order as
    // the scalar version.
    auto behindBlock = [&](const PackedPlaneBlock& block) {
        __m128 distance = _mm_add_ps(_mm_mul_ps(_mm_load_ps(block.normalX), cx), _mm_mul_ps(_mm_load_ps(block.normalY), cy));
        distance = _mm_add_ps(distance, _mm_mul_ps(_mm_load_ps(block.normalZ), cz));
        distance = _mm_add_ps(distance, _mm_load_ps(block.distance));
        return _mm_cmplt_ps(distance, negativeRadius);
    };
    // As for boxes: two blocks per step, leaving early only while blocks remain.
    const int blockCount = paddedCount / 4;
    __m128 behind = _mm_setzero_ps();
    for (int i = 0; i < blockCount; i += 2)
    {
        behind = _mm_or_ps(behind, behindBlock(blocks[i]));
        if (i + 1 < blockCount)
            behind = _mm_or_ps(behind, behindBlock(blocks[i + 1]));
        if (i + 2 < blockCount && _mm_movemask_ps(behind) != 0)
            return false;
    }
    return _mm_movemask_ps(behind) == 0;
#else
    return intersection_scalar::SphereIntersectsPackedPlanes(center, radius, blocks, paddedCount);
#endif
}

// Looks only at planes that have the point behind them and returns the smallest of those depths,
// as a positive number. Distances of -3, -1 and 4 give 1. If the point is behind none of them, or
// there are no planes, the result is 0.
float DistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int count)
{
    bool outside = false;
    float closest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float d = planes[i].GetDistanceToPoint(point);
        if (d < 0.0f && (!outside || d > closest))
        {
            closest = d;
            outside = true;
        }
    }
    return outside ? -closest : 0.0f;
}

// ---------------------------------------------------------------------------------------
// [SECTION] Rays, segments and triangles
bool IntersectSegmentWithLine(const Vector2f& start, const Vector2f& end, const Vector2f& a, const Vector2f& b,
                              Vector2f& out)
{
    // Only start-end is limited to its length; a and b merely define an infinite line. out is left
    // alone when the answer is false.
    const Vector2f d(end.x - start.x, end.y - start.y), e(b.x - a.x, b.y - a.y);
    const float cross = d.x * e.y - d.y * e.x;
    // cross scales with both lengths, so this refuses very short inputs as well as parallel ones.
    if (fabsf(cross) <= 1e-6f)
        return false;
    // t is the position along start-end. For (0, 0) to (4, 0) and a line through (1, -1) and (1,
    // 1), cross is 8 and t is 2 / 8 = 0.25, giving the point (1, 0).
    const float t = ((a.x - start.x) * e.y - (a.y - start.y) * e.x) / cross;
    // The small slack accepts hits that rounding pushes just past an end. t is not clamped
    // afterwards, so the point may lie slightly beyond the segment.
    if (t < -1e-5f || t > 1.00001f)
        return false;
    out = Vector2f(start.x + d.x * t, start.y + d.y * t);
    return true;
}

void SortPointsByDistance(Vector2f* points, size_t count, const Vector2f& origin)
{
    // Squared distances sort in the same order as distances, so no square root is taken.
    auto distance = [&](const Vector2f& p) {
        const float dx = p.x - origin.x, dy = p.y - origin.y;
        return dx * dx + dy * dy;
    };
    // A handful of crossings per edge: insertion sort.
    for (size_t i = 1; i < count; ++i)
    {
        const Vector2f p = points[i];
        const float key = distance(p);
        size_t j = i;
        // The strict comparison keeps points at equal distance in their original order.
        for (; j > 0 && distance(points[j - 1]) > key; --j)
            points[j] = points[j - 1];
        points[j] = p;
    }
}

// Möller-Trumbore test: it solves for the barycentric weights u and v and the ray parameter t
// without building the triangle's plane. t counts in lengths of m_Direction, so it is a distance
// only for a unit direction. outT is written only on a hit.
bool RayTriangleDistance(const Ray& ray, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, float& outT)
{
    const Vector3f e1 = v1 - v0;
    const Vector3f e2 = v2 - v0;
    const Vector3f p = Cross(ray.m_Direction, e2);
    const float det = Dot(e1, p);
    // det is near 0 when the ray runs parallel to the triangle or the triangle has almost no area.
    // Its sign is not tested, so both faces can be hit.
    if (fabsf(det) < 1e-6f)
        return false;

    const Vector3f s = ray.m_Origin - v0;
    const float u = Dot(s, p) / det;
    if (u < 0.0f || u > 1.0f)
        return false;

    const Vector3f q = Cross(s, e1);
    const float v = Dot(ray.m_Direction, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;

    const float t = Dot(e2, q) / det;
    // A triangle behind the origin is refused, while one exactly at the origin counts as hit with
    // t = 0.
    if (t < 0.0f)
        return false;
    outT = t;
    return true;
}

bool RayIntersectsTriangle(const Ray& ray, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2)
{
    float t;
    return RayTriangleDistance(ray, v0, v1, v2, t);
}

// A plane behind the origin or exactly at it answers false, but outT has been written by then;
// only the parallel case leaves it untouched. From (0, 5, 0) going down to the plane with normal
// (0, 1, 0) and distance -2, outT is (-5 + 2) / -1 = 3.
bool RayPlaneDistance(const Ray& ray, const Plane& plane, float& outT)
{
    const float vdot = Dot(ray.m_Direction, plane.normal);
    if (fabsf(vdot) <= 1e-6f)
        return false;
    outT = (-Dot(ray.m_Origin, plane.normal) - plane.distance) / vdot;
    return outT > 0.0f;
}

bool SegmentPlaneIntersection(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& outPoint)
{
    const Vector3f ab = b - a;
    // ab is not normalized, so vdot is the change in height between the two ends. A segment whose
    // ends differ by 1e-6 or less is treated as parallel, even if it lies in the plane.
    const float vdot = Dot(ab, plane.normal);
    if (fabsf(vdot) <= 1e-6f)
        return false;
    const float t = (-Dot(a, plane.normal) - plane.distance) / vdot;
    // Both ends are included, so a segment that starts or stops on the plane yields that point. A
    // NaN t is refused as well.
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    outPoint = a + ab * t;
    return true;
}

bool SegmentLineIntersection2D(const Vector2f& a, const Vector2f& b, const Vector2f& c, const Vector2f& d, Vector2f& outPoint)
{
    auto cross = [](const Vector2f& u, const Vector2f& v) { return u.x * v.y - u.y * v.x; };
    const Vector2f ab = b - a;
    const Vector2f cd = d - c;
    const float den = cross(ab, cd);
    if (fabsf(den) <= 1e-6f)
        return false;
    // a-b is the bounded segment and c-d the infinite line, so only t along a-b is worked out and
    // checked. The slack at both ends lets a shared end point count in spite of rounding.
    const float t = cross(c - a, cd) / den;
    if (!(t >= -1e-5f && t <= 1.0f + 1e-5f))
        return false;
    outPoint = a + ab * t;
    return true;
}

// The length of the cross product is the area of the parallelogram on the two edges, and the
// triangle is half of it. Points on one line give 0.
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

// ---------------------------------------------------------------------------------------
// [SECTION] View volumes

void GetFrustumCornersFromMatrix(const Matrix4x4f& m, Vector3f corners[8])
{
    // m has to map the cube from -1 to 1 into the wanted space, as an inverse view-projection
    // matrix does. Corners 0 to 3 go round the z = -1 face and 4 to 7 round the opposite one, with
    // i and i + 4 on the same side edge. InterpolateFrustumCorners and the face table of
    // ClipFrustumToBoxAndExtrude rely on this order.
    static constexpr Vector3f kCube[8] = {
        {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1},
    };
    for (int i = 0; i < 8; ++i)
        corners[i] = MultiplyPointProjective(m, kCube[i]);
}

// Slides both ends along the four side edges to cut out a slice. out must not be the same array as
// corners, because out[i] is written before corners[i] is read again for out[i + 4].
void InterpolateFrustumCorners(const Vector3f corners[8], Vector3f out[8], float nearFraction, float farFraction)
{
    for (int i = 0; i < 4; ++i)
    {
        out[i] = Lerp(corners[i], corners[i + 4], nearFraction);
        out[i + 4] = Lerp(corners[i], corners[i + 4], farFraction);
    }
}

void CalculateFrustumBoundingSphere(const Vector3f corners[8], Vector3f& outCenter, float& outRadius)
{
    const Vector3f& c0 = corners[0];
    const Vector3f& c3 = corners[3];
    const Vector3f& c5 = corners[5];
    const Vector3f& c7 = corners[7];

    // Tries the simple spheres first: one with corners 5 and 7 as its diameter, accepted if
    // corners 0 and 3 fall within it, then the same with the pairs exchanged. Only these four
    // corners are looked at.
    Vector3f center = (c5 + c7) * 0.5f;
    float radiusSqr = SqrMagnitude(c5 - center);
    if (SqrMagnitude(c0 - center) <= radiusSqr && SqrMagnitude(c3 - center) <= radiusSqr)
    {
        outCenter = center;
        outRadius = sqrtf(radiusSqr);
        return;
    }
    center = (c0 + c3) * 0.5f;
    radiusSqr = SqrMagnitude(c0 - center);
    if (SqrMagnitude(c5 - center) <= radiusSqr && SqrMagnitude(c7 - center) <= radiusSqr)
    {
        outCenter = center;
        outRadius = sqrtf(radiusSqr);
        return;
    }
    // Neither pair spans the others, so the sphere has to pass through all four points.
    CircumscribedSphereOfTetrahedron(c0, c3, c5, c7, outCenter, outRadius);
}

namespace
{
// The nine arguments are the matrix row by row, expanded along the first row.
double Determinant3(double a, double b, double c, double d, double e, double f, double g, double h, double i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Rows are the four points; columns chosen from (x, y, z, q, 1) by index 0..4.
double Determinant4(const double rows[4][5], int c0, int c1, int c2, int c3)
{
    const int cols[4] = {c0, c1, c2, c3};
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = rows[r][cols[c]];
    double det = 0.0;
    // Expands along row 0 with alternating signs. minor collects rows 1 to 3 without column c, in
    // the row order that Determinant3 expects.
    for (int c = 0; c < 4; ++c)
    {
        double minor[9];
        int k = 0;
        for (int r = 1; r < 4; ++r)
            for (int cc = 0; cc < 4; ++cc)
                if (cc != c)
                    minor[k++] = m[r][cc];
        const double cofactor = Determinant3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6], minor[7], minor[8]);
        det += ((c & 1) ? -1.0 : 1.0) * m[0][c] * cofactor;
    }
    return det;
}
}  // namespace

// Solves the sphere equation for four points by Cramer's rule, putting the squared lengths q in
// place of one column at a time. The points must not lie in one plane, because a, six times the
// signed volume of the tetrahedron, is then 0 and is used as a divisor. Doubles limit the loss of
// digits when large squared coordinates cancel.
void CircumscribedSphereOfTetrahedron(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3,
                                      Vector3f& outCenter, float& outRadius)
{
    enum { X, Y, Z, Q, One };
    const Vector3f* points[4] = {&p0, &p1, &p2, &p3};
    double rows[4][5];
    for (int r = 0; r < 4; ++r)
    {
        const double x = points[r]->x, y = points[r]->y, z = points[r]->z;
        rows[r][X] = x;
        rows[r][Y] = y;
        rows[r][Z] = z;
        rows[r][Q] = x * x + y * y + z * z;
        rows[r][One] = 1.0;
    }
    const double a = Determinant4(rows, X, Y, Z, One);
    const double dx = Determinant4(rows, Q, Y, Z, One);
    const double dy = Determinant4(rows, X, Q, Z, One);
    const double dz = Determinant4(rows, X, Y, Q, One);
    // With q in front, c / a equals the center's squared length minus the squared radius, hence
    // the subtraction under the root. For (0, 0, 0), (2, 0, 0), (0, 2, 0) and (0, 0, 2), a is -8,
    // dx, dy and dz are -16 and c is 0: the center is (1, 1, 1) and the radius sqrt(3).
    const double c = Determinant4(rows, Q, X, Y, Z);
    const double cx = dx * 0.5 / a, cy = dy * 0.5 / a, cz = dz * 0.5 / a;
    outCenter = Vector3f(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(cz));
    outRadius = static_cast<float>(sqrt(cx * cx + cy * cy + cz * cz - c / a));
}

void GetPyramidPoints(const Matrix4x4f& m, float depth, float factor, Vector3f points[5])
{
    // Half the width of the square base, which grows with depth: depth 10 and factor 2 give 5.
    // factor must not be 0. Point 0 is the apex at m's translation, and points 1 to 4 go round the
    // base.
    const float h = depth / factor;
    points[0] = Column(m, 3);
    points[1] = MultiplyPoint3(m, Vector3f(-h, -h, depth));
    points[2] = MultiplyPoint3(m, Vector3f(h, -h, depth));
    points[3] = MultiplyPoint3(m, Vector3f(h, h, depth));
    points[4] = MultiplyPoint3(m, Vector3f(-h, h, depth));
}

// intersectionCount is read as well as written: new crossings are appended from that index, so it
// must be set before the first call. intersections may be null. out must not be the input array,
// since vertices are still read while results are written.
bool ClipPolygonAgainstPlane(uint8_t vertexCount, const Vector3f* vertices, const Plane& plane,
                             Vector3f* out, uint8_t& outCount, uint8_t& intersectionCount, Vector3f* intersections)
{
    int count = 0;
    int crossings = intersectionCount;
    // The limit of 255 keeps both counts within a byte. Whether everything fitted is not passed on
    // to the caller.
    ClipPolygonInto(vertexCount, vertices, plane, out, 255, count, intersections, 255, crossings);
    outCount = static_cast<uint8_t>(count);
    intersectionCount = static_cast<uint8_t>(crossings);
    return count > 0;
}

void ClipPolygonsAndProjectBounds(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount,
                                  const Plane& plane, const Matrix4x4f& m, MinMaxAABB& bounds)
{
    constexpr int kMaxVertices = 128;
    constexpr int kMaxPolygons = 64;
    Vector3f clipped[kMaxVertices];
    int used = 0;
    bool fitted = polygonCount <= kMaxPolygons;
    const int polygons = fitted ? polygonCount : kMaxPolygons;

    // Clipping comes before projection, so vertices the plane cuts away never reach the
    // perspective divide. The polygons lie back to back in vertices, so source must advance by the
    // original count, not the clipped one.
    const Vector3f* source = vertices;
    for (int p = 0; p < polygons; ++p)
    {
        int count = 0, noCrossings = 0;
        const bool polygonFitted =
            ClipPolygonInto(vertexCounts[p], source, plane, clipped + used, kMaxVertices - used, count, nullptr, 0, noCrossings);
        // Counted before the check for overflow, so the vertices of a cut-off polygon that did fit
        // still enlarge the bounds.
        used += count;
        source += vertexCounts[p];
        if (!polygonFitted)
        {
            fitted = false;
            break;
        }
    }
    GEOMETRY_ASSERT_MSG(fitted, "ClipPolygonsAndProjectBounds: more than 64 polygons or 128 clipped vertices; the rest is skipped");

    // bounds is widened, never reset, so the caller must give it a starting value.
    for (int i = 0; i < used; ++i)
    {
        const Vector3f p = MultiplyPointProjective(m, clipped[i]);
        bounds.m_Min = Min(bounds.m_Min, p);
        bounds.m_Max = Max(bounds.m_Max, p);
    }
    // Only x and y are limited to the -1 to 1 view range; z keeps its full extent.
    bounds.m_Min.x = fmaxf(bounds.m_Min.x, -1.0f);
    bounds.m_Min.y = fmaxf(bounds.m_Min.y, -1.0f);
    bounds.m_Max.x = fminf(bounds.m_Max.x, 1.0f);
    bounds.m_Max.y = fminf(bounds.m_Max.y, 1.0f);
}

void ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                                dynamic_array<Vector3f>& out)
{
    const Vector3f& lo = box.m_Min;
    const Vector3f& hi = box.m_Max;
    // All six normals point into the box, so the kept side of each plane is the inside. With lo.y
    // = 2 the first plane gives a point at y = 5 the distance 5 - 2 = 3.
    const Plane planes[6] = {
        Plane(Vector3f(0, 1, 0), -lo.y), Plane(Vector3f(0, -1, 0), hi.y),
        Plane(Vector3f(1, 0, 0), -lo.x), Plane(Vector3f(-1, 0, 0), hi.x),
        Plane(Vector3f(0, 0, 1), -lo.z), Plane(Vector3f(0, 0, -1), hi.z),
    };
    static constexpr uint8_t kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};

    // Each plane reads from one set and writes to the other, and then the pointers swap, because
    // the clipper cannot work in place.
    PolygonSet sets[2];
    PolygonSet* source = &sets[0];
    PolygonSet* target = &sets[1];
    for (int f = 0; f < 6; ++f)
    {
        for (int k = 0; k < 4; ++k)
            source->vertices[f * 4 + k] = corners[kFaces[f][k]];
        source->counts[f] = 4;
    }
    source->polygonCount = 6;
    source->vertexCount = 24;

    bool fitted = true;
    for (int pl = 0; pl < 6; ++pl)
    {
        // Shared by all faces cut by this plane. An edge between two faces is cut once for each,
        // so the same point can appear twice.
        Vector3f crossings[255];
        int crossingCount = 0;
        target->polygonCount = 0;
        target->vertexCount = 0;
        const Vector3f* polygon = source->vertices;
        for (int i = 0; i < source->polygonCount; ++i)
        {
            const int n = source->counts[i];
            if (target->polygonCount == PolygonSet::kMaxPolygons)
            {
                fitted = false;
                break;
            }
            const int room = PolygonSet::kMaxVertices - target->vertexCount;
            int count = 0;
            // The limit is whichever is smaller: the space left in the set or the 255 that a byte
            // count can hold.
            fitted &= ClipPolygonInto(n, polygon, planes[pl], target->vertices + target->vertexCount, room < 255 ? room : 255,
                                      count, crossings, 255, crossingCount);
            // A face that lies wholly outside the plane leaves no polygon behind.
            if (count > 0)
            {
                target->counts[target->polygonCount++] = static_cast<uint8_t>(count);
                target->vertexCount += count;
            }
            polygon += n;
        }
        // The crossings close the cut face, so the next planes still see a closed volume.
        if (pl < 5 && crossingCount > 0)
        {
            const int room = PolygonSet::kMaxVertices - target->vertexCount;
            if (target->polygonCount < PolygonSet::kMaxPolygons && crossingCount <= room)
            {
                for (int i = 0; i < crossingCount; ++i)
                    target->vertices[target->vertexCount + i] = crossings[i];
                target->counts[target->polygonCount++] = static_cast<uint8_t>(crossingCount);
                target->vertexCount += crossingCount;
            }
            else
                fitted = false;
        }
        PolygonSet* swap = source;
        source = target;
        target = swap;
    }
    GEOMETRY_ASSERT_MSG(fitted, "ClipFrustumToBoxAndExtrude: clipped polygons exceed the scratch space; the rest is skipped");

    // The frustum and the box have nothing in common, and out stays as it was.
    if (source->polygonCount == 0)
        return;

    // Results are appended to what out already holds, at most two per vertex: the vertex itself
    // and the point where it leaves the box going against direction.
    out.reserve(out.size() + 2 * static_cast<size_t>(source->vertexCount));
    const Vector3f back = -direction;
    for (int i = 0; i < source->vertexCount; ++i)
    {
        const Vector3f v = source->vertices[i];
        out.push_back(v);

        // Slab method along -direction, axes z, y, x.
        float entry = 0.0f;
        float exit = 1e30f;
        bool hit = true;
        for (int axis = 2; axis >= 0 && hit; --axis)
        {
            const float d = back[axis];
            // Nearly parallel to this slab: dividing would blow up, so the vertex only has to lie
            // between the two faces already.
            if (fabsf(d) <= 1e-10f)
            {
                hit = v[axis] >= lo[axis] && v[axis] <= hi[axis];
                continue;
            }
            float t1 = (lo[axis] - v[axis]) / d;
            float t2 = (hi[axis] - v[axis]) / d;
            // A negative d meets the upper face first, so the two are swapped to keep t1 as the
            // way in and t2 as the way out.
            if (t1 > t2)
            {
                const float t = t1;
                t1 = t2;
                t2 = t;
            }
            if (t1 > entry)
                entry = t1;
            if (t2 < exit)
                exit = t2;
            hit = entry <= exit;
        }
        // Rounding can leave a vertex just outside the box and make the ray miss it; then only the
        // vertex itself is kept.
        if (!hit)
            continue;
        // With v.y = 2, back = (0, 1, 0) and a box from y = 0 to 10, t1 is -2 and t2 is 8, so the
        // added point lies at y = 10 on the box's face.
        if (exit >= 0.0f)
            out.push_back(v + back * exit);
        else if (entry >= 0.0f)
            out.push_back(v + back * entry);
    }
}
