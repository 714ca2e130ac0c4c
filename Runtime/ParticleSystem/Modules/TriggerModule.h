#pragma once
// [SECTION] TriggerModule: reactions to particles inside or outside colliders.
// Inert so far: the settings the core reads and its call points are here; its passes do
// nothing until the module's behaviour is built.

#include <stdint.h>

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class TriggerModule : public ParticleSystemModule
{
public:
    TriggerModule() { ResetDefaults(); }

    // Only the switch is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferSwitch(transfer); }
    static const char* GetTypeString() { return "TriggerModule"; }

    void ResetDefaults()
    {
        enabled = false;
        inside = kTriggerKill;
        outside = kTriggerIgnore;
        enter = kTriggerIgnore;
        exit = kTriggerIgnore;
        radiusScale = 1.0f;
    }

    enum Action : int32_t
    {
        kTriggerIgnore = 0,
        kTriggerKill = 1,
        kTriggerReport = 2,
    };
    void Update(const ParticleModulePass&) {}
    void SendTriggerMessage(ParticleSystem&) {}

    int32_t inside;
    int32_t outside;
    int32_t enter;
    int32_t exit;
    float radiusScale;
};

class TriggerModulePropertyBindings : public ParticleModuleSwitchBindings
{
public:
    TriggerModulePropertyBindings();
};
