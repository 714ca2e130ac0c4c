#pragma once
// [SECTION] The particle module's start-up: its entry of the module list (number 10) makes
// the ParticlesModule, the engine's IParticleSystem, at module initialisation and frees it
// at clean-up. The ParticleSystem class's own set-up (manager, binding, player-loop slots)
// runs in its class hooks (ParticleSystem.h).

#include "Runtime/Core/Startup/IParticleSystem.h"

class ParticlesModule : public IParticleSystem
{
public:
    void SyncAll() override;
};

void InitializeParticlesModule();
void CleanupParticlesModule();
