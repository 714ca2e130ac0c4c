// Reflection probes and a projector in the headless player, end to end. The data folder's
// first scene holds five coloured walls around the origin (layer 8), a mirror sphere at the
// origin (layer 9) that samples "morva_SpecCube0", an every-frame realtime probe sliced
// over three frames that sees the walls only, a grey backdrop behind the sphere (layer 10)
// and an orthographic projector whose decal lands on the backdrop's top left corner, and a
// camera that sees the sphere and the backdrop. The player loads it and draws frames: the
// sphere shows the walls on their sides once the probe's first update has run its three
// frames; a script recolours the right wall, and the reflection follows only after the
// next whole update.
#include <stdio.h>

#include <string>
#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Projector.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeData.h"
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
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

using scenario::Frame;

// [SECTION] The scenario's script: recolours its renderer's material when asked.
namespace
{
    bool s_PaintRequested = false;
    const float kNewColor[3] = {0.0f, 1.0f, 1.0f};
}

class ScenarioWallPainter : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioWallPainter, "", "ScenarioWallPainter", MorvaEngine::ManagedBehaviour)

public:
    void Update()
    {
        if (!s_PaintRequested)
            return;
        s_PaintRequested = false;
        GetComponent<MorvaEngine::Renderer>()->get_material()->set_color(
            MorvaEngine::Color(kNewColor[0], kNewColor[1], kNewColor[2]));
    }
};

QUORAX_REGISTER(ScenarioWallPainter, "ScenarioScripts.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
}

namespace
{
    constexpr int kSize = 64;
    enum { kWallLayer = 8, kSphereLayer = 9, kBackdropLayer = 10 };
    constexpr float kSphereRadius = 1.5f;

    struct Wall
    {
        const char* name;
        Vector3f position;
        Vector3f color;
    };
    // Each box's face towards the origin fills that side of the probe's view; the side
    // towards the camera stays open (the probe's clear colour).
    const Wall kWalls[5] = {{"WallRight", Vector3f(6, 0, 0), Vector3f(1, 0, 0)},
                            {"WallLeft", Vector3f(-6, 0, 0), Vector3f(0, 1, 0)},
                            {"WallTop", Vector3f(0, 6, 0), Vector3f(0, 0, 1)},
                            {"WallBottom", Vector3f(0, -6, 0), Vector3f(1, 1, 0)},
                            {"WallBack", Vector3f(0, 0, 6), Vector3f(1, 0, 1)}};
    const Vector3f kProbeClear(0.5f, 0.5f, 0.5f);
    const Vector3f kBackdrop(0.25f, 0.25f, 0.25f);
    const Vector3f kDecal(0.0f, 1.0f, 0.0f);

    // [SECTION] What the build writes
    const char kVertex[] =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"
        "uniform highp mat4 morva_Projector;\nuniform highp mat4 morva_ProjectorClip;\n"
        "in highp vec4 in_POSITION0;\n"
        "out highp vec3 v_Local;\nout highp vec4 v_Projected;\nout highp float v_Depth;\n"
        "void main()\n{\n"
        "    v_Local = in_POSITION0.xyz;\n"
        "    v_Projected = morva_Projector * in_POSITION0;\n"
        "    v_Depth = (morva_ProjectorClip * in_POSITION0).x;\n"
        "    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\nprecision highp float;\n"
        "in highp vec3 v_Local;\nin highp vec4 v_Projected;\nin highp float v_Depth;\nout vec4 morva_FragColor;\n";

    // The walls and the backdrop: their material's "_Color".
    const char kColorFragment[] =
        "uniform lowp vec4 _Color;\n"
        "void main()\n{\n    morva_FragColor = vec4(_Color.rgb, 1.0);\n}\n#endif\n";
    // The sphere under a camera looking down +z: the view reflected about the normal.
    const char kMirrorFragment[] =
        "uniform samplerCube morva_SpecCube0;\n"
        "void main()\n{\n"
        "    vec3 r = reflect(vec3(0.0, 0.0, 1.0), normalize(v_Local));\n"
        "    morva_FragColor = vec4(textureLod(morva_SpecCube0, r, 0.0).rgb, 1.0);\n"
        "}\n#endif\n";
    // The decal: green inside the projector's texture space and depth range.
    const char kDecalFragment[] =
        "void main()\n{\n"
        "    vec2 uv = v_Projected.xy / v_Projected.w;\n"
        "    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))) || v_Depth < 0.0 || v_Depth > 1.0)\n"
        "        discard;\n"
        "    morva_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n"
        "}\n#endif\n";

