// The loopback game server, in process and as a program, driven by plain sockets.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

// Drives the loopback server over real sockets, both as an object inside the test process and as a
// spawned child program. A typical test fills the options, adds scripts or a handler, calls Start,
// connects, writes encoded frames, and then waits on the server's counters or on reply bytes
// before it asserts. Expected replies are built with the same EncodeFrame and options and compared
// byte for byte. The helpers poll in short slices against a monotonic deadline, so a silent peer
// fails a test instead of hanging it.
extern char** environ;

namespace
{
    using namespace loopback;

    // Monotonic seconds, so a wall clock change cannot stretch or cut a deadline. Only differences
    // mean anything: 12 s and 500000000 ns give 12.5.
    double Now()
    {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
    }

    int ConnectTo(int port) { return ConnectLoopback(port); }

    // Reads until want bytes arrived or the time is up.
    std::string ReadSome(int fd, size_t want, int timeoutMs)
    {
        std::string out;
        const double end = Now() + timeoutMs / 1000.0;
        while (out.size() < want && Now() < end)
        {
            // Waits at most 20 ms at a time so the loop gets back to its deadline; a timeout and
            // an interrupted poll both just try again.
            pollfd p = { fd, POLLIN, 0 };
            if (poll(&p, 1, 20) != 1)
                continue;
            char chunk[4096];
            // May take more than want, as the chunk is 4096 bytes. Surplus bytes stay in the
            // result, so an exact comparison then fails.
            const ssize_t n = read(fd, chunk, sizeof(chunk));
            // End of stream returns early with what has arrived. An empty result therefore means
            // either silence for the whole timeout or a closed connection, and the caller has to
            // know which it expects.
            if (n <= 0)
                break;
            out.append(chunk, (size_t)n);
        }
        return out;
    }

    // Expects one write to take the whole frame. A failed ASSERT leaves only this helper, so the
    // calling test carries on.
    void Write(int fd, const std::vector<uint8_t>& bytes) { ASSERT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }

    // A child process with its output read through a pipe.
    struct Program
    {
        // Above zero only while there is a child to end and reap.
        pid_t pid = -1;
        int out = -1;
        explicit Program(std::vector<std::string> args)
        {
            int pipeFds[2];
            EXPECT_EQ(pipe(pipeFds), 0);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            // Only standard output goes to the pipe; standard error stays the test's own, so Line
            // never sees the usage text.
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
            posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
            std::vector<char*> argv;
            // The program path becomes argv[0]. It must go in before the pointers below are taken,
            // since an insert can move the strings.
            args.insert(args.begin(), MORVA_GAME_SERVER_PROGRAM);
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            // posix_spawn returns the error number itself, 0 for success. EXPECT is used because
            // the ASSERT macros cannot return from a constructor.
            EXPECT_EQ(posix_spawn(&pid, MORVA_GAME_SERVER_PROGRAM, &actions, nullptr, argv.data(), environ), 0);
            posix_spawn_file_actions_destroy(&actions);
            // While the parent held this write end, the read end would never report end of file
            // after the child exits.
            close(pipeFds[1]);
            out = pipeFds[0];
        }
        ~Program()
        {
            // After Wait has reaped the child pid is -1, and kill(-1, ...) would signal every
            // process the user may signal.
            if (pid > 0)
            {
                kill(pid, SIGKILL);
                // Reaps the killed child so that no zombie is left behind.
                waitpid(pid, nullptr, 0);
            }
            close(out);
        }
        std::string Line(int timeoutMs)
        {
            std::string line;
            const double end = Now() + timeoutMs / 1000.0;
            while (Now() < end)
            {
                pollfd p = { out, POLLIN, 0 };
                if (poll(&p, 1, 20) != 1)
                    continue;
                // One byte at a time, so nothing past the newline is consumed and the next call
                // starts at the next line.
                char c;
                if (read(out, &c, 1) != 1)
                    break;
                if (c == '\n')
                    return line;
                line += c;
            }
            // Reached at the deadline or at end of output; the text may be an unfinished line.
            return line;
        }
        // The exit code, or -1 when it did not end in time.
        int Wait(int timeoutMs)
        {
            const double end = Now() + timeoutMs / 1000.0;
            while (Now() < end)
            {
                int status = 0;
                // WNOHANG makes this return 0 while the child still runs, so the loop sleeps 10 ms
                // and asks again.
                if (waitpid(pid, &status, WNOHANG) == pid)
                {
                    // The system may reuse a reaped pid, so the destructor must not signal it.
                    pid = -1;
                    // -2 marks a child ended by a signal, apart from the -1 of a timeout.
                    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
                }
                usleep(10000);
            }
            return -1;
        }
    };

