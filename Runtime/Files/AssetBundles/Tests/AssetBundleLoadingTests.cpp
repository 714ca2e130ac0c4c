// Opening and integrating bundles: in place from a file (at an offset too), the CRC pass,
// the refusals with their texts, the mount prefixes, and unloading.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Files/AssetBundles/Tests/AssetBundleTestSupport.h"
#include "Runtime/Files/Tests/ArchiveTestBuilder.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"

namespace asset_bundle_loading_tests
{

using bundletest::BundleFixture;
using bundletest::LogCapture;

namespace
{
    // Fixture for the tests that open real bundle files. WriteTextures makes the file that most of
    // them load, and FileOf, IsLoaded and IsArchiveMounted turn the state left by a load or unload
    // into plain values that a test can compare.
    class BundleLoading : public BundleFixture
    {
    protected:
        // "textures": a logo with a sprite sub-asset that needs a shared object first.
        std::string WriteTextures(const AssetBundleWriteOptions& options = AssetBundleWriteOptions(),
                                  bool omitBundleObject = false)
        {
            // The writer's name ends up in three places that the tests read back: the bundle's own
            // name, the mount point "archive:/CAB-textures/" and the serialized file
            // "CAB-textures" inside it.
            AssetBundleWriter writer("textures");
            Object* logo = Source("Logo");
            Object* sprite = Source("LogoSprite");
            Object* shared = Source("Shared");
            writer.AddObject(*logo);
            writer.AddObject(*sprite);
            writer.AddObject(*shared);
            // Logo and sprite go under one path on purpose, so a lookup of that name gives two
            // entries. Each lists the shared object as its preload, while the shared object itself
            // has no path and cannot be found by name.
            writer.AddAsset("assets/textures/logo.png", *logo, {shared});
            writer.AddAsset("assets/textures/logo.png", *sprite, {shared});
            if (omitBundleObject)
                writer.OmitBundleObject();
            const std::string path = Path("textures.bundle");
            // EXPECT and not ASSERT: the fatal gtest macros expand to a plain return, which does
            // not compile in a function that returns a string.
            EXPECT_TRUE(writer.Write(path.c_str(), options));
            return path;
        }

