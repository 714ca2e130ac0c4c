#pragma once
// [SECTION] SizeBySpeedModule: size by speed.
// Inert so far: the settings the core reads and its call points are here; its passes do
// nothing until the module's behaviour is built.

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule() { ResetDefaults(); }

    // Only the switch is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferSwitch(transfer); }
    static const char* GetTypeString() { return "SizeBySpeedModule"; }

    void ResetDefaults()
    {
        enabled = false;
        curve.Reset(kMinMaxCurveCurve, 1.0f);
        y.Reset(kMinMaxCurveCurve, 1.0f);
        z.Reset(kMinMaxCurveCurve, 1.0f);
        range = Vector2f(0.0f, 1.0f);
        separateAxes = false;
    }

    MinMaxCurve curve;
    MinMaxCurve y;
    MinMaxCurve z;
    Vector2f range;
    bool separateAxes;
};

class SizeBySpeedModulePropertyBindings : public ParticleModuleSwitchBindings
{
public:
    SizeBySpeedModulePropertyBindings();
};