    TEST(LoopbackGameServerTest, ListensOnLoopbackAndRecordsFramesWithTheirChecksums)
    {
        ServerOptions options;
        options.salt = "S1";
        LoopbackGameServer server(options);
        ASSERT_TRUE(server.Start());
        const int fd = ConnectTo(server.Port());
        ASSERT_GE(fd, 0);
        // Despite its name this receives the peer's address, that is, the server's end of the
        // connection.
        sockaddr_in local = {};
        socklen_t length = sizeof(local);
        getpeername(fd, reinterpret_cast<sockaddr*>(&local), &length);
        EXPECT_EQ(ntohl(local.sin_addr.s_addr), (uint32_t)INADDR_LOOPBACK);

        // The checksum depends on the salt, so a frame encoded with another salt is still recorded
        // but marked invalid.
        ServerOptions wrongSalt = options;
        wrongSalt.salt = "other";
        // The third field is JSON text for extra header members, with its leading comma; UserId
        // and Session come back as userId and session below.
        FrameSpec big{ 1234, std::string(3000, 'x'), ",\"UserId\":77,\"Session\":\"s9\"" };
        Write(fd, EncodeFrame({ 1001, "{\"A\":1}" }, options));
        Write(fd, EncodeFrame({ 1002, "" }, wrongSalt));
        Write(fd, EncodeFrame(big, options));  // compressed on the way
        ASSERT_TRUE(server.WaitForFrames(3, 5000));
        const std::vector<Frame> frames = server.Frames();
        EXPECT_EQ(frames[0].msgId, 1001);
        EXPECT_EQ(frames[0].body, "{\"A\":1}");
        EXPECT_TRUE(frames[0].checksumValid);
        EXPECT_FALSE(frames[1].checksumValid);
        EXPECT_TRUE(frames[2].compressed);
        EXPECT_EQ(frames[2].userId, 77);
        EXPECT_EQ(frames[2].session, "s9");
        EXPECT_EQ(frames[2].body.size(), 3000u);
        EXPECT_TRUE(frames[2].checksumValid);
        // Connections are numbered from 1 in the order they are accepted.
        EXPECT_EQ(frames[2].connection, 1);
        close(fd);
    }

    TEST(LoopbackGameServerTest, RunsScriptsOnAcceptAndOnAMessageAndAnswersHeartbeats)
    {
        ServerOptions options;
        LoopbackGameServer server(options);
        server.AddScripts(SessionStartScripts());
        ASSERT_TRUE(server.Start());
        const int fd = ConnectTo(server.Port());
        const std::vector<uint8_t> check = EncodeFrame({ wire::kSessionCheckId, "" }, options);
        // The server speaks first, on accept. Reading exactly this frame's size leaves the stream
        // at the start of the next reply.
        EXPECT_EQ(ReadSome(fd, check.size(), 5000), std::string(check.begin(), check.end()));
        Write(fd, EncodeFrame({ wire::kSessionStartId, "" }, options));
        const std::vector<uint8_t> reply = EncodeFrame({ wire::kSessionStartId, "{\"Type\":1}" }, options);
        EXPECT_EQ(ReadSome(fd, reply.size(), 5000), std::string(reply.begin(), reply.end()));
        Write(fd, EncodeFrame({ wire::kHeartbeatId, "" }, options));
        const std::vector<uint8_t> beat = EncodeFrame({ wire::kHeartbeatId, "" }, options);
        EXPECT_EQ(ReadSome(fd, beat.size(), 5000), std::string(beat.begin(), beat.end()));
        close(fd);
    }

