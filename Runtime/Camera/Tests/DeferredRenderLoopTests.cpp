// The deferred path without pixels: the light layers and stencil references, the
// classification of hand-made render nodes, the G-buffer targets a recording device is given,
// the light volumes and passes, and the depth copy.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <deque>
#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Deferred/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace deferred_render_loop_tests
{

// [SECTION] Layers and stencil
TEST(DeferredLayers, OnlyTheFourLowestExcludedLayersGetStencilBits)
{
    LightLayerMap map;
    // Bits are handed out from the top down, starting with the lowest excluded layer, so layers 2,
    // 5, 8 and 9 get bits 3, 2, 1 and 0, while 20 and 31 find none left and hold -1. The count
    // still covers all six, so it can be larger than the number of layers that own a bit.
    BuildLightLayerMap(map, (1u << 2) | (1u << 5) | (1u << 8) | (1u << 9) | (1u << 20) | (1u << 31));
    EXPECT_EQ(map.count, 6);
    EXPECT_EQ(map.stencilBits[2], 3);
    EXPECT_EQ(map.stencilBits[5], 2);
    EXPECT_EQ(map.stencilBits[8], 1);
    EXPECT_EQ(map.stencilBits[9], 0);
    EXPECT_EQ(map.stencilBits[20], -1) << "past the fourth layer";
    EXPECT_EQ(map.stencilBits[31], -1);
    EXPECT_EQ(map.stencilBits[0], -1) << "a layer every light lights";
    // Layer 5 owns bit 2 and gives 1 << 2. Layer 20 holds -1, which has to be skipped and not used
    // as a shift count, so it adds nothing.
    EXPECT_EQ(GetLightLayerStencilBits(map, (1u << 5) | (1u << 20)), 1u << 2);

    // The same map is filled a second time, so the builder must also reset old entries: layers 2,
    // 5, 8 and 9 have to go back to -1.
    BuildLightLayerMap(map, 0);
    EXPECT_EQ(map.count, 0);
    for (int32_t bit : map.stencilBits)
        EXPECT_EQ(bit, -1);
}

TEST(DeferredLayers, TheMaskIsWhatSomeLightLeavesOutIgnoringEmptyMasks)
{
    ActiveLights lights;
    EXPECT_EQ(GetLightLayerMask(lights), 0u) << "no lights: nothing excluded";
    ActiveLight a{}, b{}, none{};
    // Each light leaves out one layer, and the result is the union of the complements: bit 3 from
    // this light and bit 7 from the next.
    a.cullingMask = ~(1u << 3);
    b.cullingMask = ~(1u << 7);
    // The complement of an empty mask is all 32 bits. If this light counted, every layer would be
    // excluded and the four stencil bits would go to layers 0 to 3.
    none.cullingMask = 0;
    lights.lights.push_back(a);
    lights.lights.push_back(b);
    lights.lights.push_back(none);
    EXPECT_EQ(GetLightLayerMask(lights), (1u << 3) | (1u << 7));
}

TEST(DeferredStencil, TheGBufferReferenceCarriesLightingDistanceAndLayer)
{
    LightLayerMap map;
    // Layer 4 is the one excluded layer and so takes bit 3, the 0x08 that turns 0xC0 into 0xC8 in
    // the last row.
    BuildLightLayerMap(map, 1u << 4);
    struct Case
    {
        const char* name;
        uint16_t lightmapIndex;
        int32_t tetrahedron;
        uint32_t rendererFlags;
        uint8_t objectFlags;
        int32_t layer;
        uint32_t expected;
    };
    // Each reference is a sum of bits. 0x80 is in every row, 0x40 joins it when the node has no
    // lightmap, no probe and no fixed-probe flag, and 0x20 when the in-shadow-distance flag is
    // missing. The second row is therefore 0x80 + 0x40 + 0x20 = 0xE0.
    const Case cases[] = {
        {"unlit by lightmaps or probes, near", 0xFFFF, -1, 0, kDeferredObjectInShadowDistance, 0, 0xC0},
        {"beyond the shadow distance", 0xFFFF, -1, 0, 0, 0, 0xE0},
        {"lightmapped", 3, -1, 0, kDeferredObjectInShadowDistance, 0, 0x80},
        {"probe-lit", 0xFFFF, 7, 0, kDeferredObjectInShadowDistance, 0, 0x80},
        {"a fixed probe", 0xFFFF, -1, kRendererFixedLightProbeIndex, kDeferredObjectInShadowDistance, 0, 0x80},
        {"on an excluded layer", 0xFFFF, -1, 0, kDeferredObjectInShadowDistance, 4, 0xC8},
    };
    for (const Case& c : cases)
    {
        RenderNode node;
        // Fields the table does not name must be zero. Zero does not mean "none" for the lightmap
        // and probe indices, whose empty values are 0xFFFF and -1, so the rows spell out both.
        memset(&node, 0, sizeof(node));
        node.lightmapIndex = c.lightmapIndex;
        node.lightProbeSample.tetrahedronIndex = c.tetrahedron;
        node.rendererFlags = c.rendererFlags;
        node.layer = c.layer;
        EXPECT_EQ(GetGBufferStencilRef(node, c.objectFlags, map, 0), c.expected) << c.name;
    }
}

TEST(DeferredStencil, EachMixedModesPassesAndTheVolumeBit)
{
    struct Case
    {
        int mode, pass;
        bool marked;
        uint32_t readMask, ref, writeMask;
    };
    // The 0x03 stands for layer bits. They go into the read mask but not into the reference, so an
    // equality test passes where those bits are clear. Mode 2 keeps one read mask for both passes,
    // so the 0x40 in its first reference takes no part in the comparison. With the volume bit,
    // 0x10 joins both values and is the one bit that may be written.
    const Case cases[] = {
        {0, 0, false, 0x80 | 0x03, 0x80, 0xFF},
        {1, 0, false, 0xC0 | 0x03, 0xC0, 0xFF},
        {2, 0, false, 0x80 | 0x03, 0xC0, 0xFF},
        {2, 1, false, 0x80 | 0x03, 0x80, 0xFF},
        {0, 0, true, 0x90 | 0x03, 0x90, 0x10},
    };
    for (const Case& c : cases)
    {
        const DeferredLightStencil s = GetDeferredLightStencil(c.mode, c.pass, 0x03, c.marked);
        EXPECT_EQ(s.readMask, c.readMask) << c.mode << "/" << c.pass;
        EXPECT_EQ(s.ref, c.ref) << c.mode << "/" << c.pass;
        EXPECT_EQ(s.writeMask, c.writeMask) << c.mode << "/" << c.pass;
        EXPECT_EQ(s.clearsVolumeBit, c.marked);
    }
    EXPECT_EQ(GetDeferredLightPassCount(0), 1);
    EXPECT_EQ(GetDeferredLightPassCount(1), 1);
    EXPECT_EQ(GetDeferredLightPassCount(2), 2) << "mixed mode 2 draws twice";
}

TEST(DeferredValues, JobsAndShadowMaskMode)
{
    int perJob = 0;
    // The minimum batch of 128 wins for 100 objects, so one job takes them all. For 1000 objects
    // the job limit wins: 1000 / 4 + 1 = 251 per job, and four such jobs cover 1004. No objects
    // still gives one job, not zero.
    EXPECT_EQ(CountGBufferJobs(100, 4, 128, perJob), 1);
    EXPECT_EQ(perJob, 128);
    EXPECT_EQ(CountGBufferJobs(1000, 4, 128, perJob), 4);
    EXPECT_EQ(perJob, 251);
    EXPECT_EQ(CountGBufferJobs(0, 4, 128, perJob), 1);

    // The caps are global to the process, so they are copied here and put back at the end. The
    // checks in between are EXPECTs, which carry on after a failure, so the last line is still
    // reached.
    const GraphicsCaps saved = GetGraphicsCaps();
    CullResults results;
    EXPECT_EQ(GetDeferredShadowMaskMode(results), 0);
    results.sceneCullingInput.flags |= kSceneCullingShadowmask;
    // With the flag set, the shader level picks the mode: 50 gives mode 1 and 40 gives mode 2.
    // Without the flag the result is 0, as checked above.
    GetGraphicsCaps().shaderLevel = 50;
    EXPECT_EQ(GetDeferredShadowMaskMode(results), 1);
    GetGraphicsCaps().shaderLevel = 40;
    EXPECT_EQ(GetDeferredShadowMaskMode(results), 2);
    GetGraphicsCaps() = saved;
}

TEST(DeferredVolumes, SpotsUseThePyramidAndPointLightsTheirScreenSize)
{
    // These addresses are mere tokens with no mesh behind them. The choice has to hand a pointer
    // back without reading through it.
    Mesh* const icosahedron = reinterpret_cast<Mesh*>(0x10);
    Mesh* const icosphere = reinterpret_cast<Mesh*>(0x20);
    Mesh* const pyramid = reinterpret_cast<Mesh*>(0x30);
    const LightVolumeMeshes meshes = {icosahedron, icosphere, pyramid, nullptr};
    ActiveLight light{};
    light.type = 2;
    // The fourth rectangle value is the height on screen. 0.25 is exact in a float, so this checks
    // the limit itself: a light exactly that high still gets the coarser mesh.
    light.screenRects[0][3] = 0.25f;
    EXPECT_EQ(ChooseLightVolumeMesh(light, meshes), icosahedron) << "0.25 high";
    light.screenRects[0][3] = 0.26f;
    EXPECT_EQ(ChooseLightVolumeMesh(light, meshes), icosphere) << "taller than 0.25";
    // The height is still 0.26 here, so the pyramid shows that a spot light's type is decided
    // before its size matters.
    light.type = 0;
    EXPECT_EQ(ChooseLightVolumeMesh(light, meshes), pyramid);
    light.type = 1;
    EXPECT_EQ(ChooseLightVolumeMesh(light, meshes), nullptr) << "directional lights draw quads";
}

// [SECTION] Classification
namespace
{
    // strlen leaves out the terminating zero, so the bytes hold the program text alone.
    std::vector<uint8_t> Code(const char* text) { return std::vector<uint8_t>(text, text + strlen(text)); }

    const char kProgram[] = "#version 300 es\n#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
                            "#ifdef FRAGMENT\nout mediump vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";

    // One sub-shader with a deferred pass (when asked) and a forward base pass.
    Shader* MakeShader(const char* name, bool deferred)
    {
        shaderkit::ShaderBuilder builder(name);
        builder.SubShader();
        if (deferred)
        {
            builder.Pass("DEFERRED").Tag("LightMode", "Deferred");
            // One source text holds both stages behind VERTEX and FRAGMENT, so the vertex variant
            // carries it all and the fragment variant is given an empty code array.
            builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, Code(kProgram)});
            builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
        }
        builder.Pass("FORWARD").Tag("LightMode", "ForwardBase");
        builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, Code(kProgram)});
        builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    // Builds a scene by hand, without a camera or culling: Add appends nodes and matching objects,
    // a test adjusts them, and ClassifyDeferredObjects then reads them through the loop and its
    // context.
    class DeferredClassification : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Caps = GetGraphicsCaps();
            GetGraphicsCaps().hasDeferredPasses = true;
            Pictrix::InitShaderTags();
            m_Deferred = MakeShader("Test/Deferred", true);
            m_Forward = MakeShader("Test/ForwardOnly", false);
            // A failed ASSERT leaves SetUp at once, but gtest still runs TearDown. The scene,
            // context and loop are then null, which is why TearDown tests each pointer before use.
            ASSERT_NE(m_Deferred, nullptr);
            ASSERT_NE(m_Forward, nullptr);
            scene = MORVA_NEW(SharedRendererScene, kMemTempJobAlloc)(kMemTempJobAlloc);
            context = MORVA_NEW(RenderLoopContext, kMemTempJobAlloc)();
            context->scene = scene;
            context->renderNodes = &scene->renderNodeQueue;
            // The buffer draws from the queue's own page allocator, so the material arrays that
            // Add makes sit in the same pages as the queue's other data.
            buffer.Attach(scene->renderNodeQueue.GetPageAllocator());
            loop = MORVA_NEW(DeferredRenderLoop, kMemTempJobAlloc)(kMemTempJobAlloc);
            // The context now has two holders. The fixture keeps the reference from creation and
            // drops it in TearDown; this extra one is for the loop.
            context->Retain();
            loop->context = context;
            // Looking along +z makes a node's z its view depth, so the tests can compare z
            // directly with the shadow distance of 10.
            loop->cameraForward = Vector3f(0, 0, 1);
            loop->shadowDistance = 10.0f;
        }
        void TearDown() override
        {
            if (loop != nullptr)
                loop->Release();
            if (scene != nullptr)
                scene->renderNodeQueue.Clear();
            if (context != nullptr)
                context->Release();
            for (Shader* shader : {m_Deferred, m_Forward})
                if (shader != nullptr)
                    DeleteObjectInternal(shader);
            GetGraphicsCaps() = m_Caps;
        }

        // A node at depth z along the view, extent e, and its one object.
        RenderNode& Add(float z, float e, Shader* shader, SharedMaterialData* material = nullptr)
        {
            RenderNode& node = scene->renderNodeQueue.AppendNode();
            // The box is given as centre and half size, so the node covers z - e to z + e: depth 5
            // with extent 1 spans 4 to 6.
            node.worldAABB = AABB(Vector3f(0, 0, z), Vector3f(e, e, e));
            node.lightmapIndex = 0xFFFF;
            node.lightProbeSample.tetrahedronIndex = -1;
            node.materialCount = 1;
            node.materials = static_cast<RenderNodeMaterial*>(AllocateFromRenderNodeBuffer(buffer, sizeof(RenderNodeMaterial)));
            SharedMaterialData* slot = material != nullptr ? material : &m_Material;
            slot->Retain();  // the queue releases the slot's reference
            node.materials[0] = RenderNodeMaterial{slot, -1};
            RenderObjectData object;
            // Clearing the object gives every field not set below a known value. The sub-shader
            // index has to be set apart from that, because its unset value is -1 and not 0.
            memset(&object, 0, sizeof(object));
            object.shader = shader;
            // The node was appended just above, so it is the last one. Without this link the
            // classification would read another node's bounds and lightmap index.
            object.nodeIndex = (uint32_t)(scene->renderNodeQueue.GetNodeCount() - 1);
            object.subShaderIndex = -1;
            object.viewDepth = z;
            loop->objects.push_back(object);
            // Objects, sorted indices and flags must grow together. The sorted order is simply the
            // order of the Add calls, so tests can use the same number for a node, its object and
            // its flags.
            loop->m_SortedIndices.push_back((int32_t)loop->objects.size() - 1);
            loop->m_ObjectFlags.push_back(0);
            return node;
        }
        // The queue gives back its references in TearDown, so a test's own material lives
        // in the fixture, never on the test's stack.
        SharedMaterialData& MakeMaterial() { return m_Materials.emplace_back(); }

        GraphicsCaps m_Caps;
        Shader* m_Deferred = nullptr;
        Shader* m_Forward = nullptr;
        SharedRendererScene* scene = nullptr;
        RenderLoopContext* context = nullptr;
        DeferredRenderLoop* loop = nullptr;
        SharedMaterialData m_Material;
        // A deque keeps references to its elements valid when more are added at the end. A vector
        // could move them and leave nodes pointing at freed memory.
        std::deque<SharedMaterialData> m_Materials;
        PagedLinearBuffer buffer{};
    };
}

