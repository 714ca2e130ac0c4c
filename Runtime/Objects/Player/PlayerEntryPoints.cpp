// The small functions the shell calls besides the life cycle: thin translations onto the
// engine's state.
#include "Runtime/Objects/Player/PlayerEntryPoints.h"

#include <stdint.h>

#include "Platform/Graphics/GLFunctions.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Host/HostKeyboard.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/KeyNames.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/ScreenManagerIPhone.h"
#include "Runtime/Core/Managers/TouchMouseEmulation.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/GfxDevice/GfxBackEndRecord.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"
#include "Runtime/Objects/Player/PlayerLifecycleInternal.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Textures/StartupSplash.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    // The build settings' graphics API values.
    enum BuildGraphicsApi : int32_t
    {
        kBuildGraphicsApiGLES2 = 8,
        kBuildGraphicsApiGLES3 = 11,
        kBuildGraphicsApiMetal = 16,
    };

    // The value surface code passes to say "no callback change".
    const uintptr_t kBackEndCallbackSentinel = 0xdeaddeaddeaddeadull;

    struct DisplayList
    {
        DisplayEntry entries[kMaxDisplays];
        bool surfaceCreated[kMaxDisplays];
        uint32_t count;
        bool changePending;
    };

    constinit DisplayList s_Displays = {};
    constinit ShellLogCallback s_ShellLogCallback = nullptr;

    bool IsAmong(DisplayHandle handle, const DisplayHandle* handles, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            if (handles[i] == handle)
                return true;
        return false;
    }

    bool IsStored(DisplayHandle handle)
    {
        for (uint32_t i = 0; i < s_Displays.count; ++i)
            if (s_Displays.entries[i].handle == handle)
                return true;
        return false;
    }

    void ForwardLogToShell(const core::string& message, const core::string&, int logType, bool)
    {
        if (ShellLogCallback callback = s_ShellLogCallback)
            callback(message.c_str(), logType);
    }

    template<class T>
    void StoreVector3(T (&to)[3], T x, T y, T z)
    {
        to[0] = x;
        to[1] = y;
        to[2] = z;
    }
}

// [SECTION] Frame input
void PlayerPreFrame()
{
    if (GetPlayerPauseState() != kPlayerRunning || !StartupSplash::IsDone())
        return;
    PlayerState& state = GetPlayerState();
    if (!state.touchInputStarted)
    {
        state.touchInputStarted = true;
        ResetTouchInput();
    }
    HostUpdateMotionSensors();
    PublishTouches();
    EmulateMouseFromTouches(0);
    HostPollControllers();
}

void ApplyPendingKeyboardUpdate()
{
    // The shell shows the keyboard only when a script's show request waits, and clears it.
    ShowPendingKeyboard();
}

// [SECTION] Rendering interface and back ends
int32_t SelectRenderingApis(int32_t capacity, int32_t* apis)
{
    if (capacity <= 0 || apis == nullptr)
        return 0;
    int32_t count = 0;
    if (BuildSettings* settings = GetBuildSettingsPtr())
    {
        for (int32_t value : settings->m_GraphicsAPIs)
        {
            if (count >= capacity)
                break;
            switch (value)
            {
                case kBuildGraphicsApiMetal: apis[count++] = kRenderingAPIMetal; break;
                case kBuildGraphicsApiGLES3: apis[count++] = kRenderingAPIOpenGLES3; break;
                case kBuildGraphicsApiGLES2: apis[count++] = kRenderingAPIOpenGLES2; break;
                default: break;  // not a mobile interface
            }
        }
    }
    if (count == 0)
        apis[count++] = kRenderingAPIOpenGLES2;
    return count;
}

int32_t CurrentRenderingApi()
{
    return GetSelectedRenderingAPI();
}

void SetCurrentRenderingApi(int32_t api)
{
    SetSelectedRenderingAPI(api);
}

bool GlesHasExtension(const char* name)
{
    if (HasCommandLineArgument("no-extensions"))
        return false;
    const GLWrapperGLES* wrapper = GetActiveGLWrapper();
    return wrapper != nullptr && wrapper->HasExtension(name);
}

void GlesCreateSurfaceBuffers(void* surface, void* secondSurface, int32_t flags)
{
    GlesBackEndCreateSurfaceFramebuffers(surface, secondSurface, flags);
}

