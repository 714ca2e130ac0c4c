// The DSP graph's block: the take walks the graph from the output unit through the active
// units (under stateLock) and lists them inputs first; the rendering thread then runs the
// list, each unit once, after the voices have mixed into their groups' mixing units.
#include <math.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Platform/SoundKit/SoundKitInternal.h"

namespace soundkit
{
namespace detail
{
// [SECTION] Block arithmetic
void AddBlock(float* __restrict to, const float* __restrict from, size_t count)
{
    // The index carries over from the vector loop to the scalar one: with count 10 the first
    // handles 0 to 7 and the second 8 and 9. The unaligned loads and stores put no alignment
    // demand on the buffers, but __restrict means they must not overlap.
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(to + i, _mm_add_ps(_mm_loadu_ps(to + i), _mm_loadu_ps(from + i)));
#endif
    for (; i < count; ++i)
        to[i] += from[i];
}

void AddScaledBlock(float* __restrict to, const float* __restrict from, float scale, size_t count)
{
    // An exact 1 changes no sample, so the multiplication is skipped.
    if (scale == 1.0f)
    {
        AddBlock(to, from, count);
        return;
    }
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 s = _mm_set1_ps(scale);
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(to + i, _mm_add_ps(_mm_loadu_ps(to + i), _mm_mul_ps(_mm_loadu_ps(from + i), s)));
#endif
    for (; i < count; ++i)
        to[i] += from[i] * scale;
}

void CopyScaledBlock(float* __restrict to, const float* __restrict from, float scale, size_t count)
{
    // Unlike AddScaledBlock this overwrites the target, so the target needs no clearing first.
    if (scale == 1.0f)
    {
        memcpy(to, from, count * sizeof(float));
        return;
    }
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 s = _mm_set1_ps(scale);
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(to + i, _mm_mul_ps(_mm_loadu_ps(from + i), s));
#endif
    for (; i < count; ++i)
        to[i] = from[i] * scale;
}

void SplitBlock(float* __restrict to, float* __restrict send, const float* __restrict from, float scale, size_t count)
{
    // The scale applies to the send alone; to receives the samples at full level. None of the
    // three buffers may overlap.
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 s = _mm_set1_ps(scale);
    for (; i + 4 <= count; i += 4)
    {
        const __m128 x = _mm_loadu_ps(from + i);
        _mm_storeu_ps(to + i, _mm_add_ps(_mm_loadu_ps(to + i), x));
        _mm_storeu_ps(send + i, _mm_add_ps(_mm_loadu_ps(send + i), _mm_mul_ps(x, s)));
    }
#endif
    for (; i < count; ++i)
    {
        to[i] += from[i];
        send[i] += from[i] * scale;
    }
}

namespace
{

    // Full weight up to minDistance, then a straight line down to 0 at maxDistance: with 10 and
    // 50, a listener 20 away gets (50 - 20) / 40 = 0.75. When the two distances are equal, one of
    // the tests returns before the division by zero.
    float Weight(const ReverbRecord& r, const Vector& listener)
    {
        float dx = listener.x - r.position.x, dy = listener.y - r.position.y, dz = listener.z - r.position.z;
        float d = sqrtf(dx * dx + dy * dy + dz * dz);
        if (d <= r.minDistance)
            return 1.0f;
        if (d >= r.maxDistance)
            return 0.0f;
        return (r.maxDistance - d) / (r.maxDistance - r.minDistance);
    }

