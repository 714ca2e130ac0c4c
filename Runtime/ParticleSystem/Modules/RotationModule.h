#pragma once
// [SECTION] RotationModule: rotation over lifetime.
// Adds the angular velocity (radians per second) read at each particle's normalized age to
// its rotationalSpeed for the step; the core then turns rotation by it. Without separateAxes
// curve spins about the third axis alone; with it x, y and curve spin the three axes (the
// core then keeps 3D rotation). Every particle spins the way its start rotation was turned:
// the sign is the initial module's draw against randomizeRotationDirection. The random choice
// between two constants or curves is one draw of the particle's seed shared by all axes.
// Each axis is evaluated by its own curve's mode; nothing runs while the buffer has no
// rotational speed.
//
// UpdateProcedural adds the integral since birth to rotation for the closed-form placement
// (rotationalSpeed untouched).
//
// Stored form: enabled (aligned), x, y, curve, separateAxes (aligned); no version. The
// rotation by speed module (RotationBySpeedModule.h) shares the passes.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleModuleProperties.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class RotationModule : public ParticleSystemModule
{
public:
    RotationModule() { ResetDefaults(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferSwitch(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
    }
    static const char* GetTypeString() { return "RotationModule"; }

    void ResetDefaults()
    {
        enabled = false;
        x.Reset(kMinMaxCurveConstant, 0.0f);
        y.Reset(kMinMaxCurveConstant, 0.0f);
        curve.Reset(kMinMaxCurveConstant, 0.7853982f);
        separateAxes = false;
    }

    // With the main module's randomizeRotationDirection per lane.
    void Update(const ParticleModulePass& pass, const float* randomizeDirection) const;
    // rotation of [from, to) += sign x the integral since birth (seconds of life from
    // invStartLifetime).
    void UpdateProcedural(ParticleSystemParticles& particles, size_t from, size_t to, float randomizeDirection) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve;
    bool separateAxes;
};

// 0 the switch, 1..3 the scalars of x, y, curve.
class RotationModulePropertyBindings : public ParticleModuleTableBindings<RotationModule>
{
public:
    RotationModulePropertyBindings();
};
