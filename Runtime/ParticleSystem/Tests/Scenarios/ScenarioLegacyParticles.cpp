// Legacy particles end to end in the headless player: the data folder's first scene holds an
// ellipsoid emitter with an animator (a colour ramp from red through green to blue, a
// downward force) and a camera-facing renderer drawing through a vertex-colour material of
// the scene's own, and a camera that draws them into a 64 x 64 target. The legacy generators
// are seeded when the scene has loaded, so two runs of 120 frames on the virtual clock at
// 60 frames a second give the same record: the particle count and a hash of the particles
// each frame, and the target as a text map at three frames ('.' dark, 'r', 'g', 'b' or 'w' by
// the strongest channels). The record equals the reviewed golden one (MORVA_UPDATE_GOLDEN=1
// rewrites it).
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Utilities/XXHash.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/ParticleSystem/Legacy/ParticleAnimator.h"
#include "Runtime/ParticleSystem/Legacy/ParticleEmitter.h"
#include "Runtime/ParticleSystem/Legacy/ParticleRenderer.h"
#include "Runtime/ParticleSystem/Tests/Scenarios/ParticleScenarioSupport.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Textures/RenderTexture.h"

namespace scenario_legacy_particles
{
    constexpr int kSize = 64;
    constexpr int kFrames = 120;
    constexpr double kFrameTime = 1.0 / 60.0;
    constexpr int kReadFrames[] = {29, 59, 119};

    InstanceID s_Material = kInstanceIDNone;

    // [SECTION] The data folder
    void MakeAssets(std::vector<Object*>& assets, void*)
    {
        particlescenario::MakeVertexColorMaterial("Test/LegacyParticleScenario", assets, s_Material);
    }

