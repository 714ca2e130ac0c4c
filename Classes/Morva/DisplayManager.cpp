/*
 * Keeps a reference-counted connection for each registered screen and drives its rendering surface
 * through GLES or Metal. The manager follows the host's screen notifications, updates its map and
 * sends the engine the new display list. A connection gets its window and view first, then a
 * surface through recreateSurface, which runs again after a present when another resolution was
 * requested. Frame steps walk a retained snapshot of the connections that have a surface, so the
 * map lock is not held while they render. The C functions at the end make a display ready on
 * demand before they report its size.
 */
#include "Classes/Morva/DisplayManager.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "Classes/Morva/MetalSurfaces.h"
#include "Classes/MorvaAppController.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellEngine/ShellEngineHelpers.h"
#include "Classes/UI/MorvaView.h"
#include "Platform/Graphics/EAGLLayer.h"
#include "Platform/Host/HostAssertion.h"
#include "Platform/Host/HostGraphics.h"
#include "Platform/Host/HostNotificationCenter.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Host/HostViews.h"
#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"

namespace
{
    const char kDisplayManagerFile[] = "DisplayManager.cpp";
    // The limit of the list the engine sees, main screen included; the map itself can hold more.
    enum { kMaxEngineDisplays = 8 };

    DisplayManager* s_Manager = nullptr;
    // Guards the manager's map: connects and disconnects on the main thread, frame steps
    // where the device runs.
    Mutex s_MapLock;

    // Null until there is an app controller.
    host::GLContext* MasterContext()
    {
        MorvaAppController* controller = MorvaAppController::Current();
        return controller != nullptr ? controller->eaglContext() : nullptr;
    }

    // Null for a null view and for a plain host::View, since the cast fails for both; MetalLayerOf
    // works the same way.
    host::EAGLLayer* LayerOf(host::View* view)
    {
        MorvaRenderingView* rendering = dynamic_cast<MorvaRenderingView*>(view);
        return rendering != nullptr ? rendering->eaglLayer() : nullptr;
    }

    mtl::MetalLayer* MetalLayerOf(host::View* view)
    {
        MorvaRenderingView* rendering = dynamic_cast<MorvaRenderingView*>(view);
        return rendering != nullptr ? rendering->metalLayer() : nullptr;
    }

    // The observer is the manager that registered itself in its constructor, and the
    // notification's object is the screen.
    void ScreenDidConnect(void* observer, const host::Notification& notification)
    {
        static_cast<DisplayManager*>(observer)->screenDidConnect(static_cast<host::Screen*>(notification.object));
    }

    void ScreenDidDisconnect(void* observer, const host::Notification& notification)
    {
        static_cast<DisplayManager*>(observer)->screenDidDisconnect(static_cast<host::Screen*>(notification.object));
    }
}

// [SECTION] DisplayConnection
DisplayConnection::DisplayConnection(host::Screen* screen) : m_Screen(screen)
{
    if (screen != nullptr)
    {
        screen->SetCurrentModeToPreferred();
        screen->SetOverscanCompensation(2);
        // Read after the mode switch above, so it is the size of the preferred mode.
        m_ScreenSize = screen->GetCurrentModeSize();
    }
}

DisplayConnection::~DisplayConnection()
{
    // The surface goes before the view: the GLES record points at the view's layer without
    // retaining it.
    destroySurface();
    // Set by createView alone. A window and view handed to createWithWindow stay with the caller.
    if (m_OwnsWindowAndView)
    {
        delete m_View;
        delete m_Window;
    }
}

// Relaxed order is enough because the object is already kept alive by whoever calls this, through
// a reference or the map lock.
void DisplayConnection::retain()
{
    __atomic_add_fetch(&m_References, 1, __ATOMIC_RELAXED);
}

void DisplayConnection::release()
{
    // The release half publishes this holder's writes and the acquire half lets the last holder
    // see them before the delete. The caller must not touch the connection afterwards.
    if (__atomic_sub_fetch(&m_References, 1, __ATOMIC_ACQ_REL) == 0)
        delete this;
}

