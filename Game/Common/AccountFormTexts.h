#pragma once
// [SECTION] The fixed texts of the account form (AccountFormPanel), chosen once. None holds,
// or is ever joined with, what the user typed: the inputs are credentials.

#include <stdint.h>

namespace game::account_form_texts
{
    inline constexpr const char* kCloseButton = "btnClose";
    inline constexpr const char* kSubmitButton = "btnSubmit";
    // What inputs 1 and 2 must be: 6 to 16 letters or digits, nothing before or after.
    inline constexpr const char* kPattern = "\\A[0-9A-Za-z]{6,16}\\z";

    inline constexpr const char* kInvalidNotice = "Use 6 to 16 letters or digits.";
    inline constexpr const char* kMismatchNotice = "The two new passwords differ.";
    inline constexpr const char* kSentLine = "Account form sent.";

    // Reply codes (the reply header's first integer, as text) and their notices.
    inline constexpr const char* kWrongOldCode = "-1";
    inline constexpr const char* kNoAccountCode = "-2";
    inline constexpr const char* kRefusedCode = "-3";
    inline constexpr const char* kSuccessCode = "1";
    inline constexpr const char* kWrongOldNotice = "The current password is not right.";
    inline constexpr const char* kNoAccountNotice = "This account cannot change its password.";
    inline constexpr const char* kRefusedNotice = "The new password was not accepted.";
    inline constexpr const char* kSuccessNotice = "Password changed; please sign in again.";
    inline constexpr const char* kNoAccountLine = "Account form: the account has no password to change.";
    inline constexpr const char* kReplyPrefix = "Account form reply: ";
    inline constexpr const char* kUnknownReplyPrefix = "Account form: unknown reply code ";
}
