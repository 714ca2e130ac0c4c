// Sub-emitters, update jobs and the collision budget: which systems a frame's roots drive,
// the job chains (a sub-emitter's job depends on its parent's), the check that a sub-emitter
// belongs to one chain, and the quality level's share of world-collision queries.

#include <float.h>

#include <algorithm>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Renderers/QualitySettings.h"

// Used for both chain faults: a system met again on its own chain, and a sub-emitter whose job is
// still pending from another parent.
const char* const kSubEmitterChainError = "Sub-emitters must be children of the system that spawns them";

// The scheduling code's view of a system's job fields.
struct ParticleSystemJobAccess
{
    static JobFence& Fence(ParticleSystem& system) { return system.m_UpdateFence; }
    static bool IsPending(const ParticleSystem& system) { return system.m_UpdateJobPending != 0; }
    // A job another chain scheduled: completed at once, without its main-thread finish.
    static void TakeOverPending(ParticleSystem& system)
    {
        // With the flag down, later IsPending checks no longer see this job, so the next parent
        // that prepares the system does not report it again.
        system.m_UpdateJobPending = 0;
        SyncFence(system.m_UpdateFence);
    }
};

namespace
{
    // kSubEmitterStackSystems: the record builder's two scratch lists stay below 2000 bytes.
    enum { kLowQualityInterval = 4, kMaxChainDepth = 256, kSubEmitterStackSystems = 249 };
    typedef dynamic_array<ParticleScheduleEntry, alignof(void*)> ScheduleList;

    // The systems a system's sub-emitter list names, in list order, itself left out; none while
    // it is off.
    void ListedSubEmitters(const ParticleSystem& system, dynamic_array<ParticleSystem*>& out)
    {
        const SubModule& sub = system.GetModules().sub;
        if (sub.enabled)
            sub.GetListedSystems(out);
        else
            out.clear();
        // Dropping the system itself here means a self-reference is ignored silently. Only longer
        // loops, such as A to B to A, reach the chain check and are reported.
        out.erase(std::remove(out.begin(), out.end(), &system), out.end());
    }

    // The systems from the chain's start down to the current one: a system met again is a cycle.
    struct SubEmitterChain
    {
        ParticleSystem* systems[kMaxChainDepth];
        size_t length = 0;

        bool Contains(const ParticleSystem* system) const
        {
            for (size_t i = 0; i < length; ++i)
                if (systems[i] == system)
                    return true;
            return false;
        }
        // False (and the cycle reported) when the system is on the chain already.
        bool Enter(ParticleSystem& parent, ParticleSystem* system)
        {
            // The length test keeps the push below inside the fixed array. A chain of more than
            // kMaxChainDepth systems, start included, is therefore reported and cut off just like
            // a cycle. With A listing B and B listing A, the chain holds A and B when A comes up
            // again, so the report names B, the parent that closed the loop.
            if (Contains(system) || length >= kMaxChainDepth)
            {
                ReportSubEmitterCycle(parent);
                return false;
            }
            systems[length++] = system;
            return true;
        }
        // Pairs with a successful Enter only. A refused Enter pushed nothing, so the callers
        // continue without leaving.
        void Leave() { --length; }
    };

    // Walks depth first and sets the flags on the main thread, before jobs are built from the
    // state. The chain holds only the current path, so a sub-emitter shared by two branches is no
    // cycle.
    void MarkRecursive(ParticleSystem& system, SubEmitterChain& chain)
    {
        if (!system.GetModules().sub.enabled)
            return;
        dynamic_array<ParticleSystem*> subs(kMemTempAlloc);
        ListedSubEmitters(system, subs);
        for (ParticleSystem* sub : subs)
        {
            if (!chain.Enter(system, sub))
                continue;
            ParticleSystemState& state = sub->GetState();
            state.stopEmitting = true;
            state.isSubEmitter = true;
            state.usedAsSubEmitter = true;
            // Listed sub-emitters are visited by the frame's own loop.
            if (!sub->IsInManager())
                MarkRecursive(*sub, chain);
            chain.Leave();
        }
    }

