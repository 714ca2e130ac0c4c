// Playback control: play, stop, pause-and-advance, clear, the prewarm window, liveness, and
// culling of invisible systems that can be caught up in closed form.

#include <float.h>
#include <math.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace
{
    // AwakeAfterLoad ignores the first two modes after its base call. The last value is the size
    // of the ancestor array in GetMaxSubEmitterLifetime, and so the deepest nesting the search
    // follows.
    enum { kAwakeFromAnimation = 16, kAwakeRefresh = 0, kMaxSubEmitterStack = 256 };
    constexpr float kDefaultPrewarmStep = 0.02f;

    const char* const kPrewarmPrecisionError =
        "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.";

    double Now()
    {
        const TimeManager* time = GetTimeManagerIfExists();
        return time != nullptr ? time->GetTime() : 0.0;
    }

    // Without a time manager the default step is used, so that the prewarm arithmetic still has a
    // non-zero step to take remainders by.
    float FixedStep()
    {
        const TimeManager* time = GetTimeManagerIfExists();
        return time != nullptr ? time->GetFixedDeltaTime() : kDefaultPrewarmStep;
    }

    // The systems a system's sub-emitter list names, in list order.
    void SubEmitterSystems(const ParticleSystem& system, dynamic_array<ParticleSystem*>& out)
    {
        system.GetModules().sub.GetListedSystems(out);
    }

    // Looks only at the first depth entries, the ancestors on the current path, so a system that
    // two separate branches share does not count as a cycle.
    bool OnChain(ParticleSystem* const* chain, size_t depth, const ParticleSystem* system)
    {
        for (size_t i = 0; i < depth; ++i)
            if (chain[i] == system)
                return true;
        return false;
    }

    // Depth-first search for the longest sum of lifetimes down the sub-emitter tree: each level
    // adds its own maximum start lifetime to accumulated. With 5 passed in, a child of 2 and a
    // grandchild of 1 give 7 and then 8, and 8 is returned. Without sub-emitters the result is 0,
    // so the caller still has to compare it with its own lifetime.
    float MaxSubEmitterLifetime(ParticleSystem& system, float accumulated, ParticleSystem** chain, size_t depth)
    {
        dynamic_array<ParticleSystem*> subs(kMemTempAlloc);
        SubEmitterSystems(system, subs);
        float result = 0.0f;
        chain[depth] = &system;
        for (ParticleSystem* sub : subs)
        {
            // A system that lists itself is passed over silently; longer loops are reported and
            // cut below, which keeps the recursion finite and inside the chain array.
            if (sub == &system)
                continue;
            if (OnChain(chain, depth + 1, sub) || depth + 1 >= kMaxSubEmitterStack)
            {
                ReportSubEmitterCycle(system);
                continue;
            }
            const float lifetime = sub->GetModules().initial.startLifetime.FindValueRange().max + accumulated;
            result = fmaxf(result, lifetime);
            result = fmaxf(result, MaxSubEmitterLifetime(*sub, lifetime, chain, depth + 1));
        }
        return result;
    }
}


// Reseeds the modules from the current random seed, so a caller that draws a new seed has to do so
// before this call. The argument changes only how the shape module is prepared.
void ParticleSystem::RunModuleHooks(bool play)
{
    ParticleSystemModules& m = *m_Modules;
    m.initial.ResetSeed(m_ReadOnlyState->randomSeed);
    m.force.ResetSeed(m_ReadOnlyState->randomSeed);
    m.noise.ResetScroll();
    m.collision.ResetSeed(m_ReadOnlyState->randomSeed);
    if (play)
    {
        m.shape.ResetSeed(*m_ReadOnlyState);
        m.lights.ResetSeed(m_ReadOnlyState->randomSeed);
        return;
    }
    m.shape.AwakeAfterLoad(*this, *m_ReadOnlyState);
    m.lights.ResetSeed(m_ReadOnlyState->randomSeed);
}

