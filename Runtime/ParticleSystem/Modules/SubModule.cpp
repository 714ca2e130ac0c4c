/*
 * Turns the stored list of sub-emitters into a clean, ordered set and runs the birth emission of a
 * step. GetSubEmitters resolves the entries, drops unusable ones, sorts and merges them, and fills
 * arrays its caller sizes with CountSubEmitters. Update doesn't read that list: it walks the birth
 * records already in the update data and emits for each parent particle in the pass, carrying
 * fractions of a particle over in the parent's accumulators.
 */
#include "Runtime/ParticleSystem/Modules/SubModule.h"

#include <math.h>

#include <algorithm>

#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace
{
    struct ResolvedSubEmitter
    {
        ParticleSystem* system;
        int32_t type;
        int32_t properties;
    };

    // Kinds below birth become birth. Left alone they would sort to the front yet fall into the
    // death count, and the three counts would no longer match the order of the written systems.
    int32_t SortedKind(int32_t type) { return type < kSubEmitterBirth ? kSubEmitterBirth : type; }
}

SubModule::SubModule() : subEmitters(kMemParticles)
{
    ResetDefaults();
}

void SubModule::ResetDefaults()
{
    enabled = false;
    subEmitters.clear();
}

// Null systems and duplicates are accepted here; GetSubEmitters filters them out.
void SubModule::AddSubEmitter(ParticleSystem* system, int type, int properties)
{
    subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(system), type, properties});
}

size_t SubModule::CountSubEmitters() const
{
    if (subEmitters.size() == 1 && subEmitters[0].emitter.Get() == nullptr)
        return 0;
    return subEmitters.size();
}

// Entries death A, birth B, birth B give systems B, A with counts 1, 0, 1. The early return leaves
// both arrays untouched.
SubEmitterList SubModule::GetSubEmitters(const ParticleSystem* owner, ParticleSystem** systems, int32_t* properties) const
{
    SubEmitterList list{0, 0, 0};
    if (!enabled || subEmitters.empty())
        return list;
    dynamic_array<ResolvedSubEmitter> resolved(kMemTempAlloc);
    resolved.reserve(subEmitters.size());
    for (const SubEmitterData& entry : subEmitters)
    {
        ParticleSystem* system = entry.emitter.Get();
        GameObject* gameObject = system != nullptr ? system->GetGameObjectPtr() : nullptr;
        // A system that names itself would spawn into the buffer it is stepping.
        if (gameObject == nullptr || !gameObject->IsSelfActive() || system == owner)
            continue;
        resolved.push_back(ResolvedSubEmitter{system, SortedKind(entry.type), entry.properties});
    }
    // Sorting puts equal system and type pairs side by side, which the duplicate test below relies
    // on, and makes the order independent of the list's.
    std::sort(resolved.begin(), resolved.end(), [](const ResolvedSubEmitter& a, const ResolvedSubEmitter& b) {
        if (a.type != b.type)
            return a.type < b.type;
        return a.system->GetInstanceID() < b.system->GetInstanceID();
    });
    size_t written = 0;
    for (size_t i = 0; i < resolved.size(); ++i)
    {
        if (i > 0 && resolved[i].system == resolved[i - 1].system && resolved[i].type == resolved[i - 1].type)
            continue;
        systems[written] = resolved[i].system;
        if (properties != nullptr)
            properties[written] = resolved[i].properties;
        ++written;
        if (resolved[i].type == kSubEmitterBirth)
            ++list.birthCount;
        else if (resolved[i].type == kSubEmitterCollision)
            ++list.collisionCount;
        else
            ++list.deathCount;
    }
    return list;
}

void SubModule::GetListedSystems(dynamic_array<ParticleSystem*>& systems) const
{
    systems.clear();
    for (const SubEmitterData& entry : subEmitters)
        if (ParticleSystem* system = entry.emitter.Get())
            systems.push_back(system);
}

void SubModule::Update(const ParticleModulePass& pass) const
{
    ParticleSystemUpdateData& data = pass.data;
    ParticleSystemParticles& p = pass.particles;
    for (size_t e = 0; e < data.birthCount; ++e)
    {
        const SubEmitterEntry& entry = data.birth[e];
        const EmissionModule& subEmission = entry.system->GetModules().emission;
        const float rates = subEmission.rateOverTime.GetScalar() + subEmission.rateOverDistance.GetScalar();
        for (size_t i = pass.from; i < pass.to && i < p.GetParticleCount(); ++i)
        {
            // Age in seconds since the sub-emitter's delay ended: agePercent 50 with
            // invStartLifetime 0.25 is 2 s, and a startDelay of 0.5 leaves 1.5.
            const float age = p.agePercent[i] * 0.01f / p.invStartLifetime[i] - entry.startDelay;
            // Written as a negation so that a NaN age is skipped too.
            if (!(age >= 0.0f && age < entry.duration))
                continue;
            ParticleSystemEmissionState emission;
            emission.random.SetSeed(data.state->emission.random.x);
            // Entries beyond the stored accumulators rebuild the fraction from the age: 1.25 s at
            // a rate of 10 is 12.5 particles, so 0.5.
            if (e < (size_t)p.emitAccumulatorCount)
                emission.fraction = p.emitAccumulator[e][i];
            else
                emission.fraction = age * rates - floorf(age * rates);
            ParticleSystem::EmitSubEmitterParticles(emission, data, p, kSubEmitterBirth, e, i, age,
                                                    pass.laneTimes[i & 3], entry.duration);
            if (e < (size_t)p.emitAccumulatorCount)
                p.emitAccumulator[e][i] = emission.fraction;
        }
    }
}
