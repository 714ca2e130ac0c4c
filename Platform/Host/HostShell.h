#pragma once
// [SECTION] The headless host in place of the application shell.
// The engine calls these functions where a phone's shell would act (frame rate, quit,
// displays, sensors, keyboard, preferences). The headless host has one display, no
// sensors, and a keyboard and preferences that do nothing; it records every call so that
// tests can see what the engine asked for. Main thread, except the call record, which any
// thread may write.
//
// Index: [SECTION] Display size record, Functions the engine calls, Host state,
// Record of host calls, Clock, Frame driver.

#include <stdint.h>

// [SECTION] Display size record
// A display's size in pixels. The shell owns one per display and writes it when the
// display's surface is created; the engine's display list points at it.
struct DisplaySize
{
    int32_t width;
    int32_t height;
};

enum
{
    kHostDefaultTargetFrameRate = 30,
    kHostDefaultDisplayWidth = 1280,
    kHostDefaultDisplayHeight = 720,
    kHostKeptRecordedCalls = 4096,  // the call record keeps the most recent calls only
};

// [SECTION] Functions the engine calls (each appends its own name to the call record)
void HostSetTargetFrameRate(int32_t framesPerSecond);  // any value; see HostGetTargetFrameRate
void HostRequestQuit();                                // ends the frame driver's run
void HostDestroyDisplayLink();                         // ends the frame driver's run too
int32_t HostDisplayCount();                            // 1
void HostCreateDisplaySurface(void* displayHandle);    // writes the display's size record
void HostShutdownDisplays();
void HostStartMotionSensors();   // no sensors: nothing to start
void HostUpdateMotionSensors();  // no sensors: no values to pass on
bool HostIsGyroAvailable();      // false
void HideKeyboard();             // no keyboard: nothing to hide
void ApplyKeyboardShowRequest(); // no keyboard: nothing to show
bool HostHasLaunchStoryboard();  // false
void PlayerPrefsSynchronize();   // no preferences store: nothing to write
void HostNotifyGfxInited();      // the graphics device exists; no surfaces to set up here

// [SECTION] Host state (not recorded: the frame driver and tests read it every frame)
int32_t HostGetTargetFrameRate();  // kHostDefaultTargetFrameRate until set, or when set to 0 or less
bool HostIsQuitRequested();
bool HostIsDisplayLinkDestroyed();
void* HostGetDisplayHandle(int32_t index);  // null outside 0..HostDisplayCount()-1
// The display's size record; null for a handle that is not one of the host's displays.
// All zero until the display's surface is created.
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
// size record). The clock is left as it is.
void HostResetRecord();

// [SECTION] Clock
// Seconds since the host's clock was first read. Real (monotonic) by default; a test
// switches to the virtual clock, which starts at 0 each time it is switched on and stands
// still until advanced.
double HostGetTime();
void HostUseVirtualClock(bool enable);
// Forward only: negative and non-finite amounts are refused. Nothing under the real clock.
void HostAdvanceVirtualClock(double seconds);

// [SECTION] Frame driver
// Calls tick once per frame until it answers false, a quit was requested or the display
// link was destroyed (checked before every frame, so a run after a quit ticks nothing).
// The first frame runs at once; each later one is due one interval of the target frame
// rate (read again after every frame) after the previous one's due time, so the pace does
// not drift. A frame that ends more than an interval past the next due time starts the
// schedule again from then, rather than running the missed frames in a burst.
// Under the real clock it sleeps until the due time. Under the virtual clock it never
// sleeps: it moves the clock forward to the due time, so frames that take no time advance
// it by one interval each (the last frame's included). Returns the number of ticks.
typedef bool (*HostTickFunction)(void* userData);
int64_t HostRunFrames(HostTickFunction tick, void* userData);
