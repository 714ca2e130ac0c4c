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

// [SECTION] The switch-only bindings of the modules whose settings are not animatable yet.
#define MORVA_PARTICLE_SWITCH_BINDINGS(CLASS, MEMBER)                                                   \
    CLASS##PropertyBindings::CLASS##PropertyBindings()                                                  \
        : ParticleModuleSwitchBindings(#CLASS ".enabled",                                               \
                                       [](ParticleSystem& s) -> ParticleSystemModule& { return s.GetModules().MEMBER; }) \
    {                                                                                                   \
    }

MORVA_PARTICLE_SWITCH_BINDINGS(TriggerModule, trigger)

#undef MORVA_PARTICLE_SWITCH_BINDINGS
