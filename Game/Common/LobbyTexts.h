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
    inline constexpr const char* kResultSuccessNotice = "结果已发送。";
    inline constexpr const char* kResultFailureNotice = "结果发送失败。";
    // ConnectAndLogin does nothing for this text.
    inline constexpr const char* kLoginStopText = "none";
    inline constexpr const char* kMarksFile = "/marked_ids.txt";
    inline constexpr const char* kFixedTextA = "lobby";
    inline constexpr const char* kFixedTextB = "bridge";
    // Settings of the build: the invitation link, and where the public address is asked.
    inline constexpr const char* kShareLink = "https://invite.example/room";
    inline constexpr const char* kPublicAddressUrl = "https://ip.example.net/";

    // [SECTION] Boxes and notices
    inline constexpr const char* kBoxTitle = "提示";
    inline constexpr const char* kSignInFailureBox = "signin_failed";
    inline constexpr const char* kSignInFailureText = "微信登录失败，请重试。";
    inline constexpr const char* kNoEntryBox = "no_entry";
    inline constexpr const char* kNoEntryText = "该游戏暂未开放。";
    inline constexpr const char* kEntryFailedText = "游戏打开失败。";
    inline constexpr const char* kConnectionLostText = "与服务器的连接已断开。";
    inline constexpr const char* kConnectionEndedText = "与游戏服务器的连接已关闭。";  // the router shows it too
    inline constexpr const char* kUpdateNoticeBox = "client_update";
    inline constexpr const char* kUpdateNoticeText = "有新版本可用，请更新。";

    // [SECTION] Requests
    inline constexpr int32_t kLocationCode = 5037;
    inline constexpr int32_t kGameLoginCode = 5000;
    inline constexpr int32_t kListLoginId = 30012;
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
    inline constexpr const char* kEmptyFieldsNotice = "请填写所有内容。";
    inline constexpr const char* kBadPatternNotice = "只能使用字母、数字和下划线。";
    inline constexpr const char* kNotAllowedNotice = "该昵称不可使用。";
    inline constexpr const char* kNoAccountNotice = "请输入账号。";
    inline constexpr const char* kBadAccountNotice = "该账号不可使用。";
    inline constexpr const char* kMissingCredentialsNotice = "请输入账号和密码。";
    inline constexpr const char* kConnectFailedNotice = "无法连接服务器。";
    inline constexpr const char* kRegisteredNotice = "注册成功。";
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
    inline constexpr const char* kVersionPrefix = "版本 ";
    inline constexpr const char* kBannerNone = "none";
    inline constexpr const char* kRandomPiece = "*";
    inline constexpr const char* kOpenScreenTarget = "Records";
    inline constexpr const char* kOpenScreenArgA = "records";
    inline constexpr const char* kOpenScreenArgB = "signin";
    inline constexpr float kMaskHideSeconds = 2.0f;

    // [SECTION] Saved sign-in
    inline constexpr int32_t kWxSignIn = 100;
    inline constexpr int32_t kSecondSignIn = 200;
    inline constexpr const char* kSignInMissingText = "登录信息不完整，请重新登录。";
    inline constexpr const char* kWxModeText = "wx";
    inline constexpr const char* kSecondModeText = "second";
    inline constexpr const char* kSourceText = "app";
}

// [SECTION] The hall: its scene, files, badges, display rules and joining. The hall screen and
// the panels it calls read these; the tests' code-built hall scene and its servers too.
namespace game::lobby_texts::hall
{
    // [SECTION] The scene: HallController's references in declaration order, each the name of
    // the object it points at.
    inline constexpr int32_t kReferenceCount = 37;
    inline constexpr const char* kReferenceNames[kReferenceCount] = {
        "GameList",     "ChooserAnchor", "VariantChooser", "FoldPanel",   "SoundToggles",   "Badges",           "SettingsMenu",
        "OverlayMarker", "LevelHeader",  "Avatar",         "EntryBanner", "RoomList",       "Mode0Root",        "Mode1Extra",
        "SharePanel",   "AuxObject",     "Badge6Target",   "FadeGroup",   "LevelRowTemplate", "BlankRowTemplate", "SlidePanel",
        "FormInputA",   "FormInputB",    "SpecialPanel",   "ModeToggles", "PanelRoot",      "UnreadDot",        "HallRoot",
        "MainRoot",     "InfoPanel",     "Banner",         "ItemPanel",   "Location",       "Guide",            "Hints",
        "Records",      "JoinForm",
    };
    inline constexpr const char* kHallObject = "Hall";
    inline constexpr int32_t kSoundToggleCount = 2;
    inline constexpr int32_t kModeToggleCount = 2;
    inline constexpr int32_t kHintCount = 8;
    inline constexpr const char* kHintName = "Hint";

    // [SECTION] Sub-panels: prefab path = prefix + name + suffix.
    inline constexpr int32_t kPanelCount = 10;
    inline constexpr const char* kPanelPathPrefix = "ui/hall/";
    inline constexpr const char* kPanelNames[kPanelCount] = {
        "HallPanel0", "HallPanel1", "HallStatus", "HallPanel3", "HallPanel4",
        "HallStatusBoard", "HallRecord", "HallNotices", "HallGames", "HallMail",
    };
    inline constexpr const char* kPanelSuffix = "";
    // The format text GameConstants builds its seven names with.
    inline constexpr const char* kNameFormat = "hall_{0}";
    // Seconds before each retry of the daily-info request.
    inline constexpr int32_t kDailyRetryDelays[3] = { 2, 5, 10 };

