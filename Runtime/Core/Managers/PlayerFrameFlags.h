#pragma once
// [SECTION] Player frame flags: process-wide values that describe the player from frame
// to frame. The player loop and the shell's frame steps write them, the simulation and
// render steps read them. Main thread only; no checks, no locking.

#include <stdint.h>

enum PlayerPauseState : int32_t
{
    kPlayerRunning = 0,
    kPlayerPausing = 1,
    kPlayerPaused = 2,
};

// The world-is-playing flag as captured at the start of the current player-loop pass; the
// player loop assigns it there, before any step (there is no setter).
extern bool g_IsWorldPlayingThisFrame;
inline bool IsWorldPlayingThisFrame() { return g_IsWorldPlayingThisFrame; }

// The next present step presents even when the device presents only on request.
bool GetPresentRequested();
void SetPresentRequested(bool requested);

// A frame was rendered and not yet presented.
bool GetFrameRenderedNotPresented();
void SetFrameRenderedNotPresented(bool pending);

// This pass renders and presents; the shell's frame step sets it before each pass.
bool IsFrameRenderingEnabled();
void SetFrameRenderingEnabled(bool enabled);

// Passes update their cameras as batch mode does, drawing and presenting nothing, while the
// rest of the frame (canvases, end-of-frame coroutines) runs as ever: a headless play that
// keeps only some frames' pictures draws just those (software rasterising is most of its
// cost). Nothing reads the pixels of a frame not drawn.
bool IsFrameDrawingSkipped();
void SetFrameDrawingSkipped(bool skipped);

// Frames per second the game asked for; -1 or 0 = the platform default. Stored as given:
// the shell clamps when it sets up its frame driver.
int GetTargetFrameRate();
void SetTargetFrameRate(int framesPerSecond);

int GetPlayerPauseState();
void SetPlayerPauseState(int state);

// The player's screenshot request (a file name in the documents folder, the super-size
// factor, clamped by the player). The player installs it at start-up and removes it at
// shut-down, so the scripting bindings below it reach it; without one a request is dropped.
typedef void (*ScreenshotRequestFunction)(const char* fileName, int superSize);
ScreenshotRequestFunction GetScreenshotRequestFunction();
void SetScreenshotRequestFunction(ScreenshotRequestFunction function);
