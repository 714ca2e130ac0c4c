#pragma once
// [SECTION] SpriteTilingMesh: the sliced and tiled meshes of a sprite renderer.
// Generate (main thread) lays out up to nine slices from the sprite's border and the draw
// size, counts the geometry, sizes the target mesh and writes its sub-mesh, then a job
// fills positions, texture coordinates and indices; the owner waits on the fence before
// the mesh is read. Sizes beyond 65534 vertices or 196604 indices (or none) get one
// stretched quad at once instead. ComputeSlices is shared with the tiled outlines.

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"

class SharedMeshData;
class Sprite;
struct JobFence;

enum SpriteDrawMode
{
    kSpriteDrawModeSimple = 0,
    kSpriteDrawModeSliced = 1,
    kSpriteDrawModeTiled = 2,
};
enum SpriteTileMode
{
    kSpriteTileModeContinuous = 0,
    kSpriteTileModeAdaptive = 1,
};

struct TilingSlice
{
    int32_t index;            // row × 3 + column: bottom, centre, top × left, centre, right
    Vector2f sourcePosition;  // units, from the sprite rectangle's bottom-left corner
    Vector2f sourceSize;
    Vector2f outputPosition;  // local bottom-left corner
    Vector2f outputSize;      // always positive
};

namespace SpriteTilingMesh
{
    enum { kMaxSlices = 9, kMaxVertices = 65534, kMaxIndices = 196604 };

    // target: one reference handed over (released by the job, or at once on the fallback)
    // of mesh data private to the caller. True when a fill job was scheduled on fence.
    bool Generate(JobFence& fence, SharedMeshData* target, const Vector2f& drawSize, int drawMode, bool adaptive,
                  const Sprite& sprite, float threshold);

    // border: left, bottom, right, top in units.
    void ComputeSlices(const float border[4], const Vector2f& origin, const Vector2f& drawSize,
                       const Vector2f& spriteSize, TilingSlice slices[kMaxSlices], int& sliceCount);
    void CountGeometry(float threshold, int drawMode, bool adaptive, const TilingSlice* slices, int sliceCount,
                       int& indexCount, int& vertexCount);
    // Tiles per axis of a tiled slice; n (output ÷ source) is clamped to 65535 first, a
    // non-finite n counting as 65535, so huge sizes reach the limits instead of overflowing.
    Vector2f TileCounts(const TilingSlice& slice, float threshold, bool adaptive, bool rounded);
}
