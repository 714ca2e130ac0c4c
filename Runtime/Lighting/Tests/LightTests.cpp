// The light component: its shared record's copy-on-write and defaults, the settings checks,
// the light list and the main-light choice, halos and flares, transform changes.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/Camera/Halos.h"
#include "Runtime/Camera/LensFlares.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Renderers/RenderingCommandBuffer.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace light_tests
{

using lightingtest::LightingFixture;

namespace
{
    class LightTest : public LightingFixture
    {
    protected:
        // Puts a T through three steps: construction, an instance id, then InitTexture for its
        // storage. The id has to be assigned before the push, since m_Loose keeps ids and not
        // pointers. InitTexture is checked with EXPECT_TRUE because a fatal ASSERT can't be used
        // in a function that returns a value.
        template<class T>
        T* MakeTexture(int width, int height, int imageCount)
        {
            T* texture = MORVA_NEW(T, kMemTexture)(kMemTexture, kCreateObjectDefault);
            texture->AssignNewInstanceID();
            m_Loose.push_back(texture->GetInstanceID());
            EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, imageCount, 1, 0));
            return texture;
        }
    };

    Vector3f Translation(const Matrix4x4f& m) { return Vector3f(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3)); }
}

// [SECTION] The shared record
TEST_F(LightTest, AChangeWhileAJobHoldsTheRecordLeavesTheJobsCopyAsItWas)
{
    Light* light = MakeLight(kLightPoint);
    light->SetColor(ColorRGBAf(1, 0, 0, 1));
    SharedLightData* held = light->GetSharedLightData();
    // GetSharedLightData adds no reference of its own, so the count goes from 1 to 2 here. The
    // record is now shared, and the next SetColor has to write to a new copy and drop the light's
    // reference to this one.
    held->Retain();  // what a culling job takes
    light->SetColor(ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(held->m_Color.r, 1.0f) << "the job's copy";
    EXPECT_EQ(held->m_Color.g, 0.0f);
    EXPECT_EQ(held->GetReferenceCount(), 1) << "only the job holds the old record";
    ASSERT_NE(light->GetLightData(), held);
    EXPECT_EQ(light->GetLightData()->GetReferenceCount(), 1) << "the light goes on with a copy of its own";
    EXPECT_EQ(light->GetColor().g, 1.0f);
    EXPECT_EQ(light->GetLightData()->m_Type, kLightPoint) << "every field copied";
    EXPECT_EQ(light->GetLightData()->m_OwnerInstanceID, light->GetInstanceID());

    // Unshared, a change writes in place.
    const SharedLightData* own = light->GetLightData();
    // With a count of 1 nobody else sees the record, so the pointer has to stay the same. Copying
    // at each change would pass the checks above; this one rules it out.
    light->SetColor(ColorRGBAf(0, 0, 1, 1));
    EXPECT_EQ(light->GetLightData(), own);
    held->Release();
}

// The light's own reference goes with the light, and the record lives on until the last Release.
// After DestroyGameObjects the light pointer is dangling, and only held may be used.
TEST_F(LightTest, AJobsRecordOutlivesTheLight)
{
    Light* light = MakeLight(kLightSpot);
    SharedLightData* held = light->GetSharedLightData();
    held->Retain();
    DestroyGameObjects();
    EXPECT_EQ(held->GetReferenceCount(), 1);
    EXPECT_EQ(held->m_Type, kLightSpot);
    held->Release();
}

TEST_F(LightTest, ANewLightHasTheDefaults)
{
    Light* light = MakeLooseLight();
    const SharedLightData& d = *light->GetLightData();
    EXPECT_TRUE(light->GetEnabled());
    EXPECT_FALSE(light->IsAddedToManager());
    // "No handle" is 0 for a halo but -1 for a flare.
    EXPECT_EQ(light->GetHaloHandle(), 0);
    EXPECT_EQ(light->GetFlareHandle(), -1);
    EXPECT_EQ(d.m_Type, kLightPoint);
    EXPECT_EQ(d.m_Range, 10.0f);
    EXPECT_EQ(d.m_Intensity, 1.0f);
    EXPECT_EQ(d.m_SpotAngle, 30.0f);
    // Both values come from half the spot angle: 30 / 2 = 15 degrees, cot 15 = 3.7320507 and 1 /
    // cos 15 = 1.0352762. A new default angle means new numbers here.
    EXPECT_FLOAT_EQ(d.m_CotanHalfSpotAngle, 3.7320507f);
    EXPECT_FLOAT_EQ(d.m_InvCosHalfSpotAngle, 1.0352762f);
    EXPECT_EQ(d.m_CookieSize, 10.0f);
    EXPECT_EQ(d.m_ColorTemperature, 6570.0f);
    EXPECT_FALSE(d.m_UseColorTemperature);
    EXPECT_FLOAT_EQ(d.m_AreaLightRange, 7.0533681f);
    EXPECT_EQ(d.m_Shadows.m_Type, 0);
    EXPECT_EQ(d.m_Shadows.m_Resolution, -1);
    EXPECT_EQ(d.m_Shadows.m_CustomResolution, -1);
    EXPECT_EQ(d.m_Shadows.m_Strength, 1.0f);
    EXPECT_EQ(d.m_Shadows.m_Bias, 0.05f);
    EXPECT_EQ(d.m_Shadows.m_NormalBias, 0.4f);
    EXPECT_EQ(d.m_Shadows.m_NearPlane, 0.2f);
    EXPECT_EQ(d.m_BakingOutput.probeOcclusionLightIndex, -1);
    EXPECT_EQ(d.m_BakingOutput.occlusionMaskChannel, -1);
    EXPECT_EQ(d.m_BakingOutput.lightmappingMask, 0);
    EXPECT_EQ(d.m_CullingMask, 0xFFFFFFFFu);
    EXPECT_EQ(d.m_BounceIntensity, 1.0f);
    EXPECT_EQ(d.m_RenderMode, kLightRenderModeAuto);
    EXPECT_EQ(d.m_Lightmapping, kLightmappingRealtime);
    EXPECT_EQ(d.GetCommandBuffers().GetEventCount(), kLightEventCount);
}

// The component's check clamps its record (the record's own table is in the camera
// area's tests): a copy first when a job holds it, the square-cookie error on the light.
TEST_F(LightTest, CheckConsistencyClampsACopyAndNamesTheLight)
{
    // The cookie and the angle go in before Retain, so the held record has the out-of-range 200 as
    // well and can show whether the check wrote to it.
    Light* light = MakeLight(kLightSpot);
    light->EditLightData().m_Cookie = PPtr<Texture>(MakeTexture<Texture2D>(128, 64, 1));
    light->EditLightData().m_SpotAngle = 200.0f;
    SharedLightData* held = light->GetSharedLightData();
    held->Retain();
    threads_test::LogCapture log;
    light->CheckConsistency();
    EXPECT_EQ(held->m_SpotAngle, 200.0f) << "the held record is untouched";
    EXPECT_EQ(light->GetLightData()->m_SpotAngle, 179.0f);
    // 128 x 64 isn't square, so the cookie reference is cleared as well as reported, while the
    // angle is only brought down from 200 to 179.
    EXPECT_EQ(light->GetLightData()->m_Cookie.GetInstanceID(), kInstanceIDNone);
    EXPECT_EQ(cameratest::CountMessages(log, "Spotlight cookies must be square (width and height must be equal)"), 1);
    held->Release();
}

// [SECTION] The light list
TEST_F(LightTest, TheListHoldsTheEnabledLightsOfActiveObjectsInTheOrderTheyCame)
{
    Light* a = MakeLight(kLightPoint);
    Light* off = MakeLight(kLightPoint);
    // off was listed ahead of b and leaves here, so its later return to the tail can be told from
    // a return to its old place.
    off->SetEnabled(false);
    Light* b = MakeLight(kLightSpot);
    // The last argument makes the game object inactive while the light itself stays enabled; a
    // listed light needs both.
    Light* hidden = MakeLight(kLightPoint, Vector3f(0, 0, 0), Vector3f(0, 0, 1), false);
    Light* loose = MakeLooseLight();
    loose->AwakeAfterLoad(0);
    EXPECT_EQ(ListedLights(), (std::vector<Light*>{a, b}));
    EXPECT_FALSE(off->IsAddedToManager());
    EXPECT_FALSE(hidden->IsAddedToManager());
    EXPECT_FALSE(loose->IsAddedToManager()) << "a light without a game object counts as inactive";

    off->SetEnabled(true);
    EXPECT_EQ(ListedLights(), (std::vector<Light*>{a, b, off})) << "enabled: at the tail";
    hidden->GetGameObjectPtr()->SetActive(true);
    EXPECT_EQ(ListedLights(), (std::vector<Light*>{a, b, off, hidden})) << "activated: at the tail";
    a->SetEnabled(false);
    EXPECT_EQ(ListedLights(), (std::vector<Light*>{b, off, hidden}));
    b->GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(ListedLights(), (std::vector<Light*>{off, hidden}));
    DestroyGameObjects();
    EXPECT_TRUE(ListedLights().empty()) << "a destroyed light leaves the list";
}

// Layer n is tested as bit n of the culling mask. With ~(1u << 5) the second light drops out for
// layer 5 and is back for layer 6. One array serves all four calls, and a call replaces what it
// holds: appending would give point, point, other in the second.
TEST_F(LightTest, GetLightsTakesTheTypeAndTheLayersBit)
{
    Light* point = MakeLight(kLightPoint);
    Light* other = MakeLight(kLightPoint);
    other->EditLightData().m_CullingMask = ~(1u << 5);
    Light* spot = MakeLight(kLightSpot);
    dynamic_array<Light*> found(kMemTempAlloc);
    GetLightManager().GetLights(kLightPoint, 5, found);
    EXPECT_EQ(std::vector<Light*>(found.begin(), found.end()), (std::vector<Light*>{point}));
    GetLightManager().GetLights(kLightPoint, 6, found);
    EXPECT_EQ(std::vector<Light*>(found.begin(), found.end()), (std::vector<Light*>{point, other}));
    GetLightManager().GetLights(kLightSpot, 0, found);
    EXPECT_EQ(std::vector<Light*>(found.begin(), found.end()), (std::vector<Light*>{spot}));
    GetLightManager().GetLights(kLightDirectional, 0, found);
    EXPECT_TRUE(found.empty());
}

// [SECTION] The main light
namespace
{
    // One row of the table: up to three directional lights and the index that has to be chosen, or
    // -1 for none. Entries past count are zeroed by the initialisation and no light is made from
    // them.
    struct MainLightCase
    {
        const char* name;
        struct Entry
        {
            float intensity;
            bool shadows;
            int renderMode;
        } lights[3];
        int count;
        int expected;
    };

    class MainLightTest : public LightTest, public ::testing::WithParamInterface<MainLightCase> {};
}

TEST_P(MainLightTest, SelectMainLightWeighsIntensityLuminanceAndShadows)
{
    const MainLightCase& c = GetParam();
    std::vector<Light*> lights;
    for (int i = 0; i < c.count; ++i)
    {
        Light* light = MakeLight(kLightDirectional);
        SharedLightData& d = light->EditLightData();
        d.m_Intensity = c.lights[i].intensity;
        d.m_Shadows.m_Type = c.lights[i].shadows ? kShadowSoft : kShadowNone;
        d.m_RenderMode = c.lights[i].renderMode;
        // The same grey on each light keeps colour out of the comparison and leaves the decision
        // to intensity, shadows and render mode.
        d.m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
        light->ApplySettings();
        lights.push_back(light);
    }
    EXPECT_EQ(SelectMainLight(lights.data(), (int)lights.size()), c.expected) << c.name;
    Light* main = GetLightManager().FindMainDirectionalLight(false);
    EXPECT_EQ(main, c.expected >= 0 ? lights[(size_t)c.expected] : nullptr) << c.name;
}

// A light with shadows counts 16 times its intensity, and a later light wins only with a strictly
// greater weight. So 15.9 against 1 x 16 = 16 picks the second, while 16 against 16 stays with the
// first. Render mode 2 takes a light out even when it is the only one, but a weight of 0 is still
// a candidate.
INSTANTIATE_TEST_SUITE_P(
    Weights, MainLightTest,
    ::testing::Values(MainLightCase{"equal weights: the first", {{1, false, 0}, {1, false, 0}}, 2, 0},
                      MainLightCase{"the brighter", {{1, false, 0}, {2, false, 0}}, 2, 1},
                      MainLightCase{"shadows under 16 times", {{15.9f, false, 0}, {1, true, 0}}, 2, 1},
                      MainLightCase{"exactly 16 times: the earlier", {{16, false, 0}, {1, true, 0}}, 2, 0},
                      MainLightCase{"render mode 2 never", {{1, false, 2}, {0.5f, false, 0}}, 2, 1},
                      MainLightCase{"only render mode 2", {{1, false, 2}}, 1, -1},
                      MainLightCase{"weight 0 still chosen", {{0, false, 0}}, 1, 0},
                      MainLightCase{"none", {}, 0, -1}));

// baked has the greater intensity, 4 against 0.5, and wins as long as visibility isn't asked for;
// with true it is passed over for the dimmer light. The point light has the highest intensity, 8,
// but only directional lights are candidates.
TEST_F(LightTest, TheMainDirectionalLightOfVisibleOnesSkipsWhatCullingWouldNot)
{
    Light* dim = MakeLight(kLightDirectional);
    dim->EditLightData().m_Intensity = 0.5f;
    dim->ApplySettings();
    Light* baked = MakeLight(kLightDirectional);
    baked->EditLightData().m_Intensity = 4.0f;
    baked->EditLightData().m_BakingOutput.lightmappingMask = kLightmappingMaskBaked;
    baked->ApplySettings();
    MakeLight(kLightPoint)->EditLightData().m_Intensity = 8.0f;
    EXPECT_EQ(GetLightManager().FindMainDirectionalLight(false), baked);
    EXPECT_EQ(GetLightManager().FindMainDirectionalLight(true), dim) << "a baked light is never culled in";
}

// [SECTION] Halos and flares
TEST_F(LightTest, AHaloOnAnInactiveObjectIsRegisteredWhenTheObjectBecomesActive)
{
    HaloManager* halos = GetHaloManagerPtr();
    ASSERT_NE(halos, nullptr);
    // The manager may already hold records, so the checks compare with this count and not with 0.
    const size_t before = halos->GetRecords().size();
    Light* light = MakeLight(kLightPoint, Vector3f(1, 2, 3), Vector3f(0, 0, 1), false);
    light->EditLightData().m_DrawHalo = true;
    light->EditLightData().m_Range = 4.0f;
    light->ApplySettings();
    EXPECT_EQ(light->GetHaloHandle(), 0);
    EXPECT_EQ(halos->GetRecords().size(), before);

    light->GetGameObjectPtr()->SetActive(true);
    ASSERT_NE(light->GetHaloHandle(), 0);
    ASSERT_EQ(halos->GetRecords().size(), before + 1);
    // A new record goes to the end. This is a reference into the manager's own storage, so it
    // isn't used again once the disable below changes the records.
    const HaloRecord& record = halos->GetRecords().back();
    EXPECT_EQ(record.handle, light->GetHaloHandle());
    EXPECT_EQ(record.position, Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(record.size, 4.0f * 0.5f) << "range x the halo strength (0.5 without render settings)";
    EXPECT_EQ(record.layers, 1u) << "layer 0";

    light->SetEnabled(false);
    EXPECT_EQ(light->GetHaloHandle(), 0);
    EXPECT_EQ(halos->GetRecords().size(), before);
    light->SetEnabled(true);
    light->EditLightData().m_DrawHalo = false;
    light->ApplySettings();
    EXPECT_EQ(light->GetHaloHandle(), 0) << "switched off: deleted";
    EXPECT_EQ(halos->GetRecords().size(), before);
}

// A handle needs both a flare and a listed light. Deactivating gives the handle back but the light
// keeps its flare, so activation alone brings a handle again. It need not be the same number, and
// the test only asks that it isn't -1. SetFlare(nullptr) drops it while the light is still listed.
TEST_F(LightTest, AFlareIsRegisteredWhileTheLightIsListedAndGivenBackAfter)
{
    Flare* flare = static_cast<Flare*>(
        Object::CreateInstanceOfType(::TypeOf<Flare>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    flare->Reset();
    m_Loose.push_back(flare->GetInstanceID());
    Light* light = MakeLight(kLightDirectional);
    EXPECT_EQ(light->GetFlareHandle(), -1);
    light->SetFlare(flare);
    EXPECT_NE(light->GetFlareHandle(), -1);
    light->GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(light->GetFlareHandle(), -1);
    light->GetGameObjectPtr()->SetActive(true);
    EXPECT_NE(light->GetFlareHandle(), -1) << "back with the light";
    light->SetFlare(nullptr);
    EXPECT_EQ(light->GetFlareHandle(), -1);
}

// [SECTION] Transform changes
TEST_F(LightTest, TransformChangesReachTheRecordOnlyWhileTheLightIsListed)
{
    Light* light = MakeLight(kLightPoint, Vector3f(1, 0, 0));
    EXPECT_EQ(Translation(light->GetLightData()->m_LocalToWorld), Vector3f(1, 0, 0));
    Transform& transform = *light->GetGameObjectPtr()->QueryComponent<Transform>();
    transform.SetPosition(Vector3f(2, 0, 0));
    EXPECT_EQ(Translation(light->GetLightData()->m_LocalToWorld), Vector3f(2, 0, 0));
    EXPECT_EQ(light->GetLightData()->m_LightSourceData.position.x, 2.0f) << "the derived values follow";

    light->SetEnabled(false);
    // The transform goes to 3 while the record stays at 2. Joining the list reads the transform
    // afresh, so a move made in between isn't lost.
    transform.SetPosition(Vector3f(3, 0, 0));
    EXPECT_EQ(Translation(light->GetLightData()->m_LocalToWorld), Vector3f(2, 0, 0)) << "not listed: not followed";
    light->SetEnabled(true);
    EXPECT_EQ(Translation(light->GetLightData()->m_LocalToWorld), Vector3f(3, 0, 0)) << "taken when added";

    // No scale: the inverse is the inverse of the rotation and translation alone.
    transform.SetLocalScale(Vector3f(4, 4, 4));
    // With the scale of 4 in it, the inverse would have -3 / 4 = -0.75 here, and the forward
    // matrix 4 at (0, 0). The record gives -3 and 1, so lengths in light space stay in world
    // units.
    const Matrix4x4f& m = light->GetLightData()->m_WorldToLocal;
    EXPECT_FLOAT_EQ(m.Get(0, 3), -3.0f);
    EXPECT_FLOAT_EQ(light->GetLightData()->m_LocalToWorld.Get(0, 0), 1.0f);
}

}  // namespace light_tests
