#pragma once
// [SECTION] The chip-betting game's fixed texts: sound clips, sprite and animation names, the
// table texts' pieces. Game data; the scene and the assets use the same names.

namespace game::chipgame::texts
{
    constexpr const char* kBannerSound = "snd_compare_result";
    constexpr const char* kTurnSound = "snd_turn";
    constexpr const char* kDealSound = "snd_deal";
    constexpr const char* kChipSound = "snd_chip";
    constexpr const char* kAnteSound = "snd_ante";
    constexpr const char* kWinSound = "snd_win";
    constexpr const char* kLoseSound = "snd_lose";
    constexpr const char* kTimerDigitPrefix = "chip_timer_";
    constexpr const char* kCardSpritePrefix = "chip_card_";
    constexpr const char* kBigCardSpritePrefix = "chip_bigcard_";
    constexpr const char* kCardSpriteFolder = "chipcards";
    constexpr const char* kHandTypePrefix = "handtype_";
    constexpr const char* kReadyAnimation = "seat_ready";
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
    constexpr const char* kItemTypeVisuals[6] = { "item_type_1", "item_type_2", "item_type_3", "item_type_4", "item_type_8", "item_type_9" };
    constexpr const char* kCodeTexts[5] = { "code_1", "code_2", "code_3", "code_4", "code_255" };
    constexpr int kCodeTextCodes[5] = { 1, 2, 3, 4, 255 };
}
