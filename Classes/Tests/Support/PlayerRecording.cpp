#include "Classes/Tests/Support/PlayerRecording.h"

#include "Classes/ShellEngine/ShellEngineHelpers.h"
#include "Platform/Host/HostShell.h"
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
    DisplayEntry s_Display = {};
    bool s_DisplaySurfaceMade = false;
    ScreenManagerIPhone* s_ScreenManager = nullptr;

    void DropScreenManager()
    {
        if (s_ScreenManager != nullptr && GetScreenManagerPtr() == s_ScreenManager)
            SetScreenManager(nullptr);
        delete s_ScreenManager;
        s_ScreenManager = nullptr;
    }

    void Record(const std::string& call)
    {
        s_Calls.push_back(call);
        if (s_Observer != nullptr)
            s_Observer(call);
    }

    std::string Int(int64_t value)
    {
        return std::to_string(value);
    }
}

std::vector<std::string>& PlayerRecordingCalls() { return s_Calls; }
PlayerRecordingScript& PlayerRecordingAnswers() { return s_Script; }
void SetPlayerRecordingObserver(void (*observer)(const std::string&)) { s_Observer = observer; }
bool PlayerRecordingIsPaused() { return s_Paused; }

void PlayerRecordingReset()
{
    s_Calls.clear();
    s_Script = PlayerRecordingScript();
    DropScreenManager();
    ResetIPhoneScreenState();
    s_Observer = nullptr;
    s_Paused = false;
    s_CurrentApi = 2;
    s_Display = DisplayEntry{};
    s_DisplaySurfaceMade = false;
}

ScreenManagerIPhone* PlayerRecordingScreenManager() { return s_ScreenManager; }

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
    for (int32_t orientation = 1; orientation <= 4; ++orientation)
        s_ScreenManager->SetAllowedOrientation(1 << (orientation - 1), (s_Script.autorotationMask & (1u << orientation)) != 0);
    s_ScreenManager->RequestOrientation(s_Script.defaultOrientation);
}

void PlayerStartGraphics(bool forceDirectRendering)
{
    Record("PlayerStartGraphics(" + Int(forceDirectRendering) + ")");
    HostNotifyGfxInited();
}

void PlayerStartFirstScene() { Record("PlayerStartFirstScene"); }

namespace
{
    void EndFrame()
    {
        MorvaFrameStats stats = {};
        HostPresent(&stats);
        if (s_Script.quitInNextFrame)
        {
            s_Script.quitInNextFrame = false;
            Record("PlayerQuit");
            HostRequestQuit();
        }
        else if (s_Script.stopInNextFrame)
        {
            s_Script.stopInNextFrame = false;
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
void PlayerQuit() { Record("PlayerQuit"); }

// [SECTION] PlayerEntryPoints.h
void PlayerPreFrame() { Record("PlayerPreFrame"); }

void ApplyPendingKeyboardUpdate()
{
    Record("ApplyPendingKeyboardUpdate");
    ApplyKeyboardShowRequest();
}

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

void UpdateDisplayList(const DisplayHandle* handles, int32_t count)
{
    Record("UpdateDisplayList(" + Int(count) + ")");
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
    return SetScreenSizeAndOrientation(width, height, orientation);
}

void RequestedResolution(int32_t* width, int32_t* height)
{
    const IPhoneScreenState& state = GetIPhoneScreenState();
    *width = state.requestedWidth > 0 ? state.requestedWidth : state.renderingWidth;
    *height = state.requestedHeight > 0 ? state.requestedHeight : state.renderingHeight;
}

bool IsOrientationAllowed(int32_t orientation)
{
    ScreenManager* screen = GetScreenManagerPtr();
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
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ClearOrientationRequest();
    ClearScreenOrientationRequest();
}

void FinishRenderingForOrientation() { Record("FinishRenderingForOrientation"); }

// [SECTION] ShellEngineHelpers.h
int32_t PlayerSettingAppInBackgroundBehavior() { return s_Script.backgroundBehavior; }
bool PlayerSettingUseOSAutorotation() { return s_Script.useOSAutorotation; }
bool PlayerSettingDisableDepthAndStencil() { return s_Script.disableDepthAndStencil; }
int32_t QualityAntiAliasingSamples(int32_t) { return s_Script.antiAliasingSamples; }
bool IsLinearColorSpace() { return s_Script.linearColorSpace; }
int32_t DisplayLinkTargetFrameRate() { return s_Script.displayLinkTargetFrameRate; }

void SetBackBufferSurfaces(void* colorSurface, void* depthSurface)
{
    Record(std::string("SetBackBufferSurfaces(") + (colorSurface != nullptr ? "surface" : "null") + ", " +
           (depthSurface != nullptr ? "surface" : "null") + ")");
}
