#pragma once
// [SECTION] The engine side of the platform layer: what the shell (and native plug-ins)
// hand to the engine between frames. Producers may run on any thread; the player loop
// empties each queue on the main thread. Tests stand in for the shell and inject.
//
// Index: [SECTION] Platform events, Native messages, Touch input, Acceleration events,
// Game Center results, Motion values.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Managers/ScriptingHooks.h"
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
// (game object name or path, method name, value) messages, first in first out, for native
// code outside the player loop to call a script method by name from any thread; the player
// delivers them once per frame on the main thread.

// A counted text that owns its bytes (NUL-terminated; null when empty).
class NativeText
{
public:
    NativeText() : m_Length(0), m_Chars(nullptr) {}
    // length -1: up to the terminating NUL; a null text is empty.
    NativeText(const char* text, int length = -1);
    NativeText(const NativeText& other);
    NativeText& operator=(const NativeText& other);
    ~NativeText();

    uint32_t GetLength() const { return m_Length; }
    const char* GetChars() const { return m_Chars; }     // null when empty
    const char* c_str() const { return m_Chars != nullptr ? m_Chars : ""; }

private:
    uint32_t m_Length;
    char* m_Chars;
};

// A message's argument: none, an integer, a float, a text or an array of values.
struct NativeMessageValue
{
    enum Kind : int32_t { kNone = 1, kInt = 2, kFloat = 3, kString = 4, kArray = 5 };

    NativeMessageValue() = default;
    NativeMessageValue(const NativeMessageValue& other);
    NativeMessageValue& operator=(const NativeMessageValue& other);
    ~NativeMessageValue();

    // count new items of kind none (the old ones are freed); a count of 0 or less: none.
    void SetItemCount(int32_t count);

    // The managed object for the value: boxed Int32 and Single, a string, an array of Object;
    // null for none and below the tenth level of nested arrays. Main thread; defined by the
    // player, which sits above the scripting bridge.
    static ScriptingObjectPtr ToScripting(const NativeMessageValue& value);

    int32_t kind = kNone;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    NativeText text;
    int32_t itemCount = 0;
    NativeMessageValue* items = nullptr;
};

struct NativeMessage
{
    NativeText objectName;
    NativeText methodName;
    NativeMessageValue value;
};

class NativeMessageQueue
{
public:
    constexpr NativeMessageQueue() : m_Head(nullptr), m_Tail(nullptr), m_Count(0) {}
    ~NativeMessageQueue();
    NativeMessageQueue(const NativeMessageQueue&) = delete;
    NativeMessageQueue& operator=(const NativeMessageQueue&) = delete;

    // Appends copies of count messages, in order.
    void Push(const NativeMessage* messages, int count);
    // The oldest message, removed; false (out untouched) when the queue is empty.
    bool Pop(NativeMessage& out);
    size_t GetCount() const;
    void Clear();

private:
    struct Entry;
    mutable Mutex m_Lock;
    Entry* m_Head;
    Entry* m_Tail;
    size_t m_Count;
};

// The process's queue, made once (safe for first senders on two threads).
NativeMessageQueue& GetNativeMessageQueue();
// Queues a call of the script method on the named object with the text (a string value);
// null texts are taken as empty.
void NativeSendMessage(const char* objectName, const char* methodName, const char* message);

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