    // [SECTION] Files under the persistent data path
    inline constexpr const char* kSettingsFile = "/hall_settings.txt";
    inline constexpr const char* kGuideFile = "/hall_guide.txt";
    inline constexpr const char* kRecordFile = "/hall_records.txt";

    // [SECTION] Badges: the settings file's keys and values.
    inline constexpr int32_t kBadgeCount = 7;
    inline constexpr const char* kOnText = "1";
    inline constexpr const char* kOffText = "0";
    // A missing badge key's line: the key, then this (separator and the default value).
    inline constexpr const char* kBadgeDefaultSuffix = "=1";
    inline constexpr const char* kDayStampKey = "day";
    inline constexpr const char* kDayStampPrefix = "day=";
    inline constexpr const char* kMasterBadgeKey = "notices";
    inline constexpr const char* kNoticeKeyPrefix = "notice_";
    inline constexpr const char* kNoticeKeySuffix = "=0";  // appended after a missing notice key
    // Always stored off, in this order (the first is spelled like the on text).
    inline constexpr int32_t kForcedKeyCount = 4;
    inline constexpr const char* kForcedKeys[kForcedKeyCount] = { "1", "3", "share", "task" };
    // The key spelled like the off text follows the balance rule.
    inline constexpr int64_t kReliefCoinLimit = 1000;
    inline constexpr int32_t kReliefCountLimit = 2;  // daily counter at most this
    inline constexpr const char* kMissingValueLog = " has no value in the hall settings";
    inline constexpr int32_t kBadge6 = 6;

    // [SECTION] The guide and saved-record files
    inline constexpr const char* kGuideDoneKey = "guide_done";
    inline constexpr const char* kGuideKeyA = "guide_hints";
    inline constexpr const char* kGuideKeyB = "guide_menu";
    inline constexpr const char* kRecordKey = "records";

    // [SECTION] Start-up and modes
    inline constexpr float kSlideX = 572.0f;
    inline constexpr float kSlideY = -3.3f;
    inline constexpr const char* kScrollKey = "hall_scroll_x";
    inline constexpr const char* kEnterGameCall = "EnterGame";
    inline constexpr int32_t kMainKind = 1;  // the hall scene entered as the lobby: mode 0
    inline constexpr int32_t kRoomListKinds[2] = { 2, 3 };  // as the room list: mode 1
    inline constexpr const char* kAwakeLog = "Hall: awake";
    inline constexpr const char* kInstanceLog = "Hall: instance at ";
    inline constexpr const char* kNoPlayerAvatarLog = "Hall: no player record at the start; no avatar is loaded";
    inline constexpr const char* kEnteredLog = "Hall: entered at ";
    inline constexpr const char* kSelectModeLog = "Hall: select mode ";
    inline constexpr const char* kBadKindLog = "Hall: unknown hall kind ";
    inline constexpr const char* kBadKindSeparator = ", entered from ";
    inline constexpr const char* kHallPageLog = "Hall: the hall page";
    inline constexpr const char* kMainPageLog = "Hall: the main page";
    inline constexpr const char* kGameListLog = "Hall: game list of mode ";
    inline constexpr const char* kConnectResultLog = "Hall: connection result ";
    inline constexpr const char* kSignInCheckLog = "Hall: the stored sign-in answered ";
    inline constexpr const char* kCityLog = "Hall: the city changed: ";
    // Emptied when the hall goes.
    inline constexpr const char* kTeardownFile = "/hall_exit.txt";

    // [SECTION] Item display: the hall's own rules (index = rule) and the binders' names.
    inline constexpr int32_t kRuleCount = 15;
    inline constexpr const char* kRuleNames[kRuleCount] = {
        "noticeCount", "noticeDot",  "listModeA", "listModeB", "levelName",   "unusedRule", "reliefTint",  "levelBar",
        "foldArrow",   "hallTitle",  "award",     "heldText",  "countdown",   "joinSwitch", "joinName",
    };
    inline constexpr const char* kRuleNineText = "大厅";
    inline constexpr const char* kAwardSubKeys[3] = { "name", "amount", "number" };
    inline constexpr const char* kCountdownFormat = "{0}{1}";
    inline constexpr const char* kCountdownUnit = "s";
    inline constexpr const char* kCountdownIdle = "发送";
    inline constexpr const char* kJoinSwitchTexts[2] = { "已加入", "加入" };  // switch0 set, clear
    inline constexpr const char* kJoinNamePrefix = "俱乐部：";
    inline constexpr const char* kJoinNameNone = "未加入俱乐部";
    inline constexpr const char* kMode0Names[5] = { "gameIcon", "gameState", "gameBanner", "gameName", "gameDownload" };
    inline constexpr const char* kIconText = "icon_";
    inline constexpr const char* kStateText = "state";
    inline constexpr const char* kBannerText = "banner_";
    inline constexpr const char* kSpriteSuffix = "";
    inline constexpr const char* kStateBundle = "state_";
    inline constexpr int32_t kLiveState = 3;
    inline constexpr const char* kDownloadText = "_download";
    inline constexpr const char* kDownloadBundles[2] = { "download_ready", "download_wait" };
    inline constexpr const char* kMode1Names[5] = { "hallName", "tableNumber", "levelRow", "seatNumber", "seatFlag" };
    inline constexpr const char* kTableNumberFormat = "table_{0}";
    inline constexpr const char* kSeatPrefix = "座位 ";
    inline constexpr const char* kSeatSuffix = "";
    inline constexpr int32_t kVisualKind = 3;

