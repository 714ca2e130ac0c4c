#pragma once
// [SECTION] Records of the message assembly that the connection reads: a game server's
// entry and the player record's base. First cuts: only the fields the connection uses; the
// record classes are completed with the message records.

#include "Game/GameImages.h"

namespace game
{
    // One game server of the client's list.
    class ServerEntry : public System::Object
    {
        QUORAX_CLASS(ServerEntry, "", "ServerEntry", System::Object)

    public:
        int32_t id;
        Ref<System::String> host;  // a dotted IPv4 address
        int32_t port;              // text frames
        int32_t binaryPort;        // binary frames
    };

    // A player's record as the server sends it.
    class PlayerInfoBase : public System::Object
    {
        QUORAX_CLASS(PlayerInfoBase, "", "PlayerInfoBase", System::Object)

    public:
        int32_t UserId;
        int32_t Experience;
    };
}
