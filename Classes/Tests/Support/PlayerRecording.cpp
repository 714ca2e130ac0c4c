/*
 * Implements the player entry points that the shell calls by writing each call down as text and
 * answering from a script, with no engine running. Most calls go through Record into one list, and
 * graphics surface calls go into a second, so each sequence can be checked apart. Some entry
 * points also act: they make a real screen manager, present frames or call back into the host.
 * PlayerRecordingReset clears this state between tests, except for live surfaces and key codes.
 */
#include "Classes/Tests/Support/PlayerRecording.h"

#include <stdio.h>

#include <map>
#include <mutex>

#include <GLES3/gl3.h>

#include "Classes/ShellEngine/FrameScreenshots.h"
#include "Classes/ShellEngine/PlayScript.h"
#include "Classes/ShellEngine/ShellEngineHelpers.h"
#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Platform/Graphics/GLFunctions.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Host/HostKeyboard.h"
#include "Runtime/Core/Managers/ScreenManagerIPhone.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"

namespace
{
    std::vector<std::string> s_Calls;
    PlayerRecordingScript s_Script;
    void (*s_Observer)(const std::string&) = nullptr;
    bool s_Paused = false;
    int32_t s_CurrentApi = 2;
    // The single display this player knows; a null handle means there is none. GetDisplay hands
    // out its address.
    DisplayEntry s_Display = {};
    // False until GetDisplay has asked the host for a surface; UpdateDisplayList clears it, so
    // that a new list asks again.
    bool s_DisplaySurfaceMade = false;
    // Owned here and also registered through SetScreenManager, so both references are dropped
    // together in DropScreenManager.
    ScreenManagerIPhone* s_ScreenManager = nullptr;
    // Outlasts PlayerRecordingReset, so a code that a caller looked up once stays valid in later
    // tests.
    std::map<std::string, int32_t> s_KeyCodes;
    std::map<int32_t, bool> s_KeyStates;
    std::map<std::pair<uint32_t, int32_t>, float> s_JoystickAxes;
    // Guards s_Accelerations only. The other records have no lock, so calls that reach them must
    // not overlap on different threads.
    std::mutex s_AccelerationLock;
    std::vector<RecordedAcceleration> s_Accelerations;

    // %g drops trailing zeros, so 0.5, 0 and -1 give "(0.5, 0, -1)"; expected strings have to be
    // written that way.
    std::string Vector(float x, float y, float z)
    {
        char text[96];
        snprintf(text, sizeof(text), "(%g, %g, %g)", x, y, z);
        return text;
    }

    void DropScreenManager()
    {
        // A manager that a test registered in place of this one stays registered. Ours is
        // unregistered before the delete, so GetScreenManagerPtr() does not hand out freed memory.
        if (s_ScreenManager != nullptr && GetScreenManagerPtr() == s_ScreenManager)
            SetScreenManager(nullptr);
        delete s_ScreenManager;
        s_ScreenManager = nullptr;
    }

    // The call is already in the list when the observer runs, but the entry point's later work is
    // not done yet: during PlayerPause(1) the observer still sees the old paused flag.
    void Record(const std::string& call)
    {
        s_Calls.push_back(call);
        if (s_Observer != nullptr)
            s_Observer(call);
    }

    // A bool converts to 1 or 0, so batch mode reads PlayerFrameStep(1).
    std::string Int(int64_t value)
    {
        return std::to_string(value);
    }
}

// The calls and the answers are handed out by reference, so tests clear the one and fill in the
// other in place.
std::vector<std::string>& PlayerRecordingCalls() { return s_Calls; }
PlayerRecordingScript& PlayerRecordingAnswers() { return s_Script; }
void SetPlayerRecordingObserver(void (*observer)(const std::string&)) { s_Observer = observer; }
bool PlayerRecordingIsPaused() { return s_Paused; }

// Declared ahead because the lists it clears are defined further down.
static void ResetRecordedDisplays();

