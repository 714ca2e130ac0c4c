/*
 * Shows and rotates the launch splash and the loading indicator. ShowSplashScreen makes the
 * controller, whose create() derives s_Config from the screen, idiom and Info.plist, then builds
 * the view and has it pick a nib or a launch image. An orientable splash follows the device and
 * changes its picture on rotation; any other is turned by OrientView to a fixed orientation after
 * each rotation. The splash, its controller and the indicator are single file-level instances,
 * created and deleted by the show and hide functions, while s_Config keeps its last value after
 * hiding.
 */
#include "Classes/UI/SplashScreen.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "Classes/Morva/SystemServices.h"
#include "Classes/MorvaAppController.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Host/HostBundle.h"
#include "Platform/Host/HostPropertyList.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace
{
    // A missing entry or one that is not an array counts as listing nothing, so the flags built
    // from it are all false.
    bool Lists(const host::PropertyList* list, const char* name)
    {
        if (list == nullptr || list->GetType() != host::PropertyList::kArray)
            return false;
        for (size_t i = 0; i < list->GetCount(); ++i)
        {
            if (strcmp(list->At(i).GetString(), name) == 0)
                return true;
        }
        return false;
    }

    // The comparison is exact: a side of 736.5 matches none of the known screen sizes.
    bool Is(double points, double side) { return points == side; }
}

SplashScreenConfig ComputeSplashScreenConfig(const SplashScreenEnvironment& e)
{
    SplashScreenConfig config = {};
    config.portrait = Lists(e.supportedOrientations, "UIInterfaceOrientationPortrait");
    config.portraitUpsideDown = Lists(e.supportedOrientations, "UIInterfaceOrientationPortraitUpsideDown");
    config.landscapeRight = Lists(e.supportedOrientations, "UIInterfaceOrientationLandscapeRight");
    config.landscapeLeft = Lists(e.supportedOrientations, "UIInterfaceOrientationLandscapeLeft");
    // Phones follow rotation only with a 736-point side, whichever way round the bounds are given;
    // a 375x667 phone gets a fixed splash.
    config.orientable = e.idiom != kIdiomPhone || Is(e.widthPoints, 736) || Is(e.heightPoints, 736);
    const char* nib = SplashNibName(e.idiom);
    // The nib is used only if the launch storyboard carries the name expected for this idiom. The
    // null tests stand before strcmp because either name can be null.
    config.useLaunchStoryboardNib = e.launchStoryboardName != nullptr && e.atLeast8_0 && nib != nullptr &&
                                    strcmp(e.launchStoryboardName, nib) == 0;
    const bool anyPortrait = config.portrait || config.portraitUpsideDown;
    // Orientation 3 is chosen only for a nib splash in an app without portrait; a splash made of
    // launch images is held at 1 even in a landscape-only app.
    config.fixedOrientation = config.useLaunchStoryboardNib && !anyPortrait ? 3 : 1;

    // A fixed splash may offer only orientations that agree with where it is held, since
    // SupportedInterfaceOrientations is built from these flags. Any portrait flag removes both
    // landscapes. A landscape-only nib splash keeps right (3) if both are listed, and is held at 4
    // if left is the only one.
    if (!config.orientable)
    {
        if (anyPortrait)
            config.landscapeRight = config.landscapeLeft = false;
        if (config.landscapeLeft && config.useLaunchStoryboardNib)
        {
            if (config.landscapeRight)
                config.landscapeLeft = false;
            else
                config.fixedOrientation = 4;
        }
    }
    return config;
}

const char* SplashNibName(int32_t idiom)
{
    return idiom == kIdiomPad ? "LaunchScreen-iPad" : idiom == kIdiomPhone ? "LaunchScreen-iPhone" : nullptr;
}

