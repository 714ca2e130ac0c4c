// The controller's views: the main view, the five root view controllers (slot 0 the
// autorotating one, slots 1 to 4 one per orientation), the UI at launch and at game start,
// and the orientation steps that swap root controllers to apply a script's request.
#include "Classes/MorvaAppController.h"

#include "Classes/ShellApi.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/MorvaView.h"
#include "Classes/UI/MorvaViewControllerBaseiOS.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Host/HostAssertion.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Host/HostViews.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"

namespace
{
    const char kViewHandlingFile[] = "MorvaAppController+ViewHandling.cpp";
}

MorvaView* MorvaAppController::createMorvaView()
{
    return MorvaView::initFromMainScreen();
}

// Overridable in spirit only through its result: createRootViewController stores whatever comes
// back in slot 0 and compares the root controller with that slot to tell whether the interface is
// autorotating.
MorvaViewControllerBase* MorvaAppController::createAutorotatingMorvaViewController()
{
    return new MorvaDefaultViewController();
}

// The numbers follow UIInterfaceOrientation, where 3 is landscape right and 4 is landscape left.
// Each call builds a new controller; createRootViewControllerForOrientation does the caching, so
// call that one to avoid a duplicate.
MorvaViewControllerBase* MorvaAppController::createMorvaViewControllerForOrientation(int32_t orientation)
{
    switch (orientation)
    {
        case 1: return new MorvaPortraitOnlyViewController();
        case 2: return new MorvaPortraitUpsideDownOnlyViewController();
        case 3: return new MorvaLandscapeRightOnlyViewController();
        case 4: return new MorvaLandscapeLeftOnlyViewController();
        default:
            HostHandleAssertionFailure("-[MorvaAppController createMorvaViewControllerForOrientation:]", kViewHandlingFile, 65,
                                       "bad UIInterfaceOrientation provided");
            return nullptr;
    }
}

// Makes the fixed controller for an orientation on first request and returns the same object
// afterwards: 3 fills slot 3 once, and later calls with 3 reuse it. Callers must cope with null
// for values that have no slot.
MorvaViewControllerBase* MorvaAppController::createRootViewControllerForOrientation(int32_t orientation)
{
    if (orientation == 0)
        HostHandleAssertionFailure("-[MorvaAppController createRootViewControllerForOrientation:]", kViewHandlingFile, 72,
                                   "Bad UIInterfaceOrientation provided");
    // Slot 0 is the autorotating controller's; anything outside 1..4 has no slot.
    if (orientation < 1 || orientation > 4)
        return nullptr;
    if (m_ViewControllers[orientation] == nullptr)
        m_ViewControllers[orientation] = createMorvaViewControllerForOrientation(orientation);
    return m_ViewControllers[orientation];
}

// Picks the controller that fits the current script settings: slot 0 when autorotating, otherwise
// the slot of the requested orientation. It only creates or looks up; making the result the root
// is left to createUI or transitionToViewController.
MorvaViewControllerBase* MorvaAppController::createRootViewController()
{
    MorvaViewControllerBase* controller = nullptr;
    if (IsAutorotating())
    {
        if (m_ViewControllers[0] == nullptr)
            m_ViewControllers[0] = createAutorotatingMorvaViewController();
        controller = m_ViewControllers[0];
    }
    else
    {
        controller = createRootViewControllerForOrientation(ClampOrientation(RequestedOrientation()));
    }
    // An interface orientation of 0 means none has been recorded yet, so the first controller
    // supplies it. Later calls leave the recorded value alone.
    if (m_InterfaceOrientation == 0 && controller != nullptr)
        updateAppOrientation(ClampOrientation(controller->GetInterfaceOrientation()));
    return controller;
}

// A plain lookup that never creates, so a valid slot still gives null until its controller has
// been made.
MorvaViewControllerBase* MorvaAppController::viewControllerInSlot(int32_t slot) const
{
    return slot >= 0 && slot <= 4 ? m_ViewControllers[slot] : nullptr;
}