void PlayerRecordingReset()
{
    ResetRecordedDisplays();
    s_Calls.clear();
    s_Script = PlayerRecordingScript();
    DropScreenManager();
    ResetIPhoneScreenState();
    s_Observer = nullptr;
    s_Paused = false;
    s_CurrentApi = 2;
    s_Display = DisplayEntry{};
    s_DisplaySurfaceMade = false;
    s_KeyStates.clear();
    s_JoystickAxes.clear();
    std::lock_guard<std::mutex> guard(s_AccelerationLock);
    s_Accelerations.clear();
}

ScreenManagerIPhone* PlayerRecordingScreenManager() { return s_ScreenManager; }

// Compares the text before the first parenthesis: PlayerPause matches "PlayerPause(1)" but not
// "SetPlayerPause(1, 0)". For a call without arguments find gives npos, and substr takes the whole
// text. Surface calls are not counted.
int PlayerRecordingCount(const std::string& name)
{
    int count = 0;
    for (const std::string& call : s_Calls)
        count += call.substr(0, call.find('(')) == name;
    return count;
}

// [SECTION] PlayerLifecycle.h
void PlayerRecordStartTime() { Record("PlayerRecordStartTime"); }

void PlayerParseCommandLine(int32_t argc, const char* const* argv)
{
    // The count comes first and the arguments follow: two arguments app and -x give
    // "PlayerParseCommandLine(2, app, -x)".
    std::string call = "PlayerParseCommandLine(" + Int(argc);
    for (int32_t i = 0; i < argc; ++i)
        call += std::string(", ") + argv[i];
    Record(call + ")");
}

// The engine's start makes the screen manager, which asks for the default orientation.
void PlayerLaunch(const char* bundlePath)
{
    Record(std::string("PlayerLaunch(") + (bundlePath != nullptr ? bundlePath : "null") + ")");
    DropScreenManager();
    s_ScreenManager = new ScreenManagerIPhone();
    SetScreenManager(s_ScreenManager);
    // The two masks are one bit apart. The script uses bit n for orientation n and the manager bit
    // n - 1, so orientation 3 is tested with 1u << 3 = 8 and passed on as 1 << 2 = 4.
    for (int32_t orientation = 1; orientation <= 4; ++orientation)
        s_ScreenManager->SetAllowedOrientation(1 << (orientation - 1), (s_Script.autorotationMask & (1u << orientation)) != 0);
    // Requested last, when the manager is registered and knows which orientations are allowed.
    s_ScreenManager->RequestOrientation(s_Script.defaultOrientation);
}

void PlayerStartGraphics(bool forceDirectRendering)
{
    Record("PlayerStartGraphics(" + Int(forceDirectRendering) + ")");
    // There is no graphics start to wait for, so the host is told at once, within the call.
    HostNotifyGfxInited();
}

void PlayerStartFirstScene() { Record("PlayerStartFirstScene"); }

namespace
{
    // The common end of both frame calls: it presents with zeroed statistics, then carries out at
    // most one scripted ending. If both flags are set, quit wins and the stop waits for the next
    // frame.
    void EndFrame()
    {
        MorvaFrameStats stats = {};
        HostPresent(&stats);
        if (s_Script.quitInNextFrame)
        {
            // Cleared before calling out, so a frame run from inside the quit request does not ask
            // again.
            s_Script.quitInNextFrame = false;
            Record("PlayerQuit");
            HostRequestQuit();
        }
        else if (s_Script.stopInNextFrame)
        {
            s_Script.stopInNextFrame = false;
            // Recorded under the same name as a quit, but what follows takes down the display link
            // and requests no quit.
            Record("PlayerQuit");
            HostDestroyDisplayLink();
        }
    }
}

void PlayerFrame()
{
    Record("PlayerFrame");
    EndFrame();
}

void PlayerFrameStep(bool batchMode)
{
    Record("PlayerFrameStep(" + Int(batchMode) + ")");
    EndFrame();
}

void PlayerSetFocus(int32_t focus) { Record("PlayerSetFocus(" + Int(focus) + ")"); }

