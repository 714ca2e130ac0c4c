/*
 * Gathers the table's fixed values as inline constexpr constants, so each file that includes them
 * shares one definition and none needs set-up at run time. Many are arrays read by position, some
 * in pairs where an index found in the name array picks the value in its partner. kDealOrder holds
 * (row + column) % 5 counted from 0: starting hand 3 at step 4 is row 2, column 3, which gives
 * hand 0. In kClickNames the position is the action number, so btn_bet_1 is action 20, and a name
 * inserted midway shifts all later actions.
 */
#pragma once
// [SECTION] The bull betting table's configuration: chip amounts, bet caps, the dealing order,
// the renderer names that pick a render queue, and its fixed texts.

#include <cstdint>

namespace game::cardgame3::texts
{
    // The same separator twice, as one UTF-16 unit for comparing characters and below as a string
    // for joining; change both together or text that is written will no longer split.
    inline constexpr char16_t kHandSeparator = u'/';
    inline constexpr const char* kHandSeparatorText = "/";
    inline constexpr const char* kStartText = "cardgame3";
    // The names count from 1 but the array from 0, so chip_3 sits at index 2. There are six names
    // here against five entries in kChipAmounts, so an index valid here need not be valid there.
    inline constexpr const char* kChipButtonNames[6] = { "chip_1", "chip_2", "chip_3", "chip_4", "chip_5", "chip_6" };
    // Areas and totals come in fours, hands in fives. Index 4 is hand_5 in kTextsD but lies past
    // the end of this array and of kTextsC, so a hand index must not be used as an area index.
    inline constexpr const char* kTextsB[4] = { "area_1", "area_2", "area_3", "area_4" };
    inline constexpr const char* kTextsC[4] = { "total_1", "total_2", "total_3", "total_4" };
    inline constexpr const char* kTextsD[5] = { "hand_1", "hand_2", "hand_3", "hand_4", "hand_5" };
    // The prefix brings its own trailing underscore; whatever is appended must not start with
    // another.
    inline constexpr const char* kCardSpritePrefix = "cardgame3_card_";
    inline constexpr const char* kCardTexturePrefix = "cardgame3/tex_card_";
    inline constexpr const char* kCardTextureSuffix = "";
    inline constexpr const char* kTextureProperty = "_MainTex";
    // The card cell on the card shader: the material's float of the atlas cell, and the render
    // queue of a face card's renderer by its object's name (kCellQueues in the same order;
    // any other name, or none, kOtherCellQueue).
    inline constexpr const char* kCellProperty = "_Cell";
    // Paired with kCellQueues by index: face_6 is at index 5 and takes 3019. Moving a name without
    // its number gives that renderer another one's queue.
    inline constexpr const char* kCellRendererNames[11] = { "face_1", "face_2", "face_3", "face_4", "face_5", "face_6",
                                                            "face_7", "face_8", "face_9", "face_10", "face_11" };
    // The numbers rise with the index but jump from 3014 to 3019 between the fifth and sixth
    // entries, so a queue can't be computed as 3010 plus the index.
    inline constexpr int32_t kCellQueues[11] = { 3010, 3011, 3012, 3013, 3014, 3019, 3020, 3021, 3022, 3023, 3024 };
    // One above the highest listed queue, so a renderer with an unlisted name sorts after all the
    // listed ones.
    inline constexpr int32_t kOtherCellQueue = 3025;
    inline constexpr const char* kNameTable[40] = {
        "name_00", "name_01", "name_02", "name_03", "name_04", "name_05", "name_06", "name_07", "name_08", "name_09",
        "name_10", "name_11", "name_12", "name_13", "name_14", "name_15", "name_16", "name_17", "name_18", "name_19",
        "name_20", "name_21", "name_22", "name_23", "name_24", "name_25", "name_26", "name_27", "name_28", "name_29",
        "name_30", "name_31", "name_32", "name_33", "name_34", "name_35", "name_36", "name_37", "name_38", "name_39",
    };

