#pragma once
// [SECTION] The vector values of the evaluation library and their four-lane arithmetic.
// float4 (x, y, z, w; quaternions with the scalar last), float3 (x, y, z in a full 16-byte
// lane whose fourth float is not part of the value) and xform (t, q, s, one lane each).
// Stored forms: "float4" x y z w, "float3" x y z (the fourth lane is neither written nor
// read), "xform" t q s, ten floats; float3 and float4 nodes carry meta flag 0x200000. The
// blob writer lays them out as in memory: every lane 16-aligned, a float3 as four floats.
//
// Arithmetic works on v4, one four-lane register: SSE where the compiler has it, otherwise
// four floats with the same operations in the same order (so the same results, but for the
// reciprocal square root's estimate, which the hardware defines). Index:
//   lanes        Load, Store, Set, Splat, Add, Sub, Mul, Scale, Negate, Select, lanes as floats
//   quaternions  QuatMul (Hamilton: a * b applies b first), QuatConj, Dot (as
//                (x·x' + y·y') + (z·z' + w·w') in every lane), TowardsHemisphere,
//                QuatNormalize (QuatNormalize4: four at once, the same bits), WeightedRotation
//   angles       SinTurns, HalfAngleCosSin (the fixed polynomial)
//   transforms   Rotate (the rotation matrix's columns weighted by v), identity, XformMul

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#define KINETRA_SSE 1
#else
#define KINETRA_SSE 0
#endif

#include "Runtime/Objects/Serialize/TransferFlags.h"

// The four-lane helpers are always inlined: evaluation code calls them per value, and an
// outlined call costs more than the arithmetic.
#define KINETRA_INLINE inline __attribute__((always_inline))

class BlobWrite;

namespace kinetra
{
    // Vector nodes of a generated tree carry kTransferUsingFlowMappingStyle; the blob writer
    // starts each vector on a 16-byte lane.
    template<class TransferFunction>
    void BeginVectorTransfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsTypeTreeTransfer())
        {
            const int node = transfer.GetCurrentNode().GetIndex();
            transfer.GetTypeTree().Nodes()[(size_t)node].metaFlags |= kTransferUsingFlowMappingStyle;
        }
        if constexpr (__is_same(TransferFunction, BlobWrite))
            transfer.AlignTo(16);
    }

    struct alignas(16) float4
    {
        float x, y, z, w;

        float4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
        float4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

        static const char* GetTypeString() { return "float4"; }
        static constexpr bool kMightContainPPtr = false;
        static constexpr size_t kMinimumByteSize = 16;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            BeginVectorTransfer(transfer);
            transfer.Transfer(x, "x");
            transfer.Transfer(y, "y");
            transfer.Transfer(z, "z");
            transfer.Transfer(w, "w");
        }
    };

    struct alignas(16) float3
    {
        float x, y, z;
        float w;  // the lane's fourth float: carried along, not part of the value

        float3() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
        float3(float x_, float y_, float z_, float w_ = 0.0f) : x(x_), y(y_), z(z_), w(w_) {}

        static const char* GetTypeString() { return "float3"; }
        static constexpr bool kMightContainPPtr = false;
        static constexpr size_t kMinimumByteSize = 12;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            BeginVectorTransfer(transfer);
            transfer.Transfer(x, "x");
            transfer.Transfer(y, "y");
            transfer.Transfer(z, "z");
            if constexpr (__is_same(TransferFunction, BlobWrite))
                transfer.Transfer(w, "w");
        }
    };

    // Identity: t (0, 0, 0, 0), q (0, 0, 0, 1), s (1, 1, 1, 1).
    struct alignas(16) xform
    {
        float3 t;
        float4 q;
        float3 s;

        xform() : t(0.0f, 0.0f, 0.0f, 0.0f), q(0.0f, 0.0f, 0.0f, 1.0f), s(1.0f, 1.0f, 1.0f, 1.0f) {}
        xform(const float3& t_, const float4& q_, const float3& s_) : t(t_), q(q_), s(s_) {}

        static const char* GetTypeString() { return "xform"; }
        static constexpr bool kMightContainPPtr = false;
        static constexpr size_t kMinimumByteSize = 40;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(t, "t");
            transfer.Transfer(q, "q");
            transfer.Transfer(s, "s");
        }
    };

    static_assert(sizeof(float4) == 16 && sizeof(float3) == 16 && sizeof(xform) == 48, "one lane per member");

    // Squared quaternion lengths up to this normalise to the identity.
    constexpr float kQuaternionEpsilon = 1e-30f;

    inline bool SignBitSet(float f)
    {
        uint32_t bits;
        memcpy(&bits, &f, sizeof(bits));
        return (bits >> 31) != 0;
    }

