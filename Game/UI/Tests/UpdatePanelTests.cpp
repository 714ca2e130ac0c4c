// The update check panel: the dialog layouts and keys, the links, the dots, the progress
// texts; over real loopback HTTP, the version check on both channels and its retry; and the
// downloaded package, saved only whole, started through the platform's process facility only with a matching
// hash, deleted on a mismatch, handed to the system's opener without a hash.
#include "Game/Tests/GameTestSupport.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Game/Common/Services/ProgressDownloader.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/UI/ChannelSettings.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/UI/MatchTexts.h"
#include "Game/UI/UpdatePanel.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/MD5.h"

namespace update_panel_tests
{

using namespace game_test;
using game::UpdatePanel;
namespace texts = game::update_texts;

namespace update_panel_test
{
    // An empty behaviour whose one use is to be the object that BaseFun starts its coroutines on.
    class Runner final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Runner, "", "UpdatePanelTestRunner", MorvaEngine::ManagedBehaviour)

    public:
        Runner() {}
    };

    // The platform's process facility as the tests see it: the started paths; refused on demand.
    std::vector<std::string> g_Started;
    bool g_Refuse = false;
    // The path is recorded before the answer is given, so a refused start still appears in
    // g_Started. The "no process facility" row below depends on this.
    bool StartWithSystem(QuoraxObject* fileName)
    {
        g_Started.push_back(Utf8(Ref<System::String>::FromObject(fileName)));
        return !g_Refuse;
    }
}

