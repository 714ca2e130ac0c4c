#pragma once
// [SECTION] The display manager and its display connections: one connection per connected
// screen (the screen, a window, a view and the view's rendering surface), the map from
// screens to connections, the engine's display list, and the per-frame surface steps over
// every display. The main screen's connection takes the application's window and main view;
// an external screen's builds its own the first time the engine asks for its size.
// Notifications, creation and the engine's queries: main thread. The frame steps run where
// the graphics device calls them: the map is locked only to take a snapshot of counted
// references, so a screen that leaves during a present lives until that present ends.
//
// Index: [SECTION] DisplayConnection, DisplayManager, C interface.

#include <stdint.h>

#include "Classes/Morva/GlesHelper.h"
#include "Platform/Host/HostGeometry.h"
#include "Platform/Host/HostShell.h"  // DisplaySize

struct RenderingSurfaceParams;
namespace host
{
    class Screen;
    class View;
    class Window;
}

// [SECTION] DisplayConnection
class DisplayConnection
{
public:
    // Sets the screen's current mode to its preferred one and its overscan compensation to 2.
    explicit DisplayConnection(host::Screen* screen);
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // Counted references: the map holds one, each frame-step snapshot one more. The last
    // release tears the surface down and frees the connection.
    void retain();
    void release();

    // The main screen's connection is made with the application's window and view.
    void createWithWindow(host::Window* window, host::View* view);
    // External screens only: a window and a view (a rendering view when asked) of the
    // screen's bounds; shown at once unless told otherwise.
    void createView(bool useForRendering, bool showRightAway = true);
    void shouldShowWindow(bool show);
    // Creates the surface record once, for the selected rendering interface.
    void initRendering();
    // Re-creates what the request changes.
    void recreateSurface(const RenderingSurfaceParams& params);
    // Prepare-present and present, then a pending re-creation at the requested size.
    void present();
    void requestRenderingResolution(host::Size size);

    host::Screen* screen() const { return m_Screen; }
    host::Window* window() const { return m_Window; }
    host::View* view() const { return m_View; }
    host::Size screenSize() const { return m_ScreenSize; }
    host::Size requestedRenderingSize() const { return m_RequestedRenderingSize; }
    bool needRecreateSurface() const { return m_NeedRecreateSurface; }
    // Null until initRendering.
    MorvaDisplaySurfaceBase* surface() { return m_Surface; }
    MorvaDisplaySurfaceGLES* surfaceGLES();
    MorvaDisplaySurfaceMTL* surfaceMTL();
    bool hasScreenBuffer() const;

    int presentCount() const { return m_Presents; }
    int recreateSurfaceCount() const { return m_Recreations; }
    // The size the engine reads for this display, written when the engine asks for the
    // display's surface (all zero before).
    DisplaySize* sizeRecord() { return &m_SizeRecord; }

private:
    ~DisplayConnection();
    void destroySurface();

    host::Screen* m_Screen = nullptr;
    host::Window* m_Window = nullptr;
    host::View* m_View = nullptr;
    bool m_OwnsWindowAndView = false;
    host::Size m_ScreenSize = {0.0, 0.0};
    MorvaDisplaySurfaceBase* m_Surface = nullptr;
    bool m_NeedRecreateSurface = false;
    host::Size m_RequestedRenderingSize = {-1.0, -1.0};
    int32_t m_References = 1;
    DisplaySize m_SizeRecord = {0, 0};
    int m_Presents = 0;
    int m_Recreations = 0;
};

// [SECTION] DisplayManager
class DisplayManager
{
public:
    // Creates the manager once; a second call is an assertion failure.
    static DisplayManager* Initialize();
    // The manager, made on first use.
    static DisplayManager* Instance();
    // Tests: forgets the manager (the application's window and view are the caller's).
    static void Destroy();

    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    int displayCount() const;
    void registerScreen(host::Screen* screen);
    // The connection of a screen; any other key is an assertion failure (null).
    DisplayConnection* objectForKeyedSubscript(const void* key);
    bool displayAvailable(const host::Screen* screen);
    DisplayConnection* display(const host::Screen* screen);
    // The main screen first, then the others in connection order; at most 8.
    void updateDisplayListInMorva();
    // The engine's display functions (HostShell.h) answered by the connections: the screen
    // at an index of that list (null outside it), a screen's size record (null for what is
    // no connected screen), and its surface made ready with the record written.
    void* engineDisplayHandle(int32_t index);
    DisplaySize* engineDisplaySize(const void* handle);
    void createEngineDisplaySurface(const void* handle);
    // Calls back each connection that has a surface, in map order.
    void enumerateDisplaysWithBlock(void (*block)(DisplayConnection* connection, void* context), void* context);
    void startFrameRendering();
    void endFrameRendering();
    void present();

    void screenDidConnect(host::Screen* screen);
    void screenDidDisconnect(host::Screen* screen);

    int endFrameRenderingCount() const { return m_EndFrames; }

private:
    DisplayManager();
    ~DisplayManager();
    struct Entry
    {
        host::Screen* screen;
        DisplayConnection* connection;
    };
    enum { kMaxSnapshot = 16 };
    // Retained connections with a surface; the caller releases them.
    int snapshot(DisplayConnection** out, int capacity);

    Entry* m_Entries = nullptr;
    int m_Count = 0;
    int m_Capacity = 0;
    DisplayConnection* m_MainDisplay = nullptr;
    int m_EndFrames = 0;
};

// [SECTION] C interface
void HostDisplaySystemResolution(host::Screen* screen, int32_t* width, int32_t* height);
void HostDisplayRenderingResolution(host::Screen* screen, int32_t* width, int32_t* height);
// Gives an external connection its view and surface (native size, no multisampling, sRGB
// off), then makes the main context current again and starts its frame.
void EnsureDisplayIsReady(DisplayConnection* connection);
// The main display surface's context; the engine reaches it as HostMainContextGLES.
host::GLContext* GetMainDisplayContextGLES();
// The shell's frame start (the engine reaches it as HostStartFrameRendering).
void MorvaStartFrameRendering();
void HostDestroyDisplayBuffers();
// The native scale when the screen has a real one (not zero or NaN: 1.0 then); else its scale.
double ScreenScale(const host::Screen* screen);
