// The realtime GI runtime's frame as the kit sees it: the lights it is sent, the update
// manager's rebuilds and what they register again, and a scene's GI folder by its build
// index.
#include <gtest/gtest.h>

#include <math.h>

#include <functional>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GI/Enlighten/GIEnvironmentCapture.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/Tests/GIRuntimeTestSupport.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/Scenes/LoadSceneOperation.h"
#include "Runtime/Objects/Scenes/PreloadManager.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Textures/TextureFormat.h"

namespace gi_runtime_update_tests
{
    using namespace enlighten_runtime_manager_tests;

    constexpr float kPi = 3.1415927f;
    constexpr float kSkyValue = 0.5f;

    // A sky of one grey on every face.
    bool CaptureGreySky(int resolution, float* values)
    {
        // The buffer holds the faces one after another with no padding, so one flat loop over
        // resolution * resolution * face count texels fills them all.
        const size_t count = size_t(resolution) * size_t(resolution) * kGIEnvironmentFaceCount;
        for (size_t i = 0; i < count; ++i)
        {
            float* texel = values + i * kGIEnvironmentTexelFloats;
            texel[0] = texel[1] = texel[2] = kSkyValue;
            texel[3] = 1.0f;
        }
        return true;
    }
    // Grey and dim stand in for the albedo and emission passes; the third entry is the environment
    // capture, without which a rebuild test would have no known sky value to look for.
    const GIMetaPassFunctions kMetaPassWithSky = {RenderGrey, RenderDim, CaptureGreySky};

    class RuntimeUpdateTest : public RuntimeTest
    {
    protected:
        // The one light the runtime knows and the kit's record of it.
        ::testing::AssertionResult OnlyLight(EnlightenRuntimeManager& m, Hash128& key, gikit::StoredLight& stored)
        {
            // The count is checked first because the read of element 0 needs it. The GUID is
            // derived from the runtime's key, so a kit light stored under another GUID counts as a
            // failure even when the runtime's own list looks right.
            if (m.GetLights().size() != 1)
                return ::testing::AssertionFailure() << m.GetLights().size() << " lights known";
            key = m.GetLights()[0].key;
            if (!m.GetUpdateManager()->FindLight(GuidFromHash(key), stored))
                return ::testing::AssertionFailure() << "the kit has no light under the known GUID";
            return ::testing::AssertionSuccess();
        }
    };

    // [SECTION] Lights
    TEST_F(RuntimeUpdateTest, AColourChangeRemovesTheOldGuidAndAddsTheNewOneInOneFrame)
    {
        Light* sun = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
        EnlightenRuntimeManager& m = Manager();
        m.UpdateSceneGI(kFolder);
        m.Update();
        Hash128 before, after;
        gikit::StoredLight stored;
        ASSERT_TRUE(OnlyLight(m, before, stored));
        EXPECT_EQ(1.0f, stored.colour[0]);

        // Lights are keyed by a hash of their data, so a new colour means a new key and a new
        // GUID. The kit is therefore sent a removal and an addition, and one Update has to do
        // both.
        sun->SetColor(ColorRGBAf(0.25f, 1.0f, 1.0f, 1.0f));
        m.Update();
        ASSERT_TRUE(OnlyLight(m, after, stored));
        EXPECT_NE(before, after);
        EXPECT_FALSE(m.GetUpdateManager()->FindLight(GuidFromHash(before), stored)) << "the old GUID is removed";
        EXPECT_EQ(1u, m.GetUpdateManager()->GetLightCount());
        // Looked up again after the failed search for the old GUID, so that the colour below is
        // surely read from the new record.
        ASSERT_TRUE(m.GetUpdateManager()->FindLight(GuidFromHash(after), stored));
        // The sRGB curve gives ((0.25 + 0.055) / 1.055) ^ 2.4 = 0.0509 for a red of 0.25.
        EXPECT_NEAR(0.0508761f, stored.colour[0], 1e-5f) << "the new red, made linear";
    }

