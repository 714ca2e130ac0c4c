// The game connection under a flood, in a process of its own so that its resident memory is
// the connection's: the loopback game server sends 10 000 frames a second of 4 KiB bodies,
// made as it goes (the server holds none of them), and the client hands none to the main
// thread. The connection must close as lost with the queue bound's line while the process's
// resident memory stays within the bound's bytes, held as the managed heap holds them, plus
// an allowance for the collector's slack. Skipped where memory is not the program's own: the
// sanitizer builds keep freed memory and their managed heap never collects, and so does the
// collector's never-collect mode.
#include "Game/Tests/GameTestSupport.h"

#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "Game/Common/GameRoot.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackServers.h"
#include "Platform/ClassLibrary/Threading/ThreadPool.h"
#include "Platform/Quorax/Tests/QuoraxTestMain.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace scenario_receive_flood
{
using namespace game_test;
using game::GameRoot;
using game::SocketClient;

namespace
{
    constexpr int32_t kFloodMessageId = 900;  // an id of no meaning: nothing is handed over
    constexpr int kFramesPerTick = 100;
    constexpr double kTickSeconds = 0.01;  // 10 000 frames a second
    constexpr size_t kBodyBytes = 4096;
    // Far past the bound: unbounded, the queue would hold over 300 MB of messages.
    constexpr int kFloodFrames = 60000;
    // A queued message holds its body as UTF-16 text and its records: about twice its wire
    // text. The collector may let as much garbage again build up before it runs.
    constexpr int64_t kHeldPerWireByte = 4;
    constexpr int64_t kResidentSlackBytes = 64 << 20;
    constexpr int64_t kResidentLimitBytes = kHeldPerWireByte * SocketClient::kMaxQueuedBytes + kResidentSlackBytes;
    constexpr int64_t kRunMs = 90000;
    constexpr int64_t kCloseGraceMs = 10000;

    int64_t NowMs()
    {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
    }

    int64_t ResidentBytes()
    {
        FILE* file = fopen("/proc/self/statm", "r");
        unsigned long total = 0, resident = 0;
        const bool read = file != nullptr && fscanf(file, "%lu %lu", &total, &resident) == 2;
        if (file != nullptr)
            fclose(file);
        return read ? (int64_t)resident * sysconf(_SC_PAGESIZE) : 0;
    }

    // Sends the flood on the server thread, a tick's frames at a time, until it is all out or
    // the client's end closed.
    class FloodSource : public loopback::FrameHandler
    {
    public:
        void OnAccept(loopback::ServerControl& server, int connection) override
        {
            m_Connection = connection;
            Tick(server);
        }
        int Sent() const { return m_Sent.load(); }
        bool Ended() const { return m_Ended.load(); }

    private:
        void Tick(loopback::ServerControl& server)
        {
            const loopback::FrameSpec frame(kFloodMessageId, "{\"Pad\":\"" + std::string(kBodyBytes, 'p') + "\"}");
            for (int i = 0; i < kFramesPerTick; ++i)
            {
                if (m_Sent.load() >= kFloodFrames || !server.Send(m_Connection, frame))
                {
                    m_Ended.store(true);
                    return;
                }
                m_Sent.fetch_add(1);
            }
            server.SetTimer(kTickSeconds, [this](loopback::ServerControl& s) { Tick(s); });
        }

        int m_Connection = 0;
        std::atomic<int> m_Sent{0};
        std::atomic<bool> m_Ended{false};
    };

    class ReceiveFloodTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            if (GameRoot::get_Instance().Get() == nullptr)
                AddScript<GameRoot>("Root")->Awake();
            root = GameRoot::get_Instance();
            client = SocketClient::get_Instance();
            client->BinaryFrames = true;
            client->HeartbeatEnabled = false;
            client->ConnectionLost = false;
        }
        void TearDown() override
        {
            client->Close(false);
            root->Update();
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->servers = nullptr;
            api->currentServer = nullptr;
            GameTest::TearDown();
        }

        static inline Ref<GameRoot> root;
        static inline Ref<SocketClient> client;
    };

    TEST_F(ReceiveFloodTest, AFloodEndsWithTheBoundsErrorAndResidentMemoryWithinItsCap)
    {
#if defined(MORVA_SANITIZER_BUILD)
        GTEST_SKIP() << "the sanitizers keep freed memory and the managed heap never collects";
#endif
        if (QuoraxGetGCMode() != kQuoraxGCNormal)
            GTEST_SKIP() << "the collector does not collect in this mode";
        FloodSource flood;
        loopback::ServerOptions options;
        options.maxSeconds = 120;
        loopback::LoopbackGameServer server(options);
        server.SetFrameHandler(&flood);
        ASSERT_TRUE(server.Start());
        UseLoopbackServers(server.Port(), 1);
        GameLogCapture log;

        const int64_t before = ResidentBytes();
        ASSERT_GT(before, 0) << "resident memory cannot be read";
        int64_t most = before;
        client->Connect();
        ASSERT_TRUE(client->get_IsConnected());
        // Only the main thread's actions run (the receive error's close among them): no
        // message is handed over. A flood that is all out gives the close a moment more.
        const int64_t end = NowMs() + kRunMs;
        int64_t floodEnded = 0;
        while ((client->get_IsConnected() || !flood.Ended()) && NowMs() < end)
        {
            if (flood.Ended() && floodEnded == 0)
                floodEnded = NowMs();
            if (floodEnded != 0 && NowMs() - floodEnded > kCloseGraceMs)
                break;
            root->Update();
            most = std::max(most, ResidentBytes());
            ::Thread::Sleep(0.002);
        }
        const int64_t grown = most - before;
        printf("flood: %d frames sent, resident memory grew by %lld bytes (limit %lld)\n", flood.Sent(), (long long)grown,
               (long long)kResidentLimitBytes);
        EXPECT_FALSE(client->get_IsConnected()) << "the flood never ended the connection";
        EXPECT_TRUE(client->ConnectionLost);
        EXPECT_TRUE(log.Contains("The game server sends faster than the client handles its messages"));
        EXPECT_LT(flood.Sent(), kFloodFrames) << "the client read the whole flood";
        EXPECT_LE(grown, kResidentLimitBytes);
        server.Stop();
    }
}
}  // namespace scenario_receive_flood

int main(int argc, char** argv)
{
    return RunQuoraxTests(argc, argv, &System::Threading::ThreadPool::Shutdown);
}
