#pragma once
// [SECTION] DynamicMesh: the editable polygon mesh in which the carver cuts obstacle
// footprints out of one tile. The carver copies the tile's vertices (AddNew, so they keep
// their tile indices) and polygons (AddPolygon, data = the tile polygon) in, cuts every
// DetailHull out (ClipPolys), re-heights the vertices of the carved pieces, calls Cleanup
// and writes a tile from what is left.
//
// Rules:
// - Coordinates are relative to the tile centre. Outlines are compared in x and z only:
//   area2(a, b, c) = (b.z - a.z)(c.x - a.x) - (b.x - a.x)(c.z - a.z) is positive at every
//   corner of a polygon (the tile's winding, kept by every operation).
// - polygonData stays parallel to polygons through every insertion, move and removal.
// - Poly::neighbours (0 none, else polygon index + 1) are filled by BuildNeighbours only.
// - Hulls with more than kMaxHullPlanes planes cut nothing (7-bit plane numbers in the edge
//   codes); the clip scratch grows instead of overflowing.
// - Everything lives in TempAlloc; one instance belongs to one thread.

#include <stdint.h>

#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/NavMesh/Carving/VertexWelder.h"

inline constexpr int kDynamicMeshMaxPolyVertices = 6;
inline constexpr int kDynamicMeshWelderBuckets = 2048;
inline constexpr int kMaxHullPlanes = 128;
// Vertex indices are 16-bit, neighbour slots hold index + 1.
inline constexpr int kDynamicMeshMaxVertices = 65535;

// Fixed-capacity polygon outline: the pieces of a cut and the merge scratch.
struct DynamicMeshPiece
{
    Vector3f points[kDynamicMeshMaxPolyVertices];
    int32_t count;
};

class DynamicMesh
{
public:
    struct Poly
    {
        uint16_t neighbours[kDynamicMeshMaxPolyVertices];  // slot e: edge vertex e -> e + 1
        uint16_t vertices[kDynamicMeshMaxPolyVertices];  // the first vertexCount are used, the rest 0
        uint8_t vertexCount;
        uint8_t carved;  // 1 for pieces made by cutting, and for tile polygons cleanup took a corner from
    };

    // A convex hull of planes (inside where every signed distance is <= 0) that cuts only
    // polygons whose data is listed.
    struct DetailHull
    {
        dynamic_array<Plane> planes{kMemTempAlloc};
        dynamic_array<int32_t> polygons{kMemTempAlloc};
    };
    typedef LabelledVector<DetailHull, kMemTempAlloc> HullList;

    // Scratch of IntersectPolyHull: room for 32 points at first, grown when a cut needs more.
    struct ClipScratch
    {
        dynamic_array<float> distances{kMemTempAlloc};
        dynamic_array<Vector3f> points{kMemTempAlloc};
        dynamic_array<uint8_t> codes{kMemTempAlloc};
        ClipScratch();
    };

    explicit DynamicMesh(float tolerance);
    DynamicMesh(const DynamicMesh&) = delete;
    DynamicMesh& operator=(const DynamicMesh&) = delete;

    void Reserve(int32_t vertexCount, int32_t polygonCount);
    VertexWelder<kDynamicMeshWelderBuckets>& GetWelder() { return m_Welder; }

    void AddPolygon(const uint16_t* vertexIndices, int32_t count, int32_t data);
    // Welds each point (AddUnique), repeated indices kept.
    void AddPolygonWelded(const Vector3f* points, int32_t count, int32_t data, uint8_t carved);
    void GetPolyVertices(int32_t polygon, dynamic_array<Vector3f>& outPoints) const;

    // True when at least one polygon was cut (also when nothing was left of it).
    bool ClipPolys(const HullList& hulls);
    void Cleanup();

    int32_t GetPolyCount() const { return int32_t(m_Polygons.size()); }
    int32_t GetVertexCount() const { return int32_t(m_Vertices.size()); }
    const Poly& GetPoly(int32_t i) const { return m_Polygons[size_t(i)]; }
    int32_t GetPolyData(int32_t i) const { return m_PolygonData[size_t(i)]; }
    const Vector3f& GetVertex(int32_t i) const { return m_Vertices[size_t(i)]; }
    Vector3f& GetVertex(int32_t i) { return m_Vertices[size_t(i)]; }
    float GetTolerance() const { return m_Tolerance; }
    // A vertex index past 16 bits was asked for: the mesh's indices are no longer right.
    bool HasIndexOverflow() const { return m_IndexOverflow; }

    // [SECTION] The steps of ClipPolys and Cleanup, open for their tests.
    // Keeps the part of points inside every plane; codes[i] < 0x80 names the input edge
    // (vertex i - 1 -> i) the result's vertex i came in along, 0x80 | p plane p.
    // A vertex within the tolerance of a plane counts as on it.
    void IntersectPolyHull(const dynamic_array<Vector3f>& points, const DetailHull& hull, ClipScratch& scratch,
                           dynamic_array<Vector3f>& outInside, dynamic_array<uint8_t>& outCodes) const;
    // Triangles covering the polygon minus its inside part.
    void TriangulateRemainder(const dynamic_array<Vector3f>& polygon, const dynamic_array<Vector3f>& inside,
                              const dynamic_array<uint8_t>& codes, const DetailHull& hull, dynamic_array<DynamicMeshPiece>& outTriangles) const;
    static void MergePolygons(dynamic_array<DynamicMeshPiece>& pieces);
    static bool TryMergePolygons(DynamicMeshPiece& outMerged, const DynamicMeshPiece& a, const DynamicMeshPiece& b);
    void RemoveDegeneratePolys();
    void CollapsePolyAndRemove(int32_t polygon);
    void ReplaceVertexIndex(uint16_t from, uint16_t to);
    void RemoveRepeatedVertices();
    void CompactVertices();
    // Leaves every neighbour 0 when the counts do not fit its 16-bit records.
    void BuildNeighbours();

private:
    struct EdgeRecord
    {
        uint16_t vertices[2];
        uint16_t polygons[2];
        uint16_t slots[2];
    };
    void BuildEdgeList(dynamic_array<EdgeRecord>& outEdges) const;
    void RemovePolygonBySwap(int32_t polygon);

    dynamic_array<Poly, 2> m_Polygons;
    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<int32_t> m_PolygonData;
    VertexWelder<kDynamicMeshWelderBuckets> m_Welder;
    float m_Tolerance;
    bool m_IndexOverflow = false;
};

// The doubled signed area of the corner (a, b, c) in x and z.
inline float DynamicMeshArea2(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
}
