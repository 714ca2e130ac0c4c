#pragma once
// [SECTION] ScreenManagerIPhone: the phone's screen manager, over the one screen-state record.
// The shell reports its main view's size and orientation (SetScreenSizeAndOrientation) and
// the size of each re-created main surface (SetRenderingSize); scripts only record requests
// (RequestResolution, RequestOrientation), which the shell applies at its next repaint and
// then clears. The engine renders at the requested size when one is set, else at the
// view's. Main thread only, no locks.
//
// Sections: the screen state, the manager.

#include "Runtime/Core/Managers/ScreenManager.h"

// [SECTION] The screen state
// One process-wide record, zeroed at start, shared by the manager and the shell's entry
// points. Orientation codes as ScreenManager's; 1 and 2 are the portrait kind, 3 and 4 the
// landscape kind.
struct IPhoneScreenState
{
    int32_t screenWidth;
    int32_t screenHeight;
    int32_t renderingWidth;
    int32_t renderingHeight;
    int32_t orientation;
    int32_t requestedWidth;   // 0 or less: none
    int32_t requestedHeight;  // 0 or less: none
    int32_t requestedOrientation;
    bool orientationRequestPending;
    bool autorotate;
};

IPhoneScreenState& GetIPhoneScreenState();
// Tests: back to the zeroed start.
void ResetIPhoneScreenState();

// Stores the view's size and orientation; a known orientation is corrected to the size's
// aspect (1 and 2 become 3 and 4 on a wide view, 3 and 4 become 2 and 1 on a tall one), a
// pending requested size is turned to it and the rendering size follows. Orientation 0
// stores only the size and 0. Answers the stored orientation.
int SetScreenSizeAndOrientation(int width, int height, int orientation);
// The requested orientation while a request is pending, else the current one.
int GetEffectiveOrientation();
// The size of the main surface just re-created; the cameras' aspects follow.
void SetRenderingSize(int width, int height);
// Swaps the requested size when it does not match the orientation's kind.
void OrientRequestedSize(int orientation);
// The shell applied the request: pending false, requested orientation 0.
void ClearScreenOrientationRequest();

// [SECTION] The manager
class ScreenManagerIPhone : public ScreenManager
{
public:
    ScreenManagerIPhone() = default;
    ~ScreenManagerIPhone() override = default;

    void RequestResolution(int width, int height, int fullScreen, int refreshRate) override;
    ScreenResolution GetCurrentResolution() const override;
    // 15 while the system idle timer is on, -1 while it is off.
    int GetSleepTimeout() const override;
    // -1 turns the idle timer off, anything else on.
    void SetSleepTimeout(int seconds) override;
    int GetWidth() const override;
    int GetHeight() const override;
    float GetDPI() const override;
    void RequestOrientation(int orientation) override;
    int GetScreenOrientation() const override;
    // Refused: the shell owns the orientation.
    void SetScreenOrientation(int orientation) override;
    void ClearOrientationRequest() override;
    int UpdateOrientationAndSize(int orientation, int width, int height) override;

protected:
    // The shell renders at the requested size by itself.
    bool SetResolutionImmediate(int width, int height, int fullScreen, int refreshRate) override;
};
