#pragma once
// [SECTION] The fixed texts of the small panels, chosen once.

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
