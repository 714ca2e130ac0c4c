/*
 * Gathers the literals that game 5's rules and view use for requests, composed seat texts, log
 * lines, message boxes and the names of pictures, sounds and clips. The blocks reopen one
 * namespace, so a name can be declared just once across all of them. The values are narrow
 * literals, and the input code makes a managed string from them with its helper T at the point of
 * use. Wording shown to players stands beside identifiers such as box ids, method names and the
 * separator, which are matched by value elsewhere and must change together with their counterpart.
 */
#pragma once
// [SECTION] Game 5's fixed texts: the separator of composed texts (card lists, seat texts,
// clip names; the server uses the same), log lines and the picture names its rules use.

#include <cstdint>

namespace game::cardgame5::texts
{
    inline constexpr const char* kSeparator = "/";
    // The separator as one UTF-16 unit. It has to stay equal to kSeparator: if only one of the two
    // changed, code joining with the string and code splitting on the character would disagree
    // about where a part ends.
    inline constexpr char16_t kSeparatorChar = u'/';
    // A card-list part that is empty (two separators in a row) counts as id 0, no card.
    inline constexpr const char* kEmptyPart = "";
    inline constexpr const char* kNoCardId = "0";
    inline constexpr const char* kModeRoom = "room";
    inline constexpr const char* kModeCoins = "coins";
    inline constexpr const char* kPhaseFailed = "Game5Rules: drawing phase ";
    inline constexpr const char* kPhaseFailedReason = " failed: ";
    inline constexpr const char* kNoSeat = "Game5Rules: my seat is not known";
    inline constexpr const char* kBadRecordSeat = "Game5Rules: a record names a seat outside 1..5: ";
    inline constexpr const char* kPlayTooLong = "Game5Rules: the selected cards' text is too long to send";
    inline constexpr const char* kSeatedLog = "Game5Rules: seated, level ";
}

namespace game::cardgame5::texts
{
    // The colon and the blanks belong to these pieces, so the spacing of a text joined from them
    // is decided here; trimming one would run neighbouring parts together.
    inline constexpr const char* kLossSign = "-: ";
    inline constexpr const char* kGainSign = "+: ";
    inline constexpr const char* kPartEnd = "  ";
    inline constexpr const char* kTotalLoss = "输 ";
    inline constexpr const char* kTotalGain = "赢 ";
    // Already begins with kFinishPrefix, so a new prefix for the finish pictures has to be written
    // in both constants.
    inline constexpr const char* kLastPlacePicture = "finish_last";
    inline constexpr const char* kFinishPrefix = "finish_";
}

namespace game::cardgame5::texts
{
    inline constexpr const char* kHandLabelText = "";
    inline constexpr const char* kPlayedLabelText = "";
    inline constexpr const char* kMixedRanksLog = "Game5Rules: the raised cards are of more than one rank";
    inline constexpr const char* kPlayAnimParameter = "play";
    inline constexpr const char* kSeatMarkerParameter = "marker";
    // Must match the registered method's name letter for letter, as the engine finds OnTick by
    // name. Renaming the method alone still compiles, but the name no longer leads to it; the same
    // holds for kDrawDoneMethod.
    inline constexpr const char* kTickMethod = "OnTick";
    inline constexpr const char* kDrawDoneMethod = "EndFirstPlayerDraw";
    inline constexpr const char* kTableItemPrefix = "ui/game5_table_item_";
    inline constexpr const char* kTableItemSuffix = "";
    inline constexpr const char* kNoTableItemLog = "Game5TableView: the table item has no item list";
    inline constexpr const char* kNoMyPlayerLog = "Game5TableView: no player record of mine";
    inline constexpr const char* kNoReadyObjectLog = "Game5TableView: no ready-state object";
    inline constexpr const char* kTableNumberPrefix = "桌号 ";
    // The array below takes its size from this number. A seventh phrase without raising it does
    // not compile, while raising it without adding a phrase leaves a null pointer in the last
    // slot.
    inline constexpr int32_t kPhraseCount = 6;
    inline constexpr const char* kPhrases[kPhraseCount] = { "快点吧。", "打得漂亮！", "干得好。",
                                                            "再来一局吧。", "不好意思，我要走了。", "祝你好运！" };
    inline constexpr const char* kPlayMode = "play";
    inline constexpr const char* kGradeSoundPrefix = "snd_game5_";
    inline constexpr const char* kGradeSoundA = "grade_a";
    inline constexpr const char* kGradeSoundB = "grade_b";
}

