// Realtime GI drawn in the headless player, end to end. The data folder's first scene holds a
// wall of two halves, each its own GI system in one 8 x 8 atlas (system A at (0, 0), system B
// at (4, 0)), a probe-lit sphere inside a cube of eight light probes that form one GI probe
// set, a realtime directional light that lights nothing directly (culling mask 0) and so only
// reaches the pictures through GI, a realtime reflection probe that refreshes on load, and a
// camera looking at all of it. Its lightmap settings enable realtime lightmaps and map the
// walls and the probe set; the scene's "GI" folder, written with the GI data writer, holds
// both systems and the probe set. The player loads it and draws frames: once the kit has
// solved, each wall half (drawn with "DYNAMICLIGHTMAP_ON", sampling the realtime lightmap
// at its atlas offset) shows its system's solved irradiance, and after the light changes
// colour the new solve's within a few frames; the sphere shows the probe output's
// harmonics at its place; the reflection probe renders only once the GI outputs are ready.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Platform/GIKit/GIUpdateManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LightProbeSampling.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/Tests/GIMetaShaderGLES.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/Tests/LightProbeCubeBuilder.h"
#include "Runtime/Lighting/Tests/LitShaderTestSupport.h"
#include "Runtime/Lighting/Tests/Scenarios/LitScenarioSupport.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tools/GIDataWriter/GIDataWriter.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

using scenario::Frame;

namespace
{
    constexpr int kSize = 64;
    // Each system's output is 4 x 4 texels, its albedo 2 x 2; both lie in one 8 x 8 atlas.
    constexpr int kOutput = 4;
    constexpr int kAlbedoSize = kOutput / 2;
    constexpr int kAtlasSize = 8;
    constexpr int kProbeCount = 8;
    // Frames the kit may take from a change to the picture (solve, write, upload, draw). Its
    // worker solves in real time while frames here come as fast as they can, so each frame
    // waiting on it also gives the worker a little time: on a loaded machine it may be late.
    constexpr int kFrameLimit = 240;
    constexpr useconds_t kWorkerPauseMicroseconds = 5000;
    const char kGIFolder[] = "Assets/Scenes/GI/Main";  // beside the first scene, Assets/Scenes/Main.morva

    const Hash128 kInput[2] = {Hash128(0x5A1, 0x1), Hash128(0x5B2, 0x2)};
    const Hash128 kRadiosity[2] = {Hash128(0xA1, 0x11), Hash128(0xB2, 0x22)};
    const Hash128 kProbeSet(0x33, 0x3);
    const Hash128 kAtlas(0x44, 0x4);
    const int kAtlasOffsetX[2] = {0, kOutput};

    // The halves' albedos: the solve bounces the light off them, so the halves differ.
    const ColorRGBAf kAlbedo[2] = {ColorRGBAf(0.6f, 0.3f, 0.1f, 1.0f), ColorRGBAf(0.1f, 0.4f, 0.7f, 1.0f)};
    // Dim enough that neither the wall nor the probe-lit sphere saturates.
    const ColorRGBAf kFirstLight(0.45f, 0.45f, 0.45f, 1.0f), kSecondLight(0.6f, 0.35f, 0.2f, 1.0f);

    // The camera looks down +z from z = -10, 4 units high: 16 pixels a unit, the origin at
    // pixel (32, 32). The wall lies below the probe cube, the sphere in the cube's middle.
    const Vector3f kEye(0.0f, 0.0f, -10.0f);
    const Vector3f kWallAt[2] = {Vector3f(-2.0f, -2.0f, 1.0f), Vector3f(0.0f, -2.0f, 1.0f)};
    constexpr float kWallWidth = 2.0f, kWallHeight = 1.5f;
    const Vector3f kSphereAt(0.5f, 0.5f, 0.5f);
    constexpr float kSphereRadius = 0.25f;
    const Vector3f kLightForward(0.0f, 0.0f, 1.0f);  // from the camera's side

