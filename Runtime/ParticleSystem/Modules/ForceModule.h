#pragma once
// [SECTION] ForceModule: force over lifetime.
// Inert so far: the settings the core reads and its call points are here; its passes do
// nothing until the module's behaviour is built.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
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

    // Only the switch is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferSwitch(transfer); }
    static const char* GetTypeString() { return "ForceModule"; }

    void ResetDefaults()
    {
        enabled = false;
        x.SetConstant(0.0f);
        y.SetConstant(0.0f);
        z.SetConstant(0.0f);
        inWorldSpace = false;
        randomizePerFrame = false;
    }

    void Update(const ParticleModulePass&) {}
    // The closed-form effect on the particles of queued batches.
    void UpdateProcedural(ParticleSystemParticles&, size_t /*from*/, size_t /*to*/) {}
    // The displacement over a lifetime for closed-form bounds; nothing moves yet.
    void CalculateProceduralBounds(float /*lifetime*/, const Matrix4x4f& /*worldToLocal*/, Vector3f& min, Vector3f& max) const
    {
        min = max = Vector3f(0.0f, 0.0f, 0.0f);
    }
    void OnAwake(ParticleSystem&) {}
    void OnPlay(ParticleSystem&) {}

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace;
    bool randomizePerFrame;
    RandomGenerator4 random;
};

class ForceModulePropertyBindings : public ParticleModuleSwitchBindings
{
public:
    ForceModulePropertyBindings();
};
