#include "Runtime/Network/Cloud/DataDispatcher.h"

#include <string.h>

#include "Runtime/Core/Utilities/ChunkedStringBuilder.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Core/Utilities/HashStrings.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Network/Cloud/CloudClock.h"
#include "Runtime/Network/Cloud/CloudJobScheduler.h"
#include "Runtime/Network/Cloud/CloudServiceEvent.h"

namespace MorvaEngine
{
namespace CloudWebService
{
    namespace
    {
        // Listing filter: sub-folders only.
        const uint32_t kDirectoriesOnly = kEnumerateSkipHiddenFiles | kEnumerateSkipVisibleFiles;

        bool IsJsonObject(const core::string& text)
        {
            return !text.empty() && text.c_str()[0] == '{' && text.c_str()[text.size() - 1] == '}';
        }

        void AppendQuoted(ChunkedStringBuilder& body, const core::string& key)
        {
            body.Append("\"", 1);
            body.Append(key);
            body.Append("\":", 2);
        }
    }

    DispatcherConfig::DispatcherConfig()
        : headerKey("header", kMemCloudService)
        , commonKey("common", kMemCloudService)
        , eventsKey("events", kMemCloudService)
        , format1Url(kMemCloudService)
        , otherFormatsUrl(kMemCloudService)
        , retryDelays(kMemCloudService)
    {
    }

    bool DispatcherConfig::SameAs(const DispatcherConfig& other) const
    {
        const size_t delays = other.retryDelays.size() < kMaxRetryDelays ? other.retryDelays.size() : (size_t)kMaxRetryDelays;
        if (format != other.format || maxEventsPerRequest != other.maxEventsPerRequest || archivedBlockExpiry != other.archivedBlockExpiry ||
            maxContinuousRequests != other.maxContinuousRequests || continuousRequestPause != other.continuousRequestPause ||
            headerKey != other.headerKey || commonKey != other.commonKey || eventsKey != other.eventsKey || format1Url != other.format1Url ||
            otherFormatsUrl != other.otherFormatsUrl || retryDelays.size() != delays)
            return false;
        for (size_t i = 0; i < delays; ++i)
            if (retryDelays[i] != other.retryDelays[i])
                return false;
        return true;
    }

    void DispatcherConfig::CopyFrom(const DispatcherConfig& other)
    {
        if (this == &other)
            return;
        format = other.format;
        maxEventsPerRequest = other.maxEventsPerRequest;
        archivedBlockExpiry = other.archivedBlockExpiry;
        maxContinuousRequests = other.maxContinuousRequests;
        continuousRequestPause = other.continuousRequestPause;
        headerKey = other.headerKey;
        commonKey = other.commonKey;
        eventsKey = other.eventsKey;
        format1Url = other.format1Url;
        otherFormatsUrl = other.otherFormatsUrl;
        retryDelays.clear();
        for (size_t i = 0; i < other.retryDelays.size() && i < kMaxRetryDelays; ++i)
            retryDelays.push_back(other.retryDelays[i]);
    }

    DataDispatcher::DataDispatcher(IRestClient* client)
        : m_MainRetryDelays(kMemCloudService)
        , m_ArchiveFolder(kMemCloudService)
        , m_ProducingBlockName(kMemCloudService)
        , m_Client(client)
        , m_Downloader(this)
        , m_Body(kMemCloudService)
    {
    }

    DataDispatcher::~DataDispatcher() = default;

    bool DataDispatcher::Initialize(const char* archiveFolder, char* readBuffer, size_t bufferSize, ICloudJobScheduler* scheduler)
    {
        if (GetState() != kNotInitialized)
            return false;
        m_ArchiveFolder = archiveFolder;
        m_ReadBuffer = readBuffer;
        m_ReadBufferSize = bufferSize;
        m_Scheduler = scheduler;
        m_CurrentBlock = nullptr;
        m_OwnBlock.Reset();
        m_OwnBlock.archiveFolder = archiveFolder;
        m_ProducingBlockName.resize(0);
        m_Client->SetDownloader(&m_Downloader);
        m_State.store(kStopped);
        return true;
    }

