#pragma once
// [SECTION] UVModule: texture sheet animation.
// Inert so far: the settings the core reads and its call points are here; its passes do
// nothing until the module's behaviour is built.

#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class UVModule : public ParticleSystemModule
{
public:
    UVModule() { ResetDefaults(); }

    // Only the switch is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferSwitch(transfer); }
    static const char* GetTypeString() { return "UVModule"; }

    void ResetDefaults()
    {
        enabled = false;
        frameOverTime.Reset(kMinMaxCurveCurve, 0.9999f);
        startFrame.SetConstant(0.0f);
        tilesX = 1;
        tilesY = 1;
        animationType = 0;
        rowIndex = 0;
        cycles = 1.0f;
        uvChannelMask = -1;
        flipU = 0.0f;
        flipV = 0.0f;
        randomRow = true;
    }

    MinMaxCurve frameOverTime;
    MinMaxCurve startFrame;
    int32_t tilesX;
    int32_t tilesY;
    int32_t animationType;
    int32_t rowIndex;
    float cycles;
    int32_t uvChannelMask;
    float flipU;
    float flipV;
    bool randomRow;
};

class UVModulePropertyBindings : public ParticleModuleSwitchBindings
{
public:
    UVModulePropertyBindings();
};
