// The per-frame flow and one update of a particle system: the two player-loop phases, the
// main-thread preparation and completion, time scaling, step subdivision, the module passes
// around integration, and the ageing, moving and killing of particles.

#include <math.h>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemMath.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Renderers/RendererUpdater.h"

namespace
{
    // Four floats handled as one value. Comparing two of them gives a per-lane integer mask, all
    // bits set where true, which Integrate uses to select between values.
    typedef float ParticleLanes __attribute__((vector_size(16)));

    // Update gives up below this step, which also covers a step of zero, so the loop in
    // UpdateSteps has a positive amount to take off the backlog.
    constexpr float kMinimumStep = 1e-5f;
    // The emitter velocity is a movement divided by dt. Updates this short keep the velocity of
    // the update before instead of dividing by almost nothing.
    constexpr float kMinimumVelocityTime = 1e-4f;
    // Backlogs above these take steps of at least min(lengthInSec, the step).
    constexpr float kHugeBacklog = 10.0f;
    constexpr float kHugeBacklogStep = 1.0f;
    constexpr float kLargeBacklog = 5.0f;
    constexpr float kLargeBacklogStep = 0.2f;
    // Used by fixed-step updates while the world is not playing or no time manager exists.
    constexpr float kDefaultFixedStep = 0.02f;

    // Zero stands for "no time passes" and is also the answer without a time manager:
    // BeginUpdateAll then schedules nothing and SyncJobs skips FinishUpdate.
    float FrameDeltaTime()
    {
        const TimeManager* time = GetTimeManagerIfExists();
        return time != nullptr ? time->GetDeltaTime() : 0.0f;
    }

    // The byte copy puts no alignment demand on p, but four floats are read whatever the particle
    // count, so callers round their ranges up to whole groups of four.
    ParticleLanes LoadLanes(const float* p)
    {
        ParticleLanes v;
        __builtin_memcpy(&v, p, sizeof(v));
        return v;
    }

    void StoreLanes(float* p, ParticleLanes v) { __builtin_memcpy(p, &v, sizeof(v)); }
}

// Takes at most one loop off per call. With a length of 5, t = 4.9 and dt = 0.2 give 5.1, which
// wraps to 0.1 and counts one loop; without looping t stays clamped at 5. UpdateSteps relies on
// that clamp to see that playback has ended.
void AdvancePlaybackTime(ParticleSystemState& state, const ParticleSystemReadOnlyState& settings, float dt)
{
    state.t += dt;
    if (settings.looping)
    {
        // The comparison is strict: a time exactly equal to the length stays at the end and wraps
        // in the next step.
        if (state.t > settings.lengthInSec)
        {
            state.t -= settings.lengthInSec;
            state.loopCount += 1;
        }
    }
    else if (state.t > settings.lengthInSec)
        state.t = settings.lengthInSec;
}

// Update calls this on both of its exits. A single block is freed here; the birth, collision and
// death pointers are just reset along with their counts, so no loop over them can run afterwards.
void ParticleSystemUpdateData::ReleaseUpdateContext()
{
    MORVA_FREE(kMemTempJobAlloc, subEmitters);
    subEmitters = birth = collision = death = nullptr;
    subEmitterCount = birthCount = collisionCount = deathCount = 0;
    CollisionModule::FreePlanes(*this);
    ExternalForcesModule::FreeWindZones(*this);
}

// [SECTION] The manager's list
void ParticleSystem::AddToManager()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    // m_ActiveIndex is the system's place in the manager's list, or -1 outside it, so adding a
    // system twice leaves one entry.
    if (m_ActiveIndex >= 0 || manager == nullptr)
        return;
    dynamic_array<ParticleSystem*>& list = manager->GetActiveSystems();
    m_ActiveIndex = (int32_t)list.size();
    list.push_back(this);
}

