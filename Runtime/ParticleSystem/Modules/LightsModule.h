#pragma once
// [SECTION] LightsModule: real-time lights attached to particles.
// Inert so far: the settings the core reads and its call points are here; its passes do
// nothing until the module's behaviour is built.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Random.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class Light;
class ParticleSystemParticles;

class LightsModule : public ParticleSystemModule
{
public:
    LightsModule() { ResetDefaults(); }

    // Only the switch is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferSwitch(transfer); }
    static const char* GetTypeString() { return "LightsModule"; }

    void ResetDefaults()
    {
        enabled = false;
        ratio = 0.0f;
        randomDistribution = true;
        color = true;
        range = true;
        intensity = true;
        rangeCurve.SetConstant(1.0f);
        intensityCurve.SetConstant(1.0f);
        maxLights = 20;
    }

    // The template light for the update (main thread).
    void Prepare(ParticleSystem&) {}
    void Start(ParticleSystemParticles&, size_t /*from*/, size_t /*count*/) {}
    void Update(const ParticleModulePass&) {}
    // Lets go of the lights it placed.
    void Reset() {}
    // The template light's range; 1 without one.
    float GetLightRange() const { return 1.0f; }
    float GetRangeMultiplier() const { return rangeCurve.GetScalar(); }
    void OnAwake(ParticleSystem&) {}
    void OnPlay(ParticleSystem&) {}

    float ratio;
    PPtr<Light> light;
    bool randomDistribution;
    bool color;
    bool range;
    bool intensity;
    MinMaxCurve rangeCurve;
    MinMaxCurve intensityCurve;
    int32_t maxLights;
    RandomGenerator random;
};

class LightsModulePropertyBindings : public ParticleModuleSwitchBindings
{
public:
    LightsModulePropertyBindings();
};
