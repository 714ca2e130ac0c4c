#pragma once
// [SECTION] ScreenManager: the engine-wide owner of the screen state.
// The base class holds the platform-neutral state: requested resolution, allowed and
// requested orientations, pointer-inside, current display and the hidden object; the
// platform's manager derives from it and gives the size (GetWidth / GetHeight) and the
// hooks that need the device. Engine start-up creates the one process instance
// (CreateScreenManager: the phone's manager, ScreenManagerIPhone.h; tests may install the
// headless one, ScreenManagerHeadless.h) and installs it; shut-down destroys it. Main thread.
//
// Sections: size and resolution requests, orientation, pointer and cursor, displays,
// hidden object, the process instance.
//
// Orientation codes: 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape
// right, 5 automatic rotation, 0 unknown. The allowed-orientation mask bit of code v is
// 1 << (v - 1): 1 portrait, 2 portrait upside down, 4 landscape left, 8 landscape right.
//
// The platform's operation table, in order (the sections below group them by topic):
// RequestResolution, ApplyPendingResolution, SetResolutionImmediate, LeaveFullscreen,
// GetResolutions, GetCurrentResolutionCopy, GetCurrentResolution, IsStateHookAllowed,
// SetStateHook, GetFocusHookMode, SetFocusHook, IsPlatformHookCAllowed, SetPlatformHookC,
// GetSleepTimeout, SetSleepTimeout, IsPlatformHookDAllowed, SetPlatformHookD,
// GetStateFlag, SetStateFlag, GetWidth, GetHeight, ReRequestResolution, GetDPI,
// GetFullScreen, GetCursorLockState, GetPlatformHookE, RequestOrientation,
// GetScreenOrientation, SetScreenOrientation, SetAllowedOrientation, ReleaseCursorLock.
// The platform hooks (lettered) mean what a platform's manager makes of them; the base
// answers each with a constant and no platform here overrides them.

#include <stdint.h>

class Object;

struct ScreenResolution
{
    int width;
    int height;
    int refreshRate;
};

class ScreenManager
{
public:
    enum
    {
        kOrientationUnknown = 0,
        kPortrait = 1,
        kPortraitUpsideDown = 2,
        kLandscapeLeft = 3,
        kLandscapeRight = 4,
        kAutoRotation = 5,
    };
    // The hidden object: its class (Transform) and hide flags.
    enum { kHiddenObjectClassID = 4, kHiddenObjectHideFlags = 61 };

    ScreenManager() = default;
    // Deletes the hidden object when it is still alive.
    virtual ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // [SECTION] Size and resolution requests
    // The current screen size in pixels.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;

    // Stores the request (-1: keep that value; full screen 1 is full screen, any other
    // value windowed); the player loop's resolution step applies it.
    virtual void RequestResolution(int width, int height, int fullScreen, int refreshRate);
    // -1 while nothing is requested.
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    int GetRequestedFullScreen() const { return m_RequestedFullScreen; }
    int GetRequestedRefreshRate() const { return m_RequestedRefreshRate; }
    // With a request: fills what was not requested from the current state, changes the
    // resolution (SetResolutionImmediate), clears the request and answers true. Without
    // one, false and nothing changes.
    virtual bool ApplyPendingResolution();
    // Requests again what is requested, the current values in place of the missing ones.
    virtual void ReRequestResolution();
    // The resolutions the display offers (the base: none); answers the count written.
    virtual int GetResolutions(ScreenResolution* out, int capacity) const
    {
        (void)out;
        (void)capacity;
        return 0;
    }
    virtual ScreenResolution GetCurrentResolutionCopy() const { return GetCurrentResolution(); }
    // The size and refresh rate rendered at (the base: the screen size, rate 0).
    virtual ScreenResolution GetCurrentResolution() const { return ScreenResolution{GetWidth(), GetHeight(), 0}; }
    // Full screen as the platform knows it (the base: a flag, false).
    virtual bool GetFullScreen() const { return m_FullScreenFlag; }
    // Seconds of inactivity before the screen dims; -1 never. The base only keeps the value.
    virtual int GetSleepTimeout() const { return m_SleepTimeout; }
    virtual void SetSleepTimeout(int seconds) { m_SleepTimeout = seconds; }
    // Dots per inch; 0 when unknown.
    virtual float GetDPI() const { return 0.0f; }

    // [SECTION] Orientation
    // Registers the player settings' allowed orientations: portrait, portrait upside
    // down, landscape right, landscape left give mask bits 1, 2, 8, 4. Nothing before the
    // player settings are loaded.
    void RegisterDefaultOrientations();
    // The player settings' default orientation: 0, 1, 2, 3 request orientation 1, 2, 4, 3;
    // 4 requests automatic rotation (5); any other value requests nothing.
    void SetDefaultOrientation(int setting);
    // Sets or clears maskBit in the allowed-orientation mask, then lets the platform
    // re-evaluate the interface orientation.
    void SetAllowedOrientation(int maskBit, bool enabled);
    int GetAllowedOrientationMask() const { return m_AllowedOrientationMask; }