void MorvaAppController::willStartWithViewController(host::ViewController* controller)
{
    if (m_MorvaView != nullptr)
    {
        m_MorvaView->SetContentScaleFactor(host::Screen::Main().GetScale());
        m_MorvaView->SetAutoresizingMask(host::kAutoresizingFlexibleWidth | host::kAutoresizingFlexibleHeight);
    }
    // The main view becomes the root view here. createUI checks m_RootView right after this call,
    // and transitionToViewController later hands this same view from one controller to the next.
    m_RootView = m_MorvaView;
    if (controller != nullptr)
    {
        controller->SetView(m_RootView);
        controller->SetWantsFullScreenLayout(true);
    }
}

void MorvaAppController::updateAppOrientation(int32_t orientation)
{
    m_InterfaceOrientation = orientation;
    if (m_MorvaView != nullptr)
    {
        // A from value of 0 makes the view take the orientation directly instead of turning its
        // content relative to an earlier one.
        m_MorvaView->willRotateToOrientation(orientation, 0);
        m_MorvaView->didRotate();
    }
}

void MorvaAppController::interfaceWillChangeOrientationTo(int32_t orientation)
{
    // The old value is read before it is overwritten, since the view needs both ends of the turn
    // to work out its content orientation.
    const int32_t old = (int32_t)m_InterfaceOrientation;
    m_InterfaceOrientation = orientation;
    if (m_MorvaView != nullptr)
        m_MorvaView->willRotateToOrientation(orientation, old);
}

void MorvaAppController::interfaceDidChangeOrientationFrom(int32_t)
{
    if (m_MorvaView != nullptr)
        m_MorvaView->didRotate();
}

host::View* MorvaAppController::createSnapshotView()
{
    return osAtLeast8_0 && m_RootView != nullptr ? m_RootView->SnapshotViewAfterScreenUpdates(true) : nullptr;
}

// Follows the chain of presented controllers from the window's root: if A presents B and B
// presents C, the result is C. Null when there is no window or it has no root controller.
host::ViewController* MorvaAppController::topMostController()
{
    host::ViewController* top = m_Window != nullptr ? m_Window->GetRootViewController() : nullptr;
    while (top != nullptr && top->GetPresentedViewController() != nullptr)
        top = top->GetPresentedViewController();
    return top;
}

void MorvaAppController::createUI()
{
    if (m_MorvaView == nullptr)
        HostHandleAssertionFailure("-[MorvaAppController createUI]", kViewHandlingFile, 162,
                                   "_morvaView should be inited at this point");
    if (m_Window == nullptr)
        HostHandleAssertionFailure("-[MorvaAppController createUI]", kViewHandlingFile, 163,
                                   "_window should be inited at this point");
    // The controller must exist before willStartWithViewController can give it the view. Neither
    // is put into the window by this method; showGameUI does that once the splash screen is gone.
    m_RootViewController = createRootViewController();
    willStartWithViewController(m_RootViewController);
    if (m_RootView == nullptr)
        HostHandleAssertionFailure("-[MorvaAppController createUI]", kViewHandlingFile, 169,
                                   "_rootView  should be inited at this point");
    if (m_RootViewController == nullptr)
        HostHandleAssertionFailure("-[MorvaAppController createUI]", kViewHandlingFile, 170,
                                   "_rootController should be inited at this point");
    // Without the view or the window there is nothing to show.
    if (m_RootView == nullptr || m_RootViewController == nullptr || m_Window == nullptr)
        return;
    m_Window->MakeKeyAndVisible();
    // Animations stay off while the launch UI is swapped for the game; showGameUI turns them on
    // again as its last step.
    host::View::SetAnimationsEnabled(false);
    ShowSplashScreen(m_Window);
    ShowActivityIndicator(SplashScreen::Instance(), LoadingActivityIndicatorStyle());
}

