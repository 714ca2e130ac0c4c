// The realtime GI's inputs in the headless player, end to end. The data folder's first scene
// holds two quads of GI texture space with materials on a meta shader of the scenario's own
// (the left half red albedo, the right half blue albedo with green realtime emission) and
// render settings whose ambient source is a six-sided sky of one colour per pass. Once the
// level has loaded, a frame hook runs the albedo and emission meta passes of both renderers
// and the environment capture; what they read back matches what the passes and the sky draw:
// the halved, dilated quads and each cube face's sky colour in linear space.
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GI/Enlighten/GIEnvironmentCapture.h"
#include "Runtime/GI/Enlighten/GIEnvironmentHashes.h"
#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/GI/Tests/GIMetaShaderGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

using scenario::Frame;

namespace
{
    constexpr int kMetaSize = 8;  // rendered; the inputs are half of it
    constexpr int kInputSize = kMetaSize / 2;
    constexpr int kEnvironmentSize = 8;
    // The GI runtime's phase slot, before rendering; whatever the player put there runs first.
    constexpr int kGIInputsHookSlot = 82;
    const ColorRGBAf kRed(1, 0, 0, 1), kBlue(0, 0, 1, 1), kGreen(0, 1, 0, 1), kBlack(0, 0, 0, 1);

    ColorRGBAf SkyPassColor(int pass)
    {
        return ColorRGBAf(pass / 5.0f, 1.0f - pass / 5.0f, (pass % 2) * 0.5f, 1.0f);
    }

    // [SECTION] What the build writes
    struct SceneAssets
    {
        std::vector<Object*> objects;
        InstanceID leftMesh = kInstanceIDNone, rightMesh = kInstanceIDNone;
        InstanceID leftMaterial = kInstanceIDNone, rightMaterial = kInstanceIDNone;
    };
    SceneAssets s_Assets;

    Material* MakeQuadMaterial(Shader* shader, const ColorRGBAf& albedo, const ColorRGBAf& emission, uint32_t flags)
    {
        // The saved entries: the written shader has not given the material its properties yet.
        Material* material = Material::CreateMaterial(shader, 0);
        FastPropertyName color, emissionColor;
        color.Init("_Color");
        emissionColor.Init("_EmissionColor");
        material->GetSavedProperties().ColorEntry(color) = albedo;
        material->GetSavedProperties().ColorEntry(emissionColor) = emission;
        material->SetLightmapFlags(flags);
        return material;
    }

    // The render settings are written after the level's further objects are made but set up
    // before: the sky is made here and written with the others.
    void SetRenderSettings(Object& object, void*)
    {
        ColorRGBAf colors[6];
        for (int pass = 0; pass < 6; ++pass)
            colors[pass] = SkyPassColor(pass);
        Shader* skyShader = gi_test::BuildSixSidedSkyShader("Scenario/SixSidedSky", colors);
        Shader* metaShader = gi_test::BuildGIMetaShader("Scenario/GIMeta", {"ForwardBase", "Meta"});
        CHECK(skyShader != nullptr && metaShader != nullptr);
        if (skyShader == nullptr || metaShader == nullptr)
            return;
        Material* sky = Material::CreateMaterial(skyShader, 0);
        RenderSettings& settings = static_cast<RenderSettings&>(object);
        settings.SetAmbientMode(kGIAmbientSkybox);
        settings.SetAmbientIntensity(1.0f);
        settings.SetSkyboxMaterial(sky);

        Material* left = MakeQuadMaterial(metaShader, kRed, kBlack, Material::kDefaultLightmapFlags);
        Material* right = MakeQuadMaterial(metaShader, kBlue, kGreen, 1);
        Mesh* leftMesh = gi_test::MakeGIQuadMesh(0.0f, 0.0f, 0.5f, 1.0f);
        Mesh* rightMesh = gi_test::MakeGIQuadMesh(0.5f, 0.0f, 1.0f, 1.0f);
        s_Assets.leftMesh = leftMesh->GetInstanceID();
        s_Assets.rightMesh = rightMesh->GetInstanceID();
        s_Assets.leftMaterial = left->GetInstanceID();
        s_Assets.rightMaterial = right->GetInstanceID();
        s_Assets.objects = {skyShader, sky, metaShader, left, right, leftMesh, rightMesh};
    }

    void MakeAssets(std::vector<Object*>& assets, void*) { assets = s_Assets.objects; }