    // Chip kinds 1..5: 100, 1000, 10000, 100000, 1000000.
    inline constexpr int32_t kChipAmounts[5] = { 100, 1000, 10000, 100000, 1000000 };
    // The caps rise with the index. The largest fits int32_t with room to spare, but about 43 bets
    // at that cap would overflow a 32-bit sum.
    inline constexpr int32_t kBetCaps[3] = { 10000000, 30000000, 50000000 };
    // Row: the starting hand 1..5; column: the step 1..5; value: the hand 0..4 that gets the card.
    inline constexpr int32_t kDealOrder[5][5] = {
        { 0, 1, 2, 3, 4 }, { 1, 2, 3, 4, 0 }, { 2, 3, 4, 0, 1 }, { 3, 4, 0, 1, 2 }, { 4, 0, 1, 2, 3 },
    };

    // Renderer names and their render queues; any other name gets kOtherRenderQueue.
    inline constexpr const char* kRendererNames[11] = { "hand_1", "hand_2", "hand_3", "hand_4", "hand_5", "review_1",
                                                        "review_2", "review_3", "review_4", "review_5", "fly_card" };
    // Has the same numbers as kCellQueues but belongs to other names: review_3 is at index 7 and
    // gets 3021. The two tables are separate, so a change to one layer order doesn't reach the
    // other.
    inline constexpr int32_t kRenderQueues[11] = { 3010, 3011, 3012, 3013, 3014, 3019, 3020, 3021, 3022, 3023, 3024 };
    inline constexpr int32_t kOtherRenderQueue = 3025;

    inline constexpr const char* kOverLimitLog = "CardGame3Rules.CanBet: over the bet limit";
    inline constexpr const char* kOverTableLog = "CardGame3Rules.CanBet: over the table's largest bet";
    // Ends in a blank because a value is meant to follow; the log texts without one stand as whole
    // messages.
    inline constexpr const char* kMultiAreaLog = "CardGame3Rules.SendMultiBet: area ";
    inline constexpr const char* kMultiSendLog = "CardGame3Rules.SendMultiBet: sent";
    inline constexpr const char* kAutoBetLog = "CardGame3Rules.AutoBetTick";
    inline constexpr const char* kAutoBetStateLog = "CardGame3Rules.AutoBetTick: amount, areas, rounds ";
    inline constexpr const char* kAutoBetSendLog = "CardGame3Rules.AutoBetTick: sends ";
    inline constexpr const char* kAreaTotalReset = "0";
    inline constexpr const char* kOfferHiddenLog = "CardGame3Rules.ResetTable: offer hidden";
    inline constexpr const char* kHandTypeSpritePrefix = "cardgame3_type_";
    inline constexpr const char* kAreaSprite = "cardgame3_area_";
    inline constexpr const char* kAreaSelectedSprite = "cardgame3_area_on_";
    inline constexpr const char* kRestoreAutoBetLog = "CardGame3Rules.RestoreAutoBet";
    inline constexpr const char* kListOpenText = "players";
    inline constexpr const char* kListClosedText = "";
    inline constexpr const char* kLeaveBox = "cardgame3_leave";
    inline constexpr const char* kLeaveTitle = "leave";
    // Tells the player that a round is running and that leaving is possible once it ends.
    inline constexpr const char* kLeavePrompt = "本局进行中，结束后才能离开。";
    inline constexpr const char* kExitLog = "CardGame3Rules.OnExitClicked";
    inline constexpr const char* kSkippedLog = "CardGame3Rules.ApplyMessage: skipped ";
    inline constexpr const char* kSeatWord = "seat";
    inline constexpr const char* kAreaWord = "area";
    inline constexpr const char* kCountWord = "count";
    inline constexpr const char* kBetSound = "snd_chip";
    inline constexpr const char* kWinnerText = " 赢得 ";
    // The first character means ten thousand, so the number put before it must already be in that
    // unit: a win of 250000 has to be given as 25 to read correctly.
    inline constexpr const char* kWinnerUnit = "万 · ";
    // These and the other Chinese texts are plain char literals, so their bytes depend on the
    // encoding the compiler assumes for the source; saving the file in another encoding garbles
    // them on screen.
    inline constexpr const char* kAreaNames[4] = { "区域1", "区域2", "区域3", "区域4" };
    inline constexpr const char* kCounterText = ":";
    inline constexpr const char* kRecordTypeError = "CardGame3Rules.ResetRecords: the conversion gave another record type";

