#pragma once
// [SECTION] SubModule: the systems that spawn where this system's particles are.
// Each entry names a particle system, when it spawns (birth: while a particle lives,
// collision, death) and what its new particles inherit (colour, size, rotation). The module
// answers which entries are usable (a system never counts as its own sub-emitter), the core
// builds the update's sub-emitter records from them (ParticleSystem::BuildSubEmitterRecords)
// and the module runs the birth emission of each step; the core emits into the sub-emitters
// (ParticleSystem.h).
//
// Stored form, version 2: enabled (aligned), subEmitters (emitter, type, properties). Version
// 1 held up to six references, "subEmitterBirth", "subEmitterBirth1", "subEmitterCollision",
// "subEmitterCollision1", "subEmitterDeath", "subEmitterDeath1": each set one becomes an entry
// of its kind, and with none set the list holds one birth entry without a system.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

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
        transfer.SetVersion(kStoredVersion);
        TransferSwitch(transfer);
        transfer.Transfer(subEmitters, "subEmitters");
        if constexpr (TransferFunction::IsConvertingRead())
            if (transfer.IsStoredVersionAtMost(kStoredSixReferences))
                ConvertSixReferences(transfer);
    }
    static const char* GetTypeString() { return "SubModule"; }

    enum : int
    {
        kStoredVersion = 2,
        kStoredSixReferences = 1,  // up to this version the entries were six references
    };

    void AddSubEmitter(ParticleSystem* system, int type, int properties);

    // An upper bound of the usable entries (0 for a single unresolved entry).
    size_t CountSubEmitters() const;
    // The usable entries: resolved systems whose game object is itself active, other than
    // owner, sorted by type then instance ID, duplicates (same system and type) once. systems
    // and properties (when given) hold CountSubEmitters elements. Nothing while disabled.
    SubEmitterList GetSubEmitters(const ParticleSystem* owner, ParticleSystem** systems, int32_t* properties) const;

    // The systems the list's entries resolve to, in list order (entries that resolve to
    // nothing skipped, repeats kept); for marking, scheduling and lifetimes.
    void GetListedSystems(dynamic_array<ParticleSystem*>& systems) const;

    // The birth emission of one step for particles [from, to) of the parent.
    void Update(const ParticleModulePass& pass) const;

    dynamic_array<SubEmitterData> subEmitters;

private:
    template<class TransferFunction>
    void ConvertSixReferences(TransferFunction& transfer)
    {
        static const char* const kNames[6] = {"subEmitterBirth", "subEmitterBirth1", "subEmitterCollision",
                                              "subEmitterCollision1", "subEmitterDeath", "subEmitterDeath1"};
        static const int32_t kKinds[6] = {kSubEmitterBirth,     kSubEmitterBirth, kSubEmitterCollision,
                                          kSubEmitterCollision, kSubEmitterDeath, kSubEmitterDeath};
        subEmitters.clear();
        for (int i = 0; i < 6; ++i)
        {
            PPtr<ParticleSystem> emitter;
            transfer.Transfer(emitter, kNames[i]);
            if (emitter.GetInstanceID() != kInstanceIDNone)
                subEmitters.push_back(SubEmitterData{emitter, kKinds[i], 0});
        }
        if (subEmitters.empty())
            subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(), kSubEmitterBirth, 0});
    }
};
