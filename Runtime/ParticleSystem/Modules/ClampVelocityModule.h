#pragma once
// [SECTION] ClampVelocityModule: limit velocity over lifetime.
// Compares each particle's total velocity of the step (velocity + animatedVelocity) with a
// limit read at its normalized age and pulls the excess back by the dampening factor
// 1 - (1 - dampen)^(30 dt) of its lane (computed once per call; dampen is taken in [0, 1]
// there, whatever an animation stored). The limit is on the speed (magnitude), or with
// separateAxis on each component (x, y, z; in world space with inWorldSpace, turned there and
// back by the 3x3 parts of the system's matrices). Only the particle's own velocity changes:
// it becomes the limited total minus the step's animatedVelocity. A total whose squared speed
// is at most 1e-5 ends at zero. Random limits come from the particle's seed (three draws; the
// speed limit uses the first).
//
// The four curves are set at construction; ResetDefaults sets only the plain settings.
// Stored form: enabled (aligned), x, y, z, magnitude, separateAxis, inWorldSpace (aligned),
// dampen; no version. After a read dampen is in [0, 1] and no curve's scalar is negative.

#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleModuleProperties.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ClampVelocityModule : public ParticleSystemModule
{
public:
    // The curves start as the constant 1.
    ClampVelocityModule() { ResetDefaults(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferSwitch(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
    }
    static const char* GetTypeString() { return "ClampVelocityModule"; }

    // The plain settings; the curves stay as they are.
    void ResetDefaults()
    {
        enabled = false;
        inWorldSpace = false;
        separateAxis = false;
        dampen = 1.0f;
    }
    // dampen into [0, 1], the curves' scalars at least 0.
    void CheckConsistency();

    void Update(const ParticleModulePass& pass) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve magnitude;
    bool inWorldSpace;
    bool separateAxis;
    float dampen;
};

// 0 the switch, 1..3 the scalars of x, y, z, 4 the scalar of magnitude, 5 dampen.
class ClampVelocityModulePropertyBindings : public ParticleModuleTableBindings<ClampVelocityModule>
{
public:
    ClampVelocityModulePropertyBindings();
};