core::string LaunchImageAssetName(const SplashScreenEnvironment& e)
{
    if (!e.atLeast7_0)
        return core::string();
    if (e.idiom == kIdiomPad)
        return core::string("LaunchImage~iPad");
    if (e.idiom == kIdiomPhone)
    {
        // Either side may match, as the bounds can be reported in portrait or landscape: 320x568
        // gives "LaunchImage~568h". Other phones, such as 320x480, fall through to the plain name.
        for (int side : {568, 667, 736})
        {
            if (Is(e.widthPoints, side) || Is(e.heightPoints, side))
                return Format("LaunchImage~%dh", side);
        }
    }
    return core::string("LaunchImage");
}

const char* LaunchImageOrientationSuffix(const SplashScreenConfig& config, int32_t orientation)
{
    if (!config.orientable)
        return "";
    const bool anyPortrait = config.portrait || config.portraitUpsideDown;
    const bool anyLandscape = config.landscapeRight || config.landscapeLeft;
    if ((orientation == 1 || orientation == 2) && anyPortrait)
        return "-Portrait";
    if ((orientation == 3 || orientation == 4) && anyLandscape)
        return "-Landscape";
    // Reached when the orientation is unknown or not among the app's own. A landscape-only app
    // asked for orientation 1 gets "-Landscape", because no portrait picture is expected.
    return anyPortrait ? "-Portrait" : "-Landscape";
}

core::string LaunchImageFileName(const SplashScreenEnvironment& e, const SplashScreenConfig& config,
                                 int32_t orientation)
{
    const char* suffix = LaunchImageOrientationSuffix(config, orientation);
    // On a tablet from iOS 7 on, at scale 2 and in portrait, this gives
    // "LaunchImage-700-Portrait@2x~ipad".
    if (e.idiom == kIdiomPad)
        return Format("LaunchImage%s%s%s~ipad", e.atLeast7_0 ? "-700" : "", suffix, e.scale > 1.0 ? "@2x" : "");

    // Highest scale first, so 3 gives "@3x" and is not caught by the test for 2.
    const char* scalePart = e.scale > 2.0 ? "@3x" : e.scale > 1.0 ? "@2x" : "";
    const char* versionPart = e.atLeast7_0 ? "-700" : "";
    const char* heightPart = "";
    if (Is(e.widthPoints, 568) || Is(e.heightPoints, 568))
    {
        heightPart = "-568h";
    }
    else if (Is(e.widthPoints, 667) || Is(e.heightPoints, 667))
    {
        heightPart = "-667h";
        versionPart = "-800";
        // The 667-point name stops at "@2x": a screen of that size with scale 3 still asks for
        // "LaunchImage-800-667h@2x".
        if (e.scale > 2.0)
            scalePart = "@2x";
    }
    else if (Is(e.widthPoints, 736) || Is(e.heightPoints, 736))
    {
        heightPart = "-736h";
        versionPart = "-800";
    }
    // A 414x736 phone at scale 3 in landscape, with landscape supported, gives
    // "LaunchImage-800-Landscape-736h@3x".
    return Format("LaunchImage%s%s%s%s", versionPart, suffix, heightPart, scalePart);
}

int32_t LoadingActivityIndicatorStyle()
{
    const host::PropertyList* style = host::GetInfoDictionary().Find("Morva_LoadingActivityIndicatorStyle");
    if (style == nullptr)
        return -1;
    // strtol gives 0 for text that doesn't start with a number, and 0 is a style that
    // ShowActivityIndicator accepts; only a negative value keeps the indicator away.
    if (style->GetType() == host::PropertyList::kString)
        return (int32_t)strtol(style->GetString(), nullptr, 10);
    return (int32_t)style->GetInteger();
}

