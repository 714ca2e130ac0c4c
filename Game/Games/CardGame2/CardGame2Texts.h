#pragma once
// [SECTION] Card table game 2's fixed texts: names, labels, badge texts, clip name parts and
// log lines. Lists are joined by TableRulesBase::kSeparator.

#include <cstdint>

namespace game::cardgame2::texts
{
    inline constexpr const char* kGameKey = "cg2";
    // The call names: the first table for call kind 1, the second for every other kind.
    inline constexpr const char* kFirstNames[16] = { "one",  "two",      "three",   "four",   "five",   "six",     "seven",  "eight",
                                                     "nine", "ten",      "eleven",  "twelve", "thirteen", "fourteen", "fifteen", "sixteen" };
    inline constexpr const char* kSecondNames[18] = { "call 1",  "call 2",  "call 3",  "call 4",  "call 5",  "call 6",
                                                      "call 7",  "call 8",  "call 9",  "call 10", "call 11", "call 12",
                                                      "call 13", "call 14", "call 15", "call 16", "call 17", "call 18" };
    // Per seat to beat (row seat - 1), the order in which the play display draws the seats
    // (0-based seat indexes): the seat to beat last, so its cards lie on top.
    inline constexpr int32_t kSeatOrder[16] = { 1, 2, 3, 0, 2, 3, 0, 1, 3, 0, 1, 2, 0, 1, 2, 3 };
    inline constexpr const char* kNoCards = "0";  // a seat's card text when it played nothing
    inline constexpr const char* kTooManyShown = "CardGame2Rules: a shown play holds more than 12 cards; the rest is left out: ";

    inline constexpr const char* kSeatedLabel = "离开牌桌";
    inline constexpr const char* kWatchingLabel = "返回大厅";

    // Rank names of bonus groups (ranks 11, 12, 13, 14 and 16) and of GetRankName (11 to 15).
    inline constexpr const char* kGroupRankNames[5] = { "J", "Q", "K", "A", "2" };  // 11, 12, 13, 14, 16
    inline constexpr const char* kRankNames[5] = { "J", "Q", "K", "A", "1" };       // 11 to 15
    inline constexpr const char* kGroupCountSeparator = "x";
    inline constexpr const char* kCountImageSuffix = "_num";

    inline constexpr const char* kTurnMarkerPath = "TurnMark";

    inline constexpr const char* kBonusSuffix = " groups";
    inline constexpr const char* kPassText = "过";
    inline constexpr const char* kDecidePrefix = "决定：";
    inline constexpr const char* kSettlePrefix = "结算：";
    inline constexpr const char* kSecondsSuffix = "s";
    inline constexpr const char* kOwnBadgeText = "已准备";

    // Action status texts T1 to T8.
    inline constexpr const char* kStatusTexts[8] = { "请求明牌", "请求继续", "明牌", "不明牌",
                                                     "代打队友的牌", "队友出牌", "同意", "拒绝" };
    // Clip names: A voice-set _ voice B k C (actions), A voice-set _ voice D|E value C (calls),
    // F voice-set _ voice G n C (quick phrases).
    inline constexpr const char* kClipA = "cg2_voice_";
    inline constexpr const char* kClipB = "_act";
    inline constexpr const char* kClipC = "_v";
    inline constexpr const char* kClipD = "_num";
    inline constexpr const char* kClipE = "_call";
    inline constexpr const char* kClipF = "cg2_phrase_";
    inline constexpr const char* kClipG = "_p";

    inline constexpr const char* kPlayLogMine = "play: ";
    inline constexpr const char* kPlayLogPartner = "partner play: ";
    inline constexpr const char* kMixedRanks = "CardGame2Rules: the picked cards are of more than one rank";
    inline constexpr const char* kTooManyCards = "CardGame2Rules: the picked cards do not fit the card text";
    inline constexpr const char* kCannotBeat = "CardGame2Rules: the picked cards do not beat the table";
    inline constexpr const char* kLeadingPass = "CardGame2Rules: a pass cannot lead";
    inline constexpr const char* kJokerBomb = "CardGame2Rules: one big and three small jokers";
    inline constexpr const char* kPlayFailed = "CardGame2Rules: the play was not sent; phase ";
    inline constexpr const char* kTraceLabel = ", trace ";
    inline constexpr const char* kErrorLabel = ", error ";
    inline constexpr const char* kDiagnosticLabel = ", mark ";
    inline constexpr const char* kUnknownCard = "CardGame2Rules: a picked card is not on the table; seat ";
    inline constexpr const char* kUnknownCardHand = " holds ";
    inline constexpr const char* kNoSeat = "CardGame2Rules: my seat is not known";
    inline constexpr const char* kTooManySeatCards = "CardGame2Rules: a seat holds more than 40 cards; the rest is left out: seat ";
    inline constexpr const char* kBadOption = "CardGame2Rules: the room's option text lacks a digit at ";
    inline constexpr const char* kBadCallValue = "CardGame2Rules: no call name for value ";
    inline constexpr const char* kBadPhrase = "CardGame2Rules: a quick phrase text without a number: ";
    inline constexpr const char* kBadBadgeSeat = "CardGame2Rules: a badge for a seat outside 1..4: ";
    inline constexpr const char* kLeaving = "CardGame2Rules: leaving the table";
    inline constexpr const char* kDecisionStopped = "CardGame2Rules: the decision countdowns stopped";
    inline constexpr const char* kNoCountImage = "CardGame2Rules: no count image ";

