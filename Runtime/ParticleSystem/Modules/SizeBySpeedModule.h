#pragma once
// [SECTION] SizeBySpeedModule: size by speed.
// As the size over lifetime (SizeModule.h), with the particle's speed mapped from range onto
// 0..1 as the time.

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ParticleSystemParticles;
struct ParticleSystemParticle;

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule() { ResetDefaults(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferSwitch(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(range, "range", kTransferUsingFlowMappingStyle);
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
    }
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
    // range.x at most range.y - 0.001.
    void CheckConsistency();

    void Apply(const ParticleSystemParticles& particles, float* const sizes[3]) const;
    void ApplyToParticle(const ParticleSystemParticle& particle, bool size3D, float size[3]) const;

    MinMaxCurve curve;
    MinMaxCurve y;
    MinMaxCurve z;
    Vector2f range;
    bool separateAxes;
};

// As SizeModulePropertyBindings, then 4 range.x and 5 range.y.
class SizeBySpeedModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    enum { kPropertyCount = 6 };
    void RegisterProperties(ParticlePropertyTable& table) override;
    float GetFloatValue(ParticleSystem& system, int index) const override;
    void SetFloatValue(ParticleSystem& system, int index, float value) const override;
};