// Writes the same flag as SetPlayerPause, so PlayerIsPaused() reports whichever came last; any
// nonzero value counts as paused.
void PlayerPause(int32_t pause)
{
    Record("PlayerPause(" + Int(pause) + ")");
    s_Paused = pause != 0;
}

void SetPlayerPause(int32_t state, bool notify)
{
    Record("SetPlayerPause(" + Int(state) + ", " + Int(notify) + ")");
    s_Paused = state != 0;
}

bool PlayerIsPaused() { return s_Paused; }
void PlayerWillPause() { Record("PlayerWillPause"); }
void PlayerWillResume() { Record("PlayerWillResume"); }
void PlayerLowMemory() { Record("PlayerLowMemory"); }
// Writes the same text as the scripted endings in EndFrame, so a count of PlayerQuit takes in
// both.
void PlayerQuit() { Record("PlayerQuit"); }

// [SECTION] PlayerEntryPoints.h
void PlayerPreFrame() { Record("PlayerPreFrame"); }

void ApplyPendingKeyboardUpdate()
{
    Record("ApplyPendingKeyboardUpdate");
    ShowPendingKeyboard();
}

// Copies the scripted APIs in order until the caller's array is full and returns how many were
// written: three scripted with a capacity of 2 give the first two.
int32_t SelectRenderingApis(int32_t capacity, int32_t* apis)
{
    Record("SelectRenderingApis(" + Int(capacity) + ")");
    int32_t count = 0;
    for (int32_t api : s_Script.renderingApis)
        if (count < capacity)
            apis[count++] = api;
    return count;
}

int32_t CurrentRenderingApi() { return s_CurrentApi; }

void SetCurrentRenderingApi(int32_t api)
{
    Record("SetCurrentRenderingApi(" + Int(api) + ")");
    s_CurrentApi = api;
}

namespace
{
    // Kept apart from s_Calls: neither the observer nor PlayerRecordingCount sees these.
    std::vector<std::string> s_SurfaceCalls;
    void RecordSurface(const std::string& call)
    {
        s_SurfaceCalls.push_back(call);
    }
    std::vector<void*> s_DisplayList;
    // Owns the live surfaces. The address of each is the handle callers hold, valid until
    // DestroyRenderSurface.
    std::vector<RecordedSurface*> s_Surfaces;
    bool s_ScreenshotRequested = false;

    std::string Hex(uint32_t value)
    {
        char text[16];
        snprintf(text, sizeof(text), "0x%X", value);
        return text;
    }

    // Finds the handle by comparing addresses, so a null, unknown or destroyed one gives null and
    // is never dereferenced.
    RecordedSurface* Recorded(void* handle)
    {
        for (RecordedSurface* surface : s_Surfaces)
            if (surface == handle)
                return surface;
        return nullptr;
    }

    // A live handle keeps its address and gets new contents; any other handle, null included, gets
    // a new surface. Callers therefore have to go on with the returned pointer.
    RecordedSurface* MakeOrReuse(void* handle, bool isColor, const RenderBufferDesc& desc)
    {
        RecordedSurface* surface = Recorded(handle);
        if (surface == nullptr)
        {
            surface = new RecordedSurface();
            s_Surfaces.push_back(surface);
        }
        *surface = RecordedSurface{};
        // The assignment above wipes what an earlier use left, such as a texture or framebuffer,
        // so entry points fill in only what applies to them.
        surface->isColor = isColor;
        surface->width = desc.width;
        surface->height = desc.height;
        surface->samples = desc.samples;
        return surface;
    }
}

// Live surfaces stay, since their handles may still be held; only DestroyRenderSurface frees them.
static void ResetRecordedDisplays()
{
    s_DisplayList.clear();
    s_SurfaceCalls.clear();
    s_ScreenshotRequested = false;
}

std::vector<std::string>& PlayerRecordingSurfaceCalls()
{
    return s_SurfaceCalls;
}

