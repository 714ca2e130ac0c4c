#pragma once
// [SECTION] NoiseModule: turbulence from a noise field.
// Inert so far: the settings the core reads and its call points are here; its passes do
// nothing until the module's behaviour is built.

#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class NoiseModule : public ParticleSystemModule
{
public:
    NoiseModule() { ResetDefaults(); }

    // Only the switch is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferSwitch(transfer); }
    static const char* GetTypeString() { return "NoiseModule"; }

    void ResetDefaults()
    {
        enabled = false;
        strength.SetConstant(1.0f);
        strengthY.SetConstant(1.0f);
        strengthZ.SetConstant(1.0f);
        scrollSpeed.SetConstant(0.0f);
        remap.Reset(kMinMaxCurveCurve, 1.0f);
        remapY.Reset(kMinMaxCurveCurve, 1.0f);
        remapZ.Reset(kMinMaxCurveCurve, 1.0f);
        frequency = 0.5f;
        separateAxes = false;
        damping = true;
        octaves = 1;
        octaveMultiplier = 0.5f;
        octaveScale = 2.0f;
        quality = 2;
        remapEnabled = false;
    }

    // wholeStep: a full simulation step (not the partial step of new particles); time: the
    // system's playback time.
    void Update(const ParticleModulePass&, bool /*wholeStep*/, float /*time*/) {}
    void OnAwake(ParticleSystem&) {}
    void OnPlay(ParticleSystem&) {}

    MinMaxCurve strength;
    MinMaxCurve strengthY;
    MinMaxCurve strengthZ;
    MinMaxCurve scrollSpeed;
    MinMaxCurve remap;
    MinMaxCurve remapY;
    MinMaxCurve remapZ;
    float frequency;
    bool separateAxes;
    bool damping;
    int32_t octaves;
    float octaveMultiplier;
    float octaveScale;
    int32_t quality;
    bool remapEnabled;
};

class NoiseModulePropertyBindings : public ParticleModuleSwitchBindings
{
public:
    NoiseModulePropertyBindings();
};