void ParticleSystem::RemoveFromManager()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (m_ActiveIndex < 0 || manager == nullptr)
        return;
    // Removal in constant time: the last system takes the freed place and learns its new index.
    // From A, B, C, removing A leaves C, B with C at index 0. The list's order is therefore not
    // kept, and loops that remove must look at the same index again.
    dynamic_array<ParticleSystem*>& list = manager->GetActiveSystems();
    ParticleSystem* last = list.back();
    list[m_ActiveIndex] = last;
    last->m_ActiveIndex = m_ActiveIndex;
    list.pop_back();
    // Must come last. When this system is itself the last entry, the assignment through last has
    // just written the old index back into it.
    m_ActiveIndex = -1;
}

// [SECTION] Per-frame flow
void ParticleSystem::BeginUpdateAll()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    const float dt = FrameDeltaTime();
    // A frame without elapsed time schedules no update at all, and neither the frame counter nor
    // the stored delta time of the manager moves.
    if (manager == nullptr || dt == 0.0f || !IsWorldPlayingThisFrame())
        return;
    manager->SetDeltaTime(dt);
    manager->AdvanceFrame();
    dynamic_array<ParticleSystem*>& list = manager->GetActiveSystems();
    // The flags are cleared in a loop of their own. Clearing and marking in one pass would wipe
    // marks already set on systems further down the list.
    for (ParticleSystem* system : list)
        system->m_State->usedAsSubEmitter = false;
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->MarkSubEmitters();
    // Systems not marked as sub emitters. A marked one is not scheduled by itself but through the
    // root that collects it, so it is not updated a second time on its own.
    dynamic_array<ParticleSystem*, alignof(void*)> roots(kMemTempJobAlloc);
    roots.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        // Runs for sub emitters too, ahead of the filter, since their transforms have to be
        // sampled on this thread as well.
        list[i]->PrepareUpdate();
        if (!list[i]->m_State->usedAsSubEmitter)
            roots.push_back(list[i]);
    }
    DistributeCollisionBudget();
    // Geometry writers read the particle arrays that the jobs scheduled below will change, so they
    // are synchronised before any update is scheduled.
    manager->SyncGeometryJobs();

    const double now = GetTimeManager().GetTime();
    dynamic_array<ParticleSystem*, alignof(void*)> fenceSystems(kMemTempJobAlloc);
    dynamic_array<ParticleScheduleEntry, alignof(void*)> schedule(kMemTempJobAlloc);
    {
        // The inner scope destroys the dispatcher before the fences below are waited for.
        JobBatchDispatcher batch(kJobScheduleQueued, ParticleSystemManager::kJobBatchSize);
        for (ParticleSystem* root : roots)
        {
            // The list is reused from root to root. The root is its first entry, ahead of whatever
            // CollectSubEmitters adds.
            schedule.clear();
            schedule.push_back(ParticleScheduleEntry{root, nullptr, 0});
            root->CollectSubEmitters(schedule, 0);
            ScheduleUpdateJobs(schedule, fenceSystems, batch, now);
        }
    }
    // Trigger and world-collision systems finish inside this phase.
    for (size_t i = fenceSystems.size(); i-- > 0;)
        SyncFence(fenceSystems[i]->m_UpdateFence);
}

void ParticleSystem::EndUpdateAll()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (manager == nullptr)
        return;
    dynamic_array<ParticleSystem*>& list = manager->GetActiveSystems();
    // The index moves on only when the system stays. RemoveFromManager puts the last system at i,
    // and that one has not been looked at yet.
    for (size_t i = 0; i < list.size();)
    {
        ParticleSystem& system = *list[i];
        // Must precede the test below, because the update job may still be adding or killing
        // particles until its fence is reached.
        system.SyncJobs(false);
        // Both conditions are needed: a system that stopped emitting stays listed while particles
        // live, and an empty one stays while it may still emit.
        if (system.m_Particles->GetParticleCount() == 0 && system.m_State->stopEmitting)
        {
            system.m_State->playState = kParticleStopped;
            system.m_Modules->lights.ClearLights();
            system.RemoveFromManager();
            continue;
        }
        ++i;
    }
}

void ParticleSystem::UpdateAfterSceneLoad()
{
    // Runs both phases back to back, so the jobs scheduled by the first are finished before the
    // call returns.
    BeginUpdateAll();
    EndUpdateAll();
}

