/*
 * Routes the engine's calls into the application shell: a call is recorded, any local state it
 * changes is set, then the handler in s_Handlers runs if one is installed, else a headless answer
 * is given. Record fills a ring of names and a table of counts behind s_RecordLock; s_State,
 * s_Handlers and the clock variables have no lock. A display's size moves in two steps:
 * HostSetDisplaySize stores it, and HostCreateDisplaySurface copies it into the record that
 * HostGetDisplaySize hands out. Handlers must be installed before the calls they are to answer.
 * The clock functions share one origin and switch together between real and virtual time.
 */
#include "Platform/Host/HostShell.h"

#include <errno.h>
#include <stdlib.h>
#include <limits.h>
#include <math.h>
#include <string.h>
#include <time.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"

// [SECTION] State
namespace
{
    // Each value is an index into both kHostCallNames and s_CallCounts, so the values run from 0
    // without gaps and kHostCallCount stays last. A new call needs its name at the same position
    // in the table below.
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
        kCallHasLaunchStoryboard,
        kCallPlayerPrefsSynchronize,
        kCallRepaint,
        kCallNotifyGfxInited,
        kCallPresent,
        kCallSelectedRenderingAPI,
        kCallInitMainDisplayRendering,
        kCallGetMetalBundle,
        kCallGetMetalDevice,
        kCallGetEAGLContext,
        kCallMainContextGLES,
        kCallGetMainCommandQueue,
        kCallGetMainColorBuffer,
        kCallGetMainDepthBuffer,
        kCallStartFrameRendering,
        kCallEndFrameRendering,
        kCallSetMainBackBuffer,
        kCallKeyboardCreate,
        kCallKeyboardShow,
        kCallKeyboardHide,
        kCallKeyboardSetText,
        kCallKeyboardGetText,
        kCallKeyboardIsActive,
        kCallKeyboardIsDone,
        kCallKeyboardWasCanceled,
        kCallKeyboardSetInputHidden,
        kCallKeyboardExists,
        kCallKeyboardGetSelection,
        kCallPollControllers,
        kHostCallCount
    };

    // Record stores pointers to these literals, which live as long as the process, so
    // HostGetRecordedCall can return one without copying it.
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
        "HostHasLaunchStoryboard",   // kCallHasLaunchStoryboard
        "PlayerPrefsSynchronize",    // kCallPlayerPrefsSynchronize
        "HostRepaint",                    // kCallRepaint
        "HostNotifyGfxInited",            // kCallNotifyGfxInited
        "HostPresent",                    // kCallPresent
        "MorvaSelectedRenderingAPI",      // kCallSelectedRenderingAPI
        "HostInitMainDisplayRendering",   // kCallInitMainDisplayRendering
        "HostGetMetalBundle",             // kCallGetMetalBundle
        "HostGetMetalDevice",             // kCallGetMetalDevice
        "HostGetEAGLContext",             // kCallGetEAGLContext
        "HostMainContextGLES",            // kCallMainContextGLES
        "HostGetMainCommandQueue",        // kCallGetMainCommandQueue
        "HostGetMainColorBuffer",         // kCallGetMainColorBuffer
        "HostGetMainDepthBuffer",         // kCallGetMainDepthBuffer
        "HostStartFrameRendering",        // kCallStartFrameRendering
        "HostEndFrameRendering",          // kCallEndFrameRendering
        "HostSetMainBackBuffer",          // kCallSetMainBackBuffer
        "HostKeyboardCreate",             // kCallKeyboardCreate
        "HostKeyboardShow",               // kCallKeyboardShow
        "HostKeyboardHide",               // kCallKeyboardHide
        "HostKeyboardSetText",            // kCallKeyboardSetText
        "HostKeyboardGetText",            // kCallKeyboardGetText
        "HostKeyboardIsActive",           // kCallKeyboardIsActive
        "HostKeyboardIsDone",             // kCallKeyboardIsDone
        "HostKeyboardWasCanceled",        // kCallKeyboardWasCanceled
        "HostKeyboardSetInputHidden",     // kCallKeyboardSetInputHidden
        "HostKeyboardExists",             // kCallKeyboardExists
        "HostKeyboardGetSelection",       // kCallKeyboardGetSelection
        "HostPollControllers",            // kCallPollControllers
    };
    // The array takes its length from its initialisers, so a forgotten name stops the build here.
    // Two names in the wrong order would still pass; the trailing comments are there to check that
    // by eye.
    static_assert(sizeof(kHostCallNames) / sizeof(kHostCallNames[0]) == kHostCallCount, "one name per host call");

    // The one display; its address is its handle.
    struct HostDisplay
    {
        // Zero from static storage until HostCreateDisplaySurface fills it, and zero again after
        // HostResetRecord.
        DisplaySize sizeRecord;
    };

    // What the engine last asked for. The setters write it whether or not a handler is installed,
    // so the HostGet and HostIs queries work in both cases.
    struct HostState
    {
        int32_t targetFrameRate;  // as set
        bool quitRequested;
        bool displayLinkDestroyed;
        DisplaySize displaySize;
    };
    // Serves both the start of the process and HostResetRecord, so the two can't drift apart. The
    // values follow the field order of HostState.
    constexpr HostState kInitialState = {0, false, false, {kHostDefaultDisplayWidth, kHostDefaultDisplayHeight}};

    HostState s_State = kInitialState;
    // constinit makes the build fail if this ever needed code at start-up. Such code could run
    // after another static initialiser had installed its handlers, and wipe them.
    constinit HostShellHandlers s_Handlers = {};
    HostDisplay s_Display;

    // The record is written from whichever thread calls the shell, so it has its own lock.
    // Totals are 64-bit: a long run makes billions of calls.
    Mutex s_RecordLock;
    // A ring: the call with zero-based number n sits in slot n % kHostKeptRecordedCalls until a
    // later call takes that slot.
    const char* s_RecordedCalls[kHostKeptRecordedCalls];
    int64_t s_RecordedTotal;
    int64_t s_CallCounts[kHostCallCount];

    bool s_UseVirtualClock;
    double s_VirtualTime;
    bool s_PaceVirtualClock;
    int64_t s_VirtualClockRealStart;  // real nanoseconds since the origin when it was switched on

    // The lock is released when this returns, before the caller runs its handler, so a handler may
    // itself call recorded functions without meeting a held lock.
    void Record(HostCall call)
    {
        Mutex::AutoLock lock(s_RecordLock);
        // The total before the increment is this call's number. Call 4095 goes to the last slot,
        // and call 4096 goes to slot 0 in place of call 0.
        s_RecordedCalls[s_RecordedTotal % kHostKeptRecordedCalls] = kHostCallNames[call];
        ++s_RecordedTotal;
        ++s_CallCounts[call];
    }

    // Only the upper end is checked, because the totals and counts start at 0 and only go up.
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
        // The origin is read in its own statement first. In a single subtraction the compiler
        // could read the current time before the first call fixes the origin, giving a negative
        // result.
        const int64_t origin = ClockOriginNanoseconds();
        return MonotonicNanoseconds() - origin;
    }

    // The argument is a CLOCK_MONOTONIC time in nanoseconds, not a time since the origin, so
    // callers add the origin. A time already past returns at once with true. clock_nanosleep
    // returns its error code directly and doesn't set errno, hence the comparison with the result.
    bool SleepUntilReal(int64_t absolute)
    {
        timespec deadline;
        // 2,500,000,000 ns becomes 2 s and 500,000,000 ns; the remainder keeps tv_nsec below one
        // second, as the call requires.
        deadline.tv_sec = (time_t)(absolute / kNanosecondsPerSecond);
        deadline.tv_nsec = (long)(absolute % kNanosecondsPerSecond);
        // A signal ends the sleep early: the run loop looks at what it asked for.
        return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != EINTR;
    }

    bool WaitUntil(double secondsSinceOrigin)
    {
        if (s_UseVirtualClock)
        {
            // A time already passed leaves the virtual clock alone, so it never goes back.
            if (s_VirtualTime < secondsSinceOrigin)
                s_VirtualTime = secondsSinceOrigin;
            if (!s_PaceVirtualClock)
                return true;
            // The deadline is the real moment at which as much time has passed since the switch as
            // s_VirtualTime shows. Switched on 10 s after the origin and waiting for 0.5, it
            // sleeps until 10.5 s after the origin. It uses s_VirtualTime and not the argument, so
            // after an advance beyond the requested time the real clock still catches up. If a
            // signal cuts the sleep short, the virtual time has already moved although the result
            // is false.
            return SleepUntilReal(ClockOriginNanoseconds() + s_VirtualClockRealStart +
                                  (int64_t)llround(s_VirtualTime * (double)kNanosecondsPerSecond));
        }
        return SleepUntilReal(ClockOriginNanoseconds() + (int64_t)llround(secondsSinceOrigin * (double)kNanosecondsPerSecond));
    }
}

