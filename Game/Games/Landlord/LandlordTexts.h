/*
 * Supplies string literals and small tables as inline constexpr constants, so several source files
 * can include them and share one definition. Many literals are pieces of a longer line: a value
 * goes after a prefix or between two halves, and the spaces and punctuation at the edges belong to
 * the literal. The tables are read by position, so the order of their entries carries meaning.
 * Nothing here runs or changes at run time.
 */
#pragma once
// The landlord game's fixed texts.

#include <stdint.h>

namespace game::landlord::texts
{
    // Two characters but six bytes when compiled as UTF-8, so strlen on these narrow literals
    // counts bytes, not characters.
    inline constexpr const char* kSeatName = "玩家";  // a seat's name until the table names it
}

namespace game::landlord::texts
{
    // The wild-card chooser: the weights shown by name, and the notice before the wild rank.
    inline constexpr int32_t kNamedWeights[] = { 10, 11, 12, 13, 20 };
    // Parallel to kNamedWeights: find the weight there and take the same index here. Weight 13
    // sits at index 3 and gives "A", weight 20 at index 4 gives "2". The jack weighs 10, so a
    // weight below it is one less than the printed number, and an entry added to one table needs
    // its partner in the other.
    inline constexpr const char* kWeightNames[] = { "J", "Q", "K", "A", "2" };
    inline constexpr const char* kWildNotice = "本局癞子：";
}

namespace game::landlord::texts
{
    // The result panel: the six detail prefixes and the two result clips.
    inline constexpr const char* kMultiplierPrefix = "加倍 x";  // part 0: the doubles, shown as their factor
    inline constexpr const char* kBidPrefix = "叫分：";
    inline constexpr const char* kBombPrefix = "炸弹 x";
    inline constexpr const char* kAmountPartPrefix = "每家：";  // part 3: what each farmer pays or takes
    inline constexpr const char* kSpringPrefix = "春天：";
    inline constexpr const char* kAmountPrefix = "合计：";
    inline constexpr const char* kWinSound = "landlord_win";
    inline constexpr const char* kLoseSound = "landlord_lose";
}

namespace game::landlord::texts
{
    // The table view: its log lines, notices, bubbles, the clips and the play animation.
    inline constexpr const char* kPlayAnimation = "Base.landlord_play";
    inline constexpr const char* kCardSound = "landlord_card";
    inline constexpr const char* kRevealSound = "landlord_reveal";
    // The trailing space lets the offending text follow directly; the log lines that end in a
    // space expect a value, while kNoTimerLog is complete as it stands.
    inline constexpr const char* kBadPlayersLog = "landlord: the player list does not parse: ";
    inline constexpr const char* kNoSeatLog = "landlord: no player at seat ";
    inline constexpr const char* kDealLog = "landlord: deal ";
    inline constexpr const char* kDealNotice = "发牌中";
    // Says that nobody called the landlord and the cards are dealt again; kRedealNotice gives the
    // redeal without the reason.
    inline constexpr const char* kRedealBubble = "无人叫地主，重新发牌";
    inline constexpr const char* kRedealNotice = "重新发牌";
    // Two halves of one notice about jokers among the bottom cards: the joker count follows the
    // first half and the multiplier the second, as in "底牌中的王：1，倍数 x2".
    inline constexpr const char* kJokerNoticeA = "底牌中的王：";
    inline constexpr const char* kJokerNoticeB = "，倍数 x";
    // Three separate reasons for a play that does not go out: the cards do not beat the previous
    // play, no cards are selected, or the selected cards break the rules.
    inline constexpr const char* kRefusedNotice = "您的牌大不过上家";
    inline constexpr const char* kNoCardsNotice = "请先选择要出的牌";
    inline constexpr const char* kNothingToSendNotice = "所选的牌不符合规则";
    inline constexpr const char* kNoHintNotice = "没有大过上家的牌";
    // Tells the player that a leading seat may not pass, since there is no earlier play to answer.
    inline constexpr const char* kLeaderPassNotice = "您是首出，不能不出";
    inline constexpr const char* kOutOfCardsLabel = "出完";
    inline constexpr const char* kCountLabelReset = "0";
    inline constexpr const char* kInfoReset = "";
    inline constexpr const char* kNoTimerLog = "landlord: the room timer did not start";
    inline constexpr const char* kPlayLog = "landlord: play at seat ";
    inline constexpr const char* kPlayerIdLog = "landlord: player id ";
    inline constexpr const char* kPhraseLog = "landlord: phrase ";
    inline constexpr const char* kPhraseNameLog = "landlord: phrase from ";
    inline constexpr const char* kNoRecordLog = "landlord: no player record at seat ";
    inline constexpr const char* kPopupCloseName = "popup_close";
    inline constexpr const char* kShareFile = "landlord_share.jpg";
    inline constexpr const char* kShareSeparator = "/";
    inline constexpr const char* kLeaveBox = "landlord_leave";
    inline constexpr const char* kLeaveTitle = "离开房间";
    // The owner's and the member's words differ, so whoever receives one can tell dissolving the
    // room from merely leaving it.
    inline constexpr const char* kLeaveOwnerData = "dissolve";
    inline constexpr const char* kLeaveMemberData = "leave";
    inline constexpr const char* kLeaveText = "牌局尚未开始，确定离开房间吗？";
    inline constexpr const char* kLeaveRefusedText = "牌局进行中，现在不能离开";

