#pragma once
// [SECTION] The low-level message transport: its lifetime hooks and its tear-down.
// Nothing in the player creates a transport manager: at start-up the unit's defaults are set
// and its clean-up registered (InitializeAndCleanupRegistrar); at engine clean-up it finds no
// manager and returns. Code that creates one installs it with InstallTransportManager; the
// clean-up then empties player-loop slot 65, drops the installed pointer, unregisters the
// pause notice and destroys the manager in the order of ~TransportManager.
//
// Sections: clock and random, messages and pools, hosts and connections, the manager,
// installation.
//
// Threads: the worker shares the timer block, message reference counts and the lock-free
// queues with its owner; after the worker is joined the tear-down runs on one thread.

#include <stdint.h>

#include <atomic>
#include <list>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "Runtime/Network/Transport/TransportQueue.h"

// [SECTION] Clock and random
namespace transport
{
// The engine's real time in seconds times 1000, truncated to 32 bits.
uint32_t GetTimeMs();

// xorshift128 over four words, seeded from t as x = t, y = t * 1812433253 + 1, z and w on.
struct Xorshift128
{
    uint32_t x = 0, y = 0, z = 0, w = 0;
    void Seed(uint32_t t);
    uint32_t Next();
};
// A draw of the process generator, seeded once from the wall clock.
uint32_t NextRandom();

// The configuration values this system reads; written at static initialisation.
struct TransportDefaults
{
    uint32_t acknowledgementSetting;  // 1 to 4 pick a header size of 12 to 24; others 6
};
TransportDefaults& GetTransportDefaults();
}  // namespace transport

// [SECTION] Messages and pools
class TransportMessagePool;

// A reference-counted buffer; at count zero it goes back to the free queue of its pool.
struct TransportMessage
{
    std::atomic<int32_t> refCount;
    TransportMessagePool* pool;
    bool heldForHost;  // marked for a host: goes back to the host's allocator
    uint32_t length;
    uint8_t data[64];
};

class TransportMessagePool
{
public:
    TransportMessagePool() = default;
    ~TransportMessagePool();  // frees every message in the free queue
    TransportMessagePool(const TransportMessagePool&) = delete;
    TransportMessagePool& operator=(const TransportMessagePool&) = delete;

    TransportMessage* Acquire();  // count 1
    void Release(TransportMessage* message);
    int32_t GetFreeCount() const { return m_Free.GetCount(); }
    int32_t GetMadeCount() const { return m_Made; }

private:
    TransportQueue m_Free;
    int32_t m_Made = 0;
};

// [SECTION] Hosts and connections
struct TransportConnection;

struct TransportHost
{
    TransportQueue received;
    TransportQueue freeNodes;
    TransportMessagePool allocator;     // messages marked for the host come back here
    TransportMessagePool nodePools[3];  // by message size class
    std::list<TransportConnection*> connections;
};

struct TransportWindow
{
    std::vector<TransportMessage*> slots;  // indexed by sequence number modulo the size
    std::vector<bool> occupied;
};

struct TransportChannel
{
    std::vector<TransportMessage*> pending;
    std::list<TransportMessage*> inFlight;
    std::list<TransportMessage*> fragments;
};

struct TransportConnection
{
    enum : uint8_t { kStateClosed = 3 };

    TransportHost* host = nullptr;
    TransportQueue received;
    TransportWindow sendWindow, receiveWindow;
    std::vector<TransportChannel> channels;
    int32_t lastSequenceSent = -1;
    int32_t lastSequenceReceived = -1;
    uint32_t nextSequence = 0;
    uint16_t headerSize = 0;
    uint32_t lastSendMs = 0;
    uint32_t lastReceiveMs = 0;
    uint32_t acknowledgementWindow[16] = {};  // 512 bits
    uint32_t initialValue = 0;
    uint32_t sentCount = 0, receivedCount = 0, droppedCount = 0;
    void* pendingAllocation = nullptr;
    std::atomic<uint32_t> lock{1};
    uint8_t state = 0;

    // The closing reset: unlinked from its host, every held message released, fields reset.
    void Reset();
};

// [SECTION] The manager
// An optional object the transport carries; destroyed with it.
class TransportExtension
{
public:
    virtual ~TransportExtension() {}
};

class TransportManager
{
public:
    enum State : int32_t
    {
        kStateDown = 0,
        kStateRunning = 1,
        kStateWorkerNeverStarted = 2,
    };
    // The tear-down's steps, in the order they run.
    enum TearDownStep : int32_t
    {
        kStepWorkerJoined,
        kStepConnectionQueuesDrained,
        kStepArraysFreed,
        kStepWorkerDestroyed,
        kStepHostTableDestroyed,
        kStepConnectionTableDestroyed,
        kStepExtensionDestroyed,
        kStepStateDown,
        kStepAllocatorsAndQueuesDestroyed,
    };
    struct ConnectionSlot
    {
        TransportConnection* connection = nullptr;
        int32_t state = 0;  // kSlotInUse while taken
    };
    enum { kSlotInUse = 1 };

    TransportManager(uint32_t hostCount, uint32_t connectionCount);
    // The tear-down; each step is appended to the trace when one was given.
    ~TransportManager();
    TransportManager(const TransportManager&) = delete;
    TransportManager& operator=(const TransportManager&) = delete;

    void StartWorker();
    int32_t GetState() const { return m_State; }
    bool IsRunning() const { return m_State == kStateRunning; }
    void SetTearDownTrace(std::vector<int32_t>* trace) { m_Trace = trace; }
    void SetExtension(TransportExtension* extension) { m_Extension = extension; }

    std::vector<TransportHost*>& GetHosts() { return m_Hosts; }
    // Takes a free slot for a new connection of the host; null when the table is full.
    TransportConnection* OpenConnection(TransportHost& host);
    std::vector<ConnectionSlot>& GetConnectionSlots() { return m_Slots; }
    uint32_t GetWorkerWakeCount() const { return m_WorkerWakes.load(); }

private:
    void Step(TearDownStep step)
    {
        if (m_Trace)
            m_Trace->push_back(step);
    }
    void WorkerMain();
    static void ReturnMessage(TransportMessage* message, TransportHost* host);

    int32_t m_State = kStateWorkerNeverStarted;
    std::thread m_Worker;
    std::atomic<bool> m_StopWorker{false};
    struct TimerBlock
    {
        std::atomic<uint32_t> timeMs{0};
        std::atomic<uint32_t> counters[4] = {};
    } m_Timer;
    std::counting_semaphore<> m_WorkerWake{0};
    std::atomic<uint32_t> m_WorkerWakes{0};

    std::vector<TransportHost*> m_Hosts;
    std::mutex m_SlotLock;
    std::vector<ConnectionSlot> m_Slots;
    uint8_t* m_SendArray = nullptr;
    uint8_t* m_ReceiveArray = nullptr;
    TransportExtension* m_Extension = nullptr;
    struct LinearAllocator
    {
        std::mutex lock;
        std::vector<uint8_t> bytes;
    } * m_Allocators[2] = {};
    TransportQueue* m_Queues[3] = {};
    std::vector<int32_t>* m_Trace = nullptr;
};

// [SECTION] Installation
// The process's transport manager, or null (nothing in the player makes one).
TransportManager* GetTransportManager();
// Installs a manager (the pause notice registered) or, with null, forgets it.
void InstallTransportManager(TransportManager* manager);
// The engine clean-up of the transport (also registered at static initialisation).
void TransportCleanup(void* userData = nullptr);
// The pause notice: logs while a manager runs and the application pauses.
void TransportPauseNotice(bool paused);
