#pragma once
// What the HTTP test server's frame gate received, as "id:[args]" per frame in arrival order
// (the header's integer arguments), for the request tests and the game's player scenarios.

#include <string>
#include <vector>

#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace game_test
{
    inline std::vector<std::string> GateRequestArgs(const httptest::HttpTestServer& server)
    {
        std::vector<std::string> out;
        for (const loopback::Frame& f : server.GateFrames())
        {
            quorax::Ref<game::PackHead> head =
                game::PackUtil::FromJson<game::PackHead>(quorax::Ref<System::String>(QuoraxStringNew(f.headerJson.c_str())));
            std::string args;
            if (head.Get() != nullptr && head->Args.Get() != nullptr)
                for (int32_t i = 0; i < head->Args->get_Length(); ++i)
                    args += (i ? "," : "") + std::to_string(head->Args->at(i));
            out.push_back(std::to_string(f.msgId) + ":[" + args + "]");
        }
        return out;
    }

    // Whether the gate received a frame of that id.
    inline bool GateReceived(const httptest::HttpTestServer& server, int32_t id)
    {
        for (const std::string& request : GateRequestArgs(server))
            if (request.rfind(std::to_string(id) + ":", 0) == 0)
                return true;
        return false;
    }
}
