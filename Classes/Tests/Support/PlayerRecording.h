#pragma once
// A recording stand-in of the player's entry points (PlayerLifecycle.h, PlayerEntryPoints.h)
// and of the shell's engine-facing helpers (ShellEngineHelpers.h), linked into the shell's
// tests in place of the engine. Every call is recorded as "Name" or "Name(arguments)";
// answers come from the script. Where the engine calls back into the shell, the stand-in
// does too: graphics start calls HostNotifyGfxInited, each frame presents (HostPresent),
// the first display request makes the host's display surface, a scripted quit in a frame
// quits as the engine would (PlayerQuit, then HostRequestQuit). Orientation and size
// entry points use the engine's screen state and screen manager themselves.

#include <stdint.h>

#include <string>
#include <vector>

struct PlayerRecordingScript
{
    std::vector<int32_t> renderingApis = {2};  // what SelectRenderingApis answers
    int32_t backgroundBehavior = 0;
    int32_t displayLinkTargetFrameRate = 30;
    bool quitInNextFrame = false;
    bool stopInNextFrame = false;
    bool useOSAutorotation = false;
    bool disableDepthAndStencil = false;
    int32_t antiAliasingSamples = 0;
    bool linearColorSpace = false;
    // PlayerLaunch makes the screen manager: its default request (5: automatic rotation)
    // and the orientations it enables for automatic rotation (bit o for orientation o).
    int32_t defaultOrientation = 3;
    uint32_t autorotationMask = 30;
    int32_t accelerometerFrequency = 0;  // PlayerSettingAccelerometerFrequency
    // What GetCurrentRenderCommandBuffer answers (an mtl::CommandBuffer, not retained).
    void* renderCommandBuffer = nullptr;
};

class ScreenManagerIPhone;
// The screen manager PlayerLaunch made (null before).
ScreenManagerIPhone* PlayerRecordingScreenManager();

std::vector<std::string>& PlayerRecordingCalls();
PlayerRecordingScript& PlayerRecordingAnswers();
// Called after each recorded call with its record text.
void SetPlayerRecordingObserver(void (*observer)(const std::string& call));
// The record, the script, the pause state, the display and the screen state back to the start.
void PlayerRecordingReset();
// Recorded calls whose name (the text before any "(") is name.
int PlayerRecordingCount(const std::string& name);
bool PlayerRecordingIsPaused();

// The handles the last UpdateDisplayList passed.
std::vector<void*>& PlayerRecordingDisplayList();

// The surface hooks' calls (context changes, engine surfaces made, attached and destroyed,
// blits, captures, size invalidations, surface releases), apart from the main record.
std::vector<std::string>& PlayerRecordingSurfaceCalls();

// The engine surfaces the OpenGL ES hooks made: what each wraps.
struct RecordedSurface
{
    bool isColor;
    bool storageless;
    uint32_t texture;
    uint32_t renderbuffer;
    uint32_t format;
    uint32_t framebuffer;  // from AttachFramebufferToBuffers
    int32_t width, height, samples;
    // Metal: the textures wrapped (colour and resolve, or depth and stencil); not retained.
    void* metalTexture;
    void* metalSecondTexture;
};
// Null for a handle the recording did not make (or destroyed).
const RecordedSurface* PlayerRecordingSurface(const void* handle);
int PlayerRecordingLiveSurfaceCount();
// What IsScreenshotRequested answers (false at reset).
void PlayerRecordingRequestScreenshot(bool requested);

// The input the shell handed over: keys by name (codes from KeyCodeForName), joystick axes,
// the motion values' setters recorded as "SetGravity(x, y, z)" and the like in the main
// record, and acceleration samples (any thread) apart from it.
bool PlayerRecordingKeyState(const char* name);
float PlayerRecordingJoystickAxis(uint32_t joystick, int32_t axis);
struct RecordedAcceleration
{
    float x, y, z;
    double timestamp;
};
std::vector<RecordedAcceleration> PlayerRecordingAccelerations();