void DisplayConnection::destroySurface()
{
    if (m_Surface == nullptr)
        return;
    // Buffers go first, then the layer, device and queue they were made from. The three releases
    // match the references taken in initRendering.
    if (MorvaDisplaySurfaceMTL* metal = surfaceMTL())
    {
        DestroySystemSurfaceMTL(metal);
        DestroyTargetSurfaceMTL(metal);
        DestroyDepthBufferMTL(metal);
        DestroyEngineBuffersMTL(metal);
        EndFrameRenderingMTL(metal);
        objc::Release(metal->layer);
        objc::Release(metal->device);
        objc::Release(metal->commandQueue);
        free(m_Surface);
        m_Surface = nullptr;
        return;
    }
    MorvaDisplaySurfaceGLES* surface = surfaceGLES();
    DestroySystemSurfaceGLES(surface);
    DestroyTargetSurfaceGLES(surface);
    DestroyDepthBufferGLES(surface);
    DestroyEngineBuffersGLES(surface);
    // The context goes after the objects that were made in it.
    host::DestroyGLContext(surface->context);
    // The record came from calloc, so it is returned with free and no destructor runs. Clearing
    // the pointer lets initRendering build a new one.
    free(m_Surface);
    m_Surface = nullptr;
}

// At most one of surfaceGLES and surfaceMTL is non-null, and both are null before initRendering.
// Callers find the API in use by trying one and then the other.
MorvaDisplaySurfaceGLES* DisplayConnection::surfaceGLES()
{
    return m_Surface != nullptr && m_Surface->api != apiMetal ? static_cast<MorvaDisplaySurfaceGLES*>(m_Surface) : nullptr;
}

MorvaDisplaySurfaceMTL* DisplayConnection::surfaceMTL()
{
    return m_Surface != nullptr && m_Surface->api == apiMetal ? static_cast<MorvaDisplaySurfaceMTL*>(m_Surface) : nullptr;
}

bool DisplayConnection::hasScreenBuffer() const
{
    if (m_Surface == nullptr)
        return false;
    // Metal is judged by its layer, because the screen texture is absent between frames; GLES is
    // judged by its framebuffer.
    if (m_Surface->api == apiMetal)
        return static_cast<const MorvaDisplaySurfaceMTL*>(m_Surface)->layer != nullptr;
    return static_cast<const MorvaDisplaySurfaceGLES*>(m_Surface)->systemFramebuffer != 0;
}

void DisplayConnection::createWithWindow(host::Window* window, host::View* view)
{
    m_Window = window;
    m_View = view;
    if (view != nullptr)
    {
        const host::Rect bounds = view->GetBounds();
        const double scale = view->GetContentScaleFactor();
        // Points are rounded before scaling: a width of 375.4 at scale 3 gives 3 * 375 = 1125
        // pixels.
        m_ScreenSize = host::Size{scale * round(bounds.size.width), scale * round(bounds.size.height)};
    }
}

