// The bundle object: its stored form in every kind, older versions, the derived tables and
// the lookups by name.
#include <gtest/gtest.h>

#include "Runtime/Files/AssetBundles/Tests/AssetBundleTestSupport.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace asset_bundle_tests
{

using bundletest::AssetsOf;
using bundletest::ScopedBundle;
using bundletest::ToVector;

namespace
{
    // Run-time IDs are negative and not loaded from any file: stand-ins for assets.
    const InstanceID kLogo = 1002, kLogoSprite = 1004, kMusic = 1006, kShared = 1008;

    // Fills each kind of field with something a wrong read would change. Every Add appends its
    // preloads to the shared table, so the slices are 0+2 for the logo, 2+1 for its sprite and 3+0
    // for the music, over the table {kShared, kLogoSprite, kShared}.
    void FillSample(ScopedBundle& bundle)
    {
        // Two different names are set here. The arrow reaches the object's own m_Name, while the
        // dot calls the helper that sets m_AssetBundleName. Different values reveal a read that
        // mixes them up.
        bundle->SetName("sample");
        bundle.SetName("textures");
        bundle.AddDependency("shared");
        bundle.AddDependency("common");
        bundle.Add("assets/textures/logo.png", kLogo, {kShared, kLogoSprite});
        // The container accepts equal keys, and the entries of one key stay in the order they were
        // added, so the logo comes before its sprite.
        bundle.Add("assets/textures/logo.png", kLogoSprite, {kShared});
        bundle.Add("assets/audio/music.ogg", kMusic);
        // The first entry in key order is the music, although it was added last, because
        // "assets/audio" sorts before "assets/textures".
        bundle->m_MainAsset = bundle->m_Container.begin()->second;
        bundle->m_RuntimeCompatibility = 1;
    }

    // Compares field by field. m_RuntimeCompatibility is left out, so callers check it themselves.
    // A failed ASSERT leaves only this helper, and the calling test goes on with its next line.
    void ExpectSameContents(const AssetBundle& a, const AssetBundle& b)
    {
        EXPECT_STREQ(a.GetName(), b.GetName());
        EXPECT_STREQ(a.m_AssetBundleName.c_str(), b.m_AssetBundleName.c_str());
        ASSERT_EQ(a.m_PreloadTable.size(), b.m_PreloadTable.size());
        for (size_t i = 0; i < a.m_PreloadTable.size(); ++i)
            EXPECT_EQ(a.m_PreloadTable[i].GetInstanceID(), b.m_PreloadTable[i].GetInstanceID());
        ASSERT_EQ(a.m_Container.size(), b.m_Container.size());
        // Only x is tested against its end. The size check above keeps y in range, since both
        // iterators advance together.
        for (auto x = a.m_Container.begin(), y = b.m_Container.begin(); x != a.m_Container.end(); ++x, ++y)
        {
            EXPECT_STREQ(x->first.c_str(), y->first.c_str());
            EXPECT_EQ(x->second.preloadIndex, y->second.preloadIndex);
            EXPECT_EQ(x->second.preloadSize, y->second.preloadSize);
            EXPECT_EQ(x->second.asset.GetInstanceID(), y->second.asset.GetInstanceID());
        }
        EXPECT_EQ(a.m_MainAsset.asset.GetInstanceID(), b.m_MainAsset.asset.GetInstanceID());
        ASSERT_EQ(a.m_Dependencies.size(), b.m_Dependencies.size());
        for (size_t i = 0; i < a.m_Dependencies.size(); ++i)
            EXPECT_STREQ(a.m_Dependencies[i].c_str(), b.m_Dependencies[i].c_str());
        EXPECT_EQ(a.m_IsStreamedSceneAssetBundle, b.m_IsStreamedSceneAssetBundle);
    }

    // Version 1 stored only the container (asset references) and the main asset.
    struct AssetBundleVersion1
    {
        core::string name;
        // Maps a key straight to an asset reference. There is no preload slice to store, so a
        // reader has to supply the index and size itself.
        std::multimap<core::string, PPtr<Object>> container;
        PPtr<Object> mainAsset;

        // Uses the real bundle's type name, so the root of the generated tree names the same type
        // and differs only in its fields.
        static const char* GetTypeString() { return "AssetBundle"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The order of these calls is the stored order. There is no SetVersion call here, in
            // contrast to the version 2 layout below.
            transfer.Transfer(name, "m_Name");
            transfer.Align();
            transfer.Transfer(container, "m_Container");
            transfer.Transfer(mainAsset, "m_MainAsset");
        }
    };

    // Version 2: everything but m_RuntimeCompatibility.
    struct AssetBundleVersion2
    {
        core::string name;
        dynamic_array<PPtr<Object>> preloadTable{kMemDefault};
        // Shares the map type of the current bundle, so keys and AssetInfo entries have the same
        // stored form in both versions.
        AssetBundle::AssetMap container;
        AssetInfo mainAsset;
        core::string bundleName;
        std::vector<core::string> dependencies;
        bool streamed = false;

        static const char* GetTypeString() { return "AssetBundle"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Records the version in the type tree, which is where the converting read learns
            // which layout it has been given.
            transfer.SetVersion(2);
            transfer.Transfer(name, "m_Name");
            transfer.Align();
            transfer.Transfer(preloadTable, "m_PreloadTable");
            transfer.Transfer(container, "m_Container");
            // The bundle name follows the main asset directly. In the current layout
            // m_RuntimeCompatibility sits between the two.
            transfer.Transfer(mainAsset, "m_MainAsset");
            transfer.Transfer(bundleName, "m_AssetBundleName");
            transfer.Align();
            transfer.Transfer(dependencies, "m_Dependencies");
            // The flag is a single byte, and the Align after it fills the object up to a multiple
            // of four.
            transfer.Transfer(streamed, "m_IsStreamedSceneAssetBundle");
            transfer.Align();
        }
    };

    // Stores a value of an older layout and reads it into a current bundle. The type tree and the
    // bytes both come from the stored value, so the bundle sees just what a file of that layout
    // would give it. The bundle may already have contents, which lets a test check that they are
    // replaced.
    template<class T>
    void ConvertingRead(T& stored, AssetBundle& bundle)
    {
        TypeTree tree;
        GenerateTypeTree(stored, "Base", tree);
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(stored, bytes);
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemBaseObject);
        bundle.TransferConvertingRead(transfer);
        transfer.End();
        // A read that took the wrong layout could run past the end of the bytes and still fill the
        // fields with plausible values, so the bounds are checked separately.
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    }
}

