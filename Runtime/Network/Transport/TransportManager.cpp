// The low-level transport's clock, generator, pools, connection reset and tear-down.
#include "Runtime/Network/Transport/TransportManager.h"

#include <time.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"

namespace transport_manager
{
// TransportCleanup empties this slot before it deletes the manager.
constexpr int kTransportPlayerLoopSlot = 65;
constexpr uint32_t kIdleTimeBackMs = 1500;
constexpr uint32_t kArrayBytes = 1024;
constexpr uint32_t kWindowSize = 64;
constexpr uint32_t kChannelCount = 2;
constexpr uint32_t kSeedMultiplier = 1812433253u;

TransportManager* g_Manager = nullptr;
transport::TransportDefaults g_Defaults;

// Runs once from the static registration and is also handed to the registrar as a callback, so it
// must stay harmless to repeat.
void StoreDefaults(void*)
{
    g_Defaults.acknowledgementSetting = 1;
}

struct Registration
{
    // Runs during static initialisation. The direct call gives the defaults a value without
    // waiting for the registered callback. g_Defaults is defined above in the same file and is
    // therefore constructed first.
    Registration()
    {
        StoreDefaults(nullptr);
        static InitializeAndCleanupRegistrar registrar(&StoreDefaults, &TransportCleanup);
    }
} g_Registration;

uint16_t HeaderSizeFor(uint32_t acknowledgementSetting)
{
    // Settings 1 to 4 add 4 bytes a step, from 12 to 24; any other value, 0 included, gets the
    // 6-byte header.
    switch (acknowledgementSetting)
    {
        case 1: return 12;
        case 2: return 16;
        case 3: return 20;
        case 4: return 24;
        default: return 6;
    }
}
}  // namespace transport_manager

// [SECTION] Clock and random
namespace transport
{
uint32_t GetTimeMs()
{
    TimeManager* time = GetTimeManagerIfExists();
    // Going through 64 bits keeps the conversion defined once the value no longer fits 32 bits,
    // and the result wraps: 4294968 seconds are 4294968000 ms and give 704. Times from here should
    // therefore be compared by unsigned difference. Without a time manager the clock reads 0.
    return (uint32_t)(uint64_t)((time ? time->GetRealtime() : 0.0) * 1000.0);
}

void Xorshift128::Seed(uint32_t t)
{
    // The added 1 keeps the state from being all zero, which would make the generator return zeros
    // for ever: a seed of 0 still gives y = 1.
    x = t;
    y = x * transport_manager::kSeedMultiplier + 1;
    z = y * transport_manager::kSeedMultiplier + 1;
    w = z * transport_manager::kSeedMultiplier + 1;
}

uint32_t Xorshift128::Next()
{
    // Has to be worked out before the words move down, since it needs the old x.
    uint32_t tmp = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ tmp ^ (tmp >> 8);
    return w;
}

uint32_t NextRandom()
{
    static std::mutex lock;
    // Seeded once, on the first call; the language makes that safe between threads. Later calls
    // need the lock, because Next rewrites all four words.
    static Xorshift128 generator = [] {
        Xorshift128 seeded;
        seeded.Seed((uint32_t)::time(nullptr));
        return seeded;
    }();
    std::lock_guard<std::mutex> guard(lock);
    return generator.Next();
}

// Returned by reference, so a change here is picked up by a connection at its next Reset.
TransportDefaults& GetTransportDefaults() { return transport_manager::g_Defaults; }
}  // namespace transport

// [SECTION] Pools
TransportMessagePool::~TransportMessagePool()
{
    void* message = nullptr;
    // Frees what is on the free list. Messages still out must come back before the pool goes,
    // since they point to it.
    while (m_Free.Pop(message))
        FreeWithLabel(message, kMemNetwork);
}

TransportMessage* TransportMessagePool::Acquire()
{
    void* reused = nullptr;
    TransportMessage* message = nullptr;
    if (m_Free.Pop(reused))
        message = static_cast<TransportMessage*>(reused);
    else
    {
        message = static_cast<TransportMessage*>(
            AllocateWithLabel(sizeof(TransportMessage), alignof(TransportMessage), kMemNetwork));
        // The memory is raw, so the atomic is constructed once, when the message is first
        // allocated. A reused message skips this and just has its count stored again.
        new (&message->refCount) std::atomic<int32_t>(0);
        ++m_Made;
    }
    // Relaxed is enough: the message is not yet shared with another thread. The payload is not
    // cleared, so length 0 is what marks it empty.
    message->refCount.store(1, std::memory_order_relaxed);
    message->pool = this;
    message->heldForHost = false;
    message->length = 0;
    return message;
}

