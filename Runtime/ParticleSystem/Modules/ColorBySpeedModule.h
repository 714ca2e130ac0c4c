#pragma once
// [SECTION] ColorBySpeedModule: colour by speed.
// As the colour over lifetime (ColorModule.h), with the particle's speed mapped from range
// onto 0..1 as the time. A range of equal ends (only reachable by animation) maps every
// speed to 0 or 1.

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/ParticleSystem/Curves/MinMaxGradient.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ParticleSystemParticles;
struct ParticleSystemParticle;

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule() { ResetDefaults(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferSwitch(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range", kTransferUsingFlowMappingStyle);
    }
    static const char* GetTypeString() { return "ColorBySpeedModule"; }

    void ResetDefaults()
    {
        enabled = false;
        gradient.Reset(kMinMaxGradientGradient);
        range = Vector2f(0.0f, 1.0f);
    }
    // range.x at most range.y - 0.001.
    void CheckConsistency();

    void Apply(const ParticleSystemParticles& particles, ColorRGBA32* colors) const;
    ColorRGBA32 ApplyToParticle(const ParticleSystemParticle& particle, ColorRGBA32& color) const;

    MinMaxGradient gradient;
    Vector2f range;
};

// As ColorModulePropertyBindings, then 9 range.x and 10 range.y.
class ColorBySpeedModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    enum { kPropertyCount = 11 };
    void RegisterProperties(ParticlePropertyTable& table) override;
    float GetFloatValue(ParticleSystem& system, int index) const override;
    void SetFloatValue(ParticleSystem& system, int index, float value) const override;
};
