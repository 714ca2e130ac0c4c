#pragma once
// [SECTION] Streamed asset-bundle loads of downloads: a download that recognises an
// asset-bundle archive feeds each chunk to a StreamedBundleLoad, so the bundle is decoded
// while it arrives. The records sit in one process list; the feed that delivers the last
// chunk queues a platform event, and the next platform-event pass of the player loop closes
// every record whose data is complete. The download's bundle accessor then takes the bundle.
//
// Threads: Feed runs on the thread that delivers the download's data; closing and taking
// run on the main thread; references are added and dropped from both. One recursive lock
// guards the list and every reference count; the flags are atomics.
//
// Index: [SECTION] The stream operation, Records.

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "Runtime/Core/Objects/AsyncOperation.h"
#include "Runtime/Core/Utilities/CoreString.h"

struct Hash128;

// [SECTION] The stream operation
// The asset-bundle loading operation fed from a stream, as a record drives it. Reference
// counted like every asynchronous operation; Integrate gives back the reference the
// operation keeps for itself until its result has been integrated.
class StreamedBundleOperation : public AsyncOperation
{
public:
    virtual void SetExpectedCRC(uint32_t crc) = 0;
    virtual void SetCacheLocation(const core::string& path) = 0;
    // False on a format error (GetError then tells it).
    virtual bool FeedStream(const void* bytes, size_t length) = 0;
    // False when the stream ended incomplete or an error is pending.
    virtual bool FinishStream() = 0;
    virtual core::string GetError() = 0;
    // Main thread: waits for the loading thread and integrates the bundle.
    virtual void Integrate() = 0;
    // The loaded bundle's instance ID; 0 without one.
    virtual int32_t GetAssetBundleInstanceID() = 0;
};

// Makes the operation for a URL (with one reference, the operation's own). Installed by
// the asset-bundle loader; null uninstalls it.
typedef StreamedBundleOperation* (*StreamedBundleOperationFactory)(const char* url);
void SetStreamedBundleOperationFactory(StreamedBundleOperationFactory factory);

// [SECTION] Records
class StreamedBundleLoad
{
public:
    // A new record in the list (its one reference is the list's). With useCache the
    // operation's cache location is the asset cache's place for (url, versionHash).
    // Without an operation factory the record is failed at once.
    static StreamedBundleLoad* Create(const char* url, const Hash128& versionHash, uint32_t crc, bool useCache);

    void AddRef();
    // The last reference unlinks the record and frees it (and the operation, when the
    // bundle was never taken).
    void Release();

    // The bytes received since the previous call; isLast with the final chunk.
    void Feed(const void* bytes, size_t length, bool isLast);
    bool IsDone() const;
    // Whether the stream ended with a complete bundle archive; once the bundle was taken,
    // whether integrating it made one.
    bool HasBundle() const { return m_HasBundle.load(std::memory_order_acquire); }
    bool IsFailed() const { return m_Failed.load(std::memory_order_acquire); }
    bool IsFinished() const { return m_Finished.load(std::memory_order_acquire); }
    // The operation's error text once failed; "" otherwise.
    core::string GetError() const;
    int64_t GetBytesFed() const { return m_BytesFed.load(std::memory_order_relaxed); }
    float GetProgress();
    void SetPriority(int priority);
    // Sleeps in steps of a millisecond until the last chunk arrived, then closes the record.
    void WaitUntilStreamed();
    // The loaded bundle's instance ID, or 0 (failed, no bundle, or data still arriving).
    int32_t TakeBundle();

    // The platform-event pass: closes every complete record.
    static void CloseCompleted();
    // Whether the record is still in the list; the list's length (tests).
    static bool IsListed(const StreamedBundleLoad* record);
    static size_t GetListedCount();
    // Process exit: drops the list's reference of every listed record.
    static void ReleaseAll();

    // Records are freed by their last Release.
    ~StreamedBundleLoad() = default;

private:
    StreamedBundleLoad() = default;
    friend struct StreamedBundleLoadList;
    // Under the lock.
    void Unlink();
    bool CloseIfComplete();

    StreamedBundleLoad* m_Previous = nullptr;
    StreamedBundleLoad* m_Next = nullptr;
    int32_t m_ReferenceCount = 1;
    std::atomic<int64_t> m_BytesFed{0};
    std::atomic<bool> m_Finished{false};
    std::atomic<bool> m_AllDataReceived{false};
    std::atomic<bool> m_Failed{false};
    std::atomic<bool> m_HasBundle{false};
    core::string m_Error;  // written before m_Failed is published
    StreamedBundleOperation* m_Operation = nullptr;
    int32_t m_BundleInstanceID = 0;
};