    // The numeric fields of a property record, read and written as floats for weighing.
    constexpr int kWeighedFields = 17;
    // The order of the values is the contract with SetFields: a field added or moved here has to
    // change there and in kWeighedFields too.
    void FieldsOf(const ReverbProperties& p, float* f)
    {
        const float values[kWeighedFields] = {p.EnvDiffusion,     (float)p.Room,         (float)p.RoomHF,
                                              (float)p.RoomLF,    p.DecayTime,           p.DecayHFRatio,
                                              p.DecayLFRatio,     (float)p.Reflections,  p.ReflectionsDelay,
                                              (float)p.Reverb,    p.ReverbDelay,         p.ModulationTime,
                                              p.ModulationDepth,  p.HFReference,         p.LFReference,
                                              p.Diffusion,        p.Density};
        memcpy(f, values, sizeof(values));
    }
    // Integer fields are rounded rather than cut, so a weighed -1000.6 becomes -1001. Instance,
    // Environment and Flags are not touched; WeighReverbs picks those from a single reverb.
    void SetFields(ReverbProperties& p, const float* f)
    {
        p.EnvDiffusion = f[0];
        p.Room = (int)lrintf(f[1]);
        p.RoomHF = (int)lrintf(f[2]);
        p.RoomLF = (int)lrintf(f[3]);
        p.DecayTime = f[4];
        p.DecayHFRatio = f[5];
        p.DecayLFRatio = f[6];
        p.Reflections = (int)lrintf(f[7]);
        p.ReflectionsDelay = f[8];
        p.Reverb = (int)lrintf(f[9]);
        p.ReverbDelay = f[10];
        p.ModulationTime = f[11];
        p.ModulationDepth = f[12];
        p.HFReference = f[13];
        p.LFReference = f[14];
        p.Diffusion = f[15];
        p.Density = f[16];
    }
}  // namespace

// Both tests are needed: walkState is left over from earlier walks, and only a stamp equal to
// planStamp shows that it belongs to the plan in use.
bool SystemImpl::IsPulled(int unit) const
{
    return dsps[unit].stamp == planStamp && dsps[unit].walkState == kGraphWalkDone;
}

// Blends the active reverbs by the listener's distance. Weights 1 and 0.5 with decay times 2 and 5
// sum to 4.5 and divide by 1.5 to give 3. With no reverb in reach the result is the off preset as
// it stands.
void SystemImpl::WeighReverbs(ReverbProperties* properties)
{
    // Weights below a total of 1 leave the rest to no reverb; above 1 they are normalised.
    float sum[kWeighedFields] = {};
    float fields[kWeighedFields];
    float total = 0.0f;
    float heaviest = 0.0f;
    const ReverbProperties& off = kReverbPresets[kReverbPresetOff];
    ReverbProperties result = off;
    for (int i = 0; i < reverbHighWater; ++i)
    {
        const ReverbRecord& r = reverbs[i];
        if (!r.live || !r.active)
            continue;
        float w = Weight(r, listenerPosition);
        if (w <= 0.0f)
            continue;
        FieldsOf(r.properties, fields);
        for (int f = 0; f < kWeighedFields; ++f)
            sum[f] += w * fields[f];
        total += w;
        // Fields that cannot be averaged come from the heaviest reverb; on equal weights the lower
        // index keeps them.
        if (w > heaviest)
        {
            heaviest = w;
            result.Instance = r.properties.Instance;
            result.Environment = r.properties.Environment;
            result.Flags = r.properties.Flags;
        }
    }
    if (total > 0.0f)
    {
        if (total >= 1.0f)
        {
            for (int f = 0; f < kWeighedFields; ++f)
                sum[f] /= total;
        }
        else
        {
            // A lone weight of 0.25 takes a quarter of each field from the reverb and three
            // quarters from the off preset, so the reverb fades in as the listener approaches.
            FieldsOf(off, fields);
            for (int f = 0; f < kWeighedFields; ++f)
                sum[f] += (1.0f - total) * fields[f];
        }
        SetFields(result, sum);
    }
    *properties = result;
}

void SystemImpl::BuildPlan()
{
    // Swapping here, before any step is written, means the arrays are not replaced while a block
    // uses them. Clearing spare afterwards leaves plan as their one owner, so they are not freed
    // twice.
    if (spare.steps != nullptr)
    {
        KitFree(plan.steps, "DSP graph");
        KitFree(plan.inputs, "DSP graph");
        KitFree(plan.stack, "DSP graph");
        plan = spare;
        spare = Plan();
    }
    // 0 is skipped when the counter wraps, so no walk carries it as a stamp.
    if (++walkStamp == 0)
        walkStamp = 1;
    const uint32_t stamp = walkStamp;
    planStamp = stamp;
    plan.stepCount = 0;
    // Stays null unless the walk reaches the global reverb unit.
    sendTarget = nullptr;
    // The stamp has already moved on, so with this empty plan IsPulled is false for the units and
    // RenderGraph writes silence.
    if (outputUnit < 0 || !dsps[outputUnit].active)
        return;
    int inputCount = 0;
    int top = 0;
    // A depth-first walk with its own stack instead of recursion. A unit is stamped when pushed
    // and not pushed again in this walk, so unitCapacity entries are enough.
    plan.stack[top++] = outputUnit;
    dsps[outputUnit].stamp = stamp;
    dsps[outputUnit].walkState = kGraphWalkOpen;
    dsps[outputUnit].walkNext = dsps[outputUnit].firstInput;
    while (top > 0)
    {
        const int unit = plan.stack[top - 1];
        DSPRecord& d = dsps[unit];
        if (d.walkNext >= 0)
        {
            const ConnectionRecord& c = connections[d.walkNext];
            // Advanced before the input is pushed, so the walk resumes at the next connection when
            // this unit is on top again.
            d.walkNext = c.nextInput;
            DSPRecord& in = dsps[c.input];
            // The stamp lets a unit that feeds several others be listed once. If A and B feed the
            // output and A also feeds B, the steps are A, B, output. Inactive and releasing units,
            // and those played by a channel, are left out with whatever only they lead to.
            if (in.stamp != stamp && in.active && !in.releasing && in.playingChannel < 0)
            {
                in.stamp = stamp;
                in.walkState = kGraphWalkOpen;
                in.walkNext = in.firstInput;
                plan.stack[top++] = c.input;
            }
            continue;
        }
        // No inputs are left to visit, so the unit is listed after them and their results exist
        // when it runs.
        --top;
        d.walkState = kGraphWalkDone;
        PlanStep& step = plan.steps[plan.stepCount++];
        step.render = d.render;
        step.firstInput = inputCount;
        step.bypass = d.bypass;
        // Inputs are gathered here and not during the descent, because a step needs its entries
        // side by side and the units walked in between add their own. Units the walk left out are
        // passed over.
        for (int c = d.firstInput; c >= 0; c = connections[c].nextInput)
        {
            const DSPRecord& in = dsps[connections[c].input];
            if (in.stamp == stamp && in.walkState == kGraphWalkDone)
                plan.inputs[inputCount++] = PlanInput{in.render, connections[c].mix};
        }
        step.inputCount = inputCount - step.firstInput;
        DSPRender& r = *d.render;
        r.accumulates = false;
        // An earlier request that no block has carried out yet survives; otherwise the flag just
        // takes over resetPending.
        r.reset = r.reset || d.resetPending;
        d.resetPending = false;
        // Copied under stateLock, so a parameter set during the block takes effect at the next
        // take instead of halfway through.
        if (d.kind == kDSPKindBuiltin)
            memcpy(r.params, d.params, sizeof(r.params));
        if (d.kind == kDSPKindGlobalReverb)
        {
            ReverbProperties weighed;
            WeighReverbs(&weighed);
            ReverbParametersFrom(weighed, r.params);
            // Sends gather here even when the weighed Room is silence: the unit decides.
            r.accumulates = true;
            sendTarget = weighed.Room > kMillibelSilence ? r.in : nullptr;
        }
    }
}

// Reads the plan and the render records, not the tables, since it runs outside stateLock.
void SystemImpl::RenderGraph(float* block)
{
    // Counts interleaved samples: 1024 frames of 2 channels are 2048 floats.
    const size_t floats = (size_t)blockLength * (size_t)outputChannels;
    for (int i = 0; i < plan.stepCount; ++i)
    {
        const PlanStep& step = plan.steps[i];
        DSPRender& r = *step.render;
        const PlanInput* inputs = plan.inputs + step.firstInput;
        const float* in;
        // Voices have already mixed into r.in, so the inputs are added on top; copying the first
        // one as below would wipe the voices out.
        if (r.accumulates)
        {
            for (int k = 0; k < step.inputCount; ++k)
                AddScaledBlock(r.in, inputs[k].source->result, inputs[k].mix, floats);
            in = r.in;
        }
        else if (step.inputCount == 0)
        {
            in = silence;
        }
        else if (step.inputCount == 1 && inputs[0].mix == 1.0f && r.kind != kDSPKindCustom)
        {
            in = inputs[0].source->result;
        }
        else
        {
            // The first input is copied, which overwrites the previous block's sum, and the rest
            // are added. A custom unit comes here even for a single input at mix 1, so its
            // callback does not get another unit's buffer.
            CopyScaledBlock(r.in, inputs[0].source->result, inputs[0].mix, floats);
            for (int k = 1; k < step.inputCount; ++k)
                AddScaledBlock(r.in, inputs[k].source->result, inputs[k].mix, floats);
            in = r.in;
        }
        // Done before the bypass test, so a bypassed unit also drops its old memory and does not
        // replay it when switched back on.
        if (r.reset)
        {
            if (r.effect != nullptr)
                ResetEffect(r);
            r.reset = false;
        }
        // These units have nothing to compute: bypassed ones, those without an output buffer,
        // custom ones without a read callback, and the built-in mixer.
        const bool passes = step.bypass || r.out == nullptr || (r.kind == kDSPKindCustom && r.read == nullptr) ||
                            (r.kind == kDSPKindBuiltin && r.type == kDSPTypeMixer);
        if (passes)
        {
            // Only the pointer is handed on. It stays valid for the block because the list runs
            // each unit once and a unit writes only its own buffers.
            r.result = in;
            continue;
        }
        if (r.kind == kDSPKindCustom)
        {
            // The callback gets a copy of its own and a silent output, so one that returns
            // without writing gives silence and one that writes its input harms nobody.
            if (in != r.in)
                memcpy(r.in, in, floats * sizeof(float));
            memset(r.out, 0, floats * sizeof(float));
            r.read(&r.state, r.in, r.out, blockLength, outputChannels, outputChannels);
        }
        else
        {
            // in may be another unit's result or the shared silence, so the effect reads it and
            // writes to r.out alone.
            ProcessEffect(r, in, r.out, blockLength, outputChannels, sampleRate);
        }
        r.result = r.out;
    }
    // The walk starts at the output unit, so it is listed last.
    if (plan.stepCount > 0)
        memcpy(block, plan.steps[plan.stepCount - 1].render->result, floats * sizeof(float));
    else
        memset(block, 0, floats * sizeof(float));
}
}  // namespace detail
}  // namespace soundkit