// [SECTION] Functions the engine calls
void HostSetTargetFrameRate(int32_t framesPerSecond)
{
    Record(kCallSetTargetFrameRate);
    // Stored before the handler runs, so a handler that calls HostGetTargetFrameRate sees the new
    // value.
    s_State.targetFrameRate = framesPerSecond;
    if (s_Handlers.setTargetFrameRate != nullptr)
        s_Handlers.setTargetFrameRate(framesPerSecond);
}

// Only raises a flag and tells the shell; nothing ends here. The flag stays up until
// HostResetRecord.
void HostRequestQuit()
{
    Record(kCallRequestQuit);
    s_State.quitRequested = true;
    if (s_Handlers.requestQuit != nullptr)
        s_Handlers.requestQuit();
}

void HostDestroyDisplayLink()
{
    Record(kCallDestroyDisplayLink);
    s_State.displayLinkDestroyed = true;
    if (s_Handlers.destroyDisplayLink != nullptr)
        s_Handlers.destroyDisplayLink();
}

int32_t HostDisplayCount()
{
    Record(kCallDisplayCount);
    if (s_Handlers.displayCount != nullptr)
        return s_Handlers.displayCount();
    // Matches HostGetDisplayHandle, which without a handler knows index 0 alone.
    return 1;
}

