// The deferred light and reflection passes on a recording device whose passes stand in for
// programs: what each light draws (a quad or which volume), with which raster, depth and
// stencil state, fade values and blend, in which order; the reflection boxes; the blend pass.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Deferred/DeferredRenderLoop.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Camera/Tests/ActiveLightTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/DeferredTestSupport.h"
#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Shaders/Tests/ParsedShaderTestSupport.h"

namespace deferred_lighting_tests
{

namespace
{
    using Draw = cameratest::DeferredDraw;
    using StateDevice = cameratest::DeferredStateDevice;

    // Stands in for applying a shader pass and gives the same result for every pass, so a draw
    // goes ahead without a compiled program. The tests then judge the state the device holds at
    // the draw.
    int ApplyAnyPass(Shader&, int, int, uint32_t, const ShaderPropertySheet*, ShaderPassContext&, int) { return 0x0D; }

    // Holds one camera, its cull results and a deferred loop on the recording device. Shaders,
    // materials and meshes go into m_Objects and light data from Light into m_LightData, and
    // TearDown disposes of both lists, so a test frees just what it makes outside these helpers.
    class DeferredLightingTest : public cameratest::CameraFixture
    {
    protected:
        void SetUp() override
        {
            CameraFixture::SetUp();
            // The recording device has to be current before vertex formats, buffers and meshes are
            // made, since those steps work on the current device.
            SetGfxDevice(&m_StateDevice);
            m_StateDevice.SetShaderActive(kShaderStageVertex, true);
            StaticVertexFormat::InitializeAll();
            SetShaderPassApplyFunction(&ApplyAnyPass);
            CreateGlobalShaderState();
            InitializeRenderBufferManager();
            // Deferred resources are kept between calls, so they are dropped here and again in
            // TearDown; otherwise one test could pick up what another had left.
            ForgetDeferredResources();
            m_Camera = MakeCamera();
            m_Camera->SetNear(0.5f);
            m_Camera->SetFar(50.0f);
            GetRenderManager().SetCurrentCamera(m_Camera);
            // Culling comes before PrepareRenderLoop, which takes the shared renderer scene out of
            // these results.
            m_Camera->Cull(nullptr, "", m_Results);
            PrepareRenderLoop(*m_Camera, *m_Results.GetSharedRendererScene(), *m_Camera->GetRenderLoop());
            m_Loop = MORVA_NEW(DeferredRenderLoop, kMemTempJobAlloc)(kMemTempJobAlloc);
            // The context is shared with the camera's own render loop, so m_Loop's reference is
            // taken before the pointer is stored.
            m_Camera->GetRenderLoop()->context->Retain();
            m_Loop->context = m_Camera->GetRenderLoop()->context;
            // A layer mask of 0 leaves no layer bits in the stencil, which is why the tests expect
            // bare masks such as 0x80. The light layer test rebuilds the map with its own layers.
            BuildLightLayerMap(m_Loop->m_LightLayerMap, 0);
            // Zeroing the targets also leaves hdr false, the starting point that the blend test
            // relies on.
            memset(&m_Targets, 0, sizeof(m_Targets));
            m_Targets.cameraColor = m_StateDevice.GetBackBufferColorSurface();
            m_Targets.cameraDepth = m_StateDevice.GetBackBufferDepthSurface();
            m_Material = MakeMaterial("Test/DeferredShading", 2);
            MakeVolumes();
        }
        // Undoes SetUp roughly backwards: the deferred loop goes before the camera's loop is
        // cleaned up, objects go before the managers they use, and the base fixture goes last.
        void TearDown() override
        {
            m_Loop->Release();
            CleanupAfterRenderLoop(*m_Camera->GetRenderLoop());
            ForgetDeferredResources();
            if (BuiltinResourceManager* resources = GetBuiltinResourceManager())
                resources->DestroyAllResources();
            DestroyGameObjects();
            // Newest first, so a material goes before the shader it was made from, as MakeMaterial
            // lists the shader first. The lookup by ID skips objects that are already gone.
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                if (Object* object = Object::IDToPointer(*it))
                    DeleteObjectInternal(object);
            SetShaderPassApplyFunction(nullptr);
            CleanupRenderBufferManager();
            for (SharedLightData* data : m_LightData)
                data->Release();
            CameraFixture::TearDown();
        }

