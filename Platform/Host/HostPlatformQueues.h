#pragma once
// [SECTION] The engine side of the platform layer: what the shell (and native plug-ins)
// hand to the engine between frames. Producers may run on any thread; the player loop
// empties each queue on the main thread. Tests stand in for the shell and inject.
//
// Index: [SECTION] Platform events, Native messages, Touch input, Acceleration events,
// Game Center results, Motion values.

#include <stddef.h>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreStringFwd.h"

struct TouchRecord;  // Platform/Host/HostInput.h

// [SECTION] Platform events
// Function-and-data entries, delivered in the order they were added. Deliver takes the
// events queued so far under the lock and runs them outside it, so an event may queue
// another (it runs at the next delivery) and the shell never waits on a handler.
// A null function is refused with an error.
void PlatformEventQueueAdd(void (*fn)(void*), void* data);
void PlatformEventQueueDeliver();
size_t PlatformEventQueueGetCount();

// [SECTION] Native messages
// (game object name, method name, text) messages, first in first out. Null texts are
// taken as empty.
class NativeMessageQueue
{
public:
    constexpr NativeMessageQueue() : m_Head(nullptr), m_Tail(nullptr), m_Count(0) {}
    ~NativeMessageQueue();
    NativeMessageQueue(const NativeMessageQueue&) = delete;
    NativeMessageQueue& operator=(const NativeMessageQueue&) = delete;

    void Push(const char* objectName, const char* methodName, const char* text);
    // The oldest message, removed; false (outputs untouched) when the queue is empty.
    bool Pop(core::string& objectName, core::string& methodName, core::string& text);
    size_t GetCount() const;
    void Clear();

private:
    struct Message;
    mutable Mutex m_Lock;
    Message* m_Head;
    Message* m_Tail;
    size_t m_Count;
};

// The process's queue, created on first use.
NativeMessageQueue& GetNativeMessageQueue();
// Queues a message for the named game object's script method.
void SendMessage(const char* objectName, const char* methodName, const char* text);

// [SECTION] Touch input
// The shell queues each frame's touches; TouchInputProcessQueued publishes them as the
// frame's touches (Platform/Host/HostInput.h). A frame with none queued keeps the fingers
// that are down, as stationary touches without movement, and drops ended and cancelled
// ones. Nothing is processed before TouchInputStart or after TouchInputShutdown, which
// also ends every touch (none published, none queued).
enum { kTouchInputMaxQueuedTouches = 128 };  // per frame; later ones are dropped

void TouchInputStart();
bool TouchInputIsStarted();
void TouchInputProcessQueued();
void TouchInputShutdown();
void TouchInputQueueTouch(const TouchRecord& touch);

// [SECTION] Acceleration events
// Accelerometer samples, oldest first. The store keeps the newest
// kMaxQueuedAccelerationEvents samples, so that a run without a reader stays bounded.
struct AccelerationEvent
{
    float x, y, z;
    double timestamp;
};
enum { kMaxQueuedAccelerationEvents = 64 };

void QueueAccelerationEvent(float x, float y, float z, double timestamp);
// Moves up to capacity of the oldest samples into out; returns how many.
int TakeAccelerationEvents(AccelerationEvent* out, int capacity);

// [SECTION] Game Center results
// Function-and-data entries; each DeliverOne runs the oldest one (outside the lock), if
// any. A null function is refused with an error.
void GameCenterResultQueueAdd(void (*fn)(void*), void* data);
void GameCenterResultQueueDeliverOne();
size_t GameCenterResultQueueGetCount();

// [SECTION] Motion values
// The latest values the motion sensors reported (the engine's setters write them; the
// input layer reads them). Main thread. At rest: zero rates and accelerations, identity
// attitude.
struct HostMotionValues
{
    float gyroRotationRate[3] = {0, 0, 0};
    float deviceMotionRotationRate[3] = {0, 0, 0};
    float gravity[3] = {0, 0, 0};
    float userAcceleration[3] = {0, 0, 0};
    double attitude[4] = {0, 0, 0, 1};  // x, y, z, w
};

HostMotionValues& GetHostMotionValues();
