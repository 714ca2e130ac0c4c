/*
 * Turns a script call into native playback, syncing the system's jobs before Play runs; the result
 * is always false.
 */
#include "Runtime/ParticleSystem/ScriptBindings/ParticleSystemBindings.h"

#include "Runtime/ParticleSystem/ParticleSystem.h"

namespace ParticleSystemBindings
{
    ScriptingBool Internal_Play(ScriptingObjectPtr self)
    {
        ParticleSystem* system = ScriptingObjectToNative<ParticleSystem>(self);
        system->SyncJobs(true);
        system->Play(true);
        return ScriptingBoolFromNative(false);
    }
}
