#pragma once
// [SECTION] CloudServiceHandler: the hub of one cloud service (kind 1 "Analytics", 2
// "Editor"). It owns the service's folders, its job scheduler, its data producer and
// dispatcher with the REST client they post through, and a queue of file downloads; the
// connect client is its one user and hears back through ICloudServiceHandlerListener.
//
// Folders: <base>/Morva/<id>/<kind name>, its "ArchivedEvents" (one folder per saved block),
// where base is the persistent data folder, or the temporary cache folder when that is empty.
// State files ("config", "values") lie in the service folder under the owner's names.
//
// Init flags: 1 deletes the archive folder first, 2 the whole service folder.
//
// Threads: every operation on the main thread; the work runs on the scheduler's worker, so
// OnFileRead arrives there; OnFileDownloaded arrives on the main thread from Update. The
// reference count is atomic: the handler may be released from either thread.

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Network/Cloud/CloudJobScheduler.h"
#include "Runtime/Network/Cloud/DataDispatcher.h"
#include "Runtime/Network/Cloud/DataProducer.h"
#include "Runtime/Network/Cloud/RestClient.h"

namespace MorvaEngine
{
namespace CloudWebService
{
    class CloudEventRecord;

    enum CloudServiceKind : int32_t
    {
        kCloudServiceUnknown = 0,
        kCloudServiceAnalytics = 1,
        kCloudServiceEditor = 2,
        kCloudServiceKindCount = 3,
    };

    enum CloudInitFlags : int32_t
    {
        kCloudInitDeleteArchive = 1,
        kCloudInitDeleteServiceFolder = 2,
    };

    // The kind's name: "UnknownType", "Analytics", "Editor"; null outside the table.
    const char* GetCloudServiceKindName(int32_t kind);

    struct CloudFileReadRequest;

    class ICloudServiceHandlerListener
    {
    public:
        virtual void OnFileDownloaded(const core::string& fileName, const core::string& entityTag, bool changed, int status) = 0;
        // On the scheduler's worker.
        virtual void OnFileRead(const CloudFileReadRequest& request, const core::string& content, bool success) = 0;
        virtual ~ICloudServiceHandlerListener() {}
    };

    class CloudServiceHandler;

    struct CloudFileReadRequest
    {
        core::string fileName;
        CloudServiceHandler* handler;
        std::atomic<int32_t> referenceCount{1};
        void Release();
    };

    typedef WebFileDownloader<WWWRestClient, WWWRestHeaderMap> CloudFileDownloader;

    class CloudServiceHandler
    {
    public:
        enum : size_t { kReadBufferBytes = 2048 };

        explicit CloudServiceHandler(int32_t kind);
        ~CloudServiceHandler();
        CloudServiceHandler(const CloudServiceHandler&) = delete;
        CloudServiceHandler& operator=(const CloudServiceHandler&) = delete;

        bool Initialize(const char* id, int32_t initFlags);
        bool Shutdown();
        void AddRef() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
        // Shuts down and frees the handler when the last reference goes.
        void Release();
        void SetListener(ICloudServiceHandlerListener* listener) { m_Listener = listener; }

        bool StartEventSession(const char* sessionHeader, int32_t maxEventsPerBlock, int32_t maxBlockAgeSeconds);
        bool PauseEvents(bool flush);
        bool StopEvents();
        // Hands config and the extra headers sent with every request to the dispatcher's
        // worker (which takes them before its next request) and starts the dispatcher.
        bool ConfigureDispatcher(const DispatcherConfig& config, const WWWRestHeaderMap& headers);
        bool StopDispatcher();
        void ResetRetryDelay();
        // The caller keeps its own reference.
        bool QueueEvent(CloudEventRecord* record);
        bool Flush();

        bool DownloadFile(const char* fileName, const char* url, const WWWRestHeaderMap* headers, const char* body);
        bool WriteFile(const char* fileName, const void* bytes, size_t length);
        bool ReadFile(const char* fileName, core::string& out);
        bool ReadFileAsync(const char* fileName);

        // One frame; true when the handler leaves the update list.
        bool Update();

        int32_t GetKind() const { return m_Kind; }
        bool IsInitialized() const { return m_Initialized; }
        const core::string& GetServiceFolder() const { return m_ServiceFolder; }
        const core::string& GetArchiveFolder() const { return m_ArchiveFolder; }
        DataProducer& GetProducer() { return m_Producer; }
        DataDispatcher& GetDispatcher() { return m_Dispatcher; }
        WWWRestClient& GetRestClient() { return m_RestClient; }
        size_t GetPendingDownloadCount() const { return m_PendingDownloads.size(); }
        int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }

        // Where the base folder comes from (tests): null restores the host's folders.
        typedef core::string (*FolderSource)();
        static void SetFolderSources(FolderSource persistent, FolderSource cache);
        // The persistent data folder the handlers use ("" when there is none).
        static core::string GetPersistentFolder();

    private:
        static void ReadFileJob(void* request);
        core::string ServicePath(const char* fileName) const;
        void StartDownload(CloudFileDownloader& downloader);
        void AdvanceDownloads();

        int32_t m_Kind;
        core::string m_Id;
        core::string m_KindName;
        core::string m_ServiceFolder;
        core::string m_ArchiveFolder;
        DataProducer m_Producer;
        DataDispatcher m_Dispatcher;
        WWWRestClient m_RestClient;
        CloudJobScheduler m_Scheduler;
        char* m_ReadBuffer = nullptr;
        bool m_Initialized = false;
        std::atomic<int32_t> m_ReferenceCount{1};
        dynamic_array<CloudFileDownloader*> m_PendingDownloads;
        ICloudServiceHandlerListener* m_Listener = nullptr;
    };
}
}
