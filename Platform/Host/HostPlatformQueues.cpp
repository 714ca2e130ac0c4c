/*
 * Hands work and data from producer threads to the engine through queues and shared buffers
 * guarded by locks. Platform events and Game Center results are function-and-data pairs: the first
 * kind is delivered as a whole batch, the second one at a time, and both run after the lock is
 * released. Native messages travel as deep copies in a linked list, so a sender's buffers need not
 * outlive the send. Acceleration samples collect per touch frame and are copied out on request,
 * while motion values are one plain shared struct without a lock.
 */
#include "Platform/Host/HostPlatformQueues.h"

#include <string.h>

#include <new>

#include <utility>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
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
    // Starts empty, so the swap below leaves the queue empty and ready for new producers. Events
    // that a handler adds land in the queue, not in this batch, so the loop ends even when a
    // handler queues itself again.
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
        // Copied out before the erase, which destroys the front element.
        call = queue.calls.front();
        queue.calls.erase(queue.calls.begin());
    }
    // The lock is released by now, so the function may add another result without deadlocking on
    // the queue.
    call.fn(call.data);
}

size_t GameCenterResultQueueGetCount()
{
    return CountCalls(GameCenterResults());
}

// [SECTION] Native messages
NativeText::NativeText(const char* text, int length) : m_Length(0), m_Chars(nullptr)
{
    if (text == nullptr)
        return;
    // A negative length means the text is NUL-terminated; otherwise exactly length bytes are
    // taken, zeros included. Empty text returns below without allocating, which keeps m_Chars null
    // whenever m_Length is 0.
    const size_t bytes = length < 0 ? strlen(text) : (size_t)length;
    if (bytes == 0)
        return;
    m_Chars = static_cast<char*>(MORVA_MALLOC(kMemString, bytes + 1));
    memcpy(m_Chars, text, bytes);
    m_Chars[bytes] = 0;
    m_Length = (uint32_t)bytes;
}

// Passing the length keeps embedded zero bytes. An empty source has null chars and so gives an
// empty copy.
NativeText::NativeText(const NativeText& other) : NativeText(other.m_Chars, (int)other.m_Length) {}

NativeText& NativeText::operator=(const NativeText& other)
{
    if (this == &other)
        return *this;
    // The copy is made first and then swapped in; its destructor frees the old characters on
    // return.
    NativeText copy(other);
    std::swap(m_Length, copy.m_Length);
    std::swap(m_Chars, copy.m_Chars);
    return *this;
}

NativeText::~NativeText()
{
    if (m_Chars != nullptr)
        MORVA_FREE(kMemString, m_Chars);
}

NativeMessageValue::NativeMessageValue(const NativeMessageValue& other)
{
    *this = other;
}

// Copies deeply: assigning an item comes back here for its own items, so nested arrays are never
// shared between two values. The copy constructor relies on the default member values, since
// SetItemCount reads items before replacing it.
NativeMessageValue& NativeMessageValue::operator=(const NativeMessageValue& other)
{
    if (this == &other)
        return *this;
    kind = other.kind;
    intValue = other.intValue;
    floatValue = other.floatValue;
    text = other.text;
    SetItemCount(other.itemCount);
    for (int32_t i = 0; i < itemCount; ++i)
        items[i] = other.items[i];
    return *this;
}

NativeMessageValue::~NativeMessageValue()
{
    SetItemCount(0);
}

// Frees the old array even when the count stays the same, so earlier item contents and pointers to
// them are lost. The destructor calls it with 0 just to free.
void NativeMessageValue::SetItemCount(int32_t count)
{
    if (items != nullptr)
    {
        // The array is raw memory with items constructed in place, so each destructor must be run
        // by hand before the block is freed.
        for (int32_t i = itemCount - 1; i >= 0; --i)
            items[i].~NativeMessageValue();
        MORVA_FREE(kMemDefault, items);
        items = nullptr;
    }
    itemCount = 0;
    if (count <= 0)
        return;
    items = static_cast<NativeMessageValue*>(MORVA_MALLOC(kMemDefault, sizeof(NativeMessageValue) * (size_t)count));
    for (int32_t i = 0; i < count; ++i)
        new (&items[i]) NativeMessageValue();
    itemCount = count;
}