    TEST(LoopbackGameServerTest, AnOccurrenceScriptRunsOnlyAtThatFrameOfItsId)
    {
        ServerOptions options;
        LoopbackGameServer server(options);
        // The count is kept by message id: of the three 5004 frames sent below, only the second
        // gets the answer.
        server.AddScript(Script::OnMessage(5004, { Step::Send({ 5004, "second" }) }).OnOccurrence(2));
        ASSERT_TRUE(server.Start());
        const int fd = ConnectTo(server.Port());
        const std::vector<uint8_t> play = EncodeFrame({ 5004, "x" }, options);
        const std::vector<uint8_t> answer = EncodeFrame({ 5004, "second" }, options);
        Write(fd, play);
        // Makes sure the server has the frame before the 200 ms of silence is measured; otherwise
        // the silence could merely mean it had not arrived.
        ASSERT_TRUE(server.WaitForFrames(1, 5000));
        EXPECT_EQ(ReadSome(fd, 1, 200), "");
        Write(fd, play);
        EXPECT_EQ(ReadSome(fd, answer.size(), 5000), std::string(answer.begin(), answer.end()));
        Write(fd, play);
        ASSERT_TRUE(server.WaitForFrames(3, 5000));
        EXPECT_EQ(ReadSome(fd, 1, 200), "");
        close(fd);
    }

    // The table-entry reply carries any session text, quotes and backslashes included, as a
    // header the client can parse.
    TEST(LoopbackGameServerTest, TableEntryReplyHeaderHoldsTheSessionTextAsItIs)
    {
        // Covers characters JSON must escape, a line break, and a three-byte UTF-8 character.
        for (const std::string session : { "s-1", "q\"b", "back\\slash", "two\nlines", "\xE4\xB8\xAD" })
        {
            const std::vector<Script> scripts = TableEntryScripts(12, session);
            ASSERT_EQ(scripts.size(), 2u);
            // The reply is in the second script. at() throws if a step or frame is absent, where
            // plain indexing would be undefined.
            const FrameSpec& reply = scripts[1].steps.at(0).frames.at(0);
            Frame frame;
            // Builds and decodes the frame without a socket, so a badly escaped session shows up
            // as a failed decode or a changed text.
            ASSERT_TRUE(DecodeTextFrame(Base64(BuildTextFrame(reply, "S")), "S", &frame)) << session;
            EXPECT_EQ(frame.msgId, 12 * wire::kGameIdFactor + wire::kTableEntryReplyCode);
            EXPECT_EQ(frame.session, session);
            EXPECT_TRUE(frame.checksumValid);
        }
    }

    TEST(LoopbackGameServerTest, StopsByItselfAtItsBounds)
    {
        ServerOptions quiet;
        quiet.idleSeconds = 0.2;
        LoopbackGameServer idle(quiet);
        ASSERT_TRUE(idle.Start());
        idle.WaitUntilFinished();
        EXPECT_EQ(idle.StopReason(), "no client");

        ServerOptions few;
        few.maxConnections = 1;
        few.maxFrames = 2;
        LoopbackGameServer bounded(few);
        ASSERT_TRUE(bounded.Start());
        const int first = ConnectTo(bounded.Port());
        // The first client must hold the only place before the second connects, or the second
        // could be the one accepted.
        ASSERT_TRUE(bounded.WaitForAccepted(1, 5000));
        const int second = ConnectTo(bounded.Port());
        EXPECT_EQ(ReadSome(second, 1, 2000), "");  // closed at once
        // Three frames against a bound of two: the run ends with two recorded.
        for (int i = 0; i < 3; ++i)
            Write(first, EncodeFrame({ 500 + i, "" }, few));
        bounded.WaitUntilFinished();
        EXPECT_EQ(bounded.StopReason(), "frames");
        EXPECT_EQ(bounded.Frames().size(), 2u);
        // The refused second connection does not count as accepted.
        EXPECT_EQ(bounded.Accepted(), 1);
        close(first);
        close(second);

        ServerOptions brief;
        brief.maxSeconds = 0.3;
        LoopbackGameServer timed(brief);
        ASSERT_TRUE(timed.Start());
        // With a client connected the idle bound does not apply, so the 0.3 s limit on the whole
        // run has to end it.
        const int held = ConnectTo(timed.Port());
        timed.WaitUntilFinished();
        EXPECT_EQ(timed.StopReason(), "time");
        close(held);
    }

