// A clip evaluation step against a plain copy of the same curves.
//   A 60-curve clip: 7 root curves, 8 positions, 5 quaternions, 9 floats, sampled at two
//   times. BM_ClipMotionAndValues runs ComputeClipMotion on the root curves and
//   WriteClipValues into the value array of the clip's bindings; BM_PlainCurveCopy copies the
//   same 60 curves into the same slots through the same index arrays; BM_ClipValuesOnly is
//   the value half alone. Counter: curves per second. Aim: at most 2 times the plain copy's
//   time.
#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include <new>
#include <random>
#include <vector>

#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ClipSampling.h"
#include "Runtime/Animation/Kinetra/ClipValues.h"
#include "Runtime/Animation/Kinetra/MuscleClip.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"

namespace clip_value_benchmarks
{
    using namespace kinetra;

    // Builds one synthetic clip with its bindings and value arrays, then runs three timed loops
    // over it. ClipStep lays the data out; Step builds it on the first call and hands the same
    // object to each benchmark, so setup stays outside the timed loops. The index arrays made in
    // the constructor steer both WriteClipValues and the plain copy. The sixty samples lie as root
    // curves 0 to 6, positions 7 to 30, quaternions 31 to 50 and floats 51 to 59.
    constexpr int kRootCurves = 7, kPositions = 8, kQuaternions = 5, kFloats = 9;
    constexpr int kCurves = kRootCurves + 3 * kPositions + 4 * kQuaternions + kFloats;
    static_assert(kCurves == 60);

    // Use it in place: the sample buffers, the clip's deltas and entry hold addresses inside this
    // object's vectors, so a copy would still point at the original, and a vector that grew after
    // the constructor would leave them dangling.
    struct ClipStep
    {
        // Declared first, so it is destroyed last; the destructor body hands everything back to it
        // before that.
        memory::KinetraAllocator heap{kMemAnimation};
        ClipMuscleConstant* muscle = nullptr;
        std::vector<ValueDelta> deltas = std::vector<ValueDelta>(kCurves);
        std::vector<float> previousSamples = std::vector<float>(kCurves), currentSamples = std::vector<float>(kCurves);
        ClipSampleBuffer previous{kCurves, nullptr}, current{kCurves, nullptr};
        std::vector<int16_t> positions, quaternions, eulers, orders, floats;
        ClipBindings entry{};
        ValueArrayConstant* constant = nullptr;
        ValueArray* defaults = nullptr;
        ValueArray* output = nullptr;
        ValueArrayMask* mask = nullptr;

        ClipStep()
        {
            std::mt19937 random(11);
            std::uniform_real_distribution<float> value(-1.0f, 1.0f);
            for (int i = 0; i < kCurves; ++i)
            {
                previousSamples[(size_t)i] = value(random);
                currentSamples[(size_t)i] = value(random);
                deltas[(size_t)i].m_Start = value(random);
                deltas[(size_t)i].m_Stop = value(random);
            }
            previous.m_Values = previousSamples.data();
            current.m_Values = currentSamples.data();

            muscle = new (heap.Allocate(sizeof(ClipMuscleConstant), alignof(ClipMuscleConstant))) ClipMuscleConstant();
            for (int k = 0; k < kRootCurves; ++k)
                muscle->m_IndexArray[kRootCurveEntry + k] = k;
            muscle->m_ValueArrayDelta.Set(deltas.data());
            muscle->m_ValueArrayDeltaCount = kCurves;
            muscle->m_StartTime = 0.0f;
            muscle->m_StopTime = 2.0f;

            // at walks the curve indices from the first one after the root curves: positions start
            // at 7, 10 and so on up to 28, quaternions at 31, 35 up to 47, floats at 51 to 59,
            // which leaves at equal to kCurves.
            int16_t at = kRootCurves;
            for (int i = 0; i < kPositions; ++i, at += 3)
                positions.push_back(at);
            for (int i = 0; i < kQuaternions; ++i, at += 4)
            {
                quaternions.push_back(at);
                // The Euler arrays run parallel to the quaternion array, one entry for each; -1
                // cannot be a curve index, so no sample is named here.
                eulers.push_back(-1);
                orders.push_back(0);
            }
            for (int i = 0; i < kFloats; ++i, ++at)
                floats.push_back(at);
            entry.m_CurveCount = kCurves;
            entry.m_PositionIndex = positions.data();
            entry.m_QuaternionIndex = quaternions.data();
            entry.m_EulerIndex = eulers.data();
            entry.m_EulerOrder = orders.data();
            entry.m_FloatIndex = floats.data();

            // All 22 entries are created as floats and the loops below retype the later ones, so
            // the value order differs from the curve order: entries 0 to 8 stay floats, 9 to 16
            // become positions and 17 to 21 quaternions.
            constant = CreateValueArrayConstant(kValueTypeFloat, kPositions + kQuaternions + kFloats, heap);
            ValueConstant* values = constant->m_ValueArray.Get();
            // m_Index counts within its own type and so restarts at 0: entry 11 is position 2,
            // entry 18 is quaternion 1.
            for (uint32_t i = 0; i < kPositions; ++i)
                values[kFloats + i].m_Type = kValueTypePosition, values[kFloats + i].m_Index = i;
            for (uint32_t i = 0; i < kQuaternions; ++i)
                values[kFloats + kPositions + i].m_Type = kValueTypeQuaternion, values[kFloats + kPositions + i].m_Index = i;
            // These three are created from the constant, so its types and indices must be final by
            // now.
            defaults = CreateValueArray(*constant, heap);
            output = CreateValueArray(*constant, heap);
            mask = CreateValueArrayMask(*constant, heap);
        }
        ~ClipStep()
        {
            // Reverse order of creation, so the constant outlives the arrays made from it. The
            // clip was built by placement new in heap's memory and goes back to that allocator,
            // not through delete.
            DestroyValueArrayMask(mask, heap);
            DestroyValueArray(output, heap);
            DestroyValueArray(defaults, heap);
            DestroyValueArrayConstant(constant, heap);
            heap.Deallocate(muscle);
        }
    };

