#pragma once
// [SECTION] The main view the game is drawn into: its layer class per rendering interface,
// its surface size and content orientation (reported to the engine's screen state), when
// it re-creates the rendering surface, and the re-creation itself. Main thread.

#include <stdint.h>

#include "Platform/Host/HostViews.h"

struct RenderingSurfaceParams;
namespace host { class EAGLLayer; }
namespace mtl { class MetalLayer; }

// The view the game is drawn into. Its layer class is chosen once the rendering interface is.
class MorvaRenderingView : public host::View
{
public:
    using host::View::View;
    ~MorvaRenderingView() override;
    // The OpenGL ES layer, made on first use; its bounds and contents scale follow the view's
    // each time it is asked for.
    host::EAGLLayer* eaglLayer();
    // The Metal layer, made on first use (the view keeps it).
    mtl::MetalLayer* metalLayer();
    // A view's layer takes the view's size as the view is laid out.
    void LayoutSubviews() override;
    // "CAEAGLLayer" for OpenGL ES, "CAMetalLayer" for Metal (where QuartzCore offers it);
    // null before InitializeForAPI and for any other interface.
    static const char* layerClass();
    static void InitializeForAPI(int32_t api);

private:
    host::EAGLLayer* m_Layer = nullptr;
    mtl::MetalLayer* m_MetalLayer = nullptr;
};

// Subviews that want to hear of the main view's layout implement this.
class MorvaViewLayoutListener
{
public:
    virtual ~MorvaViewLayoutListener() {}
    virtual void onMorvaUpdateViewLayout() = 0;
};

class MorvaView : public MorvaRenderingView
{
public:
    // frame in points; scale: the content scale factor.
    explicit MorvaView(const host::Rect& frame, double scale = 1.0);
    // The main screen's bounds at its scale.
    static MorvaView* initFromMainScreen();

    // Stores the size and reports it in pixels with the content orientation to the engine,
    // which answers the orientation corrected to the size's aspect.
    void onUpdateSurfaceSize(host::Size size);
    // A changed size marks the surface for re-creation.
    void LayoutSubviews() override;
    void willRotateToOrientation(int32_t to, int32_t from);
    // Re-creates a surface marked for it and renders one frame into it.
    void didRotate();
    // Every repaint and on entering the foreground.
    void recreateGLESSurfaceIfNeeded();
    void recreateGLESSurface();

    int32_t contentOrientation() const { return m_CurOrientation; }
    host::Size surfaceSize() const { return m_SurfaceSize; }
    bool recreateView() const { return m_RecreateView; }
    // Metal layers: the drawable size in pixels, and whether the layer is for display only.
    host::Size drawableSize() const { return m_DrawableSize; }
    bool framebufferOnly() const { return m_FramebufferOnly; }
    int recreateCount() const { return m_Recreations; }

    // Every touch callback goes to the engine's touch slots.
    void TouchesBegan(const host::TouchSet& touches, const host::Event& event) override;
    void TouchesMoved(const host::TouchSet& touches, const host::Event& event) override;
    void TouchesEnded(const host::TouchSet& touches, const host::Event& event) override;
    void TouchesCancelled(const host::TouchSet& touches, const host::Event& event) override;

private:
    void initImpl(double scale);

    host::Size m_SurfaceSize = {0.0, 0.0};
    int32_t m_CurOrientation = 0;
    bool m_RecreateView = false;
    host::Size m_DrawableSize = {0.0, 0.0};
    bool m_FramebufferOnly = true;
    int m_Recreations = 0;
};

// What a surface re-creation asks for now: the requested size, the quality's samples, the
// colour space and the depth switch.
RenderingSurfaceParams MainSurfaceParams();
