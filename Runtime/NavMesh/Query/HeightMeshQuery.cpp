/*
 * Finds the detailed ground height at a point from the height meshes and terrain heightmaps
 * registered for each surface. AddSurface checks the meshes and keeps pointers to them in an array
 * sorted by surface ID; nothing is copied, so the source lists must stay in place until
 * RemoveSurface. GetHeight asks the height meshes, by clipping triangles to a small square around
 * the point, and the loaded terrains, then takes the nearer answer. Because corrupt meshes are
 * left out when a surface is added, the query follows indices and node offsets without range
 * checks.
 */
#include "Runtime/NavMesh/Query/HeightMeshQuery.h"

#include <math.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/ITerrainManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace height_mesh_query
{
    constexpr float kMinimumCellSize = 0.001f;
    // A triangle clipped by the four sides of the box: at most 3 + 4 vertices.
    constexpr int kMaxClippedVertices = 7;

    // Keeps the part of the polygon where dot(normal, v) + offset >= 0; the new count.
    int ClipPolygon(const Vector3f* in, int count, const Vector3f& normal, float offset, Vector3f* out)
    {
        int written = 0;
        // Starting from the last vertex covers the closing edge too. count must be at least 1, and
        // in and out must be different arrays.
        const Vector3f* previous = &in[count - 1];
        float previousDistance = Dot(normal, *previous) + offset;
        for (int j = 0; j < count; ++j)
        {
            const Vector3f& current = in[j];
            const float distance = Dot(normal, current) + offset;
            // The edge crosses the plane, and the crossing lies at previousDistance /
            // (previousDistance - distance) along it: distances 2 and -1 give 2/3. One side is
            // negative and the other is not, so the divisor is never zero.
            if ((previousDistance >= 0.0f) != (distance >= 0.0f))
                out[written++] = *previous + (current - *previous) * (previousDistance / (previousDistance - distance));
            if (distance >= 0.0f)
                out[written++] = current;
            previous = &current;
            previousDistance = distance;
        }
        return written;
    }

    // The highest point of the triangle inside x in [x0, x1], z in [z0, z1]; false when less
    // than a polygon is left.
    bool ClippedTriangleTop(const Vector3f& a, const Vector3f& b, const Vector3f& c, float x0, float x1, float z0, float z1,
                            float& top)
    {
        Vector3f first[kMaxClippedVertices];
        Vector3f second[kMaxClippedVertices];
        first[0] = a;
        first[1] = b;
        first[2] = c;
        // Each pass keeps one side of the box: normal +x with offset -x0 keeps x >= x0, normal -x
        // with offset x1 keeps x <= x1. The two buffers swap roles, and after four passes the
        // result is in first.
        int count = ClipPolygon(first, 3, Vector3f(1, 0, 0), -x0, second);
        if (count < 3)
            return false;
        count = ClipPolygon(second, count, Vector3f(-1, 0, 0), x1, first);
        if (count < 3)
            return false;
        count = ClipPolygon(first, count, Vector3f(0, 0, 1), -z0, second);
        if (count < 3)
            return false;
        count = ClipPolygon(second, count, Vector3f(0, 0, -1), z1, first);
        if (count < 3)
            return false;
        // The clipped piece is flat, so its highest point is one of its vertices.
        top = first[0].y;
        for (int i = 1; i < count; ++i)
            top = first[i].y > top ? first[i].y : top;
        return true;
    }

    // The sampling box: x and z around the point, y from the best height so far to top.
    struct SampleBox
    {
        float x0, x1, z0, z1;
        float top;
    };

    // Using the best height as the lower y bound drops boxes that lie wholly below what was
    // already found. At the start best is -infinity and excludes nothing that way.
    bool Overlaps(const SampleBox& box, float best, const Vector3f& min, const Vector3f& max)
    {
        return box.x0 <= max.x && box.x1 >= min.x && best <= max.y && box.top >= min.y && box.z0 <= max.z && box.z1 >= min.z;
    }

    void TestTriangles(const HeightMeshData& mesh, int64_t firstTriangle, int64_t triangleCount, const SampleBox& box, float& best)
    {
        const Vector3f* vertices = mesh.m_Vertices.data();
        const int32_t* indices = mesh.m_Indices.data();
        for (int64_t t = firstTriangle; t < firstTriangle + triangleCount; ++t)
        {
            const int32_t* triangle = indices + t * 3;
            float top;
            if (!ClippedTriangleTop(vertices[triangle[0]], vertices[triangle[1]], vertices[triangle[2]], box.x0, box.x1, box.z0,
                                    box.z1, top))
                continue;
            // The peak of the clipped piece decides. With the point at height 1 and a climb of
            // 0.4, a peak at 1.2 can count, while one at 1.5 rules the whole piece out.
            if (top < box.top && top > best)
                best = top;
        }
    }
}