        // Full path of a bundle's main serialized file, whose name repeats the mount folder:
        // "textures" gives "archive:/CAB-textures/CAB-textures". The lookup goes by this exact
        // string, so a change to the mount layout has to be made here too.
        static std::string FileOf(const char* bundle) { return std::string("archive:/CAB-") + bundle + "/CAB-" + bundle; }
        static bool IsLoaded(const std::string& file)
        {
            return GetPersistentManager()->IsStreamLoaded(core::string(file.c_str()));
        }
        static bool IsArchiveMounted()
        {
            // Asks for the file system through the IfExists getter and treats null as not mounted,
            // so the question can be put before a first load or after the last unload.
            AssetBundleFileSystem* fs = GetAssetBundleFileSystemIfExists();
            return fs != nullptr && fs->IsRegistered();
        }
    };
}

TEST_F(BundleLoading, ABundleReadInPlaceMountsItsFileAndLoadsItsObjects)
{
    const InstanceID id = LoadNow(WriteTextures());
    AssetBundle* bundle = BundleOf(id);
    ASSERT_NE(nullptr, bundle);
    EXPECT_STREQ("textures", bundle->m_AssetBundleName.c_str());
    EXPECT_STREQ("archive:/CAB-textures/", bundle->GetMountPoint().c_str());
    EXPECT_TRUE(IsLoaded(FileOf("textures")));
    EXPECT_TRUE(GetPersistentManager()->IsStreamLoadedExplicitly(core::string(FileOf("textures").c_str())));
    EXPECT_TRUE(IsArchiveMounted());
    {
        // The name lookup runs under the manager's read lock. The block ends the lock before the
        // assets are fetched below, so no object is loaded while it is held.
        ReadWriteLock::AutoReadLock lock(GetAssetBundleManager().GetLock());
        EXPECT_EQ(bundle, GetAssetBundleManager().FindAssetBundleByName("textures"));
    }

    AssetBundle::AssetInfoList found(kMemDefault);
    // The bare name "Logo" finds "assets/textures/logo.png": folder, extension and letter case do
    // not matter here. Both entries under that path come back, in the order they were added, so
    // found[0] is the logo and found[1] the sprite.
    bundle->GetAssetsForName("Logo", found);
    ASSERT_EQ(2u, found.size());
    // The type is asked for by ID before asset.Get() is called on the entry, so the answer must
    // not depend on the caller having fetched the object first.
    EXPECT_EQ(::TypeOf<TextAsset>(), bundle->GetStoredType(found[0]->asset.GetInstanceID()));
    Object* logo = found[0]->asset.Get();
    ASSERT_NE(nullptr, logo);
    EXPECT_STREQ("Logo", logo->GetName());
    dynamic_array<InstanceID> slice(kMemDefault);
    // The slice holds what must be loaded ahead of the sprite: one ID, that of the shared object.
    // Resolving it by ID is the way to it, as it has no asset name.
    ASSERT_TRUE(bundle->GetPreloadSlice(found[1]->asset.GetInstanceID(), slice));
    ASSERT_EQ(1u, slice.size());
    Object* shared = PPtr<Object>::FromInstanceID(slice[0]).Get();
    ASSERT_NE(nullptr, shared);
    EXPECT_STREQ("Shared", shared->GetName());
}

TEST_F(BundleLoading, ABundleInsideALargerFileLoadsFromItsOffset)
{
    AssetBundleWriter writer("inner");
    Object* asset = Source("Inner");
    writer.AddObject(*asset);
    writer.AddAsset("assets/inner.asset", *asset, {});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes));
    const std::string path = Path("packed.bin");
    {
        std::ofstream out(path, std::ios::binary);
        // The filler puts the bundle's first byte at offset 1000, the value passed to LoadNow
        // below. The trailer after it means that the end of the file is not the end of the bundle
        // either.
        out << std::string(1000, 'x');
        // Written with an explicit length because the bundle is binary: zero bytes in it must not
        // end the output early.
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        out << "trailer";
    }
    AssetBundleLoadResult result("packed");
    // The arguments after the result are the expected CRC, with 0 for no check, then whether
    // compatibility is checked, then the offset of the bundle within the file.
    const InstanceID id = LoadNow(path, result, 0, true, 1000);
    ASSERT_NE(kInstanceIDNone, id) << result.GetMessage().c_str();
    AssetBundle::AssetInfoList found(kMemDefault);
    BundleOf(id)->GetAssetsForName("inner", found);
    ASSERT_EQ(1u, found.size());
    EXPECT_STREQ("Inner", found[0]->asset.Get()->GetName());
}

TEST_F(BundleLoading, TheCRCIsCheckedOnlyWhenOneIsExpected)
{
    const std::string path = WriteTextures();
    uint32_t crc = 0;
    {
        // The reader is made by hand to get the true CRC, and goes back with Release under the
        // same memory label it was allocated with. The block finishes with it before the bundle
        // itself is loaded from the same path.
        ArchiveStorageReader* reader = MORVA_NEW(ArchiveStorageReader, kMemFile)();
        ASSERT_EQ(0, reader->Open(path.c_str(), 0));
        ASSERT_TRUE(ComputeArchiveDataCRC(*reader, crc));
        reader->Release(kMemFile);
    }
    {
        LogCapture capture;
        AssetBundleLoadResult result("textures.bundle");
        // Flipping the lowest bit gives a value sure to differ from the real one, so the CRC pass
        // runs to its end and the load is refused at the comparison.
        EXPECT_EQ(kInstanceIDNone, LoadNow(path, result, crc ^ 1));
        EXPECT_EQ(kAssetBundleLoadInvalidCRC, result.GetCode());
        // The text gives the expected value first, then the computed one, both in hex, and names
        // the bundle by the label given to the result, not by its path.
        EXPECT_EQ(Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                         crc ^ 1, crc, "textures.bundle"),
                  result.GetMessage());
        // The refused load must leave nothing behind: the same path is loaded again right below,
        // and a leftover file would turn that into an "already loaded" refusal.
        EXPECT_FALSE(IsLoaded(FileOf("textures")));
    }
    AssetBundleLoadResult result("textures.bundle");
    EXPECT_NE(kInstanceIDNone, LoadNow(path, result, crc)) << result.GetMessage().c_str();
}

