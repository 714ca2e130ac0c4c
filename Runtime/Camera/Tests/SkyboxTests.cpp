// The skybox on the recording device: which mesh a sky's pass count picks, the component's
// fallback to the scene's sky, the infinite projection and the sphere's finer horizon.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"

namespace skybox_tests
{

namespace
{
    // Holds pass indices from RecordPass and, as values of -100 and below, the camera events from
    // NoteEvent, so one list shows their order relative to each other. It outlives each test,
    // which is why SetUp clears it.
    std::vector<int> s_Passes;
    // The device's matrices when the last pass was applied.
    Matrix4x4f s_PassWorld, s_PassProjection;
    // Installed by SetUp through SetShaderPassApplyFunction, so applying a pass appends its index
    // here. The matrices must be copied at this moment: RenderSkybox puts the device's projection
    // back before it returns, so a test reading it afterwards would not see what the sky was drawn
    // with.
    int RecordPass(Shader&, int, int pass, uint32_t, const ShaderPropertySheet*, ShaderPassContext&, int)
    {
        s_Passes.push_back(pass);
        s_PassWorld = GetUncheckedGraphicsDevice()->GetWorldMatrix();
        s_PassProjection = GetUncheckedGraphicsDevice()->GetProjectionMatrix();
        return 13;
    }

    class SceneSky : public ILighting
    {
    public:
        bool HasRealtimeGI() const override { return false; }
        void DynamicEmissionChanged(Renderer&, const ColorRGBAf&) override {}
        Material* GetSkyboxMaterial() const override { return sky; }
        // Null means the scene has no sky; tests assign it directly to change what
        // GetSkyboxMaterial answers.
        Material* sky = nullptr;
    };

    class SkyboxTest : public MaterialTest::ShaderScene
    {
    protected:
        void SetUp() override
        {
            // Copied before the recording device is installed and restored as TearDown's last
            // step, so changes made to the caps in between do not reach later tests.
            m_SavedCaps = GetGraphicsCaps();
            SetGfxDevice(&m_Device);
            ShaderScene::SetUp();
            SetShaderPassApplyFunction(&RecordPass);
            m_SavedLighting = GetILighting();
            SetILighting(&m_Lighting);
            GameObject* go = CreateGameObjectWithComponents("SkyCamera", "Transform", "Camera", nullptr);
            // The ID is kept besides the camera pointer so that TearDown can look the object up
            // and skip the destruction if it is already gone.
            m_GameObject = go->GetInstanceID();
            m_Camera = go->QueryComponent<Camera>();
            s_Passes.clear();
        }
        void TearDown() override
        {
            // Runs while the recording device is still the current one; SetGfxDevice(nullptr)
            // follows only after the scene is torn down.
            CleanupSkyboxMeshes();
            if (Object* go = Object::IDToPointer(m_GameObject))
                DestroyObjectImmediate(go);
            SetILighting(m_SavedLighting);
            SetShaderPassApplyFunction(nullptr);
            ShaderScene::TearDown();
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_SavedCaps;
        }
        // Builds a material whose shader has one subshader with the given number of passes, the
        // property RenderSkybox picks its mesh by. Sky(3) gives the shader "Test/Sky3" with passes
        // P0, P1 and P2. The material is handed to Own, so tests just use the pointer.
        Material* Sky(int passes)
        {
            using namespace ParsedShaderTest;
            SerializedSubShader sub;
            for (int i = 0; i < passes; ++i)
                sub.m_Passes.push_back(Pass(("P" + std::to_string(i)).c_str(), "ALWAYS"));
            SerializedShader form;
            form.m_Name = ("Test/Sky" + std::to_string(passes)).c_str();
            form.m_SubShaders.push_back(sub);
            Material* material = Material::CreateMaterial(MakeShader(form), 0);
            Own(material);
            return material;
        }
        // (first vertex, vertex count) of each DrawBuffers.
        std::vector<std::pair<unsigned, unsigned>> Draws() const
        {
            // Reads the draws back from the device's text log. The rfind with position 0 is a
            // prefix test, and the numbers are taken from the last opening parenthesis on. A line
            // ending in "(4 0 6 0 12 6)" yields {12, 6}; one that does not parse to six numbers is
            // left out, which shows up as a missing draw.
            std::vector<std::pair<unsigned, unsigned>> draws;
            for (const std::string& line : m_Device.GetLog())
                if (line.rfind("DrawBuffers(", 0) == 0)
                {
                    unsigned topology, first, count, base, firstVertex, vertexCount;
                    if (sscanf(line.c_str() + line.rfind('('), "(%u %u %u %u %u %u", &topology, &first, &count, &base,
                               &firstVertex, &vertexCount) == 6)
                        draws.emplace_back(firstVertex, vertexCount);
                }
            return draws;
        }

