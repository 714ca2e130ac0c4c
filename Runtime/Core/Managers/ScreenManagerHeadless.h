#pragma once
// [SECTION] ScreenManagerHeadless: the screen manager of the headless player.
// It has no device behind it: its size is what the shell last reported (the view's size,
// UpdateOrientationAndSize) or what a resolution change set, 0 x 0 until then. It has no
// cursor and no full-screen mode; the calls that would release them are counted so tests
// can see them.

#include "Runtime/Core/Managers/ScreenManager.h"

class ScreenManagerHeadless : public ScreenManager
{
public:
    ScreenManagerHeadless() = default;

    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }
    // Orientation as the base; a size with both sides positive becomes the screen size.
    int UpdateOrientationAndSize(int orientation, int width, int height) override;

    void ReleaseCursorLock() override { ++m_CursorLockReleaseCount; }
    void LeaveFullscreen() override { ++m_LeaveFullscreenCount; }
    int GetCursorLockReleaseCount() const { return m_CursorLockReleaseCount; }
    int GetLeaveFullscreenCount() const { return m_LeaveFullscreenCount; }

protected:
    // A size with a side of 0 or less is refused.
    bool SetResolutionImmediate(int width, int height, int fullScreen, int refreshRate) override;

private:
    int m_Width = 0;
    int m_Height = 0;
    int m_CursorLockReleaseCount = 0;
    int m_LeaveFullscreenCount = 0;
};