    TEST_F(RuntimeUpdateTest, ALightWithoutBounceReachesTheKitOnlyOnceItsHashChanges)
    {
        Light* lamp = MakeLight(kLightPoint, Vector3f(0, 0, 1));
        // With no bounce the light adds nothing to indirect lighting, so the runtime keeps it in
        // its list but does not send it. ApplySettings must follow the edit for the light to take
        // up the new value.
        lamp->EditLightData().m_BounceIntensity = 0.0f;
        lamp->ApplySettings();
        EnlightenRuntimeManager& m = Manager();
        m.UpdateSceneGI(kFolder);
        // The first frame takes the light in; the second shows that a light already known is left
        // alone while its data stays the same.
        for (int frame = 0; frame < 2; ++frame)
        {
            m.Update();
            EXPECT_EQ(1u, m.GetLights().size()) << "known, so not tried every frame";
            EXPECT_EQ(0u, m.GetUpdateManager()->GetLightCount()) << frame;
        }
        // Asking for the update directly gives false as well, so the refusal lies in the enqueue
        // step and not merely in the frame's choice of lights.
        EXPECT_FALSE(m.EnqueueLightUpdate(m.GetLights()[0], *lamp->GetLightData()));
        EXPECT_EQ(0u, m.GetUpdateManager()->GetLightCount());

        // The bounce is part of the hashed data, so raising it changes the key, and the next
        // Update treats the light as changed and sends it for the first time.
        lamp->EditLightData().m_BounceIntensity = 1.0f;
        lamp->ApplySettings();
        m.Update();
        Hash128 key;
        gikit::StoredLight stored;
        ASSERT_TRUE(OnlyLight(m, key, stored));
        EXPECT_EQ(gikit::kLightPoint, stored.type);
        EXPECT_EQ(1.0f, stored.position[2]);
    }

    TEST_F(RuntimeUpdateTest, ASpotOfNinetyDegreesReachesTheKitWithItsConeAndInnerAngle)
    {
        Light* spot = MakeLight(kLightSpot, Vector3f(1, 2, 3), Vector3f(0, -1, 0));
        // The full angle is given: 90 degrees is a half angle of 45, so the kit should hold cos 45
        // = 0.7071 as its outer cosine, and doubling the acos gives pi / 2 back.
        spot->EditLightData().m_SpotAngle = 90.0f;
        spot->EditLightData().m_Range = 5.0f;
        spot->ApplySettings();
        EnlightenRuntimeManager& m = Manager();
        m.UpdateSceneGI(kFolder);
        m.Update();
        Hash128 key;
        gikit::StoredLight stored;
        ASSERT_TRUE(OnlyLight(m, key, stored));
        EXPECT_EQ(gikit::kLightSpot, stored.type);
        // The kit keeps the cosines of the half angles.
        EXPECT_NEAR(kPi / 2.0f, 2.0f * acosf(stored.cosOuter), 1e-5f);
        // The inner cone is narrower in tangent space: the outer half angle has a tangent of 1 (45
        // degrees), the inner one 0.71875, which makes a full inner angle of about 71.4 degrees,
        // or 1.2464 radians.
        EXPECT_NEAR(float(2.0 * atan(0.71875)), 2.0f * acosf(stored.cosInner), 1e-5f);
        EXPECT_NEAR(1.2464f, 2.0f * acosf(stored.cosInner), 1e-4f);
        EXPECT_EQ(5.0f, stored.range);
        EXPECT_NEAR(-1.0f, stored.direction[1], 1e-5f);
        EXPECT_NEAR(2.0f, stored.position[1], 1e-5f);
        // The shared falloff table came with it.
        EXPECT_NEAR(0.07932f, stored.falloff[0], 1e-5f);
        EXPECT_NEAR(0.886878f, stored.falloff[12], 1e-5f);
        EXPECT_EQ(1.0f, stored.falloff[13]);
    }

