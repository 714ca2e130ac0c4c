// The asynchronous loads: from a file, from memory and from a fed stream, read in place or
// converted into a memory folder, through the preload manager to the main thread.
#include <gtest/gtest.h>

#include <string.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoadOperations.h"
#include "Runtime/Files/AssetBundles/Tests/AssetBundleTestSupport.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "Platform/Host/HostPathsStandIn.h"
#include "Runtime/Core/Objects/CacheFolder.h"
#include "Runtime/Core/Objects/CachingManager.h"
#include "Runtime/Files/Tests/ArchiveTestBuilder.h"
#include "Runtime/Scripting/ManagedScript.h"

namespace asset_bundle_load_operation_tests
{

using bundletest::BundleFixture;
using bundletest::LogCapture;

namespace
{
    // How a bundle's files are packed: by the engine's writer (LZ4 chunks), or by the test
    // archive builder as LZMA blocks (read in place), one streamed LZMA block or a legacy
    // "MorvaWeb" stream (both converted).
    enum class Packing
    {
        Lz4Chunks,
        LzmaBlocks,
        LzmaStream,
        LegacyWeb,
    };
    // The name ends up in bundle names as well as in trace text: a file load of LzmaStream uses
    // the bundle "file-lzma-stream", and its memory folder is then expected to begin with
    // "mem:/CAB-file-lzma-stream". Changing a string here changes those paths too.
    const char* NameOf(Packing p)
    {
        switch (p)
        {
            case Packing::Lz4Chunks: return "lz4";
            case Packing::LzmaBlocks: return "lzma-blocks";
            case Packing::LzmaStream: return "lzma-stream";
            case Packing::LegacyWeb: return "legacy";
        }
        return "";
    }
    // Holds for loads from a file only. A load from memory gets a memory folder even for Lz4Chunks
    // and LzmaBlocks, so the memory test doesn't ask this function.
    bool IsConverted(Packing p) { return p == Packing::LzmaStream || p == Packing::LegacyWeb; }

    class BundleOperations : public BundleFixture
    {
    protected:
        void SetUp() override
        {
            BundleFixture::SetUp();
            GetFileSystem()->AcquireMemoryFileSystem();  // keeps "mem:" mounted to look at folders
        }
        void TearDown() override
        {
            // The reverse of SetUp: the base fixture cleans up first, while this fixture still
            // holds the memory file system, and the hold is given up last.
            BundleFixture::TearDown();
            GetFileSystem()->ReleaseMemoryFileSystem();
        }

        // A prefab-like object, a text asset and a script asset.
        std::string WriteBundle(const char* name, Packing packing = Packing::Lz4Chunks)
        {
            // The writer's name comes back in the folder names the tests check, as "mem:/CAB-"
            // plus this name, so bundles that are told apart by folder need names of their own.
            AssetBundleWriter writer(name);
            Object* prefab = Source("Prefab");
            Object* text = Source("Readme");
            ManagedScript* script = CreateTestObject<ManagedScript>();
            // The script is created here and not through Source(), so it has to be entered in
            // m_Sources by hand.
            m_Sources.push_back(script);
            writer.AddObject(*prefab);
            writer.AddObject(*text);
            writer.AddObject(*script);
            // The script is the prefab's only preload entry and the text asset has none.
            // ExpectContents relies on this when it expects a slice of exactly one ID whose class
            // is ManagedScript.
            writer.AddAsset("assets/prefab.prefab", *prefab, {script});
            writer.AddAsset("assets/readme.txt", *text, {});
            const std::string path = Path(std::string(name) + ".bundle");
            if (packing == Packing::Lz4Chunks)
            {
                // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and
                // can't be used in a function that returns a path.
                EXPECT_TRUE(writer.Write(path.c_str()));
                return path;
            }
            std::vector<AssetBundleFileImage> images;
            EXPECT_TRUE(writer.WriteFileImages(images));
            std::vector<archivetest::FileSpec> files;
            // Legacy directories carry no flags: serialized files are known by their extension.
            for (const AssetBundleFileImage& image : images)
                files.push_back(archivetest::FileSpec{packing == Packing::LegacyWeb ? image.path + ".assets" : image.path,
                                                      image.bytes, kArchiveNodeSerializedFile});
            std::string bytes;
            if (packing == Packing::LegacyWeb)
            {
                archivetest::LegacyStream stream;
                stream.files = files;
                bytes = archivetest::BuildLegacyStream(stream);
            }
            else
                bytes = archivetest::BuildCurrent(archivetest::MakeCurrent(files, packing == Packing::LzmaStream ? 1u << 24 : 4096u, 1,
                                                                           packing == Packing::LzmaStream)).bytes;
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before the caller opens the path.
            std::ofstream(path, std::ios::binary) << bytes;
            return path;
        }