        // Builds a one-sub-shader shader in memory with the given number of passes, wakes it and
        // wraps it in a material. The pass count matters to callers: BlendDeferredReflections
        // draws nothing for a material of one pass and one quad for a material of two.
        Material* MakeMaterial(const char* name, int passes)
        {
            using namespace ParsedShaderTest;
            SerializedSubShader sub = Sub({});
            for (int i = 0; i < passes; ++i)
                sub.m_Passes.push_back(Pass("P", "ALWAYS"));
            SerializedShader form;
            form.m_Name = name;
            form.m_SubShaders.push_back(sub);
            Shader* shader = MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectDefault);
            shader->AssignNewInstanceID();
            m_Objects.push_back(shader->GetInstanceID());
            *shader->GetParsedForm() = form;
            shader->SetName(name);
            // The parsed form and the name must be in place first, because waking turns the form
            // into the runtime shader that the material uses. The threaded half runs before the
            // main-thread half.
            shader->AwakeAfterLoadThreaded();
            shader->AwakeAfterLoad(0);
            Material* material = Material::CreateMaterial(shader, 0);
            m_Objects.push_back(material->GetInstanceID());
            return material;
        }

        void MakeVolumes() { cameratest::MakeLightVolumeMeshes(m_Objects); }

        // A light 10 along z looking down it, of a 60-degree cone, on screen.
        ActiveLight Light(int type, float range = 3.0f)
        {
            SharedLightData* data = cameratest::NewLightData(type, Vector3f(0, 0, 10), Vector3f(0, 0, 1), range, 60.0f);
            // The list keeps the reference that NewLightData gave, and TearDown releases it.
            // ShadowedSpot hands its reference to the caller instead, so it must not be listed
            // here as well.
            m_LightData.push_back(data);
            return cameratest::DescribeActiveLight(*data);
        }

        // A spot light of hard shadows with its light data, which the caller releases.
        ActiveLight ShadowedSpot(SharedLightData*& data)
        {
            data = cameratest::NewLightData(kLightSpot, Vector3f(0, 0, 10), Vector3f(0, 0, 1), 3.0f, 60.0f);
            // The shadow type is set before the light is described, so that the description is
            // made from finished light data.
            data->m_Shadows.m_Type = kShadowHard;
            return cameratest::DescribeActiveLight(*data);
        }

        // The light passes of the entries (the last as the main light, when asked).
        void RenderLights(std::vector<ActiveLight>& lights, bool lastIsMain, const Vector4f& fade = Vector4f(0, 0, 0, 0))
        {
            // The entries point into the caller's vector, which therefore must not grow or move
            // until the render returns.
            dynamic_array<DeferredLightEntry> entries(kMemTempAlloc);
            for (ActiveLight& light : lights)
                entries.push_back(DeferredLightEntry{&light, 0, nullptr, nullptr, nullptr});
            DeferredLightEntry main = {};
            if (lastIsMain)
            {
                // The main light is copied out and then removed from the list, so it is handed
                // over once, by its own argument. This needs at least one light, since back() on
                // an empty array is not valid.
                main = entries.back();
                entries.pop_back();
            }
            // Clearing here lets a test call RenderLights several times and count just the draws
            // of the latest call.
            m_StateDevice.draws.clear();
            RenderDeferredLights(*m_Loop, *m_Material, entries, lastIsMain ? &main : nullptr, m_Targets, fade, m_Results);
        }

        // Reads a float back from the material's shared data, to see what a render wrote there. A
        // missing property gives -1, which differs from the blend values 0, 1 and 2 that the tests
        // expect.
        float MaterialFloat(const char* name)
        {
            SharedMaterialData* data = m_Material->AcquireSharedData();
            const int index = data->properties.FindProperty(PropertyNameToIndex(name), kShaderPropFloat);
            // The value is copied out before the release, because the sheet belongs to the shared
            // data.
            const float value = index >= 0 ? data->properties.GetFloat(index) : -1.0f;
            data->Release();
            return value;
        }

        StateDevice m_StateDevice;
        Camera* m_Camera = nullptr;
        CullResults m_Results;
        DeferredRenderLoop* m_Loop = nullptr;
        DeferredTargets m_Targets;
        Material* m_Material = nullptr;
        // Kept as instance IDs and not as pointers, so TearDown can tell when an object has
        // already been deleted.
        std::vector<InstanceID> m_Objects;
        std::vector<SharedLightData*> m_LightData;
    };
}

// Gives one light for each way of choosing a shape. The lights are added in the order in which
// their shapes are expected, with the main light at the back for RenderLights to split off.
TEST_F(DeferredLightingTest, TheMainLightIsLastAndEachLightItsVolume)
{
    std::vector<ActiveLight> lights;
    lights.push_back(Light(2));  // point, small on screen
    // Only this rectangle value differs between the first two point lights: 0.1 gives the coarser
    // mesh and 0.5 the finer one, so the switch lies somewhere between them.
    lights.back().screenRects[0][3] = 0.1f;
    lights.push_back(Light(2));  // point, tall on screen
    lights.back().screenRects[0][3] = 0.5f;
    lights.push_back(Light(0));  // spot
    lights.push_back(Light(2));  // point crossing both planes
    // With both planes crossed, neither the front nor the back of a volume is whole on screen, so
    // a full-screen quad takes its place.
    lights.back().intersectsNearPlane = lights.back().reachesFarPlane = true;
    lights.push_back(Light(1));  // directional: the main light
    RenderLights(lights, true);
    std::vector<std::string> shaded;
    // Marking draws write no colour, so skipping colour mask 0 leaves one entry per light.
    for (const Draw& draw : m_StateDevice.draws)
        if (draw.colorMask != 0)
            shaded.push_back(draw.what);
    const std::vector<std::string> expected = {"mesh 30", "mesh 33", "mesh 18", "quad", "quad"};
    EXPECT_EQ(shaded, expected) << "icosahedron, icosphere, pyramid, two quads: the directional main light last";
}

