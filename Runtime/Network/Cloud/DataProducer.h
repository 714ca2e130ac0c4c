#pragma once
// [SECTION] DataProducer: collects a service's queued events into data blocks (DataBlock.h)
// on the cloud worker. A block closes when it is full, when it waited longer than the
// maximum age, when an urgent event (flags 1) arrives, or on request; a closed block is saved
// to its folder and offered to the listener (the dispatcher), which posts it at once or finds
// it later in the archive folder.
//
// States: 0 not initialised -> Initialize -> 3 stopped -> Start -> 1 running <-> (Pause -> 2
// running in the background, no flush timer) -> Stop -> 3 -> Shutdown -> 0.
//
// Threads: QueueEvent, CheckTimer and the state calls on the main thread; adding, closing,
// saving and resetting on the scheduler's one worker (Stop closes on the caller's thread).
// The slot index, pending adds and timer flag are atomic; the mutex guards only the session
// header's copy into a new block. Four slots: with all four held an event is dropped.

#include <stdint.h>

#include <atomic>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Network/Cloud/DataBlock.h"

namespace MorvaEngine
{
namespace CloudWebService
{
    class CloudEventRecord;
    class ICloudJobScheduler;

    class IDataProducerListener
    {
    public:
        virtual void OnDataBlockStarted(DataBlock& block) = 0;
        virtual void OnDataBlockClosed(DataBlock& block) = 0;
        virtual ~IDataProducerListener() {}
    };

    class DataProducer
    {
    public:
        enum State : int32_t
        {
            kNotInitialized = 0,
            kRunning = 1,
            kRunningInBackground = 2,
            kStopped = 3,
        };
        enum : int32_t { kSlotCount = 4, kNoOpenBlock = 4 };

        DataProducer();
        ~DataProducer();
        DataProducer(const DataProducer&) = delete;
        DataProducer& operator=(const DataProducer&) = delete;

        bool Initialize(const char* archiveFolder, ICloudJobScheduler* scheduler);
        bool Start(const char* sessionHeader, int32_t maxEventsPerBlock, int32_t maxBlockAgeSeconds);
        bool Pause(bool flush);
        bool RequestFlush();
        bool Stop();
        bool Shutdown();
        // Takes one reference on record for its add job.
        bool QueueEvent(CloudEventRecord* record);
        // Each frame, main thread: closes the open block once it is older than the maximum age.
        void CheckTimer();

        void SetListener(IDataProducerListener* listener) { m_Listener = listener; }
        State GetState() const { return (State)m_State.load(std::memory_order_acquire); }
        int32_t GetPendingAdds() const { return m_PendingAdds.load(std::memory_order_acquire); }
        DataBlock& GetBlock(int slot) { return m_Blocks[slot]; }
        int32_t GetCurrentSlot() const { return m_CurrentSlot.load(std::memory_order_acquire); }

    private:
        struct AddJobData;
        struct TimerJobData;
        static void AddJob(void* data);
        static void CloseCurrentJob(void* producer);
        static void TimerCloseJob(void* data);

        bool IsRunning() const
        {
            const int32_t state = m_State.load(std::memory_order_acquire);
            return state == kRunning || state == kRunningInBackground;
        }
        DataBlock* OpenBlock();
        void AddEvent(CloudEventRecord* record, bool lastPendingAdd);
        void CloseBlock(DataBlock& block);

        std::atomic<int32_t> m_State{kNotInitialized};
        // Set by Start on the main thread, read by the scheduler's jobs of a running session.
        std::atomic<int32_t> m_MaxEventsPerBlock{0};
        std::atomic<int32_t> m_MaxBlockAge{0};
        core::string m_SessionHeader;
        Mutex m_HeaderLock;
        ICloudJobScheduler* m_Scheduler = nullptr;
        IDataProducerListener* m_Listener = nullptr;
        DataBlock m_Blocks[kSlotCount];
        std::atomic<int32_t> m_CurrentSlot{kNoOpenBlock};
        std::atomic<int32_t> m_PendingAdds{0};
        std::atomic<int32_t> m_TimerActive{0};
        std::atomic<uint64_t> m_TimerToken{0};
        uint64_t m_LastSeenToken = 0;
        uint32_t m_TimerStart = 0;
    };
}
}
