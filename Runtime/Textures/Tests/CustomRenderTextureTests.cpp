// Custom render textures and their manager on the recording device, with materials over
// small parsed shaders and a pass-application hook that records what each update draw saw:
// zone batches and wrapped copies, zone spaces, update periods on a 60 fps clock, cube face
// masks, the 3D slice range, dependency order, double buffering, unsupported shaders, the
// once-per-frame run, the record's zones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Runtime/Textures/CustomRenderTexture.h"

namespace custom_render_texture_tests
{

namespace
{
    using MaterialTest::ID;

    // What one update draw saw: the pass and "_CustomRenderTextureInfo".
    struct Draw
    {
        int pass;
        // The tests read x as the texture's width and w as the slice or face drawn. A draw whose
        // sheet is null or lacks the property keeps four zeros, so it is still counted but reads
        // as slice 0.
        Vector4f info;
    };
    // The hook is a plain function that cannot reach the fixture, so draws are collected here.
    // SetUp empties the list; without that a test would count the draws of the one before it.
    std::vector<Draw> s_Draws;

    // Copies the vector at the moment of the draw, because the same property holds another slice
    // or face by the next one.
    int RecordDraw(Shader&, int, int pass, uint32_t, const ShaderPropertySheet* sheet, ShaderPassContext&, int)
    {
        Draw d{pass, Vector4f(0, 0, 0, 0)};
        const int index = sheet != nullptr ? sheet->FindProperty(ID("_CustomRenderTextureInfo"), kShaderPropVector) : -1;
        if (index >= 0)
            d.info = sheet->GetVector(index);
        s_Draws.push_back(d);
        return 0;
    }

    // Makes a program for every type, so the test shaders build without complaint.
    using ProgramRecordingDevice = ParsedShaderTest::ProgramDeviceOver<RecordingGfxDevice>;

    // Seconds. StartClock sets it to zero and Frame advances it, so elapsed time does not depend
    // on how fast the test runs.
    double s_Clock = 0.0;
    double TestClock() { return s_Clock; }

    class CustomRenderTextureTest : public MaterialTest::ShaderScene
    {
    protected:
        // The recording device is current before the base fixture sets itself up, and TearDown
        // takes it away after the base fixture is done, so both ends of the base fixture's life
        // meet this device.
        void SetUp() override
        {
            SetGfxDevice(&m_Device);
            ShaderScene::SetUp();
            // A copy, not a reference: caps below aliases the global, and the edits would
            // otherwise reach later tests. TearDown writes the copy back.
            m_SavedCaps = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderbufferSize = 2048;
            caps.npotRenderTextureSupport = 2;
            for (bool& f : caps.supportsRenderTextureFormat)
                f = true;
            caps.hasRenderToCubemap = true;
            caps.has3DTextures = true;
            caps.hasRenderTo3D = true;
            SetShaderPassApplyFunction(&RecordDraw);
            s_Draws.clear();
            // What the render settings' class initialiser makes at start-up.
            CreateCustomRenderTextureManager();
            m_Manager = GetCustomRenderTextureManager();
            ASSERT_NE(m_Manager, nullptr);
            m_Shader = MakeShader("Test/Update");
        }
        void TearDown() override
        {
            // The manager is destroyed while the device is still set and before the base fixture
            // is torn down.
            DestroyCustomRenderTextureManager();
            SetShaderPassApplyFunction(nullptr);
            // m_Time is set by StartClock, so a test without a clock leaves the manager slot and
            // the real-time function alone.
            if (m_Time != nullptr)
            {
                SetGameManager(kTimeManagerSlot, nullptr);
                TimeManager::SetRealTimeFunction(nullptr);
            }
            ShaderScene::TearDown();
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_SavedCaps;
        }