// The marking draw touches stencil bit 0x10 alone, and the shading draw then reads that bit
// together with 0x80. A pixel at 0x80 whose bit is inverted once becomes 0x90 and matches the
// shading reference; inverted twice it is back at 0x80 and is left out.
TEST_F(DeferredLightingTest, ALightCrossingNeitherPlaneIsStencilMarkedFirstAndItsPassClearsTheMark)
{
    std::vector<ActiveLight> lights = {Light(2)};
    RenderLights(lights, false);
    ASSERT_EQ(m_StateDevice.draws.size(), 2u);
    const Draw& mark = m_StateDevice.draws[0];
    EXPECT_EQ(mark.colorMask, 0) << "no colour";
    EXPECT_EQ(mark.raster.cullMode, 0);
    EXPECT_EQ(mark.depth.func, 4);
    EXPECT_EQ(mark.depth.write, 0);
    EXPECT_EQ(mark.stencil.writeMask, 0x10);
    EXPECT_EQ(mark.stencil.frontFunc, 8) << "always without layer bits";
    EXPECT_EQ(mark.stencil.frontDepthFailOp, 5) << "invert on depth failure";
    EXPECT_EQ(mark.stencilRef, 0xC0);
    const Draw& shade = m_StateDevice.draws[1];
    EXPECT_EQ(shade.colorMask, 15);
    EXPECT_EQ(shade.stencil.readMask, 0x90);
    EXPECT_EQ(shade.stencilRef, 0x90);
    // The shading draw may write the mark bit and nothing else, so clearing it turns 0x90 back
    // into 0x80 and the next light finds the stencil as this one did.
    EXPECT_EQ(shade.stencil.writeMask, 0x10);
    EXPECT_EQ(shade.stencil.frontPassOp, 1) << "the mark cleared";
    EXPECT_EQ(shade.raster.cullMode, 2);
    EXPECT_EQ(shade.depth.func, 4);
}

// When the near plane cuts the volume its front faces may be missing, so the back faces are drawn
// and pass where they lie behind the scene's surface.
TEST_F(DeferredLightingTest, ACameraInsideAPointLightDrawsItsBackFacesWithDepthGreater)
{
    std::vector<ActiveLight> lights = {Light(2)};
    lights[0].intersectsNearPlane = true;
    RenderLights(lights, false);
    ASSERT_EQ(m_StateDevice.draws.size(), 1u) << "no marking";
    EXPECT_EQ(m_StateDevice.draws[0].raster.cullMode, 1) << "front faces culled";
    EXPECT_EQ(m_StateDevice.draws[0].depth.func, 5) << "greater";
    // Bit 0x10 is not read, because no marking draw came before to set it.
    EXPECT_EQ(m_StateDevice.draws[0].stencil.readMask, 0x80);
}

// The two draws share the work by stencil reference, 0xC0 and then 0x80, which differ in bit 0x40.
// The third fade component goes to the shadow data in the first draw and to the lightmap fade in
// the second, with zero in the other place each time.
TEST_F(DeferredLightingTest, MixedModeTwoDrawsTwiceTheSecondWithTheWholeFadeVector)
{
    std::vector<ActiveLight> lights = {Light(1)};
    lights[0].bakeMode = 2;
    // Four different values, so a component that ended up in the wrong place would show.
    RenderLights(lights, false, Vector4f(1, 2, 3, 4));
    ASSERT_EQ(m_StateDevice.draws.size(), 2u);
    const Draw& first = m_StateDevice.draws[0];
    const Draw& second = m_StateDevice.draws[1];
    EXPECT_EQ(first.stencilRef, 0xC0);
    EXPECT_EQ(second.stencilRef, 0x80);
    EXPECT_EQ(first.lightmapFade.z, 0.0f);
    EXPECT_EQ(first.lightShadowData.z, 3.0f);
    EXPECT_EQ(second.lightmapFade.z, 3.0f);
    EXPECT_EQ(second.lightmapFade.w, 4.0f) << "the whole fade vector";
    EXPECT_EQ(second.lightShadowData.z, 0.0f);
}