std::vector<void*>& PlayerRecordingDisplayList()
{
    return s_DisplayList;
}

const RecordedSurface* PlayerRecordingSurface(const void* handle)
{
    return Recorded(const_cast<void*>(handle));
}

// The reset does not bring this to zero, so a change is measured against a count taken beforehand.
int PlayerRecordingLiveSurfaceCount()
{
    return (int)s_Surfaces.size();
}

// The picture writer needs the engine's encoder: the process entry's call is recorded.
bool StartFrameScreenshots(const char* folder, int64_t every, core::string*)
{
    Record("StartFrameScreenshots(" + std::string(folder != nullptr ? folder : "null") + ", " + Int(every) + ")");
    return true;
}

void StopFrameScreenshots()
{
    Record("StopFrameScreenshots");
}

// The play runner drives the engine: the process entry's calls are recorded; a script
// named "unreadable" is refused as an unreadable one is.
bool StartPlayScript(const char* scriptPath, const char* picturesFolder, std::string* reason, bool drawPicturedOnly)
{
    // The last argument appears only when true: script a with no folder gives "StartPlayScript(a,
    // null)", or "StartPlayScript(a, null, pictured frames drawn)".
    Record("StartPlayScript(" + std::string(scriptPath != nullptr ? scriptPath : "null") + ", " +
           std::string(picturesFolder != nullptr ? picturesFolder : "null") + (drawPicturedOnly ? ", pictured frames drawn" : "") + ")");
    // The refused call has already been recorded. The reason is written only on this path, where
    // the pointer must not be null.
    if (scriptPath != nullptr && std::string(scriptPath) == "unreadable")
    {
        *reason = "unreadable: No such file or directory";
        return false;
    }
    return true;
}

int StopPlayScript()
{
    Record("StopPlayScript");
    return 0;
}

void PlayerRecordingRequestScreenshot(bool requested)
{
    s_ScreenshotRequested = requested;
}

void BindEngineFramebuffer(int32_t kind, uint32_t framebuffer)
{
    // Kind 1 binds the read target and any other value the draw target. The call goes to the
    // current GL functions and adds nothing to either list.
    host::GL().BindFramebuffer(kind == 1 ? GL_READ_FRAMEBUFFER : GL_DRAW_FRAMEBUFFER, framebuffer);
}

void NotifyCurrentContextGLES(void* context)
{
    // Handles are written as words and not addresses, so the expected text is the same on each
    // run.
    RecordSurface(std::string("NotifyCurrentContextGLES(") + (context != nullptr ? "context" : "null") + ")");
}

bool HasRenderingExtension(const char* name)
{
    const char* list = reinterpret_cast<const char*>(host::GL().GetString(GL_EXTENSIONS));
    if (name == nullptr || list == nullptr)
        return false;
    // The spaces around both list and name make only whole names match: GL_EXT_texture is not
    // found inside GL_EXT_texture_storage.
    const std::string all = std::string(" ") + list + " ";
    return all.find(std::string(" ") + name + " ") != std::string::npos;
}

void AttachFramebufferToBuffers(void* colorSurface, void* depthSurface, uint32_t framebuffer)
{
    RecordSurface("AttachFramebufferToBuffers(" + Int(framebuffer) + ")");
    // Either surface may be null or unknown and is then passed over; a surface remembers only the
    // framebuffer it was last attached to.
    if (RecordedSurface* color = Recorded(colorSurface))
        color->framebuffer = framebuffer;
    if (RecordedSurface* depth = Recorded(depthSurface))
        depth->framebuffer = framebuffer;
}

void InvalidateDisplaySize(DisplayHandle handle)
{
    RecordSurface(std::string("InvalidateDisplaySize(") + (handle != nullptr ? "display" : "null") + ")");
}

