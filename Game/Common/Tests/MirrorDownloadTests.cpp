// The mirror downloaders over real loopback HTTP (the fake engine's web requests carried to
// the test server), on a virtual real-time clock that each wait moves on: mirror order,
// errors, a body without a length, sampling, the cache-bypassing suffix and the tag; the
// figures and their texts; the chunked package write.
#include "Game/Tests/GameTestSupport.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Game/Common/Services/ProgressDownloader.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Tests/WebTransport/WebTransport.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace mirror_download_tests
{
using namespace game_test;
using game::DownloadFigures;
using game::ProgressDownloader;
using game::TaggedDownloader;
using httptest::DownloadRoutes;
using Routine = Ref<System::Collections::IEnumerator>;

namespace
{
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // What the done callback received. The calls are counted so that a second callback for the
    // same download is noticed.
    struct Delivery
    {
        int calls = 0;
        bool gotNull = false;
        std::string bytes;
        std::string tag;
    };
    // Kept outside the fixture because the callbacks are plain functions or lambdas without
    // captures, which cannot reach a test's members.
    Delivery s_Delivery;

    void Keep(const Ref<Array<uint8_t>>& bytes)
    {
        ++s_Delivery.calls;
        // Null and an empty array both leave the bytes empty, so this flag is what tells them
        // apart.
        s_Delivery.gotNull = bytes.Get() == nullptr;
        s_Delivery.bytes = bytes.Get() == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(bytes->data()), (size_t)bytes->get_Length());
    }

    // What a download's samples showed: its waits and the figures after each.
    struct Sample
    {
        float wait;
        double elapsed, progress, lastProgress, totalBytes;
    };

    // Each test gets its own server and transport. The downloader runs as a routine stepped by
    // Drive, while the bytes really travel over loopback, so a test deals with two clocks: the
    // engine's, moved by hand, and the wall clock.
    class MirrorDownloadTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The routes are in place before the server starts to take requests.
            server.AddDownloadRoutes();
            // A fatal failure in SetUp keeps the test body from running, so no download is tried
            // without a server.
            ASSERT_TRUE(server.Start());
            transport = std::make_unique<fake_engine::WebTransport>();
            s_Delivery = Delivery();
            Engine().realtimeSinceStartup = 50.0f;
        }
        void TearDown() override
        {
            // The transport goes first, while the server its transfers talk to is still up.
            transport.reset();
            server.Stop();
            GameTest::TearDown();
        }

        Ref<Array<Ref<System::String>>> Mirrors(const std::vector<std::string>& paths)
        {
            Ref<Array<Ref<System::String>>> list = Array<Ref<System::String>>::New((int32_t)paths.size());
            for (size_t i = 0; i < paths.size(); ++i)
                list->at((int32_t)i) = S(server.BaseUrl() + paths[i]);
            return list;
        }

        // Runs the routine to its end: each wait moves the real-time clock on by its seconds
        // and lets the wall clock move a little for the transfer. The samples' figures are
        // read after each wait.
        std::vector<Sample> Drive(const Routine& routine, const Ref<DownloadFigures>& figures, int maxSteps = 20000)
        {
            std::vector<Sample> samples;
            // The step limit ends a routine that would otherwise wait for ever; the test then
            // fails on its expectations and does not hang.
            for (int step = 0; step < maxSteps && routine->MoveNext(); ++step)
            {
                const Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(routine->get_Current());
                // A yield that is not a timed wait counts as 0 seconds. It is still recorded, so
                // the number of samples equals the number of yields.
                const float seconds = wait.Get() != nullptr ? wait->seconds : 0.0f;
                // The figures are taken as the routine left them when it yielded, before the clock
                // moves on by this sample's own wait.
                samples.push_back({ seconds, figures->elapsed, figures->progress, figures->lastProgress, figures->totalBytes });
                // Advancing the clock by exactly the requested wait makes the elapsed figures
                // predictable, however long the transfer really takes.
                Engine().realtimeSinceStartup += seconds;
                // A tenth of the wait in wall time: the transfers move while the clock does.
                std::this_thread::sleep_for(std::chrono::milliseconds(1 + (int)(seconds * 100.0f)));
            }
            return samples;
        }
        std::vector<std::string> Paths()
        {
            std::vector<std::string> paths;
            // The query is cut off because the downloaders add a date to each address. The paths
            // stay in the order in which the server got the requests.
            for (const httptest::Request& r : server.Requests())
                paths.push_back(r.target.substr(0, r.target.find('?')));
            return paths;
        }

        httptest::HttpTestServer server;
        // Declared after the server, so it is also destroyed before it.
        std::unique_ptr<fake_engine::WebTransport> transport;
    };

    // These tests work out figures and texts from values set by hand, so they need no server and
    // no transport.
    class DownloadFiguresTest : public GameTest
    {
    };

    TEST_F(MirrorDownloadTest, AnEmptyMirrorListGivesOneNullCallbackAndSendsNothing)
    {
        Ref<ProgressDownloader> progress = New<ProgressDownloader>();
        // The done callback runs even though there is nothing to fetch, so a caller waiting for it
        // is not left hanging.
        Drive(progress->Download(Array<Ref<System::String>>::New(0), game::BytesDone::Create(&Keep)), progress);
        EXPECT_EQ(s_Delivery.calls, 1);
        EXPECT_TRUE(s_Delivery.gotNull);

        Ref<TaggedDownloader> tagged = New<TaggedDownloader>();
        tagged->tag = S("v7");
        // A null list is treated like an empty one. The lambda takes no captures and hands its
        // results over through the shared record.
        Drive(tagged->Download(nullptr, game::DownloadDone::Create([](Ref<Array<uint8_t>> bytes, Ref<System::Object> tag) {
                  Keep(bytes);
                  s_Delivery.tag = Utf8(As<System::String>(tag));
              })),
              tagged);
        EXPECT_EQ(s_Delivery.calls, 2);
        EXPECT_TRUE(s_Delivery.gotNull);
        EXPECT_EQ(s_Delivery.tag, "v7");
        // Two separate checks: no transfer was begun on the client's side, and no request arrived
        // at the server.
        EXPECT_TRUE(transport->Transfers().empty());
        EXPECT_EQ(server.RequestCount(), 0u);
    }

    TEST_F(MirrorDownloadTest, AnErrorMirrorIsLeftForTheNextOne)
    {
        Ref<ProgressDownloader> d = New<ProgressDownloader>();
        Drive(d->Download(Mirrors({ DownloadRoutes::kError, DownloadRoutes::kFile }), game::BytesDone::Create(&Keep)), d);
        // Fatal, as is the size check after it, because the loop below indexes into the bytes.
        ASSERT_EQ(s_Delivery.calls, 1);
        ASSERT_EQ(s_Delivery.bytes.size(), (size_t)DownloadRoutes::kFileBytes);
        // Besides the first and the last byte, this looks at both sides of offset 262144, which is
        // 256 * 1024, where a body put together from blocks would show a gap or a repeat.
        for (uint64_t at : { (uint64_t)0, (uint64_t)262143, (uint64_t)262144, DownloadRoutes::kFileBytes - 1 })
            EXPECT_EQ(s_Delivery.bytes[at], httptest::GeneratedByte(at)) << at;
        // Both mirrors were asked once each, in the order of the list.
        EXPECT_EQ(Paths(), (std::vector<std::string>{ DownloadRoutes::kError, DownloadRoutes::kFile }));
    }

    TEST_F(MirrorDownloadTest, ABodyWithoutLengthIsAbandonedAfterFourProbesAndTheOtherMirrorsAreNotTried)
    {
        Ref<TaggedDownloader> d = New<TaggedDownloader>();
        d->tag = S("t");
        const std::vector<Sample> samples =
            Drive(d->Download(Mirrors({ DownloadRoutes::kNoLength, DownloadRoutes::kFile }), game::DownloadDone::Create([](Ref<Array<uint8_t>> bytes, Ref<System::Object> tag) {
                      Keep(bytes);
                      s_Delivery.tag = Utf8(As<System::String>(tag));
                  })),
                  d);
        // Four waits of one second are all the routine yields. It then gives up and reports null,
        // with its tag, just as for an empty list.
        ASSERT_EQ(samples.size(), 4u);
        for (const Sample& s : samples)
            EXPECT_EQ(s.wait, 1.0f);
        EXPECT_EQ(s_Delivery.calls, 1);
        EXPECT_TRUE(s_Delivery.gotNull);
        EXPECT_EQ(s_Delivery.tag, "t");
        // Time for a request to the second mirror to arrive, if one had been sent; without the
        // pause the check below could pass too early.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(Paths(), (std::vector<std::string>{ DownloadRoutes::kNoLength }));
    }

    TEST_F(MirrorDownloadTest, ASlowBodyIsSampledEveryTenthOfASecond)
    {
        Ref<ProgressDownloader> d = New<ProgressDownloader>();
        const std::vector<Sample> samples = Drive(d->Download(Mirrors({ DownloadRoutes::kSlow }), game::BytesDone::Create(&Keep)), d);
        EXPECT_EQ(s_Delivery.bytes, std::string(DownloadRoutes::kSlowBytes, 's'));
        // A probe (or more, until the first bytes), then the samples.
        size_t first = 0;
        // The two phases are told apart by their waits: one second while probing for the first
        // bytes, a tenth of a second once sampling has begun. How many probes are needed depends
        // on the transfer, so the number is not fixed.
        while (first < samples.size() && samples[first].wait == 1.0f)
            ++first;
        ASSERT_GE(first, 1u);
        // Ensures that the loop below has several neighbouring samples to compare; this also keeps
        // the index valid.
        ASSERT_GT(samples.size(), first + 5);
        EXPECT_GT(samples[first].totalBytes, 0.0);
        for (size_t i = first; i < samples.size(); ++i)
        {
            EXPECT_EQ(samples[i].wait, 0.1f) << i;
            if (i > first)
            {
                // The clock is a float, which near 50 moves in steps of about 0.000004, so a tenth
                // of a second is not added exactly and a small tolerance is needed.
                EXPECT_NEAR(samples[i].elapsed - samples[i - 1].elapsed, 0.1, 1e-3) << i;
                // Each sample shifts the old progress into lastProgress before it takes the new
                // one. The speed is worked out from the difference between the two.
                EXPECT_EQ(samples[i].lastProgress, samples[i - 1].progress) << i;
            }
        }
        // Compared over the whole run, because two neighbouring samples may show the same progress
        // when no data came in between.
        EXPECT_GT(samples.back().progress, samples[first].progress);
    }

    TEST_F(DownloadFiguresTest, ComputedFiguresUseTheSinglePrecisionPeriod)
    {
        Ref<ProgressDownloader> d = New<ProgressDownloader>();
        d->set_totalBytes(1000.0);
        d->set_lastProgress(0.25);
        d->set_progress(0.5);
        // A quarter of 1000 bytes in one period is 250. The period is the float 0.1 widened to
        // double, slightly more than a tenth, so the speed is about 2499.99996.
        EXPECT_EQ(d->get_speed(), 250.0 / 0.100000001490116119384765625);
        // Guards the line above: a period held as a double 0.1 would give exactly 2500.
        EXPECT_NE(d->get_speed(), 2500.0);
        EXPECT_EQ(d->get_downloaded(), 500.0);
        EXPECT_EQ(d->get_remaining(), 500.0);
        EXPECT_EQ(d->get_ratio(), d->get_speed() / 500.0);
    }

    TEST_F(MirrorDownloadTest, EveryRequestCarriesTheDateAndTheTwinTheShortDate)
    {
        TestClock clock;
        // Read while the test clock is in place, so the texts made from it below can be compared
        // with those the downloaders send.
        const System::DateTime now = System::DateTime::get_Now();
        Ref<ProgressDownloader> progress = New<ProgressDownloader>();
        // The first mirror fails, so this download sends two requests, and both have to carry the
        // date.
        Drive(progress->Download(Mirrors({ DownloadRoutes::kError, DownloadRoutes::kPng }), game::BytesDone::Create(&Keep)), progress);
        Ref<TaggedDownloader> tagged = New<TaggedDownloader>();
        Drive(tagged->Download(Mirrors({ DownloadRoutes::kPng }), game::DownloadDone::Create([](Ref<Array<uint8_t>> b, Ref<System::Object>) { Keep(b); })),
              tagged);
        const std::vector<httptest::Request> requests = server.Requests();
        ASSERT_EQ(requests.size(), 3u);
        const std::string full = Utf8(now.ToString()), date = Utf8(now.ToString(S("d")));
        // If the two formats gave the same text, the loop below could not tell the downloaders
        // apart.
        EXPECT_NE(full, date);
        for (size_t i = 0; i < requests.size(); ++i)
        {
            std::string value;
            ASSERT_TRUE(requests[i].QueryValue("t", &value)) << requests[i].target;
            // Requests 0 and 1 come from the first downloader and carry the full date and time;
            // request 2 comes from the tagged one and carries the short date.
            EXPECT_EQ(value, i < 2 ? full : date) << i;
        }
    }

    TEST_F(DownloadFiguresTest, TextsByKey)
    {
        Ref<TaggedDownloader> d = New<TaggedDownloader>();
        // Half of 2048 gives 1024 bytes both done and left. The speed is a quarter of 2048, 512
        // bytes, over the single-precision tenth of a second.
        d->totalBytes = 2048.0;
        d->lastProgress = 0.25;
        d->progress = 0.5;
        d->elapsed = 1500.0;
        // The keys are matched exactly, capitals included. An unknown, empty or null key gives an
        // empty text and raises nothing.
        const struct
        {
            const char* key;
            std::string text;
        } cases[] = {
            { "total", "2.00KB" },
            { "downloaded", "1024.00B" },
            { "remaining", "1024.00B" },
            { "speed", "5.00KB/s" },  // 5119.99992 bytes a second
            { "ratio", "5.00s" },  // 5119.99992 / 1024, to two places
            { "elapsed", "1.50s" },
            { "Speed", "" },
            { "", "" },
            { nullptr, "" },
        };
        // The null key is passed on as it is, because a std::string cannot be made from a null
        // pointer.
        for (const auto& c : cases)
            EXPECT_EQ(Utf8(d->GetText(c.key == nullptr ? nullptr : S(c.key))), c.text) << (c.key ? c.key : "null");
    }

    TEST_F(DownloadFiguresTest, FormatSizeStepsOnlyWhileTheValueStaysAboveOne)
    {
        const double kTera = 1024.0 * 1024.0 * 1024.0 * 1024.0;
        // The value is divided by 1024 only while the result would be above one. 1500 becomes
        // 1.46KB, but 1024 would become exactly 1 and so stays in bytes, and 1048576 stops at
        // 1024.00KB for the same reason. Zero and negative sizes are written without decimals, and
        // TB is the last unit, so 4096 TB is not divided further.
        const struct
        {
            double bytes;
            const char* text;
        } cases[] = {
            { 0.0, "0B" },
            { -5.0, "-5B" },
            { 0.5, "0.50B" },
            { 1.0, "1.00B" },
            { 1024.0, "1024.00B" },
            { 1500.0, "1.46KB" },
            { 2048.0, "2.00KB" },
            { 1048576.0, "1024.00KB" },
            { kTera * 1024.0, "1024.00TB" },
            { kTera * 4096.0, "4096.00TB" },
        };
        for (const auto& c : cases)
            EXPECT_EQ(Utf8(DownloadFigures::FormatSize(c.bytes)), c.text) << c.bytes;
    }

    class SaveFileTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // mkdtemp writes the unique name over the X characters, so this has to be a writable
            // array and not a pointer to a literal.
            char folder[] = "/tmp/morva-save-XXXXXX";
            ASSERT_NE(mkdtemp(folder), nullptr);
            m_Folder = folder;
        }
        void TearDown() override
        {
            system(("rm -rf '" + m_Folder + "'").c_str());
            GameTest::TearDown();
        }
        static bool Exists(const std::string& path)
        {
            // True for a folder as well as for a file.
            struct stat st;
            return stat(path.c_str(), &st) == 0;
        }
        static std::string Read(const std::string& path)
        {
            // Binary mode keeps the bytes as they are on disk. A missing file reads as an empty
            // string, so a comparison with real content fails for it.
            std::ifstream in(path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
        std::string m_Folder;
    };

    struct Saved
    {
        int calls = 0;
        bool ok = false;
        std::string error;
    };
    // Shared for the same reason as the download record: the save callbacks have no captures. It
    // is reset before each save so that the call count belongs to one case.
    Saved s_Saved;

    TEST_F(SaveFileTest, WritesTwoMillionBytesAFrameAndShowsTheFileOnlyAtTheEnd)
    {
        // The number of frames is length / 2000000 + 1. 5000000 bytes go as two full chunks and a
        // rest, while exactly 2000000 still takes a second frame, and an empty file takes one.
        const struct
        {
            int32_t length;
            int frames;
        } cases[] = { { 5000000, 3 }, { 2000000, 2 }, { 0, 1 }, { 7, 1 } };
        for (const auto& c : cases)
        {
            const std::string path = m_Folder + "/package" + std::to_string(c.length) + ".bin";
            // The temporary stream closes at the end of the statement, so the old content is on
            // disk before the save begins.
            std::ofstream(path) << "older";
            Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(c.length);
            // The pattern repeats every 256 bytes, and 2000000 is not a multiple of 256. The
            // second chunk starts with 135 where the first starts with 7, so writing the first
            // chunk twice would be noticed.
            for (int32_t i = 0; i < c.length; ++i)
                bytes->at(i) = (uint8_t)(i * 31 + 7);
            s_Saved = Saved();
            Routine save = ProgressDownloader::SaveFile(bytes, S(path), game::SaveDone::Create([](bool ok, Ref<System::String> error) {
                ++s_Saved.calls;
                s_Saved.ok = ok;
                s_Saved.error = error.Get() == nullptr ? "" : Utf8(error);
            }));
            int frames = 0;
            while (save->MoveNext())
            {
                ++frames;
                // At each frame a reader still sees the whole old file, since the new bytes
                // collect in a .part file beside it until the last step.
                EXPECT_EQ(Read(path), "older") << c.length;
                EXPECT_EQ(s_Saved.calls, 0);
            }
            EXPECT_EQ(frames, c.frames) << c.length;
            EXPECT_EQ(s_Saved.calls, 1);
            EXPECT_TRUE(s_Saved.ok) << s_Saved.error;
            EXPECT_EQ(Read(path), std::string(reinterpret_cast<const char*>(bytes->data()), (size_t)c.length));
            // The partial file has become the target, so nothing of it is left over.
            EXPECT_FALSE(Exists(path + ".part"));
        }
    }

    TEST_F(SaveFileTest, AFailingWriteReportsAndLeavesNoPartialFile)
    {
        // No folder for the file; a folder in the file's place (written, then not moved).
        const std::string cases[] = { m_Folder + "/missing/package.bin", m_Folder + "/taken" };
        mkdir((m_Folder + "/taken").c_str(), 0755);
        // This file makes the folder non-empty, and its text is read back at the end to show that
        // the failed save left the folder alone.
        std::ofstream(m_Folder + "/taken/inside") << "x";
        for (const std::string& path : cases)
        {
            GameLogCapture log;
            s_Saved = Saved();
            // More than one chunk, so in the second case the failure comes only after several
            // frames of successful writing.
            Routine save = ProgressDownloader::SaveFile(Array<uint8_t>::New(3000000), S(path), game::SaveDone::Create([](bool ok, Ref<System::String> error) {
                ++s_Saved.calls;
                s_Saved.ok = ok;
                s_Saved.error = error.Get() == nullptr ? "" : Utf8(error);
            }));
            // The limit ends the loop if a failing save never finishes; the call count below would
            // then report it.
            for (int frames = 0; save->MoveNext() && frames < 10; ++frames)
            {
            }
            // A failure is reported exactly once, through the same callback as a success, with
            // false and a text that is not empty.
            EXPECT_EQ(s_Saved.calls, 1) << path;
            EXPECT_FALSE(s_Saved.ok) << path;
            EXPECT_FALSE(s_Saved.error.empty()) << path;
            // In the second case the .part file was written in full before the move failed, so it
            // has to be deleted afterwards.
            EXPECT_FALSE(Exists(path + ".part")) << path;
        }
        EXPECT_EQ(Read(m_Folder + "/taken/inside"), "x");
    }
}
}
