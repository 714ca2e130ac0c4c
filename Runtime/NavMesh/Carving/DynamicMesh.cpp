/*
 * Cuts convex hulls out of convex polygons, then repairs the mesh that is left. For a listed
 * polygon, ClipPolys finds the part inside the hull with a code per vertex (IntersectPolyHull),
 * covers the rest with triangles steered by those codes (TriangulateRemainder), joins them
 * (MergePolygons) and adds the pieces under the same data value, so a later hull can cut them
 * again. Cleanup, run after the cuts, drops slivers, repeated corners and unused vertices and
 * links neighbours last. Cutting reorders polygons and Cleanup renumbers vertices too, so indices
 * held outside do not survive these calls.
 */
#include "Runtime/NavMesh/Carving/DynamicMesh.h"

#include <math.h>
#include <string.h>

namespace dynamic_mesh
{
    // Bit 7 tells the two kinds of edge code apart: below it a polygon edge number (0 to 5), with
    // it a hull plane number in the low 7 bits. 0x83 is plane 3, 0x03 the polygon edge 2 -> 3.
    constexpr uint8_t kPlaneCode = 0x80;
    constexpr uint8_t kPlaneNumberMask = 0x7F;
    constexpr uint16_t kNoEntry = 0xFFFF;
    constexpr int kClipReserve = 32;
    // A doubled area in square units, not scaled by the tolerance: a corner between edges of 1 and
    // 0.01 at right angles is just refused.
    constexpr float kMergeCornerArea2 = 0.01f;
    constexpr float kDegenerateAreaScale = 0.01f;

    bool ListsPolygon(const dynamic_array<int32_t>& polygons, int32_t polygon)
    {
        for (size_t i = 0; i < polygons.size(); ++i)
            if (polygons[i] == polygon)
                return true;
        return false;
    }

    // Corrects by one turn only, so i must lie in [-n, 2n): Wrap(-1, 6) is 5 and Wrap(7, 6) is 1.
    inline int Wrap(int i, int n) { return i < 0 ? i + n : (i >= n ? i - n : i); }

    // Appends the triangle unless its 3D cross product is exactly zero.
    bool EmitTriangle(dynamic_array<DynamicMeshPiece>& out, const Vector3f& a, const Vector3f& b, const Vector3f& c)
    {
        // Thin triangles pass and are left to RemoveDegeneratePolys. The result matters to the
        // fans of TriangulateRemainder, which stop at a refused triangle and leave its edge
        // unmarked.
        if (SqrMagnitude(Cross(b - a, c - a)) == 0.0f)
            return false;
        DynamicMeshPiece piece;
        piece.points[0] = a;
        piece.points[1] = b;
        piece.points[2] = c;
        piece.count = 3;
        out.push_back(piece);
        return true;
    }
}  // namespace dynamic_mesh

// Clipping a convex outline by one plane adds at most one vertex, so a hexagon stays within 32
// entries for 26 cutting planes before push_back has to grow the arrays.
DynamicMesh::ClipScratch::ClipScratch()
{
    distances.reserve(dynamic_mesh::kClipReserve);
    points.reserve(dynamic_mesh::kClipReserve);
    codes.reserve(dynamic_mesh::kClipReserve);
}

// The welder gets the address of m_Vertices, so m_Vertices has to stay declared before m_Welder:
// members are constructed in declaration order, whatever the list here says.
DynamicMesh::DynamicMesh(float tolerance)
    : m_Polygons(kMemTempAlloc), m_Vertices(kMemTempAlloc), m_PolygonData(kMemTempAlloc), m_Welder(&m_Vertices, tolerance),
      m_Tolerance(tolerance)
{
}

void DynamicMesh::Reserve(int32_t vertexCount, int32_t polygonCount)
{
    // A negative count would turn into a huge size_t, hence the tests for a positive one.
    if (vertexCount > 0)
        m_Welder.Reserve(size_t(vertexCount));
    if (polygonCount > 0)
    {
        m_Polygons.reserve(size_t(polygonCount));
        m_PolygonData.reserve(size_t(polygonCount));
    }
}

