// Emission and particle birth: room under maxNumParticles, the modules' start values, each
// new particle's own moment inside the step, packing behind the live particles, the
// closed-form batches, the entry of parent particles into their sub-emitters and the
// capacity estimate used at play time.

#include <float.h>
#include <math.h>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMath.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace
{
    // Ceiling for the up-front reservation only: emission itself is bounded by maxNumParticles,
    // not by this value.
    constexpr uint64_t kMaxEstimatedParticles = 50000;
    constexpr float kSubEmitterFallbackStep = 0.02f;

    // Step used to catch sub-emitter particles up with their parent's frame: the fixed time step
    // while the world plays and a time manager exists, otherwise the constant above.
    float SubEmitterStep()
    {
        return IsWorldPlaying() && GetTimeManagerIfExists() != nullptr ? GetTimeManager().GetFixedDeltaTime()
                                                                        : kSubEmitterFallbackStep;
    }
}

// Estimates the peak live count from the longest lifetime and the highest rates. A lifetime of 5
// and a rate of 10 give 50, to which the densest run of bursts is added. The distance rate is
// added to the per-second rate, so it counts as if the emitter covered one unit per second.
uint64_t ParticleSystem::EstimateMaxParticles() const
{
    const ParticleSystemModules& m = *m_Modules;
    const float maxLifetime = m.initial.startLifetime.FindValueRange().max;
    const float rates = maxLifetime * (m.emission.rateOverTime.FindValueRange().max + m.emission.rateOverDistance.FindValueRange().max);
    // A fractional product rounds up to a whole particle; zero or negative products give 0, so a
    // negative float never reaches the unsigned cast.
    const uint64_t rateParticles = rates > 0.0f ? (uint64_t)ceilf(rates) : 0;
    uint64_t burstParticles = 0;
    const int bursts = m.emission.GetBurstCount();
    for (int i = 0; i < bursts; ++i)
    {
        // Sums the bursts whose particles can be alive together with burst i. With times 0, 1, 4,
        // counts 10, 20, 5 and a lifetime of 2, the sums are 30, 20 and 5, so 30 is kept. The
        // inner loop stops at the first burst outside the window, so it relies on bursts being
        // sorted by time.
        uint64_t sum = m.emission.bursts[i].maxCount;
        for (int j = i + 1; j < bursts && m.emission.bursts[j].time <= m.emission.bursts[i].time + maxLifetime; ++j)
            sum += m.emission.bursts[j].maxCount;
        burstParticles = sum > burstParticles ? sum : burstParticles;
    }
    return rateParticles + burstParticles;
}

void ParticleSystem::ReserveForEstimate()
{
    uint64_t n = EstimateMaxParticles();
    n = n < kMaxEstimatedParticles ? n : kMaxEstimatedParticles;
    // A negative maxNumParticles counts as zero here; cast directly, it would wrap to a huge
    // limit.
    const uint64_t limit = m_Modules->initial.maxNumParticles > 0 ? (uint64_t)m_Modules->initial.maxNumParticles : 0;
    n = n < limit ? n : limit;
    // Rounding comes after both limits, so the reservation can exceed them slightly: an estimate
    // of 80 with a maximum of 50 reserves 64.
    m_Particles->Reserve(RoundUpToMultipleOf32((size_t)n));
}

// Makes room for new particles on a four-lane boundary and returns that aligned index. It cuts
// count to what the cap allows and sets start to the old live count. The slots between start and
// the returned index hold no particle until FinishEmission closes them. Callers filter out a zero
// count first, because below the cap the array would still grow to the aligned size.
size_t ParticleSystem::AllocateForEmission(ParticleSystemParticles& particles, size_t& count, size_t& start) const
{
    const size_t n = particles.GetParticleCount();
    const size_t maximum = m_Modules->initial.maxNumParticles > 0 ? (size_t)m_Modules->initial.maxNumParticles : 0;
    start = n;
    const size_t aligned = RoundUpToMultipleOf4(n);
    // A cap lowered below the live count grants nothing until particles die.
    if (n >= maximum)
    {
        count = 0;
        return aligned;
    }
    const size_t limit = n + count < maximum ? n + count : maximum;
    count = limit - n;
    // Pads the new block to whole groups of four. With 5 live particles and 6 requested, aligned
    // is 8 and size is 16: slots 8 to 13 are new, 14 and 15 are padding.
    const size_t size = (aligned + 3 + count) & ~size_t(3);
    particles.Reserve(RoundUpToMultipleOf32(size));
    particles.Resize(size);
    return aligned;
}