// The same material serves both renders, so the second one must overwrite the blend factors that
// the first one left in it.
TEST_F(DeferredLightingTest, LightsAddUpWithHDRAndMultiplyWithout)
{
    std::vector<ActiveLight> lights = {Light(1)};
    RenderLights(lights, false);
    EXPECT_EQ(MaterialFloat("_SrcBlend"), 2.0f);
    EXPECT_EQ(MaterialFloat("_DstBlend"), 0.0f);
    m_Targets.hdr = true;
    RenderLights(lights, false);
    EXPECT_EQ(MaterialFloat("_SrcBlend"), 1.0f);
    EXPECT_EQ(MaterialFloat("_DstBlend"), 1.0f);
}

// Layers 9 and 12 get stencil bits, and the light leaves out layer 12. The read mask becomes 0x84
// with reference 0x80: a pixel at 0x84 keeps its extra bit and fails, while one at 0x80 passes.
// Layer 9 is lit, so its bit is not read.
TEST_F(DeferredLightingTest, ALightWithoutLightLayersLeavesTheLayerOut)
{
    BuildLightLayerMap(m_Loop->m_LightLayerMap, (1u << 9) | (1u << 12));
    std::vector<ActiveLight> lights = {Light(1)};
    lights[0].cullingMask = ~(1u << 12);
    RenderLights(lights, false);
    ASSERT_EQ(m_StateDevice.draws.size(), 1u);
    EXPECT_EQ(m_StateDevice.draws[0].stencil.readMask, 0x80 | (1u << 2)) << "layer 12's bit read: its pixels fail";
    EXPECT_EQ(m_StateDevice.draws[0].stencilRef, 0x80);
}

TEST_F(DeferredLightingTest, AShadowJobThatGivesNoMapLeavesTheLightUnshadowed)
{
    cameratest::ScopedGameManager<QualitySettings> quality{kQualitySettingsSlot};
    // The current quality level has to allow shadows; otherwise the light could be unshadowed for
    // that reason and the test would prove nothing about the empty job.
    quality->GetLevelsForEditing()[(size_t)quality->GetCurrentIndex()].shadows = 2;
    SharedLightData* data = nullptr;
    std::vector<ActiveLight> lights = {ShadowedSpot(data)};
    ShadowMapJobHeader* job = MORVA_NEW(ShadowMapJobHeader, kMemTempJobAlloc)();  // lists no casters
    dynamic_array<DeferredLightEntry> entries(kMemTempAlloc);
    entries.push_back(DeferredLightEntry{&lights[0], 0, job, nullptr, nullptr});
    m_StateDevice.draws.clear();
    RenderDeferredLights(*m_Loop, *m_Material, entries, nullptr, m_Targets, Vector4f(0, 0, 0, 0), m_Results);
    ASSERT_FALSE(m_StateDevice.draws.empty());
    EXPECT_FALSE(m_StateDevice.draws.back().shadowKeyword) << "no shadow keywords";
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0) << "no map taken";
    // Rendering leaves the job to its owner, so the test destroys it and then drops its own
    // reference to the light data.
    DestroyShadowMapJob(job);
    data->Release();
}

