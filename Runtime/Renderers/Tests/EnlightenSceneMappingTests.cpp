// The GI scene mapping: lookups by renderer, system hash and terrain, scenes appended and
// removed with their cross-references, stored data whose indices leave its arrays, and the
// stored form in every read kind.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Renderers/EnlightenSceneMapping.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace enlighten_scene_mapping_tests
{

namespace
{
    // Hash128 keeps v itself in its first half, so different v give different hashes. Even H(0) is
    // (0, 7) and differs from the zero hash that a failed lookup returns.
    Hash128 H(uint64_t v) { return Hash128(v, v * 31 + 7); }

    // The default hash of 0 means "use the ID": RendererEntry(10, 0) gets H(10). The tests rely on
    // this when they expect H(12) for renderer 12 without setting it.
    EnlightenRendererInformation RendererEntry(InstanceID id, int system, uint64_t hash = 0)
    {
        EnlightenRendererInformation r;
        r.renderer.SetInstanceID(id);
        // The four components differ, so a swapped pair shows up, and all are powers of two, so
        // float comparisons of them are exact.
        r.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.125f, 0.0625f);
        r.systemId = system;
        r.instanceHash = H(hash != 0 ? hash : (uint64_t)id);
        return r;
    }

    // The braces fill the members in declaration order, so a reordered struct breaks this. The
    // input hash is H(hash) and the radiosity hash H(hash + 1000), which lets a test tell which of
    // the two a lookup returned.
    EnlightenSystemInformation System(uint32_t first, uint32_t size, int atlas, uint64_t hash)
    {
        EnlightenSystemInformation s = {first, size, atlas, 1, 2, H(hash), H(hash + 1000)};
        return s;
    }

    // A scene's mapping: systems of one renderer each, system i in atlas atlases[i], one atlas
    // per distinct index, renderer IDs from firstID and hashes from hash.
    struct SceneRecords
    {
        dynamic_array<EnlightenRendererInformation> renderers{kMemTempAlloc};
        dynamic_array<EnlightenSystemInformation> systems{kMemTempAlloc};
        dynamic_array<EnlightenSystemAtlasInformation> atlases{kMemTempAlloc};
        dynamic_array<EnlightenTerrainChunksInformation> terrains{kMemTempAlloc};
        dynamic_array<Hash128> probesets{kMemTempAlloc};

        // Passes all five arrays in one call, so a test can first change single records of a scene
        // and then hand over the result.
        void Apply(EnlightenSceneMapping& mapping) const
        {
            mapping.SetRecords(renderers, systems, atlases, terrains, probesets);
        }
    };

    // MakeScene(10, 1, {0, 1}) gives renderers 10 and 11, systems with input hashes H(1) and H(2),
    // atlases with hashes H(501) and H(502), and one probe set H(901). The tests' expected hashes
    // all follow from these offsets.
    SceneRecords MakeScene(InstanceID firstID, uint64_t hash, std::initializer_list<int> systemAtlases, bool terrain = false)
    {
        SceneRecords scene;
        int atlasCount = 0;
        int i = 0;
        for (int atlas : systemAtlases)
        {
            scene.renderers.push_back(RendererEntry(firstID + i, i));
            scene.systems.push_back(System((uint32_t)i, 1, atlas, hash + (uint64_t)i));
            // The highest index plus one, so the atlas array covers each index the systems name,
            // even when an index repeats or the list is not sorted.
            atlasCount = std::max(atlasCount, atlas + 1);
            ++i;
        }
        // Atlas a names system a as its first system. That index is valid only while there are no
        // more atlases than systems, so the list must not name an atlas index as large as its own
        // length.
        for (int a = 0; a < atlasCount; ++a)
            scene.atlases.push_back(EnlightenSystemAtlasInformation{256, H(hash + 500 + (uint64_t)a), a});
        // One terrain of a single chunk that starts at system 0; an append or a removal has to
        // move this index along with the systems.
        if (terrain)
            scene.terrains.push_back(EnlightenTerrainChunksInformation{0, 1, 1});
        scene.probesets.push_back(H(hash + 900));
        return scene;
    }
}

