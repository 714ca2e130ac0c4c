/*
 * Evaluates a clip at a given time into a flat buffer with one float per curve: streamed curves
 * first, then dense, then constant ones. Streamed curves are cubic segments loaded from a
 * time-ordered stream of keys, dense curves are interpolated between evenly spaced frames, and
 * constants are copied. The sample cache keeps the stream position and current segments between
 * calls, so playing forwards reads only the new frames, while going back replays the stream from
 * its start. A cache therefore belongs to the clip it was created for. Caches and buffers are
 * freed through the allocator that made them.
 */
#include "Runtime/Animation/Kinetra/ClipSampling.h"

#include <math.h>
#include <string.h>

#include "Runtime/Animation/Kinetra/Clip.h"
#include "Runtime/Animation/Kinetra/Vectors.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"

namespace kinetra
{
    namespace
    {
        // A group of four streamed curves in the segment table: starts, a, b, c, d.
        constexpr uint32_t kSegmentGroupFloats = 20;

        // Rounds up, so a partly used group still gets full storage: 5 curves take 2 groups, 40
        // floats.
        inline uint32_t SegmentGroups(uint32_t curves) { return (curves + 3) / 4; }

        // Copies the bits instead of converting the number; memcpy avoids the undefined behaviour
        // of reading a uint32_t through a float pointer.
        inline float WordAsFloat(uint32_t word)
        {
            float f;
            memcpy(&f, &word, sizeof(f));
            return f;
        }

        // Each group keeps four starts, then four a, four b and so on, so one curve's numbers lie
        // 4 floats apart. Curve 6 is lane 2 of group 1: its start is at float 22 and its
        // coefficients at 26, 30, 34 and 38. The caller has checked the curve against the cache's
        // count.
        void SetSegment(float* segments, uint32_t curve, float start, const uint32_t* key)
        {
            float* group = segments + (curve / 4) * kSegmentGroupFloats + (curve % 4);
            group[0] = start;
            group[4] = WordAsFloat(key[1]);
            group[8] = WordAsFloat(key[2]);
            group[12] = WordAsFloat(key[3]);
            group[16] = WordAsFloat(key[4]);
        }

        // Brings the segments up to the given time by applying each frame not yet read whose time
        // is not past it. A curve without a key in a frame keeps its earlier segment. Relies on
        // frame times that never decrease, which ValidateClip checks.
        void AdvanceStream(const StreamedClip& stream, float time, ClipSampleCache& cache)
        {
            if (time == cache.m_LastTime)
                return;
            // Written as a negation so that a NaN on either side also restarts the stream.
            if (!(cache.m_LastTime <= time))
            {
                // Back to a fresh cache: segments of frames after the new time must not stay
                // behind for curves that have no key before it.
                cache.m_LastTime = -INFINITY;
                cache.m_Position = 0;
                if (cache.m_Segments != nullptr)
                    memset(cache.m_Segments, 0, (size_t)SegmentGroups(cache.m_CurveCount) * kSegmentGroupFloats * sizeof(float));
            }
            const uint32_t* words = stream.data.Get();
            const uint32_t wordCount = words != nullptr ? stream.dataSize : 0;
            // The cache stores the position in bytes, the loop counts 32-bit words.
            uint32_t position = cache.m_Position / 4;
            // The first test keeps the subtraction in the second from wrapping below zero.
            while (position <= wordCount && wordCount - position >= kStreamedFrameHeaderWords)
            {
                const float frameTime = WordAsFloat(words[position]);
                // A frame exactly at the time is applied. A later one, or one whose time is NaN,
                // stops the loop and stays unread for the next call.
                if (!(frameTime <= time))
                    break;
                const int32_t keyCount = (int32_t)words[position + 1];
                const uint32_t keyWords = wordCount - position - kStreamedFrameHeaderWords;
                // Dividing the words left, rather than multiplying the key count, cannot overflow.
                // A frame that does not fit ends the reading with the position still in front of
                // it.
                if (keyCount < 0 || (uint32_t)keyCount > keyWords / kStreamedKeyWords)
                    break;
                const uint32_t* key = words + position + kStreamedFrameHeaderWords;
                for (int32_t k = 0; k < keyCount; ++k, key += kStreamedKeyWords)
                {
                    const int32_t curve = (int32_t)key[0];
                    if (curve >= 0 && (uint32_t)curve < cache.m_CurveCount)
                        SetSegment(cache.m_Segments, (uint32_t)curve, frameTime, key);
                }
                position += kStreamedFrameHeaderWords + (uint32_t)keyCount * kStreamedKeyWords;
            }
            cache.m_Position = position * 4;
            cache.m_LastTime = time;
        }