void TransportMessagePool::Release(TransportMessage* message)
{
    // fetch_sub returns the count before the subtraction, so 1 means that this was the last
    // reference. Going from 2 to 1 leaves the message with its other holder.
    if (message->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        m_Free.Push(message);
}

// [SECTION] Connections
void TransportConnection::Reset()
{
    if (host)
        host->connections.remove(this);
    for (TransportWindow* window : {&sendWindow, &receiveWindow})
    {
        for (size_t i = 0; i < window->slots.size(); ++i)
        {
            // Each message goes back to the pool it came from, which it carries itself, and the
            // slot is cleared so that it cannot be released twice.
            if (window->occupied[i] && window->slots[i])
                window->slots[i]->pool->Release(window->slots[i]);
            window->slots[i] = nullptr;
            window->occupied[i] = false;
        }
    }
    for (TransportChannel& channel : channels)
    {
        // The three lists each own a reference, so all are released before they are cleared.
        for (TransportMessage* message : channel.pending)
            message->pool->Release(message);
        for (TransportMessage* message : channel.inFlight)
            message->pool->Release(message);
        for (TransportMessage* message : channel.fragments)
            message->pool->Release(message);
        channel.pending.clear();
        channel.inFlight.clear();
        channel.fragments.clear();
    }
    // -1 stands for nothing sent or received yet, as numbering starts at 0.
    lastSequenceSent = -1;
    lastSequenceReceived = -1;
    nextSequence = 0;
    headerSize = transport_manager::HeaderSizeFor(transport::GetTransportDefaults().acknowledgementSetting);
    uint32_t now = transport::GetTimeMs();
    // The connection starts as if idle for 1500 ms. The subtraction may wrap, which does no harm
    // to unsigned differences: at now = 1000 it stores 4294966796, and 1000 minus that is again
    // 1500.
    lastSendMs = now - transport_manager::kIdleTimeBackMs;
    lastReceiveMs = now - transport_manager::kIdleTimeBackMs;
    for (uint32_t& word : acknowledgementWindow)
        word = ~0u;  // cleared, then inverted
    initialValue = transport::NextRandom();
    sentCount = receivedCount = droppedCount = 0;
    if (pendingAllocation)
    {
        FreeWithLabel(pendingAllocation, kMemNetwork);
        pendingAllocation = nullptr;
    }
    uint32_t expected = lock.load(std::memory_order_relaxed);
    // A failed exchange reloads expected, so the loop ends with the lock at 0 whatever it held. It
    // does not wait for a holder to let go.
    while (!lock.compare_exchange_weak(expected, 0, std::memory_order_acq_rel))
    {
    }
    state = kStateClosed;
}

// [SECTION] The manager
TransportManager::TransportManager(uint32_t hostCount, uint32_t connectionCount)
{
    for (uint32_t i = 0; i < hostCount; ++i)
        m_Hosts.push_back(new TransportHost);
    // Slots start without a connection; OpenConnection makes one the first time a slot is used.
    m_Slots.resize(connectionCount);
    m_SendArray = static_cast<uint8_t*>(AllocateWithLabel(transport_manager::kArrayBytes, 16, kMemNetwork));
    m_ReceiveArray = static_cast<uint8_t*>(AllocateWithLabel(transport_manager::kArrayBytes, 16, kMemNetwork));
    for (auto& allocator : m_Allocators)
        allocator = new LinearAllocator;
    for (auto& queue : m_Queues)
        queue = new TransportQueue;
}

TransportConnection* TransportManager::OpenConnection(TransportHost& host)
{
    std::lock_guard<std::mutex> guard(m_SlotLock);
    // Takes the first slot not in use, under the lock so that two callers cannot get the same one.
    // A connection already made for the slot is used again with its windows and channels. Null
    // means that all slots are taken.
    for (ConnectionSlot& slot : m_Slots)
    {
        if (slot.state == kSlotInUse)
            continue;
        if (!slot.connection)
        {
            slot.connection = new TransportConnection;
            slot.connection->sendWindow.slots.assign(transport_manager::kWindowSize, nullptr);
            slot.connection->sendWindow.occupied.assign(transport_manager::kWindowSize, false);
            slot.connection->receiveWindow.slots.assign(transport_manager::kWindowSize, nullptr);
            slot.connection->receiveWindow.occupied.assign(transport_manager::kWindowSize, false);
            slot.connection->channels.resize(transport_manager::kChannelCount);
        }
        slot.state = kSlotInUse;
        slot.connection->host = &host;
        host.connections.push_back(slot.connection);
        return slot.connection;
    }
    return nullptr;
}

void TransportManager::StartWorker()
{
    // A second call while running does nothing; assigning over a running std::thread would end the
    // program.
    if (m_State == kStateRunning)
        return;
    m_State = kStateRunning;
    m_Worker = std::thread([this] { WorkerMain(); });
}

void TransportManager::WorkerMain()
{
    for (;;)
    {
        // Sleeps until the semaphore is released. The stop flag is read after waking, so whoever
        // stops the worker must set the flag first and release afterwards.
        m_WorkerWake.acquire();
        m_WorkerWakes.fetch_add(1);
        if (m_StopWorker.load(std::memory_order_acquire))
            return;
        m_Timer.counters[0].fetch_add(1, std::memory_order_relaxed);
    }
}

void TransportManager::ReturnMessage(TransportMessage* message, TransportHost* host)
{
    // A message held for a host belongs to that host's allocator. Without a host it falls back to
    // its pool.
    if (message->heldForHost && host)
        host->allocator.Release(message);
    else
        message->pool->Release(message);
}

// The order matters: the worker is joined before anything it could use is freed, and queued
// messages are returned while the hosts and pools they go back to still exist. Step marks each
// stage as it completes.
TransportManager::~TransportManager()
{
    // 1. Hand over to the worker and join it.
    if (m_State != kStateWorkerNeverStarted)
    {
        // Set before the wake below; a worker that woke first would go back to sleep and the join
        // would never return.
        m_StopWorker.store(true, std::memory_order_release);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_Timer.timeMs.store(transport::GetTimeMs(), std::memory_order_relaxed);
        for (auto& counter : m_Timer.counters)
            counter.store(0, std::memory_order_relaxed);
        m_WorkerWake.release();
        if (m_Worker.joinable())
            m_Worker.join();
        Step(kStepWorkerJoined);
    }
    // 2. What the connections in use still hold goes back to its pools.
    for (ConnectionSlot& slot : m_Slots)
    {
        if (slot.state != kSlotInUse || !slot.connection)
            continue;
        void* message = nullptr;
        // Done before the hosts are deleted, because ReturnMessage may use the host's allocator.
        while (slot.connection->received.Pop(message))
            ReturnMessage(static_cast<TransportMessage*>(message), slot.connection->host);
    }
    Step(kStepConnectionQueuesDrained);
    // 3. Arrays, worker, hosts, connections, extension.
    FreeWithLabel(m_SendArray, kMemNetwork);
    FreeWithLabel(m_ReceiveArray, kMemNetwork);
    m_SendArray = m_ReceiveArray = nullptr;
    Step(kStepArraysFreed);
    m_Worker = std::thread();
    Step(kStepWorkerDestroyed);
    for (TransportHost* host : m_Hosts)
    {
        void* message = nullptr;
        while (host->received.Pop(message))
            ReturnMessage(static_cast<TransportMessage*>(message), host);
        // The free nodes are handed back in the same way as the received messages, before the host
        // and its allocator go.
        while (host->freeNodes.Pop(message))
            ReturnMessage(static_cast<TransportMessage*>(message), host);
        // The list does not own its connections; they are deleted with their slots further down.
        host->connections.clear();
        delete host;  // its pools free their messages
    }
    m_Hosts.clear();
    Step(kStepHostTableDestroyed);
    {
        std::lock_guard<std::mutex> guard(m_SlotLock);
        for (ConnectionSlot& slot : m_Slots)
        {
            delete slot.connection;
            slot.connection = nullptr;
            slot.state = 0;
        }
        m_Slots.clear();
    }
    Step(kStepConnectionTableDestroyed);
    delete m_Extension;
    m_Extension = nullptr;
    Step(kStepExtensionDestroyed);
    // 4. Down; allocators and queues last.
    m_State = kStateDown;
    Step(kStepStateDown);
    for (auto& allocator : m_Allocators)
    {
        delete allocator;
        allocator = nullptr;
    }
    for (auto& queue : m_Queues)
    {
        delete queue;
        queue = nullptr;
    }
    Step(kStepAllocatorsAndQueuesDestroyed);
}

// [SECTION] Installation
TransportManager* GetTransportManager() { return transport_manager::g_Manager; }

void InstallTransportManager(TransportManager* manager)
{
    // Unregistering first keeps the notice from being registered twice when one manager replaces
    // another. Passing null uninstalls. The previous manager is not deleted here.
    if (transport_manager::g_Manager)
        GetEngineCallbacks().pauseStateChanged.Unregister(&TransportPauseNotice);
    transport_manager::g_Manager = manager;
    if (manager)
        GetEngineCallbacks().pauseStateChanged.Register(&TransportPauseNotice);
}

void TransportCleanup(void*)
{
    TransportManager* manager = transport_manager::g_Manager;
    if (!manager)
        return;
    // The loop slot, the global pointer and the pause notice are all cleared before the delete, so
    // none of them can lead to a manager that is being torn down.
    GetPlayerLoopSlots().slots[transport_manager::kTransportPlayerLoopSlot] = nullptr;
    transport_manager::g_Manager = nullptr;
    GetEngineCallbacks().pauseStateChanged.Unregister(&TransportPauseNotice);
    delete manager;
}

void TransportPauseNotice(bool paused)
{
    // Nothing is paused here: the worker goes on, and the log line says so when a running manager
    // meets a pause.
    if (paused && transport_manager::g_Manager && transport_manager::g_Manager->IsRunning())
        LogString("Network layer will still work after application suspends");
}
