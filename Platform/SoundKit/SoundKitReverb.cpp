// The reverb: one design for the sfxreverb unit and the global "SFX Reverb". The input,
// summed to one channel, is shaped by Room, RoomHF (a shelf at HFReference) and RoomLF (at
// LFReference) and written to a pre-delay line. Four taps after ReflectionsDelay make the
// early reflections; after ReverbDelay more the signal goes through two all-pass diffusers
// (Diffusion) into a four-line feedback delay network whose lines (scaled by Density) lose
// 60 dB in DecayTime, and DecayTime × DecayHFRatio at HFReference. Left and right take
// different taps and lines. Also here: the Reverb objects that the listener weighs.
#include <math.h>
#include <string.h>

#include "Platform/SoundKit/SoundKitInternal.h"

namespace soundkit
{
namespace detail
{
namespace
{
    constexpr int kLines = 4;
    // The longest line must stay last, because CreateReverbEffect sizes all four lines from the
    // last entry.
    constexpr double kLineSeconds[kLines] = {0.0297, 0.0371, 0.0411, 0.0437};
    constexpr float kLineSigns[kLines] = {1.0f, -1.0f, 1.0f, -1.0f};
    constexpr int kDiffusers = 2;
    constexpr double kDiffuserSeconds[kDiffusers] = {0.0051, 0.0037};
    constexpr int kEarlyTaps = 4;
    constexpr double kEarlyTapSeconds[kEarlyTaps] = {0.0, 0.0043, 0.0097, 0.0153};
    constexpr float kEarlyTapGains[kEarlyTaps] = {0.70f, 0.70f, 0.49f, 0.49f};
    // The longest pre-delay: reflections delay, reverb delay and the last early tap.
    constexpr double kPreDelaySeconds = 0.3 + 0.1 + 0.0153;
    constexpr float kTailFloorReverb = 1e-7f;

    // Lives at the head of one allocation, with the sample rings right behind it. The pointers
    // lead into that same block, so a state must not be copied byte by byte. The four lines share
    // one capacity and one write position; each diffuser has its own length and position.
    struct ReverbState : EffectState
    {
        int rate;
        uint32_t preCapacity;
        uint32_t preWrite;
        float* pre;
        uint32_t lineCapacity;
        uint32_t lineWrite;
        float* lines[kLines];
        float damp[kLines];
        uint32_t diffuserLength[kDiffusers];
        uint32_t diffuserWrite[kDiffusers];
        float* diffusers[kDiffusers];
        float hfState, lfState;
        uint64_t silentFrames;
    };

    uint32_t FramesOf(double seconds, int rate) { return (uint32_t)lrint(seconds * rate); }

    float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

    // Silences the rings and filter states but leaves the write positions alone, since any
    // position is valid in a ring of zeros. silentFrames may stay too: an idle reverb next does
    // work on a block that is not silent, and that block sets it to 0.
    void ClearReverb(ReverbState& s)
    {
        memset(s.pre, 0, (size_t)s.preCapacity * sizeof(float));
        for (int i = 0; i < kLines; ++i)
        {
            memset(s.lines[i], 0, (size_t)s.lineCapacity * sizeof(float));
            s.damp[i] = 0.0f;
        }
        for (int i = 0; i < kDiffusers; ++i)
            memset(s.diffusers[i], 0, (size_t)s.diffuserLength[i] * sizeof(float));
        s.hfState = s.lfState = 0.0f;
        s.idle = true;
    }

