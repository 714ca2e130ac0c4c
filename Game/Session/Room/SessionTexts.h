#pragma once
// [SECTION] SessionTexts: the fixed texts of the router, the room screen and the room
// records (log lines, notices, titles, the room key separator, the saved room file's name
// and the room number's pad, the room error texts, the unknown-player text), chosen once.
// Nothing here is a secret: the session text and message bodies are never part of a line.

#include <iterator>

#include "Game/GameImages.h"

namespace game::session_texts
{
    // [SECTION] Room records
#define MORVA_SESSION_TEXT(name, text) \
    inline Ref<System::String> name() { return QUORAX_STR(text); }
    MORVA_SESSION_TEXT(UnknownPlayer, "Unknown player")
    MORVA_SESSION_TEXT(KeySeparator, "_")
    MORVA_SESSION_TEXT(RoomNumberPad, "0")
    MORVA_SESSION_TEXT(SavedRoomFile, "/saved_room_")
    inline constexpr int32_t kSavedRoomVersion = 7;

    // [SECTION] Router notices and message boxes
    MORVA_SESSION_TEXT(BoxTitle, "Notice")
    MORVA_SESSION_TEXT(ClubResultFormat, "Club request finished: {0} / {1}")
    MORVA_SESSION_TEXT(EntryRefused, "The table could not be entered.")
    MORVA_SESSION_TEXT(RoomEntryFormat, "You are still in the room {0}.")
    MORVA_SESSION_TEXT(RoomEntryUnknown, "The room could not be entered.")
    MORVA_SESSION_TEXT(ServerNotice, "A message from the server.")
    MORVA_SESSION_TEXT(CoinsTaken, "Your coins were corrected by the server.")
    MORVA_SESSION_TEXT(ConnectionEnded, "The connection to the game server was closed.")
    MORVA_SESSION_TEXT(SessionRejected, "Your session was rejected; please sign in again.")
    MORVA_SESSION_TEXT(SessionElsewhere, "Your account signed in on another device.")
    MORVA_SESSION_TEXT(SessionExpired, "Your session has expired; please sign in again.")
    MORVA_SESSION_TEXT(SessionBusy, "The server is busy; please wait.")

    // [SECTION] Dispatcher notices
    MORVA_SESSION_TEXT(MemberJoinedA, "Player ")
    MORVA_SESSION_TEXT(MemberJoinedB, " joined the room.")
    MORVA_SESSION_TEXT(MemberLeftA, "Player ")
    MORVA_SESSION_TEXT(MemberLeftB, " left the room.")
    MORVA_SESSION_TEXT(VoteFailedA, "The vote failed: ")
    MORVA_SESSION_TEXT(VoteFailedB, ".")
    MORVA_SESSION_TEXT(VotePassedA, "The vote passed: ")
    MORVA_SESSION_TEXT(VotePassedB, ".")
    MORVA_SESSION_TEXT(VotePassedEvent, "room_vote_passed")
    MORVA_SESSION_TEXT(NoQueriedRoom, "The room was not found.")
    MORVA_SESSION_TEXT(ScoreChangeA, "Your room cards changed by ")
    MORVA_SESSION_TEXT(ScoreChangeB, ".")
    MORVA_SESSION_TEXT(RoomNotice5026, "The room's rules were changed.")
    MORVA_SESSION_TEXT(RoomNotice5027, "The room's seats were changed.")
    MORVA_SESSION_TEXT(RoomNotice5028, "The room was updated.")
    MORVA_SESSION_TEXT(RoomNotice5034, "The room's owner changed.")
    MORVA_SESSION_TEXT(MemberOffline, " is offline.")
    MORVA_SESSION_TEXT(LeftBegunRoom, " left the room that has begun.")