void ParticleSystem::SyncAll()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (manager == nullptr)
        return;
    // Finishes pending updates but leaves drained systems in the list; taking those out is left to
    // EndUpdateAll. The size is read again on each turn because FinishUpdate sends messages, whose
    // handlers may change the list.
    dynamic_array<ParticleSystem*>& list = manager->GetActiveSystems();
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->SyncJobs(false);
}

void ParticleSystem::PrepareUpdate()
{
    // The old position has to be saved before the transform is sampled again. Update divides the
    // difference between the two by dt to get the emitter's velocity, and the inverse matrix must
    // come from the newly sampled one.
    m_State->previousPosition = m_State->GetEmitterPosition();
    SampleTransform();
    Matrix4x4f::InvertGeneral3D(m_State->localToWorld, m_State->worldToLocal);
    UpdateRigidbodyVelocity();
}

void ParticleSystem::SyncJobs(bool alsoGeometry)
{
    if (m_UpdateJobPending != 0)
    {
        // Cleared before the wait and before FinishUpdate, so a message handler that ends up in
        // SyncJobs again finds nothing pending and does not finish the same update twice.
        m_UpdateJobPending = 0;
        SyncFence(m_UpdateFence);
        if (FrameDeltaTime() != 0.0f)
            FinishUpdate();
    }
    if (alsoGeometry)
        if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
            manager->SyncGeometryJobs();
}

void ParticleSystem::FinishUpdate()
{
    ParticleSystemModules& modules = *m_Modules;
    {
        // The restriction is added to the flags already in force, and the saved value is put back
        // after the messages, so an outer restriction survives this block.
        const int previous = SetCallbackRestrictionFlags(GetCallbackRestrictionFlags() |
                                                         kCallbackRestrictionPhysicsAndAnimationEvents);
        if (modules.collision.enabled && modules.collision.collisionMessages)
            modules.collision.SendCollisionMessages(*this);
        if (modules.trigger.enabled)
            modules.trigger.SendTriggerMessage(*this);
        SetCallbackRestrictionFlags(previous);
        // The lists are emptied after the trigger message, whose handlers may read them, and also
        // when the trigger module has been switched off meanwhile.
        for (auto& list : m_Particles->triggerLists)
            list.clear();
    }
    ParticleSystemRenderer* renderer = GetRenderer();
    if (renderer != nullptr)
        renderer->SetParticleBounds(GetWorldBounds());
    if (modules.lights.enabled)
        RegisterParticleLightsCallback();
    if (m_State->scalingModeChanged)
    {
        // The request is used up even when there is no renderer in a scene to mark.
        m_State->scalingModeChanged = false;
        if (renderer != nullptr && renderer->IsInScene())
            GetRendererUpdater().MarkChanged(*renderer);
    }
}

void ParticleSystem::SimulateNow(int flags, int collisionBudget, float time)
{
    // The same path as the scheduled update, but run to its end on the calling thread.
    // PrepareModules has to fill data before Update reads it, and Update releases that context
    // again.
    ParticleSystemUpdateData data(*this);
    PrepareUpdate();
    PrepareModules(data);
    Update(data, flags, collisionBudget, time);
    FinishUpdate();
}