// The CRC pass reads block by block in pieces: every block layout gives the CRC of the data.
TEST_F(BundleLoading, TheCRCPassCoversTheDataInEveryBlockLayout)
{
    struct Layout
    {
        const char* name;
        std::vector<uint32_t> blockSizes;  // cycled over the data
        int code;
    };
    // The rows vary how block ends fall against the pieces in which the pass reads: many blocks to
    // a piece, ends at uneven places, one block spanning several pieces, and data stored without
    // compression.
    const Layout layouts[] = {
        {"small LZ4 blocks, several per piece", {1000}, 3},
        {"131072-byte LZ4 blocks", {131072}, 3},
        {"uneven LZ4 blocks", {100, 70000, 131072, 40000}, 3},
        {"a block larger than the largest piece", {5u << 20}, 3},
        {"stored blocks", {131072, 50000}, 0},
    };
    // 6303801 bytes, so no layout divides it evenly. With 131072-byte blocks there are 48 full
    // ones and a last one of 12345 bytes; with 5 MiB blocks the second holds the remaining 1060921
    // bytes.
    const std::string data = archivetest::CompressibleData((6u << 20) + 12345, 3);
    // The reference is taken over the plain data in one go, without any archive code, so it holds
    // for every layout and for compressed and stored blocks alike.
    const uint32_t expected = CRC32End(CRC32Update(CRC32Begin(), data.data(), data.size()));
    for (const Layout& layout : layouts)
    {
        archivetest::CurrentArchive archive = archivetest::MakeCurrent({{"CAB-crc", data, 4}}, 131072, layout.code);
        // MakeCurrent describes the file with blocks of one size. Its description of the node is
        // kept and just the blocks are replaced, so they must again add up to exactly the same
        // data.
        archive.blocks.clear();
        for (size_t at = 0, i = 0; at < data.size(); ++i)
        {
            archivetest::BlockSpec block;
            // substr cuts the last block short at the end of the data, and the position moves on
            // by what was really taken. The loop therefore ends exactly at data.size(). The uneven
            // layout takes 100, 70000, 131072 and 40000 bytes, then 100 again.
            block.data = data.substr(at, layout.blockSizes[i % layout.blockSizes.size()]);
            block.code = layout.code;
            at += block.data.size();
            archive.blocks.push_back(block);
        }
        const std::string path = Path("crc.bundle");
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before the reader opens it. Each layout overwrites the same path,
        // hence trunc.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << archivetest::BuildCurrent(archive).bytes;
        ArchiveStorageReader* reader = MORVA_NEW(ArchiveStorageReader, kMemFile)();
        ASSERT_EQ(0, reader->Open(path.c_str(), 0)) << layout.name;
        uint32_t crc = 0;
        EXPECT_TRUE(ComputeArchiveDataCRC(*reader, crc)) << layout.name;
        EXPECT_EQ(expected, crc) << layout.name;
        reader->Release(kMemFile);
    }
}

TEST_F(BundleLoading, ASecondLoadOfTheSameFilesIsRefusedAndTheFirstStays)
{
    const std::string path = WriteTextures();
    const InstanceID first = LoadNow(path);
    ASSERT_NE(kInstanceIDNone, first);
    // A different label from the first load shows that the message names the bundle as the caller
    // does, though the clash is found by the files inside.
    AssetBundleLoadResult result("again");
    EXPECT_EQ(kInstanceIDNone, LoadNow(path, result));
    EXPECT_EQ(kAssetBundleLoadAlreadyLoaded, result.GetCode());
    EXPECT_EQ("The AssetBundle 'again' can't be loaded because another AssetBundle with the same files is already loaded.",
              std::string(result.GetMessage().c_str()));
    // The refusal is noticed while the same mount and file are in use by the first bundle.
    // Cleaning up after the failed load must not take those away.
    ASSERT_NE(nullptr, BundleOf(first));
    EXPECT_TRUE(IsLoaded(FileOf("textures")));
    EXPECT_TRUE(IsArchiveMounted());
}