    enum ShaderKind { kColorShader, kMirrorShader, kDecalShader };

    Shader* BuildShader(const char* name, ShaderKind kind)
    {
        shaderkit::ShaderBuilder builder(name);
        const float white[4] = {1, 1, 1, 1};
        if (kind == kColorShader)
            builder.Property("_Color", "Color", 0, white);
        builder.SubShader();
        builder.Pass("").Tag("LightMode", kind == kDecalShader ? "Always" : "ForwardBase");
        SerializedShaderState& state = builder.State();
        state.culling = shaderkit::Constant(0);
        if (kind == kDecalShader)
        {
            state.zWrite = shaderkit::Constant(0);
            state.zTest = shaderkit::Constant(4);  // less or equal: on the backdrop's own depth
        }
        const char* fragment = kind == kColorShader ? kColorFragment : kind == kMirrorShader ? kMirrorFragment : kDecalFragment;
        const std::string text = std::string(kVertex) + fragment;
        builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, std::vector<uint8_t>(text.begin(), text.end())});
        builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
        builder.Platform(9);
        return builder.Build();
    }

    struct SceneAssets
    {
        InstanceID box = kInstanceIDNone;
        InstanceID sphere = kInstanceIDNone;
        InstanceID walls[5] = {};
        InstanceID backdrop = kInstanceIDNone;
        InstanceID mirror = kInstanceIDNone;
        InstanceID decal = kInstanceIDNone;
    };
    SceneAssets s_Assets;

    Material* ColorMaterial(Shader* shader, const Vector3f& color)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        const ColorRGBAf value(color.x, color.y, color.z, 1.0f);
        // The stored value: the write fills only missing entries with the shader's default.
        material->GetSavedProperties().ColorEntry(FastPropertyName(PropertyNameToIndex("_Color"))) = value;
        material->SetColor(PropertyNameToIndex("_Color"), value);
        return material;
    }

    void MakeAssets(std::vector<Object*>& assets, void*)
    {
        Shader* color = BuildShader("Scenario/Color", kColorShader);
        Shader* mirror = BuildShader("Scenario/Mirror", kMirrorShader);
        Shader* decal = BuildShader("Scenario/Decal", kDecalShader);
        Mesh* box = lightingtest::MakeFlatCube(4.0f);
        Mesh* sphere = lightingtest::MakeSphere(kSphereRadius);
        CHECK(color != nullptr && mirror != nullptr && decal != nullptr && box != nullptr && sphere != nullptr);
        if (color == nullptr || mirror == nullptr || decal == nullptr || box == nullptr || sphere == nullptr)
            return;
        assets = {color, mirror, decal, box, sphere};
        for (int i = 0; i < 5; ++i)
        {
            Material* material = ColorMaterial(color, kWalls[i].color);
            s_Assets.walls[i] = material->GetInstanceID();
            assets.push_back(material);
        }
        Material* backdrop = ColorMaterial(color, kBackdrop);
        Material* mirrorMaterial = Material::CreateMaterial(mirror, 0);
        Material* decalMaterial = Material::CreateMaterial(decal, 0);
        assets.insert(assets.end(), {backdrop, mirrorMaterial, decalMaterial});
        s_Assets.box = box->GetInstanceID();
        s_Assets.sphere = sphere->GetInstanceID();
        s_Assets.backdrop = backdrop->GetInstanceID();
        s_Assets.mirror = mirrorMaterial->GetInstanceID();
        s_Assets.decal = decalMaterial->GetInstanceID();
    }

    void SetMesh(GameObject& go, InstanceID mesh, InstanceID material, int layer)
    {
        go.SetLayer((uint32_t)layer);
        go.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        MeshRenderer* renderer = go.QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material, 0);
        renderer->SetReflectionProbeUsage(kReflectionProbeUsageBlend);
    }

    void SetWall(GameObject& go, void* index)
    {
        SetMesh(go, s_Assets.box, s_Assets.walls[(intptr_t)index], kWallLayer);
    }
    void SetSphere(GameObject& go, void*) { SetMesh(go, s_Assets.sphere, s_Assets.mirror, kSphereLayer); }
    // Its face towards the camera at z = 1.5 fills the view.
    void SetBackdrop(GameObject& go, void*)
    {
        SetMesh(go, s_Assets.box, s_Assets.backdrop, kBackdropLayer);
        go.QueryComponent<Transform>()->SetLocalScale(Vector3f(0.625f, 0.625f, 0.625f));
    }

    void SetProbe(GameObject& go, void*)
    {
        ReflectionProbe* probe = go.QueryComponent<ReflectionProbe>();
        probe->SetMode(ReflectionProbe::kModeRealtime);
        probe->SetRefreshMode(ReflectionProbe::kRefreshEveryFrame);
        probe->SetTimeSlicingMode(ReflectionProbe::kSliceFacesTogether);
        probe->SetResolution(32);
        probe->SetHDR(false);
        probe->SetBoxSize(Vector3f(8, 8, 8));
        probe->SetClearFlags(2);
        probe->SetBackgroundColor(ColorRGBAf(kProbeClear.x, kProbeClear.y, kProbeClear.z, 1.0f));
        probe->SetCullingMask(1u << kWallLayer);
    }

    // Looking down +z from z = -5, 0.8 by 0.8 around (-1.5, 1.5): pixels 2 .. 14 by 50 .. 62
    // of the backdrop, outside the sphere.
    // On the backdrop's layer: a camera draws the projectors of the layers it renders.
    void SetProjector(GameObject& go, void*)
    {
        go.SetLayer(kBackdropLayer);
        Projector* projector = go.QueryComponent<Projector>();
        projector->SetOrthographic(true);
        projector->SetOrthographicSize(0.4f);
        projector->SetAspectRatio(1.0f);
        projector->SetNearClipPlane(1.0f);
        projector->SetFarClipPlane(10.0f);
        projector->SetIgnoreLayers((1u << kWallLayer) | (1u << kSphereLayer));
        PPtr<Material> decal;
        decal.SetInstanceID(s_Assets.decal);
        projector->SetMaterial(decal);
    }

    // Orthographic, 4 units high, 10 before the sphere, seeing the sphere and the backdrop.
    void SetView(GameObject& view, void*)
    {
        Camera* camera = view.QueryComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(2.0f);
        camera->SetCullingMask((1u << kSphereLayer) | (1u << kBackdropLayer));
        litscenario::SetForwardView(*camera);
    }

    void SetManagers(Object& manager, void*)
    {
        litscenario::SetPixelLightCount(manager, 0);
        if (QualitySettings* quality = dynamic_cast<QualitySettings*>(&manager))
            quality->GetLevelsForEditing()[(size_t)quality->GetCurrentIndex()].realtimeReflectionProbes = true;
    }

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        using litscenario::NativeObject;
        for (intptr_t i = 0; i < 5; ++i)
            options.m_NativeObjects.push_back(
                NativeObject(kWalls[i].name, kWalls[i].position, {"MeshFilter", "MeshRenderer"}, &SetWall, (void*)i));
        options.m_NativeObjects.push_back(NativeObject("Sphere", Vector3f(0, 0, 0), {"MeshFilter", "MeshRenderer"}, &SetSphere));
        options.m_NativeObjects.push_back(NativeObject("Backdrop", Vector3f(0, 0, 4), {"MeshFilter", "MeshRenderer"}, &SetBackdrop));
        options.m_NativeObjects.push_back(NativeObject("Probe", Vector3f(0, 0, 0), {"ReflectionProbe"}, &SetProbe));
        options.m_NativeObjects.push_back(NativeObject("Projector", Vector3f(-1.5f, 1.5f, -5), {"Projector"}, &SetProjector));
        options.m_NativeObjects.push_back(NativeObject("View", Vector3f(0, 0, -10), {"Camera"}, &SetView));
        options.m_Scripts.push_back(DataFolderScript{"ScenarioWallPainter", "", "ScenarioScripts.dll", 0});
        options.m_ScriptComponents.push_back(scenario::ScriptComponent("WallRight", 0));
        options.makeLevelObjects = &MakeAssets;
        options.setManagerFields = &SetManagers;
        return options;
    }

    // [SECTION] What the play checks
    using litscenario::Near;
    using litscenario::PixelAt;

    // The sphere's right side: 45 degrees off the view axis the view reflects straight at
    // the right wall (17 pixels from the middle of a sphere 24 pixels in radius).
    constexpr int kRightX = 49, kMiddle = 32;

    bool RightSideShows(RenderTexture& target, const Vector3f& color)
    {
        const litscenario::Rgb pixel = PixelAt(target, kRightX, kMiddle);
        const float e[3] = {color.x, color.y, color.z};
        const int p[3] = {pixel.r, pixel.g, pixel.b};
        for (int c = 0; c < 3; ++c)
            if (p[c] < (int)(e[c] * 255.0f) - 2 || p[c] > (int)(e[c] * 255.0f) + 2)
                return false;
        return true;
    }

    // Frames until the right side shows color (the frame count), or 0 within limit frames.
    int FramesUntil(RenderTexture& target, const Vector3f& color, int limit)
    {
        for (int frame = 1; frame <= limit; ++frame)
        {
            Frame();
            if (RightSideShows(target, color))
                return frame;
        }
        return 0;
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        // What the shell chooses from the build's list (OpenGL ES 3 first): the shaders are
        // written for it.
        SetCurrentRenderingApi(kRenderingAPIOpenGLES3);
        scenario::StartPlayer(bundle, argc, argv);
        GameObject* viewObject = scenario::FindGameObject("View");
        GameObject* probeObject = scenario::FindGameObject("Probe");
        CHECK(viewObject != nullptr && probeObject != nullptr);
        if (viewObject == nullptr || probeObject == nullptr)
            return;
        // The player has no back buffer (a surfaceless context): the camera draws into a target.
        RenderTexture* target = litscenario::MakeTarget(kSize);
        viewObject->QueryComponent<Camera>()->SetTargetTexture(target);

        // Enabled, the probe asked for a whole refresh, which runs at once after the first
        // frame's cameras: the second frame's camera is the first to see it. From the second
        // frame on, its every-frame updates take three frames each (faces, first mip, the
        // rest and the hand-over): frames 2 to 4, 5 to 7, ...
        const int first = FramesUntil(*target, kWalls[0].color, 8);
        printf("  the walls show from frame %d\n", first);
        CHECK(first == 2);
        CHECK(probeObject->QueryComponent<ReflectionProbe>()->IsRealtimeTextureValid());
        CHECK(Near(PixelAt(*target, 15, kMiddle), kWalls[1].color));
        CHECK(Near(PixelAt(*target, kMiddle, 49), kWalls[2].color));
        CHECK(Near(PixelAt(*target, kMiddle, 15), kWalls[3].color));
        CHECK(Near(PixelAt(*target, kMiddle, kMiddle), kProbeClear));  // the open side
        CHECK(Near(PixelAt(*target, 8, 56), kDecal));
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{56, 56}, {8, 8}, {56, 8}, {18, 56}, {8, 46}})
            CHECK(Near(PixelAt(*target, x, y), kBackdrop));

        // The script recolours the right wall in frame 3, in the middle of the update of frames
        // 2 to 4, which still hands over the old wall; the next one renders the new colour in
        // frame 5 and hands it over in frame 7: the camera of frame 8, the sixth from here.
        s_PaintRequested = true;
        const Vector3f painted(kNewColor[0], kNewColor[1], kNewColor[2]);
        const int later = FramesUntil(*target, painted, 8);
        printf("  the recoloured wall shows after %d frames\n", later);
        CHECK(!s_PaintRequested);
        CHECK(later == 6);
        CHECK(Near(PixelAt(*target, 15, kMiddle), kWalls[1].color));

        viewObject->QueryComponent<Camera>()->SetTargetTexture(nullptr);
        DestroyObjectImmediate(target);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_reflections", &Options, &Play, "reflections scenario passed"});
}
