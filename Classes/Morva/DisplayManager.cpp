#include "Classes/Morva/DisplayManager.h"

#include "Classes/RenderPluginDelegate.h"
#include "Platform/Host/HostAssertion.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"

namespace
{
    DisplayManager* s_Manager = nullptr;
    int s_GlesSetUps = 0;
    int s_MetalSetUps = 0;
}

void InitRenderingGLES()
{
    ++s_GlesSetUps;
}

void InitRenderingMTL()
{
    ++s_MetalSetUps;
}

int GetInitRenderingCount(int32_t api)
{
    return api == 4 ? s_MetalSetUps : s_GlesSetUps;
}

void DisplayConnection::createWithWindow(void* window, void* view)
{
    m_Window = window;
    m_View = view;
    m_Screen = HostGetDisplayHandle(0);
}

void DisplayConnection::initRendering()
{
    ++m_InitRenderings;
}

void DisplayConnection::recreateSurface(const RenderingSurfaceParams& params)
{
    ++m_Recreations;
    m_Surface.targetWidth = params.renderWidth;
    m_Surface.targetHeight = params.renderHeight;
    m_Surface.sampleCount = params.sampleCount;
    m_Surface.srgb = params.srgb;
    m_Surface.disableDepthAndStencil = params.disableDepthAndStencil;
    // Asking for the display makes its surface, which fills its size record.
    (void)GetDisplay(0);
}

void DisplayConnection::present()
{
    ++m_Presents;
}

DisplayManager* DisplayManager::Initialize()
{
    if (s_Manager != nullptr)
    {
        HostHandleAssertionFailure("+[DisplayManager Initialize]", "DisplayManager.cpp", __LINE__,
                                   "[DisplayManager Initialize] called twice");
        return s_Manager;
    }
    s_Manager = new DisplayManager();
    return s_Manager;
}

DisplayManager* DisplayManager::Instance()
{
    return s_Manager;
}

void DisplayManager::Destroy()
{
    delete s_Manager;
    s_Manager = nullptr;
}

void DisplayManager::updateDisplayListInMorva()
{
    DisplayHandle screen = m_Main.screen();
    UpdateDisplayList(&screen, screen != nullptr ? 1 : 0);
}

void DisplayManager::present()
{
    m_Main.present();
}

void DisplayManager::endFrameRendering()
{
    ++m_EndFrames;
}