    // The table view's texts.
    inline constexpr const char* kTablePrefab = "prefabs/cg2_table";
    inline constexpr const char* kNoSeatViews = "CardGame2View: the table has no seat views";
    inline constexpr const char* kNoTablePrefab = "CardGame2View: the table prefab did not load";
    inline constexpr const char* kSetUpDone = "CardGame2View: set up";
    inline constexpr const char* kStartTrace = "CardGame2View: start";
    inline constexpr const char* kSeatsTrace = "CardGame2View: seats shown";
    inline constexpr const char* kNoMyPlayer = "CardGame2View: no player record of mine";
    inline constexpr const char* kNoStateMark = "CardGame2View: no state mark";
    inline constexpr const char* kSeatValuePrefix = "座位分：";
    inline constexpr const char* kDeckBadgePrefix = "x";
    inline constexpr const char* kBoxLeave = "cg2_leave";
    inline constexpr const char* kBoxRunning = "cg2_running";
    inline constexpr const char* kBoxTitle = "离开牌桌";
    inline constexpr const char* kInProgressText = "牌局仍在进行中。";
    inline constexpr const char* kHostLeaveText = "确定离开并关闭房间吗？";
    inline constexpr const char* kGuestLeaveText = "确定离开房间吗？";
    inline constexpr const char* kRoomRunningText = "房间仍在进行中。";

    // The table reset and round start.
    inline constexpr const char* kHintReset = "";
    inline constexpr const char* kResultShown = "CardGame2Rules: the result object was shown: ";
    inline constexpr const char* kResultClosed = "CardGame2Rules: the result was closed";
    inline constexpr const char* kRoundWithoutSeat = "CardGame2Rules: a round starts while my seat is not known";
    inline constexpr const char* kOpenLayout = "CardGame2Rules: seat panel laid open at position ";
    inline constexpr const char* kSeatedAttribute = "CardGame2Rules: seated, attribute ";
    inline constexpr const char* kFinishBadge = "cg2_place_";
    inline constexpr const char* kSeatedClip = "cg2_seated";
    inline constexpr const char* kVoiceMarker = "f";
    inline constexpr const char* kVoiceSetMarked = "cg2_f";
    inline constexpr const char* kVoiceSetPlain = "cg2_m";

    // The state display.
    inline constexpr const char* kBadTurnPosition = "CardGame2Rules: a turn timer for position ";
    inline constexpr const char* kResultLog = "CardGame2Rules: the result is shown: ";
    inline constexpr const char* kPlayedKind = "play";  // the kind of a play the view animates
    inline constexpr const char* kTotalKept = "CardGame2Rules: seat total kept, position ";
    inline constexpr const char* kTotalStarted = "CardGame2Rules: seat total started, position ";
    inline constexpr const char* kTotalTaken = "CardGame2Rules: seat total taken from the room, position ";

    // Record handling.
    inline constexpr const char* kRecordReceived = "CardGame2Rules: table record";
    inline constexpr const char* kRecordUnreadable = "CardGame2Rules: a table record that is not Base64 was dropped";
    inline constexpr const char* kRecordBadSeat = "CardGame2Rules: a record for a seat outside 1..4 was dropped; length ";
    inline constexpr const char* kRecordBadTurn = "CardGame2Rules: a state whose turn seat is outside 1..4 was dropped: ";
    inline constexpr const char* kRecordSeatLabel = ", seat ";
    inline constexpr const char* kRecordDone = "CardGame2Rules: record applied, length ";
    inline constexpr const char* kFullStateMine = "CardGame2Rules: full state, my seat ";
    inline constexpr const char* kFullStateId = ", my id ";
    inline constexpr const char* kFullStateReference = ", reference ";
    inline constexpr const char* kFullStateButtons = "CardGame2Rules: full state, the team buttons";