namespace math
{
    // [SECTION] Lanes
#if KINETRA_SSE
    typedef __m128 v4;

    KINETRA_INLINE v4 Load(const float4& v) { return _mm_load_ps(&v.x); }
    KINETRA_INLINE v4 Load(const float3& v) { return _mm_load_ps(&v.x); }
    KINETRA_INLINE void Store(float4& out, v4 v) { _mm_store_ps(&out.x, v); }
    KINETRA_INLINE void Store(float3& out, v4 v) { _mm_store_ps(&out.x, v); }
    KINETRA_INLINE v4 Set(float x, float y, float z, float w) { return _mm_setr_ps(x, y, z, w); }
    KINETRA_INLINE v4 Splat(float f) { return _mm_set1_ps(f); }
    KINETRA_INLINE v4 Add(v4 a, v4 b) { return _mm_add_ps(a, b); }
    KINETRA_INLINE v4 Sub(v4 a, v4 b) { return _mm_sub_ps(a, b); }
    KINETRA_INLINE v4 Mul(v4 a, v4 b) { return _mm_mul_ps(a, b); }
    KINETRA_INLINE v4 Div(v4 a, v4 b) { return _mm_div_ps(a, b); }
    KINETRA_INLINE float Lane0(v4 v) { return _mm_cvtss_f32(v); }
    template<int L>
    KINETRA_INLINE v4 Broadcast(v4 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(L, L, L, L)); }
    // Every lane's sign flipped where the mask's lane has its sign bit set.
    KINETRA_INLINE v4 FlipSigns(v4 v, v4 signMask) { return _mm_xor_ps(v, _mm_and_ps(signMask, _mm_set1_ps(-0.0f))); }
    KINETRA_INLINE v4 Negate(v4 v) { return _mm_xor_ps(v, _mm_set1_ps(-0.0f)); }
    // a where the sign bit of mask's lane is set, else b.
    KINETRA_INLINE v4 SelectBySign(v4 mask, v4 a, v4 b)
    {
        const v4 m = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(mask), 31));
        return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b));
    }
    // Lanes whose magnitude is below limit become replacement.
    KINETRA_INLINE v4 ReplaceSmall(v4 v, float limit, float replacement)
    {
        const v4 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
        const v4 small = _mm_cmplt_ps(magnitude, _mm_set1_ps(limit));
        return _mm_or_ps(_mm_and_ps(small, _mm_set1_ps(replacement)), _mm_andnot_ps(small, v));
    }
    // A correctly rounded 1 / sqrt stands in for the hardware estimate: the estimate differs
    // between processor makers, and poses must not.
    KINETRA_INLINE v4 RsqrtEstimate(v4 v) { return _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(v)); }
    // (x·x' + y·y') + (z·z' + w·w') in every lane.
    KINETRA_INLINE v4 Dot(v4 a, v4 b)
    {
        const v4 m = _mm_mul_ps(a, b);
        const v4 pairs = _mm_add_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));  // x+y x+y z+w z+w
        return _mm_add_ps(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(0, 0, 2, 2)));
    }
    // The lanes in the order (i0, i1, i2, i3) of a, with the given lanes negated.
    template<int I0, int I1, int I2, int I3>
    KINETRA_INLINE v4 Swizzle(v4 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(I3, I2, I1, I0)); }
    KINETRA_INLINE v4 SignMask(bool n0, bool n1, bool n2, bool n3)
    {
        return _mm_setr_ps(n0 ? -0.0f : 0.0f, n1 ? -0.0f : 0.0f, n2 ? -0.0f : 0.0f, n3 ? -0.0f : 0.0f);
    }
    KINETRA_INLINE v4 XorSigns(v4 v, v4 mask) { return _mm_xor_ps(v, mask); }
    KINETRA_INLINE void ToFloats(v4 v, float* out) { _mm_storeu_ps(out, v); }