        // Stream buffer iterators pass on each byte unchanged, whitespace included. A file that
        // can't be opened gives an empty vector, not an error.
        static std::vector<uint8_t> ReadAll(const std::string& path)
        {
            std::ifstream in(path, std::ios::binary);
            return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }

        // Drives the preload manager until the operation is done; its bundle's ID.
        InstanceID Finish(AssetBundleLoadFromAsyncOperation* op)
        {
            GetPreloadManager().CompleteAll();
            EXPECT_TRUE(op->IsDone());
            const InstanceID id = op->GetAssetBundleInstanceID();
            // Only a real ID is recorded; a failed load yields kInstanceIDNone and leaves nothing
            // to track. The operation itself isn't released here, since callers still read its
            // result code and message afterwards.
            if (id != kInstanceIDNone)
                m_Loaded.push_back(id);
            return id;
        }

        // A failed ASSERT leaves only this helper, not the test that called it, so callers check
        // the ID themselves before they go on to use the bundle.
        static void ExpectContents(InstanceID id)
        {
            AssetBundle* bundle = BundleOf(id);
            ASSERT_NE(nullptr, bundle);
            AssetBundle::AssetInfoList found(kMemDefault);
            // Assets are found by bare name, without folder or extension: "readme" must lead to
            // "assets/readme.txt", and to that one entry only.
            bundle->GetAssetsForName("readme", found);
            ASSERT_EQ(1u, found.size());
            Object* text = found[0]->asset.Get();
            ASSERT_NE(nullptr, text);
            EXPECT_STREQ("Readme", static_cast<TextAsset*>(text)->GetScript().c_str());
            // Emptied so that the count of one below speaks for the second lookup alone.
            found.clear();
            bundle->GetAssetsForName("prefab", found);
            ASSERT_EQ(1u, found.size());
            EXPECT_NE(nullptr, found[0]->asset.Get());
            dynamic_array<InstanceID> slice(kMemDefault);
            ASSERT_TRUE(bundle->GetPreloadSlice(found[0]->asset.GetInstanceID(), slice));
            ASSERT_EQ(1u, slice.size());
            // The class is asked of the persistent manager by ID, so the preload entry is checked
            // without going through a pointer to the script object.
            EXPECT_EQ(::TypeOf<ManagedScript>(), GetPersistentManager()->GetClassOfInstanceIDOnDisk(slice[0]));
        }
    };
}

TEST_F(BundleOperations, AFileLoadReadsInPlaceWithProgressZeroUntilIntegrated)
{
    const std::string path = WriteBundle("inplace");
    // The two zeros are the expected CRC and the byte offset. Loads with a CRC of zero go through,
    // while the CRC test passes 0x1234 and is refused, so zero asks for no particular checksum.
    auto* op = new AssetBundleLoadFromFileAsyncOperation(path.c_str(), 0, 0);
    op->Start();
    // Start() alone doesn't finish a good load. Progress stays at zero until Finish() drives the
    // preload manager, and then goes straight to one.
    EXPECT_EQ(0.0f, op->GetProgress());
    const InstanceID id = Finish(op);
    EXPECT_EQ(0, op->GetResultCode()) << op->GetResultMessage().c_str();
    EXPECT_EQ(1.0f, op->GetProgress());
    ExpectContents(id);
    EXPECT_TRUE(BundleOf(id)->GetDataFolder().empty()) << "read in place";
    op->Release();
}

TEST_F(BundleOperations, AFileLoadReadsInPlaceOrConvertsIntoAMemoryFolder)
{
    for (const Packing packing : {Packing::Lz4Chunks, Packing::LzmaBlocks, Packing::LzmaStream, Packing::LegacyWeb})
    {
        SCOPED_TRACE(NameOf(packing));
        const std::string name = std::string("file-") + NameOf(packing);
        auto* op = new AssetBundleLoadFromFileAsyncOperation(WriteBundle(name.c_str(), packing).c_str(), 0, 0);
        op->Start();
        const InstanceID id = Finish(op);
        // Must come before BundleOf(id) is dereferenced below; the message tells why the load
        // failed.
        ASSERT_NE(kInstanceIDNone, id) << op->GetResultMessage().c_str();
        ExpectContents(id);
        // A copy, because the path is needed again after Unload() has taken the bundle away.
        const core::string folder = BundleOf(id)->GetDataFolder();
        if (!IsConverted(packing))
            EXPECT_TRUE(folder.empty()) << "read in place";
        else
        {
            // A legacy stream's directory is not known yet when the output is made.
            const std::string base = packing == Packing::LegacyWeb ? "mem:/MorvaAssetBundle" : "mem:/CAB-" + name;
            EXPECT_TRUE(BeginsWith(folder.c_str(), base.c_str())) << folder.c_str();
            EXPECT_FALSE(BundleOf(id)->IsDataFolderCached());
            EXPECT_TRUE(IsFileCreated(AppendPathName(folder, core::string("__data")).c_str()));
            // A memory folder keeps its "__lock" for as long as the bundle is loaded, unlike a
            // committed cache folder, which has "__info" and no lock.
            EXPECT_TRUE(IsFileCreated(AppendPathName(folder, core::string("__lock")).c_str()));
        }
        op->Release();
        // The folder belongs to the loaded bundle, not to the operation: it outlives op->Release()
        // and has to vanish only with this unload.
        Unload(id, true);
        if (!folder.empty())
        {
            EXPECT_FALSE(IsDirectoryCreated(folder.c_str())) << "unloading deletes a memory folder";
        }
    }
}

TEST_F(BundleOperations, AFileLoadStartsAtItsOffset)
{
    // One packing that is read in place and one that is converted, so that both ways of reading
    // have to honour the offset.
    for (const Packing packing : {Packing::Lz4Chunks, Packing::LzmaStream})
    {
        SCOPED_TRACE(NameOf(packing));
        const std::string name = std::string("offset-") + NameOf(packing);
        const std::vector<uint8_t> bytes = ReadAll(WriteBundle(name.c_str(), packing));
        const std::string path = Path(name + ".bin");
        {
            std::ofstream out(path, std::ios::binary);
            // Filler that is no archive header: a load that ignored the offset would meet 'z'
            // bytes at position 0 and fail. The bundle starts at byte 4096, the value passed to
            // the operation below.
            out << std::string(4096, 'z');
            out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        }
        auto* op = new AssetBundleLoadFromFileAsyncOperation(path.c_str(), 0, 4096);
        op->Start();
        const InstanceID id = Finish(op);
        ASSERT_NE(kInstanceIDNone, id) << op->GetResultMessage().c_str();
        ExpectContents(id);
        op->Release();
    }
}

TEST_F(BundleOperations, AMemoryLoadConvertsIntoAFolderNamedAfterItsFirstFile)
{
    // The first two packings would be read in place from a file. From memory they too must end up
    // in a folder with its own "__data".
    for (const Packing packing : {Packing::Lz4Chunks, Packing::LzmaBlocks, Packing::LzmaStream})
    {
        SCOPED_TRACE(NameOf(packing));
        const std::string name = std::string("memory-") + NameOf(packing);
        const std::vector<uint8_t> bytes = ReadAll(WriteBundle(name.c_str(), packing));
        auto* op = new AssetBundleLoadFromMemoryAsyncOperation(0);
        EXPECT_STREQ("Memory", op->GetName().c_str());
        // The vector lives to the end of the loop body, so the bytes stay valid through Finish(),
        // whichever step reads them.
        op->Start(bytes.data(), bytes.size());
        const InstanceID id = Finish(op);
        ASSERT_NE(kInstanceIDNone, id) << op->GetResultMessage().c_str();
        ExpectContents(id);
        const core::string folder = BundleOf(id)->GetDataFolder();
        EXPECT_TRUE(BeginsWith(folder.c_str(), ("mem:/CAB-" + name).c_str())) << folder.c_str();
        // The name must be longer than the prefix, so something has been appended that keeps two
        // loads of the same bundle apart.
        EXPECT_GT(folder.size(), ("mem:/CAB-" + name).size()) << "a unique suffix";
        EXPECT_TRUE(IsFileCreated(AppendPathName(folder, core::string("__data")).c_str()));
        EXPECT_TRUE(IsFileCreated(AppendPathName(folder, core::string("__lock")).c_str()));
        op->Release();
        Unload(id, true);
    }
}

TEST_F(BundleOperations, AStreamFedInPiecesOfAnySizeLoadsTheSameObjects)
{
    for (const Packing packing : {Packing::Lz4Chunks, Packing::LzmaStream})
    {
        const std::string name = std::string("stream-") + NameOf(packing);
        const std::vector<uint8_t> bytes = ReadAll(WriteBundle(name.c_str(), packing));
        // Pieces of 1 and 7 bytes cut through headers and blocks at arbitrary places, so the
        // operation has to keep partial data between calls. 65536 bytes can hold a small bundle
        // whole.
        for (const size_t piece : {size_t(1), size_t(7), size_t(65536)})
        {
            SCOPED_TRACE(std::string(NameOf(packing)) + " " + std::to_string(piece));
            auto* op = new AssetBundleLoadFromStreamAsyncOperation("download");
            float last = 0.0f;
            // Gathered over the loop and checked once, so a fault in progress gives one failure
            // and not one for each piece fed.
            bool rising = true;
            for (size_t at = 0; at < bytes.size(); at += piece)
            {
                // The last piece is cut to what is left: 20 bytes in pieces of 7 go in as 7, 7 and
                // 6.
                ASSERT_TRUE(op->FeedData(bytes.data() + at, std::min(piece, bytes.size() - at)));
                const float progress = op->GetProgress();
                // Feeding may raise progress to 0.9 at most and never lower it. FinishData() must
                // bring it to 0.9, and the last tenth belongs to integration.
                rising = rising && progress >= last && progress <= 0.9f;
                last = progress;
            }
            EXPECT_TRUE(rising);
            ASSERT_TRUE(op->FinishData()) << op->GetResultMessage().c_str();
            EXPECT_FLOAT_EQ(0.9f, op->GetProgress());
            // Integrates directly, without the preload manager. Finish() is therefore not used,
            // and the ID has to be added to m_Loaded by hand.
            ASSERT_TRUE(op->IntegrateNow()) << op->GetResultMessage().c_str();
            const InstanceID id = op->GetAssetBundleInstanceID();
            m_Loaded.push_back(id);
            EXPECT_EQ(1.0f, op->GetProgress());
            ExpectContents(id);
            op->Release();
            // The next round loads the same bundle again, so this one has to be gone first.
            Unload(id, true);
        }
    }
}

TEST_F(BundleOperations, AWrongCRCEndsTheRequestAtOnceWithItsText)
{
    for (const Packing packing : {Packing::Lz4Chunks, Packing::LzmaStream})
    {
        SCOPED_TRACE(NameOf(packing));
        const std::string path = WriteBundle((std::string("crc-") + NameOf(packing)).c_str(), packing);
        // In place before the operation exists, so that it sees what is logged during Start() as
        // well as during integration.
        LogCapture capture;
        auto* op = new AssetBundleLoadFromFileAsyncOperation(path.c_str(), 0x1234, 0);
        op->Start();
        // Checked before Finish(): a bad checksum ends the request inside Start(), with no help
        // from the preload manager.
        EXPECT_TRUE(op->IsDone()) << "done as soon as the code is set";
        EXPECT_EQ(kAssetBundleLoadInvalidCRC, op->GetResultCode());
        const std::string message = op->GetResultMessage().c_str();
        // Position 0 means the message begins with this text. The provided CRC is printed in
        // hexadecimal without a prefix: 0x1234 appears as 1234, where decimal would give 4660. The
        // calculated value isn't pinned down.
        EXPECT_EQ(0u, message.find("CRC Mismatch. Provided 1234, calculated ")) << message;
        EXPECT_NE(std::string::npos, message.find(" from data. Will not load AssetBundle '" + path + "'")) << message;
        // Finish() is still needed after the failure, since the message is logged at integration;
        // it must yield no bundle.
        EXPECT_EQ(kInstanceIDNone, Finish(op));
        EXPECT_EQ(1, capture.Count(message)) << "logged at integration";
        op->Release();
    }
}

TEST_F(BundleOperations, AConvertedArchiveWithoutSerializedFilesIsNotABundle)
{
    archivetest::LegacyStream stream;
    // A legacy directory has no flags, so the ".resS" extension alone marks this entry as
    // something other than a serialized file. The archive is well formed but holds no objects.
    stream.files.push_back(archivetest::FileSpec{"CAB-raw.resS", "raw bytes", 0});
    const std::string built = archivetest::BuildLegacyStream(stream);
    auto* op = new AssetBundleLoadFromStreamAsyncOperation("raw");
    op->FeedData(built.data(), built.size());
    // The verdict falls here: only once all data is in is it certain that no serialized file will
    // follow.
    EXPECT_FALSE(op->FinishData());
    EXPECT_EQ(kAssetBundleLoadNotValid, op->GetResultCode());
    // The name in the text is the one given to the constructor, as a stream has no path to show.
    EXPECT_EQ("The 'raw' file is not a valid AssetBundle.", std::string(op->GetResultMessage().c_str()));
    EXPECT_FALSE(op->FeedData(built.data(), 1)) << "no more data once a result is set";
    EXPECT_FALSE(op->IntegrateNow());
    op->Release();
}

// [SECTION] The asset cache
namespace
{
    // The asset cache below the fixture's folder, made afresh for each test.
    class BundleCache : public BundleOperations
    {
    protected:
        void SetUp() override
        {
            BundleOperations::SetUp();
            // The order matters. The folders are set first, then any existing manager is
            // destroyed, so that the next GetCachingManager() call creates one that uses this
            // test's "Library" folder. Waiting for the index keeps its scan from overlapping with
            // the test's own file changes.
            ASSERT_TRUE(HostStandInSetFolders("/x/App", Path("Library").c_str(), nullptr));
            DestroyCachingManager();
            GetCachingManager().GetCurrentCache().WaitForIndex();
        }
        void TearDown() override
        {
            // Loaded bundles may have their data in the cache, so the base cleanup runs before the
            // manager is destroyed, and the folders are reset last.
            BundleOperations::TearDown();
            DestroyCachingManager();
            HostStandInResetFolders();
        }

