/*
 * Brings a bundle from a file or from memory to an open archive on background jobs, then makes the
 * bundle object in a main-thread step. An archive that can be read in place is opened directly;
 * other data goes in pieces through a converter, which writes it to a cache or memory folder.
 * Finishing checks the CRC, moves a cached folder into place and opens the written data. The
 * archive and folder travel in m_Integration, and a non-zero code in m_Result stops further
 * feeding. Each job chain ends with one hand-off to the preload manager, which gives up the
 * reference taken at construction.
 */
#include "Runtime/Files/AssetBundles/AssetBundleLoadOperations.h"

#include "Runtime/Core/Jobs/BackgroundWorker.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/CacheFolder.h"
#include "Runtime/Core/Objects/CachingManager.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Files/AssetBundles/AssetBundleUnload.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/PlatformPaths.h"

namespace
{
    // Both sizes are 128 KiB (128 * 1024); the first limits the read buffer in ConvertJob, the
    // second is the chunk size of the converted output.
    const uint64_t kReadPiece = 131072;
    const uint32_t kOutputChunkSize = 131072;
    const int kLockExclusive = 2, kLockRelease = 8;

    // On the background worker when it runs, else at once on the calling thread.
    void RunInBackground(JobFunc* function, void* operation)
    {
        // Without a worker the function has finished when this returns, and may have given up the
        // operation's background reference. Callers must not touch the operation afterwards unless
        // they hold a reference of their own.
        if (BackgroundWorker* worker = GetBackgroundWorker())
            worker->ScheduleJob(function, operation);
        else
            function(operation);
    }

    core::string DataFilePath(const core::string& folder)
    {
        return AppendPathName(folder, core::string("__data"));
    }
}

// [SECTION] The shared base
AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(const char* name)
    : m_Result(name), m_ExpectedCRC(0), m_ConversionProgress(0.0f), m_BundleID(kInstanceIDNone), m_Integrated(false)
{
    // Given back by IntegrateNow or HandToPreloadManager, of which just one may run. It keeps the
    // operation alive under a running job when its creator lets go early.
    Retain();  // the background work's reference
}

AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    // Gives back what m_Integration still holds, for example after a load that was never
    // integrated.
    if (m_Integration.archive != nullptr)
        m_Integration.archive->Release(kMemFile);
    ReleaseAssetBundleDataFolder(m_Integration.dataFolder.c_str(), m_Integration.dataFolderCached);
}

bool AssetBundleLoadFromAsyncOperation::IsDone()
{
    // A non-zero code ends the wait even if the preload manager has not handled the operation yet.
    return m_Result.GetCode() != 0 || PreloadManagerOperation::IsDone();
}

float AssetBundleLoadFromAsyncOperation::GetProgress()
{
    if (GetAssetBundleInstanceID() != kInstanceIDNone)
        return 1.0f;
    // Conversion counts for nine tenths: half converted and nothing done by the manager gives
    // 0.45. An archive opened in place leaves conversion at 0, so only the manager's tenth moves
    // until the bundle exists.
    float conversion = 0.0f;
    __atomic_load(&m_ConversionProgress, &conversion, __ATOMIC_ACQUIRE);
    return 0.9f * conversion + 0.1f * PreloadManagerOperation::GetProgress();
}

void AssetBundleLoadFromAsyncOperation::IntegrateOnMainThread()
{
    Integrate();
}

bool AssetBundleLoadFromAsyncOperation::Integrate()
{
    // A repeated call only reports the first outcome, so the archive and folder are integrated
    // once.
    if (m_Integrated)
        return GetAssetBundleInstanceID() != kInstanceIDNone;
    m_Integrated = true;
    const InstanceID id = IntegrateAssetBundle(m_Integration, m_Result);
    // Release order lets a thread that reads the ID with acquire order also see the work done
    // before it.
    __atomic_store_n(&m_BundleID, id, __ATOMIC_RELEASE);
    // Codes below 2 end without a log entry.
    if (id == kInstanceIDNone && m_Result.GetCode() >= 2)
        ErrorString(m_Result.GetMessage().c_str());
    return id != kInstanceIDNone;
}

