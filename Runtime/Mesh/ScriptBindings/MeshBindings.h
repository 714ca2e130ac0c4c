#pragma once
// Internal calls of MorvaEngine.Mesh: creation, clearing, the readable flag and the errors the
// managed side reports before it touches an unreadable mesh, vertex channels and sub-mesh
// indices moved as whole managed arrays (or a list's backing array and count), bounds and
// counts.
//
// Channels: 0 vertices, 1 normals, 2 colours, 3..6 texture coordinates 0..3, 7 tangents. A
// request names the channel, a format (colours: non-zero is Color32, else Color) and a
// dimension (texture coordinates 2, 3 or 4 floats). Arrays cross as the managed array; a
// count the caller gives is clamped to what the array holds, so nothing reads or writes
// past it.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace MeshBindings
{
    void Internal_Create(ScriptingObjectPtr mono);
    void Clear(ScriptingObjectPtr self, ScriptingBool keepVertexLayout);
    ScriptingBool get_canAccess(ScriptingObjectPtr self);

    // The errors the managed side logs instead of reading an unreadable mesh, or a sub-mesh
    // out of range; the two sub-mesh reports name instance ID 0 for a null or destroyed mesh.
    void PrintErrorCantAccessMesh(ScriptingObjectPtr self, int32_t channel);
    void PrintErrorCantAccessMeshForIndices(ScriptingObjectPtr self);
    void PrintErrorBadSubmeshIndexTriangles(ScriptingObjectPtr self);
    void PrintErrorBadSubmeshIndexIndices(ScriptingObjectPtr self);

    // False for -1 and for a channel the vertex layout lacks.
    ScriptingBool HasChannel(ScriptingObjectPtr self, int32_t channel);
    // The channel's setter with the array's first arraySize elements (a null array: none).
    void SetArrayForChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dim, ScriptingArrayPtr values,
                                int32_t arraySize);
    // A new array, one element per vertex; null for a dimension other than 2, 3 or 4 outside
    // the colour channel.
    ScriptingArrayPtr GetAllocArrayFromChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dim);
    // The same conversion into the caller's array (as many vertices as it holds).
    void GetArrayFromChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dim, ScriptingArrayPtr values);

    ScriptingArrayPtr GetIndicesImpl(ScriptingObjectPtr self, int32_t submesh);
    // Sub-mesh -1 first makes the mesh one sub-mesh and sets sub-mesh 0.
    ScriptingBool SetTrianglesImpl(ScriptingObjectPtr self, int32_t submesh, ScriptingArrayPtr triangles, int32_t arraySize,
                                   ScriptingBool calculateBounds);
    // A whole mesh from managed lists (Vector3 positions, Color32 colours, four Vector2 texture
    // coordinate lists, Vector3 normals, Vector4 tangents, int indices): what the channel calls
    // in that order, then sub-mesh 0's triangles (calculating bounds) and RecalculateBounds do,
    // each list's count clamped to its backing array; a mesh without sub-mesh 0 logs as the
    // triangle call's check does. False, having done nothing, for an unreadable mesh.
    ScriptingBool SetVertexListsImpl(ScriptingObjectPtr self, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                     ScriptingObjectPtr uv0s, ScriptingObjectPtr uv1s, ScriptingObjectPtr uv2s, ScriptingObjectPtr uv3s,
                                     ScriptingObjectPtr normals, ScriptingObjectPtr tangents, ScriptingObjectPtr indices);
    // A List<T>'s count (the caller made the backing array large enough) and backing array.
    void ResizeList(ScriptingObjectPtr list, int32_t size);
    ScriptingArrayPtr ExtractArrayFromList(ScriptingObjectPtr list);

    void RecalculateBounds(ScriptingObjectPtr self);
    int32_t get_vertexCount(ScriptingObjectPtr self);
    int32_t get_subMeshCount(ScriptingObjectPtr self);

    // The managed CombineInstance records (104 bytes each) as native ones; the two lightmap
    // scale-offsets are taken only with hasLightmapData, else they stay (1, 1, 0, 0).
    void CombineMeshes(ScriptingObjectPtr self, ScriptingArrayPtr instances, ScriptingBool mergeSubMeshes,
                       ScriptingBool useMatrices, ScriptingBool hasLightmapData);
}
