/*
 * Sizes the game's view, tracks its content orientation and rebuilds the rendering surface when
 * either layout or settings call for it. InitializeForAPI comes first, because the view's setup
 * reads the chosen interface. Layout then reports the pixel size to the engine and only marks the
 * surface when the size has changed. didRotate or recreateGLESSurfaceIfNeeded later acts on that
 * mark through recreateGLESSurface, which tells the plugin delegate before and after, hands the
 * new buffers to the engine and clears the mark.
 */
#include "Classes/UI/MorvaView.h"

#include "Classes/Morva/DisplayManager.h"
#include "Classes/MorvaAppController.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellEngine/ShellEngineHelpers.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Graphics/EAGLLayer.h"
#include "Platform/Metal/MetalStandIn.h"
#include "Platform/Host/HostGraphics.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Host/HostTouch.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"

namespace
{
    // Shared by all rendering views and set together by InitializeForAPI. A MorvaView built before
    // that call would miss its Metal settings.
    const char* s_LayerClass = nullptr;
    int32_t s_LayerAPI = apiNone;
}

// [SECTION] MorvaRenderingView
MorvaRenderingView::~MorvaRenderingView()
{
    delete m_Layer;
    // The view owns both layers, but the Metal one is reference counted and is released rather
    // than deleted.
    objc::Release(m_MetalLayer);
}

mtl::MetalLayer* MorvaRenderingView::metalLayer()
{
    if (m_MetalLayer == nullptr)
        m_MetalLayer = new mtl::MetalLayer();
    return m_MetalLayer;
}

host::EAGLLayer* MorvaRenderingView::eaglLayer()
{
    if (m_Layer == nullptr)
        m_Layer = new host::EAGLLayer();
    m_Layer->SetBounds(GetBounds().size.width, GetBounds().size.height);
    m_Layer->SetContentsScale(GetContentScaleFactor());
    return m_Layer;
}

void MorvaRenderingView::LayoutSubviews()
{
    // Called for its side effect of copying the view's size and scale to the layer. The null test
    // keeps layout from creating an OpenGL ES layer nobody has asked for.
    if (m_Layer != nullptr)
        eaglLayer();
    host::View::LayoutSubviews();
}

const char* MorvaRenderingView::layerClass()
{
    return s_LayerClass;
}

void MorvaRenderingView::InitializeForAPI(int32_t api)
{
    s_LayerAPI = api;
    if (api == apiOpenGLES2 || api == apiOpenGLES3)
        s_LayerClass = "CAEAGLLayer";
    else if (api == apiMetal)
        s_LayerClass = host::BundleClassNamed(host::BundleWithPath(host::kQuartzCoreFrameworkPath), "CAMetalLayer");
    else
        s_LayerClass = nullptr;
}

// [SECTION] MorvaView
MorvaView::MorvaView(const host::Rect& frame, double scale) : MorvaRenderingView(frame)
{
    initImpl(scale);
}

MorvaView* MorvaView::initFromMainScreen()
{
    const host::Screen& screen = host::Screen::Main();
    return new MorvaView(screen.GetBounds(), screen.GetScale());
}

void MorvaView::initImpl(double scale)
{
    multipleTouchEnabled = true;
    exclusiveTouch = true;
    // Must precede onUpdateSurfaceSize below, which multiplies by this factor to get pixels.
    SetContentScaleFactor(scale);
    isAccessibilityElement = true;
    allowsDirectInteraction = true;
    if (s_LayerAPI == apiMetal)
        m_FramebufferOnly = false;
    onUpdateSurfaceSize(GetFrame().size);
}

void MorvaView::onUpdateSurfaceSize(host::Size size)
{
    m_SurfaceSize = size;
    const double scale = GetContentScaleFactor();
    // Fractions are cut off: 100.5 points at scale 1 report 100 pixels, while the Metal drawable
    // size below keeps 100.5. A 320 by 480 view at scale 2 reports 640 by 960.
    const uint32_t width = (uint32_t)(size.width * scale);
    const uint32_t height = (uint32_t)(size.height * scale);
    m_CurOrientation = UpdateScreenOrientationAndSize(contentOrientation(), (int32_t)width, (int32_t)height);
    if (s_LayerAPI == apiMetal)
        m_DrawableSize = host::Size{size.width * scale, size.height * scale};
}

void MorvaView::LayoutSubviews()
{
    const host::Size bounds = GetBounds().size;
    // Compared before onUpdateSurfaceSize, which overwrites m_SurfaceSize and would hide the
    // change. The surface is not rebuilt during layout, only marked.
    if (m_SurfaceSize.width != bounds.width || m_SurfaceSize.height != bounds.height)
        m_RecreateView = true;
    onUpdateSurfaceSize(bounds);
    for (host::View* subview : GetSubviews())
        if (MorvaViewLayoutListener* listener = dynamic_cast<MorvaViewLayoutListener*>(subview))
            listener->onMorvaUpdateViewLayout();
    MorvaRenderingView::LayoutSubviews();
}

