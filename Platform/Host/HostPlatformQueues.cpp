#include "Platform/Host/HostPlatformQueues.h"

#include <string.h>

#include <utility>

#include "Platform/Host/HostInput.h"
#include "Platform/Host/HostInputStandIn.h"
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

// [SECTION] Touch input
namespace
{
    // Constant-initialised static storage: a frame's touches allocate nothing.
    Mutex s_TouchLock;
    TouchRecord s_QueuedTouches[kTouchInputMaxQueuedTouches];
    int s_QueuedTouchCount;
    bool s_TouchInputStarted;  // main thread

    // The fingers still down, held where they are.
    int HeldTouches(TouchRecord* out)
    {
        int held = 0;
        const int published = GetTouchCount();
        for (int i = 0; i < published && held < kTouchInputMaxQueuedTouches; ++i)
        {
            TouchRecord touch;
            if (!GetTouchRecord(i, touch) || touch.phase == TouchRecord::kEnded || touch.phase == TouchRecord::kCancelled)
                continue;
            touch.phase = TouchRecord::kStationary;
            touch.deltaPosition[0] = touch.deltaPosition[1] = 0.0f;
            out[held++] = touch;
        }
        return held;
    }
}
static_assert((int)kTouchInputMaxQueuedTouches <= (int)kHostStandInMaxTouches, "a frame's touches all get published");

void TouchInputStart()
{
    s_TouchInputStarted = true;
}

bool TouchInputIsStarted()
{
    return s_TouchInputStarted;
}

void TouchInputProcessQueued()
{
    if (!s_TouchInputStarted)
        return;
    TouchRecord frame[kTouchInputMaxQueuedTouches];
    int count;
    {
        Mutex::AutoLock lock(s_TouchLock);
        count = s_QueuedTouchCount;
        memcpy(frame, s_QueuedTouches, sizeof(TouchRecord) * (size_t)count);
        s_QueuedTouchCount = 0;
    }
    if (count == 0)
        count = HeldTouches(frame);
    HostStandInSetTouches(frame, count);
}

void TouchInputShutdown()
{
    s_TouchInputStarted = false;
    {
        Mutex::AutoLock lock(s_TouchLock);
        s_QueuedTouchCount = 0;
    }
    HostStandInClearTouches();
}

void TouchInputQueueTouch(const TouchRecord& touch)
{
    Mutex::AutoLock lock(s_TouchLock);
    if (s_QueuedTouchCount < kTouchInputMaxQueuedTouches)
        s_QueuedTouches[s_QueuedTouchCount++] = touch;
}

// [SECTION] Acceleration events
namespace
{
    // A ring holding the newest samples.
    Mutex s_AccelerationLock;
    AccelerationEvent s_AccelerationEvents[kMaxQueuedAccelerationEvents];
    int s_AccelerationFirst;
    int s_AccelerationCount;
}

void QueueAccelerationEvent(float x, float y, float z, double timestamp)
{
    Mutex::AutoLock lock(s_AccelerationLock);
    const AccelerationEvent sample = {x, y, z, timestamp};
    if (s_AccelerationCount == kMaxQueuedAccelerationEvents)
    {
        // Full: the oldest sample makes room.
        s_AccelerationEvents[s_AccelerationFirst] = sample;
        s_AccelerationFirst = (s_AccelerationFirst + 1) % kMaxQueuedAccelerationEvents;
        return;
    }
    s_AccelerationEvents[(s_AccelerationFirst + s_AccelerationCount) % kMaxQueuedAccelerationEvents] = sample;
    ++s_AccelerationCount;
}

int TakeAccelerationEvents(AccelerationEvent* out, int capacity)
{
    if (out == nullptr || capacity <= 0)
        return 0;
    Mutex::AutoLock lock(s_AccelerationLock);
    const int taken = capacity < s_AccelerationCount ? capacity : s_AccelerationCount;
    for (int i = 0; i < taken; ++i)
        out[i] = s_AccelerationEvents[(s_AccelerationFirst + i) % kMaxQueuedAccelerationEvents];
    s_AccelerationFirst = (s_AccelerationFirst + taken) % kMaxQueuedAccelerationEvents;
    s_AccelerationCount -= taken;
    return taken;
}

// [SECTION] Motion values
HostMotionValues& GetHostMotionValues()
{
    static HostMotionValues values;
    return values;
}
