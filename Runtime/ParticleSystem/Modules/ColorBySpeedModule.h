#pragma once
// [SECTION] ColorBySpeedModule: colour by speed.
// Inert so far: the settings the core reads and its call points are here; its passes do
// nothing until the module's behaviour is built.

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/ParticleSystem/Curves/MinMaxGradient.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule() { ResetDefaults(); }

    // Only the switch is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferSwitch(transfer); }
    static const char* GetTypeString() { return "ColorBySpeedModule"; }

    void ResetDefaults()
    {
        enabled = false;
        gradient.Reset(kMinMaxGradientGradient);
        range = Vector2f(0.0f, 1.0f);
    }

    MinMaxGradient gradient;
    Vector2f range;
};

class ColorBySpeedModulePropertyBindings : public ParticleModuleSwitchBindings
{
public:
    ColorBySpeedModulePropertyBindings();
};