// The record holds plain pointers to the storyboard name and the orientation list, so it must not
// outlive them; callers here build a new one each time.
SplashScreenEnvironment CurrentSplashScreenEnvironment()
{
    const host::Screen& screen = host::Screen::Main();
    SplashScreenEnvironment e = {};
    e.idiom = host::GetUserInterfaceIdiom();
    e.widthPoints = screen.GetBounds().size.width;
    e.heightPoints = screen.GetBounds().size.height;
    e.scale = screen.GetScale();
    e.atLeast7_0 = osAtLeast7_0;
    e.atLeast8_0 = osAtLeast8_0;
    e.launchStoryboardName = GetLaunchStoryboardName();
    e.supportedOrientations = host::GetInfoDictionary().Find("UISupportedInterfaceOrientations");
    return e;
}

namespace
{
    SplashScreen* s_Splash = nullptr;
    SplashScreenController* s_SplashController = nullptr;
    ActivityIndicator* s_Indicator = nullptr;
    SplashScreenConfig s_Config = {false, false, false, false, false, false, 1};
}

const SplashScreenConfig& GetSplashScreenConfig()
{
    return s_Config;
}

// [SECTION] SplashScreen
SplashScreen* SplashScreen::Instance()
{
    return s_Splash;
}

SplashScreen::~SplashScreen()
{
    FreeSubviews();
}

// The nib view takes precedence here just as it does in updateOrientation.
void SplashScreen::LayoutSubviews()
{
    host::View* cover = m_XibView != nullptr ? m_XibView : m_ImageView;
    if (cover != nullptr)
        cover->SetFrame(GetBounds());
}

// Runs twice when hiding, once from HideSplashScreen and again from the destructor; clearing the
// pointers makes the second run delete nothing.
void SplashScreen::FreeSubviews()
{
    delete m_ImageView;
    m_ImageView = nullptr;
    delete m_XibView;
    m_XibView = nullptr;
}

void SplashScreen::updateOrientation(int32_t orientation)
{
    const double scale = host::Screen::Main().GetScale();
    const host::Size size = GetBounds().size;
    // The engine is given pixels, not points: 414x736 at scale 3 is reported as 1242x2208, with
    // fractions cut off.
    UpdateScreenOrientationAndSize(orientation, (int32_t)(uint32_t)(size.width * scale), (int32_t)(uint32_t)(size.height * scale));

    const SplashScreenEnvironment e = CurrentSplashScreenEnvironment();
    const host::Bundle& bundle = host::Bundle::Main();
    const char* nib = SplashNibName(e.idiom);
    // A configured nib also has to be present in the bundle; if it isn't, the launch images below
    // are used.
    if (s_Config.useLaunchStoryboardNib && nib != nullptr && !bundle.PathForResource(nib, "nib").empty())
    {
        // Loaded once and kept, so later rotations report the new size but reuse the same view.
        if (m_XibView == nullptr)
        {
            m_XibView = bundle.LoadNibNamed(nib);
            if (m_XibView != nullptr)
                AddSubview(m_XibView);
        }
        return;
    }

    host::Image image;
    bool found = false;
    // The asset name carries no orientation; only the file name tried after it does. Before iOS 7
    // there is no asset name and the file name is the sole candidate.
    const core::string asset = LaunchImageAssetName(e);
    if (!asset.empty())
        found = bundle.ImageNamed(asset.c_str(), image);
    if (!found)
        found = bundle.ImageForResource(LaunchImageFileName(e, s_Config, orientation).c_str(), image);
    // One image view serves every rotation; only its picture is replaced.
    if (m_ImageView == nullptr)
    {
        m_ImageView = new host::ImageView(GetBounds());
        AddSubview(m_ImageView);
    }
    // A missing picture leaves the image view empty.
    m_ImageView->SetImage(found ? &image : nullptr);
}

// [SECTION] SplashScreenController
SplashScreenController* SplashScreenController::Instance()
{
    return s_SplashController;
}