    // [SECTION] The hall's HTTP requests whose answers AppEvents carries
    inline constexpr int32_t kFormRequestId = 60041;
    inline constexpr int32_t kDailyRecordsId = 60050;
    inline constexpr int32_t kUserQueryId = 50011;
    inline constexpr int32_t kClubFormId = 50010;
    inline constexpr int32_t kFirstEntryServiceId = 60039;

    // [SECTION] Joining and the form's results
    inline constexpr int32_t kJoinCode = 5001;
    inline constexpr const char* kNoRowLog = "Hall: no level row";
    inline constexpr const char* kRowLog = "Hall: level row ";
    inline constexpr const char* kNoEntryLog = "Hall: no level of the row fits the coins";
    inline constexpr const char* kConnectLog = "Hall: connecting to the game server";
    inline constexpr const char* kTooManyCoinsNotice = "您的金币超出本场上限，请选择更高级的场次。";
    inline constexpr const char* kTooFewCoinsNotice = "您的金币不足，无法进入本场。";
    inline constexpr const char* kNoBoxOwnerLog = "Hall: no owner for the hall's message box";
    inline constexpr const char* kFormBoxId = "hall_form";
    inline constexpr const char* kFormTitles[2] = { "提示", "俱乐部" };
    inline constexpr const char* kFormSecondText = "";
    inline constexpr int32_t kFormCodeCount = 11;
    // code, title index, text, box mode; code 5 puts the server's text between prefix and suffix.
    struct FormResult
    {
        int32_t code;
        int32_t title;
        const char* text;
        int32_t mode;
    };
    inline constexpr FormResult kFormResults[kFormCodeCount] = {
        { 1, 0, "您已退出登录，请重新登录。", 1 },
        { 2, 0, "申请已发送。", 1 },
        { 3, 0, "申请正在等待回复。", 1 },
        { 4, 1, "您已在该俱乐部中。", 1 },
        { 5, 1, nullptr, 2 },
        { -1, 0, "俱乐部不存在。", 1 },
        { -2, 0, "俱乐部已满。", 1 },
        { -3, 0, "该俱乐部不接收新成员。", 1 },
        { -4, 0, "表单未填写完整。", 1 },
        { -5, 0, "今天的申请次数过多。", 1 },
        { -6, 0, "申请失败。", 1 },
    };
    inline constexpr const char* kFormServerPrefix = "俱乐部回复：";
    inline constexpr const char* kFormServerSuffix = "";
    inline constexpr int32_t kSignOutCode = 1;

    // [SECTION] Clicks: the hall prefab's binding names by action number (no name has
    // number 29), the badge group, the guide's finish item and the requests' texts.
    inline constexpr int32_t kActionCount = 46;
    inline constexpr const char* kActionNames[kActionCount] = {
        "btnCloseRecord",  "btnCloseStatus", "btnStatus",      "btnMail",         "btnCloseMail",   "btnPanel0",      "btnPanel2",
        "btnClosePanel2",  "btnPanel3",      "btnSound",       "btnNotices",      "btnPanel4",      "btnClosePanel4", "btnSpecial",
        "btnCloseSpecial", "btnFormA",       "btnFormB",       "btnGames",        "btnGameEntry",   "btnChannelGame", "btnChannelRoom",
        "btnLevel",        "btnCloseChooser", "btnLevelRow",   "btnIdle",         "btnCloseGames",  "btnTableSeat",   "btnListMode0",
        "btnListMode1",    nullptr,          "btnReconnect",   "btnPanel1",       "btnInfo",        "btnCloseInfo",   "btnItems",
        "btnCloseItems",   "btnRecords",     "btnCloseRecords", "btnRecordDates", "btnRecordDetails", "btnRecordDate", "btnCloseJoin",
        "btnJoin",         "btnSendCode",    "btnSubmitCode",  "btnPrivateRoom",
    };
    inline constexpr const char* kBadgeGroup = "badges";
    inline constexpr const char* kGuideFinishName = "guideFinish";
    inline constexpr const char* kStatusBoxId = "hall_status";
    inline constexpr const char* kStatusBoxTitle = "提示";
    inline constexpr const char* kStatusBoxText = "您当前没有在排队等桌。";
    inline constexpr const char* kChannelGameLog = "Hall: the channel's game";
    inline constexpr const char* kLevelRowClickLog = "Hall: a level row was chosen";
    inline constexpr const char* kNoTableLog = "Hall: a seat was chosen without a current table";
    inline constexpr const char* kNoRoomScreenLog = "Hall: the private-room screen could not be opened";
    inline constexpr const char* kCodeSentLog = "Hall: the code was asked for ";
    inline constexpr const char* kCodeSubmitLog = "Hall: the code was sent for ";
    inline constexpr const char* kCodeSubmitSeparator = " with ";
    inline constexpr const char* kCodeRequestText = "code";  // the third text of 50021
    inline constexpr int32_t kCodeRequestId = 50021;
    inline constexpr int32_t kCodeMin = 100000;
    inline constexpr int32_t kCodeMax = 999999;
    inline constexpr const char* kEntryLog = "Hall: entering the game ";
    inline constexpr const char* kEntrySeparator = " use ";
    // The form request (60041): its box and kinds.
    inline constexpr const char* kFormErrorBox = "hall_form_error";
    inline constexpr const char* kFormErrorTitle = "提示";
    inline constexpr const char* kFormErrorTexts[2] = { "请输入俱乐部编号。", "不能邀请自己。" };
    inline constexpr int32_t kFormAgainKind = 2;

