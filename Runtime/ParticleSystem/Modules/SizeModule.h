#pragma once
// [SECTION] SizeModule: size over lifetime.
// Inert so far: the settings the core reads and its call points are here; its passes do
// nothing until the module's behaviour is built.

#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class SizeModule : public ParticleSystemModule
{
public:
    SizeModule() { ResetDefaults(); }

    // Only the switch is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferSwitch(transfer); }
    static const char* GetTypeString() { return "SizeModule"; }

    void ResetDefaults()
    {
        enabled = false;
        curve.Reset(kMinMaxCurveCurve, 1.0f);
        y.Reset(kMinMaxCurveCurve, 1.0f);
        z.Reset(kMinMaxCurveCurve, 1.0f);
        separateAxes = false;
    }

    MinMaxCurve curve;
    MinMaxCurve y;
    MinMaxCurve z;
    bool separateAxes;
};

class SizeModulePropertyBindings : public ParticleModuleSwitchBindings
{
public:
    SizeModulePropertyBindings();
};
