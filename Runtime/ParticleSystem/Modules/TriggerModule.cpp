/*
 * Tests moving particles against 3D and 2D colliders and applies the configured action for being
 * inside, outside, entering or leaving. Update gathers the colliders, sweeps the particles in
 * blocks of four through each physics interface, merges the answers into one flag per particle,
 * then compares that flag with the remembered inside bit. Reports go into the particle buffer's
 * lists as indices, and kills only raise the age. SendTriggerMessage then notifies the game object
 * and limits the ages.
 */
#include "Runtime/ParticleSystem/Modules/TriggerModule.h"

#include <math.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Startup/IPhysics2D.h"
#include "Runtime/Core/Startup/IRaycast.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/ParticleSystem/Modules/ParticleQueryLanes.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace
{
    constexpr float kTriggerMinRadiusScale = 0.01f;
    // Killing by age leaves the particle in its slot, so the indices in the lists and the loops
    // over the buffer stay valid during the pass.
    constexpr float kTriggerKillAge = 100.0f;
    // The 3D colliders are found by their class name: the particles do not link the physics.
    const char* const kColliderClassName = "Collider";

    // Only these cases need the previous state. Killing on entry doesn't: Update kills any
    // particle found inside, whether or not it was inside before.
    bool TriggerTracksEntering(TriggerModule::Action enter, TriggerModule::Action exit)
    {
        return enter == TriggerModule::kTriggerReport || exit != TriggerModule::kTriggerIgnore;
    }
}

void TriggerModule::CheckConsistency()
{
    if (radiusScale < kTriggerMinRadiusScale)
        radiusScale = kTriggerMinRadiusScale;
}

