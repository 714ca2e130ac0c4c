// The mixer: one block at a time. Under stateLock it ranks the voices and takes what each
// real voice needs for the block; then, holding only each sound's short lock, it mixes;
// then, under stateLock again, it writes positions and ends back. Virtual and silent voices
// advance by arithmetic alone: positions are exact 32.32 fixed point, so advancing n frames
// at once lands where n single steps would.
#include <string.h>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Platform/SoundKit/SoundKitInternal.h"

namespace soundkit
{
namespace detail
{
namespace
{
    // The fastest playback, 1024 source frames per output frame. That is 2^42 in 32.32, so the
    // product of a step and a block of 1024 frames is 2^52 and stays well inside int64.
    constexpr int64_t kMaxStep = (int64_t)1024 << 32;

    // The interpolation weight of a position: its fraction, taken to 31 bits so that the
    // scalar and the vector loops convert the same signed integer and agree bit for bit.
    inline float Fraction(int64_t p) { return (float)(int32_t)((uint32_t)p >> 1) * (1.0f / 2147483648.0f); }

    // [SECTION] Samples
    template<SoundFormat F>
    inline float LoadSample(const uint8_t* data, size_t sample);

    template<>
    inline float LoadSample<kSoundFormatPcm8>(const uint8_t* data, size_t sample)
    {
        // Eight-bit samples are signed here, so -128 gives -1.0 and 127 gives 0.9921875.
        return (float)(int8_t)data[sample] * (1.0f / 128.0f);
    }
    template<>
    inline float LoadSample<kSoundFormatPcm16>(const uint8_t* data, size_t sample)
    {
        int16_t v;
        memcpy(&v, data + sample * 2, 2);
        return (float)v * (1.0f / 32768.0f);
    }
    template<>
    inline float LoadSample<kSoundFormatPcm24>(const uint8_t* data, size_t sample)
    {
        const uint8_t* b = data + sample * 3;
        // Only the top byte is sign-extended, which gives the whole value its sign: the bytes 00
        // 00 80 become -8388608 and so -1.0.
        int32_t v = (int32_t)((uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)(int32_t)(int8_t)b[2] << 16));
        return (float)v * (1.0f / 8388608.0f);
    }
    template<>
    inline float LoadSample<kSoundFormatPcm32>(const uint8_t* data, size_t sample)
    {
        int32_t v;
        memcpy(&v, data + sample * 4, 4);
        return (float)v * (1.0f / 2147483648.0f);
    }
    template<>
    inline float LoadSample<kSoundFormatPcmFloat>(const uint8_t* data, size_t sample)
    {
        float v;
        memcpy(&v, data + sample * 4, 4);
        return v;
    }

#if defined(__SSE2__)
    // Integer formats as int32 for the vector loop, which converts and scales four at once.
    template<SoundFormat F>
    inline int32_t LoadInteger(const uint8_t* data, size_t sample)
    {
        if constexpr (F == kSoundFormatPcm8)
            return (int8_t)data[sample];
        else if constexpr (F == kSoundFormatPcm16)
        {
            int16_t v;
            memcpy(&v, data + sample * 2, 2);
            return v;
        }
        else if constexpr (F == kSoundFormatPcm24)
        {
            const uint8_t* b = data + sample * 3;
            return (int32_t)((uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)(int32_t)(int8_t)b[2] << 16));
        }
        else
        {
            int32_t v;
            memcpy(&v, data + sample * 4, 4);
            return v;
        }
    }

    template<SoundFormat F>
    constexpr float kIntegerScale = F == kSoundFormatPcm8    ? 1.0f / 128.0f
                                    : F == kSoundFormatPcm16 ? 1.0f / 32768.0f
                                    : F == kSoundFormatPcm24 ? 1.0f / 8388608.0f
                                                             : 1.0f / 2147483648.0f;

    // The integer path uses the same conversion and the same scale as LoadSample, one multiply per
    // value, so a frame gives the same float whether the vector loop or the scalar one reads it.
    template<SoundFormat F>
    inline __m128 Gather4(const uint8_t* data, size_t i0, size_t i1, size_t i2, size_t i3)
    {
        if constexpr (F == kSoundFormatPcmFloat)
            return _mm_setr_ps(LoadSample<F>(data, i0), LoadSample<F>(data, i1), LoadSample<F>(data, i2), LoadSample<F>(data, i3));
        else
            return _mm_mul_ps(_mm_cvtepi32_ps(_mm_setr_epi32(LoadInteger<F>(data, i0), LoadInteger<F>(data, i1),
                                                             LoadInteger<F>(data, i2), LoadInteger<F>(data, i3))),
                              _mm_set1_ps(kIntegerScale<F>));
    }
#endif

    // [SECTION] Positions
    // Wraps p into the loop, or answers true when it ran off a sound that does not loop.
    inline bool WrapOrEnd(int64_t& p, int64_t step, uint32_t frames, bool looping, uint32_t loopStart, uint32_t loopEnd)
    {
        if (looping)
        {
            const int64_t start = (int64_t)loopStart << 32;
            // loopEnd is the last frame inside the loop, so the end is one past it: a loop from 10
            // to 19 has its end at 20 and a length of 10.
            const int64_t endExclusive = ((int64_t)loopEnd + 1) << 32;
            const int64_t length = endExclusive - start;
            // With the loop 10 to 19, a forward position of 23.5 becomes 10 + 13.5 % 10 = 13.5. A
            // forward position before loopStart is left alone, so the part ahead of the loop plays
            // once.
            if (step >= 0 && p >= endExclusive)
                p = start + (p - start) % length;
            else if (step < 0 && p < start)
            {
                // Backwards, position 7 lies 3 before the start and lands on 20 - 3 = 17. A
                // distance of whole loop lengths leaves 0 and must give the start, as endExclusive
                // itself is already outside the loop.
                int64_t back = (start - p) % length;
                p = back == 0 ? start : endExclusive - back;
            }
            return false;
        }
        // Forwards a sound ends once it reaches its frame count, so its last frame still plays in
        // full; backwards it ends only below frame 0.
        return step >= 0 ? p >= ((int64_t)frames << 32) : p < 0;
    }