void HostCreateDisplaySurface(void* displayHandle)
{
    Record(kCallCreateDisplaySurface);
    if (s_Handlers.createDisplaySurface != nullptr)
        return s_Handlers.createDisplaySurface(displayHandle);
    // An unknown handle is ignored. The size is copied here and not in HostSetDisplaySize, so
    // after a change from 1280 x 720 to 800 x 600 readers of the record keep seeing 1280 x 720
    // until the surface is created again. An installed handler replaces this step, and the host's
    // own record then stays as it was.
    if (displayHandle == &s_Display)
        s_Display.sizeRecord = s_State.displaySize;
}

void HostShutdownDisplays()
{
    Record(kCallShutdownDisplays);
    if (s_Handlers.shutdownDisplays != nullptr)
        s_Handlers.shutdownDisplays();
}

void HostStartMotionSensors()
{
    Record(kCallStartMotionSensors);
    if (s_Handlers.startMotionSensors != nullptr)
        s_Handlers.startMotionSensors();
}

void HostUpdateMotionSensors()
{
    Record(kCallUpdateMotionSensors);
    if (s_Handlers.updateMotionSensors != nullptr)
        s_Handlers.updateMotionSensors();
}

bool HostIsGyroAvailable()
{
    Record(kCallIsGyroAvailable);
    if (s_Handlers.isGyroAvailable != nullptr)
        return s_Handlers.isGyroAvailable();
    return false;
}

