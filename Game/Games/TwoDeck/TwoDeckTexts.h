/*
 * Names the literal pieces from which the two-deck table puts together its log lines, notices,
 * object names and asset names. It holds data and no logic: the constants are inline, so every
 * source that includes the header shares one definition. A text that ends in a blank or a colon is
 * meant to be continued by a value, and a text that opens with an underscore follows an earlier
 * part of a name. The Chinese texts are plain narrow literals, so source and execution character
 * set both have to be UTF-8. The arrays are read by position, which makes the order of their
 * entries part of their meaning.
 */
#pragma once
// [SECTION] The fixed texts of the two-deck (108-card) table: card and list texts, suit
// names, the table's flag and title texts, the outcome line names, the intake's, sending's
// and bidding's log lines, the asset names of card images, textures, tier images and the
// bid-reached sound, and the leave voice line's parts. Card image names use the card's
// image index + 1.

namespace game::twodeck::texts
{
    // [SECTION] Cards, the table and the record intake
    inline constexpr const char* kCardTexts[4] = { "card suit=", " face=", " group=", " order=" };
    // The leading blank belongs to the text, here and in kCardsItem, so the pieces can be joined
    // without adding one.
    inline constexpr const char* kCardsHead = " cards:";
    inline constexpr const char* kCardsItem = " [";
    inline constexpr const char* kCardsSeparator = ",";
    // The position picks the name, 0 for diamonds up to 3 for spades. BindItem treats
    // record.trumpSuit 0 as having no sprite, so check the offset before using that field as an
    // index here.
    inline constexpr const char* kSuitNames[4] = { "diamonds", "clubs", "hearts", "spades" };
    inline constexpr const char* kExtractErrorText = "TwoDeckRules.ExtractRuns: ";
    inline constexpr const char* kFlagTexts[2] = { "twodeck_standard", "twodeck_marked" };
    // Seated three players, seated four, open three, open four, open four with the lowered
    // thresholds.
    inline constexpr const char* kTitleTexts[5] = { "两副牌 - 三人房", "两副牌 - 四人房", "两副牌 - 三人场",
                                                    "两副牌 - 四人场", "两副牌 - 四人场（低叫）" };
    // Runs from the best result to the worst, so the sizes mirror around the middle: position 0 is
    // the big win, 2 the small win, 3 the small loss and 5 the big loss.
    inline constexpr const char* kOutcomeLineNames[6] = { "win_big", "win", "win_small", "lose_small", "lose", "lose_big" };
    inline constexpr const char* kBadRecordText = "TwoDeckRules: table record dropped: ";
    // Stands before the record type, with kHandlerErrorMiddle after it: type 7 reads "record type
    // 7 failed: " and then the detail.
    inline constexpr const char* kHandlerErrorText = "TwoDeckRules: record type ";
    inline constexpr const char* kHandlerErrorMiddle = " failed: ";

    // [SECTION] Sending and the play button
    inline constexpr const char* kBurialCountError = "TwoDeckRules: the kitty needs 8 cards, raised: ";
    inline constexpr const char* kRaisedCountInfo = "TwoDeckRules: raised cards: ";
    inline constexpr const char* kPlayCheckInfo = "TwoDeckRules: play allowed: ";

    // [SECTION] Card images, textures and sprites
    inline constexpr const char* kCardSpriteFolder = "twodeck/cards";
    // By the plus-one rule, image index 0 belongs to card_1 and index 9 to card_10.
    inline constexpr const char* kCardSpritePrefix = "card_";
    inline constexpr const char* kPointCardPrefix = "point_card_";
    inline constexpr const char* kPointCardSuffix = "_s";
    inline constexpr const char* kTexturePrefix = "twodeck/tex_";
    inline constexpr const char* kTextureSuffix = "";

    // [SECTION] Bidding and table requests
    inline constexpr const char* kRaiseBidInfo = "TwoDeckRules: bid choice up";
    inline constexpr const char* kLowerBidInfo = "TwoDeckRules: bid choice down";
    // Multiplier images: 2, 4, anything else.
    inline constexpr const char* kMultiplierDouble = "bid_tier_2";
    inline constexpr const char* kMultiplierQuadruple = "bid_tier_4";
    inline constexpr const char* kMultiplierSingle = "bid_tier_1";
    inline constexpr const char* kBidReachedSound = "snd_twodeck_bid_reached";
    inline constexpr const char* kLeaveVoicePrefix = "voice_leave_";
    inline constexpr const char* kLeaveVoiceSeparator = "_";
    inline constexpr const char* kLeaveVoiceSuffix = "_v";
    inline constexpr const char* kReadyInGameWarning = "TwoDeckRules: ready refused, the game is running";
    inline constexpr const char* kReadyStateError = "TwoDeckRules: ready refused in player state ";