    int64_t StepFor(double frequency, int sampleRate)
    {
        // Source frames per output frame in 32.32: 22050 Hz into a 44100 Hz output gives 0.5, or
        // 2147483648. The limits are applied while the value is still a double, because converting
        // one that int64 cannot hold is undefined. The last line rounds to nearest in both
        // directions.
        double step = frequency / (double)sampleRate * 4294967296.0;
        if (step > (double)kMaxStep)
            return kMaxStep;
        if (step < -(double)kMaxStep)
            return -kMaxStep;
        return (int64_t)(step < 0.0 ? step - 0.5 : step + 0.5);
    }

    uint64_t DelayClock(const ChannelSlot& c, DelayType type)
    {
        // The two 32-bit halves make one 64-bit clock value. TakeBlock reads 0 as no end and no
        // pause, while a start of 0 is simply already past.
        return ((uint64_t)c.delayHigh[type] << 32) | c.delayLow[type];
    }

    // [SECTION] Voices
    enum Route
    {
        kRouteMonoToPair,    // a mono sound into left and right
        kRouteStereoToPair,  // a stereo sound's left and right
        kRouteToMono,        // every sound into a mono output, as the mean of its channels
        kRouteWide,          // 3 or more channels, one to one
    };

    // The careful form for one frame, where the caller names the frame to interpolate towards.
    // MixVoiceTemplate uses it at loop seams and at the end of a sound, and MixRun uses it for the
    // routes it does not spell out.
    template<SoundFormat F, Route R>
    inline void MixFrame(const uint8_t* data, int channels, size_t frame, int64_t next, float fraction, float gainLeft,
                         float gainRight, float* out, int outChannels)
    {
        // next < 0: the frame after this one is silence.
        auto sample = [&](int c) {
            float a = LoadSample<F>(data, frame * (size_t)channels + (size_t)c);
            float b = next >= 0 ? LoadSample<F>(data, (size_t)next * (size_t)channels + (size_t)c) : 0.0f;
            return a + (b - a) * fraction;
        };
        if constexpr (R == kRouteMonoToPair)
        {
            float s = sample(0);
            out[0] += s * gainLeft;
            out[1] += s * gainRight;
        }
        else if constexpr (R == kRouteStereoToPair)
        {
            out[0] += sample(0) * gainLeft;
            out[1] += sample(1) * gainRight;
        }
        else if constexpr (R == kRouteToMono)
        {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c)
                sum += sample(c);
            // Only gainLeft counts here and in the wide route. SideGains gives both sides the same
            // gain for a mono output and for sounds of 3 or more channels, so nothing is lost.
            out[0] += sum * (gainLeft / (float)channels);
        }
        else
        {
            // With unequal channel counts the surplus is dropped: 6 channels into 4 mix the first
            // 4, and 4 into 6 leave the last two outputs untouched.
            int count = channels < outChannels ? channels : outChannels;
            for (int c = 0; c < count; ++c)
                out[c] += sample(c) * gainLeft;
        }
    }

    // The inner loop over frames whose next frame is a plain read. Stride 2 is the stereo
    // output, spelled out so the common case needs no multiply per frame.
    template<SoundFormat F, Route R, int Stride>
    inline int64_t MixRun(const uint8_t* data, int channels, int64_t p, int64_t step, int64_t count, float gainLeft,
                          float gainRight, float* o, int outChannels)
    {
        const int stride = Stride != 0 ? Stride : outChannels;
        for (int64_t k = 0; k < count; ++k)
        {
            // The frame after i is read without a check, so the caller must pass a count that
            // keeps each index below the last readable frame.
            const size_t i = (size_t)(p >> 32);
            const float fraction = Fraction(p);
            if constexpr (R == kRouteMonoToPair)
            {
                const float a = LoadSample<F>(data, i);
                const float b = LoadSample<F>(data, i + 1);
                const float s = a + (b - a) * fraction;
                o[0] += s * gainLeft;
                o[1] += s * gainRight;
            }
            else if constexpr (R == kRouteStereoToPair)
            {
                const float a0 = LoadSample<F>(data, 2 * i);
                const float a1 = LoadSample<F>(data, 2 * i + 1);
                const float b0 = LoadSample<F>(data, 2 * i + 2);
                const float b1 = LoadSample<F>(data, 2 * i + 3);
                o[0] += (a0 + (b0 - a0) * fraction) * gainLeft;
                o[1] += (a1 + (b1 - a1) * fraction) * gainRight;
            }
            else
            {
                MixFrame<F, R>(data, channels, i, (int64_t)i + 1, fraction, gainLeft, gainRight, o, outChannels);
            }
            p += step;
            o += stride;
        }
        return p;
    }

    // A mono sound into a stereo output, four frames at a time: the same operations in the
    // same order as MixRun, so both give the same floats.
    template<SoundFormat F>
    inline int64_t MixRunMonoToStereo(const uint8_t* data, int64_t p, int64_t step, int64_t count, float gainLeft,
                                      float gainRight, float* o)
    {
        int64_t k = 0;
#if defined(__SSE2__)
        // Two stereo frames fit in one vector, so the gains repeat as left, right, left, right to
        // match the interleaved output.
        const __m128 gains = _mm_setr_ps(gainLeft, gainRight, gainLeft, gainRight);
        const __m128 fractionScale = _mm_set1_ps(1.0f / 2147483648.0f);
        // The four fractions move by four steps modulo 2^32 each round, like p's low word.
        const uint32_t lowStep = (uint32_t)step;
        __m128i low = _mm_setr_epi32((int32_t)(uint32_t)p, (int32_t)((uint32_t)p + lowStep),
                                     (int32_t)((uint32_t)p + 2 * lowStep), (int32_t)((uint32_t)p + 3 * lowStep));
        const __m128i lowAdvance = _mm_set1_epi32((int32_t)(4 * lowStep));
        for (; k + 4 <= count; k += 4)
        {
            // Whole positions stay in 64-bit scalars, as the frame index needs the high word; only
            // the fractions are kept in a vector.
            const int64_t p1 = p + step, p2 = p1 + step, p3 = p2 + step;
            const size_t i0 = (size_t)(p >> 32), i1 = (size_t)(p1 >> 32), i2 = (size_t)(p2 >> 32), i3 = (size_t)(p3 >> 32);
            __m128 a, b;
            if constexpr (F == kSoundFormatPcm16)
            {
                // A frame and the next are adjacent: one 32-bit load holds both.
                uint32_t w0, w1, w2, w3;
                memcpy(&w0, data + 2 * i0, 4);
                memcpy(&w1, data + 2 * i1, 4);
                memcpy(&w2, data + 2 * i2, 4);
                memcpy(&w3, data + 2 * i3, 4);
                const __m128i pairs = _mm_setr_epi32((int32_t)w0, (int32_t)w1, (int32_t)w2, (int32_t)w3);
                const __m128 scale = _mm_set1_ps(1.0f / 32768.0f);
                // The low half of each pair is the frame and the high half the next one. Shifting
                // left and then arithmetically right sign-extends the low half; the high half
                // needs the right shift alone.
                a = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16)), scale);
                b = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(pairs, 16)), scale);
            }
            else
            {
                a = Gather4<F>(data, i0, i1, i2, i3);
                b = Gather4<F>(data, i0 + 1, i1 + 1, i2 + 1, i3 + 1);
            }
            // The logical shift by one makes the same 31-bit value as Fraction, which the signed
            // conversion can take without turning large fractions negative.
            const __m128 fraction = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(low, 1)), fractionScale);
            low = _mm_add_epi32(low, lowAdvance);
            const __m128 s = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), fraction));
            // Unpacking s with itself turns s0 s1 s2 s3 into s0 s0 s1 s1 and s2 s2 s3 s3, so each
            // mono sample meets both its left and its right gain.
            _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_mul_ps(_mm_unpacklo_ps(s, s), gains)));
            _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_mul_ps(_mm_unpackhi_ps(s, s), gains)));
            p = p3 + step;
            o += 8;
        }
