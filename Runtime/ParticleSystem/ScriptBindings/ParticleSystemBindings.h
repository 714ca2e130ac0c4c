#pragma once
// Internal calls of MorvaEngine.ParticleSystem.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace ParticleSystemBindings
{
    // Completes the system's pending update (and the geometry work), then plays it with
    // prewarm; false.
    ScriptingBool Internal_Play(ScriptingObjectPtr self);
}
