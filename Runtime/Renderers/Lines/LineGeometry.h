#pragma once
// Ribbon geometry of a polyline: one triangle strip of 24-byte vertices written straight
// into a dynamic vertex buffer chunk. Runs on job threads over immutable snapshots.
//
//   const int64_t n = GetLineVertexCount(count, loop, p.numCornerVertices, p.numCapVertices);
//   BuildLineGeometry(dest, p, toAlignment, fromAlignment, points, count + (loop ? 1 : 0), loop);
//
// Points are taken into alignment space (camera space, or the transform's local space)
// where the ribbon is widened in x and y, then back to world space.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

struct Matrix4x4f;
class LineParameters;

// Vertex pairs: the first of a pair has v = 1, the second v = 0 (caps differ).
struct LineVertex
{
    Vector3f position;  // world space
    ColorRGBA32 color;
    float u;
    float v;
};
static_assert(sizeof(LineVertex) == 24, "the line vertex layout is position, colour, uv");

// The builder's scratch, one temporary block per build. count is the work count: the point
// count, or for a closed line the points plus three (the last point before the first, the
// first and second again after the last).
struct LineWorkData
{
    float* positions;   // count x 4, alignment space
    float* lengths;     // count; entry i is the segment ending at work point i
    Vector2f* normals;  // count
    Vector2f* miters;   // count - 2: the join of work point k + 1
    int32_t numCornerVertices;
    int32_t numCapVertices;
    int32_t count;
    int32_t alignment;
    bool loop;
};

// Null when the block cannot be had; free with FreeLineWorkData.
LineWorkData* AllocateLineWorkData(int count);
void FreeLineWorkData(LineWorkData* work);

// Fills positions, lengths, normals and miters of work (count, alignment and loop set) from
// its real points (count, or count - 3 for a closed line); totalLength gets the line's length
// in alignment space, at least 0.000001.
void PrepareLinePoints(LineWorkData& work, float& totalLength, const Matrix4x4f& toAlignment, const Vector3f* points);

// The 2D join of two unit offset directions, at most four half-widths long.
Vector2f CalculateMiterOffset(const Vector2f& a, const Vector2f& b);

// Computed in 64 bits: point counts come from data.
int64_t GetLineVertexCount(int64_t pointCount, bool loop, int cornerVertices, int capVertices);

// count: the points, plus one for a closed line; at least two points, and dest holds
// GetLineVertexCount vertices.
void BuildLineGeometry(LineVertex* dest, const LineParameters& parameters, const Matrix4x4f& toAlignment,
                       const Matrix4x4f& fromAlignment, const Vector3f* points, int count, bool loop);

// One vertex, its position taken through the matrix; advances dest.
void WriteLineVertex(LineVertex*& dest, const Matrix4x4f& fromAlignment, const Vector3f& position,
                     ColorRGBA32 color, float u, float v);
