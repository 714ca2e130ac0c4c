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
// 128 slots follow the shell's touches across its callbacks (UpdateTouches, any number per
// frame); PublishTouches, once per frame, turns them into the frame's touches that
// Platform/Host/HostInput.h answers from. Positions are converted to the engine's screen
// pixels (origin bottom left) with the screen size the screen manager keeps current here.
// A touch that begins and ends between two publications is published once as began, then
// once as ended; a touch without events in a frame is published as stationary. Main thread.
namespace host { class View; struct TouchSet; }

enum { kMaxTouchSlots = 128 };

// Touch frame 1, every slot free, no acceleration samples. The graphics start and the
// first input step call it.
void ResetTouchInput();
// Every slot free and cancelled, fingerId its number; nothing published.
void ClearTouchSlots();
// ClearTouchSlots and no acceleration samples; the engine's clean-up calls it.
void ShutdownInput();
// The touches of one callback of the main view; allTouches is every touch on the screen
// (a held slot whose touch is missing from it is cancelled).
void UpdateTouches(const host::TouchSet& touches, const host::TouchSet& allTouches);
void PublishTouches();
// Mode 0: touches in the view are dropped; mode 1: they are located in the main view;
// any other mode: neither.
void SetViewTouchProcessing(const host::View* view, int mode);
// The view touches of mode-1 views are located in (the shell's main view).
void SetTouchMainView(const host::View* view);
// The engine's screen size in pixels, for the conversion.
void SetTouchScreenSize(int width, int height);
// Increments at every publication; any thread may read it.
unsigned GetTouchFrame();
bool IsTouchPressureSupported();
bool IsMultiTouchEnabled();  // the main view's multiple-touch switch
bool IsMousePresent();       // false
void InputOnFocusLost();     // nothing to do
void InputOnResume();        // nothing to do
// Whether the device takes a stylus (the shell answers; false until it installs a query).
void SetTouchStylusQuery(bool (*supportsStylus)());
// The precise stylus locations; off from process entry on.
void SetPreciseStylusEnabled(bool enabled);
// Tests: the capability flags are worked out again at the next need.
void ResetTouchCapabilities();

// [SECTION] Acceleration events
// The samples of the current touch frame, at most kMaxAccelerationEventsPerFrame; a sample
// in a later frame starts the list afresh. deltaTime is the time since the previous sample
// (0 for the first one ever). Any thread.
struct AccelerationEvent
{
    float x, y, z;
    float deltaTime;
};
enum { kMaxAccelerationEventsPerFrame = 120 };

void AddAccelerationEvent(float x, float y, float z, double timestamp);
// Copies up to capacity of this frame's samples into out; returns how many.
int CopyAccelerationEvents(AccelerationEvent* out, int capacity);
// The last sample's x, y, z (zero after a clear).
void GetLastAcceleration(float out[3]);
// No samples; the last timestamp starts again (-1).
void ClearAccelerationEvents();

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