void HostPollControllers()
{
    Record(kCallPollControllers);
    if (s_Handlers.pollControllers != nullptr)
        s_Handlers.pollControllers();
}

int32_t HostControllersCount()
{
    // -1 is kept apart from 0, which a handler can return when it is there but has no controllers.
    return s_Handlers.controllersCount != nullptr ? s_Handlers.controllersCount() : -1;
}

void HostControllerName(int32_t index, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return;
    // Terminated before the handler runs, so the caller reads an empty string when there is no
    // handler or the handler writes nothing.
    buffer[0] = 0;
    if (s_Handlers.controllerName != nullptr)
        s_Handlers.controllerName(index, buffer, size);
}

void HostKeyboardCreate(int32_t typeIndex, bool autocorrection, bool multiline, bool secure, bool alert,
                        const char* text, const char* placeholder)
{
    // The two strings are passed on as they came, null included, so the handler has to accept
    // null.
    Record(kCallKeyboardCreate);
    if (s_Handlers.keyboardCreate != nullptr)
        s_Handlers.keyboardCreate(typeIndex, autocorrection, multiline, secure, alert, text, placeholder);
}

void HostKeyboardShow()
{
    Record(kCallKeyboardShow);
    if (s_Handlers.keyboardShow != nullptr)
        s_Handlers.keyboardShow();
}

void HostKeyboardHide()
{
    Record(kCallKeyboardHide);
    if (s_Handlers.keyboardHide != nullptr)
        s_Handlers.keyboardHide();
}

void HostKeyboardSetText(const char* text)
{
    Record(kCallKeyboardSetText);
    if (s_Handlers.keyboardSetText != nullptr)
        s_Handlers.keyboardSetText(text);
}

const char* HostKeyboardGetText()
{
    Record(kCallKeyboardGetText);
    // A missing handler and a handler that returns null end the same way, as an empty string, so
    // callers can use the result unchecked.
    const char* text = s_Handlers.keyboardGetText != nullptr ? s_Handlers.keyboardGetText() : nullptr;
    return text != nullptr ? text : "";
}

bool HostKeyboardIsActive()
{
    Record(kCallKeyboardIsActive);
    // The && tests the pointer first, so without a handler the answer is false and nothing is
    // called. The other yes-or-no keyboard queries work alike.
    return s_Handlers.keyboardIsActive != nullptr && s_Handlers.keyboardIsActive();
}

bool HostKeyboardIsDone()
{
    Record(kCallKeyboardIsDone);
    return s_Handlers.keyboardIsDone != nullptr && s_Handlers.keyboardIsDone();
}

bool HostKeyboardWasCanceled()
{
    Record(kCallKeyboardWasCanceled);
    return s_Handlers.keyboardWasCanceled != nullptr && s_Handlers.keyboardWasCanceled();
}

void HostKeyboardSetInputHidden(bool hidden)
{
    Record(kCallKeyboardSetInputHidden);
    if (s_Handlers.keyboardSetInputHidden != nullptr)
        s_Handlers.keyboardSetInputHidden(hidden);
}

bool HostKeyboardExists()
{
    Record(kCallKeyboardExists);
    return s_Handlers.keyboardExists != nullptr && s_Handlers.keyboardExists();
}

void HostKeyboardGetSelection(int32_t* location, int32_t* length)
{
    Record(kCallKeyboardGetSelection);
    // The handler writes to these locals, so it gets valid pointers even when the caller passes
    // null for a value it doesn't want, and whatever it leaves unwritten stays 0.
    int32_t start = 0, count = 0;
    if (s_Handlers.keyboardGetSelection != nullptr)
        s_Handlers.keyboardGetSelection(&start, &count);
    if (location != nullptr)
        *location = start;
    if (length != nullptr)
        *length = count;
}

