#include "Classes/UI/MorvaView.h"

#include "Platform/Host/HostShell.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"

void MorvaView::recreateGLESSurfaceIfNeeded()
{
    if (m_Recreations == 0)
        recreateGLESSurface();
}

void MorvaView::recreateGLESSurface()
{
    ++m_Recreations;
    // Asking for the display makes its surface, which fills its size record.
    if (const DisplayEntry* entry = GetDisplay(0))
    {
        if (entry->size != nullptr)
            UpdateScreenOrientationAndSize(m_ContentOrientation, entry->size->width, entry->size->height);
    }
}

namespace
{
    int32_t s_RenderingViewAPI = 0;
    ShellWindow s_Window = {};
}

void MorvaRenderingViewInitializeForAPI(int32_t api)
{
    s_RenderingViewAPI = api;
}

int32_t MorvaRenderingViewAPI()
{
    return s_RenderingViewAPI;
}

ShellWindow* CreateShellWindow()
{
    s_Window = ShellWindow{kHostDefaultDisplayWidth, kHostDefaultDisplayHeight, false, nullptr};
    return &s_Window;
}