        // Feeds the file's bytes to a stream load with the cache key and integrates it.
        InstanceID LoadCached(const std::string& path, const char* key, AssetBundleLoadFromStreamAsyncOperation*& op)
        {
            const std::vector<uint8_t> bytes = ReadAll(path);
            op = new AssetBundleLoadFromStreamAsyncOperation("download");
            // The key is set before the first byte is fed, as the operation needs to know where
            // its output goes when it begins to write. The caller gets the operation back through
            // the reference and must release it.
            op->SetCacheKey(core::string(key));
            EXPECT_TRUE(op->FeedData(bytes.data(), bytes.size()));
            EXPECT_TRUE(op->FinishData()) << op->GetResultMessage().c_str();
            // The result isn't checked here; callers judge by the returned ID, which is
            // kInstanceIDNone if no bundle came of it.
            op->IntegrateNow();
            const InstanceID id = op->GetAssetBundleInstanceID();
            if (id != kInstanceIDNone)
                m_Loaded.push_back(id);
            return id;
        }

        // The codes and uncompressed sizes of the blocks of "__data".
        static std::vector<std::pair<int, uint32_t>> BlocksOf(const core::string& folder)
        {
            std::vector<std::pair<int, uint32_t>> blocks;
            ArchiveStorageReader* reader = MORVA_NEW(ArchiveStorageReader, kMemFile)();
            // Open() returns 0 on success. On failure the list stays empty and there is no storage
            // to close, but the reader is released either way, with the label it was allocated
            // under.
            if (reader->Open(AppendPathName(folder, core::string("__data")).c_str(), 0) == 0)
            {
                for (const ArchiveBlock& block : reader->GetBlocks())
                    blocks.push_back({block.GetCompression(), block.uncompressedSize});
                reader->CloseStorage();
            }
            reader->Release(kMemFile);
            return blocks;
        }
    };
}

TEST_F(BundleCache, ACachedDownloadIsCommittedUnderItsKey)
{
    // The operation is released inside the lambda, so everything checked below must hold for the
    // bundle alone.
    const InstanceID id = [&] {
        AssetBundleLoadFromStreamAsyncOperation* op = nullptr;
        const InstanceID loaded = LoadCached(WriteBundle("cached", Packing::LzmaStream), "entry-1", op);
        op->Release();
        return loaded;
    }();
    ASSERT_NE(kInstanceIDNone, id);
    ExpectContents(id);
    const core::string folder = BundleOf(id)->GetDataFolder();
    // The key is used unchanged as the folder's name in the cache, with no suffix such as memory
    // folders get.
    EXPECT_STREQ(Path("Library/MorvaCache/Shared/entry-1").c_str(), folder.c_str());
    EXPECT_TRUE(BundleOf(id)->IsDataFolderCached());
    EXPECT_TRUE(IsFileCreated(AppendPathName(folder, core::string("__info")).c_str()));
    EXPECT_TRUE(IsFileCreated(AppendPathName(folder, core::string("__data")).c_str()));
    EXPECT_FALSE(IsFileCreated(AppendPathName(folder, core::string("__lock")).c_str()));
    const std::vector<std::pair<int, uint32_t>> blocks = BlocksOf(folder);
    // Without this, an unreadable "__data" would give no blocks and the loop below would pass
    // without checking anything.
    ASSERT_FALSE(blocks.empty());
    for (const auto& block : blocks)
    {
        EXPECT_TRUE(block.first == 2 || block.first == 0) << "LZ4 chunks (or stored where they do not shrink)";
        // At most 128 KiB per block (131072 bytes). The download came as one LZMA block, so this
        // also shows that the data was repacked and not copied.
        EXPECT_LE(block.second, 131072u);
    }
    Unload(id, true);
    EXPECT_TRUE(IsDirectoryCreated(folder.c_str())) << "a cached folder stays as a cache entry";
}

TEST_F(BundleCache, WithCompressionOffTheDataIsStored)
{
    // Set before the load, since the choice matters while the output is written. It doesn't reach
    // other tests, as the fixture destroys the manager around each one.
    GetCachingManager().SetCompressionEnabled(false);
    AssetBundleLoadFromStreamAsyncOperation* op = nullptr;
    const InstanceID id = LoadCached(WriteBundle("stored", Packing::LzmaStream), "entry-2", op);
    op->Release();
    ASSERT_NE(kInstanceIDNone, id);
    for (const auto& block : BlocksOf(BundleOf(id)->GetDataFolder()))
        EXPECT_EQ(0, block.first);
}

TEST_F(BundleCache, AnExistingEntryIsReplaced)
{
    // The "old" subfolder marks the earlier entry: if the new files were merely added to the
    // folder, it would still be there at the end.
    ASSERT_TRUE(CreateDirectoryRecursive(Path("Library/MorvaCache/Shared/entry-3/old").c_str()));
    AssetBundleLoadFromStreamAsyncOperation* op = nullptr;
    const InstanceID id = LoadCached(WriteBundle("replaced", Packing::LzmaStream), "entry-3", op);
    op->Release();
    ASSERT_NE(kInstanceIDNone, id);
    EXPECT_TRUE(BundleOf(id)->IsDataFolderCached());
    EXPECT_FALSE(IsDirectoryCreated(Path("Library/MorvaCache/Shared/entry-3/old").c_str()));
}

TEST_F(BundleCache, AFullCacheFallsBackToMemory)
{
    // 16 bytes is less than any converted bundle takes, so the cache has to refuse the data.
    GetCachingManager().GetCurrentCache().SetMaximumBytes(16);
    LogCapture capture;
    AssetBundleLoadFromStreamAsyncOperation* op = nullptr;
    const InstanceID id = LoadCached(WriteBundle("full", Packing::LzmaStream), "entry-4", op);
    EXPECT_EQ(1, capture.Count("Not enough space in cache to write file."));
    // The operation drops its key when it gives up on the cache, and the load then goes on to
    // succeed from memory. Read before Release().
    EXPECT_TRUE(op->GetCacheKey().empty()) << "no longer cached";
    op->Release();
    ASSERT_NE(kInstanceIDNone, id);
    EXPECT_FALSE(BundleOf(id)->IsDataFolderCached());
    EXPECT_TRUE(BeginsWith(BundleOf(id)->GetDataFolder().c_str(), "mem:/CAB-full"));
    EXPECT_FALSE(IsDirectoryCreated(Path("Library/MorvaCache/Shared/entry-4").c_str()));
}

namespace
{
    // Serves the paths below its prefix like the local file system but refuses to delete
    // anything there: tests run as root, so permissions cannot keep a file in place.
    class UndeletableHandler final : public LocalFileSystemPosix
    {
    public:
        explicit UndeletableHandler(std::string prefix) : m_Prefix(std::move(prefix)) {}
        bool IsPathHandled(const char* path) const override
        {
            // A plain prefix match: it covers the destination and all below it, such as
            // "entry-6/old", but would also take in a sibling like "entry-60".
            return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
        }
        bool Delete(FileSystemEntry&, bool) override
        {
            // Counted so that the test can tell that a deletion was really tried and turned down.
            ++m_Refused;
            return false;
        }
        bool DeleteRecursive(FileSystemEntry&) override
        {
            ++m_Refused;
            return false;
        }
        int GetRefusedCount() const { return m_Refused; }

