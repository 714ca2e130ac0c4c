// The scalar references of the 4-wide routines: one float at a time, the same fused
// multiply-adds in the same order, so every clone must match them bit for bit.
#include "Runtime/Core/Math/VectorRoutineSets.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/FloatMadd.h"
#include <stddef.h>

namespace vec_scalar
{
namespace
{
    // Copies the bytes instead of dereferencing a float pointer, so the source may have any
    // alignment.
    float LoadFloat(const uint8_t* p)
    {
        float f;
        __builtin_memcpy(&f, p, 4);
        return f;
    }

    void StoreFloat(uint8_t* p, float f) { __builtin_memcpy(p, &f, 4); }

    // col0*x + col1*y + col2*z, row by row.
    void Direction(const float* m, float x, float y, float z, float* out)
    {
        // The x product is rounded on its own and the y and z terms are then fused onto it.
        // Reordering the terms or fusing the first one would change the low bits.
        for (int r = 0; r < 3; ++r)
            out[r] = Madd(m[8 + r], z, Madd(m[4 + r], y, m[r] * x));
    }

    // col3 + col0*x + col1*y + col2*z
    void Point(const float* m, float x, float y, float z, float* out)
    {
        // The sum starts from the translation, so all three products are fused. SkinVertices adds
        // its translation last and therefore cannot use this function.
        for (int r = 0; r < 3; ++r)
            out[r] = Madd(m[8 + r], z, Madd(m[4 + r], y, Madd(m[r], x, m[12 + r])));
    }

    void StoreVector3(uint8_t* p, const float* v)
    {
        for (int i = 0; i < 3; ++i)
            StoreFloat(p + 4 * i, v[i]);
    }

    // Rounds up, so a last vertex shorter than the stride still counts: 60 bytes at stride 24 give
    // (60 + 23) / 24 = 3 vertices. This suits interleaved data whose end pointer stops after the
    // last attribute.
    size_t StridedCount(const void* source, const void* sourceEnd, int stride)
    {
        const ptrdiff_t bytes = (const uint8_t*)sourceEnd - (const uint8_t*)source;
        // Must come before the casts to size_t: a negative range would turn into a huge count, and
        // a zero stride would divide by zero.
        if (stride <= 0 || bytes <= 0)
            return 0;
        return ((size_t)bytes + (size_t)stride - 1) / (size_t)stride;
    }

    // Rounds down, unlike StridedCount: 50 bytes of 20-byte vertices give 2, and the incomplete
    // tail is ignored.
    size_t PackedCount(const void* source, const void* sourceEnd, size_t vertexSize)
    {
        const ptrdiff_t bytes = (const uint8_t*)sourceEnd - (const uint8_t*)source;
        return bytes > 0 ? (size_t)bytes / vertexSize : 0;
    }

    // [SECTION] Matrix routines

    void Transpose4x4(const Matrix4x4f& source, Matrix4x4f& destination)
    {
        // Built in a temporary because writing straight into destination would overwrite elements
        // still to be read when it is also the source.
        Matrix4x4f t;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                t.Get(r, c) = source.Get(c, r);
        destination = t;
    }

    void Product(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
    {
        // Collects the whole result before the store to out, which is what lets out be a or b.
        Matrix4x4f t;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                float e = a.Get(r, 0) * b.Get(0, c);
                e = Madd(a.Get(r, 1), b.Get(1, c), e);
                e = Madd(a.Get(r, 2), b.Get(2, c), e);
                t.Get(r, c) = Madd(a.Get(r, 3), b.Get(3, c), e);
            }
        out = t;
    }

    // Works in ascending order and each Product buffers its own result, so out may equal a or b.
    // An out starting one matrix after a would overwrite a[1] before it is read.
    void ProductArray(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
    {
        for (int i = 0; i < count; ++i)
            Product(a[i], b[i], out[i]);
    }

    void SkinningMatrices(const Matrix4x4f& m, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The grouping (m * a) * b is fixed, since m * (a * b) would round differently.
            Matrix4x4f ma;
            Product(m, a[i], ma);
            Product(ma, b[i], out[i]);
        }
    }

