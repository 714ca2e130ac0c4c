// The versioned file cache: reading the versions file, comparing with the server's versions
// (stale files, flags, unsafe names), the chunked writer, the task queue with the save that
// moves a version on, the update poll over loopback HTTP, and the reminder's conditions.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/Tests/Support/TestFiles.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Common/Services/ProgressDownloader.h"
#include "Game/Common/MessageBoxPanel.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Lobby/VersionedFileCache.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Common/ClientStatics.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/Session/Pack/PackHead.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Platform/ClassLibrary/Collections/Queue.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace versioned_file_cache_tests
{

using namespace game_test;
using game::VersionedFileCache;

namespace
{
    using Routine = Ref<System::Collections::IEnumerator>;
    using fake_engine::Recorder;
    constexpr const char* kInvokeRepeating = "MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)";

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    Ref<Array<uint8_t>> Bytes(int32_t length)
    {
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(length);
        for (int32_t i = 0; i < length; ++i)
            bytes->at(i) = (uint8_t)(i % 251);
        return bytes;
    }

    Routine Idle() { co_yield nullptr; }

    class VersionedFileCacheTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            char local[] = "/tmp/morva-cache-XXXXXX";
            ASSERT_NE(mkdtemp(local), nullptr);
            m_Local = local;
            Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", S(m_Local).GetObject());
            VersionedFileCache::set_Instance(nullptr);
            cache = AddScript<VersionedFileCache>("Cache");
            cache->Init();
        }
        void TearDown() override
        {
            VersionedFileCache::set_Instance(nullptr);
            game::ClientStatics::alternateServer = false;
            cache = nullptr;
            system(("rm -rf '" + m_Local + "'").c_str());
            GameTest::TearDown();
        }
        void WriteVersions(const std::string& text) { std::ofstream(m_Local + VersionedFileCache::kVersionsFile, std::ios::binary) << text; }
        void ServerVersions(const char* v0, const char* v1, const char* v2)
        {
            cache->versionInfo = New<game::VersionRecord>();
            cache->versionInfo->entries = Array<Ref<game::VersionEntry>>::New(3);
            const char* versions[3] = { v0, v1, v2 };
            for (int32_t k = 0; k < 3; ++k)
            {
                Ref<game::VersionEntry> entry = New<game::VersionEntry>();
                entry->version = S(versions[k]);
                entry->files = Array<Ref<System::String>>::New(0);
                cache->versionInfo->entries->at(k) = entry;
            }
        }
        std::string m_Local;
        GameLogCapture m_Log;
        static inline Ref<VersionedFileCache> cache;
    };

    TEST_F(VersionedFileCacheTest, TheVersionsFileGivesTheCurrentVersionsAndTheTargetsFollow)
    {
        EXPECT_EQ(Utf8(cache->versionFilePath), m_Local + "/versions.txt");
        EXPECT_EQ(Utf8(cache->ResourcePath1(S("v2"))), m_Local + "/cache/res1/v2.res1");
        // No file: only version 0, to the fallback.
        cache->LoadVersions();
        EXPECT_EQ(Utf8(cache->currentVersion0), VersionedFileCache::kFallbackVersion);
        EXPECT_EQ(cache->currentVersion1.Get(), nullptr);
        EXPECT_EQ(cache->targetVersion0.Get(), nullptr);
        // One empty line: the default for all three, and the targets follow.
        WriteVersions("\n");
        cache->LoadVersions();
        for (int32_t k = 0; k < 3; ++k)
        {
            EXPECT_EQ(Utf8(cache->get_CurrentVersion(k)), VersionedFileCache::kDefaultVersion) << k;
            EXPECT_EQ(Utf8(cache->get_TargetVersion(k)), VersionedFileCache::kDefaultVersion) << k;
        }
        // Two lines; a target already set stays.
        WriteVersions("a\nb\n");
        cache->targetVersion1 = S("t");
        cache->targetVersion0 = nullptr;
        cache->LoadVersions();
        EXPECT_EQ(Utf8(cache->currentVersion0), "a");
        EXPECT_EQ(Utf8(cache->currentVersion1), "b");
        EXPECT_EQ(Utf8(cache->currentVersion2), VersionedFileCache::kDefaultVersion);
        EXPECT_EQ(Utf8(cache->targetVersion0), "a");
        EXPECT_EQ(Utf8(cache->targetVersion1), "t");
    }

    TEST_F(VersionedFileCacheTest, ComparingDropsStaleTargetsFlagsNewVersionsAndIgnoresUnsafeOnes)
    {
        for (int32_t k = 0; k < 3; ++k)
            cache->set_CurrentVersion(k, S("c"));
        cache->targetVersion0 = S("s0");   // being fetched: equal to the server's, not flagged
        cache->targetVersion1 = S("old");  // stale: its file goes, the target is reset
        cache->targetVersion2 = S("c");
        const std::string stale = m_Local + "/cache/res1/old.res1";
        system(("mkdir -p '" + m_Local + "/cache/res1'").c_str());
        std::ofstream(stale) << "x";
        ServerVersions("s0", "s1", "../x");
        cache->CompareVersions();
        EXPECT_FALSE(cache->needsDownload0);
        EXPECT_EQ(Utf8(cache->targetVersion0), "s0");
        EXPECT_FALSE(FileExists(stale));
        EXPECT_EQ(Utf8(cache->targetVersion1), "c");
        EXPECT_TRUE(cache->needsDownload1);
        EXPECT_FALSE(cache->needsDownload2);  // "../x" counts as no data
        EXPECT_EQ(Utf8(cache->targetVersion2), "c");
        // The reply: decoded, kept and compared; a failure or the no-data text changes nothing.
        cache->versionInfo = nullptr;
        cache->OnVersionInfo(false, S("{\"entries\":[{\"version\":\"z\"},{\"version\":\"z\"},{\"version\":\"z\"}]}"));
        cache->OnVersionInfo(true, S(VersionedFileCache::kNoData));
        EXPECT_EQ(cache->versionInfo.Get(), nullptr);
        cache->OnVersionInfo(true, S("{\"entries\":[{\"version\":\"c\",\"files\":[]},{\"version\":\"c\",\"files\":[]},{\"version\":\"n\",\"files\":[\"u\"]}]}"));
        ASSERT_NE(cache->versionInfo.Get(), nullptr);
        EXPECT_TRUE(cache->needsDownload2);
    }

    TEST_F(VersionedFileCacheTest, AFileIsWrittenInChunksOfTwoMillionBytesOneAFrame)
    {
        const struct
        {
            int32_t length;
            int steps;
        } cases[] = { { 4500000, 3 }, { 4000000, 3 }, { 0, 1 }, { 100, 1 } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.length);
            const std::string path = m_Local + "/out/file" + std::to_string(c.length) + ".bin";
            const Ref<Array<uint8_t>> data = Bytes(c.length);
            const Routine write = VersionedFileCache::WriteFileChunked(data, S(path));
            std::vector<size_t> sizes;
            while (write->MoveNext())
            {
                EXPECT_FALSE(FileExists(path));
                sizes.push_back(ReadFileText(path + VersionedFileCache::kTemporarySuffix).size());
            }
            EXPECT_EQ((int)sizes.size(), c.steps);
            if (c.length == 4500000)
            {
                EXPECT_EQ(sizes, (std::vector<size_t>{ 2000000, 4000000, 4500000 }));
            }
            EXPECT_EQ(ReadFileText(path).size(), (size_t)c.length);
            EXPECT_FALSE(FileExists(path + VersionedFileCache::kTemporarySuffix));
        }
    }

    TEST_F(VersionedFileCacheTest, TasksRunOneAtATimeAndASaveMovesTheVersionOn)
    {
        StartedRoutines started;
        cache->tasks->Enqueue(Idle());
        cache->tasks->Enqueue(Idle());
        cache->Update();
        EXPECT_FALSE(cache->get_Idle());
        EXPECT_EQ(started.count, 1);
        cache->Update();
        EXPECT_EQ(started.count, 1);
        cache->SetIdle(true);
        EXPECT_FALSE(cache->updateReady);  // a task still waits
        cache->Update();
        EXPECT_EQ(started.count, 2);

        // A download of resource 0 arrives: saved under its version, current and the file move on.
        WriteVersions("c0\nc1\nc2\n");
        cache->LoadVersions();
        cache->idle = false;
        cache->OnDownloaded0(Bytes(10), S("v5"));
        EXPECT_EQ(cache->get_Step(), 7);
        EXPECT_FALSE(cache->get_Idle());
        ASSERT_EQ(started.count, 3);
        while (started.routine->MoveNext())
        {
        }
        EXPECT_EQ(ReadFileText(m_Local + "/cache/res0/v5.res0").size(), 10u);
        EXPECT_EQ(Utf8(cache->currentVersion0), "v5");
        EXPECT_EQ(ReadFileText(m_Local + VersionedFileCache::kVersionsFile), "v5\nc1\nc2\n");
        EXPECT_TRUE(cache->get_Idle());
        EXPECT_TRUE(cache->updateReady);
        // Without data, or with a tag that is no text: idle again, nothing moves.
        cache->updateReady = false;
        cache->OnDownloaded1(nullptr, S("v6"));
        cache->OnDownloaded1(Bytes(3), nullptr);
        EXPECT_EQ(Utf8(cache->targetVersion1), "c1");
        EXPECT_EQ(started.count, 3);
        EXPECT_TRUE(cache->get_Idle());
    }

    TEST_F(VersionedFileCacheTest, ThePollAsksWithItsCodeAndAPositiveAnswerOtherThanEightySevenReadiesTheUpdate)
    {
        LoopbackWebHost host;
        ASSERT_TRUE(host.Start());
        host.UseServer();
        game::BaseFun::coroutineRunner = AddScript<game::TextLabel>("Runner");
        for (bool alternate : { false, true })
        {
            game::ClientStatics::alternateServer = alternate;
            StartedRoutines started;
            cache->PollUpdate();
            ASSERT_EQ(started.count, 1);
            ASSERT_TRUE(LoopbackWebHost::Run(started.routine));
        }
        const std::vector<loopback::Frame> frames = host.server.GateFrames();
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].msgId, VersionedFileCache::kPollId);
        EXPECT_NE(frames[0].headerJson.find("10002"), std::string::npos) << frames[0].headerJson;
        EXPECT_NE(frames[1].headerJson.find("10302"), std::string::npos) << frames[1].headerJson;
        host.Stop();
        game::BaseFun::coroutineRunner = nullptr;

        const struct
        {
            bool ok;
            const char* text;
            bool ready;
        } cases[] = { { true, "1", true }, { true, "12", true }, { true, "87", false }, { true, "0", false }, { true, "nodata", false },
                      { true, "x", false }, { false, "1", false }, { true, nullptr, false } };
        for (const auto& c : cases)
        {
            cache->updateReady = false;
            cache->OnPollReply(c.ok, c.text != nullptr ? S(c.text) : Ref<System::String>());
            EXPECT_EQ(cache->updateReady, c.ready) << (c.text != nullptr ? c.text : "null");
        }
        // Ready: no more polls. Arming happens once.
        StartedRoutines started;
        cache->updateReady = true;
        cache->PollUpdate();
        EXPECT_EQ(started.count, 0);
        cache->StartPolling();
        cache->StartPolling();
        ASSERT_EQ(Recorder().Count(kInvokeRepeating), 1u);
        EXPECT_NE(Recorder().Last(kInvokeRepeating)->args.find("PollUpdate"), std::string::npos);
        EXPECT_NE(Recorder().Last(kInvokeRepeating)->args.find("30"), std::string::npos);
        EXPECT_NE(Recorder().Last(kInvokeRepeating)->args.find("300"), std::string::npos);
    }

    TEST_F(VersionedFileCacheTest, AVersionCheckAsksWithItsCodeAndComparesTheReply)
    {
        LoopbackWebHost host;
        ASSERT_TRUE(host.Start());
        host.UseServer();
        game::BaseFun::coroutineRunner = AddScript<game::TextLabel>("Runner");
        const std::string reply = "{\"entries\":[{\"version\":\"n0\",\"files\":[\"u\"]},{\"version\":\"0\",\"files\":[]},"
                                  "{\"version\":\"0\",\"files\":[]}]}";
        host.server.ScriptGate(60004, { httptest::GateAnswer::Reply(60004, reply) });
        host.server.ScriptGate(60005, { httptest::GateAnswer::Reply(60005, VersionedFileCache::kNoData) });
        WriteVersions("0\n0\n0\n");
        ASSERT_TRUE(LoopbackWebHost::Run(cache->CheckVersions()));
        EXPECT_EQ(cache->get_Step(), 1);
        ASSERT_NE(cache->versionInfo.Get(), nullptr);
        EXPECT_TRUE(cache->needsDownload0);
        EXPECT_FALSE(cache->needsDownload1);
        // Queued: one task, the downloader tagged with the version.
        cache->QueueDownloads();
        EXPECT_EQ(cache->get_Step(), 2);
        EXPECT_EQ(cache->tasks->get_Count(), 1);
        EXPECT_EQ(Utf8(Cast<System::String>(cache->downloader->tag)), "n0");
        // The alternate server's code; its no-data reply keeps what was accepted.
        game::ClientStatics::alternateServer = true;
        Ref<game::VersionRecord> kept = cache->versionInfo;
        ASSERT_TRUE(LoopbackWebHost::Run(cache->CheckVersions()));
        EXPECT_EQ(cache->versionInfo.Get(), kept.Get());
        std::vector<int32_t> ids;
        for (const loopback::Frame& f : host.server.GateFrames())
            ids.push_back(f.msgId);
        EXPECT_EQ(ids, (std::vector<int32_t>{ 60004, 60005 }));
        host.Stop();
        game::BaseFun::coroutineRunner = nullptr;
    }

    TEST_F(VersionedFileCacheTest, TheReminderShowsOnTheLobbyScreensWithoutListenersAtMostHourly)
    {
        TestClock clock;
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        const Routine loop = cache->PromptLoop();
        const auto Second = [&] { loop->MoveNext(); };  // each step ends the loop's 1 s wait
        cache->updateReady = true;
        const System::DateTime never = System::DateTime::MinValue;
        api->set_SceneIndex(4);
        Second();
        Second();
        EXPECT_EQ(cache->lastPrompt.get_Ticks(), never.get_Ticks());
        api->set_SceneIndex(1);
        game::MessageBoxPanel::listenerCount = 1;
        Second();
        EXPECT_EQ(cache->lastPrompt.get_Ticks(), never.get_Ticks());
        game::MessageBoxPanel::listenerCount = 0;
        Second();
        const int64_t first = cache->lastPrompt.get_Ticks();
        EXPECT_NE(first, never.get_Ticks());
        clock.Advance(60.0 * 60.0);  // exactly 60 minutes: not yet
        Second();
        EXPECT_EQ(cache->lastPrompt.get_Ticks(), first);
        clock.Advance(1.0);
        api->set_SceneIndex(2);
        Second();
        EXPECT_GT(cache->lastPrompt.get_Ticks(), first);
        api->set_SceneIndex(0);
    }
}

}  // namespace versioned_file_cache_tests