void* CreateRenderSurfaceGLES(void* handle, bool isColor, uint32_t texture, uint32_t renderbuffer, uint32_t format,
                              const RenderBufferDesc& desc)
{
    RecordedSurface* surface = MakeOrReuse(handle, isColor, desc);
    surface->texture = texture;
    surface->renderbuffer = renderbuffer;
    surface->format = format;
    // For example, colour with texture 5, no renderbuffer, format 0x8058 and one sample reads
    // "CreateRenderSurfaceGLES(color, 5, 0, 0x8058, 64x32x1)".
    RecordSurface(std::string("CreateRenderSurfaceGLES(") + (isColor ? "color" : "depth") + ", " + Int(texture) + ", " +
           Int(renderbuffer) + ", " + Hex(format) + ", " + Int(desc.width) + "x" + Int(desc.height) + "x" +
           Int(desc.samples) + ")");
    return surface;
}

namespace
{
    // Any pointer that is not null is read as an mtl::Texture, so callers must pass nothing else.
    // An empty label turns into the word "texture", which keeps the argument visible in the text.
    std::string TextureName(void* texture)
    {
        if (texture == nullptr)
            return "null";
        const char* label = static_cast<mtl::Texture*>(texture)->GetLabel();
        return label[0] != 0 ? label : "texture";
    }

    // Shared by the three Metal entry points. The second texture is the resolve texture for
    // colour, the stencil texture for depth, and null for the form that takes a single one.
    void* MetalSurface(const char* name, void* handle, bool isColor, void* texture, void* second,
                       const RenderBufferDesc& desc)
    {
        RecordedSurface* surface = MakeOrReuse(handle, isColor, desc);
        surface->metalTexture = texture;
        surface->metalSecondTexture = second;
        RecordSurface(std::string(name) + "(" + TextureName(texture) + ", " + TextureName(second) + ", " +
                      Int(desc.width) + "x" + Int(desc.height) + "x" + Int(desc.samples) + ")");
        return surface;
    }
}

void* CreateRenderSurfaceMTL(void* handle, bool isColor, void* texture, const RenderBufferDesc& desc)
{
    return MetalSurface("CreateRenderSurfaceMTL", handle, isColor, texture, nullptr, desc);
}

void* CreateColorSurfaceMTL(void* handle, void* texture, void* resolveTexture, const RenderBufferDesc& desc)
{
    return MetalSurface("CreateColorSurfaceMTL", handle, true, texture, resolveTexture, desc);
}

void* CreateDepthSurfaceMTL(void* handle, void* depthTexture, void* stencilTexture, const RenderBufferDesc& desc)
{
    return MetalSurface("CreateDepthSurfaceMTL", handle, false, depthTexture, stencilTexture, desc);
}

mtl::CommandBuffer* GetCurrentRenderCommandBuffer()
{
    RecordSurface("GetCurrentRenderCommandBuffer");
    // The script's pointer is cast without a check, so a test has to put an mtl::CommandBuffer
    // there or leave it null.
    return static_cast<mtl::CommandBuffer*>(PlayerRecordingAnswers().renderCommandBuffer);
}

void* CreateStoragelessSurface(void* handle, bool isColor, const RenderBufferDesc& desc)
{
    RecordedSurface* surface = MakeOrReuse(handle, isColor, desc);
    surface->storageless = true;
    // Unlike the other surface calls, this text leaves out the sample count; it can still be read
    // from the recorded surface.
    RecordSurface(std::string("CreateStoragelessSurface(") + (isColor ? "color" : "depth") + ", " + Int(desc.width) + "x" +
           Int(desc.height) + ")");
    return surface;
}

// A handle that is not live is noted as unknown and not freed, so destroying a surface twice shows
// up in the list.
void DestroyRenderSurface(void* handle)
{
    for (size_t i = 0; i < s_Surfaces.size(); ++i)
        if (s_Surfaces[i] == handle)
        {
            delete s_Surfaces[i];
            s_Surfaces.erase(s_Surfaces.begin() + (ptrdiff_t)i);
            RecordSurface("DestroyRenderSurface");
            return;
        }
    RecordSurface("DestroyRenderSurface(unknown)");
}

