/*
 * Keeps the literals that the rules and the view of this card table turn into managed strings at
 * the moment of use. Many are fragments that the caller joins with numbers or names, so their
 * spaces, slashes and underscores are part of the result. The two namespaces keep the rules' texts
 * apart from the view's, and CardGame4View.cpp reaches the second one through the alias vt. The
 * values are inline constexpr, so several sources can include them without a second definition.
 */
#pragma once
// The fixed texts of card table game 4's rules: log lines, voice and sprite name parts, the
// badge and notice texts and the settlement line's parts.

namespace game::cardgame4::texts
{
    // The same character as kCardSeparatorText, here as one UTF-16 unit and there as text, so
    // change both together. PlaySelected joins card ids with the text form.
    inline constexpr char16_t kCardSeparator = u'/';
    inline constexpr const char* kCardSeparatorText = "/";
    inline constexpr const char* kZeroDigit = "0";
    inline constexpr const char* kDefaultVoiceSet = "climb";
    // Holds two names and has no bounds check, so the index must be 0 or 1.
    inline constexpr const char* kModeNames[2] = { "climb_room", "climb_coins" };
    // Log lines
    inline constexpr const char* kEnterValue = "CardGame4: entered, value ";
    inline constexpr const char* kNoSeat = "CardGame4: my seat is not known";
    // Stands before the phase and kPhaseFailedReason after it: for phase 3 the joined line reads
    // "CardGame4: the step of phase 3 failed: " and then the reason.
    inline constexpr const char* kPhaseFailed = "CardGame4: the step of phase ";
    inline constexpr const char* kPhaseFailedReason = " failed: ";
    inline constexpr const char* kBadMessage = "CardGame4: a table message that is not Base64 was dropped";
    inline constexpr const char* kNothingToSend = "CardGame4: nothing to send: ";
    inline constexpr const char* kNothingToSendLeft = "CardGame4: cards left: ";
    inline constexpr const char* kLogSeparator = "|";
    inline constexpr const char* kPlayTooLong = "CardGame4: the play's card text does not fit the record; nothing sent";
    // PlaySelected logs this and returns before it touches the play, so the selection stays as the
    // player left it.
    inline constexpr const char* kMixedRanks = "CardGame4: the selected cards are of more than one rank";
    // Tick appends the view position that SeatToView gave, not the seat number. Map it back before
    // comparing it with other seat numbers in the log.
    inline constexpr const char* kMissingPlayer = "CardGame4: no player at view position ";
    inline constexpr const char* kBadCardId = "CardGame4: a card id outside the card table: ";
    inline constexpr const char* kTooManyCards = "CardGame4: more cards in hand than a seat holds, seat ";
    inline constexpr const char* kTooManyGroups = "CardGame4: more ranks in hand than the groups have columns, seat ";
    inline constexpr const char* kLayoutLog = "CardGame4: laying out my hand";
    inline constexpr const char* kShownAgain = "CardGame4: the seat's text is shown again: ";
    inline constexpr const char* kRoomSettlement = "CardGame4: room settlement";
    inline constexpr const char* kReadyLog = "CardGame4: ready";
    inline constexpr const char* kExitWithVoice = "CardGame4: leaving with the greeting";
    inline constexpr const char* kPhraseDropped = "CardGame4: a quick text that names no voice was dropped: ";
    // Voices: folder, voice set, "/", the avatar kind, then a part
    inline constexpr const char* kVoiceHead = "voice/";
    inline constexpr const char* kVoiceSlash = "/";
    // For names that end in a number or another varying part. The endings below such as
    // kPassEnding and kBombEnding carry ".ogg" already and must not get it twice.
    inline constexpr const char* kVoiceSuffix = ".ogg";
    // Brings its own leading slash, as kGreetingEnding and kPhrasePart do, so kVoiceSlash must not
    // be put before it as well. The trailing underscore waits for a value: 2 and kVoiceSuffix give
    // "/left_2.ogg".
    inline constexpr const char* kFewCardsPart = "/left_";
    inline constexpr const char* kPassEnding = "pass.ogg";
    inline constexpr const char* kGroupSeparator = "x";
    inline constexpr const char* kCardSuffix = "_card.ogg";
    inline constexpr const char* kTripleEnding = "triple.ogg";
    inline constexpr const char* kTriplePart = "triple_";
    inline constexpr const char* kBombEnding = "bomb.ogg";
    inline constexpr const char* kBigBombEnding = "bomb_big.ogg";
    inline constexpr const char* kGreetingEnding = "/greeting.ogg";
    inline constexpr const char* kPhrasePart = "/phrase_";
    // Table texts
    inline constexpr const char* kPassText = "pass";  // a seat text that shows a pass
    // The position carries the meaning: 0 is the male sprite and 1 the female one, so the order
    // must stay.
    inline constexpr const char* kPassSprites[2] = { "pass_male", "pass_female" };
    inline constexpr const char* kPlayStyle = "flat";
    inline constexpr const char* kLastPlaceText = "last";
    inline constexpr const char* kPlacePrefix = "No.";
    inline constexpr const char* kPlaceSuffix = "";
    // Entry i names notice 11 + i: index 0 gives "notice_11" and index 3 gives "notice_14".
    inline constexpr const char* kNoticeTexts[5] = { "notice_11", "notice_12", "notice_13", "notice_14", "notice_15" };
    // Settlement line
    inline constexpr const char* kLinePartSeparator = " ";
    inline constexpr const char* kLineLossHead = "";
    // A number turned into text brings its own minus but no plus, so a gain needs this sign in
    // front: 12 becomes "+12".
    inline constexpr const char* kLineGainHead = "+";
    // Sprites and textures
    inline constexpr const char* kCardFolder = "cards";
    inline constexpr const char* kFacePrefix = "face_";
    inline constexpr const char* kCountSuffix = "_count";
    // The varying part goes between this and kTextureSuffix, as in "tex_12_card"; both underscores
    // are already in the literals.
    inline constexpr const char* kTexturePrefix = "tex_";
    inline constexpr const char* kTextureSuffix = "_card";
    inline constexpr const char* kJokerAlias = "j";    // CountJokers reads this part as kJokerAliasId
    inline constexpr const char* kJokerAliasId = "54";
}