TEST_F(DeferredClassification, TheShadowDistanceTestTakesTheBoundsAlongTheView)
{
    // The near side decides, not the centre: 5 - 1 = 4 and 10.5 - 1 = 9.5 are within 10, while 12
    // - 1 = 11 is not.
    Add(5.0f, 1.0f, m_Deferred);    // near
    Add(10.5f, 1.0f, m_Deferred);   // its centre beyond 10, its near side not
    Add(12.0f, 1.0f, m_Deferred);   // wholly beyond
    ClassifyDeferredObjects(*loop);
    EXPECT_EQ(loop->m_ObjectFlags[0], kDeferredObjectInShadowDistance);
    EXPECT_EQ(loop->m_ObjectFlags[1], kDeferredObjectInShadowDistance);
    EXPECT_EQ(loop->m_ObjectFlags[2], 0) << "beyond: no flag bit 0, stencil bit 5";
    EXPECT_TRUE(loop->m_ForwardObjects.empty());
    const RenderNode& far = scene->renderNodeQueue.GetNode(2);
    LightLayerMap map;
    // An empty map adds no layer bits, and the mask below picks out the distance bit, so the
    // lighting bits cannot affect the result.
    BuildLightLayerMap(map, 0);
    EXPECT_EQ(GetGBufferStencilRef(far, loop->m_ObjectFlags[2], map, 0) & kDeferredStencilBeyondShadowDistance,
              (uint32_t)kDeferredStencilBeyondShadowDistance);
}