    bool DataDispatcher::Start(const DispatcherConfig& config, const WWWRestHeaderMap* requestHeaders)
    {
        const State state = GetState();
        if (state == kNotInitialized)
            return false;
        m_MainRetryDelays.clear();
        for (size_t i = 0; i < config.retryDelays.size() && i < DispatcherConfig::kMaxRetryDelays; ++i)
            m_MainRetryDelays.push_back(config.retryDelays[i]);
        {
            Mutex::AutoLock lock(m_PendingLock);
            m_PendingConfig.CopyFrom(config);
            m_HasPendingConfig = true;
            if (requestHeaders != nullptr)
            {
                m_PendingHeaders = *requestHeaders;
                m_HasPendingHeaders = true;
            }
        }
        if (state == kRunning)
            return true;
        m_State.store(kRunning);
        if (m_CurrentBlock == nullptr)
            m_Scheduler->ScheduleJob(&ArchiveJob, this);
        return true;
    }

    void DataDispatcher::TakePendingConfig()
    {
        Mutex::AutoLock lock(m_PendingLock);
        if (m_HasPendingConfig)
            m_Config.CopyFrom(m_PendingConfig);
        if (m_HasPendingHeaders)
            m_Client->GetRequestHeaders() = m_PendingHeaders;
        m_HasPendingConfig = false;
        m_HasPendingHeaders = false;
    }

    bool DataDispatcher::Stop()
    {
        if (GetState() != kRunning)
            return false;
        m_State.store(kStopped);
        return true;
    }

    bool DataDispatcher::Shutdown()
    {
        if (GetState() == kNotInitialized)
            return false;
        m_State.store(kNotInitialized);
        m_Scheduler = nullptr;
        return true;
    }

    void DataDispatcher::Kick()
    {
        if (GetState() != kNotInitialized)
            m_Scheduler->ScheduleJob(&ArchiveJob, this);
    }

    void DataDispatcher::ResetRetryDelay()
    {
        m_RetryIndex.store(0);
        if (m_RetryDelay.load() != 0)
            m_RetryDelay.store(!m_MainRetryDelays.empty() ? (uint32_t)m_MainRetryDelays[0] : (uint32_t)kDefaultRetryDelay);
    }

    void DataDispatcher::Update()
    {
        if (GetState() != kRunning)
            return;
        if (m_Client->IsReady())
            m_Client->Update();
        const uint32_t delay = m_RetryDelay.load();
        if (delay != 0 && GetWholeSecondsSinceStartup() - m_RetryStart.load() >= delay)
        {
            m_RetryDelay.store(0);
            if (GetState() != kNotInitialized)
                m_Scheduler->ScheduleJob(&RetryJob, this);
        }
    }

    void DataDispatcher::OnDataBlockStarted(DataBlock& block)
    {
        m_ProducingBlockName = block.folderName;
    }

    void DataDispatcher::OnDataBlockClosed(DataBlock& block)
    {
        m_ProducingBlockName.resize(0);
        if (m_Idle.load())
        {
            TakePendingConfig();
            TakeBlock(block);
        }
    }

    void DataDispatcher::OnDownloadFinished(RestDownloader& downloader)
    {
        if (GetState() != kRunning)
            return;
        const int32_t status = m_Client->GetResponseCode();
        if (downloader.HasFailed() && !(status >= 400 && status <= 499))
        {
            const dynamic_array<int32_t>& delays = m_MainRetryDelays;
            uint64_t index = m_RetryIndex.load();
            if (!delays.empty() && index + 1 < delays.size())
                m_RetryIndex.store(++index);
            m_RetryStart.store(GetWholeSecondsSinceStartup());
            m_RetryDelay.store(delays.empty() ? (uint32_t)kDefaultRetryDelay : (uint32_t)delays[(size_t)index]);
            return;
        }
        m_RetryDelay.store(0);
        m_RetryIndex.store(0);
        m_Scheduler->ScheduleJob(&ContinueJob, this);
    }