    // The one-pole low-pass coefficient a that, with its DC gain kept at 1, answers ratio
    // (at most 1) at angular frequency w: from (1 - a)^2 = ratio^2 (1 - 2a cos w + a^2).
    float DampingFor(float ratio, double w)
    {
        // A ratio of 1 would make c zero and the division below 0 / 0.
        if (ratio >= 1.0f)
            return 0.0f;
        const double r2 = (double)ratio * ratio;
        const double b = 1.0 - r2 * cos(w);
        const double c = 1.0 - r2;
        // The two roots multiply to 1, so the smaller one is taken: it lies below 1 and keeps the
        // filter stable. With ratio 0.5 and w = pi / 2, b is 1, c is 0.75 and a comes to about
        // 0.451.
        const double a = (b - sqrt(b * b - c * c)) / c;
        return (float)a;
    }
}  // namespace

float MillibelsToGain(float millibels)
{
    // 2000 millibels are a factor of ten in amplitude: -2000 gives 0.1 and 1000 about 3.16. At the
    // silence level the answer is exactly 0, which ProcessReverbEffect relies on when it compares
    // room with 0.
    return millibels <= (float)kMillibelSilence ? 0.0f : powf(10.0f, millibels / 2000.0f);
}

bool CreateReverbEffect(EffectState*& effect, int sampleRate)
{
    effect = nullptr;
    const uint32_t preCapacity = FramesOf(kPreDelaySeconds, sampleRate) + 2;
    const uint32_t lineCapacity = FramesOf(kLineSeconds[kLines - 1], sampleRate) + 2;
    uint32_t diffuserLength[kDiffusers];
    size_t floats = preCapacity + (size_t)kLines * lineCapacity;
    for (int i = 0; i < kDiffusers; ++i)
    {
        diffuserLength[i] = FramesOf(kDiffuserSeconds[i], sampleRate) + 1;
        floats += diffuserLength[i];
    }
    const size_t bytes = sizeof(ReverbState) + floats * sizeof(float);
    void* memory = KitAllocate(bytes, kMemoryDspBuffer, "reverb");
    if (memory == nullptr)
        return false;
    memset(memory, 0, bytes);
    ReverbState* s = static_cast<ReverbState*>(memory);
    s->type = kDSPTypeSfxReverb;
    s->rate = sampleRate;
    // The rings are cut from the block in the order in which floats was summed; a new ring needs
    // its share in that sum as well as a step of next here.
    float* next = reinterpret_cast<float*>(static_cast<uint8_t*>(memory) + sizeof(ReverbState));
    s->preCapacity = preCapacity;
    s->pre = next;
    next += preCapacity;
    s->lineCapacity = lineCapacity;
    for (int i = 0; i < kLines; ++i)
    {
        s->lines[i] = next;
        next += lineCapacity;
    }
    for (int i = 0; i < kDiffusers; ++i)
    {
        s->diffuserLength[i] = diffuserLength[i];
        s->diffusers[i] = next;
        next += diffuserLength[i];
    }
    s->idle = true;
    effect = s;
    return true;
}

void FreeReverbEffect(EffectState* effect) { KitFree(effect, "reverb"); }

void ResetReverbEffect(EffectState* effect) { ClearReverb(*static_cast<ReverbState*>(effect)); }

// Handles one block of interleaved samples and keeps the ringing in effect for the next. The rate
// must be the one given to CreateReverbEffect, since the pre-delay ring was sized from it. Each
// input sample is read before its output is written, so in and out may be the same buffer.
void ProcessReverbEffect(EffectState* effect, const float* p, const float* in, float* out, unsigned int frames,
                         int channels, int rate)
{
    ReverbState& s = *static_cast<ReverbState*>(effect);
    const size_t count = (size_t)frames * (size_t)channels;
    const float dry = MillibelsToGain(p[kDSPSfxReverbDryLevel]);
    const float room = MillibelsToGain(p[kDSPSfxReverbRoom]);
    bool silentIn = true;
    for (size_t i = 0; i < count && silentIn; ++i)
        silentIn = in[i] == 0.0f;
    // Silent input alone is not enough to skip the work: until idle is set, an earlier sound may
    // still be ringing in the lines.
    if (room == 0.0f || (silentIn && s.idle))
    {
        // No effect at all: the dry path alone, and nothing left ringing.
        if (room == 0.0f && !s.idle)
            ClearReverb(s);
        for (size_t i = 0; i < count; ++i)
            out[i] = dry * in[i];
        return;
    }
    s.idle = false;

    const float hfGain = MillibelsToGain(p[kDSPSfxReverbRoomHF]);
    const float lfGain = MillibelsToGain(p[kDSPSfxReverbRoomLF]);
    const float earlyGain = MillibelsToGain(p[kDSPSfxReverbReflectionsLevel]);
    const float lateGain = MillibelsToGain(p[kDSPSfxReverbReverbLevel]) * 0.5f;
    // Keeps both reference frequencies below half the sample rate, so that w stays under pi. At
    // 22050 Hz a reference of 20000 Hz becomes 9922.5 Hz.
    const double nyquistGuard = 0.45 * rate;
    const double hfReference = p[kDSPSfxReverbHFReference] < nyquistGuard ? p[kDSPSfxReverbHFReference] : nyquistGuard;
    const double lfReference = p[kDSPSfxReverbLFReference] < nyquistGuard ? p[kDSPSfxReverbLFReference] : nyquistGuard;
    const float hfCoefficient = (float)(1.0 - exp(-2.0 * M_PI * hfReference / rate));
    const float lfCoefficient = (float)(1.0 - exp(-2.0 * M_PI * lfReference / rate));
    const uint32_t preDelay = FramesOf(p[kDSPSfxReverbReflectionsDelay], rate);
    const uint32_t lateDelay = preDelay + FramesOf(p[kDSPSfxReverbReverbDelay], rate);
    uint32_t tapDelay[kEarlyTaps];
    for (int t = 0; t < kEarlyTaps; ++t)
        tapDelay[t] = preDelay + FramesOf(kEarlyTapSeconds[t], rate);
    // Diffusion 100 gives 0.6 and 50 gives 0.3. The coefficient feeds back inside the all-pass, so
    // it has to stay below 1.
    const float diffusion = 0.6f * Clamp(p[kDSPSfxReverbDiffusion], 0.0f, 100.0f) / 100.0f;
    const double densityScale = 0.3 + 0.7 * Clamp(p[kDSPSfxReverbDensity], 0.0f, 100.0f) / 100.0;
    const double decay = Clamp(p[kDSPSfxReverbDecayTime], 0.1f, 20.0f);
    const double hfRatio = Clamp(p[kDSPSfxReverbDecayHFRatio], 0.1f, 1.0f);
    const double w = 2.0 * M_PI * hfReference / rate;
    uint32_t lineLength[kLines];
    float lineGain[kLines], lineDamp[kLines];
    for (int i = 0; i < kLines; ++i)
    {
        // Density 0 shortens the lines to 0.3 of their full time, 100 leaves them whole. The upper
        // limit keeps the delay inside the ring, the lower one keeps it at one frame or more.
        uint32_t length = FramesOf(kLineSeconds[i] * densityScale, rate);
        lineLength[i] = length < 1 ? 1 : (length > s.lineCapacity - 1 ? s.lineCapacity - 1 : length);
        // -60 dB over the decay time: each pass through a line takes its share.
        const double g = pow(10.0, -3.0 * lineLength[i] / (decay * rate));
        const double gHF = pow(10.0, -3.0 * lineLength[i] / (decay * hfRatio * rate));
        const float a = DampingFor((float)(gHF / g), w);
        // The damping filter y = (1 - a) * x + a * y has a gain of 1 at DC, so low frequencies
        // keep exactly g while those at the reference fall to gHF.
        lineGain[i] = (float)g * (1.0f - a);
        lineDamp[i] = a;
    }

    const uint32_t preCapacity = s.preCapacity;
    const uint32_t lineCapacity = s.lineCapacity;
    const float toMono = 1.0f / (float)channels;
    uint32_t preWrite = s.preWrite;
    uint32_t lineWrite = s.lineWrite;
    float hf = s.hfState, lf = s.lfState;
    // Steps back in a ring and wraps once at most, so delay must not be greater than capacity.
    // With write 3, delay 5 and capacity 10 the slot is 8.
    auto back = [](uint32_t write, uint32_t delay, uint32_t capacity) {
        return write >= delay ? write - delay : write + capacity - delay;
    };
    for (unsigned int n = 0; n < frames; ++n)
    {
        const float* frame = in + (size_t)n * channels;
        float x = 0.0f;
        for (int c = 0; c < channels; ++c)
            x += frame[c];
        x *= toMono * room;
        // hf follows the low part of the signal and only the remainder is scaled by hfGain. The
        // next pair does the reverse and scales the low part, so a gain of 1 leaves the signal
        // unchanged in either.
        hf += hfCoefficient * (x - hf);
        x = hf + hfGain * (x - hf);
        lf += lfCoefficient * (x - lf);
        x = (x - lf) + lfGain * lf;
        // Written before the taps are read, so that a tap with a delay of 0 hears this frame and
        // not the oldest one in the ring.
        s.pre[preWrite] = x;

        float earlyLeft = 0.0f, earlyRight = 0.0f;
        for (int t = 0; t < kEarlyTaps; ++t)
        {
            const float v = s.pre[back(preWrite, tapDelay[t], preCapacity)] * kEarlyTapGains[t];
            if (t & 1)
                earlyRight += v;
            else
                earlyLeft += v;
        }
        float u = s.pre[back(preWrite, lateDelay, preCapacity)];
        for (int k = 0; k < kDiffusers; ++k)
        {
            float* d = s.diffusers[k];
            // The slot about to be overwritten holds the oldest sample, so the diffuser's delay is
            // its whole ring length. Changing the length changes the sound, not just the room.
            const uint32_t at = s.diffuserWrite[k];
            const float v = d[at];
            const float y = v - diffusion * u;
            d[at] = u + diffusion * y;
            s.diffuserWrite[k] = at + 1 == s.diffuserLength[k] ? 0 : at + 1;
            u = y;
        }
        float o[kLines];
        float sum = 0.0f;
        for (int i = 0; i < kLines; ++i)
        {
            // Reads all four lines before any is written, because each line's new input depends on
            // the sum over all of them.
            o[i] = s.lines[i][back(lineWrite, lineLength[i], lineCapacity)];
            s.damp[i] = lineGain[i] * o[i] + lineDamp[i] * s.damp[i];
            sum += s.damp[i];
        }
        // Householder feedback (I - 2/N): lossless, so the line gains alone set the decay.
        sum *= 0.5f;
        // A lone damp value of 1 has a halved sum of 0.5 and comes back as 0.5, -0.5, -0.5, -0.5:
        // the squares still add up to 1. New signal enters with alternating signs on top.
        for (int i = 0; i < kLines; ++i)
            s.lines[i][lineWrite] = s.damp[i] - sum + kLineSigns[i] * 0.5f * u;
        const float left = earlyGain * earlyLeft + lateGain * (o[0] + o[2]);
        const float right = earlyGain * earlyRight + lateGain * (o[1] + o[3]);
        float* to = out + (size_t)n * channels;
        // Even channels take the left mix and odd ones the right, so mono output carries the left
        // mix only.
        for (int c = 0; c < channels; ++c)
            to[c] = dry * frame[c] + ((c & 1) ? right : left);
        preWrite = preWrite + 1 == preCapacity ? 0 : preWrite + 1;
        lineWrite = lineWrite + 1 == lineCapacity ? 0 : lineWrite + 1;
    }
    s.preWrite = preWrite;
    s.lineWrite = lineWrite;
    // A one-pole state shrinks for ever without reaching zero; cutting it off keeps it out of the
    // denormal range, where arithmetic can be very slow.
    s.hfState = fabsf(hf) < 1e-20f ? 0.0f : hf;
    s.lfState = fabsf(lf) < 1e-20f ? 0.0f : lf;

    // Silent input for longer than the pre-delay and a tail below the floor: done ringing.
    s.silentFrames = silentIn ? s.silentFrames + frames : 0;
    // Until this many silent frames have passed, sound may still be waiting in the pre-delay ring,
    // and clearing would swallow an echo not yet heard. Both the line states and the block's
    // output must be under the floor, as a low late level could hide lines that still ring.
    if (silentIn && s.silentFrames > preCapacity)
    {
        float peak = 0.0f;
        for (int i = 0; i < kLines; ++i)
            peak = fabsf(s.damp[i]) > peak ? fabsf(s.damp[i]) : peak;
        for (size_t i = 0; i < count; ++i)
            peak = fabsf(out[i]) > peak ? fabsf(out[i]) : peak;
        if (peak < kTailFloorReverb)
            ClearReverb(s);
    }
}

// Expects values already limited by Clamped. The integer millibel levels become floats here and
// are turned into gains only in ProcessReverbEffect.
void ReverbParametersFrom(const ReverbProperties& r, float* p)
{
    p[kDSPSfxReverbDryLevel] = (float)kMillibelSilence;  // the dry signal takes the normal path
    p[kDSPSfxReverbRoom] = (float)r.Room;
    p[kDSPSfxReverbRoomHF] = (float)r.RoomHF;
    p[kDSPSfxReverbDecayTime] = r.DecayTime;
    p[kDSPSfxReverbDecayHFRatio] = r.DecayHFRatio;
    p[kDSPSfxReverbReflectionsLevel] = (float)r.Reflections;
    p[kDSPSfxReverbReflectionsDelay] = r.ReflectionsDelay;
    p[kDSPSfxReverbReverbLevel] = (float)r.Reverb;
    p[kDSPSfxReverbReverbDelay] = r.ReverbDelay;
    p[kDSPSfxReverbDiffusion] = r.Diffusion;
    p[kDSPSfxReverbDensity] = r.Density;
    p[kDSPSfxReverbHFReference] = r.HFReference;
    p[kDSPSfxReverbRoomLF] = (float)r.RoomLF;
    p[kDSPSfxReverbLFReference] = r.LFReference;
}

// [SECTION] Reverb objects
namespace
{
    constexpr int kInitialReverbCapacity = 4;