TEST_F(DeferredClassification, ReceiversGrowTheBoundsAndWithoutThemTheyStayInfinite)
{
    Add(5.0f, 1.0f, m_Deferred);
    ClassifyDeferredObjects(*loop);
    EXPECT_FALSE(loop->hasReceivers);
    // The bounds start inverted, with the minimum at plus infinity and the maximum at minus
    // infinity, so the first receiver replaces both by plain min and max. Code that uses them has
    // to look at hasReceivers first.
    EXPECT_TRUE(isinf(loop->receiverMin.x) && loop->receiverMin.x > 0.0f);
    EXPECT_TRUE(isinf(loop->receiverMax.z) && loop->receiverMax.z < 0.0f);

    loop->m_ForwardObjects.clear();
    scene->renderNodeQueue.GetNode(0).rendererFlags |= kRendererReceiveShadows;
    // Its near side is at 19, past the distance of 10. If it were counted, the maximum z below
    // would be 21 and not 6.
    Add(20.0f, 1.0f, m_Deferred).rendererFlags |= kRendererReceiveShadows;  // beyond: not a receiver
    ClassifyDeferredObjects(*loop);
    EXPECT_TRUE(loop->hasReceivers);
    EXPECT_EQ(loop->receiverMin, Vector3f(-1, -1, 4));
    EXPECT_EQ(loop->receiverMax, Vector3f(1, 1, 6));
}

