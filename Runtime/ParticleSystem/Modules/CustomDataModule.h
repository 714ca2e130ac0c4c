#pragma once
// [SECTION] CustomDataModule: custom per-particle data streams.
// Inert so far: the settings the core reads and its call points are here; its passes do
// nothing until the module's behaviour is built.

#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Curves/MinMaxGradient.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class CustomDataModule : public ParticleSystemModule
{
public:
    CustomDataModule() { ResetDefaults(); }

    // Only the switch is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferSwitch(transfer); }
    static const char* GetTypeString() { return "CustomDataModule"; }

    void ResetDefaults()
    {
        enabled = false;
        for (int s = 0; s < kStreams; ++s)
        {
            mode[s] = kCustomDataDisabled;
            vectorComponentCount[s] = 4;
            for (MinMaxCurve& component : vectors[s])
                component.SetConstant(0.0f);
            colors[s].Reset(kMinMaxGradientColor);
        }
    }

    enum { kStreams = 2 };
    enum Mode : int32_t
    {
        kCustomDataDisabled = 0,
        kCustomDataVector = 1,
        kCustomDataColor = 2,
    };
    void Update(const ParticleModulePass&) {}

    int32_t mode[kStreams];
    int32_t vectorComponentCount[kStreams];
    MinMaxCurve vectors[kStreams][4];
    MinMaxGradient colors[kStreams];
};

class CustomDataModulePropertyBindings : public ParticleModuleSwitchBindings
{
public:
    CustomDataModulePropertyBindings();
};