// Only records the call: the surfaces stay live until DestroyRenderSurface.
void ReleaseSurfaceTargets(void* colorSurface, void* depthSurface)
{
    RecordSurface(std::string("ReleaseSurfaceTargets(") + (colorSurface != nullptr ? "color" : "null") + ", " +
           (depthSurface != nullptr ? "depth" : "null") + ")");
}

void BlitTargetToSystemSurface(void* source, void* color, void* depth)
{
    const RecordedSurface* from = Recorded(source);
    RecordSurface("BlitTargetToSystemSurface(" + std::string(from != nullptr ? "texture " + Int(from->texture) : "?") + ", " +
           (color != nullptr ? "color" : "null") + ", " + (depth != nullptr ? "depth" : "null") + ")");
}

bool IsScreenshotRequested()
{
    return s_ScreenshotRequested;
}

// Leaves the request set, so IsScreenshotRequested() stays true until a test withdraws it or the
// state is reset.
void CaptureRequestedScreenshot()
{
    RecordSurface("CaptureRequestedScreenshot");
}

void UpdateDisplayList(const DisplayHandle* handles, int32_t count)
{
    Record("UpdateDisplayList(" + Int(count) + ")");
    // A null array or a count of zero or less makes an empty range, which clears the list.
    s_DisplayList.assign(handles, handles + (count > 0 && handles != nullptr ? count : 0));
    s_Display.handle = count > 0 && handles != nullptr ? handles[0] : nullptr;
    s_Display.size = HostGetDisplaySize(s_Display.handle);
    s_DisplaySurfaceMade = false;
}

const DisplayEntry* GetDisplay(int32_t index)
{
    if (index != 0 || s_Display.handle == nullptr)
        return nullptr;
    if (!s_DisplaySurfaceMade)
    {
        // Set before calling the host, so a GetDisplay call made while the surface is being
        // created does not ask for another.
        s_DisplaySurfaceMade = true;
        HostCreateDisplaySurface(s_Display.handle);
    }
    return &s_Display;
}

// Orientation and size go to the engine's own screen state and manager, as the player's
// entry points do, so tests drive requests through the real screen manager.
int32_t UpdateScreenOrientationAndSize(int32_t orientation, int32_t width, int32_t height)
{
    Record("UpdateScreenOrientationAndSize(" + Int(orientation) + ", " + Int(width) + ", " + Int(height) + ")");
    // The order changes here: orientation comes first in the call and last in the engine's
    // function.
    return SetScreenSizeAndOrientation(width, height, orientation);
}

void RequestedResolution(int32_t* width, int32_t* height)
{
    // Zero or less means that nothing was requested, and each side is decided alone: 800 by 0
    // requested while rendering at 640 by 1136 gives 800 by 1136.
    const IPhoneScreenState& state = GetIPhoneScreenState();
    *width = state.requestedWidth > 0 ? state.requestedWidth : state.renderingWidth;
    *height = state.requestedHeight > 0 ? state.requestedHeight : state.renderingHeight;
}

bool IsOrientationAllowed(int32_t orientation)
{
    ScreenManager* screen = GetScreenManagerPtr();
    // The range is checked before the shift below, which would be undefined for orientation 0;
    // orientation 4 tests bit 1 << 3 = 8.
    if (screen == nullptr || orientation < 1 || orientation > 4)
        return false;
    return (screen->GetAllowedOrientationMask() & (1 << (orientation - 1))) != 0;
}

bool IsOrientationChangeRequested() { return GetIPhoneScreenState().orientationRequestPending; }
int32_t RequestedOrientation() { return GetEffectiveOrientation(); }
bool IsAutorotating() { return GetIPhoneScreenState().autorotate; }

void ClearOrientationRequest()
{
    Record("ClearOrientationRequest");
    // The request is held by both the manager and the screen state, so both are cleared; before
    // PlayerLaunch there is no manager and only the state is left to clear.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ClearOrientationRequest();
    ClearScreenOrientationRequest();
}

