#pragma once
// [SECTION] SessionTexts: the fixed texts of the router, the room screen and the room
// records (log lines, notices, titles, the room key separator, the saved room file's name
// and the room number's pad, the room error texts, the unknown-player text), chosen once.
// Nothing here is a secret: the session text and message bodies are never part of a line.

#include <iterator>

#include "Game/Common/LobbyTexts.h"
#include "Game/GameImages.h"

namespace game::session_texts
{
    // [SECTION] Room records
#define MORVA_SESSION_TEXT(name, text) \
    inline Ref<System::String> name() { return QUORAX_STR(text); }
    MORVA_SESSION_TEXT(UnknownPlayer, "未知玩家")
    MORVA_SESSION_TEXT(KeySeparator, "_")
    MORVA_SESSION_TEXT(RoomNumberPad, "0")
    MORVA_SESSION_TEXT(SavedRoomFile, "/saved_room_")
    inline constexpr int32_t kSavedRoomVersion = 7;

    // [SECTION] Router notices and message boxes
    MORVA_SESSION_TEXT(BoxTitle, "提示")
    MORVA_SESSION_TEXT(ClubResultFormat, "俱乐部请求完成：{0} / {1}")
    MORVA_SESSION_TEXT(EntryRefused, "无法进入牌桌。")
    MORVA_SESSION_TEXT(RoomEntryFormat, "您仍在房间 {0} 中。")
    MORVA_SESSION_TEXT(RoomEntryUnknown, "无法进入房间。")
    MORVA_SESSION_TEXT(ServerNotice, "来自服务器的消息。")
    MORVA_SESSION_TEXT(CoinsTaken, "服务器已校正您的金币。")
    // The game root shows the same text from below this layer.
    inline Ref<System::String> ConnectionEnded() { return Ref<System::String>(QuoraxStringNew(lobby_texts::kConnectionEndedText)); }
    MORVA_SESSION_TEXT(SessionRejected, "登录已失效，请重新登录。")
    MORVA_SESSION_TEXT(SessionElsewhere, "您的账号已在其他设备登录。")
    MORVA_SESSION_TEXT(SessionExpired, "登录已过期，请重新登录。")
    MORVA_SESSION_TEXT(SessionBusy, "服务器繁忙，请稍候。")

    // [SECTION] Dispatcher notices
    MORVA_SESSION_TEXT(MemberJoinedA, "玩家 ")
    MORVA_SESSION_TEXT(MemberJoinedB, " 加入了房间。")
    MORVA_SESSION_TEXT(MemberLeftA, "玩家 ")
    MORVA_SESSION_TEXT(MemberLeftB, " 离开了房间。")
    MORVA_SESSION_TEXT(VoteFailedA, "投票未通过：")
    MORVA_SESSION_TEXT(VoteFailedB, "。")
    MORVA_SESSION_TEXT(VotePassedA, "投票通过：")
    MORVA_SESSION_TEXT(VotePassedB, "。")
    MORVA_SESSION_TEXT(VotePassedEvent, "room_vote_passed")
    MORVA_SESSION_TEXT(NoQueriedRoom, "未找到该房间。")
    MORVA_SESSION_TEXT(ScoreChangeA, "您的房卡变化 ")
    MORVA_SESSION_TEXT(ScoreChangeB, "。")
    MORVA_SESSION_TEXT(RoomNotice5026, "房间规则已更改。")
    MORVA_SESSION_TEXT(RoomNotice5027, "房间座位已更改。")
    MORVA_SESSION_TEXT(RoomNotice5028, "房间已更新。")
    MORVA_SESSION_TEXT(RoomNotice5034, "房主已变更。")
    MORVA_SESSION_TEXT(MemberOffline, " 已离线。")
    MORVA_SESSION_TEXT(LeftBegunRoom, " 离开了已开局的房间。")

