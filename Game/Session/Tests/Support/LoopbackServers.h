#pragma once
// The request API's server list pointing at a loopback game server: entries servers of ids
// 41, 42, ... on 127.0.0.1 at port (both ports), the first to be tried next.

#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"

namespace game_test
{
    inline void UseLoopbackServers(int port, int entries)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->servers = Array<Ref<game::ServerEntry>>::New(entries);
        for (int i = 0; i < entries; ++i)
        {
            Ref<game::ServerEntry> e = New<game::ServerEntry>();
            e->id = 41 + i;
            e->host = Ref<System::String>(QuoraxStringNew("127.0.0.1"));
            e->port = port;
            e->binaryPort = port;
            api->servers->at(i) = e;
        }
        api->serverIndex = 0;
        api->currentServer = nullptr;
    }
}