    // [SECTION] Room screen
    MORVA_SESSION_TEXT(QueryFailedPrefix, "Room query failed: ")
    MORVA_SESSION_TEXT(RoomTitleQueried, "Room record")
    MORVA_SESSION_TEXT(RoomTitleClub, "Club room")
    MORVA_SESSION_TEXT(RoomTitlePrefix, "Room ")
    MORVA_SESSION_TEXT(CardPrefix, "Cards: ")
    MORVA_SESSION_TEXT(RoundsSuffix, " rounds")
    MORVA_SESSION_TEXT(SeatsSuffix, " players")
    MORVA_SESSION_TEXT(RoomEnding, "All rounds are played; the room is closing.")
    MORVA_SESSION_TEXT(VoteTitle, "Room vote")
    MORVA_SESSION_TEXT(VoteText, "A player asks to end the room. Do you agree?")
    MORVA_SESSION_TEXT(VoteData, "room_vote")  // the vote box's id

    // [SECTION] Room rules: line suffixes, summary texts, log lines
    MORVA_SESSION_TEXT(RulesSeparator, "\n")
    MORVA_SESSION_TEXT(RulesRoundsSuffix, " rounds")
    MORVA_SESSION_TEXT(RulesHandsSuffix, " hands")  // variant G's rounds line
    MORVA_SESSION_TEXT(RulesMultiplierSuffix, "x score")
    MORVA_SESSION_TEXT(RulesSummaryS1, " rounds, played ")
    MORVA_SESSION_TEXT(RulesSummaryS2, " of ")
    MORVA_SESSION_TEXT(RulesSummaryS3, ", ")
    MORVA_SESSION_TEXT(RulesRoomPrefix, "Room number: ")
    MORVA_SESSION_TEXT(RulesOwnerPrefix, "Owner: ")
    MORVA_SESSION_TEXT(RulesCapSuffix, " points cap")       // variant D's table value
    MORVA_SESSION_TEXT(RulesLeftPrefix, "Cards left: ")    // variant E's text
    MORVA_SESSION_TEXT(RulesLeftSuffix, ".")
    MORVA_SESSION_TEXT(RulesReadFailed, "Room rules could not be read: ")
    MORVA_SESSION_TEXT(RulesLogSeparator, " | ")
    MORVA_SESSION_TEXT(RulesUnknownType, "No room rules for game type ")

    // [SECTION] Room option helper
    MORVA_SESSION_TEXT(OptionIndexPast, "The option position is past the option text, whose length is ")
    MORVA_SESSION_TEXT(RatioDefault, "1")
    MORVA_SESSION_TEXT(RatioEmpty, "Please enter a ratio; 1 is used.")
    MORVA_SESSION_TEXT(RatioOutOfRange, "The ratio must be between 0.01 and 99.")
    MORVA_SESSION_TEXT(RatioNotANumber, "The ratio must be a number.")

    // [SECTION] Room panels
    MORVA_SESSION_TEXT(SessionPrefab, "session_panel")  // the session prefab's asset name
    MORVA_SESSION_TEXT(RoomPanelPrefix, "room_panel_")  // + game type: a game's room panel prefab
    MORVA_SESSION_TEXT(RoomPanelSuffix, "")
    MORVA_SESSION_TEXT(InfoTitleRoom, "Open a room")
    MORVA_SESSION_TEXT(InfoTitleClub, "Open a club room")
    MORVA_SESSION_TEXT(TabObjectName, "tab")
    MORVA_SESSION_TEXT(QueriedStartPrefix, "Started ")
    MORVA_SESSION_TEXT(QueriedEndPrefix, "Ended ")
    MORVA_SESSION_TEXT(CurrentOpenPrefix, "Opened ")
    MORVA_SESSION_TEXT(CurrentClosePrefix, "Closes ")
    MORVA_SESSION_TEXT(ResultDateFormat, "yyyy-MM-dd HH:mm")
    MORVA_SESSION_TEXT(ResultIdPrefix, "ID ")
    MORVA_SESSION_TEXT(ResultScoreTimes, " x ")
    MORVA_SESSION_TEXT(ResultScoreEnd, "")
    MORVA_SESSION_TEXT(ResultSign, "+")

