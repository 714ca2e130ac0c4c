#pragma once
// The JSON card game's fixed texts: the scene's action names, the seat-group prefab's name
// parts, the card-count key and prefix, the JSON member names of the state records (the
// loopback table script builds its states from them) and the log lines. Plain characters,
// shared with the tests and the loopback script.

namespace game::jsoncard::texts
{
    // [SECTION] Actions (the first name part of a clicked item)
    inline constexpr const char* kBaseAction = "action";
    inline constexpr const char* kQuickJoinAction = "quick_join";
    inline constexpr const char* kPlayAction = "play";
    inline constexpr const char* kPassAction = "pass";
    inline constexpr const char* kCommand2Action = "command2";

    // [SECTION] Resources and item texts
    inline constexpr const char* kSeatGroupPrefix = "pnl_json_seats";
    inline constexpr const char* kSeatGroupSuffix = "p";
    inline constexpr const char* kCountKey = "card_count";
    inline constexpr const char* kCountPrefix = "x";

    // [SECTION] JSON members (the record field names)
    inline constexpr const char* kStateKind = "stateKind";
    inline constexpr const char* kPhase = "phase";
    inline constexpr const char* kTurnSeat = "turnSeat";
    inline constexpr const char* kSeats = "seats";
    inline constexpr const char* kLastSeat = "lastSeat";
    inline constexpr const char* kSeatValue = "seatValue";
    inline constexpr const char* kHand = "hand";
    inline constexpr const char* kDone = "done";
    inline constexpr const char* kShownCard = "shownCard";

    // [SECTION] Log lines
    inline constexpr const char* kStateLog = "JsonCardGame: state kind ";
    inline constexpr const char* kSettleLog = " scores ";
    inline constexpr const char* kSettledLog = "JsonCardGame: settled";
    inline constexpr const char* kShortSeatsLog = "JsonCardGame: the state has fewer seats than the table has players; nothing is settled";
    inline constexpr const char* kSeatedLog = "JsonCardGame: seated state changed";
    inline constexpr const char* kCountdownLog = "JsonCardGame: countdown ";
    inline constexpr const char* kCountdownEndLog = " expired";
    inline constexpr const char* kAwakeLog = "JsonCardGameView: awake";
    inline constexpr const char* kStartLog = "JsonCardGameView: started";
    inline constexpr const char* kStateShownLog = "JsonCardGameView: state shown";
    inline constexpr const char* kClickLog = "JsonCardGameView: click ";
    inline constexpr const char* kItemLog = "JsonCardGameView: item shown";
    inline constexpr const char* kNoSeatGroupLog = "JsonCardGameView: no seat group prefab ";
    inline constexpr const char* kNoSeatViewsLog = "JsonCardGameView: the seat group prefab has no seat views";
    inline constexpr const char* kBadCardLog = "JsonCardGameView: card index out of range: ";
}
