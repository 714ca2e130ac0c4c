#pragma once
// [SECTION] VelocityModule: velocity over lifetime.
// Adds the vector (x, y, z), read at each particle's normalized age, to its animatedVelocity
// for the step, so the particle moves without its own velocity changing and the effect stops
// with the module. The vector is in the simulation frame, or in world space with inWorldSpace
// (turned into the simulation frame by the 3x3 part of the system's matrices when the two
// differ). Each axis is evaluated by its own curve's mode; a particle's random choice between
// two constants or curves comes from its seed (three draws, x, y, z), so it keeps it for life.
//
// UpdateProcedural adds the integral since birth to position (and the value to
// animatedVelocity) for the closed-form placement; CalculateProceduralBounds gives the box of
// the displacement within a lifetime from the integral ranges.
//
// Stored form: enabled (aligned), x, y, z, inWorldSpace (aligned); no version.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleModuleProperties.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

struct Matrix4x4f;
class ParticleSystemParticles;

class VelocityModule : public ParticleSystemModule
{
public:
    VelocityModule() { ResetDefaults(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferSwitch(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }
    static const char* GetTypeString() { return "VelocityModule"; }

    void ResetDefaults()
    {
        enabled = false;
        x.Reset(kMinMaxCurveConstant, 0.0f);
        y.Reset(kMinMaxCurveConstant, 0.0f);
        z.Reset(kMinMaxCurveConstant, 0.0f);
        inWorldSpace = false;
    }

    // animatedVelocity of [from, to) += the vector at each particle's age.
    void Update(const ParticleModulePass& pass) const;
    // position of [from, to) += the integral since birth (seconds of life from
    // invStartLifetime), animatedVelocity += the vector.
    void UpdateProcedural(const ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t from,
                          size_t to) const;
    // The box of the displacement within lifetime seconds; turned by worldToLocal's 3x3 part
    // with inWorldSpace.
    void CalculateProceduralBounds(float lifetime, const Matrix4x4f& worldToLocal, Vector3f& min, Vector3f& max) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace;
};

// 0 the switch, 1..3 the scalars of x, y, z.
class VelocityModulePropertyBindings : public ParticleModuleTableBindings<VelocityModule>
{
public:
    VelocityModulePropertyBindings();
};
