/*
 * Adds a swirling velocity, the curl of three noise potentials, to a range of particles. Update
 * advances the scroll, rejects settings the sampler can't handle, cuts the range into jobs and
 * waits for them. Each job runs one of six instances of a template, chosen by dimension and by
 * shared or separate axes, and works through its particles in chunks: strengths first, then the
 * curl, then the optional remap, then the sum into animatedVelocity. Jobs only read the module and
 * write disjoint particle ranges, so they need no locks. The table at the end exposes some of the
 * settings to animation.
 */
#include "Runtime/ParticleSystem/Modules/NoiseModule.h"

#include <math.h>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ParticleSystem/Modules/Noise/PerlinNoise.h"
#include "Runtime/ParticleSystem/Modules/ParticleCurveLanes.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

const char* const kNoiseDimensionsError = "Unexpected number of dimensions passed to particle noise";

namespace
{
    constexpr float kNoiseLimit = 100000.0f;
    constexpr float kNoiseMinFrequency = 0.0001f;
    // The frequency a step samples at, whatever an animation stored.
    constexpr float kNoiseSampleMinFrequency = 0.00001f;
    // A multiple of 4, and it has to stay one: GetJobLayout relies on it to keep the last job from
    // being empty.
    constexpr size_t kNoiseJobParticles = 500;
    // The shift between the three potential components' samples.
    constexpr float kNoiseSampleShift = 100.0f;
    constexpr float kNoiseSystemOffsetScale = 100.0f;
    // Scratch of a call's job list and records on the stack up to this many jobs.
    constexpr size_t kNoiseStackJobs = 41;