#endif
        // Takes the 0 to 3 frames left over, or the whole count where SSE2 is not there. It goes
        // on from the p, o and k that the vector loop left.
        return MixRun<F, kRouteMonoToPair, 2>(data, 1, p, step, count - k, gainLeft, gainRight, o, 2);
    }

    // Splits the voice's span into long runs, where the next frame can be read blindly, and single
    // careful frames at a loop seam or the last frame. The voice keeps the resulting position, and
    // ended is set when it ran off the sound.
    template<SoundFormat F, Route R, int Stride>
    void MixVoiceTemplate(MixVoice& v, const VoiceSource& source, float* out, int outChannels)
    {
        const uint8_t* data = source.data;
        const int channels = source.channels;
        const uint32_t frames = source.frames;
        const int64_t step = v.step;
        const bool looping = v.looping;
        // Frames in [low, high - 1] have a plain next frame: no wrap, no end.
        const int64_t high = looping ? (int64_t)v.loopEnd : (int64_t)frames - 1;
        // Only backward looping play has to stop its runs at loopStart, where it wraps. Forward
        // play may still be in the part before the loop, and reading there needs nothing special.
        const int64_t low = looping && step < 0 ? (int64_t)v.loopStart : 0;
        int64_t p = v.position;
        int n = v.first;
        float* o = out + (size_t)n * (size_t)outChannels;
        while (n < v.last)
        {
            int64_t index = p >> 32;
            int64_t run = 0;
            if (index >= low && index <= high - 1)
            {
                // Counts the frames until the index leaves the plain range. Forwards this rounds
                // up: from 0 by 1.5 with high at 9 gives 6 frames, the last at 7.5. Backwards it
                // rounds down and adds one: from 5 by 2 to low 0 gives 3 frames, at 5, 3 and 1. A
                // step of 0 never leaves, so it takes all that remains.
                if (step > 0)
                    run = ((high << 32) - p + step - 1) / step;
                else if (step < 0)
                    run = (p - (low << 32)) / -step + 1;
                else
                    run = v.last - n;
            }
            if (run > v.last - n)
                run = v.last - n;
            if (run > 0)
            {
                if constexpr (R == kRouteMonoToPair && Stride == 2)
                    p = MixRunMonoToStereo<F>(data, p, step, run, v.gainLeft, v.gainRight, o);
                else
                    p = MixRun<F, R, Stride>(data, channels, p, step, run, v.gainLeft, v.gainRight, o, outChannels);
                o += (size_t)run * (size_t)outChannels;
                n += (int)run;
            }
            else
            {
                // On the loop's last frame the interpolation leads back to loopStart, which keeps
                // the seam smooth. On the last frame of the sound it leads to silence, as there is
                // nothing more to read.
                int64_t next = index + 1;
                if (looping && index == (int64_t)v.loopEnd)
                    next = v.loopStart;
                else if (next >= (int64_t)frames)
                    next = -1;
                float fraction = Fraction(p);
                MixFrame<F, R>(data, channels, (size_t)index, next, fraction, v.gainLeft, v.gainRight, o, outChannels);
                p += step;
                o += outChannels;
                ++n;
            }
            // Tested after each run and each careful frame, so the next index is taken from a
            // position already wrapped. The frames after an end are left as they were in the
            // output.
            if (WrapOrEnd(p, step, frames, looping, v.loopStart, v.loopEnd))
            {
                v.ended = true;
                break;
            }
        }
        v.position = p;
    }

    typedef void (*MixFunction)(MixVoice&, const VoiceSource&, float*, int);

    // Per format: the four routes into any output, then the two pair routes into stereo.
    template<SoundFormat F>
    constexpr MixFunction kRoutesOf[6] = {
        MixVoiceTemplate<F, kRouteMonoToPair, 0>,    // kRouteMonoToPair
        MixVoiceTemplate<F, kRouteStereoToPair, 0>,  // kRouteStereoToPair
        MixVoiceTemplate<F, kRouteToMono, 1>,        // kRouteToMono
        MixVoiceTemplate<F, kRouteWide, 0>,          // kRouteWide
        MixVoiceTemplate<F, kRouteMonoToPair, 2>,    // kRouteMonoToPair, stereo output
        MixVoiceTemplate<F, kRouteStereoToPair, 2>,  // kRouteStereoToPair, stereo output
    };

    // A mono output is tested first, so it takes every channel count. For a stereo output the
    // routes 0 and 1 move to entries 4 and 5, whose fixed stride of 2 allows the fast loops.
    MixFunction SelectMix(SoundFormat format, int channels, int outChannels)
    {
        int route = outChannels == 1 ? kRouteToMono
                    : channels == 1  ? kRouteMonoToPair
                    : channels == 2  ? kRouteStereoToPair
                                     : kRouteWide;
        if (outChannels == 2 && route <= kRouteStereoToPair)
            route += 4;
        switch (format)
        {
            case kSoundFormatPcm8: return kRoutesOf<kSoundFormatPcm8>[route];
            case kSoundFormatPcm16: return kRoutesOf<kSoundFormatPcm16>[route];
            case kSoundFormatPcm24: return kRoutesOf<kSoundFormatPcm24>[route];
            case kSoundFormatPcm32: return kRoutesOf<kSoundFormatPcm32>[route];
            case kSoundFormatPcmFloat: return kRoutesOf<kSoundFormatPcmFloat>[route];
            default: return nullptr;
        }
    }
}  // namespace

