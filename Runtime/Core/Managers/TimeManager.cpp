/*
 * Moves a frame clock by measured real time and lets a fixed-step clock catch up with it. Update
 * limits and scales the elapsed time; AdvanceFixedClock then takes one step per call and puts the
 * frame clock back when it answers false. Readers see m_ActiveState, a copy, so a change to either
 * clock shows only once it is copied there. An Update that moves the frame clock also recomputes
 * m_RealTimeOffset, so time cut off by the maximum step is dropped, not made up later.
 */
#include "Runtime/Core/Managers/TimeManager.h"

#include <math.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(TimeManager, 5);

namespace
{
    const float kNominalStep = 0.02f;
    const double kMinimumStep = 0.00001;
    const float kMinimumFixedStep = 0.0001f;
    const float kMaximumFixedStep = 10.0f;

    RealTimeFunction s_RealTime = &GetTimeSinceStartup;
}

float SafeInverseDelta(float dt)
{
    return dt > 0.00001f ? 1.0f / dt : 1.0f;
}

void TimeManager::SetRealTimeFunction(RealTimeFunction function)
{
    // A running manager keeps m_ZeroTime and m_RealTimeOffset measured on the former source until
    // ResetClocks reads the new one.
    s_RealTime = function != nullptr ? function : &GetTimeSinceStartup;
}

double TimeManager::ReadRealTimeSource()
{
    return s_RealTime();
}

TimeManager::TimeManager(MemLabelIdentifier label, CreationMode mode)
    : GlobalGameManager(label, mode), m_FirstFrame(false), m_NominalStep(false), m_FirstFixedStep(false),
      m_FrameCount(0), m_CacheFrameCount(0), m_RealTimeOffset(0), m_ZeroTime(0), m_LevelLoadOffset(0),
      m_InFixedStep(false), m_TimeScale(0), m_MaximumTimestep(0), m_MaximumParticleTimestep(0)
{
    // Must come before ResetClocks, which divides by the fixed step.
    m_FixedState.deltaTime = kNominalStep;
    ResetClocks(IsWorldPlaying());
}

void TimeManager::Reset()
{
    Super::Reset();
    m_FixedState.deltaTime = 0.02f;
    m_MaximumTimestep = 1.0f / 3.0f;
    m_TimeScale = 1.0f;
    m_MaximumParticleTimestep = 0.03f;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Written so that a NaN fixed step ends up at the minimum.
    float& fixed = m_FixedState.deltaTime;
    if (!(fixed >= kMinimumFixedStep))
        fixed = kMinimumFixedStep;
    else if (fixed > kMaximumFixedStep)
        fixed = kMaximumFixedStep;
    // The fixed step is clamped first because both maximums are raised to it: a step of 0.5 lifts
    // a maximum of 1/3 to 0.5. The negated test also replaces a NaN.
    if (!(m_MaximumTimestep >= fixed))
        m_MaximumTimestep = fixed;
    if (!(m_MaximumParticleTimestep >= fixed))
        m_MaximumParticleTimestep = fixed;
}

void TimeManager::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Loading overwrites only the fixed step, so the values derived from it are refreshed here.
    // The plain division needs a nonzero step, which CheckConsistency ensures by its minimum of
    // 0.0001.
    m_FixedState.smoothDeltaTime = m_FixedState.deltaTime;
    m_FixedState.inverseDeltaTime = 1.0f / m_FixedState.deltaTime;
}

