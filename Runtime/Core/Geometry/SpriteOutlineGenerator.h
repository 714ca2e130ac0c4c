#pragma once
// [SECTION] Sprite outlines from the alpha channel of a pixel rectangle.
// Generate traces one outline per opaque island (and, on request, per hole) on the lattice
// of pixel corners, refines, simplifies and rounds them. The sprite code then reads each
// outline with nearly collinear points removed, a triangulation of all outlines, or their
// bounds. A generator serves one call: build, Generate, read, destroy.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Geometry/OutlineGrid.h"
#include "Runtime/Core/Geometry/SpriteOutline.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

struct ColorRGBA32;
struct Rectf;

class SpriteOutlineGenerator
{
public:
    SpriteOutlineGenerator() : m_Outlines(kMemDefault), m_TraceFrom(0) {}
    ~SpriteOutlineGenerator() { ClearOutlines(); }
    SpriteOutlineGenerator(const SpriteOutlineGenerator&) = delete;
    SpriteOutlineGenerator& operator=(const SpriteOutlineGenerator&) = delete;

    // pixels: width x height texels, row by row from y = 0. A pixel is opaque when its alpha
    // is above alphaThreshold. extrude grows the opaque area by that many pixels first (0:
    // not at all). method and reduction choose the simplification (reduction < 0: chosen
    // from the outlines); offset pushes every outline outward along its vertex normals.
    void Generate(const ColorRGBA32* pixels, int width, int height, uint8_t alphaThreshold, bool keepHoles,
                  int extrude, int method, float reduction, float offset);

    // Tracing step by step: BuildGrids, then TraceNextContour until it answers false.
    // Contours come in the raster order of their first lattice point; islands run
    // counter-clockwise, holes clockwise; area is positive.
    void BuildGrids(const ColorRGBA32* pixels, int width, int height, uint8_t alphaThreshold, int extrude);
    bool TraceNextContour(dynamic_array<Vector2f>& points, char& kind, float& area);

    size_t GetOutlineCount() const { return m_Outlines.size(); }
    SpriteOutline& GetOutline(size_t i) { return *m_Outlines[i]; }
    const SpriteOutline& GetOutline(size_t i) const { return *m_Outlines[i]; }
    // Appends an empty outline, for callers that bring ready-made outlines.
    SpriteOutline& AddOutline();

    // Outline i without its nearly collinear points (within 1e-4 of their neighbours' segment).
    void GetCleanOutline(size_t i, dynamic_array<Vector2f>& points) const;

    // Triangles covering every outline under the non-zero winding rule (holes stay open).
    // Vertices are shared where they lie within 1e-5 in x and y, in order of first use.
    // Without outlines both outputs are left as they are; when the triangles would need more
    // than 65535 vertices both come back empty, and the caller falls back.
    void Triangulate(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices, bool roundVertices) const;

    // The union of the outline bounds as (minX, minY, width, height); false without outlines.
    bool GetBounds(Rectf& bounds) const;

private:
    void ClearOutlines();
    void EraseContour(const dynamic_array<Vector2f>& points);

    OutlineGrid m_ReferenceGrid;  // the traced pixels, only read
    OutlineGrid m_WorkingGrid;    // consumed by tracing
    dynamic_array<SpriteOutline*> m_Outlines;
    size_t m_TraceFrom;           // no set lattice point lies before this bit
};
