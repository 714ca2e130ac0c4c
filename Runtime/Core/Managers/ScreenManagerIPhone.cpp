/*
 * Runs the phone's screen over one file-level record that the free functions and the manager class
 * both read and write. View reports enter through SetScreenSizeAndOrientation, which settles the
 * orientation first, then turns the requested size to it, then derives the rendering size. Script
 * requests change only the requested fields and the pending flag, so width, height and current
 * resolution keep answering the old rendering size until the next view or surface report. Code
 * here that changes the rendering size also passes it to the touch input.
 */
#include "Runtime/Core/Managers/ScreenManagerIPhone.h"

#include "Platform/Host/HostDeviceFacts.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
    constinit IPhoneScreenState s_State = {};

    constexpr int kSleepTimeoutIdleTimerOn = 15;
    constexpr int kSleepTimeoutNever = -1;
    constexpr int kRefreshRate = 60;

    bool IsPortraitKind(int orientation)
    {
        return orientation == ScreenManager::kPortrait || orientation == ScreenManager::kPortraitUpsideDown;
    }
    bool IsLandscapeKind(int orientation)
    {
        return orientation == ScreenManager::kLandscapeLeft || orientation == ScreenManager::kLandscapeRight;
    }
}

// [SECTION] The screen state
IPhoneScreenState& GetIPhoneScreenState() { return s_State; }
void ResetIPhoneScreenState()
{
    s_State = IPhoneScreenState{};
    // The touch size is kept outside the record, so clearing the record alone would leave the old
    // one in use.
    SetTouchScreenSize(0, 0);
}

void OrientRequestedSize(int orientation)
{
    if (s_State.requestedWidth <= 0 || s_State.requestedHeight <= 0)
        return;
    // A 1280 x 720 request under a portrait code becomes 720 x 1280. A square request, or a code
    // of neither kind, is left as it is, so repeating the call changes nothing.
    const bool swap = (IsPortraitKind(orientation) && s_State.requestedHeight < s_State.requestedWidth) ||
                      (IsLandscapeKind(orientation) && s_State.requestedWidth < s_State.requestedHeight);
    if (swap)
    {
        const int32_t width = s_State.requestedWidth;
        s_State.requestedWidth = s_State.requestedHeight;
        s_State.requestedHeight = width;
    }
}

int SetScreenSizeAndOrientation(int width, int height, int orientation)
{
    s_State.screenWidth = width;
    s_State.screenHeight = height;
    // Stored before the test below so that an unknown orientation is recorded too; in that case
    // the rendering and touch sizes keep their previous values.
    s_State.orientation = orientation;
    if (orientation == ScreenManager::kOrientationUnknown)
        return 0;

    // The view's aspect wins over the reported code.
    if (height < width)
    {
        // A square view takes neither branch and keeps the reported code.
        if (orientation == ScreenManager::kPortrait)
            orientation = ScreenManager::kLandscapeLeft;
        else if (orientation == ScreenManager::kPortraitUpsideDown)
            orientation = ScreenManager::kLandscapeRight;
    }
    else if (width < height)
    {
        if (orientation == ScreenManager::kLandscapeLeft)
            orientation = ScreenManager::kPortraitUpsideDown;
        else if (orientation == ScreenManager::kLandscapeRight)
            orientation = ScreenManager::kPortrait;
    }
    s_State.orientation = orientation;
    OrientRequestedSize(orientation);
    // Must follow OrientRequestedSize. With a 1920 x 1080 view reported as portrait and a 720 x
    // 1280 request, the code becomes landscape left, the request turns to 1280 x 720, and that is
    // what gets rendered. Each side falls back to the view's on its own.
    s_State.renderingWidth = s_State.requestedWidth > 0 ? s_State.requestedWidth : width;
    s_State.renderingHeight = s_State.requestedHeight > 0 ? s_State.requestedHeight : height;
    SetTouchScreenSize(s_State.renderingWidth, s_State.renderingHeight);
    return orientation;
}

int GetEffectiveOrientation()
{
    return s_State.orientationRequestPending ? s_State.requestedOrientation : s_State.orientation;
}

void SetRenderingSize(int width, int height)
{
    s_State.renderingWidth = width;
    s_State.renderingHeight = height;
    SetTouchScreenSize(width, height);
}

void ClearScreenOrientationRequest()
{
    s_State.orientationRequestPending = false;
    s_State.requestedOrientation = ScreenManager::kOrientationUnknown;
}

// [SECTION] The manager
void ScreenManagerIPhone::RequestResolution(int width, int height, int fullScreen, int refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullScreen, refreshRate);
    s_State.requestedWidth = width;
    s_State.requestedHeight = height;
    // Turned to the pending orientation if there is one, since that is the one the size will be
    // shown in. A later orientation request turns it again, so the two requests may come in either
    // order.
    OrientRequestedSize(s_State.orientationRequestPending ? s_State.requestedOrientation : s_State.orientation);
}

bool ScreenManagerIPhone::SetResolutionImmediate(int /*width*/, int /*height*/, int /*fullScreen*/, int /*refreshRate*/)
{
    // Reports success without using the size; the request already sits in the record from
    // RequestResolution.
    return true;
}

ScreenResolution ScreenManagerIPhone::GetCurrentResolution() const
{
    return ScreenResolution{s_State.renderingWidth, s_State.renderingHeight, kRefreshRate};
}

int ScreenManagerIPhone::GetSleepTimeout() const
{
    return HostIsIdleTimerEnabled() ? kSleepTimeoutIdleTimerOn : kSleepTimeoutNever;
}

void ScreenManagerIPhone::SetSleepTimeout(int seconds)
{
    // Only -1 is special: 0 or 30 both enable the timer, and the number itself is not kept, so
    // GetSleepTimeout then answers 15.
    HostSetIdleTimerEnabled(seconds != kSleepTimeoutNever);
}

int ScreenManagerIPhone::GetWidth() const { return s_State.renderingWidth; }
int ScreenManagerIPhone::GetHeight() const { return s_State.renderingHeight; }
float ScreenManagerIPhone::GetDPI() const { return HostDeviceScreenDpi(); }

void ScreenManagerIPhone::RequestOrientation(int orientation)
{
    ScreenManager::RequestOrientation(orientation);
    s_State.requestedOrientation = orientation;
    // Rewritten by each request; clearing a request leaves it alone, so autorotation outlasts the
    // pending flag.
    s_State.autorotate = orientation == kAutoRotation;
    s_State.orientationRequestPending = true;
    OrientRequestedSize(orientation);
}

int ScreenManagerIPhone::GetScreenOrientation() const { return s_State.orientation; }

void ScreenManagerIPhone::SetScreenOrientation(int /*orientation*/)
{
    PrintfConsole("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void ScreenManagerIPhone::ClearOrientationRequest()
{
    ScreenManager::ClearOrientationRequest();
    // The base class and the shared record each get cleared, as RequestOrientation wrote to both.
    ClearScreenOrientationRequest();
}

int ScreenManagerIPhone::UpdateOrientationAndSize(int orientation, int width, int height)
{
    // The parameter order differs: orientation comes first here and last in the callee. The result
    // is the corrected orientation, which may differ from the one passed in.
    return SetScreenSizeAndOrientation(width, height, orientation);
}