void ParticleSystem::EnsureParticleArrays()
{
    // Enables the optional per-particle arrays that the active modules will read or write, and so
    // must run before the first step of an update. The trail, 3D size and 3D rotation flags also
    // fall again when no longer needed; the other arrays, once enabled, are left enabled here.
    ParticleSystemParticles& p = *m_Particles;
    const ParticleSystemModules& m = *m_Modules;
    if (const ParticleSystemRenderer* renderer = GetRenderer())
        if (renderer->m_RenderMode == kParticleRenderMesh)
            p.EnableAxisOfRotation();
    // One source is enough: 3D start rotation, a shape that aligns particles to their direction,
    // or a rotation module with separate axes.
    const bool rotation3D = m.initial.rotation3D || (m.shape.enabled && m.shape.alignToDirection) ||
                            (m.rotation.enabled && m.rotation.separateAxes) ||
                            (m.rotationBySpeed.enabled && m.rotationBySpeed.separateAxes);
    if (rotation3D)
        p.Enable3DRotation();
    if (m.rotation.enabled || m.rotationBySpeed.enabled)
        p.EnableRotationalSpeed();
    const bool size3D = m.initial.size3D || (m.size.enabled && m.size.separateAxes) ||
                        (m.sizeBySpeed.enabled && m.sizeBySpeed.separateAxes);
    if (size3D)
        p.Enable3DSize();
    const MinMaxCurveMode inheritMode = m.inheritVelocity.m_Curve.GetMode();
    // The emitter's velocity is kept per particle only if the module inherits the initial velocity
    // through a curve; with the other curve modes the array is not requested.
    if (m.inheritVelocity.enabled && m.inheritVelocity.GetEffectiveMode() == InheritVelocityModule::kInheritVelocityInitial &&
        (inheritMode == kMinMaxCurveCurve || inheritMode == kMinMaxCurveTwoCurves))
        p.EnableEmitterVelocity();
    if (m.trail.enabled)
        p.EnableTrails();
    else
        p.usesTrails = false;
    if (m.lights.enabled)
        p.EnableLights();
    if (m.customData.enabled)
        for (int s = 0; s < CustomDataModule::kStreams; ++s)
            if (m.customData.mode[s] != CustomDataModule::kCustomDataDisabled)
                p.EnableCustomData(s);
    if (!size3D)
        p.uses3DSize = false;
    if (!rotation3D)
        p.uses3DRotation = false;
}

