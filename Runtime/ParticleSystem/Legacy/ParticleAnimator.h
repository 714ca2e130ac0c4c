#pragma once
// [SECTION] ParticleAnimator (class 12): ages, colours, accelerates, turns and kills the
// particles of the emitter on its game object, which calls it once per frame after
// spawning. With "autodestruct" set, the game object is destroyed once the emitter has
// produced particles (or stopped emitting) and none are left.
//
// Per-call values (powers, forces, the axis, the reversed ramp) are worked out once per
// call; removal swaps the last particle in.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/ParticleSystem/Legacy/LegacyParticles.h"

class ParticleAnimator : public Morva::Component
{
    MORVA_OBJECT_CLASS(ParticleAnimator, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 12 };

    enum AutodestructState : int32_t
    {
        kAutodestructOff = 0,
        kAutodestructArmed = 1,
        kAutodestructSeenParticles = 2,
    };

    ParticleAnimator(MemLabelIdentifier label, CreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
    static void ReseedRandom();

    bool ShouldAutodestruct(const ParticleFrameInfo& info) const;
    void UpdateAnimator(dynamic_array<Particle>& particles, ParticleFrameInfo& info, float deltaTime);
    void AnimateParticles(dynamic_array<Particle>& particles, ParticleFrameInfo& info, float deltaTime);

    Vector3f worldRotationAxis = Vector3f(0.0f, 0.0f, 0.0f);  // radians per second (its length)
    Vector3f localRotationAxis = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f rndForce = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f force = Vector3f(0.0f, 0.0f, 0.0f);
    float damping = 1.0f;   // velocity factor per second, in [0, 1]
    float sizeGrow = 0.0f;  // relative growth per second
    ColorRGBA32 colorAnimation[5] = {ColorRGBA32(255, 255, 255, 10), ColorRGBA32(255, 255, 255, 180),
                                     ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 180),
                                     ColorRGBA32(255, 255, 255, 10)};
    bool doesAnimateColor = true;
    bool stopSimulation = false;

    int32_t GetAutodestructState() const { return m_Autodestruct; }
    // As "autodestruct" is read: true arms it unless it is armed already.
    void SetAutodestruct(bool autodestruct);

protected:
    ~ParticleAnimator() override;

private:
    int32_t m_Autodestruct = kAutodestructOff;
};
