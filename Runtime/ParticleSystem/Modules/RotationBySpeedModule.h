#pragma once
// [SECTION] RotationBySpeedModule: rotation by speed.
// Inert so far: the settings the core reads and its call points are here; its passes do
// nothing until the module's behaviour is built.

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    RotationBySpeedModule() { ResetDefaults(); }

    // Only the switch is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferSwitch(transfer); }
    static const char* GetTypeString() { return "RotationBySpeedModule"; }

    void ResetDefaults()
    {
        enabled = false;
        x.SetConstant(0.0f);
        y.SetConstant(0.0f);
        curve.SetConstant(0.7853982f);
        separateAxes = false;
        range = Vector2f(0.0f, 1.0f);
    }

    // With the main module's randomizeRotationDirection per lane.
    void Update(const ParticleModulePass&, const float* /*randomizeDirection*/) {}

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve;
    bool separateAxes;
    Vector2f range;
};

class RotationBySpeedModulePropertyBindings : public ParticleModuleSwitchBindings
{
public:
    RotationBySpeedModulePropertyBindings();
};