TEST_F(BundleLoading, ABundleWithoutItsObjectOrCompatibilityIsRefusedUnlessChecksAreOff)
{
    const std::string kNewer = "The AssetBundle 'old' could not be loaded because it is not compatible with this newer "
                               "version of the Morva runtime. Rebuild the AssetBundle to fix this error.";
    AssetBundleWriteOptions incompatible;
    incompatible.runtimeCompatibility = 0;
    struct Case
    {
        const char* label;
        AssetBundleWriteOptions options;
        bool omitObject;
    };
    // Two different causes, a missing bundle object and a compatibility value of 0, must give the
    // same code and the same text.
    for (const Case& c : {Case{"no bundle object", AssetBundleWriteOptions(), true}, Case{"compatibility 0", incompatible, false}})
    {
        SCOPED_TRACE(c.label);
        const std::string path = WriteTextures(c.options, c.omitObject);
        {
            AssetBundleLoadResult result("old");
            EXPECT_EQ(kInstanceIDNone, LoadNow(path, result));
            EXPECT_EQ(kAssetBundleLoadIncompatible, result.GetCode());
            EXPECT_EQ(kNewer, std::string(result.GetMessage().c_str()));
            EXPECT_FALSE(IsLoaded(FileOf("textures"))) << "a failed load leaves no file loaded";
            EXPECT_FALSE(IsArchiveMounted());
        }
        // A fresh result for the second attempt: a result keeps its first code, so the one above
        // would still report the refusal.
        AssetBundleLoadResult result("old");
        const InstanceID id = LoadNow(path, result, 0, false);
        ASSERT_NE(kInstanceIDNone, id) << result.GetMessage().c_str();
        // Without a stored bundle object one is made during the load, and its container is empty.
        // Otherwise it has 2 entries, logo and sprite; the shared object was written but not added
        // as an asset.
        EXPECT_EQ(c.omitObject ? 0u : 2u, BundleOf(id)->m_Container.size());
        // A bundle object made here is in the object table once: a second entry would stay
        // behind, pointing at freed memory, once the bundle is unloaded.
        dynamic_array<Object*> bundles(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<AssetBundle>(), bundles);
        EXPECT_EQ(1, std::count(bundles.begin(), bundles.end(), static_cast<Object*>(BundleOf(id))));
        // Needed before the next case, which writes the same path with the same file names inside
        // and would otherwise be refused as already loaded.
        Unload(id, true);
    }
}