    // [SECTION] Table entry, seat sync and resets
    inline constexpr const char* kTableEnterInfo = "TwoDeckRules: table entered";
    inline constexpr const char* kTableResetInfo = "TwoDeckRules: table reset";
    inline constexpr const char* kMarkedPlayerText = "marked";  // in the user's second text: flag text B
    inline constexpr const char* kRuleTextIgnored = "TwoDeckRules: rule digits kept, rule text: ";
    inline constexpr const char* kSeatedInfo = "TwoDeckRules: seated, player value ";
    inline constexpr const char* kNoSeatError = "TwoDeckRules: seat sync without a seat";
    inline constexpr const char* kDealResetInfo = "TwoDeckRules: deal reset";
    inline constexpr const char* kTableUiResetInfo = "TwoDeckRules: table ui reset";

    // [SECTION] Voice lines and the deal and bidding updates
    inline constexpr const char* kPlayVoicePrefix = "voice_play_";
    inline constexpr const char* kVoiceSeparator = "_";
    // Closes a line that ends in a number, as in OnBurial, where trump suit 2 gives "_trump_2_n".
    inline constexpr const char* kNumberEnd = "_n";
    inline constexpr const char* kDealLine = "_deal";
    inline constexpr const char* kPassVoicePrefix = "voice_pass_";
    inline constexpr const char* kPassLine = "_pass";
    inline constexpr const char* kFirstCallLine = "_call_first";
    inline constexpr const char* kLaterCallLine = "_call_more";
    inline constexpr const char* kPassImage = "bid_pass";
    inline constexpr const char* kUserBidsInfo = "TwoDeckRules: the user bids, current bid ";
    inline constexpr const char* kBidStepsInfo = "TwoDeckRules: bid steps left ";
    inline constexpr const char* kProposedBidText = "TwoDeckRules: proposed bid ";
    // The two placeholders touch, so the blank has to come from the second value. With 80 and
    // kOpeningLimitEnd filled in, it reads "起手限制 80 points".
    inline constexpr const char* kOpeningLimitFormat = "起手限制 {0}{1}";
    inline constexpr const char* kOpeningLimitEnd = " points";

    // [SECTION] The play update and the kitty
    inline constexpr const char* kKittyInfo = "TwoDeckRules: kitty refresh";
    inline constexpr const char* kKittyCountError = "TwoDeckRules: the kitty does not hold 8 cards: ";
    inline constexpr const char* kKittyViewInfo = "TwoDeckRules: kitty shown, top view ";

    // [SECTION] The trump choice and the burial
    inline constexpr const char* kTrumpChoiceLine = "_trump_choose";
    // Only the opening of a line: OnBurial adds the trump suit's number and kNumberEnd. It must
    // keep both underscores, or the number runs into the word before it.
    inline constexpr const char* kTrumpMiddle = "_trump_";
    // Followed by the view position of the seat to bury, where 1 is the user's own.
    inline constexpr const char* kBurialInfo = "TwoDeckRules: burial, declarer view ";
    inline constexpr const char* kTrickMarkerChild = "TrickMark";
    inline constexpr const char* kDeclarerLeadLine = "_lead_turn";
    inline constexpr const char* kNoTrumpSound = "snd_twodeck_no_trump";

    // [SECTION] The hand result
    inline constexpr const char* kSeatTotalInfo = "TwoDeckRules: seat total ";
    inline constexpr const char* kNoResultPlayerError = "TwoDeckRules: no player at view position ";
    inline constexpr const char* kResultSeatInfo = "TwoDeckRules: result, declarer seat ";

    // [SECTION] The deal-end reveal
    inline constexpr const char* kRevealInfo = "TwoDeckRules: revealed cards, count ";

    // [SECTION] Play voices: the line after the speaker's value
    inline constexpr const char* kBigJokerLine = "_joker_big";
    inline constexpr const char* kSmallJokerLine = "_joker_small";
    inline constexpr const char* kPairRunLine = "_pairs_run";
    // Complete as it stands; it merely shares its beginning with kLeadMiddle, so a change to one
    // does not reach the other.
    inline constexpr const char* kTrumpLeadLine = "_lead_trump";
    inline constexpr const char* kLeadMiddle = "_lead_";
    inline constexpr const char* kSingleLeadEnd = "_single";
    inline constexpr const char* kPairLeadEnd = "_pair";
    inline constexpr const char* kSeveralCardsLine = "_lead_several";
    inline constexpr const char* kTrumpOnLeadLine = "_trump_on";
    inline constexpr const char* kOffLeadLine = "_off_lead";