// out is the start of the whole block, not of the voice's span, as v.first is added inside. The
// result is added to what is there, so the caller clears the buffer first. A format with no mix
// function adds nothing and leaves the position where it was.
void MixVoiceSpan(MixVoice& v, const VoiceSource& source, float* out, int outChannels)
{
    MixFunction mix = SelectMix(source.format, source.channels, outChannels);
    if (mix != nullptr)
        mix(v, source, out, outChannels);
}

// One multiply stands for count steps. The step keeps its sign over the span, so a sound that ran
// off midway is still past its end afterwards, and the modulo in WrapOrEnd takes care of several
// trips round a loop.
bool AdvancePosition(int64_t& position, int64_t step, int count, uint32_t frames, bool looping, uint32_t loopStart,
                     uint32_t loopEnd)
{
    if (count <= 0)
        return false;
    position += step * (int64_t)count;
    return WrapOrEnd(position, step, frames, looping, loopStart, loopEnd);
}

// [SECTION] Ranking
void SystemImpl::RankVoices()
{
    // Each ranking gets a new stamp, and 0 is skipped when the counter wraps.
    if (++memoStamp == 0)
        memoStamp = 1;
    int count = 0;
    for (int i = 0; i < maxChannels; ++i)
    {
        ChannelSlot& c = channels[i];
        // Paused channels are still in the playing state, so they are ranked too and can hold one
        // of the real places.
        if (c.state != kSlotPlaying)
            continue;
        // Must come before the group's effective values are read, here and later in TakeBlock.
        ComputeGroupMemo(c.group);
        const GroupRecord& g = groups[c.group];
        c.rankAudibility = c.volume * g.effectiveVolume * g.effectiveAudibility;
        rankOrder[count++] = i;
    }
    // The first real entries of rankOrder become the heard voices: 40 playing channels with 32
    // software channels leave 8 virtual.
    int real = softwareChannels < count ? softwareChannels : count;
    if (real < count && real > 0)
    {
        const ChannelSlot* slots = channels;
        // Only the split between real and virtual matters, so a partition is enough and the order
        // within each part is unspecified. A lower priority number wins, then the louder voice,
        // then the smaller age. When every voice fits, or none may be real, there is nothing to
        // split.
        std::nth_element(rankOrder, rankOrder + real, rankOrder + count, [slots](int a, int b) {
            const ChannelSlot& x = slots[a];
            const ChannelSlot& y = slots[b];
            if (x.priority != y.priority)
                return x.priority < y.priority;
            if (x.rankAudibility != y.rankAudibility)
                return x.rankAudibility > y.rankAudibility;
            return x.age < y.age;
        });
    }
    for (int k = 0; k < count; ++k)
    {
        int slot = rankOrder[k];
        ChannelSlot& c = channels[slot];
        bool virtualNow = k >= real;
        // Only a change is counted and queued, so a voice that stays on its side of the split
        // causes no event.
        if (virtualNow != c.isVirtual)
        {
            c.isVirtual = virtualNow;
            ++c.pendingToggles;
            QueueEvent(slot);
        }
    }
}