    // [SECTION] The scene's "GI" folder
    gidata::Bytes HeaderWith(const Hash128& id, size_t size)
    {
        gidata::Bytes header(size, 0);
        memcpy(header.data(), &id, sizeof(id));
        return header;
    }

    void AddFile(DataFolderOptions& options, const Hash128& hash, const char* extension, const gidata::Bytes& bytes)
    {
        const core::string name = BuildGIDataFileName(hash, extension);
        options.m_Files.push_back(DataFolderFile{core::string(kGIFolder) + "/" + name, bytes});
    }

    // One system: a workspace of one cluster and no points, a visibility block, one material,
    // a core of kOutput x kOutput texels, its RGBX texture and a chart map of one chart.
    void AddSystemFiles(DataFolderOptions& options, int system)
    {
        const Hash128& input = kInput[system];
        const Hash128& radiosity = kRadiosity[system];
        gidata::ObjectFile workspace = gidata::InputWorkspaceFile();
        workspace.header = HeaderWith(input, 16);
        workspace.blocks[0].payload = {1, 0, 0, 0};
        workspace.blocks[1].payload = {0, 0, 0, 0};
        AddFile(options, radiosity, kGIInputWorkspaceExtension, gidata::Write(workspace));
        AddFile(options, radiosity, kGIVisibilityExtension, gidata::VisibilityFile({1, 2, 3, 4}));
        gidata::ObjectFile material = gidata::MaterialDataFile();
        material.header = HeaderWith(input, 16);
        material.blocks[1].payload = gidata::Bytes(16, uint8_t(0x5A + system));
        AddFile(options, radiosity, kGIMaterialDataExtension, gidata::Write(material));
        gidata::ObjectFile core = gidata::RadSystemCoreFile(kOutput, kOutput);
        gidata::Bytes header = HeaderWith(input, 48);
        memcpy(header.data() + 16, core.header.data() + 16, 32);
        core.header = header;
        AddFile(options, radiosity, kGIRadSystemCoreExtension, gidata::Write(core));
        AddFile(options, radiosity, kGIRGBXTextureExtension,
                gidata::RGBXTextureFile(kAlbedoSize, kAlbedoSize, std::vector<uint32_t>(kAlbedoSize * kAlbedoSize, 0xFF808080u)));
        AddFile(options, radiosity, kGIChartIndexMapExtension,
                gidata::ChartIndexMapFile(kAlbedoSize, kAlbedoSize, std::vector<int32_t>(kAlbedoSize * kAlbedoSize, 0)));
    }

