#pragma once
// [SECTION] ForceModule: force over lifetime.
// Adds the acceleration (x, y, z), read at each particle's normalized age, times the step
// time to the particle's own velocity, so its effect stays after the module is switched off.
// The vector is in the simulation frame, or in world space with inWorldSpace (turned by the
// 3x3 part of the system's matrices when the two differ). Each axis is evaluated by its own
// curve's mode. Random choices come from the particle's seed (three draws, x, y, z), or with
// randomizePerFrame from the module's four-lane generator: three draws per group of four in
// every mode, used or not, so the draw count (and with it every later value) depends only on
// the groups updated since ResetSeed.
//
// UpdateProcedural adds lifetime x the integral to velocity and lifetime^2 x the double
// integral to position (draws always from the seed); CalculateProceduralBounds gives the box
// of the displacement within a lifetime from the double-integral ranges.
//
// Stored form: enabled (aligned), x, y, z, inWorldSpace, randomizePerFrame (aligned); no
// version, no consistency check.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleModuleProperties.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

struct Matrix4x4f;
class ParticleSystemParticles;

class ForceModule : public ParticleSystemModule
{
public:
    ForceModule()
    {
        random.SetSeed(0);
        ResetDefaults();
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferSwitch(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }
    static const char* GetTypeString() { return "ForceModule"; }

    // The settings only: the switch stays as it is.
    void ResetDefaults()
    {
        x.Reset(kMinMaxCurveConstant, 0.0f);
        y.Reset(kMinMaxCurveConstant, 0.0f);
        z.Reset(kMinMaxCurveConstant, 0.0f);
        inWorldSpace = false;
        randomizePerFrame = false;
    }
    // The four lanes from the system's seed (lane i: seed + 367 i), when the initial module
    // is re-seeded.
    void ResetSeed(uint32_t seed) { random.SetSeed(seed); }

    // velocity of [from, to) += the force at each particle's age x its lane's step time.
    void Update(const ParticleModulePass& pass);
    // velocity += lifetime x integral, position += lifetime^2 x double integral since birth.
    void UpdateProcedural(const ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t from,
                          size_t to) const;
    // The box of the displacement within lifetime seconds; turned by worldToLocal's 3x3 part
    // with inWorldSpace.
    void CalculateProceduralBounds(float lifetime, const Matrix4x4f& worldToLocal, Vector3f& min, Vector3f& max) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace;
    bool randomizePerFrame;
    RandomGenerator4 random;  // not stored
};

// 0 the switch, 1..3 the scalars of x, y, z, 4 randomizePerFrame.
class ForceModulePropertyBindings : public ParticleModuleTableBindings<ForceModule>
{
public:
    ForceModulePropertyBindings();
};