// Closes the alignment gap by copying particles from the end of the new block into it, at most
// three of them. With start 5, alignedStart 8 and count 6, slots 11, 12 and 13 go to 5, 6 and 7
// and the size becomes 11. Sources lie at or above alignedStart and targets below it, so no copy
// overwrites a pending source. The order among the new particles is not kept.
void ParticleSystem::FinishEmission(ParticleSystemParticles& particles, size_t alignedStart, size_t start, size_t count)
{
    if (alignedStart > start)
    {
        const size_t gap = alignedStart - start;
        const size_t moved = gap < count ? gap : count;
        const size_t end = alignedStart + count;
        for (size_t k = 0; k < moved; ++k)
        {
            const size_t source = end - moved + k;
            if (source < particles.GetParticleCount())
                particles.CopyParticle(start + k, source);
        }
    }
    particles.Resize(start + count);
}

// Emits count particles within the current step. The first rateCount of them are spread over the
// step; the others, such as bursts, are born at its end.
void ParticleSystem::EmitNow(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, uint64_t rateCount,
                             uint64_t count, float t, float dt, float remainingSteps)
{
    if (count == 0)
        return;
    ParticleSystem& system = *data.system;
    ParticleSystemState& state = *data.state;
    size_t granted = (size_t)count;
    size_t start = 0;
    const size_t aligned = system.AllocateForEmission(particles, granted, start);
    // With a non-zero request, a zero grant means the system is at its cap. Nothing was resized
    // then, so there is no gap to close.
    if (granted == 0)
        return;
    const bool world = data.readOnlyState->moveWithTransform == kParticleSimulationWorld;
    const Matrix4x4f& emitter =
        data.readOnlyState->moveWithTransform == kParticleSimulationLocal ? Matrix4x4f::identity : state.emitterToSimulation;
    InitializeParticles(data, state.emission, world, state.emitterVelocity, emitter, particles, aligned, rateCount, dt, t,
                        remainingSteps, granted, true);
    // InitializeParticles lowers granted for particles that die within the step of their birth, so
    // the packing must use the updated value.
    FinishEmission(particles, aligned, start, granted);
}

