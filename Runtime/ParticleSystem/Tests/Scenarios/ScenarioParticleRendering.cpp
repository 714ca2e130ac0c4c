// Particles drawn end to end in the headless player: the data folder's first scene holds a
// system on a fixed seed that emits billboards up through its cone and a camera that draws
// them into a 64 x 64 target through a vertex-colour material of the scene's own. After half
// a second of frames the target's pixels, as a text map (one character per pixel: '.' dark,
// 'r', 'g', 'b' or 'w' by the strongest channels), equal the reviewed golden record
// (MORVA_UPDATE_GOLDEN=1 rewrites it).
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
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

namespace scenario_particle_rendering
{
    constexpr int kSize = 64;
    constexpr int kFrames = 30;
    constexpr double kFrameTime = 1.0 / 60.0;

    InstanceID s_Material = kInstanceIDNone;

    // [SECTION] The data folder
    void MakeAssets(std::vector<Object*>& assets, void*)
    {
        particlescenario::MakeVertexColorMaterial("Test/ParticleScenario", assets, s_Material);
    }

    void SetSystem(GameObject& gameObject, void*)
    {
        ParticleSystem& system = *gameObject.QueryComponent<ParticleSystem>();
        ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
        ParticleSystemModules& m = system.GetModules();
        settings.autoRandomSeed = false;
        settings.randomSeed = 2024u;
        settings.moveWithTransform = kParticleSimulationWorld;
        m.initial.startLifetime.SetConstant(5.0f);
        m.initial.startSpeed.SetConstant(1.5f);
        m.initial.startSize.SetConstant(0.3f);
        m.initial.startColor.SetTwoColors(ColorRGBAf(0.15f, 0.15f, 1.0f, 1.0f), ColorRGBAf(1.0f, 0.15f, 0.15f, 1.0f));
        m.emission.rateOverTime.SetConstant(40.0f);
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
        particles.path = "Particles";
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

    // [SECTION] The play
    using particlescenario::PixelCharacter;

    void Play(const std::string& bundle, int argc, char** argv)
    {
        SetCurrentRenderingApi(kRenderingAPIOpenGLES3);
        scenario::StartPlayer(bundle, argc, argv);
        GameObject* viewObject = scenario::FindGameObject("View");
        GameObject* particlesObject = scenario::FindGameObject("Particles");
        CHECK(viewObject != nullptr && particlesObject != nullptr);
        if (viewObject == nullptr || particlesObject == nullptr)
            return;
        ParticleSystem* system = particlesObject->QueryComponent<ParticleSystem>();
        CHECK(system != nullptr);
        if (system == nullptr)
            return;
        RenderTexture* target = particlescenario::MakeCameraTarget(*viewObject->QueryComponent<Camera>(), kSize);
        for (int frame = 0; frame < kFrames; ++frame)
            scenario::Frame(kFrameTime);
        CHECK(system->GetParticleCount() > 10);

        std::vector<uint8_t> rgba;
        CHECK(particlescenario::ReadTarget(*target, kSize, rgba));
        std::string record;
        int lit = 0;
        for (int y = kSize - 1; y >= 0; --y)
        {
            for (int x = 0; x < kSize; ++x)
            {
                const char c = PixelCharacter(&rgba[((size_t)y * kSize + (size_t)x) * 4]);
                lit += c != '.';
                record += c;
            }
            record += '\n';
        }
        CHECK(lit > 50);
        scenario::CheckGolden(record, MORVA_PARTICLE_RENDERING_GOLDEN);

        viewObject->QueryComponent<Camera>()->SetTargetTexture(nullptr);
        DestroyObjectImmediate(target);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv,
                         {"morva_particle_rendering", &scenario_particle_rendering::Options,
                          &scenario_particle_rendering::Play, "particle rendering scenario passed"});
}
