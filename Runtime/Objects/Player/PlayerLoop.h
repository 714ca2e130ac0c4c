#pragma once
// [SECTION] The player loop: one engine frame as a fixed sequence of phase slots.
// The engine core and the optional modules write plain functions into PlayerLoopSlots at
// their start-up and null them at their shut-down; PlayerLoop calls every filled slot in
// the frame's order and skips the empty ones. Main thread only.
//
//   RegisterCorePlayerLoopSlots();        // engine start-up, once
//   ... per display refresh: PlayerLoop();

#include "Runtime/Objects/Player/PlayerLoopSlots.h"

// Writes the engine core's 48 slot functions (engine start-up) / nulls them again.
void RegisterCorePlayerLoopSlots();
void UnregisterCorePlayerLoopSlots();
enum { kCorePlayerLoopSlotCount = 48 };

// One frame. A nested call logs an error and returns at once.
void PlayerLoop();

// Renders every display; with presentNow also ends the device frame and presents.
void PlayerRenderFrame(bool presentNow);
void PlayerPresentFrame();
// Slot 94: ends the device frame and presents (the frame order is in PlayerLoop.cpp).
void PlayerPresentStep();

// Delayed calls of mode 32, then render hook 118 when runVRHook is set.
void RunEndOfFrameCoroutines(bool runVRHook);
// Sleeps 10 ms between load integration steps.
void SleepForLoadIntegration();

// Screenshot capture reuses the render hooks: 111 then 112; 114 then 113; 116 for a display.
void CallCanvasUpdateRenderHooks();
void CallCanvasBatchRenderHooks();
void CallDisplayGUIRenderHook(int displayIndex);
// Clears the sRGB-write flag around render hook 116 for the display.
void RenderDisplayGUI(int displayIndex);

// The last frame's device statistics (seven 64-bit words), copied by the device at present.
unsigned long long* GetLastFrameStats();