// With no earlier orientation the new one is taken as it is. Otherwise the turn between the two is
// applied to the current content orientation, which may differ from the interface's because
// onUpdateSurfaceSize stores the engine's corrected answer.
void MorvaView::willRotateToOrientation(int32_t to, int32_t from)
{
    if (from == 0)
        m_CurOrientation = ClampOrientation(to);
    else
        m_CurOrientation = OrientationAfterTransform(
            m_CurOrientation, TransformBetweenOrientations(ClampOrientation(from), ClampOrientation(to)));
}

void MorvaView::didRotate()
{
    if (!m_RecreateView)
        return;
    recreateGLESSurface();
    // recreateGLESSurface has already drawn a frame that is not presented; this second one can
    // reach the screen.
    if (engineStarted && !PlayerIsPaused())
        HostRepaint();
}

RenderingSurfaceParams MainSurfaceParams()
{
    int32_t width = 0, height = 0;
    RequestedResolution(&width, &height);
    RenderingSurfaceParams params = {};
    params.sampleCount = QualityAntiAliasingSamples(0);
    params.renderWidth = width;
    params.renderHeight = height;
    params.srgb = IsLinearColorSpace() ? 1 : 0;
    params.disableDepthAndStencil = PlayerSettingDisableDepthAndStencil() ? 1 : 0;
    params.useCVTextureCache = 0;
    return params;
}

namespace
{
    DisplayConnection* MainDisplay()
    {
        DisplayManager* displays = DisplayManager::Instance();
        return displays != nullptr ? displays->mainDisplay() : nullptr;
    }

    RenderPluginDelegate* RenderDelegate()
    {
        MorvaAppController* controller = MorvaAppController::Current();
        return controller != nullptr ? controller->renderDelegate() : nullptr;
    }
}

// Compares the live surface with what the settings ask for now. A missing surface, a pending mark
// or a differing size, such as 640 by 960 against a requested 960 by 640, leads to re-creation.
void MorvaView::recreateGLESSurfaceIfNeeded()
{
    const RenderingSurfaceParams wanted = MainSurfaceParams();
    DisplayConnection* display = MainDisplay();
    const MorvaDisplaySurfaceBase* surface = display != nullptr ? display->surface() : nullptr;
    bool same = surface != nullptr && !m_RecreateView && (int32_t)surface->targetWidth == wanted.renderWidth &&
                (int32_t)surface->targetHeight == wanted.renderHeight &&
                surface->disableDepthAndStencil == wanted.disableDepthAndStencil;
    // Sample count and colour space are compared only where multisampling is supported. The
    // surface is not null here, since same is already true.
    if (same && GetGlesSurfaceSupport().supportsMSAA)
        same = surface->sampleCount == wanted.sampleCount && surface->srgb == wanted.srgb;
    if (!same)
        recreateGLESSurface();
}

void MorvaView::recreateGLESSurface()
{
    if (!graphicsReady)
    {
        // With graphics not ready there is nothing to rebuild, so the mark is dropped and the
        // re-creation is not counted.
        m_RecreateView = false;
        return;
    }
    ++m_Recreations;
    RenderingSurfaceParams params = MainSurfaceParams();
    RenderPluginDelegate* delegate = RenderDelegate();
    // The delegate gets a pointer to the parameters before they are used, so changes it makes
    // reach recreateSurface.
    if (delegate != nullptr && delegate->respondsTo(LifeCycleListener::kOnBeforeMainDisplaySurfaceRecreate))
        delegate->onBeforeMainDisplaySurfaceRecreate(&params);
    if (DisplayConnection* display = MainDisplay())
    {
        display->recreateSurface(params);
        const MorvaDisplaySurfaceBase* surface = display->surface();
        // The engine is pointed at the new buffers before the frame below is rendered, so that
        // frame goes into them.
        if (surface->engineColorBuffer != nullptr)
            SetBackBufferSurfaces(surface->engineColorBuffer, surface->engineDepthBuffer);
    }
    if (delegate != nullptr && delegate->respondsTo(LifeCycleListener::kOnAfterMainDisplaySurfaceRecreate))
        delegate->onAfterMainDisplaySurfaceRecreate();
    if (engineStarted)
    {
        // The frame goes into the new surface but is not shown.
        skipPresent = true;
        if (!PlayerIsPaused())
            HostRepaint();
        skipPresent = false;
    }
    m_RecreateView = false;
}

// The four touch callbacks forward in the same way: the changed touches plus the event's full set.
// Which callback ran is not passed on.
void MorvaView::TouchesBegan(const host::TouchSet& touches, const host::Event& event)
{
    UpdateTouches(touches, event.allTouches);
}

void MorvaView::TouchesMoved(const host::TouchSet& touches, const host::Event& event)
{
    UpdateTouches(touches, event.allTouches);
}

void MorvaView::TouchesEnded(const host::TouchSet& touches, const host::Event& event)
{
    UpdateTouches(touches, event.allTouches);
}

void MorvaView::TouchesCancelled(const host::TouchSet& touches, const host::Event& event)
{
    UpdateTouches(touches, event.allTouches);
}
