// The forward loop's shadow records: which receivers start a record, the camera's cached
// maps taken as they were kept, and the values a pass samples a record's map with.
#include <gtest/gtest.h>

#include <math.h>

#include <new>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Camera/Tests/ActiveLightTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Textures/RenderTexture.h"

namespace forward_shadow_tests
{

namespace
{
    // Adds a prepared shadow cull state and an empty record array to the camera fixture, and keeps
    // hold of each light's data for the length of a test. A record stores the address of the
    // ActiveLight it was given, so the tests keep their lights in named locals that outlive the
    // checks on the records.
    class ForwardShadowTest : public cameratest::ShadowCameraFixture
    {
    protected:
        void SetUp() override
        {
            ShadowCameraFixture::SetUp();
            // The base SetUp has to run first, since m_Camera comes from it. The 40 matches the
            // shadow distance the tests pass to AddShadowReceiver.
            PrepareCameraShadowCullState(*m_Camera, 1, 40.0f, m_State);
        }

        // A listed light of its own record; range is an area light's area range.
        ActiveLight Light(int type, const Vector3f& position, float range)
        {
            SharedLightData* data = cameratest::NewLightData(type, position, Vector3f(0, 0, 1), range);
            // The returned ActiveLight refers to this data, so the pointer is kept here and
            // released in TearDown instead of by the caller.
            m_LightData.push_back(data);
            ActiveLight light = cameratest::DescribeActiveLight(*data);
            // Written over whatever DescribeActiveLight filled in, so w holds the range argument
            // whatever the light's type.
            light.positionRange.w = range;
            return light;
        }
        void TearDown() override
        {
            for (SharedLightData* data : m_LightData)
                data->Release();
            ShadowCameraFixture::TearDown();
        }

        std::vector<SharedLightData*> m_LightData;
        CameraShadowCullState m_State;
        dynamic_array<ForwardShadowedLight> m_Records{kMemTempAlloc};
    };

    // Four lights are offered and two leave a record. A local light is dropped when its depth less
    // its range passes 40: 45 - 10 = 35 stays, while 60 - 10 = 50 and 45 - 4 = 41 go. The sun sits
    // at z 500 and still gets its record.
    TEST_F(ForwardShadowTest, AReceiverStartsARecordUnlessItsLocalLightLiesBeyondTheShadowDistance)
    {
        const AABB box(Vector3f(0, 0, 10), Vector3f(1, 1, 1));
        const AABB other(Vector3f(4, 0, 20), Vector3f(1, 1, 1));
        // The camera looks down +z; the shadow distance is 40.
        const ActiveLight sun = Light(kLightDirectional, Vector3f(0, 0, 500), 0.0f);
        const ActiveLight nearPoint = Light(kLightPoint, Vector3f(0, 0, 45), 10.0f);  // 45 - 10 within 40
        const ActiveLight farPoint = Light(kLightPoint, Vector3f(0, 0, 60), 10.0f);   // 60 - 10 beyond
        const ActiveLight farArea = Light(kLightArea, Vector3f(0, 0, 45), 4.0f);     // by its size: 41
        AddShadowReceiver(box, sun, 0, m_State, m_Records, 40.0f);
        AddShadowReceiver(box, nearPoint, 1, m_State, m_Records, 40.0f);
        AddShadowReceiver(box, farPoint, 2, m_State, m_Records, 40.0f);
        AddShadowReceiver(box, farArea, 3, m_State, m_Records, 40.0f);
        // An ASSERT, because the checks below index both records.
        ASSERT_EQ(m_Records.size(), 2u);
        EXPECT_EQ(m_Records[0].light, &sun) << "directional lights have no distance to lie beyond";
        EXPECT_EQ(m_Records[1].light, &nearPoint);
        EXPECT_EQ(m_Records[1].activeLightIndex, 1);
        EXPECT_EQ(m_Records[1].job, nullptr);
        EXPECT_EQ(m_Records[1].shadowMap, nullptr);

        // Same light and index as the first call, so no record is added and the bounds grow to
        // hold both boxes: x -1..1 joined with 3..5 gives -1..5, and z 9..11 joined with 19..21
        // gives 9..21.
        AddShadowReceiver(other, sun, 0, m_State, m_Records, 40.0f);
        ASSERT_EQ(m_Records.size(), 2u) << "a second receiver joins the light's record";
        EXPECT_EQ(m_Records[0].receiverBounds.GetMin(), Vector3f(-1, -1, 9));
        EXPECT_EQ(m_Records[0].receiverBounds.GetMax(), Vector3f(5, 1, 21));
    }