    TEST_F(RuntimeUpdateTest, TheKitsLightColourFollowsTheIntensityMode)
    {
        cameratest::ScopedGameManager<GraphicsSettings> graphics(kGraphicsSettingsSlot);
        Light* sun = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
        // The three components differ so that the order of scaling and conversion shows. With
        // intensity 2, green 0.5 gives 0.214 * 2 = 0.428 in linear mode, but 0.5 * 2 = 1, which
        // stays 1, in gamma mode.
        sun->EditLightData().m_Color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
        sun->EditLightData().m_Intensity = 2.0f;
        sun->EditLightData().m_BounceIntensity = 1.0f;
        EnlightenRuntimeManager& m = Manager();
        m.UpdateSceneGI(kFolder);
        struct Case
        {
            const char* what;
            bool linear;
            float r, g, b, a;
        };
        // Linear: each component made linear, then scaled; gamma: scaled, then made linear
        // (2 ^ 2.2 above 1), alpha scaled only.
        const Case cases[] = {
            {"linear intensity", true, 2.0f, 2.0f * 0.2140411f, 2.0f * 0.0508761f, 2.0f},
            {"gamma intensity", false, 4.5947934f, 1.0f, 0.2140411f, 2.0f},
        };
        // Both cases run on one manager and one light, so the second also passes through a change
        // of a light already sent, and OnlyLight fails if the first case's entry is left behind in
        // the runtime's list.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            graphics->SetLightsUseLinearIntensity(c.linear);
            // Must come after the mode is set and before Update, so that the light is set up under
            // the new mode when the runtime looks at it.
            sun->ApplySettings();
            m.Update();
            Hash128 key;
            gikit::StoredLight stored;
            ASSERT_TRUE(OnlyLight(m, key, stored));
            EXPECT_NEAR(c.r, stored.colour[0], 1e-4f);
            EXPECT_NEAR(c.g, stored.colour[1], 1e-5f);
            EXPECT_NEAR(c.b, stored.colour[2], 1e-5f);
            EXPECT_EQ(c.a, stored.colour[3]);
        }
    }

    // [SECTION] Rebuilding the update manager
    TEST_F(RuntimeUpdateTest, ARebuildRegistersSystemsProbeSetsLightsAndTheEnvironmentAgain)
    {
        SetGIMetaPassFunctions(&kMetaPassWithSky);
        cameratest::ScopedGameManager<RenderSettings> sky(kRenderSettingsSlot);
        cameratest::ScopedGameManager<GraphicsSettings> graphics(kGraphicsSettingsSlot);
        // Writes the share to all tiers, so the result does not depend on which tier is the active
        // one.
        auto setUsage = [&](int32_t percent) {
            for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
                graphics->GetTierSettingsForEditing(tier).realtimeGICPUUsage = percent;
        };
        MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
        // A quarter of four processors is one worker, all of them four.
        constexpr int32_t kProcessors = 4, kQuarterUsage = 25, kFullUsage = 100;
        struct Case
        {
            const char* what;
            std::function<void()> change;
        };
        // The lambdas hold references and run at c.change(), after the manager has been built
        // under the old values. One setting changes per case, so a missed trigger shows up under
        // its own name.
        const Case cases[] = {
            {"CPU usage", [&] { setUsage(kFullUsage); }},
            {"lightmaps mode",
             [&] {
                 // Toggles instead of setting a fixed mode, so it is a real change whatever mode
                 // the settings start with.
                 m_Settings->SetLightmapsMode(m_Settings->GetLightmapsMode() == kLightmapsModeDirectional ? kLightmapsModeNonDirectional
                                                                                                          : kLightmapsModeDirectional);
             }},
            {"output format",
             [&] {
                 bool& rgb9e5 = GetGraphicsCaps().supportsTextureFormat[kTexFormatRGB9e5Float];
                 rgb9e5 = !rgb9e5;
                 // The format is chosen by this call, so it has to follow the flip of the device
                 // flag.
                 SelectGIOutputFormat();
             }},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // Set before the manager is made: 25 percent of 4 processors is 1 worker, and the 100
            // percent left by the CPU case must not carry over into the next one.
            setUsage(kQuarterUsage);
            m_Manager.reset();
            EnlightenRuntimeManager& m = Manager();
            // Fixes the processor count before the first Update, so that the worker count does not
            // depend on the machine the test runs on.
            m.SetProcessorCount(kProcessors);
            m.UpdateSceneGI(kFolder);
            m.Update();
            ASSERT_EQ(1, m.GetWorkerThreadCount());
            Hash128 light;
            gikit::StoredLight stored;
            ASSERT_TRUE(OnlyLight(m, light, stored));
            float average[3];
            ASSERT_TRUE(m.GetUpdateManager()->FindEnvironment(m.GetEnvironmentGuid(), average));
            // A light only the old kit has shows the kit is a new one.
            const gikit::Guid stray{0x5, 0x5};
            // Sent straight to the kit, past the runtime, which therefore has no record of it and
            // cannot send it again. The real light's data serves as its contents.
            m.GetUpdateManager()->UpdateLight(stray, stored);

            c.change();
            // The change only marks the kit as outdated; the rebuild itself is done by the next
            // Update.
            EXPECT_TRUE(m.UpdateManagerNeedsRecreation());
            m.Update();
            EXPECT_FALSE(m.UpdateManagerNeedsRecreation());
            // The expected count follows the usage now in force: 4 after the CPU case, still 1
            // after the other two.
            EXPECT_EQ(CalculateWorkerThreadCount(kProcessors), m.GetWorkerThreadCount());
            EXPECT_EQ(GetGIOutputFormat(0), m.GetOutputFormatInUse());
            EXPECT_EQ(m_Settings->GetLightmapsMode(), m.GetLightmapsModeInUse());
            // Fetched after Update, because a reference taken earlier would point at the kit that
            // the rebuild replaced.
            HLRTManager& kit = *m.GetUpdateManager();
            EXPECT_FALSE(kit.FindLight(stray, stored)) << "a new kit";
            EXPECT_EQ(2u, m.GetRegisteredSystems().size());
            EXPECT_TRUE(m.HasRegisteredSystem(kRadA));
            EXPECT_TRUE(m.HasRegisteredSystem(kRadB));
            ASSERT_EQ(1u, m.GetRegisteredProbeSets().size());
            EXPECT_NE(nullptr, kit.FindProbeSet(m.GetRegisteredProbeSets()[0].value));
            EXPECT_EQ(1u, kit.GetLightCount());
            // The light itself did not change, so its key is the same and the new kit must hold it
            // under the same GUID as the old one.
            EXPECT_TRUE(kit.FindLight(GuidFromHash(light), stored)) << "the light sent again";
            ASSERT_TRUE(kit.FindEnvironment(m.GetEnvironmentGuid(), average)) << "the environment sent again";
            EXPECT_FLOAT_EQ(kSkyValue, average[0]);
        }
        // The last case leaves the RGB9e5 flag flipped, so the saved caps are put back and the
        // format is chosen again from them. The manager goes first, so that none is alive while
        // the format changes.
        m_Manager.reset();
        GetGraphicsCaps() = m_Caps;
        SelectGIOutputFormat();
    }

    // [SECTION] A scene's GI folder
    TEST_F(RuntimeUpdateTest, ASceneInTheBuildTakesItsPathFromTheBuildSettingsEntry)
    {
        GameManager* previousBuild = GetGameManagerIfExists(kBuildSettingsSlot);
        BuildSettings* build = static_cast<BuildSettings*>(
            Object::CreateInstanceOfType(::TypeOf<BuildSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        // Four entries make 0 to 3 the valid build indices; the scene with GI data comes last, so
        // index 3 is the edge and 4 is just past it.
        build->scenes = {"Assets/Intro.morva", "Assets/Menu.morva", "Assets/Lobby.morva", "gimgr:/Levels/Table.morva"};
        SetGameManager(kBuildSettingsSlot, build);
        // Remembered so that the end of the test destroys the scene manager only if this test made
        // it.
        const bool madeSceneManager = GetSceneManagerPtr() == nullptr;
        if (madeSceneManager)
            CreateSceneManager();

        struct Case
        {
            const char* what;
            int32_t buildIndex;
            const char* scenePath;
            size_t systems;
        };
        // Only the folder of "gimgr:/Levels/Table" holds GI data.
        const Case cases[] = {
            {"build index 3: entry 3", 3, "gimgr:/Elsewhere/Table.morva", 2},
            {"not in the build: the scene's own path", -1, "gimgr:/Levels/Table.morva", 2},
            {"a build index past the entries: nothing", 4, "gimgr:/Levels/Table.morva", 0},
        };
        gi_test::LogCapture log;
        for (const Case& c : cases)
        {
            // The first case gives the scene a path without GI data, so its two systems can only
            // come from entry 3. The last gives a path that has data, so finding none shows that a
            // bad index does not fall back to the scene's own path.
            SCOPED_TRACE(c.what);
            ResolvedSceneFiles files;
            files.path = c.scenePath;
            files.levelFilePath = "gi_scene_without_a_level_file";
            files.buildIndex = c.buildIndex;
            // A scene still loading is in the list with its path and build index; the load is
            // given up before it runs.
            MorvaScene* scene = nullptr;
            LoadSceneOperation* operation = GetSceneManager().BeginLoadScene(files, kSceneLoadAdditive, false, &scene);
            ASSERT_NE(nullptr, scene);
            // A fresh manager per case, so the systems counted below come from this scene alone.
            m_Manager.reset();
            EnlightenRuntimeManager& m = Manager();
            m.LoadSceneGI(scene->GetHandle());
            EXPECT_EQ(c.systems, m.GetRegisteredSystems().size());
            // A scene without GI data leaves the runtime without a kit: the update manager exists
            // only where systems were registered.
            EXPECT_EQ(c.systems != 0, m.GetUpdateManager() != nullptr);
            // The pending load is aborted first, then the preload queue is run to its end, and the
            // test's reference to the operation goes last, so the operation is still held while
            // the queue finishes.
            GetSceneManager().AbortLoadingScenes();
            GetPreloadManager().CompleteAll();
            if (operation)
                operation->Release();
        }
        if (madeSceneManager)
            DestroySceneManager();
        // The old settings return to the slot before the test's object is destroyed, so the slot
        // is not left pointing at a dead object.
        SetGameManager(kBuildSettingsSlot, previousBuild);
        DestroyObjectImmediate(build, true);
    }
}
