// The built-in units: their parameter table, their memory and their processing. Low-pass
// and high-pass are the standard (RBJ) resonant biquads, echo a feedback delay line,
// distortion a soft clip, chorus three modulated taps on one delay line; the reverb's share
// is in SoundKitReverb.cpp. Memory is taken when the unit is made; a unit whose input has
// been silent long enough for its memory to die out clears it and stops computing.
#include <math.h>
#include <string.h>

#include <iterator>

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
    // [SECTION] Parameters
    const ParameterRange kLowpassParameters[] = {
        {10.0f, 22000.0f, 5000.0f},  // kDSPLowpassCutoff
        {1.0f, 10.0f, 1.0f},         // kDSPLowpassResonance
    };
    const ParameterRange kHighpassParameters[] = {
        {10.0f, 22000.0f, 5000.0f},  // kDSPHighpassCutoff
        {1.0f, 10.0f, 1.0f},         // kDSPHighpassResonance
    };
    // Rows stand in the order of the parameter constants, because both the processing code and
    // BuiltinParameter use the constant as an index. A row out of place would give one parameter
    // another's range.
    const ParameterRange kEchoParameters[] = {
        {10.0f, 5000.0f, 500.0f},  // kDSPEchoDelay
        {0.0f, 1.0f, 0.5f},        // kDSPEchoDecayRatio
        {0.0f, 16.0f, 0.0f},       // kDSPEchoMaxChannels
        {0.0f, 1.0f, 1.0f},        // kDSPEchoDryMix
        {0.0f, 1.0f, 1.0f},        // kDSPEchoWetMix
    };
    const ParameterRange kDistortionParameters[] = {
        {0.0f, 1.0f, 0.5f},  // kDSPDistortionLevel
    };
    const ParameterRange kChorusParameters[] = {
        {0.0f, 1.0f, 0.5f},     // kDSPChorusDryMix
        {0.0f, 1.0f, 0.5f},     // kDSPChorusWetMix1
        {0.0f, 1.0f, 0.5f},     // kDSPChorusWetMix2
        {0.0f, 1.0f, 0.5f},     // kDSPChorusWetMix3
        {0.1f, 100.0f, 40.0f},  // kDSPChorusDelay
        {0.0f, 20.0f, 0.8f},    // kDSPChorusRate
        {0.0f, 1.0f, 0.03f},    // kDSPChorusDepth
        {0.0f, 1.0f, 0.0f},     // kDSPChorusFeedback
    };
    const ParameterRange kSfxReverbParameters[] = {
        {-10000.0f, 0.0f, 0.0f},         // kDSPSfxReverbDryLevel
        {-10000.0f, 0.0f, -10000.0f},    // kDSPSfxReverbRoom
        {-10000.0f, 0.0f, 0.0f},         // kDSPSfxReverbRoomHF
        {0.1f, 20.0f, 1.0f},             // kDSPSfxReverbDecayTime
        {0.1f, 2.0f, 0.5f},              // kDSPSfxReverbDecayHFRatio
        {-10000.0f, 1000.0f, -10000.0f}, // kDSPSfxReverbReflectionsLevel
        {0.0f, 0.3f, 0.02f},             // kDSPSfxReverbReflectionsDelay
        {-10000.0f, 2000.0f, 0.0f},      // kDSPSfxReverbReverbLevel
        {0.0f, 0.1f, 0.04f},             // kDSPSfxReverbReverbDelay
        {0.0f, 100.0f, 100.0f},          // kDSPSfxReverbDiffusion
        {0.0f, 100.0f, 100.0f},          // kDSPSfxReverbDensity
        {20.0f, 20000.0f, 5000.0f},      // kDSPSfxReverbHFReference
        {-10000.0f, 0.0f, 0.0f},         // kDSPSfxReverbRoomLF
        {20.0f, 1000.0f, 250.0f},        // kDSPSfxReverbLFReference
    };
    static_assert(std::size(kSfxReverbParameters) == kDSPSfxReverbParameterCount, "one range per reverb parameter");
    static_assert(std::size(kChorusParameters) <= kMaxBuiltinParameters, "parameters fit the unit's record");

    struct BuiltinEntry
    {
        DSPType type;
        const char* name;
        const ParameterRange* parameters;
        int count;
    };
    // Counts come from the arrays themselves, so a row added above is picked up here. The mixer
    // has no table at all, which makes its count of 0 the only guard against reading one.
    const BuiltinEntry kBuiltins[] = {
        {kDSPTypeMixer, "Mixer", nullptr, 0},
        {kDSPTypeLowpass, "Lowpass", kLowpassParameters, (int)std::size(kLowpassParameters)},
        {kDSPTypeHighpass, "Highpass", kHighpassParameters, (int)std::size(kHighpassParameters)},
        {kDSPTypeEcho, "Echo", kEchoParameters, (int)std::size(kEchoParameters)},
        {kDSPTypeDistortion, "Distortion", kDistortionParameters, (int)std::size(kDistortionParameters)},
        {kDSPTypeChorus, "Chorus", kChorusParameters, (int)std::size(kChorusParameters)},
        {kDSPTypeSfxReverb, "Reverb", kSfxReverbParameters, (int)std::size(kSfxReverbParameters)},
    };

    // Null means the type is not a built-in one; callers that dereference the result must know the
    // type beforehand.
    const BuiltinEntry* FindBuiltin(DSPType type)
    {
        for (const BuiltinEntry& e : kBuiltins)
            if (e.type == type)
                return &e;
        return nullptr;
    }

    // Input silence is exact zeros: a silent block carries no denormals or noise.
    bool IsSilent(const float* in, size_t count)
    {
        // Negative zero counts as silence and NaN does not. An empty block is silent.
        for (size_t i = 0; i < count; ++i)
            if (in[i] != 0.0f)
                return false;
        return true;
    }

    // The largest magnitude in the block, 0 for an empty one. A NaN fails the comparison and is
    // passed over.
    float PeakOf(const float* block, size_t count)
    {
        float peak = 0.0f;
        for (size_t i = 0; i < count; ++i)
        {
            float v = fabsf(block[i]);
            peak = v > peak ? v : peak;
        }
        return peak;
    }

    constexpr float kTailFloor = 1e-7f;  // -140 dB: a memory below this has died out

    // [SECTION] Biquads
    // Direct form I: y = b0 x + b1 x1 + b2 x2 - a2 y2 - a1 y1, so only the last product
    // waits on the previous output. Per channel: x1, x2, y1, y2.
    struct BiquadState : EffectState
    {
        int channels;
        // Cutoff and q are kept as they were asked for, before any limiting, so that they can be
        // compared with the parameters on each block.
        float cutoff, q;  // the design in use (negative: none yet)
        int rate;
        float b0, b1, b2, a1, a2;
        float z[kMaxOutputChannels][4];
    };

    void DesignBiquad(BiquadState& s, float cutoff, float q, int rate)
    {
        // Held below Nyquist, so low software rates keep a stable filter.
        double f = cutoff < 0.45 * rate ? cutoff : 0.45 * rate;
        // At a rate of 22050 Hz the limit is 9922.5 Hz, so a cutoff of 22000 is designed as
        // 9922.5.
        double w0 = 2.0 * M_PI * f / rate;
        double cosw = cos(w0);
        double alpha = sin(w0) / (2.0 * q);
        // Every coefficient is divided by a0, so the filter loops need no division. For a low-pass
        // at a quarter of the rate with q 1, the cosine is 0, alpha 0.5 and a0 1.5, giving b0 = b2
        // = 1/3, b1 = 2/3, a1 = 0 and a2 = 1/3.
        double a0 = 1.0 + alpha;
        if (s.type == kDSPTypeLowpass)
        {
            // The low-pass passes a constant signal at gain 1: in the example above the b terms
            // sum to 4/3, as does 1 + a1 + a2.
            s.b0 = (float)((1.0 - cosw) * 0.5 / a0);
            s.b1 = (float)((1.0 - cosw) / a0);
        }
        else
        {
            // For the high-pass the b terms sum to 0, so a constant signal is removed, while the
            // gain at Nyquist is 1.
            s.b0 = (float)((1.0 + cosw) * 0.5 / a0);
            s.b1 = (float)(-(1.0 + cosw) / a0);
        }
        s.b2 = s.b0;
        s.a1 = (float)(-2.0 * cosw / a0);
        s.a2 = (float)((1.0 - alpha) / a0);
        // The unlimited cutoff is stored, not f. Storing f would make the comparison in
        // ProcessBiquad fail on every block at a low rate and design the filter again each time.
        s.cutoff = cutoff;
        s.q = q;
        s.rate = rate;
    }

    // A decayed output would go denormal and slow every sample after it.
    void FlushBiquad(float* z)
    {
        // Slots 2 and 3 are the last two outputs. Both must be tiny, since a single small value
        // may be no more than a live signal crossing zero.
        if (fabsf(z[2]) < 1e-20f && fabsf(z[3]) < 1e-20f)
            z[2] = z[3] = 0.0f;
    }

    // Runs one channel of an interleaved block, with stride as the step between its samples. Each
    // input is read before its output is written, so in and out may be the same buffer.
    void BiquadChannel(const BiquadState& s, float* z, const float* in, float* out, unsigned int frames, int stride)
    {
        const float b0 = s.b0, b1 = s.b1, b2 = s.b2, a1 = s.a1, a2 = s.a2;
        float x1 = z[0], x2 = z[1], y1 = z[2], y2 = z[3];
        for (unsigned int n = 0; n < frames; ++n)
        {
            const float x = in[(size_t)n * stride];
            const float y = (b0 * x + b1 * x1 + b2 * x2 - a2 * y2) - a1 * y1;
            out[(size_t)n * stride] = y;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
        }
        z[0] = x1;
        z[1] = x2;
        z[2] = y1;
        z[3] = y2;
        FlushBiquad(z);
    }

