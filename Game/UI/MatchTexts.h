/*
 * Gathers compile-time constants in three namespaces, for the match panel, the update panel and
 * the region selector, so that two of them can use one name, as kLogReply does, with different
 * values. There are no functions and no changing state: code that includes the header reads the
 * values directly, and inline lets many source files include it with one shared definition. Arrays
 * are read by position, so the order of their entries is part of their meaning. Many messages are
 * kept as pieces to set around a number or a name, with the spaces they need already inside.
 */
#pragma once
// [SECTION] The match, update and region panels' fixed texts, names and addresses:
// deployment data, shared with the tests and the loopback server's scripts. The reply
// records' JSON members are named as their fields; the names here are those fields' names,
// and dates travel as ISO 8601 text in the invariant culture.

#include <stdint.h>

namespace game::match_texts
{
    // Reply records' JSON members.
    inline constexpr const char* kRankUserId = "UserId";
    inline constexpr const char* kRankScore = "Score";
    inline constexpr const char* kRankNickname = "Nickname";
    inline constexpr const char* kMatchId = "MatchId";
    inline constexpr const char* kMatchSlots = "Slots";
    inline constexpr const char* kSlotStart = "StartTime";
    inline constexpr const char* kSlotEnd = "EndTime";
    inline constexpr const char* kSlotWeekdays = "Weekdays";
    inline constexpr const char* kSlotTiers = "Tiers";
    inline constexpr const char* kTierPlaceCount = "PlaceCount";
    inline constexpr const char* kTierAmountA = "AmountA";
    inline constexpr const char* kTierAmountB = "AmountB";
    inline constexpr const char* kServerTimeNow = "Now";
    // Upper-case MM is the month and lower-case mm the minutes, and HH runs from 00 to 23, so half
    // past two in the afternoon ends in T14:30:00. The pattern has no zone and no fraction of a
    // second, so a text in this form carries neither.
    inline constexpr const char* kDateFormat = "yyyy-MM-ddTHH:mm:ss";  // ISO 8601, invariant

    // Requests.
    inline constexpr int32_t kMatchesId = 60032;
    inline constexpr int32_t kRankingId = 60033;
    // The ids are not an unbroken run: 60034 is not among them, so this one is not the ranking's
    // id plus one.
    inline constexpr int32_t kServerTimeId = 60035;
    inline constexpr int32_t kAllMatches = -1;
    inline constexpr int32_t kLiveRanking = 0;
    inline constexpr int32_t kLastRanking = 1;

    // The panel.
    inline constexpr const char* kPrefabName = "MatchPanel";
    inline constexpr const char* kRankAtlas = "ui/match/rank";
    inline constexpr const char* kStateAtlas = "ui/match/state";
    inline constexpr const char* kMedalSuffix = "_medal";
    // Differs from kMedalSuffix only in the side the underscore is on. kPlainPlaceSprite begins
    // with this same prefix, so a name built as the prefix plus "plain" would be that sprite.
    inline constexpr const char* kMedalPrefix = "medal_";
    inline constexpr const char* kPlainPlaceSprite = "medal_plain";
    inline constexpr const char* kEmptyReply = "";
    // Binding names 0..11 and the sub-keys that pick a record's field.
    inline constexpr const char* kBindNames[12] = {
        "match_schedule", "match_rank", "match_prize", "match_slot", "match_my_score_a", "match_my_rank_a",
        "match_my_rank_b", "match_my_score_b", "match_avatar", "match_nickname", "match_place_label", "match_score_label",
    };
    inline constexpr const char* kSubWeekday = "day";
    inline constexpr const char* kSubTime = "time";
    inline constexpr const char* kSubPrize = "prize";
    // A sub-key is not the JSON member's name: the nickname is "name" here but "Nickname" in a
    // reply, so the two sets can't be exchanged.
    inline constexpr const char* kSubNickname = "name";
    inline constexpr const char* kSubScore = "score";
    inline constexpr const char* kSubPlace = "place";
    inline constexpr const char* kSubMedal = "medal";
    inline constexpr const char* kSubRange = "range";
    // Click names in dispatch order: close, tab 0, tab 1, prizes, show.
    inline constexpr const char* kClickNames[5] = { "match_close", "match_tab_0", "match_tab_1", "match_prizes", "match_show" };
    inline constexpr const char* kMatchLinkName = "match";
    // One UTF-16 unit, not a const char* like the texts. Click names hold the same character: cut
    // at it, match_tab_0 gives three parts, the first of which equals kMatchLinkName.
    inline constexpr char16_t kLinkSeparator = u'_';
    inline constexpr int32_t kLinkScene = 7;
    inline constexpr int32_t kDataTable = 204;
    inline constexpr const char* kDataTableFolder = "datatables";
    inline constexpr int32_t kPopupXColumn = 6;
    inline constexpr int32_t kPopupYColumn = 7;
    inline constexpr int32_t kStartRowKey = 1002;
    inline constexpr const char* kPopupFadeChild = "hint";
    inline constexpr float kPopupFadeSeconds = 1.5f;
    // An operation named by text: the compiler doesn't check it, so renaming the operation means
    // changing this string too.
    inline constexpr const char* kAfterCloseOperation = "RequestLastRanking";
    inline constexpr float kAfterCloseSeconds = 5.0f;

