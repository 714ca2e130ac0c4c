// Drawing a shadow map from a finished job on the recording device: the light's command
// buffers around the map and each pass, the one-cascade texel ring, the point light's faces
// and winding. The jobs are made by hand: one caster range over one node without items.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Renderers/Tests/Support/CommandBufferRecorder.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    // The plugin callback is a plain function taking one int, so it has no fixture to write to and
    // its results go to file scope. SetUp clears them, or one test's events would show up in the
    // next.
    std::vector<int> s_Ran;
    void Record(int value) { s_Ran.push_back(value); }

    class ShadowMapRenderingTest : public cameratest::CameraFixture
    {
    protected:
        void SetUp() override
        {
            CameraFixture::SetUp();
            GetGraphicsCaps().hasRenderToCubemap = true;
            InitializeRenderBufferManager();
            s_Ran.clear();
        }
        // The order matters: the job goes first, then no render texture is left active, and only
        // then does the pool free its textures. The base fixture comes last, as in the cache
        // tests, so the device outlives them all.
        void TearDown() override
        {
            DestroyShadowMapJob(m_Job);
            RenderTexture::SetActive(nullptr);
            CleanupRenderBufferManager();
            CameraFixture::TearDown();
        }

        // A job of the light type whose light's buffers record event × 100 + pass bit, on
        // every event and pass bit.
        ShadowMapJobHeader& MakeJob(int lightType, int cascades = 1)
        {
            // m_Job is overwritten here, so a test that makes a second job has to destroy the
            // first one before it calls this again.
            m_Job = MORVA_NEW(ShadowMapJobHeader, kMemTempJobAlloc)();
            ShadowMapJobHeader& job = *m_Job;
            SharedLightData* light = MORVA_NEW(SharedLightData, kMemShadow)(kMemShadow);
            light->Reset();
            light->m_Type = lightType;
            // The bits stand for passes: 0 to 5 are the point light's faces, 6 to 9 the
            // directional cascades and 10 the spot light. With fewer than 100 bits the number
            // recorded splits back without doubt: 407 is event 4 on bit 7.
            for (int event = 0; event < kLightEventCount; ++event)
                for (int bit = 0; bit < 11; ++bit)
                {
                    CommandBufferRecorder recorder("Light");
                    recorder.IssuePluginEvent(&Record, event * 100 + bit);
                    recorder.Attach(light->GetCommandBuffers(), event, 1u << bit);
                }
            job.lightData = light;  // the job's reference
            job.lightType = lightType;
            job.isCubeMap = lightType == kLightPoint;
            job.colorFormat = job.isCubeMap ? 0 : 1;
            job.cascadeCount = cascades;
            // One cascade fills a 128 × 128 map with one tile. Two give a 128 × 64 map with two 64
            // × 64 tiles side by side, and four give 128 × 128 in two rows of two.
            job.cascadeColumns = cascades >= 2 ? 2 : 1;
            job.cascadeRows = cascades == 4 ? 2 : 1;
            job.mapWidth = 128;
            job.mapHeight = cascades == 2 ? 64 : 128;
            job.tileWidth = job.mapWidth / job.cascadeColumns;
            job.tileHeight = job.mapHeight / job.cascadeRows;
            // Fills every slot and not just the first cascadeCount, so no slot is left unset
            // whatever the count.
            for (ShadowCascadeInfo& cascade : job.cascades)
            {
                cascade.valid = true;
                cascade.projection.SetIdentity();
                cascade.worldToLight.SetIdentity();
                cascade.texelSizeX = cascade.texelSizeY = 0.1f;
            }
            job.spotView.SetIdentity();
            job.spotProjection.SetIdentity();
            CalculatePointLightShadowFaces(Vector3f(0, 0, 0), 10.0f, 0.1f, job.pointFaces);
            job.casterQueue = MORVA_NEW(RenderNodeQueue, kMemTempJobAlloc)(kMemTempJobAlloc);
            RenderNode& node = job.casterQueue->AppendNode();
            node.worldAABB = AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1));
            // The range points into the queue's node, so its address is taken after the append and
            // no further node may be added to this job. The item span from 0 to 0 is empty: the
            // map and its events still happen, but nothing is drawn into it.
            job.casterRanges.push_back(ShadowCasterRange{&node.worldAABB, 0, 0xFu, 0, 0});
            return job;
        }

        // Empties the log first, so that a test which renders twice sees only the latest calls.
        // The map returned is still taken from the pool; the caller gives it back with
        // ReleaseTempBuffer, unless it is null.
        RenderTexture* Render()
        {
            m_Device.TakeLog();
            return RenderShadowMap(*m_Job, m_Context, 0);
        }

        // Compares whole lines, so the expected text has to match the recorder's format to the
        // last bracket.
        bool Logged(const std::string& line) const
        {
            const std::vector<std::string> log = m_Device.GetLog();
            return std::find(log.begin(), log.end(), line) != log.end();
        }

        ShadowMapJobHeader* m_Job = nullptr;
        ShaderPassContext m_Context;
    };

    struct EventCase
    {
        const char* name;
        int lightType;
        int cascades;
        std::vector<int> expected;  // event × 100 + pass bit, in order
    };

    class ShadowMapEventTest : public ShadowMapRenderingTest, public ::testing::WithParamInterface<EventCase>
    {
    };

    TEST_P(ShadowMapEventTest, TheLightsBuffersRunAroundTheMapAndEachPass)
    {
        const EventCase& c = GetParam();
        MakeJob(c.lightType, c.cascades);
        RenderTexture* map = Render();
        ASSERT_NE(map, nullptr) << c.name;
        EXPECT_EQ(s_Ran, c.expected) << c.name;
        EXPECT_STREQ(map->GetName(), "Shadowmap");
        EXPECT_EQ(map->GetWidth(), 128);
        EXPECT_EQ(map->GetHeight(), c.cascades == 2 ? 64 : 128);
        GetRenderBufferManager().ReleaseTempBuffer(map);
    }

    // Read the hundreds as the moment: 0 is before the map, 4 before a pass, 5 after it and 1
    // after the map. A directional light runs its outer events on all four cascade bits even when
    // it has one cascade, while 4 and 5 run only for cascades drawn. With two cascades that gives
    // 6 to 9, then 406, 506, 407, 507, then 106 to 109.
    INSTANTIATE_TEST_SUITE_P(
        Lights, ShadowMapEventTest,
        ::testing::Values(
            EventCase{"directional", kLightDirectional, 1, {6, 7, 8, 9, 406, 506, 106, 107, 108, 109}},
            EventCase{"two cascades", kLightDirectional, 2, {6, 7, 8, 9, 406, 506, 407, 507, 106, 107, 108, 109}},
            EventCase{"spot", kLightSpot, 1, {10, 410, 510, 110}},
            EventCase{"point",
                      kLightPoint,
                      1,
                      {0, 1, 2, 3, 4, 5, 400, 500, 401, 501, 402, 502, 403, 503, 404, 504, 405, 505, 100, 101,
                       102, 103, 104, 105}}));

    TEST_F(ShadowMapRenderingTest, OneCascadeKeepsItsOuterTexelRingCleared)
    {
        MakeJob(kLightDirectional, 1);
        RenderTexture* map = Render();
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(Logged("SetViewport((0,0,128,128))"));
        // Starting at 1 with a size of 126 covers texels 1 to 126, so columns and rows 0 and 127
        // of the 128 keep their cleared depth.
        EXPECT_TRUE(Logged("SetScissorRect((1,1,126,126))"));
        // The scissor is device state, so it has to be switched off again or later draws would be
        // clipped too.
        EXPECT_TRUE(Logged("DisableScissor()"));
        GetRenderBufferManager().ReleaseTempBuffer(map);
        DestroyShadowMapJob(m_Job);

        MakeJob(kLightDirectional, 2);
        map = Render();
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(Logged("SetViewport((0,0,64,64))"));
        EXPECT_TRUE(Logged("SetViewport((64,0,64,64))"));
        // The first render did set a scissor, so this holds only because Render emptied the log in
        // between.
        for (const std::string& line : m_Device.GetLog())
            EXPECT_EQ(line.find("SetScissorRect"), std::string::npos) << "tiles of several cascades are drawn whole";
        GetRenderBufferManager().ReleaseTempBuffer(map);
    }

    TEST_F(ShadowMapRenderingTest, APointLightDrawsItsFacesWithTheWindingReversedAndPutBack)
    {
        MakeJob(kLightPoint);
        RenderTexture* map = Render();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->GetDimension(), kTexDimCube);
        // Both searches need iterators into one container, so the log is held in a local. The
        // second search starts at the first hit, which proves that the winding is put back after
        // it was reversed, not before.
        const std::vector<std::string> log = m_Device.GetLog();
        const auto on = std::find(log.begin(), log.end(), "SetInvertCulling(true)");
        ASSERT_NE(on, log.end());
        EXPECT_NE(std::find(on, log.end(), "SetInvertCulling(false)"), log.end());
        EXPECT_FALSE(m_Device.GetInvertCulling());
        GetRenderBufferManager().ReleaseTempBuffer(map);
    }

    // An empty range list has to end the work before the first light event and before a buffer is
    // taken. The test has no map to return, so a count above 0 would be a leak.
    TEST_F(ShadowMapRenderingTest, AJobWithoutCasterRangesGivesNoMapAndTakesNothing)
    {
        MakeJob(kLightSpot).casterRanges.clear();
        EXPECT_EQ(Render(), nullptr);
        EXPECT_TRUE(s_Ran.empty()) << "no light event without a map";
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0);
    }
}

