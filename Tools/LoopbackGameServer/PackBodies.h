#pragma once
// [SECTION] Message bodies the loopback server builds and reads, under the message records'
// own member names (the generated PackMemberNames.h), so a renamed member shows up as a
// failing end-to-end test rather than a silent mismatch.

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace loopback
{
    // A room (the RoomInfo record) as the server sends it. Members past the original sample's
    // (current and finished rounds, the rules' key, game and settings, the member arrays, the
    // rounds' seats, the end time) are written only when set, so older samples read as before.
    struct RoomSample
    {
        std::string roomKey;
        std::string roomNumber;
        int32_t currentRound = 0;
        int32_t finishedRounds = 0;
        int32_t state = 0;
        int32_t ownerId = 0;
        std::string ruleKey;
        int32_t limitValue = 0;
        int32_t totalRounds = 0;
        int32_t gameId = 0;
        int32_t modeFlag = 0;
        std::vector<std::string> settings;
        std::string optionText;
        std::vector<std::pair<int32_t, std::string>> members;  // user id 0: an empty slot (null)
        std::vector<int32_t> memberSeats;                      // the server seat of each slot, from 0
        std::vector<int32_t> memberVotes;
        std::vector<int32_t> memberExtra;
        std::vector<std::vector<int32_t>> roundScores;  // rounds numbered from 1
        std::vector<std::vector<int32_t>> roundSeats;   // each round's seat per slot; empty: left out
        bool voteOpen = false;
        std::string startTime;  // the "o" text, empty for none
        std::string endTime;    // the "o" text, empty for none
    };
    std::string RoomInfoBody(const RoomSample& room);

    // The room membership (code 5017): the mode (1 joined, 2 left, 0 the whole list), the
    // member's user id and name, then the room's four member arrays.
    std::string RoomMembersBody(int32_t mode, int32_t value, const std::string& text, const RoomSample& room);
    // The round results (code 5018): mode 1 carries the room's round `round` (from 1) alone,
    // mode 0 every round.
    std::string RoundsBody(int32_t mode, const RoomSample& room, size_t round);
    // The room query's reply (code 5020): the query's kind and game, and the room when there is one.
    std::string RoomQueryReplyBody(int32_t kind, int32_t gameId, const RoomSample* room);

    // The request to open a room (code 5011) as the client sends it: the room's rules.
    struct CreateRoomRequest
    {
        std::string ruleKey;
        int32_t limitValue = 0;
        int32_t totalRounds = 0;
        int32_t gameId = 0;
        int32_t modeFlag = 0;
        std::vector<std::string> settings;
        std::string optionText;
    };
    // False when it does not read: not an object, no room or no rules, a member of the wrong type.
    bool ReadCreateRoom(const std::string& body, CreateRoomRequest* out);

    // The room query (code 5020) as the client sends it.
    bool ReadRoomQuery(const std::string& body, int32_t* kind, int32_t* gameId);  // false when it does not read

    // A room-entry request (code 5013) as the client sends it.
    struct EnterRoomRequest
    {
        std::string roomNumber;
        std::string second;
        bool hasLocation = false;
        int32_t locationKind = 0;
    };
    bool ReadEnterRoom(const std::string& body, EnterRoomRequest* out);  // false when it does not read
}
