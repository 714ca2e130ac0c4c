#include "Runtime/Network/Cloud/DataProducer.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Network/Cloud/CloudClock.h"
#include "Runtime/Network/Cloud/CloudJobScheduler.h"
#include "Runtime/Network/Cloud/CloudServiceEvent.h"

namespace MorvaEngine
{
namespace CloudWebService
{
    struct DataProducer::AddJobData
    {
        DataProducer* producer;
        CloudEventRecord* record;
    };

    struct DataProducer::TimerJobData
    {
        DataProducer* producer;
        int32_t slot;
    };

    namespace
    {
        uint64_t MakeTimerToken(const DataBlock& block)
        {
            return ((uint64_t)block.slotIndex << 32) | block.creationTime;
        }

        void GroupTextOf(const CloudEventRecord& record, core::string& out)
        {
            if (record.group == kEventGroupRaw)
                out = Format("%u|%s", (unsigned)kEventGroupRaw, record.url.c_str());
            else if (record.group == kEventGroupFormat2)
                out = Format("%d", (int)kEventGroupFormat2);
            else
                out.resize(0);
        }
    }

    DataProducer::DataProducer() : m_SessionHeader(kMemCloudService) {}

    DataProducer::~DataProducer() = default;

    bool DataProducer::Initialize(const char* archiveFolder, ICloudJobScheduler* scheduler)
    {
        if (GetState() != kNotInitialized)
            return false;
        m_Scheduler = scheduler;
        m_CurrentSlot.store(kNoOpenBlock);
        for (int i = 0; i < kSlotCount; ++i)
        {
            DataBlock& block = m_Blocks[i];
            block.Reset();
            block.slotIndex = (uint16_t)i;
            block.owner = this;
            block.archiveFolder = archiveFolder;
        }
        m_State.store(kStopped);
        return true;
    }

    bool DataProducer::Start(const char* sessionHeader, int32_t maxEventsPerBlock, int32_t maxBlockAgeSeconds)
    {
        const State state = GetState();
        if (state == kNotInitialized)
            return false;
        if (state == kRunning)
            return true;
        m_MaxEventsPerBlock.store(maxEventsPerBlock);
        m_MaxBlockAge.store(maxBlockAgeSeconds);
        {
            Mutex::AutoLock lock(m_HeaderLock);
            m_SessionHeader = sessionHeader != nullptr ? sessionHeader : "";
        }
        m_TimerActive.store(0);
        m_TimerToken.store(0);
        m_LastSeenToken = 0;
        m_State.store(kRunning);
        return true;
    }

    bool DataProducer::Pause(bool flush)
    {
        if (GetState() != kRunning)
            return false;
        m_State.store(kRunningInBackground);
        if (flush)
            m_Scheduler->ScheduleJob(&CloseCurrentJob, this);
        return true;
    }

    bool DataProducer::RequestFlush()
    {
        if (GetState() == kNotInitialized)
            return false;
        m_Scheduler->ScheduleJob(&CloseCurrentJob, this);
        return true;
    }

    bool DataProducer::Stop()
    {
        if (!IsRunning())
            return false;
        m_State.store(kStopped);
        m_TimerActive.store(0);
        const int32_t slot = m_CurrentSlot.load();
        if (m_PendingAdds.load() == 0 && slot != kNoOpenBlock)
            CloseBlock(m_Blocks[slot]);
        return true;
    }

    bool DataProducer::Shutdown()
    {
        if (GetState() == kNotInitialized)
            return false;
        m_State.store(kNotInitialized);
        return true;
    }

    bool DataProducer::QueueEvent(CloudEventRecord* record)
    {
        if (!IsRunning())
            return false;
        m_PendingAdds.fetch_add(1);
        record->owner = this;
        record->Retain();
        AddJobData* data = MORVA_NEW(AddJobData, kMemCloudService)(AddJobData{this, record});
        m_Scheduler->ScheduleJob(&AddJob, data);
        return true;
    }

    void DataProducer::AddJob(void* userData)
    {
        AddJobData* data = static_cast<AddJobData*>(userData);
        DataProducer* producer = data->producer;
        const bool last = producer->m_PendingAdds.load() == 1;
        producer->AddEvent(data->record, last);
        data->record->Release();
        MORVA_DELETE(data, kMemCloudService);
        producer->m_PendingAdds.fetch_sub(1);
    }