// [SECTION] One update
void ParticleSystem::Update(ParticleSystemUpdateData& data, int flags, int collisionBudget, float dt)
{
    ParticleSystem& system = *data.system;
    ParticleSystemState& state = *data.state;
    const ParticleSystemReadOnlyState& settings = *data.readOnlyState;
    ParticleSystemModules& modules = *system.m_Modules;
    ParticleSystemParticles& particles = *system.m_Particles;

    // At most two accumulators are requested: five birth sub emitters still give two.
    if (modules.sub.enabled && data.birthCount > 0)
        particles.SetEmitAccumulatorCount(data.birthCount < 2 ? (int)data.birthCount : 2);
    // Queries are counted in whole groups of four: a budget of 10 becomes 12, and a negative one
    // becomes 0.
    state.collisionQueries = (int64_t)RoundUpToMultipleOf4(collisionBudget > 0 ? (size_t)collisionBudget : 0);
    const Vector3f position = state.GetEmitterPosition();
    if (state.firstUpdatePending)
    {
        // No velocity jump from wherever the emitter was before this playback.
        state.previousPosition = position;
        // The delay is drawn once, at a true start and not when resuming after culling. It comes
        // from the system's own seed, so the same seed gives the same delay.
        if (state.t == 0.0f && state.cullTime == 0.0)
            state.delayT = settings.startDelay.Evaluate(0.0f, Random01FromSeed(settings.randomSeed));
        state.firstUpdatePending = false;
    }
    // Uses dt before simulationSpeed is applied below, because the emitter moved in real frame
    // time. Scaling first would distort the velocity of a sped-up system.
    if (dt > kMinimumVelocityTime && state.playState == kParticlePlaying)
    {
        if (settings.moveWithTransform == kParticleSimulationWorld)
        {
            // The body's own velocity plus the change of the emitter's offset from the body. If
            // the body goes from 10 to 12 and the emitter from 11 to 13.5 in 0.5 s, the offset
            // grows from 1 to 1.5, which adds 1 to the body's velocity.
            if (state.hasRigidbody)
                state.emitterVelocity = ((state.rigidbodyPreviousPosition - state.previousPosition) -
                                         (state.rigidbodyPosition - position)) / dt + state.rigidbodyVelocity;
            else
                state.emitterVelocity = (position - state.previousPosition) / dt;
        }
        else
            state.emitterVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    }
    // Emptied once per update and not per step, so the events of several steps are still there
    // when FinishUpdate sends the messages.
    particles.collisionEvents.clear();
    system.EnsureParticleArrays();
    if (modules.collision.enabled)
        modules.collision.ConvertPlanesToSimulationSpace(data);

    // A negative speed counts as zero. Without the fixed-step flag the step is then zero as well,
    // and the update ends at the minimum-step test.
    dt *= fmaxf(settings.simulationSpeed, 0.0f);
    float step;
    if ((flags & kParticleUpdateFixedStep) != 0)
        step = IsWorldPlaying() && GetTimeManagerIfExists() != nullptr ? GetTimeManager().GetFixedDeltaTime() : kDefaultFixedStep;
    else
    {
        const TimeManager* time = GetTimeManagerIfExists();
        const float maximum = time != nullptr ? time->GetMaximumParticleDeltaTime() : dt;
        // Splits dt into equal steps no longer than the maximum: 0.1 with a maximum of 0.03 gives
        // ceil(3.33) = 4 steps of 0.025. Without a time manager the maximum is dt itself, hence
        // one step.
        step = dt > maximum ? dt / ceilf(dt / maximum) : dt;
    }
    // Returns before accumulatedDt grows, so this time is dropped and not carried over. The
    // context must still be released here.
    if (step < kMinimumStep)
    {
        data.ReleaseUpdateContext();
        return;
    }

    if (state.playState == kParticlePlaying)
    {
        // The backlog outlives the update: with fixed steps, what is left over after the last
        // whole step waits here for the next one.
        state.accumulatedDt += dt;
        if (!state.stopEmitting && modules.emission.enabled && modules.emission.rateOverDistance.GetScalar() > 0.0f)
        {
            // Emission over distance happens once per update, ahead of the steps, for the whole
            // dt. tt is the playback time the backlog leads to: with t = 4.8, a backlog of 0.4 and
            // a length of 5, looping gives 0.2 and not looping gives 5.
            float tt = state.accumulatedDt + state.t;
            tt = settings.looping ? fmodf(tt, settings.lengthInSec) : fminf(tt, settings.lengthInSec);
            const uint64_t n = modules.emission.EmitCountOverDistance(state.emission, state.emitterVelocity, tt, dt,
                                                                      settings.lengthInSec);
            EmitNow(data, particles, n, n, tt, dt, 0.0f);
        }
        UpdateSteps(data, particles, step, flags);
        // In procedural mode the steps only queued and aged batches; the particles themselves are
        // made here, after the last step.
        if ((flags & kParticleUpdateProcedural) != 0)
            EmitQueuedBatches(data, particles);
    }

    UpdateBounds(system, particles, state);
    // Shape mesh data is given back after the last emission, for the sub emitters' shapes as well,
    // since this update may have emitted from them.
    for (size_t i = 0; i < data.subEmitterCount; ++i)
        data.subEmitters[i].system->m_Modules->shape.ReleaseMeshData();
    modules.shape.ReleaseMeshData();
    if (modules.trail.enabled)
        modules.trail.UpdateAfterSteps(data, particles);
    data.ReleaseUpdateContext();
}

