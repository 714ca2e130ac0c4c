// The evaluation library against plain loops.
//   Sampling: 64 curves keyed 30 times a second over 20 s, sampled forward at 60 steps a
//   second, streamed and dense, beside a plain scalar cubic Hermite loop over the same keys
//   (a cursor per curve). Counter: curve samples per second. Aim: the streamed store matches
//   the loop on forward steps.
//   Mixing: 1000 values (200 positions, 200 quaternions, 200 scales, 400 floats) from two
//   inputs, beside a plain weighted-sum loop over the same data (quaternions normalised).
//   Counter: values per second.
//   Poses: ComputeGlobalPose over 100 nodes, beside the same composition written with Eigen's
//   Quaternionf and Vector3f (built with the same flags). Aim: at most 1.2 times Eigen's time.
#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "Runtime/Animation/Kinetra/Clip.h"
#include "Runtime/Animation/Kinetra/ClipSampling.h"
#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"

#if MORVA_BENCH_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/Geometry>
#endif

namespace kinetra_benchmarks
{
    using namespace kinetra;

    // The loop and both clips take their curve count from here. The index written into each
    // streamed segment and the dense row width depend on it too.
    constexpr int kCurves = 64;
    constexpr int kKeys = 601;  // 20 s at 30 keys a second
    constexpr float kKeyRate = 30.0f;
    constexpr float kStep = 1.0f / 60.0f;
    // 1200 steps of 1/60 s cover 20 s, the same span as 600 key intervals of 1/30 s. The last time
    // sampled is 1199 / 60, just short of the final key.
    constexpr int kStepsPerPass = 1200;  // the whole clip, forward

    // [SECTION] Keys and the stores made from them
    struct HermiteKey
    {
        // Slopes are in value units per second, so a user that works in normalised time has to
        // multiply them by the key spacing.
        float time, value, inSlope, outSlope;
    };

    // One set of random keys and the two clips built from it. The clips refer to arrays taken from
    // allocator, so they are usable only while this object exists.
    struct SampledCurves
    {
        std::vector<std::vector<HermiteKey>> keys;
        memory::ChainedAllocator allocator{memory::ChainedAllocator::kDefaultBlockSize, kMemAnimation};
        Clip streamed;
        Clip dense;

        SampledCurves()
        {
            // The fixed seed gives the same curves on every run, which keeps timings comparable.
            std::mt19937 random(7);
            std::uniform_real_distribution<float> value(-1.0f, 1.0f);
            keys.resize(kCurves);
            // Braced initialisation evaluates left to right, so each key draws its value, then its
            // in slope, then its out slope. Reordering the fields would change the generated
            // curves.
            for (auto& curve : keys)
                for (int k = 0; k < kKeys; ++k)
                    curve.push_back(HermiteKey{k / kKeyRate, value(random), value(random), value(random)});

            // One frame per key time with a cubic segment for every curve.
            std::vector<uint32_t> words;
            // Stores the bit pattern of a float in the word stream. memcpy avoids the aliasing
            // trouble of reading a float through an integer pointer.
            auto push = [&words](float f) {
                uint32_t w;
                memcpy(&w, &f, 4);
                words.push_back(w);
            };
            // A frame is a time, a curve count and then five words per curve: index, cubic,
            // quadratic, linear and constant coefficient. The 600 full frames take 2 + 64 * 5 =
            // 322 words each. The last key and the terminator add 2 each, 193204 in all.
            for (int k = 0; k < kKeys; ++k)
            {
                // All curves share the same key times, so curve 0 can supply the time for the
                // whole frame.
                push(keys[0][(size_t)k].time);
                // The final key starts no segment. Its frame is written with a count of zero, and
                // the loop ends before key k + 1 would be read past the end.
                const bool last = k + 1 == kKeys;
                words.push_back(last ? 0u : (uint32_t)kCurves);
                if (last)
                    break;
                for (int c = 0; c < kCurves; ++c)
                {
                    const HermiteKey& p0 = keys[(size_t)c][(size_t)k];
                    const HermiteKey& p1 = keys[(size_t)c][(size_t)k + 1];
                    const float dt = p1.time - p0.time;
                    // The average slope between the two keys, from which the cubic and quadratic
                    // terms are derived.
                    const float slope = (p1.value - p0.value) / dt;
                    words.push_back((uint32_t)c);
                    // Converts the Hermite segment to a polynomial in x, the seconds since p0, so
                    // that it meets both values and both slopes. With dt = 1, values 0 and 1 and
                    // zero slopes, slope is 1 and the coefficients are -2, 3, 0, 0. At x = 0.5
                    // that gives -0.25 + 0.75 = 0.5.
                    push((p0.outSlope + p1.inSlope - 2.0f * slope) / (dt * dt));
                    push((3.0f * slope - 2.0f * p0.outSlope - p1.inSlope) / dt);
                    push(p0.outSlope);
                    push(p0.value);
                }
            }
            push(1e9f);  // the terminating frame
            words.push_back(0u);
            streamed.m_StreamedClip.curveCount = kCurves;
            // The size is a count of 32-bit words, while the copy below needs bytes and so
            // multiplies by 4.
            streamed.m_StreamedClip.dataSize = (uint32_t)words.size();
            // words is local to this constructor, so its contents move into allocator memory that
            // lives as long as the clip.
            uint32_t* data = NewConstantArray<uint32_t>(allocator, (uint32_t)words.size());
            memcpy(data, words.data(), words.size() * 4);
            streamed.m_StreamedClip.data.Set(data);

            // Dense: the values at 60 samples a second.
            const int frames = kStepsPerPass + 1;
            // 1201 frames of 64 curves make 76864 floats. All curves of one frame lie side by
            // side, so sample (f, c) is at f * 64 + c.
            float* samples = NewConstantArray<float>(allocator, (uint32_t)(frames * kCurves));
            // There are two frames per key, and the integer division picks the key: frames 0 and 1
            // take key 0, frames 2 and 3 take key 1. Frame 1200 takes key 600, the last one.
            for (int f = 0; f < frames; ++f)
                for (int c = 0; c < kCurves; ++c)
                    samples[f * kCurves + c] = keys[(size_t)c][(size_t)(f / 2)].value;
            dense.m_DenseClip.m_CurveCount = kCurves;
            dense.m_DenseClip.m_FrameCount = frames;
            // This rate matches kStep, so step n of the benchmark falls on frame n, up to float
            // rounding.
            dense.m_DenseClip.m_SampleRate = 60.0f;
            dense.m_DenseClip.m_BeginTime = 0.0f;
            dense.m_DenseClip.m_SampleArraySize = (uint32_t)(frames * kCurves);
            dense.m_DenseClip.m_SampleArray.Set(samples);
        }
    };