TEST(EnlightenSceneMapping, TheFirstEntryOfAnInstanceIDWins)
{
    EnlightenSceneMapping mapping;
    SceneRecords scene = MakeScene(10, 1, {0, 0});
    // Both entries now carry ID 10 and none carries 11, so the same scene serves the duplicate
    // case and the miss. The second entry's H(99) would reveal a lookup that lets the later entry
    // win.
    scene.renderers[1].renderer.SetInstanceID(10);
    scene.renderers[1].instanceHash = H(99);
    scene.Apply(mapping);
    const EnlightenRendererInformation* found = mapping.FindRendererInformation(10);
    ASSERT_NE(found, nullptr);
    // Compares addresses, since the two entries share their ID and only their position tells them
    // apart.
    EXPECT_EQ(found, &mapping.GetRenderers()[0]);
    EXPECT_EQ(mapping.GetRendererInstanceHash(10), H(10));
    EXPECT_EQ(mapping.FindRendererInformation(11), nullptr);
    EXPECT_EQ(mapping.GetRendererInstanceHash(11), Hash128()) << "the zero hash for a miss";
    // Goes from the renderer to its systemId 0 and from there to that system's input hash, H(1).
    EXPECT_EQ(mapping.GetRendererSystemHash(10), H(1));
}

TEST(EnlightenSceneMapping, LookupsOutsideTheArraysAnswerNone)
{
    EnlightenSceneMapping mapping;
    MakeScene(10, 1, {0, 1}).Apply(mapping);
    EXPECT_EQ(mapping.GetSystemRenderers(-1), nullptr);
    // The count is the first index past the end, the closest invalid one.
    EXPECT_EQ(mapping.GetSystemRenderers(mapping.GetSystemCount()), nullptr);
    EXPECT_EQ(mapping.GetSystemRendererCount(-1), 0);
    ASSERT_NE(mapping.GetSystemRenderers(1), nullptr);
    EXPECT_EQ(mapping.GetSystemRenderers(1)->renderer.GetInstanceID(), 11);
    EXPECT_EQ(mapping.FindSystemIndex(H(2)), 1);
    EXPECT_EQ(mapping.FindSystemIndex(H(77)), -1);
    EXPECT_EQ(mapping.FindSystem(H(77)), nullptr);
    EXPECT_EQ(mapping.GetAtlasOfSystem(nullptr), nullptr);
    ASSERT_NE(mapping.FindAtlasForSystemHash(H(2)), nullptr);
    // H(2) is the input hash of system 1, whose atlasIndex is 1, and atlas 1 got the hash 1 + 500
    // + 1 = 502.
    EXPECT_EQ(mapping.FindAtlasForSystemHash(H(2))->atlasHash, H(502)) << "system 1 lies in atlas 1";
    dynamic_array<Hash128> hashes(kMemTempAlloc);
    mapping.GetRadiositySystemHashes(hashes);
    ASSERT_EQ(hashes.size(), 2u);
    // System 1 has the input hash H(2) and therefore the radiosity hash H(2 + 1000).
    EXPECT_EQ(hashes[1], H(1002));
    // The array still holds two hashes from the call before. A size of 1 afterwards shows that
    // GetProbesets replaces the content instead of adding to it.
    mapping.GetProbesets(hashes);
    ASSERT_EQ(hashes.size(), 1u);
    EXPECT_EQ(hashes[0], H(901));
}

