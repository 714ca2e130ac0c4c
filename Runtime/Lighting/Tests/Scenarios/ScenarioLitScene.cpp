// Lights in the headless player, end to end. The data folder's first scene holds a camera,
// two lit cubes (a mesh and a lit shader's material of the scene's own), a directional sun,
// a point lamp in front of the left cube and render settings of flat ambient light; the
// player loads it and draws a frame through the lighting module, and the texels read back
// from the camera's target match the lighting formulas: ambient light and the sun on both
// cubes, the lamp's additive pass only on the left one. Disabling the lamp takes its part
// away in the next frame.
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Tests/LitShaderTestSupport.h"
#include "Runtime/Lighting/Tests/Scenarios/LitScenarioSupport.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"

using scenario::Frame;

namespace
{
    constexpr int kSize = 64;
    const Vector3f kSunForward(0.3f, -0.4f, 0.866f);
    const ColorRGBAf kSunColor(0.6f, 0.5f, 0.3f, 1.0f);
    const Vector3f kLampAt(-1.5f, 0.0f, -1.5f);
    constexpr float kLampRange = 1.0f;
    const ColorRGBAf kLampColor(0.3f, 0.6f, 0.9f, 1.0f);
    const ColorRGBAf kSky(0.2f, 0.15f, 0.1f, 1.0f);

    // [SECTION] What the build writes
    struct SceneAssets
    {
        InstanceID mesh = kInstanceIDNone;
        InstanceID material = kInstanceIDNone;
    };
    SceneAssets s_Assets;

    // The lit shader, its material and a cube of half size 0.75 with face normals.
    void MakeAssets(std::vector<Object*>& assets, void*)
    {
        Shader* shader = lightingtest::BuildLitShader();
        Material* material = Material::CreateMaterial(shader, 0);
        Mesh* mesh = lightingtest::MakeFlatCube(0.75f);
        CHECK(mesh != nullptr);
        if (mesh == nullptr)
            return;
        s_Assets.mesh = mesh->GetInstanceID();
        s_Assets.material = material->GetInstanceID();
        assets = {shader, material, mesh};
    }

    void SetCube(GameObject& cube, void*)
    {
        cube.QueryComponent<MeshFilter>()->SetSharedMesh(s_Assets.mesh);
        MeshRenderer* renderer = cube.QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(s_Assets.material, 0);
    }

    void Aim(GameObject& go, const Vector3f& forward)
    {
        Quaternionf rotation;
        if (LookRotationToQuaternion(forward, Vector3f(0, 1, 0), rotation))
            go.QueryComponent<Transform>()->SetRotation(rotation);
    }

    void SetSun(GameObject& sun, void*)
    {
        Aim(sun, kSunForward);
        SharedLightData& data = sun.QueryComponent<Light>()->EditLightData();
        data.m_Type = kLightDirectional;
        data.m_Color = kSunColor;
    }

    void SetLamp(GameObject& lamp, void*)
    {
        SharedLightData& data = lamp.QueryComponent<Light>()->EditLightData();
        data.m_Type = kLightPoint;
        data.m_Color = kLampColor;
        data.m_Range = kLampRange;
    }

    // Orthographic, 4 units high, 10 before the cubes, black, on the forward path, after
    // the scene's own camera.
    void SetView(GameObject& view, void*)
    {
        Camera* camera = view.QueryComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(2.0f);
        litscenario::SetForwardView(*camera);
    }

    void SetRenderSettings(Object& settings, void*) { litscenario::SetFlatAmbient(settings, kSky); }