// [SECTION] Blocks
namespace
{
    // Called under stateLock, from TakeBlock for voices that were not mixed and from WriteBack for
    // those that were.
    void EndBySelf(SystemImpl& s, int slot)
    {
        ChannelSlot& c = s.channels[slot];
        c.state = kSlotEnded;
        s.QueueEvent(slot);
    }

    // The pause clock is cleared even when the paused flag is left alone. Otherwise the channel
    // would pause again in the next block after being resumed, as the clock has already gone past
    // it.
    void PauseByDelay(ChannelSlot& c, bool pausedChangedMeanwhile)
    {
        c.delayHigh[kDelayTypeDspClockPause] = 0;
        c.delayLow[kDelayTypeDspClockPause] = 0;
        if (!pausedChangedMeanwhile)
            c.paused = true;
    }

    // The side gains of a channel for this block (see the mix model).
    void SideGains(const SystemImpl& s, const ListenerFrame& listener, const ChannelSlot& c, int soundChannels,
                   float gain, float* left, float* right)
    {
        // Pan acts only on mono and stereo sounds going to a non-mono output, and it only lowers
        // the far side: 0.5 gives left 0.5 and right 1, while -0.25 gives left 1 and right 0.75.
        const bool paired = s.outputChannels != 1 && soundChannels < 3;
        float left2D = 1.0f, right2D = 1.0f;
        if (paired)
        {
            left2D = 1.0f - (c.pan > 0.0f ? c.pan : 0.0f);
            right2D = 1.0f + (c.pan < 0.0f ? c.pan : 0.0f);
        }
        if ((c.mode & k3D) == 0)
        {
            *left = gain * left2D;
            *right = gain * right2D;
            return;
        }
        // With a rolloff callback set, the gain already stored in the channel is used; the
        // callback is not called from here.
        const float rolloff = s.rolloffCallback != nullptr
                                  ? c.distanceGain
                                  : s.DefaultRolloff(c, DistanceBetween(c.position3D, listener.position));
        float left3D = 1.0f, right3D = 1.0f;
        if (paired)
            PanGains3D(listener, c, &left3D, &right3D);
        // Blends from pure 2D at 0 to pure 3D at 1. At 0.5, with gain 1, a 2D side of 1, rolloff
        // 0.5 and a 3D side of 0.8, the side gets 0.5 + 0.5 * 0.5 * 0.8 = 0.7.
        const float level = c.panLevel;
        *left = gain * ((1.0f - level) * left2D + level * rolloff * left3D);
        *right = gain * ((1.0f - level) * right2D + level * rolloff * right3D);
    }

