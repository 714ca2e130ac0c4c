// Light culling for one view: which lights take part, the culling job against a plain
// reference loop for several worker counts, the order of the active-light records, the fade
// band, screen rectangles per eye, the near and far flags and shadow visibility.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Tests/ActiveLightTestSupport.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Lighting/LightingModule.h"
#include "Runtime/Lighting/Tests/LightCullingTestSupport.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Renderers/RenderingCallbacks.h"

namespace light_culling_tests
{

using lightingtest::CullingView;

namespace
{
    // Spot and point lights strewn around and through the view from the origin along +z,
    // some casting shadows; the caller releases them.
    std::vector<SharedLightData*> StrewLights(int count, uint32_t seed)
    {
        // A fixed seed makes the draws repeat, so a failing record index can be looked into again
        // on the next run.
        RandomGenerator random(seed);
        auto range = [&random](float low, float high) { return low + (high - low) * random.GetFloat(); };
        std::vector<SharedLightData*> lights;
        for (int i = 0; i < count; ++i)
        {
            // The two remainders interleave: every third light is a spot and every fourth casts
            // shadows. Lights 0, 12 and 24 are spots with shadows, 3 is a spot without, and 4 and
            // 8 are points with them.
            const int type = (i % 3) == 0 ? kLightSpot : kLightPoint;
            const Vector3f position(range(-70, 70), range(-70, 70), range(-30, 130));
            Vector3f forward(range(-1, 1), range(-1, 1), range(-1, 1));
            // A vector drawn shorter than 0.1 (squared length under 0.01) is too close to zero to
            // give a dependable direction, so +z replaces it.
            if (Dot(forward, forward) < 0.01f)
                forward = Vector3f(0, 0, 1);
            SharedLightData* light = cameratest::NewLightData(type, position, forward, range(1, 20), range(5, 150));
            light->m_Shadows.m_Type = (i % 4) == 0 ? kShadowSoft : kShadowNone;
            light->Precalc();
            lights.push_back(light);
        }
        return lights;
    }

    // Fixture for the tests that start from Light components, where gathering has to find and
    // check the lights itself. It owns the list and results that the view's context points to, so
    // both outlive every view made inside a test.
    class LightCullingTest : public lightingtest::LightingFixture
    {
    protected:
        // The steps of a camera's light culling over the light list, as the lighting module
        // runs them for a view.
        void Cull(CullingView& view, ActiveLights& out)
        {
            // The context only borrows these two pointers. They have to be set before
            // GatherLights, since CullingView leaves them empty.
            view.context.extraLights = &m_Extra;
            view.context.results = &m_Results;
            LightingModule module;
            module.GatherLights(view.context, out);
            // The fence is waited for between the two steps because the job fills the view's
            // arrays, and the records may only be built from finished lists.
            SyncFence(view.context.cullingFence);
            module.CullLights(view.context, out);
        }
        void TearDown() override
        {
            // Whatever is left in the list still owns one light reference per record, the one
            // AddExtraLights took. For the extra lights of the group-order test this is the last
            // release: their count has gone from 3 to 1 by then.
            for (ActiveLight& record : m_Extra)
                if (record.light != nullptr)
                    record.light->Release();
            m_Extra.clear();
            LightingFixture::TearDown();
        }

        Light* MakeDirectional(float intensity)
        {
            // The direction slants down and forward and is not of unit length. A directional
            // light's position plays no part in the tests here.
            Light* light = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 1));
            light->EditLightData().m_Intensity = intensity;
            light->ApplySettings();
            return light;
        }
        Light* MakeLocal(int type, const Vector3f& position, float range, const Vector3f& forward = Vector3f(0, 0, 1))
        {
            // With the default forward a spot points along the view, away from an eye at the
            // origin, so its whole pyramid lies in front of the near plane when its position does.
            Light* light = MakeLight(type, position, forward);
            light->EditLightData().m_Range = range;
            light->ApplySettings();
            return light;
        }

