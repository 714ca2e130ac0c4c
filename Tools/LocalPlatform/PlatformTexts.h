#pragma once
// [SECTION] The local platform's message ids and the texts its replies carry (players read
// Simplified Chinese; the log stays English). Ids the client and the platform must agree
// on are the wire's (WireConstants.h); these are the web host's own requests.

#include <stdint.h>

namespace localplatform
{
    namespace ids
    {
        inline constexpr int32_t kNotice = 7;            // a reply whose first header text is shown
        inline constexpr int32_t kSignIn = 50001;        // account and password
        inline constexpr int32_t kRegister = 50002;      // reply: Args [1] added, or [0] with a text
        inline constexpr int32_t kAccountCheck = 50003;  // reply: the text says free or taken
        inline constexpr int32_t kSignInReply = 50004;   // {"Player":{...}}
        inline constexpr int32_t kConfig = 60006;        // told apart by the first header argument
        inline constexpr int32_t kVersionKey = 10002;    // answered with the client number
        inline constexpr int32_t kPictureIndexKey = 10005;
        inline constexpr int32_t kBannerKey = 10701;
        inline constexpr int32_t kRegisterAdded = 1;
        inline constexpr int32_t kRegisterRefused = 0;
    }

    namespace texts
    {
        inline constexpr const char kWrongPassword[] = "账号或密码错误";
        inline constexpr const char kAccountFree[] = "该账号可以注册";
        inline constexpr const char kAccountTaken[] = "该账号已被注册";
        inline constexpr const char kBadAccountForm[] = "账号和密码须为6到16位字母或数字";
        inline constexpr const char kBadNickname[] = "昵称须为1到16个字";
        inline constexpr const char kNotSaved[] = "注册失败，请稍后再试";
        inline constexpr const char kUnsupportedSignIn[] = "不支持此登录方式";
    }

    // Registration rules: an account name and a password of 6 to 16 letters, digits or '_'
    // (the password may hold any printable ASCII), a nickname of 1 to 16 characters.
    inline constexpr size_t kNameShortest = 6;
    inline constexpr size_t kNameLongest = 16;
    inline constexpr size_t kNicknameLongest = 16;
}
