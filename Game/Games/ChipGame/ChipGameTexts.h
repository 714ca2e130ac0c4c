/*
 * Supplies the fixed strings and small lookup tables of two chip tables as compile-time constants;
 * there is no code here, only data. The view wraps a text in a managed string at the moment it
 * needs one, while prefixes and separators are pieces for building longer names. Constants whose
 * array names end in B serve the second variant and are ordered separately from the first
 * variant's. The arrays have fixed sizes, so an extra entry fails to compile, but a missing one
 * leaves a null pointer at the end.
 */
#pragma once
// [SECTION] The chip-betting game's fixed texts: sound clips, sprite and animation names, the
// table texts' pieces, the view's click names and bind keys (in their action order), the chat
// pieces and the box texts. Game data; the scene, the assets and the loopback scripts use the
// same names.

namespace game::chipgame::texts
{
    constexpr const char* kBannerSound = "snd_compare_result";
    constexpr const char* kTurnSound = "snd_turn";
    constexpr const char* kDealSound = "snd_deal";
    constexpr const char* kChipSound = "snd_chip";
    constexpr const char* kAnteSound = "snd_ante";
    constexpr const char* kWinSound = "snd_win";
    constexpr const char* kLoseSound = "snd_lose";
    // The prefixes carry their own trailing underscore, so a name is finished by plain appending:
    // a suffix of 7 here gives chip_timer_7.
    constexpr const char* kTimerDigitPrefix = "chip_timer_";
    constexpr const char* kCardSpritePrefix = "chip_card_";
    constexpr const char* kBigCardSpritePrefix = "chip_bigcard_";
    constexpr const char* kCardSpriteFolder = "chipcards";
    constexpr const char* kHandTypePrefix = "handtype_";
    constexpr const char* kReadyAnimation = "seat_ready";
    // This full name also begins with the stake prefix below, so a search by that prefix matches
    // it too.
    constexpr const char* kPassedStakeAnimation = "stake_passed";
    constexpr const char* kStakeAnimationPrefix = "stake_";
    constexpr const char* kNormalButtonAnimation = "button_normal";
    constexpr const char* kEnabledButtonAnimation = "button_enabled";
    constexpr const char* kDisabledButtonAnimation = "button_disabled";
    constexpr const char* kSeatedLog = "ChipGameRules: seated changed, state ";
    constexpr const char* kTableTextSeparator = "|";
    constexpr const char* kTableTextEnding = "";
    constexpr const char* kPhraseVoicePrefix = "voice_";
    constexpr const char* kPhraseVoiceMiddle = "_phrase";
    constexpr const char* kPhraseVoiceEnding = "";
    constexpr const char* kPhraseLineEnding = "";
    constexpr const char* kComposedSeparator = "_";
    constexpr int kComposedTagPart = 3;
    // The index is not the number in the name: entries 0 to 3 end in 1 to 4, but entry 4 ends in 8
    // and entry 5 in 9.
    constexpr const char* kItemTypeVisuals[6] = { "item_type_1", "item_type_2", "item_type_3", "item_type_4", "item_type_8", "item_type_9" };
    constexpr const char* kCodeTexts[5] = { "code_1", "code_2", "code_3", "code_4", "code_255" };
    // Runs parallel to kCodeTexts: the code at a position belongs to the text at the same
    // position. A code must be searched for here, not used as an index, since 255 sits at position
    // 4. Add or remove entries in both arrays together.
    constexpr int kCodeTextCodes[5] = { 1, 2, 3, 4, 255 };