// Stores the indices as they are, without welding, so they must name vertices that are already in
// the mesh. Entries past the sixth are dropped, and the memset leaves carved, the neighbours and
// the unused slots at 0.
void DynamicMesh::AddPolygon(const uint16_t* vertexIndices, int32_t count, int32_t data)
{
    Poly poly;
    memset(&poly, 0, sizeof(poly));
    const int32_t n = count < 0 ? 0 : (count > kDynamicMeshMaxPolyVertices ? kDynamicMeshMaxPolyVertices : count);
    for (int32_t i = 0; i < n; ++i)
        poly.vertices[i] = vertexIndices[i];
    poly.vertexCount = uint8_t(n);
    m_Polygons.push_back(poly);
    m_PolygonData.push_back(data);
}

void DynamicMesh::AddPolygonWelded(const Vector3f* points, int32_t count, int32_t data, uint8_t carved)
{
    Poly poly;
    memset(&poly, 0, sizeof(poly));
    const int32_t n = count < 0 ? 0 : (count > kDynamicMeshMaxPolyVertices ? kDynamicMeshMaxPolyVertices : count);
    for (int32_t i = 0; i < n; ++i)
    {
        const int index = m_Welder.AddUnique(points[i]);
        // The cast below keeps 16 bits, so index 65536 would be stored as 0. The flag is not
        // cleared again; test HasIndexOverflow before using the mesh.
        if (index > kDynamicMeshMaxVertices)
            m_IndexOverflow = true;
        poly.vertices[i] = uint16_t(index);
    }
    poly.vertexCount = uint8_t(n);
    poly.carved = carved;
    m_Polygons.push_back(poly);
    m_PolygonData.push_back(data);
}

// Hands out copies, so ClipPolys can go on reading the outline while welding new pieces makes
// m_Vertices grow.
void DynamicMesh::GetPolyVertices(int32_t polygon, dynamic_array<Vector3f>& outPoints) const
{
    const Poly& poly = m_Polygons[size_t(polygon)];
    outPoints.clear();
    for (int i = 0; i < poly.vertexCount; ++i)
        outPoints.push_back(m_Vertices[poly.vertices[i]]);
}

// [SECTION] Cutting

bool DynamicMesh::ClipPolys(const HullList& hulls)
{
    bool result = false;
    ClipScratch scratch;
    dynamic_array<Vector3f> points(kMemTempAlloc), inside(kMemTempAlloc);
    dynamic_array<uint8_t> codes(kMemTempAlloc);
    dynamic_array<DynamicMeshPiece> pieces(kMemTempAlloc);
    points.reserve(kDynamicMeshMaxPolyVertices);
    inside.reserve(dynamic_mesh::kClipReserve);
    codes.reserve(dynamic_mesh::kClipReserve);
    for (const DetailHull& hull : hulls)
    {
        // A plane number above 127 would not fit beside the marker bit of the edge codes.
        if (hull.planes.size() > size_t(kMaxHullPlanes) || hull.polygons.empty())
            continue;
        // The count is taken before any piece is appended: this hull does not visit its own
        // pieces, while the next hull does.
        const size_t n = m_Polygons.size();
        size_t j = 0;
        for (size_t k = 0; k < n; ++k)
        {
            const int32_t data = m_PolygonData[k];
            if (!dynamic_mesh::ListsPolygon(hull.polygons, data))
                continue;
            GetPolyVertices(int32_t(k), points);
            IntersectPolyHull(points, hull, scratch, inside, codes);
            // No common point: the polygon stays untouched. A mere touch gives one or two points
            // and counts as a cut, so the polygon is replaced by pieces covering it.
            if (inside.empty())
                continue;
            TriangulateRemainder(points, inside, codes, hull, pieces);
            MergePolygons(pieces);
            // Slots below j are discarded at the end; the cut polygon's slot takes one.
            m_Polygons[k] = m_Polygons[j];
            // With polygons 0 to 3 of which 1 and 2 are cut, slot 1 takes polygon 0, then slot 2
            // takes it from slot 1, and j ends at 2. Erasing slots 0 and 1 leaves polygons 0 and
            // 3. The moved polygon was already tested, since j never passes k.
            m_PolygonData[k] = m_PolygonData[j];
            ++j;
            // A polygon wholly inside the hull has no pieces and simply disappears. The pieces
            // inherit its data, which is how later hulls still find them in their lists.
            for (size_t p = 0; p < pieces.size(); ++p)
                AddPolygonWelded(pieces[p].points, pieces[p].count, data, 1);
            result = true;
        }
        // One erase per hull from the front, applied to both arrays so that they stay parallel.
        m_Polygons.erase(m_Polygons.begin(), m_Polygons.begin() + j);
        m_PolygonData.erase(m_PolygonData.begin(), m_PolygonData.begin() + j);
    }
    return result;
}

