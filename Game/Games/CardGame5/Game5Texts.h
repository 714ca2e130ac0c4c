#pragma once
// [SECTION] Game 5's fixed texts: the separator of composed texts (card lists, seat texts,
// clip names; the server uses the same), log lines and the picture names its rules use.

#include <cstdint>

namespace game::cardgame5::texts
{
    inline constexpr const char* kSeparator = "/";
    inline constexpr char16_t kSeparatorChar = u'/';
    // A card-list part that is empty (two separators in a row) counts as id 0, no card.
    inline constexpr const char* kEmptyPart = "";
    inline constexpr const char* kNoCardId = "0";
    inline constexpr const char* kModeRoom = "room";
    inline constexpr const char* kModeCoins = "coins";
    inline constexpr const char* kPhaseFailed = "Game5Rules: drawing phase ";
    inline constexpr const char* kPhaseFailedReason = " failed: ";
    inline constexpr const char* kNoSeat = "Game5Rules: my seat is not known";
    inline constexpr const char* kBadRecordSeat = "Game5Rules: a record names a seat outside 1..5: ";
    inline constexpr const char* kPlayTooLong = "Game5Rules: the selected cards' text is too long to send";
    inline constexpr const char* kSeatedLog = "Game5Rules: seated, level ";
}

namespace game::cardgame5::texts
{
    inline constexpr const char* kLossSign = "-: ";
    inline constexpr const char* kGainSign = "+: ";
    inline constexpr const char* kPartEnd = "  ";
    inline constexpr const char* kTotalLoss = "lost ";
    inline constexpr const char* kTotalGain = "won ";
    inline constexpr const char* kLastPlacePicture = "finish_last";
    inline constexpr const char* kFinishPrefix = "finish_";
}

namespace game::cardgame5::texts
{
    inline constexpr const char* kHandLabelText = "";
    inline constexpr const char* kPlayedLabelText = "";
    inline constexpr const char* kMixedRanksLog = "Game5Rules: the raised cards are of more than one rank";
    inline constexpr const char* kPlayAnimParameter = "play";
    inline constexpr const char* kSeatMarkerParameter = "marker";
    inline constexpr const char* kTickMethod = "OnTick";
    inline constexpr const char* kDrawDoneMethod = "EndFirstPlayerDraw";
    inline constexpr const char* kTableItemPrefix = "ui/game5_table_item_";
    inline constexpr const char* kTableItemSuffix = "";
    inline constexpr const char* kNoTableItemLog = "Game5TableView: the table item has no item list";
    inline constexpr const char* kNoMyPlayerLog = "Game5TableView: no player record of mine";
    inline constexpr const char* kNoReadyObjectLog = "Game5TableView: no ready-state object";
    inline constexpr const char* kTableNumberPrefix = "Table ";
    inline constexpr int32_t kPhraseCount = 6;
    inline constexpr const char* kPhrases[kPhraseCount] = { "Hurry up, please.", "Nice play!", "Well done.",
                                                            "Let's play another round.", "Sorry, I have to go.", "Good luck!" };
    inline constexpr const char* kPlayMode = "play";
    inline constexpr const char* kGradeSoundPrefix = "snd_game5_";
    inline constexpr const char* kGradeSoundA = "grade_a";
    inline constexpr const char* kGradeSoundB = "grade_b";
}

namespace game::cardgame5::texts
{
    inline constexpr const char* kConfirmBox = "g5_confirm_box";
    inline constexpr const char* kConfirmTitle = "Seat record";
    inline constexpr const char* kConfirmText = "Send your seat record now?";
    inline constexpr const char* kChatSuffix = "";
    inline constexpr const char* kChatWaitTip = "Please wait a moment before the next message.";
    inline constexpr const char* kLeaveBox = "g5_leave_box";
    inline constexpr const char* kLeaveTitle = "Leave the table";
    inline constexpr const char* kLeaveTextOwner = "Leaving closes your room. Leave anyway?";
    inline constexpr const char* kLeaveText = "Leave the room?";
    inline constexpr const char* kLeaveRefused = "The room's rounds are not finished yet.";
    inline constexpr const char* kLeavePlaying = "A round is being played; you can leave when it ends.";
    inline constexpr const char* kTraceMarker = ">";
    inline constexpr const char* kResultSoundPrefix = "snd_game5_";
    inline constexpr const char* kWinSound = "win";
    inline constexpr const char* kLossSound = "lose";
    inline constexpr const char* kResultFailedLog = "Game5TableView: the result failed in phase ";
    inline constexpr const char* kResultFailedTrace = ", steps ";
    inline constexpr const char* kResultFailedReason = ": ";
    inline constexpr const char* kResultFailedStage = ", stage ";
    inline constexpr const char* kSignPrefix = "+";
    inline constexpr const char* kNameTopText = "--";
    inline constexpr const char* kLabelA = "A ";
    inline constexpr const char* kLabelB = "  B ";
    inline constexpr const char* kLabelC = "  C ";
    inline constexpr const char* kLabelD = "  D ";
    inline constexpr const char* kMarkedSuffix = " *";
    inline constexpr const char* kLossSprite = "icon_game5_lose";
    inline constexpr const char* kWinSprite = "icon_game5_win";
    inline constexpr const char* kColumn3Label = "Bonus ";
    inline constexpr const char* kColumn1Label = "Cards ";
    inline constexpr const char* kRateLabel = "Rate ";
    inline constexpr const char* kLevelLabel = "Lv.";
    inline constexpr const char* kSeatNamePrefix = "";
}

namespace game::cardgame5::texts
{
    inline constexpr const char* kPassMarker = "0";
    inline constexpr const char* kPassTextA = "Pass";
    inline constexpr const char* kPassTextB = "No";
    inline constexpr const char* kCaptionJokers = "Jokers ";
    inline constexpr const char* kCaptionAnd = ", set ";
    inline constexpr const char* kCaptionCount = "Set ";
    inline constexpr const char* kCardsLeftPrefix = "Cards ";
    inline constexpr const char* kSoundFolder = "game5";
    inline constexpr const char* kClipPrefix = "voice_";
    inline constexpr const char* kClipFewCards = "left_";
    inline constexpr const char* kClipSuffix = "_v";
    inline constexpr const char* kClipBig = "big";
    inline constexpr const char* kClipRank = "_rank_";
    inline constexpr const char* kClipTriple = "triple";
    inline constexpr const char* kClipBomb = "bomb";
    inline constexpr const char* kClipPass = "pass";
    inline constexpr const char* kClipPhrase = "_phrase";
    inline constexpr const char* kNoClipPlayerLog = "Game5Rules: no player at the playing seat";
}
