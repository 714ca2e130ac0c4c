#pragma once
// [SECTION] ExternalForcesModule: the scene's wind zones pushing the particles.
// Before each update of the system (main thread) PrepareWindZones takes a snapshot of every
// zone of the installed WindZoneSource: position and forward axis (the third column, not
// normalized) of its transform's local-to-world matrix, mode, radius, and its strength at the
// wind time with the pulse, W (P (cos a + cos 0.375a + cos 0.05a) 0.333 + 1), a = T pi f. The
// snapshots live in temporary-job memory in the update record until FreeWindZones (the end of
// the update). Each step adds, per zone in order, strength x multiplier x the lane's step
// time to velocity: a directional zone along its axis for every particle; a spherical zone,
// only when its sphere reaches the system's predicted bounds, towards its centre with a
// falloff 1 - (distance / radius)^2 down to 0 at the radius. Zones are turned into the
// simulation frame (world-to-local unless the system simulates in world space). Other modes
// are skipped.
//
// Stored form: enabled (aligned), multiplier; no version, no consistency check.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/ParticleSystem/Modules/ParticleModuleProperties.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

// One wind zone as an update sees it: nine 32-bit words.
struct WindZoneSnapshot
{
    float position[3];
    float direction[3];
    int32_t mode;  // WindZoneMode
    float radius;
    float strength;
};
static_assert(sizeof(WindZoneSnapshot) == 9 * 4);

class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule() { ResetDefaults(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferSwitch(transfer);
        transfer.Transfer(multiplier, "multiplier");
    }
    static const char* GetTypeString() { return "ExternalForcesModule"; }

    void ResetDefaults()
    {
        enabled = false;
        multiplier = 1.0f;
    }

    // Main thread: the snapshots of the installed zones and the wind time into data.
    static void PrepareWindZones(ParticleSystemUpdateData& data);
    // Frees the snapshots; the count becomes 0.
    static void FreeWindZones(ParticleSystemUpdateData& data);
    // velocity of [from, to) += every zone's push over the lane's step time.
    void Update(const ParticleModulePass& pass) const;

    float multiplier;
};

// 0 the switch, 1 multiplier.
class ExternalForcesModulePropertyBindings : public ParticleModuleTableBindings<ExternalForcesModule>
{
public:
    ExternalForcesModulePropertyBindings();
};