    // A NaN fails the comparison, and fminf then returns its other operand, so NaN becomes the
    // upper limit.
    float NoiseClamp(float value, float low, float high) { return value < low ? low : fminf(value, high); }
    int32_t NoiseClamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : (value > high ? high : value); }

    // One job's share of the work, with first and end as absolute particle indices. It holds
    // pointers to the module and the particles, so both must outlive the job.
    struct NoiseJobData
    {
        const NoiseModule* module;
        ParticleSystemParticles* particles;
        size_t first;
        size_t end;
        float offset[3];
    };

    // Buffers for one chunk, reused from chunk to chunk. drawRows points into the struct's own
    // draws, so a copy would still write to the original's rows. The remap step overwrites times
    // and draws[0], which is fine only once the strengths are evaluated.
    struct NoiseChunkScratch
    {
        alignas(16) float times[kParticleCurveChunk];
        alignas(16) float draws[3][kParticleCurveChunk];
        alignas(16) float strength[3][kParticleCurveChunk];
        alignas(16) float curl[3][kParticleCurveChunk];
        alignas(16) float remapped[kParticleCurveChunk];
        float* drawRows[3] = {draws[0], draws[1], draws[2]};
    };

    void EvaluateNoiseCurve(const MinMaxCurve& curve, const float* times, const float* randoms, size_t n, float* out)
    {
        EvaluateParticleCurve(curve, times, ParticleCurveUsesRandom(curve) ? randoms : nullptr, n, out);
    }

    // The field scrolls along the last coordinate the dimension uses.
    template<int Dimension>
    void ScrollNoiseCoordinate(NoiseCoordinates& c, NoiseLanes scroll)
    {
        if constexpr (Dimension == 1)
            c.a += scroll;
        else if constexpr (Dimension == 2)
            c.b += scroll;
        else
            c.c += scroll;
    }

    // Dimension and SeparateAxes are template arguments, so the inner loops carry no branch on
    // them.
    template<int Dimension, bool SeparateAxes>
    void NoiseJob(void* userData)
    {
        const NoiseJobData& job = *static_cast<const NoiseJobData*>(userData);
        const NoiseModule& m = *job.module;
        ParticleSystemParticles& p = *job.particles;
        const float f = fmaxf(m.frequency, kNoiseSampleMinFrequency);
        const float inv = 1.0f / f;
        // The noise slopes carry a factor f from the chain rule. Multiplying by 1 / f takes it
        // out, so a finer field doesn't also push harder.
        const float damp = m.damping ? inv : 1.0f;
        const NoiseLanes frequency = SplatMotionLanes(f);
        const NoiseLanes scale = SplatMotionLanes(m.octaveScale);
        const NoiseLanes multiplier = SplatMotionLanes(m.octaveMultiplier);
        const int octaves = m.octaves;
        const NoiseLanes scroll = SplatMotionLanes(m.scrollOffset);
        const NoiseLanes shift = SplatMotionLanes(kNoiseSampleShift);
        const NoiseLanes ox = SplatMotionLanes(kNoiseSystemOffsetScale * job.offset[0]);
        const NoiseLanes oy = SplatMotionLanes(kNoiseSystemOffsetScale * job.offset[1]);
        const NoiseLanes oz = SplatMotionLanes(kNoiseSystemOffsetScale * job.offset[2]);
        const MinMaxCurve* const strengths[3] = {&m.strength, SeparateAxes ? &m.strengthY : &m.strength,
                                                 SeparateAxes ? &m.strengthZ : &m.strength};
        const MinMaxCurve* const remaps[3] = {&m.remap, SeparateAxes ? &m.remapY : &m.remap,
                                              SeparateAxes ? &m.remapZ : &m.remap};
        NoiseChunkScratch s;
        ForEachParticleChunk(job.first, job.end, [&](size_t first, size_t n) {
            ParticleNormalizedAges(p.agePercent.data() + first, n, s.times);
            ParticleStreamDraws3(p.randomSeed.data() + first, kParticleRandomNoise, n, s.drawRows);
            // With shared axes only row 0 is filled, and the final loop reads that row for all
            // three axes.
            for (int a = 0; a < (SeparateAxes ? 3 : 1); ++a)
            {
                EvaluateNoiseCurve(*strengths[a], s.times, s.draws[a], n, s.strength[a]);
                for (size_t k = 0; k < n; ++k)
                    s.strength[a][k] *= damp;
            }

            const float* position[3] = {p.position[0].data() + first, p.position[1].data() + first,
                                        p.position[2].data() + first};
            // Groups of four run past n when n isn't a multiple of 4: for n = 5 the second group
            // reads positions 4 to 7, so the streams must be readable up to there.
            for (size_t k = 0; k < n; k += 4)
            {
                const NoiseLanes x = LoadMotionLanes(position[0] + k) + ox;
                const NoiseLanes y = LoadMotionLanes(position[1] + k) + oy;
                const NoiseLanes z = LoadMotionLanes(position[2] + k) + oz;
                // The sampler returns slopes along the first two coordinates only, so each
                // potential lists first the two axes the curl needs: s1 gives d/dz and d/dy, s2
                // d/dx and d/dz, s3 d/dy and d/dx. Reordering the coordinates means reordering the
                // differences below. The shift keeps the potentials from reading the same part of
                // the field.
                NoiseCoordinates s1{z, y, x}, s2{x + shift, z, y}, s3{y, x + shift, z};
                for (NoiseCoordinates* c : {&s1, &s2, &s3})
                    ScrollNoiseCoordinate<Dimension>(*c, scroll);
                const NoiseDerivatives d1 = FractalPerlinDerivatives<Dimension>(s1, frequency, octaves, scale, multiplier);
                const NoiseDerivatives d2 = FractalPerlinDerivatives<Dimension>(s2, frequency, octaves, scale, multiplier);
                const NoiseDerivatives d3 = FractalPerlinDerivatives<Dimension>(s3, frequency, octaves, scale, multiplier);
                // The curl (dA3/dy - dA2/dz, dA1/dz - dA3/dx, dA2/dx - dA1/dy). In one dimension
                // the b slopes are 0, so the x component depends on y alone, y on z and z on x.
                StoreMotionLanes(s.curl[0] + k, d3.a - d2.b);
                StoreMotionLanes(s.curl[1] + k, d1.a - d3.b);
                StoreMotionLanes(s.curl[2] + k, d2.a - d1.b);
            }

            if (m.remapEnabled)
            {
                // The curves are read at the curl mapped from [-2f, 2f] onto [0, 1], with the
                // random value 1 (the upper of two values).
                for (size_t k = 0; k < n; ++k)
                    s.draws[0][k] = 1.0f;
                for (int a = 0; a < 3; ++a)
                {
                    // With f = 0.5 a curl of 0.5 reads the curve at 0.5 * 2 * 0.25 + 0.5 = 0.75.
                    // Values beyond 2f are held at the curve's ends, and a NaN curl reads it at 0.
                    for (size_t k = 0; k < n; ++k)
                        s.times[k] = fminf(1.0f, fmaxf(0.0f, s.curl[a][k] * inv * 0.5f * 0.5f + 0.5f));
                    EvaluateParticleCurve(*remaps[a], s.times, s.draws[0], n, s.remapped);
                    // Undoes the scaling to [-1, 1]. The default line gives 0.5 at 0.75, and 0.5 *
                    // 2 * 0.5 is the 0.5 that went in, so that line changes nothing within the
                    // range.
                    for (size_t k = 0; k < n; ++k)
                        s.curl[a][k] = s.remapped[k] * 2.0f * f;
                }
            }

            for (int a = 0; a < 3; ++a)
            {
                float* animated = p.animatedVelocity[a].data() + first;
                const float* strengthOfAxis = s.strength[SeparateAxes ? a : 0];
                // Adds, to keep what the stream already holds, and stops at n exactly: the surplus
                // lanes of the last group must not reach particles outside the job.
                for (size_t k = 0; k < n; ++k)
                    animated[k] += strengthOfAxis[k] * s.curl[a][k];
            }
        });
    }

    typedef void (*NoiseJobFunction)(void*);

    // dimension must be 1 to 3, since it indexes the table unchecked; Update tests quality before
    // calling.
    NoiseJobFunction SelectNoiseJob(int dimension, bool separateAxes)
    {
        static const NoiseJobFunction kJobs[3][2] = {{NoiseJob<1, false>, NoiseJob<1, true>},
                                                     {NoiseJob<2, false>, NoiseJob<2, true>},
                                                     {NoiseJob<3, false>, NoiseJob<3, true>}};
        return kJobs[dimension - 1][separateAxes ? 1 : 0];
    }

    void ResetRemapLine(MinMaxCurve& curve)
    {
        curve.Reset(kMinMaxCurveCurve, 1.0f);
        Keyframe<float> keys[2] = {Keyframe<float>(0.0f, -1.0f), Keyframe<float>(1.0f, 1.0f)};
        // Slope 2 at both keys equals the rise from -1 to 1 over a width of 1, which makes the
        // cubic between them a straight line, 0 at 0.5.
        keys[0].outSlope = 2.0f;
        keys[1].inSlope = 2.0f;
        curve.GetMaxCurve().AssignSorted(keys, 2);
        curve.optimized = curve.BuildOptimizedCurves();
    }
}

