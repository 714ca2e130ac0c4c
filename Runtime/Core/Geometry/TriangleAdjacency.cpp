/*
 * Turns a flat index list into triangles that know their neighbour across each edge, found by
 * sorting edges rather than by comparing triangles pairwise. Init copies the indices into its own
 * array with every link open; BuildLinks then writes one record per triangle edge, sorts the
 * records so that equal edges meet, and links both sides of each pair. A failure at any stage
 * leaves the object empty, so callers see either a fully linked list or nothing.
 */
#include "Runtime/Core/Geometry/TriangleAdjacency.h"

#include "Runtime/Core/Geometry/RadixSorter.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"

TriangleAdjacency::TriangleAdjacency(MemLabelIdentifier label)
    : m_Triangles(nullptr), m_TriangleCount(0), m_Label(label)
{
}

TriangleAdjacency::~TriangleAdjacency()
{
    Reset();
}

void TriangleAdjacency::Reset()
{
    if (m_Triangles != nullptr)
        FreeWithLabel(m_Triangles, m_Label);
    m_Triangles = nullptr;
    m_TriangleCount = 0;
}

bool TriangleAdjacency::Init(uint32_t triangleCount, const uint16_t* indices16, const uint32_t* indices32)
{
    // Comes before the checks, so a rejected call also drops the triangles of an earlier one.
    Reset();
    FAIL_IF_RET(triangleCount > kMaxAdjacencyTriangles, false, "TriangleAdjacency: too many triangles to link");
    FAIL_IF_RET(triangleCount != 0 && indices16 == nullptr && indices32 == nullptr, false, "TriangleAdjacency: no indices");

    // An empty list still gets room for one triangle: null then means only that storage failed,
    // and zero triangles count as success.
    m_Triangles = static_cast<AdjacentTriangle*>(AllocateWithLabel((triangleCount == 0 ? 1 : triangleCount) * sizeof(AdjacentTriangle),
                                                                   alignof(AdjacentTriangle), m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (m_Triangles == nullptr)
        return false;
    m_TriangleCount = triangleCount;
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        AdjacentTriangle& tri = m_Triangles[t];
        for (int k = 0; k < 3; ++k)
        {
            tri.vertices[k] = indices16 != nullptr ? indices16[t * 3 + k] : indices32[t * 3 + k];
            tri.links[k] = kNoAdjacentTriangle;
        }
    }
    if (!BuildLinks())
    {
        Reset();
        return false;
    }
    return true;
}

bool TriangleAdjacency::BuildLinks()
{
    // Cannot wrap: the largest accepted count, 0x3FFFFFFF, gives 0xBFFFFFFD.
    const uint32_t edgeCount = m_TriangleCount * 3;
    if (edgeCount == 0)
        return true;

    // Edge records as three parallel key arrays (smaller vertex, larger vertex, triangle),
    // the layout the sorter reads; freed once the links are built.
    uint32_t* edges = static_cast<uint32_t*>(AllocateWithLabel(static_cast<size_t>(edgeCount) * 3 * sizeof(uint32_t),
                                                               alignof(uint32_t), m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (edges == nullptr)
        return false;
    uint32_t* smaller = edges;
    uint32_t* larger = edges + edgeCount;
    uint32_t* owner = edges + 2 * static_cast<size_t>(edgeCount);
    for (uint32_t t = 0; t < m_TriangleCount; ++t)
    {
        const uint32_t* v = m_Triangles[t].vertices;
        const uint32_t pairs[3][2] = {{v[0], v[1]}, {v[0], v[2]}, {v[1], v[2]}};
        for (int k = 0; k < 3; ++k)
        {
            const uint32_t e = t * 3 + k;
            const uint32_t a = pairs[k][0], b = pairs[k][1];
            // Ordering the ends makes the key independent of direction: 7-3 in one triangle and
            // 3-7 in its neighbour both become (3, 7).
            smaller[e] = a < b ? a : b;
            larger[e] = a < b ? b : a;
            owner[e] = t;
        }
    }

    // Lexicographic by (larger, smaller, triangle): equal edges end up side by side, the
    // lower triangle first.
    RadixSorter sorter(m_Label);
    // The least significant key goes first. Each pass has to keep the order that the previous one
    // gave to equal keys.
    bool ok = sorter.Sort(owner, edgeCount) && sorter.Sort(smaller, edgeCount) && sorter.Sort(larger, edgeCount);
    const uint32_t* order = sorter.GetRanks();

    for (uint32_t i = 0; ok && i < edgeCount;)
    {
        const uint32_t first = order[i];
        uint32_t end = i + 1;
        while (end < edgeCount && smaller[order[end]] == smaller[first] && larger[order[end]] == larger[first])
            ++end;
        const uint32_t run = end - i;
        // Leaves by break, not return, so that the edge records are still freed below.
        if (run >= 3)
        {
            ok = false;  // not manifold
            break;
        }
        if (run == 2)
        {
            const uint32_t a = owner[first];
            const uint32_t b = owner[order[i + 1]];
            const int edgeA = m_Triangles[a].FindEdge(smaller[first], larger[first]);
            const int edgeB = m_Triangles[b].FindEdge(smaller[first], larger[first]);
            if (edgeA < 0 || edgeB < 0)
            {
                ok = false;
                break;
            }
            // Each side stores the other's index and edge number: neighbour 5 met at its edge 2
            // gives 0x80000005. Edge numbers stop at 2, so no link can equal kNoAdjacentTriangle.
            m_Triangles[a].links[edgeA] = b | (static_cast<uint32_t>(edgeB) << 30);
            m_Triangles[b].links[edgeB] = a | (static_cast<uint32_t>(edgeA) << 30);
        }
        i = end;
    }

    FreeWithLabel(edges, m_Label);
    return ok;
}
