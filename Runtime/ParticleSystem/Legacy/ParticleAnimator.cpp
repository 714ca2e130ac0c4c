/*
 * Advances one emitter's particle array in place: it ages the particles, drops the dead ones,
 * blends colours along a five-entry ramp and integrates velocity, position, size and spin, while
 * gathering bounds for the caller's ParticleFrameInfo. UpdateAnimator decides whether there is
 * anything to simulate and handles autodestruction; AnimateParticles runs the loop. Random forces
 * come from one generator shared by the animators and reseeded when a level is loaded. Transfer
 * clamps the damping, so powf gets a base in [0, 1] from stored data.
 */
#include "Runtime/ParticleSystem/Legacy/ParticleAnimator.h"

#include <math.h>

#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Behaviour/ScriptDestruction.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(ParticleAnimator, 12, &ParticleAnimator::InitializeClass, nullptr, &ParticleAnimator::CleanupClass);

namespace
{
    // A negative delay is due at the next processing of delayed calls.
    constexpr float kAutodestructDelay = -100.0f;
    constexpr float kLastRampStep = 4.0f - 0.00001f;

    RandomGenerator s_AnimatorRandom(kLegacyAnimatorSeed);

    // A blended towards b by w/256, two byte pairs at a time.
    uint32_t BlendColor(uint32_t a, uint32_t b, uint32_t w)
    {
        // One multiplication serves two channels, since each byte of a pair has a spare byte above
        // it. The high pair is shifted down for the subtraction, and multiplying by w lifts it
        // back into place. Blending 100 towards 200 with w 128 gives 150 in either line; w 255
        // gives 199, just short of b.
        const uint32_t low = ((a & 0x00FF00FFu) + ((w * ((b & 0x00FF00FFu) - (a & 0x00FF00FFu))) >> 8)) & 0x00FF00FFu;
        const uint32_t high = ((a & 0xFF00FF00u) + w * (((b >> 8) & 0x00FF00FFu) - ((a & 0xFF00FF00u) >> 8))) & 0xFF00FF00u;
        return low | high;
    }

    // NaN fails the first comparison and ends up as 0, so the result lies in [0, 1] for whatever
    // was stored.
    float ClampDamping(float damping) { return damping > 0.0f ? (damping < 1.0f ? damping : 1.0f) : 0.0f; }
}

RandomGenerator& GetLegacyAnimatorRandom() { return s_AnimatorRandom; }

ParticleAnimator::ParticleAnimator(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}

ParticleAnimator::~ParticleAnimator() = default;

void ParticleAnimator::ReseedRandom() { s_AnimatorRandom.SetSeed(kLegacyAnimatorSeed); }

void ParticleAnimator::InitializeClass() { GetEngineCallbacks().levelWasLoaded.Register(&ParticleAnimator::ReseedRandom); }

void ParticleAnimator::CleanupClass() { GetEngineCallbacks().levelWasLoaded.Unregister(&ParticleAnimator::ReseedRandom); }

void ParticleAnimator::SetAutodestruct(bool autodestruct)
{
    // Passing true leaves kAutodestructSeenParticles alone, so setting the flag again does not
    // forget that particles were seen.
    if (!autodestruct)
        m_Autodestruct = kAutodestructOff;
    else if (m_Autodestruct == kAutodestructOff)
        m_Autodestruct = kAutodestructArmed;
}

bool ParticleAnimator::ShouldAutodestruct(const ParticleFrameInfo& info) const
{
    if (m_Autodestruct == kAutodestructOff || !IsWorldPlaying())
        return false;
    // The second condition covers an emitter that was switched on and off again before the
    // animator saw a particle.
    return m_Autodestruct == kAutodestructSeenParticles || (info.hasEmitted && !info.emitting);
}

void ParticleAnimator::UpdateAnimator(dynamic_array<Particle>& particles, ParticleFrameInfo& info, float deltaTime)
{
    // This test runs before the particles are aged, so a list that AnimateParticles empties is
    // acted on in the next update at the earliest.
    if (particles.size() == 0)
    {
        GameObject* gameObject = GetGameObjectPtr();
        if (gameObject != nullptr && ShouldAutodestruct(info))
            DestroyObjectDelayed(gameObject->GetInstanceID(), kAutodestructDelay);
        return;
    }
    // Done ahead of the stopSimulation test, so frozen particles count as seen too.
    if (m_Autodestruct == kAutodestructArmed)
        m_Autodestruct = kAutodestructSeenParticles;
    // Returning here keeps the bounds and grownMaxSize that the caller filled in.
    if (stopSimulation)
        return;
    info.ResetBounds();
    AnimateParticles(particles, info, deltaTime);
    // Upper limit for the size at the end of the longest life: maxSize 2, sizeGrow 0.5 and
    // maxEnergy 2 give 2 * 1.5^2 = 4.5. Shrinking particles are largest at birth, so maxSize
    // stands.
    info.grownMaxSize = sizeGrow < 0.0f ? info.maxSize : info.maxSize * powf(1.0f + sizeGrow, info.maxEnergy);
}