// Clips the outline by one plane after another, each pass working on the result of the last. The
// vertex order, and with it the winding, is kept.
void DynamicMesh::IntersectPolyHull(const dynamic_array<Vector3f>& points, const DetailHull& hull, ClipScratch& scratch,
                                    dynamic_array<Vector3f>& outInside, dynamic_array<uint8_t>& outCodes) const
{
    using dynamic_mesh::kPlaneCode;
    outInside = points;
    outCodes.clear();
    // To begin with, vertex i is reached along the polygon's own edge i - 1 -> i; code 0 is the
    // closing edge from the last vertex.
    for (size_t i = 0; i < points.size(); ++i)
        outCodes.push_back(uint8_t(i));
    const size_t planeCount = hull.planes.size() < size_t(kMaxHullPlanes) ? hull.planes.size() : size_t(kMaxHullPlanes);
    for (size_t p = 0; p < planeCount; ++p)
    {
        const Plane& plane = hull.planes[p];
        const size_t n = outInside.size();
        scratch.distances.resize_without_fill(n);
        float* d = scratch.distances.data();
        bool allInside = true, allOutside = true;
        for (size_t i = 0; i < n; ++i)
        {
            float distance = plane.GetDistanceToPoint(outInside[i]);
            // Snapping to exactly 0 lets the sign tests below treat the vertex as on the plane, so
            // no crossing point is made a hair away from it.
            if (fabsf(distance) < m_Tolerance)
                distance = 0.0f;
            d[i] = distance;
            allInside = allInside && distance < 0.0f;
            allOutside = allOutside && distance > 0.0f;
        }
        if (allInside)
            continue;
        // Strictly outside one plane is enough to miss the whole convex hull. A vertex at distance
        // 0 prevents this exit, so a touching polygon keeps its contact points.
        if (allOutside)
        {
            outInside.clear();
            outCodes.clear();
            return;
        }
        if (n == 1)
            continue;
        const uint8_t planeCode = uint8_t(kPlaneCode | p);
        scratch.points.clear();
        scratch.codes.clear();
        for (size_t cur = 0, prev = n - 1; cur < n; prev = cur++)
        {
            const float dp = d[prev], dc = d[cur];
            if (dp > 0.0f && dc < 0.0f)
            {
                // With dp = 3 and dc = -1, u is 1/4 and the point is a quarter of prev and three
                // quarters of cur, at distance 3/4 - 3/4 = 0. Both branches weight the outer end
                // by u, so an edge walked in the opposite direction by a neighbour gives the same
                // point.
                const float u = -dc / (dp - dc);
                scratch.points.push_back(outInside[prev] * u + outInside[cur] * (1.0f - u));
                // The edge into an entry point runs along the plane from where the outline left
                // the hull's side.
                scratch.codes.push_back(planeCode);
            }
            else if (dp < 0.0f && dc > 0.0f)
            {
                const float u = -dp / (dc - dp);
                scratch.points.push_back(outInside[cur] * u + outInside[prev] * (1.0f - u));
                // The edge into an exit point is still a piece of the old edge prev -> cur, so it
                // keeps that edge's code.
                scratch.codes.push_back(outCodes[cur]);
            }
            if (dc <= 0.0f)
            {
                scratch.points.push_back(outInside[cur]);
                // When the outline comes from outside and lands exactly on the plane, the old edge
                // is cut away and the new edge into cur lies on the plane.
                scratch.codes.push_back(dp > 0.0f && dc == 0.0f ? planeCode : outCodes[cur]);
            }
        }
        outInside.swap(scratch.points);
        outCodes.swap(scratch.codes);
    }
}

