#pragma once
// [SECTION] The local platform's handler registry: what answers each web request and each
// game-server frame. Every feature of the platform (accounts, the configuration, the
// session start, later the hall data, rooms and the table host) registers its handlers
// here before the platform starts; nothing is registered once it runs, so the lookups take
// no lock.
//   - Gate handlers answer posted frames by message id; a message told apart by its first
//     header argument (60006) registers per argument. An id or argument without a handler
//     is left to the web host (the probe, or an empty reply).
//   - Page handlers answer GETs (and other requests no route answers) by path prefix; the
//     longest prefix wins.
//   - Game handlers hear of every accept and close, and of frames by message id, on the
//     game server's thread; they answer through the ServerControl they are given. A user
//     holds one game connection: a game login elsewhere ends the older one (NoteGameLogin).
// Gate and page handlers run on the web host's connection threads, several at once:
// whatever state they share guards itself.
// The request log (OpenRequestLog): every gate frame and game-server frame the platform
// receives, handled or not, one line each in the order they came: "<msgId> http" or
// "<msgId> game" (game-server ids as they come, message game * 10000 + code for a game's).

#include <stdint.h>

#include <stdio.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Tools/HttpTestServer/HttpTestServer.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace localplatform
{
    // A posted frame with its header's arguments and texts read out.
    struct GateRequest
    {
        loopback::Frame frame;
        std::vector<int32_t> args;
        std::vector<std::string> texts;
        bool headerRead = false;  // false when the header's Args or Texts are not of their kind
    };

    // Reads Args and Texts of a frame's header JSON.
    GateRequest ReadGateRequest(const loopback::Frame& frame);
    // ",\"Args\":[...],\"Texts\":[...]" for a reply's header (empty lists are left out).
    std::string HeaderMembers(const std::vector<int32_t>& args, const std::vector<std::string>& texts = {});

    typedef std::function<httptest::GateAnswer(const GateRequest& request)> GateHandler;
    typedef std::function<bool(const httptest::Request& request, httptest::Route* answer)> PageHandler;
    typedef std::function<void(loopback::ServerControl& server, int connection)> GameConnectionHandler;
    typedef std::function<void(loopback::ServerControl& server, const loopback::Frame& frame)> GameFrameHandler;

    class Registry
    {
    public:
        Registry() = default;
        ~Registry();
        Registry(const Registry&) = delete;
        Registry& operator=(const Registry&) = delete;

        // Starts the request log in that file (emptied); false when it cannot be written.
        bool OpenRequestLog(const std::string& path);
        // A second handler for the same key replaces the first.
        void OnGate(int32_t msgId, GateHandler handler);
        void OnGateArgument(int32_t msgId, int32_t firstArgument, GateHandler handler);
        void OnPage(const std::string& pathPrefix, PageHandler handler);
        void OnGameAccept(GameConnectionHandler handler);  // every one runs, in order
        void OnGameClose(GameConnectionHandler handler);
        void OnGameFrame(int32_t msgId, GameFrameHandler handler);  // every one runs, in order

        // Game server's thread, from every game-login handler once it accepts a login: the
        // user's game connections logged in elsewhere get server message 8 (signed in
        // elsewhere), on which the client closes; the server closes one still open 5 s later.
        // This one is the user's from now on (until it closes).
        void NoteGameLogin(loopback::ServerControl& server, int connection, int32_t userId);

        // The web host's hooks: false when nothing is registered for the request.
        bool AnswerGate(const loopback::Frame& frame, httptest::GateAnswer* answer) const;
        bool AnswerPage(const httptest::Request& request, httptest::Route* answer) const;
        // The game server's frame handler, over the game handlers.
        loopback::FrameHandler& GameHandler() { return m_Game; }

    private:
        void NoteRequest(int32_t msgId, const char* kind) const;

        class GameDispatch final : public loopback::FrameHandler
        {
        public:
            explicit GameDispatch(Registry& owner) : m_Owner(owner) {}
            void OnAccept(loopback::ServerControl& server, int connection) override;
            void OnFrame(loopback::ServerControl& server, const loopback::Frame& frame) override;
            void OnClose(loopback::ServerControl& server, int connection) override;

        private:
            Registry& m_Owner;
        };

        std::map<int32_t, GateHandler> m_Gate;
        std::map<std::pair<int32_t, int32_t>, GateHandler> m_GateByArgument;
        std::vector<std::pair<std::string, PageHandler>> m_Pages;
        std::vector<GameConnectionHandler> m_Accept;
        std::vector<GameConnectionHandler> m_Close;
        std::multimap<int32_t, GameFrameHandler> m_Frames;
        GameDispatch m_Game{*this};
        mutable std::mutex m_LogLock;
        FILE* m_Log = nullptr;
        std::map<int, int32_t> m_GameLogins;  // connection -> user; game server's thread only
    };
}
