#pragma once
// [SECTION] Graphics device creation and the threading mode.
// Graphics start-up creates the one device and installs it (SetGfxDevice); shut-down
// destroys it. This build has no render thread: whatever the threading mode, the device
// is driven directly from the main thread. Main thread.
//
//   ReadGfxThreadingSwitches();          // command-line parsing
//   GfxDevice* device = CreateGfxDevice();
//   if (device == nullptr) { ... launch failure ... }
//   ...
//   DestroyGfxDevice();

class GfxDevice;

enum GfxThreadingMode
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeThreaded = 1,
    kGfxThreadingModeClientWorker = 2,
};

// "force-gfx-direct" (direct), "force-gfx-st" (client worker), "force-gfx-mt" (threaded),
// tested in that order; the first present wins. Without any, direct.
void ReadGfxThreadingSwitches();
GfxThreadingMode GetGfxThreadingMode();
void SetGfxThreadingMode(GfxThreadingMode mode);

// A GfxDeviceNull, installed as the current device; the device already installed when one
// was created before. Null when creation is refused.
GfxDevice* CreateGfxDevice();
// Uninstalls and deletes the device made by CreateGfxDevice; nothing without one.
void DestroyGfxDevice();
// Tests: makes CreateGfxDevice fail (as a device that cannot be created).
void SetGfxDeviceCreationRefused(bool refused);

// False: rendering is direct in this build.
bool IsRenderThreadPresent();
// Whether the caller is the render thread (never, without one).
bool IsRenderThread();
