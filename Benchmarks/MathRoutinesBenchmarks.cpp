// The 4-wide matrix and vertex routines and the half converters, each beside the plain
// loop a compiler makes of the same work (unfused a*b + c, as optimised), and for the 4x4
// product beside the glm product when its headers are installed. Half conversions run
// beside the processor's F16C instructions as the hardware reference.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>
#include <immintrin.h>

#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/VectorRoutineSets.h"
#include "Runtime/Core/Math/VectorRoutines.h"

#if __has_include(<glm/glm.hpp>)
#include <glm/glm.hpp>
// Stays undefined without the headers; the #if further down then reads it as 0 and leaves the glm
// benchmark out.
#define MORVA_BENCH_HAS_GLM 1
#endif

namespace
{
    // [SECTION] Data

    uint32_t g_Seed = 12345;
    // Xorshift on the shared g_Seed, which must never be 0, since the shifts would then give 0 for
    // good; a nonzero seed cannot reach it. The top 24 bits convert to float exactly and are
    // scaled to 0 up to 1: 0x800000 gives 0.5, so lo = -2 and hi = 2 yield 0. The state carries on
    // from call to call, so a benchmark and its plain loop get data of the same distribution, not
    // the same numbers.
    float RandomFloat(float lo, float hi)
    {
        g_Seed ^= g_Seed << 13;
        g_Seed ^= g_Seed >> 17;
        g_Seed ^= g_Seed << 5;
        return lo + (hi - lo) * (float)(g_Seed >> 8) * (1.0f / 16777216.0f);
    }
    // Runs RandomFloat only to advance the seed, then returns all 32 bits of it.
    uint32_t RandomInt() { RandomFloat(0, 1); return g_Seed; }

    // All 16 elements are random, the bottom row included, so these are general matrices and not
    // affine ones.
    Matrix4x4f RandomMatrix()
    {
        Matrix4x4f m;
        for (float& e : m.m_Data)
            e = RandomFloat(-2.0f, 2.0f);
        return m;
    }

    std::vector<Matrix4x4f> RandomMatrices(size_t n)
    {
        std::vector<Matrix4x4f> v(n);
        for (Matrix4x4f& m : v)
            m = RandomMatrix();
        return v;
    }

    std::vector<float> RandomFloats(size_t n)
    {
        std::vector<float> v(n);
        for (float& f : v)
            f = RandomFloat(-4.0f, 4.0f);
        return v;
    }

    // [SECTION] Plain loops: what the compiler makes of the work without the routines

