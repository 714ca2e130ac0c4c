#pragma once
// [SECTION] The legacy particle components' shared records.
// A legacy effect is a game object with one emitter (ParticleEmitter.h) that owns the live
// particles and up to three siblings acting on them each frame: the animator
// (ParticleAnimator.h), the world collider and the renderer. Everything runs on the main
// thread, in the legacy particle phase of the player loop (LegacyParticlesModule.cpp).
//
// Particles are removed by moving the last one into the freed slot, so their order carries
// no meaning. Four generators of the engine's xorshift kind, one per emitting or animating
// class, are seeded at start and again after every scene load.

#include <math.h>
#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector3.h"

// The most particles one emitter holds.
constexpr uint32_t kMaxLegacyParticles = 16250;

// One live particle, in world space or in the emitter's unscaled local space.
struct Particle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;         // radians
    float angularVelocity;  // radians per second
    float energy;           // remaining life, seconds; removed at 0 or below
    float startEnergy;
    ColorRGBA32 color;
};
static_assert(sizeof(Particle) == 48);

// What an emitter shares with its siblings each frame.
struct ParticleFrameInfo
{
    Vector3f minBounds = Vector3f(INFINITY, INFINITY, INFINITY);
    Vector3f maxBounds = Vector3f(-INFINITY, -INFINITY, -INFINITY);
    float maxSize = 0.0f;
    float grownMaxSize = 0.0f;  // the largest size the animator can grow a particle to
    float maxEnergy = 0.0f;
    bool worldSpace = false;
    bool hasEmitted = false;  // m_Emit was seen true; cleared on deactivation
    bool emitting = false;

    void ResetBounds()
    {
        minBounds = Vector3f(INFINITY, INFINITY, INFINITY);
        maxBounds = Vector3f(-INFINITY, -INFINITY, -INFINITY);
    }
    void Encapsulate(const Vector3f& p)
    {
        minBounds = Vector3f(fminf(minBounds.x, p.x), fminf(minBounds.y, p.y), fminf(minBounds.z, p.z));
        maxBounds = Vector3f(fmaxf(maxBounds.x, p.x), fmaxf(maxBounds.y, p.y), fmaxf(maxBounds.z, p.z));
    }
};

// m · v for the 3x3 spawn-space matrices.
inline Vector3f MultiplyLegacy(const Matrix3x3f& m, const Vector3f& v)
{
    return Vector3f(m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
                    m[2] * v.x + m[5] * v.y + m[8] * v.z);
}

// [SECTION] Random values
enum LegacyRandomSeeds : uint32_t
{
    kLegacyAnimatorSeed = 2,
    kLegacyEllipsoidSeed = 3,
    kLegacyMeshSeed = 4,
    kLegacyEmissionSeed = 5,
};

// f = 0 gives b and f = 1 gives a: the order the stored ranges were always drawn in.
inline float LegacyRange(RandomGenerator& random, float a, float b)
{
    const float f = random.GetFloat();
    return a * f + b * (1.0f - f);
}

// Rounds toward zero; negative (and NaN) counts give 0.
inline uint32_t LegacyCount(float value) { return value > 0.0f ? static_cast<uint32_t>(value) : 0u; }

// The four class generators (main thread only).
RandomGenerator& GetLegacyEmissionRandom();
RandomGenerator& GetLegacyEllipsoidRandom();
RandomGenerator& GetLegacyMeshRandom();
RandomGenerator& GetLegacyAnimatorRandom();
