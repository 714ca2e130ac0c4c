#pragma once
// [SECTION] The splash between launch and the first game frame: which orientations it
// follows, whether it shows the launch storyboard's nib, which launch image it shows, and
// the loading activity indicator over it. The choices follow the system's own launch-screen
// naming rules; the screen facts come in a record so each rule can be checked on its own.
// Main thread.

#include <stdint.h>

#include "Classes/UI/MorvaViewControllerBaseiOS.h"
#include "Platform/Host/HostViews.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace host { class PropertyList; class Window; }

enum { kIdiomPhone = 0, kIdiomPad = 1 };

// What the splash is decided from.
struct SplashScreenEnvironment
{
    int32_t idiom;           // kIdiomPhone, kIdiomPad or another
    double widthPoints;      // the main screen's bounds
    double heightPoints;
    double scale;            // the main screen's scale
    bool atLeast7_0;
    bool atLeast8_0;
    const char* launchStoryboardName;                  // null: none
    const host::PropertyList* supportedOrientations;   // Info.plist's list; null: none
};

struct SplashScreenConfig
{
    bool portrait;
    bool portraitUpsideDown;
    bool landscapeRight;
    bool landscapeLeft;
    bool orientable;              // follows device rotation
    bool useLaunchStoryboardNib;
    int32_t fixedOrientation;     // where a splash that does not rotate is held
};

// The configuration, with the landscape flags of a splash that does not rotate adjusted.
SplashScreenConfig ComputeSplashScreenConfig(const SplashScreenEnvironment& environment);
// "LaunchScreen-iPad", "LaunchScreen-iPhone" or null for other idioms.
const char* SplashNibName(int32_t idiom);
// The asset-catalogue name tried first from iOS 7 on; "" before.
core::string LaunchImageAssetName(const SplashScreenEnvironment& environment);
// The bundle file name (type "png") of the launch image for orientation o.
core::string LaunchImageFileName(const SplashScreenEnvironment& environment, const SplashScreenConfig& config,
                                 int32_t orientation);
const char* LaunchImageOrientationSuffix(const SplashScreenConfig& config, int32_t orientation);

// Info.plist's "Morva_LoadingActivityIndicatorStyle"; -1 without it.
int32_t LoadingActivityIndicatorStyle();

// The platform's facts the splash is decided from: the device idiom, the main screen, the
// shell's version flags, the launch storyboard and Info.plist's orientations.
SplashScreenEnvironment CurrentSplashScreenEnvironment();

// [SECTION] The splash view and its controller
class SplashScreen : public host::ImageView
{
public:
    using host::ImageView::ImageView;
    ~SplashScreen() override;
    static SplashScreen* Instance();  // null while no splash shows
    // The nib view, or else the image view, covers the splash.
    void LayoutSubviews() override;
    // Reports the splash's size and o to the engine and shows the nib or launch image for o.
    void updateOrientation(int32_t orientation);
    void FreeSubviews();
    host::View* xibView() const { return m_XibView; }
    host::ImageView* imageView() const { return m_ImageView; }

private:
    host::ImageView* m_ImageView = nullptr;
    host::View* m_XibView = nullptr;
};

class SplashScreenController : public MorvaViewControllerBase
{
public:
    static SplashScreenController* Instance();  // null while no splash shows
    // Computes the configuration, makes the splash and shows it as the window's root.
    void create(host::Window* window);
    bool ShouldAutorotate() override { return true; }
    uint32_t SupportedInterfaceOrientations() override;
    void WillRotateToInterfaceOrientation(int32_t orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int32_t orientation) override;
    void ViewWillTransitionToSize(host::Size size, host::TransitionCoordinator* coordinator) override;
    host::Window* window() const { return m_Window; }

private:
    static void TransitionDone(void* controller);
    host::Window* m_Window = nullptr;
};

// The configuration the last create: computed ({1 fixed} before any).
const SplashScreenConfig& GetSplashScreenConfig();

void ShowSplashScreen(host::Window* window);
void HideSplashScreen();
// Turns the view to o: its transform becomes the rotation from the controller's orientation
// (from iOS 8 on; the rotation for o alone before), its bounds the rotated size.
void OrientView(host::ViewController* controller, host::View* view, int32_t orientation);

// [SECTION] The loading activity indicator
class ActivityIndicator : public host::View
{
public:
    explicit ActivityIndicator(int32_t style) : m_Style(style) {}
    static ActivityIndicator* Instance();  // null while none shows
    void show(host::View* parent);
    // Keeps to the parent's centre.
    void LayoutSubviews() override;
    void stopAnimating() { m_Animating = false; }
    bool isAnimating() const { return m_Animating; }
    int32_t style() const { return m_Style; }

private:
    host::View* m_Parent = nullptr;
    int32_t m_Style;
    bool m_Animating = false;
};

// Only for a style of 0 or more, and once.
void ShowActivityIndicator(host::View* parent, int32_t style);
void HideActivityIndicator();
