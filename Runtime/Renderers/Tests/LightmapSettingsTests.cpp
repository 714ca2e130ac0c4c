// Lightmap settings: the manager the scene code makes, the stored form and older forms,
// the shared data render jobs hold, and the scene hooks: additive loads appending
// lightmaps and shifting the loaded renderers' indices, the lightmap limit, unloads
// shifting later scenes' renderers back, and the lightmaps-mode warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Objects/Persistence/AwakeFromLoadQueue.h"
#include "Runtime/Objects/Scenes/MorvaScene.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Renderers/LightProbeGroup.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

namespace lightmap_settings_tests
{

using namespace renderertest;

namespace
{
    // Gives each test a null graphics device and a fresh LightmapSettings in the manager slot,
    // then puts the slot back. The hooks work on whatever manager is in that slot, so tests change
    // m_Current and read the merged result from it.
    class LightmapSettingsTest : public RendererFixture
    {
    protected:
        void SetUp() override
        {
            RendererFixture::SetUp();
            SetGfxDevice(&m_Device);
            // The slot's manager is saved before it is replaced, because TearDown has to put the
            // same one back.
            m_Previous = GetGameManagerIfExists(kLightmapSettingsSlot);
            m_Current = MakeSettings();
            SetGameManager(kLightmapSettingsSlot, m_Current);
        }
        void TearDown() override
        {
            // The slot is restored before the objects are deleted, so it is not left pointing at a
            // deleted m_Current. The device is cleared last, so deletions and the base tear-down
            // still run with m_Device set.
            SetGameManager(kLightmapSettingsSlot, m_Previous);
            for (Object* object : m_Objects)
                DeleteObjectInternal(object);
            m_Objects.clear();
            RendererFixture::TearDown();
            SetGfxDevice(nullptr);
        }

