#include "Platform/Host/HostShell.h"

#include <errno.h>
#include <limits.h>
#include <math.h>
#include <string.h>
#include <time.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"

// [SECTION] State
namespace
{
    enum HostCall
    {
        kCallSetTargetFrameRate,
        kCallRequestQuit,
        kCallDestroyDisplayLink,
        kCallDisplayCount,
        kCallCreateDisplaySurface,
        kCallShutdownDisplays,
        kCallStartMotionSensors,
        kCallUpdateMotionSensors,
        kCallIsGyroAvailable,
        kCallHideKeyboard,
        kCallApplyKeyboardShowRequest,
        kCallHasLaunchStoryboard,
        kCallPlayerPrefsSynchronize,
        kCallNotifyGfxInited,
        kHostCallCount
    };

    const char* const kHostCallNames[] = {
        "HostSetTargetFrameRate",    // kCallSetTargetFrameRate
        "HostRequestQuit",           // kCallRequestQuit
        "HostDestroyDisplayLink",    // kCallDestroyDisplayLink
        "HostDisplayCount",          // kCallDisplayCount
        "HostCreateDisplaySurface",  // kCallCreateDisplaySurface
        "HostShutdownDisplays",      // kCallShutdownDisplays
        "HostStartMotionSensors",    // kCallStartMotionSensors
        "HostUpdateMotionSensors",   // kCallUpdateMotionSensors
        "HostIsGyroAvailable",       // kCallIsGyroAvailable
        "HideKeyboard",              // kCallHideKeyboard
        "ApplyKeyboardShowRequest",  // kCallApplyKeyboardShowRequest
        "HostHasLaunchStoryboard",   // kCallHasLaunchStoryboard
        "PlayerPrefsSynchronize",    // kCallPlayerPrefsSynchronize
        "HostNotifyGfxInited",       // kCallNotifyGfxInited
    };
    static_assert(sizeof(kHostCallNames) / sizeof(kHostCallNames[0]) == kHostCallCount, "one name per host call");

    // The one display; its address is its handle.
    struct HostDisplay
    {
        DisplaySize sizeRecord;
    };

    struct HostState
    {
        int32_t targetFrameRate;  // as set; 0 or less means unset
        bool quitRequested;
        bool displayLinkDestroyed;
        DisplaySize displaySize;
    };
    constexpr HostState kInitialState = {0, false, false, {kHostDefaultDisplayWidth, kHostDefaultDisplayHeight}};

    HostState s_State = kInitialState;
    HostDisplay s_Display;

    // The record is written from whichever thread calls the shell, so it has its own lock.
    // Totals are 64-bit: a long run makes billions of calls.
    Mutex s_RecordLock;
    const char* s_RecordedCalls[kHostKeptRecordedCalls];
    int64_t s_RecordedTotal;
    int64_t s_CallCounts[kHostCallCount];

    bool s_UseVirtualClock;
    double s_VirtualTime;

    void Record(HostCall call)
    {
        Mutex::AutoLock lock(s_RecordLock);
        s_RecordedCalls[s_RecordedTotal % kHostKeptRecordedCalls] = kHostCallNames[call];
        ++s_RecordedTotal;
        ++s_CallCounts[call];
    }

    int ClampToInt(int64_t value)
    {
        return value > INT_MAX ? INT_MAX : (int)value;
    }

    const int64_t kNanosecondsPerSecond = 1000000000;

    int64_t MonotonicNanoseconds()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (int64_t)now.tv_sec * kNanosecondsPerSecond + now.tv_nsec;
    }

    // Fixed by the first read of the clock (a function-local static: no work at static
    // initialisation, and thread-safe).
    int64_t ClockOriginNanoseconds()
    {
        static const int64_t origin = MonotonicNanoseconds();
        return origin;
    }

    int64_t RealNanosecondsSinceOrigin()
    {
        const int64_t origin = ClockOriginNanoseconds();
        return MonotonicNanoseconds() - origin;
    }

    // Sleeps on the real clock, or moves the virtual clock forward, to the given time.
    void WaitUntil(double secondsSinceOrigin)
    {
        if (s_UseVirtualClock)
        {
            if (s_VirtualTime < secondsSinceOrigin)
                s_VirtualTime = secondsSinceOrigin;
            return;
        }
        const int64_t absolute = ClockOriginNanoseconds() + (int64_t)llround(secondsSinceOrigin * (double)kNanosecondsPerSecond);
        timespec deadline;
        deadline.tv_sec = (time_t)(absolute / kNanosecondsPerSecond);
        deadline.tv_nsec = (long)(absolute % kNanosecondsPerSecond);
        // An absolute deadline: a signal that interrupts the sleep does not stretch it.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR)
        {
        }
    }

    bool IsRunStopped()
    {
        return s_State.quitRequested || s_State.displayLinkDestroyed;
    }
}

// [SECTION] Functions the engine calls
void HostSetTargetFrameRate(int32_t framesPerSecond)
{
    Record(kCallSetTargetFrameRate);
    s_State.targetFrameRate = framesPerSecond;
}

void HostRequestQuit()
{
    Record(kCallRequestQuit);
    s_State.quitRequested = true;
}