void NoiseModule::ResetDefaults()
{
    enabled = false;
    strength.Reset(kMinMaxCurveConstant, 1.0f);
    strengthY.Reset(kMinMaxCurveConstant, 1.0f);
    strengthZ.Reset(kMinMaxCurveConstant, 1.0f);
    scrollSpeed.Reset(kMinMaxCurveConstant, 0.0f);
    ResetRemapLine(remap);
    ResetRemapLine(remapY);
    ResetRemapLine(remapZ);
    frequency = 0.5f;
    separateAxes = false;
    damping = true;
    octaves = 1;
    octaveMultiplier = 0.5f;
    octaveScale = 2.0f;
    quality = 2;
    remapEnabled = false;
    scrollOffset = 0.0f;
}

void NoiseModule::CheckConsistency()
{
    for (MinMaxCurve* curve : {&strength, &strengthY, &strengthZ, &scrollSpeed, &remap, &remapY, &remapZ})
        curve->SetScalar(NoiseClamp(curve->GetScalar(), -kNoiseLimit, kNoiseLimit));
    frequency = NoiseClamp(frequency, kNoiseMinFrequency, kNoiseLimit);
    octaves = NoiseClamp(octaves, 1, kNoiseMaxOctaves);
    // A multiplier of 0 or more keeps the octave weight sum at 1 or above, so Update's zero test
    // matters only for values written after this clamp.
    octaveMultiplier = NoiseClamp(octaveMultiplier, 0.0f, 1.0f);
    octaveScale = NoiseClamp(octaveScale, 1.0f, 4.0f);
    quality = NoiseClamp(quality, 0, 2);
}

// For n = 1001 there are 3 jobs; ceil(1001 / 3) = 334 rounds up to 336, giving jobs of 336, 336
// and 329. The length never exceeds 500 while n is above 500 (count - 1), so the last job always
// has particles. Zero particles give zero jobs and skip the division.
NoiseModule::JobLayout NoiseModule::GetJobLayout(size_t n)
{
    JobLayout layout{(n + kNoiseJobParticles - 1) / kNoiseJobParticles, 0};
    if (layout.count != 0)
        layout.length = (((n + layout.count - 1) / layout.count) + 3) & ~size_t(3);
    return layout;
}