    // [SECTION] Room screen
    MORVA_SESSION_TEXT(QueryFailedPrefix, "房间查询失败：")
    MORVA_SESSION_TEXT(RoomTitleQueried, "房间记录")
    MORVA_SESSION_TEXT(RoomTitleClub, "俱乐部房间")
    MORVA_SESSION_TEXT(RoomTitlePrefix, "房间 ")
    MORVA_SESSION_TEXT(CardPrefix, "房卡：")
    MORVA_SESSION_TEXT(RoundsSuffix, " 局")
    MORVA_SESSION_TEXT(SeatsSuffix, " 人")
    MORVA_SESSION_TEXT(RoomEnding, "所有局数已打完，房间即将关闭。")
    MORVA_SESSION_TEXT(VoteTitle, "解散投票")
    MORVA_SESSION_TEXT(VoteText, "有玩家申请解散房间，您是否同意？")
    MORVA_SESSION_TEXT(VoteData, "room_vote")  // the vote box's id

    // [SECTION] Room rules: line suffixes, summary texts, log lines
    MORVA_SESSION_TEXT(RulesSeparator, "\n")
    MORVA_SESSION_TEXT(RulesRoundsSuffix, " 局")
    MORVA_SESSION_TEXT(RulesHandsSuffix, " 把")  // variant G's rounds line
    MORVA_SESSION_TEXT(RulesMultiplierSuffix, " 倍分")
    MORVA_SESSION_TEXT(RulesSummaryS1, " 局，已打 ")
    MORVA_SESSION_TEXT(RulesSummaryS2, " / ")
    MORVA_SESSION_TEXT(RulesSummaryS3, ", ")
    MORVA_SESSION_TEXT(RulesRoomPrefix, "房间号：")
    MORVA_SESSION_TEXT(RulesOwnerPrefix, "房主：")
    MORVA_SESSION_TEXT(RulesCapSuffix, " 分封顶")       // variant D's table value
    MORVA_SESSION_TEXT(RulesLeftPrefix, "剩余房卡：")    // variant E's text
    MORVA_SESSION_TEXT(RulesLeftSuffix, "。")
    MORVA_SESSION_TEXT(RulesReadFailed, "Room rules could not be read: ")
    MORVA_SESSION_TEXT(RulesLogSeparator, " | ")
    MORVA_SESSION_TEXT(RulesUnknownType, "No room rules for game type ")

    // [SECTION] Room option helper
    MORVA_SESSION_TEXT(OptionIndexPast, "The option position is past the option text, whose length is ")
    MORVA_SESSION_TEXT(RatioDefault, "1")
    MORVA_SESSION_TEXT(RatioEmpty, "请输入倍数，默认为 1。")
    MORVA_SESSION_TEXT(RatioOutOfRange, "倍数必须在 0.01 到 99 之间。")
    MORVA_SESSION_TEXT(RatioNotANumber, "倍数必须是数字。")

    // [SECTION] Room panels
    MORVA_SESSION_TEXT(SessionPrefab, "session_panel")  // the session prefab's asset name
    MORVA_SESSION_TEXT(RoomPanelPrefix, "room_panel_")  // + game type: a game's room panel prefab
    MORVA_SESSION_TEXT(RoomPanelSuffix, "")
    MORVA_SESSION_TEXT(InfoTitleRoom, "开设房间")
    MORVA_SESSION_TEXT(InfoTitleClub, "开设俱乐部房间")
    MORVA_SESSION_TEXT(TabObjectName, "tab")
    MORVA_SESSION_TEXT(QueriedStartPrefix, "开始 ")
    MORVA_SESSION_TEXT(QueriedEndPrefix, "结束 ")
    MORVA_SESSION_TEXT(CurrentOpenPrefix, "开设于 ")
    MORVA_SESSION_TEXT(CurrentClosePrefix, "关闭于 ")
    MORVA_SESSION_TEXT(ResultDateFormat, "yyyy-MM-dd HH:mm")
    MORVA_SESSION_TEXT(ResultIdPrefix, "ID ")
    MORVA_SESSION_TEXT(ResultScoreTimes, " x ")
    MORVA_SESSION_TEXT(ResultScoreEnd, "")
    MORVA_SESSION_TEXT(ResultSign, "+")

