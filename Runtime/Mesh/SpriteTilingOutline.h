#pragma once
// [SECTION] SpriteTilingOutline: a sprite's outline as a sliced or tiled renderer draws it.
// The 2D colliders of a sliced or tiled sprite renderer take the drawn shape: the outline
// given for the sprite (renderer-local units, relative to the pivot) is cut at the sprite's
// four border lines into the 3 × 3 regions, and each region's pieces are scaled or repeated
// exactly as SpriteTilingMesh lays out and tiles its slice. One job iteration per slice,
// then a combine step writes the caller's output; the caller waits on the fence.
//
//   SpriteTilingOutline::GeneratePolygon(fence, properties, 3, outline, tiled, 0.0025f);
//   SyncFence(fence);
// The box variant runs as one job and gives rectangles.

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"

class Polygon2D;
struct JobFence;
struct SpriteTilingProperties;

namespace SpriteTilingOutline
{
    // input: closed paths; output (cleared first) is written by the combine step, so both
    // must stay alive until the fence is done. Output paths with fewer than minimumPoints
    // points are dropped; points within mergeDistance of one already in the path are not
    // added.
    void GeneratePolygon(JobFence& fence, const SpriteTilingProperties& properties, int minimumPoints,
                         const Polygon2D& input, Polygon2D& output, float mergeDistance);
    // A box collider's rectangle (renderer-local corners) as the renderer draws it: one
    // rectangle, or one per tile where the box reaches into repeated tiles.
    void GenerateBox(JobFence& fence, const SpriteTilingProperties& properties, const Vector2f& minimum,
                     const Vector2f& maximum, Polygon2D& output, float mergeDistance);
}