// Fills the slots from a onwards, which must already be allocated in whole groups of four with a
// as a multiple of four. Start values and shape come first, then speed, then each particle's
// partial step. On return count holds the survivors and the array ends right behind them, with the
// gap before a still open.
void ParticleSystem::InitializeParticles(ParticleSystemUpdateData& data, ParticleSystemEmissionState& emission, bool world,
                                         const Vector3f& emitterVelocity, const Matrix4x4f& emitter,
                                         ParticleSystemParticles& p, size_t a, uint64_t rateCount, float dt, float t,
                                         float remainingSteps, size_t& count, bool shapeFlag)
{
    ParticleSystem& system = *data.system;
    ParticleSystemModules& m = *system.m_Modules;
    // Includes the padding lanes, so the loops below handle full groups; count covers only the
    // real particles.
    const size_t end = p.GetParticleCount();
    m.initial.Start(*data.readOnlyState, p, emitter, a, t);
    if (m.shape.enabled)
        m.shape.Start(data.state->emitterScale, p, EmitTiming{emission.interval, emission.fraction}, emitter, a, shapeFlag,
                      count);
    if (m.lights.enabled)
        m.lights.Start(p, a, count);
    // Multiplies the velocity already stored, so it has to follow the initial and shape modules.
    ApplyStartSpeedAndInheritVelocity(system, p, a, emitterVelocity, t, true, world);

    for (size_t group = a; group < end; group += 4)
    {
        float fraction[4], ageTime[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            const uint64_t k = group + lane - a;
            // The share of the step the particle has already lived: 0 is born at the end, 1 at the
            // start. With emission.fraction 0.5 and interval 0.25, the first four get 0.125,
            // 0.375, 0.625 and 0.875; at a dt of 0.02 the last is 0.0175 seconds old.
            const float f = k < rateCount ? fminf(fmaxf((emission.fraction + (float)k) * emission.interval, 0.0f), 1.0f)
                                          : 0.0f;
            fraction[lane] = f;
            ageTime[lane] = dt * f;
        }
        // The move below reads velocity, animatedVelocity and rotationalSpeed, so the modules run
        // on the group first, each lane with its own age.
        UpdateModulesPreSimulation(data, p, group, group + 4, ageTime, false);
        for (int lane = 0; lane < 4; ++lane)
        {
            const size_t i = group + lane;
            // The shape placed the particle at the end-of-frame emitter: move it back by the
            // emitter's motion since its birth.
            const float sinceBirth = (remainingSteps + fraction[lane]) * dt;
            for (int axis = 0; axis < 3; ++axis)
                p.position[axis].data()[i] += -sinceBirth * emitterVelocity[axis] +
                                              (p.velocity[axis].data()[i] + p.animatedVelocity[axis].data()[i]) * ageTime[lane];
            p.agePercent.data()[i] += ageTime[lane] * 100.0f * p.invStartLifetime.data()[i];
            if (p.usesRotationalSpeed)
                for (int axis = p.uses3DRotation ? 0 : 2; axis < 3; ++axis)
                    p.rotation[axis].data()[i] += p.rotationalSpeed[axis].data()[i] * ageTime[lane];
        }
        if (m.sub.enabled)
            m.sub.Update(ParticleModulePass{data, p, group, group + 4 < a + count ? group + 4 : a + count, ageTime});
    }

    // Only [a, a + count) are new particles; the group tail beyond is dropped.
    size_t live = a + count;
    // A lifetime shorter than ageTime ends here: 0.01 seconds lived out of 0.005 is 200 percent.
    // Exactly 100 survives. Walking downwards lets a kill disturb the slots above i without any
    // untested particle being missed.
    for (size_t i = live; i-- > a;)
        if (p.agePercent[i] > 100.0f)
        {
            KillParticle(data, p, i, live);
            if (count != 0)
                --count;
        }
    p.Resize(a + count);
}

// Scales the stored velocity by the start speed if asked, then handles inherited emitter velocity
// for world simulation in initial mode. Constant curves are added to the velocity once, at birth;
// other curves only record the emitter velocity per particle.
void ParticleSystem::ApplyStartSpeedAndInheritVelocity(ParticleSystem& system, ParticleSystemParticles& p, size_t from,
                                                       const Vector3f& emitterVelocity, float t, bool speed, bool world)
{
    const ParticleSystemModules& m = *system.m_Modules;
    const float length = system.m_ReadOnlyState->lengthInSec;
    // Rounds up to cover the padding lanes, which the group loops process too.
    const size_t end = RoundUpToMultipleOf4(p.GetParticleCount());
    const uint32_t* seeds = p.randomSeed.data();
    if (speed)
        for (size_t i = from; i < end; ++i)
        {
            // Each property adds its own offset to the particle's seed, so a particle draws the
            // same speed whenever it is evaluated. EmitQueuedBatches uses the same offset and
            // therefore gets the same draw.
            const float s = m.initial.startSpeed.Evaluate(t / length, Random01FromSeed(seeds[i] + kParticleRandomStartSpeed));
            for (int axis = 0; axis < 3; ++axis)
                p.velocity[axis].data()[i] *= s;
        }
    if (!world || !m.inheritVelocity.enabled || m.inheritVelocity.GetEffectiveMode() != InheritVelocityModule::kInheritVelocityInitial)
        return;
    const MinMaxCurve& curve = m.inheritVelocity.m_Curve;
    const MinMaxCurveMode mode = curve.GetMode();
    if (mode == kMinMaxCurveConstant || mode == kMinMaxCurveTwoConstants)
    {
        for (size_t i = from; i < end; ++i)
        {
            const float k = curve.Evaluate(t / length, Random01FromSeed(seeds[i] + kParticleRandomInheritVelocity));
            for (int axis = 0; axis < 3; ++axis)
                p.velocity[axis].data()[i] += emitterVelocity[axis] * k;
        }
    }
    else if (p.usesEmitterVelocity)
    {
        // The module applies the curve over the lifetime.
        for (size_t i = from; i < end; ++i)
            for (int axis = 0; axis < 3; ++axis)
                p.emitterVelocity[axis].data()[i] = emitterVelocity[axis];
    }
}

