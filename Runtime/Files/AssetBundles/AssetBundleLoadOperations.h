#pragma once
// [SECTION] The asynchronous bundle loads: from a file (at a byte offset), from memory and
// from a stream fed piece by piece.
// Each opens its archive on a background job (or converts it there, or on the stream
// converter's own thread), then goes to the preload manager, whose main-thread step
// integrates it (AssetBundleLoading.h). A new operation holds two references: its
// creator's and the background work's, which is released once the operation is handed to
// the preload manager.
//
//   AssetBundleLoadFromFileAsyncOperation* op = new AssetBundleLoadFromFileAsyncOperation(path, crc, offset);
//   op->Start();                   // the job; the operation reaches the preload manager
//   ... op->IsDone(), op->GetProgress(), op->GetAssetBundleInstanceID()
//   op->Release();                 // the creator's reference
//
// Archives that cannot be read in place (legacy forms, compressed streamed blocks) are
// converted into a data folder holding "__data" (LZ4 chunks of 131072 bytes when the
// caching manager compresses, else stored) and, while it is written, "__lock": a folder of
// the asset cache when the load has a cache key (committed under the key with "__info"
// once the conversion passed), else a folder of the memory file system "mem:/<first node>"
// plus a unique suffix. Progress: 1.0 once the bundle exists, before that 0.9 x the
// conversion's.

#include <stdint.h>

#include "Runtime/Files/Archive/ArchiveStorageConverter.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoading.h"
#include "Runtime/Files/File.h"
#include "Runtime/Objects/Scenes/PreloadManager.h"

class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    explicit AssetBundleLoadFromAsyncOperation(const char* name);
    ~AssetBundleLoadFromAsyncOperation() override;

    bool IsDone() override;
    float GetProgress() override;
    void Perform() override {}
    // Integrates; a failure with a code of 2 or more is logged as an error.
    void IntegrateOnMainThread() override;

    // Integrates on the calling main thread (logging a failure) and releases one reference.
    bool IntegrateNow();
    // 0 until integration succeeded.
    InstanceID GetAssetBundleInstanceID() const { return __atomic_load_n(&m_BundleID, __ATOMIC_ACQUIRE); }
    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    void DisableCompatibilityChecks() { m_Integration.checkCompatibility = false; }
    int32_t GetResultCode() const { return m_Result.GetCode(); }
    core::string GetResultMessage() const { return m_Result.GetMessage(); }
    const core::string& GetName() const { return m_Result.GetName(); }

protected:
    bool Integrate();
    // Queues the operation with the preload manager and gives back the background work's
    // reference.
    void HandToPreloadManager();

    AssetBundleLoadResult m_Result;
    AssetBundleIntegration m_Integration;
    uint32_t m_ExpectedCRC;
    float m_ConversionProgress;

private:
    InstanceID m_BundleID;
    bool m_Integrated;
};

class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation,
                                                public IArchiveStorageConverterListener
{
public:
    explicit AssetBundleLoadFromStreamAsyncOperation(const char* name);
    ~AssetBundleLoadFromStreamAsyncOperation() override;

    void SetPriority(int priority) override;

    // False once a result is set, an archive is open, or the converter refused the bytes
    // (code 9).
    bool FeedData(const void* bytes, uint64_t count);
    // Finishes the conversion, checks the CRC and opens the converted archive; false (code
    // 9 unless one is set) on failure.
    bool FinishData();
    // The archive's size once its header was read, else 0.
    uint64_t GetArchiveSize() const;

    // Converter callbacks (the converting thread).
    bool CreateOutput(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) override;
    bool DirectoryParsed(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) override;

    // A non-empty key caches the converted archive in the asset cache under that name
    // (a download with caching); without one, or when the cache cannot take it, the data
    // folder is a memory folder.
    void SetCacheKey(const core::string& key) { m_CacheKey = key; }
    // True runs the converter on its own thread (downloads, memory loads); set before the
    // first FeedData.
    void SetConverterThreaded(bool threaded) { m_Threaded = threaded; }
    const core::string& GetCacheKey() const { return m_CacheKey; }
    // Tests and tools: what the last conversion wrote to.
    const core::string& GetDataFolder() const { return m_Integration.dataFolder; }

protected:
    bool m_Threaded;  // the converter runs on its own thread

private:
    bool PrepareCacheFolder(ArchiveStorageConverter& converter);
    bool PrepareMemoryFolder(ArchiveStorageConverter& converter);
    bool CommitToCache();
    bool CompleteConversion();

    ArchiveStorageConverter* m_Converter;
    File m_LockFile;
    core::string m_CacheKey;
};

class AssetBundleLoadFromFileAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    AssetBundleLoadFromFileAsyncOperation(const char* path, uint32_t crc, uint64_t offset);
    // Schedules the background job (runs it at once when no background worker runs).
    void Start();

private:
    static void OpenJob(void* self);
    static void ConvertJob(void* self);

    core::string m_Path;
    uint64_t m_Offset;
};

class AssetBundleLoadFromMemoryAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    explicit AssetBundleLoadFromMemoryAsyncOperation(uint32_t crc);
    // Feeds the bytes on the calling thread, then finishes on a background job; a refused
    // feed goes straight to the preload manager.
    void Start(const void* bytes, uint64_t count);

private:
    static void FinishJob(void* self);
};

// [SECTION] The bundle of a legacy download
// What the bundle accessor reads of a download; the engine's download object answers it
// from its transfer, its cache load and its stream loader.
class AssetBundleDownloadSource
{
public:
    virtual bool IsDownloadDone() = 0;
    // A download the asset cache serves answers through its cache load.
    virtual bool IsServedByCache() = 0;
    virtual InstanceID GetCacheLoadBundle() = 0;
    // Integrates the stream load the first time (later calls answer the same); the
    // bundle's instance ID, 0 without a stream load or a bundle.
    virtual InstanceID TakeStreamedBundle() = 0;

protected:
    ~AssetBundleDownloadSource() = default;
};

// Main thread: null while the download runs; else the AssetBundle (or subclass) object of
// the cache load's or the stream load's instance ID, null for any other object or none.
AssetBundle* GetAssetBundleOfDownload(AssetBundleDownloadSource& download);
