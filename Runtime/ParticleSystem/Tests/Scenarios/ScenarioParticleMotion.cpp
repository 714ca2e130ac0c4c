// The motion modules end to end in the headless player: the data folder's first scene holds a
// world-space system on a fixed seed emitting white billboards at the origin, pushed along
// +x by a force of 4, blown along +y by a directional wind zone of strength 4 (a zone of the
// scenario's own list, facing up), limited to a speed of 1 and spun by rotation over
// lifetime; an orthographic camera 4 units high draws them into a 64 x 64 target (16 pixels
// a unit, the origin at pixel (32, 32)). After one second of frames the limit holds the
// particles to speed 1 along the diagonal, so the lit pixels lie in the rectangle from the
// origin up to (0.71, 0.71) widened by a billboard's half diagonal, and reach its far corner.
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/Modules/WindZoneSource.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Tests/Scenarios/ParticleScenarioSupport.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Textures/RenderTexture.h"

namespace scenario_particle_motion
{
    constexpr int kSize = 64;
    constexpr int kFrames = 60;
    constexpr double kFrameTime = 1.0 / 60.0;
    constexpr float kPixelsPerUnit = 16.0f;
    constexpr float kParticleSize = 0.2f;
    constexpr float kSpeedLimit = 1.0f;
    constexpr float kPush = 4.0f;  // the force along +x and the wind along +y

    InstanceID s_Material = kInstanceIDNone;

    // The scenario's wind zone list: one directional zone whose forward axis is world +y.
    class ScenarioWindZones : public WindZoneSource
    {
    public:
        size_t GetWindZoneCount() const override { return transform != nullptr ? 1 : 0; }
        const Transform* GetWindZoneTransform(size_t) const override { return transform; }
        const WindZoneSettings& GetWindZoneSettings(size_t) const override { return settings; }

        const Transform* transform = nullptr;
        WindZoneSettings settings{kWindZoneDirectional, 0.0f, kPush, 0.0f, 0.0f, 0.0f};
    };
    ScenarioWindZones s_Wind;

    // [SECTION] The data folder
    void MakeAssets(std::vector<Object*>& assets, void*)
    {
        particlescenario::MakeVertexColorMaterial("Test/ParticleMotion", assets, s_Material);
    }

    void SetSystem(GameObject& gameObject, void*)
    {
        ParticleSystem& system = *gameObject.QueryComponent<ParticleSystem>();
        ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
        ParticleSystemModules& m = system.GetModules();
        settings.autoRandomSeed = false;
        settings.randomSeed = 77u;
        settings.moveWithTransform = kParticleSimulationWorld;
        m.shape.enabled = false;
        m.initial.startLifetime.SetConstant(5.0f);
        m.initial.startSpeed.SetConstant(0.0f);
        m.initial.startSize.SetConstant(kParticleSize);
        m.emission.rateOverTime.SetConstant(30.0f);
        m.force.enabled = true;
        m.force.x.SetConstant(kPush);
        m.externalForces.enabled = true;
        m.clampVelocity.enabled = true;
        m.clampVelocity.magnitude.SetConstant(kSpeedLimit);
        m.rotation.enabled = true;
        ParticleSystemRenderer* renderer = gameObject.QueryComponent<ParticleSystemRenderer>();
        if (renderer == nullptr)
            return;
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(s_Material, 0);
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
    int ToPixel(float world) { return (int)floorf((float)(kSize / 2) + kPixelsPerUnit * world); }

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

        // A quarter turn about x carries the zone's forward axis from +z to +y.
        GameObject* wind = CreateGameObjectWithComponents("Wind", "Transform", nullptr);
        const float h = 0.70710678f;
        wind->QueryComponent<Transform>()->SetRotation(Quaternionf(-h, 0.0f, 0.0f, h));
        s_Wind.transform = wind->QueryComponent<Transform>();
        SetWindZoneSource(&s_Wind);

        RenderTexture* target = particlescenario::MakeCameraTarget(*viewObject->QueryComponent<Camera>(), kSize);
        for (int frame = 0; frame < kFrames; ++frame)
            scenario::Frame(kFrameTime);
        CHECK(system->GetParticleCount() > 15);
        const ParticleSystemParticles& p = system->GetParticles();
        for (size_t i = 0; i < p.GetParticleCount(); ++i)
        {
            const float vx = p.velocity[0][i], vy = p.velocity[1][i];
            CHECK(sqrtf(vx * vx + vy * vy) <= kSpeedLimit + 1e-4f);
            CHECK(vx > 0.0f && vy > 0.0f);
        }

        std::vector<uint8_t> rgba;
        CHECK(particlescenario::ReadTarget(*target, kSize, rgba));
        // The farthest particle is under a second old: at most (0.71, 0.71) from the origin.
        const float reach = kSpeedLimit * 0.70710678f * (float)(kFrames * kFrameTime);
        const float margin = kParticleSize * 0.70710678f;
        const int low = ToPixel(-margin) - 1, high = ToPixel(reach + margin) + 1;
        int minX = kSize, minY = kSize, maxX = -1, maxY = -1, lit = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                if (particlescenario::PixelCharacter(&rgba[((size_t)y * kSize + (size_t)x) * 4]) == '.')
                    continue;
                ++lit;
                minX = x < minX ? x : minX;
                minY = y < minY ? y : minY;
                maxX = x > maxX ? x : maxX;
                maxY = y > maxY ? y : maxY;
            }
        printf("lit %d pixels in x %d..%d, y %d..%d; expected within %d..%d\n", lit, minX, maxX, minY, maxY, low, high);
        CHECK(lit > 40);
        CHECK(minX >= low && minY >= low && maxX <= high && maxY <= high);
        // Displaced along the diagonal: the cloud reaches well past the origin on both axes.
        CHECK(maxX >= ToPixel(0.5f) && maxY >= ToPixel(0.5f));

        SetWindZoneSource(nullptr);
        viewObject->QueryComponent<Camera>()->SetTargetTexture(nullptr);
        DestroyObjectImmediate(target);
        DestroyObjectImmediate(wind);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv,
                         {"morva_particle_motion", &scenario_particle_motion::Options,
                          &scenario_particle_motion::Play, "particle motion scenario passed"});
}
