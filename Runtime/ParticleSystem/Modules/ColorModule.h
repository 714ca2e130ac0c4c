#pragma once
// [SECTION] ColorModule: colour over lifetime.
// Tints the render copy of the particle colours by the gradient at the particle's normalized
// age (the particles' own colours stay their start colours), and one particle record at a
// time for trails and lights. The full pass multiplies as c * g / 255 rounded; the record
// form as (c * (g + 1)) >> 8.

#include <stdint.h>

#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/ParticleSystem/Curves/MinMaxGradient.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ParticleSystemParticles;
struct ParticleSystemParticle;

class ColorModule : public ParticleSystemModule
{
public:
    ColorModule() { ResetDefaults(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferSwitch(transfer);
        transfer.Transfer(gradient, "gradient");
    }
    static const char* GetTypeString() { return "ColorModule"; }

    void ResetDefaults()
    {
        enabled = false;
        gradient.Reset(kMinMaxGradientGradient);
    }

    // colors[i] of every particle times the gradient at its age.
    void Apply(const ParticleSystemParticles& particles, ColorRGBA32* colors) const;
    // The record's colour times the gradient at its age; returns the gradient colour.
    ColorRGBA32 ApplyToParticle(const ParticleSystemParticle& particle, ColorRGBA32& color) const;

    MinMaxGradient gradient;
};

// 0 the switch, 1..4 minColor r, g, b, a, 5..8 maxColor.
class ColorModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    enum { kPropertyCount = 9 };
    void RegisterProperties(ParticlePropertyTable& table) override;
    float GetFloatValue(ParticleSystem& system, int index) const override;
    void SetFloatValue(ParticleSystem& system, int index, float value) const override;
};