// Sets the device up as the second eye, renders a shadowed light and reads the order of calls from
// the device log. Then it renders the same entries without stereo, where the log may not mention
// stereo at all.
TEST_F(DeferredLightingTest, AShadowMapRenderedInStereoIsOneViewAndTheEyesStateComesBack)
{
    StateDevice& device = m_StateDevice;
    cameratest::ScopedGameManager<QualitySettings> quality{kQualitySettingsSlot};
    quality->GetLevelsForEditing()[(size_t)quality->GetCurrentIndex()].shadows = 2;
    SharedLightData* data = nullptr;
    std::vector<ActiveLight> lights = {ShadowedSpot(data)};
    ShadowMapJobHeader* job = MORVA_NEW(ShadowMapJobHeader, kMemTempJobAlloc)();
    // A map size and light data are what this job has beyond the empty one in the test above.
    job->mapWidth = job->mapHeight = 64;
    data->Retain();  // the job's own reference, which its destruction gives back
    job->lightData = data;
    dynamic_array<DeferredLightEntry> entries(kMemTempAlloc);
    entries.push_back(DeferredLightEntry{&lights[0], 0, job, nullptr, nullptr});

    // The second eye of a single-pass stereo render.
    cameratest::VRDeviceStub vr;
    SetIVRDevice(&vr);
    ASSERT_TRUE(m_Camera->GetStereoEnabled());
    device.SetSinglePassStereo(2);
    SetStereoEye(device, 1);
    // Scale and offset differ from the one-view values (1,1) and (0,0), so a missing restore would
    // be seen.
    device.SetStereoScaleOffset(Vector2f(0.5f, 1.0f), Vector2f(0.5f, 0.0f));
    // The log is emptied after the calls above, which would otherwise be counted as the renderer's
    // own.
    device.ClearLog();
    RenderDeferredLights(*m_Loop, *m_Material, entries, nullptr, m_Targets, Vector4f(0, 0, 0, 0), m_Results);
    std::vector<std::string> stereo;
    bool mapBetween = false;
    for (const std::string& line : device.GetLog())
    {
        // rfind with position 0 matches only at the start of the line, so it works as a prefix
        // test.
        if (line.rfind("SetSinglePassStereo", 0) == 0 || line.rfind("SetStereoScaleOffset", 0) == 0)
            stereo.push_back(line);
        else if (stereo.size() == 2 && line.find("RenderSurface") != std::string::npos)
            mapBetween = true;  // the map's surfaces are made while the device is one view
    }
    // Two calls switch to one view and two bring the eye's values back. Exactly two lines seen so
    // far therefore means the loop is between the pair, which is when mapBetween may be set.
    EXPECT_EQ(stereo, (std::vector<std::string>{"SetSinglePassStereo(0)", "SetStereoScaleOffset((1,1), (0,0))",
                                                "SetSinglePassStereo(2)", "SetStereoScaleOffset((0.5,1), (0.5,0))"}));
    EXPECT_TRUE(mapBetween);
    EXPECT_EQ(device.GetStereoEye(), 1) << "the eye back";
    EXPECT_EQ(device.GetSinglePassStereo(), 2);

    // Without stereo the device's state is left alone.
    SetIVRDevice(nullptr);
    // The device itself still has eye 1 and single-pass mode 2 here; only the camera no longer
    // counts as stereo. Leaving the device alone must follow from the camera, not from the
    // device's state.
    ASSERT_FALSE(m_Camera->GetStereoEnabled());
    device.ClearLog();
    RenderDeferredLights(*m_Loop, *m_Material, entries, nullptr, m_Targets, Vector4f(0, 0, 0, 0), m_Results);
    for (const std::string& line : device.GetLog())
        EXPECT_EQ(line.find("Stereo"), std::string::npos) << line;
    // Checked after both renders, so each one must have given its shadow map back.
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0);
    SetStereoEye(device, 0);
    device.SetSinglePassStereo(0);
    DestroyShadowMapJob(job);
    data->Release();
}

// [SECTION] Reflections
namespace
{
    // Supplies reflections from a plain list that the test fills. Probes are handed out in list
    // order with no sorting, so the test decides the drawing order.
    class ReflectionLighting : public ILighting
    {
    public:
        bool HasRealtimeGI() const override { return false; }
        void DynamicEmissionChanged(Renderer&, const ColorRGBAf&) override {}
        bool GetDefaultReflection(int32_t& texture, Vector4f& decode) const override
        {
            // Differs from the probes' texture ID 5, so the default reflection and a probe cannot
            // be mistaken for each other.
            texture = 77;
            decode = Vector4f(1, 1, 0, 0);
            return true;
        }
        void GetSortedReflectionProbes(dynamic_array<DeferredReflectionProbe>& out) const override
        {
            out.clear();
            for (const DeferredReflectionProbe& probe : probes)
                out.push_back(probe);
        }
        std::vector<DeferredReflectionProbe> probes;
    };

    // Makes a cube-shaped probe from its centre and half its side, so centre z 20 with half 2
    // covers z 18 to 22. All fields not set here stay zero.
    DeferredReflectionProbe Probe(const Vector3f& center, float half)
    {
        DeferredReflectionProbe probe = {};
        probe.center = center;
        probe.extent = Vector3f(half, half, half);
        probe.position = center;
        probe.textureID = 5;
        probe.hdrDecode[0] = 1.0f;
        return probe;
    }
}