// The view's fixed texts.
namespace game::cardgame4::view_texts
{
    // InvokeRepeating and CancelInvoke find the method by this text, which the compiler can't
    // check. Rename it together with CardGame4View::Tick, or the rules get no more ticks.
    inline constexpr const char* kTickMethod = "Tick";
    inline constexpr const char* kAwakeLog = "CardGame4View: seats ";
    inline constexpr const char* kNoRules = "CardGame4View: no climbing table rules are current";
    inline constexpr const char* kSeatedLog = "CardGame4View: seated ";
    inline constexpr const char* kNoPlayer = "CardGame4View: my player record is not known";
    inline constexpr const char* kNoStandbyMark = "CardGame4View: the standby mark is missing";
    // LoadSeatList logs this in two cases: the prefab did not load, or its clone carries no
    // ItemList.
    inline constexpr const char* kNoSeatList = "CardGame4View: the seat list has no item list";
    // The list's number follows directly: number 2 makes the asset name begin
    // "prefabs/climb_seat_list_2".
    inline constexpr const char* kSeatListPrefix = "prefabs/climb_seat_list_";
    inline constexpr const char* kSeatListSuffix = "";
    inline constexpr const char* kSeatLabelPrefix = "座位 ";
    // ChatText removes this character from the typed words, so they can't add a second separator
    // after the nickname.
    inline constexpr const char* kChatSeparator = ":";
    inline constexpr const char* kChatSuffix = "";
    inline constexpr const char* kChatCooldownTip = "请稍候再发送";
    inline constexpr const char* kChatInputHint = "说点什么吧";
    inline constexpr const char* kHandEffectClips[2] = { "climb_effect_small", "climb_effect_big" };
    inline constexpr const char* kSeatEffectClip = "climb_seat_effect";
    // The 15 is written out here while BindPlaySlots compares with kRowColumns, so a change to
    // that constant needs this text changed too.
    inline constexpr const char* kShortSlotGrid = "CardGame4View: the played-card rows need 15 slots, the scene has ";
    inline constexpr const char* kUnevenSlotGrid = "CardGame4View: a played-card row differs in length from row 0: row ";
    inline constexpr const char* kPanelPositionLog = "CardGame4View: quick chat panel at ";
    // A composite format with three places, so it needs three arguments, in the order they are to
    // be shown.
    inline constexpr const char* kPositionFormat = "({0}, {1}, {2})";
    inline constexpr const char* kStateOff = "0";
    inline constexpr const char* kStateOn = "1";
    // The array takes its length from the list, 25 names at 0 to 24. Code that picks a name by
    // position depends on this order, so add new names at the end.
    inline constexpr const char* kClickNames[] = {
        "climb_settle", "climb_settle_now", "climb_chat_send", "climb_chat_sent", "climb_seat_effect", "climb_mode",
        "climb_chat_sent_move", "climb_quick_close", "climb_screenshot", "climb_auto_off", "climb_auto_on", "climb_quick_phrase",
        "climb_quick_low", "climb_quick_toggle", "climb_none", "climb_leave", "climb_prompt", "climb_rules_button",
        "climb_quick_join", "climb_my_effect_2", "climb_my_effect_3", "climb_play", "climb_sound", "climb_side_panel",
        "climb_side_panel_close",
    };
    inline constexpr const char* kSettleBoxTitle = "结算本局";
    inline constexpr const char* kSettleBoxText = "现在结算本局吗？";
    inline constexpr const char* kSettleBoxData = "climb_settle_box";
    inline constexpr const char* kSoundSprite = "climb_sound";
    inline constexpr const char* kSoundOnSource = "climb_sound_on";
    inline constexpr const char* kSoundOffSource = "climb_sound_off";
    inline constexpr const char* kItemKeyPrefix = "climb_item_";
    inline constexpr const char* kSignPrefix = "+";
    // The second and third captions begin with a space because a value stands before them; values
    // 5, 10 and 2 give "牌 5 计分 10 名次 2".
    inline constexpr const char* kRoomLineCaptions[3] = { "牌 ", " 计分 ", " 名次 " };
    inline constexpr const char* kRoomLineSeat1Caption = "牌分 ";
    inline constexpr const char* kWinSprite = "climb_result_win";
    inline constexpr const char* kLoseSprite = "climb_result_lose";
    inline constexpr const char* kPlaceCaption = "名次 ";
    inline constexpr const char* kPointsCaption = "牌 ";
    inline constexpr const char* kNoPlaceText = "-";
    inline constexpr const char* kLevelCaption = "Lv.";
    inline constexpr const char* kPoolLog = "CardGame4View: making the card pool";
    inline constexpr const char* kDealResultLog = "CardGame4View: the deal result";
    inline constexpr const char* kWinClip = "climb_win";
    inline constexpr const char* kLoseClip = "climb_lose";
    // First of three fragments of one line: seat 3, one empty seat and rank 12 read "dealer draw
    // for seat 3, empty seats before it 1, rank 12".
    inline constexpr const char* kDrawLog = "CardGame4View: dealer draw for seat ";
    inline constexpr const char* kDrawLogEmpty = ", empty seats before it ";
    inline constexpr const char* kDrawLogRank = ", rank ";
    inline constexpr const char* kDrawSkipped = "CardGame4View: the dealer draw needs 3 to 5 players, not ";
    // A method name held as text, like kTickMethod; it must keep the spelling under which
    // CardGame4View.cpp registers the method.
    inline constexpr const char* kDrawDoneMethod = "DealerDrawDone";
    // Start measures this array with sizeof and puts entry i in row i of the quick chat list, so a
    // new phrase needs no count changed there.
    inline constexpr const char* kQuickTexts[] = { "快点吧", "打得好", "好牌", "不好意思，网络不太好", "开始吧" };
}
