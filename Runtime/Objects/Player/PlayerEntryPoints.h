#pragma once
// [SECTION] Small engine functions the application shell calls besides the life cycle:
// the per-frame input step, the rendering interface choice, the display list, orientation
// and surface queries, sensor and controller values, back-end forwards. Main thread.

#include <stdint.h>

#include "Platform/Host/HostShell.h"  // DisplaySize, the shell's size record of a display

typedef void* DisplayHandle;

struct DisplayEntry
{
    DisplayHandle handle;      // null: empty entry
    DisplaySize* size;         // written by the shell
};

enum { kMaxDisplays = 8 };

void PlayerPreFrame();
void ApplyPendingKeyboardUpdate();

// Rendering interface codes: 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal. The shell's choice is
// kept with the device set-up (GetSelectedRenderingAPI), which device creation reads.
int32_t SelectRenderingApis(int32_t capacity, int32_t* apis);
int32_t CurrentRenderingApi();
void SetCurrentRenderingApi(int32_t api);

bool GlesHasExtension(const char* name);
void GlesCreateSurfaceBuffers(void* surface, void* secondSurface, int32_t flags);
void RecreateGlesSurface(void* surface, void* secondSurface, int32_t width, int32_t height);
void BackEndSurfaceCall(int32_t index, int32_t value);
// Refused (false) for the sentinel 0xdeaddeaddeaddead.
bool SetBackEndCallback(void* function);
void FinishRenderingForOrientation();

// The script-requested size where one is set, else the size rendered at.
void RequestedResolution(int32_t* width, int32_t* height);
bool IsOrientationAllowed(int32_t orientation);
bool IsOrientationChangeRequested();
// The requested orientation while a request is pending, else the current one.
int32_t RequestedOrientation();
bool IsAutorotating();
void ClearOrientationRequest();
// The view's size and orientation; answers the orientation stored (corrected to the size's
// aspect; 0 for an unknown orientation).
int32_t UpdateScreenOrientationAndSize(int32_t orientation, int32_t width, int32_t height);
bool HasLaunchStoryboard();

// The OpenGL ES surfaces' hooks: kind 0 binds for drawing, 1 for reading, and the
// device's cached bindings follow; the context made current on this thread; an extension
// of the current context; the framebuffer the pair renders into.
void BindEngineFramebuffer(int32_t kind, uint32_t framebuffer);
void NotifyCurrentContextGLES(void* context);
bool HasRenderingExtension(const char* name);
void AttachFramebufferToBuffers(void* colorSurface, void* depthSurface, uint32_t framebuffer);
// The display's size record is stale (its surface was re-created).
void InvalidateDisplaySize(DisplayHandle handle);

// Displays: at most kMaxDisplays entries; each entry's size record is the shell's
// (HostGetDisplaySize).
void UpdateDisplayList(const DisplayHandle* handles, int32_t count);
void MarkDisplaySurfaceLost(DisplayHandle handle);
const DisplayEntry* GetDisplay(int32_t index);
uint32_t GetDisplayCount();
bool IsDisplayRendered(int32_t index);
bool IsDisplayListChangePending();
void ClearDisplayListChangePending();
int32_t RelativeMousePosition(float x, float y, float* outX, float* outY);

void SetJoystickAxis(uint32_t joystick, int32_t axis, float value);
void SetJoystickButton(uint32_t button, int32_t pressed);
int32_t KeyCodeForName(const char* name);
void SetGyroRotationRate(float x, float y, float z);
void SetDeviceMotionRotationRate(float x, float y, float z);
void SetGravity(float x, float y, float z);
void SetUserAcceleration(float x, float y, float z);
void SetAttitude(double x, double y, double z, double w);
void SetAcceleration(float x, float y, float z, double timestamp);
bool IsGyroAvailable();

typedef void (*ShellLogCallback)(const char* message, int logType);
void SetLogCallback(ShellLogCallback callback);