TEST_F(DeferredLightingTest, TheDefaultReflectionAndEachProbeBoxByWhereItLies)
{
    Material* reflections = MakeMaterial("Test/DeferredReflections", 1);
    ReflectionLighting lighting;
    // The camera at the origin looks down +z from 0.5 to 50.
    lighting.probes.push_back(Probe(Vector3f(0, 0, 0), 100.0f));  // holds the whole view
    lighting.probes.push_back(Probe(Vector3f(0, 0, 20), 2.0f));   // strictly between the planes
    // Covers z -1 to 3 and so contains the near plane at 0.5, while the box before it, from 18 to
    // 22, touches neither 0.5 nor 50.
    lighting.probes.push_back(Probe(Vector3f(0, 0, 1), 2.0f));    // across the near plane
    ILighting* previous = GetILighting();
    SetILighting(&lighting);
    m_StateDevice.draws.clear();
    RenderTexture* texture = RenderDeferredReflections(*m_Loop, *reflections, m_Targets);
    // Put back before the first ASSERT, which leaves the test on failure; the global pointer would
    // then outlive the local lighting object.
    SetILighting(previous);
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "Deferred Reflections");
    const std::vector<Draw>& draws = m_StateDevice.draws;
    // One draw for the default reflection, one for the box holding the view, two for the box
    // between the planes (mark, then shade) and one for the box across the near plane.
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0].what, "quad") << "the default reflection";
    // An infinite box gives the default reflection no edge, so it applies at every position.
    EXPECT_TRUE(isinf(draws[0].boxMin.x) && draws[0].boxMin.x < 0.0f);
    EXPECT_TRUE(isinf(draws[0].boxMax.x) && draws[0].boxMax.x > 0.0f);
    EXPECT_EQ(draws[0].stencil.readMask, 0x80);
    EXPECT_EQ(draws[0].depth.func, 8);
    EXPECT_EQ(draws[1].what, "quad") << "the box holding the view";
    EXPECT_EQ(draws[1].boxMax.x, 100.0f);
    EXPECT_EQ(draws[2].what, "mesh 36") << "the marking of the box between the planes";
    EXPECT_EQ(draws[2].colorMask, 0);
    EXPECT_EQ(draws[2].stencilRef, 128);
    EXPECT_EQ(draws[3].what, "mesh 36");
    EXPECT_EQ(draws[3].stencil.readMask, 0x90);
    EXPECT_EQ(draws[3].stencilRef, 0x90);
    EXPECT_EQ(draws[4].what, "mesh 36") << "the box across the near plane";
    EXPECT_EQ(draws[4].raster.cullMode, 1);
    EXPECT_EQ(draws[4].depth.func, 5);
    EXPECT_EQ(draws[4].stencil.readMask, 0x80);

    // The blend pass needs a second pass.
    m_StateDevice.draws.clear();
    BlendDeferredReflections(*m_Loop, *reflections, texture, m_Targets);
    EXPECT_TRUE(m_StateDevice.draws.empty()) << "one pass: no blend";
    Material* blended = MakeMaterial("Test/DeferredReflectionsBlended", 2);
    BlendDeferredReflections(*m_Loop, *blended, texture, m_Targets);
    ASSERT_EQ(m_StateDevice.draws.size(), 1u);
    EXPECT_EQ(m_StateDevice.draws[0].what, "quad");
    // The reflection texture comes from the temporary buffers and stays taken after the blend, so
    // the caller has to give it back.
    GetRenderBufferManager().ReleaseTempBuffer(texture);
}

// [SECTION] The G-buffer job
namespace
{
    struct GBufferDraw
    {
        uint32_t node;
        int ref;
        bool lightmapKeyword, dynamicKeyword, shadowMaskKeyword;
    };
    // The two callbacks below are plain function pointers with no argument for test data, so they
    // reach the list and the device through these statics.
    std::vector<GBufferDraw>* s_GBufferDraws = nullptr;
    StateDevice* s_GBufferDevice = nullptr;
    bool s_Keywords[3] = {};

    // Runs when a pass is applied, before its nodes are drawn, and notes the keywords of that
    // moment. DrawGBufferNode copies the notes into its record, so each record shows the pass
    // applied last before the draw.
    int ApplyRecordingKeywords(Shader&, int, int, uint32_t, const ShaderPropertySheet*, ShaderPassContext& context, int)
    {
        s_Keywords[0] = context.keywords.IsEnabled(GetOrCreateKeyword("LIGHTMAP_ON"));
        s_Keywords[1] = context.keywords.IsEnabled(GetOrCreateKeyword("DYNAMICLIGHTMAP_ON"));
        s_Keywords[2] = context.keywords.IsEnabled(GetOrCreateKeyword("SHADOWS_SHADOWMASK"));
        return 0x0D;
    }

    void DrawGBufferNode(const void*, const RenderNode*, uint32_t index, uint32_t, int)
    {
        s_GBufferDraws->push_back(GBufferDraw{index, s_GBufferDevice->GetStencilRef(), s_Keywords[0], s_Keywords[1],
                                              s_Keywords[2]});
    }
}

