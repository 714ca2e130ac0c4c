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
    kParticleRandomSheetStartFrame = 0x56B3DBB0u,   // the texture sheet's start frame
    kParticleRandomSheetFrameOverTime = 0x13740583u,  // its frame over time
    kParticleRandomSheetRow = 0xAF502044u,          // its random row
    kParticleRandomVertexStreams = 0x3FB09A55u,     // the fixed and ageing random vertex streams
    kParticleRandomMeshChoice = 0xBC524E5Fu,        // which of a renderer's meshes a particle uses
    kParticleRandomTrailWidth = 0xFEDC345Bu,        // a trail's width over the trail
    kParticleRandomTrailLifetime = 0x34BBAB1Bu,     // its points' lifetime
    kParticleRandomTrailRatio = 0x8ABFF360u,        // whether the particle has a trail
    kParticleRandomTrailColor = 0x6CF2AC20u,        // its colour over the trail
    kParticleRandomTrailLifetimeColor = 0x591BC05Cu,  // its colour over the particle's lifetime
    kParticleRandomColorOverLifetime = 0x591BC05Cu,   // the colour module (the trails share its stream)
    kParticleRandomColorBySpeed = 0x40EB95E4u,        // the colour by speed module
    kParticleRandomSizeOverLifetime = 0x8D2C8431u,    // the size module
    kParticleRandomSizeBySpeed = 0xF3857F6Fu,         // the size by speed module
    kParticleRandomVelocity = 0xE0FBD834u,            // the velocity module's three axes
    kParticleRandomForce = 0x12460F3Bu,               // the force module's three axes
    kParticleRandomLimitVelocity = 0x13371337u,       // the limit velocity module's limits
    kParticleRandomRotation = 0x6AED452Eu,            // the rotation module
    kParticleRandomRotationBySpeed = 0xDEC4AEA1u,     // the rotation by speed module
    kParticleRandomNoise = 0x3EDCBA94u,               // the noise module's strengths
};
