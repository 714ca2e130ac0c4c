// The game connection's start: the session check on accept, the session start answered
// with its type.
#include "Tools/LocalPlatform/Features.h"
#include "Tools/LocalPlatform/Registry.h"

namespace localplatform
{
    namespace
    {
        constexpr const char kSessionType[] = "{\"Type\":1}";
    }

    // The handlers capture nothing, so they can outlive this call.
    void RegisterSession(Registry& registry, const PlatformContext&)
    {
        // The server speaks first: the check goes out on accept, without waiting for a frame.
        registry.OnGameAccept([](loopback::ServerControl& server, int connection) {
            Log("game connection %d opened", connection);
            server.Send(connection, loopback::FrameSpec(wire::kSessionCheckId));
        });
        // The reply bears the request's own id and goes only to the asking connection.
        registry.OnGameFrame(wire::kSessionStartId, [](loopback::ServerControl& server, const loopback::Frame& frame) {
            server.Send(frame.connection, loopback::FrameSpec(wire::kSessionStartId, kSessionType));
        });
        registry.OnGameClose([](loopback::ServerControl&, int connection) { Log("game connection %d closed", connection); });
    }
}