void TriggerModule::Update(const ParticleModulePass& pass) const
{
    ParticleSystemParticles& p = pass.particles;
    // The inside and outside lists describe the latest step only, so they restart before any early
    // return. Enter and exit are not cleared here and gather events over several calls.
    p.triggerLists[kTriggerListInside].clear();
    p.triggerLists[kTriggerListOutside].clear();
    const size_t n = p.GetParticleCount();
    const size_t first = pass.from;
    const Action onInside = EffectiveAction(inside), onOutside = EffectiveAction(outside);
    const Action onEnter = EffectiveAction(enter), onExit = EffectiveAction(exit);
    // Also keeps the unsigned n - first below from wrapping around.
    if (first >= n)
        return;
    if (onInside == kTriggerIgnore && onOutside == kTriggerIgnore && onEnter == kTriggerIgnore && onExit == kTriggerIgnore)
        return;
    const bool tracks = TriggerTracksEntering(onEnter, onExit);
    // The buffer's state is switched only on a change, and before the bits are read below.
    if (p.usesTriggerState != tracks)
        p.SetUsesTriggerState(tracks);

    // The first 3D collider on each listed component's game object; the 2D ones from the 2D physics.
    Collider* colliders[kMaxShapes];
    int colliderCount = 0;
    int32_t ids[kMaxShapes];
    int idCount = 0;
    const TypeRecord* colliderType = GetTypeRegistry().FindTypeByName(kColliderClassName);
    for (const PPtr<Morva::Component>& shape : collisionShapes)
    {
        Morva::Component* component = shape;
        if (component == nullptr)
            continue;
        // The ID is kept even when no 3D collider is found, since the 2D lookup works from the
        // component IDs. Each shape adds at most one entry to either array, so kMaxShapes elements
        // are enough.
        ids[idCount++] = component->GetInstanceID();
        GameObject* go = component->GetGameObjectPtr();
        if (colliderType != nullptr && go != nullptr)
            if (Morva::Component* collider = go->QueryComponentByType(colliderType))
                colliders[colliderCount++] = reinterpret_cast<Collider*>(collider);
    }
    IRaycast* raycast = GetIRaycast();
    IPhysics2D* physics2D = GetIPhysics2D();
    Collider2D* colliders2D[kMaxShapes];
    const int colliderCount2D = physics2D != nullptr && idCount > 0 ? physics2D->GetCollidersFromInstanceIDs(ids, colliders2D, idCount) : 0;
    // A zero count keeps the null interface from being called below; colliderCount2D does the same
    // for the 2D physics.
    if (raycast == nullptr)
        colliderCount = 0;

    dynamic_array<uint32_t>& exits = p.triggerLists[kTriggerListExit];
    // With nothing to be inside of, every particle remembered as inside has left, so only the exit
    // action applies here; the inside, outside and enter actions do nothing.
    if (colliderCount == 0 && colliderCount2D == 0)
    {
        if (p.usesTriggerState)
        {
            for (size_t i = 0; i < n && i < p.triggerInside.GetBitCount(); ++i)
            {
                if (!p.triggerInside.Test(i))
                    continue;
                if (onExit == kTriggerReport)
                    exits.push_back((uint32_t)i);
                else if (onExit == kTriggerKill)
                    p.agePercent[i] = kTriggerKillAge;
            }
            // Cleared after the loop has read the bits, so the same exit isn't raised again at the
            // next step.
            p.ClearTriggerBits();
        }
        return;
    }

    const size_t count = n - first;
    // Rounds up to whole blocks of four: 5 particles need 2 blocks, the second with three spare
    // lanes.
    const size_t blocks = (count + 3) / 4;
    const bool local = pass.data.readOnlyState->moveWithTransform != kParticleSimulationWorld;
    const Matrix4x4f& toWorld = pass.data.state->localToWorld;
    const float radiusFactor = radiusScale * 0.5f;
    // Generic because the 3D and 2D queries use different block types with the same lane layout.
    auto fill = [&](auto* block) {
        for (size_t b = 0; b < blocks; ++b)
            for (int lane = 0; lane < 4; ++lane)
            {
                const size_t i = first + b * 4 + (size_t)lane;
                // Spare lanes copy the block's first particle, which always exists, and carry the
                // index n. This avoids reading past the live particles; their results are never
                // looked at, as the loops below stop at count.
                const size_t source = i < n ? i : first + b * 4;
                const Vector3f position(p.position[0][source], p.position[1][source], p.position[2][source]);
                // The step has already moved the particle, so going back by velocity times the
                // step's time gives where the sweep starts.
                Vector3f start = position - ParticleQueryTotalVelocity(p, source) * pass.laneTimes[lane];
                Vector3f end = position;
                if (local)
                {
                    // Both ends go to world space, for systems that don't simulate there.
                    start = TransformParticleQueryPoint(toWorld, start);
                    end = TransformParticleQueryPoint(toWorld, end);
                }
                FillParticleQueryLane(block[b], lane, (int32_t)(i < n ? i : n), start, end,
                                      ParticleQueryRadius(p, source, radiusFactor));
                // The blocks are allocated without being filled, so the result must be zeroed
                // before the query.
                block[b].result[lane] = 0;
            }
    };
    dynamic_array<uint8_t> insideFlags(kMemTempAlloc);
    insideFlags.resize(count, 0);
    if (colliderCount > 0)
    {
        dynamic_array<ParticleTriggerGroup> groups(kMemTempAlloc);
        groups.resize_without_fill(blocks);
        fill(groups.data());
        // This call takes the number of particles, the 2D one below the number of blocks.
        raycast->TestParticlesInColliders(groups.data(), (int)count, colliders, colliderCount);
        for (size_t k = 0; k < count; ++k)
            insideFlags[k] |= (groups[k / 4].result[k & 3] & 1) != 0;
    }
    if (colliderCount2D > 0)
    {
        dynamic_array<ParticleQueryBlock2D, alignof(ParticleQueryBlock2D)> groups(kMemTempAlloc);
        groups.resize_without_fill(blocks);
        fill(groups.data());
        physics2D->TestParticleTriggers(groups.data(), (int)blocks, colliders2D, colliderCount2D);
        for (size_t k = 0; k < count; ++k)
            insideFlags[k] |= (groups[k / 4].result[k & 3] & 1) != 0;
    }

    dynamic_array<uint32_t>& insides = p.triggerLists[kTriggerListInside];
    dynamic_array<uint32_t>& outsides = p.triggerLists[kTriggerListOutside];
    dynamic_array<uint32_t>& enters = p.triggerLists[kTriggerListEnter];
    for (size_t k = 0; k < count; ++k)
    {
        const size_t i = first + k;
        const bool in = insideFlags[k] != 0;
        // Read before Set below overwrites it. Without tracking it is false, which is harmless:
        // reporting an entry and both exit actions turn tracking on.
        const bool was = tracks && p.triggerInside.Test(i);
        if (in && onInside == kTriggerReport)
            insides.push_back((uint32_t)i);
        if (!in && onOutside == kTriggerReport)
            outsides.push_back((uint32_t)i);
        // A particle that stays inside is reported once: at the first step was is false, at the
        // next it is true.
        if (in && !was && onEnter == kTriggerReport)
            enters.push_back((uint32_t)i);
        if (!in && was && onExit == kTriggerReport)
            exits.push_back((uint32_t)i);
        if (!in && was && onExit == kTriggerKill)
            p.agePercent[i] = kTriggerKillAge;
        if (tracks)
            p.triggerInside.Set(i, in);
        // A particle can be reported and killed in the same step, for example with enter on report
        // and inside on kill.
        if (in && (onInside == kTriggerKill || onEnter == kTriggerKill))
            p.agePercent[i] = kTriggerKillAge;
        if (!in && onOutside == kTriggerKill)
            p.agePercent[i] = kTriggerKillAge;
    }
}

void TriggerModule::SendTriggerMessage(ParticleSystem& system) const
{
    if (GameObject* go = system.GetGameObjectPtr())
        go->SendMessageToComponents(EngineMessages::OnParticleTrigger);
    // A script may have set ages past the end: they die at the next ageing, no later.
    ParticleSystemParticles& p = system.GetParticles();
    // The limit is applied even when the system has no game object. fminf returns the other
    // operand for a NaN, so a NaN age becomes the maximum.
    for (size_t i = 0; i < p.GetParticleCount(); ++i)
        p.agePercent[i] = fminf(p.agePercent[i], kParticleMaxAgePercent);
}

// [SECTION] Animation bindings
namespace
{
    TriggerModule& TriggerModuleOf(ParticleSystem& system) { return system.GetModules().trigger; }

    // The order matches the property numbers given with TriggerModulePropertyBindings: the switch
    // is 0, radiusScale 1.
    const ParticleModuleProperty<TriggerModule> kTriggerModuleProperties[] = {
        ParticleSwitchProperty<TriggerModule>("TriggerModule.enabled"),
        ParticleFloatProperty("TriggerModule.radiusScale", &TriggerModule::radiusScale),
    };
}

TriggerModulePropertyBindings::TriggerModulePropertyBindings()
    : ParticleModuleTableBindings<TriggerModule>(kTriggerModuleProperties,
                                                 (int)(sizeof(kTriggerModuleProperties) / sizeof(kTriggerModuleProperties[0])),
                                                 &TriggerModuleOf)
{
}
