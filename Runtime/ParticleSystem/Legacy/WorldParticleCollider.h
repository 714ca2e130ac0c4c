#pragma once
// [SECTION] WorldParticleCollider (class 76): bounces its emitter's particles off the 3D
// physics world. The emitter calls it each frame after the animator; each moving particle
// casts one ray along its move of the frame (through IRaycast, null without the physics
// module: then nothing collides). A hit puts the particle back on the surface, reflects and
// damps its velocity, takes energy and, when asked, sends "OnParticleCollision" to both game
// objects; too slow or spent particles are removed.

#include <stdint.h>

#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/ParticleSystem/Legacy/LegacyParticles.h"

class WorldParticleCollider : public Morva::Component
{
    MORVA_OBJECT_CLASS(WorldParticleCollider, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 76 };

    WorldParticleCollider(MemLabelIdentifier label, CreationMode mode);

    void Reset() override;

    void UpdateParticleCollisions(dynamic_array<Particle>& particles, ParticleFrameInfo& info, float deltaTime);

    float m_MinKillVelocity = 0.0f;
    float m_BounceFactor = 0.5f;
    float m_CollisionEnergyLoss = 0.0f;  // seconds of life per hit
    BitField m_CollidesWith = BitField(0xFFFFFFFFu);
    bool m_SendCollisionMessage = false;

protected:
    ~WorldParticleCollider() override;
};