    // [SECTION] Room panel lifecycle: the room-code view
    MORVA_SESSION_TEXT(NoCode, "none")  // a code that hides the room-code view
    MORVA_SESSION_TEXT(CodeCountPrefix, "等待：")
    MORVA_SESSION_TEXT(CodeCountSuffix, " 人")
    MORVA_SESSION_TEXT(CodeHintRoom, "分享房间号邀请好友加入。")
    MORVA_SESSION_TEXT(CodePrefix, "邀请码 ")
    MORVA_SESSION_TEXT(CodeHintCode, "输入邀请码加入。")

    // [SECTION] Room item binding: placeholders, prefixes and the seat-state sprite's name
    MORVA_SESSION_TEXT(ItemPlaceholder, "-")
    MORVA_SESSION_TEXT(ItemNoSeat, "等待中")
    MORVA_SESSION_TEXT(SeatSpritePrefix, "seat_state_")
    MORVA_SESSION_TEXT(SeatSpriteSuffix, "")
    MORVA_SESSION_TEXT(HandlerPrefix, "第 ")
    MORVA_SESSION_TEXT(HandlerSuffix, "")
    MORVA_SESSION_TEXT(TotalFiller, "--")
    MORVA_SESSION_TEXT(DataPrefix, "ID ")
    MORVA_SESSION_TEXT(EntryUnlimited, "不限")

    // [SECTION] Room panel commands: labels, boxes and the dialog key
    MORVA_SESSION_TEXT(MemberActionTitle, "选择玩家")
    MORVA_SESSION_TEXT(RearrangeTitle, "拖动座位进行交换")
    MORVA_SESSION_TEXT(RulesBoxTitle, "房间规则")
    MORVA_SESSION_TEXT(RulesBoxText, "房主在开设房间时设定规则。")
    MORVA_SESSION_TEXT(RulesBoxData, "room_rules")  // the rules box's id
    MORVA_SESSION_TEXT(DismissKey, "room_dismiss")  // the box id of the dialog whose yes sends 5012
    MORVA_SESSION_TEXT(DismissTitle, "解散房间")
    MORVA_SESSION_TEXT(DismissText, "确定为所有玩家解散房间吗？")
    MORVA_SESSION_TEXT(OwnerStartsOnly, "只有房主可以开始游戏。")  // the start helper, to a member
    MORVA_SESSION_TEXT(SeatButton, "seat")  // kSeatButton below
    MORVA_SESSION_TEXT(RoomNumberInput, "room_number_input")  // the room-number input's name part 0
    MORVA_SESSION_TEXT(SeatSeparator, " -> ")

    // [SECTION] Senders and shares
    MORVA_SESSION_TEXT(InviteBegun, "房间已开局，快来观战。")
    MORVA_SESSION_TEXT(InvitePrefix, "房间 ")
    MORVA_SESSION_TEXT(InviteSuffix, "，快来一起玩")
    MORVA_SESSION_TEXT(InviteSeparator, " - ")
    MORVA_SESSION_TEXT(ShotFile, "room_shot.png")       // kind 0
    MORVA_SESSION_TEXT(ShotResultSuffix, "_result.png")  // kind 1: the game's name and this
    MORVA_SESSION_TEXT(PathSeparator, "/")

    // [SECTION] Room times: month, day, hour and minute are each followed by one of these.
    MORVA_SESSION_TEXT(TimeAfterMonth, "/")
    MORVA_SESSION_TEXT(TimeAfterDay, " ")
    MORVA_SESSION_TEXT(TimeAfterHour, ":")
    MORVA_SESSION_TEXT(TimeAfterMinute, "")
#undef MORVA_SESSION_TEXT

