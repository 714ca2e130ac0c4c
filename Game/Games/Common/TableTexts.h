/*
 * Supplies the table code with its strings: log lines, player notices, object and sprite names,
 * file names and format patterns, with no function and no state. Many log texts are fragments that
 * end in a space or a colon and read whole only when values and further fragments follow in order.
 * The arrays are read by position, so inserting or reordering an entry changes what each later
 * index means. Names of scene objects, states and sprites must match the assets letter for letter.
 * The plain constexpr pointers give each translation unit its own copy while the inline ones are
 * shared, so compare texts by content and not by address.
 */
#pragma once
// [SECTION] TableTexts: the fixed texts of the 136-tile table, its UI hub, its plug-ins and its
// settings file: log lines and notices, item names (the first part of an item's name selects
// its action; each list is in action order), sprite, voice, state and child names.

namespace game::table_texts
{
    // [SECTION] The table controller
    constexpr const char* kAwakeLog = "MahjongTable: awake";
    constexpr const char* kStartLog = "MahjongTable: start";
    constexpr const char* kStartedLog = "MahjongTable: the table is set up";
    // Kept apart from the line above so that a log shows which of the two set-up paths ran.
    constexpr const char* kLateStartLog = "MahjongTable: the table is set up late";
    constexpr const char* kSubFlowLog = "MahjongTable: waiting ends, the seat views refresh";
    constexpr const char* kResetLog = "MahjongTable: reset before the first deal";
    constexpr const char* kRestartLog = "MahjongTable: restarting from the room";
    constexpr const char* kRestartRoomLog = "MahjongTable: the room asks for a restart: ";
    // Tells the player that they are acting too fast and should wait a moment.
    constexpr const char* kTooFastText = "操作太快，请稍候";
    // The prefix and suffix enclose a name, so "East" reads "[East]: " and the chat text follows
    // directly.
    constexpr const char* kChatNamePrefix = "[";
    constexpr const char* kChatNameSuffix = "]: ";
    constexpr const char* kExtraText = "";
    // Means that the viewer is watching the game and not playing.
    constexpr const char* kBoardLabelText = "观战中";
    constexpr const char* kTableTexture = "tex_table";

    // One of the six count names below fits after this text, and each ends in a space so that a
    // number can follow: "count out of range, clamped: handCount 15".
    constexpr const char* kCountClampedLog = "MahjongTable: count out of range, clamped: ";
    constexpr const char* kHandCountName = "handCount ";
    constexpr const char* kTableCountName = "tableCount ";
    constexpr const char* kMeldCountName = "meldCount ";
    constexpr const char* kEntryCountName = "entryCount ";
    constexpr const char* kPairCountName = "pairs.count ";
    constexpr const char* kNumberPairCountName = "numberPairs.count ";
    constexpr const char* kNoDiceLog = "MahjongTable: no dice told, the least throw stands in";
    constexpr const char* kEchoMissingLog = "MahjongTable: the discarded tile is not in the hand: ";
    constexpr const char* kEchoBusyLog = "MahjongTable: no local echo, events are waiting";
    // Takes the event, then kEchoQueuedKindLog and the kind: "queued event 7 of kind 3". The
    // second fragment brings its own leading space.
    constexpr const char* kEchoQueuedLog = "MahjongTable: queued event ";
    constexpr const char* kEchoQueuedKindLog = " of kind ";

    constexpr const char* kSpeedLog = "MahjongTable: speed control ";
    constexpr const char* kSpeedValueLog = " value ";
    constexpr const char* kConfigMissingLog = "MahjongTable: a configuration record without data";
    constexpr const char* kConfigLog = "MahjongTable: configuration stored, wild option ";
    constexpr const char* kSnapshotConfigLog = "MahjongTable: snapshot configuration stored";
    constexpr const char* kSnapshotKindLog = "MahjongTable: snapshot event of kind ";
    constexpr const char* kSnapshotTakenLog = "MahjongTable: snapshot event taken";
    constexpr const char* kSnapshotApplyLog = "MahjongTable: applying the snapshot";
    constexpr const char* kCommandPrefix = "cmd:";
    // Parts joined with this bar cannot be told apart again if a part holds a bar itself.
    constexpr const char* kCommandSeparator = "|";

    constexpr const char* kWallNegativeLog = "MahjongTable: negative wall cell index ";
    // Reads together with kWallLengthLog: index 140 and length 136 give "wall cell index 140
    // outside the table of length 136". A negative index has its own text above, which needs no
    // length.
    constexpr const char* kWallIndexLog = "MahjongTable: wall cell index ";
    constexpr const char* kWallLengthLog = " outside the table of length ";
    constexpr const char* kWallSeatLog = "MahjongTable: no wall side for seat ";
    constexpr const char* kWallSideOffLog = "MahjongTable: the wall side is not active for seat ";
    constexpr const char* kWallOffsetLog = "MahjongTable: wall offset outside the segment: ";

