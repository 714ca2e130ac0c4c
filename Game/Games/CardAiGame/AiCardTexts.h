/*
 * Holds the texts as constants in two namespaces, one for the rules and one for the view, so that
 * names built in several places come from one spelling. The code turns them into managed strings
 * with Text and joins heads, values and suffixes around them. Some are looked up by index, so the
 * order of an array's entries is part of its meaning. Others must match a method name or the
 * separator used for splitting.
 */
#pragma once
// [SECTION] The fixed texts of the AI card table: the card-list separator, the parts of the
// sound names (a name is kSoundHead, the asset prefix, the separator, the seat's voice value,
// then the part of what happened), sprites and textures, labels and log lines.

namespace game::aicard::texts
{
    // The comma has code 44 and '/' has 47, which is the order the note on this line relies on.
    inline constexpr char16_t kSeparator = u',';  // below '/', so UnpackText always sees a packed list's prefix
    // The same character as kSeparator, in the form needed for joining. HandText joins with this
    // one and ShowRemainingHand splits with the other, so changing just one of them would leave a
    // hand as a single unreadable entry.
    inline constexpr const char* kSeparatorText = ",";
    inline constexpr const char* kAssetPrefix = "aicard";

    // [SECTION] Sound names
    inline constexpr const char* kSoundHead = "snd_";                     // A
    inline constexpr const char* kBidSuffix = "_bid";                     // B
    inline constexpr const char* kNoBid = "nobid";                        // C
    inline constexpr const char* kChoiceYes = "double";                   // F
    inline constexpr const char* kChoiceNo = "nodouble";                  // G
    inline constexpr const char* kPhraseHead = "snd_phrase_";             // J
    inline constexpr const char* kPhraseMiddle = "_";                     // K
    inline constexpr const char* kPhraseSuffix = "_v";                    // L
    inline constexpr const char* kLeaveHead = "snd_";                     // M
    inline constexpr const char* kLeaveSuffix = "leave";                  // N
    // T0 .. T11: a pass, a single two, a pair of twos, then by hand type (3..7, 8, 9, 10, 11).
    inline constexpr const char* kHandTypeNames[12] = { "pass",   "single_2", "pair_2", "triple", "triple_one", "triple_two",
                                                        "straight", "pairs",   "plane",  "bomb",   "rocket",     "four_two" };
    // Followed by the strength for singles from 3 to 14, so a strength of 11 gives "single_11"
    // before kValueSuffix. A single two does not use this part but takes its whole name from
    // kHandTypeNames.
    inline constexpr const char* kSinglePart = "single_";  // U1
    // Works like kSinglePart, with the strength of the pair's first card.
    inline constexpr const char* kPairPart = "pair_";      // U2
    inline constexpr const char* kValueSuffix = "";        // V
    // Follows the strength less one: the two jokers, 17 and 18, give "16_joker" and "17_joker".
    inline constexpr const char* kJokerSuffix = "_joker";  // W
    inline constexpr const char* kEnterSound = "snd_aicard_enter";
    inline constexpr const char* kEnterSoundMarked = "snd_aicard_enter_marked";
    inline constexpr const char* kEnterMark = "marked";  // in the user's second text: the second enter sound
    // Shared by two places that decide differently: OnMatchEnd goes by the user's round score, the
    // result banner by whether the user's side won.
    inline constexpr const char* kWinSound = "snd_aicard_win";
    inline constexpr const char* kLoseSound = "snd_aicard_lose";