    void SetManagers(Object& manager, void*) { litscenario::SetPixelLightCount(manager, 4); }

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        using litscenario::NativeObject;
        options.m_NativeObjects = {NativeObject("LeftCube", Vector3f(-1.0f, 0.0f, 0.0f), {"MeshFilter", "MeshRenderer"}, &SetCube),
                                   NativeObject("RightCube", Vector3f(1.0f, 0.0f, 0.0f), {"MeshFilter", "MeshRenderer"}, &SetCube),
                                   NativeObject("Sun", Vector3f(0.0f, 0.0f, -5.0f), {"Light"}, &SetSun),
                                   NativeObject("Lamp", Vector3f(kLampAt.x, 0.0f, kLampAt.z), {"Light"}, &SetLamp),
                                   NativeObject("View", Vector3f(0.0f, 0.0f, -10.0f), {"Camera"}, &SetView)};
        options.makeLevelObjects = &MakeAssets;
        options.setRenderSettingsFields = &SetRenderSettings;
        options.setManagerFields = &SetManagers;
        return options;
    }

    // [SECTION] What the play checks
    using litscenario::Near;
    using litscenario::PixelAt;
    using litscenario::Rgb;

    // The front faces' colour at pixel (x, y) (their plane z = -0.75, normal -z).
    Vector3f Expected(const Light& sun, const Light* lamp, int x, int y)
    {
        const Vector3f n(0, 0, -1);
        const Vector3f p(((float)x + 0.5f - 32.0f) / 16.0f, ((float)y + 0.5f - 32.0f) / 16.0f, -0.75f);
        const RenderSettings& settings = *GetRenderSettingsPtr();
        auto source = [](const Light& light) {
            const Vector4f& c = light.GetLightData()->m_LightSourceData.color;
            return Vector3f(c.x, c.y, c.z);
        };
        const Vector3f toSun = kSunForward * (-1.0f / sqrtf(Dot(kSunForward, kSunForward)));
        Vector3f color = lightingtest::EvaluateAmbient(settings.GetAmbientProbeInUse(), n) +
                         source(sun) * fmaxf(0.0f, Dot(n, toSun));
        if (lamp != nullptr)
            color = color + lightingtest::AddPassTerm(p, kLampAt, kLampRange, source(*lamp));
        return color;
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        // What the shell chooses from the build's list (OpenGL ES 3 first): the lit shader is
        // written for it.
        SetCurrentRenderingApi(kRenderingAPIOpenGLES3);
        scenario::StartPlayer(bundle, argc, argv);
        GameObject* viewObject = scenario::FindGameObject("View");
        GameObject* sunObject = scenario::FindGameObject("Sun");
        GameObject* lampObject = scenario::FindGameObject("Lamp");
        CHECK(viewObject != nullptr && sunObject != nullptr && lampObject != nullptr);
        if (viewObject == nullptr || sunObject == nullptr || lampObject == nullptr)
            return;
        CHECK(GetRenderSettingsPtr() != nullptr);
        CHECK(GetLightManager().GetLightCount() == 2);
        Light* sun = sunObject->QueryComponent<Light>();
        Light* lamp = lampObject->QueryComponent<Light>();
        CHECK(sun->IsAddedToManager() && lamp->IsAddedToManager());
        // The player has no back buffer (a surfaceless context): the camera draws into a target.
        RenderTexture* target = litscenario::MakeTarget(kSize);
        viewObject->QueryComponent<Camera>()->SetTargetTexture(target);
        Frame();

        // Left cube x [-1.75, -0.25] (pixels 4 to 28), right cube [0.25, 1.75] (36 to 60);
        // the lamp 1.5 to the left of the middle: its pass within its range box (pixels up
        // to 24), its light within 1 of it.
        struct Point
        {
            int x, y;
            bool lampReaches;
        };
        const Point points[] = {{8, 32, true}, {12, 36, true}, {20, 28, true}, {26, 40, false},
                                {40, 32, false}, {52, 36, false}, {56, 20, false}};
        for (const Point& point : points)
            CHECK(Near(PixelAt(*target, point.x, point.y), Expected(*sun, point.lampReaches ? lamp : nullptr, point.x, point.y)));
        const Rgb between = PixelAt(*target, 32, 32);
        CHECK(between.r == 0 && between.g == 0 && between.b == 0);

        lamp->SetEnabled(false);
        CHECK(GetLightManager().GetLightCount() == 1);
        Frame();
        for (const Point& point : points)
            CHECK(Near(PixelAt(*target, point.x, point.y), Expected(*sun, nullptr, point.x, point.y)));

        viewObject->QueryComponent<Camera>()->SetTargetTexture(nullptr);
        DestroyObjectImmediate(target);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_lit_scene", &Options, &Play, "lit scene scenario passed"});
}
