#pragma once
// [SECTION] InitialModule: the main module.
// The values every particle gets at birth (lifetime, speed, colour, size, rotation), the
// system's particle cap and its gravity; always applied, whatever enabled says. Its four-lane
// generator is the system-level one: every new particle draws its seed and start values from
// it in a fixed order, so a system with the same seed repeats exactly.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Curves/MinMaxGradient.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

struct Matrix4x4f;
struct ParticleSystemEmissionBatch;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class InitialModule : public ParticleSystemModule
{
public:
    // The last stored version that kept gravityModifier as a float.
    enum { kStoredGravityFloat = 2 };

    InitialModule();

    // Every setting and run-time field but the generator.
    void ResetDefaults();
    // startLifetime into [0.05, 100000], startSpeed and gravityModifier into +-100000, the
    // sizes into [0, 100000], randomizeRotationDirection into [0, 1], maxNumParticles at least 0.
    void CheckConsistency();

    // The stored form (the switch is always stored and read as on).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        enabled = true;
        TransferSwitch(transfer);
        enabled = true;
        transfer.Transfer(startLifetime, "startLifetime");
        transfer.Transfer(startSpeed, "startSpeed");
        transfer.Transfer(startColor, "startColor");
        transfer.Transfer(startSize, "startSize");
        transfer.Transfer(startSizeY, "startSizeY");
        transfer.Transfer(startSizeZ, "startSizeZ");
        transfer.Transfer(startRotationX, "startRotationX");
        transfer.Transfer(startRotationY, "startRotationY");
        transfer.Transfer(startRotation, "startRotation");
        transfer.Transfer(randomizeRotationDirection, "randomizeRotationDirection");
        transfer.Transfer(maxNumParticles, "maxNumParticles");
        transfer.Transfer(size3D, "size3D");
        transfer.Transfer(rotation3D, "rotation3D");
        transfer.Align();
        // Up to the second stored version the modifier was a plain float (0 when absent).
        bool convertedGravity = false;
        if constexpr (TransferFunction::IsConvertingRead())
            if (transfer.IsStoredVersionAtMost(kStoredGravityFloat))
            {
                float modifier = 0.0f;
                transfer.Transfer(modifier, "gravityModifier");
                gravityModifier.Reset(kMinMaxCurveConstant, modifier);
                convertedGravity = true;
            }
        if (!convertedGravity)
            transfer.Transfer(gravityModifier, "gravityModifier");
        // The first stored version kept the emitter velocity share here; the particle system
        // turns it into its inherit velocity module once every module is read.
        if constexpr (TransferFunction::IsConvertingRead())
            if (transfer.IsStoredVersionAtMost(1))
            {
                inheritVelocity = 0.0f;
                transfer.Transfer(inheritVelocity, "inheritVelocity");
            }
    }
    static const char* GetTypeString() { return "InitialModule"; }

    // Lane i of the generator from seed + 367 * i.
    void ResetSeed(uint32_t seed) { random.SetSeed(seed); }
    // What a sub-emitter's new particles inherit, for one emission; the defaults afterwards.
    void SetEmitOverrides(ColorRGBA32 color, const Vector3f& sizeScale, const Vector3f& rotationOffset,
                          const Vector3f& rotationAxis);
    void ResetEmitOverrides();

    // Start values of particles [first, count) (first a multiple of four; the tail lanes are
    // written too) at the cycle time: seed, position (the emitter's), direction (its z
    // axis), lifetime, size, rotation, colour, and the optional arrays' birth values.
    void Start(const ParticleSystemReadOnlyState& settings, ParticleSystemParticles& particles, const Matrix4x4f& emitter,
               size_t first, float time);
    // Appends the live particles of one queued batch at the running count (closed-form
    // simulation): their age since birth is in agePercent.
    void StartBatch(const ParticleSystemReadOnlyState& settings, ParticleSystemParticles& particles,
                    const Matrix4x4f& emitter, const Vector3f& emitterVelocity, const ParticleSystemEmissionBatch& batch,
                    size_t& runningCount);
    // One step: gravity into the velocities, animated velocity cleared, and the rotational
    // speed cleared when a rotation module rebuilds it.
    void Update(const ParticleModulePass& pass, bool clearRotationalSpeed);
    // World-space gravity: 0 when the modifier's scalar is 0, the 3D physics' gravity, or
    // (0, -9.81, 0) with a one-time warning without a physics module.
    Vector3f GetGravity() const;

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startSizeY;
    MinMaxCurve startSizeZ;
    MinMaxCurve startRotationX;
    MinMaxCurve startRotationY;
    MinMaxCurve startRotation;
    MinMaxCurve gravityModifier;
    float inheritVelocity = 0.0f;  // read from first-version data only; not stored
    float randomizeRotationDirection;
    int32_t maxNumParticles;
    bool size3D;
    bool rotation3D;
    RandomGenerator4 random;

    // Emit overrides.
    ColorRGBA32 emitColor;
    Vector3f emitSizeScale;
    Vector3f emitRotationOffset;
    Vector3f emitRotationAxis;
};

// Indices 0..2 are the system's own settings ("looping", "simulationSpeed", "startDelay"),
// 3..20 the module's.
class InitialModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    enum { kPropertyCount = 21 };
    void RegisterProperties(ParticlePropertyTable& table) override;
    float GetFloatValue(ParticleSystem& system, int index) const override;
    void SetFloatValue(ParticleSystem& system, int index, float value) const override;
};
