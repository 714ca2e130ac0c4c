// The controller's views (first cut): the main view, the root view controller and the
// game view's first display. Orientation changes and the splash screen come with the views'
// own work: a pending orientation request is taken off without rotating.
#include "Classes/MorvaAppController.h"

#include "Classes/UI/MorvaView.h"
#include "Platform/Host/HostAssertion.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"

namespace
{
    // The root view controller and its view are the controller's own objects.
    int s_RootViewController;
    int s_RootView;
    int s_Snapshot;
}

MorvaView* MorvaAppController::createMorvaView()
{
    return new MorvaView();
}

void MorvaAppController::createUI()
{
    if (m_MorvaView == nullptr)
        HostHandleAssertionFailure("-[MorvaAppController createUI]", "MorvaAppController+ViewHandling.cpp", 162,
                                   "_morvaView should be inited at this point");
    if (m_Window == nullptr)
        HostHandleAssertionFailure("-[MorvaAppController createUI]", "MorvaAppController+ViewHandling.cpp", 163,
                                   "_window should be inited at this point");
    m_RootViewController = &s_RootViewController;
    m_RootView = &s_RootView;
    m_ViewControllers[0] = m_RootViewController;
    m_InterfaceOrientation = m_MorvaView != nullptr ? m_MorvaView->contentOrientation() : 0;
    if (m_Window != nullptr)
        static_cast<ShellWindow*>(m_Window)->visible = true;
}

void MorvaAppController::showGameUI()
{
    checkOrientationRequest();
    if (m_MorvaView != nullptr)
        m_MorvaView->recreateGLESSurface();
    if (m_Window != nullptr)
        static_cast<ShellWindow*>(m_Window)->rootViewController = m_RootViewController;
    engineStarted = true;
    // The first frame is the shell's own: it presents nothing.
    skipPresent = true;
    if (!PlayerIsPaused())
        HostRepaint();
    skipPresent = false;
    repaint();
}

void MorvaAppController::checkOrientationRequest()
{
    if (IsOrientationChangeRequested())
        ClearOrientationRequest();
}

void* MorvaAppController::createSnapshotView()
{
    return osAtLeast8_0 && m_RootView != nullptr ? &s_Snapshot : nullptr;
}