    // [SECTION] Sprites, textures and labels
    inline constexpr const char* kRoleSprites[2] = { "role_male", "role_female" };  // gender non-zero, 0
    inline constexpr const char* kCardSpritePrefix = "aicard_card_";
    inline constexpr const char* kCardSpriteFolder = "aicard/cards";
    inline constexpr const char* kCardTexturePrefix = "aicard/tex_card_";
    inline constexpr const char* kCardTextureSuffix = "";
    inline constexpr const char* kRoleTextures[6] = { "role_landlord_a", "role_landlord_b", "role_farmer_a",
                                                      "role_farmer_b",   "role_plain_a",    "role_plain_b" };
    inline constexpr const char* kFaceDownValue = "10000";
    inline constexpr const char* kBidLabelHead = "bid ";   // D
    inline constexpr const char* kBidLabelTail = "";       // E
    inline constexpr const char* kChoiceLabelHead = "x";   // H
    inline constexpr const char* kChoiceLabelTail = "";    // I
    inline constexpr const char* kPassLabel = "pass";
    inline constexpr const char* kCloseLabelHead = "";
    inline constexpr const char* kCloseLabelReset = "";
    // Handed to the view's PlayHand along with the cards when a seat plays; a pass does not use
    // it.
    inline constexpr const char* kPlayThrowKind = "throw";

    // [SECTION] Log lines
    inline constexpr const char* kPhaseErrorHead = "AiCardGameRules: phase ";
    inline constexpr const char* kPhaseErrorMiddle = " failed: ";
    inline constexpr const char* kRecordDropped = "AiCardGameRules: table record dropped: ";
    inline constexpr const char* kNoSeatError = "AiCardGameRules: waiting without a seat";
    // ShowResult logs this with the seat number when the record names a seat beyond the table, and
    // then goes on as if there were no landlord. The closing space is part of the text, since the
    // value is appended directly.
    inline constexpr const char* kBadLandlordSeat = "AiCardGameRules: result without a landlord, the record names seat ";
    inline constexpr const char* kTextMessageInfo = "AiCardGameRules: text ";
    inline constexpr const char* kPhraseDropped = "AiCardGameRules: quick phrase dropped: ";
    inline constexpr const char* kAutoPlayNotice = "AiCardGameRules: auto-play notice";
    inline constexpr const char* kAutoPlayStarted = "AiCardGameRules: auto-play for the user";
    inline constexpr const char* kForcedResetInfo = "AiCardGameRules: forced reset";
    inline constexpr const char* kVisualResetInfo = "AiCardGameRules: visual reset";
    inline constexpr const char* kBidCheck[3] = { "AiCardGameRules: bid ", " high ", " phase " };
    inline constexpr const char* kBidRefused = "AiCardGameRules: bid refused ";
    inline constexpr const char* kBidAccepted = "AiCardGameRules: bid checked ";
    inline constexpr const char* kBidSent = "AiCardGameRules: bid sent ";
    inline constexpr const char* kTableStartError = "AiCardGameRules: table start";
    inline constexpr const char* kTableStartValue = "AiCardGameRules: player value ";
    inline constexpr const char* kTableStarted = "AiCardGameRules: table started";
    // Followed by the user's balance once the round score has been multiplied by levelRate and
    // added.
    inline constexpr const char* kResultBalance = "AiCardGameRules: balance after the deal ";
    // Followed by the current local time as text.
    inline constexpr const char* kMatchEnd = "AiCardGameRules: match over at ";
}