    // Appends each sub-emitter before descending into it, so a parent's entry stands ahead of the
    // entries it drives. ScheduleUpdateJobs relies on this order, because a parent's fence must be
    // set before a child depends on it.
    void CollectRecursive(ParticleSystem& system, ScheduleList& list, int depth, SubEmitterChain& chain)
    {
        dynamic_array<ParticleSystem*> subs(kMemTempAlloc);
        ListedSubEmitters(system, subs);
        for (ParticleSystem* sub : subs)
        {
            if (!chain.Enter(system, sub))
                continue;
            // A system reachable at several depths runs at its deepest position.
            for (ParticleScheduleEntry& entry : list)
                if (entry.system == sub)
                {
                    if (entry.depth < depth)
                        entry.system = nullptr;
                    break;
                }
            // The entry keeps a pointer to the parent's fence, not its value: the parent's job is
            // not scheduled yet, and the fence is read only when the child's turn comes.
            list.push_back(ParticleScheduleEntry{sub, &ParticleSystemJobAccess::Fence(system), depth});
            CollectRecursive(*sub, list, depth + 1, chain);
            chain.Leave();
        }
    }

    struct BudgetShare
    {
        ParticleSystem* system;
        int64_t particles;
        int64_t budget;
    };
}

void ReportSubEmitterCycle(const ParticleSystem& system)
{
    // The marking walk and the collecting walk can both meet the same cycle, so the manager
    // decides whether the message is printed. Without a manager it is printed each time.
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (manager == nullptr || manager->TakeCycleReport())
        ErrorStringObject(kSubEmitterChainError, system.GetInstanceID());
}

void ParticleSystem::MarkSubEmitters()
{
    SubEmitterChain chain;
    // The start goes on the chain first, so that a descendant listing it is recognised as a cycle.
    chain.systems[chain.length++] = this;
    MarkRecursive(*this, chain);
}

// Appends the sub-emitters only, not this system. ScheduleUpdateJobs treats entry 0 as the root,
// so the caller has to put the root there itself.
void ParticleSystem::CollectSubEmitters(ScheduleList& list, int depth)
{
    SubEmitterChain chain;
    chain.systems[chain.length++] = this;
    CollectRecursive(*this, list, depth, chain);
}

// Gathers what the modules need from other objects before the job is scheduled. It must run ahead
// of the scheduling call, since the job owns the data from then on.
void ParticleSystem::PrepareModules(ParticleSystemUpdateData& data)
{
    ParticleSystem& system = *data.system;
    ParticleSystemModules& m = *system.m_Modules;
    if (m.sub.enabled)
        BuildSubEmitterRecords(data);
    if (m.externalForces.enabled)
        ExternalForcesModule::PrepareWindZones(data);
    if (m.collision.enabled)
        m.collision.PrepareUpdate(data);
    if (m.shape.enabled)
        m.shape.AcquireMeshData(data.state->worldToLocal);
    if (m.lights.enabled)
        m.lights.RefreshTemplateLight(system);
}

void ParticleSystem::BuildSubEmitterRecords(ParticleSystemUpdateData& data)
{
    ParticleSystem& system = *data.system;
    const SubModule& sub = system.m_Modules->sub;
    // Serves only to size the scratch lists. The number of entries really built comes from the
    // filled list below, and if that is zero the update data stays untouched.
    const size_t capacity = sub.CountSubEmitters();
    if (capacity == 0)
        return;
    // The scratch lists stay on the stack up to kSubEmitterStackSystems entries.
    ParticleSystem* stackSystems[kSubEmitterStackSystems];
    int32_t stackProperties[kSubEmitterStackSystems];
    dynamic_array<ParticleSystem*> heapSystems(kMemTempAlloc);
    dynamic_array<int32_t> heapProperties(kMemTempAlloc);
    ParticleSystem** systems = stackSystems;
    int32_t* properties = stackProperties;
    // 249 sub-emitters still fit the stack arrays; 250 move both lists to the heap. The two switch
    // together because index i must name the same sub-emitter in each.
    if (capacity > kSubEmitterStackSystems)
    {
        heapSystems.resize_without_fill(capacity);
        heapProperties.resize_without_fill(capacity);
        systems = heapSystems.data();
        properties = heapProperties.data();
    }
    const SubEmitterList list = sub.GetSubEmitters(&system, systems, properties);
    const size_t total = list.Count();
    if (total == 0)
        return;
    // The job reads these entries after this function has returned, so they come from
    // temporary-job memory, unlike the scratch lists.
    SubEmitterEntry* entries =
        static_cast<SubEmitterEntry*>(MORVA_MALLOC_ALIGNED(kMemTempJobAlloc, total * sizeof(SubEmitterEntry), 16));
    data.subEmitters = entries;
    data.subEmitterCount = total;
    // The three groups are windows into one block, in the order the list was filled. With 2 birth,
    // 1 collision and 1 death entries, birth covers 0 and 1, collision starts at 2 and death at 3.
    data.birth = entries;
    data.birthCount = list.birthCount;
    data.collision = entries + list.birthCount;
    data.collisionCount = list.collisionCount;
    data.death = data.collision + list.collisionCount;
    data.deathCount = list.deathCount;
    for (size_t i = 0; i < total; ++i)
    {
        ParticleSystem& subSystem = *systems[i];
        SubEmitterEntry& entry = entries[i];
        entry.startDelay = 0.0f;
        entry.duration = 0.0f;
        // Only birth entries have a delay and a spawning time; collision and death entries keep
        // both at zero.
        if (i < list.birthCount)
        {
            const ParticleSystemReadOnlyState& settings = subSystem.GetReadOnlyState();
            // The random value comes from the sub-emitter's seed, not from its running generator,
            // so building the records does not disturb the emission sequence.
            entry.startDelay = settings.startDelay.Evaluate(0.0f, Random01FromSeed(settings.randomSeed));
            entry.duration = settings.looping ? FLT_MAX : settings.lengthInSec;
        }
        PrepareSubEmitterSystem(system, entry, subSystem, properties[i]);
    }
}

