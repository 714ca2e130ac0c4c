#pragma once
// [SECTION] The threading switches, the threading mode and the chosen rendering API.
// How rendering is threaded is decided once at start-up (GfxDeviceCreation.h) from the
// switches read here, the processor count and whether the run is interactive, and never
// revisited. Main thread.
//
//   ParseGfxThreadingSwitches();        // once the command line is stored
//   SetSelectedRenderingAPI(kRenderingAPIMetal);  // the shell's choice at launch
//   ... InitializeGfxDevice(0) ...

#include <stdint.h>

// [SECTION] Threading switches
// g_ForceGfxMode: what the switches (or the start-up code asking for a direct device)
// force.
enum GfxForceMode : int32_t
{
    kGfxForceDirect = 0,          // "force-gfx-direct": no client
    kGfxForceThreaded = 1,        // "force-gfx-mt"
    kGfxForceSingleThreaded = 2,  // "force-gfx-st": a client without a render thread
    kGfxForceNone = 3,
};
extern int32_t g_ForceGfxMode;

// The switches ParseGfxThreadingSwitches recognised, with their leading "-".
struct ConsumedGfxSwitches
{
    enum { kCapacity = 3 };
    const char* names[kCapacity];
    int count;
};
extern ConsumedGfxSwitches g_ConsumedGfxSwitches;

// Clears g_ConsumedGfxSwitches, then tests "force-gfx-direct", "force-gfx-st" and
// "force-gfx-mt" in this order; the first present sets g_ForceGfxMode and is consumed.
// None present: g_ForceGfxMode keeps its value.
void ParseGfxThreadingSwitches();

// [SECTION] Threading mode
enum GfxThreadingMode
{
    kGfxThreadingModeDirect = 0,        // no client
    kGfxThreadingModeThreaded = 1,      // a client with a render thread
    kGfxThreadingModeClientWorker = 2,  // a client without a render thread
};
GfxThreadingMode GetGfxThreadingMode();
void SetGfxThreadingMode(GfxThreadingMode mode);

// Whether a render thread runs (a threaded client's worker), and whether the caller is it.
bool IsRenderThreadPresent();
bool IsRenderThread();

// [SECTION] Rendering API
// The shell's choice at launch: 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal. Until a shell
// chooses, OpenGL ES 2.
enum RenderingAPI : int32_t
{
    kRenderingAPIOpenGLES2 = 2,
    kRenderingAPIOpenGLES3 = 3,
    kRenderingAPIMetal = 4,
};
int32_t GetSelectedRenderingAPI();
void SetSelectedRenderingAPI(int32_t api);