    // [SECTION] Commands of the notice board's links: the first part before '_' selects the
    // case (index = case).
    inline constexpr char16_t kCommandSeparator = u'_';
    inline constexpr int32_t kCommandCount = 13;
    inline constexpr const char* kCommandNames[kCommandCount] = {
        "number0", "number1", "shop", "panel0", "panel4", "club", "notices", "none", "status", "panel3", "panel1", "games", "connect",
    };
    inline constexpr const char* kCommandLog = "Hall: command ";
    inline constexpr const char* kShopCallPrefix = "hall_mode_";
    inline constexpr int32_t kShopScene = 6;
    inline constexpr int32_t kClubScene = 7;
    inline constexpr const char* kClubLoadScene = "ClubLoading";
    inline constexpr const char* kClubFollowUp = "Clubs";
    // The scene a handed-over text follows (mode 1), and the daily-info request.
    inline constexpr const char* kArgumentScene = "HallLoading";
    inline constexpr const char* kUnknownSceneLog = "Hall: no scene of the build is named ";
    inline constexpr const char* kNoPanelLog = "Hall: no sub-panel ";
    inline constexpr int32_t kDailyInfoId = 60025;
    inline constexpr const char* kNoRetryRunnerLog = "Hall: no start-up behaviour to retry the daily information";
    inline constexpr const char* kBadDayLog = "Hall: the daily information's day does not read: ";

    // [SECTION] Daily records: the date key format and the detail list's empty text.
    inline constexpr const char* kRecordDateFormat = "yyyy-MM-dd";
    inline constexpr const char* kBadDayRecordLog = "Hall: a day of the records does not read: ";

    // [SECTION] Pages, level rows and the slide menu
    inline constexpr const char* kMainPageSound = "hall_main_music";
    inline constexpr const char* kHallPageSound = "hall_room_music";
    inline constexpr int32_t kMusicChannel = 0;
    inline constexpr const char* kNoticeSuffix = "      ";
    inline constexpr const char* kEntryValueLog = "Hall: entered from ";
    inline constexpr const char* kEntryItemsLog = " with game list items ";
    inline constexpr const char* kNoGameListLog = " without a game list";
    inline constexpr const char* kRebuildLog = "Hall: rebuilding the game lists";
    inline constexpr const char* kSessionViewLog = "Hall: the table's own view ";
    inline constexpr const char* kResetPagesLog = "Hall: back to the main page";
    inline constexpr const char* kNoLevelsLog = "Hall: the hall has no level list";
    inline constexpr const char* kLevelCountLog = "Hall: the level count is no multiple of 3, rows ";
    inline constexpr const char* kBlankRowsLog = "Hall: blank rows";
    inline constexpr const char* kNoCatalogueLog = "Hall: the hall has no variant catalogue";
    inline constexpr float kSlideSeconds = 1.0f;
    inline constexpr int32_t kLayoutLevelRows = 0;
    inline constexpr int32_t kLayoutBlankRows = 1;

    // [SECTION] Count-down, hints and the small handlers
    inline constexpr int32_t kCountdownStart = 60;
    inline constexpr float kCountdownStep = 1.0f;
    inline constexpr int32_t kModeHint = 7;  // hall mode 1's start hint
    // Hint indexes drawn from at the guide's start: game-list mode 0 the second table.
    inline constexpr int32_t kHintTables[2][5] = { { 0, 1, 2, 3, 4 }, { 2, 3, 4, 5, 6 } };
    // The hall's message kinds (ShowHallMessage).
    inline constexpr int32_t kCodeSentMessage = 1;
    inline constexpr int32_t kJoinedMessage = 2;
    inline constexpr int32_t kBadNumberMessage = 3;
    inline constexpr int32_t kEmptyFormMessage = 4;
    inline constexpr const char* kHallMessageBox = "hall_message";
    inline constexpr const char* kHallMessageTitle = "提示";
    inline constexpr const char* kCodeSentPrefix = "验证码已发送至 ";
    inline constexpr const char* kCodeSentSuffix = ".";
    // Kinds 2, 3 and 4.
    inline constexpr const char* kHallMessageTexts[3] = { "已加入俱乐部。", "请输入六位数字。", "请输入俱乐部名称。" };
    inline constexpr const char* kFlagToggle = "tglFlag";
    inline constexpr const char* kOptionToggle = "tglOption";
    inline constexpr const char* kInputPlaceholder = "请输入内容";
    inline constexpr const char* kLocationBoxTitle = "位置";
    inline constexpr const char* kLocationBoxId = "hall_location";
    inline constexpr const char* kLocationTexts[3] = { "您似乎位于", "，是否切换到", "？" };
    inline constexpr const char* kLocationKeepLog = "Hall: the location is kept";
    inline constexpr const char* kLocationSwitchLog = "Hall: the location follows the device";
    inline constexpr const char* kListItemLog = "Hall: list item chosen ";
    inline constexpr const char* kServiceUrl = "https://service.example.net/";
}

namespace game::lobby_texts::club
{
    // A club table's rules text: the log line's lead and separator, and the unreadable options.
    inline constexpr const char* kRulesLog = "Club table rules: ";
    inline constexpr const char* kRulesLogSeparator = " / ";
    inline constexpr const char* kRulesUnreadable = "Club table rules: the options do not read: ";

