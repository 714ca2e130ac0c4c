#pragma once
// [SECTION] The display manager and its display connections (first cut): the main display
// only, connected to the host's one display, with its surface record. What the controller
// and the frame driver need today: creation with the window and view, the engine's display
// list, the main surface's record, present and end-of-frame counts.

#include <stdint.h>

// The rendering surface record of one screen.
struct MorvaDisplaySurfaceBase
{
    int32_t api = 0;              // the rendering interface the surface was made for
    void* engineColorBuffer = nullptr;
    void* engineDepthBuffer = nullptr;
    void* commandQueue = nullptr;  // Metal surfaces
    int32_t targetWidth = 0;
    int32_t targetHeight = 0;
    int32_t sampleCount = 0;
    int32_t srgb = 0;
    int32_t disableDepthAndStencil = 0;
    int32_t screenshotEnabled = 0;
    bool recreateView = false;
    bool supportsMSAA = true;     // the device can render multisampled into it
};

struct RenderingSurfaceParams;

// The main surface's rendering set-up once the device exists, for the chosen interface
// (first cut: counted until the surfaces are built).
void InitRenderingGLES();
void InitRenderingMTL();
int GetInitRenderingCount(int32_t api);

class DisplayConnection
{
public:
    void createWithWindow(void* window, void* view);
    void initRendering();
    // Makes the surface anew for the request (first cut: the record takes the request and
    // the host's display its surface).
    void recreateSurface(const RenderingSurfaceParams& params);
    int recreateSurfaceCount() const { return m_Recreations; }
    void present();
    // The host's display this connection shows on.
    void* screen() const { return m_Screen; }
    MorvaDisplaySurfaceBase* surface() { return &m_Surface; }
    int presentCount() const { return m_Presents; }
    int initRenderingCount() const { return m_InitRenderings; }

private:
    void* m_Screen = nullptr;
    void* m_Window = nullptr;
    void* m_View = nullptr;
    MorvaDisplaySurfaceBase m_Surface;
    int m_Presents = 0;
    int m_InitRenderings = 0;
    int m_Recreations = 0;
};

class DisplayManager
{
public:
    // Creates the manager once; a second call is an assertion failure.
    static DisplayManager* Initialize();
    static DisplayManager* Instance();  // null before Initialize
    DisplayConnection* mainDisplay() { return &m_Main; }
    // Hands the connected screens to the engine's display list.
    void updateDisplayListInMorva();
    void present();
    void endFrameRendering();
    int endFrameRenderingCount() const { return m_EndFrames; }
    // Tests: forgets the manager.
    static void Destroy();

private:
    DisplayConnection m_Main;
    int m_EndFrames = 0;
};
