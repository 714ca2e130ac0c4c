#pragma once
// [SECTION] SizeModule: size over lifetime.
// Scales the render copy of the particle sizes by the curve at the particle's normalized age
// (never below 0; the particles' own sizes stay their start sizes), and one particle record
// at a time for trails and lights. With separateAxes the axes take curve, y and z (the core
// then keeps 3D sizes); otherwise curve scales every axis the system keeps.

#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ParticleSystemParticles;
struct ParticleSystemParticle;

class SizeModule : public ParticleSystemModule
{
public:
    SizeModule() { ResetDefaults(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferSwitch(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
    }
    static const char* GetTypeString() { return "SizeModule"; }

    void ResetDefaults()
    {
        enabled = false;
        curve.Reset(kMinMaxCurveCurve, 1.0f);
        y.Reset(kMinMaxCurveCurve, 1.0f);
        z.Reset(kMinMaxCurveCurve, 1.0f);
        separateAxes = false;
    }

    // sizes[axis][i] of every particle times max(0, the axis curve at its age); x only
    // without 3D size.
    void Apply(const ParticleSystemParticles& particles, float* const sizes[3]) const;
    // The same for one record; y and z only when size3D is set.
    void ApplyToParticle(const ParticleSystemParticle& particle, bool size3D, float size[3]) const;

    MinMaxCurve curve;
    MinMaxCurve y;
    MinMaxCurve z;
    bool separateAxes;
};

// 0 the switch, 1..3 the scalars of curve, y, z.
class SizeModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    enum { kPropertyCount = 4 };
    void RegisterProperties(ParticlePropertyTable& table) override;
    float GetFloatValue(ParticleSystem& system, int index) const override;
    void SetFloatValue(ParticleSystem& system, int index, float value) const override;
};
