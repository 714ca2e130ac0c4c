/*
 * Gives tests plain geometry to compare carving results with. An axis and angle become a
 * quaternion, whose matrix columns give MakeShape the axes for a box or capsule. TileView turns a
 * tile's byte block back into typed arrays, reading the header first because the section offsets
 * follow from its counts. The two polygon helpers then work on the points TileView returns, look
 * at x and z alone and accept either winding.
 */
#pragma once
// What the obstacle geometry and carving tests share: rotations, carve shapes as the
// obstacle component fills them, a reader of tile bytes and 2D polygon helpers.

#include <math.h>
#include <string.h>

#include <vector>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/NavMesh/Carving/CarveShape.h"
#include "Runtime/NavMesh/Geometry/ObstacleShapes.h"
#include "Runtime/NavMesh/Store/NavMeshTileFormat.h"
#include "Runtime/NavMesh/Tests/Support/CarveShapeBuilder.h"
#include "Runtime/NavMesh/Tests/Support/NavXorshift.h"

namespace carving_test
{
using Xorshift = navtest::Xorshift;

inline Quaternionf AxisAngle(const Vector3f& axis, float radians)
{
    // The axis may have any length but zero, because it is divided by its own length here.
    const Vector3f a = axis / sqrtf(Dot(axis, axis));
    const float s = sinf(radians * 0.5f);
    // A quaternion holds half the angle: 90 degrees about y gives (0, 0.7071, 0, 0.7071).
    return Quaternionf(a.x * s, a.y * s, a.z * s, cosf(radians * 0.5f));
}

// The columns of the rotation: where it takes the world axes.
inline void RotatedAxes(const Quaternionf& q, Vector3f& x, Vector3f& y, Vector3f& z)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    // Get takes the row first, so a fixed second index walks down one column.
    x = Vector3f(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0));
    y = Vector3f(m.Get(0, 1), m.Get(1, 1), m.Get(2, 1));
    z = Vector3f(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2));
}

inline Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    Vector3f x, y, z;
    RotatedAxes(q, x, y, z);
    // A rotated vector is the sum of the rotated axes, weighted by its components.
    return x * v.x + y * v.y + z * v.z;
}

// A carve shape in world space, its bounds the world box of its extents.
inline CarveShape MakeShape(int32_t kind, const Vector3f& centre, const Vector3f& extents, const Quaternionf& rotation = Quaternionf::identity)
{
    Vector3f x, y, z;
    RotatedAxes(rotation, x, y, z);
    return navtest::CarveShapeFromAxes(kind, centre, extents, x, y, z);
}
inline CarveShape BoxShape(const Vector3f& centre, const Vector3f& extents, const Quaternionf& rotation = Quaternionf::identity)
{
    return MakeShape(kCarveShapeBox, centre, extents, rotation);
}
inline CarveShape CapsuleShape(const Vector3f& centre, const Vector3f& extents, const Quaternionf& rotation = Quaternionf::identity)
{
    return MakeShape(kCarveShapeCapsule, centre, extents, rotation);
}

// The sections of tile bytes (native order), copied out.
struct TileView
{
    NavMeshHeader header{};
    std::vector<Vector3f> vertices;
    std::vector<TilePolygon> polygons;
    std::vector<PolygonDetailRange> ranges;
    std::vector<Vector3f> detailVertices;
    std::vector<DetailTriangle> detailTriangles;

    explicit TileView(const uint8_t* bytes)
    {
        // Copied rather than cast, so the bytes need no particular alignment. This has to come
        // first, since the layout and the counts below are read from the header.
        memcpy(&header, bytes, sizeof(header));
        NavMeshTileLayout layout;
        ComputeNavMeshTileLayout(header, layout);
        Copy(vertices, bytes + layout.vertices, header.vertexCount);
        Copy(polygons, bytes + layout.polygons, header.polygonCount);
        Copy(ranges, bytes + layout.detailRanges, header.detailRangeCount);
        Copy(detailVertices, bytes + layout.detailVertices, header.detailVertexCount);
        Copy(detailTriangles, bytes + layout.detailTriangles, header.detailTriangleCount);
    }

    std::vector<Vector3f> PolygonPoints(size_t polygon) const
    {
        std::vector<Vector3f> points;
        // Only the first vertexCount entries of vertexIndices belong to the polygon.
        for (int i = 0; i < polygons[polygon].vertexCount; ++i)
            points.push_back(vertices[polygons[polygon].vertexIndices[i]]);
        return points;
    }

    // A detail triangle's corners in tile coordinates.
    void DetailCorners(size_t polygon, size_t triangle, Vector3f out[3]) const
    {
        const PolygonDetailRange& range = ranges[polygon];
        const DetailTriangle& t = detailTriangles[range.firstTriangle + triangle];
        for (int k = 0; k < 3; ++k)
        {
            // Corner numbers below the polygon's vertex count mean its own corners; higher ones
            // count on into its detail vertices. With four corners, 2 is the third corner and 5 is
            // detailVertices[firstVertex + 1].
            const uint16_t v = t.vertices[k];
            out[k] = v < polygons[polygon].vertexCount ? vertices[polygons[polygon].vertexIndices[v]]
                                                       : detailVertices[range.firstVertex + (v - polygons[polygon].vertexCount)];
        }
    }

private:
    template<class T>
    static void Copy(std::vector<T>& out, const uint8_t* from, int32_t count)
    {
        // A zero or negative count gives an empty vector, and the copy is then skipped because
        // data() may be null.
        out.resize(size_t(count > 0 ? count : 0));
        if (!out.empty())
            memcpy(out.data(), from, out.size() * sizeof(T));
    }
};

// The area of a polygon in x and z (either winding gives a positive value).
inline float AreaXZ(const std::vector<Vector3f>& points)
{
    // Sums the cross products of neighbouring corners, which is twice the signed area. The square
    // (0,0), (2,0), (2,2), (0,2) sums to 0 + 4 + 4 + 0 = 8, so its area is 4.
    float twice = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const Vector3f& a = points[i];
        const Vector3f& b = points[(i + 1) % points.size()];
        twice += a.x * b.z - b.x * a.z;
    }
    return fabsf(twice) * 0.5f;
}

// Inside or on a convex polygon of either winding, in x and z.
inline bool ContainsXZ(const std::vector<Vector3f>& points, float x, float z, float slack = 0.0f)
{
    // A point inside a convex polygon lies on the same side of every edge, so it is outside once
    // both signs have turned up.
    bool anyPositive = false, anyNegative = false;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const Vector3f& a = points[i];
        const Vector3f& b = points[(i + 1) % points.size()];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float length = sqrtf(dx * dx + dz * dz);
        // Repeated corners make an edge without direction, which would divide by zero below.
        if (length == 0)
            continue;
        // Dividing by the edge length turns the cross product into a distance, so slack is in the
        // same unit as the points.
        const float side = ((x - a.x) * dz - (z - a.z) * dx) / length;
        anyPositive = anyPositive || side > slack;
        anyNegative = anyNegative || side < -slack;
    }
    return !(anyPositive && anyNegative);
}
}  // namespace carving_test
