#pragma once
// [SECTION] The functions of the application shell that the engine calls.
// The engine calls these where a phone's shell would act (frame rate, quit, displays,
// sensors, keyboard, preferences, graphics readiness, present). Each one records its call,
// then forwards to the handler the shell installed for it (HostInstallShellHandlers, at
// process entry); without a handler it gives the headless answer: one display, no sensors,
// a keyboard and preferences that do nothing, no rendering interface. Main thread, except
// the call record, which any thread may write.
//
// Index: [SECTION] Display size record, Frame statistics, Functions the engine calls,
// Shell handlers, Host state, Record of host calls, Clock.

#include <stdint.h>
#include <stddef.h>

// [SECTION] Display size record
// A display's size in pixels. The shell owns one per display and writes it when the
// display's surface is created; the engine's display list points at it.
struct DisplaySize
{
    int32_t width;
    int32_t height;
};

// [SECTION] Frame statistics
// Handed by the engine to the present callback; the shell passes it on and reads none of it.
struct MorvaFrameStats
{
    uint64_t counters64[9];
    int32_t counters32a[2];
    uint64_t counter64b;
    int32_t counters32b[3];
    uint64_t counter64c;
    int32_t counters32c[8];
};

enum
{
    kHostDefaultDisplayWidth = 1280,
    kHostDefaultDisplayHeight = 720,
    kHostKeptRecordedCalls = 4096,  // the call record keeps the most recent calls only
};

// [SECTION] Functions the engine calls (each appends its own name to the call record)
void HostSetTargetFrameRate(int32_t framesPerSecond);  // a script's value, unchanged
void HostRequestQuit();                                // headless: HostIsQuitRequested
void HostDestroyDisplayLink();                         // headless: HostIsDisplayLinkDestroyed
int32_t HostDisplayCount();                            // 1
void HostCreateDisplaySurface(void* displayHandle);    // writes the display's size record
void HostShutdownDisplays();
void HostStartMotionSensors();   // no sensors: nothing to start
void HostUpdateMotionSensors();  // no sensors: no values to pass on
bool HostIsGyroAvailable();      // false
void HostPollControllers();      // no controllers: nothing to report
// The connected controllers as the shell counts and names them: -1 when no shell answers
// (the input layer then answers from its stand-in list). Not recorded: the engine asks
// these every time a script lists the joysticks.
int32_t HostControllersCount();
void HostControllerName(int32_t index, char* buffer, size_t size);  // "" without a shell
bool HostHasLaunchStoryboard();  // false
void PlayerPrefsSynchronize();   // no preferences store: nothing to write

// The on-screen keyboard (no keyboard: every query answers false, empty or zero). The type
// index is 0..7; the text and placeholder are UTF-8 (null: empty).
void HostKeyboardCreate(int32_t typeIndex, bool autocorrection, bool multiline, bool secure, bool alert,
                        const char* text, const char* placeholder);
void HostKeyboardShow();
void HostKeyboardHide();
void HostKeyboardSetText(const char* text);
const char* HostKeyboardGetText();  // UTF-8, valid until the next keyboard call; never null
bool HostKeyboardIsActive();
bool HostKeyboardIsDone();
bool HostKeyboardWasCanceled();
void HostKeyboardSetInputHidden(bool hidden);
bool HostKeyboardExists();
void HostKeyboardGetSelection(int32_t* location, int32_t* length);  // (0, 0) without a keyboard

// Rendering: the headless answers are "nothing" and null, and rendering interface 0 (none).
void HostRepaint();                        // one engine frame
void HostNotifyGfxInited();                // the graphics device exists
void HostPresent(const MorvaFrameStats* stats);
int32_t MorvaSelectedRenderingAPI();       // 0 none, 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal
void HostInitMainDisplayRendering();
void* HostGetMetalBundle();
void* HostGetMetalDevice();
void* HostGetEAGLContext();                // the master OpenGL ES context
void* HostMainContextGLES();               // the main display surface's OpenGL ES context
void* HostGetMainCommandQueue();
void* HostGetMainColorBuffer();
void* HostGetMainDepthBuffer();
void HostStartFrameRendering();           // the frame's drawable is taken
void HostEndFrameRendering();
void HostSetMainBackBuffer();

// Ends the process at once, without clean-up (SIGABRT). Not recorded: nothing would read it.
[[noreturn]] void HostCrashNow();

