#pragma once
// [SECTION] InheritVelocityModule: the emitter velocity passed on to the particles.
// Inert so far: the settings the core reads and its call points are here; its passes do
// nothing until the module's behaviour is built.

#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class InheritVelocityModule : public ParticleSystemModule
{
public:
    InheritVelocityModule() { ResetDefaults(); }

    // Only the switch is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferSwitch(transfer); }
    static const char* GetTypeString() { return "InheritVelocityModule"; }

    void ResetDefaults()
    {
        enabled = false;
        m_Mode = kInheritVelocityInitial;
        m_Curve.SetConstant(0.0f);
    }

    enum Mode : int32_t
    {
        kInheritVelocityInitial = 0,
        kInheritVelocityCurrent = 1,
    };
    void Update(const ParticleModulePass&) {}

    int32_t m_Mode;
    MinMaxCurve m_Curve;
};

class InheritVelocityModulePropertyBindings : public ParticleModuleSwitchBindings
{
public:
    InheritVelocityModulePropertyBindings();
};