    // Under stateLock: ranks, walks the graph, advances the silent voices, lists the ones
    // to mix. Channels whose group's mixing unit is not pulled this block stand still.
    void TakeBlock(SystemImpl& s)
    {
        // The order matters: ranking computes the group values and the virtual flags used below,
        // and the plan must be built before IsPulled is asked about a mixing unit.
        s.RankVoices();
        s.BuildPlan();
        const ListenerFrame listener = s.Listener();
        const uint64_t clock = s.dspClock;
        const int length = (int)s.blockLength;
        const uint64_t blockEnd = clock + (uint64_t)length;
        s.voiceCount = 0;
        for (int i = 0; i < s.maxChannels; ++i)
        {
            ChannelSlot& c = s.channels[i];
            if (c.state != kSlotPlaying || c.paused)
                continue;
            const GroupRecord& g = s.groups[c.group];
            const DSPRecord& mixUnit = s.dsps[g.mixUnit];
            if (!s.IsPulled(g.mixUnit))
                continue;
            int first = 0;
            int last = length;
            bool endsAtLast = false;
            bool pausesAtLast = false;
            uint64_t start = DelayClock(c, kDelayTypeDspClockStart);
            // At clock 1000 with a block of 512, a start of 1200 gives first = 200. One at 1512 or
            // later leaves the channel untouched, position included, until its block comes.
            if (start > clock)
            {
                if (start >= blockEnd)
                    continue;
                first = (int)(start - clock);
            }
            uint64_t end = DelayClock(c, kDelayTypeDspClockEnd);
            // A clock that has already passed gives 0, so the channel ends at once without
            // sounding. A clock exactly at blockEnd belongs to the next block.
            if (end != 0 && end < blockEnd)
            {
                int at = end <= clock ? 0 : (int)(end - clock);
                if (at < last)
                {
                    last = at;
                    endsAtLast = true;
                }
            }
            uint64_t pause = DelayClock(c, kDelayTypeDspClockPause);
            if (pause != 0 && pause < blockEnd)
            {
                int at = pause <= clock ? 0 : (int)(pause - clock);
                // The earlier of the end and the pause wins. When both fall on the same frame the
                // end stands, because the pause takes over only if no end was set there.
                if (at < last || (at == last && !endsAtLast))
                {
                    last = at;
                    pausesAtLast = true;
                    endsAtLast = false;
                }
            }
            // With a start at 300 and an end at 100 in the same block the span becomes empty
            // rather than negative, and the channel still ends.
            if (last < first)
                last = first;

            DSPRender* generator = c.dsp >= 0 ? s.dsps[c.dsp].render : nullptr;
            const int soundChannels = generator != nullptr ? generator->generatedChannels : c.sound->channels;
            float gain = c.mute || g.effectiveMute ? 0.0f : c.volume * g.effectiveVolume;
            float gainLeft, gainRight;
            SideGains(s, listener, c, soundChannels, gain, &gainLeft, &gainRight);
            // A virtual voice, or one with both gains at 0, is not mixed; a sound then moves by
            // arithmetic at the bottom of the loop.
            bool audible = !c.isVirtual && (gainLeft != 0.0f || gainRight != 0.0f);
            int64_t step = StepFor((double)c.frequency * (double)g.effectivePitch, s.sampleRate);
            bool ended = false;
            const bool decoded = generator == nullptr && c.sound->kind != kSoundKindPcm;
            if (decoded)
            {
                // Decoders run forwards only, at most kMaxDecodedStep frames per frame.
                const int64_t maxStep = (int64_t)kMaxDecodedStep << 32;
                step = step < 0 ? 0 : (step > maxStep ? maxStep : step);
            }
            // Brings a position that lies outside the loop back into it, or finds it past the end,
            // before the block reads any frame from it.
            if (generator == nullptr)
                ended = WrapOrEnd(c.position, step, c.sound->frames, c.looping, c.sound->loopStart, c.sound->loopEnd);
            else
            {
                // A generator runs forwards only, at most kMaxGeneratorStep frames per frame.
                const int64_t maxStep = (int64_t)kMaxGeneratorStep << 32;
                step = step < 0 ? 0 : (step > maxStep ? maxStep : step);
                DSPRecord& unit = s.dsps[c.dsp];
                // The parameters are copied while stateLock is held, so the unit renders later
                // from its own copy. A reset that the unit has not yet carried out stays set even
                // when no new one is pending.
                if (unit.kind == kDSPKindBuiltin)
                    memcpy(generator->params, unit.params, sizeof(generator->params));
                generator->reset = generator->reset || unit.resetPending;
                unit.resetPending = false;
            }
            // A generator runs even while nobody hears it, so its stream keeps time.
            if (decoded && c.decoder == nullptr && c.sound->stream == nullptr)
                audible = false;  // nothing to decode with: it keeps time silently
            if (!ended && (audible || generator != nullptr))
            {
                // The voice is a snapshot, as the mixing runs without stateLock. The generations
                // let later steps notice that the slot or the sound was reused meanwhile, and the
                // serials show a seek or a pause change made during the block.
                MixVoice& v = s.voices[s.voiceCount++];
                v.slot = i;
                v.slotGeneration = c.generation;
                v.positionSerial = c.positionSerial;
                v.pausedSerial = c.pausedSerial;
                v.sound = c.sound;
                v.soundGeneration = c.soundGeneration;
                v.position = c.position;
                v.step = step;
                v.looping = c.looping;
                // A played unit has no loop of its own; RenderGeneratorVoice reads its buffer with
                // looping off.
                v.loopStart = generator == nullptr ? c.sound->loopStart : 0;
                v.loopEnd = generator == nullptr ? c.sound->loopEnd : 0;
                v.first = first;
                v.last = last;
                v.endsAtLast = endsAtLast;
                v.pausesAtLast = pausesAtLast;
                v.gainLeft = gainLeft;
                v.gainRight = gainRight;
                v.ended = false;
                v.audible = audible;
                v.target = mixUnit.render->in;
                // The send is 0 when no reverb takes sends, which makes MixInto go straight to the
                // target.
                v.send = s.sendTarget != nullptr ? MillibelsToGain((float)c.reverbRoom) : 0.0f;
                v.generator = generator;
                v.decoder = decoded ? c.decoder : nullptr;
                v.stream = decoded ? c.sound->stream : nullptr;
                // Tells RenderBlock to clear this unit's input before the voices are added to it.
                if (audible)
                    mixUnit.render->accumulates = true;
                continue;
            }
            // Only sounds get here, since a channel playing a unit is always listed above, so
            // c.sound can be read. The span counts from first to last, so a delayed start or an
            // early end moves the position by just the frames that would have played.
            if (!ended)
                ended = AdvancePosition(c.position, step, last - first, c.sound->frames, c.looping, c.sound->loopStart,
                                        c.sound->loopEnd);
            if (ended || endsAtLast)
                EndBySelf(s, i);
            else if (pausesAtLast)
                PauseByDelay(c, false);
        }
    }

    void WriteBack(SystemImpl& s)
    {
        for (int i = 0; i < s.voiceCount; ++i)
        {
            const MixVoice& v = s.voices[i];
            // RenderBlock sets the slot to -1 when the sound was released before it could be
            // mixed.
            if (v.slot < 0)
                continue;
            ChannelSlot& c = s.channels[v.slot];
            // The channel may have been stopped, or its slot given to another sound, while the
            // block mixed; its new state must not be overwritten.
            if (c.generation != v.slotGeneration || c.state != kSlotPlaying)
                continue;
            // A seek made while the block mixed wins over the block's position.
            bool seeked = c.positionSerial != v.positionSerial;
            if (!seeked)
                c.position = v.position;
            // An end set by the clock holds even after a seek. Running off the sound does not, as
            // the seek has moved the voice away from that end.
            if (v.endsAtLast || (v.ended && !seeked))
                EndBySelf(s, v.slot);
            else if (v.pausesAtLast)
                PauseByDelay(c, c.pausedSerial != v.pausedSerial);
        }
        // The clock moves only after the positions are written, under the same hold of stateLock.
        // Retired decoders are freed last, when the voices of this block no longer read from them.
        s.dspClock += s.blockLength;
        s.FreeRetiredDecoders();
    }