    // [SECTION] Room panel lifecycle: the room-code view
    MORVA_SESSION_TEXT(NoCode, "none")  // a code that hides the room-code view
    MORVA_SESSION_TEXT(CodeCountPrefix, "Waiting: ")
    MORVA_SESSION_TEXT(CodeCountSuffix, " players")
    MORVA_SESSION_TEXT(CodeHintRoom, "Share the room number to invite players.")
    MORVA_SESSION_TEXT(CodePrefix, "Code ")
    MORVA_SESSION_TEXT(CodeHintCode, "Enter the code to join.")

    // [SECTION] Room item binding: placeholders, prefixes and the seat-state sprite's name
    MORVA_SESSION_TEXT(ItemPlaceholder, "-")
    MORVA_SESSION_TEXT(ItemNoSeat, "Waiting")
    MORVA_SESSION_TEXT(SeatSpritePrefix, "seat_state_")
    MORVA_SESSION_TEXT(SeatSpriteSuffix, "")
    MORVA_SESSION_TEXT(HandlerPrefix, "No. ")
    MORVA_SESSION_TEXT(HandlerSuffix, "")
    MORVA_SESSION_TEXT(TotalFiller, "--")
    MORVA_SESSION_TEXT(DataPrefix, "ID ")
    MORVA_SESSION_TEXT(EntryUnlimited, "Unlimited")

    // [SECTION] Room panel commands: labels, boxes and the dialog key
    MORVA_SESSION_TEXT(MemberActionTitle, "Choose a player")
    MORVA_SESSION_TEXT(RearrangeTitle, "Drag the seats to swap them")
    MORVA_SESSION_TEXT(RulesBoxTitle, "Room rules")
    MORVA_SESSION_TEXT(RulesBoxText, "The owner sets the rules when the room is opened.")
    MORVA_SESSION_TEXT(RulesBoxData, "room_rules")  // the rules box's id
    MORVA_SESSION_TEXT(DismissKey, "room_dismiss")  // the box id of the dialog whose yes sends 5012
    MORVA_SESSION_TEXT(DismissTitle, "Dismiss the room")
    MORVA_SESSION_TEXT(DismissText, "Dismiss the room for every player?")
    MORVA_SESSION_TEXT(SeatButton, "seat")  // kSeatButton below
    MORVA_SESSION_TEXT(RoomNumberInput, "room_number_input")  // the room-number input's name part 0
    MORVA_SESSION_TEXT(SeatSeparator, " -> ")

    // [SECTION] Senders and shares
    MORVA_SESSION_TEXT(InviteBegun, "The room has begun; come and watch.")
    MORVA_SESSION_TEXT(InvitePrefix, "Room ")
    MORVA_SESSION_TEXT(InviteSuffix, ", come and play")
    MORVA_SESSION_TEXT(InviteSeparator, " - ")
    MORVA_SESSION_TEXT(ShotFile, "room_shot.png")       // kind 0
    MORVA_SESSION_TEXT(ShotResultSuffix, "_result.png")  // kind 1: the game's name and this
    MORVA_SESSION_TEXT(PathSeparator, "/")

    // [SECTION] Room times: month, day, hour and minute are each followed by one of these.
    MORVA_SESSION_TEXT(TimeAfterMonth, "/")
    MORVA_SESSION_TEXT(TimeAfterDay, " ")
    MORVA_SESSION_TEXT(TimeAfterHour, ":")
    MORVA_SESSION_TEXT(TimeAfterMinute, "")
#undef MORVA_SESSION_TEXT

    // [SECTION] The room error texts, indexed by the error code of a failed room query.
    inline constexpr const char* kRoomErrors[] = {
        "The room does not exist.",
        "The room is full.",
        "The room has ended.",
        "The room has already begun.",
        "You are already in another room.",
        "Not enough room cards.",
        "The room number is invalid.",
        "The room was closed by its owner.",
        "You were removed from the room.",
        "The room's game is not available.",
        "The room's server is busy.",
        "The room belongs to a club you are not in.",
        "The club has no room cards left.",
        "The room's rules are not supported by this version.",
        "You cannot join your own room twice.",
        "The room is being dissolved.",
        "The room's seat is taken.",
        "Your account cannot join rooms now.",
        "The room has expired.",
        "The room's query failed.",
        "The room is locked.",
        "The room needs a newer client.",
        "Too many rooms are open.",
        "The room's owner is offline.",
        "The room is reserved.",
        "Your location could not be checked.",
        "A player nearby is already in the room.",
        "The room's entry limit was reached.",
        "The room's game is being updated.",
        "The room is not open yet.",
        "Unknown room error.",
    };
    inline constexpr int32_t kRoomErrorCount = (int32_t)(sizeof(kRoomErrors) / sizeof(kRoomErrors[0]));
    static_assert(kRoomErrorCount == 31);