    // [SECTION] The table view
    constexpr const char* kClickNames[23] = {
        "chip_redeal",  "chip_back",        "chip_compare_with", "chip_look",         "chip_compare",      "chip_fold",
        "chip_show",    "chip_stake",       "chip_send_chat",    "chip_chat_toggle",  "chip_dismiss",      "chip_new_hand",
        "chip_phrases_close", "chip_phrases", "chip_phrases_close_low", "chip_phrase", "chip_level",       "chip_chat_slide",
        "chip_result_close", "chip_rules",   "chip_effects",      "chip_music",        "chip_rules_close",
    };
    // Positions carry meaning, so a new key must not shift the others. Seat 1 has five keys from
    // index 9, the other seats three each, so the name of seat n from 2 up is at 14 + 3 * (n - 2):
    // seat 4 is at 20. The stakers start at 30 and the changes at 35.
    constexpr const char* kBindKeys[40] = {
        "chip_seat_text",   "chip_round_over_hide", "chip_phrase_data", "chip_coded_data", "chip_phrase_data_b",
        "chip_game_name",   "chip_phrase_index",    "chip_compare_a",   "chip_compare_b",  "chip_name_1",
        "chip_extra_1",     "chip_score_1",         "chip_level_1",     "chip_number_1",   "chip_name_2",
        "chip_extra_2",     "chip_score_2",         "chip_name_3",      "chip_extra_3",    "chip_score_3",
        "chip_name_4",      "chip_extra_4",         "chip_score_4",     "chip_name_5",     "chip_extra_5",
        "chip_score_5",     "chip_spare",           "chip_own_total",   "chip_seat_total", "chip_step",
        "chip_staker_1",    "chip_staker_2",        "chip_staker_3",    "chip_staker_4",   "chip_staker_5",
        "chip_change_1",    "chip_change_2",        "chip_change_3",    "chip_change_4",   "chip_change_5",
    };
    constexpr const char* kLevelPrefix = "Lv.";
    constexpr const char* kChatSeparator = ": ";
    // A chat line closed with this line feed lets the next one appended start on its own row.
    constexpr const char* kChatClosing = "\n";
    // GetTabText in the view tests its index against a separate count before reading here, so a
    // new tab needs both changed.
    constexpr const char* kTabTexts[4] = { "tab_rules", "tab_hands", "tab_stakes", "tab_scores" };
    // The leave boxes share this id and title whichever of the four texts below they show, so the
    // id alone does not tell the cases apart.
    constexpr const char* kBoxId = "chip_leave";
    // ViewText passes these bytes on as UTF-8, so the source must be saved and compiled as UTF-8
    // or the Chinese texts come out garbled.
    constexpr const char* kBoxTitle = "离开牌桌";
    constexpr const char* kInProgressText = "本局进行中，结束后才能离开。";
    constexpr const char* kHostLeaveText = "这是您开的房间，确定离开并解散吗？";
    constexpr const char* kGuestLeaveText = "确定离开这个房间吗？";
    constexpr const char* kRoomRunningText = "房间的牌局仍在进行中。";

    // [SECTION] Variant B: the rules' texts
    constexpr const char* kBidFixedText = "bid_grab";
    // Both bid_grab above and bid_label_ below start with this prefix, so code that sorts names by
    // prefix has to test the longer ones first.
    constexpr const char* kBidPrefix = "bid_";
    constexpr const char* kBidAnimPrefix = "bid_label_";
    constexpr const char* kStakingSound = "snd_stake_start";
    // The blanks belong to the pieces: this one ends with a space and the multiple's sign starts
    // with one, so values can be joined on without adding any.
    constexpr const char* kResultStakeText = "下注 ";
    constexpr const char* kResultTypeText = " ";
    constexpr const char* kResultMultipleText = " ×";
    // [SECTION] Variant B: the view's texts
    constexpr const char* kChoiceSelectedSprite = "choice_selected";
    constexpr const char* kChoiceNormalSprite = "choice_normal";
    constexpr const char* kChatWaitText = "请稍后再聊天。";
    // Numbered apart from kClickNames: chipb_back is at 7 where chip_back is at 1. Choice n is at
    // 9 + n, so choices 1 to 9 fill 10 to 18 without a gap.
    constexpr const char* kClickNamesB[31] = {
        "chipb_effect_test", "chipb_bid",       "chipb_open",     "chipb_bid_one",   "chipb_stake",     "chipb_send_chat",
        "chipb_chat_toggle", "chipb_back",      "chipb_dismiss",  "chipb_prompt",    "chipb_choice_1",  "chipb_choice_2",
        "chipb_choice_3",    "chipb_choice_4",  "chipb_choice_5", "chipb_choice_6",  "chipb_choice_7",  "chipb_choice_8",
        "chipb_choice_9",    "chipb_new_hand",  "chipb_switch",   "chipb_phrases_close", "chipb_screenshot", "chipb_phrases",
        "chipb_phrases_close_low", "chipb_phrase", "chipb_level", "chipb_chat_slide", "chipb_result_close", "chipb_rules",
        "chipb_rules_close",
    };
    // With fewer keys ahead of the seats than in kBindKeys, seat 1 starts at 6 instead of 9 and
    // the stakers at 27 instead of 30. An index from one variant must not be used in the other.
    constexpr const char* kBindKeysB[37] = {
        "chipb_seat_text", "chipb_round_over_hide", "chipb_phrase_data", "chipb_coded_data", "chipb_phrase_data_b",
        "chipb_phrase_index", "chipb_name_1", "chipb_extra_1", "chipb_score_1", "chipb_level_1",
        "chipb_number_1", "chipb_name_2", "chipb_extra_2", "chipb_score_2", "chipb_name_3",
        "chipb_extra_3", "chipb_score_3", "chipb_name_4", "chipb_extra_4", "chipb_score_4",
        "chipb_name_5", "chipb_extra_5", "chipb_score_5", "chipb_spare_a", "chipb_own_stake",
        "chipb_seat_stake", "chipb_spare_b", "chipb_staker_1", "chipb_staker_2", "chipb_staker_3",
        "chipb_staker_4", "chipb_staker_5", "chipb_change_1", "chipb_change_2", "chipb_change_3",
        "chipb_change_4", "chipb_change_5",
    };
}
