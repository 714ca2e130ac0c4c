#pragma once
// [SECTION] IParticleSystem: what other modules ask of the particle module.
// Reached through GetIParticleSystem() (ModuleInterfaces.h), null while the module is absent.

class IParticleSystem
{
public:
    virtual ~IParticleSystem() {}

    // Completes every playing system's pending update (before systems are written out).
    virtual void SyncAll() = 0;
};
