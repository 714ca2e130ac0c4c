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

    inline constexpr const char* kInvalidNotice = "请使用 6 到 16 位字母或数字。";
    inline constexpr const char* kMismatchNotice = "两次输入的新密码不一致。";
    inline constexpr const char* kSentLine = "Account form sent.";

    // Reply codes (the reply header's first integer, as text) and their notices.
    inline constexpr const char* kWrongOldCode = "-1";
    inline constexpr const char* kNoAccountCode = "-2";
    inline constexpr const char* kRefusedCode = "-3";
    inline constexpr const char* kSuccessCode = "1";
    inline constexpr const char* kWrongOldNotice = "当前密码不正确。";
    inline constexpr const char* kNoAccountNotice = "该账号不能修改密码。";
    inline constexpr const char* kRefusedNotice = "新密码不符合要求。";
    inline constexpr const char* kSuccessNotice = "密码已修改，请重新登录。";
    inline constexpr const char* kNoAccountLine = "Account form: the account has no password to change.";
    inline constexpr const char* kReplyPrefix = "Account form reply: ";
    inline constexpr const char* kUnknownReplyPrefix = "Account form: unknown reply code ";
}
