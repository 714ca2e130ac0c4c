/*
 * Unpacks a baked tile's detail triangles into centre-relative arrays and answers height queries
 * on them. BuildDetailMesh gives each polygon its own run of vertices and, when it has enough
 * triangles, a bounding-volume tree built by BuildDetailBVTree. QueryDetailBVTree walks that tree,
 * or the plain triangle list, and hands triangle numbers in batches to a callback.
 * PickDetailPolyHeight runs such a query with a callback that keeps the best height found so far.
 * Triangle corners count from the polygon's vertexBase, and tree leaves count from its
 * triangleBase.
 */
#include "Runtime/NavMesh/Carving/DetailMesh.h"

#include <string.h>

#include <algorithm>

#include "Runtime/NavMesh/Geometry/FloatOrder.h"
#include "Runtime/NavMesh/Store/NavMeshTileFormat.h"

namespace detail_mesh
{
    constexpr float kFloatMax = 3.4028235e38f;
    // Half the side of the square searched around a point in XZ. In a polygon with a tree,
    // triangles whose boxes lie farther away are not considered.
    constexpr float kPickBoxHalfSize = 0.1f;
    // Slack on the barycentric coordinates, not a distance, so a point on an edge shared by two
    // triangles is not lost to rounding in both.
    constexpr float kInsideSlack = 0.0001f;

    inline Vector3f MinOf(const Vector3f& a, const Vector3f& b)
    {
        return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
    }
    inline Vector3f MaxOf(const Vector3f& a, const Vector3f& b)
    {
        return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
    }

    // Finds the surface height at a position by XZ alone: from a triangle that holds the point,
    // else from the closest point on the edges of the triangles seen. State carries over between
    // batches, so one object serves one query. With no triangle seen, the height stays the
    // position's own y.
    class PickHeightCallback final : public QueryDetailBVTreeCallback
    {
    public:
        explicit PickHeightCallback(const Vector3f& position) : m_Position(position), m_Height(position.y), m_Best(kFloatMax) {}
        float GetHeight() const { return m_Height; }

        void ProcessTriangles(const DetailMesh& mesh, const DetailMesh::PolyRange& range, const int32_t* triangles, int count) override
        {
            for (int i = 0; i < count; ++i)
            {
                const uint16_t* t = &mesh.triangles[size_t(triangles[i]) * 4];
                const Vector3f& a = mesh.vertices[size_t(range.vertexBase + t[0])];
                const Vector3f& b = mesh.vertices[size_t(range.vertexBase + t[1])];
                const Vector3f& c = mesh.vertices[size_t(range.vertexBase + t[2])];
                Process(a, b, c);
            }
        }

    private:
        void Process(const Vector3f& a, const Vector3f& b, const Vector3f& c)
        {
            const Vector3f& p = m_Position;
            const float e1x = b.x - a.x, e1z = b.z - a.z;
            const float e2x = c.x - a.x, e2z = c.z - a.z;
            const float wx = p.x - a.x, wz = p.z - a.z;
            const float d11 = e1x * e1x + e1z * e1z;
            const float d12 = e1x * e2x + e1z * e2z;
            const float d22 = e2x * e2x + e2z * e2z;
            const float dw1 = wx * e1x + wz * e1z;
            const float dw2 = wx * e2x + wz * e2z;
            const float denominator = d11 * d22 - d12 * d12;
            // A flat triangle (denominator 0) never holds the point.
            if (denominator != 0.0f)
            {
                // Barycentric weights of b and c in XZ. For a = (0,1,0), b = (2,3,0), c = (0,1,2)
                // and p at x = z = 0.5, d11 = d22 = 4, d12 = 0 and dw1 = dw2 = 1, so u = v = 4 /
                // 16 = 0.25 and the height is 1 + 0.25 * 2 + 0.25 * 0 = 1.5.
                const float u = (d22 * dw1 - d12 * dw2) / denominator;
                const float v = (d11 * dw2 - d12 * dw1) / denominator;
                if (u >= -kInsideSlack && v >= -kInsideSlack && u + v <= 1.0f + kInsideSlack)
                {
                    m_Height = a.y + u * (b.y - a.y) + v * (c.y - a.y);
                    // Distance 0 shuts out later edge results. A later triangle that also holds
                    // the point still replaces the height, as the inside test runs before the
                    // check of m_Best.
                    m_Best = 0.0f;
                    return;
                }
            }
            if (!(m_Best > 0.0f))
                return;
            const Vector3f* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
            float edgeBest = kFloatMax;
            float edgeHeight = p.y;
            for (const auto& edge : edges)
            {
                const Vector3f& s = *edge[0];
                const Vector3f& e = *edge[1];
                const float dx = e.x - s.x, dz = e.z - s.z;
                const float length2 = dx * dx + dz * dz;
                // Closest point on the edge in XZ, clamped to its ends; the same t then
                // interpolates the height. An edge of no length uses its start point.
                float t = length2 > 0.0f ? ((p.x - s.x) * dx + (p.z - s.z) * dz) / length2 : 0.0f;
                t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
                const float cx = s.x + dx * t - p.x, cz = s.z + dz * t - p.z;
                const float distance = cx * cx + cz * cz;
                if (distance < edgeBest)
                {
                    edgeBest = distance;
                    edgeHeight = s.y + t * (e.y - s.y);
                }
            }
            // Strictly closer only, so on equal distances the triangle seen first keeps its
            // height.
            if (edgeBest < m_Best)
            {
                m_Best = edgeBest;
                m_Height = edgeHeight;
            }
        }