        // Builds a texture but leaves the modes and the call to AwakeAfterLoad to the test. Each
        // call with a material makes a new one over the shared shader, so a property set on one
        // texture's material does not show up in another's.
        CustomRenderTexture* MakeTexture(int width, int height, int dimension = kTexDim2D, int depth = 1,
                                         bool withMaterial = true)
        {
            CustomRenderTexture* t = Make<CustomRenderTexture>();
            t->SetName("crt");
            t->SetWidth(width);
            t->SetHeight(height);
            t->SetDimension(dimension);
            t->SetVolumeDepth(depth);
            if (withMaterial)
            {
                Material* material = Material::CreateMaterial(m_Shader, 0);
                Own(material);
                t->SetMaterial(material);
            }
            return t;
        }
        // One size serves all three axes. With swap set, the zone has to open a new batch.
        static UpdateZoneInfo Zone(float x, float y, float z, float size, int pass = -1, bool swap = false)
        {
            UpdateZoneInfo zone;
            zone.updateZoneCenter = Vector3f(x, y, z);
            zone.updateZoneSize = Vector3f(size, size, size);
            zone.passIndex = pass;
            zone.needSwap = swap;
            return zone;
        }
        // A time manager at 60 frames per second; Frame steps it and runs the manager.
        void StartClock()
        {
            // The test clock and its zero are in place before the time manager is created and
            // reset, so that the reset does not pick up real time.
            TimeManager::SetRealTimeFunction(&TestClock);
            s_Clock = 0.0;
            m_Time = static_cast<TimeManager*>(Object::CreateInstanceOfType(::TypeOf<TimeManager>(), kInstanceIDNone,
                                                                              kMemBaseObject, kCreateObjectDefault));
            Own(m_Time);
            m_Time->Reset();
            m_Time->ResetClocks(true);
            SetGameManager(kTimeManagerSlot, m_Time);
        }
        // The clock moves before the time manager reads it, and the time manager updates before
        // the textures do, so UpdateAll sees a new frame and a step of 1/60 s. Passing false keeps
        // the once-per-frame rule in force.
        void Frame()
        {
            s_Clock += 1.0 / 60.0;
            m_Time->Update();
            m_Manager->UpdateAll(false);
        }
        // Gives info.w of each draw in drawing order, not Draw::pass: for a 3D texture that is the
        // slice, for a cube the face.
        std::vector<int> DrawnPassIndices() const
        {
            std::vector<int> out;
            for (const Draw& d : s_Draws)
                out.push_back((int)d.info.w);
            return out;
        }

        GraphicsCaps m_SavedCaps;
        ProgramRecordingDevice m_Device;
        CustomRenderTextureManager* m_Manager = nullptr;
        Shader* m_Shader = nullptr;
        TimeManager* m_Time = nullptr;
    };

    // [SECTION] Zones
    TEST_F(CustomRenderTextureTest, ZonesShareBatchesOfSixteenUntilASwapOrAnotherPass)
    {
        CustomRenderTexture* t = MakeTexture(64, 64);
        // Seventeen is one more than a batch holds, so the last zone has to spill into a second
        // batch.
        std::vector<UpdateZoneInfo> zones(17, Zone(0.5f, 0.5f, 0.5f, 0.1f));
        t->SetUpdateZones(zones.data(), zones.size());
        t->RebuildZoneArrays();
        ASSERT_EQ(t->GetBatches().size(), 2u);
        EXPECT_EQ(t->GetBatches()[0].quadCount, 16);
        EXPECT_EQ(t->GetBatches()[1].quadCount, 1);
        // Primitive IDs count zones over the whole texture; they do not start again at 0 in the
        // second batch.
        EXPECT_EQ(t->GetZonePrimitiveIDs()[16], 16.0f);

        // The swap on zone 3 closes the batch of zones 0 to 2 and opens the next with zones 3 to
        // 16: 3 + 14 = 17 quads. The flag sits on the batch that the zone opens.
        zones[3].needSwap = true;
        t->SetUpdateZones(zones.data(), zones.size());
        t->RebuildZoneArrays();
        ASSERT_EQ(t->GetBatches().size(), 2u);
        EXPECT_EQ(t->GetBatches()[0].quadCount, 3);
        EXPECT_TRUE(t->GetBatches()[1].swap);
        EXPECT_EQ(t->GetBatches()[1].quadCount, 14);

        // -1 stands for the texture's own pass; another pass starts a batch.
        t->SetShaderPass(2);
        // With the own pass at 2, the first three zones resolve to pass 2 and share a batch
        // although their stored indices differ; the last asks for pass 1 and stands alone.
        const UpdateZoneInfo mixed[] = {Zone(0.5f, 0.5f, 0, 0.1f, -1), Zone(0.5f, 0.5f, 0, 0.1f, 2),
                                        Zone(0.5f, 0.5f, 0, 0.1f, -1), Zone(0.5f, 0.5f, 0, 0.1f, 1)};
        t->SetUpdateZones(mixed, 4);
        t->RebuildZoneArrays();
        ASSERT_EQ(t->GetBatches().size(), 2u);
        EXPECT_EQ(t->GetBatches()[0].quadCount, 3);
        EXPECT_EQ(t->GetBatches()[1].passIndex, 1);
    }