    // [SECTION] Strided vertex transform

    template<int Group, int ExtraBytes>
    void TransformVertices(const void* source, const void* sourceEnd, const void* extraSource,
                           const Matrix4x4f& matrix, void* output, int stride, const void* tangentSource)
    {
        const size_t count = StridedCount(source, sourceEnd, stride);
        const float* m = matrix.m_Data;
        uint8_t* out = (uint8_t*)output;
        for (size_t i = 0; i < count; ++i)
        {
            // The inputs step by stride while out advances by the bytes just written. Group 2 with
            // 8 extra bytes, for example, writes 12 + 12 + 8 + 16 = 48 bytes per vertex.
            const uint8_t* src = (const uint8_t*)source + i * stride;
            float v[3];
            Point(m, LoadFloat(src), LoadFloat(src + 4), LoadFloat(src + 8), v);
            StoreVector3(out, v);
            out += 12;
            // Group and ExtraBytes are template constants, so each instantiation has one fixed
            // layout. Normals are read from the vertex itself, so groups 1 and 2 need at least 24
            // readable bytes per vertex at source.
            if (Group >= 1)
            {
                Direction(m, LoadFloat(src + 12), LoadFloat(src + 16), LoadFloat(src + 20), v);
                StoreVector3(out, v);
                out += 12;
            }
            // extraSource is not used at all when ExtraBytes is 0, just as tangentSource is used
            // by group 2 alone.
            if (ExtraBytes > 0)
            {
                __builtin_memcpy(out, (const uint8_t*)extraSource + i * stride, ExtraBytes);
                out += ExtraBytes;
            }
            if (Group == 2)
            {
                const uint8_t* t = (const uint8_t*)tangentSource + i * stride;
                Direction(m, LoadFloat(t), LoadFloat(t + 4), LoadFloat(t + 8), v);
                StoreVector3(out, v);
                __builtin_memcpy(out + 12, t + 12, 4);
                out += 16;
            }
        }
    }

    // [SECTION] Sprite vertex transform

    template<bool Normal, bool Tangent>
    void TransformSpriteVertices(const void* source, const void* sourceEnd, const Matrix4x4f& matrix,
                                 void* output, ColorRGBA32 colour)
    {
        const size_t count = PackedCount(source, sourceEnd, 20);
        const float* m = matrix.m_Data;
        // Computed once because it is the same for every vertex. Plain negation turns a 0 element
        // into -0, which a clone has to reproduce; a multiply-add with (0, 0, -1) can give +0
        // instead.
        const float normal[3] = {-m[8], -m[9], -m[10]};
        uint8_t* out = (uint8_t*)output;
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t* src = (const uint8_t*)source + i * 20;
            float v[3];
            Point(m, LoadFloat(src), LoadFloat(src + 4), LoadFloat(src + 8), v);
            StoreVector3(out, v);
            out += 12;
            if (Normal)
            {
                StoreVector3(out, normal);
                out += 12;
            }
            // The colour goes between the position or normal and the texture coordinate, which is
            // read from byte 12 of the source vertex. Together they fill 4 + 8 = 12 bytes.
            __builtin_memcpy(out, &colour, 4);
            __builtin_memcpy(out + 4, src + 12, 8);
            out += 12;
            if (Tangent)
            {
                // The matrix is column-major, so its first three floats are column 0 and m can be
                // passed as the vector.
                StoreVector3(out, m);
                StoreFloat(out + 12, -1.0f);
                out += 16;
            }
        }
    }

    // [SECTION] Skinning

