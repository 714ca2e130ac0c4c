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
    // A room (the RoomInfo record) as the server sends it.
    struct RoomSample
    {
        std::string roomKey;
        std::string roomNumber;
        int32_t state = 0;
        int32_t ownerId = 0;
        int32_t totalRounds = 0;
        std::string optionText;
        std::vector<std::pair<int32_t, std::string>> members;  // user id 0: an empty slot (null)
        std::vector<std::vector<int32_t>> roundScores;         // rounds numbered from 1
        bool voteOpen = false;
        std::string startTime;  // the "o" text, empty for none
    };
    std::string RoomInfoBody(const RoomSample& room);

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