// Queues four nodes by hand and runs the G-buffer job on them. The shader also has a forward pass,
// so three records for the three accepted objects show that only the deferred pass was drawn.
TEST_F(DeferredLightingTest, TheGBufferJobDrawsEachDeferredPassWithTheObjectsReference)
{
    // Switched on before the shader is built and woken; the check of pathSubShaders then stops the
    // test early if no deferred sub-shader was found.
    GetGraphicsCaps().hasDeferredPasses = true;
    using namespace ParsedShaderTest;
    SerializedShader form;
    form.m_Name = "Test/GBuffer";
    form.m_SubShaders.push_back(Sub({Pass("G", "DEFERRED"), Pass("F", "FORWARDBASE")}));
    Shader* shader = MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectDefault);
    shader->AssignNewInstanceID();
    m_Objects.push_back(shader->GetInstanceID());
    *shader->GetParsedForm() = form;
    shader->AwakeAfterLoadThreaded();
    shader->AwakeAfterLoad(0);
    ASSERT_EQ(shader->GetRuntimeShader()->pathSubShaders[4], 0) << "a deferred sub-shader";

    // Lives on the stack while the nodes point to it, so the queue has to be cleared before the
    // test returns.
    SharedMaterialData material;
    RenderNodeQueue& queue = *m_Loop->context->renderNodes;
    PagedLinearBuffer buffer{};
    buffer.Attach(queue.GetPageAllocator());
    auto add = [&](uint16_t lightmap, uint16_t realtime, uint8_t flags) {
        RenderNode& node = queue.AppendNode();
        node.worldMatrix.SetIdentity();
        node.lightmapIndex = lightmap;
        node.realtimeLightmapIndex = realtime;
        node.lightProbeSample.tetrahedronIndex = -1;
        node.draw = &DrawGBufferNode;
        node.materialCount = 1;
        node.materials = static_cast<RenderNodeMaterial*>(AllocateFromRenderNodeBuffer(buffer, sizeof(RenderNodeMaterial)));
        // One reference for each node, as every node made here points to the same material data.
        material.Retain();
        node.materials[0] = RenderNodeMaterial{&material, -1};
        RenderObjectData object;
        memset(&object, 0, sizeof(object));
        object.shader = shader;
        // The node was just appended, so its index is the count less one; the recorded node
        // numbers 0 to 3 follow from this.
        object.nodeIndex = (uint32_t)(queue.GetNodeCount() - 1);
        object.subShaderIndex = -1;
        m_Loop->objects.push_back(object);
        // Sorted indices, objects and flags grow together, one entry per call. The indices run 0,
        // 1, 2, 3, so the job draws in the order of adding; an entry missing from one array would
        // pair an object with another one's flags.
        m_Loop->m_SortedIndices.push_back((int32_t)m_Loop->objects.size() - 1);
        m_Loop->m_ObjectFlags.push_back(flags);
    };
    add(0xFFFF, 0xFFFF, kDeferredObjectInShadowDistance);       // 0: unlit by lightmaps, near
    add(2, 0xFFFF, 0);                                           // 1: lightmapped, far
    // Its lightmap and flags match the next object except for kDeferredObjectAlsoForward, so that
    // flag alone explains why node 2 is not drawn.
    add(0xFFFF, 3, kDeferredObjectInShadowDistance | kDeferredObjectAlsoForward);  // 2: the forward path's
    add(0xFFFF, 3, kDeferredObjectInShadowDistance);             // 3: realtime lightmapped

    std::vector<GBufferDraw> draws;
    s_GBufferDraws = &draws;
    s_GBufferDevice = &m_StateDevice;
    SetShaderPassApplyFunction(&ApplyRecordingKeywords);
    DeferredRenderLoopScratch scratch;
    // The job works on a copy of the global pass state, so the keywords it switches are looked up
    // in scratch afterwards.
    GetGlobalShaderState()->CopyTo(scratch.passContext);
    scratch.device = &m_StateDevice;
    scratch.end = (int32_t)m_Loop->objects.size();
    scratch.shadowMaskMode = 1;
    RenderGBufferJob(scratch, *m_Loop);
    SetShaderPassApplyFunction(&ApplyAnyPass);
    // The list is a local of this test, so the static must not keep pointing to it.
    s_GBufferDraws = nullptr;

    ASSERT_EQ(draws.size(), 3u) << "one deferred pass each, the forward path's object left out";
    EXPECT_EQ(draws[0].node, 0u);
    EXPECT_EQ(draws[0].ref, 0xC0);
    EXPECT_FALSE(draws[0].lightmapKeyword);
    EXPECT_EQ(draws[1].node, 1u);
    // Both references, 0xC0 and 0xA0, contain 0x80, the bit that the light passes read. They
    // differ in 0x40 and 0x20, which separate the near object from the lightmapped far one.
    EXPECT_EQ(draws[1].ref, 0xA0) << "lightmapped, beyond the shadow distance";
    EXPECT_TRUE(draws[1].lightmapKeyword);
    EXPECT_EQ(draws[2].node, 3u);
    EXPECT_TRUE(draws[2].dynamicKeyword);
    EXPECT_FALSE(draws[2].lightmapKeyword);
    for (const GBufferDraw& draw : draws)
        EXPECT_TRUE(draw.shadowMaskKeyword) << "shadow-mask mode 1";
    EXPECT_FALSE(scratch.passContext.keywords.IsEnabled(GetOrCreateKeyword("LIGHTMAP_ON"))) << "switched off after";
    queue.Clear();
}