void MorvaAppController::showGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    // A pending orientation request is applied before the surface is re-created and before the
    // root view and controller are put into the window, so those steps work with the controller
    // the request selected.
    checkOrientationRequest();
    if (m_MorvaView != nullptr)
        m_MorvaView->recreateGLESSurface();
    if (m_Window != nullptr && m_RootView != nullptr)
    {
        m_Window->AddSubview(m_RootView);
        m_Window->SetRootViewController(m_RootViewController);
        m_Window->BringSubviewToFront(m_RootView);
        m_Window->LayoutIfNeeded();
    }
    engineStarted = true;
    // The first frame is the shell's own: it presents nothing.
    skipPresent = true;
    if (!PlayerIsPaused())
        HostRepaint();
    // Cleared before repaint, otherwise that frame would be held back as well.
    skipPresent = false;
    repaint();
    host::View::SetAnimationsEnabled(true);
}

void MorvaAppController::transitionToViewController(host::ViewController* controller)
{
    // Called while m_RootViewController still names the outgoing controller, so the hook receives
    // both the new and the old one.
    willTransitionToViewController(controller, m_RootViewController);
    if (m_Window == nullptr)
        return;
    m_Window->SetWindowHidden(true);
    // The one root view is shared by all controllers, so the old controller lets go of it before
    // the new one takes it. The window is hidden and has no root controller in between.
    if (m_RootViewController != nullptr)
        m_RootViewController->SetView(nullptr);
    m_Window->SetRootViewController(nullptr);
    m_RootViewController = controller;
    if (controller != nullptr)
        controller->SetView(m_RootView);
    m_Window->SetRootViewController(controller);
    m_Window->MakeKeyAndVisible();
    m_Window->LayoutIfNeeded();
}

void MorvaAppController::orientInterface(int32_t orientation)
{
    // Nothing to do when a fixed controller already shows this orientation. With the autorotating
    // controller as root the swap goes ahead even for an equal value: at orientation 1 on slot 0,
    // a request for 1 still moves to slot 1, which pins the interface.
    if (orientation == m_InterfaceOrientation && m_RootViewController != m_ViewControllers[0])
        return;
    if (engineStarted)
        FinishRenderingForOrientation();
    // The swap hides the window, which can make the system hide the keyboard. The Start and Finish
    // calls must stay paired around it, so that such a hide is not taken for the user's.
    KeyboardDelegate::StartReorientation();
    host::BeginTransaction();
    const int32_t old = (int32_t)m_InterfaceOrientation;
    // The view learns of the turn before the controllers are swapped. Layout during the swap can
    // mark the surface for re-creation, and the did-change step after it then re-creates the
    // surface, so these three calls depend on their order.
    interfaceWillChangeOrientationTo(orientation);
    transitionToViewController(createRootViewControllerForOrientation(orientation));
    interfaceDidChangeOrientationFrom(old);
    host::SetStatusBarOrientation(orientation);
    host::CommitTransaction();
    KeyboardDelegate::FinishReorientation();
}

void MorvaAppController::checkOrientationRequest()
{
    if (!IsOrientationChangeRequested())
        return;
    if (IsAutorotating())
    {
        // The null test matters when slot 0 is still empty: a null root would equal the null slot
        // and the transition would be skipped.
        if (m_RootViewController != m_ViewControllers[0] || m_RootViewController == nullptr)
        {
            transitionToViewController(createRootViewController());
            // The autorotating controller has just replaced a fixed one, so the system is asked to
            // turn the interface to match how the device is held now.
            host::ViewController::AttemptRotationToDeviceOrientation();
        }
    }
    else
    {
        orientMorva(ClampOrientation(RequestedOrientation()));
    }
    // Cleared only after the request has been applied, in both branches. Until then
    // IsOrientationChangeRequested keeps reporting it.
    ClearOrientationRequest();
}