    // A request waits for the shell until it clears it; automatic rotation (5) also turns
    // autorotation on, any other code off.
    virtual void RequestOrientation(int orientation);
    bool IsOrientationChangeRequested() const { return m_OrientationRequestPending; }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    // Clears the request flag and the requested orientation (autorotation stays).
    virtual void ClearOrientationRequest();
    bool IsAutorotating() const { return m_Autorotate; }
    // The current orientation, 1 at start.
    virtual int GetScreenOrientation() const { return m_ScreenOrientation; }
    // Sets the current orientation at once (codes 1 to 4; others are ignored).
    virtual void SetScreenOrientation(int orientation);
    // The view's orientation and size, as the shell reports them: codes 1 to 4 become the
    // current orientation (others keep it); the platform's manager takes the size. Answers
    // the orientation now current.
    virtual int UpdateOrientationAndSize(int orientation, int width, int height);

    // [SECTION] Pointer and cursor
    // Whether the pointer lies inside the screen (the player loop tells each frame).
    virtual void SetPointerInside(bool inside) { m_PointerInside = inside; }
    bool IsPointerInside() const { return m_PointerInside; }
    // Hooks of the platform's manager (the base has no cursor and no full-screen mode).
    virtual void ReleaseCursorLock() {}
    // The cursor lock mode scripts read: 0, not locked (the base never locks).
    virtual int GetCursorLockState() const { return 0; }
    virtual void LeaveFullscreen() {}

    // [SECTION] State and focus
    // The state flag; setting it passes (state hook allowed and focus hook mode not 1) to
    // the platform's state hook, keeping the first default flag as it was.
    virtual bool GetStateFlag() const { return m_StateFlag; }
    virtual void SetStateFlag(bool value);
    // Focus changes and quit: stores the flag; losing focus tells the focus hook false.
    void SetFocusFlag(bool focused);
    bool GetFocusFlag() const { return m_FocusFlag; }

    // [SECTION] Lower-resolution blit texture
    // The texture standing for the native texture of a lower-resolution blit: made on the
    // first call (by class record, awakened with mode 4, hide flags 61) and owned by the
    // manager; later calls answer the same object. Null when its class is not registered.
    Object* GetLowResBlitTexture();

    // [SECTION] Displays
    void SetCurrentDisplay(int display) { m_CurrentDisplay = display; }
    int GetCurrentDisplay() const { return m_CurrentDisplay; }

    // [SECTION] Hidden object
    // Creates, the first time it is asked, an engine object of class ID 4 with hide flags
    // 61, kept until the manager is destroyed or the object is deleted with the others at
    // quit; later calls do nothing.
    void CreateHiddenObject();
    // Its instance ID; 0 before it was created.
    int32_t GetHiddenObjectInstanceID() const { return m_HiddenObject; }

protected:
    // Changes the resolution at once; false when the platform cannot.
    virtual bool SetResolutionImmediate(int width, int height, int fullScreen, int refreshRate)
    {
        (void)width;
        (void)height;
        (void)fullScreen;
        (void)refreshRate;
        return false;
    }
    // Platform hooks whose meaning the platform's manager gives; the base answers these.
    virtual bool IsStateHookAllowed() const { return true; }
    virtual void SetStateHook(bool enabled) { (void)enabled; }
    virtual int GetFocusHookMode() const { return 0; }
    virtual void SetFocusHook(bool enabled) { (void)enabled; }
    virtual bool IsPlatformHookCAllowed() const { return true; }
    virtual void SetPlatformHookC(bool enabled) { (void)enabled; }
    virtual bool IsPlatformHookDAllowed() const { return true; }
    virtual void SetPlatformHookD(bool enabled) { (void)enabled; }
    virtual int GetPlatformHookE() const { return 0; }
    virtual void OnAllowedOrientationsChanged() {}

private:
    int m_RequestedWidth = -1;
    int m_RequestedHeight = -1;
    int m_RequestedFullScreen = -1;
    int m_RequestedRefreshRate = -1;
    bool m_DefaultFlag = true;
    bool m_FocusFlag = true;
    bool m_StateFlag = false;
    bool m_FullScreenFlag = false;
    int32_t m_LowResBlitTexture = 0;
    int m_SleepTimeout = -1;
    int m_AllowedOrientationMask = 0;
    int m_ScreenOrientation = kPortrait;
    int m_RequestedOrientation = kOrientationUnknown;
    bool m_OrientationRequestPending = false;
    bool m_Autorotate = false;
    bool m_PointerInside = false;
    bool m_HiddenObjectCreated = false;
    int m_CurrentDisplay = 0;
    int32_t m_HiddenObject = 0;
};

// [SECTION] The process instance
// The installed instance; GetScreenManager requires one.
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
// The caller keeps ownership; null uninstalls.
void SetScreenManager(ScreenManager* manager);

// Engine start-up: creates the phone's screen manager and installs it; the one already
// made when called again.
ScreenManager* CreateScreenManager();
// Engine shut-down: uninstalls (when installed) and deletes the manager CreateScreenManager
// made; nothing without one.
void DestroyScreenManager();

// The stereo screen manager of VR rendering: none in this build.
bool HasStereoScreenManager();
