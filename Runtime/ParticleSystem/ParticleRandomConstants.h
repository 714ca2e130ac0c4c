#pragma once
// [SECTION] The per-setting constants of the per-particle random streams.
// A setting's random value for a particle is drawn from a generator seeded with the
// particle's randomSeed plus the setting's constant (the addition wraps), so every setting
// gets a stream of its own and a particle draws the same value in every step. One list for
// every module, so no two settings share a constant by accident; each module adds its own.

#include <stdint.h>

enum ParticleRandomConstant : uint32_t
{
    kParticleRandomRotationSign = 0xFF2BB1A4u,      // the initial module's rotation direction
    kParticleRandomStartSpeed = 0x96AA4DE3u,        // the start speed
    kParticleRandomInheritVelocity = 0x0033E627u,   // the inherited emitter velocity
    kParticleRandomGravityModifier = 0xE2B7C3C3u,   // the gravity modifier
    kParticleRandomFlipU = 0x294FB5C7u,             // the texture sheet's mirroring of u
    kParticleRandomFlipV = 0x00D4CB82u,             // and of v
};
