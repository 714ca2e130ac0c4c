#pragma once
// Merging of duplicate vertex positions, used when a mesh becomes collision geometry.

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

// Keeps the first of every set of equal positions (compared as floats, so a position with
// a NaN is always kept), compacts the kept ones in first-seen order and rewrites indices
// through remap (old vertex -> kept vertex). True when something was merged. False with
// positions and indices unchanged when nothing was (remap is then the identity), and also
// when an index is not below the vertex count (remap is then not written either).
bool WeldVertexPositions(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices, dynamic_array<int>& remap);
