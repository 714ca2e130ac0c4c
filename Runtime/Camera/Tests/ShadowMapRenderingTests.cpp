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
            m_Job = MORVA_NEW(ShadowMapJobHeader, kMemTempJobAlloc)();
            ShadowMapJobHeader& job = *m_Job;
            SharedLightData* light = MORVA_NEW(SharedLightData, kMemShadow)(kMemShadow);
            light->Reset();
            light->m_Type = lightType;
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
            job.cascadeColumns = cascades >= 2 ? 2 : 1;
            job.cascadeRows = cascades == 4 ? 2 : 1;
            job.mapWidth = 128;
            job.mapHeight = cascades == 2 ? 64 : 128;
            job.tileWidth = job.mapWidth / job.cascadeColumns;
            job.tileHeight = job.mapHeight / job.cascadeRows;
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
            job.casterRanges.push_back(ShadowCasterRange{&node.worldAABB, 0, 0xFu, 0, 0});
            return job;
        }

        RenderTexture* Render()
        {
            m_Device.TakeLog();
            return RenderShadowMap(*m_Job, m_Context, 0);
        }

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
        EXPECT_TRUE(Logged("SetScissorRect((1,1,126,126))"));
        EXPECT_TRUE(Logged("DisableScissor()"));
        GetRenderBufferManager().ReleaseTempBuffer(map);
        DestroyShadowMapJob(m_Job);

        MakeJob(kLightDirectional, 2);
        map = Render();
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(Logged("SetViewport((0,0,64,64))"));
        EXPECT_TRUE(Logged("SetViewport((64,0,64,64))"));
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
        const std::vector<std::string> log = m_Device.GetLog();
        const auto on = std::find(log.begin(), log.end(), "SetInvertCulling(true)");
        ASSERT_NE(on, log.end());
        EXPECT_NE(std::find(on, log.end(), "SetInvertCulling(false)"), log.end());
        EXPECT_FALSE(m_Device.GetInvertCulling());
        GetRenderBufferManager().ReleaseTempBuffer(map);
    }

    TEST_F(ShadowMapRenderingTest, AJobWithoutCasterRangesGivesNoMapAndTakesNothing)
    {
        MakeJob(kLightSpot).casterRanges.clear();
        EXPECT_EQ(Render(), nullptr);
        EXPECT_TRUE(s_Ran.empty()) << "no light event without a map";
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0);
    }
}