void ParticleAnimator::AnimateParticles(dynamic_array<Particle>& particles, ParticleFrameInfo& info, float dt)
{
    const Vector3f forceStep = force * dt;
    const Vector3f randomStep = rndForce * dt;
    // The power makes damping independent of the frame rate: 0.25 per second becomes 0.5 for a
    // step of half a second, and two such steps multiply to 0.25 again.
    const float dampingFactor = powf(damping, dt);
    const float growFactor = powf(1.0f + sizeGrow, dt);
    Vector3f axis = worldRotationAxis + localRotationAxis;
    GameObject* gameObject = GetGameObjectPtr();
    // Both axes must be in the space the particles are simulated in, so the one from the other
    // space is converted before they are added.
    if (Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr)
        axis = info.worldSpace ? worldRotationAxis + transform->TransformDirection(localRotationAxis)
                               : transform->InverseTransformDirection(worldRotationAxis) + localRotationAxis;
    const Vector3f rotationStep = axis * dt;
    // Reversed, so that a particle at full energy reads the birth colour.
    const uint32_t ramp[5] = {colorAnimation[4].AsUInt32(), colorAnimation[3].AsUInt32(), colorAnimation[2].AsUInt32(),
                              colorAnimation[1].AsUInt32(), colorAnimation[0].AsUInt32()};
    // Locals, so that stores into the particles cannot alias the generator, the bounds or the
    // settings (the loop stays in registers).
    RandomGenerator random = s_AnimatorRandom;
    ParticleFrameInfo bounds;
    bounds.minBounds = info.minBounds;
    bounds.maxBounds = info.maxBounds;
    const bool animateColor = doesAnimateColor;

    size_t i = 0;
    size_t count = particles.size();
    Particle* data = particles.data();
    // Entries below i are finished and those from count on are dead. A removal does not advance i,
    // because the particle swapped in from the end has not been aged yet.
    while (i < count)
    {
        Particle& p = data[i];
        p.energy -= dt;
        if (p.energy <= 0.0f)
        {
            p = data[--count];
            continue;
        }
        if (animateColor)
        {
            float d = p.energy * 4.0f / p.startEnergy;
            if (!(d <= kLastRampStep))
                d = kLastRampStep;  // also a zero start energy and NaN
            else if (d < 0.0f)
                d = 0.0f;  // a hand-made particle with a negative start energy
            // With startEnergy 2 and energy 1.25, d is 2.5: k is 2 and w is 128, halfway between
            // colorAnimation[2] and colorAnimation[1]. The clamp just below 4 keeps k + 1 inside
            // the ramp.
            const int k = static_cast<int>(d);
            const uint32_t w = static_cast<uint32_t>((d - static_cast<float>(k)) * 255.0f + 0.5f);
            p.color = ColorRGBA32(BlendColor(ramp[k], ramp[k + 1], w));
        }
        Vector3f v = p.velocity;
        v.x = forceStep.x + dampingFactor * v.x + randomStep.x * (1.0f - 2.0f * random.GetFloat());
        v.y = forceStep.y + dampingFactor * v.y + randomStep.y * (1.0f - 2.0f * random.GetFloat());
        v.z = forceStep.z + dampingFactor * v.z + randomStep.z * (1.0f - 2.0f * random.GetFloat());
        // A small-angle turn: the cross product adds a step at right angles to the velocity, in
        // place of a full rotation matrix.
        v = v + Cross(rotationStep, v);
        p.velocity = v;
        p.position = p.position + v * dt;
        p.size *= growFactor;
        bounds.Encapsulate(p.position);
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
    particles.resize_without_fill(count);
    info.minBounds = bounds.minBounds;
    info.maxBounds = bounds.maxBounds;
    // Without this the next animator would draw the same random sequence again.
    s_AnimatorRandom = random;
}

template<class TransferFunction>
void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        damping = ClampDamping(damping);
        return;
    }
    else
    {
        transfer.Transfer(doesAnimateColor, "Does Animate Color?");
        transfer.Align();
        transfer.Transfer(colorAnimation[0], "colorAnimation[0]");
        transfer.Transfer(colorAnimation[1], "colorAnimation[1]");
        transfer.Transfer(colorAnimation[2], "colorAnimation[2]");
        transfer.Transfer(colorAnimation[3], "colorAnimation[3]");
        transfer.Transfer(colorAnimation[4], "colorAnimation[4]");
        transfer.Transfer(worldRotationAxis, "worldRotationAxis");
        transfer.Transfer(localRotationAxis, "localRotationAxis");
        transfer.Transfer(sizeGrow, "sizeGrow");
        transfer.Transfer(rndForce, "rndForce");
        transfer.Transfer(force, "force");
        transfer.Transfer(damping, "damping");
        damping = ClampDamping(damping);
        transfer.Transfer(stopSimulation, "stopSimulation", kHideInEditorMask);
        // The three states are stored as one flag, so whether particles had been seen is not
        // saved; a freshly loaded animator starts out armed.
        bool autodestruct = m_Autodestruct != kAutodestructOff;
        transfer.Transfer(autodestruct, "autodestruct");
        if (transfer.IsReading())
            SetAutodestruct(autodestruct);
    }
}
MORVA_IMPLEMENT_TRANSFERS(ParticleAnimator)
