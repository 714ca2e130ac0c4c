#pragma once
// [SECTION] AppTexts: the fixed texts of the application services: the message-box keys the
// dialog hooks recognise (K0-K18, in table order), the coded-text separator and prefix,
// notices and log lines. The boxes opened by the reply handler, the lobby and the session
// take their keys from here, so a key and its reaction cannot drift apart.

namespace game::app_texts
{
    // [SECTION] Message-box keys, in the order of the dialog hooks' table.
    inline constexpr const char* kBoxKeys[19] = {
        "box_info",          // K0  logs the box
        "box_debug",         // K1  logs the box
        "box_reconnect",     // K2  resend or close
        "box_update",        // K3  update prefab / open the address
        "box_room_join",     // K4  scene 6 or join a room
        "box_to_lobby",      // K5  back to the lobby
        "box_open_page_a",   // K6  web address A
        "box_lobby_quit",    // K7  lobby, then terminate
        "box_terminate",     // K8  terminate
        "box_next_server",   // K9  next server address
        "box_lobby_quit_b",  // K10 as K7; disables a behaviour
        "box_table_reply",   // K11 table reply true / false
        "box_leave",         // K12 leave request
        "box_plain",         // K13 nothing
        "box_open_page_b",   // K14 web address B / 60043
        "box_service",       // K15 60043
        "box_quit",          // K16 quit
        "box_form_submit",   // K17 the lobby form, code 2
        "box_daily_check",   // K18 60040
    };
    enum BoxKey : int
    {
        kKeyInfo, kKeyDebug, kKeyReconnect, kKeyUpdate, kKeyRoomJoin, kKeyToLobby, kKeyPageA, kKeyLobbyQuit,
        kKeyTerminate, kKeyNextServer, kKeyLobbyQuitB, kKeyTableReply, kKeyLeave, kKeyPlain, kKeyPageB,
        kKeyService, kKeyQuit, kKeyFormSubmit, kKeyDailyCheck, kBoxKeyCount
    };
    static_assert(sizeof(kBoxKeys) / sizeof(kBoxKeys[0]) == kBoxKeyCount);

    // [SECTION] The UI hooks (UiHooks)
    inline constexpr const char* kServiceItem = "btnService";  // a click opens kServiceAddress
    inline constexpr const char* kServiceAddress = "https://www.example.net/service";
    inline constexpr const char* kPageAddressA = "https://www.example.net/notice";
    inline constexpr const char* kPageAddressB = "https://www.example.net/help";
    inline constexpr const char* kTextTagA = "inputA";  // a typed text goes to the request API's text A
    inline constexpr const char* kTextTagB = "inputB";
    inline constexpr const char* kUpdatePrefab = "UpdatePanel";
    inline constexpr const char* kWebSchemes[] = { "http://", "https://" };  // what a box may open
    inline constexpr const char* kRefusedAddress = "Not a web address, not opened: ";
    inline constexpr const char* kNextServerFragment = "quit";  // K9's other button ends the program
    inline constexpr const char* kInfoBoxLine = "Information box answered";
    inline constexpr const char* kDebugBoxLine = "Debug box answered";
    inline constexpr const char* kBoxMode = "Box mode ";
    inline constexpr const char* kBoxTitle = ", title ";
    inline constexpr const char* kBoxKey = ", key ";
    inline constexpr const char* kBoxArgument = ", argument ";
    inline constexpr const char* kBoxText = ", text ";
    inline constexpr const char* kToLobbyLine = "Back to the lobby from a box";
    inline constexpr const char* kNextServerLine = "Trying the next server";
    inline constexpr const char* kNoRoomTitle = "提示";
    inline constexpr const char* kNoRoomText = "该房间已关闭。";

    // [SECTION] Coded texts of the table (code 5030)
    inline constexpr const char* kCodedSeparator = "|";
    inline constexpr const char* kCodedPrefix = "[notice] ";
    inline constexpr int kCodedWhole = 100;  // passed unsplit with the prefix
    inline constexpr int kCodedReplaceFirst = 0;
    inline constexpr int kCodedReplaceThird = 2;

