#include "Runtime/Network/Cloud/CloudServiceHandler.h"

#include <atomic>

#include "Runtime/Core/Managers/DataFolders.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Network/Cloud/CloudServiceEvent.h"
#include "Runtime/Network/Cloud/CloudWebServicesManager.h"

namespace MorvaEngine
{
namespace CloudWebService
{
    namespace
    {
        const char* const kKindNames[kCloudServiceKindCount] = {"UnknownType", "Analytics", "Editor"};
        const char* const kArchiveFolderName = "ArchivedEvents";

        std::atomic<CloudServiceHandler::FolderSource> g_PersistentSource{&GetPersistentDataFolder};
        std::atomic<CloudServiceHandler::FolderSource> g_CacheSource{&GetTemporaryCacheFolder};

        bool DeleteFolderTree(const char* path)
        {
            FileSystemEntry entry(path);
            return !entry.Exists() || entry.Delete(true);
        }
    }

    const char* GetCloudServiceKindName(int32_t kind)
    {
        return kind >= 0 && kind < kCloudServiceKindCount ? kKindNames[kind] : nullptr;
    }

    void CloudFileReadRequest::Release()
    {
        if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            MORVA_DELETE(this, kMemCloudService);
    }

    void CloudServiceHandler::SetFolderSources(FolderSource persistent, FolderSource cache)
    {
        g_PersistentSource.store(persistent != nullptr ? persistent : &GetPersistentDataFolder);
        g_CacheSource.store(cache != nullptr ? cache : &GetTemporaryCacheFolder);
    }

    core::string CloudServiceHandler::GetPersistentFolder()
    {
        return g_PersistentSource.load()();
    }

    CloudServiceHandler::CloudServiceHandler(int32_t kind)
        : m_Kind(kind)
        , m_Id(kMemCloudService)
        , m_KindName(GetCloudServiceKindName(kind) != nullptr ? GetCloudServiceKindName(kind) : "", kMemCloudService)
        , m_ServiceFolder(kMemCloudService)
        , m_ArchiveFolder(kMemCloudService)
        , m_Dispatcher(&m_RestClient)
        , m_PendingDownloads(kMemCloudService)
    {
    }

    CloudServiceHandler::~CloudServiceHandler()
    {
        Shutdown();
    }

    void CloudServiceHandler::Release()
    {
        if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            MORVA_DELETE(this, kMemCloudService);
    }

    bool CloudServiceHandler::Initialize(const char* id, int32_t initFlags)
    {
        if (m_Initialized)
            return false;
        m_Id = id != nullptr ? id : "";
        core::string base = g_PersistentSource.load()();
        if (base.empty())
            base = g_CacheSource.load()();
        m_ServiceFolder = Format("%s%c%s%c%s%c%s", base.c_str(), '/', "Morva", '/', m_Id.c_str(), '/', m_KindName.c_str());
        if ((initFlags & kCloudInitDeleteServiceFolder) != 0)
            DeleteFolderTree(m_ServiceFolder.c_str());
        m_ArchiveFolder = Format("%s/%s", m_ServiceFolder.c_str(), kArchiveFolderName);
        if ((initFlags & kCloudInitDeleteArchive) != 0)
            DeleteFolderTree(m_ArchiveFolder.c_str());
        if (!IsDirectoryCreated(m_ArchiveFolder.c_str()))
            CreateDirectoryRecursive(m_ArchiveFolder.c_str());
        m_Scheduler.Start();
        m_ReadBuffer = (char*)AllocateOrAbort(kReadBufferBytes, 16, kMemCloudService, __FILE__, __LINE__);
        m_Producer.Initialize(m_ArchiveFolder.c_str(), &m_Scheduler);
        m_Dispatcher.Initialize(m_ArchiveFolder.c_str(), m_ReadBuffer, kReadBufferBytes, &m_Scheduler);
        m_Producer.SetListener(&m_Dispatcher);
        if (CloudWebServicesManager* manager = GetCloudWebServicesManager())
            manager->AddToUpdateList(this);
        m_Initialized = true;
        return true;
    }

    bool CloudServiceHandler::Shutdown()
    {
        if (!m_Initialized)
            return false;
        m_Initialized = false;
        if (CloudWebServicesManager* manager = GetCloudWebServicesManager())
            manager->RemoveFromUpdateList(this);
        m_Producer.Shutdown();
        m_Dispatcher.Shutdown();
        m_Scheduler.Stop();
        FreeWithLabel(m_ReadBuffer, kMemCloudService);
        m_ReadBuffer = nullptr;
        for (CloudFileDownloader* downloader : m_PendingDownloads)
            MORVA_DELETE(downloader, kMemCloudService);
        m_PendingDownloads.clear();
        return true;
    }

    bool CloudServiceHandler::StartEventSession(const char* sessionHeader, int32_t maxEventsPerBlock, int32_t maxBlockAgeSeconds)
    {
        return m_Producer.Start(sessionHeader, maxEventsPerBlock, maxBlockAgeSeconds);
    }

    bool CloudServiceHandler::PauseEvents(bool flush)
    {
        return m_Producer.Pause(flush);
    }

    bool CloudServiceHandler::StopEvents()
    {
        return m_Producer.Stop();
    }

