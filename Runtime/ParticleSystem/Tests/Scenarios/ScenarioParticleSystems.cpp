// Particle systems end to end in the headless player: a data folder whose first scene holds
// a looping system with a chain of sub-emitters (birth sub-emitter A, whose particles leave
// a burst of sub-emitter B where they die), a prewarmed loop and a single-cycle world-space
// system that the scenario moves along x every frame, all on fixed seeds. 300 frames of 1/60 s
// on the virtual clock; after each one the per-system particle count, play state, listing,
// playback time, world bounds and a hash of the particle arrays are written as exact
// hexadecimal values. Three runs, each in a process of its own, must give the same bytes and
// match the reviewed golden file beside this one: the player's update jobs on 1 worker and
// on 4 workers, and a run in which the begin-update phase updates every system on the main
// thread through SimulateNow instead of scheduling jobs.
//
// With MORVA_UPDATE_GOLDEN set the first run's record is written as the new golden.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Utilities/XXHash.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

namespace scenario_particle_systems
{
    constexpr int kFrames = 300;
    constexpr double kFrameTime = 1.0 / 60.0;
    constexpr float kMoverStepPerFrame = 0.1f;
    // The systems in the data folder's order: sub-emitters before the systems naming them.
    const char* const kSystems[] = {"ChainB", "ChainA", "Root", "Prewarmed", "Mover"};
    enum SystemIndex { kChainB, kChainA, kRoot, kPrewarmed, kMover, kSystemCount };
    static_assert(sizeof(kSystems) / sizeof(kSystems[0]) == kSystemCount);

    // [SECTION] The data folder
    ParticleSystem* SystemNamed(const char* name)
    {
        GameObject* gameObject = scenario::FindGameObject(name);
        return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
    }

    void SetBurst(EmissionModule& emission, float time, uint32_t minCount, uint32_t maxCount)
    {
        emission.burstCount = 1;
        emission.bursts[0] = ParticleSystemEmissionBurst{time, minCount, maxCount, 1, 0.01f};
    }