    // [SECTION] Club messages: game id 7, message id = 70000 + code.
    inline constexpr int32_t kFirstId = 70001;
    inline constexpr int32_t kLastId = 70032;
    // Bit (id - kFirstId) set: the club service handles the id; the session the others.
    inline constexpr uint32_t kServiceMask = 0x0493EDFDu;
    inline constexpr int32_t kCreateClub = 70001;
    inline constexpr int32_t kTableCommand = 70003;
    inline constexpr int32_t kTables = 70004;
    inline constexpr int32_t kClubList = 70005;
    inline constexpr int32_t kNotice = 70006;
    inline constexpr int32_t kTransfer = 70007;
    inline constexpr int32_t kLogin = 70008;
    inline constexpr int32_t kMessages = 70009;
    inline constexpr int32_t kJoin = 70011;
    inline constexpr int32_t kLeave = 70012;
    inline constexpr int32_t kMemberChange = 70014;
    inline constexpr int32_t kCounts = 70015;
    inline constexpr int32_t kMembers = 70016;
    inline constexpr int32_t kApplications = 70017;
    inline constexpr int32_t kApplicationHandled = 70018;
    inline constexpr int32_t kSlot = 70021;
    inline constexpr int32_t kClubState = 70024;
    inline constexpr int32_t kEnterClubs = 70027;
    inline constexpr int32_t kNumbers = 70032;

    // [SECTION] Values of the bodies
    inline constexpr int32_t kLeaveKindRemove = 0;  // 70012: a member removed by the owner
    inline constexpr int32_t kLeaveKindSelf = 1;    // 70012: the user leaves
    inline constexpr int32_t kMemberKindRemark = 3;  // 70014: the member's remark
    inline constexpr int32_t kMemberPageSize = 10;
    inline constexpr int32_t kMessageLogLimit = 50;
    inline constexpr int32_t kSlotKindFirst = 1;  // asked every time; kinds 2 and 3 once
    inline constexpr int32_t kSlotKindLast = 3;
    inline constexpr int32_t kOwnerRole = 0;
    inline constexpr int32_t kResultDone = 1;
    inline constexpr int32_t kTableLimit = 8;
    inline constexpr int32_t kPlayableRoomKind = 1;  // a room entry this client can enter
    inline constexpr int32_t kClubScene = 5;
    inline constexpr int32_t kHallScene = 1;
    inline constexpr int32_t kJoinMode = 1;  // SessionController.OpenWithArgs: a club table join

    // [SECTION] Notices and log lines
    inline constexpr const char* kNoName = "请为俱乐部起个名字。";
    inline constexpr const char* kBadName = "俱乐部名称不能包含 ' 或 :。";
    inline constexpr const char* kNoNotice = "请先填写公告。";
    inline constexpr const char* kNoticeSaved = "Saved.";
    inline constexpr const char* kTransferDone = "房卡已转入俱乐部。";
    inline constexpr const char* kLeftClub = "您已退出俱乐部。";
    inline constexpr const char* kJoinSent = "Club join: ";
    inline constexpr const char* kJoinFailed = "Club join failed: ";
    inline constexpr const char* kUnparsed = "Club message without a readable body: ";
    inline constexpr const char* kUnknownCountsClub = "Club counts for a club not in the list: ";
    inline constexpr const char* kScreenOpen = "The club screen is open; no return needed.";
    inline constexpr const char* kSkippedSlot = "Club slot kind outside 1 to 3 skipped: ";
    inline constexpr const char* kNewOwner = "Club list for a new user: ";

