// The log manager on a temporary persistent folder and the test clock: which manager opens
// the log file and under which name, what a message leaves in logText and the file, the
// report filter, the duplicate rule of the report buffer, and the upload windows against the
// loopback web host.
#include "Game/Tests/GameTestSupport.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Game/Common/AppMain.h"
#include "Game/Requests/LogManager.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Queue.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace log_manager_tests
{

using namespace game_test;
using game::LogManager;
using MorvaEngine::LogType;

namespace
{
    // Only the C string is passed on, so text after an embedded zero character would be lost.
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // A file that cannot be opened reads as an empty string, because the stream's iterators then
    // start at the end.
    std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // What the report filter handed on, as "kind:message".
    struct ReportSink
    {
        // Static, so that it can be handed to ReportHandler::Create as a plain function pointer.
        // Its list is therefore shared by all tests here, and SetUp has to empty it.
        static void Take(Ref<System::String> message, int32_t kind) { taken.push_back(std::to_string(kind) + ":" + Utf8(message)); }
        static inline std::vector<std::string> taken;
    };

    // Gives each test its own folder as the persistent data path, so that marker and log files
    // never pass from one test to the next. Markers have to be written and the clock moved before
    // Started, because the file name and the flags are settled there.
    class LogManagerTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            char pattern[] = "/tmp/morva-log-XXXXXX";
            // mkdtemp fills in the six X characters in place, so it needs a writable array and not
            // a string literal. The path has no slash at its end, and the tests append the
            // manager's name constants to it directly.
            folder = mkdtemp(pattern);
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", S(folder).Get());
            // The instance is static: one left by an earlier test would make this test's manager
            // the second, which gets no logPath and no report handler.
            LogManager::set_Instance(nullptr);
            ReportSink::taken.clear();
        }
        void TearDown() override
        {
            // OnDestroy has to run while the folder still exists. The null check matters when a
            // derived SetUp gives up before it has started a manager, since TearDown runs even
            // then.
            if (LogManager::get_Instance().Get() != nullptr)
                LogManager::get_Instance()->OnDestroy();
            LogManager::set_Instance(nullptr);
            System::IO::Directory::Delete(S(folder), true);
            GameTest::TearDown();
        }
        Ref<LogManager> Started()
        {
            Ref<LogManager> manager = AddScript<LogManager>("LogManager");
            manager->Init();
            // With this flag off OnLog handles nothing, so every test that logs depends on it.
            manager->captureEnabled = true;
            return manager;
        }
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a manager looks for it.
        void Mark(const char* name) { std::ofstream(folder + name) << "1"; }
        std::string folder;
        TestClock clock;
    };

    TEST_F(LogManagerTest, OnlyTheFirstManagerOpensTheLogFile)
    {
        Ref<LogManager> first = Started();
        EXPECT_EQ(Utf8(first->logPath), folder + LogManager::kLogFileName);
        EXPECT_FALSE(first->datedLogFile);
        EXPECT_FALSE(first->verbose);
        // Logged before the second manager starts, so that the last check would notice if that one
        // emptied the file.
        first->OnLog(S("first line"), S(""), LogType::Log);
        Ref<LogManager> second = Started();
        EXPECT_EQ(LogManager::get_Instance().Get(), first.Get());
        EXPECT_EQ(second->logPath.Get(), nullptr);
        EXPECT_EQ(second->reportHandler.Get(), nullptr);
        EXPECT_NE(ReadAll(folder + LogManager::kLogFileName).find("first line"), std::string::npos);
    }

    TEST_F(LogManagerTest, TheMarkerFilesGiveTheDatedNameAndTheVerboseFlag)
    {
        Mark(LogManager::kDatedMarkerFile);
        Mark(LogManager::kVerboseMarkerFile);
        // 187 seconds give the "3_7" of the name: 187 / 60 is 3 with a remainder of 7, written
        // without leading zeros.
        clock.Advance(3 * 60 + 7);
        Ref<LogManager> manager = Started();
        EXPECT_TRUE(manager->datedLogFile);
        EXPECT_TRUE(manager->verbose);
        const std::string dated = folder + LogManager::kDatedLogPrefix + "3_7" + LogManager::kLogSuffix;
        EXPECT_EQ(Utf8(manager->logPath), dated);
        EXPECT_TRUE(System::IO::File::Exists(S(dated)));
    }

    TEST_F(LogManagerTest, ExceptionsAreWrittenWithTheirStackAndEachLineIsFlushed)
    {
        Ref<LogManager> manager = Started();
        manager->OnLog(S("Boom"), S("at Table.Deal"), LogType::Exception);
        // The manager has not been destroyed yet, so the text is in the file only if the line was
        // flushed.
        const std::string file = ReadAll(folder + LogManager::kLogFileName);
        // With start position 0, rfind can match at the beginning only, which makes this a prefix
        // test; what follows the separator is left open.
        EXPECT_EQ(file.rfind(std::string("Boom\nat Table.Deal\n") + LogManager::kLineSeparator, 0), 0u) << file;
        EXPECT_EQ(Utf8(manager->logText), "\nBoom\nat Table.Deal\n");
        // A plain log entry drops its stack. Each entry in logText begins with a newline and an
        // exception also ends with one, hence the blank line before "plain".
        manager->OnLog(S("plain"), S("ignored stack"), LogType::Log);
        EXPECT_EQ(Utf8(manager->logText), "\nBoom\nat Table.Deal\n\nplain");
    }

    TEST_F(LogManagerTest, NothingIsHandledWhileCaptureIsOff)
    {
        Ref<LogManager> manager = Started();
        manager->captureEnabled = false;
        // An error that names an exception would pass the report filter as kind 1, so the empty
        // report buffer is due to the switch alone.
        manager->OnLog(S("NullReferenceException"), S(""), LogType::Error);
        EXPECT_EQ(Utf8(manager->logText), "");
        EXPECT_EQ(manager->reportBuffer->get_Length(), 0);
        EXPECT_EQ(ReadAll(folder + LogManager::kLogFileName), "");
    }

    TEST_F(LogManagerTest, LogTextStartsAgainOnceItIsLongerThanTenThousandCharacters)
    {
        Ref<LogManager> manager = Started();
        // Exactly at the limit, which is not yet too long: the length is tested before the new
        // text is added. "\nkept" brings it to 10005, and only the next message finds it over the
        // limit and starts again.
        manager->logText = S(std::string(LogManager::kMaxLogText, 'a'));
        manager->OnLog(S("kept"), S(""), LogType::Log);
        EXPECT_EQ(manager->logText->get_Length(), LogManager::kMaxLogText + 5);
        manager->OnLog(S("next"), S(""), LogType::Log);
        EXPECT_EQ(Utf8(manager->logText), "\nnext");
    }

    TEST_F(LogManagerTest, TheReportFilterPicksByTypeAndText)
    {
        struct Case
        {
            const char* condition;
            const char* stack;
            LogType type;
            // An empty list means that the filter drops the message. The whole list is compared,
            // so a message reported twice fails too.
            std::vector<std::string> reported;
        };
        // The table keeps only a pointer to these characters, so the string has to outlive it.
        const std::string longTrace = "at Game.Table.Deal()";
        // Exceptions go out as kind 0 with condition, newline, stack and newline, so "Short"
        // without a stack ends in two newlines and, at 7 characters, is too short to have a tail
        // at 16. Errors and warnings need the word "exception" in any case and go out as kind 1,
        // the condition alone. A log line needs the full "[E]" at its start for kind 2.
        const Case cases[] = {
            { "Short", "", LogType::Exception, { "0:Short\n\n" } },
            { "ThreadAbortException: aborted", "at x", LogType::Exception, {} },
            // 15 characters and the separator: from character 16 on the message is the ignored tail.
            { "TaskCanceled ex", "Operation Canceled\n", LogType::Exception, {} },
            { "InvalidOperationException: bad", longTrace.c_str(), LogType::Exception,
              { "0:InvalidOperationException: bad\nat Game.Table.Deal()\n" } },
            { "Something threw an Exception", "", LogType::Error, { "1:Something threw an Exception" } },
            { "EXCEPTION in a warning", "", LogType::Warning, { "1:EXCEPTION in a warning" } },
            { "[E] marked line", "", LogType::Log, { "2:[E] marked line" } },
            { "[E", "", LogType::Log, {} },
            { "a plain error", "", LogType::Error, {} },
        };
        Ref<LogManager> manager = Started();
        // The sink takes the place of the report buffer, so the cases see the filter alone and not
        // the duplicate rule.
        manager->reportHandler = LogManager::ReportHandler::Create(&ReportSink::Take);
        for (const Case& c : cases)
        {
            ReportSink::taken.clear();
            manager->OnLog(S(c.condition), S(c.stack), c.type);
            EXPECT_EQ(ReportSink::taken, c.reported) << c.condition;
        }
        EXPECT_TRUE(ShownBoxes().empty());
    }

    TEST_F(LogManagerTest, AnOutOfMemoryExceptionShowsTheBoxAndIsReported)
    {
        Ref<LogManager> manager = Started();
        manager->reportHandler = LogManager::ReportHandler::Create(&ReportSink::Take);
        manager->OnLog(S("OutOfMemoryException: Out of memory"), S("at Load"), LogType::Exception);
        // The box comes on top of the report and does not replace it: the message goes out as kind
        // 0 in the usual exception form.
        EXPECT_EQ(ReportSink::taken, (std::vector<std::string>{ "0:OutOfMemoryException: Out of memory\nat Load\n" }));
        EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{ std::string("2,-1,") + LogManager::kMemoryBoxText }));
    }

    TEST_F(LogManagerTest, AReportAmongTheLastFiveThousandIsBufferedOnce)
    {
        Ref<LogManager> manager = Started();
        manager->CollectReport(S("a"), 0);
        manager->CollectReport(S("b"), 1);
        // The same text under another kind still counts as a duplicate, because only the text is
        // compared.
        manager->CollectReport(S("a"), 2);
        EXPECT_EQ(Utf8(manager->reportBuffer->ToString()), "ab");
        // A full list drops its oldest ("a") before it looks: "b" is still among them, "a" not.
        for (int32_t i = 0; i < LogManager::kMaxRecent - 2; ++i)
            manager->CollectReport(S("n" + std::to_string(i)), 0);
        // Emptying the buffer leaves recentReports full at 5000. "b" then pushes out "a", is found
        // and is not buffered, which leaves 4999; "a" is no longer found, so it is buffered and
        // the count is 5000 again.
        manager->reportBuffer->set_Length(0);
        manager->CollectReport(S("b"), 0);
        manager->CollectReport(S("a"), 0);
        EXPECT_EQ(Utf8(manager->reportBuffer->ToString()), "a");
        EXPECT_EQ(manager->recentReports->get_Count(), LogManager::kMaxRecent);
    }

    class LogUploadTest : public LogManagerTest
    {
    protected:
        // A failed ASSERT here skips the test body but not TearDown, which must therefore cope
        // with a manager that was never started.
        void SetUp() override
        {
            LogManagerTest::SetUp();
            ASSERT_TRUE(web.Start());
            web.UseServer();
            fake_engine::CoroutineDriver::Install();
            manager = Started();
            game::BaseFun::coroutineRunner = manager;
        }
        void TearDown() override
        {
            // The runner is static and would keep this manager beyond the test. The routines are
            // stopped before the web host and the manager go, as the display routine never ends by
            // itself.
            game::BaseFun::coroutineRunner = nullptr;
            fake_engine::CoroutineDriver::StopAll();
            web.Stop();
            LogManagerTest::TearDown();
        }
        // The bodies of the reports the gate received (JSON texts), once the requests ended.
        std::vector<std::string> Uploaded()
        {
            EXPECT_TRUE(LoopbackWebHost::Settle());
            return Received();
        }
        // Takes what has arrived so far without waiting, for tests in which a routine is still
        // running and Settle cannot be used. Other messages at the gate are passed over by their
        // id.
        std::vector<std::string> Received()
        {
            std::vector<std::string> out;
            for (const loopback::Frame& f : web.server.GateFrames())
                if (f.msgId == LogManager::kReportId)
                    out.push_back(f.body);
            return out;
        }
        LoopbackWebHost web;
        Ref<LogManager> manager;
    };

    TEST_F(LogUploadTest, TheFirstCheckSendsAtOnceCutToTwoThousandCharacters)
    {
        // Of the 2500 characters 2000 are sent. The other 500 are dropped and not kept for a later
        // upload, as the empty buffer shows.
        manager->CollectReport(S(std::string(2500, 'x')), 0);
        manager->CheckUpload();
        const std::vector<std::string> sent = Uploaded();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NE(sent[0].find(std::string(LogManager::kMaxUploadText, 'x')), std::string::npos);
        EXPECT_EQ(sent[0].find(std::string(LogManager::kMaxUploadText + 1, 'x')), std::string::npos);
        EXPECT_EQ(manager->reportBuffer->get_Length(), 0);
        EXPECT_EQ(manager->uploads, 1);
    }

    TEST_F(LogUploadTest, ChecksPassOnceAMinuteAndAtMostTenTimesARun)
    {
        manager->CheckUpload();  // an empty buffer: the window is used all the same
        EXPECT_EQ(manager->uploads, 1);
        manager->CollectReport(S("second"), 1);
        // At 59 seconds the window is still closed, and the two seconds added below bring it to
        // 61, where it is open. The report waits in the buffer meanwhile.
        clock.Advance(59);
        manager->CheckUpload();
        EXPECT_EQ(manager->uploads, 1);
        EXPECT_TRUE(Uploaded().empty());
        clock.Advance(2);
        manager->CheckUpload();
        EXPECT_EQ(Uploaded(), (std::vector<std::string>{ "\"second\"" }));
        // Two checks have counted so far, so the first eight rounds bring the count to ten and the
        // last four reports stay in the buffer. Nine uploads carried text: "second" and "late0" to
        // "late7".
        for (int32_t i = 0; i < 12; ++i)
        {
            clock.Advance(61);
            manager->CollectReport(S("late" + std::to_string(i)), 1);
            manager->CheckUpload();
        }
        EXPECT_EQ(manager->uploads, LogManager::kMaxUploads);
        EXPECT_EQ(Uploaded().size(), (size_t)(LogManager::kMaxUploads - 1));
        EXPECT_NE(manager->reportBuffer->get_Length(), 0);
    }

    TEST_F(LogUploadTest, TheTickSlotRunsTheUploadCheck)
    {
        Ref<game::AppMain> app = AddScript<game::AppMain>("AppMain");
        app->ActionsB = Array<Ref<System::Action<>>>::New(game::AppMain::kSlotCount);
        // The instance has to be set before StartDisplay, which puts its action into that
        // instance's slot, and kept until OnDestroy has emptied the slot again.
        game::AppMain::set_Instance(app);
        manager->StartDisplay();
        ASSERT_NE(app->ActionsB->at(LogManager::kTickSlot).Get(), nullptr);
        manager->CollectReport(S("ticked"), 1);
        // No time has to pass first, as a manager's first check is open at once.
        app->ActionsB->at(LogManager::kTickSlot)->Invoke();
        // The display routine never ends: wait for the report itself.
        EXPECT_TRUE(LoopbackWebHost::Pump([this] { return !Received().empty(); }));
        // The display routine copies logText to the debug text every second.
        manager->debugText = AddScript<MorvaEngine::UI::Text>("Debug");
        manager->OnLog(S("shown"), S(""), LogType::Log);
        // A little more than the routine's one second, so that it copies the text at least once.
        fake_engine::CoroutineDriver::Frame(1.1f);
        EXPECT_NE(Utf8(manager->debugText->get_text()).find("shown"), std::string::npos);
        // Still one report: "shown" is a plain log line without the "[E]" mark, so the filter did
        // not pass it on.
        EXPECT_EQ(Received(), (std::vector<std::string>{ "\"ticked\"" }));
        manager->OnDestroy();
        EXPECT_EQ(app->ActionsB->at(LogManager::kTickSlot).Get(), nullptr);
        game::AppMain::set_Instance(nullptr);
    }
}

}
