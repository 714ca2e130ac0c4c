#pragma once
// [SECTION] RotationModule: rotation over lifetime.
// Inert so far: the settings the core reads and its call points are here; its passes do
// nothing until the module's behaviour is built.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class RotationModule : public ParticleSystemModule
{
public:
    RotationModule() { ResetDefaults(); }

    // Only the switch is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferSwitch(transfer); }
    static const char* GetTypeString() { return "RotationModule"; }

    void ResetDefaults()
    {
        enabled = false;
        x.SetConstant(0.0f);
        y.SetConstant(0.0f);
        curve.SetConstant(0.7853982f);
        separateAxes = false;
    }

    // With the main module's randomizeRotationDirection per lane.
    void Update(const ParticleModulePass&, const float* /*randomizeDirection*/) {}
    // The closed-form effect on the particles of queued batches.
    void UpdateProcedural(ParticleSystemParticles&, size_t /*from*/, size_t /*to*/) {}

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve;
    bool separateAxes;
};

class RotationModulePropertyBindings : public ParticleModuleSwitchBindings
{
public:
    RotationModulePropertyBindings();
};
