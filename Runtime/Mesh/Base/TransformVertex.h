#pragma once
// [SECTION] TransformVerticesStrided: one source mesh's vertices into a batch.
// Reads interleaved source vertices (position first) and writes back to back, each part
// only when present: position (the 4 × 4 matrix), normal (the source's, or a generated
// one), colour word, the extra words (texture coordinates), 8 zero bytes, tangent. The
// common sprite layout runs on the core's vector kernels, plain layouts on its copy
// routines, anything else on the general path; all give the general path's result.
// No allocation; any thread.

#include <stdint.h>

struct Matrix4x4f;

// Flags, 64 bits:
//   bit 0      generated normal: sign × 3×3 part × (0, 0, 1)
//   bit 1      colour word (bits 32-63)
//   bit 2      8 zero bytes
//   bit 3      generated tangent: 3×3 part × (1, 0, 0), w = sign
//   bit 4      source normals through the inverse transpose of the 3×3 part
//   bit 5      sign = -1 for the generated normal and tangent
//   bit 6, 7   mirror x, y: that matrix column negated for positions
//   bits 32-63 the colour word
enum : uint64_t
{
    kTransformGenerateNormal = 1u << 0,
    kTransformColor = 1u << 1,
    kTransformZeroPad = 1u << 2,
    kTransformGenerateTangent = 1u << 3,
    kTransformInverseTransposeNormals = 1u << 4,
    kTransformNegativeSign = 1u << 5,
    kTransformMirrorX = 1u << 6,
    kTransformMirrorY = 1u << 7,
};
inline uint64_t TransformColorFlags(uint32_t colorWord) { return (uint64_t)colorWord << 32 | kTransformColor; }

// normalOffset, tangentOffset: byte offsets inside a source vertex, -1 when absent.
// extraData: extraSize bytes per vertex (copied as whole 32-bit words), stepping by
// extraStride; null for none.
void TransformVerticesStrided(void* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const void* source,
                              int normalOffset, int tangentOffset, uint32_t sourceStride, const void* extraData,
                              uint32_t extraStride, uint32_t extraSize, uint64_t flags);
// The general path alone (the reference the faster paths equal).
void TransformVerticesGeneric(void* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const void* source,
                              int normalOffset, int tangentOffset, uint32_t sourceStride, const void* extraData,
                              uint32_t extraStride, uint32_t extraSize, uint64_t flags);