    // Texts shown.
    inline constexpr const char* kPlacePrefix = "第 ";
    inline constexpr const char* kPlaceSuffix = "";
    inline constexpr const char* kRangeSeparator = "-";
    inline constexpr const char* kPrizeAPrefix = "金币 ";
    inline constexpr const char* kPrizeBPrefix = "房卡 ";
    // Set around the amounts 100 and 2, the two prefixes and this joiner read "金币 100 + 房卡 2",
    // that is, coins and room cards. The joiner names no prize itself, unlike kTopPrizeJoiner.
    inline constexpr const char* kPrizeJoiner = " + ";
    inline constexpr const char* kNoPrize = "无奖励";
    // Entry 0 says that the match has not started, entry 1 that the last round has no ranking: the
    // same order as kLiveRanking and kLastRanking.
    inline constexpr const char* kEmptyTexts[2] = { "比赛尚未开始。", "上一轮暂无排名。" };
    inline constexpr const char* kScheduleHeader = "赛程";
    inline constexpr const char* kNotStarted = "未开始";
    inline constexpr const char* kNotRanked = "未上榜";
    inline constexpr const char* kLastPlacePrefix = "上一轮：第 ";
    inline constexpr const char* kLastPlaceSuffix = "";
    // A whole text that already says "last round", so it replaces kLastPlacePrefix and its number
    // and is not added to them.
    inline constexpr const char* kLastNotRanked = "上一轮：未上榜";
    inline constexpr const char* kPlaceLabel = "名次：";
    inline constexpr const char* kScoreLabel = "积分：";
    inline constexpr const char* kZero = "0";
    inline constexpr const char* kEndedText = "本轮已结束。";
    // The leading space parts the suffix from the name put before it; kEndedText has none because
    // it is a full sentence.
    inline constexpr const char* kOpenedSuffix = " 已开始！";
    inline constexpr const char* kClosedSuffix = " 已结束。";
    inline constexpr const char* kTimeFormat = "HH:mm";
    // With kTimeFormat's 24-hour times a slot reads "20:05 - 21:30". The spaces belong to the
    // separator, unlike in kRangeSeparator, which gives "4-10".
    inline constexpr const char* kTimeSeparator = " - ";
    // The digits run from 1 to 7 but kDayNames is indexed from 0 to 6, so a digit is not an index
    // as it stands: 7 would be past the end. A comparison with this text matches only the seven
    // digits in this order.
    inline constexpr const char* kEveryDayText = "1234567";
    inline constexpr const char* kEveryDayLabel = "每天";
    // Sunday comes first, as in .NET's DayOfWeek: 0 is 周日, 1 is 周一 and 6 is 周六. Starting the list
    // on Monday would shift each name by one day.
    inline constexpr const char* kDayNames[7] = { "周日", "周一", "周二", "周三", "周四", "周五", "周六" };
    inline constexpr const char* kTopPrizeAPrefix = "头奖：金币 ";
    inline constexpr const char* kTopPrizeBPrefix = "头奖：房卡 ";
    // Already contains the words for room cards, so after kTopPrizeAPrefix and 100 it needs only
    // the second amount: "头奖：金币 100 和房卡 2". kTopPrizeBPrefix begins a text of its own and would
    // repeat the words if added here.
    inline constexpr const char* kTopPrizeJoiner = " 和房卡 ";
    inline constexpr const char* kAllDaysMarker = "*";
    inline constexpr const char* kDayListFiller = " ";
    inline constexpr const char* kCountPrefix = "(";
    inline constexpr const char* kCountSuffix = ")";
    // Three values need four pieces: entry 0 goes before the first, entries 1 and 2 between them,
    // and entry 3 after the last.
    inline constexpr const char* kTripleTexts[4] = { "", ":", ":", "" };