    TEST_F(CustomRenderTextureTest, WithoutZonesOneQuadCoversTheTexture)
    {
        CustomRenderTexture* t = MakeTexture(64, 32);
        t->RebuildZoneArrays();
        ASSERT_EQ(t->GetZoneCenters().size(), 1u);
        const Vector4f& c = t->GetZoneCenters()[0];
        // xyz hold the size and w the rotation.
        const Vector4f& s = t->GetZoneSizesAndRotations()[0];
        EXPECT_EQ(c.x, 0.5f);
        EXPECT_EQ(c.y, 0.5f);
        EXPECT_EQ(c.z, 0.5f);
        EXPECT_EQ(s.x, 1.0f);
        EXPECT_EQ(s.y, 1.0f);
        EXPECT_EQ(s.z, 1.0f);
        EXPECT_EQ(s.w, 0.0f);
        // The default quad keeps -1 rather than a resolved pass index.
        EXPECT_EQ(t->GetBatches()[0].passIndex, -1);
    }

    TEST_F(CustomRenderTextureTest, AWrappedZoneNearTheCornerIsRepeatedAcrossBothEdges)
    {
        CustomRenderTexture* t = MakeTexture(64, 64);
        t->SetWrapUpdateZones(true);
        // The zone spans 0.95 - 0.1 = 0.85 to 0.95 + 0.1 = 1.05 on both axes, so 0.05 hangs over
        // each far edge. A copy moved by -1 brings that strip back in at the near edge: 0.95 - 1 =
        // -0.05.
        const UpdateZoneInfo zone = Zone(0.95f, 0.95f, 0.0f, 0.2f);
        t->SetUpdateZones(&zone, 1);
        t->RebuildZoneArrays();
        const dynamic_array<Vector4f>& centers = t->GetZoneCenters();
        // The original, one copy for x, one for y and one for the corner.
        ASSERT_EQ(centers.size(), 4u);
        const float expected[4][2] = {{0.95f, 0.95f}, {-0.05f, 0.95f}, {0.95f, -0.05f}, {-0.05f, -0.05f}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(centers[i].x, expected[i][0], 1e-6f) << i;
            EXPECT_NEAR(centers[i].y, expected[i][1], 1e-6f) << i;
            // The copies keep the ID of the zone they came from.
            EXPECT_EQ(t->GetZonePrimitiveIDs()[i], 0.0f);
        }
    }

    TEST_F(CustomRenderTextureTest, ZonesConvertIntoPixelsWhenTheSpaceChanges)
    {
        // Width and height differ so that mixed-up axes would show: the centre becomes 0.5 * 256 =
        // 128 and 0.5 * 128 = 64, and the size scales the same way. The factors are powers of two,
        // so exact comparison holds.
        CustomRenderTexture* t = MakeTexture(256, 128);
        const UpdateZoneInfo zone = Zone(0.5f, 0.5f, 0.0f, 0.5f);
        t->SetUpdateZones(&zone, 1);
        t->SetUpdateZoneSpace(CustomRenderTexture::kSpacePixel);
        // The zones are read after CheckConsistency, which brings the stored values in line with
        // the requested space.
        t->CheckConsistency();
        EXPECT_EQ(t->GetCurrentUpdateZoneSpace(), CustomRenderTexture::kSpacePixel);
        const UpdateZoneInfo& converted = t->GetUpdateZones()[0];
        EXPECT_EQ(converted.updateZoneCenter.x, 128.0f);
        EXPECT_EQ(converted.updateZoneCenter.y, 64.0f);
        EXPECT_EQ(converted.updateZoneCenter.z, 0.0f);
        EXPECT_EQ(converted.updateZoneSize.x, 128.0f);
        EXPECT_EQ(converted.updateZoneSize.y, 64.0f);
        // And back.
        t->SetUpdateZoneSpace(CustomRenderTexture::kSpaceNormalized);
        t->CheckConsistency();
        EXPECT_EQ(t->GetUpdateZones()[0].updateZoneCenter.x, 0.5f);
        // A negative period is raised to 0 on the way.
        t->SetUpdatePeriod(-1.0f);
        t->CheckConsistency();
        EXPECT_EQ(t->GetUpdatePeriod(), 0.0f);
    }

