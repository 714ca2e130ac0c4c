// Streamed downloads decoded by the engine's bundle load: a bundle fed in pieces is taken
// on the main thread with its assets, a corrupt stream fails with the load's text.
#include <gtest/gtest.h>

#include <vector>

#include "Classes/ShellEngine/AssetBundleStreamLoader.h"
#include "Classes/ShellEngine/StreamedBundleLoad.h"
#include "Classes/ShellEngine/Tests/TemporaryCacheRoot.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Runtime/Core/Objects/CacheFolder.h"
#include "Runtime/Core/Objects/CachingManager.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoadOperations.h"
#include "Runtime/Files/AssetBundles/AssetBundleUnload.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"

namespace asset_bundle_stream_loader_tests
{

namespace
{
    class AssetBundleStreamLoaderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InstallAssetBundleStreamLoader();
            GetFileSystem()->AcquireMemoryFileSystem();
        }
        void TearDown() override
        {
            // Delivers close events that a test left queued, so they do not run in the next test.
            // ReleaseAll then drops the list's reference of the records no pass has closed, while
            // the memory file system is still held.
            PlatformEventQueueDeliver();
            StreamedBundleLoad::ReleaseAll();
            SetStreamedBundleOperationFactory(nullptr);
            for (Object* object : m_Sources)
                DeleteObjectInternal(object);
            GetFileSystem()->ReleaseMemoryFileSystem();
        }