    // [SECTION] Room rules: each variant's texts T1, T2, ... (entry n - 1 is Tn). A null
    // entry is a text another variant shows, named beside it.
    inline constexpr const char* kRulesA[] = {
        "Dealer doubles", "Self-drawn only", "Bonus flowers", "Open hands", "Quick rounds", "Voice chat",
    };
    inline constexpr const char* kRulesB[] = {
        "Score cap", "No cap", "Pass allowed", "Must follow", "Fixed seats",
    };
    inline constexpr const char* kRulesC[] = {
        "Any win", "Big wins only", "Free seats", "Fixed seats", "No bonus round", "One bonus round", "Two bonus rounds",
    };
    inline constexpr const char* kRulesD[] = {
        "Standard deal", "Fast deal", "Scores shown", "Scores hidden", "Classic", "Open start", "Three players",
        "Bid start", "Four players", "Team play", "Two players",
    };
    inline constexpr const char* kRulesE[] = {
        "Discard win", "Self-drawn doubles", "Dealer stays", "Eight-card start", "Thirteen-card start", "Long game",
        "Fixed dealer", "Points game", "Winds on", "Chain bonus", "Tile bonus",
        nullptr,  // C's T1
        "Two-fan minimum", "Three-fan minimum", "Free play", "Wild tiles", "Big hands", "Single cap", "Double cap",
        "Cap on", "Cap off",
    };
    inline constexpr const char* kRulesF[] = {
        "Pass on", "Pass off", "Bid by score", "Bid by turn", "Free bid", "Plain bombs", "Double bombs",
        "Triple bombs", "Hands shown", "Hands hidden",
    };
    inline constexpr const char* kRulesG[] = {
        "Three decks", "Two decks", "One deck", "Mixed decks",
        nullptr,  // F's T8
        "Last hand counts double",
    };
    static_assert(std::size(kRulesA) == 6 && std::size(kRulesB) == 5 && std::size(kRulesC) == 7 && std::size(kRulesD) == 11 &&
                  std::size(kRulesE) == 21 && std::size(kRulesF) == 10 && std::size(kRulesG) == 6);
    // Variant D's values of option 31.
    inline constexpr int32_t kRulesDValues[6] = { 0, 10, 20, 50, 100, 200 };

    // [SECTION] The room items' keys (key n is entry n) and the click names (name n is entry
    // n). One text is key 8 (the seat avatars, "seat#<n>"), name 0 (the way back) and the
    // whole name of the seat button, whose image key 8 shows in the member-action mode.
    inline constexpr const char* kSeatButton = "seat";
    inline constexpr const char* kItemKeys[] = {
        "finished_rounds", "total_rounds", "room_number", "card_count", "variant_name", "seat_state", "seat_name",
        "seat_view",       kSeatButton,    "handler",     "seat_total", "data_text",    "round_number", "round_action",
        "round_direction", "round_score",  "entry_first", "entry_second", "entry_number", "entry_style",
    };
    inline constexpr const char* kClickNames[] = {
        kSeatButton,   "close_result", "start_helper", "club_page",   "query_room",   "share_shot",    "digit",  "create_room",
        "rules_box",   "dismiss_box",  "request_5014", "member_mode", "seat_mode",    "cancel_mode",   "round",  "value",
        "show_exit",   "invite",       "trace",        "invite_more", "cancel_seats", "table_view",    "close",
    };
    static_assert(std::size(kItemKeys) == 20 && std::size(kClickNames) == 23);
}
