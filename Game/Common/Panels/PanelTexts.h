#pragma once
// [SECTION] The fixed texts of the small panels, chosen once.

#include <stdint.h>

namespace game::panel_texts
{
    inline constexpr const char* kBarStart = "0%";
    inline constexpr const char* kBarFormat = "F1";
    inline constexpr const char* kBarSuffix = "%";
}

namespace game::load_panel_texts
{
    inline constexpr const char* kTips[] = {
        "Tip: tap a tile twice to play it.",
        "Tip: the hall lists rooms by their stakes.",
        "Tip: your settings are kept between games.",
        "Tip: a lost connection picks the game up again.",
        "Tip: friends' rooms show at the top of the list.",
    };
    inline constexpr int32_t kTipCount = 5;
    inline constexpr const char* kStatusText = "Content is ready";
    inline constexpr const char* kFailureText = "Loading failed, please try again";
    inline constexpr const char* kFirstRunPrefix = "Preparing for the first run ";
    inline constexpr const char* kUpdatePrefix = "Updating ";
    inline constexpr const char* kPercentSuffix = "%";
    inline constexpr const char* kStatusPrefixA = "local:";  // six characters: a status of kind A
    inline constexpr const char* kStatusPrefixB = "quiet:";  // six characters: a status of kind B
    inline constexpr int32_t kStatusPrefixLength = 6;
    inline constexpr char16_t kItemSeparator = u'/';  // the item name follows the last
    inline constexpr char16_t kItemEndSeparator = u'.';  // and ends before the first
    inline constexpr const char* kMarkerFile = "/first_run_done.txt";
    inline constexpr const char* kLogFirstRun = "LoadProgressPanel: first run ";
    inline constexpr const char* kLogStage = "LoadProgressPanel: new stage";
    inline constexpr const char* kLogFinishPrefix = "LoadProgressPanel: finished ";
    inline constexpr const char* kLogDone = "LoadProgressPanel: loading done";
    inline constexpr const char* kLogDoneNext = "LoadProgressPanel: panel follows the status";
    inline constexpr const char* kLogShownPrefix = "LoadProgressPanel: shown ";
    inline constexpr const char* kLogFailed = "LoadProgressPanel: loading failed";
    inline constexpr const char* kLogFailedNext = "LoadProgressPanel: panel stays up";
}