        Vector3f m_Position;
        float m_Height;
        float m_Best;
    };
}  // namespace detail_mesh

// Expects a tile that has already been validated, since counts and indices are used unchecked. The
// output is cleared first, so a DetailMesh can be filled again.
void BuildDetailMesh(DetailMesh& out, const uint8_t* tile)
{
    NavMeshHeader header;
    memcpy(&header, tile, sizeof(header));
    NavMeshTileLayout layout;
    ComputeNavMeshTileLayout(header, layout);
    const Vector3f* vertices = reinterpret_cast<const Vector3f*>(tile + layout.vertices);
    const TilePolygon* polygons = reinterpret_cast<const TilePolygon*>(tile + layout.polygons);
    const PolygonDetailRange* details = reinterpret_cast<const PolygonDetailRange*>(tile + layout.detailRanges);
    const Vector3f* detailVertices = reinterpret_cast<const Vector3f*>(tile + layout.detailVertices);
    const uint16_t* detailTriangles = reinterpret_cast<const uint16_t*>(tile + layout.detailTriangles);
    const Vector3f centre = (header.boundsMin + header.boundsMax) * 0.5f;

    out.vertices.clear();
    out.vertices.reserve(size_t(header.vertexCount) + size_t(header.detailVertexCount));
    out.triangles.clear();
    out.triangles.resize(size_t(header.detailTriangleCount) * 4, 0, true);
    out.ranges.clear();
    // The ranges are left unfilled here, so the loop below has to set each field, including the
    // node fields of polygons without a tree.
    out.ranges.resize_without_fill(size_t(header.detailRangeCount), true);
    out.nodes.clear();

    dynamic_array<DetailBVItem> items(kMemTempAlloc);
    for (int32_t k = 0; k < header.polygonCount; ++k)
    {
        const TilePolygon& polygon = polygons[k];
        const PolygonDetailRange& detail = details[k];
        DetailMesh::PolyRange& range = out.ranges[size_t(k)];
        // The polygon's own vertices come first and its extra ones after them, the order the
        // triangle indices count in. Corners shared between polygons are stored once per polygon,
        // so an index needs only vertexBase added.
        range.vertexBase = int32_t(out.vertices.size());
        for (int i = 0; i < polygon.vertexCount; ++i)
            out.vertices.push_back(vertices[polygon.vertexIndices[i]] - centre);
        for (uint32_t i = 0; i < detail.extraVertexCount; ++i)
            out.vertices.push_back(detailVertices[detail.firstVertex + i] - centre);
        range.vertexCount = int32_t(polygon.vertexCount) + int32_t(detail.extraVertexCount);
        range.triangleBase = int32_t(detail.firstTriangle);
        range.triangleCount = int32_t(detail.triangleCount);
        // Triangles keep their position from the tile, so triangleBase is the baked firstTriangle.
        // An entry is four 16-bit values: three vertex indices and the edge flags.
        memcpy(&out.triangles[size_t(detail.firstTriangle) * 4], detailTriangles + size_t(detail.firstTriangle) * 4,
               size_t(detail.triangleCount) * 4 * sizeof(uint16_t));
        range.nodeBase = 0;
        range.nodeCount = 0;
        // Below this count no tree is built, and nodeCount 0 makes the query go through the
        // triangles one by one.
        if (range.triangleCount < kDetailTreeMinTriangles)
            continue;

        items.resize_without_fill(size_t(range.triangleCount));
        for (int32_t t = 0; t < range.triangleCount; ++t)
        {
            const uint16_t* triangle = &out.triangles[size_t(range.triangleBase + t) * 4];
            const Vector3f& a = out.vertices[size_t(range.vertexBase + triangle[0])];
            const Vector3f& b = out.vertices[size_t(range.vertexBase + triangle[1])];
            const Vector3f& c = out.vertices[size_t(range.vertexBase + triangle[2])];
            items[size_t(t)].boxMin = detail_mesh::MinOf(detail_mesh::MinOf(a, b), c);
            items[size_t(t)].boxMax = detail_mesh::MaxOf(detail_mesh::MaxOf(a, b), c);
            // Numbered within the polygon; the query adds triangleBase. The number has to travel
            // with the box because building the tree reorders the items.
            items[size_t(t)].triangle = t;
        }
        range.nodeBase = int32_t(out.nodes.size());
        BuildDetailBVTree(out.nodes, items.data(), 0, range.triangleCount);
        range.nodeCount = int32_t(out.nodes.size()) - range.nodeBase;
    }
}