void RecreateGlesSurface(void* surface, void* secondSurface, int32_t width, int32_t height)
{
    GfxDevice* device = IsGraphicsDeviceCreated() ? &GetGraphicsDevice() : nullptr;
    // The render thread may be drawing into the surface being replaced.
    const bool bracket = device != nullptr && IsRenderThreadPresent() && !IsRenderThread();
    if (bracket)
        device->AcquireThreadOwnership();

    const bool metal = CurrentRenderingApi() == kRenderingAPIMetal;
    if (metal)
    {
        if (device != nullptr)
            device->SetBackBufferSurfaces(static_cast<RenderSurfaceBase*>(surface),
                                          static_cast<RenderSurfaceBase*>(secondSurface));
    }
    else
    {
        GlesBackEndCreateSurfaceFramebuffers(surface, secondSurface, 0);
        GlesBackEndInstallSurface(surface);
    }

    SetRenderingSize(width, height);
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    if (metal)
        MetalBackEndRecreateSurfaceExtraBuffers(surface);

    if (bracket)
        device->ReleaseThreadOwnership();
}

void BackEndSurfaceCall(int32_t index, int32_t value)
{
    GlesBackEndSurfaceCall(index, value);
}

bool SetBackEndCallback(void* function)
{
    if (reinterpret_cast<uintptr_t>(function) == kBackEndCallbackSentinel)
        return false;
    GlesBackEndSetContextCallback(function);
    return true;
}

void FinishRenderingForOrientation()
{
    if (IsGraphicsDeviceCreated())
        GetGraphicsDevice().Finish();
}

// [SECTION] Orientation and surface size
void RequestedResolution(int32_t* width, int32_t* height)
{
    const IPhoneScreenState& state = GetIPhoneScreenState();
    const int32_t w = state.requestedWidth > 0 ? state.requestedWidth : state.renderingWidth;
    const int32_t h = state.requestedHeight > 0 ? state.requestedHeight : state.renderingHeight;
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
}

bool IsOrientationAllowed(int32_t orientation)
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr || orientation < ScreenManager::kPortrait || orientation > ScreenManager::kLandscapeRight)
        return false;
    return (screen->GetAllowedOrientationMask() & (1 << (orientation - 1))) != 0;
}

bool IsOrientationChangeRequested()
{
    return GetIPhoneScreenState().orientationRequestPending;
}

int32_t RequestedOrientation()
{
    return GetEffectiveOrientation();
}

bool IsAutorotating()
{
    return GetIPhoneScreenState().autorotate;
}

void ClearOrientationRequest()
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ClearOrientationRequest();
    ClearScreenOrientationRequest();
}

int32_t UpdateScreenOrientationAndSize(int32_t orientation, int32_t width, int32_t height)
{
    return SetScreenSizeAndOrientation(width, height, orientation);
}

bool HasLaunchStoryboard()
{
    return HostHasLaunchStoryboard();
}

// [SECTION] Displays
void UpdateDisplayList(const DisplayHandle* handles, int32_t count)
{
    if (handles == nullptr || count < 0)
        count = 0;
    s_Displays.changePending = true;

    for (uint32_t i = 0; i < s_Displays.count; ++i)
    {
        DisplayEntry& entry = s_Displays.entries[i];
        if (entry.handle != nullptr && !IsAmong(entry.handle, handles, count))
        {
            // Emptied in place: the other displays keep their indices.
            entry.handle = nullptr;
            entry.size = nullptr;
        }
    }

    for (int32_t n = 0; n < count; ++n)
    {
        DisplayHandle handle = handles[n];
        if (handle == nullptr || IsStored(handle))
            continue;
        uint32_t slot = 0;
        while (slot < s_Displays.count && s_Displays.entries[slot].handle != nullptr)
            ++slot;
        if (slot == s_Displays.count)
        {
            if (s_Displays.count >= (uint32_t)kMaxDisplays)
                continue;  // a ninth display is not tracked
            ++s_Displays.count;
        }
        s_Displays.entries[slot].handle = handle;
        s_Displays.entries[slot].size = HostGetDisplaySize(handle);
    }

    for (bool& created : s_Displays.surfaceCreated)
        created = false;

    // Scripts see every slot, emptied ones as handle 0, so indices stay the engine's.
    const CoreManagedClassLookup* core = GetCoreManagedClassLookupIfBuilt();
    ScriptingClassPtr intPtr = GetCommonScriptingClasses().intPtr;
    if (core == nullptr || core->display_RecreateDisplayList.IsNull() || intPtr == nullptr)
        return;
    ScriptingArrayPtr list = ScriptingArrayNew(intPtr, sizeof(void*), (int32_t)s_Displays.count);
    if (list == nullptr)
        return;
    for (uint32_t i = 0; i < s_Displays.count; ++i)
        *static_cast<void**>(ScriptingArrayElementAddress(list, sizeof(void*), (int32_t)i)) = s_Displays.entries[i].handle;
    ScriptingInvocation invocation(core->display_RecreateDisplayList);
    invocation.AddArray(list);
    invocation.Invoke();
}

