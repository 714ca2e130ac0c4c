/*
 * Turns the host view controller's callbacks into notifications and orientation steps for the rest
 * of the shell. Layout and appearance callbacks run the host's version first and then post their
 * event through one helper. Rotation takes one of two paths, chosen by osAtLeast8_0: the will/did
 * pair, or a size transition that finishes in a callback registered with the coordinator. The
 * opening half of either path sets the animation switch and alerts the keyboard and the
 * application controller; the closing half reports the old orientation and turns animations on
 * again. The status-bar answers sit in two file-level integers shared by all controllers.
 */
#include "Classes/UI/MorvaViewControllerBaseiOS.h"

#include <string.h>

#include "Classes/MorvaAppController.h"
#include "Classes/ShellApi.h"
#include "Classes/ShellEngine/ShellEngineHelpers.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Host/HostAssertion.h"
#include "Platform/Host/HostNotificationCenter.h"
#include "Platform/Host/HostPropertyList.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"

// A const array at namespace scope is private to its file by default in C++; the header's extern
// declarations, seen first, give these names external linkage.
const char kMorvaViewWillLayoutSubviews[] = "kMorvaViewWillLayoutSubviews";
const char kMorvaViewDidLayoutSubviews[] = "kMorvaViewDidLayoutSubviews";
const char kMorvaViewWillDisappear[] = "kMorvaViewWillDisappear";
const char kMorvaViewDidDisappear[] = "kMorvaViewDidDisappear";
const char kMorvaViewWillAppear[] = "kMorvaViewWillAppear";
const char kMorvaViewDidAppear[] = "kMorvaViewDidAppear";
const char kMorvaInterfaceWillChangeOrientation[] = "kMorvaInterfaceWillChangeOrientation";
const char kMorvaInterfaceDidChangeOrientation[] = "kMorvaInterfaceDidChangeOrientation";

namespace
{
    // -1: not read yet.
    int s_StatusBarHidden = -1;
    int32_t s_StatusBarStyle = -1;
}

// The sender is looked up when the post is made and is the root controller whichever controller's
// callback led here, so observers can't use it to tell which one fired.
void HostPostViewControllerNotification(const char* name)
{
    host::NotificationCenter::Default().Post(name, HostGetRootViewController(), nullptr);
}

void ForgetStatusBarSettings()
{
    s_StatusBarHidden = -1;
    s_StatusBarStyle = -1;
}

// [SECTION] MorvaViewControllerBase
bool MorvaViewControllerBase::PrefersStatusBarHidden()
{
    // Cached answers are 0 or 1, so a negative value means Info.plist has not been consulted since
    // the start or the last ForgetStatusBarSettings.
    if (s_StatusBarHidden < 0)
    {
        const host::PropertyList* hidden = host::GetInfoDictionary().Find("UIStatusBarHidden");
        // The || binds tighter than the ?:, so this reads (missing or true) ? 1 : 0. The null test
        // comes first and keeps GetBoolean off a missing entry.
        s_StatusBarHidden = hidden == nullptr || hidden->GetBoolean() ? 1 : 0;
    }
    return s_StatusBarHidden != 0;
}

int32_t MorvaViewControllerBase::PreferredStatusBarStyle()
{
    if (s_StatusBarStyle < 0)
    {
        const host::PropertyList* style = host::GetInfoDictionary().Find("UIStatusBarStyle");
        // A missing key or a value that is not a string hands strcmp a literal instead of null,
        // and the answer is then 0.
        const char* name = style != nullptr && style->GetType() == host::PropertyList::kString ? style->GetString() : "";
        s_StatusBarStyle =
            strcmp(name, "UIStatusBarStyleBlackOpaque") == 0 || strcmp(name, "UIStatusBarStyleBlackTranslucent") == 0 ? 1 : 0;
    }
    return s_StatusBarStyle;
}

void MorvaViewControllerBase::ViewWillLayoutSubviews()
{
    host::ViewController::ViewWillLayoutSubviews();
    HostPostViewControllerNotification(kMorvaViewWillLayoutSubviews);
}

void MorvaViewControllerBase::ViewDidLayoutSubviews()
{
    host::ViewController::ViewDidLayoutSubviews();
    HostPostViewControllerNotification(kMorvaViewDidLayoutSubviews);
}

void MorvaViewControllerBase::ViewWillDisappear(bool animated)
{
    host::ViewController::ViewWillDisappear(animated);
    HostPostViewControllerNotification(kMorvaViewWillDisappear);
}

void MorvaViewControllerBase::ViewDidDisappear(bool animated)
{
    host::ViewController::ViewDidDisappear(animated);
    HostPostViewControllerNotification(kMorvaViewDidDisappear);
}

void MorvaViewControllerBase::ViewWillAppear(bool animated)
{
    host::ViewController::ViewWillAppear(animated);
    HostPostViewControllerNotification(kMorvaViewWillAppear);
}