// [SECTION] Depth-normals
TEST_F(DeferredLightingTest, TheCombinedDepthNormalsAreClearedThenDrawnAndPublished)
{
    GameManager* savedMapper = GetGameManagerIfExists(kScriptMapperSlot);
    ScriptMapper* mapper = MORVA_NEW(ScriptMapper, kMemShader)(kMemShader, kCreateObjectDefault);
    mapper->AssignNewInstanceID();
    m_Objects.push_back(mapper->GetInstanceID());
    // An empty mapper takes the place of the current one, so the first call surely finds no shader
    // under the name; adding it below is the only change before the second call.
    SetGameManager(kScriptMapperSlot, mapper);
    EXPECT_EQ(RenderCombinedDepthNormals(*m_Camera, *GetGlobalShaderState()), nullptr) << "no shader: nothing";

    Material* combine = MakeMaterial("Hidden/Internal-CombineDepthNormals", 1);
    mapper->GetShaders().Add(PPtr<Shader>(combine->GetShader()), "Hidden/Internal-CombineDepthNormals");
    m_StateDevice.draws.clear();
    m_StateDevice.ClearLog();
    RenderTexture* texture = RenderCombinedDepthNormals(*m_Camera, *GetGlobalShaderState());
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "Camera DepthNormals");
    EXPECT_EQ(texture->GetColorFormat(), 0);
    int clears = 0;
    // Adds 1 for each line that both starts with Clear( and holds the colour, so clears to other
    // colours are not counted.
    for (const std::string& line : m_StateDevice.GetLog())
        clears += line.rfind("Clear(", 0) == 0 && line.find("(0.5,0.5,1,1)") != std::string::npos;
    EXPECT_EQ(clears, 1) << "cleared to (0.5, 0.5, 1, 1)";
    ASSERT_EQ(m_StateDevice.draws.size(), 1u);
    EXPECT_EQ(m_StateDevice.draws[0].what, "quad") << "one full-screen pass";
    const ShaderPropertySheet& properties = GetGlobalShaderState()->properties;
    // The current and the last texture names must both lead to the texture just returned.
    for (const char* name : {"_CameraDepthNormalsTexture", "_LastCameraDepthNormalsTexture"})
    {
        const TexturePropertyValue* value = properties.FindTextureValue(PropertyNameToIndex(name));
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(value->textureID, texture->GetTextureID()) << name;
    }
    GetRenderBufferManager().ReleaseTempBuffer(texture);
    // The saved mapper goes back before TearDown deletes the test's own one, which is listed in
    // m_Objects.
    SetGameManager(kScriptMapperSlot, savedMapper);
}

// [SECTION] The whole loop
TEST_F(DeferredLightingTest, TheDepthCopyBecomesTheDepthTextureOnlyWithTheCapabilityFlag)
{
    cameratest::ScopedGameManager<GraphicsSettings> graphics{kGraphicsSettingsSlot};
    m_StateDevice.SetRendererKind(kGfxRendererOpenGLES3x);
    ShaderPassContext& global = *GetGlobalShaderState();
    const int depthName = PropertyNameToIndex("_CameraDepthTexture");
    // Creates the property with no texture, so that the lookup after the second run finds an entry
    // and can read its ID as 0.
    global.properties.SetTexture(depthName, nullptr);
    const dynamic_array<RenderObjectData> none(kMemTempAlloc);
    dynamic_array<RenderObjectData> leftovers(kMemTempAlloc);
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    // Starts as true so that the false expected after the first run must have been written by the
    // loop.
    bool copied = true;
    DoDeferredRenderLoop(*m_Loop->context, none, none, m_Results, depth, depthNormals, copied, leftovers);
    EXPECT_EQ(depth, nullptr) << "without the deferred shading material nothing is drawn";
    EXPECT_FALSE(copied);

    graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderDeferred).m_Shader = PPtr<Shader>(m_Material->GetShader());
    graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderDeferredReflections).m_Mode = 0;
    // Without the capability the depth is still copied and returned to the caller; only the global
    // texture name stays empty.
    GetGraphicsCaps().hasSampledDepth = false;
    DoDeferredRenderLoop(*m_Loop->context, none, none, m_Results, depth, depthNormals, copied, leftovers);
    ASSERT_NE(depth, nullptr);
    EXPECT_STREQ(depth->GetName(), "Deferred Depth");
    EXPECT_TRUE(copied);
    EXPECT_EQ(depthNormals, nullptr) << "the camera asks for no depth-normals";
    EXPECT_EQ(global.properties.FindTextureValue(depthName)->textureID, 0) << "not published without the flag";

    GetGraphicsCaps().hasSampledDepth = true;
    DoDeferredRenderLoop(*m_Loop->context, none, none, m_Results, depth, depthNormals, copied, leftovers);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(global.properties.FindTextureValue(depthName)->textureID, depth->GetTextureID());
    const TexturePropertyValue* last = global.properties.FindTextureValue(PropertyNameToIndex("_LastCameraDepthTexture"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->textureID, depth->GetTextureID());
    EXPECT_TRUE(leftovers.empty());
    // Drops the kept deferred resources while the scoped graphics settings they were made under
    // still exist.
    ForgetDeferredResources();
}

}  // namespace deferred_lighting_tests