TEST(EnlightenSceneMapping, ATwoByTwoTerrainsThirdChunk)
{
    EnlightenSceneMapping mapping;
    // Four systems, one for each chunk of the 2 x 2 terrain added next.
    SceneRecords scene = MakeScene(10, 1, {0, 0, 0, 0});
    scene.terrains.push_back(EnlightenTerrainChunksInformation{0, 2, 2});
    // Gives the terrain's first renderer a hash that does not follow from its ID, so the instance
    // hash expected below cannot be mistaken for the default H(10).
    scene.renderers[0].instanceHash = H(4242);
    scene.Apply(mapping);
    float st[4] = {};
    // H(3) is system 2, which is chunk 2 - 0 = 2 of the terrain. With two chunks in X that is
    // column 2 % 2 = 0 and row 2 / 2 = 1. Each chunk covers half of either axis, hence scale (0.5,
    // 0.5) and offset (0, 0.5).
    ASSERT_TRUE(mapping.GetTerrainChunkST(10, H(3), st)) << "system 2: the third chunk";
    EXPECT_FLOAT_EQ(st[0], 0.5f);
    EXPECT_FLOAT_EQ(st[1], 0.5f);
    EXPECT_FLOAT_EQ(st[2], 0.0f);
    EXPECT_FLOAT_EQ(st[3], 0.5f);
    // Renderer 11 belongs to system 1 and so to the same terrain, but a terrain is found only
    // through the renderer of its first system.
    EXPECT_FALSE(mapping.GetTerrainChunkST(11, H(3), st)) << "not the terrain's first renderer";
    EXPECT_FALSE(mapping.GetTerrainChunkST(10, H(77), st));
    int first = -1, x = 0, y = 0;
    ASSERT_TRUE(mapping.GetTerrainChunksInformation(10, first, x, y));
    EXPECT_EQ(first, 0);
    // Checks both counts in one comparison: 2 * 10 + 2.
    EXPECT_EQ(x * 10 + y, 22);
    ASSERT_TRUE(mapping.GetTerrainChunkCounts(H(1), x, y));
    EXPECT_FALSE(mapping.GetTerrainChunkCounts(H(2), x, y)) << "not the chunks' first system";
    EXPECT_EQ(mapping.GetInstanceHash(10), H(4242)) << "the terrain's";
    EXPECT_EQ(mapping.GetInstanceHash(12), H(12)) << "a renderer's";
}

TEST(EnlightenSceneMapping, AReadySystemOutputPlacesTheRendererInItsAtlas)
{
    const EnlightenRendererInformation renderer = RendererEntry(1, 0);
    // Same numbers as the waiting output below except for the flag, so a difference between the
    // two results can come only from readiness.
    const EnlightenSystemOutput ready = {true, 0.5f, 0.5f, 0.25f, 0.5f};
    const Vector4f placed = EnlightenSceneMapping::GetDynamicLightmapST(&ready, renderer);
    // The scale in the system is divided by the output's scale: 0.5 / 0.5 = 1 in x and 0.25 / 0.5
    // = 0.5 in y.
    EXPECT_FLOAT_EQ(placed.x, 1.0f);
    EXPECT_FLOAT_EQ(placed.y, 0.5f);
    // The output's offset, multiplied by the new scale, is taken from the offset in the system:
    // 0.125 - 0.25 = -0.125 here and 0.0625 - 0.25 = -0.1875 for w. Negative offsets are valid
    // results.
    EXPECT_FLOAT_EQ(placed.z, 0.125f - 0.25f * 1.0f);
    EXPECT_FLOAT_EQ(placed.w, 0.0625f - 0.5f * 0.5f);
    const EnlightenSystemOutput waiting = {false, 0.5f, 0.5f, 0.25f, 0.5f};
    // Without a ready output, and likewise with a null one, the caller gets the transform inside
    // the system unchanged.
    EXPECT_EQ(EnlightenSceneMapping::GetDynamicLightmapST(&waiting, renderer), renderer.dynamicLightmapSTInSystem);
    EXPECT_EQ(EnlightenSceneMapping::GetDynamicLightmapST(nullptr, renderer), renderer.dynamicLightmapSTInSystem);
}

