/*
 * Transforms a run of interleaved vertices by one matrix and packs the results back to back in the
 * destination. TransformVerticesStrided chooses the route: the sprite kernels for one exact
 * 20-byte layout, the table of copy routines when no flag is set, and TransformVerticesGeneric for
 * the rest. The general path works out everything that is constant for the call in a
 * GenericContext, then runs one of eight loop variants chosen by which parts are present. Nothing
 * is kept between calls.
 */
#include "Runtime/Mesh/Base/TransformVertex.h"

#include <string.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/FloatMadd.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/VectorRoutines.h"

namespace
{
    // col3 + col0*x + col1*y + col2*z, as the vector kernels sum it.
    void Point(const float* m, const float* v, float* out)
    {
        // The nesting fixes the order of the sum: translation first, then x, y and z.
        // Floating-point addition is not associative, so another order could change the last bits
        // and break equality with the kernels.
        for (int r = 0; r < 3; ++r)
            out[r] = Madd(m[8 + r], v[2], Madd(m[4 + r], v[1], Madd(m[r], v[0], m[12 + r])));
    }
    // col0*x + col1*y + col2*z of a column-major 3 × 3.
    void Direction(const float* m, const float* v, float* out)
    {
        for (int r = 0; r < 3; ++r)
            out[r] = Madd(m[6 + r], v[2], Madd(m[3 + r], v[1], m[r] * v[0]));
    }

    Matrix4x4f Mirrored(const Matrix4x4f& matrix, uint64_t flags)
    {
        Matrix4x4f m = matrix;
        // The Y flag is the bit after the X flag, so shifting by the column number picks the right
        // one: column 0 tests bit 6, column 1 tests bit 7.
        for (int column = 0; column < 2; ++column)
            if ((flags & (kTransformMirrorX << column)) != 0)
                for (int r = 0; r < 4; ++r)
                    m.Get(r, column) = -m.Get(r, column);
        return m;
    }

    // Values computed once per call and only read in the vertex loop. Only positions carries the
    // mirroring; normals and tangents come from the matrix as passed in.
    struct GenericContext
    {
        Matrix4x4f positions;
        Matrix3x3f normals;   // inverse-transposed on request
        Matrix3x3f tangents;  // the plain 3 × 3 part
        float generatedNormal[3];
        float generatedTangent[4];
        uint32_t color;
    };

    // The parameters remove branches at compile time. Generated only says that at least one of the
    // four generating flags is set, so each flag is still tested inside. The order of the blocks
    // is the output layout: position, normal, colour and two extra words take 12 + 12 + 4 + 8 = 36
    // bytes per vertex.
    template<bool HasNormal, bool HasTangent, bool Generated>
    void TransformVerticesVariant(uint8_t* out, const GenericContext& c, uint32_t count, const uint8_t* src,
                                  int normalOffset, int tangentOffset, uint32_t stride, const uint8_t* extra,
                                  uint32_t extraStride, uint32_t extraWords, uint64_t flags)
    {
        const float* m = c.positions.m_Data;
        // The extra data steps by its own stride, and a null pointer stays null so that the test
        // in the loop keeps working.
        for (uint32_t i = 0; i < count; ++i, src += stride, extra += extra != nullptr ? extraStride : 0)
        {
            float v[3], t[3];
            // Copying through locals avoids any alignment demand on source or destination, as
            // offsets and strides are arbitrary byte counts.
            memcpy(v, src, sizeof(v));
            Point(m, v, t);
            memcpy(out, t, 12);
            out += 12;
            // A source normal wins: with one present, kTransformGenerateNormal adds nothing, so a
            // vertex never gets two normals. Results are not renormalised, so scale in the matrix
            // remains.
            if (HasNormal)
            {
                memcpy(v, src + normalOffset, sizeof(v));
                Direction(c.normals.m_Data, v, t);
                memcpy(out, t, 12);
                out += 12;
            }
            else if (Generated && (flags & kTransformGenerateNormal) != 0)
            {
                memcpy(out, c.generatedNormal, 12);
                out += 12;
            }
            if (Generated && (flags & kTransformColor) != 0)
            {
                memcpy(out, &c.color, 4);
                out += 4;
            }
            if (extra != nullptr && extraWords != 0)
            {
                memcpy(out, extra, 4u * extraWords);
                out += 4u * extraWords;
            }
            if (Generated && (flags & kTransformZeroPad) != 0)
            {
                memset(out, 0, 8);
                out += 8;
            }
            if (HasTangent)
            {
                float tangent[4];
                memcpy(tangent, src + tangentOffset, sizeof(tangent));
                Direction(c.tangents.m_Data, tangent, t);
                memcpy(out, t, 12);
                // The w component is a handedness sign, not a direction, so it passes through
                // untransformed.
                memcpy(out + 12, &tangent[3], 4);
                out += 16;
            }
            else if (Generated && (flags & kTransformGenerateTangent) != 0)
            {
                memcpy(out, c.generatedTangent, 16);
                out += 16;
            }
        }
    }

    typedef void (*VariantFunc)(uint8_t*, const GenericContext&, uint32_t, const uint8_t*, int, int, uint32_t,
                                const uint8_t*, uint32_t, uint32_t, uint64_t);
    // Indexed by normal, tangent and generated parts: n * 4 + t * 2 + g.
    const VariantFunc kVariants[8] = {
        TransformVerticesVariant<false, false, false>, TransformVerticesVariant<false, false, true>,
        TransformVerticesVariant<false, true, false>,  TransformVerticesVariant<false, true, true>,
        TransformVerticesVariant<true, false, false>,  TransformVerticesVariant<true, false, true>,
        TransformVerticesVariant<true, true, false>,   TransformVerticesVariant<true, true, true>,
    };
}

