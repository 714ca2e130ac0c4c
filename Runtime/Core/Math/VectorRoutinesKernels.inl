// The 4-wide kernels of VectorRoutines.h, compiled once per clone. The including file
// defines VEC_KERNEL_NAMESPACE (the namespace of its set) and VEC_KERNEL_FMA (1: fused
// multiply-adds as one instruction under target("fma"); 0: per lane through Madd), and
// includes this after every other header so that no shared inline code is compiled with
// the FMA target.

#if !defined(VEC_KERNEL_NAMESPACE) || !defined(VEC_KERNEL_FMA)
#error "define VEC_KERNEL_NAMESPACE and VEC_KERNEL_FMA before including this file"
#endif

#if VEC_KERNEL_FMA
#define VEC_TARGET __attribute__((target("fma")))
#else
#define VEC_TARGET
#endif
#define VEC_INLINE inline __attribute__((always_inline)) VEC_TARGET

namespace VEC_KERNEL_NAMESPACE
{
namespace
{
    // [SECTION] Primitives

    // a * b + c with one rounding per lane.
    VEC_INLINE __m128 Madd4(__m128 a, __m128 b, __m128 c)
    {
#if VEC_KERNEL_FMA
        return _mm_fmadd_ps(a, b, c);
#else
        alignas(16) float fa[4], fb[4], fc[4];
        _mm_store_ps(fa, a);
        _mm_store_ps(fb, b);
        _mm_store_ps(fc, c);
        for (int i = 0; i < 4; ++i)
            fc[i] = Madd(fa[i], fb[i], fc[i]);
        return _mm_load_ps(fc);
#endif
    }

    VEC_INLINE __m128 Splat(float v) { return _mm_set1_ps(v); }