#else
    struct v4
    {
        float f[4];
    };

    KINETRA_INLINE v4 Load(const float4& v) { return v4{{v.x, v.y, v.z, v.w}}; }
    KINETRA_INLINE v4 Load(const float3& v) { return v4{{v.x, v.y, v.z, v.w}}; }
    KINETRA_INLINE void Store(float4& out, v4 v) { out = float4(v.f[0], v.f[1], v.f[2], v.f[3]); }
    KINETRA_INLINE void Store(float3& out, v4 v) { out = float3(v.f[0], v.f[1], v.f[2], v.f[3]); }
    KINETRA_INLINE v4 Set(float x, float y, float z, float w) { return v4{{x, y, z, w}}; }
    KINETRA_INLINE v4 Splat(float f) { return v4{{f, f, f, f}}; }
    KINETRA_INLINE v4 Add(v4 a, v4 b) { return v4{{a.f[0] + b.f[0], a.f[1] + b.f[1], a.f[2] + b.f[2], a.f[3] + b.f[3]}}; }
    KINETRA_INLINE v4 Sub(v4 a, v4 b) { return v4{{a.f[0] - b.f[0], a.f[1] - b.f[1], a.f[2] - b.f[2], a.f[3] - b.f[3]}}; }
    KINETRA_INLINE v4 Mul(v4 a, v4 b) { return v4{{a.f[0] * b.f[0], a.f[1] * b.f[1], a.f[2] * b.f[2], a.f[3] * b.f[3]}}; }
    KINETRA_INLINE v4 Div(v4 a, v4 b) { return v4{{a.f[0] / b.f[0], a.f[1] / b.f[1], a.f[2] / b.f[2], a.f[3] / b.f[3]}}; }
    KINETRA_INLINE float Lane0(v4 v) { return v.f[0]; }
    template<int L>
    KINETRA_INLINE v4 Broadcast(v4 v) { return Splat(v.f[L]); }
    KINETRA_INLINE v4 FlipSigns(v4 v, v4 signMask)
    {
        v4 r;
        for (int i = 0; i < 4; ++i)
            r.f[i] = SignBitSet(signMask.f[i]) ? -v.f[i] : v.f[i];
        return r;
    }
    KINETRA_INLINE v4 Negate(v4 v) { return v4{{-v.f[0], -v.f[1], -v.f[2], -v.f[3]}}; }
    KINETRA_INLINE v4 SelectBySign(v4 mask, v4 a, v4 b)
    {
        v4 r;
        for (int i = 0; i < 4; ++i)
            r.f[i] = SignBitSet(mask.f[i]) ? a.f[i] : b.f[i];
        return r;
    }
    KINETRA_INLINE v4 ReplaceSmall(v4 v, float limit, float replacement)
    {
        v4 r;
        for (int i = 0; i < 4; ++i)
            r.f[i] = fabsf(v.f[i]) < limit ? replacement : v.f[i];
        return r;
    }
    KINETRA_INLINE v4 RsqrtEstimate(v4 v)
    {
        v4 r;
        for (int i = 0; i < 4; ++i)
            r.f[i] = 1.0f / sqrtf(v.f[i]);
        return r;
    }
    KINETRA_INLINE v4 Dot(v4 a, v4 b)
    {
        const float d = (a.f[0] * b.f[0] + a.f[1] * b.f[1]) + (a.f[2] * b.f[2] + a.f[3] * b.f[3]);
        return Splat(d);
    }
    template<int I0, int I1, int I2, int I3>
    KINETRA_INLINE v4 Swizzle(v4 v) { return v4{{v.f[I0], v.f[I1], v.f[I2], v.f[I3]}}; }
    KINETRA_INLINE v4 SignMask(bool n0, bool n1, bool n2, bool n3)
    {
        return v4{{n0 ? -0.0f : 0.0f, n1 ? -0.0f : 0.0f, n2 ? -0.0f : 0.0f, n3 ? -0.0f : 0.0f}};
    }
    KINETRA_INLINE v4 XorSigns(v4 v, v4 mask) { return FlipSigns(v, mask); }
    KINETRA_INLINE void ToFloats(v4 v, float* out) { memcpy(out, v.f, sizeof(v.f)); }
