#pragma once
// [SECTION] ColorModule: colour over lifetime.
// Inert so far: the settings the core reads and its call points are here; its passes do
// nothing until the module's behaviour is built.

#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/MinMaxGradient.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ColorModule : public ParticleSystemModule
{
public:
    ColorModule() { ResetDefaults(); }

    // Only the switch is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferSwitch(transfer); }
    static const char* GetTypeString() { return "ColorModule"; }

    void ResetDefaults()
    {
        enabled = false;
        gradient.Reset(kMinMaxGradientGradient);
    }

    MinMaxGradient gradient;
};

class ColorModulePropertyBindings : public ParticleModuleSwitchBindings
{
public:
    ColorModulePropertyBindings();
};
