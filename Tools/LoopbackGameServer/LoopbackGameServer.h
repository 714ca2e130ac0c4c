#pragma once
// [SECTION] The loopback game server: a stand-in for the game server in tests and by hand.
// It listens on 127.0.0.1 only (any free port by default), speaks binary frames or text
// frames (Game/Session/Wire/WireConstants.h) with a framing of its own (zlib, OpenSSL,
// rapidjson), records every frame it receives (checking its checksum with the salt),
// answers heartbeats, and runs scripted steps when a client connects or when a message id
// arrives. It is bounded: connections, recorded frames, bytes read per connection, time
// without a client and the whole run; it stops by itself at the first bound reached. In
// play mode (a server a person plays against) there is no time, idle or accept bound: it
// serves until Stop, with at most maxConnections open at once and the newest maxFrames
// frames recorded.
// A frame handler (FrameHandler) answers by code: it hears of every accept, frame and close
// on the server thread, after the scripts, and may send to any open connection, close one
// and set timers through the ServerControl it is given.
// The salt, frames and session texts are never printed.
//
//   loopback::LoopbackGameServer server(options);
//   server.AddScripts(loopback::SessionStartScripts());
//   server.AddScript(loopback::Script::OnAccept({ loopback::Step::Send({ 2, "{\"Result\":1}" }) }));
//   server.Start();                  // then connect to server.Port()
//   server.WaitForFrames(3, 5000);   // what the client sent: server.Frames()

#include <stddef.h>
#include <stdint.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Game/Session/Wire/WireConstants.h"

namespace loopback
{
    struct ServerOptions
    {
        int port = 0;                          // 0: any free port
        bool textFrames = false;
        std::string salt = wire::kDefaultSalt;
        double maxSeconds = 60.0;              // the whole run
        double idleSeconds = 10.0;             // with no client connected
        int maxConnections = 16;               // accepted in all; later ones are closed at once
        size_t maxFrames = 100000;             // recorded in all
        size_t maxBytesPerConnection = 256u << 20;
        bool answerHeartbeats = true;
        // No time, idle or accept bound; maxConnections counts the open ones, and past
        // maxFrames the oldest recorded frame is dropped.
        bool playMode = false;
    };

    // A message the server sends: the header JSON is {"MsgId":id,"Version":version} with
    // headerMembers (",\"Session\":\"s1\"") inserted before the closing brace.
    struct FrameSpec
    {
        FrameSpec() = default;
        FrameSpec(int32_t id, std::string text = std::string(), std::string members = std::string())
            : msgId(id), body(std::move(text)), headerMembers(std::move(members))
        {
        }

        int32_t msgId = 0;
        std::string body;
        std::string headerMembers;
        int32_t version = wire::kProtocolVersion;
        bool checksum = true;
    };

    struct Step
    {
        enum class Kind { Frames, Raw, Cut, Close, Reset, Pause };
        Kind kind = Kind::Frames;
        std::vector<FrameSpec> frames;  // Frames: all in one write; Cut: the first
        std::vector<uint8_t> raw;       // Raw: written as it is
        std::vector<size_t> cuts;       // Cut: the offsets where one write ends and the next begins
        int pauseMs = 0;                // Cut: between writes; Pause: how long (at most 1000)

        static Step Send(const FrameSpec& frame) { return SendAll({ frame }); }
        static Step SendAll(const std::vector<FrameSpec>& frames);
        static Step Raw(const std::vector<uint8_t>& bytes);
        static Step Cut(const FrameSpec& frame, const std::vector<size_t>& cuts, int pauseMs);
        static Step Close();  // an orderly end (FIN)
        static Step Reset();  // an abortive end (RST)
        static Step Pause(int milliseconds);
    };

    struct Script
    {
        bool onAccept = false;
        int32_t onMessageId = 0;  // when not onAccept
        int connection = 0;       // 0: every connection; else only the n-th accepted (1 the first)
        int occurrence = 0;       // 0: every frame of onMessageId; else only the n-th of the run (1 the first)
        std::vector<Step> steps;

        Script OnConnection(int n) const { Script s = *this; s.connection = n; return s; }
        Script OnOccurrence(int n) const { Script s = *this; s.occurrence = n; return s; }

        static Script OnAccept(const std::vector<Step>& steps);
        static Script OnMessage(int32_t msgId, const std::vector<Step>& steps);
    };