        // Makes a manager without putting it in the slot, so a test can use it as a loaded scene's
        // manager or a read target beside m_Current. The fixture owns it and deletes it in
        // TearDown.
        LightmapSettings* MakeSettings()
        {
            LightmapSettings* settings = static_cast<LightmapSettings*>(Object::CreateInstanceOfType(
                ::TypeOf<LightmapSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            settings->Reset();
            settings->AwakeAfterLoad(0);
            m_Objects.push_back(settings);
            return settings;
        }
        Texture2D* MakeTexture(const char* name)
        {
            Texture2D* texture = MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
            // PPtr refers to an object by instance ID, so the texture needs one before a test can
            // store it in a LightmapData.
            texture->AssignNewInstanceID();
            texture->SetName(name);
            m_Objects.push_back(texture);
            return texture;
        }
        // The entries name no textures. That is enough for tests that only look at counts, ranges
        // and index shifts.
        static dynamic_array<LightmapData> Lightmaps(size_t count)
        {
            dynamic_array<LightmapData> lightmaps(kMemTempAlloc);
            lightmaps.resize(count, LightmapData());
            return lightmaps;
        }
        // Writes the indices straight into the transform cache, as if they had been stored with
        // the scene. They are relative to that scene's own lightmaps until a load shifts them;
        // 0xFFFF means no lightmap.
        TestRenderer* RendererWithIndex(uint16_t baked, uint16_t realtime = 0xFFFF)
        {
            TestRenderer* renderer = MakeRenderer();
            renderer->GetTransformCache().lightmapIndex = baked;
            renderer->GetTransformCache().lightmapIndexDynamic = realtime;
            return renderer;
        }
        // An additive load of a scene whose manager holds count lightmaps and whose objects
        // are the renderers.
        void LoadAdditive(int sceneHandle, size_t count, const std::vector<TestRenderer*>& renderers,
                          int mode = kLightmapsModeDirectional)
        {
            // The loaded manager stays out of the slot, so the hook sees two managers: m_Current
            // to append to, and this one, found through the queue. Its lightmaps and mode must be
            // set before the callback runs.
            LightmapSettings* loaded = MakeSettings();
            loaded->SetLightmaps(Lightmaps(count));
            loaded->SetLightmapsMode(mode);
            AwakeFromLoadQueue queue(kMemTempAlloc);
            queue.Add(*loaded);
            // Only renderers put in the queue count as part of the load; others keep their
            // indices.
            for (TestRenderer* renderer : renderers)
                queue.Add(*renderer);
            GetEngineCallbacks().afterSceneAwake.Invoke(sceneHandle, queue, 1);
        }

        GfxDeviceNull m_Device;
        GameManager* m_Previous = nullptr;
        LightmapSettings* m_Current = nullptr;
        // Objects from MakeSettings and MakeTexture, deleted by TearDown. Code that adds one here
        // must not delete it itself.
        std::vector<Object*> m_Objects;
    };

    // [SECTION] Older forms
    struct StoredGISettings
    {
        float m_BounceScale = 2.0f;
        // The two flags differ from each other, and version 1 is expected to yield the opposite of
        // both, so a plain copy of the stored values can't pass that check.
        bool m_EnableBakedLightmaps = false;
        bool m_EnableRealtimeLightmaps = true;
        static const char* GetTypeString() { return "GISettings"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(2);
            transfer.Transfer(m_BounceScale, "m_BounceScale");
            transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
            transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
            // The float and the two bools take 6 bytes, so padding is needed for the
            // m_ShadowMaskMode written after this struct to start on a four-byte boundary.
            transfer.Align();
        }
    };

    // Writes a few of the manager's fields under its type name, with the version as a parameter.
    // The same layout can thus be read as version 1, 8 or 9, and differences in the result come
    // from the version and the values set.
    template<int Version>
    struct StoredLightmapSettings
    {
        int32_t m_LightmapsMode = 2;
        StoredGISettings m_GISettings;
        int32_t m_ShadowMaskMode = 1;
        static const char* GetTypeString() { return "LightmapSettings"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(Version);
            transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
            transfer.Transfer(m_GISettings, "m_GISettings");
            transfer.Transfer(m_ShadowMaskMode, "m_ShadowMaskMode");
        }
    };
}

TEST_F(LightmapSettingsTest, ASceneWrittenWithoutOneGetsOneFromTheSceneCode)
{
    MorvaScene scene(NewSceneHandle(), kMemBaseObject, "Assets/Lit.unity", "", 0);
    // The scene has been given no managers, so the one found in the slot below was made by this
    // call.
    scene.FindLevelManagers(nullptr);
    LevelGameManager* manager = scene.GetLevelManager(kLightmapSettingsSlot);
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->Is<LightmapSettings>());
    EXPECT_STREQ(manager->GetName(), "LightmapSettings");
    EXPECT_EQ(static_cast<LightmapSettings*>(manager)->GetShadowMaskMode(), 2);
    // This manager was made by the scene and is not in m_Objects, so the fixture would not delete
    // it.
    scene.DestroyLevelManagers();
}

TEST_F(LightmapSettingsTest, TheVersion9FormRoundTrips)
{
    Texture2D* color = MakeTexture("Color");
    dynamic_array<LightmapData> lightmaps = Lightmaps(2);
    // Only the second entry gets a texture, so the check on index 1 also shows that entries keep
    // their positions.
    lightmaps[1].m_Lightmap = PPtr<Texture2D>(color);
    m_Current->SetLightmaps(lightmaps);
    // A manager from MakeSettings starts out directional, so finding non-directional in the copy
    // means the value came from the bytes.
    m_Current->SetLightmapsMode(kLightmapsModeNonDirectional);
    m_Current->SetShadowMaskMode(1);
    m_Current->GetGISettingsForEditing().m_AlbedoBoost = 3.0f;
    m_Current->GetGISettingsForEditing().m_EnableRealtimeLightmaps = false;
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*m_Current, bytes);

    LightmapSettings* copy = MakeSettings();
    ASSERT_TRUE(ReadObjectFromMemory(*copy, bytes));
    ASSERT_EQ(copy->GetLightmaps().size(), 2u);
    EXPECT_EQ(copy->GetLightmaps()[1].m_Lightmap.GetInstanceID(), color->GetInstanceID());
    EXPECT_EQ(copy->GetLightmapsMode(), kLightmapsModeNonDirectional);
    EXPECT_EQ(copy->GetShadowMaskMode(), 1);
    EXPECT_EQ(copy->GetGISettings().m_AlbedoBoost, 3.0f);
    EXPECT_FALSE(copy->GetGISettings().m_EnableRealtimeLightmaps);