bool AssetBundleLoadFromAsyncOperation::IntegrateNow()
{
    // The outcome is kept in a local because Release may destroy the operation.
    const bool ok = Integrate();
    Release();
    return ok;
}

void AssetBundleLoadFromAsyncOperation::HandToPreloadManager()
{
    // Queue first, then release: the background reference may be the last one if the creator has
    // let go. Nothing may use the operation after the Release.
    GetPreloadManager().Enqueue(this);
    Release();
}

// [SECTION] Streams and conversion
AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(const char* name)
    : AssetBundleLoadFromAsyncOperation(name), m_Threaded(false), m_Converter(nullptr)
{
}

AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    // The converter writes into the data folder, so it goes first, then the lock file in that
    // folder is closed. The base destructor runs after this one and releases the folder itself.
    if (m_Converter != nullptr)
        MORVA_DELETE(m_Converter, kMemFile);
    if (m_LockFile.IsOpen())
    {
        m_LockFile.Lock(kLockRelease);
        m_LockFile.Close();
    }
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int priority)
{
    // Stored as well as passed on, since the converter appears only with the first data and then
    // takes the stored value.
    PreloadManagerOperation::SetPriority(priority);
    if (m_Converter != nullptr)
        m_Converter->SetPriority(priority);
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetArchiveSize() const
{
    // Gives 0 before the first data and again once the conversion has ended.
    return m_Converter != nullptr ? m_Converter->GetArchiveSize() : 0;
}

bool AssetBundleLoadFromStreamAsyncOperation::FeedData(const void* bytes, uint64_t count)
{
    // Refuses data after a failure and after the archive was opened, which tells a feeding loop to
    // stop.
    if (m_Result.GetCode() != 0 || m_Integration.archive != nullptr)
        return false;
    if (m_Converter == nullptr)
    {
        m_Converter = MORVA_NEW(ArchiveStorageConverter, kMemFile)(this, m_Threaded);
        m_Converter->SetPriority(GetPriority());
    }
    // An empty piece still creates the converter but is not fed to it.
    if (count != 0 && m_Converter->Feed(bytes, count) < 0)
    {
        m_Result.Set(kAssetBundleLoadDecompressFailed);
        return false;
    }
    float progress = m_Converter->GetProgress();
    __atomic_store(&m_ConversionProgress, &progress, __ATOMIC_RELEASE);
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishData()
{
    if (m_Result.GetCode() != 0 || m_Integration.archive != nullptr)
        return false;
    if (CompleteConversion())
    {
        // Full progress is shown only once the converted data has been opened again, not when the
        // last byte is fed.
        float done = 1.0f;
        __atomic_store(&m_ConversionProgress, &done, __ATOMIC_RELEASE);
        return true;
    }
    m_Result.Set(kAssetBundleLoadDecompressFailed);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::CompleteConversion()
{
    // No converter means that no data ever arrived, which counts as a failure.
    if (m_Converter == nullptr)
        return false;
    uint32_t crc = 0;
    const bool finished = m_Converter->Finish(&crc);
    // Deleted whether or not it finished, and before the written data is opened for reading.
    MORVA_DELETE(m_Converter, kMemFile);
    m_Converter = nullptr;
    if (!finished || m_Integration.dataFolder.empty())
        return false;
    core::string data = DataFilePath(m_Integration.dataFolder);
    if (m_ExpectedCRC != 0)
    {
        // The converter reports 0 when it has no CRC to offer; the data is then opened once with
        // the expected value just for the check. Otherwise the values are compared: expected 1a2b
        // against 1a2b passes, against 1a2c fails. The checking reader is released at once because
        // the folder may be moved next.
        if (crc == 0)
        {
            ArchiveStorageReader* checked = nullptr;
            if (OpenAssetBundleArchive(data.c_str(), 0, m_ExpectedCRC, m_Result, checked) != kAssetBundleOpened)
                return false;
            checked->Release(kMemFile);
        }
        else if (crc != m_ExpectedCRC)
        {
            const core::string text = Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                                             m_ExpectedCRC, crc, GetName().c_str());
            m_Result.Set(kAssetBundleLoadInvalidCRC, text.c_str());
            return false;
        }
        m_ExpectedCRC = 0;
    }
    // The commit comes before the final opening, so that the reader is opened at the place where
    // the data stays.
    if (!CommitToCache())
        return false;
    // Built anew because a commit changes dataFolder.
    data = DataFilePath(m_Integration.dataFolder);
    ArchiveStorageReader* reader = nullptr;
    if (OpenAssetBundleArchive(data.c_str(), 0, 0, m_Result, reader) != kAssetBundleOpened)
    {
        if (reader != nullptr)
            reader->Release(kMemFile);
        return false;
    }
    m_Integration.archive = reader;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareCacheFolder(ArchiveStorageConverter& converter)
{
    // False from this method is no failed load: m_Result stays untouched and CreateOutput turns to
    // a memory folder.
    if (m_CacheKey.empty())
        return false;
    CacheFolder& cache = GetCachingManager().GetCurrentCache();
    const core::string destination = cache.GetPath(m_CacheKey.c_str(), false);
    if (destination.empty())
        return false;
    // An old entry under this key is removed first, so the key has no entry until the commit
    // succeeds.
    if ((IsDirectoryCreated(destination.c_str()) || IsFileCreated(destination.c_str())) &&
        !DeleteFileOrDirectory(destination.c_str()))
    {
        WarningString(Format("Couldn't remove existing cached file '%s'.", destination.c_str()).c_str());
        return false;
    }
    const int64_t needed = (int64_t)converter.EstimateOutputSize();
    // Space is checked again after asking for it. If 50 MB are needed and 30 are free, 50 are
    // requested, and the cache is used only if at least 50 are free then.
    if (cache.GetAvailableSpace() < needed && (!cache.EnsureAvailableSpace(needed) || cache.GetAvailableSpace() < needed))
    {
        WarningString("Not enough space in cache to write file.");
        return false;
    }
    // Data is written to a temporary folder and moved when complete, so an interrupted conversion
    // leaves nothing half-written under the key.
    const core::string folder = GetCachingTempFolder();
    if (folder.empty() || !(IsDirectoryCreated(folder.c_str()) || CreateDirectoryRecursive(folder.c_str())))
    {
        WarningString(Format("Couldn't create temporary cache directory '%s'!", folder.c_str()).c_str());
        return false;
    }
    m_Integration.dataFolder = folder;
    m_Integration.dataFolderCached = true;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::CommitToCache()
{
    // The key is empty for uncached loads, and PrepareMemoryFolder clears it: such data stays
    // where it is.
    if (m_CacheKey.empty())
        return true;
    const core::string folder = m_Integration.dataFolder;
    const core::string dataName("__data");
    const size_t headerSize = WriteCacheEntryInfo(folder, &dataName, 1);
    if (headerSize == 0)
    {
        m_Result.Set(kAssetBundleLoadCacheFailed,
                     Format("Couldn't write cache header file when caching AssetBundle '%s'.", GetName().c_str()).c_str());
        return false;
    }
    const uint64_t dataSize = GetFileLength(DataFilePath(folder).c_str());
    // The lock is released, closed and deleted before the move, so that no open or leftover lock
    // file goes into the cache.
    if (m_LockFile.IsOpen())
    {
        m_LockFile.Lock(kLockRelease);
        m_LockFile.Close();
    }
    DeletePath(AppendPathName(folder, core::string("__lock")).c_str(), false);
    CacheFolder& cache = GetCachingManager().GetCurrentCache();
    if (cache.GetPath("", true).empty())
    {
        m_Result.Set(kAssetBundleLoadCacheFailed, Format("Couldn't create cache folder '%s' when caching AssetBundle '%s'.",
                                                         folder.c_str(), GetName().c_str()).c_str());
        return false;
    }
    const core::string destination = cache.GetPath(m_CacheKey.c_str(), false);
    // On failure dataFolder still names the temporary folder, which is the one the destructor then
    // releases.
    if (!MoveCacheFolder(folder, destination))
    {
        m_Result.Set(kAssetBundleLoadCacheFailed,
                     Format("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.", folder.c_str(),
                            destination.c_str(), GetName().c_str()).c_str());
        return false;
    }
    SetExcludedFromBackup(DataFilePath(destination).c_str(), true);
    // Marked before it is entered, so the cache never lists this folder as unused. The size
    // entered is header plus data: 60 and 1000 bytes give 1060.
    cache.MarkInUse(destination);
    cache.AddEntry(destination, (int64_t)(headerSize + dataSize));
    m_Integration.dataFolder = destination;
    m_Integration.dataFolderCached = true;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareMemoryFolder(ArchiveStorageConverter& converter)
{
    // Clearing the key makes the later commit do nothing.
    m_CacheKey.clear();
    GetFileSystem()->AcquireMemoryFileSystem();
    const ArchiveNodeList* nodes = converter.GetNodes();
    // The first node's path names the folder under mem:/; the fixed name serves when there are no
    // nodes.
    const core::string base = nodes != nullptr && !nodes->empty() ? (*nodes)[0].path : core::string("MorvaAssetBundle");
    const core::string folder =
        CreateTemporaryCacheDirectory(AppendPathName(core::string("mem:/"), base).c_str(), 100);
    if (folder.empty())
    {
        // Undoes the acquire above; on success the memory file system stays acquired for as long
        // as the folder is in use.
        GetFileSystem()->ReleaseMemoryFileSystem();
        return false;
    }
    m_Integration.dataFolder = folder;
    m_Integration.dataFolderCached = false;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::CreateOutput(ArchiveStorageConverter& converter, ArchiveStorageReader&)
{
    // Memory is tried only when the cache can't be used; the load fails when neither gives a
    // folder.
    if (!PrepareCacheFolder(converter) && !PrepareMemoryFolder(converter))
    {
        m_Result.Set(kAssetBundleLoadCacheFailed);
        return false;
    }
    const core::string& folder = m_Integration.dataFolder;
    SetFileFlags(folder.c_str(), 3, 3);
    const core::string lockPath = AppendPathName(folder, core::string("__lock"));
    if (!m_LockFile.Open(lockPath.c_str(), 1))
    {
        m_Result.Set(kAssetBundleLoadCacheFailed);
        return false;
    }
    // Held while the data is written. A commit ends it for cached data, the destructor for a
    // memory folder.
    m_LockFile.Lock(kLockExclusive);
    const int compression = GetCachingManager().GetCompressionEnabled() ? 2 : 0;
    if (!converter.OpenOutput(DataFilePath(folder).c_str(), compression, kOutputChunkSize))
    {
        m_Result.Set(kAssetBundleLoadDecompressFailed);
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::DirectoryParsed(ArchiveStorageConverter&, ArchiveStorageReader& reader)
{
    // One node marked as a serialized file is enough; an archive without any can't be a bundle.
    for (const ArchiveNode& node : reader.GetNodes())
    {
        if ((node.flags & kArchiveNodeSerializedFile) != 0)
            return true;
    }
    m_Result.Set(kAssetBundleLoadNotValid);
    return false;
}

// [SECTION] From a file
AssetBundleLoadFromFileAsyncOperation::AssetBundleLoadFromFileAsyncOperation(const char* path, uint32_t crc,
                                                                             uint64_t offset)
    : AssetBundleLoadFromStreamAsyncOperation(path), m_Path(path), m_Offset(offset)
{
    // Set in the body because the member belongs to a base class and can't stand in this
    // initializer list.
    m_ExpectedCRC = crc;
}

void AssetBundleLoadFromFileAsyncOperation::Start()
{
    RunInBackground(&OpenJob, this);
}

void AssetBundleLoadFromFileAsyncOperation::OpenJob(void* self)
{
    AssetBundleLoadFromFileAsyncOperation& op = *static_cast<AssetBundleLoadFromFileAsyncOperation*>(self);
    if (op.m_Result.GetCode() != kAssetBundleLoadCancelled)
    {
        const int opened =
            OpenAssetBundleArchive(op.m_Path.c_str(), op.m_Offset, op.m_ExpectedCRC, op.m_Result, op.m_Integration.archive);
        if (opened == kAssetBundleOpenNeedsConversion)
        {
            RunInBackground(&ConvertJob, self);
            // ConvertJob now has the duty to hand over, so returning here avoids a second hand-off
            // and a second Release.
            return;
        }
    }
    // Cancelled and failed loads are handed over too, so that the background reference is given
    // back.
    op.HandToPreloadManager();
}

void AssetBundleLoadFromFileAsyncOperation::ConvertJob(void* self)
{
    AssetBundleLoadFromFileAsyncOperation& op = *static_cast<AssetBundleLoadFromFileAsyncOperation*>(self);
    File file;
    if (op.m_Result.GetCode() != kAssetBundleLoadCancelled && file.Open(op.m_Path.c_str(), 0))
    {
        const uint64_t size = file.GetFileLength();
        // Small files get a buffer of their own size. With offset 0, a file of 300000 bytes is
        // read as 131072, 131072 and 37856 bytes, and the next read of 0 ends the loop. An empty
        // file gets a one-byte buffer and goes straight to FinishData.
        const uint64_t piece = size < kReadPiece ? size : kReadPiece;
        uint8_t* buffer = static_cast<uint8_t*>(AllocateWithLabel(piece > 0 ? piece : 1, 16, kMemFile));
        uint64_t position = op.m_Offset;
        for (;;)
        {
            const uint64_t got = piece > 0 ? file.ReadAt(position, buffer, piece) : 0;
            if (got == 0)
            {
                op.FinishData();
                break;
            }
            position += got;
            // A refused piece leaves the loop without FinishData.
            if (!op.FeedData(buffer, got))
                break;
        }
        FreeWithLabel(buffer, kMemFile);
        file.Close();
    }
    op.HandToPreloadManager();
}

// [SECTION] From memory
AssetBundleLoadFromMemoryAsyncOperation::AssetBundleLoadFromMemoryAsyncOperation(uint32_t crc)
    : AssetBundleLoadFromStreamAsyncOperation("Memory")
{
    m_ExpectedCRC = crc;
    // Must be set before the first FeedData, which passes it to the converter it creates.
    m_Threaded = true;
}

void AssetBundleLoadFromMemoryAsyncOperation::Start(const void* bytes, uint64_t count)
{
    // All bytes are fed in one call on the calling thread; only the finishing goes to the worker.
    // A refused feed skips it and is handed over at once.
    if (FeedData(bytes, count))
        RunInBackground(&FinishJob, this);
    else
        HandToPreloadManager();
}

void AssetBundleLoadFromMemoryAsyncOperation::FinishJob(void* self)
{
    AssetBundleLoadFromMemoryAsyncOperation& op = *static_cast<AssetBundleLoadFromMemoryAsyncOperation*>(self);
    if (op.m_Result.GetCode() != kAssetBundleLoadCancelled)
        op.FinishData();
    op.HandToPreloadManager();
}

// [SECTION] The bundle of a legacy download
AssetBundle* GetAssetBundleOfDownload(AssetBundleDownloadSource& download)
{
    // Null can mean not finished yet as well as no bundle, so callers that need the difference
    // must ask the download.
    if (!download.IsDownloadDone())
        return nullptr;
    const InstanceID id = download.IsServedByCache() ? download.GetCacheLoadBundle() : download.TakeStreamedBundle();
    return id != kInstanceIDNone ? PPtr<AssetBundle>::FromInstanceID(id).Get() : nullptr;
}
