// Light probes and baked occlusion in the headless player, end to end. The data folder's
// first scene holds the probe cube (red on its x = 0 face, blue on x = 1) in its lightmap
// settings, a probe-lit sphere inside it, a cube in a second room behind a closed portal,
// and occlusion settings naming baked data of the two rooms (a tome of the kit's builder)
// with the cube as static renderer 0 and the portal as portal 0. The player loads it and
// draws through a camera in the first room: the sphere shows the probes' blend at its
// place and changes colour when it moves, the cube is culled until the portal opens.
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "Platform/Occlusion/Tests/TomeBuilder/TomeBuilder.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/OcclusionCullingSettings.h"
#include "Runtime/Lighting/OcclusionPortal.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Tests/LightProbeCubeBuilder.h"
#include "Runtime/Lighting/Tests/LitShaderTestSupport.h"
#include "Runtime/Lighting/Tests/Scenarios/LitScenarioSupport.h"
#include "Runtime/Lighting/Tests/OcclusionDataTestSupport.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/LightmapSettings.h"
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
    const Vector3f kRed(1.0f, 0.0f, 0.0f), kBlue(0.0f, 0.0f, 1.0f);
    const ColorRGBAf kSky(0.4f, 0.4f, 0.4f, 1.0f);
    const Vector3f kEye(0.5f, 0.5f, -10.0f);
    const Vector3f kSphereStart(0.25f, 0.5f, 0.5f);
    const Vector3f kHiddenAt(0.5f, -0.5f, 10.0f);  // in the second room
    constexpr float kHiddenHalf = 0.5f;

    // [SECTION] What the build writes
    struct SceneAssets
    {
        InstanceID material = kInstanceIDNone;
        InstanceID sphere = kInstanceIDNone;
        InstanceID cube = kInstanceIDNone;
        OcclusionCullingSettings* occlusion = nullptr;
    };
    SceneAssets s_Assets;

    // Two rooms along +z joined by gate 0; the hidden cube is object 0 in the second.
    std::vector<uint8_t> BuildTome()
    {
        TomeBuilder builder;
        builder.AddCell(MakeTomeBox(-20, -20, -20, 20, 20, 5));
        builder.AddCell(MakeTomeBox(-20, -20, 5, 20, 20, 30));
        builder.AddGate(0, 0, 1);
        builder.AddObject(MakeTomeBox(kHiddenAt.x - kHiddenHalf, kHiddenAt.y - kHiddenHalf, kHiddenAt.z - kHiddenHalf,
                                      kHiddenAt.x + kHiddenHalf, kHiddenAt.y + kHiddenHalf, kHiddenAt.z + kHiddenHalf),
                          0, 1);
        return builder.Build();
    }

    // The lit shader and its material, both meshes, the probes with the lightmap settings
    // naming them, and the baked occlusion data with the settings that the game objects'
    // setters fill.
    void MakeAssets(std::vector<Object*>& assets, void*)
    {
        Shader* shader = lightingtest::BuildLitShader();
        Material* material = Material::CreateMaterial(shader, 0);
        Mesh* sphere = lightingtest::MakeSphere(0.25f);
        Mesh* cube = lightingtest::MakeFlatCube(kHiddenHalf);
        CHECK(sphere != nullptr && cube != nullptr);
        if (sphere == nullptr || cube == nullptr)
            return;
        s_Assets.material = material->GetInstanceID();
        s_Assets.sphere = sphere->GetInstanceID();
        s_Assets.cube = cube->GetInstanceID();

        LightProbes* probes = static_cast<LightProbes*>(
            Object::CreateInstanceOfType(TypeOf<LightProbes>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        lightingtest::BuildProbeCube(probes->GetData());
        for (int i = 0; i < 8; ++i)
            probes->GetBakedCoefficients().push_back(lightingtest::ConstantProbe((i & 1) ? kBlue : kRed));
        LightmapSettings* lightmaps = static_cast<LightmapSettings*>(
            Object::CreateInstanceOfType(TypeOf<LightmapSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        lightmaps->Reset();
        lightmaps->SetLightProbesID(probes->GetInstanceID());

        OcclusionCullingData* data = static_cast<OcclusionCullingData*>(Object::CreateInstanceOfType(
            TypeOf<OcclusionCullingData>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        CHECK(ReadObjectFromMemory(*data, lightingtest::StoredOcclusionData(BuildTome())));
        GUID scene;
        scene.data[0] = 0x213;
        data->GetScenes().push_back(OcclusionScene{0, 1, 0, 1, scene});
        OcclusionCullingSettings* settings = static_cast<OcclusionCullingSettings*>(Object::CreateInstanceOfType(
            TypeOf<OcclusionCullingSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        settings->m_SceneGUID = scene;
        settings->m_OcclusionCullingData = PPtr<OcclusionCullingData>(data);
        s_Assets.occlusion = settings;
        assets = {shader, material, sphere, cube, probes, lightmaps, data, settings};
    }

    void SetRenderer(GameObject& go, InstanceID mesh)
    {
        go.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        MeshRenderer* renderer = go.QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(s_Assets.material, 0);
    }

    void SetSphere(GameObject& sphere, void*)
    {
        SetRenderer(sphere, s_Assets.sphere);
    }

    // Static renderer 0 of the baked data; lit by the ambient light alone.
    void SetHidden(GameObject& cube, void*)
    {
        SetRenderer(cube, s_Assets.cube);
        MeshRenderer* renderer = cube.QueryComponent<MeshRenderer>();
        renderer->SetLightProbeUsage(0);
        if (s_Assets.occlusion != nullptr)
            s_Assets.occlusion->m_StaticRenderers.push_back(PPtr<Renderer>(renderer));
    }

    void SetGate(GameObject& gate, void*)
    {
        OcclusionPortal* portal = gate.QueryComponent<OcclusionPortal>();
        portal->SetOpen(false);
        if (s_Assets.occlusion != nullptr)
            s_Assets.occlusion->m_Portals.push_back(PPtr<OcclusionPortal>(portal));
    }

    // Perspective with a narrow view (10 degrees) from the first room, black, forward.
    void SetView(GameObject& view, void*)
    {
        Camera* camera = view.QueryComponent<Camera>();
        camera->SetFov(10.0f);
        camera->SetNear(0.3f);
        camera->SetFar(100.0f);
        litscenario::SetForwardView(*camera);
    }

    void SetRenderSettings(Object& settings, void*) { litscenario::SetFlatAmbient(settings, kSky); }

    void SetManagers(Object& manager, void*) { litscenario::SetPixelLightCount(manager, 0); }

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        using litscenario::NativeObject;
        options.m_NativeObjects = {NativeObject("Sphere", kSphereStart, {"MeshFilter", "MeshRenderer"}, &SetSphere),
                                   NativeObject("Hidden", kHiddenAt, {"MeshFilter", "MeshRenderer"}, &SetHidden),
                                   NativeObject("Gate", Vector3f(0.5f, 0.0f, 5.0f), {"OcclusionPortal"}, &SetGate),
                                   NativeObject("View", kEye, {"Camera"}, &SetView)};
        options.makeLevelObjects = &MakeAssets;
        options.setRenderSettingsFields = &SetRenderSettings;
        options.setManagerFields = &SetManagers;
        return options;
    }

    // [SECTION] What the play checks
    using litscenario::Near;
    using litscenario::PixelAt;
    using litscenario::Rgb;

    // The probes' blend at world x inside the cube (linear in x), facing the camera.
    Vector3f ProbeColorAt(float x) { return lightingtest::BlendedProbeColor(kRed, kBlue, x, Vector3f(0, 0, -1)); }

    // The pixel a world point lands on.
    void Project(const Camera& camera, const Vector3f& world, int& x, int& y)
    {
        const Vector3f screen = camera.WorldToScreenPoint(world);
        x = (int)floorf(screen.x);
        y = (int)floorf(screen.y);
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        SetCurrentRenderingApi(kRenderingAPIOpenGLES3);
        scenario::StartPlayer(bundle, argc, argv);
        GameObject* viewObject = scenario::FindGameObject("View");
        GameObject* sphereObject = scenario::FindGameObject("Sphere");
        GameObject* gateObject = scenario::FindGameObject("Gate");
        CHECK(viewObject != nullptr && sphereObject != nullptr && gateObject != nullptr);
        if (viewObject == nullptr || sphereObject == nullptr || gateObject == nullptr)
            return;
        LightmapSettings* lightmaps = GetLightmapSettingsPtr();
        CHECK(lightmaps != nullptr && lightmaps->HasLightProbeTetrahedra());
        CHECK(GetOcclusionCullingSettingsIfExists() != nullptr);
        Camera* camera = viewObject->QueryComponent<Camera>();
        RenderTexture* target = litscenario::MakeTarget(kSize);
        camera->SetTargetTexture(target);
        Frame();
        CHECK(GetRendererScene().GetUmbraTome() != nullptr);
        CHECK(GetRendererScene().GetStaticCount() == 1);

        int sx = 0, sy = 0, hx = 0, hy = 0;
        Project(*camera, kSphereStart, sx, sy);
        Project(*camera, kHiddenAt - Vector3f(0, 0, kHiddenHalf), hx, hy);
        printf("  sphere at pixel (%d, %d), hidden cube at (%d, %d)\n", sx, sy, hx, hy);
        CHECK(Near(PixelAt(*target, sx, sy), ProbeColorAt(kSphereStart.x)));
        const Vector3f black(0, 0, 0);
        CHECK(Near(PixelAt(*target, hx, hy), black));

        // Moved along x: the blend of its new place in the next frame.
        const Vector3f moved(0.75f, kSphereStart.y, kSphereStart.z);
        sphereObject->QueryComponent<Transform>()->SetPosition(moved);
        Frame();
        int mx = 0, my = 0;
        Project(*camera, moved, mx, my);
        CHECK(Near(PixelAt(*target, mx, my), ProbeColorAt(moved.x)));
        CHECK(Near(PixelAt(*target, sx, sy), black));

        // The portal opens: the second room's cube is drawn in its ambient light.
        gateObject->QueryComponent<OcclusionPortal>()->SetOpen(true);
        Frame();
        const Vector3f ambient =
            lightingtest::EvaluateAmbient(GetRenderSettingsPtr()->GetAmbientProbeInUse(), Vector3f(0, 0, -1));
        CHECK(Near(PixelAt(*target, hx, hy), ambient));
        gateObject->QueryComponent<OcclusionPortal>()->SetOpen(false);
        Frame();
        CHECK(Near(PixelAt(*target, hx, hy), black));

        camera->SetTargetTexture(nullptr);
        DestroyObjectImmediate(target);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_probes_occlusion", &Options, &Play, "probes and occlusion scenario passed"});
}
