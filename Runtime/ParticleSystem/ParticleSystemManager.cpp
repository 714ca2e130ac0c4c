/*
 * Keeps the process's one particle manager behind a file-level pointer and waits for render-side
 * work that still reads particle buffers. The constructor hooks ParticleSystem's geometry
 * preparation into the renderer callbacks and the destructor unhooks it, so the hook lasts as long
 * as the manager. GetParticleSystemManager dereferences the pointer unchecked, so
 * CreateParticleSystemManager must have run first.
 */
#include "Runtime/ParticleSystem/ParticleSystemManager.h"

#include <time.h>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Renderers/RenderingCallbacks.h"

namespace
{
    ParticleSystemManager* s_ParticleSystemManager = nullptr;
}

uint32_t ParticleSystemManager::WallClockSeconds()
{
    return (uint32_t)time(nullptr);
}

ParticleSystemManager::ParticleSystemManager(SeedClock clock)
    : m_ActiveSystems(kMemParticles), m_Geometry(), m_DeltaTime(1.0f), m_Frame(1), m_CycleReportFrame(0)
{
    m_ActiveSystems.reserve(kInitialCapacity);
    m_SeedGenerator.SetSeed(clock());
    GetRenderingCallbacks().willRenderCallbacks[kRendererParticleSystem].Register(&ParticleSystem::PrepareGeometryJobs);
}

ParticleSystemManager::~ParticleSystemManager()
{
    SyncGeometryJobs();
    GetRenderingCallbacks().willRenderCallbacks[kRendererParticleSystem].Unregister(&ParticleSystem::PrepareGeometryJobs);
}

bool ParticleSystemManager::TakeCycleReport()
{
    // m_Frame starts at 1 and m_CycleReportFrame at 0, so the first frame can report; a second
    // call before AdvanceFrame finds the two equal and gets false.
    if (m_CycleReportFrame == m_Frame)
        return false;
    m_CycleReportFrame = m_Frame;
    return true;
}

void ParticleSystemManager::SyncGeometryJobs()
{
    for (PendingGeometry& pending : m_Geometry)
    {
        if (pending.deviceFence != 0)
        {
            if (GfxDevice* device = GetUncheckedGraphicsDevice())
                device->WaitOnCPUFence(pending.deviceFence);
            // Zero marks the device fence as waited for, so a repeated sync goes straight to the
            // jobs.
            pending.deviceFence = 0;
        }
        SyncFence(pending.jobs);
    }
}

ParticleSystemManager* GetParticleSystemManagerPtr()
{
    return s_ParticleSystemManager;
}

ParticleSystemManager& GetParticleSystemManager()
{
    return *s_ParticleSystemManager;
}

void CreateParticleSystemManager()
{
    if (s_ParticleSystemManager == nullptr)
        s_ParticleSystemManager = MORVA_NEW(ParticleSystemManager, kMemParticles)();
}

void DestroyParticleSystemManager()
{
    MORVA_DELETE(s_ParticleSystemManager, kMemParticles);
    s_ParticleSystemManager = nullptr;
}