void HostDestroyDisplayLink()
{
    Record(kCallDestroyDisplayLink);
    s_State.displayLinkDestroyed = true;
}

int32_t HostDisplayCount()
{
    Record(kCallDisplayCount);
    return 1;
}

void HostCreateDisplaySurface(void* displayHandle)
{
    Record(kCallCreateDisplaySurface);
    if (displayHandle == &s_Display)
        s_Display.sizeRecord = s_State.displaySize;
}

void HostShutdownDisplays()
{
    Record(kCallShutdownDisplays);
}

void HostStartMotionSensors()
{
    Record(kCallStartMotionSensors);
}

void HostUpdateMotionSensors()
{
    Record(kCallUpdateMotionSensors);
}

bool HostIsGyroAvailable()
{
    Record(kCallIsGyroAvailable);
    return false;
}

void HideKeyboard()
{
    Record(kCallHideKeyboard);
}

void ApplyKeyboardShowRequest()
{
    Record(kCallApplyKeyboardShowRequest);
}

bool HostHasLaunchStoryboard()
{
    Record(kCallHasLaunchStoryboard);
    return false;
}

void PlayerPrefsSynchronize()
{
    Record(kCallPlayerPrefsSynchronize);
}

void HostNotifyGfxInited()
{
    Record(kCallNotifyGfxInited);
}

// [SECTION] Host state
int32_t HostGetTargetFrameRate()
{
    return s_State.targetFrameRate > 0 ? s_State.targetFrameRate : kHostDefaultTargetFrameRate;
}

bool HostIsQuitRequested()
{
    return s_State.quitRequested;
}

bool HostIsDisplayLinkDestroyed()
{
    return s_State.displayLinkDestroyed;
}

void* HostGetDisplayHandle(int32_t index)
{
    return index == 0 ? &s_Display : nullptr;
}

DisplaySize* HostGetDisplaySize(void* displayHandle)
{
    return displayHandle == &s_Display ? &s_Display.sizeRecord : nullptr;
}

void HostSetDisplaySize(int32_t width, int32_t height)
{
    FAIL_IF_RET(width <= 0 || height <= 0, , "HostSetDisplaySize: the display size must be positive");
    s_State.displaySize.width = width;
    s_State.displaySize.height = height;
}

// [SECTION] Record of host calls
int HostGetCallCount(const char* name)
{
    if (name == nullptr)
        return 0;
    for (int call = 0; call < kHostCallCount; ++call)
    {
        if (strcmp(kHostCallNames[call], name) == 0)
        {
            Mutex::AutoLock lock(s_RecordLock);
            return ClampToInt(s_CallCounts[call]);
        }
    }
    return 0;
}

int HostGetRecordedCallCount()
{
    Mutex::AutoLock lock(s_RecordLock);
    return ClampToInt(s_RecordedTotal);
}

const char* HostGetRecordedCall(int index)
{
    Mutex::AutoLock lock(s_RecordLock);
    if (index < 0 || index >= s_RecordedTotal || index < s_RecordedTotal - kHostKeptRecordedCalls)
        return nullptr;
    return s_RecordedCalls[index % kHostKeptRecordedCalls];
}

void HostResetRecord()
{
    {
        Mutex::AutoLock lock(s_RecordLock);
        s_RecordedTotal = 0;
        memset(s_CallCounts, 0, sizeof(s_CallCounts));
    }
    s_State = kInitialState;
    s_Display.sizeRecord = DisplaySize{0, 0};
}

// [SECTION] Clock
double HostGetTime()
{
    if (s_UseVirtualClock)
        return s_VirtualTime;
    return (double)RealNanosecondsSinceOrigin() / (double)kNanosecondsPerSecond;
}

void HostUseVirtualClock(bool enable)
{
    s_UseVirtualClock = enable;
    if (enable)
        s_VirtualTime = 0.0;
}

void HostAdvanceVirtualClock(double seconds)
{
    FAIL_IF_RET(!(seconds >= 0.0) || !isfinite(seconds), , "HostAdvanceVirtualClock: the clock only goes forward");
    if (s_UseVirtualClock)
        s_VirtualTime += seconds;
}

// [SECTION] Frame driver
int64_t HostRunFrames(HostTickFunction tick, void* userData)
{
    FAIL_IF_RET(tick == nullptr, 0, "HostRunFrames: no tick function");

    int64_t ticks = 0;
    double due = HostGetTime();  // the next frame's due time; the first frame runs at once
    while (!IsRunStopped())
    {
        const bool more = tick(userData);
        ++ticks;

        // Read after the frame: a script may have changed the rate during it.
        const double interval = 1.0 / (double)HostGetTargetFrameRate();
        due += interval;
        const double now = HostGetTime();
        if (now - due > interval)
            due = now;

        const bool stop = !more || IsRunStopped();
        // The virtual clock also finishes the last frame's interval, so N frames take N
        // intervals; the real clock does not sleep for a frame that will not come.
        if (!stop || s_UseVirtualClock)
            WaitUntil(due);
        if (stop)
            break;
    }
    return ticks;
}