    // [SECTION] The table view
    inline constexpr const char* kSeatListPrefab = "twodeck/SeatList";
    // A method name held as text. The compiler does not tie it to the method, so a rename must be
    // made in both places; a stale name still builds.
    inline constexpr const char* kTickMethod = "Tick";
    inline constexpr const char* kSeatCountInfo = "TwoDeckTableView: seats ";
    inline constexpr const char* kNoSeatViewsError = "TwoDeckTableView: no seat views";
    inline constexpr const char* kStartInfo = "TwoDeckTableView: start";
    inline constexpr const char* kSeatNumberPrefix = "桌号 ";
    inline constexpr const char* kTopViewInfo = "TwoDeckTableView: top view ";
    inline constexpr const char* kCameraInfo = "TwoDeckTableView: camera toggled, declarer in top view ";
    inline constexpr const char* kTopPanelMoved = "TwoDeckTableView: the panel moved for the top view";
    inline constexpr const char* kSeatItemStateInfo = "TwoDeckTableView: seat item states ";
    inline constexpr const char* kTweenGoalError = "TwoDeckTableView: tween to ";
    // Tells the player that this room's hands have all been played.
    inline constexpr const char* kRoomQuotaNotice = "本房间的局数已打完";
    inline constexpr const char* kNoReadyMarkError = "TwoDeckTableView: no unseated ready mark";
    inline constexpr const char* kNoPlayerInfo = "TwoDeckTableView: no player record";
    inline constexpr const char* kNotACardError = "TwoDeckTableView: not a card: ";
    inline constexpr const char* kKittyObjectName = "KittyCards";
    inline constexpr const char* kChatSeparator = "/";
    inline constexpr const char* kChatEnd = "";
    // Asks the player to wait a little before sending again; the rules' tick counts chatCooldown
    // down by one each time until it is 0.
    inline constexpr const char* kChatCooldownText = "请稍候再发送";
    inline constexpr const char* kOffText = "0";  // the state texts of the toggle items
    inline constexpr const char* kOnText = "1";
    inline constexpr const char* kEndFlagError = "TwoDeckTableView: layout after the hand end at ";
    inline constexpr const char* kSoundTag = "snd";
    inline constexpr const char* kCardPart = "card";
    inline constexpr const char* kChangeTableInfo = "TwoDeckTableView: change table";
    inline constexpr const char* kNoRevealInfo = "TwoDeckTableView: no revealed cards";
    inline constexpr const char* kNoRevealedArrayInfo = "TwoDeckTableView: no reveal yet";
    // Says that there are no cards to note yet.
    inline constexpr const char* kNoCardsNotice = "暂无可记的牌";
    inline constexpr const char* kRecordQueryInfo = "TwoDeckTableView: record query ";
    inline constexpr const char* kRecordRowsInfo = "TwoDeckTableView: record rows ";
    inline constexpr const char* kLeaveTitle = "离开牌桌";
    inline constexpr const char* kLeaveText = "确定要离开吗？";
    // Warns that leaving closes the room for everyone; kMemberPrompt only says that the player
    // will leave.
    inline constexpr const char* kOwnerPrompt = "离开后房间将为所有人关闭。";
    inline constexpr const char* kMemberPrompt = "您将离开房间。";
    // Says that the room's games are not over yet, while kHandRunningPrompt asks the player to
    // wait for the current hand to end.
    inline constexpr const char* kCannotLeavePrompt = "本房间的牌局还没有结束。";
    inline constexpr const char* kHandRunningPrompt = "请等待本局结束。";
    inline constexpr const char* kOutcomeStatePrefix = "outcome_";
    // Position i holds the text numbered i + 1, so position 0 is s1 and position 10 is s11. There
    // are eleven states against six kOutcomeLineNames, so an index into one array does not fit the
    // other.
    inline constexpr const char* kOutcomeStates[11] = { "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9", "s10", "s11" };
    inline constexpr const char* kOutcomeInfo = "TwoDeckTableView: outcome, broken ";
    inline constexpr const char* kPairRunSound = "snd_twodeck_pairs_run";
    inline constexpr const char* kSeatHintChild = "TrumpHint";
    inline constexpr const char* kTrickPointsSound = "snd_twodeck_trick_points";
    inline constexpr const char* kPointEffectSound = "snd_twodeck_points";
    inline constexpr const char* kNoKittyPointsSound = "snd_twodeck_kitty_none";
    inline constexpr const char* kFactorOneSound = "snd_twodeck_kitty_x1";
    inline constexpr const char* kFactorTwoSound = "snd_twodeck_kitty_x2";
    inline constexpr const char* kHighFactorSound = "snd_twodeck_kitty_high";
    // The first text opens the line and the second stands between its two numbers: 10 and 20 give
    // "kitty points 10, points gained 20".
    inline constexpr const char* kKittySummaryTexts[2] = { "TwoDeckTableView: kitty points ", ", points gained " };
    // The blanks around the sign are part of this text and of kEqualsText; kPlusText has none, so
    // it sits tight against its neighbours.
    inline constexpr const char* kTimesText = " x ";
    inline constexpr const char* kEqualsText = " = ";
    // The view binding's signed amounts use a separate kPlus of their own, so changing this text
    // leaves them as they are.
    inline constexpr const char* kPlusText = "+";
    // BindItem puts the trump suit's number after this and then kTrumpSpriteSuffix. Suit 0 never
    // gets that far, so no image is needed for it.
    inline constexpr const char* kTrumpSpritePrefix = "trump_suit_";
    inline constexpr const char* kTrumpSpriteSuffix = "";
    inline constexpr const char* kHandEndInfo = "TwoDeckTableView: hand end, kitty to the opponents";
    inline constexpr const char* kNoSeatListsInfo = "TwoDeckTableView: no seat lists";
}
