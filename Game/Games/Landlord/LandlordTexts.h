#pragma once
// The landlord game's fixed texts.

#include <stdint.h>

namespace game::landlord::texts
{
    inline constexpr const char* kSeatName = "Player";  // a seat's name until the table names it
}

namespace game::landlord::texts
{
    // The wild-card chooser: the weights shown by name, and the notice before the wild rank.
    inline constexpr int32_t kNamedWeights[] = { 10, 11, 12, 13, 20 };
    inline constexpr const char* kWeightNames[] = { "J", "Q", "K", "A", "2" };
    inline constexpr const char* kWildNotice = "Wild this round: ";
}

namespace game::landlord::texts
{
    // The result panel: the six detail prefixes and the two result clips.
    inline constexpr const char* kMultiplierPrefix = "Bottom cards x";
    inline constexpr const char* kBidPrefix = "Bid: ";
    inline constexpr const char* kBombPrefix = "Bombs x";
    inline constexpr const char* kAmountPartPrefix = "Base: ";
    inline constexpr const char* kSpringPrefix = "Spring: ";
    inline constexpr const char* kAmountPrefix = "Total: ";
    inline constexpr const char* kWinSound = "landlord_win";
    inline constexpr const char* kLoseSound = "landlord_lose";
}

namespace game::landlord::texts
{
    // The table view: its log lines, notices, bubbles, the clips and the play animation.
    inline constexpr const char* kPlayAnimation = "Base.landlord_play";
    inline constexpr const char* kCardSound = "landlord_card";
    inline constexpr const char* kRevealSound = "landlord_reveal";
    inline constexpr const char* kBadPlayersLog = "landlord: the player list does not parse: ";
    inline constexpr const char* kNoSeatLog = "landlord: no player at seat ";
    inline constexpr const char* kDealLog = "landlord: deal ";
    inline constexpr const char* kDealNotice = "Dealing";
    inline constexpr const char* kRedealBubble = "Nobody called: dealing again";
    inline constexpr const char* kRedealNotice = "Dealing again";
    inline constexpr const char* kJokerNoticeA = "Jokers in the bottom cards: ";
    inline constexpr const char* kJokerNoticeB = ", multiplier x";
    inline constexpr const char* kRefusedNotice = "Those cards do not beat the last play";
    inline constexpr const char* kNoCardsNotice = "Choose the cards to play first";
    inline constexpr const char* kNothingToSendNotice = "Those cards make no play";
    inline constexpr const char* kNoHintNotice = "Nothing beats the last play";
    inline constexpr const char* kLeaderPassNotice = "You lead: you cannot pass";
    inline constexpr const char* kOutOfCardsLabel = "Done";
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
    inline constexpr const char* kLeaveTitle = "Leave the room";
    inline constexpr const char* kLeaveOwnerData = "dissolve";
    inline constexpr const char* kLeaveMemberData = "leave";
    inline constexpr const char* kLeaveText = "Leave the room before it begins?";
    inline constexpr const char* kLeaveRefusedText = "The room is under way: it cannot be left now";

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
    inline constexpr const char* kKindWords[] = { "nocall", "call", "pass", "", "double", "", "rob" };
    inline constexpr const char* kKindBubbles[] = { "No call", "Call", "Pass", "", "Double", "No double", "Rob" };
    inline constexpr const char* kKindBubbleSuffix = " points";
    inline constexpr const char* kSharedNotice = "The stakes double";
    inline constexpr const char* kRocketNotice = "Rocket!";
    inline constexpr const char* kCountBubbleA = "Only ";
    inline constexpr const char* kCountBubbleB = " cards left";
    inline constexpr const char* kOutOfCardsBubble = "Out of cards";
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