        // Computes ((a * x + b) * x + c) * x + d for each curve, with x the time since its segment
        // began. A curve that has had no key yet has an all-zero segment and gives 0 at any finite
        // time.
        void EvaluateSegments(const ClipSampleCache& cache, float time, float* out, uint32_t count)
        {
            using namespace math;
            const uint32_t whole = count / 4;
            const v4 t = Splat(time);
            for (uint32_t g = 0; g < whole; ++g)
            {
                const float* group = cache.m_Segments + g * kSegmentGroupFloats;
                const v4 x = Sub(t, Load(group));
                const v4 value = Add(Mul(Add(Mul(Add(Mul(Load(group + 4), x), Load(group + 8)), x), Load(group + 12)), x),
                                     Load(group + 16));
                ToFloats(value, out + g * 4);
            }
            // The one to three curves left over go one by one, because a vector store would write
            // past count. With 6 curves, 0 to 3 take the vector path, 4 and 5 this one.
            for (uint32_t i = whole * 4; i < count; ++i)
            {
                const float* group = cache.m_Segments + (i / 4) * kSegmentGroupFloats + (i % 4);
                const float x = time - group[0];
                out[i] = ((group[4] * x + group[8]) * x + group[12]) * x + group[16];
            }
        }

        void SampleDense(const DenseClip& dense, float time, float* out, uint32_t count)
        {
            const float* samples = dense.m_SampleArray.Get();
            // Multiplied in 64 bits so that a large frame count cannot wrap and pass the size
            // test. Missing or too few samples give zeros.
            const uint64_t needed = (uint64_t)(dense.m_FrameCount > 0 ? dense.m_FrameCount : 0) * dense.m_CurveCount;
            if (dense.m_FrameCount <= 0 || samples == nullptr || needed > dense.m_SampleArraySize)
            {
                memset(out, 0, count * sizeof(float));
                return;
            }
            // Time as a frame number: at 30 samples per second, 0.25 s after the begin time is
            // 7.5, halfway between frames 7 and 8.
            const float f = (time - dense.m_BeginTime) * dense.m_SampleRate;
            float whole;
            const float u = modff(f, &whole);
            // Beyond the ends both frames are the same one: the integral part only matters
            // within [-1, frame count].
            const int32_t last = dense.m_FrameCount - 1;
            // Limited before the cast, since converting a float outside the int32 range is
            // undefined.
            int32_t i;
            if (whole >= (float)dense.m_FrameCount)
                i = dense.m_FrameCount;
            else if (whole > -2.0f)
                i = (int32_t)whole;
            else
                i = -2;  // also NaN: its fraction makes every value NaN anyway
            // With 10 frames, 9.4 gives frame 9 for both ends, so the last frame is held whatever
            // the fraction.
            const int32_t i0 = i < 0 ? 0 : (i > last ? last : i);
            int32_t i1 = i + 1 <= 0 ? 0 : i + 1;
            i1 = i1 > last ? last : i1;
            // Samples lie frame after frame, so the stride is the clip's full curve count even
            // when count is smaller.
            const float* v0 = samples + (size_t)i0 * dense.m_CurveCount;
            const float* v1 = samples + (size_t)i1 * dense.m_CurveCount;
            for (uint32_t k = 0; k < count; ++k)
                out[k] = v0[k] + u * (v1[k] - v0[k]);
        }

        inline uint32_t SampleMin(uint32_t a, uint32_t b) { return a < b ? a : b; }
    }

    // [SECTION] Caches and buffers
    ClipSampleCache* CreateClipSampleCache(const Clip& clip, uint32_t totalCurveCount, memory::Allocator& allocator)
    {
        void* storage = allocator.Allocate(sizeof(ClipSampleCache), alignof(ClipSampleCache));
        if (storage == nullptr)
            return nullptr;
        ClipSampleCache* cache = static_cast<ClipSampleCache*>(storage);
        const uint32_t streamed = clip.m_StreamedClip.curveCount;
        const uint32_t fixed = streamed + clip.m_DenseClip.m_CurveCount;
        // No constructor runs on the allocated storage, so a field added to the record has to be
        // set here as well.
        cache->m_Segments = nullptr;
        cache->m_CurveCount = streamed;
        // Earlier than any finite time, so the first sample reads forward from the start of the
        // stream.
        cache->m_LastTime = -INFINITY;
        cache->m_Position = 0;
        // What the streamed and dense curves leave of the total: 10 curves with 4 streamed and 3
        // dense leave 3. A total that is too small gives 0 instead of wrapping.
        cache->m_ConstantCount = totalCurveCount > fixed ? totalCurveCount - fixed : 0;
        if (streamed != 0)
        {
            const size_t bytes = (size_t)SegmentGroups(streamed) * kSegmentGroupFloats * sizeof(float);
            cache->m_Segments = static_cast<float*>(allocator.Allocate(bytes, 16));
            if (cache->m_Segments == nullptr)
            {
                // The record is given back too, so a null result leaves nothing allocated.
                allocator.Deallocate(cache);
                return nullptr;
            }
            memset(cache->m_Segments, 0, bytes);
        }
        return cache;
    }