    // Log texts.
    inline constexpr const char* kLogEmptyReply = "MatchPanel: empty reply";
    // In these logs a text that ends in a space expects a value after it, and one without is
    // complete, so a trimmed space would run the value into the words.
    inline constexpr const char* kLogReply = "MatchPanel: reply ";
    inline constexpr const char* kLogRankA = "MatchPanel: live ranking stored";
    inline constexpr const char* kLogNoSlots = "MatchPanel: the first match has no slots";
    inline constexpr const char* kLogMatches = "MatchPanel: matches ";
    inline constexpr const char* kLogLiveRequest = "MatchPanel: live ranking asked by ";
    inline constexpr const char* kLogSelect = "MatchPanel: select match ";
    inline constexpr const char* kLogSelectOpen = "MatchPanel: the selected match is open";
    inline constexpr const char* kLogShow = "MatchPanel: shown";
    inline constexpr const char* kLogToggle = "MatchPanel: toggle ";
    inline constexpr const char* kLogBadToggle = "MatchPanel: no toggle ";
    inline constexpr const char* kLogSwitch = "MatchPanel: tab ";
    inline constexpr const char* kLogNoRanking = "MatchPanel: no ranking for tab ";
    inline constexpr const char* kLogScheduleCount = "MatchPanel: matches in the schedule ";
    inline constexpr const char* kLogScheduleMatch = "MatchPanel: schedule of ";
    inline constexpr const char* kLogReset = "MatchPanel: state reset";
    inline constexpr const char* kLogNoLink = "MatchPanel: no link text source";
    inline constexpr const char* kLogNoOpenSlot = "MatchPanel: no open slot today";
    inline constexpr const char* kLogToday = "MatchPanel: today's slot";
    inline constexpr const char* kLogNoName = "MatchPanel: no room for match ";
    inline constexpr const char* kLogTableBound = "MatchPanel: table bound for match ";
    inline constexpr const char* kLogNoTiers = "MatchPanel: a slot without prize tiers";
}

namespace game::update_texts
{
    inline constexpr int32_t kCheckId = 60006;
    inline constexpr int32_t kCheckValue = 10006;
    inline constexpr int32_t kAlternateCheckValue = 10306;
    inline constexpr const char* kRetryKey = "update_retry";
    inline constexpr const char* kExitKey = "update_exit";
    inline constexpr const char* kRetryMessage = "检查更新失败，是否重试？";
    // Same order as kRetryKey and kExitKey: entry 0 is "retry", entry 1 is "exit". Swapping the
    // labels alone would put each word on the other's action.
    inline constexpr const char* kRetryLabels[2] = { "重试", "退出" };
    inline constexpr const char* kHashMismatch = "下载的资源包已损坏，是否重试？";
    inline constexpr const char* kRateLabel = "速度：";
    inline constexpr const char* kSizeLabel = "已下载：";
    inline constexpr const char* kSizeSeparator = " / ";
    inline constexpr const char* kMessage3 = "正在安装";
    inline constexpr const char* kMessage4 = "正在检查更新";
    inline constexpr const char* kDot = ".";
    // The messages above end without dots, so the dots can change while the words stay; at this
    // limit 正在安装 becomes "正在安装...".
    inline constexpr int32_t kMaxDots = 3;
    inline constexpr const char* kFileName = "client-update.pkg";
    // Has no slash at the end, so a file name joined to it needs one in between.
    inline constexpr const char* kDownloadAddress = "https://download.example/client";
    // Picked by position: 0 help, 1 terms, 2 privacy, 3 service. A new address belongs at the end,
    // with the array's size raised, or the later positions move.
    inline constexpr const char* kLinkAddresses[4] = {
        "https://www.example/help", "https://www.example/terms", "https://www.example/privacy", "https://www.example/service",
    };
    inline constexpr const char* kLogConfirm = "UpdatePanel: confirm";
    inline constexpr const char* kLogRetry = "UpdatePanel: retry ";
    inline constexpr const char* kLogCancel = "UpdatePanel: cancel, quitting";
    inline constexpr const char* kLogReply = "UpdatePanel: reply ";
    inline constexpr const char* kLogUpdate = "UpdatePanel: update to version ";
    inline constexpr const char* kLogDialog = "UpdatePanel: dialog ";
    inline constexpr const char* kLogNoImage = "UpdatePanel: no progress image";
    inline constexpr const char* kLogSaveFailed = "UpdatePanel: the package could not be saved: ";
    inline constexpr const char* kLogLengthMismatch = "UpdatePanel: the saved package is not the downloaded length, dropped: ";
    // Kept apart from the save and length failures so that a log tells which step stopped the
    // update: a package can have the right length and still fail on its hash.
    inline constexpr const char* kLogHashMismatch = "UpdatePanel: the package's hash does not match, deleted: ";
}

namespace game::region_texts
{
    // The two preference keys are the room order store's (RoomOrderStore::kRegionKey, kPlaceKey).
    inline constexpr const char* kSaveCommand = "region_save";
    inline constexpr const char* kClearCommand = "region_clear";
    inline constexpr const char* kProvinceListName = "region_provinces";
    inline constexpr const char* kLogCities = "RegionSelector: cities of province ";
    inline constexpr const char* kLogChanged = "RegionSelector: province changed to ";
    // Complete as it is, while the two texts above end in a space and take a province after them.
    inline constexpr const char* kLogDefaultMissing = "RegionSelector: the default region is not in the region table";
}
