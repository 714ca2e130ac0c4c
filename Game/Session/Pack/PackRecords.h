#pragma once
// [SECTION] The message and record classes of "GamePack". The classes and their fields
// come from Data/PackClasses.txt (generated into PackClasses.h); what they do beyond
// holding fields is written by hand: the room and player records' methods
// (RoomRecords.cpp), the further records' equality and deadline (FurtherRecords.cpp) and
// the text dumps (RecordDumps.cpp). ServerEntry, a first cut, carries what the connection
// reads of a game server.

#include "Game/Session/Pack/PackClasses.h"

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
}