// Reaches one level down: the sub-emitters of a sub-emitter do not get their hooks from here.
void ParticleSystem::RunPlayHooksWithSubEmitters()
{
    RunModuleHooks(true);
    dynamic_array<ParticleSystem*> subs(kMemTempAlloc);
    SubEmitterSystems(*this, subs);
    for (ParticleSystem* sub : subs)
        sub->RunModuleHooks(true);
}

// Restarts when needRestart is set and otherwise resumes. Simulate passes false for autoPrewarm,
// because AutoPrewarm itself calls Simulate and the two would otherwise recurse without end.
void ParticleSystem::Play(bool autoPrewarm)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    SyncJobs(true);
    ParticleSystemState& state = *m_State;
    ParticleSystemReadOnlyState& settings = *m_ReadOnlyState;
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    ReserveForEstimate();
    // A system used as a sub-emitter gets no delay, prewarm or clock reset here; it is only marked
    // playing and listed. A call while it already plays returns early and keeps its seed.
    if (state.usedAsSubEmitter)
    {
        if (state.playState == kParticlePlaying)
            return;
        state.playState = kParticlePlaying;
        state.needRestart = true;
        AddToManager();
        if (settings.autoRandomSeed && manager != nullptr)
            settings.randomSeed = manager->GetSeedGenerator().Get();
        return;
    }
    if (state.needRestart)
    {
        // The seed has to be drawn before the start delay, the emission reset and the module
        // hooks, as they all take it from the settings.
        if (settings.autoRandomSeed && manager != nullptr)
            settings.randomSeed = manager->GetSeedGenerator().Get();
        state.playState = kParticlePlaying;
        if (settings.prewarm)
        {
            // Simulate leaves the system paused and off the manager's list; the code after the
            // restart block sets it playing again and lists it.
            if (autoPrewarm)
                AutoPrewarm();
        }
        else
            state.delayT = settings.startDelay.Evaluate(0.0f, Random01FromSeed(settings.randomSeed));
        state.t = 0.0f;
        state.loopCount = 0;
        state.isSubEmitter = false;
        state.supportsProcedural = SupportsProcedural();
        state.accumulatedDt = 0.0f;
        state.emission.Reset(settings.randomSeed);
        RunPlayHooksWithSubEmitters();
        // Restarted: a second play only resumes and lists the system.
        state.needRestart = false;
    }
    state.playState = kParticlePlaying;
    state.stopEmitting = false;
    state.firstUpdatePending = true;
    if (state.culled && state.supportsProcedural && !state.isSubEmitter)
    {
        // Stays culled: the renderer keeps the closed-form bounds so the camera can find it.
        if (ParticleSystemRenderer* renderer = GetRenderer())
        {
            SampleTransform();
            Matrix4x4f::InvertGeneral3D(state.localToWorld, state.worldToLocal);
            renderer->SetParticleBounds(GetWorldBounds());
        }
        // Cull stamps cullTime anew, so a later catch-up counts from this play and not from the
        // earlier cull.
        Cull();
        return;
    }
    AddToManager();
}

void ParticleSystem::Stop(bool keepParticles)
{
    SyncJobs(true);
    StopWithoutSync(keepParticles);
}

// Kept particles live out their time: the play state stays as it is while stopEmitting is set, and
// needRestart makes the next Play start over. With no particles left, the system is cleared and
// stopped at once.
void ParticleSystem::StopWithoutSync(bool keepParticles)
{
    m_State->needRestart = true;
    m_State->stopEmitting = true;
    m_State->stopTime = Now();
    if (!keepParticles || m_Particles->GetParticleCount() == 0)
        ClearWithoutSync();
}

void ParticleSystem::Clear()
{
    SyncJobs(true);
    ClearWithoutSync();
}

// Clearing alone does not stop a system that still emits. Only with stopEmitting set does the
// state become stopped, so callers that want a full stop set that flag first.
void ParticleSystem::ClearWithoutSync()
{
    ClearParticles();
    if (m_State->stopEmitting)
    {
        m_State->playState = kParticleStopped;
        m_Modules->lights.ClearLights();
    }
    UpdateBounds(*this, *m_Particles, *m_State);
}