// [SECTION] The table view's texts
namespace game::aicard::view_texts
{
    inline constexpr const char* kAwakeLog = "AiCardGameView: awake";
    inline constexpr const char* kTickMethod = "Tick";
    inline constexpr const char* kNoBridgeMenu = "AiCardGameView: the bridge's shared UI has no menu";
    inline constexpr const char* kNoStandbyMark = "AiCardGameView: no standby mark";
    inline constexpr const char* kNoPlayer = "AiCardGameView: no player record for the user";
    inline constexpr const char* kSeatListPrefix = "aicard_seatlist_";
    inline constexpr const char* kSeatListSuffix = "";
    inline constexpr const char* kNoSeatList = "AiCardGameView: the seat list prefab has no item list";
    inline constexpr const char* kSeatLabelPrefix = "seat ";
    // Asks the user to wait a moment before sending again. Like the other Chinese texts here it is
    // a narrow literal, so its bytes depend on the encoding the file is saved and compiled with.
    inline constexpr const char* kChatCooldownTip = "请稍候再发送";
    inline constexpr const char* kChatSuffix = "";
    // In order: hurry up, well played, good cards, sorry about the poor network, let's start. The
    // array takes its size from the list, so a phrase can be added without changing a number.
    inline constexpr const char* kQuickTexts[] = { "快点吧", "打得好", "好牌", "不好意思，网络不太好", "开始吧" };
    // Result sprites: landlord won/lost, other seat won/lost, the special result's second image.
    inline constexpr const char* kLandlordWon = "aicard_result_lw";
    inline constexpr const char* kLandlordLost = "aicard_result_ll";
    inline constexpr const char* kOtherWon = "aicard_result_ow";
    inline constexpr const char* kOtherLost = "aicard_result_ol";
    // The second image of the special result; it goes by the landlord's win, not the user's.
    inline constexpr const char* kSpecialWon = "aicard_result_sw";
    inline constexpr const char* kSpecialLost = "aicard_result_sl";
    // Indexed by hand type less 6: type 6 takes the first entry and type 7 the second.
    inline constexpr const char* kStatusSprites[2] = { "aicard_status_a", "aicard_status_b" };  // hand types 6, 7
    // Played for hand types 4 and 5; the status marks and the banner appear without this sound.
    inline constexpr const char* kHandEffectSound = "snd_aicard_effect";
    inline constexpr const char* kSpecialSound = "snd_aicard_special";
    // Must be spelled exactly like the view's method, because the tween receives it as text and
    // the compiler cannot check it. The same holds for kHideMethod, which names the step after it.
    inline constexpr const char* kShrinkMethod = "ShrinkSeatEffect";
    inline constexpr const char* kHideMethod = "HideObjectOf";
    inline constexpr const char* kHandCardTag = "handcard";
    // Bound items: win/lose sprite pairs (the first for a score of 1 or more), badges, texts.
    inline constexpr const char* kItemKeyPrefix = "aicard_item_";
    // One row per image, with the winning sprite first and the losing one second.
    inline constexpr const char* kResultPairs[3][2] = { { "res_title_win", "res_title_lose" },
                                                        { "res_face_win", "res_face_lose" },
                                                        { "res_bg_win", "res_bg_lose" } };
    inline constexpr const char* kSeatResultPair[2] = { "res_seat_win", "res_seat_lose" };
    inline constexpr const char* kSecondResultPair[2] = { "res_mark_win", "res_mark_lose" };
    // The landlord's badge comes first, the farmer's second.
    inline constexpr const char* kLandlordBadges[2] = { "badge_landlord", "badge_farmer" };
    inline constexpr const char* kSignPrefix = "+";
    inline constexpr const char* kDigitPrefix = "num_";
    inline constexpr const char* kDigitSuffix = "";
    // In order: spring, ordinary, reverse spring, then an entry without text. The order matters to
    // whatever picks by index.
    inline constexpr const char* kSpecialTexts[4] = { "春天", "普通", "反春", "" };
    inline constexpr const char* kSingleRate = "x1";
    inline constexpr const char* kRatePrefix = "x";
    inline constexpr const char* kTotalPrefix = "x";
    inline constexpr const char* kSingleBase = "base 1";
    inline constexpr const char* kBasePrefix = "base ";
    inline constexpr const char* kLevelPrefix = "Lv.";
    // The size is written out. A name too many fails to compile, but removing one without lowering
    // the 23 leaves a null pointer at the end of the array.
    inline constexpr const char* kClickNames[23] = {
        "ai_chat",       "ai_chat_panel", "ai_side_panel", "ai_auto_off", "ai_auto_on", "ai_quick_text", "ai_quick_up",
        "ai_quick_up2",  "ai_quick_toggle", "ai_info",     "ai_info_close", "ai_refresh", "ai_quick_join", "ai_hint",
        "ai_screenshot", "ai_play",       "ai_pass",       "ai_bid",      "ai_yes",     "ai_no",         "ai_leave",
        "ai_view_mode",  "ai_menu",
    };
}