    TEST_F(ForwardShadowTest, ACachedMapIsTakenWithItsValuesAndStartsNoJob)
    {
        // The manager must exist before GetRenderBufferManager is used. The inner block ends the
        // lifetime of the cull results and the array before CleanupRenderBufferManager runs.
        InitializeRenderBufferManager();
        {
            ActiveLight sun = Light(kLightDirectional, Vector3f(0, 0, 0), 0.0f);
            SharedLightData* data = sun.light;
            RenderTexture* map = GetRenderBufferManager().GetTempBuffer(64, 64, 2, 1, 0, 1, 0, 1);
            ShadowMapCacheValues values = {};
            values.cascadeCount = 2;
            // Just the second matrix is given a scale, so finding 2 at index 1 later shows that
            // the values were copied past the first cascade.
            values.worldToShadow[1].SetScale(Vector3f(2, 2, 2));
            values.screenSpace = true;
            // From here the cache holds the map, and ReleaseAll below is what gives the buffer
            // back to the manager.
            m_Camera->GetShadowMapCache().Insert(data, map, &values);

            CullResults results;  // no shadowed-light entry: only the cache can give a map
            ForwardShadowedLight main = {};
            main.light = &sun;
            main.receiverBounds = AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1));
            dynamic_array<ForwardShadowedLight> additional(kMemTempAlloc);
            SetupForwardShadows(results, &m_Camera->GetShadowMapCache(), main, additional);
            EXPECT_EQ(main.shadowMap, map);
            EXPECT_TRUE(main.cached);
            EXPECT_EQ(main.job, nullptr);
            EXPECT_EQ(main.values.cascadeCount, 2);
            EXPECT_EQ(main.values.worldToShadow[1].Get(0, 0), 2.0f);
            EXPECT_EQ(main.receiverBounds.GetExtent(), Vector3f(1, 1, 1)) << "a cached map needs no receiver bounds";

            // Its pass samples it in screen space; a record without a map clears the keywords.
            ShaderPassContext context;
            // The keywords follow the copied values: screenSpace selects the screen keyword in
            // place of the depth one, and a cascadeCount of 2 leaves the single-cascade keyword
            // off.
            SetForwardShadowParameters(context, &main, 1, true, false);
            EXPECT_TRUE(context.keywords.IsEnabled(kShadowKeywordScreen));
            EXPECT_FALSE(context.keywords.IsEnabled(kShadowKeywordDepth));
            EXPECT_FALSE(context.keywords.IsEnabled(kShadowKeywordSingleCascade)) << "two cascades";
            EXPECT_EQ(m_Device.GetBuiltinParamValues().GetMatrix(static_cast<BuiltinMatrixParam>(kShaderMatWorldToShadow0 + 1)).Get(0, 0), 2.0f);
            // The context is used again on purpose: the screen keyword set above has to be cleared
            // by this call, not merely left unset.
            SetForwardShadowParameters(context, nullptr, 1, true, false);
            // Walks the keywords from depth to single cascade as one run of values, so a shadow
            // keyword numbered outside that run would go unchecked.
            for (int bit = kShadowKeywordDepth; bit <= kShadowKeywordSingleCascade; ++bit)
                EXPECT_FALSE(context.keywords.IsEnabled(bit)) << bit;

            // main.cached is true, so releasing the records leaves the buffer taken; the count
            // drops to 0 once the cache lets go.
            ReleaseForwardShadows(main, additional);
            EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 1) << "the cache keeps its map";
            m_Camera->GetShadowMapCache().ReleaseAll();
            EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0);
        }
        CleanupRenderBufferManager();
    }

    TEST_F(ForwardShadowTest, AHardOnlyQualityLevelTakesTheSoftKeywordAway)
    {
        InitializeRenderBufferManager();
        ActiveLight spot = Light(kLightSpot, Vector3f(0, 0, 0), 10.0f);
        spot.light->m_Shadows.m_Type = kShadowSoft;
        // Built by hand instead of through SetupForwardShadows: the zeroed values leave
        // screenSpace false, hence the depth keyword expected below, and the test has to return
        // the map itself.
        ForwardShadowedLight record = {};
        record.light = &spot;
        record.shadowMap = GetRenderBufferManager().GetTempBuffer(64, 64, 2, 1, 0, 1, 0, 1);
        ShaderPassContext context;
        SetForwardShadowParameters(context, &record, 0, true, false);
        EXPECT_TRUE(context.keywords.IsEnabled(kShadowKeywordSoft));
        EXPECT_TRUE(context.keywords.IsEnabled(kShadowKeywordDepth));
        // The last argument is the one difference from the call above. The soft keyword must go
        // although the light still asks for soft shadows and the context already had it set.
        SetForwardShadowParameters(context, &record, 0, true, true);
        EXPECT_FALSE(context.keywords.IsEnabled(kShadowKeywordSoft));
        EXPECT_TRUE(context.keywords.IsEnabled(kShadowKeywordDepth));
        GetRenderBufferManager().ReleaseTempBuffer(record.shadowMap);
        CleanupRenderBufferManager();
    }
}

}  // namespace forward_shadow_tests