#if defined(__SSE2__)
    // Both channels of a stereo block in the two low lanes: the same operations as
    // BiquadChannel, so the results match it.
    void BiquadStereo(BiquadState& s, const float* in, float* out, unsigned int frames)
    {
        const __m128 b0 = _mm_set1_ps(s.b0), b1 = _mm_set1_ps(s.b1), b2 = _mm_set1_ps(s.b2);
        const __m128 a1 = _mm_set1_ps(s.a1), a2 = _mm_set1_ps(s.a2);
        // The two upper lanes start at zero and are fed zeros, so they stay at zero and add no
        // denormal work.
        __m128 x1 = _mm_setr_ps(s.z[0][0], s.z[1][0], 0.0f, 0.0f);
        __m128 x2 = _mm_setr_ps(s.z[0][1], s.z[1][1], 0.0f, 0.0f);
        __m128 y1 = _mm_setr_ps(s.z[0][2], s.z[1][2], 0.0f, 0.0f);
        __m128 y2 = _mm_setr_ps(s.z[0][3], s.z[1][3], 0.0f, 0.0f);
        for (unsigned int n = 0; n < frames; ++n)
        {
            // One 8-byte load takes the left and right samples together and clears the upper
            // lanes. It needs no 16-byte alignment, so any frame of the block can be loaded this
            // way.
            const __m128 x = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(in + 2 * (size_t)n)));
            const __m128 t = _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(b0, x), _mm_mul_ps(b1, x1)), _mm_mul_ps(b2, x2)),
                                        _mm_mul_ps(a2, y2));
            const __m128 y = _mm_sub_ps(t, _mm_mul_ps(a1, y1));
            _mm_store_sd(reinterpret_cast<double*>(out + 2 * (size_t)n), _mm_castps_pd(y));
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
        }
        float lanes[4][4];
        _mm_storeu_ps(lanes[0], x1);
        _mm_storeu_ps(lanes[1], x2);
        _mm_storeu_ps(lanes[2], y1);
        _mm_storeu_ps(lanes[3], y2);
        for (int c = 0; c < 2; ++c)
        {
            // The registers hold one history value for both channels, while z holds all four
            // values of one channel, so the indices swap on the way back.
            for (int k = 0; k < 4; ++k)
                s.z[c][k] = lanes[k][c];
            FlushBiquad(s.z[c]);
        }
    }