// [SECTION] Caster draws
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"

namespace
{
    // One record per draw call, combining what the pass callback saw last with the state at the
    // moment of the draw.
    struct CasterDraw
    {
        InstanceID shader;   // of the pass applied before it
        uint32_t node;
        float normalBias;    // "morva_LightShadowBias".z while it draws
    };
    std::vector<CasterDraw> s_Draws;
    // Carries the shader from the pass callback to the draw callback. It keeps its value until
    // another pass is applied, so draws that share a pass all record the same shader.
    InstanceID s_AppliedShader = 0;

    // Takes the place of the real pass application: it notes the shader and sets no device state.
    int RecordCasterPass(Shader& shader, int, int, uint32_t, const ShaderPropertySheet*, ShaderPassContext&, int)
    {
        s_AppliedShader = shader.GetInstanceID();
        return 0;
    }

    // Reads the bias while the draw is under way. The value is put back once drawing ends, so a
    // look afterwards would miss the change.
    void RecordCasterDraw(const void*, const RenderNode*, uint32_t nodeIndex, uint32_t, int)
    {
        const float bias = GetGraphicsDevice().GetBuiltinParamValues().GetVector(kShaderVecLightShadowBias).z;
        s_Draws.push_back(CasterDraw{s_AppliedShader, nodeIndex, bias});
    }