TEST(EnlightenSceneMapping, AnAppendedSceneMovesItsReferencesByWhatWasThere)
{
    EnlightenSceneMapping mapping;
    MakeScene(10, 1, {0, 1, 2}, true).Apply(mapping);  // 3 systems, 3 atlases
    // The records carry no scene handle. This call assigns all three systems to scene 1, so the
    // appended scene becomes the second range.
    mapping.SetSingleSceneRange(1, 3);
    EnlightenSceneMapping other;
    MakeScene(20, 100, {0, 1}, true).Apply(other);
    mapping.AppendScene(2, other);
    ASSERT_EQ(mapping.GetSystemCount(), 5);
    // The appended scene's atlas indices 0 and 1 move up by the three atlases already there.
    EXPECT_EQ(mapping.GetSystems()[3].atlasIndex, 3);
    EXPECT_EQ(mapping.GetSystems()[4].atlasIndex, 4);
    // A system's first renderer moves by the old renderer count: 1 + 3 = 4.
    EXPECT_EQ(mapping.GetSystems()[4].rendererIndex, 4u);
    EXPECT_EQ(mapping.GetRenderers()[3].systemId, 3) << "moved by the old system count";
    EXPECT_EQ(mapping.GetRenderers()[4].systemId, 4);
    ASSERT_EQ(mapping.GetAtlasCount(), 5);
    // The reference from atlas to system has to move as well: the appended atlas 1 named system 1,
    // which is now system 4.
    EXPECT_EQ(mapping.GetSystemAtlases()[4].firstSystemId, 4);
    ASSERT_EQ(mapping.GetTerrainChunks().size(), 2u);
    EXPECT_EQ(mapping.GetTerrainChunks()[1].firstSystemId, 3);
    ASSERT_EQ(mapping.GetSceneRanges().size(), 2u);
    // The new range starts at the old system count and spans only the appended systems.
    EXPECT_EQ(mapping.GetSceneRanges()[1].firstIndex, 3);
    EXPECT_EQ(mapping.GetSceneRanges()[1].count, 2);
    ASSERT_NE(mapping.FindRendererInformation(21), nullptr) << "the index covers the new renderers";
    EXPECT_EQ(mapping.FindRendererInformation(21)->systemId, 4);
    dynamic_array<Hash128> probesets(kMemTempAlloc);
    mapping.GetProbesets(probesets);
    EXPECT_EQ(probesets.size(), 1u) << "probe sets are not appended";
    EXPECT_TRUE(mapping.IsConsistent());
}

TEST(EnlightenSceneMapping, RemovingTheMiddleSceneShiftsTheThirdAndTheLastAsksNoShift)
{
    EnlightenSceneMapping mapping;
    EnlightenSceneMapping empty;
    mapping.AppendScene(1, empty);  // an empty first range
    EnlightenSceneMapping a, b, c;
    MakeScene(10, 1, {0, 1}, true).Apply(a);
    MakeScene(20, 100, {0, 0, 1}, true).Apply(b);
    MakeScene(30, 200, {0, 1}, true).Apply(c);
    // Systems now lie as a = [0, 2), b = [2, 5), c = [5, 7) and atlases as a = [0, 2), b = [2, 4),
    // c = [4, 6). Scene b has three systems but two atlases, so a removal that confuses the two
    // counts gives wrong indices.
    mapping.AppendScene(2, a);
    mapping.AppendScene(3, b);
    mapping.AppendScene(4, c);
    ASSERT_EQ(mapping.GetSystemCount(), 7);
    ASSERT_EQ(mapping.GetAtlasCount(), 6);

    // RemoveScene takes a position in the range list, not a scene handle, so the handle has to go
    // through FindSceneRange first. Because of the empty range at the front, handle 3 is at
    // position 2.
    const LightmapIndexShift shift = mapping.RemoveScene(mapping.FindSceneRange(3));
    EXPECT_EQ(shift.threshold, 4) << "the middle scene's atlases were [2, 4)";
    EXPECT_EQ(shift.delta, -2);
    ASSERT_EQ(mapping.GetSystemCount(), 4);
    ASSERT_EQ(mapping.GetRendererCount(), 4);
    // The former system 5, scene c's first, now stands at 5 - 3 = 2. Its renderer index drops by
    // three too, but its atlas index only by two, from 4 to 2.
    EXPECT_EQ(mapping.GetSystems()[2].inputSystemHash, H(200));
    EXPECT_EQ(mapping.GetSystems()[2].rendererIndex, 2u);
    EXPECT_EQ(mapping.GetSystems()[2].atlasIndex, 2);
    EXPECT_EQ(mapping.GetSystems()[3].atlasIndex, 3);
    EXPECT_EQ(mapping.GetRenderers()[2].systemId, 2);
    EXPECT_EQ(mapping.GetRenderers()[2].renderer.GetInstanceID(), 30);
    ASSERT_EQ(mapping.GetAtlasCount(), 4);
    EXPECT_EQ(mapping.GetSystemAtlases()[2].firstSystemId, 2);
    ASSERT_EQ(mapping.GetSceneRanges().size(), 3u);
    EXPECT_EQ(mapping.GetSceneRanges()[2].sceneHandle, 4);
    // The range of scene c started at system 5 and follows the three removed systems down to 2.
    EXPECT_EQ(mapping.GetSceneRanges()[2].firstIndex, 2);
    ASSERT_EQ(mapping.GetTerrainChunks().size(), 2u) << "the middle scene's terrain went";
    EXPECT_EQ(mapping.GetTerrainChunks()[1].firstSystemId, 2);
    EXPECT_EQ(mapping.FindRendererInformation(20), nullptr);
    EXPECT_TRUE(mapping.IsConsistent());

    // The position is looked up again because the removal moved scene 4 from position 3 to 2. No
    // atlases follow its own, so no lightmap index has to change.
    const LightmapIndexShift last = mapping.RemoveScene(mapping.FindSceneRange(4));
    EXPECT_EQ(last.delta, 0) << "the last scene asks for no shift";
    EXPECT_EQ(mapping.GetSystemCount(), 2);
    EXPECT_EQ(mapping.GetAtlasCount(), 2);
    EXPECT_TRUE(mapping.IsConsistent());
}

