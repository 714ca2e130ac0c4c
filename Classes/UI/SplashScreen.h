#pragma once
// [SECTION] The splash between launch and the first game frame: which orientations it
// follows, whether it shows the launch storyboard's nib, which launch image it shows, and
// the loading activity indicator over it. The choices follow the system's own launch-screen
// naming rules; the screen facts come in a record so each rule can be checked on its own.
// Main thread.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"

namespace host { class PropertyList; }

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

// The activity indicator: a style below 0 shows none; otherwise it sits at the parent's centre.
struct ActivityIndicatorPlacement
{
    bool shown;
    double centreX;
    double centreY;
};
ActivityIndicatorPlacement PlaceActivityIndicator(int32_t style, double parentWidth, double parentHeight);
// Info.plist's "Morva_LoadingActivityIndicatorStyle"; -1 without it.
int32_t LoadingActivityIndicatorStyle();
