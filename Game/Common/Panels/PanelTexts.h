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

namespace game::seat_row_texts
{
    inline constexpr const char* kDefaultDetail = "Waiting";
    inline constexpr const char* kCodeTexts[] = { "Ready", "Away", "Offline", "Left" };
    inline constexpr int32_t kCodeCount = 4;
    // Entry 1 is the default detail text.
    inline constexpr const char* kStateTexts[] = { "Seated", "Waiting", "Playing", "Watching", "Gone" };
    inline constexpr int32_t kStateCount = 5;
    inline constexpr const char* kNameLabel = "Name: ";
    inline constexpr const char* kInfoLabel = ", info: ";
    inline constexpr const char* kDetailLabel = ", detail: ";
    inline constexpr const char* kLogSeat = "SeatRow: seat ";
    inline constexpr const char* kLogSeparator = " | ";
    inline constexpr const char* kLogStart = "RoomPlayerList: start";
    inline constexpr const char* kLogPeriodic = "RoomPlayerList: periodic refresh";
    // Item names (the first name part) BindItem fills.
    inline constexpr const char* kNicknameItem = "nickname";
    inline constexpr const char* kInfoItem = "info";
    inline constexpr const char* kDetailItem = "detail";
    inline constexpr const char* kCodeItem = "code";
    inline constexpr const char* kStateItem = "state";
}