// Fills the ring between polygon and inside part with triangles in the polygon's winding. Each
// plane edge of the inside part gets a triangle to a polygon vertex beyond it, then fans around
// the inside vertices take up the remaining polygon edges. The codes must come from
// IntersectPolyHull with this same hull, as they index its planes.
void DynamicMesh::TriangulateRemainder(const dynamic_array<Vector3f>& polygon, const dynamic_array<Vector3f>& inside,
                                       const dynamic_array<uint8_t>& codes, const DetailHull& hull,
                                       dynamic_array<DynamicMeshPiece>& outTriangles) const
{
    using dynamic_mesh::EmitTriangle;
    using dynamic_mesh::Wrap;
    outTriangles.clear();
    const int n = int(polygon.size());
    const int m = int(inside.size());
    if (n < 3 || n > kDynamicMeshMaxPolyVertices || m == 0)
        return;
    // covered[i] stands for the polygon edge i - 1 -> i: set at first where the inside part runs
    // along it, later when a fan has used it. This keeps two fans from covering the same edge.
    bool covered[kDynamicMeshMaxPolyVertices] = {};
    for (int i = 0; i < m; ++i)
        if (codes[size_t(i)] < dynamic_mesh::kPlaneCode && codes[size_t(i)] < n)
            covered[codes[size_t(i)]] = true;

    // A hull touching a single corner, say, makes that point the hub of a fan. Edges ending in the
    // hub itself have a zero cross product and are dropped by EmitTriangle.
    if (m == 1)
    {
        for (int i = 0; i < n; ++i)
            if (!covered[i])
                EmitTriangle(outTriangles, inside[0], polygon[size_t(i)], polygon[size_t(Wrap(i + 1, n))]);
        return;
    }

    // apexBefore[i]: the polygon vertex facing the inside part's edge into vertex i,
    // apexAfter[i] the one facing its edge out of vertex i.
    dynamic_array<int32_t> apexBefore(kMemTempAlloc), apexAfter(kMemTempAlloc);
    apexBefore.resize(size_t(m), -1);
    apexAfter.resize(size_t(m), -1);
    for (int i = 0; i < m; ++i)
    {
        const uint8_t code = codes[size_t(i)];
        if ((code & dynamic_mesh::kPlaneCode) == 0)
            continue;
        const Plane& plane = hull.planes[code & dynamic_mesh::kPlaneNumberMask];
        int apex = -1;
        // A vertex has to lie beyond the plane by more than the tolerance. If none does, this edge
        // is on the polygon's rim and there is nothing to cover. On a tie the lowest vertex number
        // wins.
        float best = m_Tolerance;
        for (int k = 0; k < n; ++k)
        {
            const float distance = plane.GetDistanceToPoint(polygon[size_t(k)]);
            if (distance > best)
            {
                best = distance;
                apex = k;
            }
        }
        if (apex < 0)
            continue;
        apexBefore[size_t(i)] = apex;
        apexAfter[size_t(Wrap(i - 1, m))] = apex;
        // The inside edge i - 1 -> i is walked backwards here, because the triangle lies on its
        // other side. For the square (0,0), (0,1), (1,1), (1,0) in (x, z) with x <= 0.5 inside,
        // this gives (0.5,0), (0.5,1), (1,1); the fan below adds (0.5,0), (1,1), (1,0).
        EmitTriangle(outTriangles, inside[size_t(i)], inside[size_t(Wrap(i - 1, m))], polygon[size_t(apex)]);
    }

    for (int j = 0; j < m; ++j)
    {
        const int before = apexBefore[size_t(j)];
        const int after = apexAfter[size_t(j)];
        const Vector3f& c = inside[size_t(j)];
        if (before != -1 && before != after)
        {
            // Walks forward from the apex of the incoming edge, one polygon edge at a time, until
            // it reaches the other apex or an edge already covered.
            for (int a = before;;)
            {
                const int q = Wrap(a + 1, n);
                if (covered[q] || !EmitTriangle(outTriangles, c, polygon[size_t(a)], polygon[size_t(q)]))
                    break;
                covered[q] = true;
                a = q;
                if (a == after)
                    break;
            }
        }
        if (after != -1 && after != before)
        {
            // Walks backward from the apex of the outgoing edge. When both apexes exist, it takes
            // up what the forward walk left after stopping early.
            for (int b = after;;)
            {
                if (covered[b])
                    break;
                const int q = Wrap(b - 1, n);
                if (!EmitTriangle(outTriangles, c, polygon[size_t(q)], polygon[size_t(b)]))
                    break;
                covered[b] = true;
                b = q;
                if (b == before)
                    break;
            }
        }
    }
}