    // Session start: 30007 on accept; the client's 30001 is answered with {"Type":1}.
    std::vector<Script> SessionStartScripts();
    // Table entry: id 2 with {"Result":1,"Expected":1} when the client starts its session
    // (30001); its enter-game request (base + 5000) is answered with base + 5002 carrying
    // the session text in its header.
    std::vector<Script> TableEntryScripts(int32_t gameId, const std::string& session);

    // What the server received.
    struct Frame
    {
        int connection = 0;       // 1 for the first accepted connection
        int32_t msgId = 0;
        int32_t userId = 0;
        int32_t version = 0;
        std::string session;
        std::string headerJson;
        std::string body;
        bool checksumValid = false;
        // Binary frames: the frame header as it came.
        int frameVersion = 0;
        bool compressed = false;
        bool encrypted = false;
        int32_t sequence = 0;
        bool requestFlag = false;
    };

    // The server's own encoding, for tests that craft frames.
    std::string BuildTextFrame(const FrameSpec& frame, const std::string& salt);
    std::string Base64(const std::string& bytes);
    // A Base64 text frame as received (its checksum checked with the salt); false when it is not one.
    bool DecodeTextFrame(const std::string& wireText, const std::string& salt, Frame* frame);
    std::vector<uint8_t> BinaryFrame(const std::string& wireText, bool compressAbove1024);
    std::vector<uint8_t> EncodeFrame(const FrameSpec& frame, const ServerOptions& options);
    // For tests that play the client with a plain socket: a connected socket to 127.0.0.1 at
    // port, or -1.
    int ConnectLoopback(int port);
    std::vector<uint8_t> Gzip(const std::string& bytes);

    struct Frame;

    // What a frame handler can do while it is called (server thread only).
    class ServerControl
    {
    public:
        virtual ~ServerControl() = default;
        // False when that connection is not open (or the write failed, which closes it).
        virtual bool Send(int connection, const FrameSpec& frame) = 0;
        virtual void Close(int connection) = 0;  // an orderly end (FIN); OnClose follows
        virtual bool IsOpen(int connection) const = 0;
        // Runs once, on the server thread, seconds from now (0: at the next turn). Answers
        // the timer's number, for CancelTimer.
        virtual int SetTimer(double seconds, std::function<void(ServerControl&)> run) = 0;
        virtual void CancelTimer(int timer) = 0;
    };

    class FrameHandler
    {
    public:
        virtual ~FrameHandler() = default;
        virtual void OnAccept(ServerControl& server, int connection) { (void)server, (void)connection; }
        virtual void OnFrame(ServerControl& server, const Frame& frame) { (void)server, (void)frame; }
        // The connection ended (the client's end, a fault or Close).
        virtual void OnClose(ServerControl& server, int connection) { (void)server, (void)connection; }
    };

    class LoopbackGameServer
    {
    public:
        explicit LoopbackGameServer(const ServerOptions& options = ServerOptions());
        ~LoopbackGameServer();  // stops the server
        LoopbackGameServer(const LoopbackGameServer&) = delete;
        LoopbackGameServer& operator=(const LoopbackGameServer&) = delete;

        void AddScript(const Script& script);  // before Start
        void AddScripts(const std::vector<Script>& scripts);
        // Before Start; not owned: it must outlive the server's run.
        void SetFrameHandler(FrameHandler* handler);

        bool Start();  // binds 127.0.0.1 and starts serving; false (and a line on stderr) when it cannot
        int Port() const { return m_Port; }
        void Stop();                // asks the server to end and waits for it
        // Faults on demand, any thread; each returns once the server thread has done it
        // (false when the server has ended, or cannot listen on its port again: a line on
        // stderr). DropClients ends every open connection (FIN; OnClose follows); Refuse(true)
        // closes the listening socket (connects are refused), Refuse(false) listens again on
        // the same port.
        bool DropClients();
        bool Refuse(bool refuse);
        void WaitUntilFinished();   // waits for a bound to end it
        bool Finished() const;
        std::string StopReason() const;

        std::vector<Frame> Frames() const;
        bool WaitForFrames(size_t count, int timeoutMs) const;
        int Accepted() const;
        bool WaitForAccepted(int count, int timeoutMs) const;

    private:
        struct Impl;
        std::unique_ptr<Impl> m_Impl;
        int m_Port = 0;
    };
}