TEST_F(DeferredClassification, WhatTheForwardPathDraws)
{
    SharedMaterialData& disabling = MakeMaterial();
    // The tag of pass type 10 is the one the classification must find in the material's list to
    // keep its object out of the G-buffer, even though the shader has a deferred pass.
    disabling.disabledPasses.push_back(Pictrix::GetPassTypeShaderTag(10));
    Add(5.0f, 1.0f, m_Forward);                    // 0: no deferred pass
    Add(5.0f, 1.0f, m_Deferred, &disabling);       // 1: its material disables it
    Add(5.0f, 1.0f, m_Deferred).lightmapIndex = 2; // 2: lightmapped
    Add(5.0f, 1.0f, m_Deferred);                   // 3: deferred only
    loop->mainLightMode = 1;
    ClassifyDeferredObjects(*loop);
    // A fatal check, because the next lines index three elements and would read past the end of a
    // shorter list.
    ASSERT_EQ(loop->m_ForwardObjects.size(), 3u);
    EXPECT_EQ(loop->m_ForwardObjects[0].nodeIndex, 0u);
    EXPECT_EQ(loop->m_ForwardObjects[1].nodeIndex, 1u);
    EXPECT_EQ(loop->m_ForwardObjects[2].nodeIndex, 2u);
    EXPECT_EQ(loop->m_ObjectFlags[1] & kDeferredObjectAlsoForward, 0) << "forward only, not in the G-buffer at all";
    EXPECT_NE(loop->m_ObjectFlags[2] & kDeferredObjectAlsoForward, 0) << "lightmapped, main light mode 1: both";
    EXPECT_EQ(loop->m_ObjectFlags[3] & kDeferredObjectAlsoForward, 0);

    // Shadow-mask mode 2 sends lightmapped objects to both paths too, probe-lit ones not.
    loop->m_ForwardObjects.clear();
    // With the main light mode back at 0, the shadow-mask mode is the sole reason left for node 2
    // to be drawn by both paths.
    loop->mainLightMode = 0;
    loop->shadowMaskMode = 2;
    // Node 3 changes from unlit to probe-lit. The count must stay at three, made up of nodes 0, 1
    // and 2.
    scene->renderNodeQueue.GetNode(3).lightProbeSample.tetrahedronIndex = 4;
    ClassifyDeferredObjects(*loop);
    ASSERT_EQ(loop->m_ForwardObjects.size(), 3u);
    EXPECT_NE(loop->m_ObjectFlags[2] & kDeferredObjectAlsoForward, 0);
    EXPECT_EQ(loop->m_ObjectFlags[3] & kDeferredObjectAlsoForward, 0);
}

