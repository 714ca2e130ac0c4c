// Bursts, colour and size over lifetime end to end in the headless player: the data folder's
// first scene holds a camera and one system on a fixed seed that emits only by bursts (a
// burst of 6 to 10 at the cycle's start, a repeating burst of 4 at 0.5 s twice, 0.25 s
// apart), tinted red to blue and grown from nothing over each particle's life. 90 frames of
// 1/60 s; after each one the particle count, whether a burst fired, and a hash of the
// particle arrays are written; at two frames the camera's target is read back and its lit
// pixels are counted by colour. Three runs, each in a process of its own, must give the same
// bytes and match the reviewed golden file beside this one: two on 1 worker and one on 4.
//
// With MORVA_UPDATE_GOLDEN set the first run's record is written as the new golden.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Utilities/XXHash.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Tests/Scenarios/ParticleScenarioSupport.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"

namespace scenario_particle_bursts
{
    constexpr int kSize = 64;
    constexpr int kFrames = 90;
    constexpr double kFrameTime = 1.0 / 60.0;
    // Read back at two ages of the first burst's particles (lifetime 1 s).
    constexpr int kReadFrames[] = {17, 47};

    InstanceID s_Material = kInstanceIDNone;

    // [SECTION] The data folder
    void MakeAssets(std::vector<Object*>& assets, void*)
    {
        particlescenario::MakeVertexColorMaterial("Test/ParticleBurstScenario", assets, s_Material);
    }

    void SetSystem(GameObject& gameObject, void*)
    {
        ParticleSystem& system = *gameObject.QueryComponent<ParticleSystem>();
        ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
        ParticleSystemModules& m = system.GetModules();
        settings.autoRandomSeed = false;
        settings.randomSeed = 4242u;
        settings.lengthInSec = 2.0f;
        settings.moveWithTransform = kParticleSimulationWorld;
        m.initial.startLifetime.SetConstant(1.0f);
        // Spread speeds, so the quads of one burst lie apart along the emission axis.
        m.initial.startSpeed.SetTwoConstants(0.6f, 2.4f);
        m.initial.startSize.SetConstant(0.8f);
        m.emission.rateOverTime.SetConstant(0.0f);
        m.emission.burstCount = 2;
        m.emission.bursts[0] = ParticleSystemEmissionBurst{0.0f, 6u, 10u, 1u, 0.01f};
        m.emission.bursts[1] = ParticleSystemEmissionBurst{0.5f, 4u, 4u, 2u, 0.25f};
        m.color.enabled = true;
        m.color.gradient.Reset(kMinMaxGradientGradient);
        const GradientColorKey colors[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
        const GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
        m.color.gradient.GetMaxGradient().SetColorKeys(colors, 2);
        m.color.gradient.GetMaxGradient().SetAlphaKeys(alphas, 2);
        m.size.enabled = true;  // its default curve: a ramp from 0 to 1 over the life
        // A quarter turn about x: the emission cone opens upwards, across the camera's view.
        const float h = 0.70710678f;
        gameObject.QueryComponent<Transform>()->SetRotation(Quaternionf(-h, 0.0f, 0.0f, h));
        ParticleSystemRenderer* renderer = gameObject.QueryComponent<ParticleSystemRenderer>();
        if (renderer == nullptr)
            return;
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(s_Material, 0);
        renderer->m_SortMode = kParticleSortOldestInFront;
    }

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        DataFolderNativeObject particles;
        particles.path = "Bursts";
        particles.y = -1.0f;
        particles.components = {"ParticleSystem", "ParticleSystemRenderer"};
        particles.setFields = &SetSystem;
        DataFolderNativeObject view;
        view.path = "View";
        view.z = -10.0f;
        view.components = {"Camera"};
        view.setFields = &particlescenario::SetBlackOrthographicView;
        options.m_NativeObjects = {particles, view};
        options.makeLevelObjects = &MakeAssets;
        return options;
    }

