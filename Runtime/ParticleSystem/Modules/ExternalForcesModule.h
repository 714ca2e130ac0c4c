#pragma once
// [SECTION] ExternalForcesModule: forces of the scene's force sources.
// Inert so far: the settings the core reads and its call points are here; its passes do
// nothing until the module's behaviour is built.

#include <stdint.h>

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule() { ResetDefaults(); }

    // Only the switch is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferSwitch(transfer); }
    static const char* GetTypeString() { return "ExternalForcesModule"; }

    void ResetDefaults()
    {
        enabled = false;
        multiplier = 1.0f;
    }

    // Gathers the force sources for the update (main thread).
    void PrepareForceSources(ParticleSystemUpdateData&) {}
    void Update(const ParticleModulePass&) {}

    float multiplier;
};

class ExternalForcesModulePropertyBindings : public ParticleModuleSwitchBindings
{
public:
    ExternalForcesModulePropertyBindings();
};