    // [SECTION] The club screen: the click actions (index = case), the display keys (index =
    // key), the club binder's keys, and the screen's fixed texts. The fixture scene names its
    // objects with the same texts.
    inline constexpr int32_t kActionCount = 60;
    inline constexpr const char* kActionNames[kActionCount] = {
        "btnMemberPrev",   "btnMemberNext",  "btnMemberFirst", "btnMemberAll",   "btnBack",         "btnOpenCreate",
        "btnOpenJoin",     "btnCloseForm",   "btnCreate",      "btnJoin",        "btnPadDelete",    "btnPadDigit",
        "btnClubBack",     "rowClub",        "btnAmountDown",  "btnAmountUp",    "btnLinkedScene",  "btnNone17",
        "btnMenu",         "btnClubList",    "menuMembers",    "btnCloseTab1",   "menuTables",      "btnCloseTab2",
        "menuSettings",    "menuTab4",       "btnCloseTab4",   "btnCloseTab3",   "btnClosePanel",   "btnClosePicker",
        "btnTables",       "btnAddTable",    "rowGame",        "rowTableEnter",  "rowTableCommand", "btnMembers",
        "btnApplications", "rowApplyAccept", "rowApplyRefuse", "btnNone39",      "rowMemberRemove", "rowMemberOpen",
        "btnSaveRemark",   "btnCloseMember", "rowClubLeave",   "btnSaveNotice",  "btnOpenTransfer", "btnCloseTransfer",
        "btnAmountKey",    "btnTransfer",    "rowTableStart",  "btnSlotTab",     "btnSlot1",        "btnSlot2",
        "btnSlot3",        "btnLeaveClub",   "btnMessageLog",  "btnCloseTabs",   "btnSubmitNumbers", "btnSubmitNumber",
    };
    inline constexpr int32_t kDisplayKeyCount = 30;
    inline constexpr const char* kDisplayKeys[kDisplayKeyCount] = {
        "logSwitch",    "firstCount",   "menuDot",      "flagDot",     "secondCount",  "plain",        "notOwner",
        "tableCount",   "gameIcon",     "memberPage",   "tableGame",   "tableRules",   "tableSeats",   "memberName",
        "memberId",     "memberState",  "memberValue",  "memberCount", "applyText",    "memberTextA",  "memberImageA",
        "memberImageB", "memberTextB",  "myBalance",    "clubBalance", "slotTitle",    "slotId",       "slotCount",
        "transferAmount", "messageText",
    };
    inline constexpr int32_t kClubKeyCount = 7;
    inline constexpr const char* kClubKeys[kClubKeyCount] = {
        "clubName", "clubNotice", "clubId", "clubNumber", "clubCards", "clubMembers", "clubSecond",
    };
    inline constexpr const char* kCountLabel = "俱乐部";
    inline constexpr const char* kCountOpen = "(";
    inline constexpr const char* kCountMiddle = " ";
    inline constexpr const char* kCountSeparator = "/";
    inline constexpr const char* kLogSwitchTexts[2] = { "牌桌", "消息" };  // log hidden, shown
    inline constexpr const char* kTablesPrefix = "牌桌 ";
    inline constexpr const char* kGameIconPrefix = "club_";
    inline constexpr const char* kGameIconText = "game_";
    inline constexpr const char* kGameIconSuffix = "";
    inline constexpr const char* kMemberStates[2] = { "离线", "在线" };  // flag 0, else
    inline constexpr const char* kMemberValueFormat = "F2";
    inline constexpr const char* kClubNumberPrefix = "编号 ";
    inline constexpr const char* kMembersPrefix = "成员 ";
    inline constexpr const char* kSlotOpen = " (";
    inline constexpr const char* kSlotClose = ")";
    inline constexpr const char* kAmountKey = "amountSlider";  // the value-change key
    inline constexpr const char* kTableLimitTexts[2] = { "一个俱乐部最多 ", " 张牌桌。" };
    inline constexpr const char* kNoClub = "您不在该俱乐部中。";
    inline constexpr const char* kNoRoom = "此处暂不支持该游戏。";
    inline constexpr const char* kEntryFailed = "牌桌打开失败。";
    inline constexpr const char* kNoCards = "俱乐部房卡不足。";
    inline constexpr const char* kNoticeUnchanged = "公告没有变化。";
    inline constexpr const char* kCreated = "俱乐部创建成功。";
    inline constexpr const char* kRemoved = "成员已移除。";
    inline constexpr const char* kNotRemoved = "移除成员失败。";
    inline constexpr const char* kDone = "操作成功。";
    inline constexpr const char* kBoxTitle = "俱乐部";
    inline constexpr const char* kBoxSecondText = "";
    inline constexpr const char* kTransferBox = "club_transfer";
    inline constexpr const char* kTransferTexts[2] = { "确定将 ", " 张房卡转入俱乐部吗？" };
    inline constexpr const char* kTransferCountdown = "15";
    inline constexpr const char* kShortBox = "club_short";
    inline constexpr const char* kShortText = "房卡不足，是否获取更多？";
    inline constexpr const char* kZeroBox = "club_zero";
    inline constexpr const char* kZeroText = "请先选择数量。";
    inline constexpr const char* kLeaveBox = "club_leave";
    inline constexpr const char* kLeaveText = "确定退出该俱乐部吗？";
    inline constexpr const char* kNoRoomBox = "club_no_room";
    inline constexpr const char* kNoEntryBox = "club_no_entry";
    inline constexpr const char* kResultTexts[3] = { "号码已提交。", "请输入号码。", "请输入两个号码。" };
    inline constexpr const char* kResultPrefix = "服务器回复：";
    inline constexpr int32_t kNumberReplyId = 60054;
    inline constexpr int32_t kTableCommandKind = 1;
    inline constexpr int32_t kTableCommandEntry = 8;
    inline constexpr int32_t kTableCommandCount = 1;
    inline constexpr int32_t kAccept = 1;
    inline constexpr int32_t kRefuse = 0;
    inline constexpr float kDataWaitSeconds = 0.5f;
    inline constexpr float kPumpSeconds = 0.05f;
    inline constexpr int32_t kMemberLimit = 1000;
    inline constexpr int32_t kCountLimit = 5;
    inline constexpr int32_t kFullRole = 5;     // below it the member tab shows its limit panel
    inline constexpr int32_t kGradeForOwnerMenu = 4;  // an owner above this grade gets menu variant 2
}

