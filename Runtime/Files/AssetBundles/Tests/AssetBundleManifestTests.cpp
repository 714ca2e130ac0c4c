// The manifest: its stored form and the sorted list of bundle names.
#include <gtest/gtest.h>

#include <string.h>

#include "Runtime/Files/AssetBundles/AssetBundleManifest.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace asset_bundle_manifest_tests
{

namespace
{
    // Owns one manifest object for a test and deletes it at the end of the scope. Copying is off
    // because a second owner would delete the same object again.
    class ScopedManifest
    {
    public:
        ScopedManifest() : m_Manifest(CreateTestObject<AssetBundleManifest>()) {}
        ~ScopedManifest() { DeleteObjectInternal(m_Manifest); }
        ScopedManifest(const ScopedManifest&) = delete;
        ScopedManifest& operator=(const ScopedManifest&) = delete;
        AssetBundleManifest* operator->() const { return m_Manifest; }
        AssetBundleManifest& operator*() const { return *m_Manifest; }

        // Writes straight into the manifest's public table. The index is the key of the pair, so
        // tests choose indices that differ from the order of insertion to tell the two orders
        // apart.
        void AddName(int32_t index, const char* name)
        {
            SharedString s;
            s.AssignText(name, kMemBaseObject);
            m_Manifest->AssetBundleNames.insert(std::pair<int32_t, SharedString>(index, s));
        }

    private:
        AssetBundleManifest* m_Manifest;
    };

    // Converts the engine strings to std::string so that a whole list can be compared with a
    // literal and printed by gtest when it differs.
    std::vector<std::string> AllNames(const AssetBundleManifest& manifest)
    {
        std::vector<core::string> names;
        manifest.GetAllAssetBundles(names);
        std::vector<std::string> out;
        for (const core::string& n : names)
            out.push_back(n.c_str());
        return out;
    }
}

TEST(AssetBundleManifest, NamesComeBackSortedByBytesWithRepeatsKept)
{
    ScopedManifest manifest;
    EXPECT_TRUE(AllNames(*manifest).empty());
    manifest.AddName(2, "textures");
    manifest.AddName(0, "shared");
    manifest.AddName(1, "Scenes");
    manifest.AddName(3, "shared");
    manifest.AddName(4, "shared/x");
    // Upper case sorts first, since 'S' is 0x53 and 's' is 0x73. "shared" precedes "shared/x"
    // because a prefix comes before the longer name. Indices 0 and 3 hold the same name, and both
    // stay in the list.
    EXPECT_EQ((std::vector<std::string>{"Scenes", "shared", "shared", "shared/x", "textures"}), AllNames(*manifest));
    EXPECT_EQ(61, manifest->GetHideFlags());
    EXPECT_EQ(290, ::TypeOf<AssetBundleManifest>()->classID);
}

TEST(AssetBundleManifest, TheStoredFormKeepsReadOrderInEveryKind)
{
    ScopedManifest manifest;
    // Index 1 goes in before index 0, so a table that sorted its keys on writing or reading would
    // fail the byte comparison below.
    manifest.AddName(1, "b");
    manifest.AddName(0, "abcde");
    manifest->AssetBundlesWithVariant.insert(1);
    AssetBundleInfo info;
    // Stored low byte first, the two halves give the bytes 1 to 16 in a row, so a swapped half or
    // byte order shows at once.
    info.AssetBundleHash = Hash128(0x0807060504030201ull, 0x100F0E0D0C0B0A09ull);
    // Added in falling order for the same reason as the names: 3 must still come before 1 after a
    // round trip.
    info.AssetBundleDependencies.insert(3);
    info.AssetBundleDependencies.insert(1);
    manifest->AssetBundleInfos.insert(std::pair<int32_t, AssetBundleInfo>(5, info));

    TypeTree tree;
    GenerateTypeTree(*manifest, tree);
    const std::string dump = DumpTypeTree(tree).c_str();
    // The padding of the names shows in the flags. The string carries 0x4000, and the pair, array
    // and map around it carry 0x8000, while the variant set below has neither.
    EXPECT_NE(std::string::npos, dump.find("  map AssetBundleNames size=-1 flags=0x8000\n"
                                           "    Array Array size=-1 array flags=0x8000\n"
                                           "      int size size=4 flags=0x0\n"
                                           "      pair data size=-1 flags=0x8000\n"
                                           "        int first size=4 flags=0x0\n"
                                           "        string second size=-1 flags=0x4000\n"))
        << dump;
    EXPECT_NE(std::string::npos, dump.find("  set AssetBundlesWithVariant size=-1 flags=0x0\n")) << dump;
    EXPECT_NE(std::string::npos, dump.find("        AssetBundleInfo second size=-1 flags=0x0\n"
                                           "          Hash128 AssetBundleHash size=16 flags=0x0\n"))
        << dump;
    EXPECT_NE(std::string::npos, dump.find("          set AssetBundleDependencies size=-1 flags=0x0\n")) << dump;

    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*manifest, bytes);
    // Each name is a length, its characters and zeros up to a multiple of four: "b" takes 4 + 1 +
    // 3 bytes and "abcde" takes 4 + 5 + 3. The whole object comes to 80 bytes.
    const uint8_t expected[] = {
        0, 0, 0, 0,                                                   // m_Name
        2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'b', 0, 0, 0,             // names in read order
        0, 0, 0, 0, 5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0,
        1, 0, 0, 0, 1, 0, 0, 0,                                       // variants
        1, 0, 0, 0, 5, 0, 0, 0,                                       // one info at index 5
        1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
        2, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0,                           // dependencies as read
    };
    // This has to stop the test on a mismatch, because the memcmp below reads bytes.size() bytes
    // from the expected array.
    ASSERT_EQ(sizeof(expected), bytes.size());
    EXPECT_EQ(0, memcmp(expected, bytes.data(), bytes.size()));

    // The same bytes are read in two ways, directly into the fields and through the type tree, and
    // both results must pass the same checks.
    ScopedManifest plain, converted;
    ASSERT_TRUE(ReadObjectFromMemory(*plain, bytes));
    MemoryCacheReader cacher(bytes);
    ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemBaseObject);
    converted->TransferConvertingRead(transfer);
    transfer.End();
    for (AssetBundleManifest* read : {&*plain, &*converted})
    {
        ASSERT_EQ(2u, read->AssetBundleNames.size());
        // The first item still has key 1, so reading appends in stored order and does not sort by
        // key.
        EXPECT_EQ(1, read->AssetBundleNames.items[0].first);
        EXPECT_STREQ("b", read->AssetBundleNames.items[0].second.c_str());
        EXPECT_STREQ("abcde", read->AssetBundleNames.items[1].second.c_str());
        ASSERT_EQ(1u, read->AssetBundleInfos.size());
        const AssetBundleInfo& got = read->AssetBundleInfos.items[0].second;
        EXPECT_EQ(info.AssetBundleHash, got.AssetBundleHash);
        EXPECT_EQ((std::vector<int32_t>{3, 1}), got.AssetBundleDependencies.items);
        // The table itself holds "b" first, so the sorting happens in GetAllAssetBundles on the
        // returned list.
        EXPECT_EQ((std::vector<std::string>{"abcde", "b"}), AllNames(*read));
    }
}

// Names are padded in code outside the manifest's own file too: a tool that transfers the
// table itself must store what the manifest reads.
TEST(AssetBundleManifest, TheNameTableTransferredElsewhereKeepsItsPadding)
{
    ScopedManifest manifest;
    manifest.AddName(7, "b");
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteValueToMemory(manifest->AssetBundleNames, bytes);
    // Count 1, index 7, length 1, then 'b' with three zeros. No manifest takes part in this
    // transfer, so the padding must come with the table's own type.
    const uint8_t expected[] = {1, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 'b', 0, 0, 0};
    ASSERT_EQ(sizeof(expected), bytes.size());
    EXPECT_EQ(0, memcmp(expected, bytes.data(), bytes.size()));
}

}  // namespace asset_bundle_manifest_tests
