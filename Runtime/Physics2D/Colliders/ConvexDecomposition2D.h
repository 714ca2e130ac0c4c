#pragma once
// [SECTION] ConvexDecomposition2D: closed contours cut into convex pieces of at most 8
// vertices. The GLU tessellator (no GL context needed) triangulates the contours with the
// odd winding rule, so an area covered twice (a hole, an overlap) is empty; the edge-flag
// callback keeps its output to independent triangles, and the vertices its combine
// callback makes are ours. Neighbouring triangles are then merged greedily, in the
// tessellator's order, while the merged piece stays convex and within 8 vertices. The
// pieces are not yet checked for the library (callers weld and check them).

#include <stdint.h>

#include <box2d/b2_math.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

class ConvexDecomposition2D
{
public:
    enum { kMaxPieceVertices = 8 };

    ConvexDecomposition2D();
    ~ConvexDecomposition2D();
    ConvexDecomposition2D(const ConvexDecomposition2D&) = delete;
    ConvexDecomposition2D& operator=(const ConvexDecomposition2D&) = delete;

    // Points must be finite; contours of fewer than 3 points are ignored.
    void AddContour(const b2Vec2* points, int count);
    int GetContourCount() const { return m_ContourCount; }
    // The pieces of every contour added; false when the tessellator made none.
    bool Decompose();

    int GetPieceCount() const { return (int)m_PieceStarts.size(); }
    // The piece's vertices, counter-clockwise.
    int GetPieceVertexCount(int piece) const { return m_PieceCounts[piece]; }
    const b2Vec2* GetPieceVertices(int piece) const { return m_PieceVertices.data() + m_PieceStarts[piece]; }
    // The triangles alone (before merging), three vertex indices each.
    const dynamic_array<int32_t>& GetTriangles() const { return m_Triangles; }

private:
    friend struct TessellatorCallbacks2D;
    void Merge();

    dynamic_array<double> m_Coordinates;   // x, y, z per input vertex, stable while tessellating
    dynamic_array<int32_t> m_ContourStarts;
    dynamic_array<b2Vec2> m_Vertices;      // input then combined vertices
    dynamic_array<int32_t> m_Triangles;
    dynamic_array<int32_t> m_Current;      // the open triangle's indices
    dynamic_array<b2Vec2> m_PieceVertices;
    dynamic_array<int32_t> m_PieceStarts;
    dynamic_array<int32_t> m_PieceCounts;
    int m_ContourCount;
    bool m_Failed;
};