    // [SECTION] Requests
    int32_t DataDispatcher::RequestFormatOf(const DataBlock& block) const
    {
        if (!block.groupText.empty())
            return (int32_t)ReadLeadingNumber(block.groupText.c_str());
        return m_Config.format;
    }

    bool DataDispatcher::IsExpired(const DataBlock& block, uint64_t now) const
    {
        const uint64_t created = block.creationTime;
        const int32_t expiry = m_Config.archivedBlockExpiry;
        return created != 0 && created <= now && expiry != 0 && now - created >= (uint64_t)(int64_t)expiry;
    }

    // Builds m_Body from the first count events (and extraEvent, the error event, after
    // them), counting the valid ones into m_RequestEventCount.
    void DataDispatcher::BuildBody(const DataBlock& block, size_t count, int32_t format, const char* extraEvent)
    {
        ChunkedStringBuilder body(kMemCloudService);
        uint64_t valid = 0;
        const bool hasHeader = !block.sessionHeader.empty();
        if (format == kRequestFormatJsonObject)
        {
            body.Append("{", 1);
            if (hasHeader)
            {
                AppendQuoted(body, m_Config.headerKey);
                body.Append(block.sessionHeader);
                body.Append(",", 1);
            }
            AppendQuoted(body, m_Config.eventsKey);
            body.Append("[", 1);
            for (size_t i = 0; i < count; ++i)
            {
                const core::string& text = block.events[i]->text;
                if (!IsJsonObject(text))
                    continue;
                if (valid++ != 0)
                    body.Append(",", 1);
                body.Append(text);
            }
            if (extraEvent != nullptr)
            {
                if (valid++ != 0)
                    body.Append(",", 1);
                body.Append(extraEvent);
            }
            body.Append("]}", 2);
        }
        else
        {
            if (hasHeader)
            {
                body.Append("{", 1);
                AppendQuoted(body, m_Config.commonKey);
                body.Append(block.sessionHeader);
                body.Append("}\n", 2);
            }
            for (size_t i = 0; i < count; ++i)
            {
                const core::string& text = block.events[i]->text;
                if (!IsJsonObject(text))
                    continue;
                ++valid;
                body.Append(text);
                body.Append("\n", 1);
            }
            if (extraEvent != nullptr)
            {
                ++valid;
                body.Append(extraEvent);  // the error request's last line has no line feed
            }
        }
        body.JoinInto(m_Body);
        m_RequestEventCount = valid;
        m_InvalidEventCount = (uint64_t)count - (extraEvent != nullptr ? valid - 1 : valid);
    }

    uint64_t DataDispatcher::SendNextRequest()
    {
        DataBlock* block = m_CurrentBlock;
        if (block == nullptr)
            return 0;
        for (;;)
        {
            size_t count = block->events.size();
            if (m_Config.maxEventsPerRequest != 0 && count > (size_t)(uint32_t)m_Config.maxEventsPerRequest)
                count = (size_t)(uint32_t)m_Config.maxEventsPerRequest;
            if (count == 0)
                return 0;
            const int32_t format = RequestFormatOf(*block);
            if (format == kRequestFormatRaw)
            {
                const char* bar = strchr(block->groupText.c_str(), '|');
                m_Client->SetUrl(bar != nullptr && bar[1] != '\0' ? bar + 1 : block->groupText.c_str());
                m_Body = block->events[0]->text;
                m_RequestEventCount = 1;
                m_InvalidEventCount = 0;
                break;
            }
            m_Client->SetUrl(format == kRequestFormatJsonObject ? m_Config.format1Url.c_str() : m_Config.otherFormatsUrl.c_str());
            BuildBody(*block, count, format, nullptr);
            if (m_RequestEventCount != 0)
                break;
            block->RemoveFirstEvents(count);
        }

        SetRequestHeaders();
        ++m_ContinuousRequests;
        const uint32_t limit = (uint32_t)m_Config.maxContinuousRequests;
        const uint32_t pause = (uint32_t)m_Config.continuousRequestPause;
        if (limit != 0 && m_ContinuousRequests > limit && pause != 0)
        {
            m_ContinuousRequests = 1;
            m_RetryStart.store(GetWholeSecondsSinceStartup());
            m_RetryDelay.store(pause);
            return m_RequestEventCount;
        }
        SendCurrentRequest();
        return m_RequestEventCount;
    }