    constexpr const char* kReplayStepLog = "MahjongTable: replay step";
    constexpr const char* kReplayEndLog = "MahjongTable: replay ended";
    // Tells the viewer that the recording has only one step.
    constexpr const char* kReplaySingleNotice = "该录像只有一步";

    constexpr const char* kScoresLog = "MahjongTable: seat scores";
    constexpr const char* kRestartViewLog = "MahjongTable: the view seat follows my seat";
    constexpr const char* kApplyFailedLog = "MahjongTable: the event could not be applied, dropped: ";
    constexpr const char* kFollowUpFailedLog = "MahjongTable: the follow-up ended by an exception: ";
    constexpr const char* kEventStepFailedLog = "MahjongTable: a step around the event raised, skipped: ";
    constexpr const char* kReplayNextLog = "MahjongTable: next replay event";
    constexpr const char* kResumeDoneLog = "MahjongTable: no replay events, resume settled";
    constexpr const char* kWinLog = "MahjongTable: a win";
    constexpr const char* kUnknownStageLog = "MahjongTable: unknown stage, played as a hand record: ";
    constexpr const char* kNewHandLog = "MahjongTable: new hand";
    constexpr const char* kRestoreStateLog = "MahjongTable: restore, player state 4: ";
    // Ends open for a phase name from the list below, as in "restore from reset".
    constexpr const char* kRestorePhaseLog = "MahjongTable: restore from ";
    constexpr const char* kRestoreResumeLog = "MahjongTable: restore, resume busy: ";
    constexpr const char* kRestoreSeatLog = "MahjongTable: restore sent the view seat ";
    constexpr const char* kRestoreLabel = "座位分 ";
    // Means that the table has been restored.
    constexpr const char* kRestoredNotice = "牌桌已恢复";
    // Phase names of tableState 1 to 9, then the one for any other value.
    inline constexpr const char* kPhaseNames[] = { "initial", "snapshot", "room stage", "reset", "phase 5",
                                                   "room restart", "phase 7", "phase 8", "replay jump" };
    // The list above starts at index 0 while its states start at 1, so state s reads entry s - 1:
    // state 4 gives index 3, "reset". States 0 and 10 would index outside the nine entries, so the
    // range has to be checked, and this text chosen, before the array is read.
    constexpr const char* kPhaseOther = "other";

    constexpr const char* kVariantPageScene = "HelpPage";
    constexpr const char* kSeatLabelText = "座位 ";
    constexpr const char* kMySeatLog = "MahjongTable: my seat ";
    // Starts a line of four values, with the three fragments below between them: the seat, then "
    // resuming ", " player " and " seat value ". Each fragment has a space on both sides, so the
    // values need none.
    constexpr const char* kBadSeatLog = "MahjongTable: my seat is outside the table: ";
    constexpr const char* kBadSeatResumeLog = " resuming ";
    constexpr const char* kBadSeatPlayerLog = " player ";
    constexpr const char* kBadSeatStateLog = " seat value ";
    constexpr const char* kStatusEffectName = "status";
    constexpr const char* kSeatBubbleText = "...";
    constexpr const char* kChatKindLog = "MahjongTable: chat line of an unreadable kind: ";
    // The two separators differ only in their digit, which tells a free line from a phrase. Both
    // end in the same slash as kChatClosing, so a search for the closing slash must begin after
    // the separator or it finds the separator's own.
    constexpr const char* kChatFreeSeparator = "#0/";
    constexpr const char* kChatPhraseSeparator = "#2/";
    constexpr const char* kChatClosing = "/";

    // [SECTION] The chat and menu panel: its click items in action order (send, menu, leave,
    // request 12, table operation, panel switch, phrases, delayed action, info, phrase item,
    // close phrases, chat log, hint done), its notices, the refused substrings and the hint file.
    inline constexpr const char* kChatMenuNames[] = { "chatSend", "chatMenu", "chatLeave", "chatQuick", "chatOperation", "chatPanelSwitch",
                                                      "chatPhrases", "chatDelayed", "chatInfo", "chatPhrase", "chatClosePhrases", "chatLog",
                                                      "chatHintDone" };
    // Asks the player to enter some text; the next notice says that the message cannot be sent.
    inline constexpr const char* kChatEmptyNotice = "请输入内容";
    inline constexpr const char* kChatRefusedNotice = "该消息无法发送";
    // As substrings these reach further than whole words: "http" covers "https" too, and ".com" is
    // also found in a text such as "v2.common".
    inline constexpr const char* kChatForbidden[] = { "http", "www.", ".com" };
    inline constexpr const char* kChatSendLog = "table chat: sending a typed line";
    // The leading slash lets the name be appended to a directory path that has no slash at its
    // end; kRoomFileName and kSettingsFile are built the same way.
    inline constexpr const char* kHintFile = "/table_chat_hint.txt";
    inline constexpr const char* kHintKey = "hint";
    // The hint flag is written as 1 or 0, whereas the settings texts further down are True and
    // False, so one comparison cannot serve both.
    inline constexpr const char* kHintOn = "1";
    inline constexpr const char* kHintOff = "0";