bool HostHasLaunchStoryboard()
{
    Record(kCallHasLaunchStoryboard);
    if (s_Handlers.hasLaunchStoryboard != nullptr)
        return s_Handlers.hasLaunchStoryboard();
    return false;
}

void PlayerPrefsSynchronize()
{
    Record(kCallPlayerPrefsSynchronize);
    if (s_Handlers.playerPrefsSynchronize != nullptr)
        s_Handlers.playerPrefsSynchronize();
}

void HostRepaint()
{
    Record(kCallRepaint);
    if (s_Handlers.repaint != nullptr)
        s_Handlers.repaint();
}

void HostNotifyGfxInited()
{
    Record(kCallNotifyGfxInited);
    if (s_Handlers.notifyGfxInited != nullptr)
        s_Handlers.notifyGfxInited();
}

void HostPresent(const MorvaFrameStats* stats)
{
    Record(kCallPresent);
    if (s_Handlers.present != nullptr)
        s_Handlers.present(stats);
}

int32_t MorvaSelectedRenderingAPI()
{
    Record(kCallSelectedRenderingAPI);
    return s_Handlers.selectedRenderingAPI != nullptr ? s_Handlers.selectedRenderingAPI() : 0;
}

void HostInitMainDisplayRendering()
{
    Record(kCallInitMainDisplayRendering);
    if (s_Handlers.initMainDisplayRendering != nullptr)
        s_Handlers.initMainDisplayRendering();
}

// Defines one recorded query that returns a pointer, null without a handler. The last argument is
// the name of the HostShellHandlers member to call; the function and its HostCall value must be
// paired by hand.
#define HOST_POINTER_CALL(function, call, handler)                          \
    void* function()                                                        \
    {                                                                       \
        Record(call);                                                       \
        return s_Handlers.handler != nullptr ? s_Handlers.handler() : nullptr; \
    }
HOST_POINTER_CALL(HostGetMetalBundle, kCallGetMetalBundle, getMetalBundle)
HOST_POINTER_CALL(HostGetMetalDevice, kCallGetMetalDevice, getMetalDevice)
HOST_POINTER_CALL(HostGetEAGLContext, kCallGetEAGLContext, getEAGLContext)
HOST_POINTER_CALL(HostMainContextGLES, kCallMainContextGLES, mainContextGLES)
HOST_POINTER_CALL(HostGetMainCommandQueue, kCallGetMainCommandQueue, getMainCommandQueue)
HOST_POINTER_CALL(HostGetMainColorBuffer, kCallGetMainColorBuffer, getMainColorBuffer)
HOST_POINTER_CALL(HostGetMainDepthBuffer, kCallGetMainDepthBuffer, getMainDepthBuffer)
#undef HOST_POINTER_CALL

void HostStartFrameRendering()
{
    Record(kCallStartFrameRendering);
    if (s_Handlers.startFrameRendering != nullptr)
        s_Handlers.startFrameRendering();
}

void HostEndFrameRendering()
{
    Record(kCallEndFrameRendering);
    if (s_Handlers.endFrameRendering != nullptr)
        s_Handlers.endFrameRendering();
}

void HostSetMainBackBuffer()
{
    Record(kCallSetMainBackBuffer);
    if (s_Handlers.setMainBackBuffer != nullptr)
        s_Handlers.setMainBackBuffer();
}

void HostCrashNow()
{
    if (s_Handlers.crashNow != nullptr)
        s_Handlers.crashNow();
    // Reached without a handler or when the handler returns; it keeps the [[noreturn]] promise of
    // the declaration.
    abort();
}

// [SECTION] Shell handlers
void HostInstallShellHandlers(const HostShellHandlers* handlers)
{
    // The whole table is replaced, not merged: an entry left null in a second table drops the
    // handler the first one had installed. Since it is a copy, the caller's table may go away
    // afterwards.
    s_Handlers = handlers != nullptr ? *handlers : HostShellHandlers{};
}