TEST_F(BundleLoading, AFileWithoutTypeTreesMustMatchTheBuildsClassAndScriptHashes)
{
    LogCapture log;  // the behaviour has no script to report
    struct Case
    {
        const char* name;
        bool script;
        const char* message;
    };
    // The name serves as writer name, file name and result label at once, which is why it appears
    // in the expected text. Both cases share one code, so the text is what tells a class mismatch
    // from a script mismatch.
    const Case cases[] = {
        {"hashed", false,
         "The AssetBundle 'hashed' could not be loaded because it contains run-time classes of incompatible version. "
         "Rebuild the AssetBundle to fix this error."},
        {"scripted", true,
         "The AssetBundle 'scripted' could not be loaded because it references scripts that are not compatible with "
         "the currently loaded ones. Rebuild the AssetBundle to fix this error."},
    };
    for (const Case& c : cases)
    {
        AssetBundleWriter writer(c.name);
        Object* asset = nullptr;
        if (c.script)
        {
            asset = CreateTestObject<ManagedBehaviour>();
            // This object is not made through Source, so it is put into the fixture's list by
            // hand.
            m_Sources.push_back(asset);
        }
        else
            asset = Source("Text");
        writer.AddObject(*asset);
        writer.AddAsset("assets/asset.asset", *asset, {});
        const uint32_t changed[4] = {1, 2, 3, 4};
        // The stored hash of the asset's type is replaced by one that does not match the running
        // build. Type trees are left out below, so the hash is what the load has to judge the file
        // by.
        writer.SetStoredTypeHash(asset->GetTypeRecord(), changed);
        AssetBundleWriteOptions options;
        options.typeTrees = false;
        const std::string path = Path(std::string(c.name) + ".bundle");
        ASSERT_TRUE(writer.Write(path.c_str(), options));
        {
            AssetBundleLoadResult result(c.name);
            EXPECT_EQ(kInstanceIDNone, LoadNow(path, result));
            EXPECT_EQ(kAssetBundleLoadIncompatible, result.GetCode());
            EXPECT_EQ(c.message, std::string(result.GetMessage().c_str()));
            EXPECT_FALSE(IsLoaded(FileOf(c.name)));
            EXPECT_FALSE(IsArchiveMounted());
        }
        AssetBundleLoadResult result(c.name);
        // The same file loads once the checks are off, which shows that the hash alone caused the
        // refusal and that the file is otherwise readable.
        const InstanceID id = LoadNow(path, result, 0, false);
        EXPECT_NE(kInstanceIDNone, id) << result.GetMessage().c_str();
        Unload(id, true);
    }
}

TEST_F(BundleLoading, AnArchiveWithoutSerializedFilesHasNoSerializedData)
{
    const std::string path = Path("raw.bundle");
    {
        ArchiveStorageWriter writer;
        ASSERT_TRUE(writer.Open(path.c_str(), true));
        ASSERT_TRUE(writer.BeginBlock(false, 2, 1, 131072));
        ASSERT_TRUE(writer.AddData("bytes", 5));
        // The one node covers the 5 bytes just added and is plain resource data. The archive is
        // valid and can be opened, but has no serialized file to take a bundle object from.
        ASSERT_TRUE(writer.AddNode("CAB-raw.resS", 0, 0, 5));
        ASSERT_TRUE(writer.Finish(nullptr));
    }
    AssetBundleLoadResult result("raw");
    EXPECT_EQ(kInstanceIDNone, LoadNow(path, result));
    EXPECT_EQ(kAssetBundleLoadNoSerializedData, result.GetCode());
    EXPECT_EQ("The AssetBundle 'raw' can't be loaded because it doesn't have serialized data.",
              std::string(result.GetMessage().c_str()));
}

TEST(AssetBundleLoadResult, TheFirstCodeAndItsTextWin)
{
    AssetBundleLoadResult result("x");
    result.Set(kAssetBundleLoadDecompressFailed);
    // The later call brings both another code and a detail text, and neither may replace what is
    // there. The first failure is nearest to the cause; later ones tend to follow from it.
    result.Set(kAssetBundleLoadCacheFailed, "later");
    EXPECT_EQ(kAssetBundleLoadDecompressFailed, result.GetCode());
    EXPECT_EQ("Failed to decompress data for the AssetBundle 'x'.", std::string(result.GetMessage().c_str()));
    // 42 stands for a code without a text of its own, which falls back to the general "internal
    // error" message.
    EXPECT_EQ("The AssetBundle 'y' can't be loaded because of internal error.",
              std::string(GetAssetBundleLoadMessage(42, "y").c_str()));
}

// One row for the prefix test: the name of an archive's first node and the mount prefix expected
// for it.
struct PrefixCase
{
    const char* firstNode;
    const char* prefix;
};
class AssetBundleNodePrefix : public ::testing::TestWithParam<PrefixCase>
{
};
TEST_P(AssetBundleNodePrefix, FollowsTheFirstNodesName)
{
    EXPECT_STREQ(GetParam().prefix, GetAssetBundleNodePrefix(GetParam().firstNode).c_str());
}
// "CAB-" and "CustomAssetBundle-" names are used whole with a slash added. A "BuildPlayer-" name
// loses its extension, so a scene's file and its ".sharedAssets" file share one prefix. Other
// names, the empty one included, give no prefix.
INSTANTIATE_TEST_SUITE_P(Prefixes, AssetBundleNodePrefix,
                         ::testing::Values(PrefixCase{"CAB-1f2e3d", "CAB-1f2e3d/"},
                                           PrefixCase{"CustomAssetBundle-77", "CustomAssetBundle-77/"},
                                           PrefixCase{"BuildPlayer-Level1.sharedAssets", "BuildPlayer-Level1/"},
                                           PrefixCase{"level0", ""}, PrefixCase{"", ""}));

