#include "Classes/UI/SplashScreen.h"

#include <stdlib.h>
#include <string.h>

#include "Platform/Host/HostPropertyList.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace
{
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

    bool Is(double points, double side) { return points == side; }
}

SplashScreenConfig ComputeSplashScreenConfig(const SplashScreenEnvironment& e)
{
    SplashScreenConfig config = {};
    config.portrait = Lists(e.supportedOrientations, "UIInterfaceOrientationPortrait");
    config.portraitUpsideDown = Lists(e.supportedOrientations, "UIInterfaceOrientationPortraitUpsideDown");
    config.landscapeRight = Lists(e.supportedOrientations, "UIInterfaceOrientationLandscapeRight");
    config.landscapeLeft = Lists(e.supportedOrientations, "UIInterfaceOrientationLandscapeLeft");
    config.orientable = e.idiom != kIdiomPhone || Is(e.widthPoints, 736) || Is(e.heightPoints, 736);
    const char* nib = SplashNibName(e.idiom);
    config.useLaunchStoryboardNib = e.launchStoryboardName != nullptr && e.atLeast8_0 && nib != nullptr &&
                                    strcmp(e.launchStoryboardName, nib) == 0;
    const bool anyPortrait = config.portrait || config.portraitUpsideDown;
    config.fixedOrientation = config.useLaunchStoryboardNib && !anyPortrait ? 3 : 1;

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
    return anyPortrait ? "-Portrait" : "-Landscape";
}

core::string LaunchImageFileName(const SplashScreenEnvironment& e, const SplashScreenConfig& config,
                                 int32_t orientation)
{
    const char* suffix = LaunchImageOrientationSuffix(config, orientation);
    if (e.idiom == kIdiomPad)
        return Format("LaunchImage%s%s%s~ipad", e.atLeast7_0 ? "-700" : "", suffix, e.scale > 1.0 ? "@2x" : "");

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
        if (e.scale > 2.0)
            scalePart = "@2x";
    }
    else if (Is(e.widthPoints, 736) || Is(e.heightPoints, 736))
    {
        heightPart = "-736h";
        versionPart = "-800";
    }
    return Format("LaunchImage%s%s%s%s", versionPart, suffix, heightPart, scalePart);
}

ActivityIndicatorPlacement PlaceActivityIndicator(int32_t style, double parentWidth, double parentHeight)
{
    if (style < 0)
        return ActivityIndicatorPlacement{false, 0.0, 0.0};
    return ActivityIndicatorPlacement{true, parentWidth / 2.0, parentHeight / 2.0};
}

int32_t LoadingActivityIndicatorStyle()
{
    const host::PropertyList* style = host::GetInfoDictionary().Find("Morva_LoadingActivityIndicatorStyle");
    if (style == nullptr)
        return -1;
    if (style->GetType() == host::PropertyList::kString)
        return (int32_t)strtol(style->GetString(), nullptr, 10);
    return (int32_t)style->GetInteger();
}