// [SECTION] OpenGL ES surface hooks
void BindEngineFramebuffer(int32_t kind, uint32_t framebuffer)
{
    // 0x8CA9 draw, 0x8CA8 read: the device binds through the same table the shell uses.
    host::GL().BindFramebuffer(kind == 1 ? 0x8CA8u : 0x8CA9u, framebuffer);
}

void NotifyCurrentContextGLES(void* context)
{
    GfxBackEndRecordAdd("NotifyCurrentContextGLES(0x%llx)", (unsigned long long)(uintptr_t)context);
}

bool HasRenderingExtension(const char* name)
{
    const GLWrapperGLES* wrapper = GetActiveGLWrapper();
    return wrapper != nullptr && wrapper->HasExtension(name);
}

void AttachFramebufferToBuffers(void* colorSurface, void* depthSurface, uint32_t framebuffer)
{
    GLESAttachFramebuffer(static_cast<RenderSurfaceBase*>(colorSurface), static_cast<RenderSurfaceBase*>(depthSurface),
                          framebuffer);
}

void InvalidateDisplaySize(DisplayHandle handle)
{
    MarkDisplaySurfaceLost(handle);
}

void MarkDisplaySurfaceLost(DisplayHandle handle)
{
    for (uint32_t i = 0; i < s_Displays.count; ++i)
    {
        if (s_Displays.entries[i].handle == handle && handle != nullptr)
            s_Displays.surfaceCreated[i] = false;
    }
}

const DisplayEntry* GetDisplay(int32_t index)
{
    if (index < 0 || (uint32_t)index >= s_Displays.count)
        return nullptr;
    DisplayEntry& entry = s_Displays.entries[index];
    if (entry.handle == nullptr)
        return nullptr;
    if (!s_Displays.surfaceCreated[index])
    {
        s_Displays.surfaceCreated[index] = true;
        HostCreateDisplaySurface(entry.handle);
    }
    return &entry;
}

uint32_t GetDisplayCount()
{
    return s_Displays.count;
}

bool IsDisplayRendered(int32_t index)
{
    return index == 0;
}

bool IsDisplayListChangePending()
{
    return s_Displays.changePending;
}

void ClearDisplayListChangePending()
{
    s_Displays.changePending = false;
}

int32_t RelativeMousePosition(float, float, float* outX, float* outY)
{
    // Not supported on this platform.
    if (outX != nullptr)
        *outX = 0.0f;
    if (outY != nullptr)
        *outY = 0.0f;
    return 0;
}

// [SECTION] Controllers and sensors
void SetJoystickAxis(uint32_t joystick, int32_t axis, float value)
{
    InputManager* input = GetInputManagerIfExists();
    if (input != nullptr && joystick < (uint32_t)InputManager::kJoystickRowCount)
        input->StoreJoystickValue((int)joystick, axis, value);
}

void SetJoystickButton(uint32_t button, int32_t pressed)
{
    InputManager* input = GetInputManagerIfExists();
    if (input != nullptr && button < (uint32_t)kKeyCodeCount)
        input->RecordKey((int)button, pressed != 0);
}

int32_t KeyCodeForName(const char* name)
{
    return name != nullptr ? KeyNameToCode(name) : 0;
}

void SetGyroRotationRate(float x, float y, float z)
{
    StoreVector3(GetHostMotionValues().gyroRotationRate, x, y, z);
}

void SetDeviceMotionRotationRate(float x, float y, float z)
{
    StoreVector3(GetHostMotionValues().deviceMotionRotationRate, x, y, z);
}

void SetGravity(float x, float y, float z)
{
    StoreVector3(GetHostMotionValues().gravity, x, y, z);
}

void SetUserAcceleration(float x, float y, float z)
{
    StoreVector3(GetHostMotionValues().userAcceleration, x, y, z);
}

void SetAttitude(double x, double y, double z, double w)
{
    double* attitude = GetHostMotionValues().attitude;
    attitude[0] = x;
    attitude[1] = y;
    attitude[2] = z;
    attitude[3] = w;
}

void SetAcceleration(float x, float y, float z, double timestamp)
{
    AddAccelerationEvent(x, y, z, timestamp);
}

bool IsGyroAvailable()
{
    return HostIsGyroAvailable();
}

// [SECTION] Log hook
void SetLogCallback(ShellLogCallback callback)
{
    auto& logCallbacks = GetEngineCallbacks().logCallbacks;
    s_ShellLogCallback = callback;
    if (callback != nullptr && !logCallbacks.IsRegistered(ForwardLogToShell))
        logCallbacks.Register(ForwardLogToShell);
    else if (callback == nullptr)
        logCallbacks.Unregister(ForwardLogToShell);
}