// Greedy: piece i absorbs what it can from the later pieces. Going down from the end means an
// erase does not shift the pieces still to be tried. A piece refused once is not tried again with
// the larger outline, so the result need not be the smallest possible set.
void DynamicMesh::MergePolygons(dynamic_array<DynamicMeshPiece>& pieces)
{
    DynamicMeshPiece merged;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        DynamicMeshPiece current = pieces[i];
        for (size_t j = pieces.size() - 1; j > i; --j)
        {
            if (TryMergePolygons(merged, current, pieces[j]))
            {
                current = merged;
                pieces.erase(pieces.begin() + j);
            }
        }
        pieces[i] = current;
    }
}

// Joins two pieces along a shared edge if the result is convex and has at most 6 vertices: two
// quads give 4 + 4 - 2 = 6, a pentagon and a quad would give 7. outMerged is written only on
// success.
bool DynamicMesh::TryMergePolygons(DynamicMeshPiece& outMerged, const DynamicMeshPiece& a, const DynamicMeshPiece& b)
{
    using dynamic_mesh::Wrap;
    const int n = a.count, m = b.count;
    if (n < 3 || m < 3 || n + m - 2 > kDynamicMeshMaxPolyVertices)
        return false;
    int ea = -1, eb = -1;
    // With equal winding, a shared edge runs in opposite directions in the two pieces, so a's
    // start is matched with b's end.
    for (int i = 0; i < n && ea < 0; ++i)
        for (int j = 0; j < m; ++j)
            if (a.points[i] == b.points[Wrap(j + 1, m)] && a.points[Wrap(i + 1, n)] == b.points[j])
            {
                ea = i;
                eb = j;
                break;
            }
    if (ea < 0)
        return false;
    // The two ends of the shared edge are the corners that change, and either could become reflex.
    // The negated form also refuses a NaN area.
    if (!(DynamicMeshArea2(a.points[Wrap(ea - 1, n)], a.points[ea], b.points[Wrap(eb + 2, m)]) > 0.0f) ||
        !(DynamicMeshArea2(a.points[Wrap(ea + 1, n)], a.points[Wrap(ea + 2, n)], b.points[Wrap(eb - 1, m)]) > 0.0f))
        return false;

    DynamicMeshPiece merged;
    merged.count = 0;
    // Takes a from the end of the shared edge round to the vertex before it, then b likewise. The
    // skipped a[ea] equals b[eb + 1] and the skipped b[eb] equals a[ea + 1], so both ends appear
    // once.
    for (int k = 0; k < n - 1; ++k)
        merged.points[merged.count++] = a.points[Wrap(ea + 1 + k, n)];
    for (int k = 0; k < m - 1; ++k)
        merged.points[merged.count++] = b.points[Wrap(eb + 1 + k, m)];
    for (int k = 0; k < merged.count; ++k)
    {
        const Vector3f& prev = merged.points[Wrap(k - 1, merged.count)];
        const Vector3f& next = merged.points[Wrap(k + 1, merged.count)];
        if (!(DynamicMeshArea2(prev, merged.points[k], next) > dynamic_mesh::kMergeCornerArea2))
            return false;
    }
    outMerged = merged;
    return true;
}

// [SECTION] Cleanup

void DynamicMesh::Cleanup()
{
    // The order matters: collapsing slivers renames vertices and leaves repeated entries, removing
    // those can drop polygons, and compaction then sees which vertices are still used. Neighbours
    // hold polygon indices, which any later removal would make wrong.
    RemoveDegeneratePolys();
    RemoveRepeatedVertices();
    CompactVertices();
    BuildNeighbours();
}

// The last polygon takes the freed slot, so a loop that removes at i must look at i again before
// moving on.
void DynamicMesh::RemovePolygonBySwap(int32_t polygon)
{
    const size_t last = m_Polygons.size() - 1;
    m_Polygons[size_t(polygon)] = m_Polygons[last];
    m_PolygonData[size_t(polygon)] = m_PolygonData[last];
    m_Polygons.pop_back();
    m_PolygonData.pop_back();
}