// Without the restart flag this advances from the current state; with it, the system is cleared,
// restarted through Play and simulated over the stretch that ComputePrewarmTime picks. It ends
// paused with needRestart false, so that a later Play continues from here.
void ParticleSystem::Simulate(int flags, float time)
{
    SyncJobs(true);
    ParticleSystemState& state = *m_State;
    const ParticleSystemReadOnlyState& settings = *m_ReadOnlyState;
    if ((flags & kParticleSimulateRestart) == 0)
    {
        state.playState = kParticlePlaying;
        SimulateNow(flags & kParticleSimulateFixedStep, 0, time);
        state.playState = kParticlePaused;
        state.needRestart = false;
        RemoveFromManager();
        return;
    }
    RunPlayHooksWithSubEmitters();
    state.needRestart = true;
    state.stopEmitting = true;
    state.stopTime = Now();
    ClearWithoutSync();
    Play(false);

    float v = 0.0f;
    // A looping system asked for a non-zero time keeps v at 0: its prewarm is worked out for time
    // zero and the whole time is simulated on top. Otherwise v is the time less the start delay,
    // so time 5 with delay 2 leaves 3.
    if (time == 0.0f || !settings.looping)
    {
        v = time;
        if (state.t == 0.0f)
            ConsumeStartDelay(state.delayT, v);
    }
    float simulateTime = 0.0f;
    if (ComputePrewarmTime(v, simulateTime))
    {
        const int procedural = state.supportsProcedural && !state.isSubEmitter ? kParticleUpdateProcedural : 0;
        SimulateNow(kParticleUpdateFixedStep | procedural, 0, simulateTime);
        if (settings.looping && time > 0.0f)
            SimulateNow(kParticleUpdateFixedStep, 0, time);
        state.playState = kParticlePaused;
        state.needRestart = false;
        RemoveFromManager();
        return;
    }
    // With no stretch to simulate, the system ends stopped and empty instead of paused.
    state.needRestart = true;
    state.stopEmitting = true;
    state.stopTime = Now();
    ClearWithoutSync();
}