    // The probe set: the eight probes of the cube, at their places.
    void AddProbeSetFiles(DataFolderOptions& options)
    {
        gidata::ObjectFile core = gidata::RadProbeSetCoreFile();
        core.header = HeaderWith(kProbeSet, 192);
        const int32_t count = kProbeCount;
        memcpy(core.header.data() + 16, &count, 4);
        AddFile(options, kProbeSet, kGIRadProbeSetCoreExtension, gidata::Write(core));
        std::vector<float> positions;
        for (int i = 0; i < kProbeCount; ++i)
            positions.insert(positions.end(), {float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1), 1.0f});
        AddFile(options, kProbeSet, kGIProbePositionsExtension, gidata::ProbePositionsFile(kProbeCount, positions));
    }

    // [SECTION] The shaders
    // The wall: its realtime lightmap at its third UV set through "morva_DynamicLightmapST",
    // decoded with the camera's "morva_DynamicLightmap_HDR"; magenta without the keyword.
    // Its meta pass renders "_Color" as the albedo.
    const char kWallVertex[] =
        "#ifdef VERTEX\n"
        "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"
        "uniform highp vec4 morva_DynamicLightmapST;\n"
        "in highp vec4 in_POSITION0;\nin highp vec2 in_TEXCOORD2;\nout highp vec2 v_Realtime;\n"
        "void main()\n{\n"
        "    v_Realtime = in_TEXCOORD2 * morva_DynamicLightmapST.xy + morva_DynamicLightmapST.zw;\n"
        "    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n"
        "#endif\n";
    const char kWallLitFragment[] =
        "#ifdef FRAGMENT\nprecision highp float;\n"
        "uniform highp sampler2D morva_DynamicLightmap;\nuniform highp vec4 morva_DynamicLightmap_HDR;\n"
        "in highp vec2 v_Realtime;\nout vec4 morva_FragColor;\n"
        "void main()\n{\n"
        "    vec4 c = texture(morva_DynamicLightmap, v_Realtime);\n"
        "    morva_FragColor = vec4(pow(morva_DynamicLightmap_HDR.x * c.a * c.rgb, vec3(morva_DynamicLightmap_HDR.y)), 1.0);\n}\n"
        "#endif\n";
    const char kWallUnlitFragment[] =
        "#ifdef FRAGMENT\nprecision highp float;\nout vec4 morva_FragColor;\n"
        "void main()\n{\n    morva_FragColor = vec4(1.0, 0.0, 1.0, 1.0);\n}\n#endif\n";

    // The sphere: the harmonics of its probes alone.
    const char kProbeFragment[] =
        "#ifdef FRAGMENT\nprecision highp float;\n"
        "uniform vec4 morva_SHAr;\nuniform vec4 morva_SHAg;\nuniform vec4 morva_SHAb;\n"
        "uniform vec4 morva_SHBr;\nuniform vec4 morva_SHBg;\nuniform vec4 morva_SHBb;\nuniform vec4 morva_SHC;\n"
        "in highp vec3 v_World;\nin highp vec3 v_Normal;\nout vec4 morva_FragColor;\n"
        "void main()\n{\n"
        "    vec3 n = normalize(v_Normal);\n"
        "    vec4 n1 = vec4(n, 1.0);\n"
        "    vec3 light = vec3(dot(morva_SHAr, n1), dot(morva_SHAg, n1), dot(morva_SHAb, n1));\n"
        "    vec4 b = n.xyzz * n.yzzx;\n"
        "    light += vec3(dot(morva_SHBr, b), dot(morva_SHBg, b), dot(morva_SHBb, b));\n"
        "    light += morva_SHC.rgb * (n.x * n.x - n.y * n.y);\n"
        "    morva_FragColor = vec4(light, 1.0);\n}\n"
        "#endif\n";

    std::vector<uint8_t> Program(const std::string& text)
    {
        const std::string all = "#version 300 es\n" + text;
        return std::vector<uint8_t>(all.begin(), all.end());
    }

    Shader* BuildWallShader()
    {
        shaderkit::ShaderBuilder builder("Scenario/RealtimeLit");
        const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
        builder.Property("_Color", "Color", 0, white);
        builder.Property("_EmissionColor", "Emission", 0, black);
        builder.SubShader();
        builder.Pass("").Tag("LightMode", "ForwardBase");
        builder.State().culling = shaderkit::Constant(0);
        for (bool realtime : {false, true})
        {
            std::vector<std::string> keywords;
            if (realtime)
                keywords.push_back("DYNAMICLIGHTMAP_ON");
            const std::vector<uint8_t> code = Program(std::string(kWallVertex) + (realtime ? kWallLitFragment : kWallUnlitFragment));
            builder.Variant(kProgramVertex, shaderkit::VariantSpec{keywords, 3, 4, code});
            builder.Variant(kProgramFragment, shaderkit::VariantSpec{keywords, 3, 4, {}});
        }
        builder.Pass("").Tag("LightMode", "Meta");
        builder.State().culling = shaderkit::Constant(0);
        const std::vector<uint8_t> meta = Program(std::string(gi_test::GIMetaVertexStage()) + gi_test::GIMetaColorFragmentStage());
        builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, meta});
        builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
        builder.Platform(9);
        return builder.Build();
    }

    Shader* BuildProbeShader()
    {
        shaderkit::ShaderBuilder builder("Scenario/ProbeLit");
        builder.SubShader();
        builder.Pass("").Tag("LightMode", "ForwardBase");
        builder.State().culling = shaderkit::Constant(0);
        const std::vector<uint8_t> code = Program(std::string(lightingtest::kVertexStage) + kProbeFragment);
        builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, code});
        builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
        builder.Platform(9);
        return builder.Build();
    }

    // A wall half: kWallWidth x kWallHeight from its game object's origin, its third UV set
    // over the whole of its system's lightmap.
    Mesh* MakeWallMesh()
    {
        const Vector3f points[4] = {Vector3f(0, 0, 0), Vector3f(kWallWidth, 0, 0), Vector3f(0, kWallHeight, 0),
                                    Vector3f(kWallWidth, kWallHeight, 0)};
        const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        const int32_t indices[6] = {0, 2, 1, 1, 2, 3};
        Mesh* mesh = NewMesh();
        mesh->SetVertices(points, 4);
        mesh->SetUv(2, uv, 2, 4);
        if (!mesh->SetTriangles(indices, 6, 0, true))
        {
            DestroyObjectImmediate(mesh);
            return nullptr;
        }
        return mesh;
    }

    // [SECTION] What the build writes
    struct SceneAssets
    {
        LightmapSettings* lightmaps = nullptr;  // written after every game object's setter ran
        std::vector<Object*> objects;
        InstanceID wallMesh = kInstanceIDNone, sphereMesh = kInstanceIDNone;
        InstanceID wallMaterial[2] = {kInstanceIDNone, kInstanceIDNone};
        InstanceID probeMaterial = kInstanceIDNone;
        InstanceID wallRenderer[2] = {kInstanceIDNone, kInstanceIDNone};
    };
    SceneAssets s_Assets;

    Material* AlbedoMaterial(Shader* shader, const ColorRGBAf& albedo)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        // The stored value: the write fills only missing entries with the shader's default.
        material->GetSavedProperties().ColorEntry(FastPropertyName(PropertyNameToIndex("_Color"))) = albedo;
        material->SetColor(PropertyNameToIndex("_Color"), albedo);
        return material;
    }

    // Realtime lightmaps on, the environment left out of the realtime solve (baked
    // environment lighting), and the probes the sphere is lit by; the mapping follows once
    // the walls exist.
    void SetLightmapSettings(Object& object, void*)
    {
        LightmapSettings& settings = static_cast<LightmapSettings&>(object);
        GISettings& gi = settings.GetGISettingsForEditing();
        gi.m_EnableRealtimeLightmaps = true;
        gi.m_EnableBakedLightmaps = true;
        gi.m_EnvironmentLightingMode = 1;
        LightProbes* probes = static_cast<LightProbes*>(
            Object::CreateInstanceOfType(TypeOf<LightProbes>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        LightProbeData& data = probes->GetData();
        lightingtest::BuildProbeCube(data);
        data.m_ProbeSets.push_back(ProbeSetIndex{kProbeSet, 0, kProbeCount});
        SphericalHarmonicsL2 none;
        none.SetZero();
        for (int i = 0; i < kProbeCount; ++i)
            probes->GetBakedCoefficients().push_back(none);
        settings.SetLightProbesID(probes->GetInstanceID());
        s_Assets.lightmaps = &settings;
        s_Assets.objects.push_back(probes);
    }

    // Both wall halves, each the one renderer of its system; both systems in the one atlas.
    void MapSystems()
    {
        if (s_Assets.lightmaps == nullptr)
            return;
        dynamic_array<EnlightenRendererInformation> renderers;
        dynamic_array<EnlightenSystemInformation> systems;
        for (int s = 0; s < 2; ++s)
        {
            EnlightenRendererInformation entry{};
            entry.renderer.SetInstanceID(s_Assets.wallRenderer[s]);
            entry.dynamicLightmapSTInSystem = Vector4f(1, 1, 0, 0);
            entry.systemId = s;
            entry.instanceHash = Hash128(0x600 + s, 0x6);
            renderers.push_back(entry);
            systems.push_back(EnlightenSystemInformation{uint32_t(s), 1, 0, kAtlasOffsetX[s], 0, kInput[s], kRadiosity[s]});
        }
        dynamic_array<EnlightenSystemAtlasInformation> atlases;
        atlases.push_back(EnlightenSystemAtlasInformation{kAtlasSize, kAtlas, 0});
        dynamic_array<Hash128> probeSets;
        probeSets.push_back(kProbeSet);
        s_Assets.lightmaps->GetEnlightenSceneMapping().SetRecords(renderers, systems, atlases, {}, probeSets);
    }

    void MakeAssets(std::vector<Object*>& assets, void*)
    {
        Shader* wall = BuildWallShader();
        Shader* probe = BuildProbeShader();
        Mesh* wallMesh = MakeWallMesh();
        Mesh* sphere = lightingtest::MakeSphere(kSphereRadius);
        CHECK(wall != nullptr && probe != nullptr && wallMesh != nullptr && sphere != nullptr);
        if (wall == nullptr || probe == nullptr || wallMesh == nullptr || sphere == nullptr)
            return;
        Material* halves[2] = {AlbedoMaterial(wall, kAlbedo[0]), AlbedoMaterial(wall, kAlbedo[1])};
        Material* probeMaterial = Material::CreateMaterial(probe, 0);
        s_Assets.wallMesh = wallMesh->GetInstanceID();
        s_Assets.sphereMesh = sphere->GetInstanceID();
        for (int s = 0; s < 2; ++s)
            s_Assets.wallMaterial[s] = halves[s]->GetInstanceID();
        s_Assets.probeMaterial = probeMaterial->GetInstanceID();
        assets = s_Assets.objects;
        assets.insert(assets.end(), {wall, probe, wallMesh, sphere, halves[0], halves[1], probeMaterial});
    }

    MeshRenderer* SetRenderer(GameObject& go, InstanceID mesh, InstanceID material)
    {
        go.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        MeshRenderer* renderer = go.QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material, 0);
        return renderer;
    }

    // Realtime lightmap 0, its system's rectangle of the atlas.
    void SetWall(GameObject& go, void* which)
    {
        const int s = which != nullptr ? 1 : 0;
        MeshRenderer* renderer = SetRenderer(go, s_Assets.wallMesh, s_Assets.wallMaterial[s]);
        renderer->SetLightProbeUsage(0);
        RendererTransformCache& cache = renderer->GetTransformCache();
        cache.lightmapIndexDynamic = 0;
        const float scale = float(kOutput) / float(kAtlasSize);
        cache.lightmapTilingOffsetDynamic = Vector4f(scale, scale, float(kAtlasOffsetX[s]) / float(kAtlasSize), 0.0f);
        s_Assets.wallRenderer[s] = renderer->GetInstanceID();
        if (s == 1)
            MapSystems();
    }

    void SetSphere(GameObject& go, void*) { SetRenderer(go, s_Assets.sphereMesh, s_Assets.probeMaterial); }

    void SetSun(GameObject& sun, void*)
    {
        sun.QueryComponent<Transform>()->SetRotation(Quaternionf(0, 0, 0, 1));
        SharedLightData& data = sun.QueryComponent<Light>()->EditLightData();
        data.m_Type = kLightDirectional;
        data.m_Color = kFirstLight;
        data.m_CullingMask = 0;
    }

    void SetProbe(GameObject& go, void*)
    {
        ReflectionProbe* probe = go.QueryComponent<ReflectionProbe>();
        probe->SetMode(ReflectionProbe::kModeRealtime);
        probe->SetRefreshMode(ReflectionProbe::kRefreshOnLoad);
        probe->SetTimeSlicingMode(ReflectionProbe::kSliceNone);
        probe->SetResolution(16);
        probe->SetHDR(false);
        probe->SetBoxSize(Vector3f(8, 8, 8));
    }

    // Orthographic, 4 units high, black, on the forward path.
    void SetView(GameObject& view, void*)
    {
        Camera* camera = view.QueryComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(2.0f);
        camera->SetNear(0.3f);
        camera->SetFar(100.0f);
        litscenario::SetForwardView(*camera);
    }

    void SetManagers(Object& manager, void*)
    {
        if (QualitySettings* quality = dynamic_cast<QualitySettings*>(&manager))
            quality->GetLevelsForEditing()[(size_t)quality->GetCurrentIndex()].realtimeReflectionProbes = true;
    }

    int s_Second = 1;

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        using litscenario::NativeObject;
        options.m_NativeObjects = {NativeObject("Sphere", kSphereAt, {"MeshFilter", "MeshRenderer"}, &SetSphere),
                                   NativeObject("WallA", kWallAt[0], {"MeshFilter", "MeshRenderer"}, &SetWall),
                                   NativeObject("WallB", kWallAt[1], {"MeshFilter", "MeshRenderer"}, &SetWall, &s_Second),
                                   NativeObject("Sun", Vector3f(0, 0, -5), {"Light"}, &SetSun),
                                   NativeObject("Probe", Vector3f(0, 0, 0), {"ReflectionProbe"}, &SetProbe),
                                   NativeObject("View", kEye, {"Camera"}, &SetView)};
        options.setLightmapSettingsFields = &SetLightmapSettings;
        options.makeLevelObjects = &MakeAssets;
        options.setManagerFields = &SetManagers;
        for (int s = 0; s < 2; ++s)
            AddSystemFiles(options, s);
        AddProbeSetFiles(options);
        return options;
    }

    // [SECTION] What the play checks
    using litscenario::Near;
    using litscenario::PixelAt;
    using litscenario::Rgb;

    // The pixel a world point lands on.
    void Project(const Camera& camera, const Vector3f& world, int& x, int& y)
    {
        const Vector3f screen = camera.WorldToScreenPoint(world);
        x = (int)floorf(screen.x);
        y = (int)floorf(screen.y);
    }

    // The kit's solved irradiance of a system (its first texel; the solve of a system
    // without input points is one value), after the worker finished.
    bool SolvedIrradiance(EnlightenRuntimeManager& gi, int system, Vector3f& out)
    {
        if (gi.GetUpdateManager() == nullptr)
            return false;
        gi.GetUpdateManager()->FlushCommands();
        const auto& systems = gi.GetSystemsByGuid();
        auto it = systems.find(GuidFromHash(kInput[system]));
        if (it == systems.end() || it->second == nullptr)
            return false;
        const gikit::SolutionSpace* space = it->second->GetSolutionSpace(0);
        const float* texel = space != nullptr ? space->GetSolvedIrradiance(0) : nullptr;
        if (texel == nullptr)
            return false;
        out = Vector3f(texel[0], texel[1], texel[2]);
        return true;
    }

    // The wall's colour for a solved irradiance: the realtime lightmap decoded with the
    // engine's decode values (the power is 1/2.2 in gamma colour space).
    Vector3f Displayed(const Vector3f& irradiance, const Vector4f& decode)
    {
        return Vector3f(powf(irradiance.x, decode.y), powf(irradiance.y, decode.y), powf(irradiance.z, decode.y));
    }

    struct Views
    {
        RenderTexture* target = nullptr;
        int wall[2][2] = {};  // pixel of each half's middle
        int sphere[2] = {};
    };

    // Both halves show their systems' solved colours (printed where they do not).
    bool HalvesShow(EnlightenRuntimeManager& gi, const Views& views, const Vector4f& decode, Vector3f solved[2])
    {
        bool both = true;
        for (int s = 0; s < 2; ++s)
        {
            if (!SolvedIrradiance(gi, s, solved[s]))
                return false;
            both = Near(PixelAt(*views.target, views.wall[s][0], views.wall[s][1]), Displayed(solved[s], decode)) && both;
        }
        return both;
    }

    bool Differs(const Rgb& a, const Rgb& b) { return abs(a.r - b.r) > 2 || abs(a.g - b.g) > 2 || abs(a.b - b.b) > 2; }

    // Frames until both halves differ from what they showed (the frame count), 0 within the
    // limit. The kit is left to its own pace: nothing here waits for its worker.
    int FramesUntilHalvesChange(const Views& views)
    {
        Rgb before[2];
        for (int s = 0; s < 2; ++s)
            before[s] = PixelAt(*views.target, views.wall[s][0], views.wall[s][1]);
        for (int frame = 1; frame <= kFrameLimit; ++frame)
        {
            usleep(kWorkerPauseMicroseconds);
            Frame();
            bool both = true;
            for (int s = 0; s < 2; ++s)
                both = both && Differs(PixelAt(*views.target, views.wall[s][0], views.wall[s][1]), before[s]);
            if (both)
                return frame;
        }
        return 0;
    }

    // The sphere's normal under a pixel's centre (the camera looks down +z, kPixelsPerUnit
    // pixels a unit).
    constexpr float kPixelsPerUnit = 16.0f;
    Vector3f SphereNormalAt(const Camera& camera, int x, int y)
    {
        const Vector3f centre = camera.WorldToScreenPoint(kSphereAt);
        const float dx = ((float)x + 0.5f - centre.x) / kPixelsPerUnit, dy = ((float)y + 0.5f - centre.y) / kPixelsPerUnit;
        const float r2 = kSphereRadius * kSphereRadius;
        return Vector3f(dx, dy, -sqrtf(fmaxf(r2 - dx * dx - dy * dy, 0.0f))) / kSphereRadius;
    }

    // The harmonics the sphere's probes give its place, from the probe output the kit wrote,
    // facing n.
    Vector3f ProbeColorAtSphere(const Vector3f& n)
    {
        LightingContext context;
        FillLightingContext(context, GetLightmapSettingsPtr());
        LightProbeSample sample;
        float sh[27] = {};
        if (FindLightProbeSample(context, kSphereAt, -1, sample))
            InterpolateProbeSH(context, sample, sh);
        SphericalHarmonicsL2 probe;
        memcpy(probe.sh, sh, sizeof(sh));
        return lightingtest::EvaluateAmbient(probe, n);
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        SetCurrentRenderingApi(kRenderingAPIOpenGLES3);
        scenario::StartPlayer(bundle, argc, argv);
        GameObject* viewObject = scenario::FindGameObject("View");
        GameObject* sunObject = scenario::FindGameObject("Sun");
        GameObject* probeObject = scenario::FindGameObject("Probe");
        GameObject* walls[2] = {scenario::FindGameObject("WallA"), scenario::FindGameObject("WallB")};
        EnlightenRuntimeManager* gi = GetEnlightenRuntimeManager();
        CHECK(viewObject != nullptr && sunObject != nullptr && probeObject != nullptr && walls[0] != nullptr &&
              walls[1] != nullptr && gi != nullptr);
        if (viewObject == nullptr || sunObject == nullptr || probeObject == nullptr || walls[0] == nullptr ||
            walls[1] == nullptr || gi == nullptr)
            return;
        // The scene's GI loaded with it: both systems and the probe set reach the kit.
        CHECK(gi->GetRegisteredSystems().size() == 2);
        CHECK(gi->GetRegisteredProbeSets().size() == 1);
        CHECK(gi->GetProbeOutput().size() == size_t(kProbeCount) * 27);
        LightmapSettings* lightmaps = GetLightmapSettingsPtr();
        CHECK(lightmaps != nullptr && lightmaps->HasLightProbeTetrahedra());
        if (lightmaps == nullptr)
            return;
        // The engine's decode values of the runtime's output format, which cameras bind.
        const Vector4f decode = lightmaps->GetRealtimeLightmapDecodeValues();
        printf("  realtime lightmaps in format %d, decode (%.4f, %.4f)\n", GetGIOutputFormat(0), decode.x, decode.y);

        Camera* camera = viewObject->QueryComponent<Camera>();
        Views views;
        views.target = litscenario::MakeTarget(kSize);
        camera->SetTargetTexture(views.target);
        for (int s = 0; s < 2; ++s)
            Project(*camera, kWallAt[s] + Vector3f(kWallWidth * 0.5f, kWallHeight * 0.5f, 0), views.wall[s][0], views.wall[s][1]);
        Project(*camera, kSphereAt - Vector3f(0, 0, kSphereRadius), views.sphere[0], views.sphere[1]);
        printf("  wall halves at pixels (%d, %d) and (%d, %d), sphere at (%d, %d)\n", views.wall[0][0], views.wall[0][1],
               views.wall[1][0], views.wall[1][1], views.sphere[0], views.sphere[1]);

        // Until the first solve is uploaded the outputs are not ready and the probe that
        // refreshes on load waits; it renders in the frame whose GI step made them ready.
        ReflectionProbe* probe = probeObject->QueryComponent<ReflectionProbe>();
        CHECK(!gi->AreOutputsReady());
        CHECK(!probe->IsRealtimeTextureValid());
        int readyFrame = 0, renderedFrame = 0;
        for (int frame = 1; frame <= kFrameLimit && (readyFrame == 0 || renderedFrame == 0); ++frame)
        {
            usleep(kWorkerPauseMicroseconds);
            Frame();
            if (readyFrame == 0 && gi->AreOutputsReady())
                readyFrame = frame;
            if (renderedFrame == 0 && probe->IsRealtimeTextureValid())
                renderedFrame = frame;
        }
        printf("  GI outputs ready in frame %d, the reflection probe rendered in frame %d\n", readyFrame, renderedFrame);
        CHECK(readyFrame > 0);
        CHECK(renderedFrame == readyFrame);

        // The first solve: each half its own system's colour, not the keyword-less magenta.
        Frame();
        Vector3f first[2];
        CHECK(HalvesShow(*gi, views, decode, first));
        for (int s = 0; s < 2; ++s)
        {
            printf("  system %d solved (%.4f, %.4f, %.4f)\n", s, first[s].x, first[s].y, first[s].z);
            CHECK(first[s].x > 0.0f && first[s].y > 0.0f && first[s].z > 0.0f);
            const Rgb pixel = PixelAt(*views.target, views.wall[s][0], views.wall[s][1]);
            CHECK(!(pixel.r > 250 && pixel.g < 5 && pixel.b > 250));  // not the variant without the keyword
        }
        CHECK(fabsf(first[0].x - first[1].x) > 0.05f || fabsf(first[0].z - first[1].z) > 0.05f);

        // The sphere: its probes' harmonics from the kit's probe output.
        const Vector3f facing = SphereNormalAt(*camera, views.sphere[0], views.sphere[1]);
        const Vector3f probeColor = ProbeColorAtSphere(facing);
        printf("  probe colour at the sphere (%.4f, %.4f, %.4f)\n", probeColor.x, probeColor.y, probeColor.z);
        CHECK(probeColor.x > 0.01f || probeColor.y > 0.01f || probeColor.z > 0.01f);
        CHECK(Near(PixelAt(*views.target, views.sphere[0], views.sphere[1]), probeColor));

        // A new light colour: a new solve, which the halves show within a few frames.
        Light* sun = sunObject->QueryComponent<Light>();
        sun->SetColor(kSecondLight);
        Vector3f second[2];
        const int frames = FramesUntilHalvesChange(views);
        printf("  the new light shows after %d frames\n", frames);
        CHECK(frames > 0);
        Frame();
        CHECK(HalvesShow(*gi, views, decode, second));
        for (int s = 0; s < 2; ++s)
            CHECK(fabsf(second[s].x - first[s].x) > 0.01f || fabsf(second[s].z - first[s].z) > 0.01f);
        const Vector3f probeColorAfter = ProbeColorAtSphere(facing);
        CHECK(fabsf(probeColorAfter.x - probeColor.x) > 0.01f || fabsf(probeColorAfter.z - probeColor.z) > 0.01f);
        CHECK(Near(PixelAt(*views.target, views.sphere[0], views.sphere[1]), probeColorAfter));

        camera->SetTargetTexture(nullptr);
        DestroyObjectImmediate(views.target);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_realtime_gi", &Options, &Play, "realtime GI scenario passed"});
}