TEST(EnlightenSceneMapping, RemovingAnEmptyRangeLeavesTheArraysAlone)
{
    EnlightenSceneMapping mapping;
    EnlightenSceneMapping a, empty;
    MakeScene(10, 1, {0, 1}).Apply(a);
    mapping.AppendScene(1, a);
    mapping.AppendScene(2, empty);  // range (2, first 2, 0 systems): systems[1] is scene 1's
    const LightmapIndexShift shift = mapping.RemoveScene(mapping.FindSceneRange(2));
    EXPECT_EQ(shift.delta, 0);
    EXPECT_EQ(mapping.GetSystemCount(), 2);
    EXPECT_EQ(mapping.GetRendererCount(), 2);
    EXPECT_EQ(mapping.GetAtlasCount(), 2);
    EXPECT_EQ(mapping.FindSceneRange(2), -1) << "the range itself went";
    // Only scene 1's range is left, at position 0, so position 5 lies outside the list; the call
    // changes nothing and asks for no shift.
    EXPECT_EQ(mapping.RemoveScene(5).delta, 0) << "an unknown range";
    EXPECT_EQ(mapping.GetSystemCount(), 2);
}

TEST(EnlightenSceneMapping, StoredIndicesOutsideTheArraysLoadAnEmptyMapping)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*spoil)(SceneRecords&);
    };
    // Each case breaks one rule of a valid scene with two renderers, two systems and two atlases.
    // The size 0xFFFFFFFF added to renderer index 1 wraps to 0 in 32 bits, so a plain check of the
    // sum would accept it. The terrain asks for systems 1 to 4 where only 0 and 1 exist.
    const Case cases[] = {
        {"a renderer index beyond the renderers", [](SceneRecords& s) { s.systems[1].rendererIndex = 5; }},
        {"a renderer size past the end", [](SceneRecords& s) { s.systems[1].rendererSize = 0xFFFFFFFFu; }},
        {"an atlas index beyond the atlases", [](SceneRecords& s) { s.systems[0].atlasIndex = 9; }},
        {"a system id beyond the systems", [](SceneRecords& s) { s.renderers[0].systemId = 2; }},
        {"a negative system id", [](SceneRecords& s) { s.renderers[1].systemId = -1; }},
        {"an atlas's first system beyond the systems", [](SceneRecords& s) { s.atlases[0].firstSystemId = 7; }},
        {"terrain chunks past the systems", [](SceneRecords& s) { s.terrains.push_back({1, 2, 2}); }},
    };
    for (const Case& c : cases)
    {
        // A new scene for each case, so one case's damage does not carry over into the next.
        SceneRecords scene = MakeScene(10, 1, {0, 1}, true);
        c.spoil(scene);
        EnlightenSceneMapping spoiled;
        scene.Apply(spoiled);
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(spoiled, bytes);
        EnlightenSceneMapping loaded;
        // The read itself succeeds. Bad indices cost the mapping its content but do not fail the
        // load of the object around it.
        ASSERT_TRUE(ReadValueFromMemory(loaded, bytes)) << c.name;
        EXPECT_EQ(loaded.GetRendererCount(), 0) << c.name;
        EXPECT_EQ(loaded.GetSystemCount(), 0) << c.name;
        EXPECT_EQ(loaded.GetAtlasCount(), 0) << c.name;
        // Renderer 10 is in the stored data in all cases, so finding it would mean the lookup
        // index had outlived the dropped arrays.
        EXPECT_EQ(loaded.FindRendererInformation(10), nullptr) << c.name << ": lookups answer none";
        EXPECT_EQ(loaded.GetSystemRenderers(0), nullptr) << c.name;
    }
}