    // Resolves a handle for the Reverb methods; reverb is null when the handle does not match a
    // live record. The order of the members matters, since lock must be built before the other two
    // read it. The pointer leads into an array that createReverb may replace, so it must not be
    // kept beyond this object.
    struct ReverbAccess
    {
        HandleLock lock;
        ReverbRecord* reverb;
        int index;
        explicit ReverbAccess(const Reverb* handle)
            : lock(handle, kHandleReverb),
              reverb(lock.System() != nullptr ? lock.System()->ReverbFor(lock.Bits()) : nullptr),
              index((int)lock.Bits().index)
        {
        }
    };

    // Has to run before Clamped: both comparisons in Clamp are false for a NaN, which would pass
    // through unchanged.
    bool FiniteProperties(const ReverbProperties& p)
    {
        const float values[] = {p.EnvDiffusion, p.DecayTime,      p.DecayHFRatio,    p.DecayLFRatio, p.ReflectionsDelay,
                                p.ReverbDelay,  p.ModulationTime, p.ModulationDepth, p.HFReference,  p.LFReference,
                                p.Diffusion,    p.Density};
        for (float v : values)
            if (!IsFinite(v))
                return false;
        return true;
    }

    int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

    // Pulls values into range instead of refusing them, so a DecayTime of 0 is stored as 0.1. The
    // limits of 0.3 and 0.1 on the two delays match the sum in kPreDelaySeconds; raising them
    // needs a longer pre-delay ring.
    ReverbProperties Clamped(const ReverbProperties& p)
    {
        ReverbProperties r = p;
        r.EnvDiffusion = Clamp(p.EnvDiffusion, 0.0f, 1.0f);
        r.Room = ClampInt(p.Room, kMillibelSilence, 0);
        r.RoomHF = ClampInt(p.RoomHF, kMillibelSilence, 0);
        r.RoomLF = ClampInt(p.RoomLF, kMillibelSilence, 0);
        r.DecayTime = Clamp(p.DecayTime, 0.1f, 20.0f);
        r.DecayHFRatio = Clamp(p.DecayHFRatio, 0.1f, 2.0f);
        r.DecayLFRatio = Clamp(p.DecayLFRatio, 0.1f, 2.0f);
        r.Reflections = ClampInt(p.Reflections, kMillibelSilence, 1000);
        r.ReflectionsDelay = Clamp(p.ReflectionsDelay, 0.0f, 0.3f);
        r.Reverb = ClampInt(p.Reverb, kMillibelSilence, 2000);
        r.ReverbDelay = Clamp(p.ReverbDelay, 0.0f, 0.1f);
        r.ModulationTime = Clamp(p.ModulationTime, 0.04f, 4.0f);
        r.ModulationDepth = Clamp(p.ModulationDepth, 0.0f, 1.0f);
        r.HFReference = Clamp(p.HFReference, 20.0f, 20000.0f);
        r.LFReference = Clamp(p.LFReference, 20.0f, 1000.0f);
        r.Diffusion = Clamp(p.Diffusion, 0.0f, 100.0f);
        r.Density = Clamp(p.Density, 0.0f, 100.0f);
        return r;
    }
}  // namespace

ReverbRecord* SystemImpl::ReverbFor(const HandleBits& bits)
{
    if (!initialised || bits.index >= (uint32_t)reverbHighWater)
        return nullptr;
    ReverbRecord& r = reverbs[bits.index];
    // A slot is used again after release, so the index alone proves nothing; the generation tells
    // an old handle from the slot's present owner.
    return r.live && r.generation == bits.generation ? &r : nullptr;
}

Reverb* SystemImpl::ReverbHandle(int reverb) const
{
    return MakeHandle<Reverb>(kHandleReverb, registrySlot, (uint32_t)reverb, reverbs[reverb].generation);
}
}  // namespace detail

using namespace detail;

Result System::createReverb(Reverb** reverb)
{
    SOUNDKIT_FAULT_POINT("System::createReverb");
    if (reverb == nullptr)
        return kErrInvalidParam;
    *reverb = nullptr;
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    if (!s->initialised)
        return kErrUninitialized;
    // Grows only when no released slot is left, from 4 to 8 to 16 and so on. Records keep their
    // index when they move, and handles hold index and generation, not addresses, so existing
    // handles stay valid.
    if (s->freeReverbHead == 0 && s->reverbHighWater == s->reverbCapacity)
    {
        int capacity = s->reverbCapacity == 0 ? kInitialReverbCapacity : s->reverbCapacity * 2;
        if (capacity > (int)kMaxObjectIndex)
            return kErrMemory;
        ReverbRecord* grown = KitAllocateArray<ReverbRecord>((size_t)capacity, kMemoryNormal, "System::createReverb");
        if (grown == nullptr)
            return kErrMemory;
        memset(grown, 0, sizeof(ReverbRecord) * (size_t)capacity);
        if (s->reverbCapacity != 0)
            memcpy(grown, s->reverbs, sizeof(ReverbRecord) * (size_t)s->reverbCapacity);
        KitFree(s->reverbs, "System::createReverb");
        s->reverbs = grown;
        s->reverbCapacity = capacity;
    }
    // The shared reverb unit is made along with the first Reverb. If it cannot be connected it is
    // freed and the field stays negative, so a later call tries again. This comes before a slot is
    // taken, so a failure uses none up.
    if (s->globalReverbUnit < 0)
    {
        int unit = s->CreateUnit(kDSPKindGlobalReverb, kDSPTypeSfxReverb, 0);
        if (unit < 0)
            return kErrMemory;
        if (s->Connect(unit, s->outputUnit, 1.0f, -1) < 0)
        {
            s->FreeUnitNow(unit);
            return kErrMemory;
        }
        s->globalReverbUnit = unit;
    }
    int index;
    // The list stores index + 1, so 0 can mean empty: releasing slot 2 sets the head to 3, and the
    // next create takes 3 - 1 = 2. nextFree must be read before the record is wiped below.
    if (s->freeReverbHead != 0)
    {
        index = s->freeReverbHead - 1;
        s->freeReverbHead = s->reverbs[index].nextFree;
    }
    else
    {
        index = s->reverbHighWater++;
    }
    ReverbRecord& r = s->reverbs[index];
    memset(&r, 0, sizeof(r));
    r.generation = NewGeneration();
    r.live = true;
    r.active = true;
    r.properties = kReverbPresets[kReverbPresetOff];
    *reverb = s->ReverbHandle(index);
    return kOk;
}

Result Reverb::release()
{
    SOUNDKIT_FAULT_POINT("Reverb::release");
    ReverbAccess a(this);
    if (a.reverb == nullptr)
        return kErrInvalidHandle;
    SystemImpl& s = *a.lock.System();
    a.reverb->live = false;
    // Changing the generation makes the old handle fail at once, and a second release with it
    // returns kErrInvalidHandle instead of putting the slot on the list twice.
    a.reverb->generation = NewGeneration();
    a.reverb->nextFree = s.freeReverbHead;
    s.freeReverbHead = a.index + 1;
    return kOk;
}

// A null position keeps the old one and changes the distances only. Everything is checked before
// the first write, so a refused call leaves the record as it was. Equal distances are allowed.
Result Reverb::set3DAttributes(const Vector* position, float minDistance, float maxDistance)
{
    SOUNDKIT_FAULT_POINT("Reverb::set3DAttributes");
    if (!IsFinite(minDistance) || !IsFinite(maxDistance) ||
        (position != nullptr && (!IsFinite(position->x) || !IsFinite(position->y) || !IsFinite(position->z))))
        return kErrInvalidFloat;
    if (minDistance < 0.0f || maxDistance < minDistance)
        return kErrInvalidParam;
    ReverbAccess a(this);
    if (a.reverb == nullptr)
        return kErrInvalidHandle;
    if (position != nullptr)
        a.reverb->position = *position;
    a.reverb->minDistance = minDistance;
    a.reverb->maxDistance = maxDistance;
    return kOk;
}

Result Reverb::setProperties(const ReverbProperties* properties)
{
    SOUNDKIT_FAULT_POINT("Reverb::setProperties");
    if (properties == nullptr)
        return kErrInvalidParam;
    if (!FiniteProperties(*properties))
        return kErrInvalidFloat;
    ReverbAccess a(this);
    if (a.reverb == nullptr)
        return kErrInvalidHandle;
    a.reverb->properties = Clamped(*properties);
    return kOk;
}

Result Reverb::setActive(bool active)
{
    SOUNDKIT_FAULT_POINT("Reverb::setActive");
    ReverbAccess a(this);
    if (a.reverb == nullptr)
        return kErrInvalidHandle;
    // Only the flag changes; position, distances and properties are kept for when the reverb is
    // switched on again.
    a.reverb->active = active;
    return kOk;
}
}  // namespace soundkit
