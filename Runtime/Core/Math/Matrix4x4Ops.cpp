/*
 * Works on whole matrices and on arrays of points without keeping any state. The point functions
 * all end in one template, TransformStrided, whose flag decides at compile time whether the
 * translation is added; TransformPointArray3x3 is the tightly packed case of the strided form.
 */
#include "Runtime/Core/Math/Matrix4x4Ops.h"

#include <cmath>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

void CopyMatrix4x4(const Matrix4x4f& source, Matrix4x4f& destination)
{
    CopyMatrix4x4(source.GetPtr(), destination.GetPtr());
}

void AffineProduct3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // Built in a local because a and b are still being read while rows are produced; writing
    // straight to out would corrupt an aliased operand.
    Matrix4x4f result;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            result.Get(i, j) = a.Get(i, 0) * b.Get(0, j) + a.Get(i, 1) * b.Get(1, j) + a.Get(i, 2) * b.Get(2, j);
        // The translation of b is carried through the 3x3 of a and then a's own is added, which is
        // where b's implied bottom row of 0, 0, 0, 1 enters.
        result.Get(i, 3) = a.Get(i, 3) + (a.Get(i, 0) * b.Get(0, 3) + a.Get(i, 1) * b.Get(1, 3) + a.Get(i, 2) * b.Get(2, 3));
    }
    result.Get(3, 0) = 0.0f;
    result.Get(3, 1) = 0.0f;
    result.Get(3, 2) = 0.0f;
    result.Get(3, 3) = 1.0f;
    out = result;
}

bool MatricesApproximatelyEqual(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    // The negated test makes a NaN difference count as unequal, which a plain greater-than test
    // would let through.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return false;
    return true;
}

int ClassifyMatrixScale(const Matrix4x4f& m, float epsilon)
{
    float lengths[3];
    for (int c = 0; c < 3; ++c)
        lengths[c] = m.Get(0, c) * m.Get(0, c) + m.Get(1, c) * m.Get(1, c) + m.Get(2, c) * m.Get(2, c);
    const float smin = std::fmin(lengths[0], std::fmin(lengths[1], lengths[2]));
    const float smax = std::fmax(lengths[0], std::fmax(lengths[1], lengths[2]));

    // These are squared lengths, so epsilon is tighter here than on the scale itself: with 0.01, a
    // uniform scale of 1.01 squares to 1.0201 and is reported as 1, not 0. Signs are lost, so a
    // mirrored unit axis still counts as unscaled.
    if (smin >= 1.0f - epsilon && smax <= 1.0f + epsilon)
        return 0;
    // Must precede the ratio below, which would otherwise divide by zero.
    if (smin == 0.0f)
        return 2;
    if (std::sqrt(smax) / std::sqrt(smin) < 1.0f + epsilon)
        return 1;
    return 2;
}

void TransformPointArray3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformStridedPoints3x3(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

namespace
{
template<bool kTranslate>
void TransformStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, int count)
{
    const float m00 = m[0], m10 = m[1], m20 = m[2];
    const float m01 = m[4], m11 = m[5], m21 = m[6];
    const float m02 = m[8], m12 = m[9], m22 = m[10];
    const float tx = kTranslate ? m[12] : 0.0f;
    const float ty = kTranslate ? m[13] : 0.0f;
    const float tz = kTranslate ? m[14] : 0.0f;

    const char* src = static_cast<const char*>(in);
    char* dst = static_cast<char*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        // Read all three before writing: in place (same buffer and stride) is allowed.
        float p[3];
        // Copying bytes lets the data sit at any alignment. With a stride of 32, bytes 12 to 31 of
        // each output element are left untouched.
        __builtin_memcpy(p, src, sizeof(p));
        float r[3];
        r[0] = m00 * p[0] + m01 * p[1] + m02 * p[2];
        r[1] = m10 * p[0] + m11 * p[1] + m12 * p[2];
        r[2] = m20 * p[0] + m21 * p[1] + m22 * p[2];
        if (kTranslate)
        {
            r[0] += tx;
            r[1] += ty;
            r[2] += tz;
        }
        __builtin_memcpy(dst, r, sizeof(r));
    }
}
}  // namespace

void TransformStridedPoints3x3(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, int count)
{
    TransformStrided<false>(m, in, inStride, out, outStride, count);
}

void TransformStridedPoints3x4(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, int count)
{
    TransformStrided<true>(m, in, inStride, out, outStride, count);
}