namespace game::cardgame5::texts
{
    // Identifies the box, it is not shown wording: OnConfirmAnswered compares the answered box's
    // id with this text and sends the seat record on a match only.
    inline constexpr const char* kConfirmBox = "g5_confirm_box";
    inline constexpr const char* kConfirmTitle = "座位记录";
    inline constexpr const char* kConfirmText = "现在发送您的座位记录吗？";
    inline constexpr const char* kChatSuffix = "";
    // Shared by SendChat and SendPhrase, which also share one cooldown, so the tip for a chat
    // message can follow a phrase and the other way round.
    inline constexpr const char* kChatWaitTip = "请稍候再发送下一条消息。";
    // One id for four different texts in LeaveTable: two questions and two refusals. The id alone
    // therefore does not tell which of them the user answered.
    inline constexpr const char* kLeaveBox = "g5_leave_box";
    inline constexpr const char* kLeaveTitle = "离开牌桌";
    inline constexpr const char* kLeaveTextOwner = "离开将解散您的房间，仍要离开吗？";
    inline constexpr const char* kLeaveText = "确定离开房间吗？";
    inline constexpr const char* kLeaveRefused = "房间的局数还没有打完。";
    inline constexpr const char* kLeavePlaying = "本局正在进行，结束后才能离开。";
    inline constexpr const char* kTraceMarker = ">";
    inline constexpr const char* kResultSoundPrefix = "snd_game5_";
    inline constexpr const char* kWinSound = "win";
    inline constexpr const char* kLossSound = "lose";
    inline constexpr const char* kResultFailedLog = "Game5TableView: the result failed in phase ";
    inline constexpr const char* kResultFailedTrace = ", steps ";
    inline constexpr const char* kResultFailedReason = ": ";
    inline constexpr const char* kResultFailedStage = ", stage ";
    inline constexpr const char* kSignPrefix = "+";
    inline constexpr const char* kNameTopText = "--";
    // Only A lacks leading blanks. Joined in letter order with the values 5 and 3, the pieces give
    // "A 5  B 3", so B, C and D bring their own gap and A has to come first.
    inline constexpr const char* kLabelA = "A ";
    inline constexpr const char* kLabelB = "  B ";
    inline constexpr const char* kLabelC = "  C ";
    inline constexpr const char* kLabelD = "  D ";
    inline constexpr const char* kMarkedSuffix = " *";
    inline constexpr const char* kLossSprite = "icon_game5_lose";
    inline constexpr const char* kWinSprite = "icon_game5_win";
    inline constexpr const char* kColumn3Label = "奖励 ";
    inline constexpr const char* kColumn1Label = "牌 ";
    inline constexpr const char* kRateLabel = "倍率 ";
    inline constexpr const char* kLevelLabel = "Lv.";
    inline constexpr const char* kSeatNamePrefix = "";
}

namespace game::cardgame5::texts
{
    // Equal in value to kNoCardId, so a bare "0" does not show which of the two is meant; use the
    // constant that fits the field being read.
    inline constexpr const char* kPassMarker = "0";
    inline constexpr const char* kPassTextA = "过";
    inline constexpr const char* kPassTextB = "不要";
    inline constexpr const char* kCaptionJokers = "王 ";
    inline constexpr const char* kCaptionAnd = "，套 ";
    inline constexpr const char* kCaptionCount = "套 ";
    inline constexpr const char* kCardsLeftPrefix = "牌 ";
    inline constexpr const char* kSoundFolder = "game5";
    inline constexpr const char* kClipPrefix = "voice_";
    inline constexpr const char* kClipFewCards = "left_";
    inline constexpr const char* kClipSuffix = "_v";
    inline constexpr const char* kClipBig = "big";
    inline constexpr const char* kClipRank = "_rank_";
    inline constexpr const char* kClipTriple = "triple";
    inline constexpr const char* kClipBomb = "bomb";
    inline constexpr const char* kClipPass = "pass";
    inline constexpr const char* kClipPhrase = "_phrase";
    inline constexpr const char* kNoClipPlayerLog = "Game5Rules: no player at the playing seat";
}