// [SECTION] Stored form
TEST(AssetBundleObject, ANewBundleIsCompatibleEmptyAndHidden)
{
    ScopedBundle bundle;
    // A new bundle starts at 1, whereas reading a layout that lacks the field gives 0. The version
    // tests below rely on that difference.
    EXPECT_EQ(1u, bundle->m_RuntimeCompatibility);
    EXPECT_TRUE(bundle->m_Container.empty());
    EXPECT_TRUE(bundle->m_AssetBundleName.IsEmpty());
    EXPECT_FALSE(bundle->m_IsStreamedSceneAssetBundle);
    EXPECT_EQ(nullptr, bundle->GetArchive());
    EXPECT_TRUE(bundle->GetDataFolder().empty());
    EXPECT_EQ(61, bundle->GetHideFlags());
    EXPECT_TRUE(bundle->SkipsReferenceCollection());
    EXPECT_EQ(142, ::TypeOf<AssetBundle>()->classID);
}

// Compares the whole dump, so a change to any field's name, order, size or flags fails here. Sizes
// add up from the leaves: a PPtr is 4 + 8 = 12 bytes and an AssetInfo is 4 + 4 + 12 = 20. A size
// of -1 marks data whose length varies, and a parent of such data has -1 as well.
TEST(AssetBundleObject, TheTypeTreeIsVersionThreeInFieldOrder)
{
    ScopedBundle bundle;
    TypeTree tree;
    GenerateTypeTree(*bundle, tree);
    // Container keys are padded to 4 before their AssetInfo.
    EXPECT_EQ(
              "AssetBundle Base size=-1 version=3 flags=0x8000\n"
              "  string m_Name size=-1 flags=0x4000\n"
              "    Array Array size=-1 array flags=0x1\n"
              "      int size size=4 flags=0x1\n"
              "      char data size=1 flags=0x1\n"
              "  vector m_PreloadTable size=-1 flags=0x0\n"
              "    Array Array size=-1 array flags=0x0\n"
              "      int size size=4 flags=0x0\n"
              "      PPtr<Object> data size=12 flags=0x0\n"
              "        int m_FileID size=4 flags=0x0\n"
              "        SInt64 m_PathID size=8 flags=0x0\n"
              "  map m_Container size=-1 flags=0x8000\n"
              "    Array Array size=-1 array flags=0x8000\n"
              "      int size size=4 flags=0x0\n"
              "      pair data size=-1 flags=0x8000\n"
              "        string first size=-1 flags=0x4000\n"
              "          Array Array size=-1 array flags=0x1\n"
              "            int size size=4 flags=0x1\n"
              "            char data size=1 flags=0x1\n"
              "        AssetInfo second size=20 flags=0x0\n"
              "          int preloadIndex size=4 flags=0x0\n"
              "          int preloadSize size=4 flags=0x0\n"
              "          PPtr<Object> asset size=12 flags=0x0\n"
              "            int m_FileID size=4 flags=0x0\n"
              "            SInt64 m_PathID size=8 flags=0x0\n"
              "  AssetInfo m_MainAsset size=20 flags=0x0\n"
              "    int preloadIndex size=4 flags=0x0\n"
              "    int preloadSize size=4 flags=0x0\n"
              "    PPtr<Object> asset size=12 flags=0x0\n"
              "      int m_FileID size=4 flags=0x0\n"
              "      SInt64 m_PathID size=8 flags=0x0\n"
              "  unsigned int m_RuntimeCompatibility size=4 flags=0x0\n"
              "  string m_AssetBundleName size=-1 flags=0x4000\n"
              "    Array Array size=-1 array flags=0x1\n"
              "      int size size=4 flags=0x1\n"
              "      char data size=1 flags=0x1\n"
              "  vector m_Dependencies size=-1 flags=0x8000\n"
              "    Array Array size=-1 array flags=0x8000\n"
              "      int size size=4 flags=0x0\n"
              "      string data size=-1 flags=0x4000\n"
              "        Array Array size=-1 array flags=0x1\n"
              "          int size size=4 flags=0x1\n"
              "          char data size=1 flags=0x1\n"
              "  bool m_IsStreamedSceneAssetBundle size=1 flags=0x4000\n",
              std::string(DumpTypeTree(tree).c_str()));
}