        // Receives the records of registered callbacks. Each record owns a reference to its light,
        // which TearDown gives back.
        dynamic_array<ActiveLight> m_Extra{kMemTempJobAlloc};
        CullResults m_Results;
    };

    // The record order, by light.
    std::vector<const SharedLightData*> Order(const ActiveLights& lights)
    {
        // The pointers are compared by identity and take no references, so the result is good only
        // while the records or the caller keep the lights alive.
        std::vector<const SharedLightData*> order;
        for (const ActiveLight& record : lights.lights)
            order.push_back(record.light);
        return order;
    }
}

// [SECTION] Jobs against the reference
TEST(LightCullingJobs, EveryWorkerCountMakesTheReferencesRecordsInItsOrder)
{
    // Made once, outside the loop, so that every worker count culls the very same 1000 lights: 334
    // spots and 666 points. The references held here keep them alive across all the views.
    const std::vector<SharedLightData*> lights = StrewLights(1000, 12345u);
    for (int workers : {1, 2, 4, 8})
    {
        // Declared first and therefore destroyed last: the view and both record lists are gone
        // before the job system is shut down and the earlier one brought back.
        lightingtest::ScopedJobWorkers jobs(workers);
        CullingView view(1000);
        view.LookFrom(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
        for (SharedLightData* light : lights)
            view.AddGathered(*light);
        ActiveLights byJobs, byReference;
        lightingtest::CullWithJobs(view, byJobs);
        // Clears the counts and eye masks but keeps the gathered lights and spheres, so the
        // reference loop starts from the same input. The jobs have to come first, as the loop then
        // writes its own rectangles and masks into the view's arrays.
        view.ResetResults();
        lightingtest::CullByReference(view, byReference);
        // Fatal on purpose: the loop below indexes both lists with one counter and would run past
        // the end of the shorter one.
        ASSERT_EQ(byJobs.lights.size(), byReference.lights.size()) << workers << " workers";
        for (int g = 0; g < kActiveLightGroupCount; ++g)
            EXPECT_EQ(byJobs.groupCounts[g], byReference.groupCounts[g]) << workers << " workers, group " << g;
        // Records are compared position by position, so the right set in a different order fails
        // too. Splitting the lights into ranges must not change the order that one pass over them
        // gives.
        for (size_t i = 0; i < byJobs.lights.size(); ++i)
        {
            const char* field = "";
            ASSERT_TRUE(lightingtest::SameActiveLight(byJobs.lights[i], byReference.lights[i], field))
                << workers << " workers, record " << i << ": " << field;
        }
        // The strewn lights reach every group a positional light can be in.
        for (int g : {kActiveLightsSpot, kActiveLightsPoint, kActiveLightsOffScreenSpot, kActiveLightsOffScreenPoint})
            EXPECT_GT(byReference.groupCounts[g], 0) << g;
    }
    for (SharedLightData* light : lights)
        light->Release();
}

TEST(LightCullingJobs, WithoutPositionalLightsNoJobIsScheduled)
{
    // Room for four lights but none added, so the count is zero and scheduling has nothing to
    // split.
    CullingView view(4);
    ScheduleLightCullingJob(view.context);
    EXPECT_FALSE(view.context.cullingFence.HoldsJob());
    EXPECT_EQ(view.context.visibleCount, 0);
    EXPECT_EQ(view.context.fadeCount, 0);
    ActiveLights out;
    // Building must cope with a culling that never ran a job: with both counts at zero it appends
    // nothing.
    BuildLocalActiveLights(view.context, out);
    EXPECT_TRUE(out.lights.empty());
}

// [SECTION] Which lights take part
TEST(LightCullingValidity, IsLightValidForCullingTable)
{
    // One row: the light's raw settings, the layers it lights and the layers the camera draws,
    // with the expected verdict.
    struct Case
    {
        const char* name;
        int type;
        float intensity, range, spotAngle;
        int32_t mask;
        uint32_t lightLayers, cameraLayers;
        bool valid;
    };
    // Apart from its type, each rejected row spoils a single value of the first one, so a failure
    // points at one rule. In the layer row the light has only bit 3 and the camera every bit but
    // 3, so the masks share nothing. The directional row with range and angle 0 passes: those
    // limits count only for types that use them.
    const Case cases[] = {
        {"point", kLightPoint, 1, 10, 30, 0, ~0u, ~0u, true},
        {"baked", kLightPoint, 1, 10, 30, 0x20002, ~0u, ~0u, false},
        {"mixed", kLightPoint, 1, 10, 30, 0x4, ~0u, ~0u, true},
        {"no shared layer", kLightPoint, 1, 10, 30, 0, 1u << 3, ~(1u << 3), false},
        {"faint", kLightDirectional, 0.0005f, 10, 30, 0, ~0u, ~0u, false},
        {"point without range", kLightPoint, 1, 1e-9f, 30, 0, ~0u, ~0u, false},
        {"short spot", kLightSpot, 1, 0.0005f, 30, 0, ~0u, ~0u, false},
        {"narrow spot", kLightSpot, 1, 10, 0.0005f, 0, ~0u, ~0u, false},
        {"directional without range", kLightDirectional, 1, 0, 0, 0, ~0u, ~0u, true},
        {"area (always baked)", kLightArea, 1, 10, 30, 0, ~0u, ~0u, false},
    };
    for (const Case& c : cases)
    {
        SharedLightData* light = cameratest::NewLightData(c.type);
        light->m_Intensity = c.intensity;
        light->m_Range = c.range;
        light->m_SpotAngle = c.spotAngle;
        light->m_BakingOutput.lightmappingMask = c.mask;
        light->m_CullingMask = c.lightLayers;
        EXPECT_EQ(IsLightValidForCulling(*light, c.cameraLayers), c.valid) << c.name;
        light->Release();
    }
}

// [SECTION] The records in order
namespace
{
    // The callback is a plain function with nowhere to carry state, so the test hands it the
    // lights and reads back the number of calls through these statics. They must be set before the
    // callback is registered.
    int s_ExtraCalls = 0;
    SharedLightData* s_ExtraSpot = nullptr;
    SharedLightData* s_ExtraPoint = nullptr;

    // A particle system's lights: one spot and one point record, each with a reference.
    void AddExtraLights(LightCullingContext&, CullResults&, dynamic_array<ActiveLight>& out, int& count, int type)
    {
        ++s_ExtraCalls;
        SharedLightData* light = type == kLightSpot ? s_ExtraSpot : s_ExtraPoint;
        ActiveLight record = cameratest::DescribeActiveLight(*light);
        // The pushed record needs a reference of its own, apart from the one the test holds,
        // because TearDown releases one for each record in the list.
        light->Retain();
        out.push_back(record);
        ++count;
    }
}

TEST_F(LightCullingTest, TheRecordsComeInTheirGroupsAndTheFadeBandLast)
{
    // Two directional lights of equal weight: the expected order below shows that a tie keeps them
    // in the order they were made.
    Light* first = MakeDirectional(1.0f);
    Light* second = MakeDirectional(1.0f);
    MakeDirectional(0.0005f);  // not gathered
    Light* spot = MakeLocal(kLightSpot, Vector3f(0, 0, 10), 5.0f);
    Light* point = MakeLocal(kLightPoint, Vector3f(0, 0, 20), 3.0f);
    // 1.5 radii outside the right plane of a 60-degree view: (-cos 30, 0, sin 30).(x, 0, 10) = -3.
    const float x = (0.5f * 10.0f + 3.0f) / 0.8660254f;
    // Three units outside with radius 2 puts it in the fade band, which runs from one to two radii
    // (2 to 4 here). Its weight is 1 - (3 - 2) / 2 = 0.5.
    Light* outside = MakeLocal(kLightPoint, Vector3f(x, 0, 10), 2.0f);
    // These two are bare light data without a component, so gathering cannot find them; they reach
    // the records only through the callback.
    s_ExtraSpot = cameratest::NewLightData(kLightSpot, Vector3f(0, 0, 30));
    s_ExtraPoint = cameratest::NewLightData(kLightPoint, Vector3f(0, 0, 30));
    s_ExtraCalls = 0;
    GetRenderingCallbacks().additionalLights.Register(&AddExtraLights);

    CullingView view(16);
    ActiveLights out;
    Cull(view, out);
    // Unregistered before anything is checked, so that a fatal failure below cannot leave the
    // callback in place for later tests.
    GetRenderingCallbacks().additionalLights.Unregister(&AddExtraLights);
    EXPECT_EQ(s_ExtraCalls, 2) << "spot lights, then point lights";

    // Extra lights follow the gathered ones of their own type, so the extra spot stands before the
    // gathered point.
    const std::vector<const SharedLightData*> expected = {
        first->GetLightData(), second->GetLightData(), spot->GetLightData(), s_ExtraSpot,
        point->GetLightData(), s_ExtraPoint,          outside->GetLightData()};
    EXPECT_EQ(Order(out), expected);
    // The counts follow the record order: directional, spot, point, then fade-band spot and point.
    // Spots and points are 2 each because the extra light is counted with the gathered one; the
    // sum is the 7 records expected.
    const int counts[kActiveLightGroupCount] = {2, 2, 2, 0, 1};
    for (int g = 0; g < kActiveLightGroupCount; ++g)
        EXPECT_EQ(out.groupCounts[g], counts[g]) << g;
    EXPECT_TRUE(out.hasMainLight);
    ASSERT_EQ(out.lights.size(), expected.size());
    const ActiveLight& main = out.lights[0];
    EXPECT_TRUE(main.onScreen && main.castsVisibleShadows && !main.offScreen);
    // A directional light reaches everywhere, so its bounds are infinite and its rectangle covers
    // the full picture. Index 2 of a rectangle is its width, checked here for the second eye as
    // well.
    EXPECT_EQ(main.bounds.m_Extent.x, INFINITY);
    EXPECT_EQ(main.screenRects[1][2], 1.0f);
    EXPECT_EQ(main.fade, 1.0f);
    EXPECT_EQ(main.shadowedLightIndex, -1);

    const ActiveLight& faded = out.lights.back();
    EXPECT_FALSE(faded.onScreen);
    EXPECT_TRUE(faded.offScreen);
    EXPECT_NEAR(faded.fade, 0.5f, 1e-4f);
    EXPECT_EQ(faded.screenRects[0][2], 0.0f) << "no rectangle";
    EXPECT_EQ(out.lights[2].fade, 1.0f);
    EXPECT_TRUE(out.lights[2].onScreen);
    EXPECT_GT(out.lights[2].screenRects[0][2], 0.0f);

    // Each record holds a reference of its own; the gathered ones are given back.
    EXPECT_EQ(spot->GetLightData()->GetReferenceCount(), 2);
    EXPECT_EQ(s_ExtraSpot->GetReferenceCount(), 3) << "the test's, the callback list's, the record's";
    out.Clear();
    EXPECT_EQ(spot->GetLightData()->GetReferenceCount(), 1);
    // Drops the test's own reference; the one in the extra list remains until TearDown.
    s_ExtraSpot->Release();
    s_ExtraPoint->Release();
}

TEST_F(LightCullingTest, TheMainLightComesFirstAndTheDirectionalFlagsFollowTheLights)
{
    // Made first on purpose, so that only the weighting can put the bright light in front. With
    // the shadow factor the dim one weighs 1 x 16 = 16, still under 20.
    Light* dim = MakeDirectional(1.0f);
    Light* bright = MakeDirectional(20.0f);  // outweighs the dim one's shadows (x 16)
    bright->EditLightData().m_BakingOutput.lightmappingMask = kLightmappingMaskMixed | kLightmappingMaskMixedShadowmask;
    bright->ApplySettings();
    dim->EditLightData().m_Shadows.m_Type = kShadowHard;
    dim->ApplySettings();
    CullingView view(4);
    ActiveLights out;
    Cull(view, out);
    EXPECT_EQ(Order(out), (std::vector<const SharedLightData*>{bright->GetLightData(), dim->GetLightData()}));
    EXPECT_TRUE(out.directionalCastsShadows);
    EXPECT_TRUE(out.directionalHasShadowmaskBit);
    EXPECT_EQ(out.lights[0].bakeMode, kLightBakeModeMixed);
    EXPECT_FALSE(view.context.cullingFence.HoldsJob()) << "no positional light: no job";
}

TEST_F(LightCullingTest, AnUnsupportedTypeIsReportedAndSkipped)
{
    Light* odd = MakeLight(kLightPoint);
    // Written straight into the data with no ApplySettings after it, so the value stays as it is
    // until culling meets it.
    odd->EditLightData().m_Type = 5;  // past the checks: only a corrupt record gets here
    Light* point = MakeLocal(kLightPoint, Vector3f(0, 0, 10), 3.0f);
    // Has to exist before the culling runs, or the message would go by uncaptured.
    threads_test::LogCapture log;
    CullingView view(4);
    ActiveLights out;
    Cull(view, out);
    EXPECT_EQ(cameratest::CountMessages(log, "Unsupported light type"), 1);
    // The bad light costs only its own record; the valid point light is still gathered and culled.
    EXPECT_EQ(Order(out), (std::vector<const SharedLightData*>{point->GetLightData()}));
}

// [SECTION] Rectangles
TEST(LightCullingRects, AnInViewSpotWithoutARectangleJoinsTheFadeBandAtFullWeight)
{
    // Behind the eye, pointing away: its wide cone's sphere reaches into the view, its
    // pyramid lies wholly behind the near plane.
    SharedLightData* spot = cameratest::NewLightData(kLightSpot, Vector3f(0, 0, -1), Vector3f(0, 0, -1), 1.0f, 170.0f);
    CullingView view(1);
    // The sphere's radius is 1 / cos 85, about 11.5, while its centre lies only 1.3 behind the
    // near plane at 0.3. The sphere test therefore accepts the light, and only the rectangle step
    // finds nothing to show.
    view.AddGathered(*spot);
    ActiveLights out;
    lightingtest::CullWithJobs(view, out);
    ASSERT_EQ(out.lights.size(), 1u);
    EXPECT_EQ(out.groupCounts[kActiveLightsSpot], 0);
    EXPECT_EQ(out.groupCounts[kActiveLightsOffScreenSpot], 1);
    // The weight is set to 1, not worked out: the band's formula would give 1 - (1.3 - 11.5) /
    // 11.5, about 1.9, for a sphere this far inside.
    EXPECT_EQ(out.lights[0].fade, 1.0f);
    EXPECT_FALSE(out.lights[0].onScreen);
    out.Clear();
    spot->Release();
}

TEST(LightCullingRects, StereoMeasuresARectangleAndAnEyeBitPerEye)
{
    SharedLightData* point = cameratest::NewLightData(kLightPoint, Vector3f(0, 0, 20), Vector3f(0, 0, 1), 2.0f);
    CullingView view(1);
    view.AddGathered(*point);
    float mono[2][4];
    uint8_t mask = 0;
    ComputeLightScreenRect(view.context.parameters, *point, mono, mask);
    // Bit 0 stands for the first eye, and a mono view sets no other.
    EXPECT_EQ(mask, 1u);
    EXPECT_NEAR(mono[0][0] + mono[0][2] * 0.5f, 0.5f, 1e-5f) << "centred";
    EXPECT_EQ(mono[1][2], 0.0f) << "no second eye";

    view.SetStereo(-0.1f, 0.1f);
    float stereo[2][4];
    ComputeLightScreenRect(view.context.parameters, *point, stereo, mask);
    EXPECT_EQ(mask, 3u);
    // Device units span 2 across the picture and rectangles span 1, so a shift of 0.1 there moves
    // the rectangle by 0.05.
    EXPECT_NEAR(stereo[0][0], mono[0][0] - 0.05f, 1e-5f);
    EXPECT_NEAR(stereo[1][0], mono[0][0] + 0.05f, 1e-5f);
    ActiveLights out;
    lightingtest::CullWithJobs(view, out);
    ASSERT_EQ(out.lights.size(), 1u);
    // Set only when both eye bits are, that is for a mask of 3.
    EXPECT_TRUE(out.lights[0].twoEyes);
    EXPECT_NEAR(out.lights[0].screenRects[1][0], stereo[1][0], 1e-6f);

    // Moved out of the right eye's picture: one bit, one eye.
    view.SetStereo(0.0f, -3.0f);
    // The light's picture, centred on 0, moves to about -3 for the second eye, well left of the
    // edge at -1.
    ComputeLightScreenRect(view.context.parameters, *point, stereo, mask);
    EXPECT_EQ(mask, 1u);
    // The array still held the second eye's rectangle from the call before, so an eye that sees
    // nothing must have its rectangle zeroed, not left alone.
    EXPECT_EQ(stereo[1][2], 0.0f);
    out.Clear();
    point->Release();
}

// [SECTION] Active-light values
TEST(LightCullingRecords, TheNearAndFarFlagsKeepTheirMargins)
{
    struct Case
    {
        float z;
        bool nearFlag, farFlag;
    };
    // Near 1, far 100, radius 1: near when z - 1.27 <= 1.001, far when z + 1.27 >= 99.9.
    for (const Case& c : {Case{2.27f, true, false}, Case{2.28f, false, false}, Case{98.64f, false, true},
                          Case{98.62f, false, false}})
    {
        SharedLightData* point = cameratest::NewLightData(kLightPoint, Vector3f(0, 0, c.z), Vector3f(0, 0, 1), 1.0f);
        CullingView view(1);
        view.LookFrom(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 60.0f, 1.0f, 100.0f);
        const float rects[2][4] = {};
        ActiveLight record;
        // Called directly, without any culling, so the rectangles and the on-screen argument are
        // simply given. The z values sit just either side of each limit: 2.27 gives 1.00 and 2.28
        // gives 1.01 against 1.001; 98.64 gives 99.91 and 98.62 gives 99.89 against 99.9.
        SetupLocalActiveLight(view.context, *point, Vector4f(0, 0, c.z, 1.0f), rects, false, true, 1.0f, record);
        EXPECT_EQ(record.intersectsNearPlane, c.nearFlag) << c.z;
        EXPECT_EQ(record.reachesFarPlane, c.farFlag) << c.z;
        // The widened 1.27 belongs to the plane flags alone; the bounds keep the plain radius.
        EXPECT_EQ(record.bounds.m_Extent, Vector3f(1, 1, 1)) << c.z;
        // The setup took a reference for the record. A record outside an ActiveLights list has no
        // Clear to give it back, so it is released by hand.
        record.light->Release();
        point->Release();
    }
}

TEST(LightCullingRecords, ASpotsPyramidGivesItsBoundsAndPlaneFlags)
{
    // At z 5 looking down +z, range 4, a 90-degree cone: the base square's corners 4 out.
    SharedLightData* spot = cameratest::NewLightData(kLightSpot, Vector3f(0, 0, 5), Vector3f(0, 0, 1), 4.0f, 90.0f);
    CullingView view(1);
    view.LookFrom(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 60.0f, 1.0f, 8.5f);
    const float rects[2][4] = {{0, 0, 1, 1}};
    ActiveLight record;
    // About 5.66, the distance from the tip to a corner of the rim. It is larger than the range,
    // which the checks below depend on.
    const float radius = 4.0f * spot->m_InvCosHalfSpotAngle;
    SetupLocalActiveLight(view.context, *spot, Vector4f(0, 0, 5, radius), rects, false, true, 1.0f, record);
    // The pyramid runs from its tip at z 5 to its base at z 9, hence centre 7 and half depth 2.
    EXPECT_NEAR(record.bounds.m_Center.z, 7.0f, 1e-5f);
    EXPECT_NEAR(record.bounds.m_Extent.x, 4.0f, 1e-5f);
    EXPECT_NEAR(record.bounds.m_Extent.z, 2.0f, 1e-5f);
    // The sphere would reach back to 5 - 5.66, behind the eye, and set this flag; the pyramid,
    // which starts at 5, does not.
    EXPECT_FALSE(record.intersectsNearPlane) << "nearest point 5 away";
    EXPECT_TRUE(record.reachesFarPlane) << "the base at 9 beyond 8.5";
    EXPECT_TRUE(record.onScreen);
    // Carries the light's range of 4, not the culling sphere's larger radius.
    EXPECT_EQ(record.positionRange, Vector4f(0, 0, 5, 4));
    record.light->Release();

    // A far plane short of the spot's nearest point: not on screen after all.
    view.LookFrom(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 60.0f, 1.0f, 4.0f);
    ActiveLight hidden;
    // On screen is passed as true with a full rectangle, yet both must come out cleared: the tip
    // at 5 already lies beyond the far plane at 4.
    SetupLocalActiveLight(view.context, *spot, Vector4f(0, 0, 5, radius), rects, false, true, 1.0f, hidden);
    EXPECT_FALSE(hidden.onScreen);
    EXPECT_EQ(hidden.screenRects[0][2], 0.0f);
    hidden.light->Release();
    spot->Release();
}

TEST(LightCullingRecords, ShadowsShowWithinTheShadowDistanceAndTheCasterTest)
{
    SharedLightData* point = cameratest::NewLightData(kLightPoint, Vector3f(0, 0, 20), Vector3f(0, 0, 1), 2.0f);
    point->m_Shadows.m_Type = kShadowHard;
    const float rects[2][4] = {{0, 0, 1, 1}};
    struct Case
    {
        const char* name;
        float shadowDistance;
        bool sphere;
        Vector3f sphereCentre;
        bool casterAccepts;
        bool onScreen;
        bool casts;
    };
    // The light spans z 18 to 22, so a shadow distance of 17 falls short of it. With radii 10 and
    // 2 the shadow sphere touches it up to 12 apart: a centre at 25 is 5 away, one at 40 is 20
    // away. The refusing row repeats the overlapping one, so only the callback decides it. In the
    // last row the shadow distance is shorter than the near plane's 0.3.
    const Case cases[] = {
        {"within the distance", 50.0f, false, Vector3f(0, 0, 0), true, true, true},
        {"nearest point beyond it", 17.0f, false, Vector3f(0, 0, 0), true, true, false},
        {"fade band", 50.0f, false, Vector3f(0, 0, 0), true, false, false},
        {"shadow sphere overlaps", 50.0f, true, Vector3f(0, 0, 25), true, true, true},
        {"shadow sphere apart", 50.0f, true, Vector3f(0, 0, 40), true, true, false},
        {"casters refuse", 50.0f, true, Vector3f(0, 0, 25), false, true, false},
        {"shadows impossible", 0.2f, false, Vector3f(0, 0, 0), true, true, false},
    };
    for (const Case& c : cases)
    {
        CullingView view(1);
        view.LookFrom(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 60.0f, 0.3f, 100.0f, c.shadowDistance);
        LightCullingParameters& p = view.context.parameters;
        p.useShadowCullSphere = c.sphere;
        p.shadowCullSphereCenter = c.sphereCentre;
        // Set in every row, even where the sphere is switched off. The first row then has a sphere
        // 20 away, too far to touch the light, and still expects shadows, which shows that the
        // switch is respected.
        p.shadowCullSphereRadius = 10.0f;
        // A null callback accepts all casters. The plus turns the lambda into a plain function
        // pointer, which the conditional needs in order to share a type with nullptr.
        view.context.acceptsShadowCasterBounds = c.casterAccepts
                                                     ? nullptr
                                                     : +[](const LightCullingContext&, const AABB&) { return false; };
        ActiveLight record;
        SetupLocalActiveLight(view.context, *point, Vector4f(0, 0, 20, 2.0f), rects, false, c.onScreen, 1.0f, record);
        EXPECT_EQ(record.castsVisibleShadows, c.casts) << c.name;
        record.light->Release();
    }
    point->Release();
}

}  // namespace light_culling_tests