// Records an emission to be turned into particles later by EmitQueuedBatches. The cap is applied
// to the sum of all queued batches: with a maximum of 100 and 80 queued, a request for 50 stores
// 20.
void ParticleSystem::QueueEmissionBatch(uint64_t rateCount, uint64_t count, float t, float dt)
{
    uint64_t queued = 0;
    for (const ParticleSystemEmissionBatch& batch : m_State->emissionBatches)
        queued += (uint64_t)batch.count;
    const uint64_t maximum = m_Modules->initial.maxNumParticles > 0 ? (uint64_t)m_Modules->initial.maxNumParticles : 0;
    const uint64_t limit = queued + count < maximum ? queued + count : maximum;
    if (limit <= queued)
        return;
    // The emission state moves on after this call, so fraction and interval are copied now. The
    // interval is a share of the step; multiplying by dt turns it into seconds.
    m_State->emissionBatches.push_back(ParticleSystemEmissionBatch{
        t, 0.0f, m_State->emission.fraction, m_State->emission.interval * dt, (int32_t)(limit - queued), rateCount});
}

// Rebuilds the particle array from index 0 out of the queued batches, replacing its contents, and
// computes each particle's present state directly from its age instead of stepping. Batches that
// yield particles stay in the queue.
void ParticleSystem::EmitQueuedBatches(ParticleSystemUpdateData& data, ParticleSystemParticles& p)
{
    ParticleSystem& system = *data.system;
    ParticleSystemState& state = *data.state;
    const ParticleSystemReadOnlyState& settings = *data.readOnlyState;
    ParticleSystemModules& m = *system.m_Modules;
    dynamic_array<ParticleSystemEmissionBatch>& batches = state.emissionBatches;
    if (batches.empty())
        return;
    const bool world = settings.moveWithTransform == kParticleSimulationWorld;
    Vector3f gravity = m.initial.GetGravity() * m.initial.gravityModifier.GetScalar();
    // Outside world simulation, positions are kept in local space, so gravity has to be brought
    // there too.
    if (!world)
        gravity = ParticleMultiplyVector(state.worldToLocal, gravity);

    size_t total = 0;
    for (const ParticleSystemEmissionBatch& batch : batches)
        total += (size_t)batch.count;
    // Rounds up to 32 with at least three spare slots past total, so a last group of four fits: 29
    // reserves 32, but 30 reserves 64.
    p.Reserve((total + 34) & ~size_t(31));
    p.Resize(total);
    const Matrix4x4f& emitter = world ? state.emitterToSimulation : Matrix4x4f::identity;
    dynamic_array<size_t> batchEnds(kMemTempAlloc);
    batchEnds.reserve(batches.size());
    size_t running = 0;
    for (const ParticleSystemEmissionBatch& batch : batches)
    {
        m.initial.StartBatch(settings, p, emitter, state.emitterVelocity, batch, running);
        // Holds the end index of each batch. A batch may add fewer particles than its count, so
        // these ends cannot be derived from the counts.
        batchEnds.push_back(running);
    }
    p.Resize(running);
    if (running != 0)
    {
        if (m.shape.enabled)
            m.shape.Start(state.emitterScale, p, EmitTiming{0.0f, 0.0f}, emitter, 0, true, running);
        if (m.lights.enabled)
            m.lights.Start(p, 0, running);
    }

    // Each particle's age since birth is in agePercent; place it by the closed form.
    size_t first = 0;
    for (size_t b = 0; b < batches.size(); ++b)
    {
        const float tau = batches[b].time / settings.lengthInSec;
        for (size_t i = first; i < batchEnds[b]; ++i)
        {
            // Turns the percentage back into seconds: 25 percent with an inverse lifetime of 0.5
            // is 0.5 seconds.
            const float age = p.agePercent[i] * 0.01f / p.invStartLifetime[i];
            const float s = m.initial.startSpeed.Evaluate(tau, Random01FromSeed(p.randomSeed[i] + kParticleRandomStartSpeed));
            for (int axis = 0; axis < 3; ++axis)
            {
                // The old velocity is read once, because both results need it before it is
                // overwritten. With gravity -10, age 0.5, speed 4 and v 1, the position moves by
                // -1.25 + 2 = 0.75 and the velocity becomes -5 + 4 = -1.
                const float v = p.velocity[axis][i];
                p.position[axis][i] += gravity[axis] * age * age * 0.5f + age * s * v;
                p.velocity[axis][i] = gravity[axis] * age + s * v;
            }
        }
        first = batchEnds[b];
    }
    // Batches that produced no particle leave the queue.
    size_t previousEnd = 0;
    // Compacts the queue in place: ends of 3, 3 and 7 drop the second batch. This has to wait
    // until the loop above is done, since that loop pairs batches and batchEnds by index.
    for (size_t b = 0, kept = 0; b < batchEnds.size(); ++b)
    {
        const bool produced = batchEnds[b] != previousEnd;
        previousEnd = batchEnds[b];
        if (produced)
            batches[kept++] = batches[b];
        if (b + 1 == batchEnds.size())
            batches.resize_without_fill(kept);
    }
    p.FillTail();

    size_t count = p.GetParticleCount();
    // Expired particles go before the procedural modules run, so those work on survivors only.
    // Once the count changes, the ranges in batchEnds no longer apply.
    for (size_t i = count; i-- > 0;)
        if (p.agePercent[i] > 100.0f)
            KillParticle(data, p, i, count);
    p.Resize(count);
    if (m.rotation.enabled)
        m.rotation.UpdateProcedural(p, 0, count, m.initial.randomizeRotationDirection);
    if (m.velocity.enabled)
        m.velocity.UpdateProcedural(data, p, 0, count);
    if (m.force.enabled)
        m.force.UpdateProcedural(data, p, 0, count);
}