void SplashScreenController::create(host::Window* window)
{
    m_Window = window;
    // Must come before updateOrientation and OrientView, because the choice of nib, image and held
    // orientation all read s_Config.
    s_Config = ComputeSplashScreenConfig(CurrentSplashScreenEnvironment());
    const host::Screen& screen = host::Screen::Main();
    delete s_Splash;
    s_Splash = new SplashScreen(screen.GetBounds());
    s_Splash->SetContentScaleFactor(screen.GetScale());
    // A fixed splash gets no flexible sizing, since OrientView sets its bounds itself.
    if (s_Config.orientable)
    {
        s_Splash->SetAutoresizingMask(host::kAutoresizingFlexibleWidth | host::kAutoresizingFlexibleHeight);
        s_Splash->SetAutoresizesSubviews(true);
    }
    SetView(s_Splash);
    SetWantsFullScreenLayout(true);
    if (window != nullptr)
    {
        window->AddSubview(s_Splash);
        window->SetRootViewController(this);
        window->BringSubviewToFront(s_Splash);
    }
    const int32_t orientation = ClampOrientation(GetInterfaceOrientation());
    // Reads the splash's bounds, which OrientView then rewrites, so the size told to the engine is
    // the one from before the turn.
    s_Splash->updateOrientation(orientation);
    // An orientable splash is turned to the orientation it already has, which from iOS 8 on is no
    // rotation at all. A fixed one is turned back: interface at 3 and held at 1 means -90 degrees.
    OrientView(this, s_Splash, s_Config.orientable ? orientation : s_Config.fixedOrientation);
}

uint32_t SplashScreenController::SupportedInterfaceOrientations()
{
    return (s_Config.portrait ? (uint32_t)host::kOrientationMaskPortrait : 0u) |
           (s_Config.portraitUpsideDown ? (uint32_t)host::kOrientationMaskPortraitUpsideDown : 0u) |
           (s_Config.landscapeRight ? (uint32_t)host::kOrientationMaskLandscapeRight : 0u) |
           (s_Config.landscapeLeft ? (uint32_t)host::kOrientationMaskLandscapeLeft : 0u);
}

// An orientable splash changes its picture before the rotation; a fixed one is corrected
// afterwards, in DidRotateFromInterfaceOrientation.
void SplashScreenController::WillRotateToInterfaceOrientation(int32_t orientation, double duration)
{
    if (!osAtLeast8_0 && s_Config.orientable && s_Splash != nullptr)
        s_Splash->updateOrientation(ClampOrientation(orientation));
    // Calls the host class directly and so bypasses MorvaViewControllerBase: its keyboard,
    // application controller and notification steps don't run for the splash. The other two
    // rotation overrides do the same.
    host::ViewController::WillRotateToInterfaceOrientation(orientation, duration);
}

void SplashScreenController::DidRotateFromInterfaceOrientation(int32_t orientation)
{
    if (!osAtLeast8_0 && !s_Config.orientable && s_Splash != nullptr)
        OrientView(this, s_Splash, s_Config.fixedOrientation);
    host::ViewController::DidRotateFromInterfaceOrientation(orientation);
}

void SplashScreenController::ViewWillTransitionToSize(host::Size size, host::TransitionCoordinator* coordinator)
{
    if (osAtLeast8_0 && coordinator != nullptr)
    {
        const int32_t target = OrientationAfterTransform(ClampOrientation(GetInterfaceOrientation()), coordinator->TargetTransform());
        if (s_Config.orientable && s_Splash != nullptr)
            s_Splash->updateOrientation(target);
        // Registered for either kind of splash; TransitionDone itself ignores an orientable one.
        coordinator->AnimateAlongsideTransition(nullptr, &TransitionDone, this);
    }
    host::ViewController::ViewWillTransitionToSize(size, coordinator);
}

void SplashScreenController::TransitionDone(void* controller)
{
    // After HideSplashScreen s_Splash is null, so a late callback does nothing and leaves the
    // controller pointer alone.
    if (!s_Config.orientable && s_Splash != nullptr)
        OrientView(static_cast<SplashScreenController*>(controller), s_Splash, s_Config.fixedOrientation);
}

