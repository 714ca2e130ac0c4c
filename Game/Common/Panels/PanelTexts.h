/*
 * Gathers the fixed strings of several panels in three namespaces, next to the counts, prefix
 * lengths and separators that go with them. Player notices are in Chinese, while log lines, object
 * names and reply words are plain ASCII. Many entries are fragments to be joined with values, so
 * their leading or trailing spaces and punctuation matter. The counts and lengths are written by
 * hand and have to change together with the texts they describe.
 */
#pragma once
// [SECTION] The fixed texts of the small panels, chosen once.

#include <stdint.h>

namespace game::panel_texts
{
    inline constexpr const char* kBarStart = "0%";
    // As a .NET number format, F1 keeps one decimal: 41.27 becomes 41.3, and with the suffix
    // 41.3%. The start text is a finished string without a decimal.
    inline constexpr const char* kBarFormat = "F1";
    inline constexpr const char* kBarSuffix = "%";

    // [SECTION] The code, registration and share-reward panels
    inline constexpr const char* kCloseButton = "btnClose";
    inline constexpr const char* kSubmitButton = "btnSubmit";
    inline constexpr const char* kShareButton = "btnShare";
    inline constexpr const char* kRewardCall = "ShowReward";
    inline constexpr const char* kCodeMissing = "请输入兑换码。";
    inline constexpr const char* kCodeFailed = "兑换码验证失败。";
    // Ordered by reply code, so code c belongs to entry -c - 1: -1 is entry 0 and -3 is entry 2.
    // Only -1 to -5 have an entry; a new text has to keep this order.
    inline constexpr const char* kCodeRefusals[5] = {
        "该兑换码已被使用。",       // -1, styled
        "该兑换码不存在。",         // -2
        "该兑换码已过期。",            // -3
        "该兑换码不适用于您的账号。",  // -4
        "今日兑换次数已达上限。",             // -5, styled
    };
    // Ends in a colon and a space, ready for the reply to be appended.
    inline constexpr const char* kCodeUnknownReply = "Code reply not understood: ";
    inline constexpr const char* kTooManyAttempts = "报名次数过多。";
    inline constexpr const char* kTextMissing = "请填写所有内容。";
    inline constexpr const char* kNumberInvalid = "号码无效。";
    inline constexpr const char* kNameTooLong = "名称过长。";
    inline constexpr const char* kContentRefused = "内容包含不允许的词语。";
    // This and the next entry are bare result words, not notices; the Chinese texts for the player
    // are the two Notice entries below. Translating these words would stop them matching the
    // results they stand for.
    inline constexpr const char* kRegistrationTaken = "taken";
    inline constexpr const char* kRegistrationDone = "done";
    inline constexpr const char* kRegistrationTakenNotice = "您已报名。";
    inline constexpr const char* kRegistrationDoneNotice = "报名成功。";
    inline constexpr const char* kRegistrationUnknown = "Registration result not understood";
    inline constexpr const char* kSharedToday = "今日分享奖励已领取。";
    inline constexpr const char* kShareTitle = "快来一起玩";
    inline constexpr const char* kShareDescription = "来牌桌和我一起玩吧";
    inline constexpr const char* kShareTag = "share_reward";
    // Joins with the next entry into one line, such as Share result 1, code 0.
    inline constexpr const char* kShareLine = "Share result ";
    inline constexpr const char* kShareLineCode = ", code ";
    inline constexpr const char* kShareRefused = "暂无分享奖励。";
    inline constexpr const char* kShareNoReply = "Share reward reply not understood";
}

namespace game::load_panel_texts
{
    inline constexpr const char* kTips[] = {
        "提示：连点两下牌即可出牌。",
        "提示：大厅按底注列出房间。",
        "提示：您的设置会一直保留。",
        "提示：断线后会自动回到牌局。",
        "提示：好友的房间显示在列表最上方。",
    };
    // Has to equal the number of tips above, since the array takes its size from its list. A
    // larger count would allow an index past the end; a smaller one would leave the last tips out
    // of reach.
    inline constexpr int32_t kTipCount = 5;
    inline constexpr const char* kStatusText = "资源已就绪";
    inline constexpr const char* kFailureText = "加载失败，请重试";
    // The trailing space separates the text from a number, with the percent suffix closing the
    // line.
    inline constexpr const char* kFirstRunPrefix = "首次运行准备中 ";
    inline constexpr const char* kUpdatePrefix = "正在更新 ";
    inline constexpr const char* kPercentSuffix = "%";
    inline constexpr const char* kStatusPrefixA = "local:";  // six characters: a status of kind A
    inline constexpr const char* kStatusPrefixB = "quiet:";  // six characters: a status of kind B
    // One length serves both prefixes, so they must stay equally long: cutting six characters from
    // local:abc leaves abc.
    inline constexpr int32_t kStatusPrefixLength = 6;
    // Together the two separators cut a bare name out of a path: data/ui/cards.bin gives cards.
    inline constexpr char16_t kItemSeparator = u'/';  // the item name follows the last
    inline constexpr char16_t kItemEndSeparator = u'.';  // and ends before the first
    // The leading slash lets this be appended directly to a directory path that has no slash at
    // its end.
    inline constexpr const char* kMarkerFile = "/first_run_done.txt";
    // Of these log texts, the ones ending in a space take a value after them; the others are
    // complete lines.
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
    inline constexpr const char* kDefaultDetail = "等待中";
    inline constexpr const char* kCodeTexts[] = { "已准备", "暂离", "离线", "已离开" };
    // Valid indexes are 0 to 3; as with the tips, this count does not follow the array by itself.
    inline constexpr int32_t kCodeCount = 4;
    // Entry 1 is the default detail text.
    inline constexpr const char* kStateTexts[] = { "已入座", "等待中", "游戏中", "观战中", "已离开" };
    // Valid indexes are 0 to 4. Entry 1 repeats the default detail text as a separate literal, so
    // a change to one has to be made in both.
    inline constexpr int32_t kStateCount = 5;
    // The three labels form one line, and the later two carry their own leading comma, so no
    // separator is needed between the parts.
    inline constexpr const char* kNameLabel = "名称：";
    inline constexpr const char* kInfoLabel = "，信息：";
    inline constexpr const char* kDetailLabel = "，详情：";
    inline constexpr const char* kLogSeat = "SeatRow: seat ";
    inline constexpr const char* kLogSeparator = " | ";
    inline constexpr const char* kLogStart = "RoomPlayerList: start";
    inline constexpr const char* kLogPeriodic = "RoomPlayerList: periodic refresh";
    // Item names (the first name part) BindItem fills.
    inline constexpr const char* kNicknameItem = "nickname";
    // Like the other item names here, this is a lookup key and not visible text; it has to match
    // the name used in the scene.
    inline constexpr const char* kInfoItem = "info";
    inline constexpr const char* kDetailItem = "detail";
    inline constexpr const char* kCodeItem = "code";
    inline constexpr const char* kStateItem = "state";
}