#endif

    void ProcessBiquad(BiquadState& s, const float* params, const float* in, float* out, unsigned int frames,
                       int channels, int rate)
    {
        // The design runs only on a change of cutoff, resonance or rate, as it needs a sine and a
        // cosine. The history in z is kept, so a parameter moved during playback does not restart
        // the filter from silence.
        if (params[0] != s.cutoff || params[1] != s.q || rate != s.rate)
            DesignBiquad(s, params[0], params[1], rate);
#if defined(__SSE2__)
        if (channels == 2)
        {
            BiquadStereo(s, in, out, frames);
            return;
        }
#endif
        // Each channel starts at its own offset and steps over the others. The channel count must
        // not exceed kMaxOutputChannels, the size of z.
        for (int c = 0; c < channels; ++c)
            BiquadChannel(s, s.z[c], in + c, out + c, frames, channels);
    }

    // [SECTION] Echo
    struct EchoState : EffectState
    {
        int channels;
        uint32_t capacity;      // frames
        // The frame the next input goes to. Delays are measured backwards from it, wrapping at
        // capacity.
        uint32_t write;
        uint64_t silentFrames;  // input silent since
        float* line;            // capacity × channels
    };

    void ProcessEcho(EchoState& s, const float* params, const float* in, float* out, unsigned int frames, int channels,
                     int rate)
    {
        const size_t count = (size_t)frames * (size_t)channels;
        const bool silentIn = IsSilent(in, count);
        // Idle promises that the line is all zeros, so silence in gives silence out without
        // touching it. The write position can stand still, since every place in a zeroed line is
        // alike.
        if (silentIn && s.idle)
        {
            memset(out, 0, count * sizeof(float));
            return;
        }
        s.idle = false;
        // 500 ms at 48000 Hz become 24000 frames.
        long delay = lrintf(params[kDSPEchoDelay] * (float)rate / 1000.0f);
        // A delay of 0 would read the slot before this frame is written to it, and so return a
        // sample a whole line old.
        delay = delay < 1 ? 1 : (delay > (long)s.capacity - 1 ? (long)s.capacity - 1 : delay);
        const float decay = params[kDSPEchoDecayRatio];
        const float dry = params[kDSPEchoDryMix];
        const float wet = params[kDSPEchoWetMix];
        const uint32_t capacity = s.capacity;
        uint32_t write = s.write;
        // The read position wraps below zero: with a capacity of 240002, write at 100 and a delay
        // of 24000, it is 216102.
        uint32_t read = write >= (uint32_t)delay ? write - (uint32_t)delay : write + capacity - (uint32_t)delay;
        for (unsigned int n = 0; n < frames; ++n)
        {
            float* w = s.line + (size_t)write * channels;
            const float* r = s.line + (size_t)read * channels;
            for (int c = 0; c < channels; ++c)
            {
                const float x = in[(size_t)n * channels + c];
                const float d = r[c];
                out[(size_t)n * channels + c] = dry * x + wet * d;
                // The line stores the input plus the decayed echo, so each pass round it scales a
                // sample by decay once more. The dry and wet mixes act on the output only and do
                // not change how long the echoes last.
                w[c] = x + decay * d;
            }
            write = write + 1 == capacity ? 0 : write + 1;
            read = read + 1 == capacity ? 0 : read + 1;
        }
        s.write = write;
        // Silence is counted in whole blocks; one nonzero sample anywhere in the block starts the
        // count again.
        s.silentFrames = silentIn ? s.silentFrames + frames : 0;
        // Echo k of a sample is decay^(k-1) of it: once the last one that could be heard has
        // passed, the line holds nothing audible.
        double echoes = decay <= 0.0f ? 1.0 : (decay >= 1.0f ? INFINITY : 1.0 + log(kTailFloor) / log(decay));
        // With a decay of 0.5 about 24.3 echoes stay above the floor; at a delay of 24000 frames
        // that is roughly 582000 frames, or 12 seconds at 48000 Hz. A decay of 1 gives infinity,
        // so such a line does not go idle.
        if (silentIn && (double)s.silentFrames > echoes * (double)delay)
        {
            // What is left is inaudible but not zero, and idle stands for a line of exact zeros,
            // so the line is cleared before the flag is set.
            memset(s.line, 0, (size_t)s.capacity * channels * sizeof(float));
            s.idle = true;
        }
    }

    // [SECTION] Distortion
    void ProcessDistortion(const float* params, const float* in, float* out, size_t count)
    {
        // y = (1 + k) x / (1 + k |x|): k = 0 leaves the signal as it is, larger k clips softer
        // signals harder.
        float level = params[kDSPDistortionLevel];
        // A level of 1 would divide by zero; the cap holds k at about 1998. A level of 0.5 gives k
        // = 2, which lifts a sample of 0.5 to 0.75 and leaves full scale at 1.
        level = level > 0.999f ? 0.999f : level;
        const float k = 2.0f * level / (1.0f - level);
        for (size_t i = 0; i < count; ++i)
            out[i] = (1.0f + k) * in[i] / (1.0f + k * fabsf(in[i]));
    }

    // [SECTION] Chorus
    struct ChorusState : EffectState
    {
        int channels;
        uint32_t capacity;  // frames
        uint32_t write;
        // Kept as a double and carried from block to block, so the modulation runs on without a
        // jump at block edges.
        double phase;       // of the modulation, in periods
        uint64_t silentFrames;
        float* line;
    };

    void ProcessChorus(ChorusState& s, const float* params, const float* in, float* out, unsigned int frames,
                       int channels, int rate)
    {
        const size_t count = (size_t)frames * (size_t)channels;
        const bool silentIn = IsSilent(in, count);
        // As in the echo, an idle line is all zeros. The modulation phase pauses too.
        if (silentIn && s.idle)
        {
            memset(out, 0, count * sizeof(float));
            return;
        }
        s.idle = false;
        const float dry = params[kDSPChorusDryMix];
        const float wet[3] = {params[kDSPChorusWetMix1], params[kDSPChorusWetMix2], params[kDSPChorusWetMix3]};
        // The centre delay in frames: 40 ms at 48000 Hz are 1920.
        const float centre = params[kDSPChorusDelay] * (float)rate / 1000.0f;
        const float depth = params[kDSPChorusDepth];
        const float feedback = params[kDSPChorusFeedback];
        const double step = (double)params[kDSPChorusRate] / rate;
        const uint32_t capacity = s.capacity;
        // Interpolation also reads the frame one older than the delay. Stopping at capacity - 2
        // keeps that frame within the line, at most capacity - 1 behind the write position.
        const float maxDelay = (float)(capacity - 2);
        uint32_t write = s.write;
        double phase = s.phase;
        for (unsigned int n = 0; n < frames; ++n)
        {
            float* w = s.line + (size_t)write * channels;
            for (int c = 0; c < channels; ++c)
            {
                float taps = 0.0f, sum = 0.0f;
                for (int t = 0; t < 3; ++t)
                {
                    // Taps a third of a period apart; odd channels a quarter period on.
                    const double at = phase + t / 3.0 + (c & 1) * 0.25;
                    // Depth is a share of the centre delay: 0.03 of 1920 frames swings the tap
                    // between about 1862 and 1978.
                    float delay = centre * (1.0f + depth * (float)sin(2.0 * M_PI * at));
                    // At least one frame back, because the slot at the write position has not been
                    // filled for this frame yet.
                    delay = delay < 1.0f ? 1.0f : (delay > maxDelay ? maxDelay : delay);
                    const float back = floorf(delay);
                    const float frac = delay - back;
                    uint32_t i0 = write >= (uint32_t)back ? write - (uint32_t)back : write + capacity - (uint32_t)back;
                    // One frame further back in time, wrapping from the first slot to the last.
                    uint32_t i1 = i0 == 0 ? capacity - 1 : i0 - 1;
                    const float a = s.line[(size_t)i0 * channels + c];
                    const float b = s.line[(size_t)i1 * channels + c];
                    // Linear interpolation between the two frames: a delay of 10.25 takes three
                    // quarters of the frame 10 back and one quarter of the one 11 back.
                    // Whole-frame delays alone would make the moving tap step audibly.
                    const float v = a + (b - a) * frac;
                    taps += wet[t] * v;
                    sum += v;
                }
                const float x = in[(size_t)n * channels + c];
                out[(size_t)n * channels + c] = dry * x + taps;
                // The feedback is the plain mean of the three taps, so the wet mixes do not change
                // how long the tail lasts, and the gain round the loop follows the feedback value
                // instead of three times it.
                w[c] = x + feedback * sum * (1.0f / 3.0f);
            }
            write = write + 1 == capacity ? 0 : write + 1;
            phase += step;
            // A single subtraction is enough, as one step is a tiny part of a period: 20 Hz at
            // 48000 Hz is about 0.0004.
            if (phase >= 1.0)
                phase -= 1.0;
        }
        s.write = write;
        s.phase = phase;
        s.silentFrames = silentIn ? s.silentFrames + frames : 0;
        // Without feedback, a full line of silent frames has overwritten everything with zeros.
        // With feedback the line keeps refilling itself, so the level of the output decides.
        if (silentIn && s.silentFrames > capacity && (feedback == 0.0f || PeakOf(out, count) < kTailFloor))
        {
            memset(s.line, 0, (size_t)capacity * channels * sizeof(float));
            s.idle = true;
        }
    }

    // The state and its delay line share one block, with the floats right behind the struct, so a
    // single KitFree releases both. The block is zeroed and no constructor runs, nor does a
    // destructor when it is freed, so State must be a plain struct for which all zeros is a valid
    // start.
    template<class State>
    State* AllocateState(DSPType type, size_t extraFloats, float** extra)
    {
        size_t bytes = sizeof(State) + extraFloats * sizeof(float);
        void* memory = KitAllocate(bytes, kMemoryDspBuffer, "System::createDSPByType");
        if (memory == nullptr)
            return nullptr;
        memset(memory, 0, bytes);
        State* state = static_cast<State*>(memory);
        state->type = type;
        if (extra != nullptr)
            *extra = reinterpret_cast<float*>(static_cast<uint8_t*>(memory) + sizeof(State));
        return state;
    }
}  // namespace

