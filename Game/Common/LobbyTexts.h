#pragma once
// [SECTION] The lobby's fixed texts and numbers: the platform bridge, the player records, the
// sign-in screen and the request API's lobby-side requests use them, and the tests' fixtures
// and servers build what they send from the same ones, so the two cannot drift apart. Plain
// constants (no managed types): the loopback servers include this too.

#include <stdint.h>

namespace game::lobby_texts
{
    // [SECTION] Separators
    // Between the fields of a sign-in result (the bridge and the saved sign-in split on it).
    inline constexpr const char* kSignInSeparator = "|";
    // Between the fields of the message assembly's record texts (extra values, list entries).
    inline constexpr const char* kRecordSeparator = "/";
    // Between the nine fields of the shell's location record.
    inline constexpr const char* kLocationSeparator = "`/|_";
    // The host-address answer: "<address>&&ipv4" or "<address>&&ipv6".
    inline constexpr const char* kHostMarker = "&&";
    inline constexpr const char* kIpv6Marker = "ipv6";
    // A field the shell could not fill reads as this (any case).
    inline constexpr const char* kNullMarker = "(null)";
    // Framing filler removed from an identifier text.
    inline constexpr const char* kIdentifierFiller = "\"";

    // [SECTION] Natives' arguments
    inline constexpr const char* kExitFirst = "2";
    inline constexpr const char* kExitFirstKind1 = "1";
    inline constexpr const char* kExitSecond = "1";

    // [SECTION] The bridge's life
    inline constexpr int32_t kClientNumber = 87;
    inline constexpr int32_t kConfigId = 60006;
    inline constexpr int32_t kVersionKey = 10002;
    inline constexpr int32_t kPictureIndexKey = 10005;
    inline constexpr int32_t kBannerKey = 10701;
    // Test mode asks the alternative keys: base key + this.
    inline constexpr int32_t kTestModeKeyOffset = 300;
    inline constexpr int32_t kResultReportId = 60026;
    inline constexpr const char* kResultSuccessText = "ok";
    inline constexpr const char* kResultSuccessNotice = "The result was sent.";
    inline constexpr const char* kResultFailureNotice = "The result could not be sent.";
    // ConnectAndLogin does nothing for this text.
    inline constexpr const char* kLoginStopText = "none";
    inline constexpr const char* kMarksFile = "/marked_ids.txt";
    inline constexpr const char* kFixedTextA = "lobby";
    inline constexpr const char* kFixedTextB = "bridge";
    // Settings of the build: the invitation link, and where the public address is asked.
    inline constexpr const char* kShareLink = "https://invite.example/room";
    inline constexpr const char* kPublicAddressUrl = "https://ip.example.net/";

    // [SECTION] Boxes and notices
    inline constexpr const char* kBoxTitle = "Notice";
    inline constexpr const char* kSignInFailureBox = "signin_failed";
    inline constexpr const char* kSignInFailureText = "Signing in through the messaging app failed. Please try again.";
    inline constexpr const char* kNoEntryBox = "no_entry";
    inline constexpr const char* kNoEntryText = "This game is not available.";
    inline constexpr const char* kEntryFailedText = "The game could not be opened.";
    inline constexpr const char* kConnectionLostText = "The connection to the server was lost.";
    inline constexpr const char* kUpdateNoticeBox = "client_update";
    inline constexpr const char* kUpdateNoticeText = "A newer client is available. Please update.";

    // [SECTION] Requests
    inline constexpr int32_t kLocationCode = 5037;
    inline constexpr int32_t kGameLoginCode = 5000;
    inline constexpr int32_t kListLoginId = 30012;
    inline constexpr int32_t kClubLoginId = 70008;
    inline constexpr int32_t kLocationReason = 888;
    inline constexpr int32_t kLocationUnlimited = 1;
    inline constexpr int32_t kRegisterId = 50002;
    inline constexpr int32_t kAccountCheckId = 50003;
    inline constexpr int32_t kRegisterCode = 360101;
    inline constexpr int32_t kRegisterAccepted = 1;
    // Account names and passwords: letters, digits and the underscore.
    inline constexpr const char* kAccountPattern = "^[A-Za-z0-9_]+$";
    inline constexpr int32_t kMinLength = 6;
    inline constexpr int32_t kMaxLength = 16;
    inline constexpr int32_t kAccountTooLong = -4;
    inline constexpr int32_t kAccountTooShort = -5;
    inline constexpr int32_t kSecondTextTooLong = -6;
    inline constexpr int32_t kBadPasswordLength = -7;
    inline constexpr const char* kEmptyFieldsNotice = "Fill in every field.";
    inline constexpr const char* kBadPatternNotice = "Use letters, digits and _ only.";
    inline constexpr const char* kNotAllowedNotice = "That name is not allowed.";
    inline constexpr const char* kNoAccountNotice = "Enter an account name.";
    inline constexpr const char* kBadAccountNotice = "That account name cannot be used.";
    inline constexpr const char* kMissingCredentialsNotice = "Enter the account name and the password.";
    inline constexpr const char* kConnectFailedNotice = "The server cannot be reached.";
    inline constexpr const char* kRegisteredNotice = "Your account is ready.";
    inline constexpr const char* kTestModeMarker = "/test_mode.flag";
    inline constexpr const char* kConnectPath = "/config/";

    // [SECTION] The sign-in screen
    inline constexpr const char* kSignInButton = "btnSignIn";
    inline constexpr const char* kOpenRegisterButton = "btnOpenRegister";
    inline constexpr const char* kCloseRegisterButton = "btnCloseRegister";
    inline constexpr const char* kCheckAccountButton = "btnCheckAccount";
    inline constexpr const char* kRegisterButton = "btnRegister";
    inline constexpr const char* kOpenScreenButton = "btnOpenScreen";
    inline constexpr const char* kServerToggle = "tglServer";
    inline constexpr const char* kRememberToggle = "tglRemember";
    inline constexpr const char* kRememberKey = "remember_password";
    inline constexpr const char* kWxLoginButton = "btnWxLogin";
    inline constexpr const char* kSecondLoginButton = "btnSecondLogin";
    inline constexpr const char* kWebsiteButton = "btnWebsite";
    inline constexpr const char* kPromptButton = "btnPrompt";
    inline constexpr const char* kWebsiteAddress = "https://www.example.net/";
    inline constexpr const char* kLaunchFile = "/launch_mark.txt";
    inline constexpr const char* kLaunchText = "1";
    inline constexpr const char* kLobbyMusic = "lobby_music";
    inline constexpr int32_t kMusicChannel = 0;
    inline constexpr const char* kVersionPrefix = "Version ";
    inline constexpr const char* kBannerNone = "none";
    inline constexpr const char* kRandomPiece = "*";
    inline constexpr const char* kOpenScreenTarget = "Records";
    inline constexpr const char* kOpenScreenArgA = "records";
    inline constexpr const char* kOpenScreenArgB = "signin";
    inline constexpr float kMaskHideSeconds = 2.0f;

    // [SECTION] Saved sign-in
    inline constexpr int32_t kWxSignIn = 100;
    inline constexpr int32_t kSecondSignIn = 200;
    inline constexpr const char* kSignInMissingText = "The sign-in answer is incomplete. Please sign in again.";
    inline constexpr const char* kWxModeText = "wx";
    inline constexpr const char* kSecondModeText = "second";
    inline constexpr const char* kSourceText = "app";
}