    class CasterPassDevice : public ParsedShaderTest::ProgramDeviceOver<RecordingGfxDevice>
    {
    public:
        bool IsShaderActive(int) const override { return true; }
    };

    // Spot casters drawn by hand-made jobs: nodes that record their draws, items over
    // shaders of one sub-shader whose second pass casts shadows.
    class ShadowCasterDrawTest : public MaterialTest::ShaderScene
    {
    protected:
        void SetUp() override
        {
            // The recording device is installed before the base scene is set up, and TearDown
            // removes it only after the scene has gone, so scene objects live wholly within its
            // time.
            SetGfxDevice(&m_Device);
            ShaderScene::SetUp();
            SetShaderPassApplyFunction(&RecordCasterPass);
            s_Draws.clear();
            m_Job.lightType = kLightSpot;
            m_Job.casterQueue = MORVA_NEW(RenderNodeQueue, kMemTempJobAlloc)(kMemTempJobAlloc);
        }
        void TearDown() override
        {
            // Gives back the one reference AddCaster acquired per caster, before the scene tears
            // down the materials it owns.
            for (SharedMaterialData* data : m_Data)
                data->Release();
            SetShaderPassApplyFunction(nullptr);
            ShaderScene::TearDown();
            SetGfxDevice(nullptr);
        }

        Shader* MakeCasterShader(const char* name)
        {
            using namespace ParsedShaderTest;
            return MakeShader(Form(name, {Sub({Pass("P0", "ALWAYS"), Pass("Caster", "SHADOWCASTER")})}));
        }

        // A node at depth z along the light, its flags, one item of the shader.
        void AddCaster(float z, uint32_t rendererFlags, Shader* shader)
        {
            RenderNode& node = m_Job.casterQueue->AppendNode();
            node.worldMatrix.SetIdentity();
            node.worldAABB = AABB(Vector3f(0, 0, z), Vector3f(1, 1, 1));
            node.rendererFlags = rendererFlags;
            node.draw = &RecordCasterDraw;
            // Each caster gets its own material, even when two share a shader, so the order of
            // draws can't come from a shared material. The extra reference to its data is kept in
            // m_Data for as long as the item points to it.
            Material* material = Material::CreateMaterial(shader, 0);
            Own(material);
            m_Data.push_back(material->AcquireSharedData());
            const int first = (int)m_Job.casterItems.size();
            m_Job.casterItems.push_back(ShadowCasterItem{0, 0, shader, m_Data.back()});
            // The bounds pointer stays null for now because a later append may move the nodes;
            // Draw fills it in. The item span is half-open, so the third caster's single item is
            // the span 2 to 3.
            m_Job.casterRanges.push_back(
                ShadowCasterRange{nullptr, m_Job.casterQueue->GetNodeCount() - 1, 1u, first, first + 1});
        }