    TypeTree tree;
    GenerateTypeTree(*m_Current, tree);
    const std::string dump = DumpTypeTree(tree).c_str();
    EXPECT_NE(dump.find("version=9"), std::string::npos);
    // Each search starts at the previous hit, so a field that stands before its predecessor is not
    // found and the assertion stops the test.
    size_t at = 0;
    for (const char* field : {"m_EnlightenSceneMapping", "m_LightProbes", "m_Lightmaps", "m_LightmapsMode", "m_GISettings",
                              "m_ShadowMaskMode"})
    {
        const size_t found = dump.find(field, at);
        ASSERT_NE(found, std::string::npos) << field << " in order";
        at = found;
    }
}

TEST_F(LightmapSettingsTest, OlderFormsAreConverted)
{
    // All three reads go into the same m_Current, so each starts from what the one before left.
    // Version 8 leaves baked lightmaps off, which makes the switch to on in the version 1 read
    // visible.
    StoredLightmapSettings<8> v8;
    cameratest::ConvertingReadFrom(*m_Current, v8);
    EXPECT_EQ(m_Current->GetLightmapsMode(), kLightmapsModeDirectional) << "mode 2 became directional";
    EXPECT_EQ(m_Current->GetShadowMaskMode(), 1);
    EXPECT_FALSE(m_Current->GetGISettings().m_EnableBakedLightmaps);

    StoredLightmapSettings<1> v1;
    // Mode 0 is stored here and again in version 9 below. It comes out directional here and
    // non-directional there, so the version decides how the number is read.
    v1.m_LightmapsMode = 0;
    cameratest::ConvertingReadFrom(*m_Current, v1);
    EXPECT_TRUE(m_Current->GetGISettings().m_EnableBakedLightmaps);
    EXPECT_FALSE(m_Current->GetGISettings().m_EnableRealtimeLightmaps);
    EXPECT_EQ(m_Current->GetLightmapsMode(), kLightmapsModeDirectional) << "before version 4 every scene was directional";

    StoredLightmapSettings<9> v9;
    // m_Current is directional at this point, so the non-directional result must come from this
    // read.
    v9.m_LightmapsMode = 0;
    cameratest::ConvertingReadFrom(*m_Current, v9);
    EXPECT_EQ(m_Current->GetLightmapsMode(), kLightmapsModeNonDirectional);
}

TEST_F(LightmapSettingsTest, EnvironmentModeOneWithBakedLightmapsOffIsWrittenAsZero)
{
    // A reference into m_Current, so the later change through gi is what the second write stores.
    GISettings& gi = m_Current->GetGISettingsForEditing();
    gi.m_EnvironmentLightingMode = 1;
    gi.m_EnableBakedLightmaps = false;
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*m_Current, bytes);
    // The replacement is made in the written data only. Writing must not alter the live settings,
    // or saving a scene would lose the value for when baked lightmaps are turned on again.
    EXPECT_EQ(m_Current->GetGISettings().m_EnvironmentLightingMode, 1u) << "the object keeps its own value";
    LightmapSettings* copy = MakeSettings();
    ASSERT_TRUE(ReadObjectFromMemory(*copy, bytes));
    EXPECT_EQ(copy->GetGISettings().m_EnvironmentLightingMode, 0u);

    // With baked lightmaps on, mode 1 is written as it is. The buffer is used again, so the second
    // write must replace the first form; the copy holds 0 from the first read, so a 1 can only
    // come from the new one.
    gi.m_EnableBakedLightmaps = true;
    WriteObjectToMemory(*m_Current, bytes);
    ASSERT_TRUE(ReadObjectFromMemory(*copy, bytes));
    EXPECT_EQ(copy->GetGISettings().m_EnvironmentLightingMode, 1u);
}