void ParticleSystem::UpdateSteps(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, float s, int flags)
{
    ParticleSystem& system = *data.system;
    ParticleSystemState& state = *data.state;
    const ParticleSystemReadOnlyState& settings = *data.readOnlyState;
    ParticleSystemModules& modules = *system.m_Modules;
    const bool procedural = (flags & kParticleUpdateProcedural) != 0;
    // Works the backlog off in whole steps and leaves the rest in accumulatedDt. With a backlog of
    // 0.05 and a step of 0.02, two steps run and 0.01 remains; a backlog shorter than one step
    // changes nothing.
    float acc = state.accumulatedDt;
    if (acc < s)
        return;
    const float t0 = state.t;
    float c = s;
    do
    {
        // A large backlog is worked off with larger steps; once enlarged, c is kept.
        if (acc > kHugeBacklog)
        {
            // With s = 0.02, a length of 5 and a backlog of 12, c becomes 1. It stays 1 below 10
            // as well, being above the large-backlog step already, until the backlog is down to 5
            // and s applies again.
            if (!(c > kHugeBacklogStep))
                c = fminf(settings.lengthInSec, kHugeBacklogStep);
        }
        else if (acc > kLargeBacklog)
        {
            if (!(c > kLargeBacklogStep))
                c = fminf(settings.lengthInSec, kLargeBacklogStep);
        }
        else
            c = s;

        const float tBefore = state.t;
        // Playback time stands still until the start delay is used up; the delay itself is
        // consumed further down.
        if (state.delayT == 0.0f)
            AdvancePlaybackTime(state, settings, c);
        const float tAfter = state.t;
        // Comes before the emission part of the step, which looks at stopEmitting again.
        // AdvancePlaybackTime clamps to the length, so equality is enough to get here.
        if (tAfter >= settings.lengthInSec && !settings.looping)
            system.StopWithoutSync(true);

        // Living particles are moved before new ones are emitted, so a particle born in this step
        // is not also moved by the full step. Procedural batches have no particles to move yet and
        // just grow older.
        if (procedural)
            for (ParticleSystemEmissionBatch& batch : state.emissionBatches)
                batch.age += c;
        else
            SimulateStep(data, particles, 0, nullptr, c);

        if (!state.stopEmitting)
        {
            // The part of the step left after the start delay. A step spent entirely on waiting
            // leaves nothing, and no emission is counted for it.
            float e = c;
            if (t0 == 0.0f)
                ConsumeStartDelay(state.delayT, e);
            if (e > 0.0f && modules.emission.enabled)
            {
                uint64_t rateCount = 0;
                const uint64_t n =
                    modules.emission.EmitCountOverTime(state.emission, rateCount, tBefore, tAfter, settings.lengthInSec);
                // The last argument of EmitNow is the number of steps still to come after this
                // one. acc has not been reduced yet, so a backlog of 0.06 with c = 0.02 gives 3 -
                // 1 = 2.
                if (procedural)
                    system.QueueEmissionBatch(rateCount, n, tAfter, e);
                else
                    EmitNow(data, particles, rateCount, n, tAfter, e, fmaxf(acc / c - 1.0f, 0.0f));
            }
        }
        acc -= c;
        state.accumulatedDt = acc;
        // Bounds are refreshed between steps only if external forces are on and another step
        // follows; otherwise the single call at the end of Update does it.
        if (!procedural && acc >= c && modules.externalForces.enabled)
            UpdateBounds(system, particles, state);
    } while (acc >= c);
}

void ParticleSystem::SimulateStep(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t first,
                                  size_t* killCounter, float step)
{
    // One step length for all four lanes. The order matters: modules set velocities, Integrate
    // applies them and kills, and the modules after it see the moved survivors.
    const float lanes[4] = {step, step, step, step};
    UpdateModulesPreSimulation(data, particles, first, particles.GetParticleCount(), lanes, true);
    Integrate(data, particles, first, lanes, killCounter);
    UpdateModulesPostSimulation(data, particles, first, lanes);
}

void ParticleSystem::UpdateModulesPreSimulation(ParticleSystemUpdateData& data, ParticleSystemParticles& particles,
                                                size_t from, size_t to, const float* laneTimes, bool wholeStep)
{
    ParticleSystemModules& m = *data.system->m_Modules;
    const ParticleModulePass pass{data, particles, from, to, laneTimes};
    // Belongs to the step and not to particles, so it runs before the return for an empty range: a
    // shape must keep moving while nothing is alive.
    if (wholeStep && m.shape.enabled)
        m.shape.UpdatePerStep(pass);
    if (from == to)
        return;
    const float randomize = m.initial.randomizeRotationDirection;
    const float randomizeLanes[4] = {randomize, randomize, randomize, randomize};
    // The flag tells the initial module whether a rotation module will run after it in this pass.
    if (m.initial.enabled)
        m.initial.Update(pass, m.rotation.enabled || m.rotationBySpeed.enabled);
    if (m.rotation.enabled)
        m.rotation.Update(pass, randomizeLanes);
    if (m.velocity.enabled)
        m.velocity.Update(pass);
    if (m.noise.enabled)
        m.noise.Update(pass, wholeStep, data.state->t);
    if (m.inheritVelocity.enabled)
        m.inheritVelocity.Update(pass);
    if (m.force.enabled)
        m.force.Update(pass);
    if (m.externalForces.enabled)
        m.externalForces.Update(pass);
    // Placed behind the modules that change velocity, so it limits their combined result; rotation
    // by speed follows and sees the limited velocity.
    if (m.clampVelocity.enabled)
        m.clampVelocity.Update(pass);
    if (m.rotationBySpeed.enabled)
        m.rotationBySpeed.Update(pass, randomizeLanes);
    if (m.customData.enabled)
        m.customData.Update(pass);
}