// Finds the stretch s that has to be simulated to reach time v. Particles born more than one
// window earlier are dead by then, so s is the window plus the part of v that is no whole step.
// With v 7.1, step 0.25, lifetime 2 and duration 10, the remainder is 0.1, start is 5 and s is
// 2.1. It also sets the clock and the emission fraction for that start.
bool ParticleSystem::ComputePrewarmTime(float v, float& s)
{
    ParticleSystemState& state = *m_State;
    const ParticleSystemReadOnlyState& settings = *m_ReadOnlyState;
    const ParticleSystemModules& m = *m_Modules;
    const float step = FixedStep();
    const float lifetime = m.initial.startLifetime.FindValueRange().max;
    const float duration = settings.lengthInSec;
    // A one-shot with duration 5 and lifetime 2 has nothing alive after 7.
    if (!settings.looping && v > duration + lifetime)
        return false;
    const float subLifetime = m.sub.enabled ? GetMaxSubEmitterLifetime(lifetime) : 0.0f;
    const float window = fmaxf(subLifetime, lifetime);
    const float remainder = fmodf(v, step);
    float start = v - window - remainder;
    s = remainder + window;
    // Without prewarm nothing happened before time zero, so the stretch is cut there: v 1 with a
    // window of 2 gives start 0 and s 1.
    if (!settings.prewarm)
    {
        start = fmaxf(start, 0.0f);
        s = fminf(s, v);
    }
    // At speed 2, 4 seconds of system time take 2 seconds of simulation. The floor keeps a speed
    // of zero from dividing by zero.
    s = s / fmaxf(settings.simulationSpeed, 0.001f);
    const float sign = start < 0.0f ? -1.0f : 1.0f;
    const float magnitude = fabsf(start);
    // Moves a negative start into the loop by whole durations: with v 0, window 2 and duration 5,
    // -2 becomes 3, and end becomes 2 + 3 = 5, the loop boundary.
    if (start < 0.0f)
        start += duration * ceilf(-start / duration);
    const float end = magnitude + start;
    state.t = fmodf(start, duration);
    // At large values adding the step changes nothing (1000000 + 0.02 is 1000000 again as a
    // float), and the loop below would never end. The negated test also catches NaN.
    if (!(step + end > end && step + start > start))
    {
        LogMessage(kPrewarmPrecisionError, 0, "", 0, kLogModeError, GetInstanceID());
        return false;
    }
    // The emission accumulator as if the skipped time had passed.
    ParticleSystemEmissionState skipped;
    skipped.Reset(settings.randomSeed);
    bool ran = false;
    // The slack keeps rounding in the repeated additions from causing one step too many. The
    // counts are thrown away; only the fraction left in skipped is used.
    while (start + 1e-4f < end)
    {
        const float a = fmodf(start, duration);
        const float b = fmodf(start + step, duration);
        if (m.emission.enabled)
        {
            m.emission.EmitCountOverDistance(skipped, Vector3f(0.0f, 0.0f, 0.0f), a, step, duration);
            uint64_t rateCount = 0;
            m.emission.EmitCountOverTime(skipped, rateCount, a, b, duration);
        }
        start += step;
        ran = true;
    }
    const float f = ran ? skipped.fraction : 0.0f;
    // For a negative start the loop covered the stretch still to be simulated, so the accumulator
    // begins at the complement: 0.3 gives 0.7, which the same emission brings to a whole number at
    // time zero.
    state.emission.fraction = (sign > 0.0f ? f : 1.0f - f) + 1e-4f;
    return true;
}

float ParticleSystem::GetMaxSubEmitterLifetime(float accumulated) const
{
    ParticleSystem* chain[kMaxSubEmitterStack];
    return MaxSubEmitterLifetime(const_cast<ParticleSystem&>(*this), accumulated, chain, 0);
}

void ParticleSystem::AutoPrewarm()
{
    if (m_ReadOnlyState->prewarm && m_ReadOnlyState->looping)
        Simulate(kParticleSimulateRestart | kParticleSimulateFixedStep, 0.0f);
}

// Takes the delay out of the time: delay 0.5 and time 2 leave time 1.5 and delay 0, while delay 2
// and time 0.5 leave time 0 and delay 1.5.
void ParticleSystem::ConsumeStartDelay(float& delay, float& time)
{
    if (!(delay > 0.0f))
        return;
    delay -= time;
    time = delay > -0.0f ? 0.0f : -delay;
    delay = fmaxf(delay, 0.0f);
}

// The clock at x is taken as the time since the cull added to state.t. Culled at 100 with t 3,
// duration 5 and lifetime 2, a one-shot counts as alive up to 104. A looping system that still
// emits never dies.
bool ParticleSystem::IsAliveAtTime(double x) const
{
    const ParticleSystemState& state = *m_State;
    const ParticleSystemReadOnlyState& settings = *m_ReadOnlyState;
    const float lifetime = m_Modules->initial.startLifetime.GetScalar();
    if (!settings.looping && x - state.cullTime + state.t > settings.lengthInSec + lifetime)
        return false;
    if (state.stopEmitting && x - state.stopTime > lifetime)
        return false;
    return true;
}

// A culled system is off the manager's list, so its play state alone cannot tell that it has run
// out in the meantime; the clock has to.
bool ParticleSystem::IsPlaying() const
{
    if (m_State->culled)
        return IsAliveAtTime(Now()) && m_State->playState == kParticlePlaying;
    return m_State->playState == kParticlePlaying;
}