// An unknown type gives -1, which sets it apart from the mixer's 0.
int BuiltinParameterCount(DSPType type)
{
    const BuiltinEntry* e = FindBuiltin(type);
    return e != nullptr ? e->count : -1;
}

// Nothing is checked here: the type must be in the table and index must lie from 0 to below
// BuiltinParameterCount, which rules out the mixer.
const ParameterRange& BuiltinParameter(DSPType type, int index) { return FindBuiltin(type)->parameters[index]; }

const char* BuiltinName(DSPType type)
{
    const BuiltinEntry* e = FindBuiltin(type);
    return e != nullptr ? e->name : "";
}

bool CreateEffect(DSPRender& render, DSPType type, int sampleRate, int channels)
{
    render.effect = nullptr;
    switch (type)
    {
        // These two keep nothing between blocks, so they succeed with a null effect. Null alone
        // therefore does not mean failure; the return value does.
        case kDSPTypeMixer:
        case kDSPTypeDistortion:
            return true;
        case kDSPTypeLowpass:
        case kDSPTypeHighpass:
        {
            BiquadState* s = AllocateState<BiquadState>(type, 0, nullptr);
            if (s == nullptr)
                return false;
            s->channels = channels;
            // No parameter in the filters' ranges is negative, so the first block finds a mismatch
            // and designs the filter.
            s->cutoff = s->q = -1.0f;
            render.effect = s;
            return true;
        }
        case kDSPTypeEcho:
        {
            // Five seconds, the longest echo delay, plus two frames: 240002 at 48000 Hz, which
            // holds the full 240000 within the limit of capacity - 1. The product is taken in 64
            // bits so that a high rate does not overflow an int.
            const uint32_t capacity = (uint32_t)((int64_t)sampleRate * 5 + 2);
            float* line = nullptr;
            EchoState* s = AllocateState<EchoState>(type, (size_t)capacity * channels, &line);
            if (s == nullptr)
                return false;
            s->channels = channels;
            s->capacity = capacity;
            s->line = line;
            // The memory comes zeroed, so the unit can start idle and costs almost nothing until
            // sound arrives.
            s->idle = true;
            render.effect = s;
            return true;
        }
        case kDSPTypeChorus:
        {
            // The longest delay with the deepest swing, plus room for interpolation.
            const uint32_t capacity = (uint32_t)(sampleRate / 5 + 4);
            float* line = nullptr;
            ChorusState* s = AllocateState<ChorusState>(type, (size_t)capacity * channels, &line);
            if (s == nullptr)
                return false;
            s->channels = channels;
            s->capacity = capacity;
            s->line = line;
            s->idle = true;
            render.effect = s;
            return true;
        }
        case kDSPTypeSfxReverb:
            return CreateReverbEffect(render.effect, sampleRate);
        default:
            return false;
    }
}