    TEST_F(CustomRenderTextureTest, TheSliceRangeStartsAtTheLowestZone)
    {
        CustomRenderTexture* t = MakeTexture(16, 16, kTexDim3D, 8);
        // In 8 slices the first zone spans 0.375 to 0.625, slices 3 and 4, and the second 0.75 to
        // 1, slices 6 and 7. The range runs from the lowest start to the highest end, and the end
        // is exclusive, hence 8.
        const UpdateZoneInfo zones[] = {Zone(0.5f, 0.5f, 0.5f, 0.25f), Zone(0.5f, 0.5f, 0.875f, 0.25f)};
        t->SetUpdateZones(zones, 2);
        // No valid range has these values, so an output left unwritten would fail the checks.
        int first = -1, end = -1;
        t->GetSliceRange(first, end);
        EXPECT_EQ(first, 3);
        EXPECT_EQ(end, 8);
        t->SetUpdateMode(CustomRenderTexture::kModeOnLoad);
        t->AwakeAfterLoad(0);
        // Forced, because this test starts no clock that would move the frame count on.
        m_Manager->UpdateAll(true);
        // Slice 5 lies in neither zone but inside the range, so it is drawn as well.
        EXPECT_EQ(DrawnPassIndices(), (std::vector<int>{3, 4, 5, 6, 7}));
    }

    // [SECTION] The manager
    TEST_F(CustomRenderTextureTest, ARealtimeTextureWithAPeriodUpdatesEveryThirtyFramesAtSixty)
    {
        StartClock();
        CustomRenderTexture* t = MakeTexture(32, 32);
        t->SetUpdateMode(CustomRenderTexture::kModeRealtime);
        t->SetUpdatePeriod(0.5f);
        t->AwakeAfterLoad(0);
        std::vector<int> frames;
        // 200 frames are about 3.33 s, room for at least five updates that lie 0.5 s, or 30
        // frames, apart.
        for (int frame = 0; frame < 200; ++frame)
        {
            const size_t before = s_Draws.size();
            Frame();
            if (s_Draws.size() != before)
                frames.push_back(frame);
        }
        ASSERT_GE(frames.size(), 5u);
        // Starts at 2, so the gap between the first and second update is not checked; from the
        // second update on the spacing must be steady.
        for (size_t i = 2; i < frames.size(); ++i)
            EXPECT_EQ(frames[i] - frames[i - 1], 30) << i;
        EXPECT_LT(t->GetAccumulatedTime(), 0.5f);
    }

    TEST_F(CustomRenderTextureTest, TheManagerRunsOncePerFrameUnlessForced)
    {
        StartClock();
        CustomRenderTexture* t = MakeTexture(32, 32);
        t->SetUpdateMode(CustomRenderTexture::kModeRealtime);
        t->AwakeAfterLoad(0);
        Frame();
        const size_t draws = s_Draws.size();
        EXPECT_EQ(draws, 1u);
        // The manager remembers the frame it ran in. The unforced call below finds the same frame
        // and draws nothing, while the forced one draws regardless.
        EXPECT_EQ(m_Manager->GetLastUpdateFrame(), m_Time->GetFrameCount());
        m_Manager->UpdateAll(false);
        EXPECT_EQ(s_Draws.size(), draws);
        m_Manager->UpdateAll(true);
        EXPECT_EQ(s_Draws.size(), draws + 1);
    }

    TEST_F(CustomRenderTextureTest, AFaceMaskOfFiveInitialisesAndUpdatesFacesZeroAndTwo)
    {
        CustomRenderTexture* cube = MakeTexture(32, 32, kTexDimCube);
        // 5 is binary 101: bits 0 and 2 select faces 0 and 2.
        cube->SetCubemapFaceMask(5);
        cube->SetInitializationMode(CustomRenderTexture::kModeOnLoad);
        cube->SetUpdateMode(CustomRenderTexture::kModeOnLoad);
        cube->AwakeAfterLoad(0);
        // Emptied after the texture is awake, so the clears counted below belong to this one run.
        m_Device.ClearLog();
        m_Manager->UpdateAll(true);
        // Two entries, not four: the initialisation clears the faces and does not pass through the
        // hook.
        EXPECT_EQ(DrawnPassIndices(), (std::vector<int>{0, 2}));
        // The initialisation without material or texture clears each face it touches.
        EXPECT_EQ(m_Device.CountCalls("Clear"), 2);
        // Both are one-time: the next run draws nothing.
        s_Draws.clear();
        m_Manager->UpdateAll(true);
        EXPECT_TRUE(s_Draws.empty());
    }

