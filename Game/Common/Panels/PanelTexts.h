#pragma once
// [SECTION] The fixed texts of the small panels, chosen once.

#include <stdint.h>

namespace game::panel_texts
{
    inline constexpr const char* kBarStart = "0%";
    inline constexpr const char* kBarFormat = "F1";
    inline constexpr const char* kBarSuffix = "%";

    // [SECTION] The code, registration and share-reward panels
    inline constexpr const char* kCloseButton = "btnClose";
    inline constexpr const char* kSubmitButton = "btnSubmit";
    inline constexpr const char* kShareButton = "btnShare";
    inline constexpr const char* kRewardCall = "ShowReward";
    inline constexpr const char* kCodeMissing = "Please type a code.";
    inline constexpr const char* kCodeFailed = "The code could not be checked.";
    inline constexpr const char* kCodeRefusals[5] = {
        "This code was used already.",       // -1, styled
        "This code does not exist.",         // -2
        "This code has expired.",            // -3
        "This code is not for your account.",  // -4
        "Too many codes today.",             // -5, styled
    };
    inline constexpr const char* kCodeUnknownReply = "Code reply not understood: ";
    inline constexpr const char* kTooManyAttempts = "Too many registration attempts.";
    inline constexpr const char* kTextMissing = "Please fill in every field.";
    inline constexpr const char* kNumberInvalid = "The number is not valid.";
    inline constexpr const char* kNameTooLong = "The name is too long.";
    inline constexpr const char* kContentRefused = "The text contains words that are not allowed.";
    inline constexpr const char* kRegistrationTaken = "taken";
    inline constexpr const char* kRegistrationDone = "done";
    inline constexpr const char* kRegistrationTakenNotice = "This registration exists already.";
    inline constexpr const char* kRegistrationDoneNotice = "Your registration was received.";
    inline constexpr const char* kRegistrationUnknown = "Registration result not understood";
    inline constexpr const char* kSharedToday = "You have had today's share reward.";
    inline constexpr const char* kShareTitle = "Come and play";
    inline constexpr const char* kShareDescription = "Join me at the table";
    inline constexpr const char* kShareTag = "share_reward";
    inline constexpr const char* kShareLine = "Share result ";
    inline constexpr const char* kShareLineCode = ", code ";
    inline constexpr const char* kShareRefused = "The share reward is not available.";
    inline constexpr const char* kShareNoReply = "Share reward reply not understood";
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
