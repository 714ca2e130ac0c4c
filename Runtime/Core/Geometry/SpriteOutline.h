#pragma once
// [SECTION] One traced sprite outline: refinement of the traced lattice points, vertex
// normals, bounds, and its reduction to fewer vertices.
// Coordinates are pixels of the source rectangle, y upward. Islands run counter-clockwise
// and holes clockwise, so every vertex normal points away from the opaque area.
//
// Simplification (method 1) removes one vertex at a time, the cheapest first: a convex
// vertex (convexity -1) by pushing both neighbours outward until their new edge passes
// through it (move), a concave one (+1) by joining its neighbours (cut). Neither ever cuts
// into the opaque area; a removal whose new edges would cross the outline is refused.

#include <stddef.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

struct OutlinePoint
{
    Vector2f position;
    Vector2f normal;
    int convexity;          // +1 or -1
    float accumulatedCost;  // cost of the removals this vertex has absorbed
    float removalCost;      // -1: may not be removed
    float moveDistance;     // how far a move pushes the neighbours

    static OutlinePoint At(const Vector2f& p) { return OutlinePoint{p, Vector2f(0.0f, 0.0f), 0, 0.0f, 0.0f, 0.0f}; }
};

enum : char
{
    kOutlineIsland = '+',
    kOutlineHole = '-',
};

class SpriteOutline
{
public:
    SpriteOutline();

    // From traced lattice points: keeps the corners and the points the chords between them
    // need, pushes every point `offset` pixels along its normal, then computes the bounds.
    SpriteOutline(const Vector2f* points, size_t count, int width, int height, char kind, float area, float offset);

    // A ready-made outline (not traced): the points are taken as they are and become the
    // starting point of every simplification. Call SetImageSize for the bounds.
    void SetPoints(const Vector2f* points, size_t count, char kind);
    void SetImageSize(int width, int height);

    // method 1: vertex removal by cost, then clipping to the bounds for islands; any
    // other method: keeps the points that split the outline's spans most. reduction in
    // [0, 1]; each call starts again from the refined points.
    void Simplify(int method, float reduction);
    void ClipToBounds();

    void ComputeNormal(size_t i);
    void ComputeConvexity(size_t i);
    void ComputeCutCost(size_t i);
    void ComputeMoveCost(size_t i);
    bool RemoveCheapestVertex();
    bool SegmentCrossesOutline(const Vector2f& a, const Vector2f& b) const;
    void ComputeBounds();

    dynamic_array<OutlinePoint>& GetPoints() { return m_Points; }
    const dynamic_array<OutlinePoint>& GetPoints() const { return m_Points; }
    size_t GetPointCount() const { return m_Points.size(); }
    const Vector2f& GetPoint(size_t i) const { return m_Points[i].position; }

    char GetKind() const { return m_Kind; }
    bool IsIsland() const { return m_Kind == kOutlineIsland; }
    bool IsHole() const { return m_Kind == kOutlineHole; }
    float GetArea() const { return m_Area; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    float GetMinX() const { return m_MinX; }
    float GetMinY() const { return m_MinY; }
    float GetMaxX() const { return m_MaxX; }
    float GetMaxY() const { return m_MaxY; }

private:
    void Refine(const Vector2f* points, size_t count);
    void SimplifyByCost(float reduction);
    void SimplifyBySplitting(float reduction);
    void ClipAgainst(int bound, float value);
    void SaveRefinedPoints() { m_RefinedPoints = m_Points; }

    dynamic_array<OutlinePoint> m_Points;
    dynamic_array<OutlinePoint> m_RefinedPoints;  // where every simplification starts
    dynamic_array<size_t> m_Dirty;                // vertices whose normal and cost are stale
    int m_Width;
    int m_Height;
    char m_Kind;
    float m_Area;
    float m_MinX, m_MinY, m_MaxX, m_MaxY;
};