    // [SECTION] The player state panel
    inline constexpr const char* kPlayerStateNoticeText = "您的账号正在审核中";
    inline constexpr const char* kPlayerStatePlainText = "您的账号状态正常";

    // [SECTION] The seat plates
    inline constexpr const char* kSlotPrefix = "x";
    inline constexpr const char* kSlotZeroText = "-";
    // The braces mark a format argument: 3 gives "3 agreed".
    inline constexpr const char* kRoomMarkerFormat = "{0} agreed";
    inline constexpr const char* kHighlightState = "highlight";
    // [SECTION] Round views
    constexpr const char* kRebuildLog = "MahjongTable: rebuilding the views, configuration byte ";
    // Second part of the rebuild line, after the configuration byte; the comma belongs to the
    // fragment, so the value before it must not add one.
    constexpr const char* kRebuildOptionsLog = ", no wild options: ";
    constexpr const char* kRebuildCodesLog = ", no codes: ";
    constexpr const char* kSeatPanelsLog = "MahjongTable: a new seat panel set";
    constexpr const char* kSeatSlotLog = "MahjongTable: a seat number for a slot above 3: ";
    constexpr const char* kTableColorProperty = "_Color";
    constexpr const char* kNamedNoticeName = "btnRuleNotice";
    constexpr const char* kNamedNoticeText = "每局开始时会显示本桌规则";
    constexpr const char* kStageDealtLog = "MahjongTable: room stage 2, the table resets";
    constexpr const char* kStageWaitingLog = "MahjongTable: room stage 100, waiting";
    constexpr const char* kRoomFileName = "/room_progress.txt";
    constexpr const char* kRoomFileSeparator = "=";
    constexpr const char* kRoomSavedLog = "MahjongTable: room progress saved, hands ";
    constexpr const char* kRoomSaveFailedLog = "MahjongTable: the room progress could not be saved: ";
    // The leave boxes: A the owner of a room not begun, B another member of it, C a room
    // under way, D a player in a hand who holds no seat.
    constexpr const char* kLeaveTitleA = "解散房间";
    // Offers to dissolve the room and leave, since nobody has started playing. Title and text of
    // one letter belong together and should change together.
    constexpr const char* kLeaveTextA = "还没有人开始游戏，确定解散房间并离开吗？";
    constexpr const char* kLeaveTitleB = "离开房间";
    // Speaks only of leaving, where the owner's text above speaks of dissolving the room.
    constexpr const char* kLeaveTextB = "还没有人开始游戏，确定离开房间吗？";
    constexpr const char* kLeaveTitleC = "申请解散";
    // Asks whether to request the other players' agreement to dissolve, because the game is in
    // progress.
    constexpr const char* kLeaveTextC = "牌局进行中，是否请求其他玩家解散房间？";
    constexpr const char* kLeaveTitleD = "离开牌桌";
    // Warns that the hand is still being played and asks whether to leave all the same.
    constexpr const char* kLeaveTextD = "本局正在进行，仍要离开牌桌吗？";

    // [SECTION] Piece lookups
    constexpr const char* kNoHandSlotLog = "MahjongTable: no hand piece shows ";
    constexpr const char* kNoHandPieceLog = "MahjongTable: the piece is not in the own hand: ";
    constexpr const char* kNoMeldPieceLog = "MahjongTable: no meld piece for the winning tile at position ";
    constexpr const char* kNoSortedSlotLog = "MahjongTable: the sorted hand lacks ";
    constexpr const char* kNoLeavingPieceLog = "MahjongTable: no piece of the hand left it";
    constexpr const char* kLeavingPieceGoneLog = "MahjongTable: the leaving piece is gone";

