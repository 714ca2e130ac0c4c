#pragma once
// [SECTION] Device creation and the threading decision.
// At graphics start-up the engine creates exactly one graphics device and decides, once,
// how rendering is threaded: which renderer kind is made, whether callers talk to the real
// device directly or through a recording client, and whether that client hands its
// commands to a render thread. This library is the one that links the back ends. Main
// thread, before any other thread uses the device.
//
//   ParseGfxThreadingSwitches();            // process start (GfxDeviceSetup.h)
//   GfxDevice* device = InitializeGfxDevice(0);
//   if (device == nullptr) ... "gfx device initialization failed" ...
//   ...
//   DestroyGfxDevice();                     // player shut-down
//
// Index: [SECTION] Creation flags, Decision, Creation, Frame end, Test seam.

#include <stdint.h>

class GfxDevice;
class GfxDeviceClient;

// [SECTION] Creation flags
enum GfxCreationFlags : uint32_t
{
    kGfxCreateThreaded = 0x01,         // the client records into a stream for a render thread
    kGfxCreatePassedOn = 0x02,         // handed to the real-device factory, which ignores it
    kGfxCreateDirect = 0x04,           // the real device only, no client
    kGfxCreateNoRealDevice = 0x08,     // a client without a real device
    kGfxCreateNeverStartThread = 0x10,
    kGfxCreateSecondary = 0x20,        // not made current; no engine-wide set-up around it
};

// [SECTION] Decision
// What InitializeGfxDevice decides before creating (its steps 3 to 6).
struct GfxDeviceCreationDecision
{
    bool threaded;            // the client would hand its commands to a render thread
    int32_t rendererKind;     // GfxDeviceRenderer; 4 when the shell's API is unknown
    uint32_t creationFlags;   // GfxCreationFlags, without the caller's flags
    bool usesClient;          // no kGfxCreateDirect: the recording client's path
    int32_t threadingMode;    // GfxThreadingMode the creation would set
    uint32_t commandStreamSize;  // the client's stream, bytes
};

// From g_ForceGfxMode, the processor count, whether the run is interactive and the shell's
// rendering API (each of the last three as the test seam may script it).
GfxDeviceCreationDecision DecideGfxDeviceCreation();

// Whether a renderer kind may be created behind the client (only Metal of the kinds the
// system makes).
bool IsRendererKindThreadable(int32_t rendererKind);

// [SECTION] Creation
// The whole start-up sequence: the graphics-jobs switch, the engine callbacks before the
// device, the decision, creation, then (unless kGfxCreateSecondary) the device made
// current, the capabilities finished, the texture-id map made, the back buffer bound, the
// frame-end hook registered in the player loop; last the shell is told graphics are
// ready. Null when the device could not be created; nothing is registered then.
GfxDevice* InitializeGfxDevice(uint32_t flags);
// kGfxCreateDirect: the real device alone. Otherwise a GfxDeviceClient in front of it,
// handing its commands to a render thread when kGfxCreateThreaded is set (and
// kGfxCreateNeverStartThread is not); null, with nothing left behind, when the real
// device cannot be made.
GfxDevice* CreateGfxDevice(int32_t rendererKind, uint32_t creationFlags);
// Makes the real device, gives it to the client (whose worker then owns it), registers it
// and, when startThread, starts the render thread "MorvaGfxDeviceWorker". Null when the
// real device cannot be made.
GfxDevice* CreateAndStartRealDevice(GfxDeviceClient& client, int32_t rendererKind, bool startThread);
// The back ends' factory: kinds 8, 11 and 17 give the null device until the OpenGL ES
// device exists; Metal without its back end, kind 4 and unknown kinds give null.
GfxDevice* CreateRealGfxDevice(int32_t rendererKind);
// Destroys the current device (freed in the graphics-device label), clears the pointer,
// unregisters the frame-end hook, then shuts down the shared vertex-declaration cache and
// the texture-id map; nothing without a device.
void DestroyGfxDevice();

// [SECTION] Frame end
// The player loop's graphics end-of-frame slot: on a device that leaves its frame end to
// the loop (ShouldProcessFrameEnd false), waits for its pending job fences and moves the
// dynamic vertex buffer to the next frame.
void GfxDeviceFrameEndHook();
// Writes the hook into its player-loop slot / clears it.
void RegisterGfxJobsPlayerLoopCallbacks();
void UnregisterGfxJobsPlayerLoopCallbacks();
enum { kGfxDeviceFrameEndPlayerLoopSlot = 66 };

// [SECTION] Test seam (off the command line)
// Zero or -1 fields mean "as the machine and the shell say".
struct GfxDeviceCreationSeam
{
    bool refuseCreation = false;      // CreateGfxDevice gives null
    int32_t renderingAPI = -1;        // in place of GetSelectedRenderingAPI
    int32_t processorCount = 0;       // in place of GetProcessorCount
    int32_t interactive = -1;         // 0 or 1 in place of IsInteractiveSession
    uint32_t commandStreamSize = 0;   // in place of 8 MiB
    // Makes the real device of any kind in place of the back ends.
    GfxDevice* (*createRealDevice)(int32_t rendererKind) = nullptr;
};
void SetGfxDeviceCreationSeam(const GfxDeviceCreationSeam& seam);
void ResetGfxDeviceCreationSeam();
// The start-up scenario's switch: CreateGfxDevice fails as a device that cannot be made.
void SetGfxDeviceCreationRefused(bool refused);
