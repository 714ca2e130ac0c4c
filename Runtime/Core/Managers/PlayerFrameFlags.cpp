/*
 * Stores the values by which the player loop, the shell and the render steps tell one another
 * about the current frame. The setters store what they are given and trigger nothing; a change
 * takes effect when some step next reads it.
 */
#include "Runtime/Core/Managers/PlayerFrameFlags.h"

bool g_IsWorldPlayingThisFrame = false;

namespace
{
    // Both present flags start true, so a present is already due before any step has set them.
    bool s_PresentRequested = true;
    bool s_FrameRenderedNotPresented = true;
    bool s_FrameRenderingEnabled = true;
    bool s_FrameDrawingSkipped = false;
    int s_TargetFrameRate = -1;
    int s_PlayerPauseState = kPlayerRunning;
    // Null until a function is installed, so callers must test the pointer before calling through
    // it.
    ScreenshotRequestFunction s_ScreenshotRequest = nullptr;
}

bool GetPresentRequested() { return s_PresentRequested; }
void SetPresentRequested(bool requested) { s_PresentRequested = requested; }

bool GetFrameRenderedNotPresented() { return s_FrameRenderedNotPresented; }
void SetFrameRenderedNotPresented(bool pending) { s_FrameRenderedNotPresented = pending; }

bool IsFrameRenderingEnabled() { return s_FrameRenderingEnabled; }
void SetFrameRenderingEnabled(bool enabled) { s_FrameRenderingEnabled = enabled; }

bool IsFrameDrawingSkipped() { return s_FrameDrawingSkipped; }
void SetFrameDrawingSkipped(bool skipped) { s_FrameDrawingSkipped = skipped; }

int GetTargetFrameRate() { return s_TargetFrameRate; }
void SetTargetFrameRate(int framesPerSecond) { s_TargetFrameRate = framesPerSecond; }

int GetPlayerPauseState() { return s_PlayerPauseState; }
void SetPlayerPauseState(int state) { s_PlayerPauseState = state; }

ScreenshotRequestFunction GetScreenshotRequestFunction() { return s_ScreenshotRequest; }
void SetScreenshotRequestFunction(ScreenshotRequestFunction function) { s_ScreenshotRequest = function; }