    void DataDispatcher::SetRequestHeaders()
    {
        m_Client->SetRequestHeader("Accept", "*/*");
        m_Client->SetRequestHeader("Content-Type", "application/json");
        m_Client->SetRequestHeader("event_count", Format("%u", (unsigned)m_RequestEventCount).c_str());
        m_Client->SetPostData(m_Body.c_str(), m_Body.size());
        Hash128 hash;
        Hash128Spooky(m_Body.c_str(), m_Body.size(), &hash.u64[0], &hash.u64[1]);
        m_Client->SetRequestHeader("data_block_id", Hash128ToString(hash.u64).c_str());
        m_Client->SetRequestHeader("expired_session_dropped", Format("%u", m_ExpiredBlocksDropped).c_str());
        m_ExpiredBlocksDropped = 0;
        m_AttemptCount = 0;
    }

    void DataDispatcher::SendCurrentRequest()
    {
        ++m_AttemptCount;
        m_Client->SetRequestHeader("data_retry_count", Format("%u", (unsigned)m_AttemptCount).c_str());
        m_Client->SetRequestHeader("continuous_request", Format("%u", m_ContinuousRequests).c_str());
        m_Client->Send();
    }

    // [SECTION] Blocks
    void DataDispatcher::TakeBlock(DataBlock& block)
    {
        if (GetState() != kRunning)
            return;
        m_Idle.store(false);
        block.inUse = true;
        block.heldByDispatcher = true;
        m_CurrentBlock = &block;
        if (SendNextRequest() != 0)
            return;
        if (!block.Delete(block.folderName.c_str()))
            MarkUndeletable(block);
        block.Reset();
        m_CurrentBlock = nullptr;
        m_Idle.store(true);
    }

    void DataDispatcher::MarkUndeletable(DataBlock& block)
    {
        WriteCloudFile(block.GetFilePath(block.folderName.c_str(), kBlockDoneMarker).c_str(), "", 0);
        m_FailureMap[block.folderName] = 1;
    }

    bool DataDispatcher::FinishBlock()
    {
        DataBlock& block = *m_CurrentBlock;
        if (block.Delete(block.folderName.c_str()))
        {
            block.Reset();
            m_CurrentBlock = nullptr;
            m_Idle.store(true);
            return true;
        }
        const int32_t format = RequestFormatOf(block);
        MarkUndeletable(block);
        if (format == kRequestFormatRaw)
        {
            // A raw block has no error body: nothing is sent for it.
            block.Reset();
            m_CurrentBlock = nullptr;
            m_Idle.store(true);
            return true;
        }
        SendErrorRequest(block, format);
        return false;
    }

    void DataDispatcher::SendErrorRequest(DataBlock& block, int32_t format)
    {
        DataErrorEvent event;
        event.SetTimestamp(GetMillisecondsSince1970());
        event.path = m_ArchiveFolder;
        event.folder = block.folderName;
        event.files[0].result = block.deletionReport.eventsResult ? 1 : 0;
        event.files[0].locked = block.deletionReport.eventsLocked ? 1 : 0;
        event.files[1].result = block.deletionReport.sessionResult ? 1 : 0;
        event.files[1].locked = block.deletionReport.sessionLocked ? 1 : 0;
        CloudEventRecord* record = CloudEventRecord::Create();
        CloudServiceEvent::WriteRecord(event, *record, 0, nullptr);

        m_Client->SetUrl(format == kRequestFormatJsonObject ? m_Config.format1Url.c_str() : m_Config.otherFormatsUrl.c_str());
        BuildBody(block, 0, format, record->text.c_str());  // counts the one error event
        record->Release();

        block.Reset();
        m_CurrentBlock = nullptr;
        m_Idle.store(true);
        SetRequestHeaders();
        SendCurrentRequest();
    }