TEST(AssetBundleObject, TheBinaryFormIsTheDocumentedLayout)
{
    ScopedBundle bundle;
    bundle.SetName("ab");
    bundle.Add("k", kLogo, {kShared});
    // Neither the 1 of a new bundle nor the 0 of an old layout, so the stored value must come from
    // this field.
    bundle->m_RuntimeCompatibility = 7;
    bundle->m_IsStreamedSceneAssetBundle = true;
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*bundle, bytes);
    // The IDs appear low byte first: kShared is 1008, or 0x3F0, stored as F0 03, and kLogo is
    // 1002, or 0x3EA, stored as EA 03. The key "k" takes a length, one character and three zeros.
    // All rows together make 92 bytes.
    const uint8_t expected[] = {
        0, 0, 0, 0,                                      // m_Name ""
        1, 0, 0, 0, 0xF0, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // one preload: instance ID, path 0
        1, 0, 0, 0, 1, 0, 0, 0, 'k', 0, 0, 0,            // one entry, key "k" padded
        0, 0, 0, 0, 1, 0, 0, 0, 0xEA, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // slice 0+1, asset
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,        // m_MainAsset (none)
        7, 0, 0, 0,                                      // m_RuntimeCompatibility
        2, 0, 0, 0, 'a', 'b', 0, 0,                      // m_AssetBundleName
        0, 0, 0, 0,                                      // m_Dependencies
        1, 0, 0, 0,                                      // streamed scenes, padded
    };
    // Stops the test before memcmp could read beyond the expected array.
    ASSERT_EQ(sizeof(expected), bytes.size());
    EXPECT_EQ(0, memcmp(expected, bytes.data(), bytes.size()));
}