void FreeEffect(DSPRender& render)
{
    if (render.effect == nullptr)
        return;
    // The reverb has its own release function; the other effects are one block from AllocateState.
    // Clearing the pointer afterwards makes a second call do nothing.
    if (render.effect->type == kDSPTypeSfxReverb)
        FreeReverbEffect(render.effect);
    else
        KitFree(render.effect, "DSP::release");
    render.effect = nullptr;
}

// Forgets past sound but keeps parameters and memory. The unit must have an effect, which mixer
// and distortion units do not.
void ResetEffect(DSPRender& render)
{
    EffectState* e = render.effect;
    switch (e->type)
    {
        case kDSPTypeLowpass:
        case kDSPTypeHighpass:
            // Only the history goes; the coefficients still fit the parameters, so no new design
            // is needed.
            memset(static_cast<BiquadState*>(e)->z, 0, sizeof(BiquadState::z));
            break;
        case kDSPTypeEcho:
        {
            EchoState* s = static_cast<EchoState*>(e);
            memset(s->line, 0, (size_t)s->capacity * s->channels * sizeof(float));
            // The line is zero again, as idle requires. The silence count can keep its old value,
            // because the block that ends idling has sound in it and sets the count to 0.
            s->idle = true;
            break;
        }
        case kDSPTypeChorus:
        {
            ChorusState* s = static_cast<ChorusState*>(e);
            memset(s->line, 0, (size_t)s->capacity * s->channels * sizeof(float));
            // The modulation also starts over, so the same input after a reset gives the same
            // output.
            s->phase = 0.0;
            s->idle = true;
            break;
        }
        case kDSPTypeSfxReverb:
            ResetReverbEffect(e);
            break;
        default:
            break;
    }
}