void DynamicMesh::RemoveDegeneratePolys()
{
    const float scale = dynamic_mesh::kDegenerateAreaScale * m_Tolerance;
    const float scale2 = scale * scale;
    for (size_t i = 0; i < m_Polygons.size();)
    {
        const Poly& poly = m_Polygons[i];
        const int n = poly.vertexCount;
        if (n > 2)
        {
            const Vector3f& v0 = m_Vertices[poly.vertices[0]];
            float sum = 0.0f;
            for (int k = 1; k + 1 < n; ++k)
                sum += DynamicMeshArea2(v0, m_Vertices[poly.vertices[k]], m_Vertices[poly.vertices[k + 1]]);
            float spread = 0.0f;
            for (int k = 1; k < n; ++k)
            {
                const float d = SqrMagnitude(m_Vertices[poly.vertices[k]] - v0);
                if (d > spread)
                    spread = d;
            }
            // Compares the doubled area with the reach from vertex 0, in squares to avoid a root.
            // With a tolerance of 0.1, a polygon reaching 10 units needs a doubled area above
            // 0.001 * 10 = 0.01. The separate sign test is needed because squaring would let a
            // reversed outline pass.
            if (sum > 0.0f && sum * sum > scale2 * spread)
            {
                ++i;
                continue;
            }
        }
        CollapsePolyAndRemove(int32_t(i));
    }
}

// Before the sliver goes, its short edges are welded shut across the mesh, so the polygons on
// either side meet instead of leaving a gap. Works on local copies because ReplaceVertexIndex also
// rewrites this polygon.
void DynamicMesh::CollapsePolyAndRemove(int32_t polygon)
{
    const Poly& poly = m_Polygons[size_t(polygon)];
    uint16_t indices[kDynamicMeshMaxPolyVertices];
    float lengths[kDynamicMeshMaxPolyVertices];
    int count = poly.vertexCount;
    for (int e = 0; e < count; ++e)
        indices[e] = poly.vertices[e];
    for (int e = 0; e < count; ++e)
        lengths[e] = SqrMagnitude(m_Vertices[indices[dynamic_mesh::Wrap(e + 1, count)]] - m_Vertices[indices[e]]);
    const float limit = m_Tolerance * m_Tolerance;
    while (count >= 3)
    {
        int shortest = 0;
        for (int e = 1; e < count; ++e)
            if (lengths[e] < lengths[shortest])
                shortest = e;
        // A long sliver without an edge inside the tolerance is removed without moving any vertex.
        if (lengths[shortest] > limit)
            break;
        const uint16_t first = indices[shortest];
        const uint16_t second = indices[dynamic_mesh::Wrap(shortest + 1, count)];
        if (first != second)
            ReplaceVertexIndex(first, second);
        for (int e = shortest; e + 1 < count; ++e)
        {
            indices[e] = indices[e + 1];
            lengths[e] = lengths[e + 1];
        }
        --count;
    }
    RemovePolygonBySwap(polygon);
}

// Can leave the same index twice in a row in a polygon; RemoveRepeatedVertices clears that up. The
// vertex itself stays in m_Vertices until CompactVertices.
void DynamicMesh::ReplaceVertexIndex(uint16_t from, uint16_t to)
{
    for (size_t i = 0; i < m_Polygons.size(); ++i)
    {
        Poly& poly = m_Polygons[i];
        for (int k = 0; k < poly.vertexCount; ++k)
            if (poly.vertices[k] == from)
                poly.vertices[k] = to;
    }
}

void DynamicMesh::RemoveRepeatedVertices()
{
    for (size_t i = 0; i < m_Polygons.size();)
    {
        Poly& poly = m_Polygons[i];
        // Compares cyclic neighbours, the last entry with the first included: {5, 7, 8, 5} becomes
        // {7, 8, 5}. l stays put after a removal, so a run of three equal entries shrinks to one.
        for (int l = 0; l < poly.vertexCount && poly.vertexCount >= 2;)
        {
            const int next = dynamic_mesh::Wrap(l + 1, poly.vertexCount);
            if (poly.vertices[l] != poly.vertices[next])
            {
                ++l;
                continue;
            }
            for (int k = next; k + 1 < poly.vertexCount; ++k)
                poly.vertices[k] = poly.vertices[k + 1];
            --poly.vertexCount;
            poly.vertices[poly.vertexCount] = 0;
            // A tile polygon that lost a corner (welded away by a neighbour's collapse) no
            // longer matches its baked detail triangles, whose vertex numbers count its
            // corners: it takes new ones as a carved piece does.
            poly.carved = 1;
            if (next < l)
                --l;  // entry 0 went: entry l moved down one
        }
        if (poly.vertexCount <= 2)
        {
            RemovePolygonBySwap(int32_t(i));
            continue;
        }
        ++i;
    }
}

