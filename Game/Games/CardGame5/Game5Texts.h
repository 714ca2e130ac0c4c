#pragma once
// [SECTION] Game 5's fixed texts: the separator of composed texts (card lists, seat texts,
// clip names; the server uses the same), log lines and the picture names its rules use.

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
