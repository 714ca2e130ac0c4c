#pragma once
// [SECTION] TimeManager: the engine's clocks.
// Global game manager, class ID 5, slot 7 of the game-manager table (GetTimeManager). It
// owns the frame clock scripts and engine systems read (time, delta time, smoothed delta),
// the unscaled real-time clock, the fixed-step clock of physics and the fixed updates, the
// time scale and the frame counters.
//
// Per frame (main thread): the player loop calls Update first, then AdvanceFixedClock until
// it answers false, running the fixed-update phases once per true. Every reader sees the
// active state: the frame clock, or the fixed clock while a fixed step runs.
//
// Real time comes from a settable source (GetTimeSinceStartup by default) so that tests
// drive the clocks exactly.
//
// Serialized: "Fixed Timestep", "Maximum Allowed Timestep", m_TimeScale, "Maximum Particle
// Timestep" (four floats, names with their spaces).

#include "Runtime/Core/Managers/TimeSinceStartup.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

// One clock.
struct ClockState
{
    double time = 0;              // seconds
    double lastTime = 0;          // at the previous step
    double unscaledTime = 0;      // real seconds since the zero time, at this step
    float deltaTime = 0;          // time - last time
    float unscaledDeltaTime = 0;  // real time elapsed for this step
    float smoothDeltaTime = 0;
    float smoothingWeight = 0;
    float inverseDeltaTime = 0;   // SafeInverseDelta(deltaTime)
};

// 1 / dt when dt > 0.00001, else 1.
float SafeInverseDelta(float dt);

class TimeManager : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(TimeManager, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 5 };

    // Every value 0 but the fixed step (0.02), then ResetClocks(IsWorldPlaying()).
    TimeManager(MemLabelIdentifier label, CreationMode mode);

    // Fixed step 0.02, maximum step 1/3, scale 1, particle step 0.03.
    void Reset() override;
    // Fixed step into [0.0001, 10]; the two maximum steps raised to it when smaller.
    void CheckConsistency() override;
    void AwakeAfterLoad(int mode) override;

    // Once per frame, first thing in the player loop.
    virtual void Update();
    // True while a fixed step is due; each true makes the fixed clock active for one step.
    bool AdvanceFixedClock();
    // Whether a fixed step is due (the physics pre-step asks).
    bool IsFixedStepDue() const;

    // Back to time 0 on both clocks; playing gives the frame clock a nominal 0.02 delta.
    // The next Update advances nothing, the one after a nominal step.
    void ResetClocks(bool playing);
    // The first frame after a pause or resume advances a nominal step, not the time paused.
    void OnPauseChanged();
    void OnLevelLoaded();

    // 0..100; other values log "Time.timeScale is out of range. Needs to be between 0 and
    // 100." and keep the scale.
    void SetTimeScale(float scale);
    float GetTimeScale() const { return m_TimeScale; }

    // Readers of the active state.
    double GetTime() const { return m_ActiveState.time; }
    float GetDeltaTime() const { return m_ActiveState.deltaTime; }
    double GetUnscaledTime() const { return m_ActiveState.unscaledTime; }
    float GetUnscaledDeltaTime() const { return m_ActiveState.unscaledDeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveState.smoothDeltaTime; }
    float GetInverseDeltaTime() const { return m_ActiveState.inverseDeltaTime; }
    const ClockState& GetActiveState() const { return m_ActiveState; }
    const ClockState& GetDynamicState() const { return m_DynamicState; }
    const ClockState& GetFixedState() const { return m_FixedState; }
    bool IsInFixedStep() const { return m_InFixedStep; }
    // Incremented by every Update; the first is read by rendering, lighting and texture
    // code, the second by the font, terrain and other caches.
    int GetFrameCount() const { return m_FrameCount; }
    int GetCacheFrameCount() const { return m_CacheFrameCount; }
    // Minus the frame time at the last level load: time + offset = time since the load.
    double GetLevelLoadOffset() const { return m_LevelLoadOffset; }
    // Real time since start-up minus the zero time of the last reset.
    double GetRealtime() const;

    float GetFixedDeltaTime() const { return m_FixedState.deltaTime; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    float GetMaximumParticleDeltaTime() const { return m_MaximumParticleTimestep; }

    // The real-time source of every time manager; null restores GetTimeSinceStartup.
    static void SetRealTimeFunction(RealTimeFunction function);
    // That source's seconds since start-up, for wall-clock readers outside the frame clock.
    static double ReadRealTimeSource();

protected:
    ~TimeManager() override {}

private:
    ClockState m_FixedState;    // its delta time is the serialized fixed step
    ClockState m_DynamicState;  // the frame clock
    ClockState m_ActiveState;   // what every reader sees
    bool m_FirstFrame;          // the next Update advances nothing
    bool m_NominalStep;         // the next Update advances 0.02
    bool m_FirstFixedStep;      // the next fixed step runs without advancing
    int m_FrameCount;
    int m_CacheFrameCount;
    double m_RealTimeOffset;    // real time at which the frame clock would read 0
    double m_ZeroTime;          // real time since start-up at the last reset
    double m_LevelLoadOffset;
    bool m_InFixedStep;
    float m_TimeScale;
    float m_MaximumTimestep;          // "Maximum Allowed Timestep", before scaling
    float m_MaximumParticleTimestep;  // "Maximum Particle Timestep"
};

// Slot 7; the caller relies on the global managers being loaded.
TimeManager& GetTimeManager();
// Null while slot 7 holds no TimeManager.
TimeManager* GetTimeManagerIfExists();
