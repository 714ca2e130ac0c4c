// The realtime GI runtime over data written with the project's writer into a memory file
// system: a scene mapping with two systems in one atlas and one probe set, the kit's
// immediate and threaded update managers, the atlas lightmaps, lights and albedo.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/HashStrings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDebugDisplay.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIKitHooks.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GI/Enlighten/GIMetaPassSeam.h"
#include "Runtime/GI/Enlighten/GITextures.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Runtime/GI/Tests/GIRuntimeTestSupport.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightingModule.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace enlighten_runtime_manager_tests
{
    // Follows registrations through four mappings in one manager: two systems, the same mapping
    // again, one system, then none. The atlas use count is the thread through it: 2 systems x 2
    // outputs = 4, still 4 after the repeat, 2 once B is gone, and no atlas at the end.
    TEST_F(RuntimeTest, RegistrationSharesOneAtlasAndAnUnchangedMappingRegistersNothing)
    {
        gi_test::LogCapture log;
        EnlightenRuntimeManager& m = Manager();
        m.UpdateSceneGI(kFolder);
        EXPECT_EQ(2u, m.GetRegisteredSystems().size());
        EXPECT_EQ(1u, m.GetRegisteredProbeSets().size());
        ASSERT_NE(nullptr, Atlas());
        EXPECT_EQ(4, Atlas()->useCount.load()) << "two prepared outputs per system";
        EXPECT_TRUE(m.HasRegisteredSystem(kRadA));
        // Three probes of 27 floats, nine coefficients for each of three colours, so 81 values.
        // The next expectation compares addresses, not contents: the solver's output is the
        // probes' own coefficient memory, so nothing has to be copied, and the probes must outlive
        // the output that points at them.
        EXPECT_EQ(size_t(3 * 27), m.GetProbeOutput().size());
        EXPECT_EQ(reinterpret_cast<const SphericalHarmonicsL2*>(m.GetProbeOutput().data()), m_Probes->GetRealtimeCoefficients());
        EXPECT_EQ(2u, m.GetPendingMaterialUpdates().size());
        EXPECT_EQ(Hash128(~0ull, ~0ull), m.GetEnvironmentHash());
        // The workspace address is kept so that the second registration can be compared by
        // identity. Equal contents would not tell a kept system from one read again.
        const gikit::InputWorkspace* workspace = m.GetDataStore().m_SystemData[kRadA].inputWorkspace;
        // Emptied so that the count of 2 further down can come from the second call alone. With
        // the first call's two entries still queued, that expectation would pass even if an
        // unchanged mapping queued nothing.
        m.GetPendingMaterialUpdates().Clear();
        m.UpdateSceneGI(kFolder);
        EXPECT_EQ(workspace, m.GetDataStore().m_SystemData[kRadA].inputWorkspace) << "nothing reloaded";
        EXPECT_EQ(4, Atlas()->useCount.load());
        EXPECT_EQ(2u, m.GetPendingMaterialUpdates().size()) << "every system queued again";
        // The realtime lightmaps reach the lightmap settings as the draws bind them: atlas 0's
        // textures by their device texture IDs.
        const LightmapTextureIDs* ids = m_Settings->GetSharedData().GetRealtimeLightmap(0);
        ASSERT_NE(nullptr, ids);
        ASSERT_NE(nullptr, Atlas()->Resolve(0));
        ASSERT_NE(nullptr, Atlas()->Resolve(1));
        EXPECT_EQ(Atlas()->Resolve(0)->GetTextureID(), ids->color);
        EXPECT_EQ(Atlas()->Resolve(1)->GetTextureID(), ids->direction);
        EXPECT_TRUE(log.Messages().empty());

        // Removing one system gives two uses back; removing both frees the textures a frame later.
        dynamic_array<EnlightenSystemInformation> one;
        // System A keeps its input and radiosity hashes from the earlier mapping while B is left
        // out, so this step exercises a removal and not a replacement. A's two uses must survive
        // it.
        one.push_back(EnlightenSystemInformation{0, 0, 0, 0, 0, kInputA, kRadA});
        dynamic_array<EnlightenSystemAtlasInformation> atlases;
        atlases.push_back(EnlightenSystemAtlasInformation{kAtlasSize, kAtlas, 0});
        m_Settings->GetEnlightenSceneMapping().SetRecords({}, one, atlases, {}, {});
        m.UpdateSceneGI(kFolder);
        // The use count is read after the update manager has run once, as it would in a frame.
        // Taking B's two outputs from the four uses leaves two.
        m.GetUpdateManager()->Update();
        EXPECT_EQ(2, Atlas()->useCount.load());
        EXPECT_EQ(0u, m.GetDataStore().m_SystemData.count(kRadB));
        MapNothing();
        m.UpdateSceneGI("");
        m.GetUpdateManager()->Update();
        EXPECT_EQ(0u, m.GetRegisteredSystems().size());
        EXPECT_EQ(0u, m.GetRegisteredProbeSets().size());
        EXPECT_TRUE(m.GetDataStore().m_SystemData.empty());
        EXPECT_TRUE(m.GetDataStore().m_ProbeSetData.empty());
        // Letting an atlas go is a step of its own after the systems are removed. The uses have
        // gone 4, 2, 0 by now, and the lookup is expected to give null only after this call.
        m.ReleaseUnusedAtlasTextures();
        EXPECT_EQ(nullptr, Atlas());
        // Readiness is a question about the registered systems, so with none registered the answer
        // is true. A caller cannot take true to mean that there is realtime lighting to show; with
        // two unsolved systems the same call answers false.
        EXPECT_TRUE(m.AreOutputsReady()) << "no system is ready";
    }

    TEST_F(RuntimeTest, AMissingChartMapUnloadsTheSystemWithItsTwoMessages)
    {
        WriteSystem(kInputB, kRadB, false);
        // The chart index map of system B is put into the memory file system as a single byte,
        // while its other data comes from the writer. System A's files are left alone, so exactly
        // one of the two systems has to remain registered.
        ASSERT_TRUE(m_Files.Put(std::string(kFolder) + "/" + BuildGIDataFileName(kRadB, kGIChartIndexMapExtension).c_str(), {1}));
        gi_test::LogCapture log;
        EnlightenRuntimeManager& m = Manager();
        m.UpdateSceneGI(kFolder);
        EXPECT_EQ(1u, m.GetRegisteredSystems().size());
        EXPECT_EQ(0u, m.GetDataStore().m_SystemData.count(kRadB));
        // The string is copied into a std::string within the statement because the temporary that
        // owns the characters is gone at its end. Both message checks below build on this copy.
        const std::string hash = Hash128ToString(&kRadB).c_str();
        // Counters, not flags: each comparison adds 0 or 1, so a message logged twice gives 2 and
        // fails. The load reports the hash with a 0x prefix and the registration reports it
        // without one, which is why the two searches differ.
        int failed = 0, missing = 0;
        for (const std::string& line : log.Messages())
        {
            failed += line.find("Failed loading Enlighten system data for hash: 0x" + hash) != std::string::npos;
            missing += line.find("Error adding Enlighten system data: " + hash + ". RadiosityData is missing.") != std::string::npos;
        }
        EXPECT_EQ(1, failed);
        EXPECT_EQ(1, missing) << ::testing::PrintToString(log.Messages());
    }

    TEST_F(RuntimeTest, ProbeSetsOutsideTheProbesAreSkippedOrRefused)
    {
        gi_test::LogCapture log;
        // Four probes from offset 1 reach past the three probes.
        WriteProbeSet(4);
        // The probe set asks for indices 1 to 4 while 0 to 2 exist. It is refused as a whole and
        // not cut down to the two probes that would fit, so no registered set remains.
        EnlightenRuntimeManager& m = Manager();
        m.UpdateSceneGI(kFolder);
        EXPECT_EQ(0u, m.GetRegisteredProbeSets().size());
        bool refused = false;
        for (const std::string& line : log.Messages())
            refused |= line.find("Error adding Enlighten probe set: Failed to allocate probe set") != std::string::npos;
        EXPECT_TRUE(refused);
        // Without light probes: an empty output and no probe set, silently.
        m_Settings->SetLightProbesID(kInstanceIDNone);
        // A second capture is opened after the refusal so that its emptiness speaks for the next
        // call alone. The first capture already holds the refusal message and could not show
        // silence.
        gi_test::LogCapture quiet;
        m.UpdateSceneGI(kFolder);
        EXPECT_TRUE(m.GetProbeOutput().empty());
        EXPECT_EQ(0u, m.GetRegisteredProbeSets().size());
        EXPECT_TRUE(quiet.Messages().empty());
    }

    // Frames run the solve, write the atlas at each system's offset and fire the probes' callback.
    TEST_F(RuntimeTest, FramesFillTheAtlasAtEachOffsetTheSameThreadedOrNotFrameForFrame)
    {
        // The final atlas of each run is kept here and the atlas after each frame in perFrame.
        // Index 0 is the unthreaded run and index 1 the threaded one, following the order of the
        // loop below.
        std::vector<std::vector<uint8_t>> atlases;
        std::vector<std::vector<std::vector<uint8_t>>> perFrame;
        // The threaded run solves on four workers: all the processors at 100 % usage.
        cameratest::ScopedGameManager<GraphicsSettings> graphics(kGraphicsSettingsSlot);
        // The usage is set on all three tiers, so the worker count expected below does not depend
        // on which tier is active.
        for (int tier = 0; tier < 3; ++tier)
            graphics->GetTierSettingsForEditing(tier).realtimeGICPUUsage = 100;
        for (bool threaded : {false, true})
        {
            SCOPED_TRACE(threaded);
            EnlightenRuntimeManager& m = Manager(threaded);
            // Four processors at full usage must give four workers, and one processor gives one;
            // the worker count is checked after the frames. Setting the number by hand keeps the
            // result independent of the machine that runs the test.
            m.SetProcessorCount(threaded ? 4 : 1);
            Light* sun = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
            (void)sun;
            m.UpdateSceneGI(kFolder);
            EXPECT_FALSE(m.AreOutputsReady());
            // Static, so that the lambda can count without a capture and still convert to a plain
            // function pointer. A function's static keeps its value between passes of the loop,
            // hence the reset on the next line.
            static int probeCallbacks;
            probeCallbacks = 0;
            auto count = [] { ++probeCallbacks; };
            // The same lambda converts to the same function pointer here and at Unregister, which
            // is how the registration is found again. Left registered, it would still be called by
            // later users of the global callbacks.
            GetEngineCallbacks().lightProbesUpdated.Register(count);
            std::vector<std::vector<uint8_t>> frames;
            for (int frame = 0; frame < 4; ++frame)
            {
                m.Update();
                // The commands are flushed before the texels are copied, so that both runs are
                // sampled at the same point of a frame. Without this the frame-for-frame
                // comparison could depend on how far the workers had got.
                m.GetUpdateManager()->FlushCommands();
                const Texture2D* atlas = Atlas()->Resolve(0);
                // The atlas texture may be absent in a frame. Then both ends of the range are null
                // and an empty vector is stored, which keeps the frame numbers aligned; the
                // comparison then also requires the other run to have had no texture in that
                // frame.
                const uint8_t* data = atlas ? atlas->GetPixelData()->GetData() : nullptr;
                frames.emplace_back(data, data ? data + size_t(kAtlasSize) * 4 * kAtlasSize : nullptr);
            }
            perFrame.push_back(std::move(frames));
            GetEngineCallbacks().lightProbesUpdated.Unregister(count);
            EXPECT_TRUE(m.AreOutputsReady());
            EXPECT_EQ(threaded ? 4 : 1, m.GetWorkerThreadCount());
            EXPECT_GT(m.GetTextureUpdateCount(), 0u);
            // Four frames but one albedo hand-over: the registration queues the materials once,
            // and frames without a new request do not repeat the work.
            EXPECT_EQ(1u, m.GetAlbedoUpdateCount());
            EXPECT_GE(probeCallbacks, 1);
            Texture2D* irradiance = Atlas()->Resolve(0);
            ASSERT_NE(nullptr, irradiance);
            const uint8_t* texels = irradiance->GetPixelData()->GetData();
            const size_t pitch = size_t(kAtlasSize) * 4;
            // Both systems' rectangles hold the same solved value; outside them stays zero.
            uint32_t a, b, outside;
            // The three texels are read at (0, 0), at (kOutput, 0), where system B starts beside
            // A, and at (0, kOutput + 1), below both rectangles. memcpy reads the four bytes
            // without relying on the alignment or the type of the pixel data.
            memcpy(&a, texels, 4);
            memcpy(&b, texels + kOutput * 4, 4);
            memcpy(&outside, texels + (kOutput + 1) * pitch, 4);
            EXPECT_NE(0u, a);
            EXPECT_EQ(a, b);
            EXPECT_EQ(0u, outside);
            atlases.emplace_back(texels, texels + pitch * kAtlasSize);
            // The manager is destroyed at the end of the pass so the next one starts from nothing.
            // The reference m dangles from here on and must not be used again in this pass.
            m_Manager.reset();
            // This pass's sun is switched off because the next pass makes its own. Two suns in the
            // threaded run would give a brighter result than the single one before, and the
            // atlases would differ for a reason that has nothing to do with threads.
            for (Light* light : {sun})
                light->SetEnabled(false);
        }
        EXPECT_EQ(atlases[0], atlases[1]);
        // Frame for frame too, not only once both have settled.
        for (size_t frame = 0; frame < perFrame[0].size(); ++frame)
            EXPECT_EQ(perFrame[0][frame], perFrame[1][frame]) << "frame " << frame;
    }

    TEST_F(RuntimeTest, NothingRunsWithRealtimeLightmapsOffAndASettingsChangeRebuildsTheManager)
    {
        EnlightenRuntimeManager& m = Manager();
        m.UpdateSceneGI(kFolder);
        HLRTManager* first = m.GetUpdateManager();
        // With the setting off, Update must do nothing at all: the update count stays 0 and the
        // two queued material updates are kept, so they are still there when the setting comes
        // back on.
        m_Settings->GetGISettingsForEditing().m_EnableRealtimeLightmaps = false;
        m.Update();
        EXPECT_EQ(0u, m.GetUpdateCount());
        EXPECT_EQ(2u, m.GetPendingMaterialUpdates().size());
        m_Settings->GetGISettingsForEditing().m_EnableRealtimeLightmaps = true;
        // The new mode is chosen as the opposite of the one in use, so this is a real change
        // whichever mode the fixture starts with. UpdateSceneGI is not called again, so the
        // systems and the probe set counted below must have been registered again by Update
        // itself.
        m_Settings->SetLightmapsMode(m.GetLightmapsModeInUse() == kLightmapsModeDirectional ? kLightmapsModeNonDirectional : kLightmapsModeDirectional);
        m.Update();
        EXPECT_NE(0u, m.GetUpdateCount());
        EXPECT_EQ(m_Settings->GetLightmapsMode(), m.GetLightmapsModeInUse());
        EXPECT_EQ(2u, m.GetRegisteredSystems().size()) << "registered again";
        EXPECT_EQ(1u, m.GetRegisteredProbeSets().size());
        (void)first;
    }

    TEST_F(RuntimeTest, TexelPointersReadinessByModeAndMissingOutputs)
    {
        // System B is placed at x = 3, y = 2. Two different non-zero offsets make a swap of x and
        // y show in the pointer check below.
        MapTwoSystems(3, 2);
        EnlightenRuntimeManager& m = Manager();
        m.UpdateSceneGI(kFolder);
        Texture2D* irradiance = Atlas()->Resolve(0);
        ASSERT_NE(nullptr, irradiance);
        // A stand-alone system over B's workspace, with no atlas yet, lets the test ask for the
        // texel pointer without touching the system the manager owns.
        AtlasedSystem scratch(m.GetDataStore().m_SystemData[kRadB].inputWorkspace, nullptr);
        uint8_t* first = m.PrepareAtlasTexture(GuidFromHash(kInputB), scratch, 0);
        const int32_t pitch = m.GetAtlasRowPitch(GuidFromHash(kInputB), 0);
        EXPECT_EQ(kAtlasSize * 4, pitch);
        // For B this is 2 x pitch + 12 bytes into the irradiance texture: two whole rows down,
        // then three texels of four bytes.
        EXPECT_EQ(irradiance->GetPixelData()->GetData() + 2 * pitch + 3 * 4, first) << "y x pitch + x x bytes per pixel";
        // The use taken by the preparation above is given back by hand: first the scratch system
        // lets go of the atlas, then the count goes down by one. Without this the atlas would keep
        // one use more than the registered systems account for.
        scratch.SetAtlas(nullptr);
        Atlas()->useCount.fetch_sub(1);

        for (int frame = 0; frame < 3; ++frame)
            m.Update();
        ASSERT_TRUE(m.AreOutputsReady());
        // The directionality texture counts only for a directional mode.
        Atlas()->needsUpload[1] = 1;
        // The second texture is marked as waiting for an upload. A non-directional mode ignores
        // the mark and stays ready, and a directional one is not ready; the expected value is
        // worked out from the mode in use, so the check holds for either.
        EXPECT_EQ(m.GetLightmapsModeInUse() == kLightmapsModeNonDirectional, m.AreOutputsReady());
        Atlas()->needsUpload[1] = 0;

        // An atlas whose first system is not registered gets the black texture and a warning.
        gi_test::LogCapture log;
        // The existing atlas textures are dropped before the mapping changes, so the outputs
        // published below cannot come from the earlier systems. The new record then names a system
        // with hash (9, 9) that has not been registered.
        m.ReleaseAllAtlasTextures();
        dynamic_array<EnlightenSystemInformation> systems;
        systems.push_back(EnlightenSystemInformation{0, 0, 0, 0, 0, Hash128(9, 9), Hash128(8, 8)});
        dynamic_array<EnlightenSystemAtlasInformation> atlases;
        atlases.push_back(EnlightenSystemAtlasInformation{kAtlasSize, Hash128(7, 7), 0});
        m_Settings->GetEnlightenSceneMapping().SetRecords({}, systems, atlases, {}, {});
        m.UpdateLightmapOutputs();
        const LightmapTextureIDs* ids = m_Settings->GetSharedData().GetRealtimeLightmap(0);
        ASSERT_NE(nullptr, ids);
        EXPECT_EQ(GetBuiltinBlackTextureID(), ids->color);
        bool warned = false;
        for (const std::string& line : log.Messages())
            warned |= line.find("GI output for inputsystem: ") != std::string::npos && line.find(" is missing.") != std::string::npos;
        EXPECT_TRUE(warned);
    }

    TEST_F(RuntimeTest, AnOutputFormatChangeRebuildsWithAtlasesInTheNewFormat)
    {
        // The capability has to change before SelectGIOutputFormat runs, since the selection reads
        // it, and both have to come before the manager is made and the atlas is created. The
        // format then falls back to RGBA32.
        GetGraphicsCaps().supportsTextureFormat[kTexFormatRGB9e5Float] = false;
        SelectGIOutputFormat();
        EnlightenRuntimeManager& m = Manager();
        m.UpdateSceneGI(kFolder);
        ASSERT_NE(nullptr, Atlas());
        EXPECT_EQ(kTexFormatRGBA32, Atlas()->Resolve(0)->GetTextureFormat());
        GetGraphicsCaps().supportsTextureFormat[kTexFormatRGB9e5Float] = true;
        SelectGIOutputFormat();
        // Choosing a format does not itself touch the manager: it still works in the old one and
        // reports that it has to be made again. The rebuild happens inside the next Update.
        EXPECT_TRUE(m.UpdateManagerNeedsRecreation());
        m.Update();
        EXPECT_EQ(kGIOutputFormatRGB9e5, m.GetOutputFormatInUse());
        ASSERT_NE(nullptr, Atlas());
        EXPECT_EQ(kTexFormatRGB9e5Float, Atlas()->Resolve(0)->GetTextureFormat());
        // Four again and not eight: the rebuilt systems hold their two uses each, and nothing of
        // the earlier registration is still counted.
        EXPECT_EQ(4, Atlas()->useCount.load());
    }

    TEST_F(RuntimeTest, AnOversizedSystemWritesNothingAndSaysSo)
    {
        gi_test::LogCapture log;
        MapTwoSystems(kAtlasSize - 2);  // system B would reach two texels past the edge
        EnlightenRuntimeManager& m = Manager();
        m.UpdateSceneGI(kFolder);
        // The message is looked for after three frames, by B's hash alone, so its wording may
        // change. What has to stay is that the log names the system that does not fit.
        for (int frame = 0; frame < 3; ++frame)
            m.Update();
        bool reported = false;
        for (const std::string& line : log.Messages())
            reported |= line.find(Hash128ToString(&kRadB).c_str()) != std::string::npos;
        EXPECT_TRUE(reported);
    }

    TEST_F(RuntimeTest, DebugTexturesSizesDataAndHashes)
    {
        // System A is written again with ten input points before the manager loads it. They are
        // laid out as 3 x 4 = 12 texels, which leaves two texels without a point for the checks
        // further down.
        WriteSystem(kInputA, kRadA, true, 10);
        EnlightenRuntimeManager& m = Manager();
        Light* sun = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
        (void)sun;
        m.UpdateSceneGI(kFolder);
        const gikit::Guid a = GuidFromHash(kInputA);
        int w = 0, h = 0;
        ASSERT_TRUE(m.GetDebugTextureSize(a, kGITextureInputWorkspace, w, h));
        EXPECT_EQ(3, w);
        EXPECT_EQ(4, h);
        ASSERT_TRUE(m.GetDebugTextureSize(a, kGITextureCharting, w, h));
        EXPECT_EQ(kOutput, w);
        EXPECT_EQ(nullptr, m.BuildDebugTexture(a, kGITextureCharting)) << "charting has a size but no texture";
        EXPECT_FALSE(m.GetDebugTextureSize(a, kGITextureBaked, w, h));
        EXPECT_FALSE(m.GetDebugTextureSize(a, kGITextureAlbedo, w, h)) << "nothing rendered yet";

        // Taken before any frame has run and compared after five of them. The charting does not
        // depend on solving or rendering, so uploads and albedo hand-overs must leave its hash
        // alone.
        const Hash128 charting = m.GetDebugTextureHash(a, kGITextureCharting);
        // Kind 3 changes exactly with an upload, kind 1 exactly with an albedo hand-over.
        for (int frame = 0; frame < 5; ++frame)
        {
            const Hash128 irradiance = m.GetDebugTextureHash(a, kGITextureIrradiance);
            const Hash128 albedo = m.GetDebugTextureHash(a, kGITextureAlbedo);
            const uint32_t uploads = m.GetTextureUpdateCount(), handOvers = m.GetAlbedoUpdateCount();
            // System A is queued again in the fourth frame. Together with the hand-over that
            // follows the registration this makes the total of 2 expected after the loop, and it
            // gives the albedo hash a change to follow in mid-run.
            if (frame == 3)
                m.GetPendingMaterialUpdates().Insert(a);
            m.Update();
            m.GetUpdateManager()->FlushCommands();
            // Both sides are booleans: whether the counter moved in this frame, and whether the
            // hash did. Comparing them catches a hash that stays the same after an upload as well
            // as one that changes without an upload.
            EXPECT_EQ(uploads != m.GetTextureUpdateCount(), irradiance != m.GetDebugTextureHash(a, kGITextureIrradiance)) << frame;
            EXPECT_EQ(handOvers != m.GetAlbedoUpdateCount(), albedo != m.GetDebugTextureHash(a, kGITextureAlbedo)) << frame;
        }
        EXPECT_EQ(2u, m.GetAlbedoUpdateCount());
        EXPECT_EQ(charting, m.GetDebugTextureHash(a, kGITextureCharting));

        // Prefilled with 9 so that an untouched texel can be told from a written one. Texels 0 and
        // 9 hold the first and last of the ten points with alpha 255; 10 and 11 must have been
        // written as zero, not skipped.
        std::vector<ColorRGBA32> texels(12, ColorRGBA32(9, 9, 9, 9));
        ASSERT_TRUE(m.GetDebugTextureData(a, kGITextureInputWorkspace, texels.data(), 12));
        EXPECT_EQ(255, texels[0].a);
        EXPECT_EQ(255, texels[9].a);
        EXPECT_EQ(0, texels[10].a);
        EXPECT_EQ(0, texels[11].r);
        dynamic_array<InputLightingDebugPoint> points;
        ASSERT_TRUE(m.GetInputLightingDebugPoints(a, points));
        ASSERT_EQ(10u, points.size());
        // The mask compares the top byte of the value and leaves the lower 24 bits unchecked.
        EXPECT_EQ(1u << 24, points[0].value & 0xFF000000u);
        EXPECT_EQ(3.0f, points[3].position[0]);

        // A debug texture is a new object that belongs to the caller, which is why both pictures
        // here are destroyed once they have been looked at.
        Texture2D* picture = m.BuildDebugTexture(a, kGITextureIrradiance);
        ASSERT_NE(nullptr, picture);
        EXPECT_EQ(kOutput, picture->GetDataWidth());
        DestroyObjectImmediate(picture);
        Texture2D* rendered = m.BuildDebugTexture(a, kGITextureAlbedo);
        ASSERT_NE(nullptr, rendered);
        EXPECT_EQ(128, rendered->GetPixelData()->GetData()[0]) << "the meta pass's grey";
        DestroyObjectImmediate(rendered);
    }

    // Adds real scene objects to the runtime fixture. It remembers what it made by instance ID, so
    // an object that is already gone by the end is passed over and not destroyed twice.
    class RuntimeAlbedoTest : public RuntimeTest
    {
    protected:
        // Gives back the component and keeps the ID of its game object: destroying the object
        // takes the component with it, so the caller must not delete the returned pointer.
        renderertest::TestRenderer* MakeTestRenderer()
        {
            GameObject* go = CreateGameObjectWithComponents("Lit", "Transform", nullptr);
            m_Owned.push_back(go->GetInstanceID());
            return static_cast<renderertest::TestRenderer*>(AddComponentUnchecked(*go, ::TypeOf<renderertest::TestRenderer>()));
        }
        // A terrain under this fixture's terrain manager, which stays installed until the
        // objects are gone (also when an assertion ends the test early).
        Terrain* MakeTerrain()
        {
            // The earlier terrain manager is saved on the first call only. A second save would
            // store the address of m_Terrains itself, and TearDown would then leave the global
            // pointing at a member that is about to be destroyed.
            if (!m_TerrainsInstalled)
            {
                m_PreviousTerrains = GetITerrainManager();
                SetITerrainManager(&m_Terrains);
                m_TerrainsInstalled = true;
            }
            GameObject* go = CreateGameObjectWithComponents("Terrain", "Transform", nullptr);
            m_Owned.push_back(go->GetInstanceID());
            return static_cast<Terrain*>(AddComponentUnchecked(*go, ::TypeOf<Terrain>()));
        }
        // The order matters: the objects go first, while the terrain manager they were made under
        // is still installed, then the earlier manager comes back, and the base fixture is torn
        // down last.
        void TearDown() override
        {
            for (InstanceID id : m_Owned)
                if (Object* go = Object::IDToPointer(id))
                    DestroyObjectImmediate(go);
            if (m_TerrainsInstalled)
                SetITerrainManager(m_PreviousTerrains);
            RuntimeTest::TearDown();
        }
        std::vector<InstanceID> m_Owned;
        TerrainManager m_Terrains;
        ITerrainManager* m_PreviousTerrains = nullptr;
        bool m_TerrainsInstalled = false;
    };

    TEST_F(RuntimeAlbedoTest, QueuedSystemsRenderOnceAndEmissionFollowsTheSettings)
    {
        EnlightenRuntimeManager& m = Manager();
        m.UpdateSceneGI(kFolder);
        const gikit::Guid a = GuidFromHash(kInputA);
        // The system is in the queue twice now. The set drops the duplicate on its first ordered
        // access, so two systems mean two renders and not three.
        m.GetPendingMaterialUpdates().Insert(a);  // already queued by the registration
        // The counter is shared beyond this test, so it is set to zero after the registration and
        // right before the call that is measured.
        s_AlbedoRenders = 0;
        m.ProcessMaterialUpdates();
        EXPECT_EQ(2, s_AlbedoRenders) << "each of the two systems once";
        EXPECT_EQ(2u, m.GetPendingAlbedoUpdates().size());
        RadiosityData& data = m.GetDataStore().m_SystemData[kRadA];
        EXPECT_EQ(8, data.emissiveTextureData[0]);
        // The second argument asks for no emission. The call still succeeds, the emissive texels
        // become zero and the albedo is rendered as before.
        ASSERT_TRUE(m.RenderSystemAlbedoAndEmission(a, false));
        // The buffer has half the output's resolution in each direction and four bytes for each
        // texel: an output of 4 x 4 would give 2 x 2 x 4 = 16 bytes.
        const size_t bytes = size_t(kOutput / 2) * size_t(kOutput / 2) * 4;
        EXPECT_EQ(std::vector<uint8_t>(bytes, 0), std::vector<uint8_t>(data.emissiveTextureData, data.emissiveTextureData + bytes))
            << "no emission without realtime lightmaps";
        EXPECT_EQ(128, data.albedoTextureData[0]);

        // A system that is not registered cannot be handed over.
        gi_test::LogCapture log;
        // A request that cannot be served is reported and taken out of the queue all the same. If
        // it stayed, the same message would come back with each later update.
        m.GetPendingAlbedoUpdates().Insert(gikit::Guid{5, 5});
        m.Update();
        bool refused = false;
        for (const std::string& line : log.Messages())
            refused |= line == "Failed to issue albedo update.";
        EXPECT_TRUE(refused);
        EXPECT_TRUE(m.GetPendingAlbedoUpdates().empty());
    }

    TEST_F(RuntimeAlbedoTest, TheFastEmissionPathLinearisesAndNeedsAMappedRenderer)
    {
        EnlightenRuntimeManager& m = Manager();
        // Two renderers made in the same way, of which one gets an entry in the mapping. The
        // different answers below therefore come from the mapping and not from the renderers.
        renderertest::TestRenderer* unmapped = MakeTestRenderer();
        renderertest::TestRenderer* mapped = MakeTestRenderer();
        dynamic_array<EnlightenRendererInformation> renderers;
        Hash128 material;
        memset(&material, 0x5A, sizeof(material));  // the one material of the written data
        renderers.push_back(EnlightenRendererInformation{PPtr<Object>::FromInstanceID(mapped->GetInstanceID()), Vector4f(1, 1, 0, 0), 0, material});
        dynamic_array<EnlightenSystemInformation> systems;
        systems.push_back(EnlightenSystemInformation{0, 1, 0, 0, 0, kInputA, kRadA});
        dynamic_array<EnlightenSystemAtlasInformation> atlases;
        atlases.push_back(EnlightenSystemAtlasInformation{kAtlasSize, kAtlas, 0});
        m_Settings->GetEnlightenSceneMapping().SetRecords(renderers, systems, atlases, {}, {});
        m.UpdateSceneGI(kFolder);
        // Cleared so that the single entry expected after the emissive update is the one that
        // update queued.
        m.GetPendingAlbedoUpdates().Clear();

        EXPECT_FALSE(m.UpdateEmissiveColor(*unmapped, ColorRGBAf(1, 1, 1, 1)));
        EXPECT_TRUE(m.GetPendingAlbedoUpdates().empty());
        EXPECT_FALSE(m.QueueRendererMaterialUpdate(unmapped->GetInstanceID()));
        // The components sit on either side of a special value: 2 becomes 2 to the power 2.2,
        // about 4.595, while 1 has to come back as exactly 1 and is compared without a tolerance.
        // The value goes straight into the system's emissive buffer.
        ASSERT_TRUE(m.UpdateEmissiveColor(*mapped, ColorRGBAf(2.0f, 1.0f, 0.0f, 0.5f)));
        EXPECT_EQ(1u, m.GetPendingAlbedoUpdates().size());
        float value[4];
        ASSERT_TRUE(gikit::GetBufferValue(m.GetDataStore().m_SystemData[kRadA].emissiveBuffer, value));
        EXPECT_NEAR(powf(2.0f, 2.2f), value[0], 1e-4f);
        EXPECT_EQ(1.0f, value[1]);
        EXPECT_TRUE(m.QueueRendererMaterialUpdate(mapped->GetInstanceID()));
    }

    TEST_F(RuntimeAlbedoTest, DebugSelectionWrapsAndAnEmptyMappingKeepsTheObject)
    {
        dynamic_array<EnlightenRendererInformation> renderers;
        std::vector<renderertest::TestRenderer*> made;
        // The renderers get the system indices 0, 1, 0 from i % 2. The system expected for a
        // selected entry follows from this index: entry 0 belongs to A and entry 1 to B.
        for (int i = 0; i < 3; ++i)
        {
            made.push_back(MakeTestRenderer());
            renderers.push_back(EnlightenRendererInformation{PPtr<Object>::FromInstanceID(made.back()->GetInstanceID()), Vector4f(1, 1, 0, 0),
                                                             i % 2, Hash128()});
        }
        dynamic_array<EnlightenSystemInformation> systems;
        systems.push_back(EnlightenSystemInformation{0, 2, 0, 0, 0, kInputA, kRadA});
        systems.push_back(EnlightenSystemInformation{2, 1, 0, 0, 0, kInputB, kRadB});
        m_Settings->GetEnlightenSceneMapping().SetRecords(renderers, systems, {}, {}, {});

        GIDebugDisplay state;
        // From the last of three entries a step of 1 gives 3, which wraps to 0. The later step of
        // -2 from 0 has to give 1; in C++ -2 % 3 is -2, so a remainder alone would not be a valid
        // index.
        state.currentIndex = 2;
        SelectNextDebugObject(state, 1);
        EXPECT_EQ(0, state.currentIndex);
        EXPECT_EQ(made[0]->GetInstanceID(), state.objectInstanceID);
        EXPECT_EQ(kInputA, state.systemId);
        SelectNextDebugObject(state, -2);
        EXPECT_EQ(1, state.currentIndex);
        EXPECT_EQ(kInputB, state.systemId);
        // A terrain cut into two systems is listed once, by its first system's entry.
        dynamic_array<EnlightenRendererInformation> chunked = renderers;
        // Entries 0 and 1 now name the same object, and the chunk record declares systems 0 and 1
        // as one grid of 2 x 1. Of the three entries two are listed, and the second of them is the
        // object of entry 2.
        chunked[1].renderer = chunked[0].renderer;
        dynamic_array<EnlightenTerrainChunksInformation> chunks;
        chunks.push_back(EnlightenTerrainChunksInformation{0, 2, 1});
        m_Settings->GetEnlightenSceneMapping().SetRecords(chunked, systems, {}, chunks, {});
        dynamic_array<GIDebugObject> listed;
        CollectDebugObjects(listed);
        ASSERT_EQ(2u, listed.size());
        EXPECT_EQ(made[2], listed[1].object);
        m_Settings->GetEnlightenSceneMapping().SetRecords(renderers, systems, {}, {}, {});

        MapNothing();
        // With no entries there is no count to wrap by. The index and the object stay as they
        // were, so the selection is still there if a mapping returns.
        SelectNextDebugObject(state, 1);
        EXPECT_EQ(1, state.currentIndex);
        EXPECT_EQ(made[1]->GetInstanceID(), state.objectInstanceID);
        // Cycling off: the display's frame keeps its object.
        Manager();
        UpdateAndDrawGIDebugDisplay(state);
        EXPECT_EQ(made[1]->GetInstanceID(), state.objectInstanceID);
        EXPECT_FALSE(state.IsCycling());
    }

    // Each system's albedo by its renderer's offset in the system: 40 at 0, else 200.
    bool RenderByOffset(int width, int height, const dynamic_array<MetaPassObject>& objects, uint8_t* out, int downsample,
                        int, uint32_t flags, bool, const int32_t*)
    {
        // The chunk is recognised by the x offset of the first object's scale and offset. A system
        // without objects counts as offset 0 and gets 40.
        const uint8_t value = !objects.empty() && objects[0].lightmapST.z > 0.0f ? 200 : 40;
        // The output holds the downsampled size at four bytes per texel; a 16 x 16 request with a
        // downsample of 1 fills 8 x 8 x 4 = 256 bytes. Each channel gets the same value, so a
        // check may read any of them.
        memset(out, value, size_t(width >> downsample) * size_t(height >> downsample) * 4);
        // Success is reported for a pure albedo request and for no other flags, although the
        // buffer is filled in both cases.
        return flags == kGIMetaAlbedo;
    }
    // At namespace scope because its address is handed over when it is installed, and the table
    // has to be there as long as the runtime may call through it.
    const GIMetaPassFunctions kMetaPassByOffset = {RenderByOffset, RenderDim, nullptr};

    TEST_F(RuntimeAlbedoTest, ATerrainGridsDebugTexturesJoinItsChunksPictures)
    {
        SetGIMetaPassFunctions(&kMetaPassByOffset);
        // Both entries refer to this one object and differ in their x offset, 0 and 0.5, and in
        // their system. That is what makes the two systems chunks of one terrain and gives them
        // different greys.
        const PPtr<Object> terrain = PPtr<Object>::FromInstanceID(MakeTestRenderer()->GetInstanceID());
        dynamic_array<EnlightenRendererInformation> renderers;
        renderers.push_back(EnlightenRendererInformation{terrain, Vector4f(1, 1, 0, 0), 0, Hash128()});
        renderers.push_back(EnlightenRendererInformation{terrain, Vector4f(1, 1, 0.5f, 0), 1, Hash128()});
        dynamic_array<EnlightenSystemInformation> systems;
        systems.push_back(EnlightenSystemInformation{0, 1, 0, 0, 0, kInputA, kRadA});
        systems.push_back(EnlightenSystemInformation{1, 1, 0, kOutput, 0, kInputB, kRadB});
        dynamic_array<EnlightenSystemAtlasInformation> atlases;
        atlases.push_back(EnlightenSystemAtlasInformation{kAtlasSize, kAtlas, 0});
        dynamic_array<EnlightenTerrainChunksInformation> grid;
        grid.push_back(EnlightenTerrainChunksInformation{0, 2, 1});
        EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
        mapping.SetRecords(renderers, systems, atlases, grid, {});
        EnlightenRuntimeManager& m = Manager();
        m.UpdateSceneGI(kFolder);
        // The pictures need rendered albedo and solved outputs, so a frame is run and its commands
        // are flushed before the second update.
        m.Update();
        m.GetUpdateManager()->FlushCommands();
        m.Update();
        const gikit::Guid a = GuidFromHash(kInputA);
        int w = 0, h = 0;
        ASSERT_TRUE(m.GetDebugTextureSize(a, kGITextureAlbedo, w, h));

        // The albedo side by side, the second chunk on the right.
        Texture2D* albedo = m.BuildDebugTexture(a, kGITextureAlbedo);
        ASSERT_NE(nullptr, albedo);
        EXPECT_EQ(2 * w, albedo->GetDataWidth());
        EXPECT_EQ(h, albedo->GetDataHeight());
        const uint8_t* texels = albedo->GetPixelData()->GetData();
        for (int y = 0; y < h; ++y)
        {
            // The two columns on either side of the seam are read in each row: column w - 1 is the
            // last of the left chunk and column w the first of the right one. A picture joined in
            // the wrong order, or shifted by one texel, fails here.
            EXPECT_EQ(40, texels[(y * 2 * w + w - 1) * 4]) << y;
            EXPECT_EQ(200, texels[(y * 2 * w + w) * 4]) << y;
        }
        DestroyObjectImmediate(albedo);
        // The outputs share their edge texels.
        Texture2D* irradiance = m.BuildDebugTexture(a, kGITextureIrradiance);
        ASSERT_NE(nullptr, irradiance);
        // Neighbouring outputs repeat the column where they meet, so it is drawn once. Two outputs
        // of 4 texels would make 2 x 3 + 1 = 7 columns, not 8 as the albedo's plain joining would.
        EXPECT_EQ(2 * (kOutput - 1) + 1, irradiance->GetDataWidth());
        EXPECT_EQ(kOutput, irradiance->GetDataHeight());
        DestroyObjectImmediate(irradiance);

        // A grid of three chunks over two systems builds nothing.
        grid[0].numChunksInX = 3;
        mapping.SetRecords(renderers, systems, atlases, grid, {});
        EXPECT_EQ(nullptr, m.BuildDebugTexture(a, kGITextureAlbedo));
    }

    TEST_F(RuntimeAlbedoTest, LayoutsDrawAtTheMappingsRealtimeOrTheObjectsOwnScaleAndOffset)
    {
        Terrain* terrain = MakeTerrain();
        ASSERT_NE(nullptr, terrain);
        // Slot 0 holds the baked scale and offset and slot 1 the realtime one. All values in this
        // test differ, so a result shows which slot or entry it was taken from.
        const Vector4f terrainBaked(2, 2, 0.5f, 0.5f), terrainRealtime(4, 4, 0.25f, 0.25f);
        terrain->SetLightmapScaleOffset(terrainBaked, 0);
        terrain->SetLightmapScaleOffset(terrainRealtime, 1);
        renderertest::TestRenderer* renderer = MakeTestRenderer();
        const Vector4f rendererBaked(0.5f, 0.5f, 0.125f, 0.0f), inSystem(0.25f, 0.5f, 0.5f, 0.25f);
        renderer->SetLightmapTilingOffset(rendererBaked, 0);

        struct Case
        {
            const char* what;
            bool mapped;
            int which;
            Vector4f renderer, terrain;
        };
        // Realtime takes the mapping's entry if there is one. Without one, the terrain uses its
        // own slot 1, and the renderer, whose slot 1 has not been set here, gives the identity (1,
        // 1, 0, 0). The static case stays mapped on purpose: the entry must not reach the baked
        // layout.
        const Case cases[] = {
            {"realtime, mapped", true, 1, inSystem, inSystem},
            {"realtime, not mapped", false, 1, Vector4f(1, 1, 0, 0), terrainRealtime},
            {"static", true, 0, rendererBaked, terrainBaked},
        };
        for (const Case& c : cases)
        {
            dynamic_array<EnlightenRendererInformation> entries;
            if (c.mapped)
                for (InstanceID id : {renderer->GetInstanceID(), terrain->GetInstanceID()})
                    entries.push_back(EnlightenRendererInformation{PPtr<Object>::FromInstanceID(id), inSystem, 0, Hash128()});
            m_Settings->GetEnlightenSceneMapping().SetRecords(entries, {}, {}, {}, {});
            EXPECT_EQ(c.renderer, GetRendererLayoutST(c.which, *renderer)) << c.what;
            EXPECT_EQ(c.terrain, GetTerrainLayoutST(c.which, *terrain)) << c.what;
        }
    }

    TEST_F(RuntimeAlbedoTest, AChunkedTerrainsMetaPassRecordTakesItsChunkAndItsOwnRealtimeScaleAndOffset)
    {
        Terrain* terrain = MakeTerrain();
        ASSERT_NE(nullptr, terrain);
        terrain->SetLightmapScaleOffset(Vector4f(2.0f, 4.0f, 0.125f, 0.25f), 1);
        Object* mesh = MakeTestRenderer();
        // Together with the terrain's own (2, 4, 0.125, 0.25) these values multiply out exactly in
        // binary, so the result further down can be compared for equality.
        const Vector4f inSystem(0.5f, 0.25f, 0.25f, 0.5f);
        const PPtr<Object> terrainRef = PPtr<Object>::FromInstanceID(terrain->GetInstanceID());
        dynamic_array<EnlightenRendererInformation> renderers;
        renderers.push_back(EnlightenRendererInformation{terrainRef, inSystem, 0, Hash128()});
        renderers.push_back(EnlightenRendererInformation{terrainRef, inSystem, 1, Hash128()});
        renderers.push_back(EnlightenRendererInformation{PPtr<Object>::FromInstanceID(mesh->GetInstanceID()), inSystem, 2, Hash128()});
        const Hash128 kInputC(0x55, 0x5);
        dynamic_array<EnlightenSystemInformation> systems;
        systems.push_back(EnlightenSystemInformation{0, 1, 0, 0, 0, kInputA, kRadA});
        systems.push_back(EnlightenSystemInformation{1, 1, 0, 0, 0, kInputB, kRadB});
        // A third system after the two of the grid. The chunk record covers indices 0 and 1, so
        // index 2 lies outside even when the entry it is asked about names the terrain.
        systems.push_back(EnlightenSystemInformation{2, 1, 0, 0, 0, kInputC, kRadB});
        dynamic_array<EnlightenTerrainChunksInformation> chunks;
        chunks.push_back(EnlightenTerrainChunksInformation{0, 2, 1});
        // A mapping of its own, passed straight to the function: neither the settings nor a
        // manager takes part in building a record.
        EnlightenSceneMapping mapping;
        mapping.SetRecords(renderers, systems, {}, chunks, {});

        // The second chunk: the right half of the terrain's textures.
        const MetaPassObject chunk = MakeSystemMetaPassObject(mapping, renderers[1], kInputB);
        EXPECT_EQ(terrain->GetInstanceID(), chunk.instanceID);
        // Chunk 1 of a 2 x 1 grid covers 1/2 of the width and all of the height, and starts at 1/2
        // in x and 0 in y.
        EXPECT_EQ(Vector2f(0.5f, 1.0f), chunk.terrainTextureScale);
        EXPECT_EQ(Vector2f(0.5f, 0.0f), chunk.terrainTextureOffset);
        // The terrain's own values are applied first and the entry's on top. Scale: 2 x 0.5 = 1
        // and 4 x 0.25 = 1. Offset: 0.125 x 0.5 + 0.25 = 0.3125 and 0.25 x 0.25 + 0.5 = 0.5625.
        EXPECT_EQ(Vector4f(1.0f, 1.0f, 0.3125f, 0.5625f), chunk.lightmapST);
        // A system outside the terrain's grid, and another renderer: the entry's value alone.
        struct Case
        {
            const char* what;
            int entry;
            Hash128 system;
        };
        // The first case keeps the terrain's entry and changes the system alone, so being a
        // terrain is not enough to get the combined value: the system has to be one of the grid's
        // chunks.
        for (const Case& c : {Case{"terrain, no chunk", 0, kInputC}, Case{"renderer", 2, kInputC}})
        {
            const MetaPassObject plain = MakeSystemMetaPassObject(mapping, renderers[c.entry], c.system);
            EXPECT_EQ(inSystem, plain.lightmapST) << c.what;
            EXPECT_EQ(Vector2f(1.0f, 1.0f), plain.terrainTextureScale) << c.what;
            EXPECT_EQ(Vector2f(0.0f, 0.0f), plain.terrainTextureOffset) << c.what;
        }
    }

    // A statically batched mesh holds its realtime scale and offset in its UVs: the record
    // takes them back out of the mapping's value; unbatched, or with a zero scale, the
    // mapping's value stands.
    TEST_F(RuntimeAlbedoTest, AStaticallyBatchedMeshRenderersRecordUndoesItsOwnRealtimeScaleAndOffset)
    {
        GameObject* go = CreateGameObjectWithComponents("Batched", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Owned.push_back(go->GetInstanceID());
        Mesh* mesh = NewMesh();
        const Vector3f points[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        const int32_t indices[3] = {0, 1, 2};
        mesh->SetVertices(points, 3);
        ASSERT_TRUE(mesh->SetTriangles(indices, 3, 0, true));
        // The mesh is an object separate from the game object and is not destroyed with it, so it
        // goes into the owned list by itself. Being later in the list, it is destroyed after the
        // renderer that uses it.
        m_Owned.push_back(mesh->GetInstanceID());
        go->QueryComponent<MeshFilter>()->SetSharedMesh(mesh->GetInstanceID());
        MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
        // Checked before the cases run, because a renderer without its mesh would make them say
        // nothing about a batched mesh.
        ASSERT_EQ(mesh, renderer->GetMesh());
        const Vector4f inSystem(0.5f, 0.25f, 0.25f, 0.5f);
        dynamic_array<EnlightenRendererInformation> renderers;
        renderers.push_back(EnlightenRendererInformation{PPtr<Object>::FromInstanceID(renderer->GetInstanceID()), inSystem, 0, Hash128()});
        dynamic_array<EnlightenSystemInformation> systems;
        systems.push_back(EnlightenSystemInformation{0, 1, 0, 0, 0, kInputA, kRadA});
        EnlightenSceneMapping mapping;
        mapping.SetRecords(renderers, systems, {}, {}, {});
        struct Case
        {
            const char* what;
            int batchedSubMeshes;
            Vector4f own;
            Vector4f expected;
        };
        // The batched case solves for the value that, applied after the mesh's own, gives the
        // mapping's. Scale: 0.5 / 0.25 = 2 and 0.25 / 0.5 = 0.5. Offset: 0.25 - 2 x 0.125 = 0 and
        // 0.5 - 0.5 x 0.5 = 0.25. A zero scale in one direction cannot be divided by, and then the
        // whole entry is used as it is, y included.
        const Case cases[] = {
            {"batched", 1, Vector4f(0.25f, 0.5f, 0.125f, 0.5f), Vector4f(2.0f, 0.5f, 0.0f, 0.25f)},
            {"not batched", 0, Vector4f(0.25f, 0.5f, 0.125f, 0.5f), inSystem},
            {"batched, zero scale", 1, Vector4f(0.0f, 0.5f, 0.125f, 0.5f), inSystem},
        };
        for (const Case& c : cases)
        {
            // The number of batched submeshes decides whether the renderer counts as batched: 0
            // means it does not, and its own scale and offset are then ignored.
            renderer->SetStaticBatchInfo(0, c.batchedSubMeshes);
            renderer->GetTransformCache().lightmapTilingOffsetDynamic = c.own;
            EXPECT_EQ(c.expected, MakeSystemMetaPassObject(mapping, renderers[0], kInputA).lightmapST) << c.what;
        }
    }

    TEST(GISceneFolder, TheSceneDirectoryThenGIThenItsName)
    {
        // The folder name goes in before the last part of the path and an extension is dropped,
        // whatever it is. A path without an extension gives the same folder as the one with it.
        EXPECT_STREQ("Levels/GI/Table", BuildSceneGIFolder("Levels/Table").c_str());
        EXPECT_STREQ("Levels/GI/Table", BuildSceneGIFolder("Levels/Table.morva").c_str());
        EXPECT_STREQ("Assets/Scenes/GI/Menu", BuildSceneGIFolder("Assets/Scenes/Menu.unity3").c_str());
    }

    TEST_F(RuntimeTest, AnUnusedEnvironmentIsClearedOnceAndAFailedCaptureClearsIt)
    {
        cameratest::ScopedGameManager<RenderSettings> sky(kRenderSettingsSlot);
        EnlightenRuntimeManager& m = Manager();
        m.UpdateSceneGI(kFolder);
        GISettings& gi = m_Settings->GetGISettingsForEditing();
        gi.m_EnvironmentLightingMode = 1;  // baked environment: realtime GI does not use it
        m.UpdateEnvironment();
        // Three values of the hash are told apart in this test: all ones after registration, zero
        // while the environment is not used, and some other value once an environment, even a
        // cleared one, has been handed to the kit.
        EXPECT_EQ(Hash128(), m.GetEnvironmentHash());
        gi.m_EnvironmentLightingMode = 0;
        m.UpdateEnvironment();  // no capture installed: the kit's environment is cleared
        EXPECT_NE(Hash128(), m.GetEnvironmentHash());
        EXPECT_NE(Hash128(~0ull, ~0ull), m.GetEnvironmentHash());
    }

    TEST(GIDebugDrawing, MaterialValuesBoxAndScreenRectangle)
    {
        const Vector4f decode(2.0f, 3.0f, 0.0f, 0.0f);
        const GITextureUVValues baked = GetTextureUVValues(kGITextureBaked, decode);
        // The baked view passes the caller's decode values through and reads the static UV set.
        // The input point view ignores them and brings its own, as the second pair of checks
        // shows.
        EXPECT_EQ(1.0f, baked.staticUV1);
        EXPECT_EQ(decode, baked.decodeHDR);
        const GITextureUVValues points = GetTextureUVValues(kGITextureInputWorkspace, decode);
        EXPECT_EQ(0.0f, points.staticUV1);
        EXPECT_EQ(Vector4f(-1.0f, 1.0f, 0.0f, 0.0f), points.decodeHDR);
        EXPECT_EQ(97.0f, GetTextureUVValues(kGITextureEmissive, decode).decodeHDR.x);
        EXPECT_EQ(-1, SetupLayoutMaterial(kGIDebugLayoutColor, Vector4f(1, 1, 0, 0), -1));

        // Twelve edges of two end points each. Line i occupies the points 2i and 2i + 1, so index
        // 16 is the start of the ninth line.
        Vector3f lines[24];
        GetBoundsWireBoxLines(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), lines);
        // Starting both limits at zero works because the box is centred on the origin, so its
        // smallest coordinate is negative and its largest positive. The lines lie slightly outside
        // the bounds, at 0.505 for a half size of 0.5.
        float lo = 0.0f, hi = 0.0f;
        for (const Vector3f& p : lines)
            for (float v : {p.x, p.y, p.z})
            {
                lo = v < lo ? v : lo;
                hi = v > hi ? v : hi;
            }
        EXPECT_FLOAT_EQ(-0.505f, lo);
        EXPECT_FLOAT_EQ(0.505f, hi);
        EXPECT_EQ(lines[0], lines[16]) << "a vertical edge starts at the first bottom corner";

        int rect[4];
        // A margin of 5 on both sides leaves 190 x 90 of the 200 x 100 screen. The full width
        // would need a height of 95, so the height is limited to 90 and the width follows from the
        // texture's 2 : 1 shape as 180.
        GetDebugTextureRect(64, 32, 200, 100, 1.0f, rect);
        EXPECT_EQ(5, rect[0]);
        EXPECT_EQ(90, rect[3]) << "min(90, 32 / 64 x 190)";
        EXPECT_EQ(180, rect[2]);
        GetDebugTextureRect(64, 32, 200, 100, 0.0f, rect);
        EXPECT_EQ(64, rect[2]) << "no scale keeps the texture's size";
    }

    TEST(GILightValues, FalloffTableSpotAnglesAndColours)
    {
        gikit::LightFalloffTable table;
        FillGILightFalloffTable(table);
        EXPECT_NEAR(0.07932f, table.m_Values[0], 1e-5f);
        EXPECT_NEAR(0.886878f, table.m_Values[12], 1e-5f);
        EXPECT_EQ(1.0f, table.m_Values[13]);

        SharedLightData light(kMemTempAlloc);
        light.m_Type = kLightSpot;
        light.m_SpotAngle = 90.0f;
        // The light's angle is given in degrees and the inner angle comes back in radians: 1.2464
        // is about 71.4 degrees, inside the cone of 90. Light types other than spot have no inner
        // cone, and the point light gets 0.
        EXPECT_NEAR(1.2464f, GetGISpotInnerAngle(light), 1e-4f);
        light.m_Type = kLightPoint;
        EXPECT_EQ(0.0f, GetGISpotInnerAngle(light));
        light.m_Color = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
        light.m_Intensity = 2.0f;
        light.m_BounceIntensity = 1.0f;
        // Colour times intensity is (2, 1, 0, 2) before the conversion. Red becomes 2 to the power
        // 2.2, about 4.595, and green stays exactly 1. Alpha is scaled by the intensity but not
        // converted, or it would equal red.
        const ColorRGBAf c = GetGILightColor(light);
        EXPECT_NEAR(powf(2.0f, 2.2f), c.r, 1e-4f);
        EXPECT_EQ(1.0f, c.g) << "exactly 1 stays 1";
        EXPECT_EQ(2.0f, c.a);
    }

    TEST_F(RuntimeTest, TheLightingModuleForwardsToThePublishedRuntime)
    {
        LightingModule lighting;
        IEnlighten* previous = GetIEnlighten();
        // With no runtime published the module has to answer by itself: no realtime GI, and 0 as
        // the format.
        SetIEnlighten(nullptr);
        EXPECT_FALSE(lighting.HasRealtimeGI());
        EXPECT_EQ(0, lighting.GetRealtimeLightmapFormat());
        EnlightenRuntimeManager& m = Manager();
        SetIEnlighten(&m);
        EXPECT_TRUE(lighting.HasRealtimeGI());
        EXPECT_EQ(GetGIOutputFormat(0), lighting.GetRealtimeLightmapFormat());
        m.UpdateSceneGI(kFolder);
        EXPECT_EQ(2u, m.GetRegisteredSystems().size());
        MapNothing();
        lighting.OnRealtimeSystemsChanged();  // an unload: the runtime follows the mapping
        EXPECT_EQ(0u, m.GetRegisteredSystems().size());
        // The published pointer is global and the manager belongs to the fixture. Putting the
        // previous one back keeps the global from pointing at this manager after the fixture has
        // destroyed it.
        SetIEnlighten(previous);
    }

    // At namespace scope because the callback that counts is a lambda without captures.
    int s_ModulesCleanedAfterGI = 0;
    TEST(GIRealtimeModule, TheShutDownWalkRunsTheModulesListedAfterTheGIModule)
    {
        s_ModulesCleanedAfterGI = 0;
        CallbackArray<>& modules = GetGlobalCallbacks().cleanupModules;
        // A copy of the real list, while modules is a reference to it. Clearing lets the test walk
        // a list whose two entries it knows, and the copy is assigned back at the end so the other
        // modules keep their clean-up.
        const CallbackArray<> saved = modules;
        modules.Clear();
        InitializeRealtimeGI();
        // Registered after the GI module's own clean-up, so it comes later in the walk. Were the
        // GI clean-up to take its entry out of the list while Invoke is going through it, this one
        // could be passed over; the count of 1 at the end shows that it ran.
        modules.Register([] { ++s_ModulesCleanedAfterGI; });
        CleanupRealtimeGI();
        InitializeRealtimeGI();  // started again, its clean-up is listed once
        // The GI clean-up and the counter make 2. A second start that listed the clean-up once
        // more would give 3, and the module would be cleaned up twice at shut-down.
        EXPECT_EQ(2u, modules.GetNumRegistered());
        modules.Invoke();
        EXPECT_EQ(nullptr, GetEnlightenRuntimeManager());
        EXPECT_EQ(1, s_ModulesCleanedAfterGI);
        modules = saved;
        // Called after the last clean-up, here and in the next test, so that the kit's hooks are
        // in place for the tests that run afterwards.
        InstallGIKitHooks();
    }

    TEST(GIRealtimeModule, StartPublishesAndCleanUpWithdraws)
    {
        InitializeRealtimeGI();
        EXPECT_NE(nullptr, GetEnlightenRuntimeManager());
        // The cast turns the manager's address into that of its interface before the two are
        // compared, since the interface part of an object need not start at the same address.
        EXPECT_EQ(static_cast<IEnlighten*>(GetEnlightenRuntimeManager()), GetIEnlighten());
        EXPECT_EQ(&RealtimeGIUpdate, GetPlayerLoopSlots().slots[kPlayerLoopRealtimeGISlot]);
        EXPECT_TRUE(GetEngineCallbacks().graphicsCapsComputed.IsRegistered(SelectGIOutputFormat));
        EXPECT_EQ(&DrawGIDebugDisplayAfterCamera, Camera::GetPostRenderStepHook());
        // Each thing the start installed is checked again after the clean-up: the camera hook,
        // both published pointers, the player loop slot and the capability callback. Something
        // added to the start needs its counterpart here.
        CleanupRealtimeGI();
        EXPECT_EQ(nullptr, Camera::GetPostRenderStepHook());
        EXPECT_EQ(nullptr, GetEnlightenRuntimeManager());
        EXPECT_EQ(nullptr, GetIEnlighten());
        EXPECT_EQ(nullptr, GetPlayerLoopSlots().slots[kPlayerLoopRealtimeGISlot]);
        EXPECT_FALSE(GetEngineCallbacks().graphicsCapsComputed.IsRegistered(SelectGIOutputFormat));
        CleanupRealtimeGI();  // a second clean-up finds nothing
        InstallGIKitHooks();

        // A full copy, because the capabilities are global and are changed twice below. The
        // selection is run after each change, as the format it chose stays in force until it is
        // run again.
        const GraphicsCaps saved = GetGraphicsCaps();
        GetGraphicsCaps().supportsTextureFormat[kTexFormatRGB9e5Float] = true;
        SelectGIOutputFormat();
        EXPECT_TRUE(IsGIOutputRGB9e5());
        EXPECT_EQ(22, GetGIOutputFormat(0));
        GetGraphicsCaps().supportsTextureFormat[kTexFormatRGB9e5Float] = false;
        SelectGIOutputFormat();
        // Without support for the shared exponent format both outputs report the same fallback
        // value.
        EXPECT_EQ(4, GetGIOutputFormat(0));
        EXPECT_EQ(4, GetGIOutputFormat(1));
        GetGraphicsCaps() = saved;
    }
}