    // The tick's badge countdowns.
    inline constexpr const char* kBadgeWaitPrefix = "等待队友：";
    inline constexpr const char* kBadgeSettlePrefix = "结算中：";
    inline constexpr const char* kBadgeSuffix = " s";

    // Play voices: P V S a ... with P the prefix, V the voice set, S the list separator and a
    // the player's voice kind; M between count and rank, X and Y the endings, L1-L5 the
    // cards-left, pass, three-card (a and b), four-to-six and longer-play parts.
    inline constexpr const char* kPlayClipPrefix = "cg2_play_";
    inline constexpr const char* kPlayClipMiddle = "_r";
    inline constexpr const char* kPlayClipEndX = "_x";
    inline constexpr const char* kPlayClipEndY = "_y";
    inline constexpr const char* kPlayClipLeft = "left";
    inline constexpr const char* kPlayClipPass = "pass";
    inline constexpr const char* kPlayClipThreeA = "three";
    inline constexpr const char* kPlayClipThreeB = "three_b";
    inline constexpr const char* kPlayClipFour = "four";
    inline constexpr const char* kPlayClipLong = "long";
    inline constexpr const char* kNoVoicePlayer = "CardGame2Rules: no player record for the play's position ";

    // Round end.
    inline constexpr const char* kWonClip = "cg2_win";
    inline constexpr const char* kLostClip = "cg2_lose";
    inline constexpr const char* kWonState = "won";
    inline constexpr const char* kLostState = "lost";
    inline constexpr const char* kRoundEndLog = "CardGame2Rules: round end";
    inline constexpr const char* kNextRoundLog = "CardGame2Rules: round end, the next round starts";
    inline constexpr const char* kGameEndLog = "CardGame2Rules: round end, the result is shown";

    // Played cards and deck cards.
    inline constexpr const char* kComboSoundA = "cg2_combo_a";
    inline constexpr const char* kComboSoundB = "cg2_combo_b";
    inline constexpr const char* kDeckCardFace = "0";  // the back shown on the deck cards

    // Picking and chat: the two card parents, the chat's closing text and the cooldown tip.
    inline constexpr const char* kMyCardParent = "MyHandCards";
    inline constexpr const char* kPartnerCardParent = "PartnerHandCards";
    inline constexpr const char* kChatClosing = "|";
    inline constexpr const char* kChatTip = "请稍候再发言。";
    inline constexpr const char* kTestSendRefused = "CardGame2View: a byte block has no record layout; the test send was not sent";

    // The 39 click names, by action number.
    inline constexpr const char* kClickNames[39] = {
        "cg2_test_a",      "cg2_test_b",      "cg2_deck_reset",   "cg2_deck_deal",   "cg2_chat_send",    "cg2_chat_toggle",
        "cg2_seat_bubble", "cg2_level",       "cg2_chat_slide",   "cg2_phrase_close", "cg2_screenshot",  "cg2_phrase",
        "cg2_phrase_low",  "cg2_phrases",     "cg2_none",         "cg2_back",        "cg2_panel_toggle", "cg2_panel_close",
        "cg2_auto_on",     "cg2_auto_off",    "cg2_base_action",  "cg2_quick_join",  "cg2_leave",        "cg2_play",
        "cg2_partner_play", "cg2_pass",       "cg2_partner_pass", "cg2_next_hand",   "cg2_call_1",       "cg2_call_2",
        "cg2_decide_1",    "cg2_decide_2",    "cg2_open_2",       "cg2_open_1",      "cg2_take_back",    "cg2_call_panel_1",
        "cg2_marks_1",     "cg2_marks_2",     "cg2_call_panel_2",
    };

    // The 20 bind keys, by key number, and the bound texts.
    inline constexpr const char* kBindKeys[20] = {
        "cg2_data",        "cg2_coded",       "cg2_data_index",  "cg2_spare",      "cg2_name",     "cg2_coins",     "cg2_seat_sum",
        "cg2_my_text",     "cg2_my_level",    "cg2_saved",       "cg2_team_pair",  "cg2_result",   "cg2_bonus",     "cg2_points",
        "cg2_counter_b",   "cg2_team_pair_2", "cg2_score_row",   "cg2_round",      "cg2_result_line", "cg2_bonus_score",
    };
    inline constexpr const char* kLevelPrefix = "Lv.";
    inline constexpr const char* kPairSeparator = ":";
    inline constexpr const char* kBonusPrefix = "x";
    inline constexpr const char* kPlusSign = "+";
    inline constexpr const char* kResultTextA = "赢得 ";
    inline constexpr const char* kResultTextB = "，奖励 ";
    inline constexpr const char* kResultTextC = "，合计 ";
    inline constexpr const char* kResultTextD = "积分 ";
}