// [SECTION] G-buffer targets and the depth copy
namespace
{
    // Runs the G-buffer pass on a culled camera against the recording device, then checks the
    // targets that were made and the device log. The targets are left in m_Targets after Render
    // returns so that a test can look at them.
    class DeferredTargetsTest : public cameratest::CameraFixture
    {
    protected:
        void SetUp() override
        {
            CameraFixture::SetUp();
            CreateGlobalShaderState();
            InitializeRenderBufferManager();
            m_Camera = MakeCamera();
            m_Camera->SetClearFlags(2);
            GetRenderManager().SetCurrentCamera(m_Camera);  // the size the pool gives "camera-sized" targets
            // Culling has to come first, because the render loop is prepared with the shared scene
            // that the cull results hold.
            m_Camera->Cull(nullptr, "", m_Results);
            PrepareRenderLoop(*m_Camera, *m_Results.GetSharedRendererScene(), *m_Camera->GetRenderLoop());
            m_Loop = MORVA_NEW(DeferredRenderLoop, kMemTempJobAlloc)(kMemTempJobAlloc);
            m_Camera->GetRenderLoop()->context->Retain();
            m_Loop->context = m_Camera->GetRenderLoop()->context;
            // Null marks a target that was not made, so the slots must start out null for the
            // checks on gbuffer[3] and gbuffer[4] to mean anything.
            memset(&m_Targets, 0, sizeof(m_Targets));
            m_Targets.cameraColor = m_Device.GetBackBufferColorSurface();
            m_Targets.cameraDepth = m_Device.GetBackBufferDepthSurface();
        }
        void TearDown() override
        {
            m_Loop->Release();
            CleanupAfterRenderLoop(*m_Camera->GetRenderLoop());
            // The count is read after the loop and the camera's render loop have let go of their
            // targets, but before the manager that keeps the count is cleaned up.
            EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0) << "every kept target given back";
            CleanupRenderBufferManager();
            CameraFixture::TearDown();
        }

