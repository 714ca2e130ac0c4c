/*
 * Puts a particle system's whole module block back to its defaults by calling each module's own
 * reset in a fixed sequence. Nothing loops over the members, so a module added to the block is
 * reset only once it has a call of its own here.
 */
#include "Runtime/ParticleSystem/ParticleSystemModules.h"

#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Renderers/Renderer.h"

void ParticleSystemModules::ResetDefaults()
{
    // The reset order of a component reset (trigger, sub-emitters and lights before trails).
    initial.ResetDefaults();
    shape.ResetDefaults();
    emission.ResetDefaults();
    size.ResetDefaults();
    rotation.ResetDefaults();
    color.ResetDefaults();
    uv.ResetDefaults();
    velocity.ResetDefaults();
    inheritVelocity.ResetDefaults();
    force.ResetDefaults();
    externalForces.ResetDefaults();
    clampVelocity.ResetDefaults();
    noise.ResetDefaults();
    sizeBySpeed.ResetDefaults();
    rotationBySpeed.ResetDefaults();
    colorBySpeed.ResetDefaults();
    collision.ResetDefaults();
    trigger.ResetDefaults();
    sub.ResetDefaults();
    lights.ResetDefaults();
    trail.ResetDefaults();
    customData.ResetDefaults();
}
