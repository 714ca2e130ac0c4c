// Point-array transforms of the matrix library, each beside the plain loop a compiler makes
// of the same work, over packed (12-byte) and interleaved (position + uv, 20-byte) vertices.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Matrix4x4Ops.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/Vector3.h"

namespace
{
// One matrix and `count` vertices of `stride` bytes, with an output buffer of the same size. The
// seed is a constant, so both benchmarks below transform identical bytes for the same arguments.
struct PointStream
{
    int stride;
    int count;
    std::vector<uint8_t> source;
    std::vector<uint8_t> output;
    Matrix4x4f matrix;

    PointStream(int inStride, int inCount) : stride(inStride), count(inCount)
    {
        source.resize(size_t(stride) * count);
        output.resize(size_t(stride) * count);
        uint32_t seed = 12345;
        for (size_t i = 0; i + 4 <= source.size(); i += 4)
        {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            // The top 24 bits fit a float exactly; scaled by 2^-24 they give 0 up to 1, then -10
            // up to 10. A value of 0x800000 becomes 0.5 and so 0. The loop fills the uv bytes the
            // same way.
            const float f = float(seed >> 8) * (1.0f / 16777216.0f) * 20.0f - 10.0f;
            std::memcpy(&source[i], &f, 4);
        }
        matrix.SetTRS(Vector3f(1, -2, 3), Normalize(Quaternionf(0.1f, 0.5f, -0.3f, 0.8f)), Vector3f(2, 2, 2));
    }
};

// The same work as written by hand, compiled as the compiler optimises it (unfused).
void PlainTransformPoints3x4(const Matrix4x4f& m, const uint8_t* in, uint8_t* out, int stride, int count)
{
    for (int i = 0; i < count; ++i, in += stride, out += stride)
    {
        Vector3f p;
        std::memcpy(&p, in, 12);
        // Column-major: m[12] to m[14] hold the translation. The point's w is taken as 1 and the
        // bottom row is not read.
        const Vector3f r(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                         m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                         m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
        // At stride 20 the 8 uv bytes of each output vertex are skipped and keep the zeros from
        // resize.
        std::memcpy(out, &r, 12);
    }
}

void SetVerticesProcessed(benchmark::State& state)
{
    // Called after the loop, when iterations() is final: 1,000 passes over 10,000 vertices in 2
    // seconds report 5,000,000.
    state.counters["vertices/s"] = benchmark::Counter(double(state.iterations()) * state.range(1), benchmark::Counter::kIsRate);
}

void BM_TransformStridedPoints3x4(benchmark::State& state)
{
    PointStream s(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
    {
        TransformStridedPoints3x4(s.matrix, s.source.data(), s.stride, s.output.data(), s.stride, s.count);
        benchmark::ClobberMemory();
    }
    SetVerticesProcessed(state);
}

void BM_TransformStridedPoints3x4_PlainLoop(benchmark::State& state)
{
    PointStream s(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
    {
        PlainTransformPoints3x4(s.matrix, s.source.data(), s.output.data(), s.stride, s.count);
        benchmark::ClobberMemory();
    }
    SetVerticesProcessed(state);
}

void PointArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"stride", "vertices"});
    // Six runs, from 120,000 to 20,000,000 bytes of source.
    for (int stride : {12, 20})
        for (int count : {10000, 100000, 1000000})
            b->Args({stride, count});
}
BENCHMARK(BM_TransformStridedPoints3x4)->Apply(PointArguments);
BENCHMARK(BM_TransformStridedPoints3x4_PlainLoop)->Apply(PointArguments);
}  // namespace