        int Render(bool hdr, int shadowMaskMode)
        {
            DeferredRenderLoopScratch scratch;
            scratch.shadowMaskMode = shadowMaskMode;
            // A default fence stands for no earlier job, so the pass has nothing to wait for.
            JobFence none;
            int count = 0;
            RenderGBuffer(*m_Loop, m_Targets, hdr, none, scratch, count);
            return count;
        }

        // The recorded clears of colour (r, g, b, a).
        int CountClears(const char* color)
        {
            // rfind with position 0 tests for a prefix, and each matching line adds a bool as 1.
            // One line counts once, however many targets that clear covered.
            int count = 0;
            for (const std::string& line : m_Device.GetLog())
                count += line.rfind("Clear(", 0) == 0 && line.find(color) != std::string::npos;
            return count;
        }

        Camera* m_Camera = nullptr;
        CullResults m_Results;
        DeferredRenderLoop* m_Loop = nullptr;
        DeferredTargets m_Targets;
    };
}

TEST_F(DeferredTargetsTest, AnHDRCameraRendersIntoThreeTexturesAndItsOwnTarget)
{
    // The count includes the camera's own target: three textures plus the camera colour make 4,
    // although gbuffer[3] stays null.
    EXPECT_EQ(Render(true, 0), 4);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(m_Targets.gbuffer[i], nullptr) << i;
        EXPECT_STREQ(m_Targets.gbuffer[i]->GetName(), "Deferred GBuffer");
    }
    EXPECT_EQ(m_Targets.gbuffer[3], nullptr) << "the light goes into the camera's target";
    EXPECT_EQ(m_Targets.gbuffer[4], nullptr) << "no shadow-mask target in mode 0";
    EXPECT_EQ(m_Targets.GetLightBufferColor(), m_Targets.cameraColor);
    EXPECT_EQ(m_Targets.gbuffer[0]->GetColorFormat(), 0);
    EXPECT_EQ(m_Targets.gbuffer[2]->GetColorFormat(), 8) << "10-10-10-2 normals where they render";
    ShaderPropertySheet& properties = GetGlobalShaderState()->properties;
    const int third = PropertyNameToIndex("_CameraGBufferTexture3");
    // Setting the entry to null first makes sure it exists with texture ID 0, so publishing a
    // texture for the missing fourth target would show up below.
    properties.SetTexture(third, nullptr);
    PublishGBufferTextures(*GetGlobalShaderState(), m_Targets);
    const TexturePropertyValue* second = properties.FindTextureValue(PropertyNameToIndex("_CameraGBufferTexture2"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->textureID, m_Targets.gbuffer[2]->GetTextureID());
    ASSERT_NE(properties.FindTextureValue(third), nullptr);
    EXPECT_EQ(properties.FindTextureValue(third)->textureID, 0) << "only those that exist";
}