    // The thirteen click names, case i at index i; the second name part carries a value.
    inline constexpr const char* kClickNames[] = {
        "restart", "bid", "play", "hint", "pass", "auto", "combo_row", "combo_cancel", "share", "result_hide", "result_show", "answer", "score_bid",
    };

    // Announcements: folder, separator, words by kind and by play, bubbles, suffixes.
    inline constexpr const char* kVoiceFolder = "landlord/";
    inline constexpr const char* kPhraseFolder = "landlord_phrase/";
    inline constexpr const char* kVoiceSeparator = "_";
    inline constexpr const char* kPhraseSeparator = "phrase";
    inline constexpr const char* kClipSuffix = "";
    inline constexpr const char* kValueSuffix = "_value";
    // Shares its index with kKindBubbles: kind 1 is "call" and "叫地主", kind 6 is "rob" and "抢地主".
    // Both tables have seven entries, and a new kind needs one in each.
    inline constexpr const char* kKindWords[] = { "nocall", "call", "pass", "", "double", "", "rob" };
    inline constexpr const char* kKindBubbles[] = { "不叫", "叫地主", "不出", "", "加倍", "不加倍", "抢地主" };
    inline constexpr const char* kKindBubbleSuffix = " points";
    inline constexpr const char* kSharedNotice = "倍数翻倍";
    inline constexpr const char* kRocketNotice = "Rocket!";
    // The remaining card count goes between the halves, as in "只剩 2 张牌"; the inner spaces are part
    // of the literals.
    inline constexpr const char* kCountBubbleA = "只剩 ";
    inline constexpr const char* kCountBubbleB = " 张牌";
    inline constexpr const char* kOutOfCardsBubble = "牌已出完";
    inline constexpr const char* kOutOfCardsWord = "out";
    inline constexpr const char* kAceWord = "ace";
    inline constexpr const char* kTwoWord = "two";
    inline constexpr const char* kSmallJokerWord = "smalljoker";
    inline constexpr const char* kBigJokerWord = "bigjoker";
    inline constexpr const char* kRankSuffix = "";
    inline constexpr const char* kSinglePrefix = "single";
    inline constexpr const char* kPairPrefix = "pair";
    inline constexpr const char* kRocketWord = "rocket";
    inline constexpr const char* kBombWord = "bomb";
    // ComboType alone cannot pick between these words: kSingleOrStraight covers both a single and
    // a straight, and kPairs both a pair and a run of pairs, so the number of cards matters too.
    inline constexpr const char* kStraightWord = "straight";
    inline constexpr const char* kJokerPairWord = "jokerpair";
    inline constexpr const char* kPairRunWord = "pairrun";
    inline constexpr const char* kTripleWord = "triple";
    inline constexpr const char* kTripleOneWord = "tripleone";
    inline constexpr const char* kTripleTwoWord = "tripletwo";
    inline constexpr const char* kFourTwoWord = "fourtwo";
    inline constexpr const char* kPlaneWord = "plane";
    inline constexpr const char* kChatLineA = "[";
    inline constexpr const char* kChatLineB = "] ";
}