namespace
{
    class EnlightenMappingStoredForm : public renderertest::RendererFixture
    {
    protected:
        // Returns settings that are reset and awake. The fixture keeps the pointer and deletes the
        // object in TearDown, so callers must not delete it.
        LightmapSettings* MakeSettings()
        {
            LightmapSettings* settings = static_cast<LightmapSettings*>(Object::CreateInstanceOfType(
                ::TypeOf<LightmapSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            settings->Reset();
            settings->AwakeAfterLoad(0);
            m_Objects.push_back(settings);
            return settings;
        }
        void TearDown() override
        {
            // The settings go before the base fixture takes down its own state.
            for (Object* object : m_Objects)
                DeleteObjectInternal(object);
            RendererFixture::TearDown();
        }
        std::vector<Object*> m_Objects;
    };
}

TEST_F(EnlightenMappingStoredForm, TheMappingRoundTripsInEveryReadKind)
{
    LightmapSettings* settings = MakeSettings();
    // Four systems to fill the 2 x 2 terrain, with atlas indices that neither rise steadily nor
    // equal the system index, so a mixed-up field is noticed.
    SceneRecords scene = MakeScene(10, 1, {0, 1, 1, 0});
    scene.terrains.push_back(EnlightenTerrainChunksInformation{0, 2, 2});
    scene.Apply(settings->GetEnlightenSceneMapping());

    TypeTree tree;
    GenerateTypeTree(*settings, tree);
    const std::string dump = DumpTypeTree(tree).c_str();
    // Each search starts at the previous match, so the names must appear in this order. The search
    // respects case, so "renderer" cannot match inside "EnlightenRendererInformation".
    size_t at = 0;
    for (const char* field : {"m_Renderers", "EnlightenRendererInformation", "renderer", "dynamicLightmapSTInSystem",
                              "systemId", "instanceHash", "m_Systems", "EnlightenSystemInformation", "rendererIndex",
                              "rendererSize", "atlasIndex", "atlasOffsetX", "atlasOffsetY", "inputSystemHash",
                              "radiositySystemHash", "m_Probesets", "m_SystemAtlases", "EnlightenSystemAtlasInformation",
                              "atlasSize", "atlasHash", "firstSystemId", "m_TerrainChunks",
                              "EnlightenTerrainChunksInformation", "numChunksInX", "numChunksInY"})
    {
        const size_t found = dump.find(field, at);
        ASSERT_NE(found, std::string::npos) << field << " in order";
        at = found;
    }

    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*settings, bytes);
    // The swap works in place, so it gets its own copy; the unswapped bytes are still needed for
    // reading and for the final comparison.
    dynamic_array<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));
    for (int kind = 0; kind < 3; ++kind)
    {
        // A new object for each kind, so values left by an earlier read cannot make a later one
        // pass.
        LightmapSettings* copy = MakeSettings();
        cameratest::ReadInKind(*copy, kind, tree, bytes, swapped);
        const EnlightenSceneMapping& mapping = copy->GetEnlightenSceneMapping();
        ASSERT_EQ(mapping.GetSystemCount(), 4) << kind;
        EXPECT_EQ(mapping.GetSystems()[2].atlasIndex, 1) << kind;
        EXPECT_EQ(mapping.GetSystems()[3].inputSystemHash, H(4)) << kind;
        EXPECT_EQ(mapping.GetRenderers()[1].dynamicLightmapSTInSystem, Vector4f(0.5f, 0.25f, 0.125f, 0.0625f)) << kind;
        // The lookup index is not among the stored fields, so finding the last renderer, 10 + 3,
        // proves that loading built it.
        ASSERT_NE(mapping.FindRendererInformation(13), nullptr) << kind << ": the index rebuilt";
        float st[4];
        EXPECT_TRUE(mapping.GetTerrainChunkST(10, H(2), st)) << kind;
        // Writing the copy again and comparing all bytes also covers the stored fields that have
        // no check of their own above.
        dynamic_array<uint8_t> again(kMemDefault);
        WriteObjectToMemory(*copy, again);
        EXPECT_TRUE(again.size() == bytes.size() && memcmp(again.data(), bytes.data(), bytes.size()) == 0) << kind;
    }
}

}  // namespace enlighten_scene_mapping_tests