    void SetLegacy(GameObject& gameObject, void*)
    {
        auto* emitter = gameObject.QueryComponent<EllipsoidParticleEmitter>();
        auto* animator = gameObject.QueryComponent<ParticleAnimator>();
        auto* renderer = gameObject.QueryComponent<ParticleRenderer>();
        CHECK(emitter != nullptr && animator != nullptr && renderer != nullptr);
        if (emitter == nullptr || animator == nullptr || renderer == nullptr)
            return;
        emitter->minEmission = 30.0f;
        emitter->maxEmission = 40.0f;
        emitter->minEnergy = 0.8f;
        emitter->maxEnergy = 1.6f;
        emitter->minSize = 0.15f;
        emitter->maxSize = 0.3f;
        emitter->worldVelocity = Vector3f(0.0f, 1.5f, 0.0f);
        emitter->rndVelocity = Vector3f(1.5f, 0.5f, 0.0f);
        emitter->m_Ellipsoid = Vector3f(0.5f, 0.2f, 0.0f);
        animator->force = Vector3f(0.0f, -1.0f, 0.0f);
        animator->damping = 0.9f;
        const ColorRGBA32 ramp[5] = {ColorRGBA32(255, 40, 40, 255), ColorRGBA32(255, 200, 40, 255),
                                     ColorRGBA32(40, 255, 40, 255), ColorRGBA32(40, 200, 255, 255),
                                     ColorRGBA32(40, 40, 255, 255)};
        for (int i = 0; i < 5; ++i)
            animator->colorAnimation[i] = ramp[i];
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(s_Material, 0);
        renderer->m_StretchParticles = ParticleRenderer::kCameraFacing;
        renderer->m_MaxParticleSize = 0.5f;
    }

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        DataFolderNativeObject legacy;
        legacy.path = "Legacy";
        legacy.y = -1.0f;
        legacy.components = {"EllipsoidParticleEmitter", "ParticleAnimator", "ParticleRenderer"};
        legacy.setFields = &SetLegacy;
        DataFolderNativeObject view;
        view.path = "View";
        view.z = -10.0f;
        view.components = {"Camera"};
        view.setFields = &particlescenario::SetBlackOrthographicView;
        options.m_NativeObjects = {legacy, view};
        options.makeLevelObjects = &MakeAssets;
        return options;
    }

    // [SECTION] One run, printed
    using particlescenario::PixelCharacter;

    void PrintPixels(FILE* out, RenderTexture& target)
    {
        std::vector<uint8_t> rgba;
        if (!particlescenario::ReadTarget(target, kSize, rgba))
        {
            fprintf(out, "  no pixels\n");
            return;
        }
        for (int y = kSize - 1; y >= 0; --y)
        {
            char row[kSize + 1];
            for (int x = 0; x < kSize; ++x)
                row[x] = PixelCharacter(&rgba[((size_t)y * kSize + (size_t)x) * 4]);
            row[kSize] = '\0';
            fprintf(out, "  %s\n", row);
        }
    }

    // argv: self --play <bundle> <record>
    int PlayAndPrint(int argc, char** argv)
    {
        const std::string bundle = argv[2];
        FILE* out = fopen(argv[3], "wb");
        if (out == nullptr)
            return 1;
        SetCurrentRenderingApi(kRenderingAPIOpenGLES3);
        scenario::StartPlayer(bundle, argc, argv);
        GameObject* viewObject = scenario::FindGameObject("View");
        GameObject* legacyObject = scenario::FindGameObject("Legacy");
        auto* emitter = legacyObject != nullptr ? legacyObject->QueryComponent<EllipsoidParticleEmitter>() : nullptr;
        if (viewObject == nullptr || emitter == nullptr || legacyObject->QueryComponent<ParticleRenderer>() == nullptr)
        {
            fprintf(stderr, "the scene did not load as built\n");
            return 1;
        }
        RenderTexture* target = particlescenario::MakeCameraTarget(*viewObject->QueryComponent<Camera>(), kSize);
        for (int frame = 0; frame < kFrames; ++frame)
        {
            scenario::Frame(kFrameTime);
            const dynamic_array<Particle>& particles = emitter->GetParticles();
            const uint64_t hash = ComputeXXHash3_64(particles.data(), particles.size() * sizeof(Particle), 0);
            fprintf(out, "frame %d n=%zu hash %016llx\n", frame, particles.size(), (unsigned long long)hash);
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
    // How often c stands in the record's pixel maps (its lines indented by two spaces).
    int CountInMaps(const std::string& record, char c)
    {
        int count = 0;
        size_t start = 0;
        while (start < record.size())
        {
            size_t end = record.find('\n', start);
            if (end == std::string::npos)
                end = record.size();
            if (record.compare(start, 2, "  ") == 0)
                for (size_t i = start; i < end; ++i)
                    count += record[i] == c;
            start = end + 1;
        }
        return count;
    }

    bool RunRecord(const std::string& bundle, int run, std::string& record)
    {
        const std::string path = bundle + "/../record-" + std::to_string(run) + ".txt";
        const std::string what = "run " + std::to_string(run);
        return scenario::RunSelf("--play '" + bundle + "' '" + path + "'", path, record, what.c_str());
    }

    void Play(const std::string& bundle, int, char**)
    {
        std::string first, second;
        CHECK(RunRecord(bundle, 1, first));
        CHECK(RunRecord(bundle, 2, second));
        CHECK(!first.empty());
        // Emission started and reached a steady state: about 35 a second for about 1.2 s.
        CHECK(first.find("frame 119 n=0 ") == std::string::npos);
        // Young particles red, old ones blue, all of them drawn.
        CHECK(CountInMaps(first, 'r') > 0 && CountInMaps(first, 'b') > 0);
        CHECK(first == second);
        if (first != second)
            scenario::PrintFirstDifference("the second run against the first", second, first);
        scenario::CheckGolden(first, MORVA_LEGACY_PARTICLES_GOLDEN);
    }
}

int main(int argc, char** argv)
{
    if (argc >= 4 && strcmp(argv[1], "--play") == 0)
        return scenario_legacy_particles::PlayAndPrint(argc, argv);
    return scenario::Run(argc, argv,
                         {"morva_legacy_particles", &scenario_legacy_particles::Options,
                          &scenario_legacy_particles::Play, "legacy particles scenario passed"});
}