        std::vector<uint8_t> SampleBundle()
        {
            TextAsset* text = static_cast<TextAsset*>(
                Object::CreateInstanceOfType(::TypeOf<TextAsset>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            text->SetName("Readme");
            text->SetScript(core::string("streamed"));
            // The fixture owns the source object and deletes it in TearDown. Until then its
            // instance ID stays usable, which one test needs for an object that is not a bundle.
            m_Sources.push_back(text);
            AssetBundleWriter writer("streamed");
            writer.AddObject(*text);
            writer.AddAsset("assets/readme.txt", *text, {});
            std::vector<uint8_t> bytes;
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
            // stand in a function that has a result. Callers that depend on the bytes check them
            // themselves.
            EXPECT_TRUE(writer.WriteToMemory(bytes));
            return bytes;
        }

        static StreamedBundleLoad* Download()
        {
            StreamedBundleLoad* record = StreamedBundleLoad::Create("http://bundles.test/streamed.bundle", Hash128(), 0, false);
            // The test's own reference, as a real download holds one. Without it the close pass
            // would free the record while the test still reads it.
            record->AddRef();
            return record;
        }

        std::vector<Object*> m_Sources;
    };

    // A download as the bundle accessor sees it: its transfer state, an optional cache
    // load, and the stream loader's record.
    struct TestDownload final : AssetBundleDownloadSource
    {
        bool done = true;
        bool cached = false;
        InstanceID cacheBundle = kInstanceIDNone;
        StreamedBundleLoad* record = nullptr;
        // Counts every attempt to take, including those without a record, so a test can tell "not
        // asked" from "asked and got nothing".
        int takes = 0;

        bool IsDownloadDone() override { return done; }
        bool IsServedByCache() override { return cached; }
        InstanceID GetCacheLoadBundle() override { return cacheBundle; }
        InstanceID TakeStreamedBundle() override
        {
            ++takes;
            return record != nullptr ? record->TakeBundle() : kInstanceIDNone;
        }
    };

    // The text of the sample bundle's "readme" asset, "" without one.
    std::string ReadmeOf(AssetBundle& bundle)
    {
        AssetBundle::AssetInfoList found(kMemTempAlloc);
        bundle.GetAssetsForName("readme", found);
        // Exactly one match is required; none or several count as a missing asset.
        TextAsset* loaded = found.size() == 1 ? PPtr<TextAsset>::FromInstanceID(found[0]->asset.GetInstanceID()).Get() : nullptr;
        return loaded != nullptr ? std::string(loaded->GetScript().c_str()) : std::string();
    }

    // Marks the piece that reaches the end as the last: 10 bytes in pieces of 4 go out as 4, 4 and
    // 2, with isLast on the third. The piece size must not be 0, and an empty vector feeds
    // nothing, so its record would never complete.
    void FeedInPieces(StreamedBundleLoad& record, const std::vector<uint8_t>& bytes, size_t piece)
    {
        for (size_t at = 0; at < bytes.size(); at += piece)
        {
            const size_t count = std::min(piece, bytes.size() - at);
            record.Feed(bytes.data() + at, count, at + count == bytes.size());
        }
    }
}

TEST_F(AssetBundleStreamLoaderTest, ABundleFedInPiecesIsTakenWithItsAssets)
{
    const std::vector<uint8_t> bytes = SampleBundle();
    ASSERT_FALSE(bytes.empty());
    StreamedBundleLoad* record = Download();
    // Not a multiple of a power of two: each further cut falls 3 bytes later against a 4096-byte
    // grid, so the decoder meets chunk edges at changing offsets.
    const size_t piece = 4099;
    for (size_t at = 0; at < bytes.size(); at += piece)
    {
        const size_t count = std::min(piece, bytes.size() - at);
        record->Feed(bytes.data() + at, count, at + count == bytes.size());
    }
    ASSERT_FALSE(record->IsFailed()) << record->GetError().c_str();
    // Runs the queued close event. Before it, all data has arrived but m_Finished is still false,
    // so IsDone would answer false.
    PlatformEventQueueDeliver();
    EXPECT_TRUE(record->IsDone());

    const int32_t id = record->TakeBundle();
    ASSERT_NE(0, id);
    // The second call answers the stored ID; the operation was already given up by the first.
    EXPECT_EQ(id, record->TakeBundle());
    AssetBundle* bundle = PPtr<AssetBundle>::FromInstanceID(id).Get();
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ("streamed", ReadmeOf(*bundle));
    // The bundle outlives the record it was taken from, so it is unloaded separately.
    record->Release();
    UnloadAssetBundleFiles(*bundle, true);
}

TEST_F(AssetBundleStreamLoaderTest, ACorruptStreamFailsWithTheLoadsText)
{
    std::vector<uint8_t> bytes = SampleBundle();
    ASSERT_GT(bytes.size(), 64u);
    bytes.resize(64);  // the header promises far more than arrives
    StreamedBundleLoad* record = Download();
    record->Feed(bytes.data(), bytes.size(), true);
    EXPECT_TRUE(record->IsFailed());
    // No event delivery is needed here, since a failure alone makes a record done.
    EXPECT_TRUE(record->IsDone());
    EXPECT_FALSE(record->GetError().empty());
    // A failed record is refused before its operation is touched, so nothing is integrated.
    EXPECT_EQ(0, record->TakeBundle());
    record->Release();
}

TEST_F(AssetBundleStreamLoaderTest, TheDownloadsAccessorAnswersTheStreamedBundleOnceTheDownloadIsDone)
{
    const std::vector<uint8_t> bytes = SampleBundle();
    StreamedBundleLoad* record = Download();
    FeedInPieces(*record, bytes, 7919);
    ASSERT_FALSE(record->IsFailed()) << record->GetError().c_str();
    // True from the finished archive alone; no bundle object exists yet. After the take the flag
    // holds the result of the integration, which the later check reads.
    EXPECT_TRUE(record->HasBundle()) << "before the main thread integrates it";

    TestDownload download;
    download.record = record;
    download.done = false;
    EXPECT_EQ(nullptr, GetAssetBundleOfDownload(download));
    EXPECT_EQ(0, download.takes) << "a running download is not integrated";

    download.done = true;
    // No event pass has run, so this also shows that taking does not wait for the closing. The
    // record is still listed, and TearDown's delivery closes it.
    AssetBundle* bundle = GetAssetBundleOfDownload(download);
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ(bundle, GetAssetBundleOfDownload(download)) << "integrated once, the same bundle after";
    EXPECT_TRUE(record->HasBundle());
    record->Release();
    UnloadAssetBundleFiles(*bundle, true);
}

TEST_F(AssetBundleStreamLoaderTest, TheDownloadsAccessorAnswersOnlyBundles)
{
    TestDownload download;
    EXPECT_EQ(nullptr, GetAssetBundleOfDownload(download)) << "no stream load";
    // The accessor did ask the download, which had no record to take from.
    EXPECT_EQ(1, download.takes);
    const std::vector<uint8_t> bytes = SampleBundle();  // its text asset is an object, not a bundle
    download.cached = true;
    // A live object of another type: the ID resolves, so the accessor has to check that it found a
    // bundle.
    download.cacheBundle = m_Sources.back()->GetInstanceID();
    EXPECT_EQ(nullptr, GetAssetBundleOfDownload(download));
    EXPECT_EQ(1, download.takes) << "a cached download never takes a stream";

    StreamedBundleLoad* record = Download();
    FeedInPieces(*record, bytes, 65536);
    // The test takes the bundle itself and then passes its ID off as the cache load's. The
    // download has no record, so the answer can only come from the cache side.
    const InstanceID id = record->TakeBundle();
    ASSERT_NE(kInstanceIDNone, id);
    download.cacheBundle = id;
    AssetBundle* bundle = GetAssetBundleOfDownload(download);
    EXPECT_NE(nullptr, bundle) << "the cache load's bundle";
    record->Release();
    // EXPECT_NE lets the test go on after a failure, so the pointer is tested before it is used.
    if (bundle != nullptr)
        UnloadAssetBundleFiles(*bundle, true);
}

TEST_F(AssetBundleStreamLoaderTest, AStreamWhoseIntegrationFailsHasNoBundleOnceTaken)
{
    const std::vector<uint8_t> bytes = SampleBundle();
    StreamedBundleLoad* first = Download();
    FeedInPieces(*first, bytes, 65536);
    const InstanceID id = first->TakeBundle();
    ASSERT_NE(kInstanceIDNone, id);

    // The same files again: integration refuses them (already loaded).
    StreamedBundleLoad* second = Download();
    FeedInPieces(*second, bytes, 65536);
    // The second archive is complete, so the flag is set by the feed. Taking it yields no ID and
    // turns the flag back to false.
    EXPECT_TRUE(second->HasBundle());
    EXPECT_EQ(kInstanceIDNone, second->TakeBundle());
    EXPECT_FALSE(second->HasBundle());
    second->Release();
    first->Release();
    // Unloaded only now, because the first bundle has to be loaded still when the second is taken.
    // Both records are gone by then, so it is found through its ID.
    UnloadAssetBundleFiles(*PPtr<AssetBundle>::FromInstanceID(id).Get(), true);
}

namespace
{
    // The asset cache in a folder of the test's own, made afresh.
    class CachedStreamLoaderTest : public AssetBundleStreamLoaderTest
    {
    protected:
        void SetUp() override
        {
            AssetBundleStreamLoaderTest::SetUp();
            // A fatal failure in SetUp keeps the test body from running, so no test works without
            // its cache folder.
            ASSERT_TRUE(m_Cache.Make());
        }
        void TearDown() override
        {
            // The base goes first, so that the listed records are let go before the folder under
            // them is removed.
            AssetBundleStreamLoaderTest::TearDown();
            m_Cache.Remove();
        }