// Returns the total velocity, including the animated part. Outside world simulation the position
// is transformed as a point and the velocity as a vector, so translation does not affect the
// velocity.
void ParticleSystem::GetParticleWorldPositionAndVelocity(const ParticleSystemUpdateData& data,
                                                         const ParticleSystemParticles& p, size_t index,
                                                         Vector3f& position, Vector3f& velocity)
{
    position = Vector3f(p.position[0][index], p.position[1][index], p.position[2][index]);
    velocity = Vector3f(p.velocity[0][index] + p.animatedVelocity[0][index],
                        p.velocity[1][index] + p.animatedVelocity[1][index],
                        p.velocity[2][index] + p.animatedVelocity[2][index]);
    if (data.readOnlyState->moveWithTransform != kParticleSimulationWorld)
    {
        position = ParticleMultiplyPoint(data.state->localToWorld, position);
        velocity = ParticleMultiplyVector(data.state->localToWorld, velocity);
    }
}

// Builds a request from one parent particle and passes it to the sub-emitter's system. Here a is
// the emission time and b the period it covers. Birth entries emit by distance and by time;
// collision and death entries emit a single burst.
void ParticleSystem::EmitSubEmitterParticles(ParticleSystemEmissionState& emission, ParticleSystemUpdateData& parent,
                                             ParticleSystemParticles& p, int kind, size_t entryIndex,
                                             size_t particleIndex, float a, float b, float c)
{
    const SubEmitterEntry* entries = kind == kSubEmitterBirth ? parent.birth
                                     : kind == kSubEmitterCollision ? parent.collision : parent.death;
    const SubEmitterEntry& entry = entries[entryIndex];
    const size_t i = particleIndex;
    SubEmitterEmitRequest request;
    GetParticleWorldPositionAndVelocity(parent, p, i, request.position, request.velocity);
    const int32_t flags = entry.inheritFlags;
    // Properties that are not inherited get neutral values: white, size one and zero rotation.
    request.color = (flags & kSubEmitterInheritColor) != 0 ? p.color[i] : ColorRGBA32(0xFFFFFFFFu);
    if ((flags & kSubEmitterInheritSize) != 0)
        request.size = p.uses3DSize ? Vector3f(p.size[0][i], p.size[1][i], p.size[2][i])
                                    : Vector3f(p.size[0][i], p.size[0][i], p.size[0][i]);
    else
        request.size = Vector3f(1.0f, 1.0f, 1.0f);
    request.rotation = Vector3f(0.0f, 0.0f, 0.0f);
    request.axisOfRotation = Vector3f(0.0f, 0.0f, 0.0f);
    if ((flags & kSubEmitterInheritRotation) != 0)
    {
        // A single-axis rotation lives in z and is repeated on all three axes, just as a uniform
        // size is repeated from x.
        request.rotation = p.uses3DRotation ? Vector3f(p.rotation[0][i], p.rotation[1][i], p.rotation[2][i])
                                            : Vector3f(p.rotation[2][i], p.rotation[2][i], p.rotation[2][i]);
        if (p.usesAxisOfRotation)
            request.axisOfRotation = Vector3f(p.axisOfRotation[0][i], p.axisOfRotation[1][i], p.axisOfRotation[2][i]);
    }
    request.emission = &emission;
    request.subEmitterIndex = (int32_t)entryIndex;
    request.period = b;
    request.time = a;
    // The part of the parent's frame still to be simulated, which EmitFromParent uses to catch the
    // new particles up.
    request.parentRemainingTime = parent.state->accumulatedDt;

    ParticleSystem& sub = *entry.system;
    const EmissionModule& subEmission = sub.m_Modules->emission;
    if (kind != kSubEmitterBirth)
    {
        // Only the first burst counts for collision and death, so a sub-emitter without bursts
        // emits nothing.
        if (subEmission.GetBurstCount() == 0)
            return;
        request.count = EmissionModule::DrawBurstCount(emission, subEmission.bursts[0]);
        request.rateCount = 0;
        sub.EmitFromParent(request);
        return;
    }
    // Both counts work on the same emission state, whose fraction and interval also set the birth
    // moments. Each count is therefore followed by its own emission before the next one is taken.
    const uint64_t overDistance = subEmission.EmitCountOverDistance(emission, request.velocity, a, b, c);
    request.count = request.rateCount = overDistance;
    sub.EmitFromParent(request);
    uint64_t rateCount = 0;
    // The time window is the last period up to a, cut off at zero: a of 0.01 and b of 0.02 cover 0
    // to 0.01.
    request.count = subEmission.EmitCountOverTime(emission, rateCount, fmaxf(a - b, 0.0f), a, c);
    request.rateCount = rateCount;
    sub.EmitFromParent(request);
}