    void DataDispatcher::CountDeletion(const core::string& name, bool deleted)
    {
        if (deleted)
            m_FailureMap.erase(name);
        else
            ++m_FailureMap[name];
    }

    bool DataDispatcher::FindArchivedBlock()
    {
        const uint64_t now = GetWholeSecondsSince1970();
        for (int pass = 0; pass < 2; ++pass)
        {
            FileSystemEntry archive(m_ArchiveFolder.c_str());
            if (archive.m_Handler == nullptr)
                return false;
            FileEntryInfoList listing(kMemCloudService);
            archive.m_Handler->Enumerate(archive, listing, false, nullptr, kDirectoriesOnly);
            if (listing.empty())
                return false;
            for (const FileEntryInfo& info : listing)
            {
                const core::string name(GetLastPathComponent(info.path), kMemCloudService);
                if (!m_ProducingBlockName.empty() && name == m_ProducingBlockName)
                    return false;
                if (m_FailureMap.find(name) == m_FailureMap.end())
                {
                    const uint64_t id = ReadLeadingNumber(name.c_str());
                    m_OwnBlock.creationTime = (uint32_t)(id / kBlockIdTimeFactor);
                    bool remove = false;
                    if (IsExpired(m_OwnBlock, now))
                    {
                        ++m_ExpiredBlocksDropped;
                        remove = true;
                    }
                    else if (FileSystemEntry(m_OwnBlock.GetFilePath(name.c_str(), kBlockDoneMarker).c_str()).Exists())
                        remove = true;
                    else if (m_OwnBlock.Load(name.c_str(), m_ReadBuffer, m_ReadBufferSize))
                        return true;
                    else
                        remove = true;
                    m_OwnBlock.Reset();
                    if (!remove)
                        continue;
                }
                CountDeletion(name, m_OwnBlock.Delete(name.c_str()));
            }
        }
        return false;
    }

    void DataDispatcher::RunArchiveLoop()
    {
        while (m_CurrentBlock == nullptr)
        {
            if (GetState() == kRunning && FindArchivedBlock())
                TakeBlock(m_OwnBlock);
            else
            {
                m_Idle.store(true);
                m_ContinuousRequests = 0;
                return;
            }
        }
    }

    // [SECTION] Jobs
    void DataDispatcher::ArchiveJob(void* userData)
    {
        DataDispatcher* self = static_cast<DataDispatcher*>(userData);
        self->TakePendingConfig();
        self->RunArchiveLoop();
    }

    void DataDispatcher::ContinueJob(void* userData)
    {
        DataDispatcher* self = static_cast<DataDispatcher*>(userData);
        self->TakePendingConfig();
        DataBlock* block = self->m_CurrentBlock;
        if (block != nullptr)
            block->RemoveFirstEvents((size_t)(self->m_RequestEventCount + self->m_InvalidEventCount));
        if (self->GetState() != kRunning)
        {
            if (block != nullptr && block->dirty)
            {
                if (block->events.empty())
                    block->Delete(block->folderName.c_str());
                else
                    block->SaveEvents();
                block->Reset();
                self->m_CurrentBlock = nullptr;
                self->m_Idle.store(true);
            }
            return;
        }
        if (block != nullptr)
        {
            if (self->SendNextRequest() != 0)
                return;
            if (!self->FinishBlock())
                return;
        }
        self->RunArchiveLoop();
    }

    void DataDispatcher::RetryJob(void* userData)
    {
        DataDispatcher* self = static_cast<DataDispatcher*>(userData);
        self->TakePendingConfig();
        if (self->m_CurrentBlock == nullptr || self->GetState() != kRunning)
            return;
        if (self->IsExpired(*self->m_CurrentBlock, GetWholeSecondsSince1970()))
        {
            ++self->m_ExpiredBlocksDropped;
            if (self->FinishBlock())
                self->RunArchiveLoop();
            return;
        }
        self->SendCurrentRequest();
    }
}
}