QUORAX_REGISTER(update_panel_test::Runner, "UpdatePanelTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using fake_engine::CoroutineDriver;
    using fake_engine::Recorder;
    using update_panel_test::g_Started;
    constexpr const char* kOpenUrl = "MorvaEngine.Application::OpenURL(System.String)";
    constexpr const char* kQuit = "MorvaEngine.Application::Quit()";
    constexpr const char* kPersistent = "MorvaEngine.Application::get_persistentDataPath()";

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }
    // Null becomes a visible word, so a failed comparison prints it and a null string is not
    // mistaken for an empty one.
    std::string U(const Ref<System::String>& s) { return s.Get() != nullptr ? Utf8(s) : std::string("<null>"); }
    // Gives lower-case hex with the high half of each byte first: 0xAF becomes "af".
    std::string Sha256Hex(const std::string& bytes)
    {
        Ref<Array<uint8_t>> data = Array<uint8_t>::New((int32_t)bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i)
            data->at((int32_t)i) = (uint8_t)bytes[i];
        std::string out;
        for (uint8_t b : *System::Security::Cryptography::SHA256::Create()->ComputeHash(data))
        {
            out += "0123456789abcdef"[b >> 4];
            out += "0123456789abcdef"[b & 15];
        }
        return out;
    }

    class UpdatePanelTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            static bool registered = false;
            // The internal call is registered once per process. What changes from test to test
            // sits in the two globals, which are reset below.
            if (!registered)
            {
                QuoraxAddInternalCall("System.Diagnostics.Process::StartWithSystem", (const void*)&update_panel_test::StartWithSystem);
                registered = true;
            }
            g_Started.clear();
            update_panel_test::g_Refuse = false;
            CoroutineDriver::Install();
            // mkdtemp writes the folder's name over the six X characters, so this has to be a
            // writable array and not a pointer to a literal.
            char local[] = "/tmp/morva-update-XXXXXX";
            ASSERT_NE(mkdtemp(local), nullptr);
            m_Local = local;
            char remote[] = "/tmp/morva-update-remote-XXXXXX";
            ASSERT_NE(mkdtemp(remote), nullptr);
            m_Remote = remote;
            // The package and the channel marker are both looked up under this path, so it must
            // point at the temporary folder before the channel or the panel is used.
            Recorder().SetObjectResult(kPersistent, S(m_Local).GetObject());
            // Drops the channel found by an earlier test, so that it is worked out again from this
            // test's folder.
            game::ChannelSettings::ResetForTests();
            game::BaseFun::coroutineRunner = AddScript<update_panel_test::Runner>("runner");
            panel = AddScript<UpdatePanel>("update");
            panel->line1 = AddScript<MorvaEngine::UI::Text>("line1");
            panel->line2 = AddScript<MorvaEngine::UI::Text>("line2");
            panel->line3 = AddScript<MorvaEngine::UI::Text>("line3");
            panel->progressImage = AddScript<MorvaEngine::UI::Image>("progress");
            panel->dialogRoot = Engine().CreateGameObject("dialog");
            panel->dialogRoot->SetActive(false);
            // Layout 0 has two buttons and layout 1 has one. Of the three labels below, 0 and 1
            // belong to the first layout and 2 to the second.
            panel->buttonLayouts = Array<Ref<MorvaEngine::GameObject>>::New(2);
            panel->buttonLayouts->at(0) = Engine().CreateGameObject("two");
            panel->buttonLayouts->at(1) = Engine().CreateGameObject("one");
            panel->dialogMessage = AddScript<MorvaEngine::UI::Text>("message");
            panel->buttonLabels = Array<Ref<MorvaEngine::UI::Text>>::New(3);
            for (int i = 0; i < 3; ++i)
                panel->buttonLabels->at(i) = AddScript<MorvaEngine::UI::Text>("label");
        }
        void TearDown() override
        {
            // Coroutines stop first, as one still running could use the host, the runner or the
            // panel released below.
            CoroutineDriver::StopAll();
            if (hostStarted)
                host.Stop();
            game::BaseFun::coroutineRunner = nullptr;
            panel = nullptr;
            std::string command = "rm -rf '" + m_Local + "' '" + m_Remote + "'";
            (void)system(command.c_str());
            // This flag is static and the channel test turns it on, so it is cleared by hand for
            // whichever test comes next.
            game::ChannelSettings::UseAlternate = false;
            GameTest::TearDown();
        }
        void StartHost()
        {
            // Call this before Serve, which builds its address from the port of the running
            // server.
            host.server.ServeFolder("/files/", m_Remote);
            ASSERT_TRUE(host.Start());
            hostStarted = true;
            host.UseServer();
        }
        bool Settle() { return LoopbackWebHost::Settle(); }
        // The driver keeps no waits, so the downloader's four one-second probes for progress
        // are four frames: each frame gets enough real time for a loaded machine to answer.
        bool SettleDownload()
        {
            // The limit is in real time, so a download that hangs makes the test fail after 20
            // seconds instead of blocking the run.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (fake_engine::CoroutineDriver::Running() != 0)
            {
                if (std::chrono::steady_clock::now() > end)
                    return false;
                // Four probe frames thus give the server about 200 ms of real time, although the
                // game's clock moves by just 0.08 seconds.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                fake_engine::CoroutineDriver::Frame(0.02f);
            }
            return true;
        }
        // The argument of every version check the server saw.
        std::vector<std::string> CheckArgs()
        {
            std::vector<std::string> out;
            // A request is logged as id, colon and bracketed arguments. With an id of 12, "12:[5]"
            // has 6 characters and the prefix 4, so 6 - 4 - 1 = 1 character is taken: "5".
            const std::string prefix = std::to_string(texts::kCheckId) + ":[";
            for (const std::string& r : host.RequestArgs())
                if (r.rfind(prefix, 0) == 0)
                    out.push_back(r.substr(prefix.size(), r.size() - prefix.size() - 1));
            return out;
        }
        // The file is written as client.pkg whatever "served" says, so another name there gives an
        // address with nothing behind it. An empty hash becomes a null string. The address is
        // plain loopback HTTP in every case; viaHttps sets just the record's flag, which is what
        // the panel is tested on.
        Ref<game::UpdateRecord> Serve(const std::string& bytes, const std::string& hash, bool viaHttps, const char* served = "client.pkg")
        {
            std::ofstream(m_Remote + "/client.pkg", std::ios::binary) << bytes;
            Ref<game::UpdateRecord> record = New<game::UpdateRecord>();
            record->Version = 7;
            record->Url = S("http://127.0.0.1:" + std::to_string(host.server.Port()) + "/files/" + served);
            record->Sha256 = hash.empty() ? Ref<System::String>() : S(hash);
            record->ViaHttps = viaHttps;
            return record;
        }
        std::string PackagePath() { return m_Local + "/" + texts::kFileName; }
        // Both parts are needed: hiding the root does not clear the key, so the key alone could
        // stem from an earlier dialog.
        bool DialogShows(const char* key) { return panel->dialogRoot->get_activeSelf() && U(panel->get_dialogAction()) == key; }

        GameLogCapture log;
        LoopbackWebHost host;
        bool hostStarted = false;
        std::string m_Local, m_Remote;
        // Static, so it outlives the single test object: SetUp fills it anew and TearDown has to
        // let go of it.
        static inline Ref<UpdatePanel> panel;
    };

    TEST_F(UpdatePanelTest, DialogsUseOneButtonWithoutASecondLabelAndConfirmActsByTheirKey)
    {
        // An empty second label picks the one-button layout, whose text goes to label 2.
        panel->ShowDialog(S("k"), S("message"), S("OK"), S(""));
        EXPECT_TRUE(panel->buttonLayouts->at(1)->get_activeSelf());
        EXPECT_FALSE(panel->buttonLayouts->at(0)->get_activeSelf());
        EXPECT_EQ(U(panel->buttonLabels->at(2)->get_text()), "OK");
        EXPECT_EQ(U(panel->dialogMessage->get_text()), "message");
        panel->ShowDialog(S("k"), S("m"), S("Yes"), S("No"));
        EXPECT_FALSE(panel->buttonLayouts->at(1)->get_activeSelf());
        EXPECT_TRUE(panel->buttonLayouts->at(0)->get_activeSelf());
        EXPECT_EQ(U(panel->buttonLabels->at(0)->get_text()) + "/" + U(panel->buttonLabels->at(1)->get_text()), "Yes/No");
        // Neither the retry nor the exit key: the dialog only closes.
        panel->OnConfirm();
        EXPECT_FALSE(panel->dialogRoot->get_activeSelf());
        // Cancel does not quit by itself either; under the retry key, tested further down, it
        // does.
        panel->OnCancel();
        EXPECT_EQ(Recorder().Count(kQuit), 0u);
        EXPECT_EQ(Recorder().Count(kOpenUrl), 0u);
        // The exit key opens the download address and quits.
        panel->ShowDialog(S(texts::kExitKey), S("m"), S("OK"), nullptr);
        panel->OnConfirm();
        // An assert, because the next line reads the last recorded call and needs one to exist.
        ASSERT_EQ(Recorder().Count(kOpenUrl), 1u);
        EXPECT_NE(Recorder().Last(kOpenUrl)->args.find(texts::kDownloadAddress), std::string::npos);
        EXPECT_EQ(Recorder().Count(kQuit), 1u);
        EXPECT_FALSE(panel->dialogRoot->get_activeSelf());
    }

    TEST_F(UpdatePanelTest, OnlyTheFourLinksOpen)
    {
        // The indexes -1 and 4 lie just outside the four links and must open nothing. The opened
        // addresses are then compared in index order.
        for (int32_t index : { -1, 0, 1, 2, 3, 4 })
            panel->OpenLink(index);
        std::vector<std::string> opened;
        for (const auto& call : Recorder().Of(kOpenUrl))
            opened.push_back(call.args);
        ASSERT_EQ(opened.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_NE(opened[(size_t)i].find(texts::kLinkAddresses[i]), std::string::npos);
    }

    TEST_F(UpdatePanelTest, TheDotsCycleTwoThreeOneAndTheLinesFollowTheState)
    {
        std::vector<std::string> seen;
        for (int i = 0; i < 4; ++i)
        {
            panel->StepDots();
            seen.push_back(U(panel->dots));
        }
        // Four steps leave the dots at "..", which is why the third line ends in ".." in the
        // checks below.
        EXPECT_EQ(seen, (std::vector<std::string>{ "..", "...", ".", ".." }));
        panel->state = UpdatePanel::kDownloading;
        panel->RefreshTexts();
        EXPECT_EQ(U(panel->line1->get_text()), "");
        EXPECT_EQ(U(panel->line3->get_text()), std::string(texts::kMessage3) + "..");
        // The rate and the sizes are shown in this state, whereas kDownloading left the first line
        // empty.
        panel->state = UpdatePanel::kAnswered;
        // A quarter of 4 KB arrived within one sample period.
        panel->download->totalBytes = 4096.0;
        panel->download->lastProgress = 0.0;
        panel->download->progress = 0.25;
        panel->RefreshTexts();
        // 0.25 of 4096 is 1024 bytes. Shown as 10 KB/s, that means a sample period of 0.1 seconds:
        // 1024 / 0.1 = 10240 bytes per second.
        EXPECT_EQ(U(panel->line1->get_text()), std::string(texts::kRateLabel) + "10.00KB/s");
        // Exactly 1024 is still written in bytes; the unit changes above that, as 4096 shows.
        EXPECT_EQ(U(panel->line2->get_text()), std::string(texts::kSizeLabel) + "1024.00B" + texts::kSizeSeparator + "4.00KB");
        EXPECT_EQ(U(panel->line3->get_text()), std::string(texts::kMessage4) + "..");
        EXPECT_FLOAT_EQ(panel->progressImage->get_fillAmount(), 0.25f);
        // A panel without its image must log the fact and carry on, not fail on the null.
        panel->progressImage = nullptr;
        panel->RefreshTexts();
        EXPECT_TRUE(log.Contains(texts::kLogNoImage));
    }

    TEST_F(UpdatePanelTest, TheCheckNamesTheChannelAndNoReplyOffersARetryOrQuit)
    {
        StartHost();
        host.server.ScriptGate(texts::kCheckId, { httptest::GateAnswer::Reply(texts::kCheckId, "{\"Version\":3}") });
        panel->SendVersionCheck();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(panel->state, UpdatePanel::kAnswered);
        EXPECT_FALSE(panel->dialogRoot->get_activeSelf());
        // The marker is an empty file: its presence switches the channel, not its contents. The
        // reset after it is needed, because the channel was already settled by the first check.
        std::ofstream(m_Local + "/" + game::ChannelSettings::kMarkerFile) << "";
        game::ChannelSettings::ResetForTests();
        panel->SendVersionCheck();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(CheckArgs(), (std::vector<std::string>{ std::to_string(texts::kCheckValue), std::to_string(texts::kAlternateCheckValue) }));
        // A failed request opens the retry dialog; its confirm checks again, its cancel quits.
        panel->OnCheckReply(nullptr, S(game::HttpApi::kFailureText));
        EXPECT_TRUE(DialogShows(texts::kRetryKey));
        EXPECT_EQ(U(panel->buttonLabels->at(1)->get_text()), texts::kRetryLabels[1]);
        panel->OnConfirm();
        ASSERT_TRUE(Settle());
        // A third logged check proves that confirm sent a new request and did more than close the
        // dialog.
        EXPECT_EQ(CheckArgs().size(), 3u);
        EXPECT_FALSE(panel->dialogRoot->get_activeSelf());
        panel->OnCheckReply(nullptr, nullptr);
        panel->OnCancel();
        EXPECT_EQ(Recorder().Count(kQuit), 1u);
        panel->OnUpdateInfo(nullptr);
        EXPECT_TRUE(DialogShows(texts::kRetryKey));
    }

    TEST_F(UpdatePanelTest, ADownloadedPackageStartsOnlyWithItsHashOverHttps)
    {
        StartHost();
        const std::string bytes = "package bytes";
        // One row per outcome. "started" means that a start was attempted, even if refused;
        // "opened" that the system's opener got the file; "kept" that the package is still on disk
        // afterwards. Rows that leave out the last two fields get the defaults. A hash counts only
        // together with viaHttps: without it the row ends like the one with no hash. A refused
        // start falls back to the opener, so that row expects both.
        struct Case
        {
            const char* what;
            std::string hash;
            bool viaHttps;
            bool refuse;
            bool started, opened, quit, kept, retry;
            const char* served = "client.pkg";
            bool folderInTheWay = false;  // the package's path is taken by a folder: the save fails
        } cases[] = {
            { "matching hash", Sha256Hex(bytes), true, false, true, false, true, true, false },
            { "matching upper-case hash", [&] { std::string h = Sha256Hex(bytes); for (char& c : h) c = (char)toupper(c); return h; }(), true, false, true, false, true, true, false },
            { "mismatching hash", Sha256Hex("other"), true, false, false, false, false, false, true },
            { "no hash", "", true, false, false, true, true, true, false },
            { "hash over plain HTTP", Sha256Hex(bytes), false, false, false, true, true, true, false },
            { "no process facility", Sha256Hex(bytes), true, true, true, true, true, true, false },
            { "missing package", Sha256Hex(bytes), true, false, false, false, false, false, true, "absent.pkg" },
            { "failed save", Sha256Hex(bytes), true, false, false, false, false, false, true, "client.pkg", true },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            g_Started.clear();
            update_panel_test::g_Refuse = c.refuse;
            // The counts must start from zero for each row. The folder's path is set again after
            // the reset, so that the package still lands in the test's folder.
            Recorder().Reset();
            Recorder().SetObjectResult(kPersistent, S(m_Local).GetObject());
            panel->dialogRoot->SetActive(false);
            // A row that keeps its package leaves it here for the next one, where it would pass
            // for a fresh download or stand in the way of mkdir.
            unlink(PackagePath().c_str());
            if (c.folderInTheWay)
                ASSERT_EQ(mkdir(PackagePath().c_str(), 0700), 0);
            panel->OnUpdateInfo(Serve(bytes, c.hash, c.viaHttps, c.served));
            // Checked before any frame is driven: the state has to change within the call itself.
            EXPECT_EQ(panel->state, UpdatePanel::kDownloading);
            ASSERT_TRUE(SettleDownload());
            // The whole list is compared, so a second start of the same package would fail the row
            // too.
            EXPECT_EQ(g_Started, c.started ? std::vector<std::string>{ PackagePath() } : std::vector<std::string>{});
            EXPECT_EQ(Recorder().Count(kOpenUrl), c.opened ? 1u : 0u);
            if (c.opened)
            {
                EXPECT_NE(Recorder().Last(kOpenUrl)->args.find("file://" + PackagePath()), std::string::npos);
            }
            EXPECT_EQ(Recorder().Count(kQuit), c.quit ? 1u : 0u);
            // access also succeeds on a folder, so the row with the folder in the way must not
            // count it as a kept package.
            EXPECT_EQ(access(PackagePath().c_str(), F_OK) == 0 && !c.folderInTheWay, c.kept);
            // The partial file must be gone in every row, whether the download succeeded, failed
            // or could not be saved.
            EXPECT_EQ(access((PackagePath() + ".part").c_str(), F_OK), -1);
            EXPECT_EQ(DialogShows(texts::kRetryKey), c.retry);
            // unlink does not remove a folder, so without this a row added after this one would
            // find the path still taken.
            if (c.folderInTheWay)
                rmdir(PackagePath().c_str());
        }
    }
}

}  // namespace update_panel_tests