void TransformVerticesGeneric(void* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const void* source,
                              int normalOffset, int tangentOffset, uint32_t sourceStride, const void* extraData,
                              uint32_t extraStride, uint32_t extraSize, uint64_t flags)
{
    if (vertexCount == 0)
        return;
    GenericContext c;
    c.positions = Mirrored(matrix, flags);
    c.normals = Matrix3x3f(matrix);
    // The inverse transpose keeps normals perpendicular to their surface under non-uniform scale.
    if ((flags & kTransformInverseTransposeNormals) != 0)
        c.normals.InvertTranspose();
    const float sign = (flags & kTransformNegativeSign) != 0 ? -1.0f : 1.0f;
    c.tangents = Matrix3x3f(matrix);
    const float* m3 = c.tangents.m_Data;
    // The generated normal is the third matrix column times sign, the tangent the first column
    // with sign only in w. Both use the plain 3 × 3 part, so the inverse transpose does not affect
    // them.
    for (int r = 0; r < 3; ++r)
    {
        c.generatedNormal[r] = sign * m3[6 + r];
        c.generatedTangent[r] = m3[r];
    }
    c.generatedTangent[3] = sign;
    c.color = (uint32_t)(flags >> 32);
    const bool hasNormal = normalOffset >= 0, hasTangent = tangentOffset >= 0;
    const bool generated = (flags & (kTransformGenerateNormal | kTransformColor | kTransformZeroPad |
                                     kTransformGenerateTangent)) != 0;
    // A source normal, no tangent and the colour flag give 4 + 0 + 1 = 5, the <true, false, true>
    // entry. Dividing extraSize by 4 drops trailing bytes: 10 bytes become 2 words.
    kVariants[(hasNormal ? 4 : 0) + (hasTangent ? 2 : 0) + (generated ? 1 : 0)](
        static_cast<uint8_t*>(destination), c, vertexCount, static_cast<const uint8_t*>(source), normalOffset,
        tangentOffset, sourceStride, static_cast<const uint8_t*>(extraData), extraStride, extraSize / 4, flags);
}

void TransformVerticesStrided(void* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const void* source,
                              int normalOffset, int tangentOffset, uint32_t sourceStride, const void* extraData,
                              uint32_t extraStride, uint32_t extraSize, uint64_t flags)
{
    if (vertexCount == 0)
        return;
    const uint8_t* src = static_cast<const uint8_t*>(source);
    const bool noNormalOrTangent = normalOffset < 0 && tangentOffset < 0;
    // The kernels read the texture coordinates at +12 of a 20-byte vertex and write no zero
    // bytes.
    const bool spriteExtra = extraData == nullptr || (extraData == src + 12 && extraStride == sourceStride);
    // None of the three sprite kernels writes a tangent without a normal, so that combination must
    // go on to the general path.
    const bool tangentNeedsNormal = (flags & kTransformGenerateTangent) != 0 && (flags & kTransformGenerateNormal) == 0;
    // Sizes 8 to 11 all mean two whole words, the one pair of texture coordinates the kernels
    // copy.
    if ((flags & kTransformNegativeSign) != 0 && noNormalOrTangent && sourceStride == 20 && extraSize >= 8 &&
        extraSize <= 11 && extraData != nullptr && spriteExtra && (flags & kTransformColor) != 0 &&
        (flags & kTransformZeroPad) == 0 && !tangentNeedsNormal && (flags & kTransformInverseTransposeNormals) == 0)
    {
        const Matrix4x4f m = Mirrored(matrix, flags);
        const uint32_t word = (uint32_t)(flags >> 32);
        ColorRGBA32 colour;
        memcpy(&colour, &word, 4);
        // Widening before the multiplication keeps large vertex counts from wrapping in 32 bits.
        const uint8_t* end = src + (size_t)vertexCount * 20;
        if ((flags & (kTransformGenerateNormal | kTransformGenerateTangent)) ==
            (kTransformGenerateNormal | kTransformGenerateTangent))
            VecTransformSpriteVerticesNormalTangent(src, end, m, destination, colour);
        else if ((flags & kTransformGenerateNormal) != 0)
            VecTransformSpriteVerticesNormal(src, end, m, destination, colour);
        else
            VecTransformSpriteVertices(src, end, m, destination, colour);
        return;
    }

    // The copy routines take the normal 12 bytes behind the position and the tangent anywhere.
    const bool extraInterleaved = extraData == nullptr || extraStride == sourceStride;
    // 0 is position only, 1 adds the normal, 2 adds normal and tangent; -1, such as a tangent
    // without a normal, rules the copy routines out.
    const int group = noNormalOrTangent ? 0 : (normalOffset == 12 && tangentOffset < 0) ? 1
                                          : (normalOffset == 12 && tangentOffset >= 0) ? 2 : -1;
    // Only the low half is compared, since a colour word without its flag has no effect. The
    // routines take a single stride, so extra data must step with the source.
    if ((uint32_t)flags == 0 && extraInterleaved && extraSize < 24 && group >= 0)
    {
        const uint32_t extraBytes = extraData != nullptr ? extraSize / 4 * 4 : 0;
        VecTransformVertices[VecTransformVerticesIndex(group, (int)extraBytes)](
            src, src + (size_t)vertexCount * sourceStride, extraData != nullptr ? extraData : src, matrix, destination,
            (int)sourceStride, tangentOffset >= 0 ? src + tangentOffset : nullptr);
        return;
    }
    TransformVerticesGeneric(destination, matrix, vertexCount, source, normalOffset, tangentOffset, sourceStride,
                             extraData, extraStride, extraSize, flags);
}