    // [SECTION] The record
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
        }
        hash = HashArray(p.size[0], count, hash);
        hash = HashArray(p.color, count, hash);
        hash = HashArray(p.randomSeed, count, hash);
        return HashArray(p.agePercent, count, hash);
    }

    // The target's lit pixels (any channel above 8) by exact colour, most frequent first.
    void PrintPixels(FILE* out, RenderTexture& target)
    {
        std::vector<uint8_t> rgba;
        const bool read = particlescenario::ReadTarget(target, kSize, rgba);
        if (!read)
        {
            fprintf(out, "  pixels unread\n");
            return;
        }
        std::map<uint32_t, int> counts;
        int lit = 0;
        for (size_t i = 0; i < (size_t)kSize * kSize; ++i)
        {
            const uint8_t* c = &rgba[i * 4];
            if (c[0] <= 8 && c[1] <= 8 && c[2] <= 8)
                continue;
            ++lit;
            ++counts[(uint32_t)c[0] << 24 | (uint32_t)c[1] << 16 | (uint32_t)c[2] << 8 | c[3]];
        }
        std::vector<std::pair<int, uint32_t>> ordered;
        for (const auto& entry : counts)
            ordered.push_back({-entry.second, entry.first});
        std::sort(ordered.begin(), ordered.end());
        fprintf(out, "  lit %d colours %zu\n", lit, ordered.size());
        for (size_t i = 0; i < ordered.size() && i < 4; ++i)
            fprintf(out, "    %08x x%d\n", ordered[i].second, -ordered[i].first);
    }

    // argv: self --play <bundle> <record> <workers>
    int PlayAndPrint(int argc, char** argv)
    {
        const std::string bundle = argv[2];
        const int workers = atoi(argv[4]);
        FILE* out = fopen(argv[3], "wb");
        if (out == nullptr)
            return 1;
        SetCurrentRenderingApi(kRenderingAPIOpenGLES3);
        scenario::StartPlayer(bundle, argc, argv, workers);
        if (GetJobQueue() == nullptr || GetJobQueue()->GetThreadCount() != workers)
        {
            fprintf(stderr, "the job system does not run %d workers\n", workers);
            return 1;
        }
        GameObject* viewObject = scenario::FindGameObject("View");
        GameObject* systemObject = scenario::FindGameObject("Bursts");
        ParticleSystem* system = systemObject != nullptr ? systemObject->QueryComponent<ParticleSystem>() : nullptr;
        if (viewObject == nullptr || system == nullptr || system->GetModules().emission.burstCount != 2)
        {
            fprintf(stderr, "the scene did not load as built\n");
            return 1;
        }
        RenderTexture* target = particlescenario::MakeCameraTarget(*viewObject->QueryComponent<Camera>(), kSize);
        size_t previous = 0;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            scenario::Frame(kFrameTime);
            const size_t count = system->GetParticleCount();
            // Nothing emits but the bursts: a rise in the count is one.
            fprintf(out, "frame %d n=%zu%s t=%a hash %016llx\n", frame, count, count > previous ? " burst" : "",
                    system->GetState().t, (unsigned long long)HashParticles(system->GetParticles()));
            previous = count;
            for (int read : kReadFrames)
                if (frame == read)
                    PrintPixels(out, *target);
        }
        viewObject->QueryComponent<Camera>()->SetTargetTexture(nullptr);
        DestroyObjectImmediate(target);
        fclose(out);
        return 0;
    }

    // [SECTION] The comparison
    bool RunRecord(const std::string& bundle, int workers, int run, std::string& record)
    {
        const std::string path = bundle + "/../record-" + std::to_string(workers) + "-" + std::to_string(run) + ".txt";
        const std::string what = "run " + std::to_string(run) + " on " + std::to_string(workers) + " workers";
        return scenario::RunSelf("--play '" + bundle + "' '" + path + "' " + std::to_string(workers), path, record,
                                 what.c_str());
    }

    void Play(const std::string& bundle, int, char**)
    {
        std::string first, second, fourWorkers;
        CHECK(RunRecord(bundle, 1, 1, first));
        CHECK(RunRecord(bundle, 1, 2, second));
        CHECK(RunRecord(bundle, 4, 1, fourWorkers));
        CHECK(!first.empty());
        CHECK(first == second);
        if (first != second)
            scenario::PrintFirstDifference("the second run against the first", second, first);
        CHECK(first == fourWorkers);
        if (first != fourWorkers)
            scenario::PrintFirstDifference("4 workers against 1", fourWorkers, first);
        scenario::CheckGolden(first, MORVA_PARTICLE_BURSTS_GOLDEN);
    }
}

int main(int argc, char** argv)
{
    if (argc >= 5 && strcmp(argv[1], "--play") == 0)
        return scenario_particle_bursts::PlayAndPrint(argc, argv);
    return scenario::Run(argc, argv,
                         {"morva_particle_bursts", &scenario_particle_bursts::Options, &scenario_particle_bursts::Play,
                          "particle bursts scenario passed"});
}