// [SECTION] Shared data
TEST_F(LightmapSettingsTest, AnEmptyShadowMaskStoresTheBlackTexture)
{
    DestroyBuiltinTextures();  // earlier tests' engine clean-up may have taken them
    CreateBuiltinTextures();
    const int32_t black = GetBuiltinBlackTextureID();
    ASSERT_NE(black, 0);
    MakeTexture("MorvaBlack");  // a texture of that name is not the built-in one
    Texture2D* color = MakeTexture("Color");
    Texture2D* mask = MakeTexture("Mask");
    dynamic_array<LightmapData> lightmaps = Lightmaps(1);
    lightmaps[0].m_Lightmap = PPtr<Texture2D>(color);
    m_Current->SetLightmaps(lightmaps);
    const SharedLightmapSettingsData& data = m_Current->GetSharedData();
    ASSERT_EQ(data.bakedLightmapIDs.size(), 1u);
    EXPECT_EQ(data.bakedLightmapIDs[0].color, color->GetTextureID());
    // The direction texture is unset too and gets the same fallback as the shadow mask.
    EXPECT_EQ(data.bakedLightmapIDs[0].direction, black);
    EXPECT_EQ(data.bakedLightmapIDs[0].shadowMask, black);
    // The stored shadowMask ID is not empty even without a mask, so code that needs to know
    // whether a real mask exists must ask this flag and not compare the ID with 0.
    EXPECT_FALSE(data.hasShadowMasks);

    lightmaps[0].m_ShadowMask = PPtr<Texture2D>(mask);
    m_Current->SetLightmaps(lightmaps);
    // The shared data is fetched again instead of using the earlier reference, since a change to
    // the settings can move the manager to another shared data object.
    EXPECT_EQ(m_Current->GetSharedData().bakedLightmapIDs[0].shadowMask, mask->GetTextureID());
    EXPECT_TRUE(m_Current->GetSharedData().hasShadowMasks);
    DestroyBuiltinTextures();
}

TEST_F(LightmapSettingsTest, AJobHoldingTheSharedDataKeepsTheOldIDs)
{
    Texture2D* first = MakeTexture("First");
    Texture2D* second = MakeTexture("Second");
    dynamic_array<LightmapData> lightmaps = Lightmaps(1);
    lightmaps[0].m_Lightmap = PPtr<Texture2D>(first);
    m_Current->SetLightmaps(lightmaps);
    // Takes a reference of the test's own beside the manager's, as a job would. While it is held,
    // a change must go to a new object and leave this one as it was.
    SharedLightmapSettingsData* held = m_Current->AcquireSharedData();

    lightmaps[0].m_Lightmap = PPtr<Texture2D>(second);
    m_Current->SetLightmaps(lightmaps);
    // A second change after the manager has already moved to new data; the held copy must still
    // show the directional mode.
    m_Current->SetLightmapsMode(kLightmapsModeNonDirectional);
    EXPECT_EQ(held->bakedLightmapIDs[0].color, first->GetTextureID());
    EXPECT_EQ(held->lightmapsMode, kLightmapsModeDirectional);
    EXPECT_NE(&m_Current->GetSharedData(), held);
    EXPECT_EQ(m_Current->GetSharedData().bakedLightmapIDs[0].color, second->GetTextureID());
    // The manager's reference went away when it switched to the new data, leaving just the one
    // acquired above.
    EXPECT_EQ(held->GetReferenceCount(), 1) << "the manager let go of it";
    // Drops the last reference, so held must not be used after this line.
    held->Release();

    // The list has one entry, so 1 is the first index past its end. The no-lightmap value 0xFFFF
    // needs no check by the caller either, as it also gives null.
    EXPECT_EQ(m_Current->GetSharedData().GetBakedLightmap(1), nullptr) << "an index past the list: no lightmap";
    EXPECT_EQ(m_Current->GetSharedData().GetBakedLightmap(0xFFFF), nullptr);
}