// [SECTION] Host state
int32_t HostGetTargetFrameRate()
{
    return s_State.targetFrameRate;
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
    // An installed handler answers for every index, and its null is final: there is no fall back
    // to the host's own display.
    if (s_Handlers.getDisplayHandle != nullptr)
        return s_Handlers.getDisplayHandle(index);
    return index == 0 ? &s_Display : nullptr;
}

DisplaySize* HostGetDisplaySize(void* displayHandle)
{
    if (s_Handlers.getDisplaySize != nullptr)
        return s_Handlers.getDisplaySize(displayHandle);
    // The pointer is to the live record, so a caller that keeps it sees later surface creations
    // and the zeros that HostResetRecord writes.
    return displayHandle == &s_Display ? &s_Display.sizeRecord : nullptr;
}

void HostSetDisplaySize(int32_t width, int32_t height)
{
    // Both sides are tested before either is stored, so a refused call can't leave half a size.
    // The empty argument is the return value of a void function.
    FAIL_IF_RET(width <= 0 || height <= 0, , "HostSetDisplaySize: the display size must be positive");
    s_State.displaySize.width = width;
    s_State.displaySize.height = height;
}

// [SECTION] Record of host calls
int HostGetCallCount(const char* name)
{
    if (name == nullptr)
        return 0;
    // The names are constant, so the search needs no lock; it is taken below only to read a count
    // that another thread may be raising.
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
    // Counts calls since the reset, not names still kept: after 5000 calls it gives 5000 although
    // 4096 can be read.
    return ClampToInt(s_RecordedTotal);
}

const char* HostGetRecordedCall(int index)
{
    Mutex::AutoLock lock(s_RecordLock);
    // After 5000 calls the oldest name kept is 5000 - 4096 = 904, so 903 gives null, 904 is read
    // from slot 904 and 4999 from slot 903.
    if (index < 0 || index >= s_RecordedTotal || index < s_RecordedTotal - kHostKeptRecordedCalls)
        return nullptr;
    return s_RecordedCalls[index % kHostKeptRecordedCalls];
}

void HostResetRecord()
{
    {
        Mutex::AutoLock lock(s_RecordLock);
        // The ring's old pointers can stay, because with a total of 0 HostGetRecordedCall refuses
        // every index.
        s_RecordedTotal = 0;
        memset(s_CallCounts, 0, sizeof(s_CallCounts));
    }
    s_State = kInitialState;
    // Only the contents are cleared, so the display's handle and any pointer to its record remain
    // valid; the size reads 0 x 0 until the surface is created again.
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
    {
        // Runs on every enabling call, even when the virtual clock is already on, and takes a new
        // real starting point with it so that pacing begins again from 0.
        s_VirtualTime = 0.0;
        s_VirtualClockRealStart = RealNanosecondsSinceOrigin();
    }
}

void HostPaceVirtualClock(bool paced)
{
    // Read only by waits on the virtual clock, so it may be set before or after that clock is
    // switched on, and it survives the switch.
    s_PaceVirtualClock = paced;
}

void HostAdvanceVirtualClock(double seconds)
{
    // Written as a negated >= so that NaN, for which every comparison is false, is refused along
    // with negatives; isfinite stops infinity. Zero is allowed.
    FAIL_IF_RET(!(seconds >= 0.0) || !isfinite(seconds), , "HostAdvanceVirtualClock: the clock only goes forward");
    // Never sleeps, even when paced: the real time is made up at the next HostWaitUntil. After an
    // advance of 2 s from 0, a paced wait for 1 leaves the virtual clock at 2 and sleeps until 2
    // real seconds after the switch.
    if (s_UseVirtualClock)
        s_VirtualTime += seconds;
}

bool HostWaitUntil(double secondsSinceOrigin)
{
    return WaitUntil(secondsSinceOrigin);
}