void ParticleSystem::Integrate(ParticleSystemUpdateData& data, ParticleSystemParticles& p, size_t from,
                               const float* laneTimes, size_t* killCounter)
{
    const TrailModule& trail = data.system->m_Modules->trail;
    // A particle past its lifetime waits in place until its trail is empty.
    const bool keepForTrails = trail.enabled && !trail.dieWithParticles && p.usesTrails;
    size_t count = p.GetParticleCount();
    // Whole groups of four are processed, so the arrays need storage up to the rounded count. The
    // extra lanes are computed but not treated as particles.
    const size_t end = RoundUpToMultipleOf4(count);
    const ParticleLanes time = LoadLanes(laneTimes);
    // Age is a percentage of the lifetime: a step of 0.02 s with a lifetime of 2 s adds 0.02 * 100
    // * 0.5 = 1.
    const ParticleLanes ageRate = time * 100.0f;
    const ParticleLanes maxAge = {kParticleMaxAgePercent, kParticleMaxAgePercent, kParticleMaxAgePercent,
                                  kParticleMaxAgePercent};
    const ParticleLanes fullAge = {100.0f, 100.0f, 100.0f, 100.0f};
    float* age = p.agePercent.data();
    const float* inverseLifetime = p.invStartLifetime.data();
    float* position[3] = {p.position[0].data(), p.position[1].data(), p.position[2].data()};
    float* velocity[3] = {p.velocity[0].data(), p.velocity[1].data(), p.velocity[2].data()};
    float* animated[3] = {p.animatedVelocity[0].data(), p.animatedVelocity[1].data(), p.animatedVelocity[2].data()};
    bool anyDead = false;
    // Starts at the beginning of the group that holds from. With from = 6 the loop begins at 4, so
    // particles 4 and 5 are advanced too, by the times given for their lanes.
    for (size_t i = from & ~size_t(3); i < end; i += 4)
    {
        ParticleLanes a = LoadLanes(age + i) + ageRate * LoadLanes(inverseLifetime + i);
        // A particle that reached its lifetime compares above 100 and dies in this step.
        a = a < fullAge ? a : maxAge;
        StoreLanes(age + i, a);
        const auto dead = a > fullAge;
        anyDead |= (dead[0] | dead[1] | dead[2] | dead[3]) != 0;
        for (int axis = 0; axis < 3; ++axis)
        {
            ParticleLanes v = LoadLanes(velocity[axis] + i);
            ParticleLanes w = LoadLanes(animated[axis] + i);
            // Without velocity a dead particle kept for its trail stays where it died. The zeros
            // are stored, so later modules and steps see them too.
            if (keepForTrails)
            {
                v = dead ? ParticleLanes{} : v;
                w = dead ? ParticleLanes{} : w;
                StoreLanes(velocity[axis] + i, v);
                StoreLanes(animated[axis] + i, w);
            }
            StoreLanes(position[axis] + i, LoadLanes(position[axis] + i) + (v + w) * time);
        }
    }
    // Killing is a second pass because it fills a hole with the last particle, which must have
    // been aged and moved by then.
    if (anyDead)
    {
        for (size_t group = from & ~size_t(3); group < count; group += 4)
        {
            // Most groups hold no dead particle: one four-lane test passes them.
            const auto dead = LoadLanes(age + group) > fullAge;
            if ((dead[0] | dead[1] | dead[2] | dead[3]) == 0)
                continue;
            // The particle copied into the hole may be dead itself, so the group is tested again
            // until a pass kills nothing. With six particles, of which 1 and 5 are dead, 5 lands
            // at 1, is found in the next pass and is replaced by 4; four remain.
            bool killed = true;
            while (killed)
            {
                killed = false;
                for (size_t lane = 4; lane-- > 0;)
                {
                    const size_t i = group + lane;
                    // count shrinks during the loop, so this skips both the padding lanes and the
                    // places just given up.
                    if (i >= count || !(age[i] > 100.0f))
                        continue;
                    if (keepForTrails && i < p.trails.slotCount && p.trails.count[i] != 0)
                        continue;
                    KillParticle(data, p, i, count);
                    // The counter goes down per death and stops at zero, since an unsigned value
                    // would wrap.
                    if (killCounter != nullptr && *killCounter != 0)
                        --*killCounter;
                    killed = true;
                }
            }
        }
        // The arrays keep their size until the last kill, because KillParticle lowers just the
        // local count.
        p.Resize(count);
    }
    // Runs after the kills and covers survivors only. Without 3D rotation just axis 2 is in use.
    if (p.usesRotationalSpeed)
    {
        const size_t survivors = RoundUpToMultipleOf4(count);
        for (int axis = p.uses3DRotation ? 0 : 2; axis < 3; ++axis)
        {
            float* rotation = p.rotation[axis].data();
            const float* speed = p.rotationalSpeed[axis].data();
            for (size_t i = from & ~size_t(3); i < survivors; i += 4)
                StoreLanes(rotation + i, LoadLanes(rotation + i) + LoadLanes(speed + i) * time);
        }
    }
}