    TEST(LoopbackGameServerTest, PlayModeHasNoTimeIdleOrAcceptBoundAndKeepsTheNewestFrames)
    {
        ServerOptions play;
        play.playMode = true;
        play.maxSeconds = 0.1;
        play.idleSeconds = 0.1;
        play.maxConnections = 1;  // open at once
        // In play mode this limits how many frames are kept and does not end the run.
        play.maxFrames = 4;
        // Counts the closes the server has seen, so a new connection follows the last one's end.
        struct CloseCounter : FrameHandler
        {
            void OnClose(ServerControl&, int) override { ++closes; }
            // Atomic because the server's thread raises it while the test thread polls it.
            std::atomic<int> closes{ 0 };
        } counter;
        auto closesReach = [&](int count) {
            const double end = Now() + 5.0;
            while (Now() < end && counter.closes.load() < count)
                usleep(5000);
            // Looks once more after the loop, so a count reached right at the deadline still
            // passes.
            return counter.closes.load() >= count;
        };
        // Declared after the handler and so destroyed before it; the handler must outlive the
        // server that calls it.
        LoopbackGameServer server(play);
        server.SetFrameHandler(&counter);
        ASSERT_TRUE(server.Start());
        usleep(400 * 1000);  // past both time bounds
        EXPECT_FALSE(server.Finished());
        // One connection after another, more than maxConnections in all.
        for (int round = 0; round < 3; ++round)
        {
            const int fd = ConnectTo(server.Port());
            ASSERT_TRUE(server.WaitForAccepted(round + 1, 5000)) << round;
            for (int i = 0; i < 3; ++i)
                Write(fd, EncodeFrame({ 100 * round + i, "" }, play));
            ASSERT_TRUE(server.WaitForFrames(1, 5000));
            // Wait for this round's last frame before the next connection.
            const double end = Now() + 5.0;
            // A frame count cannot mark the end of a round, as nine frames are sent and at most
            // four are kept. The newest id can: it ends at 2, 102 and 202.
            while (Now() < end && (server.Frames().empty() || server.Frames().back().msgId != 100 * round + 2))
                usleep(5000);
            close(fd);
            // Only one connection may be open, so the next round would be refused if it connected
            // before the server had seen this close.
            ASSERT_TRUE(closesReach(round + 1)) << round;
        }
        const std::vector<Frame> frames = server.Frames();
        ASSERT_FALSE(frames.empty());
        EXPECT_LE(frames.size(), 4u);
        EXPECT_EQ(frames.back().msgId, 202) << "the newest is kept";
        EXPECT_FALSE(server.Finished());
        // A second open connection is refused while the first is open.
        const int first = ConnectTo(server.Port());
        // Accepts are counted over the whole run: three rounds and this one.
        ASSERT_TRUE(server.WaitForAccepted(4, 5000));
        const int second = ConnectTo(server.Port());
        EXPECT_EQ(ReadSome(second, 1, 2000), "");
        close(first);
        close(second);
        server.Stop();
        EXPECT_EQ(server.StopReason(), "stopped");
    }

    // Answers each frame on every other open connection, and a timer's frame after an accept.
    class RelayHandler : public FrameHandler
    {
    public:
        void OnAccept(ServerControl& server, int connection) override
        {
            open.push_back(connection);
            // The callback runs after OnAccept has returned, so it captures the connection number
            // by value and gets the server as its argument.
            server.SetTimer(0.05, [connection](ServerControl& s) { s.Send(connection, FrameSpec(900, "timer")); });
            const int never = server.SetTimer(0.05, [](ServerControl& s) { s.Send(1, FrameSpec(901, "cancelled")); });
            // Cancelled in the same callback that set it, well before its 50 ms are up, so frame
            // 901 is never sent.
            server.CancelTimer(never);
        }
        void OnFrame(ServerControl& server, const Frame& frame) override
        {
            if (frame.msgId == 999)
            {
                // 999 is this test's request to be disconnected; it is not relayed.
                server.Close(frame.connection);
                return;
            }
            for (int c : open)
                if (c != frame.connection)
                    EXPECT_TRUE(server.Send(c, FrameSpec(frame.msgId + 1, frame.body)));
            EXPECT_FALSE(server.Send(42, FrameSpec(1))) << "no such connection";
        }
        void OnClose(ServerControl& server, int connection) override
        {
            // By the time OnClose runs, the connection already counts as closed.
            EXPECT_FALSE(server.IsOpen(connection));
            closed.push_back(connection);
            ++closedCount;
            // Takes the number out of the list so that OnFrame no longer relays to it, where Send
            // would be expected to succeed.
            open.erase(std::remove(open.begin(), open.end(), connection), open.end());
        }
        std::vector<int> open, closed;  // the server thread's until it stops
        std::atomic<int> closedCount{ 0 };
    };

