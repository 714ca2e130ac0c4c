#pragma once
// [SECTION] ClampVelocityModule: limit velocity over lifetime.
// Inert so far: the settings the core reads and its call points are here; its passes do
// nothing until the module's behaviour is built.

#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ClampVelocityModule : public ParticleSystemModule
{
public:
    ClampVelocityModule() { ResetDefaults(); }

    // Only the switch is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferSwitch(transfer); }
    static const char* GetTypeString() { return "ClampVelocityModule"; }

    void ResetDefaults()
    {
        enabled = false;
        x.SetConstant(1.0f);
        y.SetConstant(1.0f);
        z.SetConstant(1.0f);
        magnitude.SetConstant(1.0f);
        inWorldSpace = false;
        separateAxis = false;
        dampen = 1.0f;
    }

    void Update(const ParticleModulePass&) {}

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve magnitude;
    bool inWorldSpace;
    bool separateAxis;
    float dampen;
};

class ClampVelocityModulePropertyBindings : public ParticleModuleSwitchBindings
{
public:
    ClampVelocityModulePropertyBindings();
};