    TEST_F(CustomRenderTextureTest, ATextureIsUpdatedAfterTheTexturesItReads)
    {
        // Made and awakened in the reverse of the order needed, so neither creation order nor wake
        // order would pass. The widths 16, 32 and 64 differ so that info.x tells which texture a
        // draw belongs to.
        CustomRenderTexture* reader = MakeTexture(16, 16);
        CustomRenderTexture* middle = MakeTexture(32, 32);
        CustomRenderTexture* source = MakeTexture(64, 64);
        reader->GetMaterial()->SetTexture(ID("_Input"), middle);
        middle->GetMaterial()->SetTexture(ID("_Input"), source);
        for (CustomRenderTexture* t : {reader, middle, source})
        {
            t->SetUpdateMode(CustomRenderTexture::kModeRealtime);
            t->AwakeAfterLoad(0);
        }
        m_Manager->UpdateAll(true);
        ASSERT_EQ(s_Draws.size(), 3u);
        EXPECT_EQ(s_Draws[0].info.x, 64.0f);
        EXPECT_EQ(s_Draws[1].info.x, 32.0f);
        EXPECT_EQ(s_Draws[2].info.x, 16.0f);
        // Links are direct ones: the reader lists the middle texture but not the source behind it.
        ASSERT_EQ(reader->GetDependencies().size(), 1u);
        EXPECT_EQ(reader->GetDependencies()[0], middle->GetInstanceID());
        EXPECT_EQ(source->GetDependents().size(), 1u);

        // Gone, the middle one leaves no link behind.
        Destroy(middle);
        EXPECT_TRUE(reader->GetDependencies().empty());
        EXPECT_TRUE(source->GetDependents().empty());
    }

    TEST_F(CustomRenderTextureTest, DoubleBufferingCopiesTheSecondBufferInBeforeDrawing)
    {
        CustomRenderTexture* t = MakeTexture(32, 32);
        t->SetDoubleBuffered(true);
        t->SetUpdateMode(CustomRenderTexture::kModeOnLoad);
        t->AwakeAfterLoad(0);
        m_Device.ClearLog();
        m_Manager->UpdateAll(true);
        RenderTexture* second = t->GetDoubleBuffer();
        ASSERT_NE(second, nullptr);
        EXPECT_STREQ(second->GetName(), "crt_2");
        EXPECT_EQ(second->GetWidth(), 32);
        const std::vector<std::string> log = m_Device.GetLog();
        // log.size() stands for "not found" in both variables.
        size_t copy = log.size(), draw = log.size();
        for (size_t i = 0; i < log.size(); ++i)
        {
            // rfind with position 0 can match only at the start of the line, so this is a prefix
            // test; the first match is kept.
            if (copy == log.size() && log[i].rfind("CopyTexture(", 0) == 0)
                copy = i;
            if (draw == log.size() && log[i].rfind("DrawProcedural(", 0) == 0)
                draw = i;
        }
        // A draw must have been logged. A copy that was not found would equal log.size() and fail
        // the next check, as no draw index reaches that far.
        ASSERT_LT(draw, log.size());
        EXPECT_LT(copy, draw);
        // The source comes first and the destination second: the second buffer goes into the
        // texture.
        EXPECT_EQ(log[copy], "CopyTexture(" + std::to_string(second->GetTextureID()) + ", " +
                                 std::to_string(t->GetTextureID()) + ")");

        // Off again, the second buffer goes at the next tick.
        t->SetDoubleBuffered(false);
        m_Manager->UpdateAll(true);
        EXPECT_EQ(t->GetDoubleBuffer(), nullptr);
    }