// [SECTION] Culling
void ParticleSystem::Cull()
{
    if (!IsWorldPlaying())
        return;
    // The flag and the time belong together, since IsAliveAtTime and Uncull measure from cullTime.
    // Jobs must be synced before this; Play and CullIfProcedural do so.
    m_State->culled = true;
    m_State->cullTime = Now();
    RemoveFromManager();
}

void ParticleSystem::CullIfProcedural()
{
    SyncJobs(true);
    const ParticleSystemRenderer* renderer = GetRenderer();
    const ParticleSystemState& state = *m_State;
    // An already culled system is left out, as a second cull would move cullTime forward and lose
    // the time in between.
    if (renderer != nullptr && renderer->IsInScene() && !state.culled && state.supportsProcedural && !state.isSubEmitter)
        Cull();
}

void ParticleSystem::Uncull()
{
    SyncJobs(true);
    ParticleSystemState& state = *m_State;
    const ParticleSystemReadOnlyState& settings = *m_ReadOnlyState;
    if (!state.culled)
        return;
    // Cleared before IsPlaying is asked: with the flag set, a system that died while culled would
    // report false and return without the clearing below. Play would also cull it again.
    state.culled = false;
    if (!IsPlaying() || !IsWorldPlaying())
        return;
    const double now = Now();
    if (!IsAliveAtTime(now))
    {
        state.needRestart = true;
        state.stopEmitting = true;
        state.stopTime = now;
        ClearWithoutSync();
        return;
    }
    const double elapsed = now - state.cullTime;
    const bool stopEmitting = state.stopEmitting;
    const double stopTime = state.stopTime;
    // Whole loops are dropped: 12 seconds at duration 5 become 2. A one-shot keeps the full time.
    const auto wrap = [&settings](float seconds) { return settings.looping ? fmodf(seconds, settings.lengthInSec) : seconds; };
    if (state.stopTime > state.cullTime)
    {
        // Emission stopped while culled: the time before the stop with emission, the rest without.
        state.stopEmitting = false;
        const float a = wrap((float)(state.stopTime - state.cullTime));
        state.playState = kParticlePlaying;
        SimulateNow(kParticleUpdateFixedStep, 0, a);
        state.playState = kParticlePaused;
        state.needRestart = false;
        RemoveFromManager();
        state.stopEmitting = true;
        // Culled at 100, stopped at 103 and seen again at 104 with duration 5, a is 3 and b is 1.
        const float b = wrap((float)elapsed - a);
        state.playState = kParticlePlaying;
        SimulateNow(kParticleUpdateFixedStep, 0, b);
        state.playState = kParticlePaused;
    }
    else
    {
        const float b = wrap((float)elapsed);
        state.playState = kParticlePlaying;
        SimulateNow(kParticleUpdateFixedStep, 0, b);
        state.playState = kParticlePaused;
    }
    // With needRestart false, Play only resumes; a restart would reset the clock that was just
    // caught up. Play also clears stopEmitting, which is why the saved value goes back afterwards.
    state.needRestart = false;
    RemoveFromManager();
    Play(true);
    state.stopEmitting = stopEmitting;
    state.stopTime = stopTime;
}

// [SECTION] Component operations
void ParticleSystem::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (mode == kAwakeFromAnimation || mode == kAwakeRefresh || gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    RunModuleHooks(false);
    // Refreshed before Play, which may simulate a prewarm at once.
    SampleTransform();
    Matrix4x4f::InvertGeneral3D(m_State->localToWorld, m_State->worldToLocal);
    m_State->isSubEmitter = false;
    if (IsWorldPlaying() && m_ReadOnlyState->playOnAwake)
        Play(true);
    if (m_Particles->GetParticleCount() > 0 || IsPlaying())
        AddToManager();
}

void ParticleSystem::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    SyncJobs(true);
    // The same steps as StopWithoutSync without keeping particles, then off the manager's list;
    // the next Play starts from the beginning.
    m_State->needRestart = true;
    m_State->stopEmitting = true;
    m_State->stopTime = Now();
    ClearWithoutSync();
    RemoveFromManager();
}