    // [SECTION] Hand results
    constexpr const char* kResultIndexLog = "MahjongTable: result value index outside the record: ";
    constexpr const char* kItemSlotLog = "MahjongTable: result texts for slot ";
    // The four labels mean hand tiles, rewards, flower tiles and extras. Their full-width colon
    // carries its own spacing, so no blank follows it.
    constexpr const char* kSectionLabelA = "手牌：";
    constexpr const char* kSectionLabelB = "奖励：";
    constexpr const char* kSectionLabelC = "花牌：";
    constexpr const char* kSectionLabelD = "额外：";
    constexpr const char* kItemSeparator = " ";
    constexpr const char* kRevealVariantText = "亮出起手牌";
    constexpr const char* kRevealNotice = "起手牌";
    constexpr const char* kMarkerRevealSound = "marker_reveal";
    // Means a win on a self-drawn tile. The trailing space leaves room for a text after it, which
    // the loser's title below does not have.
    constexpr const char* kSelfDrawTitle = "自摸 ";
    // Names the player whose discard gave another player the win.
    constexpr const char* kLoserTitle = "点炮";
    constexpr const char* kTitleClosing = "...";
    constexpr const char* kAffixPrefix = "x";
    constexpr const char* kAffixSuffix = "";
    constexpr const char* kResultKindNone = "无结果";
    // Here "draw" is a hand that ends without a winner, not the drawing of a tile; the self-drawn
    // win is the next text.
    constexpr const char* kResultKindDraw = "流局";
    constexpr const char* kResultKindSelf = "自摸胡牌";
    constexpr const char* kResultKindDiscard = "点炮胡牌";
    // A win on the tile another player was adding to a triplet to make four of a kind.
    constexpr const char* kResultKindRobbed = "抢杠胡";
    // A win on the replacement tile drawn after declaring four of a kind.
    constexpr const char* kResultKindExtra = "杠上开花";
    constexpr const char* kResultKindOver = "本局结束";
    constexpr const char* kFinalScoresLog = "MahjongTable: final scores, multiplier ";
    constexpr const char* kResultSpriteBundle = "result_sprites";

    // [SECTION] The UI hub and its plug-ins
    // The hub's references, each a child of kHubPathPrefix.
    inline constexpr const char* kHubPathPrefix = "TableUi/";
    // Joined to the prefix this gives "TableUi/SeatPanel". The prefix already ends in the slash,
    // so none of the names here may start with one.
    inline constexpr const char* kSeatPanelPath = "SeatPanel";
    inline constexpr const char* kActionPanelPath = "ActionPanel";
    inline constexpr const char* kChatPanelPath = "ChatPanel";
    inline constexpr const char* kEffectsPath = "Effects";
    inline constexpr const char* kSeatNumbersPath = "SeatNumbers";
    inline constexpr const char* kQuickBarPath = "QuickBar";
    inline constexpr const char* kNewHandHiddenPath = "NewHandHidden";
    inline constexpr const char* kMarkerBannerPath = "MarkerBanner";
    inline constexpr const char* kBonusSettlementPath = "MarkerBonus";

    // The settings panel: its value items (switch A, B, C), then its click items (close,
    // confirm, music, effects, switch C's button).
    inline constexpr const char* kSettingsValueNames[] = { "setSwitchA", "setSwitchB", "setSwitchC" };
    // Music and effects stand at indices 2 and 3 here but at 0 and 1 in kSoundItemNames, so an
    // index from one list does not fit the other, and renaming either item means changing both
    // lists.
    inline constexpr const char* kSettingsClickNames[] = { "setClose", "setConfirm", "setMusic", "setEffects", "setSwitchCButton" };
    // The sound items BindSoundItem draws, and their sprites (on, muted).
    inline constexpr const char* kSoundItemNames[] = { "setMusic", "setEffects" };
    inline constexpr const char* kSoundOnSprite = "set_sound_on";
    inline constexpr const char* kSoundOffSprite = "set_sound_off";

    // The quick bar's click items: action A (the request 12), B and C (the reset).
    inline constexpr const char* kQuickBarNames[] = { "quickA", "quickB", "quickC" };

    // The effects plug-in: the banners' end states and the second effect row's voice names.
    inline constexpr const char* kBannerAState = "Base Layer.bannerA";
    // Both banner states are full paths, with the layer name, a dot and then the state, so the
    // bare state name does not equal them.
    inline constexpr const char* kBannerBState = "Base Layer.bannerB";
    inline constexpr const char* kAltVoiceNames[] = { "effectA", "effectB", "effectC", "effectD" };

    // The settings file.
    inline constexpr const char* kSettingsFile = "/table_settings_";
    // Capitalised as .NET writes a Boolean as text; a case-sensitive comparison with "true" fails.
    inline constexpr const char* kTrueText = "True";
    inline constexpr const char* kFalseText = "False";
    inline constexpr const char* kPartSeparator = "_";
    // The three arguments run together with nothing between them, so each must bring its own
    // separators, as kSettingsFile does with its slash and underscore: "/data", "/table_settings_"
    // and "7" read "/data/table_settings_7".
    inline constexpr const char* kSettingsMissingFormat = "table settings: no file at {0}{1}{2}, defaults used";
    inline constexpr const char* kSettingsBrokenLog = "table settings: unreadable, defaults used: ";
    inline constexpr const char* kSettingsSavedLog = "table settings saved: ";
    inline constexpr const char* kLogSeparator = ", ";
}
