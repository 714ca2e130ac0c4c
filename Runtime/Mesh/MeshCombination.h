#pragma once
// [SECTION] Mesh combination: one mesh from sub-meshes of others.
// Vertices of every usable instance are concatenated in order (moved by the instance's
// matrix when asked), indices offset and merged into one sub-mesh or kept one per
// instance, skinning concatenated with re-based bone indices. Indices stay 16 bits, so a
// result of more than 65535 vertices is refused and the destination left as it was. Main
// thread.
//
//   CombineInstance parts[2] = {{rock, 0, Matrix4x4f::identity}, {moss, 0, offset}};
//   target->CombineMeshes(parts, 2, true, true);

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr;  // null: reported and skipped
    int32_t subMeshIndex = 0;
    Matrix4x4f transform = Matrix4x4f::identity;
    Vector4f lightmapScaleOffset = Vector4f(1, 1, 0, 0);          // scale x, y, offset x, y
    Vector4f realtimeLightmapScaleOffset = Vector4f(1, 1, 0, 0);
};

// The usable instances' vertices into destination (cleared first, its layout kept);
// false, nothing changed, when the total exceeds 65535.
bool CombineMeshVertices(const dynamic_array<CombineInstance>& instances, Mesh& destination, bool useMatrices);
// Their sub-meshes' triangles, offset and reversed under a mirroring matrix.
void CombineMeshIndices(const dynamic_array<CombineInstance>& instances, Mesh& destination, bool mergeSubMeshes);