// [SECTION] Scene hooks
TEST_F(LightmapSettingsTest, AnAdditiveLoadShiftsTheLoadedRenderersByTheExistingLightmaps)
{
    // Five lightmaps already exist, so the loaded scene's index 0 becomes 5 and its index 1
    // becomes 6.
    m_Current->SetLightmaps(Lightmaps(5));
    // Baked and realtime indices are shifted by separate amounts: 5 for the baked one, and 0 for
    // the realtime one.
    TestRenderer* first = RendererWithIndex(0, 0);
    TestRenderer* second = RendererWithIndex(1);
    TestRenderer* none = RendererWithIndex(0xFFFF);
    // 0xFFFE is not an index into the list and must be left alone, like 0xFFFF. Adding 5 to it in
    // 16 bits would wrap round to 3, a valid lightmap.
    TestRenderer* marker = RendererWithIndex(0xFFFE);
    TestRenderer* elsewhere = RendererWithIndex(1);
    LoadAdditive(8, 2, {first, second, none, marker});
    EXPECT_EQ(first->GetTransformCache().lightmapIndex, 5);
    EXPECT_EQ(first->GetTransformCache().lightmapIndexDynamic, 0) << "no realtime atlases yet";
    EXPECT_EQ(second->GetTransformCache().lightmapIndex, 6);
    EXPECT_EQ(none->GetTransformCache().lightmapIndex, 0xFFFF);
    EXPECT_EQ(marker->GetTransformCache().lightmapIndex, 0xFFFE);
    EXPECT_EQ(elsewhere->GetTransformCache().lightmapIndex, 1) << "not part of the load";
    EXPECT_EQ(m_Current->GetLightmaps().size(), 7u);
    // The five lightmaps set directly have a range of their own, so the load's range is the second
    // and starts at 5.
    ASSERT_EQ(m_Current->GetLightmapRanges().size(), 2u);
    EXPECT_EQ(m_Current->GetLightmapRanges()[1].sceneHandle, 8);
    EXPECT_EQ(m_Current->GetLightmapRanges()[1].firstIndex, 5);
    EXPECT_EQ(m_Current->GetLightmapRanges()[1].count, 2);
}

TEST_F(LightmapSettingsTest, AppendsStopAtTheLightmapLimitAndARefusedLoadShiftsNothing)
{
    // Leaves room for exactly ten: 65523 + 11 is 65534 and is refused, while 65523 + 10 is 65533
    // and just fits.
    m_Current->SetLightmaps(Lightmaps(65523));
    {
        threads_test::LogCapture log;
        TestRenderer* renderer = RendererWithIndex(3);
        LoadAdditive(4, 11, {renderer});
        EXPECT_EQ(cameratest::CountMessages(
                      log, "Can't append 11 lightmaps, since that would exceed the 65533 lightmaps limit. "),
                  1);
        // A refused load must not shift its renderers, because its lightmaps are not in the list
        // and 65526 would point past the end.
        EXPECT_EQ(renderer->GetTransformCache().lightmapIndex, 3);
        EXPECT_EQ(m_Current->GetLightmaps().size(), 65523u);
    }
    {
        // A new capture, so the message from the refused load does not count against this one.
        threads_test::LogCapture log;
        TestRenderer* renderer = RendererWithIndex(3);
        LoadAdditive(5, 10, {renderer});
        EXPECT_TRUE(log.Messages().empty());
        // 3 + 65523 is 65526, which still fits in the 16-bit index.
        EXPECT_EQ(renderer->GetTransformCache().lightmapIndex, 65526);
        EXPECT_EQ(m_Current->GetLightmaps().size(), 65533u);
        // The list is now full, so even one more lightmap is refused, and the return value tells
        // the caller.
        EXPECT_FALSE(m_Current->AppendLightmaps(6, Lightmaps(1)));
    }
}

TEST_F(LightmapSettingsTest, UnloadingTheFirstOfTwoScenesShiftsTheSecondsRenderersAndTheLastNone)
{
    // An empty list gets no range, so the ranges counted below belong to the two loads alone.
    m_Current->SetLightmaps(Lightmaps(0));
    TestRenderer* inFirst = RendererWithIndex(1);
    TestRenderer* inSecond = RendererWithIndex(1);
    LoadAdditive(1, 3, {inFirst});
    LoadAdditive(2, 2, {inSecond});
    EXPECT_EQ(inFirst->GetTransformCache().lightmapIndex, 1) << "the first scene's lightmaps start at 0";
    // The first scene takes 0 to 2 and the second 3 to 4, so the second scene's own index 1
    // becomes 3 + 1 = 4.
    EXPECT_EQ(inSecond->GetTransformCache().lightmapIndex, 4);

    // Removing the first scene's three lightmaps moves the second scene's range from 3 to 0 and
    // its renderer from 4 to 1.
    GetEngineCallbacks().sceneUnloaded.Invoke(1);
    EXPECT_EQ(inSecond->GetTransformCache().lightmapIndex, 1);
    EXPECT_EQ(m_Current->GetLightmaps().size(), 2u);
    ASSERT_EQ(m_Current->GetLightmapRanges().size(), 1u);
    EXPECT_EQ(m_Current->GetLightmapRanges()[0].firstIndex, 0);

    // No range follows the removed one, so there is nothing to move, and the renderer keeps its
    // index although the list is now empty.
    GetEngineCallbacks().sceneUnloaded.Invoke(2);
    EXPECT_EQ(inSecond->GetTransformCache().lightmapIndex, 1) << "the last scene shifts nothing";
    EXPECT_TRUE(m_Current->GetLightmaps().empty());
}

