#pragma once
// Triangles of an indexed list linked to the neighbours that share an edge with them.
// Edge 0 of a triangle (v0, v1, v2) is (v0, v1), edge 1 (v0, v2), edge 2 (v1, v2). A link
// is kNoAdjacentTriangle on a border, else the neighbour's index in the low 30 bits and, in
// the top 2, the number of the shared edge inside the neighbour.

#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"

constexpr uint32_t kNoAdjacentTriangle = 0xFFFFFFFFu;
constexpr uint32_t kMaxAdjacencyTriangles = 0x3FFFFFFFu;  // what 30 bits of a link can name

inline uint32_t AdjacentTriangleIndex(uint32_t link) { return link & 0x3FFFFFFFu; }
inline int AdjacentTriangleEdge(uint32_t link) { return static_cast<int>(link >> 30); }

struct AdjacentTriangle
{
    uint32_t vertices[3];
    uint32_t links[3];

    // The number of the edge whose endpoints are a and b (either order), or -1.
    int FindEdge(uint32_t a, uint32_t b) const
    {
        if ((vertices[0] == a && vertices[1] == b) || (vertices[0] == b && vertices[1] == a))
            return 0;
        if ((vertices[0] == a && vertices[2] == b) || (vertices[0] == b && vertices[2] == a))
            return 1;
        if ((vertices[1] == a && vertices[2] == b) || (vertices[1] == b && vertices[2] == a))
            return 2;
        return -1;
    }
    // The vertex that is not on the given edge.
    uint32_t OppositeVertex(int edge) const { return vertices[2 - edge]; }
    // Whether the winding (v0 -> v1 -> v2) runs along from -> to.
    bool HasDirectedEdge(uint32_t from, uint32_t to) const
    {
        return (vertices[0] == from && vertices[1] == to) || (vertices[1] == from && vertices[2] == to) ||
               (vertices[2] == from && vertices[0] == to);
    }
    int CountNeighbours() const
    {
        return (links[0] != kNoAdjacentTriangle) + (links[1] != kNoAdjacentTriangle) + (links[2] != kNoAdjacentTriangle);
    }
};
static_assert(sizeof(AdjacentTriangle) == 24);

class TriangleAdjacency
{
public:
    explicit TriangleAdjacency(MemLabelIdentifier label = kMemGeometry);
    ~TriangleAdjacency();
    TriangleAdjacency(const TriangleAdjacency&) = delete;
    TriangleAdjacency& operator=(const TriangleAdjacency&) = delete;

    // Three indices per triangle, from indices16 when it is not null, else from indices32.
    // Frees any previous state. False (and nothing kept) on an edge shared by more than two
    // triangles, on a pair whose edge cannot be found again, and when storage fails.
    bool Init(uint32_t triangleCount, const uint16_t* indices16, const uint32_t* indices32);
    void Reset();

    uint32_t GetTriangleCount() const { return m_TriangleCount; }
    const AdjacentTriangle* GetTriangles() const { return m_Triangles; }
    const AdjacentTriangle& GetTriangle(uint32_t index) const { return m_Triangles[index]; }

private:
    bool BuildLinks();

    AdjacentTriangle* m_Triangles;
    uint32_t m_TriangleCount;
    MemLabelIdentifier m_Label;
};