// [SECTION] Shell handlers
// One entry per function above; a null entry keeps that function's headless answer. The
// table is copied. Null uninstalls every handler.
struct HostShellHandlers
{
    void (*setTargetFrameRate)(int32_t framesPerSecond);
    void (*requestQuit)();
    void (*destroyDisplayLink)();
    int32_t (*displayCount)();
    void (*createDisplaySurface)(void* displayHandle);
    void (*shutdownDisplays)();
    void (*startMotionSensors)();
    void (*updateMotionSensors)();
    bool (*isGyroAvailable)();
    bool (*hasLaunchStoryboard)();
    void (*playerPrefsSynchronize)();
    void (*repaint)();
    void (*notifyGfxInited)();
    void (*present)(const MorvaFrameStats* stats);
    int32_t (*selectedRenderingAPI)();
    void (*initMainDisplayRendering)();
    void* (*getMetalBundle)();
    void* (*getMetalDevice)();
    void* (*getEAGLContext)();
    void* (*mainContextGLES)();
    void* (*getMainCommandQueue)();
    void* (*getMainColorBuffer)();
    void* (*getMainDepthBuffer)();
    void (*endFrameRendering)();
    void (*setMainBackBuffer)();
    void (*crashNow)();  // must not return; abort() follows if it does
    void (*keyboardCreate)(int32_t typeIndex, bool autocorrection, bool multiline, bool secure, bool alert,
                           const char* text, const char* placeholder);
    void (*keyboardShow)();
    void (*keyboardHide)();
    void (*keyboardSetText)(const char* text);
    const char* (*keyboardGetText)();
    bool (*keyboardIsActive)();
    bool (*keyboardIsDone)();
    bool (*keyboardWasCanceled)();
    void (*keyboardSetInputHidden)(bool hidden);
    bool (*keyboardExists)();
    void (*keyboardGetSelection)(int32_t* location, int32_t* length);
    void (*pollControllers)();
    int32_t (*controllersCount)();
    void (*controllerName)(int32_t index, char* buffer, size_t size);
    // The shell's displays in place of the host's one (HostGetDisplayHandle, HostGetDisplaySize).
    void* (*getDisplayHandle)(int32_t index);
    DisplaySize* (*getDisplaySize)(void* displayHandle);
    void (*startFrameRendering)();
};
void HostInstallShellHandlers(const HostShellHandlers* handlers);

// [SECTION] Host state (not recorded: tests read it every frame)
int32_t HostGetTargetFrameRate();  // the last value set, unchanged; 0 until set
bool HostIsQuitRequested();
bool HostIsDisplayLinkDestroyed();
// Null outside 0..HostDisplayCount()-1. With the shell's handlers, the shell's displays.
void* HostGetDisplayHandle(int32_t index);
// The display's size record; null for a handle that is not one of the displays. All zero
// until the display's surface is created.
DisplaySize* HostGetDisplaySize(void* displayHandle);
// The display's size in pixels from now on (1280 x 720 at start); the size record receives
// it at the next surface creation. Sizes of 0 or less are refused with an error.
void HostSetDisplaySize(int32_t width, int32_t height);

// [SECTION] Record of host calls (tests)
// Counts are calls since the last reset; the record keeps the names of the last
// kHostKeptRecordedCalls calls, so that it stays bounded in a long run.
int HostGetCallCount(const char* name);      // 0 for a name that is not a recorded function
int HostGetRecordedCallCount();
const char* HostGetRecordedCall(int index);  // in call order; null when not (or no longer) kept
// Clears the record and the host's state (frame rate, quit, display link, display size and
// size record). The clock and the installed handlers are left as they are.
void HostResetRecord();

// [SECTION] Clock
// Seconds since the host's clock was first read. Real (monotonic) by default; a test
// switches to the virtual clock, which starts at 0 each time it is switched on and stands
// still until advanced.
double HostGetTime();
void HostUseVirtualClock(bool enable);
// Forward only: negative and non-finite amounts are refused. Nothing under the real clock.
void HostAdvanceVirtualClock(double seconds);
// While paced (off by default), a wait on the virtual clock also sleeps until the real clock
// has run as long since the virtual clock was switched on: the virtual clock moves in the
// steps it is asked for, but never runs ahead of the real one (a play's frames keep their
// fixed step while time-outs stay real).
void HostPaceVirtualClock(bool paced);
// Sleeps on the real clock until that time, or moves the virtual clock forward to it. A
// real sleep that a signal interrupts returns early with false (the caller looks at what
// the signal asked); true once the time is reached.
bool HostWaitUntil(double secondsSinceOrigin);