    // [SECTION] Routing log lines
    inline constexpr const char* kTableSwitchOff = "Table message before the table state: dropped";
    inline constexpr const char* kTableQueued = "Table message queued; already queued: ";
    inline constexpr const char* kCodedUnreadable = "Unreadable coded text";
    inline constexpr const char* kCodedReceived = "Coded text: ";
    inline constexpr const char* kCodedTooFewParts = "Coded text with fewer than three parts: ignored";
    inline constexpr const char* kPlayerRemoved = "Player record removed";

    // [SECTION] The record-list text
    inline constexpr const char* kNoRecordLists = "none";
    inline constexpr const char* kRecordListsLog = "Record lists received, characters: ";
    inline constexpr const char* kRecordListsNoNotice = "The record lists carry no notice";
    inline constexpr const char* kRecordListsDefaultNotice = "欢迎";
    inline constexpr const char* kEntryFragment = "entry";
    inline constexpr const char* kGroupFragment = "group";

    // [SECTION] HTTP replies
    inline constexpr const char* kUnknownReply = "Unhandled HTTP reply id: ";
    inline constexpr const char* kNetworkFailure = "网络异常，请重试";
    inline constexpr const char* kReply50001Line = "Sign-in list reply";
    inline constexpr const char* kReply50001Error = "Sign-in list reply not handled: ";
    inline constexpr const char* kReply50002Line = "Registration refused";
    inline constexpr const char* kReply50003Line = "Account reply";
    inline constexpr const char* kOperationPrefix = "操作失败：";
    inline constexpr const char* kReply50011Refused = "Query refused";
    inline constexpr const char* kReply50011Accepted = "Query accepted";
    inline constexpr const char* kReply60014Line = "Reply 60014";
    inline constexpr const char* kReply60017Prefix = "Reply 60017: ";
    inline constexpr const char* kReply60025Prefix = "Reply 60025: ";
    inline constexpr const char* kReply60018Prefix = "Reply 60018: ";
    inline constexpr const char* kReply60023Prefix = "Reply 60023: ";
    inline constexpr const char* kReply60026Prefix = "Reply 60026: ";
    inline constexpr const char* kReply60037Title = "提示";
    inline constexpr const char* kReply60037Text = "报名成功";
    inline constexpr const char* kReply60050Line = "Daily texts: ";
    inline constexpr const char* kReply60052Prefix = "Text 60052: ";
    inline constexpr const char* kReply60053Prefix = "Text 60053: ";
    inline constexpr const char* kServerNoticeLine = "Server notice";
    inline constexpr const char* kDailyCheckDone = "签到成功，请重新登录";
    inline constexpr const char* kDailyCheckRefused = "签到失败";
    inline constexpr const char* kBonusTitle = "奖励";
    inline constexpr const char* kBonusRefusedTitle = "暂无奖励";
    inline constexpr const char* kBonusPrefix = "您获得了 ";
    inline constexpr const char* kBonusSuffix = " 积分";
    inline constexpr const char* kChatEmptyBody = "Chat reply without a body";
    inline constexpr const char* kChatPageLog = "Chat page kind ";
    inline constexpr const char* kChatPageCount = ", items: ";

    // [SECTION] The room-entry reply (2)
    inline constexpr const char* kRoomEntryJoined = "Room entry reply, joined: ";

    // [SECTION] The sign-in reply (50004)
    inline constexpr const char* kSignInReplyLine = "Sign-in reply";
    inline constexpr const char* kSignInReplyBody = "Sign-in reply, characters: ";
    inline constexpr const char* kSignInPlayer = "Signed in as player ";
    inline constexpr const char* kSignInToLobby = "Signed in: to the lobby";
    inline constexpr const char* kSignInDone = "Sign-in reply handled";

    // [SECTION] The account status reply (50007; codes -3 to -1 take the account form's notices)
    inline constexpr const char* kAccountStatusPrefix = "Account status: ";
    inline constexpr const char* kAccountStatusNotice = "账号未做更改。";
    inline constexpr const char* kAccountStatusTitle = "账号";
    inline constexpr const char* kAccountStatusText = "账号已变更，请重新登录。";
}