        std::vector<uint32_t> Draw()
        {
            // The nodes stay where they are from here on.
            for (ShadowCasterRange& range : m_Job.casterRanges)
                range.nodeBounds = &m_Job.casterQueue->GetNode(range.nodeIndex).worldAABB;
            ShadowMapJobHeaderScratch scratch;
            // Copied after the bounds are filled in, or the scratch ranges would carry null
            // pointers. The order of drawing is worked out from this scratch copy and the job
            // together.
            scratch.ranges = m_Job.casterRanges;
            m_Device.SetProjectionMatrix(Matrix4x4f::identity);
            m_Device.SetViewMatrix(Matrix4x4f::identity);
            // The z of 0.5 is the normal bias the tests look for; being non-zero, it can be told
            // from a bias that was switched off.
            m_Device.GetBuiltinParamValues().GetVector(kShaderVecLightShadowBias) = BuiltinVector{0.1f, 1.0f, 0.5f, 0.0f};
            DrawShadowCasters(scratch, m_Job);
            // Returns every draw recorded since SetUp, so a second call in one test would list the
            // earlier draws again.
            std::vector<uint32_t> nodes;
            for (const CasterDraw& draw : s_Draws)
                nodes.push_back(draw.node);
            return nodes;
        }

        CasterPassDevice m_Device;
        ShadowMapJobHeader m_Job;
        std::vector<SharedMaterialData*> m_Data;
    };

    TEST_F(ShadowCasterDrawTest, CastersDrawByShaderThenDepthWithTwoSidedOnesLast)
    {
        Shader* a = MakeCasterShader("Test/CasterA");
        Shader* b = MakeCasterShader("Test/CasterB");
        // Shaders sort by the low 23 bits of their instance identifier, which need not follow the
        // order of creation. The test works out which comes first instead of assuming that it is
        // a.
        const bool aFirst = (a->GetInstanceID() & 0x7FFFFF) < (b->GetInstanceID() & 0x7FFFFF);
        Shader* first = aFirst ? a : b;   // the lower sort identifier
        Shader* second = aFirst ? b : a;
        // The shadow casting mode starts at bit 6 of the renderer flags: 1 there (64) casts, 2
        // (128) casts two-sided.
        const uint32_t casts = 1u << 6, twoSided = 2u << 6;
        // The view-projection is the identity: a node's depth is its centre's z (the device's
        // own depth mapping keeps the order).
        AddCaster(0.5f, casts, second);     // node 0
        AddCaster(0.1f, twoSided, first);   // node 1: two-sided, after every one-sided caster
        AddCaster(0.9f, casts, first);      // node 2
        AddCaster(0.3f, casts, first);      // node 3: nearer than node 2
        // Among one-sided casters the lower shader comes first, nearest first: node 3 at 0.3, then
        // node 2 at 0.9. Node 0 follows with the other shader although it is nearer than node 2.
        // Node 1 is nearest of all at 0.1 and uses the first shader, but two-sidedness outranks
        // both keys.
        EXPECT_EQ(Draw(), (std::vector<uint32_t>{3, 2, 0, 1}));
        ASSERT_EQ(s_Draws.size(), 4u);
        EXPECT_EQ(s_Draws[0].shader, first->GetInstanceID());
        EXPECT_EQ(s_Draws[2].shader, second->GetInstanceID());
        EXPECT_EQ(s_Draws[3].shader, first->GetInstanceID()) << "the pass again after the other shader";
    }

    // Bits 2 to 5 hold the renderer kind: 64 | 1 = 65 leaves them 0 and keeps the bias, 64 | 4 =
    // 68 makes them 1 and drops it. Both casters share a shader, so depth decides the order and
    // the mesh at 0.2 is draw 0.
    TEST_F(ShadowCasterDrawTest, ParticleLikeCastersDrawWithoutTheNormalBias)
    {
        Shader* shader = MakeCasterShader("Test/Caster");
        const uint32_t casts = 1u << 6;
        AddCaster(0.2f, casts | 1u, shader);   // a mesh renderer
        AddCaster(0.4f, casts | 4u, shader);   // renderer kind bits 2-5 equal 1
        Draw();
        ASSERT_EQ(s_Draws.size(), 2u);
        EXPECT_EQ(s_Draws[0].normalBias, 0.5f);
        EXPECT_EQ(s_Draws[1].normalBias, 0.0f);
        // The change must not outlast the particle-like draw, which here is the last one, so the
        // restore can't depend on another caster following.
        EXPECT_EQ(m_Device.GetBuiltinParamValues().GetVector(kShaderVecLightShadowBias).z, 0.5f) << "put back";
    }
}