    void PlainProduct(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
    {
        // Column-major: element (r, c) is at r + 4 * c, and column c of the result is a times
        // column c of b. For r = 2, c = 1, out[6] = a[2]*b[4] + a[6]*b[5] + a[10]*b[6] +
        // a[14]*b[7]. The result is written while a and b are still being read, so out must be
        // neither of them.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                out.m_Data[r + 4 * c] = a.m_Data[r] * b.m_Data[4 * c] + a.m_Data[r + 4] * b.m_Data[4 * c + 1] +
                                        a.m_Data[r + 8] * b.m_Data[4 * c + 2] + a.m_Data[r + 12] * b.m_Data[4 * c + 3];
    }

    // Transforms with w taken as 1, so the translation in m[12] to m[14] is added; there is no
    // divide by w.
    inline void PlainPoint(const float* m, const float* p, float* out)
    {
        // Copied first, so the writes to out cannot change the inputs even if out and p are the
        // same.
        const float x = p[0], y = p[1], z = p[2];
        out[0] = m[12] + m[0] * x + m[4] * y + m[8] * z;
        out[1] = m[13] + m[1] * x + m[5] * y + m[9] * z;
        out[2] = m[14] + m[2] * x + m[6] * y + m[10] * z;
    }

    // As PlainPoint without the translation. Normals go through the same 3x3 part as tangents,
    // with no inverse transpose and no renormalising, so a scaling matrix changes their length.
    inline void PlainDirection(const float* m, const float* d, float* out)
    {
        const float x = d[0], y = d[1], z = d[2];
        out[0] = m[0] * x + m[4] * y + m[8] * z;
        out[1] = m[1] * x + m[5] * y + m[9] * z;
        out[2] = m[2] * x + m[6] * y + m[10] * z;
    }

    // Group 0..2 with 8 extra bytes, the layout of VecTransformVertices.
    template<int Group>
    void PlainTransformVertices(const uint8_t* src, const uint8_t* end, const uint8_t* extra, const Matrix4x4f& matrix,
                                uint8_t* out, int stride, const uint8_t* tangent)
    {
        const float* m = matrix.m_Data;
        // The three input pointers advance together by the source stride, while out advances by
        // what was written: 20, 32 or 48 bytes for groups 0, 1 and 2. The tangent pointer is read
        // in group 2 only.
        for (; src < end; src += stride, extra += stride, tangent += stride)
        {
            float v[3];
            PlainPoint(m, (const float*)src, v);
            std::memcpy(out, v, 12);
            out += 12;
            // Group is a template argument, so this test and the one for the tangent are settled
            // at compile time and cost nothing per vertex.
            if (Group >= 1)
            {
                PlainDirection(m, (const float*)src + 3, v);
                std::memcpy(out, v, 12);
                out += 12;
            }
            // The extra bytes go out before the tangent, although VertexStream keeps them after
            // it: in group 2 they move from offset 40 to 24, and the tangent from 24 to 32.
            std::memcpy(out, extra, 8);
            out += 8;
            if (Group == 2)
            {
                PlainDirection(m, (const float*)tangent, v);
                std::memcpy(out, v, 12);
                // The tangent's fourth float is copied as it is, since the matrix applies to its
                // direction alone.
                std::memcpy(out + 12, tangent + 12, 4);
                out += 16;
            }
        }
    }

    // Position, normal and tangent with 1, 2 or 4 bones.
    template<int Bones>
    void PlainSkinVertices(const Matrix4x4f* bones, const float* src, const float* end, const void* influences, float* out)
    {
        const uint8_t* record = (const uint8_t*)influences;
        // A vertex is 10 floats: position 3, normal 3, tangent 4. The influence record has a size
        // of its own and is advanced separately, in the branches below.
        for (; src < end; src += 10, out += 10)
        {
            float b[16];
            if (Bones == 1)
            {
                // With one bone the record is just a 4-byte index without a weight, and the bone's
                // matrix is used unblended.
                std::memcpy(b, bones[*(const int32_t*)record].m_Data, 64);
                record += 4;
            }
            else
            {
                const float* w = (const float*)record;
                // The weights come first, then the indices: with 4 bones, weights at bytes 0 to 15
                // and indices at 16 to 31 of a 32-byte record.
                const int32_t* index = (const int32_t*)(record + 4 * Bones);
                for (int e = 0; e < 16; ++e)
                {
                    // Blends the matrices once per vertex, so that position, normal and tangent
                    // share the result. The weights are not normalised here; they have to sum to 1
                    // already, or the vertex is scaled.
                    float v = bones[index[0]].m_Data[e] * w[0];
                    for (int k = 1; k < Bones; ++k)
                        v += bones[index[k]].m_Data[e] * w[k];
                    b[e] = v;
                }
                record += 8 * Bones;
            }
            PlainPoint(b, src, out);
            PlainDirection(b, src + 3, out + 3);
            PlainDirection(b, src + 6, out + 6);
            // The tangent's fourth float passes through unchanged.
            out[9] = src[9];
        }
    }

    // [SECTION] Matrix products

    constexpr int kMatrixCount = 1024;

    void BM_Matrix4x4Product(benchmark::State& state)
    {
        // 1,024 matrices of 64 bytes make 65,536 bytes per array, 196,608 for the two inputs and
        // the output together. They are filled before the loop and so stay out of the timing.
        const std::vector<Matrix4x4f> a = RandomMatrices(kMatrixCount), b = RandomMatrices(kMatrixCount);
        std::vector<Matrix4x4f> out(kMatrixCount);
        for (auto _ : state)
        {
            for (int i = 0; i < kMatrixCount; ++i)
                Matrix4x4Product(a[i], b[i], out[i]);
            benchmark::ClobberMemory();
        }
        // One iteration is a whole pass over the arrays, hence the factor kMatrixCount.
        state.counters["matrices/s"] = benchmark::Counter((double)state.iterations() * kMatrixCount, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_Matrix4x4Product);

    void BM_Matrix4x4Product_PlainLoop(benchmark::State& state)
    {
        const std::vector<Matrix4x4f> a = RandomMatrices(kMatrixCount), b = RandomMatrices(kMatrixCount);
        std::vector<Matrix4x4f> out(kMatrixCount);
        for (auto _ : state)
        {
            for (int i = 0; i < kMatrixCount; ++i)
                PlainProduct(a[i], b[i], out[i]);
            benchmark::ClobberMemory();
        }
        state.counters["matrices/s"] = benchmark::Counter((double)state.iterations() * kMatrixCount, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_Matrix4x4Product_PlainLoop);

#if MORVA_BENCH_HAS_GLM
    void BM_Matrix4x4Product_Glm(benchmark::State& state)
    {
        std::vector<glm::mat4> a(kMatrixCount), b(kMatrixCount), out(kMatrixCount);
        for (int i = 0; i < kMatrixCount; ++i)
        {
            const Matrix4x4f ma = RandomMatrix(), mb = RandomMatrix();
            // glm::mat4 is column-major with 16 floats too, so a plain copy keeps every element in
            // its place and a[i] * b[i] is the same product as PlainProduct's.
            std::memcpy(&a[i], ma.m_Data, 64);
            std::memcpy(&b[i], mb.m_Data, 64);
        }
        for (auto _ : state)
        {
            for (int i = 0; i < kMatrixCount; ++i)
                out[i] = a[i] * b[i];
            benchmark::ClobberMemory();
        }
        state.counters["matrices/s"] = benchmark::Counter((double)state.iterations() * kMatrixCount, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_Matrix4x4Product_Glm);
#endif

    void BM_VecMatrix4x4ProductArray(benchmark::State& state)
    {
        const std::vector<Matrix4x4f> a = RandomMatrices(kMatrixCount), b = RandomMatrices(kMatrixCount);
        std::vector<Matrix4x4f> out(kMatrixCount);
        for (auto _ : state)
        {
            // One call for the whole array, where BM_Matrix4x4Product makes one call per matrix.
            VecMatrix4x4ProductArray(a.data(), b.data(), out.data(), kMatrixCount);
            benchmark::ClobberMemory();
        }
        state.counters["matrices/s"] = benchmark::Counter((double)state.iterations() * kMatrixCount, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_VecMatrix4x4ProductArray);

    void BM_VecMatrix4x4ProductArray_BaselineClone(benchmark::State& state)
    {
        const std::vector<Matrix4x4f> a = RandomMatrices(kMatrixCount), b = RandomMatrices(kMatrixCount);
        std::vector<Matrix4x4f> out(kMatrixCount);
        // Looked up once before the loop, so the timing holds the product and not the look-up.
        const VecRoutineSet& baseline = *GetVecRoutineSet(kVecRoutinesBaseline);
        for (auto _ : state)
        {
            baseline.matrix4x4ProductArray(a.data(), b.data(), out.data(), kMatrixCount);
            benchmark::ClobberMemory();
        }
        state.counters["matrices/s"] = benchmark::Counter((double)state.iterations() * kMatrixCount, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_VecMatrix4x4ProductArray_BaselineClone);

    // [SECTION] Strided vertex transform (8 extra bytes: a texture coordinate)

    struct VertexStream
    {
        int group;
        int stride;
        std::vector<uint8_t> source;
        std::vector<uint8_t> output;
        Matrix4x4f matrix;

        VertexStream(int g, size_t count) : group(g)
        {
            // 20 bytes for group 0 (position, extra), 32 for group 1 (with a normal), 48 for group
            // 2 (with a tangent as well). The packed output of a vertex has the same size, which
            // is why output can be as large as source.
            stride = 12 + (g >= 1 ? 12 : 0) + (g == 2 ? 16 : 0) + 8;
            // Every stride is a multiple of 4, so the floats fill the source exactly. The extra
            // bytes are therefore ordinary random floats too.
            const std::vector<float> f = RandomFloats(count * stride / 4);
            source.resize(count * stride);
            std::memcpy(source.data(), f.data(), source.size());
            output.resize(count * stride);
            matrix = RandomMatrix();
        }
        const uint8_t* Begin() const { return source.data(); }
        const uint8_t* End() const { return source.data() + source.size(); }
        // The extra bytes are the last 8 of each vertex: offset 12, 24 or 40 by group.
        const uint8_t* Extra() const { return source.data() + stride - 8; }
        // Meaningful for group 2 only. In group 1, offset 24 is the extra data, and in group 0 it
        // lies in the second vertex; the plain loop does not read through it there.
        const uint8_t* Tangent() const { return source.data() + 24; }
    };

    void SetVerticesProcessed(benchmark::State& state)
    {
        state.counters["vertices/s"] = benchmark::Counter((double)state.iterations() * state.range(1), benchmark::Counter::kIsRate);
    }

    void BM_VecTransformVertices(benchmark::State& state)
    {
        VertexStream s((int)state.range(0), (size_t)state.range(1));
        // The variant is chosen by group and by the 8 extra bytes, once and outside the loop, so
        // the timed part is one indirect call per pass.
        const VecTransformVerticesFunc f = VecTransformVertices[VecTransformVerticesIndex(s.group, 8)];
        uint8_t* out = s.output.data();
        for (auto _ : state)
        {
            f(s.Begin(), s.End(), s.Extra(), s.matrix, out, s.stride, s.Tangent());
            benchmark::ClobberMemory();
        }
        SetVerticesProcessed(state);
    }

    void BM_VecTransformVertices_PlainLoop(benchmark::State& state)
    {
        VertexStream s((int)state.range(0), (size_t)state.range(1));
        uint8_t* out = s.output.data();
        for (auto _ : state)
        {
            // The switch runs once per pass and not per vertex, so its cost vanishes beside at
            // least 10,000 vertices. Group 2 takes the default.
            switch (s.group)
            {
                case 0: PlainTransformVertices<0>(s.Begin(), s.End(), s.Extra(), s.matrix, out, s.stride, s.Tangent()); break;
                case 1: PlainTransformVertices<1>(s.Begin(), s.End(), s.Extra(), s.matrix, out, s.stride, s.Tangent()); break;
                default: PlainTransformVertices<2>(s.Begin(), s.End(), s.Extra(), s.matrix, out, s.stride, s.Tangent()); break;
            }
            benchmark::ClobberMemory();
        }
        SetVerticesProcessed(state);
    }

    void VertexArguments(benchmark::internal::Benchmark* b)
    {
        b->ArgNames({"group", "vertices"});
        // Nine runs; the largest, group 2 with 1,000,000 vertices, has 48,000,000 bytes of source
        // and as many of output.
        for (int group = 0; group < 3; ++group)
            for (int count : {10000, 100000, 1000000})
                b->Args({group, count});
    }
    BENCHMARK(BM_VecTransformVertices)->Apply(VertexArguments);
    BENCHMARK(BM_VecTransformVertices_PlainLoop)->Apply(VertexArguments);

    // [SECTION] Skinning: position, normal and tangent

    constexpr int kBoneCount = 64;

    // Input for skinning with 1, 2 or 4 bones per vertex. Other counts must not be passed: both
    // benchmarks treat them as 4 and would read 32-byte influence records that were not laid out
    // that way.
    struct SkinStream
    {
        int bones;
        std::vector<Matrix4x4f> boneMatrices = RandomMatrices(kBoneCount);
        std::vector<float> source;
        std::vector<uint8_t> influences;
        std::vector<float> output;

        SkinStream(int b, size_t count) : bones(b)
        {
            source = RandomFloats(count * 10);
            output.resize(count * 10);
            // 4 bytes per vertex for one bone, otherwise a float and an index per bone: 16 bytes
            // for 2 bones, 32 for 4.
            influences.resize(count * (b == 1 ? 4 : 8 * b));
            uint8_t* r = influences.data();
            for (size_t v = 0; v < count; ++v)
            {
                if (b == 1)
                {
                    // The remainder keeps the index within boneMatrices; the skinning loop does
                    // not check it.
                    const int32_t index = (int32_t)(RandomInt() % kBoneCount);
                    std::memcpy(r, &index, 4);
                    r += 4;
                    continue;
                }
                for (int k = 0; k < b; ++k)
                {
                    // Equal weights, 0.5 or 0.25, which floats hold exactly, so they sum to
                    // exactly 1. A bone may be drawn twice for one vertex and then simply counts
                    // twice.
                    const float w = 1.0f / b;
                    const int32_t index = (int32_t)(RandomInt() % kBoneCount);
                    std::memcpy(r + 4 * k, &w, 4);
                    // The indices follow all the weights: for b = 4 and k = 1 the weight is at
                    // byte 4 and the index at byte 20.
                    std::memcpy(r + 4 * b + 4 * k, &index, 4);
                }
                r += 8 * b;
            }
        }
    };

    void BM_VecSkinVertices(benchmark::State& state)
    {
        SkinStream s((int)state.range(0), (size_t)state.range(1));
        const VecSkinVerticesFunc f = s.bones == 1 ? VecSkinVertices1NormalTangent
                                    : s.bones == 2 ? VecSkinVertices2NormalTangent
                                                   : VecSkinVertices4NormalTangent;
        for (auto _ : state)
        {
            // The end is given in floats, 10 per vertex, and it alone sets the vertex count; the
            // influences carry no length and must match it.
            f(s.boneMatrices.data(), s.source.data(), s.source.data() + s.source.size(), s.influences.data(), s.output.data());
            benchmark::ClobberMemory();
        }
        SetVerticesProcessed(state);
    }

    void BM_VecSkinVertices_PlainLoop(benchmark::State& state)
    {
        SkinStream s((int)state.range(0), (size_t)state.range(1));
        const float* begin = s.source.data();
        const float* end = begin + s.source.size();
        for (auto _ : state)
        {
            switch (s.bones)
            {
                case 1: PlainSkinVertices<1>(s.boneMatrices.data(), begin, end, s.influences.data(), s.output.data()); break;
                case 2: PlainSkinVertices<2>(s.boneMatrices.data(), begin, end, s.influences.data(), s.output.data()); break;
                default: PlainSkinVertices<4>(s.boneMatrices.data(), begin, end, s.influences.data(), s.output.data()); break;
            }
            benchmark::ClobberMemory();
        }
        SetVerticesProcessed(state);
    }

    void SkinArguments(benchmark::internal::Benchmark* b)
    {
        b->ArgNames({"bones", "vertices"});
        // Nine runs; 4 bones with 1,000,000 vertices take 40,000,000 bytes of source and
        // 32,000,000 of influences.
        for (int bones : {1, 2, 4})
            for (int count : {10000, 100000, 1000000})
                b->Args({bones, count});
    }
    BENCHMARK(BM_VecSkinVertices)->Apply(SkinArguments);
    BENCHMARK(BM_VecSkinVertices_PlainLoop)->Apply(SkinArguments);

    // [SECTION] Half conversions

    constexpr size_t kHalfCount = 1 << 16;

    // Range 0: values within the fast path (half exponents 1..29); range 1: up to the largest
    // half, so exponent 30 and the slow path come in at random.
    std::vector<float> HalfRangeFloats(int range = 0)
    {
        std::vector<float> v(kHalfCount);
        // Range 0 mixes magnitudes up to 16000 and, for about half the values, up to 16. In range
        // 1 about half the values reach 32768 or more, which is half exponent 30 (15 + 15), in no
        // predictable order; 65000 stays below the largest half, 65504, so nothing overflows.
        for (float& f : v)
            f = range == 0 ? RandomFloat(-16000.0f, 16000.0f) * (RandomInt() & 1 ? 1.0f : 1e-3f)
                           : RandomFloat(-65000.0f, 65000.0f);
        return v;
    }

    void SetConversions(benchmark::State& state)
    {
        state.counters["conversions/s"] = benchmark::Counter((double)state.iterations() * kHalfCount, benchmark::Counter::kIsRate);
    }

    void BM_FloatToHalfTruncate(benchmark::State& state)
    {
        // The tables have to be filled before the first conversion; doing it here keeps that out
        // of the timing.
        BuildFloatToHalfTables();
        const std::vector<float> in = HalfRangeFloats();
        std::vector<uint16_t> out(kHalfCount);
        for (auto _ : state)
        {
            for (size_t i = 0; i < kHalfCount; ++i)
                out[i] = FloatToHalfTruncate(in[i]);
            benchmark::ClobberMemory();
        }
        SetConversions(state);
    }
    BENCHMARK(BM_FloatToHalfTruncate);

    void BM_FloatToHalfRound(benchmark::State& state)
    {
        // The benchmark's argument is the range: 0 for the fast path alone, 1 to mix in the slow
        // one.
        const std::vector<float> in = HalfRangeFloats((int)state.range(0));
        std::vector<uint16_t> out(kHalfCount);
        for (auto _ : state)
        {
            for (size_t i = 0; i < kHalfCount; ++i)
                out[i] = FloatToHalfRound(in[i]);
            benchmark::ClobberMemory();
        }
        SetConversions(state);
    }
    BENCHMARK(BM_FloatToHalfRound)->ArgName("withSlowPath")->Arg(0)->Arg(1);

    void BM_HalfToFloat(benchmark::State& state)
    {
        std::vector<uint16_t> in(kHalfCount);
        // The mask clears the sign and the lowest exponent bit, so exponent 31 (infinity and NaN)
        // cannot occur: 0xFFFF becomes 0x7BFF, which is 65504. The values are non-negative with
        // even exponents, 0 among them, so zero and subnormal halves are included.
        for (uint16_t& h : in)
            h = (uint16_t)(RandomInt() & 0x7BFF);
        std::vector<float> out(kHalfCount);
        for (auto _ : state)
        {
            for (size_t i = 0; i < kHalfCount; ++i)
                out[i] = HalfToFloat(in[i]);
            benchmark::ClobberMemory();
        }
        SetConversions(state);
    }
    BENCHMARK(BM_HalfToFloat);

    // The attribute enables AVX and F16C for this function alone, whatever the rest is built for.
    // The caller must check the processor first, or the instructions fault where they are not
    // supported.
    __attribute__((target("avx,f16c"))) void HardwareFloatToHalf(const float* in, uint16_t* out, size_t n)
    {
        // Converts 8 at a time and leaves a remainder of n % 8 untouched; kHalfCount is 65,536, a
        // multiple of 8, so none is left. Loads and stores are the unaligned kind, as a vector's
        // memory need not be 32-byte aligned. Rounding is to nearest, ties to even.
        for (size_t i = 0; i + 8 <= n; i += 8)
            _mm_storeu_si128((__m128i*)(out + i), _mm256_cvtps_ph(_mm256_loadu_ps(in + i), _MM_FROUND_TO_NEAREST_INT));
    }

    __attribute__((target("avx,f16c"))) void HardwareHalfToFloat(const uint16_t* in, float* out, size_t n)
    {
        for (size_t i = 0; i + 8 <= n; i += 8)
            _mm256_storeu_ps(out + i, _mm256_cvtph_ps(_mm_loadu_si128((const __m128i*)(in + i))));
    }

    void BM_FloatToHalf_F16C(benchmark::State& state)
    {
        // Checked before any F16C instruction runs; the benchmark is then reported as skipped with
        // an error and returns without entering the loop.
        if (!__builtin_cpu_supports("f16c"))
        {
            state.SkipWithError("no F16C");
            return;
        }
        const std::vector<float> in = HalfRangeFloats();
        std::vector<uint16_t> out(kHalfCount);
        for (auto _ : state)
        {
            HardwareFloatToHalf(in.data(), out.data(), kHalfCount);
            benchmark::ClobberMemory();
        }
        SetConversions(state);
    }
    BENCHMARK(BM_FloatToHalf_F16C);

    void BM_HalfToFloat_F16C(benchmark::State& state)
    {
        if (!__builtin_cpu_supports("f16c"))
        {
            state.SkipWithError("no F16C");
            return;
        }
        std::vector<uint16_t> in(kHalfCount);
        for (uint16_t& h : in)
            h = (uint16_t)(RandomInt() & 0x7BFF);
        std::vector<float> out(kHalfCount);
        for (auto _ : state)
        {
            HardwareHalfToFloat(in.data(), out.data(), kHalfCount);
            benchmark::ClobberMemory();
        }
        SetConversions(state);
    }
    BENCHMARK(BM_HalfToFloat_F16C);
}