// Numbers the vertices anew in order of first use and drops those no polygon names. The tile's own
// vertex numbers are no longer valid afterwards.
void DynamicMesh::CompactVertices()
{
    dynamic_array<int32_t> remap(kMemTempAlloc);
    remap.resize(m_Vertices.size(), -1);
    dynamic_array<Vector3f> compacted(kMemTempAlloc);
    compacted.reserve(m_Vertices.size());
    for (size_t i = 0; i < m_Polygons.size(); ++i)
    {
        Poly& poly = m_Polygons[i];
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            int32_t& to = remap[poly.vertices[k]];
            if (to < 0)
            {
                to = int32_t(compacted.size());
                compacted.push_back(m_Vertices[poly.vertices[k]]);
            }
            poly.vertices[k] = uint16_t(to);
        }
    }
    m_Vertices.swap(compacted);
    // Needed because the vertices were replaced and renumbered without the welder taking part.
    m_Welder.Relink();
}

// Relies on the common winding: a shared edge rises in vertex number in one polygon and falls in
// the other. The first pass records the rising edges, the second looks up the falling ones. If
// polygon 0 has 3 -> 8 and polygon 1 has 8 -> 3, the record {3, 8} gets polygons 0 and 1. A
// falling edge without a partner leaves no record.
void DynamicMesh::BuildEdgeList(dynamic_array<EdgeRecord>& outEdges) const
{
    using dynamic_mesh::kNoEntry;
    const size_t polygonCount = m_Polygons.size();
    outEdges.clear();
    outEdges.reserve(polygonCount * kDynamicMeshMaxPolyVertices);
    // Chains of records by their first vertex (their count can pass 16 bits).
    dynamic_array<int32_t> heads(kMemTempAlloc), next(kMemTempAlloc);
    heads.resize(m_Vertices.size(), -1);
    next.reserve(polygonCount * kDynamicMeshMaxPolyVertices);
    for (size_t i = 0; i < polygonCount; ++i)
    {
        const Poly& poly = m_Polygons[i];
        const int n = poly.vertexCount;
        for (int j = 0, k = n - 1; j < n; k = j++)
        {
            const uint16_t a = poly.vertices[k], b = poly.vertices[j];
            if (a >= b)
                continue;
            outEdges.push_back(EdgeRecord{{a, b}, {uint16_t(i), kNoEntry}, {uint16_t(k), kNoEntry}});
            next.push_back(heads[a]);
            heads[a] = int32_t(outEdges.size() - 1);
        }
    }
    for (size_t i = 0; i < polygonCount; ++i)
    {
        const Poly& poly = m_Polygons[i];
        const int n = poly.vertexCount;
        for (int j = 0, k = n - 1; j < n; k = j++)
        {
            const uint16_t a = poly.vertices[k], b = poly.vertices[j];
            if (a <= b)
                continue;
            for (int32_t r = heads[b]; r >= 0; r = next[size_t(r)])
                if (outEdges[size_t(r)].vertices[1] == a)
                {
                    outEdges[size_t(r)].polygons[1] = uint16_t(i);
                    outEdges[size_t(r)].slots[1] = uint16_t(k);
                    break;
                }
        }
    }
}

void DynamicMesh::BuildNeighbours()
{
    // Border edges are not written below, so values from an earlier run have to be cleared first.
    for (size_t i = 0; i < m_Polygons.size(); ++i)
        memset(m_Polygons[i].neighbours, 0, sizeof(m_Polygons[i].neighbours));
    // Records name polygons in 16 bits with 0xFFFF for none.
    if (m_Polygons.size() >= dynamic_mesh::kNoEntry)
        return;
    dynamic_array<EdgeRecord> edges(kMemTempAlloc);
    BuildEdgeList(edges);
    for (size_t r = 0; r < edges.size(); ++r)
    {
        const EdgeRecord& edge = edges[r];
        if (edge.polygons[1] == dynamic_mesh::kNoEntry)
            continue;
        // Both sides are linked from one record; the + 1 keeps polygon 0 distinct from no
        // neighbour.
        m_Polygons[edge.polygons[0]].neighbours[edge.slots[0]] = uint16_t(edge.polygons[1] + 1);
        m_Polygons[edge.polygons[1]].neighbours[edge.slots[1]] = uint16_t(edge.polygons[0] + 1);
    }
}