    // The static is built on the first call and then shared by the three sampling benchmarks. They
    // call this before their timed loops, so building the curves is not measured, and repeated
    // runs of a benchmark reuse the same data.
    SampledCurves& Curves()
    {
        static SampledCurves curves;
        return curves;
    }

    // [SECTION] Sampling
    void BM_HermiteLoopForward(benchmark::State& state)
    {
        const SampledCurves& curves = Curves();
        // Each cursor is the index of the key that starts the curve's current segment. It persists
        // between steps, so a forward step rarely has to move it by more than one key.
        std::vector<size_t> cursors(kCurves, 0);
        std::vector<float> out(kCurves);
        int step = 0;
        for (auto _ : state)
        {
            // Cursors only move forward. If time went back to 0 without resetting them, the
            // segments would still be the late ones and u would be far below 0.
            if (step == kStepsPerPass)
            {
                step = 0;
                std::fill(cursors.begin(), cursors.end(), 0);
            }
            // Time is computed from the integer step instead of being summed, so rounding error
            // does not build up over a pass.
            const float t = step++ * kStep;
            for (int c = 0; c < kCurves; ++c)
            {
                const std::vector<HermiteKey>& keys = curves.keys[(size_t)c];
                size_t& i = cursors[(size_t)c];
                // The first condition stops i at 599, so key i + 1 always exists. At step 3, t =
                // 0.05: key 1 at 0.033 is passed, key 2 at 0.067 is not, so i becomes 1 and u is
                // 0.5.
                while (i + 2 < keys.size() && keys[i + 1].time <= t)
                    ++i;
                const HermiteKey& p0 = keys[i];
                const HermiteKey& p1 = keys[i + 1];
                const float dt = p1.time - p0.time;
                const float u = (t - p0.time) / dt;
                const float u2 = u * u, u3 = u2 * u;
                // The four cubic Hermite weights. At u = 0.5 they are h00 = 0.5, h10 = 0.125, h01
                // = 0.5 and h11 = -0.125.
                const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f, h10 = u3 - 2.0f * u2 + u;
                const float h01 = -2.0f * u3 + 3.0f * u2, h11 = u3 - u2;
                // Slopes are per second but u runs from 0 to 1 over the segment, hence the factor
                // dt on both slope terms.
                out[(size_t)c] = h00 * p0.value + h10 * dt * p0.outSlope + h01 * p1.value + h11 * dt * p1.inSlope;
            }
            // Makes the output observable, otherwise the compiler could drop the evaluation.
            benchmark::DoNotOptimize(out.data());
        }
        // One iteration is one time step over all curves. kIsRate divides by the elapsed time:
        // 1,000,000 iterations in 0.5 s report 128 million samples per second.
        state.counters["curve_samples"] = benchmark::Counter((double)state.iterations() * kCurves, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_HermiteLoopForward);

    // Runs either clip over the same times as the plain loop. The cache and buffer are created
    // once, outside the timed loop, and the same cache goes into each SampleClip call, so state
    // kept from the previous step can be reused.
    void SampleForward(benchmark::State& state, const Clip& clip, uint32_t curves)
    {
        memory::KinetraAllocator heap(kMemAnimation);
        ClipSampleCache* cache = CreateClipSampleCache(clip, curves, heap);
        ClipSampleBuffer* buffer = CreateClipSampleBuffer(clip, heap);
        int step = 0;
        for (auto _ : state)
        {
            if (step == kStepsPerPass)
                step = 0;  // the next sample rewinds: once a pass
            SampleClip(clip, step++ * kStep, *cache, *buffer);
            benchmark::DoNotOptimize(buffer->m_Values);
        }
        // The counter has the same name and unit as in the plain loop, so the two results can be
        // read side by side.
        state.counters["curve_samples"] = benchmark::Counter((double)state.iterations() * curves, benchmark::Counter::kIsRate);
        // Both objects are returned to the heap that made them, before it goes out of scope.
        DestroyClipSampleBuffer(buffer, heap);
        DestroyClipSampleCache(cache, heap);
    }

    void BM_StreamedClipForward(benchmark::State& state) { SampleForward(state, Curves().streamed, kCurves); }
    BENCHMARK(BM_StreamedClipForward);

    void BM_DenseClipForward(benchmark::State& state) { SampleForward(state, Curves().dense, kCurves); }
    BENCHMARK(BM_DenseClipForward);

    // [SECTION] Mixing
    constexpr int kPositions = 200, kQuaternions = 200, kScales = 200, kFloats = 400;
    // 200 + 200 + 200 + 400 = 1000, used by both mixing benchmarks to scale their counters.
    constexpr int kMixedValues = kPositions + kQuaternions + kScales + kFloats;

    // Every vector kind takes four floats here, as the float4 values of a ValueArray do, so both
    // sides process the same number of lanes.
    struct PlainVector
    {
        float v[4];
    };

    // Positions, quaternions and scales share one vector, at indices 0 to 199, 200 to 399 and 400
    // to 599. Plain floats have arrays of their own.
    void BM_PlainWeightedSum1000(benchmark::State& state)
    {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::vector<PlainVector> a(kPositions + kQuaternions + kScales), b(a.size()), sum(a.size());
        std::vector<float> fa(kFloats), fb(kFloats), fsum(kFloats);
        for (size_t i = 0; i < a.size(); ++i)
            for (int l = 0; l < 4; ++l)
            {
                a[i].v[l] = value(random);
                b[i].v[l] = value(random);
            }
        for (int i = 0; i < kFloats; ++i)
        {
            fa[(size_t)i] = value(random);
            fb[(size_t)i] = value(random);
        }
        const float wa = 0.3f, wb = 0.7f;
        for (auto _ : state)
        {
            for (size_t i = 0; i < a.size(); ++i)
            {
                const bool rotation = i >= (size_t)kPositions && i < (size_t)(kPositions + kQuaternions);
                // The squared length is summed for every element but used only for rotations.
                float d = 0.0f;
                for (int l = 0; l < 4; ++l)
                {
                    sum[i].v[l] = wa * a[i].v[l] + wb * b[i].v[l];
                    d += sum[i].v[l] * sum[i].v[l];
                }
                if (rotation)
                {
                    // A weighted sum of unit quaternions is generally shorter than 1. For a = (1,
                    // 0, 0, 0) and b = (0, 1, 0, 0) the sum is (0.3, 0.7, 0, 0), d is 0.58 and the
                    // result is about (0.394, 0.919, 0, 0).
                    const float scale = 1.0f / sqrtf(d);
                    for (int l = 0; l < 4; ++l)
                        sum[i].v[l] *= scale;
                }
            }
            for (int i = 0; i < kFloats; ++i)
                fsum[(size_t)i] = wa * fa[(size_t)i] + wb * fb[(size_t)i];
            // Both output arrays are made observable, so neither loop can be removed.
            benchmark::DoNotOptimize(sum.data());
            benchmark::DoNotOptimize(fsum.data());
        }
        state.counters["values"] = benchmark::Counter((double)state.iterations() * kMixedValues, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_PlainWeightedSum1000);

    void BM_ValueArrayMix1000(benchmark::State& state)
    {
        memory::KinetraAllocator heap(kMemAnimation);
        // Every entry starts as a float and gets its real type in the loop below. That has to
        // happen before the arrays, weights and masks are created from this description.
        ValueArrayConstant* constant = CreateValueArrayConstant(kValueTypeFloat, kMixedValues, heap);
        for (int i = 0; i < kMixedValues; ++i)
        {
            ValueConstant& e = constant->m_ValueArray[(uint32_t)i];
            // The first matching range wins: 0 to 199 are positions, 200 to 399 quaternions, 400
            // to 599 scales and the rest floats. Entry 450 fails the first two tests and becomes a
            // scale.
            e.m_Type = i < kPositions ? kValueTypePosition
                       : i < kPositions + kQuaternions ? kValueTypeQuaternion
                       : i < kPositions + kQuaternions + kScales ? kValueTypeScale
                                                                 : kValueTypeFloat;
        }
        ValueArray* a = CreateValueArray(*constant, heap);
        ValueArray* b = CreateValueArray(*constant, heap);
        ValueArray* sum = CreateValueArray(*constant, heap);
        ValueArrayWeights* weights = CreateValueArrayWeights(*constant, heap);
        ValueArrayMask* written = CreateValueArrayMask(*constant, heap);
        ValueArrayMask* all = CreateValueArrayMask(*constant, heap);
        // This mask is passed with both inputs and is not changed by the loop, while written is
        // the one that is cleared for each mix.
        FillMask(*all, 1);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (ValueArray* v : {a, b})
        {
            for (uint32_t i = 0; i < v->m_PositionCount; ++i)
                v->m_PositionValues[i] = float4(value(random), value(random), value(random), value(random));
            for (uint32_t i = 0; i < v->m_QuaternionCount; ++i)
                v->m_QuaternionValues[i] = float4(value(random), value(random), value(random), value(random));
            for (uint32_t i = 0; i < v->m_ScaleCount; ++i)
                v->m_ScaleValues[i] = float4(value(random), value(random), value(random), value(random));
            for (uint32_t i = 0; i < v->m_FloatCount; ++i)
                v->m_FloatValues[i] = value(random);
        }
        for (auto _ : state)
        {
            // The order matters: written is cleared first, both inputs are accumulated, and only
            // then is the sum finished. This loop resets neither sum nor weights itself.
            ClearMask(*written);
            AccumulateWeightedValues(*sum, *weights, *written, *a, *all, 0.3f);
            AccumulateWeightedValues(*sum, *weights, *written, *b, *all, 0.7f);
            FinishWeightedValues(*sum, *written, *weights, nullptr);
            benchmark::DoNotOptimize(sum->m_FloatValues.Get());
        }
        state.counters["values"] = benchmark::Counter((double)state.iterations() * kMixedValues, benchmark::Counter::kIsRate);
        // The description is destroyed last, after everything that was created from it.
        for (ValueArray* v : {a, b, sum})
            DestroyValueArray(v, heap);
        DestroyValueArrayWeights(weights, heap);
        DestroyValueArrayMask(written, heap);
        DestroyValueArrayMask(all, heap);
        DestroyValueArrayConstant(constant, heap);
    }
    BENCHMARK(BM_ValueArrayMix1000);

    // [SECTION] Poses
    constexpr int kNodes = 100;

    // A tree of 100 nodes: each node's parent is a random earlier one.
    std::vector<int32_t> PoseParents()
    {
        // With a fixed seed both pose benchmarks get the same tree.
        std::mt19937 random(11);
        std::vector<int32_t> parents(kNodes, -1);
        // The remainder is below i, so a parent always comes before its children and one forward
        // pass can compose the tree. Node 1 gets random() % 1 = 0 and so always hangs from the
        // root, which keeps -1.
        for (int i = 1; i < kNodes; ++i)
            parents[(size_t)i] = (int32_t)(random() % (uint32_t)i);
        return parents;
    }

    // Plain floats from which both pose benchmarks fill their own types. The quaternion is stored
    // as x, y, z, w.
    struct PoseValues
    {
        float t[3], q[4], s[3];
    };
    std::vector<PoseValues> PoseLocals()
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::vector<PoseValues> locals(kNodes);
        for (PoseValues& p : locals)
        {
            float l = 0.0f;
            for (int i = 0; i < 3; ++i)
            {
                p.t[i] = value(random);
                // Scales fall between 0.8 and 1.2, so none is zero or negative.
                p.s[i] = 1.0f + 0.2f * value(random);
            }
            for (int i = 0; i < 4; ++i)
            {
                p.q[i] = value(random);
                l += p.q[i] * p.q[i];
            }
            // l holds the full squared length by now and does not change here, so all four
            // components are divided by the same number.
            for (int i = 0; i < 4; ++i)
                p.q[i] /= sqrtf(l);
        }
        return locals;
    }

    void BM_ComputeGlobalPose100(benchmark::State& state)
    {
        memory::KinetraAllocator heap(kMemAnimation);
        const std::vector<int32_t> parents = PoseParents();
        const std::vector<PoseValues> values = PoseLocals();
        Skeleton* skeleton = CreateSkeleton(kNodes, 0, heap);
        SkeletonPose* local = CreateSkeletonPose(*skeleton, heap);
        SkeletonPose* global = CreateSkeletonPose(*skeleton, heap);
        for (int i = 0; i < kNodes; ++i)
        {
            // Parent ids and local transforms are filled in before timing starts, so the loop
            // measures only ComputeGlobalPose.
            skeleton->m_Node[(uint32_t)i].m_ParentId = parents[(size_t)i];
            const PoseValues& p = values[(size_t)i];
            local->m_X[(uint32_t)i] =
                xform(float3(p.t[0], p.t[1], p.t[2]), float4(p.q[0], p.q[1], p.q[2], p.q[3]), float3(p.s[0], p.s[1], p.s[2], 1.0f));
        }
        for (auto _ : state)
        {
            ComputeGlobalPose(*skeleton, *local, *global);
            benchmark::DoNotOptimize(global->m_X.Get());
        }
        state.counters["nodes"] = benchmark::Counter((double)state.iterations() * kNodes, benchmark::Counter::kIsRate);
        // The poses were created from the skeleton, so they are destroyed before it.
        DestroySkeletonPose(global, heap);
        DestroySkeletonPose(local, heap);
        DestroySkeleton(skeleton, heap);
    }
    BENCHMARK(BM_ComputeGlobalPose100);

#if MORVA_BENCH_HAVE_EIGEN
    // In vectorised Eigen builds Quaternionf needs 16-byte alignment. A std::vector of this struct
    // relies on the aligned allocation that C++17 provides.
    struct EigenTransform
    {
        Eigen::Vector3f t;
        Eigen::Quaternionf q;
        Eigen::Vector3f s;
    };

    void BM_EigenGlobalPose100(benchmark::State& state)
    {
        const std::vector<int32_t> parents = PoseParents();
        const std::vector<PoseValues> values = PoseLocals();
        std::vector<EigenTransform> local(kNodes), global(kNodes);
        for (int i = 0; i < kNodes; ++i)
        {
            // Eigen's quaternion constructor takes w first, so q[3] leads: the stored identity (0,
            // 0, 0, 1) becomes Quaternionf(1, 0, 0, 0).
            const PoseValues& p = values[(size_t)i];
            local[(size_t)i] = EigenTransform{Eigen::Vector3f(p.t[0], p.t[1], p.t[2]),
                                              Eigen::Quaternionf(p.q[3], p.q[0], p.q[1], p.q[2]),
                                              Eigen::Vector3f(p.s[0], p.s[1], p.s[2])};
        }
        for (auto _ : state)
        {
            // The root has parent -1, which cannot be used as an index, so it is copied and the
            // loop starts at 1.
            global[0] = local[0];
            for (int i = 1; i < kNodes; ++i)
            {
                // The parent's index is lower than i, so its global transform is already up to
                // date in this pass and never aliases out.
                const EigenTransform& parent = global[(size_t)parents[(size_t)i]];
                const EigenTransform& own = local[(size_t)i];
                EigenTransform& out = global[(size_t)i];
                // The child's offset is scaled by the parent, then rotated, then moved. With
                // parent t = (1, 0, 0), no rotation, scale 2 and own t = (0, 1, 0), the result is
                // (1, 2, 0).
                out.t = parent.t + parent.q * parent.s.cwiseProduct(own.t);
                out.q = parent.q * own.q;
                // Scales multiply per component without regard to rotation, so no shear is
                // represented.
                out.s = parent.s.cwiseProduct(own.s);
            }
            benchmark::DoNotOptimize(global.data());
        }
        state.counters["nodes"] = benchmark::Counter((double)state.iterations() * kNodes, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_EigenGlobalPose100);
#endif
}