// The parent's job reaches the sub-emitter through entry.system, so its particle arrays, flags and
// shape mesh must be ready before that job is scheduled. The sub-emitter's own job is scheduled
// later and waits for the parent's.
void ParticleSystem::PrepareSubEmitterSystem(const ParticleSystem& parent, SubEmitterEntry& entry, ParticleSystem& sub,
                                             int32_t properties)
{
    // A sub-emitter whose job another chain scheduled is completed before it is touched.
    if (ParticleSystemJobAccess::IsPending(sub))
    {
        ErrorStringObject(kSubEmitterChainError, parent.GetInstanceID());
        ParticleSystemJobAccess::TakeOverPending(sub);
    }
    sub.EnsureParticleArrays();
    ParticleSystemState& state = sub.GetState();
    state.stopEmitting = true;
    state.isSubEmitter = true;
    state.usedAsSubEmitter = true;
    if (sub.m_Modules->shape.enabled)
        sub.m_Modules->shape.AcquireMeshData(state.worldToLocal);
    entry.startLifetime = sub.m_Modules->initial.startLifetime.GetScalar();
    entry.inheritFlags = properties;
    entry.system = &sub;
}

// Goes through the list in order: entry 0 is the root and keeps its own play state, later entries
// are driven sub-emitters. Each one is prepared on the calling thread, flagged as pending, then
// scheduled behind its parent's fence.
void ParticleSystem::ScheduleUpdateJobs(ScheduleList& list, dynamic_array<ParticleSystem*, alignof(void*)>& fenceSystems,
                                        JobBatchDispatcher& batch, double now)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        ParticleSystem* system = list[i].system;
        // CollectRecursive empties a slot when it finds the system again deeper down. If A lists B
        // and then C, and C lists B, the first B is skipped. Scheduled there, it would already be
        // pending when C prepares it, and would be reported as belonging to another chain.
        if (system == nullptr)
            continue;
        ParticleSystemState& state = *system->m_State;
        if (i > 0)
        {
            GameObject* gameObject = system->GetGameObjectPtr();
            // An active sub-emitter that is stopped or paused is set playing, because its parent
            // drives it. One on an inactive game object keeps its play state.
            if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && state.playState != kParticlePlaying)
            {
                state.playState = kParticlePlaying;
                state.stopEmitting = true;
            }
            if (!system->IsInManager())
            {
                system->AddToManager();
                // Not prepared with the listed systems this frame: its matrices are stale.
                system->PrepareUpdate();
            }
            // A driven sub-emitter never emits by itself and lives one lifetime past its last drive.
            state.stopEmitting = true;
            state.stopTime = now;
        }
        ParticleSystemUpdateData* data = MORVA_NEW(ParticleSystemUpdateData, kMemTempJobAlloc)(*system);
        PrepareModules(*data);
        system->m_UpdateJobPending = 1;
        // The root has no parent fence and passes a default one.
        const JobFence parent = list[i].parentFence != nullptr ? *list[i].parentFence : JobFence();
        // From here the data belongs to the job, which deletes it, so the code below reads the
        // modules through the system instead.
        batch.ScheduleJobDepends(system->m_UpdateFence, &ParticleSystem::UpdateJob, data, parent);
        const ParticleSystemModules& m = *system->m_Modules;
        if (m.trigger.enabled || (m.collision.enabled && m.collision.GetEffectiveType() == CollisionModule::kCollisionWorld))
            fenceSystems.push_back(system);
    }
}