void FinishRenderingForOrientation() { Record("FinishRenderingForOrientation"); }

// [SECTION] Input entry points
int32_t KeyCodeForName(const char* name)
{
    // Codes in order of first use, from 1.
    auto inserted = s_KeyCodes.emplace(name != nullptr ? name : "", (int32_t)s_KeyCodes.size() + 1);
    // emplace leaves a known name as it is, so a repeated lookup returns its first code. Null
    // counts as the empty name.
    return inserted.first->second;
}

// The button is one of the codes from KeyCodeForName, which is how PlayerRecordingKeyState finds
// it again. Only the latest state is kept and no call is recorded.
void SetJoystickButton(uint32_t button, int32_t pressed) { s_KeyStates[(int32_t)button] = pressed != 0; }
void SetJoystickAxis(uint32_t joystick, int32_t axis, float value) { s_JoystickAxes[{joystick, axis}] = value; }
void SetGyroRotationRate(float x, float y, float z) { Record("SetGyroRotationRate" + Vector(x, y, z)); }
void SetDeviceMotionRotationRate(float x, float y, float z) { Record("SetDeviceMotionRotationRate" + Vector(x, y, z)); }
void SetGravity(float x, float y, float z) { Record("SetGravity" + Vector(x, y, z)); }
void SetUserAcceleration(float x, float y, float z) { Record("SetUserAcceleration" + Vector(x, y, z)); }

void SetAttitude(double x, double y, double z, double w)
{
    char text[128];
    snprintf(text, sizeof(text), "SetAttitude(%g, %g, %g, %g)", x, y, z, w);
    Record(text);
}

// Goes to its own locked list and not through Record, so samples may arrive from another thread.
void SetAcceleration(float x, float y, float z, double timestamp)
{
    std::lock_guard<std::mutex> guard(s_AccelerationLock);
    s_Accelerations.push_back({x, y, z, timestamp});
}

// Goes from name to code to state. It uses find, so asking about a name does not give it a code; a
// name never looked up or never pressed reads as not pressed.
bool PlayerRecordingKeyState(const char* name)
{
    auto code = s_KeyCodes.find(name);
    if (code == s_KeyCodes.end())
        return false;
    auto state = s_KeyStates.find(code->second);
    return state != s_KeyStates.end() && state->second;
}

// An axis that was never set reads as 0, the same as one set to 0.
float PlayerRecordingJoystickAxis(uint32_t joystick, int32_t axis)
{
    auto found = s_JoystickAxes.find({joystick, axis});
    return found != s_JoystickAxes.end() ? found->second : 0.0f;
}

// Copied under the lock, so the caller can walk the samples while more arrive.
std::vector<RecordedAcceleration> PlayerRecordingAccelerations()
{
    std::lock_guard<std::mutex> guard(s_AccelerationLock);
    return s_Accelerations;
}

// [SECTION] ShellEngineHelpers.h
int32_t PlayerSettingAccelerometerFrequency() { return s_Script.accelerometerFrequency; }
int32_t PlayerSettingAppInBackgroundBehavior() { return s_Script.backgroundBehavior; }
bool PlayerSettingUseOSAutorotation() { return s_Script.useOSAutorotation; }
bool PlayerSettingDisableDepthAndStencil() { return s_Script.disableDepthAndStencil; }
// The argument is ignored: the same scripted count is returned for any value.
int32_t QualityAntiAliasingSamples(int32_t) { return s_Script.antiAliasingSamples; }
bool IsLinearColorSpace() { return s_Script.linearColorSpace; }
int32_t DisplayLinkTargetFrameRate() { return s_Script.displayLinkTargetFrameRate; }

void SetBackBufferSurfaces(void* colorSurface, void* depthSurface)
{
    // Goes into the main list, so its place among the frame and launch calls can be checked.
    Record(std::string("SetBackBufferSurfaces(") + (colorSurface != nullptr ? "surface" : "null") + ", " +
           (depthSurface != nullptr ? "surface" : "null") + ")");
}