    // Mixes a voice into its group's mixing unit and, when it sends, into the global reverb:
    // the voice's block is made once and then split.
    void MixInto(SystemImpl& s, MixVoice& v, const VoiceSource& source)
    {
        const int channels = s.outputChannels;
        if (v.send == 0.0f)
        {
            MixVoiceSpan(v, source, v.target, channels);
            return;
        }
        // Only the voice's own span of the scratch is cleared and split. The offsets count floats,
        // not frames: first = 200 in stereo starts at float 400.
        const size_t from = (size_t)v.first * channels;
        const size_t to = (size_t)v.last * channels;
        memset(s.sendScratch + from, 0, (to - from) * sizeof(float));
        MixVoiceSpan(v, source, s.sendScratch, channels);
        SplitBlock(v.target + from, s.sendTarget + from, s.sendScratch + from, v.send, to - from);
    }

    // A played unit makes the frames the channel reads this block, past those it made
    // already, into its own buffer; the channel then reads them like a sound's.
    void RenderGeneratorVoice(SystemImpl& s, MixVoice& v)
    {
        DSPRender& g = *v.generator;
        const int channels = g.generatedChannels;
        const int count = v.last - v.first;
        // A seek since the last block makes the kept frames useless, so the buffer starts again,
        // empty, at the new position.
        if (g.positionSerial != v.positionSerial)
        {
            g.generatedCount = 0;
            g.generatedBase = v.position >> 32;
            g.positionSerial = v.positionSerial;
        }
        if (count <= 0)
            return;
        const int64_t p0 = v.position;
        const int64_t pLast = p0 + v.step * (int64_t)(count - 1);
        const int64_t firstFrame = p0 >> 32;
        // Whole steps from a whole position never read the next frame.
        const bool fractional = ((uint32_t)p0 | (uint32_t)v.step) != 0;
        // One past the last frame to read. From 10.5 by 1.5 for 4 frames the last position is 15,
        // and with its neighbour the end is 17, so frames 10 to 16 are needed.
        const int64_t endFrame = (pLast >> 32) + 1 + (fractional ? 1 : 0);
        if (firstFrame < g.generatedBase || firstFrame >= g.generatedBase + (int64_t)g.generatedCount)
        {
            g.generatedCount = 0;
            g.generatedBase = firstFrame;
        }
        else if (firstFrame > g.generatedBase)
        {
            // Frames made for the last block but not yet passed are kept, as the unit cannot make
            // them twice. With base 100, 20 frames and a new first frame of 117, 17 are dropped
            // and 3 move to the front.
            const uint32_t drop = (uint32_t)(firstFrame - g.generatedBase);
            memmove(g.generated, g.generated + (size_t)drop * channels,
                    (size_t)(g.generatedCount - drop) * channels * sizeof(float));
            g.generatedCount -= drop;
            g.generatedBase = firstFrame;
        }
        int64_t need = endFrame - (g.generatedBase + (int64_t)g.generatedCount);
        // Never makes more than the buffer has room for, whatever the step asks.
        if (need > (int64_t)(g.generatedCapacity - g.generatedCount))
            need = (int64_t)(g.generatedCapacity - g.generatedCount);
        if (need > 0)
        {
            float* region = g.generated + (size_t)g.generatedCount * channels;
            const size_t floats = (size_t)need * channels;
            // The region starts as silence, so a custom unit without a read function plays silence
            // instead of old data. The input is silent too, as a played unit has nothing feeding
            // it.
            memset(region, 0, floats * sizeof(float));
            memset(s.generatorInput, 0, floats * sizeof(float));
            if (g.kind == kDSPKindCustom)
            {
                if (g.read != nullptr)
                    g.read(&g.state, s.generatorInput, region, (unsigned int)need, channels, channels);
            }
            else if (g.effect != nullptr || g.type == kDSPTypeDistortion)
            {
                // The reset happens just before new frames are made, so it waits for a block that
                // needs some.
                if (g.reset)
                {
                    if (g.effect != nullptr)
                        ResetEffect(g);
                    g.reset = false;
                }
                ProcessEffect(g, s.generatorInput, region, (unsigned int)need, channels, s.sampleRate);
            }
            g.generatedCount += (uint32_t)need;
        }
        // The frames were made all the same, which keeps the unit's stream in time; only the
        // mixing is left out.
        if (!v.audible)
        {
            v.position = p0 + v.step * (int64_t)count;
            return;
        }
        // The copy's position counts from the buffer's first frame: 117.25 with base 117 becomes
        // 0.25. The base is added back afterwards. Running off the buffer marks only the copy as
        // ended, so it does not end the channel.
        MixVoice local = v;
        local.position = p0 - (g.generatedBase << 32);
        local.looping = false;
        VoiceSource source{reinterpret_cast<const uint8_t*>(g.generated), g.generatedCount, channels, kSoundFormatPcmFloat};
        MixInto(s, local, source);
        v.position = local.position + (g.generatedBase << 32);
        v.ended = false;
    }
    // A decoded voice in steps of at most a window of frames: each step fetches the frames
    // it reads (in playback order) and mixes them as a float sound without a loop, then
    // moves the voice's own position as a sample's would move.
    void MixDecodedVoice(SystemImpl& s, MixVoice& v, const SoundRecord& sound)
    {
        const bool deterministic = !s.threaded || s.virtualClock;
        const int64_t step = v.step;
        const uint32_t frames = sound.frames;
        int64_t p = v.position;
        int n = v.first;
        while (n < v.last)
        {
            const uint32_t first = (uint32_t)(p >> 32);
            const int64_t fraction = (int64_t)(uint32_t)p;
            int64_t k = v.last - n;
            if (step > 0)
            {
                // The most steps whose frame and next frame both lie in the window. If the window
                // held 8 frames, a step of 1.5 from fraction 0 would allow 6 / 1.5 + 1 = 5, the
                // last at 6 with its neighbour at 7.
                const int64_t fit = ((((int64_t)kDecodeWindowFrames - 2) << 32) - fraction) / step + 1;
                k = k < fit ? k : fit;
                if (!v.looping)
                {
                    // Rounds up to the steps that still start inside the sound: from 97.5 by 1 in
                    // 100 frames that is 3, at 97.5, 98.5 and 99.5.
                    const int64_t toEnd = (((int64_t)frames << 32) - p + step - 1) / step;
                    k = k < toEnd ? k : toEnd;
                }
            }
            if (k <= 0)
                break;
            // The last index read, its neighbour, and one more because a count is wanted: 5 steps
            // of 1.5 from 0 end at 6, so 8 frames are needed.
            const uint32_t need = (uint32_t)((fraction + step * (k - 1)) >> 32) + 2;
            const float* window = nullptr;
            uint32_t got;
            if (v.decoder != nullptr)
                got = FetchCodedFrames(*v.decoder, first, need, v.looping, v.loopStart, v.loopEnd, &window);
            else
            {
                got = FetchStreamFrames(s, *v.stream, first, need, v.looping, v.loopStart, v.loopEnd, deterministic,
                                        s.decodeWindow);
                window = s.decodeWindow;
            }
            const bool starved = got < need;
            if (starved)
            {
                // What there is, and the voice waits where the frames ran out.
                if (got < 2)
                    break;
                // The same count as for the window, with the frames that came: 5 frames at step 1
                // from fraction 0 allow 4 steps. A step of 0 stays on the first frame and needs no
                // cut.
                const int64_t fit = step > 0 ? ((((int64_t)got - 2) << 32) - fraction) / step + 1 : k;
                k = k < fit ? k : fit;
                if (k <= 0)
                    break;
            }
            MixVoice local = v;
            // The window begins at the voice's whole frame, so only the fraction is left as the
            // position within it.
            local.position = fraction;
            local.first = n;
            local.last = n + (int)k;
            local.looping = false;
            VoiceSource source{reinterpret_cast<const uint8_t*>(window), got, sound.channels, kSoundFormatPcmFloat};
            MixInto(s, local, source);
            // The voice's own position moves by the full steps and wraps or ends by the sound's
            // own bounds. The copy's position is relative to the window and is thrown away.
            p += step * k;
            n += (int)k;
            if (WrapOrEnd(p, step, frames, v.looping, v.loopStart, v.loopEnd))
            {
                v.ended = true;
                break;
            }
            // The rest of the span stays silent, and the position saved below lets the next block
            // go on from the frame that was missing.
            if (starved)
                break;
        }
        v.position = p;
    }
}  // namespace