// Builds a window and view for a screen other than the main one, whose window comes from the
// application. A second call changes nothing, as the view already exists.
void DisplayConnection::createView(bool useForRendering, bool showRightAway)
{
    if (m_Screen == &host::Screen::Main())
    {
        HostHandleAssertionFailure("-[DisplayConnection createView:showRightAway:]", kDisplayManagerFile, __LINE__,
                                   "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
        return;
    }
    if (m_View != nullptr || m_Screen == nullptr)
        return;
    const host::Rect bounds = m_Screen->GetBounds();
    host::Window* window = new host::Window(bounds);
    host::View* view = useForRendering ? new MorvaRenderingView(bounds) : new host::View(bounds);
    // Has to come before createWithWindow, which reads the view's scale to work out the pixel
    // size.
    view->SetContentScaleFactor(ScreenScale(m_Screen));
    m_OwnsWindowAndView = true;
    createWithWindow(window, view);
    // Otherwise the view is not attached to the window here, and the window is not made visible.
    if (showRightAway)
    {
        window->AddSubview(view);
        window->MakeKeyAndVisible();
    }
}

void DisplayConnection::shouldShowWindow(bool show)
{
    if (m_Window != nullptr)
        m_Window->SetWindowHidden(!show);
}

// Makes the surface record without buffers; recreateSurface adds those. An existing record is
// kept, so the API stays as it was chosen until destroySurface.
void DisplayConnection::initRendering()
{
    if (m_Surface != nullptr)
        return;
    const int32_t api = SelectedRenderingAPI();
    if (api == apiMetal)
    {
        // Zeroed memory matters: null pointers and zero sizes make the first recreateSurface see
        // the buffers as missing or changed.
        MorvaDisplaySurfaceMTL* surface = static_cast<MorvaDisplaySurfaceMTL*>(calloc(1, sizeof(MorvaDisplaySurfaceMTL)));
        MorvaAppController* controller = MorvaAppController::Current();
        // Layer and device are retained here, and the new queue is owned as well; destroySurface
        // gives up all three. Without a controller there is no device, and so no queue.
        surface->layer = objc::Retain(MetalLayerOf(m_View));
        surface->device = objc::Retain(static_cast<mtl::Device*>(controller != nullptr ? controller->metalDevice() : nullptr));
        surface->commandQueue = surface->device != nullptr ? surface->device->NewCommandQueue() : nullptr;
        m_Surface = surface;
    }
    else
    {
        MorvaDisplaySurfaceGLES* surface = static_cast<MorvaDisplaySurfaceGLES*>(calloc(1, sizeof(MorvaDisplaySurfaceGLES)));
        surface->layer = LayerOf(m_View);
        // What the layer presents is shown on this display's screen.
        if (surface->layer != nullptr)
            surface->layer->SetScreen(m_Screen);
        surface->context = CreateSharedContextGLES(MasterContext());
        m_Surface = surface;
    }
    // surfaceGLES and surfaceMTL choose the record's type by this field, so it must be set before
    // either is used.
    m_Surface->api = api;
}

// Compares the wanted state with the record, stores the new values, then rebuilds the parts the
// change affects. It creates the record first if there is none, so it serves for the first set-up
// as well.
void DisplayConnection::recreateSurface(const RenderingSurfaceParams& params)
{
    initRendering();
    ++m_Recreations;
    MorvaDisplaySurfaceBase* surface = m_Surface;
    const bool metal = surface->api == apiMetal;

    // The size comes from the GLES layer if there is one, else from the view, else it stays the
    // last known one. The first two are in points and are multiplied by the screen's scale.
    host::Size size = m_ScreenSize;
    if (host::EAGLLayer* layer = metal ? nullptr : surfaceGLES()->layer)
    {
        const double scale = ScreenScale(m_Screen);
        size = host::Size{layer->GetWidth() * scale, layer->GetHeight() * scale};
    }
    else if (m_View != nullptr)
    {
        const double scale = ScreenScale(m_Screen);
        size = host::Size{m_View->GetBounds().size.width * scale, m_View->GetBounds().size.height * scale};
    }
    m_ScreenSize = size;

    // Fractions are cut off, so 1125.9 becomes 1125. Zero or negative sizes become 0, which keeps
    // the conversion to unsigned defined.
    const uint32_t newWidth = size.width > 0.0 ? (uint32_t)size.width : 0;
    const uint32_t newHeight = size.height > 0.0 ? (uint32_t)size.height : 0;
    const bool supportsMSAA = metal || GetGlesSurfaceSupport().supportsMSAA;
    const bool systemSizeChanged = newWidth != surface->systemWidth || newHeight != surface->systemHeight;
    const bool msaaChanged = supportsMSAA && surface->sampleCount != params.sampleCount;
    // A requested size of 0 or less means follow the screen. With an old target of 1280 on a
    // system width of 1920, a request of -1 counts as a change, while a request of 1280 does not.
    // The system sizes compared are the old ones; a new one is caught by systemSizeChanged.
    const bool targetSizeChanged =
        (params.renderWidth > 0 && surface->targetWidth != (uint32_t)params.renderWidth) ||
        (params.renderHeight > 0 && surface->targetHeight != (uint32_t)params.renderHeight) ||
        (params.renderWidth <= 0 && surface->targetWidth != surface->systemWidth) ||
        (params.renderHeight <= 0 && surface->targetHeight != surface->systemHeight);
    const bool cacheChanged = surface->useCVTextureCache != params.useCVTextureCache;
    const bool depthChanged = surface->disableDepthAndStencil != params.disableDepthAndStencil;

    // The record is overwritten from here on, so the comparisons above must stay in front. The
    // create calls below get their settings through it.
    surface->disableDepthAndStencil = params.disableDepthAndStencil;
    surface->systemWidth = newWidth;
    surface->systemHeight = newHeight;
    surface->targetWidth = params.renderWidth > 0 ? (uint32_t)params.renderWidth : newWidth;
    surface->targetHeight = params.renderHeight > 0 ? (uint32_t)params.renderHeight : newHeight;
    // 0 where multisampling is not supported. msaaChanged is false there too, so such a request
    // does not cause a rebuild on each call.
    surface->sampleCount = supportsMSAA ? params.sampleCount : 0;
    surface->useCVTextureCache = params.useCVTextureCache;
    surface->srgb = params.srgb;

    if (MorvaDisplaySurfaceMTL* mtlSurface = surfaceMTL())
    {
        // Between frames there is no screen texture: the layer is set up every time.
        const bool systemStep = systemSizeChanged || mtlSurface->systemColorTexture == nullptr;
        const bool targetStep = msaaChanged || cacheChanged || systemSizeChanged || targetSizeChanged;
        const bool depthStep = msaaChanged || depthChanged || systemSizeChanged || targetSizeChanged;
        if (systemStep)
            CreateSystemSurfaceMTL(mtlSurface);
        if (targetStep)
            CreateTargetSurfaceMTL(mtlSurface);
        if (depthStep)
            CreateDepthBufferMTL(mtlSurface);
        // depthChanged is the one cause of a depth step that does not also cause a target step, so
        // a change of that setting alone leaves the engine's buffers in place.
        if (systemStep || targetStep)
            CreateEngineBuffersMTL(mtlSurface);
    }
    else
    {
        MorvaDisplaySurfaceGLES* gles = surfaceGLES();
        // A framebuffer of 0 means none has been made yet, so one is created even when the sizes
        // agree.
        const bool systemStep = systemSizeChanged || gles->systemFramebuffer == 0;
        const bool targetStep = msaaChanged || cacheChanged || systemSizeChanged || targetSizeChanged;
        const bool depthStep = msaaChanged || depthChanged || systemSizeChanged || targetSizeChanged;
        if (systemStep)
            CreateSystemSurfaceGLES(gles);
        if (targetStep)
            CreateTargetSurfaceGLES(gles);
        if (depthStep)
            CreateDepthBufferGLES(gles);
        if (systemStep || targetStep)
            CreateEngineBuffersGLES(gles);
    }
    InvalidateDisplaySize(m_Screen);
}

void DisplayConnection::present()
{
    ++m_Presents;
    if (MorvaDisplaySurfaceGLES* surface = surfaceGLES())
    {
        PreparePresentGLES(surface);
        PresentSurfaceGLES(surface);
    }
    else if (MorvaDisplaySurfaceMTL* metal = surfaceMTL())
    {
        PreparePresentMTL(metal);
        PresentSurfaceMTL(metal);
    }
    // Done after the frame has been shown, so the buffers are not replaced while it is being
    // drawn.
    if (m_NeedRecreateSurface && m_Surface != nullptr)
    {
        // Filled from the current surface, so that the resolution is what changes and the other
        // settings carry over.
        RenderingSurfaceParams params = {};
        params.sampleCount = m_Surface->sampleCount;
        params.renderWidth = (int32_t)m_RequestedRenderingSize.width;
        params.renderHeight = (int32_t)m_RequestedRenderingSize.height;
        params.srgb = m_Surface->srgb;
        params.disableDepthAndStencil = m_Surface->disableDepthAndStencil;
        params.useCVTextureCache = m_Surface->cvTextureCache != nullptr ? 1 : 0;
        recreateSurface(params);
        m_NeedRecreateSurface = false;
        // Stores the size that was really used: after a request of 0 by 0 on a 1920 by 1080 screen
        // this becomes 1920 by 1080.
        m_RequestedRenderingSize = host::Size{(double)m_Surface->targetWidth, (double)m_Surface->targetHeight};
    }
}

// Just notes the wish; the buffers change at the end of the next present. A second request before
// then replaces the first.
void DisplayConnection::requestRenderingResolution(host::Size size)
{
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

// [SECTION] DisplayManager
DisplayManager* DisplayManager::Initialize()
{
    // Instance also creates the manager, so Initialize has to be called before the first use of
    // Instance. Called late, it reports the assertion and still returns the existing manager.
    if (s_Manager != nullptr)
    {
        HostHandleAssertionFailure("+[DisplayManager Initialize]", kDisplayManagerFile, __LINE__,
                                   "[DisplayManager Initialize] called after creating handler");
        return s_Manager;
    }
    s_Manager = new DisplayManager();
    return s_Manager;
}

DisplayManager* DisplayManager::Instance()
{
    if (s_Manager == nullptr)
        s_Manager = new DisplayManager();
    return s_Manager;
}

// Does nothing when there is no manager. A later Instance call builds a new one from the screens
// present then.
void DisplayManager::Destroy()
{
    delete s_Manager;
    s_Manager = nullptr;
}

// s_Manager is not set while this runs, so nothing called from here may go through Instance, which
// would start building another manager. That is why the engine's list is not updated here.
DisplayManager::DisplayManager()
{
    host::NotificationCenter& center = host::NotificationCenter::Default();
    center.AddObserver(this, &ScreenDidConnect, host::kScreenDidConnectNotification);
    center.AddObserver(this, &ScreenDidDisconnect, host::kScreenDidDisconnectNotification);
    for (int i = 0; i < host::Screen::GetScreenCount(); ++i)
        registerScreen(host::Screen::GetScreenAt(i));
    // A borrowed pointer to the connection the map holds, without a reference of its own; it has
    // to be cleared when that connection leaves.
    m_MainDisplay = display(&host::Screen::Main());
}

DisplayManager::~DisplayManager()
{
    // First, so that no notification reaches a manager whose map is being taken apart.
    host::NotificationCenter::Default().RemoveObserver(this);
    Entry* entries = nullptr;
    int count = 0;
    {
        // The array is taken out under the lock and released outside it, because a last release
        // runs the connection's destructor, which tears down a surface.
        Mutex::AutoLock lock(s_MapLock);
        entries = m_Entries;
        count = m_Count;
        m_Entries = nullptr;
        m_Count = m_Capacity = 0;
    }
    for (int i = 0; i < count; ++i)
        entries[i].connection->release();
    free(entries);
}

int DisplayManager::displayCount() const
{
    Mutex::AutoLock lock(s_MapLock);
    return m_Count;
}

// Adds a screen, or gives a known one a new connection, so the map has one entry per screen. The
// connection is made before the lock is taken, as its constructor changes the screen's mode.
void DisplayManager::registerScreen(host::Screen* screen)
{
    if (screen == nullptr)
        return;
    DisplayConnection* connection = new DisplayConnection(screen);
    DisplayConnection* replaced = nullptr;
    {
        Mutex::AutoLock lock(s_MapLock);
        for (int i = 0; i < m_Count; ++i)
        {
            if (m_Entries[i].screen == screen)
            {
                replaced = m_Entries[i].connection;
                m_Entries[i].connection = connection;
                // Null says the new connection has been placed, so the append below is skipped.
                connection = nullptr;
                break;
            }
        }
        if (connection != nullptr)
        {
            if (m_Count == m_Capacity)
            {
                // Grows to 4, 8, 16 and so on. If realloc fails the old array is still valid, so
                // the new connection is dropped and the map stays as it was.
                const int capacity = m_Capacity == 0 ? 4 : m_Capacity * 2;
                Entry* grown = static_cast<Entry*>(realloc(m_Entries, sizeof(Entry) * (size_t)capacity));
                if (grown == nullptr)
                {
                    connection->release();
                    return;
                }
                m_Entries = grown;
                m_Capacity = capacity;
            }
            m_Entries[m_Count++] = Entry{screen, connection};
        }
    }
    // Outside the lock, for the same reason as in the destructor.
    if (replaced != nullptr)
        replaced->release();
}

// Checks the key by comparing pointers and does not look inside it before it is known to be a
// screen. The result can still be null, for a screen the host lists but the map does not hold.
DisplayConnection* DisplayManager::objectForKeyedSubscript(const void* key)
{
    bool isScreen = false;
    for (int i = 0; i < host::Screen::GetScreenCount() && !isScreen; ++i)
        isScreen = host::Screen::GetScreenAt(i) == key;
    // A screen that left may still be asked for.
    if (!isScreen)
    {
        Mutex::AutoLock lock(s_MapLock);
        for (int i = 0; i < m_Count && !isScreen; ++i)
            isScreen = m_Entries[i].screen == key;
    }
    if (!isScreen)
    {
        HostHandleAssertionFailure("-[DisplayManager objectForKeyedSubscript:]", kDisplayManagerFile, __LINE__,
                                   "DisplayManager allows only UIScreen as subscript");
        return nullptr;
    }
    return display(static_cast<const host::Screen*>(key));
}

bool DisplayManager::displayAvailable(const host::Screen* screen)
{
    return display(screen) != nullptr;
}

// The pointer returned carries no reference. It is good until the screen disconnects or is
// registered again, so code that keeps it longer has to retain it.
DisplayConnection* DisplayManager::display(const host::Screen* screen)
{
    Mutex::AutoLock lock(s_MapLock);
    for (int i = 0; i < m_Count; ++i)
        if (m_Entries[i].screen == screen)
            return m_Entries[i].connection;
    return nullptr;
}

void DisplayManager::updateDisplayListInMorva()
{
    DisplayHandle list[kMaxEngineDisplays];
    int32_t count = 0;
    // The main screen comes first even if the map does not hold it, and is skipped in the loop so
    // that it is not listed twice.
    list[count++] = &host::Screen::Main();
    {
        Mutex::AutoLock lock(s_MapLock);
        for (int i = 0; i < m_Count && count < kMaxEngineDisplays; ++i)
            if (m_Entries[i].screen != &host::Screen::Main())
                list[count++] = m_Entries[i].screen;
    }
    // Called after the lock is given up, so a lookup made from within the call would not meet a
    // held lock.
    UpdateDisplayList(list, count);
}

// Counts in the same order as updateDisplayListInMorva, and the two must stay in step. With the
// map holding main, B and C, index 0 is main, 1 is B and 2 is C; 3, 8 or -1 give null.
void* DisplayManager::engineDisplayHandle(int32_t index)
{
    if (index == 0)
        return &host::Screen::Main();
    Mutex::AutoLock lock(s_MapLock);
    int32_t at = 1;
    for (int i = 0; i < m_Count && at < kMaxEngineDisplays; ++i)
        if (m_Entries[i].screen != &host::Screen::Main())
        {
            if (at == index)
                return m_Entries[i].screen;
            ++at;
        }
    return nullptr;
}

DisplaySize* DisplayManager::engineDisplaySize(const void* handle)
{
    Mutex::AutoLock lock(s_MapLock);
    // The record returned lives inside the connection, so it is valid no longer than the
    // connection is.
    for (int i = 0; i < m_Count; ++i)
        if (m_Entries[i].screen == handle)
            return m_Entries[i].connection->sizeRecord();
    return nullptr;
}

void DisplayManager::createEngineDisplaySurface(const void* handle)
{
    DisplayConnection* connection = display(static_cast<const host::Screen*>(handle));
    if (connection == nullptr)
        return;
    EnsureDisplayIsReady(connection);
    int32_t width = 0, height = 0;
    // Asked once the surface exists, so the numbers are its target size. Storing them makes
    // engineDisplaySize report the same.
    HostDisplayRenderingResolution(connection->screen(), &width, &height);
    *connection->sizeRecord() = DisplaySize{width, height};
}

// Collects connections that have a surface, in map order, and leaves out those beyond the
// capacity. The retain happens under the lock, so a disconnect on another thread cannot delete one
// in between; the caller has to release each.
int DisplayManager::snapshot(DisplayConnection** out, int capacity)
{
    Mutex::AutoLock lock(s_MapLock);
    int count = 0;
    for (int i = 0; i < m_Count && count < capacity; ++i)
    {
        if (m_Entries[i].connection->surface() == nullptr)
            continue;
        m_Entries[i].connection->retain();
        out[count++] = m_Entries[i].connection;
    }
    return count;
}

// The block runs without the map lock, so it may call the manager's lookups. If the screen has
// left meanwhile, the release here can be the last one and destroys the connection.
void DisplayManager::enumerateDisplaysWithBlock(void (*block)(DisplayConnection*, void*), void* context)
{
    DisplayConnection* displays[kMaxSnapshot];
    const int count = snapshot(displays, kMaxSnapshot);
    for (int i = 0; i < count; ++i)
    {
        block(displays[i], context);
        displays[i]->release();
    }
}

void DisplayManager::startFrameRendering()
{
    // The lambdas capture nothing and so convert to the plain function pointer; state would have
    // to travel through the context argument.
    enumerateDisplaysWithBlock(
        [](DisplayConnection* connection, void*)
        {
            if (MorvaDisplaySurfaceGLES* surface = connection->surfaceGLES())
                StartFrameRenderingGLES(surface);
            else if (MorvaDisplaySurfaceMTL* metal = connection->surfaceMTL())
                StartFrameRenderingMTL(metal);
        },
        nullptr);
}

void DisplayManager::endFrameRendering()
{
    ++m_EndFrames;
    enumerateDisplaysWithBlock(
        [](DisplayConnection* connection, void*)
        {
            if (MorvaDisplaySurfaceGLES* surface = connection->surfaceGLES())
                EndFrameRenderingGLES(surface);
            else if (MorvaDisplaySurfaceMTL* metal = connection->surfaceMTL())
                EndFrameRenderingMTL(metal);
        },
        nullptr);
}

void DisplayManager::present()
{
    enumerateDisplaysWithBlock([](DisplayConnection* connection, void*) { connection->present(); }, nullptr);
}

void DisplayManager::screenDidConnect(host::Screen* screen)
{
    registerScreen(screen);
    updateDisplayListInMorva();
}

void DisplayManager::screenDidDisconnect(host::Screen* screen)
{
    DisplayConnection* removed = nullptr;
    {
        Mutex::AutoLock lock(s_MapLock);
        for (int i = 0; i < m_Count; ++i)
        {
            if (m_Entries[i].screen == screen)
            {
                removed = m_Entries[i].connection;
                // Closes the gap and keeps the order, so the engine's indices still follow the
                // order of registration. For the last entry zero bytes are moved.
                memmove(&m_Entries[i], &m_Entries[i + 1], sizeof(Entry) * (size_t)(m_Count - i - 1));
                --m_Count;
                break;
            }
        }
    }
    if (removed != nullptr)
    {
        // While the connection is still held: the release below may free the surface these buffers
        // are read from.
        if (MorvaDisplaySurfaceBase* surface = removed->surface())
            ReleaseSurfaceTargets(surface->engineColorBuffer, surface->engineDepthBuffer);
        // The map's reference is about to go, and this pointer has none of its own.
        if (removed == m_MainDisplay)
            m_MainDisplay = nullptr;
        removed->release();
    }
    updateDisplayListInMorva();
}

// [SECTION] C interface

void EnsureDisplayIsReady(DisplayConnection* connection)
{
    if (connection == nullptr)
        return;
    // The view comes first because the surface takes its layer from it.
    if (connection->view() == nullptr)
        connection->createView(true);
    if (connection->surface() == nullptr || !connection->hasScreenBuffer())
    {
        RenderingSurfaceParams params = {};
        params.sampleCount = 0;
        // -1 makes the target follow the screen's own size.
        params.renderWidth = -1;
        params.renderHeight = -1;
        params.srgb = 0;
        params.disableDepthAndStencil = PlayerSettingDisableDepthAndStencil() ? 1 : 0;
        params.useCVTextureCache = 0;
        connection->recreateSurface(params);
        // Setting up another display's GLES surface can leave its context current, so the main
        // display's context is put back and its frame started again.
        if (SelectedRenderingAPI() != apiMetal)
        {
            DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
            MorvaDisplaySurfaceGLES* mainSurface = main != nullptr ? main->surfaceGLES() : nullptr;
            // Directly: the engine still believes the main context is current.
            host::MakeGLContextCurrent(mainSurface != nullptr ? mainSurface->context : nullptr);
            if (mainSurface != nullptr)
                StartFrameRenderingGLES(mainSurface);
        }
    }
}

// Not a plain query: the first call for a screen may create its window, view and surface. Either
// output pointer may be null.
void HostDisplaySystemResolution(host::Screen* screen, int32_t* width, int32_t* height)
{
    DisplayConnection* connection = DisplayManager::Instance()->display(screen);
    EnsureDisplayIsReady(connection);
    MorvaDisplaySurfaceBase* surface = connection != nullptr ? connection->surface() : nullptr;
    // A screen without a connection has no size.
    if (width != nullptr)
        *width = surface != nullptr ? (int32_t)surface->systemWidth : 0;
    if (height != nullptr)
        *height = surface != nullptr ? (int32_t)surface->systemHeight : 0;
}

// Differs from the system resolution once a render size was requested: a 1920 by 1080 screen drawn
// at 1280 by 720 gives 1280 by 720 here.
void HostDisplayRenderingResolution(host::Screen* screen, int32_t* width, int32_t* height)
{
    DisplayConnection* connection = DisplayManager::Instance()->display(screen);
    EnsureDisplayIsReady(connection);
    MorvaDisplaySurfaceBase* surface = connection != nullptr ? connection->surface() : nullptr;
    if (width != nullptr)
        *width = surface != nullptr ? (int32_t)surface->targetWidth : 0;
    if (height != nullptr)
        *height = surface != nullptr ? (int32_t)surface->targetHeight : 0;
}

// Reads s_Manager and not Instance, so that asking does not create a manager. Null without one,
// without a main display and under Metal.
host::GLContext* GetMainDisplayContextGLES()
{
    DisplayConnection* main = s_Manager != nullptr ? s_Manager->mainDisplay() : nullptr;
    MorvaDisplaySurfaceGLES* surface = main != nullptr ? main->surfaceGLES() : nullptr;
    return surface != nullptr ? surface->context : nullptr;
}

void MorvaStartFrameRendering()
{
    if (DisplayManager* displays = DisplayManager::Instance())
        displays->startFrameRendering();
}

// Drops the engine's buffers of each display in the snapshot; its layer, context or queue and the
// connection itself stay.
void HostDestroyDisplayBuffers()
{
    DisplayManager::Instance()->enumerateDisplaysWithBlock(
        [](DisplayConnection* connection, void*)
        {
            if (MorvaDisplaySurfaceGLES* surface = connection->surfaceGLES())
                DestroyEngineBuffersGLES(surface);
            else if (MorvaDisplaySurfaceMTL* metal = connection->surfaceMTL())
                DestroyEngineBuffersMTL(metal);
        },
        nullptr);
}

double ScreenScale(const host::Screen* screen)
{
    if (screen == nullptr)
        return 1.0;
    if (!screen->RespondsToNativeScale())
        return screen->GetScale();
    const double native = screen->GetNativeScale();
    // The result multiplies sizes, so 0 or NaN would give an unusable surface; such a screen
    // counts as scale 1.
    return native == 0.0 || isnan(native) ? 1.0 : native;
}
