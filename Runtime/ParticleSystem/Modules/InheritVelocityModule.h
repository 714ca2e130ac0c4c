#pragma once
// [SECTION] InheritVelocityModule: the emitter velocity passed on to the particles.
// Acts only while the system simulates in world space. Mode initial: with a constant factor
// the core adds emitter velocity x factor to a particle's velocity once, at birth; with a
// curve factor the core keeps each particle's birth emitter velocity (the emitterVelocity
// arrays) and every step adds it times the factor at the particle's age to animatedVelocity.
// Mode current: every step adds the emitter's velocity of the frame times the factor. The
// factor's random choice is one draw of the particle's seed, the same at birth and later.
// A stored mode other than 0 or 1 acts as initial, and the step reads emitterVelocity only
// when the buffer holds it.
//
// Stored form: enabled (aligned), m_Mode, m_Curve; no version. After a read the curve's
// scalar is within +-100000.

#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleModuleProperties.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class InheritVelocityModule : public ParticleSystemModule
{
public:
    InheritVelocityModule() { ResetDefaults(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferSwitch(transfer);
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_Curve, "m_Curve");
    }
    static const char* GetTypeString() { return "InheritVelocityModule"; }

    void ResetDefaults()
    {
        enabled = false;
        m_Mode = kInheritVelocityInitial;
        m_Curve.Reset(kMinMaxCurveConstant, 0.0f);
    }
    // The curve's scalar into [-100000, 100000].
    void CheckConsistency();

    enum Mode : int32_t
    {
        kInheritVelocityInitial = 0,
        kInheritVelocityCurrent = 1,
    };
    // The mode the module acts in: current for 1, initial for anything else.
    Mode GetEffectiveMode() const { return m_Mode == kInheritVelocityCurrent ? kInheritVelocityCurrent : kInheritVelocityInitial; }
    // Initial with a constant factor: the core's birth step applies it once.
    bool AppliesAtBirth() const;

    void Update(const ParticleModulePass& pass) const;

    int32_t m_Mode;  // Mode, kept as stored
    MinMaxCurve m_Curve;
};

// 0 the switch, 1 the scalar of m_Curve.
class InheritVelocityModulePropertyBindings : public ParticleModuleTableBindings<InheritVelocityModule>
{
public:
    InheritVelocityModulePropertyBindings();
};