#endif

    KINETRA_INLINE v4 Scale(v4 v, float f) { return Mul(v, Splat(f)); }
    KINETRA_INLINE v4 Load(const float* f) { return Set(f[0], f[1], f[2], f[3]); }

    // [SECTION] Quaternions
    // x = aw·bx + ax·bw + ay·bz − az·by, y = aw·by − ax·bz + ay·bw + az·bx,
    // z = aw·bz + ax·by − ay·bx + az·bw, w = aw·bw − ax·bx − ay·by − az·bz, summed left to right.
    KINETRA_INLINE v4 QuatMul(v4 a, v4 b)
    {
        const v4 t0 = Mul(Broadcast<3>(a), b);
        const v4 t1 = Mul(Broadcast<0>(a), XorSigns(Swizzle<3, 2, 1, 0>(b), SignMask(false, true, false, true)));
        const v4 t2 = Mul(Broadcast<1>(a), XorSigns(Swizzle<2, 3, 0, 1>(b), SignMask(false, false, true, true)));
        const v4 t3 = Mul(Broadcast<2>(a), XorSigns(Swizzle<1, 0, 3, 2>(b), SignMask(true, false, false, true)));
        return Add(Add(Add(t0, t1), t2), t3);
    }
    KINETRA_INLINE v4 QuatConj(v4 q) { return XorSigns(q, SignMask(true, true, true, false)); }
    // q when dot(r, q) has its sign bit clear, else −q (a dot of −0 counts as negative).
    KINETRA_INLINE v4 TowardsHemisphere(v4 q, v4 r) { return FlipSigns(q, Dot(r, q)); }
    // q times the reciprocal square root of its squared length (the estimate and two
    // Newton–Raphson steps); the identity when the squared length is at most 1e-30.
    KINETRA_INLINE v4 QuatNormalize(v4 q)
    {
        const v4 d = Dot(q, q);
        if (!(Lane0(d) > kQuaternionEpsilon))
            return Set(0.0f, 0.0f, 0.0f, 1.0f);
        v4 r = RsqrtEstimate(d);
        const v4 half = Splat(0.5f), three = Splat(3.0f);
        r = Mul(Mul(half, r), Sub(three, Mul(d, Mul(r, r))));
        r = Mul(Mul(half, r), Sub(three, Mul(d, Mul(r, r))));
        return Mul(q, r);
    }
    // Four quaternions at once, each the same bits as QuatNormalize gives it: transposed, lane
    // i of every row is quaternion i, so one square root and one division serve all four
    // (the divider, not the arithmetic, bounds a long run of normalisations).
    KINETRA_INLINE void QuatNormalize4(v4& a, v4& b, v4& c, v4& d)
    {
#if KINETRA_SSE
        v4 x = a, y = b, z = c, w = d;
        _MM_TRANSPOSE4_PS(x, y, z, w);
        const v4 lengths = Add(Add(Mul(x, x), Mul(y, y)), Add(Mul(z, z), Mul(w, w)));
        v4 r = RsqrtEstimate(lengths);
        const v4 half = Splat(0.5f), three = Splat(3.0f);
        r = Mul(Mul(half, r), Sub(three, Mul(lengths, Mul(r, r))));
        r = Mul(Mul(half, r), Sub(three, Mul(lengths, Mul(r, r))));
        const v4 keep = _mm_cmpgt_ps(lengths, Splat(kQuaternionEpsilon));  // false for NaN too
        x = _mm_and_ps(keep, Mul(x, r));
        y = _mm_and_ps(keep, Mul(y, r));
        z = _mm_and_ps(keep, Mul(z, r));
        w = _mm_or_ps(_mm_and_ps(keep, Mul(w, r)), _mm_andnot_ps(keep, Splat(1.0f)));
        _MM_TRANSPOSE4_PS(x, y, z, w);
        a = x;
        b = y;
        c = z;
        d = w;
#else
        a = QuatNormalize(a);
        b = QuatNormalize(b);
        c = QuatNormalize(c);
        d = QuatNormalize(d);
#endif
    }
    // normalise(w·qx, w·qy, w·qz, qw).
    KINETRA_INLINE v4 WeightedRotation(v4 q, float weight)
    {
        return QuatNormalize(Mul(q, Set(weight, weight, weight, 1.0f)));
    }

    // [SECTION] Transforms
    // v turned by the unit quaternion q: column 0 = (1 − 2(y² + z²), 2(xy + wz), 2(xz − wy)),
    // column 1 = (2(xy − wz), 1 − 2(x² + z²), 2(yz + wx)), column 2 = (2(xz + wy), 2(yz − wx),
    // 1 − 2(x² + y²)), weighted by v.x, v.y, v.z; the fourth lane is v's times 0 plus 0.
    struct Columns
    {
        v4 c0, c1, c2;
    };
    // With x2 = 2x ..., every entry as xx·2-style products: 1 − (y·2y + z·2z) is 1 − 2(y² + z²)
    // exactly, and so on, so both forms give the same results.
