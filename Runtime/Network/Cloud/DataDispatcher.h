#pragma once
// [SECTION] DataDispatcher: posts a service's event blocks, one request at a time. It takes a
// block from the producer when the block closes and the dispatcher is idle, else finds it
// later in the archive folder (in listing order). A block goes out in requests of at most
// "maximum events per request" events (0: all), retried with the delay table on failure,
// paced after long runs, dropped when older than the expiry; its folder is deleted once sent.
//
// Request formats (a block's group text's leading number, else the configuration's):
//   1      {"header":<session header>,"events":[<event>,...]} to the format-1 URL
//   3      the first event's text exactly, to the URL after the group text's "|"
//   other  JSON lines: {"common":<session header>}\n then <event>\n each, to the other URL
// Only events that start with "{" and end with "}" are sent; the others are removed with
// their range. Headers, in order: "Accept" "*/*", "Content-Type" "application/json",
// "event_count", "data_block_id" (SpookyHash V2 of the body, seeds 0, 32 hex digits in memory
// order), "expired_session_dropped", then per send "data_retry_count", "continuous_request".
//
// Answers: 200-204 or 400-499 drop the request's events (as sent); anything else retries
// after the table's next delay (the last once the table is exhausted; 60 s with no table).
// A folder that cannot be deleted after sending gets the "d" marker, a failure-map entry and
// one "delete_failed" error event (none for a raw-format block, which has no error body);
// a taken block with nothing to send whose folder cannot be deleted gets the marker and the
// entry without an event, so no scan takes it again. Nothing is logged.
//
// Threads: jobs (archive scan, continue, retry, taking a closed block) on the cloud worker;
// Start, Update, ResetRetryDelay and OnDownloadFinished on the main thread, which only touch
// the retry fields and schedule jobs. One request in flight. The configuration is the
// worker's own copy: Start hands a new one over under a lock and the worker's next job takes
// it (and the request headers with it) before it reads any, so a new session's configuration
// never changes under a request being built; the main thread keeps its own retry table.

#include <stdint.h>

#include <atomic>
#include <map>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Network/Cloud/DataBlock.h"
#include "Runtime/Network/Cloud/DataProducer.h"
#include "Runtime/Network/Cloud/RestClient.h"

namespace MorvaEngine
{
namespace CloudWebService
{
    class ICloudJobScheduler;

    enum CloudRequestFormat : int32_t
    {
        kRequestFormatJsonObject = 1,
        kRequestFormatJsonLines = 2,
        kRequestFormatRaw = 3,
    };

    struct DispatcherConfig
    {
        enum : size_t { kMaxRetryDelays = 20 };

        DispatcherConfig();

        int32_t format = kRequestFormatJsonObject;
        int32_t maxEventsPerRequest = 1;          // 0: no limit
        int32_t archivedBlockExpiry = 2592000;    // seconds; 0: never
        int32_t maxContinuousRequests = 20;       // 0: no pacing
        int32_t continuousRequestPause = 60;      // seconds; 0: no pacing
        core::string headerKey;
        core::string commonKey;
        core::string eventsKey;
        core::string format1Url;
        core::string otherFormatsUrl;
        dynamic_array<int32_t> retryDelays;       // seconds, at most kMaxRetryDelays

        // Copies every field; retry delays past the limit are dropped.
        void CopyFrom(const DispatcherConfig& other);
        // Whether CopyFrom(other) would change nothing.
        bool SameAs(const DispatcherConfig& other) const;
    };

    class DataDispatcher : public IDataProducerListener, public IRestDownloaderListener
    {
    public:
        enum State : int32_t { kNotInitialized = 0, kRunning = 1, kStopped = 3 };
        enum : uint32_t { kDefaultRetryDelay = 60 };

        explicit DataDispatcher(IRestClient* client);
        ~DataDispatcher() override;
        DataDispatcher(const DataDispatcher&) = delete;
        DataDispatcher& operator=(const DataDispatcher&) = delete;

        bool Initialize(const char* archiveFolder, char* readBuffer, size_t bufferSize, ICloudJobScheduler* scheduler);
        // Copies config (and the request headers, when given, which replace the client's at
        // the worker's next job); a running dispatcher takes the new copy the same way.
        bool Start(const DispatcherConfig& config, const WWWRestHeaderMap* requestHeaders = nullptr);
        bool Stop();
        bool Shutdown();
        // Looks for archived work (a job).
        void Kick();
        void ResetRetryDelay();
        // Each frame, main thread: polls the request and the retry timer.
        void Update();

        void OnDataBlockStarted(DataBlock& block) override;
        void OnDataBlockClosed(DataBlock& block) override;
        void OnDownloadFinished(RestDownloader& downloader) override;

        State GetState() const { return (State)m_State.load(std::memory_order_acquire); }
        bool IsIdle() const { return m_Idle.load(std::memory_order_acquire); }
        uint32_t GetRetryDelay() const { return m_RetryDelay.load(std::memory_order_acquire); }
        const std::map<core::string, int32_t>& GetFailureMap() const { return m_FailureMap; }

    private:
        static void ArchiveJob(void* dispatcher);
        static void ContinueJob(void* dispatcher);
        static void RetryJob(void* dispatcher);

        int32_t RequestFormatOf(const DataBlock& block) const;
        bool IsExpired(const DataBlock& block, uint64_t now) const;
        void BuildBody(const DataBlock& block, size_t count, int32_t format, const char* extraEvent);
        uint64_t SendNextRequest();
        void SetRequestHeaders();
        void SendCurrentRequest();
        void TakeBlock(DataBlock& block);
        bool FinishBlock();
        void MarkUndeletable(DataBlock& block);
        void SendErrorRequest(DataBlock& block, int32_t format);
        void RunArchiveLoop();
        bool FindArchivedBlock();
        void CountDeletion(const core::string& name, bool deleted);
        // Worker: takes the configuration Start handed over, if any.
        void TakePendingConfig();

        std::atomic<int32_t> m_State{kNotInitialized};
        DispatcherConfig m_Config;                 // the worker's
        dynamic_array<int32_t> m_MainRetryDelays;  // the main thread's copy of m_Config's
        Mutex m_PendingLock;
        DispatcherConfig m_PendingConfig;
        WWWRestHeaderMap m_PendingHeaders;
        bool m_HasPendingConfig = false;
        bool m_HasPendingHeaders = false;
        core::string m_ArchiveFolder;
        ICloudJobScheduler* m_Scheduler = nullptr;
        core::string m_ProducingBlockName;
        std::atomic<bool> m_Idle{true};
        char* m_ReadBuffer = nullptr;
        size_t m_ReadBufferSize = 0;
        uint64_t m_RequestEventCount = 0;
        uint64_t m_InvalidEventCount = 0;
        uint64_t m_AttemptCount = 0;
        std::atomic<uint64_t> m_RetryIndex{0};
        std::atomic<uint32_t> m_RetryStart{0};
        std::atomic<uint32_t> m_RetryDelay{0};
        uint32_t m_ContinuousRequests = 0;
        uint32_t m_ExpiredBlocksDropped = 0;
        IRestClient* m_Client;
        RestDownloader m_Downloader;
        core::string m_Body;
        DataBlock* m_CurrentBlock = nullptr;
        DataBlock m_OwnBlock;
        std::map<core::string, int32_t> m_FailureMap;
    };
}
}