    template<int Lane>
    VEC_INLINE __m128 SplatLane(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane)); }

    // Exactly twelve bytes in, exactly twelve out: nothing beyond a vertex is read or written.
    VEC_INLINE __m128 Load3(const void* p)
    {
        const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)p));
        const __m128 z = _mm_load_ss((const float*)p + 2);
        return _mm_movelh_ps(xy, z);
    }

    VEC_INLINE void Store3(void* p, __m128 v)
    {
        _mm_storel_epi64((__m128i*)p, _mm_castps_si128(v));
        _mm_store_ss((float*)p + 2, _mm_movehl_ps(v, v));
    }

    struct Columns
    {
        __m128 c0, c1, c2, c3;
    };

    VEC_INLINE Columns LoadColumns(const Matrix4x4f& m)
    {
        const float* p = m.m_Data;
        return Columns{_mm_loadu_ps(p), _mm_loadu_ps(p + 4), _mm_loadu_ps(p + 8), _mm_loadu_ps(p + 12)};
    }

    VEC_INLINE void StoreColumns(Matrix4x4f& m, const Columns& c)
    {
        float* p = m.m_Data;
        _mm_storeu_ps(p, c.c0);
        _mm_storeu_ps(p + 4, c.c1);
        _mm_storeu_ps(p + 8, c.c2);
        _mm_storeu_ps(p + 12, c.c3);
    }

    // col0*v.x + col1*v.y + col2*v.z
    VEC_INLINE __m128 Direction(const Columns& m, __m128 x, __m128 y, __m128 z)
    {
        return Madd4(m.c2, z, Madd4(m.c1, y, _mm_mul_ps(m.c0, x)));
    }

    // col3 + col0*p.x + col1*p.y + col2*p.z, accumulated onto col3.
    VEC_INLINE __m128 Point(const Columns& m, __m128 x, __m128 y, __m128 z)
    {
        return Madd4(m.c2, z, Madd4(m.c1, y, Madd4(m.c0, x, m.c3)));
    }

    // One column of a * b from b's column.
    VEC_INLINE __m128 ProductColumn(const Columns& a, __m128 b)
    {
        __m128 r = _mm_mul_ps(a.c0, SplatLane<0>(b));
        r = Madd4(a.c1, SplatLane<1>(b), r);
        r = Madd4(a.c2, SplatLane<2>(b), r);
        return Madd4(a.c3, SplatLane<3>(b), r);
    }

    VEC_INLINE Columns Product(const Columns& a, const Columns& b)
    {
        return Columns{ProductColumn(a, b.c0), ProductColumn(a, b.c1), ProductColumn(a, b.c2), ProductColumn(a, b.c3)};
    }

    VEC_INLINE size_t StridedCount(const void* source, const void* sourceEnd, int stride)
    {
        const ptrdiff_t bytes = (const uint8_t*)sourceEnd - (const uint8_t*)source;
        if (stride <= 0 || bytes <= 0)
            return 0;
        return ((size_t)bytes + (size_t)stride - 1) / (size_t)stride;
    }

    VEC_INLINE size_t PackedCount(const void* source, const void* sourceEnd, size_t vertexSize)
    {
        const ptrdiff_t bytes = (const uint8_t*)sourceEnd - (const uint8_t*)source;
        return bytes > 0 ? (size_t)bytes / vertexSize : 0;
    }

    // [SECTION] Matrix routines

    VEC_TARGET void Transpose4x4(const Matrix4x4f& source, Matrix4x4f& destination)
    {
        Columns c = LoadColumns(source);
        _MM_TRANSPOSE4_PS(c.c0, c.c1, c.c2, c.c3);
        StoreColumns(destination, c);
    }

    VEC_TARGET void Matrix4x4ProductImpl(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
    {
        const Columns r = Product(LoadColumns(a), LoadColumns(b));
        StoreColumns(out, r);
    }

    VEC_TARGET void Matrix4x4ProductArray(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const Columns r = Product(LoadColumns(a[i]), LoadColumns(b[i]));
            StoreColumns(out[i], r);
        }
    }

    VEC_TARGET void SkinningMatrices(const Matrix4x4f& m, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
    {
        const Columns mc = LoadColumns(m);
        for (int i = 0; i < count; ++i)
        {
            // a[i] and b[i] are in registers before out[i] is stored: out may be a or b.
            const Columns ma = Product(mc, LoadColumns(a[i]));
            const Columns r = Product(ma, LoadColumns(b[i]));
            StoreColumns(out[i], r);
        }
    }

    // [SECTION] Strided vertex transform

    template<int Group, int ExtraBytes>
    VEC_TARGET void TransformVertices(const void* source, const void* sourceEnd, const void* extraSource,
                                      const Matrix4x4f& matrix, void* output, int stride, const void* tangentSource)
    {
        const size_t count = StridedCount(source, sourceEnd, stride);
        const Columns m = LoadColumns(matrix);
        const uint8_t* src = (const uint8_t*)source;
        const uint8_t* extra = (const uint8_t*)extraSource;
        const uint8_t* tangent = (const uint8_t*)tangentSource;
        uint8_t* out = (uint8_t*)output;
        for (size_t i = 0; i < count; ++i)
        {
            const float* p = (const float*)src;
            Store3(out, Point(m, Splat(p[0]), Splat(p[1]), Splat(p[2])));
            out += 12;
            if constexpr (Group >= 1)
            {
                Store3(out, Direction(m, Splat(p[3]), Splat(p[4]), Splat(p[5])));
                out += 12;
            }
            if constexpr (ExtraBytes > 0)
            {
                __builtin_memcpy(out, extra, ExtraBytes);
                out += ExtraBytes;
                extra += stride;
            }
            if constexpr (Group == 2)
            {
                const float* t = (const float*)tangent;
                Store3(out, Direction(m, Splat(t[0]), Splat(t[1]), Splat(t[2])));
                __builtin_memcpy(out + 12, t + 3, 4);
                out += 16;
                tangent += stride;
            }
            src += stride;
        }
    }

    // [SECTION] Sprite vertex transform

    enum { kSpritePlain, kSpriteNormal, kSpriteNormalTangent };

    template<int Kind>
    VEC_TARGET void TransformSpriteVertices(const void* source, const void* sourceEnd, const Matrix4x4f& matrix,
                                            void* output, ColorRGBA32 colour)
    {
        const size_t count = PackedCount(source, sourceEnd, 20);
        const Columns m = LoadColumns(matrix);
        const __m128 normal = _mm_xor_ps(m.c2, _mm_set1_ps(-0.0f));
        const uint32_t colourBits = colour.AsUInt32();
        const float tangentW = -1.0f;
        const uint8_t* src = (const uint8_t*)source;
        uint8_t* out = (uint8_t*)output;
        for (size_t i = 0; i < count; ++i)
        {
            const float* p = (const float*)src;
            Store3(out, Point(m, Splat(p[0]), Splat(p[1]), Splat(p[2])));
            out += 12;
            if constexpr (Kind != kSpritePlain)
            {
                Store3(out, normal);
                out += 12;
            }
            __builtin_memcpy(out, &colourBits, 4);
            __builtin_memcpy(out + 4, src + 12, 8);
            out += 12;
            if constexpr (Kind == kSpriteNormalTangent)
            {
                Store3(out, m.c0);
                __builtin_memcpy(out + 12, &tangentW, 4);
                out += 16;
            }
            src += 20;
        }
    }

    // [SECTION] Skinning

    template<int Bones>
    VEC_INLINE Columns BlendBones(const Matrix4x4f* bones, const uint8_t* record)
    {
        if constexpr (Bones == 1)
        {
            int32_t index;
            __builtin_memcpy(&index, record, 4);
            return LoadColumns(bones[index]);
        }
        else
        {
            float w[Bones];
            int32_t index[Bones];
            __builtin_memcpy(w, record, sizeof(w));
            __builtin_memcpy(index, record + sizeof(w), sizeof(index));
            Columns b = LoadColumns(bones[index[0]]);
            __m128 weight = Splat(w[0]);
            b.c0 = _mm_mul_ps(b.c0, weight);
            b.c1 = _mm_mul_ps(b.c1, weight);
            b.c2 = _mm_mul_ps(b.c2, weight);
            b.c3 = _mm_mul_ps(b.c3, weight);
            for (int k = 1; k < Bones; ++k)
            {
                const Columns n = LoadColumns(bones[index[k]]);
                weight = Splat(w[k]);
                b.c0 = Madd4(n.c0, weight, b.c0);
                b.c1 = Madd4(n.c1, weight, b.c1);
                b.c2 = Madd4(n.c2, weight, b.c2);
                b.c3 = Madd4(n.c3, weight, b.c3);
            }
            return b;
        }
    }

    // Components: 0 position, 1 with normal, 2 with normal and tangent.
    template<int Bones, int Components>
    VEC_TARGET void SkinVertices(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                                 const void* influences, void* output)
    {
        constexpr size_t kVertexSize = Components == 0 ? 12 : Components == 1 ? 24 : 40;
        constexpr size_t kRecordSize = Bones == 1 ? 4 : Bones * 8;
        const size_t count = PackedCount(source, sourceEnd, kVertexSize);
        const uint8_t* src = (const uint8_t*)source;
        const uint8_t* record = (const uint8_t*)influences;
        uint8_t* out = (uint8_t*)output;
        for (size_t i = 0; i < count; ++i)
        {
            const Columns b = BlendBones<Bones>(bones, record);
            const __m128 v = Load3(src);
            Store3(out, _mm_add_ps(Direction(b, SplatLane<0>(v), SplatLane<1>(v), SplatLane<2>(v)), b.c3));
            if constexpr (Components >= 1)
            {
                const __m128 n = Load3(src + 12);
                Store3(out + 12, Direction(b, SplatLane<0>(n), SplatLane<1>(n), SplatLane<2>(n)));
            }
            if constexpr (Components == 2)
            {
                const __m128 t = Load3(src + 24);
                Store3(out + 24, Direction(b, SplatLane<0>(t), SplatLane<1>(t), SplatLane<2>(t)));
                __builtin_memcpy(out + 36, src + 36, 4);
            }
            src += kVertexSize;
            out += kVertexSize;
            record += kRecordSize;
        }
    }
}

#define VEC_TRANSFORM_GROUP(g) \
    TransformVertices<g, 0>, TransformVertices<g, 4>, TransformVertices<g, 8>, \
    TransformVertices<g, 12>, TransformVertices<g, 16>, TransformVertices<g, 20>

extern const VecRoutineSet kRoutines;
const VecRoutineSet kRoutines = {
    Transpose4x4,
    Matrix4x4ProductImpl,
    Matrix4x4ProductArray,
    SkinningMatrices,
    {VEC_TRANSFORM_GROUP(0), VEC_TRANSFORM_GROUP(1), VEC_TRANSFORM_GROUP(2)},
    {TransformSpriteVertices<kSpritePlain>, TransformSpriteVertices<kSpriteNormal>, TransformSpriteVertices<kSpriteNormalTangent>},
    {SkinVertices<1, 0>, SkinVertices<1, 1>, SkinVertices<1, 2>,
     SkinVertices<2, 0>, SkinVertices<2, 1>, SkinVertices<2, 2>,
     SkinVertices<4, 0>, SkinVertices<4, 1>, SkinVertices<4, 2>},
};

#undef VEC_TRANSFORM_GROUP
}

#undef VEC_INLINE
#undef VEC_TARGET