void TimeManager::ResetClocks(bool playing)
{
    m_FixedState.time = m_FixedState.lastTime = m_FixedState.unscaledTime = 0;
    m_DynamicState.time = m_DynamicState.lastTime = m_DynamicState.unscaledTime = 0;
    m_FixedState.unscaledDeltaTime = m_FixedState.deltaTime;
    m_FixedState.inverseDeltaTime = 1.0f / m_FixedState.deltaTime;
    m_DynamicState.deltaTime = m_DynamicState.unscaledDeltaTime = playing ? kNominalStep : 0.0f;
    m_DynamicState.inverseDeltaTime = playing ? 1.0f / kNominalStep : 0.0f;
    m_FixedState.smoothDeltaTime = m_FixedState.smoothingWeight = 0;
    m_DynamicState.smoothDeltaTime = m_DynamicState.smoothingWeight = 0;
    m_ActiveState = m_DynamicState;
    m_FirstFrame = m_NominalStep = m_FirstFixedStep = true;
    m_FrameCount = m_CacheFrameCount = 0;
    m_ZeroTime = m_RealTimeOffset = s_RealTime();
    m_LevelLoadOffset = 0;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_CacheFrameCount;

    const double now = s_RealTime();
    const double real = now - m_ZeroTime;
    m_DynamicState.unscaledDeltaTime = (float)(real - m_DynamicState.unscaledTime);
    m_DynamicState.unscaledTime = real;

    // Returns before the offset and the active state are touched. Wherever m_FirstFrame is set,
    // m_NominalStep is set too, so the following Update steps by 0.02 and recomputes the offset;
    // otherwise it would count the skipped time as elapsed.
    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }

    const double t = m_DynamicState.time;
    double next;
    if (m_NominalStep)
        next = t + (double)kNominalStep * m_TimeScale;
    else
    {
        // Real time since the last advance. With time 4 and offset 6, a reading of 10.05 gives
        // 0.05; at scale 0.5 the clock goes to 4.025 and the offset becomes 6.025.
        const double elapsed = now - m_RealTimeOffset - t;
        if (elapsed > m_MaximumTimestep)
            next = t + (double)m_MaximumTimestep * m_TimeScale;
        else if (elapsed < kMinimumStep)
            next = t + kMinimumStep * m_TimeScale;
        else if (fabsf(m_TimeScale - 1.0f) <= 0.000001f)
            next = now - m_RealTimeOffset;  // the real time itself: nothing accumulates
        else
            next = t + elapsed * m_TimeScale;
    }

    m_DynamicState.lastTime = t;
    m_DynamicState.time = next;
    const float dt = (float)(next - t);
    m_DynamicState.inverseDeltaTime = SafeInverseDelta(dt);

    float& weight = m_DynamicState.smoothingWeight;
    // The weight climbs from 0 toward 1, so k falls from 1 toward 0.2: the first sample is taken
    // whole, the second counts for 0.2 / 0.36, about 0.56, and later ones settle into a running
    // average.
    weight = weight * 0.8f + 0.2f;
    const float k = 0.2f / weight;
    m_DynamicState.smoothDeltaTime = dt * k + m_DynamicState.smoothDeltaTime * (1.0f - k);
    m_DynamicState.deltaTime = dt;

    m_ActiveState = m_DynamicState;
    m_RealTimeOffset = now - next;

    if (m_NominalStep)
    {
        m_NominalStep = false;
        // The next frame's smoothing starts from its own delta.
        m_DynamicState.smoothingWeight = 0;
    }
}

bool TimeManager::AdvanceFixedClock()
{
    const double next = m_FixedState.time + (double)m_FixedState.deltaTime;
    // For a fresh clock with a step of 0.02 and a frame time of 0.05, the calls answer true at
    // fixed times 0, 0.02 and 0.04, then false because 0.06 lies past the frame.
    if (next <= m_DynamicState.time || m_FirstFixedStep)
    {
        m_FixedState.lastTime = m_FixedState.time;
        if (!m_FirstFixedStep)
        {
            m_FixedState.time = next;
            if (m_TimeScale != 0)
            {
                // Places the step in real time by going back from the frame: 0.01 of scaled time
                // behind it at scale 0.5 is 0.02 real seconds earlier. Scale 0 would divide by
                // zero, so the unscaled values then stay as they were.
                const double unscaled =
                    m_DynamicState.unscaledTime + (next - m_DynamicState.time) / (double)m_TimeScale;
                m_FixedState.unscaledDeltaTime = (float)(unscaled - m_FixedState.unscaledTime);
                m_FixedState.unscaledTime = unscaled;
            }
        }
        m_ActiveState = m_FixedState;
        m_InFixedStep = true;
        m_FirstFixedStep = false;
        return true;
    }
    m_ActiveState = m_DynamicState;
    m_InFixedStep = false;
    return false;
}

bool TimeManager::IsFixedStepDue() const
{
    // Must remain the same test as in AdvanceFixedClock, without its changes of state.
    return m_FixedState.time + (double)m_FixedState.deltaTime <= m_DynamicState.time || m_FirstFixedStep;
}

void TimeManager::OnPauseChanged()
{
    // Only the scaled clock skips the pause; unscaled time still includes it, since m_ZeroTime is
    // not moved.
    m_NominalStep = true;
}

void TimeManager::OnLevelLoaded()
{
    m_LevelLoadOffset = -m_DynamicState.time;
    m_FirstFrame = true;
    m_NominalStep = true;
}

void TimeManager::SetTimeScale(float scale)
{
    // A NaN fails both comparisons and is rejected as well.
    if (scale >= 0.0f && scale <= 100.0f)
        m_TimeScale = scale;
    else
        LogMessage("Time.timeScale is out of range. Needs to be between 0 and 100.", 0, __FILE__, __LINE__,
                   kLogModeError);
}

double TimeManager::GetRealtime() const
{
    // Reads the source at the call, so it moves on within a frame, unlike the unscaled time
    // sampled by Update.
    return s_RealTime() - m_ZeroTime;
}

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedState.deltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
    transfer.Transfer(m_MaximumParticleTimestep, "Maximum Particle Timestep");
}

MORVA_IMPLEMENT_TRANSFERS(TimeManager)

TimeManager& GetTimeManager()
{
    return static_cast<TimeManager&>(*GetGameManager(kTimeManagerSlot));
}

TimeManager* GetTimeManagerIfExists()
{
    GameManager* manager = GetGameManagerIfExists(kTimeManagerSlot);
    return manager != nullptr && manager->Is<TimeManager>() ? static_cast<TimeManager*>(manager) : nullptr;
}
