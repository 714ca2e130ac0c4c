#pragma once
// The request API's server list pointing at a loopback game server: entries servers of ids
// 41, 42, ... on 127.0.0.1 at port (both ports), the first to be tried next. And the kept
// table-script fixtures: KeptFixture answers a fixture file's text, written first from the
// generator's text when the environment has MORVA_WRITE_FIXTURES=1.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"

namespace game_test
{
    using quorax::Ref;
    using quorax::Array;
    using quorax::New;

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

    inline std::string KeptFixture(const std::string& path, const std::string& generated)
    {
        if (const char* write = std::getenv("MORVA_WRITE_FIXTURES"); write != nullptr && std::string(write) == "1")
            std::ofstream(path, std::ios::binary) << generated;
        std::ifstream in(path, std::ios::binary);
        std::stringstream kept;
        kept << in.rdbuf();
        return kept.str();
    }
}