void NoiseModule::Update(const ParticleModulePass& pass, bool firstPass, float time)
{
    const ParticleSystemReadOnlyState& settings = *pass.data.readOnlyState;
    // Comes before the early returns, so the field keeps moving even on a step that has no
    // particles. The random value 1 picks the upper end of a two-valued speed.
    if (firstPass)
        scrollOffset += pass.laneTimes[0] * scrollSpeed.Evaluate(time / settings.lengthInSec, 1.0f);
    if (quality < 0 || quality > 2)
    {
        LogMessage(kNoiseDimensionsError, 0, "", 0, kLogModeError);
        return;
    }
    // Tested once here because every job divides by this sum; a multiplier of -1 with two octaves
    // would make it 0.
    const float weights = FractalNoiseWeightSum(octaves, octaveMultiplier);
    if (weights == 0.0f || !isfinite(weights))
        return;
    const size_t from = pass.from;
    const size_t to = pass.to;
    if (to <= from)
        return;
    const JobLayout layout = GetJobLayout(to - from);

    // Seeded anew on each call, so a system gets the same three offsets every step and its field
    // doesn't jump.
    XorshiftRandom random(settings.randomSeed);
    float offset[3];
    for (float& o : offset)
        o = random.GetFloat();
    const NoiseJobFunction run = SelectNoiseJob(quality + 1, separateAxes);

    NoiseJobData stackRecords[kNoiseStackJobs];
    JobFunctionAndData stackJobs[kNoiseStackJobs];
    const bool onStack = layout.count <= kNoiseStackJobs;
    NoiseJobData* records = onStack ? stackRecords
                                    : static_cast<NoiseJobData*>(MORVA_MALLOC(kMemTempAlloc, layout.count * sizeof(NoiseJobData)));
    JobFunctionAndData* jobs =
        onStack ? stackJobs : static_cast<JobFunctionAndData*>(MORVA_MALLOC(kMemTempAlloc, layout.count * sizeof(JobFunctionAndData)));
    for (size_t k = 0; k < layout.count; ++k)
    {
        const size_t first = from + k * layout.length;
        const size_t end = first + layout.length < to ? first + layout.length : to;
        // The end is cut at to, because the rounded length can overshoot it: 5 particles make one
        // job of length 8.
        records[k] = NoiseJobData{this, &pass.particles, first, end, {offset[0], offset[1], offset[2]}};
        jobs[k] = JobFunctionAndData{run, &records[k]};
    }
    if (layout.count == 1)
        run(&records[0]);
    else
    {
        JobFence fence;
        ScheduleMultipleJobs(fence, jobs, (int)layout.count);
        // The jobs point into records, which may lie on this stack frame, so the wait has to come
        // before the frees and the return.
        SyncFence(fence);
    }
    if (!onStack)
    {
        MORVA_FREE(kMemTempAlloc, records);
        MORVA_FREE(kMemTempAlloc, jobs);
    }
}

// [SECTION] Animation bindings
namespace
{
    NoiseModule& NoiseModuleOf(ParticleSystem& system) { return system.GetModules().noise; }

    // The order is the property index listed with NoiseModulePropertyBindings, so inserting or
    // moving an entry renumbers those after it. octaves, quality, separateAxes and remapEnabled
    // have no entry.
    const ParticleModuleProperty<NoiseModule> kNoiseModuleProperties[] = {
        ParticleSwitchProperty<NoiseModule>("NoiseModule.enabled"),
        ParticleCurveProperty("NoiseModule.strength.scalar", &NoiseModule::strength),
        ParticleCurveProperty("NoiseModule.strengthY.scalar", &NoiseModule::strengthY),
        ParticleCurveProperty("NoiseModule.strengthZ.scalar", &NoiseModule::strengthZ),
        ParticleFloatProperty("NoiseModule.frequency", &NoiseModule::frequency),
        ParticleSwitchProperty("NoiseModule.damping", &NoiseModule::damping),
        ParticleFloatProperty("NoiseModule.octaveMultiplier", &NoiseModule::octaveMultiplier),
        ParticleFloatProperty("NoiseModule.octaveScale", &NoiseModule::octaveScale),
        ParticleCurveProperty("NoiseModule.scrollSpeed.scalar", &NoiseModule::scrollSpeed),
        ParticleCurveProperty("NoiseModule.remap.scalar", &NoiseModule::remap),
        ParticleCurveProperty("NoiseModule.remapY.scalar", &NoiseModule::remapY),
        ParticleCurveProperty("NoiseModule.remapZ.scalar", &NoiseModule::remapZ),
    };
}

NoiseModulePropertyBindings::NoiseModulePropertyBindings()
    : ParticleModuleTableBindings<NoiseModule>(
          kNoiseModuleProperties, (int)(sizeof(kNoiseModuleProperties) / sizeof(kNoiseModuleProperties[0])), &NoiseModuleOf)
{
}