    bool CloudServiceHandler::ConfigureDispatcher(const DispatcherConfig& config, const WWWRestHeaderMap& headers)
    {
        // The dispatcher's worker writes the client's headers; a copy of them is what it takes.
        const WWWRestHeaderMap copy = headers;
        return m_Dispatcher.Start(config, &copy);
    }

    bool CloudServiceHandler::StopDispatcher()
    {
        return m_Dispatcher.Stop();
    }

    void CloudServiceHandler::ResetRetryDelay()
    {
        m_Dispatcher.ResetRetryDelay();
    }

    bool CloudServiceHandler::QueueEvent(CloudEventRecord* record)
    {
        return m_Producer.QueueEvent(record);
    }

    bool CloudServiceHandler::Flush()
    {
        if (!m_Initialized)
            return false;
        m_Dispatcher.Kick();
        return m_Producer.RequestFlush();
    }

    core::string CloudServiceHandler::ServicePath(const char* fileName) const
    {
        return Format("%s/%s", m_ServiceFolder.c_str(), fileName);
    }

    // [SECTION] Files
    bool CloudServiceHandler::DownloadFile(const char* fileName, const char* url, const WWWRestHeaderMap* headers, const char* body)
    {
        if (!m_Initialized)
            return false;
        CloudFileDownloader* downloader = MORVA_NEW(CloudFileDownloader, kMemCloudService)();
        downloader->client.SetUrl(url);
        downloader->client.SetDownloader(downloader);
        // The service handler keeps the bare name; the base operation prepares the path.
        downloader->fileName = fileName;
        if (!downloader->RestFileDownloader::SetTargetFile(ServicePath(fileName).c_str()))
        {
            MORVA_DELETE(downloader, kMemCloudService);
            return false;
        }
        if (headers != nullptr)
            downloader->client.GetRequestHeaders() = *headers;
        downloader->body = body != nullptr ? body : "";
        m_PendingDownloads.push_back(downloader);
        if (m_PendingDownloads.size() == 1)
            StartDownload(*downloader);
        return true;
    }

    void CloudServiceHandler::StartDownload(CloudFileDownloader& downloader)
    {
        if (!downloader.body.empty())
            downloader.client.SetPostData(downloader.body.c_str(), downloader.body.size());
        downloader.client.Send();
    }

    void CloudServiceHandler::AdvanceDownloads()
    {
        if (m_PendingDownloads.empty())
            return;
        CloudFileDownloader* downloader = m_PendingDownloads[0];
        downloader->client.Update();
        if (!downloader->IsDone())
            return;
        downloader->changed = true;
        if (const char* tag = downloader->client.GetResponseHeader("ETag"))
        {
            downloader->entityTag = tag;
            if (const char* sent = downloader->client.GetRequestHeader("If-None-Match"))
                downloader->changed = downloader->entityTag != sent;
        }
        else
            downloader->entityTag.resize(0);
        if (m_Listener != nullptr)
            m_Listener->OnFileDownloaded(downloader->fileName, downloader->entityTag, downloader->changed,
                                         downloader->client.GetResponseCode());
        m_PendingDownloads.erase(m_PendingDownloads.begin());
        MORVA_DELETE(downloader, kMemCloudService);
        if (!m_PendingDownloads.empty())
            StartDownload(*m_PendingDownloads[0]);
    }

    bool CloudServiceHandler::WriteFile(const char* fileName, const void* bytes, size_t length)
    {
        if (!m_Initialized)
            return false;
        RestFileDownloader writer;
        if (!writer.SetTargetFile(ServicePath(fileName).c_str()))
            return false;
        if (length == 0)
        {
            // Opening truncates what the file held.
            writer.OnData(bytes, 0);
            writer.OnSuccess();
            return !writer.HasWriteError();
        }
        const size_t written = writer.OnData(bytes, length);
        writer.OnSuccess();
        return written == length && !writer.HasWriteError();
    }

    bool CloudServiceHandler::ReadFile(const char* fileName, core::string& out)
    {
        if (!m_Initialized)
            return false;
        FileAccessor file;
        if (!file.Open(ServicePath(fileName).c_str(), kFileOpenRead))
            return false;
        const uint64_t size = file.GetSize();
        out.resize((size_t)size);
        uint64_t read = 0;
        const bool ok = size != 0 && file.Read(size, out.begin(), &read) && read == size;
        file.Close();
        return ok;
    }

    bool CloudServiceHandler::ReadFileAsync(const char* fileName)
    {
        if (!m_Initialized)
            return false;
        CloudFileReadRequest* request = MORVA_NEW(CloudFileReadRequest, kMemCloudService)();
        request->fileName = fileName;
        request->handler = this;
        m_Scheduler.ScheduleJob(&ReadFileJob, request);
        return true;
    }

    void CloudServiceHandler::ReadFileJob(void* userData)
    {
        CloudFileReadRequest* request = static_cast<CloudFileReadRequest*>(userData);
        CloudServiceHandler* handler = request->handler;
        core::string content(kMemCloudService);
        const bool result = handler->ReadFile(request->fileName.c_str(), content);
        if (handler->m_Initialized && handler->m_Listener != nullptr)
            handler->m_Listener->OnFileRead(*request, content, result);
        request->Release();
    }

    bool CloudServiceHandler::Update()
    {
        if (!m_Initialized || m_Kind == kCloudServiceEditor)
            return true;
        AdvanceDownloads();
        m_Producer.CheckTimer();
        m_Dispatcher.Update();
        return false;
    }
}
}