// [SECTION] Card table game 1's table scene: the objects its view is wired to, by name, for
// the scene fixtures of both variants (the scene is "<entry id + 10000>").
namespace game::lobby_texts::shed_table
{
    inline constexpr int32_t kSceneBase = 10000;
    inline constexpr int32_t kRowSlots = 16;      // play and held rows, and the hand
    inline constexpr const char* kRoot = "ShedTable";
    inline constexpr const char* kHandParent = "HandCards";
    inline constexpr const char* kPlayRows[3] = { "PlayRowA", "PlayRowB", "PlayRowC" };
    inline constexpr const char* kHeldRows[3] = { "HeldRowA", "HeldRowB", "HeldRowC" };
    inline constexpr const char* kThrower = "Thrower";
    inline constexpr const char* kThrowMarks[3] = { "ThrowMarksA", "ThrowMarksB", "ThrowMarksC" };
    inline constexpr const char* kLabels = "Labels";  // holds every text, kept inactive
    inline constexpr const char* kCardsLeft = "CardsLeft";
    inline constexpr const char* kCountdown = "Countdown";
    inline constexpr const char* kSeatValue = "SeatValue";
    inline constexpr const char* kResultCount = "ResultCount";
    inline constexpr const char* kEffectLabel = "EffectLabel";
    // The single objects, each named as its enumerator.
    enum SceneObject : int32_t
    {
        ReadyButton, JoinA, JoinB, TurnControls, TurnButton, PassButton, FollowButton, PlayButton, Settlement,
        ExtraPanel, WinBanner, LoseBanner, SettlementWon, SettlementLost, AutoPlayState, Center, Effect7,
        Effect4, Aux, ChatPanel, VoicePanel, PhrasePanel, SidePanel, SeatPanelAnchor, SeatGroupParent,
        kSceneObjectCount,
    };
    inline constexpr const char* kObjects[kSceneObjectCount] = {
        "ReadyButton", "JoinA", "JoinB", "TurnControls", "TurnButton", "PassButton", "FollowButton",
        "PlayButton", "Settlement", "ExtraPanel", "WinBanner", "LoseBanner", "SettlementWon",
        "SettlementLost", "AutoPlayState", "Center", "Effect7", "Effect4", "Aux", "ChatPanel", "VoicePanel",
        "PhrasePanel", "SidePanel", "SeatPanelAnchor", "SeatGroupParent",
    };
    inline constexpr const char* kPassMark = "PassMark";
    inline constexpr const char* kResultIcon = "ResultIcon";
    inline constexpr const char* kResultMark = "ResultMark";
    inline constexpr const char* kEffectSlot = "EffectSlot";
    inline constexpr const char* kCamera = "TableCamera";
    inline constexpr const char* kCameraTargetsTop = "CameraTop";
    inline constexpr const char* kCameraTargetsAngled = "CameraAngled";
    inline constexpr const char* kCameraMover = "CameraMover";
    inline constexpr const char* kChatInput = "ChatInput";
}

// [SECTION] The lobby's small components: the relief panel, the club table details
namespace game::lobby_texts::small
{
    inline constexpr int32_t kReliefId = 60017;
    inline constexpr int32_t kReliefReplyLength = 5;
    inline constexpr int32_t kReliefRefusedA = -3;
    inline constexpr int32_t kReliefRefusedB = -1;
    inline constexpr int32_t kReliefDayDone = -2;
    inline constexpr int32_t kReliefClaimsADay = 3;
    inline constexpr int32_t kReliefBoxMode = -1;
    inline constexpr int32_t kReliefBoxValue = 1;
    inline constexpr int32_t kReliefRewardKind = 0;
    inline constexpr int32_t kReliefRewardValue = 2000;
    inline constexpr const char* kReliefClose = "relief_close";
    inline constexpr const char* kReliefButton = "relief_claim";
    inline constexpr const char* kReliefUsedLabel = "relief_used";
    inline constexpr const char* kReliefFailed = "救济金领取失败，请重试";
    inline constexpr const char* kReliefNoPlayer = "Relief: granted without a player record; the coins are not shown";
    inline constexpr const char* kReliefNoTarget = "Relief: no screen for the relief effect; the effect is left out";
    inline constexpr const char* kReliefBoxIds[3] = { "relief_box_a", "relief_box_b", "relief_box_c" };
    inline constexpr const char* kReliefBoxTitle = "救济金";
    inline constexpr const char* kReliefBoxTexts[3] = { "现在还不能领取救济金",
                                                        "您暂不符合领取救济金的条件",
                                                        "今天的救济金已全部领取" };
    inline constexpr const char* kReliefEffect = "fx_relief";

    inline constexpr int32_t kDetailCheckFrames = 5;
    inline constexpr const char* kDetailFormatA = "F2";
    inline constexpr const char* kDetailFormatB = "F0";
    inline constexpr const char* kDetailRoomLog = "Club table detail: room ";
    inline constexpr const char* kDetailNoRoomLog = "Club table detail: the table has no room";
    inline constexpr const char* kNumberPrefix = "+";
    inline constexpr const char* kRowNoEntryLog = "Club table row: no entry";
    inline constexpr const char* kRowCreateLog = "Club table detail: a new row";
    inline constexpr const char* kRowDestroyLog = "Club table detail: a row is removed";
    inline constexpr float kBubbleSeconds = 4.0f;
}

// [SECTION] The exchange panel
namespace game::lobby_texts::exchange
{
    inline constexpr int32_t kPictureBaseId = 60006;
    inline constexpr int32_t kAddressId = 60009;
    inline constexpr int32_t kGoodsPageId = 60010;
    inline constexpr int32_t kRecordPageId = 60011;
    inline constexpr int32_t kOrderId = 60012;
    inline constexpr int32_t kSaveAddressId = 60014;
    inline constexpr int32_t kGoodsCountId = 60015;
    inline constexpr int32_t kRecordCountId = 60016;
    // The picture base's configuration key (test mode asks key + kTestModeKeyOffset).
    inline constexpr int32_t kPictureBaseKey = 10011;
    inline constexpr int32_t kGoodsPageSize = 8;
    inline constexpr int32_t kRecordPageSize = 7;
    inline constexpr int32_t kVisiblePageButtons = 5;
    inline constexpr float kPageBarSpacing = 40.0f;
    inline constexpr float kGoodsBarRebuildSeconds = 2.0f;
    inline constexpr float kRecordBarRebuildSeconds = 0.5f;
    inline constexpr float kRefreshDelays[3] = { 0.0f, 0.5f, 1.0f };
    inline constexpr float kGoodsCountSeconds = 300.0f;
    inline constexpr int32_t kOrderResultMinimum = 5;  // integers of an order result
    inline constexpr int32_t kOrderKindIndex = 6;