// Checks everything GetHeightMeshHeight later relies on: whole triangles, indices within the
// vertices, leaf ranges within the triangles and escape offsets within the nodes.
bool IsHeightMeshUsable(const HeightMeshData& mesh)
{
    const size_t indexCount = mesh.m_Indices.size();
    if (indexCount % 3 != 0)
        return false;
    const int64_t vertexCount = (int64_t)mesh.m_Vertices.size();
    for (int32_t index : mesh.m_Indices)
    {
        if (index < 0 || index >= vertexCount)
            return false;
    }
    const int64_t triangleCount = (int64_t)(indexCount / 3);
    const int64_t nodeCount = (int64_t)mesh.m_Nodes.size();
    for (int64_t j = 0; j < nodeCount; ++j)
    {
        const HeightMeshBVNode& node = mesh.m_Nodes[(size_t)j];
        // A leaf has i as its first triangle and n as their number, added in 64 bits so the sum
        // cannot overflow. A negative i is an escape offset: node 2 with -3 leads to 5, which is
        // allowed with five nodes because it just ends the walk. The offset is at least 1, so the
        // walk always moves forward.
        if (node.i >= 0)
        {
            if (node.n < 0 || (int64_t)node.i + node.n > triangleCount)
                return false;
        }
        else if (j - (int64_t)node.i > nodeCount)
            return false;
    }
    return true;
}

HeightMeshQuery::HeightMeshQuery() : m_Surfaces(kMemAI) {}

HeightMeshQuery::~HeightMeshQuery()
{
    for (HeightSurface& surface : m_Surfaces)
        MORVA_FREE(kMemAI, surface.meshes);
}

HeightMeshQuery::HeightSurface* HeightMeshQuery::Find(int32_t surfaceID)
{
    return const_cast<HeightSurface*>(static_cast<const HeightMeshQuery*>(this)->Find(surfaceID));
}

const HeightMeshQuery::HeightSurface* HeightMeshQuery::Find(int32_t surfaceID) const
{
    // The binary search depends on the ascending order in which AddSurface inserts.
    size_t low = 0, high = m_Surfaces.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (m_Surfaces[middle].surfaceID < surfaceID)
            low = middle + 1;
        else
            high = middle;
    }
    return low < m_Surfaces.size() && m_Surfaces[low].surfaceID == surfaceID ? &m_Surfaces[low] : nullptr;
}

void HeightMeshQuery::AddSurface(int32_t surfaceID, const HeightMeshList& heightMeshes, const HeightmapList& heightmaps, float cellSize,
                                 float climb)
{
    // Without height meshes and heightmaps no entry is added, and queries skip the surface.
    if (heightMeshes.empty() && heightmaps.empty())
        return;
    HeightSurface* surface = Find(surfaceID);
    if (surface == nullptr)
    {
        size_t at = 0;
        while (at < m_Surfaces.size() && m_Surfaces[at].surfaceID < surfaceID)
            ++at;
        HeightSurface added = {surfaceID, nullptr, 0, nullptr, 0.0f, 0.0f};
        surface = m_Surfaces.insert(m_Surfaces.begin() + at, added);
    }
    // Adding an ID that is already present replaces its mesh list, so the old array is freed
    // first; a new entry starts with null.
    MORVA_FREE(kMemAI, surface->meshes);
    surface->meshes = nullptr;
    surface->meshCount = 0;
    if (!heightMeshes.empty())
    {
        // Sized for all meshes but filled with the usable ones only, so meshCount is the number to
        // loop by. If the allocation fails it stays 0 and the heightmaps still work.
        surface->meshes = static_cast<const HeightMeshData**>(MORVA_MALLOC(kMemAI, heightMeshes.size() * sizeof(HeightMeshData*)));
        for (size_t i = 0; surface->meshes != nullptr && i < heightMeshes.size(); ++i)
        {
            if (IsHeightMeshUsable(heightMeshes[i]))
                surface->meshes[surface->meshCount++] = &heightMeshes[i];
            else
                ErrorString(Format("Loading NavMesh height mesh #%d failed - corrupt data.", (int)i).c_str());
        }
    }
    surface->heightmaps = &heightmaps;
    // The cell size is half the width of the sampling box, which must not collapse. NaN, infinity,
    // zero and negative values all become 0.001.
    surface->cellSize = isfinite(cellSize) && cellSize > height_mesh_query::kMinimumCellSize ? cellSize
                                                                                            : height_mesh_query::kMinimumCellSize;
    surface->climb = climb;
}