        TemporaryCacheRoot m_Cache;
    };
}

TEST_F(CachedStreamLoaderTest, ACachedDownloadsBundleReadsFromTheCachesPlaceForItsURLAndVersion)
{
    const char* url = "http://bundles.test/cached.bundle?v=3";
    Hash128 version;
    // Both halves of the hash are non-zero and differ, so a place built from only one of them, or
    // with the two swapped, is less likely to go unnoticed.
    version.u64[0] = 0x0123456789abcdefull;
    version.u64[1] = 7;
    StreamedBundleLoad* record = StreamedBundleLoad::Create(url, version, 0, true);
    record->AddRef();
    FeedInPieces(*record, SampleBundle(), 1021);
    ASSERT_FALSE(record->IsFailed()) << record->GetError().c_str();
    EXPECT_TRUE(record->HasBundle());
    PlatformEventQueueDeliver();
    EXPECT_TRUE(record->IsDone());
    EXPECT_FALSE(StreamedBundleLoad::IsListed(record)) << "closed by the platform-event pass";

    // cached stays false: the bundle comes through the stream's record, although its data lies in
    // the cache.
    TestDownload download;
    download.record = record;
    AssetBundle* bundle = GetAssetBundleOfDownload(download);
    ASSERT_NE(nullptr, bundle);
    EXPECT_TRUE(record->HasBundle());
    CacheFolder& cache = GetCachingManager().GetCurrentCache();
    // Built from the same URL and version as in Create, so the bundle's data folder must match it
    // exactly.
    const core::string place = cache.GetPath(BuildCacheEntryName(cache, url, version).c_str(), false);
    EXPECT_TRUE(bundle->IsDataFolderCached());
    EXPECT_STREQ(place.c_str(), bundle->GetDataFolder().c_str());
    EXPECT_TRUE(IsFileCreated(AppendPathName(place, core::string("__data")).c_str()));
    EXPECT_FALSE(IsFileCreated(AppendPathName(place, core::string("__lock")).c_str()));
    EXPECT_EQ("streamed", ReadmeOf(*bundle));
    record->Release();
    UnloadAssetBundleFiles(*bundle, true);
}

TEST_F(AssetBundleStreamLoaderTest, ADownloadWithTheWrongCRCHasNoBundle)
{
    // The sample's content is unchanged; only the expected CRC differs from the other tests, so
    // the failure comes from that comparison.
    StreamedBundleLoad* record = StreamedBundleLoad::Create("http://bundles.test/crc.bundle", Hash128(), 0x1234u, false);
    record->AddRef();
    FeedInPieces(*record, SampleBundle(), 7);
    EXPECT_TRUE(record->IsFailed());
    EXPECT_TRUE(record->IsDone());
    EXPECT_FALSE(record->HasBundle());
    const std::string error = record->GetError().c_str();
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The given value appears in hexadecimal without 0x, and the calculated one is left open
    // because it depends on the bundle's bytes.
    EXPECT_EQ(0u, error.rfind("CRC Mismatch. Provided 1234, calculated ", 0)) << error;
    TestDownload download;
    download.record = record;
    EXPECT_EQ(nullptr, GetAssetBundleOfDownload(download));
    // The failing feed queued no close event, and a pass skips failed records, so the delivery
    // leaves this one listed.
    PlatformEventQueueDeliver();
    EXPECT_TRUE(StreamedBundleLoad::IsListed(record)) << "a failed record stays until its download lets go";
    record->Release();
}

}  // namespace asset_bundle_stream_loader_tests
