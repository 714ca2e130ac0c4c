#pragma once
// Free functions on 4x4 matrices: copies, affine products, comparison, scale classification
// and transformation of point arrays. None allocates or keeps state.

#include <stddef.h>

struct Vector3f;
struct Matrix4x4f;

// Copies the sixteen floats (64 bytes).
inline void CopyMatrix4x4(const float* source, float* destination)
{
    __builtin_memcpy(destination, source, 16 * sizeof(float));
}
void CopyMatrix4x4(const Matrix4x4f& source, Matrix4x4f& destination);

// out = a * b treating both as affine (their bottom rows are ignored); out's bottom row is
// (0, 0, 0, 1). out may alias a or b.
void AffineProduct3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

// True when every element differs by at most epsilon.
bool MatricesApproximatelyEqual(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);

// Scale of the upper 3x3: 0 none, 1 uniform, 2 non-uniform (a zero axis counts as non-uniform).
int ClassifyMatrixScale(const Matrix4x4f& m, float epsilon);

// out[i] = upper 3x3 * in[i] (no translation). A count of 0 or less does nothing.
void TransformPointArray3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
// The same over strided data: three floats read and written at each step. Strides in bytes.
void TransformStridedPoints3x3(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, int count);
// out = upper 3x3 * in + translation, over strided data.
void TransformStridedPoints3x4(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, int count);