// Runs one stored sample through the direct, the byte-swapped and the converting read. Each block
// reads into a fresh bundle, so nothing can be left over from the block before.
TEST(AssetBundleObject, EveryBinaryKindRoundTripsAndRebuildsTheTables)
{
    ScopedBundle source;
    FillSample(source);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*source, bytes);
    TypeTree tree;
    // Describes the stored bytes for both later blocks: the swap needs it to find the numbers, and
    // the converting read to find the fields.
    GenerateTypeTree(*source, tree);

    {
        SCOPED_TRACE("plain");
        ScopedBundle read;
        ASSERT_TRUE(ReadObjectFromMemory(*read, bytes));
        ExpectSameContents(*source, *read);
        EXPECT_EQ(1u, read->m_RuntimeCompatibility);
        AssetBundle::AssetInfoList found(kMemDefault);
        // Only the full key is stored, so finding the entry by its bare file name shows that the
        // lookup tables were built after the read.
        read->GetAssetsForName("music", found);
        EXPECT_EQ(std::vector<InstanceID>{kMusic}, AssetsOf(found));
    }
    {
        SCOPED_TRACE("swapped");
        // Swapping works in place, so it is done on a copy. The converting block below still needs
        // the bytes in their first order.
        dynamic_array<uint8_t> swapped(bytes);
        ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));
        ScopedBundle read;
        // The last argument asks for a read that swaps the bytes back, which must give the same
        // contents as the plain read.
        ASSERT_TRUE(ReadObjectFromMemory(*read, swapped, kNoTransferFlags, nullptr, true));
        ExpectSameContents(*source, *read);
        EXPECT_EQ(1u, read->m_RuntimeCompatibility);
    }
    {
        SCOPED_TRACE("converting");
        ScopedBundle read;
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemBaseObject);
        read->TransferConvertingRead(transfer);
        transfer.End();
        ExpectSameContents(*source, *read);
        EXPECT_EQ(1u, read->m_RuntimeCompatibility);
        AssetBundle::AssetInfoList found(kMemDefault);
        read->GetAssetsForName("logo", found);
        // Both entries stored under the logo's key share the short name, so the lookup returns the
        // asset and its sprite.
        EXPECT_EQ(2u, found.size());
    }
}

TEST(AssetBundleObject, TheRemapVisitsPreloadsThenContainerAssetsThenTheMainAsset)
{
    ScopedBundle bundle;
    FillSample(bundle);
    // Notes each ID in the order it is asked for and returns a different one. The order shows
    // which references the transfer reaches, and the shift by 100 shows whether the answers are
    // written back.
    struct Recorder : GenerateIDFunctor
    {
        std::vector<InstanceID> visited;
        InstanceID GenerateInstanceID(InstanceID id, uint32_t) override
        {
            visited.push_back(id);
            return id + 100;
        }
    } recorder;
    RemapPPtrTransfer transfer(kNoTransferFlags, true, &recorder);
    bundle->TransferRemapPPtr(transfer);
    const std::vector<InstanceID>& visited = recorder.visited;
    // The container in key order: audio/music, then the two logo entries; the main asset
    // is the first entry.
    EXPECT_EQ((std::vector<InstanceID>{kShared, kLogoSprite, kShared, kMusic, kLogo, kLogoSprite, kMusic}), visited);
    // The main asset is a separate copy of the first entry, so it has to be remapped on its own:
    // 1006 becomes 1106.
    EXPECT_EQ(kMusic + 100, bundle->m_MainAsset.asset.GetInstanceID());
    AssetBundle::AssetInfoList found(kMemDefault);
    bundle->GetAssetsForName("music", found);
    EXPECT_EQ(std::vector<InstanceID>{kMusic + 100}, AssetsOf(found)) << "tables rebuilt";
}