        GraphicsCaps m_SavedCaps;
        ParsedShaderTest::ProgramDeviceOver<RecordingGfxDevice> m_Device;
        ShaderPassContext m_Context;
        SceneSky m_Lighting;
        ILighting* m_SavedLighting = nullptr;
        InstanceID m_GameObject = 0;
        Camera* m_Camera = nullptr;
    };

    // With six passes, pass i draws the six vertices from 6 * i on, two triangles for one face, 36
    // vertices in total. With another count each pass draws the whole sphere from vertex 0.
    TEST_F(SkyboxTest, SixPassesDrawTheCubesFacesOtherCountsTheSphereOncePerPass)
    {
        dynamic_array<Vector3f> sphere(kMemTempAlloc);
        BuildSkyboxSphere(sphere);
        // Taken from the builder itself, so the expected count follows the mesh if its subdivision
        // changes.
        const unsigned sphereCount = (unsigned)sphere.size();

        RenderSkybox(Sky(6), *m_Camera, m_Context);
        EXPECT_EQ(s_Passes, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(Draws(), (std::vector<std::pair<unsigned, unsigned>>{{0, 6}, {6, 6}, {12, 6}, {18, 6}, {24, 6}, {30, 6}}));

        // The device log and s_Passes both accumulate, so both are emptied before the next
        // material is drawn.
        m_Device.ClearLog();
        s_Passes.clear();
        RenderSkybox(Sky(1), *m_Camera, m_Context);
        EXPECT_EQ(s_Passes, std::vector<int>{0});
        EXPECT_EQ(Draws(), (std::vector<std::pair<unsigned, unsigned>>{{0, sphereCount}}));

        m_Device.ClearLog();
        s_Passes.clear();
        RenderSkybox(Sky(3), *m_Camera, m_Context);
        EXPECT_EQ(s_Passes, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(Draws().size(), 3u);

        m_Device.ClearLog();
        // A null material is accepted and draws nothing.
        RenderSkybox(nullptr, *m_Camera, m_Context);
        EXPECT_TRUE(Draws().empty());
    }

    // Walks one camera through four states: no component, component without a material, component
    // with one, and component disabled. The two materials differ, so each comparison tells which
    // source answered.
    TEST_F(SkyboxTest, AnEnabledSkyboxWithoutAMaterialFallsBackToTheScenesSky)
    {
        Material* scene = Sky(1);
        Material* own = Sky(6);
        m_Lighting.sky = scene;
        EXPECT_EQ(GetCameraSkyboxMaterial(*m_Camera), scene) << "no component";
        Skybox* skybox = static_cast<Skybox*>(AddComponentUnchecked(*m_Camera->GetGameObjectPtr(), ::TypeOf<Skybox>()));
        ASSERT_NE(skybox, nullptr);
        EXPECT_EQ(GetCameraSkyboxMaterial(*m_Camera), scene) << "a component without a material";
        skybox->SetMaterial(own);
        EXPECT_EQ(GetCameraSkyboxMaterial(*m_Camera), own);
        skybox->SetEnabled(false);
        EXPECT_EQ(GetCameraSkyboxMaterial(*m_Camera), scene) << "a disabled component";
    }

    TEST_F(SkyboxTest, TheSkyIsLitByTheSunAloneWithEveryVertexLightCleared)
    {
        // Found by the names the shaders use.
        int colors = -1, positions = -1, params = -1;
        // Each name resolves to the index of its first vector; the loops below reach the eight
        // lights by adding 0 to 7 to it, which relies on the entries being consecutive.
        ASSERT_TRUE(FindBuiltinVectorParam("morva_LightColor", colors));
        ASSERT_TRUE(FindBuiltinVectorParam("morva_LightPosition", positions));
        ASSERT_TRUE(FindBuiltinVectorParam("morva_VertexLightParams", params));
        const auto lightColor0 = (BuiltinVectorParam)colors;
        const auto lightPosition0 = (BuiltinVectorParam)positions;
        const auto vertexLightParams = (BuiltinVectorParam)params;
        BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
        for (int i = 0; i < 8; ++i)
        {
            // Values unlike the expected ones are written first, so the checks pass only if
            // RenderSkybox overwrites all eight slots.
            values.GetVector((BuiltinVectorParam)(lightColor0 + i)) = BuiltinVector{1, 1, 1, 1};
            values.GetVector((BuiltinVectorParam)(lightPosition0 + i)) = BuiltinVector{3, 4, 5, 1};
        }
        values.GetVector(vertexLightParams) = BuiltinVector{4, 0, 1, 0};
        const int spot = GetOrCreateKeyword("SPOT"), point = GetOrCreateKeyword("POINT");
        m_Context.keywords.Enable(spot);
        m_Context.keywords.Enable(point);

        RenderSkybox(Sky(1), *m_Camera, m_Context);
        for (int i = 0; i < 8; ++i)
        {
            const BuiltinVector& color = values.GetVector((BuiltinVectorParam)(lightColor0 + i));
            const BuiltinVector& position = values.GetVector((BuiltinVectorParam)(lightPosition0 + i));
            EXPECT_EQ(color.x + color.y + color.z + color.w, 0.0f) << i;
            // With w at 0 the cleared position is a direction along +z, not a point.
            EXPECT_TRUE(position.x == 0 && position.y == 0 && position.z == 1 && position.w == 0) << i;
        }
        const BuiltinVector& vertexParams = values.GetVector(vertexLightParams);
        EXPECT_TRUE(vertexParams.x == 0 && vertexParams.y == 0 && vertexParams.z == 1 && vertexParams.w == 0)
            << "no vertex lights";
        // Both keywords were enabled in the same context before the draw, so RenderSkybox has to
        // switch them off in the context it is given.
        EXPECT_FALSE(m_Context.keywords.IsEnabled(spot));
        EXPECT_FALSE(m_Context.keywords.IsEnabled(point));
    }

    // A stereo camera's sky: inside the eye's far plane with the eye's projection, unless the
    // device draws both eyes in one render.
    class CombinedVRDevice : public cameratest::VRDeviceStub
    {
    public:
        // Feeds IVRDevice::GetActiveCombined, which also requires GetActive.
        bool UsesSinglePassLayout() const override { return combined; }
        bool combined = false;
    };

    TEST_F(SkyboxTest, AStereoSkyStaysInsideTheEyesFarPlaneUnlessBothEyesRenderAsOne)
    {
        m_Camera->SetFar(100.0f);
        // 0.57735026 is 1 / sqrt(3), so the scale is about 57.16. A mesh corner at (1, 1, 1) then
        // lies 57.16 * sqrt(3) = 99 units away, just inside the far plane at 100.
        const float eyeScale = 100.0f * 0.99f * 0.57735026f;
        Matrix4x4f eyeProjection;
        eyeProjection.SetPerspective(90.0f, 1.0f, 0.3f, 100.0f);
        CombinedVRDevice vr;
        struct Case
        {
            bool device;
            bool combined;
            float worldScale;
            bool eyeProjection;
        };
        // The rows are a device with separate eyes, a device drawing both eyes as one, and no
        // device. The last two expect the same result: a scale of 1000 and a projection other than
        // the eye's.
        const Case cases[] = {{true, false, eyeScale, true}, {true, true, 1000.0f, false}, {false, false, 1000.0f, false}};
        for (const Case& c : cases)
        {
            vr.combined = c.combined;
            SetIVRDevice(c.device ? &vr : nullptr);
            // Set again for each case, so every row starts from the eye's projection and the "put
            // back" check below has a known value.
            m_Device.SetProjectionMatrix(eyeProjection);
            RenderSkybox(Sky(1), *m_Camera, m_Context);
            EXPECT_NEAR(s_PassWorld.Get(0, 0), c.worldScale, 1e-2f) << c.device << c.combined;
            EXPECT_NEAR(s_PassWorld.Get(2, 2), c.worldScale, 1e-2f) << c.device << c.combined;
            // Element (2, 2) belongs to the depth row, which the infinite projection changes, so
            // comparing it tells the two projections apart.
            EXPECT_EQ(s_PassProjection.Get(2, 2) == eyeProjection.Get(2, 2), c.eyeProjection) << c.device << c.combined;
            EXPECT_EQ(m_Device.GetProjectionMatrix().Get(2, 2), eyeProjection.Get(2, 2)) << "put back";
        }
        // The slot points to the local vr, so it must be emptied before that object goes out of
        // scope.
        SetIVRDevice(nullptr);
    }

    // The event number travels inside the user data pointer. Offsetting it keeps events apart from
    // pass indices, which start at 0: event 14 is stored as -114.
    void NoteEvent(Camera&, void* userData) { s_Passes.push_back(-100 - (int)(intptr_t)userData); }

    TEST_F(SkyboxTest, ACameraClearingWithTheSkyDrawsItBetweenItsSkyboxEvents)
    {
        // The event is passed twice, as the user data NoteEvent records and as the event to be
        // called for.
        m_Camera->AddRenderEventCallback(&NoteEvent, (void*)(intptr_t)kCameraEventBeforeSkybox, kCameraEventBeforeSkybox);
        m_Camera->AddRenderEventCallback(&NoteEvent, (void*)(intptr_t)kCameraEventAfterSkybox, kCameraEventAfterSkybox);
        // Remembers whether the global state was absent, so the test destroys it only if it
        // created it.
        const bool ownGlobal = GetGlobalShaderState() == nullptr;
        CreateGlobalShaderState();
        m_Camera->SetClearFlags(2);
        m_Lighting.sky = Sky(1);
        m_Camera->RenderSkybox();
        EXPECT_TRUE(s_Passes.empty()) << "a solid-colour camera draws no sky";
        m_Camera->SetClearFlags(1);
        m_Camera->RenderSkybox();
        // The order is the point: the event before the sky, pass 0 of the sky, then the event
        // after it.
        EXPECT_EQ(s_Passes, (std::vector<int>{-114, 0, -115}));
        s_Passes.clear();
        m_Lighting.sky = nullptr;
        m_Camera->RenderSkybox();
        EXPECT_TRUE(s_Passes.empty()) << "no sky, no events";
        if (ownGlobal)
            DestroyGlobalShaderState();
    }

    // A finite projection with its far plane at 1000 would put the two larger distances beyond
    // depth 1. Even an infinite one approaches 1 as near / distance: 0.003 / 1.0e7 is 3e-10, less
    // than the float spacing just below 1 (about 6e-8), so the strict comparison needs a margin
    // built into the matrix.
    TEST(SkyboxProjection, TheInfiniteProjectionKeepsDepthBelowOneAtAnyDistance)
    {
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.5f, 0.003f, 1000.0f);
        MakeSkyboxProjectionInfinite(projection, 0.003f);
        for (const float distance : {1.0f, 1000.0f, 1.0e5f, 1.0e7f})
        {
            // The view-space point (0, 0, -distance, 1) through the third and fourth rows.
            const float z = projection.Get(2, 2) * -distance + projection.Get(2, 3);
            const float w = projection.Get(3, 2) * -distance + projection.Get(3, 3);
            EXPECT_GT(w, 0.0f);
            EXPECT_LT(z / w, 1.0f) << distance;
        }
    }

    TEST(SkyboxSphere, TheHorizonBandIsFinerThanThePoles)
    {
        dynamic_array<Vector3f> sphere(kMemTempAlloc);
        BuildSkyboxSphere(sphere);
        ASSERT_EQ(sphere.size() % 3, 0u);
        double bandArea = 0.0, poleArea = 0.0;
        int band = 0, pole = 0;
        // The sphere is a plain triangle list, three vertices per triangle without indices.
        for (size_t t = 0; t < sphere.size(); t += 3)
        {
            const Vector3f& a = sphere[t];
            const Vector3f& b = sphere[t + 1];
            const Vector3f& c = sphere[t + 2];
            EXPECT_NEAR(SqrMagnitude(a), 1.0f, 1e-4f);
            const float area = 0.5f * sqrtf(SqrMagnitude(Cross(b - a, c - a)));
            // All three corners must lie in the zone, so triangles crossing a border count for
            // neither average.
            if (fabsf(a.y) <= 0.25f && fabsf(b.y) <= 0.25f && fabsf(c.y) <= 0.25f)
                bandArea += area, ++band;
            else if (fabsf(a.y) > 0.9f && fabsf(b.y) > 0.9f && fabsf(c.y) > 0.9f)
                poleArea += area, ++pole;
        }
        // Both counts are divisors below, so an empty zone has to stop the test here.
        ASSERT_GT(band, 0);
        ASSERT_GT(pole, 0);
        // Compares mean areas, since the zones differ in size and triangle count.
        EXPECT_LT(bandArea / band, 0.5 * (poleArea / pole)) << "band triangles are split twice";
    }
}

}  // namespace skybox_tests