#if KINETRA_SSE
    KINETRA_INLINE Columns RotationColumns(v4 q)
    {
        const v4 q2 = _mm_add_ps(q, q);
        const v4 squares = _mm_mul_ps(q, q2);                                     // 2xx 2yy 2zz
        const v4 xxy = _mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 1, 0, 0));
        const v4 yzz = _mm_shuffle_ps(q2, q2, _MM_SHUFFLE(3, 2, 2, 1));
        const v4 products = _mm_mul_ps(xxy, yzz);                                 // 2xy 2xz 2yz
        const v4 wzyx = _mm_mul_ps(Broadcast<3>(q), _mm_shuffle_ps(q2, q2, _MM_SHUFFLE(3, 0, 1, 2)));  // 2wz 2wy 2wx
        const v4 sums = _mm_add_ps(products, wzyx);
        const v4 differences = _mm_sub_ps(products, wzyx);
        const v4 first = _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(3, 0, 0, 1));   // 2yy 2xx 2xx
        const v4 second = _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(3, 1, 2, 2));  // 2zz 2zz 2yy
        const v4 diagonal = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_add_ps(first, second));
        const v4 clearW = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        // Columns (d0 s0 e1), (e0 d1 s2), (s1 e2 d2).
        const v4 d0s0 = _mm_unpacklo_ps(diagonal, sums);
        const v4 e1 = _mm_shuffle_ps(differences, differences, _MM_SHUFFLE(1, 1, 1, 1));
        const v4 e0d1 = _mm_shuffle_ps(differences, diagonal, _MM_SHUFFLE(1, 1, 0, 0));
        const v4 s1e2 = _mm_shuffle_ps(sums, differences, _MM_SHUFFLE(2, 2, 1, 1));
        Columns c;
        c.c0 = _mm_and_ps(_mm_shuffle_ps(d0s0, e1, _MM_SHUFFLE(0, 0, 1, 0)), clearW);
        c.c1 = _mm_and_ps(_mm_shuffle_ps(e0d1, sums, _MM_SHUFFLE(2, 2, 2, 0)), clearW);
        c.c2 = _mm_and_ps(_mm_shuffle_ps(s1e2, diagonal, _MM_SHUFFLE(2, 2, 2, 0)), clearW);
        return c;
    }
#else
    KINETRA_INLINE Columns RotationColumns(v4 q)
    {
        const float x = q.f[0], y = q.f[1], z = q.f[2], w = q.f[3];
        const float x2 = x + x, y2 = y + y, z2 = z + z;
        Columns c;
        c.c0 = Set(1.0f - (y * y2 + z * z2), x * y2 + w * z2, x * z2 - w * y2, 0.0f);
        c.c1 = Set(x * y2 - w * z2, 1.0f - (x * x2 + z * z2), y * z2 + w * x2, 0.0f);
        c.c2 = Set(x * z2 + w * y2, y * z2 - w * x2, 1.0f - (x * x2 + y * y2), 0.0f);
        return c;
    }
#endif
    KINETRA_INLINE v4 MultiplyColumns(const Columns& c, v4 v)
    {
        return Add(Add(Mul(c.c0, Broadcast<0>(v)), Mul(c.c1, Broadcast<1>(v))), Mul(c.c2, Broadcast<2>(v)));
    }
    KINETRA_INLINE v4 Rotate(v4 q, v4 v) { return MultiplyColumns(RotationColumns(q), v); }

    // [SECTION] Angles
    // sin(2πx) on [−0.25, 0.25], the polynomial every rotation built from angles uses.
    KINETRA_INLINE float SinTurns(float x)
    {
        const float x2 = x * x;
        return x * (6.283185f + x2 * (-41.34166f + x2 * (81.60182f + x2 * (-76.56862f + x2 * 39.657032f))));
    }
    // cos and sin of half the angle θ (radians), through SinTurns.
    KINETRA_INLINE void HalfAngleCosSin(float theta, float& c, float& s)
    {
        const float h = theta / (4.0f * 3.14159265f);
        const float hs = h - 0.25f;
        c = SinTurns(0.25f - fabsf(h - nearbyintf(h)));
        s = SinTurns(0.25f - fabsf(hs - nearbyintf(hs)));
    }

    // a ∘ b: t = a.t + rot(a.q, a.s ⊙ b.t), q = a.q × b.q, s = a.s ⊙ b.s.
    KINETRA_INLINE xform XformMul(const xform& a, const xform& b)
    {
        const v4 as = Load(a.s), aq = Load(a.q);
        xform r;
        Store(r.t, Add(Load(a.t), Rotate(aq, Mul(as, Load(b.t)))));
        Store(r.q, QuatMul(aq, Load(b.q)));
        Store(r.s, Mul(as, Load(b.s)));
        return r;
    }
}
}