TEST(AssetBundleObject, VersionOneReadsEntriesWithEmptySlicesAndNoCompatibility)
{
    AssetBundleVersion1 old;
    old.name = "old";
    old.container.insert({core::string("assets/a.png"), PPtr<Object>::FromInstanceID(kLogo)});
    old.container.insert({core::string("assets/b.png"), PPtr<Object>::FromInstanceID(kMusic)});
    old.mainAsset = PPtr<Object>::FromInstanceID(kMusic);
    ScopedBundle bundle;
    // Contents from before the read. The container, the preload table and the derived tables must
    // all lose them.
    bundle.Add("stale", kShared, {kShared});
    ConvertingRead(old, *bundle);
    EXPECT_STREQ("old", bundle->GetName());
    // The field is absent from the old data, so the reader must set 0 and not leave the 1 of a new
    // bundle.
    EXPECT_EQ(0u, bundle->m_RuntimeCompatibility);
    EXPECT_TRUE(bundle->m_PreloadTable.empty());
    ASSERT_EQ(2u, bundle->m_Container.size());
    for (const auto& entry : bundle->m_Container)
    {
        // Old entries have no slice, and 0+0 keeps them valid against the empty preload table.
        EXPECT_EQ(0, entry.second.preloadIndex);
        EXPECT_EQ(0, entry.second.preloadSize);
    }
    EXPECT_EQ(kMusic, bundle->m_MainAsset.asset.GetInstanceID());
    dynamic_array<InstanceID> slice(kMemDefault);
    // The result tells whether the asset is listed, not whether it has preloads. A listed asset
    // with an empty slice gives true and no IDs, and an unlisted one gives false.
    EXPECT_TRUE(bundle->GetPreloadSlice(kLogo, slice));
    EXPECT_TRUE(slice.empty());
    EXPECT_FALSE(bundle->GetPreloadSlice(kShared, slice)) << "the old entry is gone";
}

TEST(AssetBundleObject, VersionTwoReadsEverythingButTheCompatibility)
{
    AssetBundleVersion2 old;
    old.name = "two";
    old.bundleName = "second";
    old.dependencies.push_back("shared");
    AssetInfo info;
    // Only the size is set. With the index at its default of 0, the slice is 0+1 and covers the
    // single preload added below.
    info.preloadSize = 1;
    info.asset = PPtr<Object>::FromInstanceID(kLogo);
    old.preloadTable.push_back(PPtr<Object>::FromInstanceID(kShared));
    old.container.insert({core::string("assets/logo.png"), info});
    old.streamed = true;
    ScopedBundle bundle;
    ConvertingRead(old, *bundle);
    // Version 2 has slices and dependencies but no compatibility value, so this field falls back
    // to 0 just as for version 1.
    EXPECT_EQ(0u, bundle->m_RuntimeCompatibility);
    EXPECT_STREQ("second", bundle->m_AssetBundleName.c_str());
    ASSERT_EQ(1u, bundle->m_Dependencies.size());
    EXPECT_STREQ("shared", bundle->m_Dependencies[0].c_str());
    EXPECT_TRUE(bundle->m_IsStreamedSceneAssetBundle);
    dynamic_array<InstanceID> slice(kMemDefault);
    ASSERT_TRUE(bundle->GetPreloadSlice(kLogo, slice));
    // The index and size in the entry were read unchanged and still point at the right place in
    // the preload table.
    EXPECT_EQ(std::vector<InstanceID>{kShared}, ToVector(slice));
}

// Container keys are padded in code outside the bundle's own file too: a writer or tool
// that transfers the container itself must store what the bundle reads.
TEST(AssetBundleObject, AContainerTransferredElsewhereKeepsItsKeyPadding)
{
    // A bare container with no bundle around it, so the key padding can come only from the way the
    // map type itself is transferred.
    AssetBundle::AssetMap container;
    container.insert({core::string("a"), AssetInfo()});
    TypeTree tree;
    GenerateTypeTree(container, "m_Container", tree);
    EXPECT_NE(std::string::npos, std::string(DumpTypeTree(tree).c_str()).find("string first size=-1 flags=0x4000\n"));
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteValueToMemory(container, bytes);
    // Count, key length, "a" and three zero bytes, then the 20-byte AssetInfo.
    EXPECT_EQ(32u, bytes.size());
}