namespace
{
    // A GI mapping of one renderer in one system in one atlas.
    void OneSystem(LightmapSettings& settings, InstanceID renderer, uint64_t hash)
    {
        dynamic_array<EnlightenRendererInformation> renderers(kMemTempAlloc);
        EnlightenRendererInformation entry = {};
        entry.renderer.SetInstanceID(renderer);
        renderers.push_back(entry);
        dynamic_array<EnlightenSystemInformation> systems(kMemTempAlloc);
        // The first number of each hash tells the scenes apart and the second tells the system's
        // two hashes and the atlas's apart. Hash128(hash, 1) is the input system hash the test
        // looks for later.
        systems.push_back(EnlightenSystemInformation{0, 1, 0, 0, 0, Hash128(hash, 1), Hash128(hash, 2)});
        dynamic_array<EnlightenSystemAtlasInformation> atlases(kMemTempAlloc);
        atlases.push_back(EnlightenSystemAtlasInformation{64, Hash128(hash, 3), 0});
        settings.GetEnlightenSceneMapping().SetRecords(renderers, systems, atlases,
                                                       dynamic_array<EnlightenTerrainChunksInformation>(kMemTempAlloc),
                                                       dynamic_array<Hash128>(kMemTempAlloc));
    }
}

TEST_F(LightmapSettingsTest, AdditiveScenesAppendTheirGISystemsAndAnUnloadMovesTheRealtimeIndicesBack)
{
    // Like LoadAdditive, but the loaded manager brings a GI mapping and no baked lightmaps, so
    // only the realtime indices can move.
    auto load = [&](int handle, TestRenderer* renderer, uint64_t hash) {
        LightmapSettings* loaded = MakeSettings();
        OneSystem(*loaded, renderer->GetInstanceID(), hash);
        AwakeFromLoadQueue queue(kMemTempAlloc);
        queue.Add(*loaded);
        queue.Add(*renderer);
        GetEngineCallbacks().afterSceneAwake.Invoke(handle, queue, 1);
    };
    // Each renderer uses atlas 0 of its own scene, so its index after loading equals the number of
    // atlases loaded before it.
    TestRenderer* first = RendererWithIndex(0xFFFF, 0);
    TestRenderer* second = RendererWithIndex(0xFFFF, 0);
    TestRenderer* third = RendererWithIndex(0xFFFF, 0);
    load(1, first, 10);
    load(2, second, 20);
    load(3, third, 30);
    // A reference to the live mapping, so the checks after each unload read the updated records
    // without fetching it again.
    const EnlightenSceneMapping& mapping = m_Current->GetEnlightenSceneMapping();
    ASSERT_EQ(mapping.GetSystemCount(), 3);
    ASSERT_EQ(mapping.GetSceneRanges().size(), 3u);
    EXPECT_EQ(mapping.GetSystems()[2].atlasIndex, 2);
    EXPECT_EQ(third->GetTransformCache().lightmapIndexDynamic, 2) << "moved past the two atlases before it";
    EXPECT_EQ(mapping.GetRendererSystemHash(third->GetInstanceID()), Hash128(30, 1));

    // Unloading the middle scene shows both sides: the first renderer lies before the removed
    // atlas and stays at 0, the third lies after it and goes from 2 to 1.
    GetEngineCallbacks().sceneUnloaded.Invoke(2);
    EXPECT_EQ(mapping.GetSystemCount(), 2);
    EXPECT_EQ(third->GetTransformCache().lightmapIndexDynamic, 1) << "back by the removed atlas";
    EXPECT_EQ(first->GetTransformCache().lightmapIndexDynamic, 0);
    // The third scene's system has closed the gap, moving from position 2 to 1 with its hash
    // unchanged.
    EXPECT_EQ(mapping.GetSystems()[1].inputSystemHash, Hash128(30, 1));

    GetEngineCallbacks().sceneUnloaded.Invoke(3);
    EXPECT_EQ(mapping.GetSystemCount(), 1);
    EXPECT_EQ(first->GetTransformCache().lightmapIndexDynamic, 0) << "the last scene shifts nothing";
}