    // The table message handler, the refresh and the timer.
    inline constexpr const char* kBadBase64Log = "CardGame3Rules.OnTableMessage: not Base64, dropped";
    inline constexpr const char* kBatchCountLog = "CardGame3Rules.OnTableMessage: bet batch dropped, count ";
    inline constexpr const char* kReviewLog = "CardGame3Rules.OnTableMessage: round review, bytes ";
    inline constexpr const char* kNoSeatLog = "CardGame3Rules.RefreshTable: no seat of mine at the table";
    inline constexpr const char* kBankerLog = "CardGame3Rules.RefreshTable: I am the banker ";
    inline constexpr const char* kBettingCaption = "--";
    inline constexpr const char* kRoundOverText = "本局结束。";
    inline constexpr const char* kBettingStartSound = "snd_bet_start";
    inline constexpr const char* kDealSound = "snd_deal";
    inline constexpr const char* kResultPanelLog = "CardGame3Rules.TimerTick: result panel shown outside settlement";
    inline constexpr const char* kMissingBannerLog = "CardGame3Rules.TimerTick: no bet-error banner ";
    inline constexpr const char* kAutoPlayLog = "CardGame3Rules.SetAutoPlayShown ";
    inline constexpr const char* kNoticeWaitText = "waiting";
    // In index order: next round, betting, dealing, bidding for banker. A countdown stage must use
    // this order, as nothing but the position ties a caption to its stage.
    inline constexpr const char* kCountdownCaptions[4] = { "下一局", "下注", "发牌", "抢庄" };

    // Quick phrases: "<voice>,<number>" or "<name>|<voice>,<number>,<name>" from a player.
    inline constexpr char16_t kPhraseSeparator = u',';
    // Splitting on this one first tells the two forms apart: without it "3,7" has two comma parts,
    // while the text after it in the longer form has three, the last being the name.
    inline constexpr char16_t kPhraseNameSeparator = u'|';
    inline constexpr int32_t kReservedPhrase = 110120;
    inline constexpr const char* kPhraseHead = "snd_phrase_";
    inline constexpr const char* kPhraseFolder = "/";
    inline constexpr const char* kPhraseMiddle = "_";
    inline constexpr const char* kPhraseSuffix = "_v";
    inline constexpr const char* kPhraseLineSeparator = ": ";
    inline constexpr const char* kPhraseLineEnd = "";
    // The size comes from the initializer, so a phrase can be added at the end without editing a
    // count; valid indexes are now 0 to 4, and adding one earlier changes what later numbers mean.
    inline constexpr const char* kQuickPhrases[] = { "快点吧", "打得好", "好牌", "祝你好运", "开始吧" };
    inline constexpr const char* kPhraseDroppedLog = "CardGame3Rules.ParseSeatText: quick phrase dropped: ";
    inline constexpr const char* kLiveTableLog = "CardGame3Rules.ApplyLiveTable";
    inline constexpr const char* kBankerIdLog = "CardGame3Rules.ApplyLiveTable: banker ";
    inline constexpr const char* kHandValueAnimation = "bull_";

    // My result of the round.
    inline constexpr const char* kWinImage = "cardgame3/result_win";
    inline constexpr const char* kLossImage = "cardgame3/result_loss";
    // Win and loss animations are separate arrays of equal length, so one index from 0 to 4 fits
    // either.
    inline constexpr const char* kWinAnimations[5] = { "win_1", "win_2", "win_3", "win_4", "win_5" };
    inline constexpr const char* kLossAnimations[5] = { "loss_1", "loss_2", "loss_3", "loss_4", "loss_5" };
    inline constexpr const char* kWinSound = "snd_win";
    inline constexpr const char* kHandNames[5] = { "hand_a", "hand_b", "hand_c", "hand_d", "hand_e" };
    inline constexpr const char* kImageSuffix = "";
    inline constexpr const char* kLossSound = "snd_loss";

