#pragma once
// [SECTION] TrailModule: trails behind the particles.
// Inert so far: the settings the core reads and its call points are here; its passes do
// nothing until the module's behaviour is built.

#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Curves/MinMaxGradient.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ParticleSystemParticles;

class TrailModule : public ParticleSystemModule
{
public:
    TrailModule() { ResetDefaults(); }

    // Only the switch is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferSwitch(transfer); }
    static const char* GetTypeString() { return "TrailModule"; }

    void ResetDefaults()
    {
        enabled = false;
        lifetime.SetConstant(1.0f);
        colorOverLifetime.Reset(kMinMaxGradientColor);
        widthOverTrail.SetConstant(1.0f);
        colorOverTrail.Reset(kMinMaxGradientColor);
        ratio = 1.0f;
        minVertexDistance = 0.2f;
        textureMode = 0;
        worldSpace = false;
        dieWithParticles = true;
        sizeAffectsWidth = true;
        sizeAffectsLifetime = false;
        inheritParticleColor = true;
    }

    void Update(const ParticleModulePass&) {}
    // The pass of a whole update, after its steps.
    void UpdateAfterSteps(ParticleSystemUpdateData&, ParticleSystemParticles&) {}

    MinMaxCurve lifetime;
    MinMaxGradient colorOverLifetime;
    MinMaxCurve widthOverTrail;
    MinMaxGradient colorOverTrail;
    float ratio;
    float minVertexDistance;
    int32_t textureMode;
    bool worldSpace;
    bool dieWithParticles;
    bool sizeAffectsWidth;
    bool sizeAffectsLifetime;
    bool inheritParticleColor;
};

class TrailModulePropertyBindings : public ParticleModuleSwitchBindings
{
public:
    TrailModulePropertyBindings();
};