    void DestroyClipSampleCache(ClipSampleCache* cache, memory::Allocator& allocator)
    {
        if (cache == nullptr)
            return;
        // The segments go first, because their pointer is in the record.
        if (cache->m_Segments != nullptr)
            allocator.Deallocate(cache->m_Segments);
        allocator.Deallocate(cache);
    }

    ClipSampleBuffer* CreateClipSampleBuffer(const Clip& clip, memory::Allocator& allocator)
    {
        void* storage = allocator.Allocate(sizeof(ClipSampleBuffer), alignof(ClipSampleBuffer));
        if (storage == nullptr)
            return nullptr;
        ClipSampleBuffer* buffer = static_cast<ClipSampleBuffer*>(storage);
        // Sized by the clip's own three counts, the same ones SampleClip lays its output out by.
        buffer->m_Count = GetClipCurveCount(clip);
        buffer->m_Values = nullptr;
        if (buffer->m_Count != 0)
        {
            buffer->m_Values = static_cast<float*>(allocator.Allocate((size_t)buffer->m_Count * sizeof(float), 16));
            if (buffer->m_Values == nullptr)
            {
                allocator.Deallocate(buffer);
                return nullptr;
            }
            memset(buffer->m_Values, 0, (size_t)buffer->m_Count * sizeof(float));
        }
        return buffer;
    }

    void DestroyClipSampleBuffer(ClipSampleBuffer* buffer, memory::Allocator& allocator)
    {
        if (buffer == nullptr)
            return;
        if (buffer->m_Values != nullptr)
            allocator.Deallocate(buffer->m_Values);
        allocator.Deallocate(buffer);
    }

    // Each constant curve is a single float, so the data size of the constant clip is its curve
    // count.
    uint32_t GetClipCurveCount(const Clip& clip)
    {
        return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.dataSize;
    }

    // [SECTION] Sampling
    void SampleClip(const Clip& clip, float time, ClipSampleCache& cache, ClipSampleBuffer& buffer)
    {
        uint32_t at = 0;
        // The smallest of the three counts, so neither the segments nor the buffer is passed when
        // they were made for fewer curves.
        const uint32_t streamed = SampleMin(SampleMin(clip.m_StreamedClip.curveCount, cache.m_CurveCount), buffer.m_Count);
        if (clip.m_StreamedClip.curveCount != 0)
        {
            AdvanceStream(clip.m_StreamedClip, time, cache);
            EvaluateSegments(cache, time, buffer.m_Values, streamed);
        }
        // Advances by the clip's count, not by the number written, so each kind keeps its place in
        // a short buffer. With 4 streamed, 3 dense and 5 constant curves and room for 9, the
        // constants start at 7 and two of them are written.
        at = clip.m_StreamedClip.curveCount;
        const uint32_t dense = at < buffer.m_Count ? SampleMin(clip.m_DenseClip.m_CurveCount, buffer.m_Count - at) : 0;
        if (dense != 0)
            SampleDense(clip.m_DenseClip, time, buffer.m_Values + at, dense);
        at += clip.m_DenseClip.m_CurveCount;
        const uint32_t constants = at < buffer.m_Count ? SampleMin(clip.m_ConstantClip.dataSize, buffer.m_Count - at) : 0;
        // Without constant data these buffer entries keep their previous values.
        if (constants != 0 && clip.m_ConstantClip.data.Get() != nullptr)
            memcpy(buffer.m_Values + at, clip.m_ConstantClip.data.Get(), constants * sizeof(float));
    }