// Runs with no lock held on entry. Each flag is read under its own lock and the signal is sent
// after that lock is released, so a woken thread does not run straight into it.
void SystemImpl::AfterBlock()
{
    RunRecorder();
    bool wakeLoader;
    {
        Mutex::AutoLock lock(stateLock);
        wakeLoader = loaderWaitsForClock;
    }
    if (wakeLoader)
        loaderWake.Signal();
    bool streams;
    {
        Mutex::AutoLock lock(streamLock);
        streams = streamThreadRunning;
    }
    if (streams)
        streamWake.Signal();
}

void SystemImpl::RenderBlock()
{
    {
        Mutex::AutoLock lock(stateLock);
        if (!initialised)
            return;
        // Set together with the thread's id under stateLock and cleared under it after WriteBack,
        // so whoever holds the lock can tell that a block is being mixed and by which thread.
        rendering = true;
        renderThread = Thread::GetCurrentThreadID();
        TakeBlock(*this);
    }
    const size_t samples = (size_t)blockLength * (size_t)outputChannels;
    // Must come before any voice is mixed, since voices add to these inputs. Units that no audible
    // voice feeds and that do not accumulate otherwise are skipped.
    for (int i = 0; i < plan.stepCount; ++i)
        if (plan.steps[i].render->accumulates)
            memset(plan.steps[i].render->in, 0, samples * sizeof(float));
    for (int i = 0; i < voiceCount; ++i)
    {
        MixVoice& v = voices[i];
        // A played unit reads no sound, so it is handled before v.sound is followed.
        if (v.generator != nullptr)
        {
            RenderGeneratorVoice(*this, v);
            continue;
        }
        SoundRecord& sound = *v.sound;
        // Held until this one voice is mixed, so the sound's data cannot be taken away by anyone
        // who honours the lock, and other sounds are not held up.
        Mutex::AutoLock shortLock(sound.shortLock);
        // Released since the block was taken: the channel went with it.
        if (sound.generation.load(std::memory_order_relaxed) != v.soundGeneration ||
            (sound.data == nullptr && sound.stream == nullptr))
        {
            v.slot = -1;
            continue;
        }
        if (v.decoder != nullptr || v.stream != nullptr)
        {
            MixDecodedVoice(*this, v, sound);
            continue;
        }
        VoiceSource source{sound.data, sound.frames, sound.channels, sound.format};
        MixInto(*this, v, source);
    }
    // Needs all the voices in place, as it turns the units' filled inputs into the final block.
    RenderGraph(mixBuffer);
    {
        Mutex::AutoLock lock(stateLock);
        WriteBack(*this);
        rendering = false;
    }
    // The finished block is handed on after stateLock is released, so slow sinks do not hold up
    // calls that need the lock.
    WriteSinks(mixBuffer, blockLength);
    AfterBlock();
    // Counted last and with release order: a thread that reads the new count with acquire also
    // sees everything this block wrote before it.
    renderedFrames.fetch_add(blockLength, std::memory_order_release);
}
}  // namespace detail
}  // namespace soundkit