// [SECTION] Unloading
TEST_F(BundleLoading, UnloadingKeepsOrDeletesTheLoadedObjects)
{
    for (const bool all : {false, true})
    {
        SCOPED_TRACE(all);
        // The bundle is written and loaded anew for each mode, which works in the second round
        // because the first one unloaded its files.
        const InstanceID id = LoadNow(WriteTextures());
        ASSERT_NE(kInstanceIDNone, id);
        AssetBundle::AssetInfoList found(kMemDefault);
        BundleOf(id)->GetAssetsForName("logo", found);
        ASSERT_FALSE(found.empty());
        Object* logo = found[0]->asset.Get();
        ASSERT_NE(nullptr, logo);
        // The ID is noted while the logo surely exists. After unloading with all set, the pointer
        // may no longer be followed, so the checks below go by ID.
        const InstanceID logoID = logo->GetInstanceID();

        Unload(id, all);
        EXPECT_EQ(nullptr, Object::IDToPointer(id)) << "the bundle object is destroyed";
        EXPECT_FALSE(IsLoaded(FileOf("textures")));
        EXPECT_FALSE(IsArchiveMounted()) << "the last bundle unmounts \"archive:/\"";
        {
            ReadWriteLock::AutoReadLock lock(GetAssetBundleManager().GetLock());
            EXPECT_EQ(nullptr, GetAssetBundleManager().FindAssetBundleByName("textures"));
        }
        if (all)
            EXPECT_EQ(nullptr, Object::IDToPointer(logoID));
        else
        {
            ASSERT_EQ(logo, Object::IDToPointer(logoID)) << "kept alive";
            EXPECT_STREQ("Logo", logo->GetName());
            EXPECT_FALSE(logo->IsPersistent()) << "no longer tied to the bundle's file";
            // The survivor belongs to no bundle any more, so no later unload would remove it. The
            // test has to delete it.
            DeleteObjectInternal(logo);
        }
    }
}

TEST_F(BundleLoading, AnotherBundleKeepsTheArchiveFileSystemMounted)
{
    const InstanceID textures = LoadNow(WriteTextures());
    AssetBundleWriter writer("other");
    Object* asset = Source("Other");
    writer.AddObject(*asset);
    writer.AddAsset("assets/other.asset", *asset, {});
    ASSERT_TRUE(writer.Write(Path("other.bundle").c_str()));
    const InstanceID other = LoadNow(Path("other.bundle"));
    ASSERT_NE(kInstanceIDNone, other);
    // The bundle that was loaded first goes first. The mount is shared by both bundles and stays
    // for as long as one of them needs it, whichever one caused it.
    Unload(textures, true);
    EXPECT_TRUE(IsArchiveMounted());
    EXPECT_TRUE(IsLoaded(FileOf("other")));
}

TEST_F(BundleLoading, ASecondUnloadOnlyLogs)
{
    bundletest::ScopedBundle bundle;
    LogCapture capture;
    // The scoped bundle was built in memory and has no files loaded, so it looks like one whose
    // files are already gone. Even with true passed, the call must stop at the log line and leave
    // the object to its owner.
    UnloadAssetBundleFiles(*bundle, true);
    EXPECT_EQ(1, capture.Count("Resource file has already been unloaded."));
    EXPECT_NE(nullptr, Object::IDToPointer(bundle->GetInstanceID())) << "nothing else happens";
}

}  // namespace asset_bundle_loading_tests