void HeightMeshQuery::RemoveSurface(int32_t surfaceID)
{
    HeightSurface* surface = Find(surfaceID);
    if (surface == nullptr)
        return;
    // Frees the array of pointers only; the meshes belong to the navigation data.
    MORVA_FREE(kMemAI, surface->meshes);
    m_Surfaces.erase(surface);
}

bool HeightMeshQuery::HasSurface(int32_t surfaceID) const { return Find(surfaceID) != nullptr; }

float HeightMeshQuery::GetSurfaceCellSize(int32_t surfaceID) const
{
    const HeightSurface* surface = Find(surfaceID);
    return surface != nullptr ? surface->cellSize : 0.0f;
}

bool HeightMeshQuery::GetHeightMeshHeight(const Vector3f& p, float& height) const
{
    using namespace height_mesh_query;
    // Shared by all surfaces and meshes, so a height found early also prunes the later ones.
    float best = -INFINITY;
    for (const HeightSurface& surface : m_Surfaces)
    {
        const float e = surface.cellSize;
        const SampleBox box = {p.x - e, p.x + e, p.z - e, p.z + e, p.y + surface.climb};
        for (int32_t m = 0; m < surface.meshCount; ++m)
        {
            const HeightMeshData& mesh = *surface.meshes[m];
            if (!Overlaps(box, best, mesh.m_Bounds.GetMin(), mesh.m_Bounds.GetMax()))
                continue;
            const int64_t nodeCount = (int64_t)mesh.m_Nodes.size();
            // A mesh without nodes has no tree to narrow the search, so all its triangles are
            // tested.
            if (nodeCount == 0)
            {
                TestTriangles(mesh, 0, (int64_t)(mesh.m_Indices.size() / 3), box, best);
                continue;
            }
            // Stackless: a node that misses is left by its escape offset.
            int64_t j = 0;
            while (j < nodeCount)
            {
                const HeightMeshBVNode& node = mesh.m_Nodes[(size_t)j];
                const bool overlaps = Overlaps(box, best, node.min, node.max);
                const bool leaf = node.i >= 0;
                if (overlaps && leaf)
                    TestTriangles(mesh, node.i, node.n, box, best);
                // A hit or a leaf moves on to the next node, which for an inner node goes down
                // into its subtree. A missed inner node skips that subtree: node 2 with i = -3
                // continues at 5.
                j += overlaps || leaf ? 1 : -(int64_t)node.i;
            }
        }
    }
    // Still -infinity means that no triangle qualified; height is then left untouched.
    if (!(best > -INFINITY))
        return false;
    height = best;
    return true;
}

bool HeightMeshQuery::GetTerrainHeight(const Vector3f& p, float& height) const
{
    ITerrainManager* terrains = GetITerrainManager();
    if (terrains == nullptr)
        return false;
    float best = -INFINITY;
    for (const HeightSurface& surface : m_Surfaces)
    {
        const Vector3f sample(p.x, p.y + surface.climb, p.z);
        for (const HeightmapData& heightmap : *surface.heightmaps)
        {
            // Only what is loaded: a query never loads.
            Object* terrainData = Object::IDToPointer(heightmap.terrainData.GetInstanceID());
            float h;
            // h is read only after SampleHeight reports success. Terrain counts only below the
            // point itself, although the sample was raised by the climb.
            if (terrains->SampleHeight(terrainData, heightmap.position, sample, h) && h < p.y && h > best)
                best = h;
        }
    }
    if (!(best > -INFINITY))
        return false;
    height = best;
    return true;
}

bool HeightMeshQuery::GetHeight(Vector3f& point) const
{
    if (m_Surfaces.empty())
        return false;
    float meshHeight = 0.0f, terrainHeight = 0.0f;
    const bool mesh = GetHeightMeshHeight(point, meshHeight);
    const bool terrain = GetTerrainHeight(point, terrainHeight);
    // The nearer height wins, and a tie goes to the terrain. For a point at 2.0, a mesh at 1.8 and
    // a terrain at 1.5, the differences are 0.2 and 0.5, so y becomes 1.8. When neither gives a
    // height, the point is unchanged.
    if (mesh && terrain)
        point.y = fabsf(point.y - meshHeight) < fabsf(point.y - terrainHeight) ? meshHeight : terrainHeight;
    else if (mesh)
        point.y = meshHeight;
    else if (terrain)
        point.y = terrainHeight;
    else
        return false;
    return true;
}
