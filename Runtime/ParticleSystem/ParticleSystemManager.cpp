#include "Runtime/ParticleSystem/ParticleSystemManager.h"

#include <time.h>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Renderers/RenderingCallbacks.h"

namespace
{
    ParticleSystemManager* s_ParticleSystemManager = nullptr;
}

ParticleSystemManager::ParticleSystemManager() : m_ActiveSystems(kMemParticles), m_DeltaTime(1.0f), m_Frame(1), m_CycleReportFrame(0)
{
    m_ActiveSystems.reserve(kInitialCapacity);
    m_SeedGenerator.SetSeed((uint32_t)time(nullptr));
    GetRenderingCallbacks().willRenderCallbacks[kRendererParticleSystem].Register(&ParticleSystem::PrepareGeometryJobs);
}

ParticleSystemManager::~ParticleSystemManager()
{
    SyncGeometryJobs();
    GetRenderingCallbacks().willRenderCallbacks[kRendererParticleSystem].Unregister(&ParticleSystem::PrepareGeometryJobs);
}

bool ParticleSystemManager::TakeCycleReport()
{
    if (m_CycleReportFrame == m_Frame)
        return false;
    m_CycleReportFrame = m_Frame;
    return true;
}

void ParticleSystemManager::SyncGeometryJobs()
{
    for (JobFence& fence : m_GeometryFences)
        SyncFence(fence);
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