void ParticleSystem::UpdateModulesPostSimulation(ParticleSystemUpdateData& data, ParticleSystemParticles& particles,
                                                 size_t from, const float* laneTimes)
{
    ParticleSystemModules& m = *data.system->m_Modules;
    // The count is read anew, because Integrate may have removed particles since the earlier pass.
    const ParticleModulePass pass{data, particles, from, particles.GetParticleCount(), laneTimes};
    if (m.sub.enabled)
        m.sub.Update(pass);
    if (m.collision.enabled)
        m.collision.Update(pass);
    if (m.trigger.enabled)
        m.trigger.Update(pass);
    if (m.lights.enabled)
        m.lights.Update(pass);
    // Points left from the time the trail module was on are dropped once it is off; the check
    // avoids clearing empty trails in every step.
    if (m.trail.enabled)
        m.trail.Update(pass);
    else if (particles.trails.slotCount != 0 && particles.trails.HasPoints())
        particles.trails.Clear();
}

void ParticleSystem::KillParticle(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t index,
                                  size_t& count)
{
    // Death sub emitters must run before the copy below, which overwrites the particle they emit
    // from.
    for (size_t i = 0; i < data.deathCount; ++i)
    {
        ParticleSystemEmissionState emission;
        // A temporary emission state takes its seed from the system's random state, which is only
        // read at this point.
        emission.random.SetSeed(data.state->emission.random.x);
        EmitSubEmitterParticles(emission, data, particles, kSubEmitterDeath, i, index, 1e-4f, 1e-4f, 1.0f);
    }
    // The last particle moves into the hole, so particle order is not kept; for the last one
    // itself the copy changes nothing. count must be above zero, and the caller has to resize the
    // arrays afterwards.
    particles.CopyParticle(index, count - 1);
    count -= 1;
}

void ParticleSystem::ClearParticles()
{
    // Batches queued in procedural mode go too, as they would still turn into particles later.
    // Playback time and the emission state are not touched.
    m_Particles->Resize(0);
    for (auto& list : m_Particles->triggerLists)
        list.clear();
    m_Particles->ClearTriggerBits();
    m_State->emissionBatches.clear();
    m_State->cullTime = 0.0;
    m_State->stopTime = 0.0;
}