    void SetQuad(GameObject& quad, InstanceID mesh, InstanceID material)
    {
        quad.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        MeshRenderer* renderer = quad.QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material, 0);
    }
    void SetLeftQuad(GameObject& quad, void*) { SetQuad(quad, s_Assets.leftMesh, s_Assets.leftMaterial); }
    void SetRightQuad(GameObject& quad, void*) { SetQuad(quad, s_Assets.rightMesh, s_Assets.rightMaterial); }

    DataFolderNativeObject Quad(const char* path, DataFolderObjectSetter setter)
    {
        DataFolderNativeObject object;
        object.path = path;
        object.components = {"MeshFilter", "MeshRenderer"};
        object.setFields = setter;
        return object;
    }

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        options.m_NativeObjects = {Quad("LeftQuad", &SetLeftQuad), Quad("RightQuad", &SetRightQuad)};
        options.setRenderSettingsFields = &SetRenderSettings;
        options.makeLevelObjects = &MakeAssets;
        return options;
    }

    // [SECTION] What the play checks
    struct GIInputs
    {
        MetaPassObject records[2];
        int runs = 0;
        bool albedoOk = false, emissionOk = false, environmentOk = false;
        uint8_t albedo[kInputSize * kInputSize * 4] = {};
        uint8_t emission[kInputSize * kInputSize * 4] = {};
        std::vector<float> environment =
            std::vector<float>((size_t)kGIEnvironmentFaceCount * kEnvironmentSize * kEnvironmentSize * kGIEnvironmentTexelFloats);
    };
    GIInputs s_Inputs;
    PlayerLoopFunction s_PreviousHook = nullptr;

    void GIInputsHook()
    {
        if (s_PreviousHook != nullptr)
            s_PreviousHook();
        GIInputs& in = s_Inputs;
        ++in.runs;
        in.albedoOk = RenderGIAlbedo(kMetaSize, kMetaSize, in.records, 2, in.albedo, 1, 1, kGIMetaAlbedo, true, nullptr);
        in.emissionOk = RenderGIEmission(kMetaSize, kMetaSize, in.records, 2, in.emission, 1, 1,
                                         kGIMetaRealtimeEmission, true, nullptr);
        in.environmentOk = CaptureEnvironment(kEnvironmentSize, in.environment.data());
    }

    struct Texel
    {
        int r, g, b, a;
    };

    bool ColumnsAre(const uint8_t* texels, const Texel expected[kInputSize], const char* what)
    {
        bool same = true;
        for (int y = 0; y < kInputSize; ++y)
            for (int x = 0; x < kInputSize; ++x)
            {
                const uint8_t* p = texels + (y * kInputSize + x) * 4;
                const Texel& e = expected[x];
                const bool near = abs(p[0] - e.r) <= 1 && abs(p[1] - e.g) <= 1 && abs(p[2] - e.b) <= 1 && abs(p[3] - e.a) <= 1;
                if (!near)
                    printf("  %s texel (%d, %d) is (%d, %d, %d, %d), expected (%d, %d, %d, %d)\n", what, x, y, p[0], p[1],
                           p[2], p[3], e.r, e.g, e.b, e.a);
                same = same && near;
            }
        return same;
    }

    bool FacesAreTheSky(const std::vector<float>& faces)
    {
        const int passForFace[kGIEnvironmentFaceCount] = {2, 3, 4, 5, 0, 1};
        const size_t faceFloats = (size_t)kEnvironmentSize * kEnvironmentSize * kGIEnvironmentTexelFloats;
        bool same = true;
        for (int face = 0; face < kGIEnvironmentFaceCount; ++face)
        {
            const ColorRGBAf c = SkyPassColor(passForFace[face]);
            const float expected[4] = {GammaToLinear(c.r), GammaToLinear(c.g), GammaToLinear(c.b), 1.0f};
            for (size_t i = 0; i < faceFloats; ++i)
            {
                const float got = faces[face * faceFloats + i];
                if (fabsf(got - expected[i % 4]) > 0.01f)
                {
                    printf("  face %d float %zu is %f, expected %f\n", face, i, got, expected[i % 4]);
                    same = false;
                    break;
                }
            }
        }
        return same;
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        // The shaders are written for OpenGL ES 3, the shell's first choice.
        SetCurrentRenderingApi(kRenderingAPIOpenGLES3);
        scenario::StartPlayer(bundle, argc, argv);
        GameObject* left = scenario::FindGameObject("LeftQuad");
        GameObject* right = scenario::FindGameObject("RightQuad");
        CHECK(left != nullptr && right != nullptr);
        if (left == nullptr || right == nullptr)
            return;
        CHECK(GetActiveColorSpace() == 0);
        const RenderSettings* settings = GetRenderSettingsPtr();
        CHECK(settings != nullptr && settings->GetSkyboxMaterial() != nullptr);
        s_Inputs.records[0].instanceID = left->QueryComponent<MeshRenderer>()->GetInstanceID();
        s_Inputs.records[1].instanceID = right->QueryComponent<MeshRenderer>()->GetInstanceID();

        PlayerLoopFunction* slots = GetPlayerLoopSlots().slots;
        s_PreviousHook = slots[kGIInputsHookSlot];
        slots[kGIInputsHookSlot] = &GIInputsHook;
        Frame();
        slots[kGIInputsHookSlot] = s_PreviousHook;
        CHECK(s_Inputs.runs == 1);
        CHECK(s_Inputs.albedoOk && s_Inputs.emissionOk && s_Inputs.environmentOk);

        // Red over columns 0-3 and blue over 4-7 of the rendered image: nothing left to dilate.
        const Texel albedo[kInputSize] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}};
        CHECK(ColumnsAre(s_Inputs.albedo, albedo, "albedo"));
        // Only the right quad emits: column 3 takes its green, halved with the empty column 2.
        const Texel emission[kInputSize] = {{0, 0, 0, 0}, {0, 127, 0, 127}, {0, 255, 0, 255}, {0, 255, 0, 255}};
        CHECK(ColumnsAre(s_Inputs.emission, emission, "emission"));
        CHECK(FacesAreTheSky(s_Inputs.environment));
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_gi_inputs", &Options, &Play, "GI inputs scenario passed"});
}