void ParticleSystem::UpdateJob(void* userData)
{
    ParticleSystemUpdateData* data = static_cast<ParticleSystemUpdateData*>(userData);
    const ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    // The query budget is read when the job runs, so DistributeCollisionBudget must have set it
    // before the jobs are scheduled.
    Update(*data, 0, data->system->m_CollisionQueryBudget, manager != nullptr ? manager->GetDeltaTime() : 0.0f);
    MORVA_DELETE(data, kMemTempJobAlloc);
}

bool ParticleSystem::NeedsCollisionBudget() const
{
    const CollisionModule& collision = m_Modules->collision;
    const GameObject* gameObject = GetGameObjectPtr();
    return collision.enabled && collision.GetEffectiveType() == CollisionModule::kCollisionWorld && m_CollisionCountdown == 0 &&
           gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// Two passes share out the quality level's budget: first an equal share capped at each system's
// particle count, then the remainder in list order. With a budget of 100 and systems of 10, 50 and
// 80 particles, the share is 33 and the first pass gives 10, 33 and 33. The 24 left over raise the
// second to 50 and the third to 40.
void ParticleSystem::DistributeCollisionBudget()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (manager == nullptr)
        return;
    dynamic_array<BudgetShare> sharing(kMemTempAlloc);
    for (ParticleSystem* system : manager->GetActiveSystems())
    {
        const int32_t quality = system->m_Modules->collision.GetEffectiveQuality();
        if (quality != system->m_LastCollisionQuality)
        {
            // With an interval of 4 the countdown is seen as 4, 3, 2, 1, 0, so a low-quality
            // system gets queries on one frame in five. Other qualities have interval 0 and
            // qualify on each frame.
            system->m_CollisionInterval = quality == CollisionModule::kCollisionQualityLow ? kLowQualityInterval : 0;
            system->m_CollisionCountdown = system->m_CollisionInterval;
            system->m_LastCollisionQuality = quality;
        }
        // Cleared on each pass, so a system that is not due now does not reuse its last budget.
        system->m_CollisionQueryBudget = 0;
        if (system->NeedsCollisionBudget())
        {
            const int64_t particles = (int64_t)system->m_Particles->GetParticleCount();
            // Below medium quality a system does not draw on the shared budget: on its due frame
            // it may query once per particle.
            if (quality >= CollisionModule::kCollisionQualityMedium)
                sharing.push_back(BudgetShare{system, particles, 0});
            else
                system->m_CollisionQueryBudget = (int32_t)particles;
        }
        // Stepped after the check above, which must see the zero before the interval is loaded
        // again.
        if (system->m_CollisionCountdown != 0)
            --system->m_CollisionCountdown;
        else
            system->m_CollisionCountdown = system->m_CollisionInterval;
    }
    if (sharing.empty())
        return;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings the budget is zero, and so is the result for each sharing system.
    int64_t budget = quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 0;
    int64_t share = budget / (int64_t)sharing.size();
    share = share > 0 ? share : 0;
    for (BudgetShare& entry : sharing)
    {
        entry.budget = share < entry.particles ? share : entry.particles;
        budget -= entry.budget;
        // Keeps a negative setting from reaching the second pass, where it would turn into
        // negative query budgets.
        budget = budget > 0 ? budget : 0;
    }
    for (BudgetShare& entry : sharing)
    {
        // Also covers a budget smaller than the number of systems. With 2 queries for 3 systems
        // the equal share is 0, and the first systems in the list that have particles take both.
        const int64_t missing = entry.particles - entry.budget;
        const int64_t extra = missing < budget ? missing : budget;
        entry.budget += extra;
        budget -= extra;
        entry.system->m_CollisionQueryBudget = (int32_t)entry.budget;
    }
}