    // The static local is constructed at the first call and kept until the program ends. The three
    // benchmarks write to the same output arrays, so the plain copy meets the same memory as the
    // code it is measured against.
    ClipStep& Step()
    {
        static ClipStep step;
        return step;
    }

    void BM_ClipMotionAndValues(benchmark::State& state)
    {
        ClipStep& s = Step();
        ClipTimeRecord time;
        time.m_PreviousNormalizedTime = 0.2f;
        time.m_NormalizedTime = 0.4f;
        MotionOutput motion;
        for (auto _ : state)
        {
            // The motion step takes both samples and both times; the value step after it takes
            // only the current sample.
            ComputeClipMotion(*s.muscle, time, s.previous, s.current, motion, false);
            WriteClipValues(*s.defaults, s.current, s.entry, sizeof(int32_t), *s.output, *s.mask, 0);
            // The address escapes here, so the compiler must treat motion as read and cannot drop
            // the stores into it.
            benchmark::DoNotOptimize(&motion);
            benchmark::DoNotOptimize(s.output->m_PositionValues.Get());
        }
        state.counters["curves"] = benchmark::Counter((double)state.iterations() * kCurves, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_ClipMotionAndValues);

    // The two halves apart, to see where the time goes.
    void BM_ClipValuesOnly(benchmark::State& state)
    {
        ClipStep& s = Step();
        for (auto _ : state)
        {
            WriteClipValues(*s.defaults, s.current, s.entry, sizeof(int32_t), *s.output, *s.mask, 0);
            benchmark::DoNotOptimize(s.output->m_PositionValues.Get());
            benchmark::ClobberMemory();
        }
        // The root curves have no part in this half, so 60 - 7 = 53 curves count per iteration and
        // the rate stays comparable with the other two.
        state.counters["curves"] = benchmark::Counter((double)state.iterations() * (kCurves - kRootCurves), benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_ClipValuesOnly);

    void BM_PlainCurveCopy(benchmark::State& state)
    {
        ClipStep& s = Step();
        float root[kRootCurves];
        for (auto _ : state)
        {
            const float* v = s.current.m_Values;
            // Goes through the clip's index array although entry k simply holds k, so the copy
            // pays for a lookup per root curve.
            for (int k = 0; k < kRootCurves; ++k)
                root[k] = v[s.muscle->m_IndexArray[kRootCurveEntry + k]];
            float4* positions = s.output->m_PositionValues.Get();
            for (int i = 0; i < kPositions; ++i)
            {
                const int16_t p = s.entry.m_PositionIndex[i];
                // Three samples in a row fill one float4, with w set to zero: for i = 2, p is 13
                // and samples 13 to 15 are read.
                positions[i] = float4(v[p], v[p + 1], v[p + 2], 0.0f);
            }
            float4* quaternions = s.output->m_QuaternionValues.Get();
            for (int i = 0; i < kQuaternions; ++i)
            {
                const int16_t q = s.entry.m_QuaternionIndex[i];
                quaternions[i] = float4(v[q], v[q + 1], v[q + 2], v[q + 3]);
            }
            float* floats = s.output->m_FloatValues.Get();
            for (int i = 0; i < kFloats; ++i)
                floats[i] = v[s.entry.m_FloatIndex[i]];
            // root is a local that nothing else reads, so without this the first copy loop could
            // be removed.
            benchmark::DoNotOptimize(root);
            benchmark::DoNotOptimize(positions);
            benchmark::ClobberMemory();
        }
        state.counters["curves"] = benchmark::Counter((double)state.iterations() * kCurves, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_PlainCurveCopy);
}