    private:
        std::string m_Prefix;
        int m_Refused = 0;
    };
}

TEST_F(BundleCache, ADestinationThatCannotBeDeletedFallsBackToMemory)
{
    const std::string destination = Path("Library/MorvaCache/Shared/entry-6");
    for (const bool asFolder : {false, true})
    {
        SCOPED_TRACE(asFolder ? "an existing folder" : "an existing file");
        std::error_code ignored;
        // Clears what the round before left behind: the stale file would stand in the way of
        // creating a folder of the same name. The error code overload doesn't throw, and a missing
        // path is no error.
        std::filesystem::remove_all(destination, ignored);
        if (asFolder)
        {
            ASSERT_TRUE(CreateDirectoryRecursive((destination + "/old").c_str()));
        }
        else
        {
            ASSERT_TRUE(CreateDirectoryRecursive(Path("Library/MorvaCache/Shared").c_str()));
            std::ofstream(destination) << "stale";
        }
        UndeletableHandler handler(destination);
        // The handler is a local object, so it must be unmounted before it goes out of scope. That
        // happens right after the load, ahead of any ASSERT that could leave the test early.
        ASSERT_TRUE(GetFileSystem()->Mount(&handler));
        LogCapture capture;
        AssetBundleLoadFromStreamAsyncOperation* op = nullptr;
        const InstanceID id = LoadCached(WriteBundle(asFolder ? "kept-folder" : "kept-file", Packing::LzmaStream), "entry-6", op);
        EXPECT_TRUE(GetFileSystem()->Unmount(&handler));
        // At least one refusal; the number of attempts is left open.
        EXPECT_LE(1, handler.GetRefusedCount());
        EXPECT_EQ(1, capture.Count(("Couldn't remove existing cached file '" + destination + "'.").c_str()));
        // Both causes end in a memory folder, so the log is what shows that this fallback came
        // from the failed deletion and not from lack of space.
        EXPECT_EQ(0, capture.Count("Not enough space in cache to write file."));
        EXPECT_TRUE(op->GetCacheKey().empty()) << "no longer cached";
        op->Release();
        ASSERT_NE(kInstanceIDNone, id);
        ExpectContents(id);
        EXPECT_FALSE(BundleOf(id)->IsDataFolderCached());
        EXPECT_TRUE(BeginsWith(BundleOf(id)->GetDataFolder().c_str(), asFolder ? "mem:/CAB-kept-folder" : "mem:/CAB-kept-file"));
        // The old destination is left as it was.
        EXPECT_EQ(asFolder, IsDirectoryCreated((destination + "/old").c_str()));
        EXPECT_EQ(!asFolder, IsFileCreated(destination.c_str()));
        Unload(id, true);
    }
}

TEST_F(BundleCache, ACommitThatCannotMoveTheDataFailsWithItsOwnText)
{
    // The key's parent is a plain file, so the finished folder cannot move under it.
    ASSERT_TRUE(CreateDirectoryRecursive(Path("Library/MorvaCache/Shared").c_str()));
    {
        std::ofstream blocker(Path("Library/MorvaCache/Shared/blocked"));
        blocker << "not a folder";
    }
    const std::vector<uint8_t> bytes = ReadAll(WriteBundle("blocked", Packing::LzmaStream));
    LogCapture capture;
    AssetBundleLoadFromStreamAsyncOperation* op = new AssetBundleLoadFromStreamAsyncOperation("download");
    op->SetCacheKey(core::string("blocked/entry-5"));
    ASSERT_TRUE(op->FeedData(bytes.data(), bytes.size()));
    // Unlike a full cache or an undeletable destination, a failed move doesn't fall back to
    // memory: the request ends with an error of its own.
    EXPECT_FALSE(op->FinishData());
    EXPECT_EQ(kAssetBundleLoadCacheFailed, op->GetResultCode());
    const std::string message = op->GetResultMessage().c_str();
    // Only the beginning and end of the text are compared. Between them stands the folder the data
    // was to be moved from, whose name the test doesn't fix.
    EXPECT_TRUE(BeginsWith(message.c_str(), "Couldn't move cache data '")) << message;
    const std::string tail =
        "' into place '" + Path("Library/MorvaCache/Shared/blocked/entry-5") + "' when caching AssetBundle 'download'.";
    EXPECT_TRUE(EndsWith(message.c_str(), message.size(), tail.c_str(), tail.size())) << message;
    // Integrating after the failure must be harmless and leave no bundle behind, which the ID
    // confirms.
    op->IntegrateNow();
    EXPECT_EQ(kInstanceIDNone, op->GetAssetBundleInstanceID());
    op->Release();
}

}  // namespace asset_bundle_load_operation_tests