    TEST_F(CustomRenderTextureTest, AnUnsupportedUpdateShaderIsNeverRegistered)
    {
        using namespace ParsedShaderTest;
        // The error shader gives the default runtime shader first, as at start-up: a shader
        // built before it would seem supported once it exists.
        ASSERT_NE(GetErrorShader(), nullptr);
        Shader* unsupported = MakeShader(Form("Test/Unsupported", {}));
        ASSERT_FALSE(unsupported->IsSupported());
        // Made without a material, because the one MakeTexture supplies uses the supported shader.
        CustomRenderTexture* t = MakeTexture(32, 32, kTexDim2D, 1, false);
        Material* material = Material::CreateMaterial(unsupported, 0);
        Own(material);
        t->SetMaterial(material);
        t->SetUpdateMode(CustomRenderTexture::kModeRealtime);
        t->AwakeAfterLoad(0);
        // The texture is already turned away by now, so even the forced run below has nothing to
        // draw.
        EXPECT_FALSE(m_Manager->IsRegistered(*t));
        m_Manager->UpdateAll(true);
        EXPECT_TRUE(s_Draws.empty());
        // The arrays were given anyway, as for any update material.
        EXPECT_TRUE(material->HasProperty(ID("CustomRenderTextureCenters")));
    }

    TEST_F(CustomRenderTextureTest, TheResourceHookQueuesEveryTextureAgain)
    {
        CustomRenderTexture* once = MakeTexture(32, 32);
        once->SetUpdateMode(CustomRenderTexture::kModeOnLoad);
        once->AwakeAfterLoad(0);
        m_Manager->UpdateAll(true);
        ASSERT_EQ(s_Draws.size(), 1u);
        m_Manager->RebuildResources();
        // Both queues are filled although the one-time update has already run, so the texture is
        // drawn a second time.
        EXPECT_EQ(m_Manager->GetPendingUpdates().size(), 1u);
        EXPECT_EQ(m_Manager->GetPendingInitializations().size(), 1u);
        m_Manager->UpdateAll(true);
        EXPECT_EQ(s_Draws.size(), 2u);
    }

    // [SECTION] The record
    TEST_F(CustomRenderTextureTest, StoredZonesReplaceTheObjectsZonesInCountAndValue)
    {
        CustomRenderTexture* stored = MakeTexture(64, 32);
        // Centres, sizes and passes differ from zone to zone, so a swapped or repeated entry would
        // show.
        const UpdateZoneInfo three[] = {Zone(0.1f, 0.2f, 0.3f, 0.4f, 1), Zone(0.5f, 0.6f, 0.7f, 0.8f, 2, true),
                                        Zone(0.9f, 0.1f, 0.2f, 0.3f, 3)};
        stored->SetUpdateZones(three, 3);
        stored->SetCubemapFaceMask(9);
        stored->SetWrapUpdateZones(true);
        stored->SetInitColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteObjectToMemory(*stored, bytes);

        // One starting count is above the stored three and one below it, so reading has to shrink
        // the array once and grow it once.
        for (int zonesBefore : {5, 1})
        {
            SCOPED_TRACE(zonesBefore);
            // Starts with another size and no material, so the matches below must come from the
            // record.
            CustomRenderTexture* read = MakeTexture(8, 8, kTexDim2D, 1, false);
            // Pass 7 and a centre of 0 do not occur in the stored zones, so an entry that was not
            // overwritten would be noticed.
            std::vector<UpdateZoneInfo> before(zonesBefore, Zone(0.0f, 0.0f, 0.0f, 9.0f, 7));
            read->SetUpdateZones(before.data(), before.size());
            ASSERT_TRUE(ReadObjectFromMemory(*read, bytes));
            ASSERT_EQ(read->GetUpdateZones().size(), 3u);
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_EQ(read->GetUpdateZones()[i].updateZoneCenter.x, three[i].updateZoneCenter.x);
                EXPECT_EQ(read->GetUpdateZones()[i].passIndex, three[i].passIndex);
                EXPECT_EQ(read->GetUpdateZones()[i].needSwap, three[i].needSwap);
            }
            EXPECT_EQ(read->GetMaterial(), stored->GetMaterial());
            EXPECT_EQ(read->GetCubemapFaceMask(), 9u);
            EXPECT_TRUE(read->GetWrapUpdateZones());
            EXPECT_EQ(read->GetInitColor().b, 0.75f);
            EXPECT_EQ(read->GetWidth(), 64);
        }
    }
}

}  // namespace custom_render_texture_tests
