#pragma once
// 4-wide matrix and vertex routines for the work that runs over many matrices or vertices
// every frame: 4x4 products, skinning matrices, strided vertex transforms (dynamic
// batching, sprites) and CPU skinning with 1, 2 or 4 bones per vertex.
//
// Contract shared by every routine:
// - Plain pointers, byte strides and end pointers; nothing is allocated, no state is kept,
//   any thread may call them.
// - An empty range (count <= 0, end <= source, stride <= 0) does nothing.
// - Outputs are written with their exact byte counts: nothing past the last output byte is
//   touched, so output buffers need no slack. Sources are read only within their ranges.
// - Every multiply-add is fused (Madd) in the order stated below, so results are identical
//   bit for bit on every processor, whichever clone (see VectorRoutineSets.h) runs.
//
// Matrices are column-major Matrix4x4f. A point p becomes col3 + col0*p.x + col1*p.y +
// col2*p.z, a direction d (normal, tangent) col0*d.x + col1*d.y + col2*d.z; directions are
// not renormalised and a tangent's w (its sign) is copied unchanged.

#include <stdint.h>
#include "Runtime/Core/Math/Color.h"

struct Matrix4x4f;

// [SECTION] Matrix routines

// destination = transpose of source; destination may be source.
void VecTranspose4x4(const Matrix4x4f& source, Matrix4x4f& destination);

// out = a * b, element (r, c) formed as
// ((a(r,0)*b(0,c) + a(r,1)*b(1,c)) + a(r,2)*b(2,c)) + a(r,3)*b(3,c), each addition fused.
// out may be a or b (both are read before anything is stored).
void Matrix4x4Product(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

// out[i] = a[i] * b[i] for i < count.
void VecMatrix4x4ProductArray(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);

// out[i] = (m * a[i]) * b[i] for i < count. out may be a (the skinned-mesh renderer's use).
void VecSkinningMatrices(const Matrix4x4f& m, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);

// [SECTION] Strided vertex transform
//
// One routine per (component group, extra byte count):
//   group 0: reads position;                   writes position', extra
//   group 1: reads position, normal (at +12);  writes position', normal', extra
//   group 2: as 1, plus the tangent read at tangentSource; writes position', normal', extra,
//            tangent' (16 bytes, w copied)
// The 0..20 extra bytes (texture coordinates, colours...) are copied bit for bit from
// extraSource. source, extraSource and tangentSource all step by stride; the output is
// packed. sourceEnd is source + count * stride.

typedef void (*VecTransformVerticesFunc)(const void* source, const void* sourceEnd, const void* extraSource,
                                         const Matrix4x4f& matrix, void* output, int stride, const void* tangentSource);

enum { kVecTransformGroupCount = 3, kVecTransformExtraByteCounts = 6, kVecTransformMaxExtraBytes = 20 };

// Indexed by group * 6 + extraBytes / 4.
extern const VecTransformVerticesFunc VecTransformVertices[kVecTransformGroupCount * kVecTransformExtraByteCounts];

inline int VecTransformVerticesIndex(int group, int extraBytes) { return group * kVecTransformExtraByteCounts + extraBytes / 4; }

// [SECTION] Sprite vertex transform
//
// Source vertices are packed position (3 floats) and texture coordinate (2 floats), 20 bytes.
// Every vertex gets the same colour, normal (minus column 2 of the matrix: the transformed
// (0, 0, -1)) and tangent (column 0 with w = -1: the transformed (1, 0, 0, -1)).

// position, colour, texture coordinate: 24 bytes per vertex.
void VecTransformSpriteVertices(const void* source, const void* sourceEnd, const Matrix4x4f& matrix, void* output, ColorRGBA32 colour);
// position, normal, colour, texture coordinate: 36 bytes per vertex.
void VecTransformSpriteVerticesNormal(const void* source, const void* sourceEnd, const Matrix4x4f& matrix, void* output, ColorRGBA32 colour);
// position, normal, colour, texture coordinate, tangent: 52 bytes per vertex.
void VecTransformSpriteVerticesNormalTangent(const void* source, const void* sourceEnd, const Matrix4x4f& matrix, void* output, ColorRGBA32 colour);

typedef void (*VecTransformSpriteVerticesFunc)(const void* source, const void* sourceEnd, const Matrix4x4f& matrix, void* output, ColorRGBA32 colour);

// [SECTION] Skinning
//
// Source and output are packed: position, then normal and tangent when present (12, 24 or
// 40 bytes per vertex). influences holds one record per vertex: an int32 bone index for one
// bone, else a VecBoneInfluence2 / VecBoneInfluence4. Per vertex the blended matrix is
//   B = bones[i0]                                                     (1 bone)
//   B = bones[i0]*w0 + bones[i1]*w1                                   (2 bones)
//   B = ((bones[i0]*w0 + bones[i1]*w1) + bones[i2]*w2) + bones[i3]*w3 (4 bones)
// column by column, each addition fused; weights are not renormalised. Then
//   position' = ((B.col0*x + B.col1*y) + B.col2*z) + B.col3 (the last addition not fused)
//   normal', tangent'.xyz = B's 3x3 times the direction; tangent'.w = tangent.w.
// Bone indices are not checked: they must lie within the bone array.

struct VecBoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};
static_assert(sizeof(VecBoneInfluence2) == 16);

struct VecBoneInfluence4
{
    float weight[4];
    int32_t boneIndex[4];
};
static_assert(sizeof(VecBoneInfluence4) == 32);

typedef void (*VecSkinVerticesFunc)(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                                    const void* influences, void* output);

void VecSkinVertices1(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const void* influences, void* output);
void VecSkinVertices1Normal(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const void* influences, void* output);
void VecSkinVertices1NormalTangent(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const void* influences, void* output);
void VecSkinVertices2(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const void* influences, void* output);
void VecSkinVertices2Normal(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const void* influences, void* output);
void VecSkinVertices2NormalTangent(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const void* influences, void* output);
void VecSkinVertices4(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const void* influences, void* output);
void VecSkinVertices4Normal(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const void* influences, void* output);
void VecSkinVertices4NormalTangent(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const void* influences, void* output);