// [SECTION] Lookups
struct NameCase
{
    // The text to look up and the asset IDs it must find, in the order the lookup returns them. An
    // empty list means that nothing may match.
    const char* name;
    std::vector<InstanceID> expected;
};

// Runs each name as a separate test, so one failing name does not hide the others.
class AssetBundleNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(AssetBundleNames, FindTheEntriesOfAName)
{
    ScopedBundle bundle;
    // Four entries under three keys. Two files share the short name "logo" but differ in folder
    // and extension, which lets the cases tell the full key, the file name and the short name
    // apart.
    bundle.Add("assets/textures/logo.png", kLogo);
    bundle.Add("assets/textures/logo.png", kLogoSprite);
    bundle.Add("assets/audio/music.ogg", kMusic);
    bundle.Add("assets/audio/logo.wav", kShared);
    AssetBundle::AssetInfoList found(kMemDefault);
    bundle->GetAssetsForName(GetParam().name, found);
    EXPECT_EQ(GetParam().expected, AssetsOf(found));
}

// Case does not matter, and backslashes count as slashes. A name matches as the full key, as the
// file name with its extension, or as the file name without it. A partial path such as
// "textures/logo.png" finds nothing, and neither does the empty name.
INSTANTIATE_TEST_SUITE_P(
    Lookups, AssetBundleNames,
    ::testing::Values(NameCase{"Assets/Textures/Logo.PNG", {kLogo, kLogoSprite}},
                      NameCase{"Assets\\Textures\\logo.png", {kLogo, kLogoSprite}},
                      NameCase{"Logo.png", {kLogo, kLogoSprite}},
                      NameCase{"logo.WAV", {kShared}},
                      // The short name is shared: both files' entries, in key order.
                      NameCase{"Logo", {kShared, kLogo, kLogoSprite}},
                      NameCase{"music", {kMusic}},
                      NameCase{"Textures/Logo", {}},
                      NameCase{"textures/logo.png", {}},
                      NameCase{"", {}}));

TEST(AssetBundleObject, AnAssetListedTwiceKeepsTheSliceOfItsFirstEntry)
{
    ScopedBundle bundle;
    // The key that sorts last is added first, so insertion order and key order give different
    // answers: the slice of b.png is 0+1 with kMusic, and that of a.png is 1+1 with kShared.
    bundle.Add("assets/b.png", kLogo, {kMusic});
    bundle.Add("assets/a.png", kLogo, {kShared});
    dynamic_array<InstanceID> slice(kMemDefault);
    ASSERT_TRUE(bundle->GetPreloadSlice(kLogo, slice));
    // "assets/a.png" comes first in key order.
    EXPECT_EQ(std::vector<InstanceID>{kShared}, ToVector(slice));
    // kMusic occurs only as a preload of another asset. Slices are found by the asset of an entry,
    // so it has none.
    EXPECT_FALSE(bundle->GetPreloadSlice(kMusic, slice));
    EXPECT_EQ(nullptr, bundle->GetStoredType(kLogo)) << "not an object of a file";
}

TEST(AssetBundleObject, KeysSortByUnsignedBytesWithPrefixesFirst)
{
    ScopedBundle bundle;
    // The byte after 'b' is 0xC3, which is above 'z' at 0x7A. Compared as signed characters it
    // would be negative and sort before "bz".
    bundle.Add("b\xc3\xa9", kLogo);
    bundle.Add("bz", kMusic);
    bundle.Add("b", kShared);
    AssetBundle::AssetInfoList all(kMemDefault);
    bundle->GetAllAssets(all);
    // "b" comes first as the prefix of the other two, then "bz", then the key with the high byte.
    EXPECT_EQ((std::vector<InstanceID>{kShared, kMusic, kLogo}), AssetsOf(all));
}

}  // namespace asset_bundle_tests