    // [SECTION] The room error texts, indexed by the error code of a failed room query.
    inline constexpr const char* kRoomErrors[] = {
        "房间不存在。",
        "房间已满。",
        "房间已结束。",
        "房间已开局。",
        "您已在其他房间中。",
        "房卡不足。",
        "房间号无效。",
        "房间已被房主关闭。",
        "您已被移出房间。",
        "该房间的游戏暂不可用。",
        "房间服务器繁忙。",
        "该房间属于您未加入的俱乐部。",
        "俱乐部房卡已用完。",
        "当前版本不支持该房间的规则。",
        "您不能重复加入自己的房间。",
        "房间正在解散。",
        "该座位已被占用。",
        "您的账号暂时无法加入房间。",
        "房间已过期。",
        "房间查询失败。",
        "房间已锁定。",
        "该房间需要更新版本的客户端。",
        "开设的房间过多。",
        "房主已离线。",
        "房间已被预订。",
        "无法确认您的位置。",
        "附近有玩家已在房间中。",
        "房间进入次数已达上限。",
        "该房间的游戏正在更新。",
        "房间尚未开放。",
        "未知房间错误。",
    };
    inline constexpr int32_t kRoomErrorCount = (int32_t)(sizeof(kRoomErrors) / sizeof(kRoomErrors[0]));
    static_assert(kRoomErrorCount == 31);

    // [SECTION] Room rules: each variant's texts T1, T2, ... (entry n - 1 is Tn). A null
    // entry is a text another variant shows, named beside it.
    inline constexpr const char* kRulesA[] = {
        "庄家翻倍", "只准自摸", "花牌奖励", "明牌", "快速局", "语音聊天",
    };
    inline constexpr const char* kRulesB[] = {
        "分数封顶", "不封顶", "可以过牌", "必须跟牌", "固定座位",
    };
    inline constexpr const char* kRulesC[] = {
        "可以点炮", "只胡大牌", "自由座位", "固定座位", "无加赛局", "一局加赛", "两局加赛",
    };
    inline constexpr const char* kRulesD[] = {
        "标准发牌", "快速发牌", "显示分数", "隐藏分数", "经典", "明牌开局", "三人",
        "叫分开局", "四人", "组队", "二人",
    };
    inline constexpr const char* kRulesE[] = {
        "点炮胡", "自摸翻倍", "连庄", "八张起手", "十三张起手", "长局",
        "固定庄家", "计分局", "带风牌", "连胡奖励", "牌型奖励",
        nullptr,  // C's T1
        "两番起胡", "三番起胡", "自由玩法", "癞子", "大牌", "单倍封顶", "双倍封顶",
        "封顶", "不封顶",
    };
    inline constexpr const char* kRulesF[] = {
        "可以不出", "必须出牌", "叫分", "轮流叫", "自由叫", "普通炸弹", "炸弹翻倍",
        "炸弹三倍", "显示手牌", "隐藏手牌",
    };
    inline constexpr const char* kRulesG[] = {
        "三副牌", "两副牌", "一副牌", "混合牌",
        nullptr,  // F's T8
        "最后一手翻倍",
    };
    static_assert(std::size(kRulesA) == 6 && std::size(kRulesB) == 5 && std::size(kRulesC) == 7 && std::size(kRulesD) == 11 &&
                  std::size(kRulesE) == 21 && std::size(kRulesF) == 10 && std::size(kRulesG) == 6);
    // Variant D's values of option 31.
    inline constexpr int32_t kRulesDValues[6] = { 0, 10, 20, 50, 100, 200 };

    // [SECTION] The room items' keys (key n is entry n) and the click names (name n is entry
    // n). One text is key 8 (the seat avatars, "seat#<n>"), name 0 (the way back) and the
    // whole name of the seat button, whose image key 8 shows in the member-action mode.
    inline constexpr const char* kSeatButton = "seat";
    inline constexpr const char* kItemKeys[] = {
        "finished_rounds", "total_rounds", "room_number", "card_count", "variant_name", "seat_state", "seat_name",
        "seat_view",       kSeatButton,    "handler",     "seat_total", "data_text",    "round_number", "round_action",
        "round_direction", "round_score",  "entry_first", "entry_second", "entry_number", "entry_style",
    };
    inline constexpr const char* kClickNames[] = {
        kSeatButton,   "close_result", "start_helper", "club_page",   "query_room",   "share_shot",    "digit",  "create_room",
        "rules_box",   "dismiss_box",  "request_5014", "member_mode", "seat_mode",    "cancel_mode",   "round",  "value",
        "show_exit",   "invite",       "trace",        "invite_more", "cancel_seats", "table_view",    "close",
    };
    static_assert(std::size(kItemKeys) == 20 && std::size(kClickNames) == 23);
}