    // Maps normalized time to clip time. Looping splits time plus offset into whole cycles and a
    // fraction: 2.25 with offset 0.5 gives 2 cycles and 0.75. Without looping the time is clamped
    // to 0..1, the offset is ignored and cycles is 0. From start 1 to stop 3, 0.75 becomes 2.5.
    float ComputeClipTime(bool loop, bool negative, float normalizedTime, float startTime, float stopTime, float cycleOffset,
                          float direction, float& cycleNormalizedTime, float& cycles)
    {
        const float clamped = normalizedTime < 0.0f ? 0.0f : (normalizedTime > 1.0f ? 1.0f : normalizedTime);
        float whole;
        const float fraction = modff(normalizedTime + cycleOffset, &whole);
        float u = loop ? fraction : clamped;
        cycles = loop ? whole : 0.0f;
        // modff keeps the sign, so -0.25 has the fraction -0.25; adding 1 turns it into 0.75,
        // counted from the start of the cycle.
        if (loop && negative)
            u = u + 1.0f;
        // Playing backwards mirrors the position within the cycle, and cycleNormalizedTime reports
        // the mirrored value.
        if (SignBitSet(direction))
            u = 1.0f - u;
        cycleNormalizedTime = u;
        return startTime + (stopTime - startTime) * u;
    }

    // [SECTION] Validation
    bool ValidateClip(const Clip& clip, uint32_t totalCurveCount, const char** failure)
    {
        // Holds the first problem found; the later checks are skipped once it is set. The texts
        // are string literals, so the caller has nothing to free.
        const char* problem = nullptr;
        const StreamedClip& stream = clip.m_StreamedClip;
        const DenseClip& dense = clip.m_DenseClip;
        const uint32_t* words = stream.data.Get();
        if (stream.dataSize != 0 && words == nullptr)
            problem = "the stream is missing";
        float previous = -INFINITY;
        for (uint32_t position = 0; problem == nullptr && position < stream.dataSize;)
        {
            if (stream.dataSize - position < kStreamedFrameHeaderWords)
            {
                problem = "a frame of the stream is cut off";
                break;
            }
            const float frameTime = WordAsFloat(words[position]);
            const int32_t keyCount = (int32_t)words[position + 1];
            // Tested before the order, because a NaN compares false with everything and would pass
            // the next test. Equal frame times are accepted.
            if (frameTime != frameTime)
                problem = "a frame time of the stream is not a number";
            else if (frameTime < previous)
                problem = "the frame times of the stream decrease";
            else if (keyCount < 0)
                problem = "a frame of the stream has a negative key count";
            else if ((uint32_t)keyCount > (stream.dataSize - position - kStreamedFrameHeaderWords) / kStreamedKeyWords)
                problem = "a frame of the stream is cut off";
            if (problem != nullptr)
                break;
            const uint32_t* key = words + position + kStreamedFrameHeaderWords;
            for (int32_t k = 0; k < keyCount && problem == nullptr; ++k, key += kStreamedKeyWords)
            {
                const int32_t curve = (int32_t)key[0];
                if (curve < 0 || (uint32_t)curve >= stream.curveCount)
                    problem = "a key of the stream names no streamed curve";
            }
            previous = frameTime;
            // Cannot pass the end of the stream, since the key count was checked against the words
            // left.
            position += kStreamedFrameHeaderWords + (uint32_t)keyCount * kStreamedKeyWords;
        }
        if (problem == nullptr && dense.m_CurveCount != 0)
        {
            if (dense.m_FrameCount < 1)
                problem = "dense curves have no frame";
            else if ((uint64_t)dense.m_FrameCount * dense.m_CurveCount != dense.m_SampleArraySize ||
                     (dense.m_SampleArraySize != 0 && dense.m_SampleArray.IsNull()))
                problem = "the dense samples are not frame count times curve count";
        }
        const uint64_t fixed = (uint64_t)stream.curveCount + dense.m_CurveCount;
        // Has to come before the constant count check, whose subtraction would wrap if the total
        // were smaller than the sum.
        if (problem == nullptr && totalCurveCount < fixed)
            problem = "the clip has more streamed and dense curves than curves";
        else if (problem == nullptr && clip.m_ConstantClip.dataSize != totalCurveCount - fixed)
            problem = "the constant curves do not make up the curve count";
        else if (problem == nullptr && clip.m_ConstantClip.dataSize != 0 && clip.m_ConstantClip.data.IsNull())
            problem = "the constant curves are missing";
        // Also written on success, where it becomes null; a caller that wants no text passes null.
        if (failure != nullptr)
            *failure = problem;
        return problem == nullptr;
    }
}