// The choice goes by the type of the unit rather than that of its effect, since a distortion unit
// has no effect to ask. The channel count must not exceed the one given to CreateEffect, as the
// delay lines were sized for it; a changed rate is caught by the delay limits and the biquads'
// design check.
void ProcessEffect(DSPRender& render, const float* in, float* out, unsigned int frames, int channels, int sampleRate)
{
    const size_t count = (size_t)frames * (size_t)channels;
    switch (render.type)
    {
        case kDSPTypeLowpass:
        case kDSPTypeHighpass:
            ProcessBiquad(*static_cast<BiquadState*>(render.effect), render.params, in, out, frames, channels,
                          sampleRate);
            break;
        case kDSPTypeEcho:
            ProcessEcho(*static_cast<EchoState*>(render.effect), render.params, in, out, frames, channels, sampleRate);
            break;
        case kDSPTypeDistortion:
            ProcessDistortion(render.params, in, out, count);
            break;
        case kDSPTypeChorus:
            ProcessChorus(*static_cast<ChorusState*>(render.effect), render.params, in, out, frames, channels,
                          sampleRate);
            break;
        case kDSPTypeSfxReverb:
            ProcessReverbEffect(render.effect, render.params, in, out, frames, channels, sampleRate);
            break;
        default:
            // The mixer passes its input through. This is a memcpy, so in and out must not overlap
            // here.
            memcpy(out, in, count * sizeof(float));
            break;
    }
}
}  // namespace detail
}  // namespace soundkit
