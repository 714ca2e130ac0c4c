#include "Platform/Host/HostPlatformQueues.h"

#include <string.h>

#include <utility>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

// [SECTION] Function-and-data queues (platform events, Game Center results)
namespace
{
    struct QueuedCall
    {
        void (*fn)(void*);
        void* data;
    };

    // Function-local statics: usable whenever the first producer arrives, even from
    // another file's static initialisation.
    struct CallQueue
    {
        Mutex lock;
        dynamic_array<QueuedCall> calls{kMemDefault};
    };

    CallQueue& PlatformEvents()
    {
        static CallQueue queue;
        return queue;
    }

    CallQueue& GameCenterResults()
    {
        static CallQueue queue;
        return queue;
    }

    void AddCall(CallQueue& queue, void (*fn)(void*), void* data)
    {
        Mutex::AutoLock lock(queue.lock);
        queue.calls.push_back(QueuedCall{fn, data});
    }

    size_t CountCalls(CallQueue& queue)
    {
        Mutex::AutoLock lock(queue.lock);
        return queue.calls.size();
    }
}

void PlatformEventQueueAdd(void (*fn)(void*), void* data)
{
    FAIL_IF_RET(fn == nullptr, , "PlatformEventQueueAdd: no event function");
    AddCall(PlatformEvents(), fn, data);
}

void PlatformEventQueueDeliver()
{
    CallQueue& queue = PlatformEvents();
    dynamic_array<QueuedCall> taken(kMemDefault);
    {
        Mutex::AutoLock lock(queue.lock);
        if (queue.calls.empty())
            return;
        taken.swap(queue.calls);
    }
    for (const QueuedCall& call : taken)
        call.fn(call.data);
}

size_t PlatformEventQueueGetCount()
{
    return CountCalls(PlatformEvents());
}

void GameCenterResultQueueAdd(void (*fn)(void*), void* data)
{
    FAIL_IF_RET(fn == nullptr, , "GameCenterResultQueueAdd: no result function");
    AddCall(GameCenterResults(), fn, data);
}

void GameCenterResultQueueDeliverOne()
{
    CallQueue& queue = GameCenterResults();
    QueuedCall call;
    {
        Mutex::AutoLock lock(queue.lock);
        if (queue.calls.empty())
            return;
        call = queue.calls.front();
        queue.calls.erase(queue.calls.begin());
    }
    call.fn(call.data);
}

size_t GameCenterResultQueueGetCount()
{
    return CountCalls(GameCenterResults());
}

// [SECTION] Native messages
struct NativeMessageQueue::Message
{
    core::string objectName;
    core::string methodName;
    core::string text;
    Message* next = nullptr;
};

NativeMessageQueue::~NativeMessageQueue()
{
    Clear();
}

void NativeMessageQueue::Push(const char* objectName, const char* methodName, const char* text)
{
    // Built before taking the lock: producers hold it only to link the message.
    Message* message = MORVA_NEW(Message, kMemDefault)();
    message->objectName.assign(objectName != nullptr ? objectName : "");
    message->methodName.assign(methodName != nullptr ? methodName : "");
    message->text.assign(text != nullptr ? text : "");

    Mutex::AutoLock lock(m_Lock);
    if (m_Tail != nullptr)
        m_Tail->next = message;
    else
        m_Head = message;
    m_Tail = message;
    ++m_Count;
}

bool NativeMessageQueue::Pop(core::string& objectName, core::string& methodName, core::string& text)
{
    Message* message;
    {
        Mutex::AutoLock lock(m_Lock);
        message = m_Head;
        if (message == nullptr)
            return false;
        m_Head = message->next;
        if (m_Head == nullptr)
            m_Tail = nullptr;
        --m_Count;
    }
    objectName = std::move(message->objectName);
    methodName = std::move(message->methodName);
    text = std::move(message->text);
    MORVA_DELETE(message, kMemDefault);
    return true;
}

size_t NativeMessageQueue::GetCount() const
{
    Mutex::AutoLock lock(m_Lock);
    return m_Count;
}

void NativeMessageQueue::Clear()
{
    Message* message;
    {
        Mutex::AutoLock lock(m_Lock);
        message = m_Head;
        m_Head = m_Tail = nullptr;
        m_Count = 0;
    }
    while (message != nullptr)
    {
        Message* next = message->next;
        MORVA_DELETE(message, kMemDefault);
        message = next;
    }
}

NativeMessageQueue& GetNativeMessageQueue()
{
    static NativeMessageQueue queue;
    return queue;
}

void SendMessage(const char* objectName, const char* methodName, const char* text)
{
    GetNativeMessageQueue().Push(objectName, methodName, text);
}

// [SECTION] Acceleration events
namespace
{
    // Written on the motion queue's thread, read on the main thread.
    Mutex s_AccelerationLock;
    AccelerationEvent s_AccelerationEvents[kMaxAccelerationEventsPerFrame];
    int s_AccelerationCount;
    float s_LastAcceleration[3];
    double s_LastAccelerationTime = -1.0;
    unsigned s_AccelerationFrame;
}

void AddAccelerationEvent(float x, float y, float z, double timestamp)
{
    const unsigned frame = GetTouchFrame();
    Mutex::AutoLock lock(s_AccelerationLock);
    if (s_AccelerationFrame != frame)
    {
        s_AccelerationCount = 0;
        s_LastAcceleration[0] = s_LastAcceleration[1] = s_LastAcceleration[2] = 0.0f;
    }
    if (s_AccelerationCount < kMaxAccelerationEventsPerFrame)
    {
        const float deltaTime = s_LastAccelerationTime > 0.0 ? (float)(timestamp - s_LastAccelerationTime) : 0.0f;
        s_AccelerationEvents[s_AccelerationCount++] = AccelerationEvent{x, y, z, deltaTime};
    }
    s_LastAcceleration[0] = x;
    s_LastAcceleration[1] = y;
    s_LastAcceleration[2] = z;
    s_LastAccelerationTime = timestamp;
    s_AccelerationFrame = frame;
}

int CopyAccelerationEvents(AccelerationEvent* out, int capacity)
{
    if (out == nullptr || capacity <= 0)
        return 0;
    Mutex::AutoLock lock(s_AccelerationLock);
    const int count = capacity < s_AccelerationCount ? capacity : s_AccelerationCount;
    memcpy(out, s_AccelerationEvents, sizeof(AccelerationEvent) * (size_t)count);
    return count;
}

void GetLastAcceleration(float out[3])
{
    Mutex::AutoLock lock(s_AccelerationLock);
    memcpy(out, s_LastAcceleration, sizeof(s_LastAcceleration));
}

void ClearAccelerationEvents()
{
    Mutex::AutoLock lock(s_AccelerationLock);
    s_AccelerationCount = 0;
    s_LastAcceleration[0] = s_LastAcceleration[1] = s_LastAcceleration[2] = 0.0f;
    s_LastAccelerationTime = -1.0;
}

// [SECTION] Motion values
HostMotionValues& GetHostMotionValues()
{
    static HostMotionValues values;
    return values;
}