    void SetSystem(GameObject& gameObject, void* userData)
    {
        ParticleSystem& system = *gameObject.QueryComponent<ParticleSystem>();
        ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
        ParticleSystemModules& m = system.GetModules();
        const int which = (int)(intptr_t)userData;
        settings.autoRandomSeed = false;
        settings.randomSeed = 1000u + (uint32_t)which * 7919u;
        switch (which)
        {
        case kChainB:
            // Driven only: a burst of 3 to 5 where each particle of A dies.
            settings.playOnAwake = false;
            m.initial.startLifetime.SetConstant(0.5f);
            m.initial.startSpeed.SetConstant(1.5f);
            m.emission.rateOverTime.SetConstant(0.0f);
            SetBurst(m.emission, 0.0f, 3, 5);
            break;
        case kChainA:
            // Driven only: 6 per second from every living particle of the root.
            settings.playOnAwake = false;
            m.initial.startLifetime.SetConstant(0.4f);
            m.initial.startSpeed.SetConstant(2.0f);
            m.initial.startSize.SetConstant(0.5f);
            m.emission.rateOverTime.SetConstant(6.0f);
            m.sub.enabled = true;
            m.sub.AddSubEmitter(SystemNamed("ChainB"), kSubEmitterDeath, kSubEmitterInheritColor);
            break;
        case kRoot:
            settings.lengthInSec = 2.0f;
            m.initial.startLifetime.SetConstant(1.2f);
            m.initial.startSpeed.SetConstant(3.0f);
            m.initial.startColor.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
            m.initial.maxNumParticles = 100;
            m.emission.rateOverTime.SetConstant(10.0f);
            m.sub.enabled = true;
            m.sub.AddSubEmitter(SystemNamed("ChainA"), kSubEmitterBirth, kSubEmitterInheritColor | kSubEmitterInheritSize);
            break;
        case kPrewarmed:
            settings.lengthInSec = 1.0f;
            settings.prewarm = true;
            m.initial.startLifetime.SetConstant(1.5f);
            m.initial.startSpeed.SetConstant(1.0f);
            m.emission.rateOverTime.SetConstant(30.0f);
            break;
        default:
            // A single cycle simulated in world space: its particles stay where they were born.
            settings.looping = false;
            settings.lengthInSec = 2.5f;
            settings.moveWithTransform = kParticleSimulationWorld;
            m.initial.startLifetime.SetConstant(1.0f);
            m.initial.startSpeed.SetConstant(0.5f);
            m.emission.rateOverTime.SetConstant(40.0f);
            break;
        }
    }

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        float x = -8.0f;
        for (int i = 0; i < kSystemCount; ++i, x += 4.0f)
        {
            DataFolderNativeObject native;
            native.path = kSystems[i];
            native.x = x;
            native.components = {"ParticleSystem"};
            native.setFields = &SetSystem;
            native.userData = (void*)(intptr_t)i;
            options.m_NativeObjects.push_back(native);
        }
        return options;
    }

    // [SECTION] The SimulateNow run: the begin-update phase with every update on this thread
    // The frame's flow as the begin-update phase runs it (marking, preparing, the collision
    // budget, the roots' chains with their sub-emitters set playing), each update done at
    // once with SimulateNow; the end-update phase then only drops finished systems.
    void BeginUpdateNow()
    {
        ParticleSystemManager* manager = GetParticleSystemManagerPtr();
        const float dt = GetTimeManager().GetDeltaTime();
        if (manager == nullptr || dt == 0.0f || !IsWorldPlayingThisFrame())
            return;
        manager->SetDeltaTime(dt);
        manager->AdvanceFrame();
        dynamic_array<ParticleSystem*>& list = manager->GetActiveSystems();
        for (ParticleSystem* system : list)
            system->GetState().usedAsSubEmitter = false;
        for (size_t i = 0; i < list.size(); ++i)
            list[i]->MarkSubEmitters();
        std::vector<ParticleSystem*> roots;
        for (ParticleSystem* system : list)
            if (!system->GetState().usedAsSubEmitter)
                roots.push_back(system);
        ParticleSystem::DistributeCollisionBudget();
        manager->SyncGeometryJobs();
        const double now = GetTimeManager().GetTime();
        dynamic_array<ParticleScheduleEntry, alignof(void*)> schedule(kMemTempAlloc);
        for (ParticleSystem* root : roots)
        {
            schedule.clear();
            schedule.push_back(ParticleScheduleEntry{root, nullptr, 0});
            root->CollectSubEmitters(schedule, 0);
            for (size_t i = 0; i < schedule.size(); ++i)
            {
                ParticleSystem* system = schedule[i].system;
                if (system == nullptr)
                    continue;
                ParticleSystemState& state = system->GetState();
                if (i > 0)
                {
                    if (system->GetGameObject().IsActiveInHierarchy() && state.playState != kParticlePlaying)
                        state.playState = kParticlePlaying;
                    system->AddToManager();
                    state.stopEmitting = true;
                    state.stopTime = now;
                }
                system->SimulateNow(0, system->GetCollisionQueryBudget(), dt);
            }
        }
    }

    // [SECTION] One run: the record of every frame
    void Frame()
    {
        HostAdvanceVirtualClock(kFrameTime);
        PlayerPreFrame();
        PlayerFrame();
    }

    template<class T, size_t Align>
    uint64_t HashArray(const dynamic_array<T, Align>& array, size_t count, uint64_t seed)
    {
        return ComputeXXHash3_64(array.data(), count * sizeof(T), seed);
    }

    uint64_t HashParticles(ParticleSystemParticles& p)
    {
        const size_t count = p.GetParticleCount();
        uint64_t hash = 0;
        for (int axis = 0; axis < 3; ++axis)
        {
            hash = HashArray(p.position[axis], count, hash);
            hash = HashArray(p.velocity[axis], count, hash);
            hash = HashArray(p.animatedVelocity[axis], count, hash);
        }
        hash = HashArray(p.rotation[2], count, hash);
        hash = HashArray(p.size[0], count, hash);
        hash = HashArray(p.color, count, hash);
        hash = HashArray(p.randomSeed, count, hash);
        hash = HashArray(p.agePercent, count, hash);
        return HashArray(p.invStartLifetime, count, hash);
    }

    void PrintFrame(FILE* out, int frame, ParticleSystem* const* systems)
    {
        fprintf(out, "frame %d\n", frame);
        for (int i = 0; i < kSystemCount; ++i)
        {
            ParticleSystem& system = *systems[i];
            const ParticleSystemState& state = system.GetState();
            const AABB bounds = system.GetWorldBounds();
            fprintf(out, "  %s n=%zu play=%d listed=%d t=%a  bounds %a %a %a  %a %a %a  hash %016llx\n", kSystems[i],
                    system.GetParticleCount(), (int)state.playState, system.IsInManager() ? 1 : 0, state.t,
                    bounds.GetCenter().x, bounds.GetCenter().y, bounds.GetCenter().z, bounds.GetExtent().x,
                    bounds.GetExtent().y, bounds.GetExtent().z, (unsigned long long)HashParticles(system.GetParticles()));
        }
    }

    // argv: self --play <bundle> <record> <workers> <jobs|now>
    int PlayAndPrint(int argc, char** argv)
    {
        const std::string bundle = argv[2];
        const int workers = atoi(argv[4]);
        const bool now = strcmp(argv[5], "now") == 0;
        FILE* out = fopen(argv[3], "wb");
        if (out == nullptr)
            return 1;
        scenario::StartPlayer(bundle, argc, argv, workers);
        if (GetJobQueue() == nullptr || GetJobQueue()->GetThreadCount() != workers)
        {
            fprintf(stderr, "the job system does not run %d workers\n", workers);
            return 1;
        }
        if (now)
            GetPlayerLoopSlots().slots[kParticlesBeginUpdateSlot] = &BeginUpdateNow;
        ParticleSystem* systems[kSystemCount];
        for (int i = 0; i < kSystemCount; ++i)
        {
            systems[i] = SystemNamed(kSystems[i]);
            if (systems[i] == nullptr)
            {
                fprintf(stderr, "no particle system '%s'\n", kSystems[i]);
                return 1;
            }
        }
        if (systems[kRoot]->GetModules().sub.subEmitters.size() != 1 ||
            systems[kRoot]->GetModules().sub.subEmitters[0].emitter.Get() != systems[kChainA])
        {
            fprintf(stderr, "the root's sub-emitter did not load\n");
            return 1;
        }
        Transform& mover = *systems[kMover]->GetGameObject().QueryComponent<Transform>();
        for (int frame = 0; frame < kFrames; ++frame)
        {
            Vector3f position = mover.GetLocalPosition();
            position.x += kMoverStepPerFrame;
            mover.SetLocalPosition(position);
            Frame();
            PrintFrame(out, frame, systems);
        }
        fclose(out);
        return 0;
    }

    // [SECTION] The comparison
    bool RunRecord(const std::string& bundle, int workers, const char* mode, std::string& record)
    {
        const std::string path = bundle + "/../record-" + mode + "-" + std::to_string(workers) + ".txt";
        const std::string what = std::string("the ") + mode + " run on " + std::to_string(workers) + " workers";
        return scenario::RunSelf("--play '" + bundle + "' '" + path + "' " + std::to_string(workers) + " " + mode, path,
                                 record, what.c_str());
    }

    void Play(const std::string& bundle, int, char**)
    {
        std::string oneWorker, fourWorkers, simulateNow;
        CHECK(RunRecord(bundle, 1, "jobs", oneWorker));
        CHECK(RunRecord(bundle, 4, "jobs", fourWorkers));
        CHECK(RunRecord(bundle, 1, "now", simulateNow));
        CHECK(!oneWorker.empty());
        CHECK(oneWorker == fourWorkers);
        if (oneWorker != fourWorkers)
            scenario::PrintFirstDifference("4 workers against 1", fourWorkers, oneWorker);
        CHECK(oneWorker == simulateNow);
        if (oneWorker != simulateNow)
            scenario::PrintFirstDifference("SimulateNow against the jobs", simulateNow, oneWorker);
        scenario::CheckGolden(oneWorker, MORVA_PARTICLES_GOLDEN);
    }
}

int main(int argc, char** argv)
{
    if (argc >= 6 && strcmp(argv[1], "--play") == 0)
        return scenario_particle_systems::PlayAndPrint(argc, argv);
    return scenario::Run(argc, argv,
                         {"morva_particle_systems", &scenario_particle_systems::Options,
                          &scenario_particle_systems::Play, "particle systems scenario passed"});
}