struct NativeMessageQueue::Entry
{
    NativeMessage message;
    Entry* next = nullptr;
};

NativeMessageQueue::~NativeMessageQueue()
{
    Clear();
}

// Builds a private chain first, then joins it to the tail in one step, so the messages of one call
// stay adjacent even when other threads push at the same time.
void NativeMessageQueue::Push(const NativeMessage* messages, int count)
{
    if (messages == nullptr || count <= 0)
        return;
    // Copied before taking the lock: producers hold it only to link the entries.
    Entry* first = nullptr;
    Entry* last = nullptr;
    for (int i = 0; i < count; ++i)
    {
        Entry* entry = MORVA_NEW(Entry, kMemDefault)();
        entry->message = messages[i];
        if (last != nullptr)
            last->next = entry;
        else
            first = entry;
        last = entry;
    }

    Mutex::AutoLock lock(m_Lock);
    if (m_Tail != nullptr)
        m_Tail->next = first;
    else
        m_Head = first;
    // The last new entry becomes the tail in both cases. Head and tail are either both null or
    // both set, which Pop keeps by clearing the tail when it takes the last entry.
    m_Tail = last;
    m_Count += (size_t)count;
}

bool NativeMessageQueue::Pop(NativeMessage& out)
{
    Entry* entry;
    {
        Mutex::AutoLock lock(m_Lock);
        entry = m_Head;
        if (entry == nullptr)
            return false;
        m_Head = entry->next;
        if (m_Head == nullptr)
            m_Tail = nullptr;
        --m_Count;
    }
    // The entry is already unlinked, so this thread alone holds it and can copy and free it
    // without the lock.
    out = entry->message;
    MORVA_DELETE(entry, kMemDefault);
    return true;
}

size_t NativeMessageQueue::GetCount() const
{
    Mutex::AutoLock lock(m_Lock);
    return m_Count;
}

void NativeMessageQueue::Clear()
{
    Entry* entry;
    {
        Mutex::AutoLock lock(m_Lock);
        entry = m_Head;
        m_Head = m_Tail = nullptr;
        m_Count = 0;
    }
    // Works on the detached chain, so producers can push meanwhile and their new messages are
    // kept.
    while (entry != nullptr)
    {
        Entry* next = entry->next;
        MORVA_DELETE(entry, kMemDefault);
        entry = next;
    }
}

NativeMessageQueue& GetNativeMessageQueue()
{
    // A function-local static: made once even when two threads send the first message.
    static NativeMessageQueue queue;
    return queue;
}

void NativeSendMessage(const char* objectName, const char* methodName, const char* message)
{
    NativeMessage entry;
    entry.objectName = NativeText(objectName);
    entry.methodName = NativeText(methodName);
    entry.value.kind = NativeMessageValue::kString;
    entry.value.text = NativeText(message);
    entry.value.intValue = -1;
    entry.value.floatValue = -1.0f;
    GetNativeMessageQueue().Push(&entry, 1);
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

// The first sample of a new touch frame empties the list, but the last timestamp is kept, so
// deltaTime spans frames. Samples at 2.0 and 2.5 seconds get 0 and 0.5; the first has no
// predecessor because the stored time is still -1.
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
    // Done even when the list is full: a 121st sample in a frame is not listed, yet it becomes the
    // last acceleration and the base for the next deltaTime.
    s_LastAcceleration[0] = x;
    s_LastAcceleration[1] = y;
    s_LastAcceleration[2] = z;
    s_LastAccelerationTime = timestamp;
    s_AccelerationFrame = frame;
}

// Copies the oldest samples first and leaves them in place, so repeated calls within a frame can
// return the same ones.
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
