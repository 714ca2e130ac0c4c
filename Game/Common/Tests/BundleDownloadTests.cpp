// The bundle manager's downloads over real loopback HTTP (the fake engine's web requests
// carried to the test server's served folder): retries after a 404, a stall and a silent
// server, chunked and sized bodies, the one-at-a-time queue, offline mode, bundles inflated
// from their temporary file; and what the bytes become by type, and local reads.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/Tests/Support/TestFiles.h"

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/baseFun/TextLineList.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/ResourceService.h"
#include "Managed/Api/Tests/FakeEngine/NetworkFakes.h"
#include "Managed/Api/Tests/WebTransport/WebTransport.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace bundle_download_tests
{

using namespace game_test;
using game::BundleManager;
using game::DownloadBuffer;
using game::LoadResult;
using httptest::Misbehaviour;

namespace bundle_download_test
{
    // An empty behaviour whose live instance serves as the coroutine runner that SetUp installs.
    class Runner final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Runner, "", "BundleDownloadTestRunner", MorvaEngine::ManagedBehaviour)
    };
}
QUORAX_REGISTER(bundle_download_test::Runner, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using Routine = Ref<System::Collections::IEnumerator>;

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // Since 7 and 26 share no factor, the text runs through the whole alphabet (a, h, o, v, c and
    // so on) before it repeats after 26 bytes. Lost, doubled or swapped blocks therefore change
    // the text, unless they are displaced by a multiple of 26.
    std::string Pattern(size_t length)
    {
        std::string bytes(length, '\0');
        for (size_t i = 0; i < length; ++i)
            bytes[i] = (char)('a' + (i * 7) % 26);
        return bytes;
    }




    std::string Bytes(const Ref<Array<uint8_t>>& bytes)
    {
        // A null array becomes a visible marker, so a failed comparison tells "no bytes object"
        // from "an empty one".
        return bytes.Get() == nullptr ? std::string("<null>") : std::string(reinterpret_cast<const char*>(bytes->data()), (size_t)bytes->get_Length());
    }

    // The fixture joins a real server, the transport that carries the fake engine's web requests
    // to it, and a manager pointed at both. Tests put files into the served folder, step the
    // manager's routines by hand, and then look at result objects, local files, log lines and
    // attempt times.
    class BundleDownloadTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            char remote[] = "/tmp/morva-remote-XXXXXX";
            char local[] = "/tmp/morva-local-XXXXXX";
            ASSERT_NE(mkdtemp(remote), nullptr);
            ASSERT_NE(mkdtemp(local), nullptr);
            m_Remote = remote;
            // The slash at the end matters: the tests append file names to this folder directly.
            // The remote folder has none, and Put adds it.
            m_Local = std::string(local) + "/";
            server.ServeFolder("/set/", m_Remote);
            // The server has to run before its address is read for remoteBase further down.
            ASSERT_TRUE(server.Start());
            transport = std::make_unique<fake_engine::WebTransport>();
            s_Lines.clear();
            s_AttemptStarts.clear();
            // The sink captures nothing, so the lines go into a static list, each with its level.
            // Logged searches that list.
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { s_Lines.push_back({ level, Utf8(text) }); });
            game::BaseFun::hostHandler = game::HostHandler::Bind<&game::ResourceService::HandleHostRequest>();
            game::BaseFun::coroutineRunner = AddScript<bundle_download_test::Runner>("Runner");
            // An attempt starts with the progress 0.01.
            BundleManager::statusCallback = game::BundleStatusCallback::Create([](Ref<BundleManager>, int32_t code, Ref<System::String>, bool) {
                // Comparing floats for equality works here because the value is set, not computed.
                // The fake clock's time is noted, so the gaps between attempts can be measured
                // later.
                if (code == BundleManager::kStatusProgress && BundleManager::downloadProgress == 0.01f)
                    s_AttemptStarts.push_back(FakeEngine::Get().realtimeSinceStartup);
            });
            // TearDown puts offline mode back on, so each test of this fixture has to switch it
            // off before it can download.
            BundleManager::offlineMode = false;
            BundleManager::activeDownloadUrl = nullptr;
            // A fixed start keeps the times independent of what earlier tests did to the clock.
            Engine().realtimeSinceStartup = 100.0f;
            manager = New<BundleManager>();
            manager->remoteBase = S(server.BaseUrl() + "/set/");
            manager->localFolder = S(m_Local);
        }
        void TearDown() override
        {
            // The transport goes before the server, so no transfer is still tied to a server that
            // has stopped.
            transport.reset();
            server.Stop();
            game::LevelLog::sink = nullptr;
            game::BaseFun::hostHandler = nullptr;
            game::BaseFun::coroutineRunner = nullptr;
            BundleManager::statusCallback = nullptr;
            BundleManager::offlineMode = true;
            BundleManager::activeDownloadUrl = nullptr;
            BundleManager::downloadAttemptLimit = 0;
            BundleManager::logLevel = 0;
            // The manager is held by a static, so it would otherwise live on past the teardown of
            // the engine fakes.
            manager = nullptr;
            system(("rm -rf '" + m_Remote + "' '" + m_Local + "'").c_str());
            GameTest::TearDown();
        }

        void Put(const std::string& name, const std::string& bytes) { std::ofstream(m_Remote + "/" + name, std::ios::binary) << bytes; }
        std::string Url(const std::string& name) { return server.BaseUrl() + "/set/" + name; }

        // One frame a step: 0.1 s of the fake real-time clock, 10 ms of the wall clock for
        // the transfers to move. False when it did not end within the step limit.
        static bool Run(const Routine& routine, int maxSteps = 3000)
        {
            // The default of 3000 steps is 300 s on the fake clock and at least 30 s of real time.
            // What the routine yields is not looked at, and a routine that ends on its first step
            // moves no clock.
            for (int step = 0; step < maxSteps; ++step)
            {
                if (!routine->MoveNext())
                    return true;
                Frame();
            }
            return false;
        }
        static void Frame()
        {
            FakeEngine::Get().realtimeSinceStartup += 0.1f;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<std::string> TransferUrls()
        {
            std::vector<std::string> urls;
            for (const fake_engine::TransferRecord& t : transport->Transfers())
                urls.push_back(t.url);
            return urls;
        }
        bool Logged(int32_t level, const std::string& part)
        {
            // The level has to match exactly, while the text needs only to contain the part.
            for (const auto& line : s_Lines)
                if (line.first == level && line.second.find(part) != std::string::npos)
                    return true;
            return false;
        }

        std::string m_Remote, m_Local;
        httptest::HttpTestServer server;
        std::unique_ptr<fake_engine::WebTransport> transport;
        // These are static because the callbacks and the small helper lambdas capture nothing and
        // could not reach a member of the test object.
        static inline Ref<BundleManager> manager;
        static inline std::vector<std::pair<int32_t, std::string>> s_Lines;
        static inline std::vector<float> s_AttemptStarts;
        GameLogCapture m_Log;
    };

    TEST_F(BundleDownloadTest, SizedAndChunkedBodiesComeWholeWithStatusOne)
    {
        Put("list.txt", Pattern(150000));
        // The sized pass has to come first: a misbehaviour set without a count stays in force for
        // later requests.
        for (bool chunked : { false, true })
        {
            SCOPED_TRACE(chunked ? "chunked" : "sized");
            if (chunked)
                server.SetMisbehaviour("/set/list.txt", Misbehaviour::Chunked());
            Ref<LoadResult> result = New<LoadResult>();
            ASSERT_TRUE(Run(BundleManager::WebRequestDownload(S(Url("list.txt")), result)));
            EXPECT_EQ(result->status, LoadResult::kDone);
            EXPECT_EQ(Bytes(result->bytes), Pattern(150000));
        }
        // One request for each pass, so neither body needed a second try.
        EXPECT_EQ(transport->Transfers().size(), 2u);
    }

    TEST_F(BundleDownloadTest, A404FailsAndIsRetriedAtOnceThenEverySecond)
    {
        Put("a.txt", "abc");
        server.SetMisbehaviour("/set/a.txt", Misbehaviour::Status(404));
        Ref<LoadResult> result = New<LoadResult>();
        // This routine makes a single attempt and reports the failure in the status. Trying again
        // is the job of DownloadWithRetry, tested next.
        ASSERT_TRUE(Run(BundleManager::WebRequestDownload(S(Url("a.txt")), result)));
        EXPECT_EQ(result->status, LoadResult::kTransferFailed);

        // Starts noted during the single download above would spoil the count of four.
        s_AttemptStarts.clear();
        BundleManager::downloadAttemptLimit = 4;
        Ref<DownloadBuffer> buffer = New<DownloadBuffer>();
        // The routine has to end by itself once the limit is reached. If it went on retrying, Run
        // would use up its steps and return false.
        ASSERT_TRUE(Run(BundleManager::DownloadWithRetry(S(Url("a.txt")), buffer, nullptr)));
        EXPECT_FALSE(buffer->completed);
        ASSERT_EQ(s_AttemptStarts.size(), 4u);
        // A gap is one attempt's own polling (frames until the 404 arrives: on a loaded machine
        // a frame's 10 ms may not be enough, so it can take several) plus the retry delay: none
        // before the first retry, 1 s before the others.
        const float firstGap = s_AttemptStarts[1] - s_AttemptStarts[0];
        // Four starts make three gaps, and this loop checks the last two. With a first gap of 0.1
        // s, each of them has to be at least 1 s and below 2.1 s.
        for (size_t k = 2; k < 4; ++k)
        {
            const float gap = s_AttemptStarts[k] - s_AttemptStarts[k - 1];
            EXPECT_GE(gap, 1.0f) << k;
            EXPECT_LT(gap, firstGap + 2.0f) << k;
            EXPECT_GT(gap, firstGap) << k;
        }
        EXPECT_TRUE(Logged(1, "giving up"));

        // Without a limit: one 404, and the immediate retry brings the bytes.
        BundleManager::downloadAttemptLimit = 0;
        // Just the first request is answered with 404. The retry gets the real file.
        server.SetMisbehaviour("/set/a.txt", Misbehaviour::Status(404).Times(1));
        buffer = New<DownloadBuffer>();
        ASSERT_TRUE(Run(BundleManager::DownloadWithRetry(S(Url("a.txt")), buffer, nullptr)));
        EXPECT_TRUE(buffer->completed);
        // No path was given, so the bytes stay in memory and can be taken with ToArray. The
        // stalled downloads in the next test pass a path and go to a file.
        EXPECT_FALSE(buffer->toFile);
        EXPECT_EQ(Bytes(buffer->ToArray()), "abc");
        // The progress returns to 0 after a finished download and does not stay at its last value.
        EXPECT_EQ(BundleManager::downloadProgress, 0.0f);
    }

    TEST_F(BundleDownloadTest, AStalledOrSilentTransferFailsAndTheRetryCompletes)
    {
        Put("big.bin", Pattern(40000));
        const struct
        {
            const char* name;
            Misbehaviour misbehaviour;
            float minSeconds, maxSeconds;  // of the failed attempt, on the fake clock
        } cases[] = {
            // At least one start poll of 0.5 s sees the first bytes, then 9 waits of 1 s until the
            // tenth still poll; how many polls the bytes take to arrive depends on the machine.
            { "stall", Misbehaviour::Stall(8000, 4000).Times(1), 9.5f, 11.5f },
            { "silent", Misbehaviour::Silent(3000).Times(1), 5.5f, 7.0f },  // 11 polls of 0.5 s without a byte
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            s_AttemptStarts.clear();
            // The fault applies to one request, so exactly two attempts are expected: the failed
            // one and a complete one.
            server.SetMisbehaviour("/set/big.bin", c.misbehaviour);
            Ref<DownloadBuffer> buffer = New<DownloadBuffer>();
            const std::string saved = m_Local + "big.bin";
            ASSERT_TRUE(Run(BundleManager::DownloadWithRetry(S(Url("big.bin")), buffer, S(saved))));
            EXPECT_TRUE(buffer->completed);
            EXPECT_TRUE(buffer->toFile);
            // The file must hold the 40000 bytes once. Bytes left by the broken attempt, or by the
            // previous case under the same name, must not remain in front of the new ones.
            EXPECT_EQ(ReadFileText(saved), Pattern(40000));
            ASSERT_EQ(s_AttemptStarts.size(), 2u);
            // The first retry has no delay, so the gap between the two starts is the time the
            // manager took to give the transfer up. For the silent server that is 11 * 0.5 = 5.5 s
            // or a little more.
            EXPECT_GE(s_AttemptStarts[1] - s_AttemptStarts[0], c.minSeconds);
            EXPECT_LT(s_AttemptStarts[1] - s_AttemptStarts[0], c.maxSeconds);
        }
    }

    TEST_F(BundleDownloadTest, QueuedDownloadsRunOneAtATimeAndOfflineModeDownloadsNothing)
    {
        Put("one.txt", Pattern(1000));
        Put("two.txt", Pattern(2000));
        Ref<DownloadBuffer> a = New<DownloadBuffer>(), b = New<DownloadBuffer>();
        // Creating the routines sends nothing. The order of their first MoveNext calls decides who
        // gets the slot.
        const Routine first = manager->QueuedDownload(S(Url("one.txt")), a, nullptr);
        const Routine second = manager->QueuedDownload(S(Url("two.txt")), b, nullptr);
        bool firstRuns = first->MoveNext(), secondRuns = true;  // the first takes the slot
        // A transfer the loopback server answers before the first step looks again has ended
        // before frame 0.
        constexpr int kNotEnded = -2;
        // -1 means the first download ended before frame 0, and -2 means it has not ended yet.
        // With -1 the final comparison still holds: the second then starts in frame 0.
        int firstEnded = firstRuns ? kNotEnded : -1, secondStarted = -1;
        Frame();
        for (int frame = 0; (firstRuns || secondRuns) && frame < 500; ++frame)
        {
            // The waiting one is looked at first in each frame.
            if (secondRuns)
                secondRuns = second->MoveNext();
            // The second transfer in the record marks the moment when the waiting routine really
            // sent its request.
            if (secondStarted < 0 && transport->Transfers().size() == 2)
                secondStarted = frame;
            // The inner assignment steps the first routine and keeps the answer. The test before
            // it stops an ended routine from being stepped again.
            if (firstRuns && !(firstRuns = first->MoveNext()))
                firstEnded = frame;
            Frame();
        }
        // This guards the comparison below: if the loop ran out first, the -2 would otherwise
        // enter the sum.
        ASSERT_NE(firstEnded, kNotEnded);
        EXPECT_EQ(secondStarted, firstEnded + 1);
        EXPECT_EQ(Bytes(a->ToArray()), Pattern(1000));
        EXPECT_EQ(Bytes(b->ToArray()), Pattern(2000));
        const std::vector<std::string> urls = TransferUrls();
        ASSERT_EQ(urls.size(), 2u);
        // rfind with position 0 tests for a prefix. The time behind the separator changes from run
        // to run, so it is left out.
        EXPECT_EQ(urls[0].rfind(Url("one.txt") + BundleManager::kCacheBustSeparator, 0), 0u);  // the url, its separator and the time
        // The empty address is what frees the slot. If it stayed set, a later queued download
        // would go on waiting.
        EXPECT_TRUE(System::String::IsNullOrEmpty(BundleManager::activeDownloadUrl));

        BundleManager::offlineMode = true;
        Ref<DownloadBuffer> c = New<DownloadBuffer>();
        // Offline the routine ends on its first step without completing the buffer, and the
        // transfer count stays at the two from before.
        EXPECT_FALSE(manager->QueuedDownload(S(Url("one.txt")), c, nullptr)->MoveNext());
        EXPECT_FALSE(c->completed);
        EXPECT_EQ(transport->Transfers().size(), 2u);
    }

    TEST_F(BundleDownloadTest, ABundleIsInflatedFromItsTemporaryFileAndOtherFilesAreKeptAsTheyCame)
    {
        Put("b_hall.bundle", Deflate(Pattern(30000)));
        Put("b_hall.bundle.dep", "companion");
        // The size listed is that of the inflated bundle, not of the smaller file on the server.
        // The progress total checked below is the same 30000.
        manager->bundleSizes->set_Item(S("b_hall.bundle"), 30000);
        Ref<LoadResult> result = New<LoadResult>();
        ASSERT_TRUE(Run(manager->Fetch(S(Url("b_hall.bundle")), S(m_Local + "b_hall.bundle"), BundleManager::kFetchFile, result)));
        // An inflated bundle ends with kSaved, while a file stored as it came ends with kDone.
        // Code that waits for success has to accept both.
        EXPECT_EQ(result->status, LoadResult::kSaved);
        EXPECT_EQ(ReadFileText(m_Local + "b_hall.bundle"), Pattern(30000));
        // The compressed bytes pass through a file beside the target, which must be gone once the
        // bundle is written.
        EXPECT_FALSE(FileExists(m_Local + "b_hall.bundle" + BundleManager::kTemporarySuffix));
        EXPECT_EQ(result->progress->at(game::BaseFun::kProgressTotal), 30000);
        // A companion file is stored as it came.
        result = New<LoadResult>();
        // The name contains ".bundle" but does not end with it. The plain word served here would
        // not survive being inflated, so its arrival shows that this step was skipped.
        ASSERT_TRUE(Run(manager->Fetch(S(Url("b_hall.bundle.dep")), S(m_Local + "b_hall.bundle.dep"), BundleManager::kFetchFile, result)));
        EXPECT_EQ(result->status, LoadResult::kDone);
        EXPECT_EQ(ReadFileText(m_Local + "b_hall.bundle.dep"), "companion");
        // A file that never comes: status 0, logged.
        BundleManager::downloadAttemptLimit = 1;
        result = New<LoadResult>();
        ASSERT_TRUE(Run(manager->Fetch(S(Url("none.bundle")), S(m_Local + "none.bundle"), BundleManager::kFetchFile, result)));
        EXPECT_EQ(result->status, LoadResult::kFailed);
        EXPECT_TRUE(Logged(2, "none.bundle"));
        // A failed fetch must leave nothing under the final name, where it could later pass for a
        // real bundle.
        EXPECT_FALSE(FileExists(m_Local + "none.bundle"));
    }

    TEST_F(BundleDownloadTest, VersionTextsAndTextListsAreReadFromTheirBytes)
    {
        Put("set_3.version", "v7|12|34");
        Ref<LoadResult> result = New<LoadResult>();
        ASSERT_TRUE(Run(manager->Fetch(S(Url("set_3.version")), S(m_Local + "set_3.version"), BundleManager::kFetchVersion, result)));
        EXPECT_EQ(result->status, LoadResult::kDone);
        // The text is kept whole, its first piece included. The second and third pieces between
        // the bars become the two numbers, 12 and 34.
        EXPECT_EQ(Utf8(manager->versionText), "v7|12|34");
        EXPECT_EQ(manager->versionValue1, 12);
        EXPECT_EQ(manager->versionValue2, 34);
        EXPECT_FALSE(FileExists(m_Local + "set_3.version"));  // only type 2 keeps its path

        // This hands bytes straight to the step after a download, so the cases below need neither
        // server nor file.
        const auto Process = [](const std::string& text, int32_t type) {
            Ref<Array<uint8_t>> bytes = Array<uint8_t>::New((int32_t)text.size());
            memcpy(bytes->data(), text.data(), text.size());
            Run(manager->ProcessDownloaded(bytes, type, nullptr, New<LoadResult>()));
        };
        // Two pieces are too few: both numbers become 0, even though a 5 is there, and the 12 and
        // 34 from before are not kept. The text is still taken over and a line is logged at level
        // 1.
        Process("v8|5", BundleManager::kFetchVersion);
        EXPECT_EQ(Utf8(manager->versionText), "v8|5");
        EXPECT_EQ(manager->versionValue1, 0);
        EXPECT_EQ(manager->versionValue2, 0);
        EXPECT_TRUE(Logged(1, "v8|5"));
        Process("one\ntwo", BundleManager::kFetchTextLines);
        ASSERT_EQ(manager->textLines->Count(), 2);
        // The last line counts although no line break follows it.
        EXPECT_EQ(Utf8(manager->textLines->get_Item(1)), "two");
    }

    TEST_F(BundleDownloadTest, ALocalReadOpensTheFileAddressAndOfflineFetchesEndAtZero)
    {
        manager->useLocal = true;
        Ref<LoadResult> result = New<LoadResult>();
        const std::string path = m_Local + "set_3.version";
        const Routine fetch = manager->Fetch(S(Url("set_3.version")), S(path), BundleManager::kFetchVersion, result);
        // The first step opens the read and then waits. From here on the test plays the engine and
        // fills in the fake request by hand.
        ASSERT_TRUE(fetch->MoveNext());
        fake_engine::FakeWWW* www = fake_engine::NetworkFakes::Get().LastWWW();
        ASSERT_NE(www, nullptr);
        // The address is built from the local path given to Fetch, although a web address was
        // passed as well.
        EXPECT_EQ(www->url, std::string(BundleManager::kLocalUrlPrefix) + path);
        const std::string text = "v9|1|2";
        www->bytes.assign(text.begin(), text.end());
        // done is set after the bytes, so the next step finds a complete answer and ends the
        // routine.
        www->done = true;
        EXPECT_FALSE(fetch->MoveNext());
        EXPECT_EQ(result->status, LoadResult::kDone);
        EXPECT_EQ(Utf8(manager->versionText), text);
        // A failed read: status 0 and the error in a warning with type and url.
        result = New<LoadResult>();
        // Fetch makes a new request, so LastWWW has to be asked again. The pointer held above
        // belongs to the finished one.
        const Routine failing = manager->Fetch(S(Url("x")), S(path), BundleManager::kFetchFile, result);
        ASSERT_TRUE(failing->MoveNext());
        fake_engine::NetworkFakes::Get().LastWWW()->error = "not found";
        fake_engine::NetworkFakes::Get().LastWWW()->done = true;
        EXPECT_FALSE(failing->MoveNext());
        EXPECT_EQ(result->status, LoadResult::kFailed);
        EXPECT_TRUE(Logged(1, "not found"));

        // Offline the fetch reads locally too, never from the web, and ends at 0 without the file.
        manager->useLocal = false;
        BundleManager::offlineMode = true;
        result = New<LoadResult>();
        const Routine offline = manager->Fetch(S(Url("x")), S(path), BundleManager::kFetchFile, result);
        ASSERT_TRUE(offline->MoveNext());
        fake_engine::NetworkFakes::Get().LastWWW()->error = "Couldn't open file";
        fake_engine::NetworkFakes::Get().LastWWW()->done = true;
        EXPECT_FALSE(offline->MoveNext());
        EXPECT_EQ(result->status, LoadResult::kFailed);
        // This covers the whole test: none of the three fetches sent a web request.
        EXPECT_TRUE(transport->Transfers().empty());
    }
}

}  // namespace bundle_download_tests