TEST_F(DeferredTargetsTest, TheGBufferHandsAStereoEyeToTheDeviceAgain)
{
    const std::vector<std::string> log =
        cameratest::RenderStereoEyes(*m_Camera, *GetGlobalShaderState(), [this] { Render(false, 0); });
    // Each eye is logged twice in a row with the same x and width. The second line is the repeat
    // this test asks of the G-buffer pass, and losing it would leave two entries.
    EXPECT_EQ(log, (std::vector<std::string>{"eye 0 x=0 w=1", "eye 0 x=0 w=1", "eye 1 x=0 w=1", "eye 1 x=0 w=1"}));
}

TEST_F(DeferredTargetsTest, ShadowMaskModeOneAddsAFifthTargetClearedToWhite)
{
    // Taking away format 8 forces the normals target onto its fallback. The HDR test above covers
    // the case where the format is there.
    GetGraphicsCaps().supportsRenderTextureFormat[8] = false;
    // Without HDR the light gets a texture of its own, so the count is three plus the light target
    // plus the shadow mask.
    EXPECT_EQ(Render(false, 1), 5);
    ASSERT_NE(m_Targets.gbuffer[3], nullptr);
    ASSERT_NE(m_Targets.gbuffer[4], nullptr);
    EXPECT_EQ(m_Targets.gbuffer[2]->GetColorFormat(), 0) << "format 0 where 8 cannot be rendered";
    EXPECT_EQ(m_Targets.GetLightBufferColor(), m_Targets.gbuffer[3]->GetColorSurface());
    // A clear call carries one colour, so the white target needs its own call while the black ones
    // share another. Two logged clears cover all five targets.
    EXPECT_EQ(CountClears("(1,1,1,1)"), 1) << "target 4 white";
    EXPECT_EQ(CountClears("(0,0,0,0)"), 1) << "the others together";
}

TEST_F(DeferredTargetsTest, ModeTwoMakesNoShadowMaskTarget)
{
    // Mode 2 also uses a shadow mask, but the count stays at 4: three textures and the light
    // target.
    EXPECT_EQ(Render(false, 2), 4);
    EXPECT_EQ(m_Targets.gbuffer[4], nullptr);
    EXPECT_EQ(CountClears("(1,1,1,1)"), 0);
}

TEST_F(DeferredTargetsTest, OnlyOpenGLES3CopiesTheDepth)
{
    RenderTexture* depth = nullptr;
    int id = 0;
    bool copied = false;
    // The refusal must leave the depth pointer null, since nothing was taken from the pool and
    // nothing will be given back.
    m_Device.SetRendererKind(kGfxRendererOpenGLES20);
    EXPECT_FALSE(CopyDeferredDepth(m_Device, 2, depth, id, copied));
    EXPECT_EQ(depth, nullptr);
    m_Device.SetRendererKind(kGfxRendererOpenGLES3x);
    // Emptying the log here means the resolve counted below can come from the second call alone.
    m_Device.ClearLog();
    ASSERT_TRUE(CopyDeferredDepth(m_Device, 2, depth, id, copied));
    ASSERT_NE(depth, nullptr);
    EXPECT_TRUE(copied);
    EXPECT_STREQ(depth->GetName(), "Deferred Depth");
    EXPECT_EQ(depth->GetColorFormat(), 1) << "a depth texture";
    EXPECT_EQ(id, depth->GetTextureID());
    int resolves = 0;
    for (const std::string& line : m_Device.GetLog())
        resolves += line.rfind("ResolveDepthIntoTexture", 0) == 0;
    EXPECT_EQ(resolves, 1) << "the current depth copied into it";
    // The copy belongs to the caller. Without this release TearDown would find one buffer still
    // taken and fail the test.
    GetRenderBufferManager().ReleaseTempBuffer(depth);
}

}  // namespace deferred_render_loop_tests
