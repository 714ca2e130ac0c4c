// The clip's curve data against plain copies.
//   Read: a rotation curve set of 10,000 keys (10 curves of 1,000) read from its binary
//   stream, beside memcpy of the same bytes. Counter: bytes per second. Aim: within 3 times
//   memcpy's time.
//   Decompression: the same curves unpacked from their compressed form, beside reading them
//   uncompressed. Counter: keys per second.
#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Objects/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacheWriter.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"

namespace clipdata_benchmarks
{
    constexpr int kCurves = 10;
    constexpr int kKeysPerCurve = 1000;

    // Appends 10 curves of 1,000 keys, so it expects a fresh clip; a second call on the same clip
    // would double the data.
    void FillClip(AnimationClip& clip)
    {
        for (int c = 0; c < kCurves; ++c)
        {
            QuaternionCurve& curve = clip.m_RotationCurves.emplace_back();
            curve.path = "Root/Bone";
            dynamic_array<Keyframe<Quaternionf>> keys(kMemTempAlloc);
            for (int k = 0; k < kKeysPerCurve; ++k)
            {
                // Sine and cosine of the same angle give a unit quaternion without normalising.
                // The angle grows by 0.001 a key, and each curve starts one step later than the
                // one before, so the curves differ.
                const float a = 0.001f * (float)(k + c);
                Keyframe<Quaternionf> key((float)k / 30.0f, Quaternionf(sinf(a), 0.0f, 0.0f, cosf(a)));
                key.inSlope = key.outSlope = Quaternionf(cosf(a), 0.0f, 0.0f, -sinf(a));
                keys.push_back(key);
            }
            // AssignSorted relies on rising key times, which k / 30 gives.
            curve.curve.AssignSorted(keys.data(), kKeysPerCurve);
        }
    }

    // Serializes one value as the root of a stream. CompleteWriting has to run before the bytes
    // are returned, since the cached writer may still hold the tail of the data.
    template<class T>
    dynamic_array<uint8_t> Write(T& value)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter cacher(bytes);
        BinaryWriteTransfer transfer(kNoTransferFlags);
        transfer.GetCachedWriter().InitWrite(cacher);
        transfer.Transfer(value, "Base");
        transfer.GetCachedWriter().CompleteWriting();
        return bytes;
    }

    // The counterpart of Write: the same type, flags and root name, or the stream would be read
    // with another layout. The cacher must stay alive until End.
    template<class T>
    void Read(T& value, const dynamic_array<uint8_t>& bytes)
    {
        MemoryCacheReader cacher(bytes);
        BinaryReadTransfer transfer(kNoTransferFlags, nullptr, kMemAnimation);
        transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
        transfer.Transfer(value, "Base");
        transfer.GetCachedReader().End();
    }

    void BM_ReadRotationCurves(benchmark::State& state)
    {
        AnimationClip clip;
        FillClip(clip);
        const dynamic_array<uint8_t> bytes = Write(clip.m_RotationCurves);
        for (auto _ : state)
        {
            // A fresh list each time, so allocating and freeing the curves is timed, just as the
            // memcpy benchmark times its vector.
            RecordList<QuaternionCurve> read;
            Read(read, bytes);
            benchmark::DoNotOptimize(read.data());
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
    }
    BENCHMARK(BM_ReadRotationCurves);

    void BM_MemcpyRotationCurveBytes(benchmark::State& state)
    {
        AnimationClip clip;
        FillClip(clip);
        const dynamic_array<uint8_t> bytes = Write(clip.m_RotationCurves);
        for (auto _ : state)
        {
            // The vector zero-fills its storage before the copy, so the yardstick covers
            // allocation, fill and copy.
            std::vector<uint8_t> copy(bytes.size());
            memcpy(copy.data(), bytes.data(), bytes.size());
            benchmark::DoNotOptimize(copy.data());
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
    }
    BENCHMARK(BM_MemcpyRotationCurveBytes);

    void BM_DecompressRotationCurves(benchmark::State& state)
    {
        AnimationClip clip;
        FillClip(clip);
        CompressedRotationCurveList packed;
        // Packed once outside the loop; only unpacking, with the target clip's construction and
        // destruction, is timed.
        AnimationClip::CompressRotationCurves(clip, packed);
        for (auto _ : state)
        {
            AnimationClip target;
            AnimationClip::DecompressRotationCurves(target, packed);
            benchmark::DoNotOptimize(target.m_RotationCurves.data());
        }
        // Each iteration handles 10 * 1,000 keys, so 200 iterations in one second give 2,000,000
        // keys/s.
        state.counters["keys/s"] =
            benchmark::Counter((double)state.iterations() * kCurves * kKeysPerCurve, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_DecompressRotationCurves);

    // Times the same read as BM_ReadRotationCurves but reports keys instead of bytes, because
    // compressed and plain streams differ in size and only keys compare fairly with
    // BM_DecompressRotationCurves.
    void BM_ReadRotationCurvesUncompressed(benchmark::State& state)
    {
        AnimationClip clip;
        FillClip(clip);
        const dynamic_array<uint8_t> bytes = Write(clip.m_RotationCurves);
        for (auto _ : state)
        {
            RecordList<QuaternionCurve> read;
            Read(read, bytes);
            benchmark::DoNotOptimize(read.data());
        }
        state.counters["keys/s"] =
            benchmark::Counter((double)state.iterations() * kCurves * kKeysPerCurve, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_ReadRotationCurvesUncompressed);
}
