#pragma once
// [SECTION] Clip sampling: every curve of a clip at one time into a flat buffer of floats.
// Each clip user keeps a ClipSampleCache: the current cubic segment of every streamed curve,
// the last time sampled and where the stream walk stands. A forward step reads only the
// frames between the two times; a step back clears the segments and replays the stream from
// its start, so it gives what a fresh cache would. The walk stops at the end of the data even without a
// terminating frame and never reads part of a frame; ValidateClip tells whether a clip from
// outside is well formed at all.
//
//   ClipSampleCache* cache = CreateClipSampleCache(clip, totalCurveCount, allocator);
//   ClipSampleBuffer* buffer = CreateClipSampleBuffer(clip, allocator);
//   SampleClip(clip, ComputeClipTime(...), *cache, *buffer);   // buffer->m_Values[curve]

#include <stdint.h>

namespace kinetra
{
namespace memory { class Allocator; }
    struct Clip;

    struct ClipSampleCache
    {
        float* m_Segments;        // per group of four streamed curves: 4 starts, 4 a, 4 b, 4 c, 4 d
        uint32_t m_CurveCount;    // S
        float m_LastTime;         // −infinity when fresh
        uint32_t m_Position;      // byte offset of the first frame not yet consumed
        uint32_t m_ConstantCount; // C
    };

    struct ClipSampleBuffer
    {
        uint32_t m_Count;  // S + D + C
        float* m_Values;   // null for a clip without curves
    };

    // The segment table zeroed (curves without a key yet sample 0); C = total − S − D.
    ClipSampleCache* CreateClipSampleCache(const Clip& clip, uint32_t totalCurveCount, memory::Allocator& allocator);
    void DestroyClipSampleCache(ClipSampleCache* cache, memory::Allocator& allocator);
    // S + D + C zeroed values.
    ClipSampleBuffer* CreateClipSampleBuffer(const Clip& clip, memory::Allocator& allocator);
    void DestroyClipSampleBuffer(ClipSampleBuffer* buffer, memory::Allocator& allocator);

    // S + D + C.
    uint32_t GetClipCurveCount(const Clip& clip);

    // Streamed values (four curves at a time, the rest one by one, the same results), dense
    // values (linear between the two frames around the time, held past the ends, extrapolated
    // within one frame before the first), then the constants. Curves the buffer or cache lack
    // are not written.
    void SampleClip(const Clip& clip, float time, ClipSampleCache& cache, ClipSampleBuffer& buffer);

    // The clip time of a playable's normalised time: looping clips take the cycle offset and
    // count whole cycles, others clamp to [0, 1]; a negative looping time wraps to its
    // positive equivalent; a direction with its sign bit set plays backwards. Also gives the
    // normalised time in the cycle and the whole cycles (0 without loop).
    float ComputeClipTime(bool loop, bool negative, float normalizedTime, float startTime, float stopTime, float cycleOffset,
                          float direction, float& cycleNormalizedTime, float& cycles);

    // True when the clip can be sampled as stored: every frame fits the data, keyCount >= 0,
    // every curveIndex a streamed curve, times non-decreasing and not NaN; with dense curves
    // at least one frame and exactly m_FrameCount × D samples; total >= S + D and C constants.
    // failure (optional) gets what is wrong.
    bool ValidateClip(const Clip& clip, uint32_t totalCurveCount, const char** failure = nullptr);
}
