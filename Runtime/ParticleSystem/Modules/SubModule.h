#pragma once
// [SECTION] SubModule: the systems that spawn where this system's particles are (first cut).
// Each entry names a particle system, when it spawns (birth: while a particle lives,
// collision, death) and what its new particles inherit (colour, size, rotation). The module
// answers which entries are usable, builds the update's sub-emitter entries and runs the
// birth emission of each step; the core emits into the sub-emitters (ParticleSystem.h).

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ParticleSystem;

struct SubEmitterData
{
    PPtr<ParticleSystem> emitter;
    int32_t type;        // SubEmitterKind; above 2 counts with the death entries
    int32_t properties;  // SubEmitterInheritFlags

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(emitter, "emitter");
        transfer.Transfer(type, "type");
        transfer.Transfer(properties, "properties");
    }
    static const char* GetTypeString() { return "SubEmitterData"; }
};

// The usable entries, birth first, then collision, then death.
struct SubEmitterList
{
    size_t birthCount;
    size_t collisionCount;
    size_t deathCount;
    size_t Count() const { return birthCount + collisionCount + deathCount; }
};

class SubModule : public ParticleSystemModule
{
public:
    SubModule();

    // Off, no entries.
    void ResetDefaults();
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TransferSwitch(transfer);
        transfer.Transfer(subEmitters, "subEmitters");
    }
    static const char* GetTypeString() { return "SubModule"; }

    void AddSubEmitter(ParticleSystem* system, int type, int properties);

    // An upper bound of the usable entries (0 for a single unresolved entry).
    size_t CountSubEmitters() const;
    // The usable entries: resolved systems whose game object is itself active, sorted by
    // type then instance ID, duplicates (same system and type) once. systems and properties
    // (when given) hold CountSubEmitters elements. Nothing while disabled.
    SubEmitterList GetSubEmitters(ParticleSystem** systems, int32_t* properties) const;

    // The systems the list's entries resolve to, in list order (entries that resolve to
    // nothing skipped, repeats kept); for marking, scheduling and lifetimes.
    void GetListedSystems(dynamic_array<ParticleSystem*>& systems) const;

    // The birth emission of one step for particles [from, to) of the parent.
    void Update(const ParticleModulePass& pass) const;

    dynamic_array<SubEmitterData> subEmitters;
};