    // Goods kinds.
    inline constexpr int32_t kKindCoins = 0;
    inline constexpr int32_t kKindCards = 2;
    inline constexpr int32_t kKindContact = 5;
    inline constexpr int32_t kKindDelivery = 20;

    // The picture address: base + kPictureMiddle + goods id + kPictureSuffix + number + kPictureExtension.
    inline constexpr const char* kPictureMiddle = "goods/";
    inline constexpr const char* kPictureSuffix = "_";
    inline constexpr const char* kPictureExtension = ".png";

    // Log lines.
    inline constexpr const char* kLogPictureBase = "Exchange: picture base ";
    inline constexpr const char* kLogAskPictureBase = "Exchange: asking the picture base";
    inline constexpr const char* kLogGoodsPage = "Exchange: goods page from ";
    inline constexpr const char* kLogGoodsPageCount = " count ";
    inline constexpr const char* kLogNoGoodsPage = "Exchange: the goods page cannot be read";
    inline constexpr const char* kLogNoOffset = "Exchange: the goods page reply has no offset";
    inline constexpr const char* kLogPicture = "Exchange: picture ";
    inline constexpr const char* kLogPictureFailed = "Exchange: picture of goods ";
    inline constexpr const char* kLogPictureNumber = " number ";
    inline constexpr const char* kLogPictureUndecodable = "Exchange: the picture cannot be decoded ";
    inline constexpr const char* kLogOrder = "Exchange: sending an order";
    inline constexpr const char* kLogOrderResult = "Exchange: order result";
    inline constexpr const char* kLogOrderNoResult = "Exchange: the order result has no values";
    inline constexpr const char* kLogOrderFailed = "Exchange: order refused ";
    inline constexpr const char* kLogNoAddress = "Exchange: the saved address cannot be read";
    inline constexpr const char* kLogRecordPage = "Exchange: asking records";
    inline constexpr const char* kLogNoRecordPage = "Exchange: the record page cannot be read";
    inline constexpr const char* kLogNoRecords = "Exchange: the record page is empty";
    inline constexpr const char* kLogNoSelection = "Exchange: nothing is selected for ";
    inline constexpr const char* kLogNoTexture = "Exchange: the picture has not arrived for ";
    inline constexpr const char* kLogNoRecordValue = "Exchange: the record entry holds nothing";

    // The order form.
    inline constexpr const char* kQuantityInputName = "exchange_quantity";
    inline constexpr const char* kFormBoxId = "exchange_form";
    inline constexpr const char* kFormBoxTitle = "兑换";
    inline constexpr const char* kFormMessages[4] = { "请输入联系方式", "请填写所有内容",
                                                      "请填写订单备注", "请至少选择一件" };
    inline constexpr int32_t kFormBoxMode = 1;

    // Notices.
    inline constexpr const char* kOrderNotices[5] = { "商品已售罄", "您的积分不足",
                                                      "暂时无法下单", "该商品已下架",
                                                      "下单失败" };
    inline constexpr const char* kSuccessNotices[3] = { "我们会尽快与您联系", "商品将尽快发货",
                                                        "兑换成功" };

    // Status and shipping texts (T1..T5, U1), the empty field and the hints.
    inline constexpr const char* kStatusTexts[5] = { "等待中", "已发货", "已完成", "未知", "已发放" };
    inline constexpr const char* kNoShippingText = "无需发货";
    inline constexpr const char* kEmptyField = "";
    inline constexpr const char* kNoRecordsHint = "暂无兑换记录";
    inline constexpr const char* kNoGoodsHint = "暂无商品";

    // Click names, in case order; case 3 is the goods detail key, and kExchangeKey goes to case 3 too.
    inline constexpr int32_t kClickCount = 15;
    inline constexpr const char* kClickNames[kClickCount] = {
        "ex_back",     "ex_screen_a", "ex_screen_b",  "ex_goods",       "ex_tab_records",  "ex_tab_goods",   "ex_more",       "ex_less",
        "ex_submit",   "ex_cancel",   "ex_confirm",   "ex_order_back",  "ex_record_close", "ex_record",      "ex_detail_close" };
    inline constexpr const char* kExchangeKey = "ex_goods_exchange";
    inline constexpr const char* kTargetScene = "ExchangeTargetScene";
    inline constexpr const char* kTargetCall = "ExchangeTargetCall";

    // Display keys, in rule order, and the parts they look at.
    inline constexpr int32_t kDisplayCount = 9;
    inline constexpr const char* kDisplayKeys[kDisplayCount] = { "exd_goods",   "exd_entry",  "exd_order_name", "exd_order_picture",
                                                                 "exd_confirm", "exd_record", "exd_record_detail", "exd_no_records",
                                                                 "exd_no_goods" };
    inline constexpr const char* kPartName = "name";
    inline constexpr const char* kPartDescription = "description";
    inline constexpr const char* kPartPicture = "picture";
    inline constexpr const char* kPartPrice = "price";
    inline constexpr const char* kPartTotal = "total";
    inline constexpr const char* kPartQuantity = "quantity";
    inline constexpr const char* kPartEntryA = "entry_a";
    inline constexpr const char* kPartEntryB = "entry_b";
    inline constexpr const char* kPartEntryD = "entry_d";
    inline constexpr const char* kPartStatus = "status";
    inline constexpr const char* kPartShipping = "shipping";
    inline constexpr const char* kPartCreated = "created";
    inline constexpr const char* kPartShippingText = "shipping_text";
}
