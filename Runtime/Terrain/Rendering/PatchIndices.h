#pragma once
// [SECTION] The index lists of one terrain patch, one per edge mask: 16-bit triangle-strip
// indices over the 17 x 17 patch vertices (vertex i * 17 + j, i along x, j along z).
// Edge mask bits: 1 -x, 2 +x, 4 +z, 8 -z; a clear bit stitches that edge to a neighbour one
// level coarser by leaving out its odd vertices. Every mask covers the 16 x 16 cells once
// with one winding (512 triangles for mask 15, 480 for mask 0).
//
// The process cache of 16 entries is made and freed by a registrar pair; an entry is built
// on first use of its mask. Main thread.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

struct PatchIndexList
{
    const uint16_t* indices;  // one triangle strip; null with count 0 when none could be made
    uint32_t count;
};

// The cached strip of the mask (0..15; others give an empty list).
PatchIndexList GetPatchIndices(int edgeMask);
// The mask's triangles before stripping, three 32-bit indices each, appended to out.
void BuildPatchTriangles(int edgeMask, dynamic_array<uint32_t>& out);
