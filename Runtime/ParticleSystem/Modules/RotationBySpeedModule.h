#pragma once
// [SECTION] RotationBySpeedModule: rotation by speed.
// As the rotation over lifetime (RotationModule.h), with the particle's speed (velocity plus
// animated velocity of the step) mapped from range onto 0..1 as the time; a range of one
// value maps every speed to 0. It runs after the limit velocity module, so it sees the
// step's final velocity. No closed form.
//
// Stored form: enabled (aligned), x, y, curve, separateAxes (aligned), range (a flow-style
// Vector2f); no version. After every read range.y is at least range.x + 0.001 (unlike the
// colour and size by-speed modules, this one raises y).

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleModuleProperties.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    RotationBySpeedModule() { ResetDefaults(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferSwitch(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
        transfer.Transfer(range, "range", kTransferUsingFlowMappingStyle);
    }
    static const char* GetTypeString() { return "RotationBySpeedModule"; }

    void ResetDefaults()
    {
        enabled = false;
        x.Reset(kMinMaxCurveConstant, 0.0f);
        y.Reset(kMinMaxCurveConstant, 0.0f);
        curve.Reset(kMinMaxCurveConstant, 0.7853982f);
        separateAxes = false;
        range = Vector2f(0.0f, 1.0f);
    }
    // range.y at least range.x + 0.001.
    void CheckConsistency();

    // With the main module's randomizeRotationDirection per lane.
    void Update(const ParticleModulePass& pass, const float* randomizeDirection) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve;
    bool separateAxes;
    Vector2f range;
};

// 0 the switch, 1..3 the scalars of x, y, curve, 4 range.x, 5 range.y (stored unclamped).
class RotationBySpeedModulePropertyBindings : public ParticleModuleTableBindings<RotationBySpeedModule>
{
public:
    enum { kRangeX = 4, kRangeY = 5 };
    RotationBySpeedModulePropertyBindings();
    void RegisterProperties(ParticlePropertyTable& table) override;
    float GetFloatValue(ParticleSystem& system, int index) const override;
    void SetFloatValue(ParticleSystem& system, int index, float value) const override;
};