    template<int Bones>
    void BlendBones(const Matrix4x4f* bones, const uint8_t* record, float* b)
    {
        // A one-bone record is a bare index without a weight, so the matrix is copied unchanged.
        if (Bones == 1)
        {
            int32_t index;
            __builtin_memcpy(&index, record, 4);
            for (int e = 0; e < 16; ++e)
                b[e] = bones[index].m_Data[e];
            return;
        }
        float w[Bones];
        int32_t index[Bones];
        // The weights come first and the indices follow directly: at byte 8 for two bones, at byte
        // 16 for four. This must match VecBoneInfluence2 and VecBoneInfluence4.
        __builtin_memcpy(w, record, sizeof(w));
        __builtin_memcpy(index, record + sizeof(w), sizeof(index));
        // Blends all 16 elements, although SkinVertices reads only the top three rows.
        for (int e = 0; e < 16; ++e)
        {
            // The first product is rounded alone and the others are fused onto it in record order.
            // Elements 4 and 8 with weights 0.75 and 0.25 give 3, then 8 * 0.25 + 3 = 5.
            float v = bones[index[0]].m_Data[e] * w[0];
            for (int k = 1; k < Bones; ++k)
                v = Madd(bones[index[k]].m_Data[e], w[k], v);
            b[e] = v;
        }
    }

    // Components is 0 for position alone, 1 with a normal and 2 with a normal and tangent. The
    // three input streams stay in step through the shared index i.
    template<int Bones, int Components>
    void SkinVertices(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                      const void* influences, void* output)
    {
        const size_t vertexSize = Components == 0 ? 12 : Components == 1 ? 24 : 40;
        const size_t recordSize = Bones == 1 ? 4 : Bones * 8;
        const size_t count = PackedCount(source, sourceEnd, vertexSize);
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t* src = (const uint8_t*)source + i * vertexSize;
            uint8_t* out = (uint8_t*)output + i * vertexSize;
            float b[16];
            BlendBones<Bones>(bones, (const uint8_t*)influences + i * recordSize, b);

            float v[3];
            Direction(b, LoadFloat(src), LoadFloat(src + 4), LoadFloat(src + 8), v);
            // A separate, rounded addition. Folding the translation into the multiply-adds, as
            // Point does, would no longer match the order the header promises.
            for (int r = 0; r < 3; ++r)
                v[r] = v[r] + b[12 + r];
            StoreVector3(out, v);
            if (Components >= 1)
            {
                Direction(b, LoadFloat(src + 12), LoadFloat(src + 16), LoadFloat(src + 20), v);
                StoreVector3(out + 12, v);
            }
            if (Components == 2)
            {
                Direction(b, LoadFloat(src + 24), LoadFloat(src + 28), LoadFloat(src + 32), v);
                StoreVector3(out + 24, v);
                __builtin_memcpy(out + 36, src + 36, 4);
            }
        }
    }
}

// The extra byte counts must rise in steps of 4 so that entries agree with
// VecTransformVerticesIndex: group 1 with 8 bytes is 1 * 6 + 8 / 4 = 8, which is
// TransformVertices<1, 8>.
#define VEC_TRANSFORM_GROUP(g) \
    TransformVertices<g, 0>, TransformVertices<g, 4>, TransformVertices<g, 8>, \
    TransformVertices<g, 12>, TransformVertices<g, 16>, TransformVertices<g, 20>

// A const at namespace scope has internal linkage by default; this declaration makes the table
// visible to other translation units.
extern const VecRoutineSet kRoutines;
// Initialised by position, so the order must follow the members of VecRoutineSet. Skinning entries
// run by bone count first, then by components.
const VecRoutineSet kRoutines = {
    Transpose4x4,
    Product,
    ProductArray,
    SkinningMatrices,
    {VEC_TRANSFORM_GROUP(0), VEC_TRANSFORM_GROUP(1), VEC_TRANSFORM_GROUP(2)},
    {TransformSpriteVertices<false, false>, TransformSpriteVertices<true, false>, TransformSpriteVertices<true, true>},
    {SkinVertices<1, 0>, SkinVertices<1, 1>, SkinVertices<1, 2>,
     SkinVertices<2, 0>, SkinVertices<2, 1>, SkinVertices<2, 2>,
     SkinVertices<4, 0>, SkinVertices<4, 1>, SkinVertices<4, 2>},
};

#undef VEC_TRANSFORM_GROUP
}