// Appends the subtree over items[first, end) in depth-first order, node before children, and
// reorders those items. The range must hold at least one item, since the first one seeds the box.
// n items give 2n - 1 nodes.
void BuildDetailBVTree(dynamic_array<DetailMesh::BVNode>& nodes, DetailBVItem* items, int32_t first, int32_t end)
{
    // The node's place is kept as an index because the recursive calls push to the same array and
    // may move its storage.
    const size_t at = nodes.size();
    DetailMesh::BVNode node;
    node.boxMin = items[first].boxMin;
    node.boxMax = items[first].boxMax;
    for (int32_t i = first + 1; i < end; ++i)
    {
        node.boxMin = detail_mesh::MinOf(node.boxMin, items[i].boxMin);
        node.boxMax = detail_mesh::MaxOf(node.boxMax, items[i].boxMax);
    }
    node.index = items[first].triangle;
    nodes.push_back(node);
    if (end - first == 1)
        return;

    // Splits along the longest side of the box; on a tie x goes before y and y before z.
    const Vector3f e = node.boxMax - node.boxMin;
    int axis = 0;
    if (e.y > e.x)
        axis = 1;
    if (e.z > e[axis])
        axis = 2;
    // Orders by box centre along that axis. The comparison uses FloatOrderKey rather than the raw
    // floats; std::sort needs a strict weak ordering, which a plain < loses once a NaN appears.
    std::sort(items + first, items + end, [axis](const DetailBVItem& a, const DetailBVItem& b) {
        return FloatOrderKey((a.boxMin[axis] + a.boxMax[axis]) * 0.5f) < FloatOrderKey((b.boxMin[axis] + b.boxMax[axis]) * 0.5f);
    });
    // Halving by count, not by position, leaves neither side empty even when all centres coincide,
    // so the recursion ends and its depth stays logarithmic: 5 items split into 2 and 3.
    const int32_t mid = first + (end - first) / 2;
    BuildDetailBVTree(nodes, items, first, mid);
    BuildDetailBVTree(nodes, items, mid, end);
    // Leaves hold a triangle number >= 0, inner nodes minus the number of nodes below them, which
    // is known only now. Four triangles give indices -6, -2, leaf, leaf, -2, leaf, leaf.
    nodes[at].index = -int32_t(nodes.size() - at - 1);
}

// Calls back with triangle numbers into the whole mesh, up to kDetailQueryBatch at a time, and not
// at all when nothing is found. Only x and z of the box are compared; y is ignored, and a polygon
// without a tree reports its triangles without a box test.
void QueryDetailBVTree(const DetailMesh& mesh, const DetailMesh::PolyRange& range, const Vector3f& boxMin, const Vector3f& boxMax,
                       QueryDetailBVTreeCallback& callback)
{
    int32_t batch[kDetailQueryBatch];
    int count = 0;
    auto add = [&](int32_t triangle) {
        if (count == kDetailQueryBatch)
        {
            callback.ProcessTriangles(mesh, range, batch, count);
            count = 0;
        }
        batch[count++] = triangle;
    };
    if (range.nodeCount < 1)
    {
        for (int32_t i = 0; i < range.triangleCount; ++i)
            add(range.triangleBase + i);
    }
    else
    {
        // Walks the nodes in stored order without a stack. An overlapping inner node steps on to
        // its first child, a missed one jumps over its subtree. In the seven-node tree above, a
        // miss at node 1 goes to leaf 3, which lies inside the missed box and so adds nothing, and
        // then on to node 4.
        for (int32_t i = 0; i < range.nodeCount;)
        {
            const DetailMesh::BVNode& node = mesh.nodes[size_t(range.nodeBase + i)];
            const bool overlaps =
                boxMin.x <= node.boxMax.x && boxMax.x >= node.boxMin.x && boxMin.z <= node.boxMax.z && boxMax.z >= node.boxMin.z;
            const bool leaf = node.index >= 0;
            if (leaf && overlaps)
                add(range.triangleBase + node.index);
            if (leaf || overlaps)
                ++i;
            else
                i -= node.index;  // to the subtree's last leaf, which fails the same test
        }
    }
    if (count > 0)
        callback.ProcessTriangles(mesh, range, batch, count);
}

// Both p and the result are relative to the tile centre, like the mesh's vertices. p.y does not
// influence which triangle is chosen; it is returned unchanged when the query finds no triangle.
float PickDetailPolyHeight(const DetailMesh& mesh, int32_t polygon, const Vector3f& p)
{
    using detail_mesh::kPickBoxHalfSize;
    detail_mesh::PickHeightCallback callback(p);
    const Vector3f boxMin(p.x - kPickBoxHalfSize, p.y, p.z - kPickBoxHalfSize);
    const Vector3f boxMax(p.x + kPickBoxHalfSize, p.y, p.z + kPickBoxHalfSize);
    QueryDetailBVTree(mesh, mesh.ranges[size_t(polygon)], boxMin, boxMax, callback);
    return callback.GetHeight();
}
