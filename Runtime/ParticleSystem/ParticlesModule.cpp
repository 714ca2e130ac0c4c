/*
 * Hooks a create and a clean-up function into module start-up, which own the single module object
 * and publish it as the particle interface; a sync request through it goes on to
 * ParticleSystem::SyncAll.
 */
#include "Runtime/ParticleSystem/ParticlesModule.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

namespace
{
    enum { kParticlesModuleNumber = 10 };

    ParticlesModule* s_ParticlesModule = nullptr;
}

static ModuleHookAttachment s_ParticlesModuleHooks(kParticlesModuleNumber, &InitializeParticlesModule,
                                                   &CleanupParticlesModule);

void ParticlesModule::SyncAll()
{
    ParticleSystem::SyncAll();
}

void InitializeParticlesModule()
{
    // A repeated call keeps the existing object.
    if (s_ParticlesModule != nullptr)
        return;
    s_ParticlesModule = MORVA_NEW(ParticlesModule, kMemParticles)();
    SetIParticleSystem(s_ParticlesModule);
}

void CleanupParticlesModule()
{
    if (s_ParticlesModule == nullptr)
        return;
    // Withdrawn before deletion, so the interface does not point at freed memory; another
    // implementation installed meanwhile stays in place.
    if (GetIParticleSystem() == s_ParticlesModule)
        SetIParticleSystem(nullptr);
    MORVA_DELETE(s_ParticlesModule, kMemParticles);
    s_ParticlesModule = nullptr;
}
