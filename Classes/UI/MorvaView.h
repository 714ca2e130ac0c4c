#pragma once
// [SECTION] The main view (first cut): its content orientation and the surface steps the
// controller calls every repaint and at start.

#include <stdint.h>

class MorvaView
{
public:
    // The headless display is wider than tall.
    enum { kHeadlessContentOrientation = 3 };  // landscape left

    int32_t contentOrientation() const { return m_ContentOrientation; }
    // Re-creates the surface when its size or settings changed; the first cut re-creates
    // it only when it never was.
    void recreateGLESSurfaceIfNeeded();
    // Makes the main display's surface and hands its size and the view's orientation to
    // the engine.
    void recreateGLESSurface();
    int recreateCount() const { return m_Recreations; }

private:
    int32_t m_ContentOrientation = kHeadlessContentOrientation;
    int m_Recreations = 0;
};

// The rendering view's layer class follows the chosen rendering interface.
void MorvaRenderingViewInitializeForAPI(int32_t api);
int32_t MorvaRenderingViewAPI();

// The application's window (first cut: its bounds are the main screen's, the host display's
// size; made key and visible by the controller's UI step).
struct ShellWindow
{
    int32_t width;
    int32_t height;
    bool visible;
    void* rootViewController;
};
ShellWindow* CreateShellWindow();
