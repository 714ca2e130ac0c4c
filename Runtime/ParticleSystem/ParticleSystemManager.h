#pragma once
// [SECTION] ParticleSystemManager: the list of playing particle systems.
// One for the process, made by the ParticleSystem class initialisation (particle label) and
// destroyed by its clean-up. It lists every system that plays or still has particles (each
// system keeps its own index), holds the frame's two pending pieces of particle geometry work
// (render jobs read particle buffers after the update, so the next update waits for them), the
// generator of automatic seeds (seeded with the wall-clock seconds, through a clock tests can
// replace) and the frame's delta time. Main thread, except the job fence of a geometry slot:
// behind the threaded client the render thread stores it while running the schedule command,
// before the device fence the main thread records for that slot, so the main thread reads it
// only after waiting for that device fence.

#include <stdint.h>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class ParticleSystem;

class ParticleSystemManager
{
public:
    enum { kInitialCapacity = 32, kJobBatchSize = 100 };

    // Whole seconds of the wall clock.
    typedef uint32_t (*SeedClock)();
    static uint32_t WallClockSeconds();

    explicit ParticleSystemManager(SeedClock clock = &WallClockSeconds);
    ~ParticleSystemManager();
    ParticleSystemManager(const ParticleSystemManager&) = delete;
    ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;

    dynamic_array<ParticleSystem*>& GetActiveSystems() { return m_ActiveSystems; }
    RandomGenerator& GetSeedGenerator() { return m_SeedGenerator; }
    float GetDeltaTime() const { return m_DeltaTime; }
    void SetDeltaTime(float dt) { m_DeltaTime = dt; }
    // Counts the per-frame passes, so that a sub-emitter cycle is reported once per frame.
    void AdvanceFrame() { ++m_Frame; }
    // True once per frame.
    bool TakeCycleReport();

    // Render-side work that reads particle buffers: the device fence issued after the schedule
    // (0 on a device without one) and the fence of the geometry jobs the device scheduled.
    // Slot 0 particles, 1 trails.
    enum { kGeometryParticles = 0, kGeometryTrails = 1, kGeometrySlots = 2 };
    void SetGeometryFence(int slot, const JobFence& fence) { m_Geometry[slot].jobs = fence; }
    void SetGeometryDeviceFence(int slot, uint32_t fence) { m_Geometry[slot].deviceFence = fence; }
    // Waits for every pending slot, the device fence first, then its jobs, and clears it.
    void SyncGeometryJobs();

private:
    dynamic_array<ParticleSystem*> m_ActiveSystems;
    struct PendingGeometry
    {
        uint32_t deviceFence;
        JobFence jobs;
    };
    PendingGeometry m_Geometry[kGeometrySlots];
    RandomGenerator m_SeedGenerator;
    float m_DeltaTime;
    uint32_t m_Frame;
    uint32_t m_CycleReportFrame;
};

// Null outside the class's lifetime.
ParticleSystemManager* GetParticleSystemManagerPtr();
ParticleSystemManager& GetParticleSystemManager();
void CreateParticleSystemManager();
void DestroyParticleSystemManager();