TEST_F(LightmapSettingsTest, ALoadWithAnotherLightmapsModeWarnsAndKeepsTheCurrentOne)
{
    m_Current->SetLightmaps(Lightmaps(1));
    threads_test::LogCapture log;
    // No renderers are needed, since the mode belongs to the manager. m_Current is still
    // directional from MakeSettings.
    LoadAdditive(3, 1, {}, kLightmapsModeNonDirectional);
    EXPECT_EQ(cameratest::CountMessages(log, "The loaded level has a different lightmaps mode than the current one. "
                                             "Current: Directional. Loaded: Non-Directional. Will use: Directional."),
              1);
    EXPECT_EQ(m_Current->GetLightmapsMode(), kLightmapsModeDirectional);
}

TEST_F(LightmapSettingsTest, TheNewActiveScenesManagerTakesOverTheMergedLightmaps)
{
    m_Current->SetLightmaps(Lightmaps(4));
    MorvaScene previous(NewSceneHandle(), kMemBaseObject, "Assets/A.unity", "", 0);
    MorvaScene next(NewSceneHandle(), kMemBaseObject, "Assets/B.unity", "", 0);
    LightmapSettings* target = MakeSettings();
    // Scenes number their managers from the first level manager, so the slot needs that offset
    // taken off. Both IDs must be set before the callback, which is given only the two scenes.
    previous.SetLevelManagerID(kLightmapSettingsSlot - kFirstLevelGameManagerSlot, m_Current->GetInstanceID());
    next.SetLevelManagerID(kLightmapSettingsSlot - kFirstLevelGameManagerSlot, target->GetInstanceID());
    GetEngineCallbacks().activeSceneChanged.Invoke(&previous, &next);
    EXPECT_EQ(target->GetLightmaps().size(), 4u);
    // The shared data must follow the list, or jobs that acquire it from the new manager would
    // find no lightmaps.
    EXPECT_EQ(target->GetSharedData().bakedLightmapIDs.size(), 4u);
}

// [SECTION] Light probe groups
TEST_F(LightmapSettingsTest, EnabledLightProbeGroupsAreListedNewestFirst)
{
    auto groupOn = [this](const char* name) {
        GameObject* go = MakeGameObject(name);
        return static_cast<LightProbeGroup*>(AddComponentUnchecked(*go, ::TypeOf<LightProbeGroup>()));
    };
    // Walks the list through the groups' own links, so a group left out, linked twice or in the
    // wrong place shows up in the comparison.
    auto listed = []() {
        std::vector<LightProbeGroup*> groups;
        for (LightProbeGroup* g = LightProbeGroup::GetFirstEnabled(); g != nullptr; g = g->GetNextEnabled())
            groups.push_back(g);
        return groups;
    };
    LightProbeGroup* first = groupOn("First");
    LightProbeGroup* second = groupOn("Second");
    LightProbeGroup* third = groupOn("Third");
    EXPECT_EQ(listed(), (std::vector<LightProbeGroup*>{third, second, first}));

    // Takes out the middle group, so its neighbours third and first have to be joined to each
    // other.
    second->SetEnabled(false);
    EXPECT_EQ(listed(), (std::vector<LightProbeGroup*>{third, first}));
    EXPECT_FALSE(second->IsLinked());
    // The group is already in the list, at the end. Adding it again must unlink it first, or it
    // would appear twice or break the chain.
    first->AddToManager();
    EXPECT_EQ(listed(), (std::vector<LightProbeGroup*>{first, third})) << "linked again at the front, once";

    // Deactivating the game object unlinks the group too, without a call to SetEnabled on the
    // group itself.
    third->GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(listed(), (std::vector<LightProbeGroup*>{first}));
    // Destroying the game object takes its group with it, so the group must leave the list first
    // or the list would point at a deleted object. first is not valid after this.
    DestroyObjectImmediate(first->GetGameObjectPtr());
    EXPECT_TRUE(listed().empty());

    TypeTree tree;
    // second was only disabled, so unlike first it still exists and can be used here.
    GenerateTypeTree(*second, tree);
    EXPECT_NE(std::string(DumpTypeTree(tree).c_str()).find("m_Enabled"), std::string::npos) << "Behaviour's form";
}

}  // namespace lightmap_settings_tests