void ShowSplashScreen(host::Window* window)
{
    // Takes the old splash down completely first. create() would replace the old view by itself,
    // but not the old controller.
    if (s_SplashController != nullptr)
        HideSplashScreen();
    s_SplashController = new SplashScreenController();
    s_SplashController->create(window);
}

void HideSplashScreen()
{
    if (s_SplashController != nullptr)
    {
        // The window lets the controller go before it is released.
        host::Window* window = s_SplashController->window();
        // If another controller has become the window's root in the meantime, it is left in place.
        if (window != nullptr && window->GetRootViewController() == s_SplashController)
            window->SetRootViewController(nullptr);
    }
    if (s_Splash != nullptr)
    {
        s_Splash->RemoveFromSuperview();
        s_Splash->FreeSubviews();
    }
    delete s_Splash;
    s_Splash = nullptr;
    delete s_SplashController;
    s_SplashController = nullptr;
}

void OrientView(host::ViewController* controller, host::View* view, int32_t orientation)
{
    if (view == nullptr)
        return;
    AffineTransform m;
    if (osAtLeast8_0)
    {
        // From iOS 8 on the transform is relative to the controller's current orientation; before,
        // it depends on the target alone. Codes above 4 become 1, and 0 or less count as no
        // rotation in TransformForOrientation.
        int32_t current = controller != nullptr ? controller->GetInterfaceOrientation() : 1;
        if (current > 4)
            current = 1;
        m = TransformBetweenOrientations(current, orientation);
    }
    else
    {
        m = TransformForOrientation(orientation);
    }
    // The step from the view's present transform to the new one. Sizing by this step rather than
    // by m keeps the bounds unchanged when the same transform is set again.
    const AffineTransform c = AffineTransformConcat(AffineTransformInvert(view->GetTransform()), m);
    const host::Size size = view->GetBounds().size;
    view->SetTransform(m);
    // A turn can make the products negative, hence fabs. 320x568 turned by +90 has a and d near 0,
    // b = 1 and c = -1, so the bounds become 568x320.
    view->SetBounds(host::MakeRect(0.0, 0.0, fabs(size.width * c.a + size.height * c.c), fabs(size.width * c.b + size.height * c.d)));
}

// [SECTION] ActivityIndicator
ActivityIndicator* ActivityIndicator::Instance()
{
    return s_Indicator;
}

// The parent is not owned, and LayoutSubviews reads its bounds, so it must outlive the indicator
// or HideActivityIndicator must run first.
void ActivityIndicator::show(host::View* parent)
{
    m_Parent = parent;
    if (parent != nullptr)
        parent->AddSubview(this);
    m_Animating = true;
}

void ActivityIndicator::LayoutSubviews()
{
    if (m_Parent == nullptr)
        return;
    const host::Size size = m_Parent->GetBounds().size;
    // Half of the parent's size, so a 320x568 parent puts the centre at 160, 284.
    SetCenter(host::Point{size.width / 2.0, size.height / 2.0});
}

void ShowActivityIndicator(host::View* parent, int32_t style)
{
    // While an indicator exists, a further call changes neither its parent nor its style;
    // HideActivityIndicator has to come first. The -1 of a missing Info.plist key also ends here.
    if (style < 0 || s_Indicator != nullptr)
        return;
    s_Indicator = new ActivityIndicator(style);
    s_Indicator->SetContentScaleFactor(host::Screen::Main().GetScale());
    s_Indicator->show(parent);
}

void HideActivityIndicator()
{
    if (s_Indicator == nullptr)
        return;
    s_Indicator->stopAnimating();
    // Detached from its parent before deletion, so the parent's view tree doesn't keep a deleted
    // child; clearing the pointer afterwards lets a new indicator be shown.
    s_Indicator->RemoveFromSuperview();
    delete s_Indicator;
    s_Indicator = nullptr;
}