    // The view.
    inline constexpr const char* kSeatViewsAsset = "cardgame3/pnl_seats";
    inline constexpr const char* kNoSeatViewsLog = "CardGame3View.LoadSeatViews: the seat prefab has no seat views";
    inline constexpr const char* kNoMyPlayerLog = "CardGame3View.ShowSeatPlayers: no player record of mine";
    inline constexpr const char* kClearedLabel = "";
    // In order: banker, player, waiting, round. CardGame3View::GetTableText checks its index
    // against the view's own count before reading here, so that count must not exceed four.
    inline constexpr const char* kTableTexts[4] = { "庄家", "闲家", "等待中", "回合" };
    inline constexpr const char* kEffectSound = "snd_effect";
    inline constexpr const char* kSignLabelChild = "value";
    inline constexpr const char* kDiceTrigger = "roll";
    inline constexpr const char* kTabOnSprite = "cardgame3_tab_on";
    inline constexpr const char* kTabOffSprite = "cardgame3_tab_off";
    inline constexpr const char* kSwitchSprite = "cardgame3_switch";
    // Ordered so that a bool works as the index: false picks "off", true picks "on".
    inline constexpr const char* kSwitchTexts[2] = { "off", "on" };
    inline constexpr const char* kSidePanelLog = "CardGame3View.LogSidePanel ";
    inline constexpr const char* kDropPanelLog = "CardGame3View.LogDropPanel ";
    inline constexpr const char* kPositionSeparator = " ";

    // Clicks: the button names, in action order 0..50.
    inline constexpr const char* kClickNames[51] = {
        "btn_none_a", "btn_none_b", "btn_wait_prompt", "btn_auto_bet_switch", "btn_hide_marker", "btn_option_a",
        "btn_prompt", "btn_leave", "btn_options", "btn_options_close", "btn_offer", "btn_seat_triple", "btn_seat_pair",
        "btn_chip", "btn_chip_1", "btn_chip_2", "btn_chip_3", "btn_chip_4", "btn_chip_5", "btn_chip_6", "btn_bet_1",
        "btn_bet_2", "btn_bet_3", "btn_bet_4", "btn_review", "btn_trend", "btn_auto_bet_panel", "btn_auto_bet_area",
        "btn_auto_bet_1", "btn_auto_bet_2", "btn_auto_bet_3", "btn_auto_bet_4", "btn_auto_bet_start", "btn_auto_bet_stop",
        "btn_trend_prev", "btn_trend_next", "btn_slide", "btn_side", "btn_auto_play", "btn_info", "btn_side_close",
        "btn_quick_text", "btn_players", "btn_menu", "btn_drop", "btn_switch_sprite", "btn_util", "btn_switch_panel",
        "btn_none_c", "btn_hide_self", "btn_screenshot",
    };
    inline constexpr const char* kAutoBetBox = "cardgame3_auto_bet";
    inline constexpr const char* kAutoBetTitle = "自动下注";
    inline constexpr const char* kAutoBetText = "每局将自动下注。";
    // Entry 0 asks the player to choose a bet area first, entry 1 says that one has been chosen,
    // so a chosen flag of 0 or 1 can serve as the index.
    inline constexpr const char* kAutoBetData[2] = { "请先选择下注区域。", "已选择下注区域。" };
    // The string form of kPhraseSeparator; a phrase joined with this one splits on that one only
    // while both stay a comma.
    inline constexpr const char* kQuickTextSeparator = ",";
    inline constexpr const char* kQuickTextWait = "请稍候再发快捷语。";

    // The item binder: key i is kItemKeyPrefix followed by i.
    inline constexpr const char* kItemKeyPrefix = "g3_item_";
    inline constexpr const char* kNoReviewValue = "-";
    inline constexpr const char* kSeatValuePrefix = "编号 ";
    inline constexpr const char* kNoSeatValue = "-";
}