void MorvaViewControllerBase::ViewDidAppear(bool animated)
{
    host::ViewController::ViewDidAppear(animated);
    HostPostViewControllerNotification(kMorvaViewDidAppear);
}

void MorvaViewControllerBase::WillRotateToInterfaceOrientation(int32_t orientation, double duration)
{
    if (!osAtLeast8_0)
    {
        // The switch is a static call on View, not a setting of this controller: it holds until
        // DidRotateFromInterfaceOrientation turns animations back on.
        host::View::SetAnimationsEnabled(PlayerSettingUseOSAutorotation());
        if (MorvaAppController* app = MorvaAppController::Current())
            app->interfaceWillChangeOrientationTo(orientation);
        KeyboardDelegate::StartReorientation();
        HostPostViewControllerNotification(kMorvaInterfaceWillChangeOrientation);
    }
    host::ViewController::WillRotateToInterfaceOrientation(orientation, duration);
}

// Closes what WillRotateToInterfaceOrientation opened. The argument is the orientation being left,
// not the new one.
void MorvaViewControllerBase::DidRotateFromInterfaceOrientation(int32_t orientation)
{
    if (!osAtLeast8_0)
    {
        // Laid out at once, so the view has had its layout pass before the application controller
        // hears that the change is done.
        if (host::View* view = GetView())
            view->LayoutSubviews();
        if (MorvaAppController* app = MorvaAppController::Current())
            app->interfaceDidChangeOrientationFrom(orientation);
        KeyboardDelegate::FinishReorientation();
        host::View::SetAnimationsEnabled(true);
        HostPostViewControllerNotification(kMorvaInterfaceDidChangeOrientation);
    }
    host::ViewController::DidRotateFromInterfaceOrientation(orientation);
}

void MorvaViewControllerBase::ViewWillTransitionToSize(host::Size size, host::TransitionCoordinator* coordinator)
{
    if (osAtLeast8_0)
    {
        const int32_t from = ClampOrientation(GetInterfaceOrientation());
        const AffineTransform zero = {};
        // Without a coordinator the all-zero transform is used: atan2 of 0 and 0 is 0 degrees, so
        // to equals from. With one, portrait (1) and a +90 degree target give 3.
        const int32_t to = ClampOrientation(OrientationAfterTransform(from, coordinator != nullptr ? coordinator->TargetTransform() : zero));
        // Bit n of the mask stands for orientation n, so 3 is tested with 1u << 3 = 8. An
        // unsupported target skips the shell's steps, but the host's own handling below still
        // runs.
        if (SupportedInterfaceOrientations() & (1u << to))
        {
            host::View::SetAnimationsEnabled(PlayerSettingUseOSAutorotation());
            KeyboardDelegate::StartReorientation();
            if (MorvaAppController* app = MorvaAppController::Current())
                app->interfaceWillChangeOrientationTo(to);
            // The completion callback receives only the controller pointer, so the old orientation
            // travels in this field and has to be stored before the callback is registered.
            m_TransitionFrom = from;
            if (coordinator != nullptr)
                coordinator->AnimateAlongsideTransition(nullptr, &TransitionDone, this);
        }
    }
    host::ViewController::ViewWillTransitionToSize(size, coordinator);
}

// Second half of ViewWillTransitionToSize. The data pointer is the controller registered there,
// which must still exist when the coordinator calls back.
void MorvaViewControllerBase::TransitionDone(void* data)
{
    MorvaViewControllerBase* controller = static_cast<MorvaViewControllerBase*>(data);
    if (host::View* view = controller->GetView())
        view->SetNeedsLayout();
    if (MorvaAppController* app = MorvaAppController::Current())
        app->interfaceDidChangeOrientationFrom(controller->m_TransitionFrom);
    KeyboardDelegate::FinishReorientation();
    host::View::SetAnimationsEnabled(true);
}

// [SECTION] Controllers
uint32_t MorvaDefaultViewController::SupportedInterfaceOrientations()
{
    // If the handler returns, the mask is still built below.
    if (!IsAutorotating())
        HostHandleAssertionFailure("-[MorvaDefaultViewController supportedInterfaceOrientations]",
                                   "MorvaViewControllerBaseiOS.cpp", 118,
                                   "MorvaDefaultViewController should be used only if morva is set to autorotate");
    uint32_t mask = 0;
    // Orientations 1 and 3 allowed, for instance, give 2 | 8 = 10. Bit 0 stays clear, so a
    // transition whose target comes out as 0 counts as unsupported.
    for (int32_t orientation = 1; orientation <= 4; ++orientation)
        if (IsOrientationAllowed(orientation))
            mask |= 1u << orientation;
    return mask;
}

// The application controller gets the locked orientation first, so observers of the will-appear
// notification run after that update. The call goes to MorvaViewControllerBase, not to the host
// class, because the base is what posts the notification.
void MorvaLockedViewController::ViewWillAppear(bool animated)
{
    if (MorvaAppController* app = MorvaAppController::Current())
        app->updateAppOrientation(m_Orientation);
    MorvaViewControllerBase::ViewWillAppear(animated);
}