// Emits the requested particles at the parent particle's position, facing along its velocity, then
// simulates them through the rest of the parent's frame.
void ParticleSystem::EmitFromParent(SubEmitterEmitRequest& request)
{
    ParticleSystemState& state = *m_State;
    const ParticleSystemReadOnlyState& settings = *m_ReadOnlyState;
    ParticleSystemModules& m = *m_Modules;
    // Particles whose lifetime does not outlast the remaining time would be dead by the end of the
    // parent's frame, so none are created.
    if (request.count == 0 || request.parentRemainingTime >= m.initial.startLifetime.GetScalar())
        return;
    ParticleSystemUpdateData data(*this);

    const float speed = Magnitude(request.velocity);
    // A nearly motionless parent gets a zero direction instead of a division by a tiny speed; if
    // no rotation can be built from it, identity is used below.
    const Vector3f direction = speed > 1e-5f ? request.velocity / speed : Vector3f(0.0f, 0.0f, 0.0f);
    const float facing = fabsf(Dot(direction, Vector3f(0.0f, 0.0f, 1.0f)));
    // Blends the up vector from z towards y as the direction nears the z axis, so the two do not
    // become parallel: direction x gives up z, direction z gives up y.
    const Vector3f up = Vector3f(0.0f, 0.0f, 1.0f) * (1.0f - facing) + Vector3f(0.0f, 1.0f, 0.0f) * facing;
    Matrix3x3f rotation;
    if (!LookRotationToMatrix(direction, up, rotation))
        rotation = Matrix3x3f::identity;
    rotation *= state.emitterRotation;
    Matrix4x4f emitter(rotation);
    emitter.Get(0, 3) = request.position.x;
    emitter.Get(1, 3) = request.position.y;
    emitter.Get(2, 3) = request.position.z;
    Vector3f velocity = request.velocity;
    if (settings.moveWithTransform != kParticleSimulationWorld)
    {
        Matrix4x4f local = state.worldToLocal;
        local *= emitter;
        emitter = local;
        velocity = ParticleMultiplyVector(state.worldToLocal, velocity);
    }
    emitter.Scale(state.scalingScale);

    float c = SubEmitterStep();
    // Long catch-ups use coarser steps to limit their number: 12 seconds take 12 steps of 1
    // instead of 600 of 0.02. A step that is already larger is kept, and the system's length caps
    // the replacement.
    if (request.parentRemainingTime > 10.0f)
    {
        if (!(c > 1.0f))
            c = fminf(settings.lengthInSec, 1.0f);
    }
    else if (request.parentRemainingTime > 5.0f)
    {
        if (!(c > 0.2f))
            c = fminf(settings.lengthInSec, 0.2f);
    }
    const float time = settings.looping ? fmodf(request.time, settings.lengthInSec) : request.time;

    // The overrides sit in the module shared by every emission of this system. They must be set
    // before InitializeParticles and reset right after, even when nothing was granted, or later
    // particles would inherit this parent's values.
    m.initial.SetEmitOverrides(request.color, request.size, request.rotation, request.axisOfRotation);
    ParticleSystemParticles& p = *m_Particles;
    size_t granted = (size_t)request.count;
    size_t start = 0;
    const size_t aligned = AllocateForEmission(p, granted, start);
    // World is passed as true whatever the simulation space, because velocity has already been
    // converted; this lets initial velocity inheritance apply to sub-emitters in local space as
    // well.
    if (granted != 0)
        InitializeParticles(data, *request.emission, true, velocity, emitter, p, aligned, request.rateCount,
                            request.period, time, 0.0f, granted, SqrMagnitude(request.axisOfRotation) < 1e-5f);
    m.initial.ResetEmitOverrides();
    // Reached when the cap refused the request or when every new particle died during
    // initialization; shrinking to start also removes the alignment gap.
    if (granted == 0)
    {
        FinishEmission(p, aligned, start, 0);
        return;
    }
    // Catch the new particles up with the rest of the parent's frame.
    if (c > 1e-4f)
    {
        float remaining = request.parentRemainingTime;
        // Runs whole steps only, on the particles from aligned onwards: 0.05 seconds at 0.02 make
        // two steps. It ends early once none of the new particles is left.
        while (remaining >= c && p.GetParticleCount() > aligned && granted != 0)
        {
            SimulateStep(data, p, aligned, &granted, c);
            remaining -= c;
        }
    }
    // Packing comes last, because the steps above need the new particles to start at the aligned
    // index.
    FinishEmission(p, aligned, start, granted);
}