    DataBlock* DataProducer::OpenBlock()
    {
        for (int i = 0; i < kSlotCount; ++i)
        {
            DataBlock& block = m_Blocks[i];
            if (block.inUse)
                continue;
            {
                Mutex::AutoLock lock(m_HeaderLock);
                block.inUse = true;
                block.sessionHeader = m_SessionHeader;
                block.headerDirty = true;
            }
            m_CurrentSlot.store(i);
            return &block;
        }
        m_CurrentSlot.store(kNoOpenBlock);
        return nullptr;
    }

    void DataProducer::AddEvent(CloudEventRecord* record, bool lastPendingAdd)
    {
        core::string recordGroup(kMemCloudService);
        GroupTextOf(*record, recordGroup);
        DataBlock* block = nullptr;
        for (;;)
        {
            const int32_t slot = m_CurrentSlot.load();
            block = slot != kNoOpenBlock ? &m_Blocks[slot] : OpenBlock();
            if (block == nullptr)
                return;  // every slot is held: the event is dropped
            if (recordGroup.empty() && block->groupText.empty())
                break;
            if (block->events.empty())
            {
                block->groupText = recordGroup;
                block->headerDirty = true;
                break;
            }
            if (record->group != kEventGroupRaw && recordGroup == block->groupText)
                break;
            CloseBlock(*block);
        }

        block->AppendEvent(record);
        bool full = (int64_t)block->events.size() >= (int64_t)m_MaxEventsPerBlock.load();
        if (IsRunning())
        {
            if ((record->flags & kDeliverCloseBlock) != 0)
                full = true;
            else if ((record->flags & kDeliverSaveBlock) != 0)
            {
                block->Save();
                if (m_Listener != nullptr && block->events.size() == 1)
                    m_Listener->OnDataBlockStarted(*block);
            }
            // A session started again cleared the timer: its open block is timed afresh.
            if ((!block->timerArmed || m_TimerActive.load() == 0) && !full)
            {
                m_TimerToken.store(MakeTimerToken(*block));
                block->timerArmed = true;
                block->timedOut = false;
                m_TimerActive.store(1);
            }
            if (full)
                CloseBlock(*block);
        }
        else if (full || lastPendingAdd)
            CloseBlock(*block);
    }

    void DataProducer::CloseBlock(DataBlock& block)
    {
        m_TimerActive.store(0);
        int32_t expected = block.slotIndex;
        m_CurrentSlot.compare_exchange_strong(expected, kNoOpenBlock);
        block.timerArmed = false;
        if (block.dirty)
            block.Save();
        if (m_Listener != nullptr && IsRunning())
            m_Listener->OnDataBlockClosed(block);
        if (!block.heldByDispatcher)
            block.Reset();
    }

    void DataProducer::CloseCurrentJob(void* userData)
    {
        DataProducer* producer = static_cast<DataProducer*>(userData);
        const int32_t slot = producer->m_CurrentSlot.load();
        if (slot == kNoOpenBlock)
            return;
        producer->m_TimerActive.store(0);
        producer->CloseBlock(producer->m_Blocks[slot]);
    }

    void DataProducer::CheckTimer()
    {
        if (GetState() != kRunning || m_TimerActive.load() == 0)
            return;
        const uint32_t now = GetWholeSecondsSinceStartup();
        const uint64_t token = m_TimerToken.load();
        if (m_LastSeenToken != token)
        {
            m_LastSeenToken = token;
            m_TimerStart = now;
        }
        if ((int64_t)now - (int64_t)m_TimerStart < (int64_t)m_MaxBlockAge.load())
            return;
        m_TimerActive.store(0);
        const int32_t slot = (int32_t)(token >> 32);
        if (slot < 0 || slot >= kSlotCount)
            return;
        __atomic_store_n(&m_Blocks[slot].timedOut, true, __ATOMIC_RELEASE);
        TimerJobData* data = MORVA_NEW(TimerJobData, kMemCloudService)(TimerJobData{this, slot});
        m_Scheduler->ScheduleJob(&TimerCloseJob, data);
    }

    void DataProducer::TimerCloseJob(void* userData)
    {
        TimerJobData* data = static_cast<TimerJobData*>(userData);
        DataProducer* producer = data->producer;
        DataBlock& block = producer->m_Blocks[data->slot];
        MORVA_DELETE(data, kMemCloudService);
        if (block.timerArmed && __atomic_load_n(&block.timedOut, __ATOMIC_ACQUIRE) && producer->IsRunning())
            producer->CloseBlock(block);
    }
}
}