    TEST(LoopbackGameServerTest, AFrameHandlerSendsToAnyConnectionSetsTimersAndHearsCloses)
    {
        ServerOptions options;
        RelayHandler relay;
        LoopbackGameServer server(options);
        server.SetFrameHandler(&relay);
        ASSERT_TRUE(server.Start());
        const int a = ConnectTo(server.Port());
        const int b = ConnectTo(server.Port());
        // Connecting in this order makes a connection 1 and b connection 2, which the order of
        // closes below relies on.
        ASSERT_TRUE(server.WaitForAccepted(2, 5000));
        const std::vector<uint8_t> timer = EncodeFrame({ 900, "timer" }, options);
        EXPECT_EQ(ReadSome(a, timer.size(), 5000), std::string(timer.begin(), timer.end()));
        EXPECT_EQ(ReadSome(b, timer.size(), 5000), std::string(timer.begin(), timer.end()));
        Write(a, EncodeFrame({ 700, "hello" }, options));
        const std::vector<uint8_t> relayed = EncodeFrame({ 701, "hello" }, options);
        EXPECT_EQ(ReadSome(b, relayed.size(), 5000), std::string(relayed.begin(), relayed.end()));
        Write(b, EncodeFrame({ 999, "" }, options));
        EXPECT_EQ(ReadSome(b, 1, 5000), "") << "closed by the handler";
        close(a);
        const double end = Now() + 5.0;
        // Both closes must have been handled before Stop, or the list compared below could be
        // short.
        while (Now() < end && relay.closedCount.load() < 2)
            usleep(5000);
        server.Stop();
        // Read only after Stop, since the vector belongs to the server's thread. The handler
        // closed b (2) before the test closed a (1).
        EXPECT_EQ(relay.closed, (std::vector<int>{ 2, 1 }));
        close(b);
    }

    TEST(LoopbackGameServerProgramTest, ExitsInTimeWithoutAClient)
    {
        Program program({ "--idle", "0.3" });
        // rfind with position 0 matches only at the start of the line, which makes it a prefix
        // test.
        EXPECT_EQ(program.Line(5000).rfind("port ", 0), 0u);
        EXPECT_EQ(program.Wait(10000), 0);
    }

    TEST(LoopbackGameServerProgramTest, PrintsItsPortAndServesTextFramesWithItsSalt)
    {
        // Port 0 lets the system choose a free port, so the test has to learn it from the printed
        // line.
        Program program({ "--port", "0", "--text", "--salt", "S", "--session-start", "--idle", "5" });
        const std::string line = program.Line(5000);
        ASSERT_EQ(line.rfind("port ", 0), 0u) << line;
        // Skips the five characters of "port ", so "port 40123" gives 40123.
        const int port = std::stoi(line.substr(5));
        ASSERT_GT(port, 0);
        const int fd = ConnectTo(port);
        ASSERT_GE(fd, 0);
        // Has to mirror the program's --text and --salt, or the bytes compared below would differ.
        ServerOptions text;
        text.textFrames = true;
        text.salt = "S";
        const std::vector<uint8_t> check = EncodeFrame({ wire::kSessionCheckId, "" }, text);
        EXPECT_EQ(ReadSome(fd, check.size(), 5000), std::string(check.begin(), check.end()));
        Write(fd, EncodeFrame({ wire::kHeartbeatId, "" }, text));
        const std::vector<uint8_t> beat = EncodeFrame({ wire::kHeartbeatId, "" }, text);
        EXPECT_EQ(ReadSome(fd, beat.size(), 5000), std::string(beat.begin(), beat.end()));
        close(fd);
        // Closing the only client starts the 5 s idle bound, which then ends the program normally
        // within the 15 s allowed.
        EXPECT_EQ(program.Wait(15000), 0);
    }

    TEST(LoopbackGameServerProgramTest, RefusesBadArguments)
    {
        // Above the 65535 that the option's range check allows, so main takes its usage path and
        // returns 2 before any server exists.
        Program program({ "--port", "70000" });
        EXPECT_EQ(program.Wait(5000), 2);
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Comes after InitGoogleTest, which removes the test flags it recognises from argc and argv.
    SetupArgv(argc, argv);
    // The same setup the server program's main does before it creates a server; here it precedes
    // all tests.
    GetMemoryManager().AttachThread(1024 * 1024);
    return RUN_ALL_TESTS();
}
