// The local version store: which ids are current, when a version is written, the selector
// it installs for the bundle manager; and the low-power states with their notifications.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/Tests/Support/TestFiles.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Common/ConfigTable.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/Tests/Support/TestHost.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/DebugSwitch.h"
#include "Game/Requests/LocalVersionStore.h"
#include "Game/Common/DataTables.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"

namespace local_version_store_tests
{

using namespace game_test;
using game::LocalVersionStore;

namespace
{
    using fake_engine::Recorder;
    // The recorder files engine calls under these full signatures, parameter types included.
    // Results are set and calls counted by the same text, so a key must match the engine's
    // spelling exactly.
    constexpr const char* kPersistent = "MorvaEngine.Application::get_persistentDataPath()";
    constexpr const char* kGetRate = "MorvaEngine.Application::get_targetFrameRate()";
    constexpr const char* kSetRate = "MorvaEngine.Application::set_targetFrameRate(System.Int32)";
    constexpr const char* kPlatform = "MorvaEngine.Application::get_platform()";
    constexpr const char* kRunInBackground = "MorvaEngine.Application::get_runInBackground()";

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }


    // Gives each test an empty temporary folder as the persistent data path, a small
    // default-version table and a fresh store. The log lines and low-power changes land in static
    // vectors because the two callbacks that fill them are lambdas without a capture.
    class LocalVersionStoreTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            char pattern[] = "/tmp/morva-versions-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Folder = pattern;
            // The path is redirected before the store exists, so the store can't read or write a
            // version file outside this test's folder.
            Recorder().SetObjectResult(kPersistent, S(m_Folder).GetObject());
            // Table 185: the default version of id n in row n + 10000, column 5.
            using namespace data_table_builder;
            DataTable versions;
            versions.columns = { { data_table::kText, true }, { data_table::kInt32 }, { data_table::kInt32 },
                                 { data_table::kInt32 }, { data_table::kInt32 }, { data_table::kInt32 } };
            // Gives id 2 the default 32, id 6 the default 36 and id 7 the default 37. No other id
            // has a row here.
            for (int64_t id : { 2, 6, 7 })
                versions.rows.push_back({ std::to_string(10000 + id), int64_t(0), int64_t(0), int64_t(0), int64_t(0), int64_t(30 + id) });
            m_Host.Put(DataTablePath("cfg", 185), BuildDataTable(versions));
            game::DataTables::Load(S("cfg"), 185, true);
            // Static vectors outlive the fixture object, so lines from an earlier test would
            // otherwise be counted in this one.
            s_Lines.clear();
            s_Changes.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { s_Lines.push_back({ level, Utf8(text) }); });
            // This DebugSwitch serves just as the script that coroutines run on. The one whose
            // Awake is called, and whose flag a test sets, is m_Switch.
            game::BaseFun::coroutineRunner = AddScript<game::DebugSwitch>("Runner");
            m_Switch = AddScript<game::DebugSwitch>("DebugSwitch");
            m_Switch->Awake();
            store = New<LocalVersionStore>();
            store->onLowPowerChanged = game::LowPowerChanged::Create([](bool on) { s_Changes.push_back(on); });
        }
        void TearDown() override
        {
            // These are globals, and a delegate or script left in them would reach into the next
            // test. The store is static too, so it is let go before the base class takes the
            // engine down.
            game::LevelLog::sink = nullptr;
            game::BaseFun::coroutineRunner = nullptr;
            game::DebugSwitch::instance = nullptr;
            game::BundleManager::localModeSelector = nullptr;
            store = nullptr;
            system(("rm -rf '" + m_Folder + "'").c_str());
            GameTest::TearDown();
        }
        std::string FilePath() { return m_Folder + LocalVersionStore::kFileName; }
        // Puts text on disk behind the store's back and reloads it. The stream is a temporary that
        // closes at the end of its statement, so the whole text is in the file before Load reads
        // it.
        void WriteLines(const std::string& text)
        {
            std::ofstream(FilePath(), std::ios::binary) << text;
            store->Load();
        }

        std::string m_Folder;
        TestHost m_Host;
        Ref<game::DebugSwitch> m_Switch;
        static inline Ref<LocalVersionStore> store;
        static inline std::vector<std::pair<int32_t, std::string>> s_Lines;
        static inline std::vector<bool> s_Changes;
    };

    TEST_F(LocalVersionStoreTest, AnIdIsCurrentOnlyWithItsDefaultLineAndSixAndNinetyNineNeverAre)
    {
        EXPECT_EQ(Utf8(LocalVersionStore::DefaultVersion(2)), "32");
        // Id 99 has no row in the table; its default is a constant of the store.
        EXPECT_EQ(Utf8(LocalVersionStore::DefaultVersion(99)), LocalVersionStore::kFixedDefault);
        EXPECT_FALSE(store->IsCurrent(2));  // no file, no line
        // Ids 6 and 99 get exactly their default lines, so a false answer for them comes from the
        // id and not from a differing version. Id 7 gets 8 where its default is 37.
        WriteLines(std::string("2=32\n6=36\n7=8\n99=") + LocalVersionStore::kFixedDefault + "\n");
        EXPECT_TRUE(store->IsCurrent(2));
        EXPECT_FALSE(store->IsCurrent(6));
        EXPECT_FALSE(store->IsCurrent(99));
        EXPECT_FALSE(store->IsCurrent(7));  // another version
        // The bundle manager asks through the selector that set-up installs, by variant.
        Recorder().SetResult(kGetRate, (int32_t)60);
        // Setup reads the current frame rate and installs the selector, so the rate must be set up
        // before it.
        store->Setup();
        EXPECT_EQ(store->savedFrameRate, 60);
        Ref<game::BundleManager> manager = New<game::BundleManager>();
        // The variant is looked up as a version id: 2 holds its default and gives true, 7 holds 8
        // and gives false.
        manager->variant = 2;
        ASSERT_NE(game::BundleManager::localModeSelector.Get(), nullptr);
        EXPECT_TRUE(game::BundleManager::localModeSelector->Invoke(manager));
        manager->variant = 7;
        EXPECT_FALSE(game::BundleManager::localModeSelector->Invoke(manager));
    }

    TEST_F(LocalVersionStoreTest, SetVersionWritesOnlyAChangeAndAnEmptyValueMeansTheDefault)
    {
        // A new id with an empty value gets its default line.
        EXPECT_TRUE(store->SetVersion(2, nullptr));
        EXPECT_EQ(ReadFileText(FilePath()), "2=32\n");
        EXPECT_TRUE(store->IsCurrent(2));
        ASSERT_EQ(s_Lines.size(), 1u);
        EXPECT_EQ(s_Lines[0].first, 0);
        EXPECT_NE(s_Lines[0].second.find("2"), std::string::npos);
        // The default again writes nothing: the file is not made again.
        remove(FilePath().c_str());
        EXPECT_TRUE(store->SetVersion(2, S("")));
        EXPECT_EQ(ReadFileText(FilePath()), "");
        EXPECT_EQ(s_Lines.size(), 1u);
        // Another value rewrites the line in place and saves the whole file.
        store->SetVersion(7, S("37"));
        EXPECT_TRUE(store->SetVersion(2, S(LocalVersionStore::kFailureMarker)));
        EXPECT_EQ(ReadFileText(FilePath()), std::string("2=") + LocalVersionStore::kFailureMarker + "\n7=37\n");
        EXPECT_FALSE(store->IsCurrent(2));
        EXPECT_TRUE(store->IsCurrent(7));
    }

    TEST_F(LocalVersionStoreTest, LowPowerGoesThroughResumingBackToNormalOneFrameAfterTheRateIsRestored)
    {
        Recorder().SetResult(kGetRate, (int32_t)45);
        store->Setup();
        // In Normal an exit does nothing.
        store->ApplyLowPower(false);
        // The rate saved by Setup is not written back unless low power was entered first.
        EXPECT_EQ(Recorder().Count(kSetRate), 0u);
        // Entering twice sets the rate and notifies once.
        store->ApplyLowPower(true);
        store->ApplyLowPower(true);
        ASSERT_EQ(Recorder().Count(kSetRate), 1u);
        EXPECT_EQ(Recorder().Last(kSetRate)->args, "1");
        EXPECT_TRUE(store->lowPower);
        EXPECT_EQ(s_Changes, (std::vector<bool>{ true }));
        // The exit restores the rate at once and completes a frame later.
        StartedRoutines started;
        store->ApplyLowPower(false);
        ASSERT_EQ(Recorder().Count(kSetRate), 2u);
        EXPECT_EQ(Recorder().Last(kSetRate)->args, "45");
        // The flag stays true while resuming, although the rate is already back at 45. Code that
        // reads lowPower sees the end together with the notification.
        EXPECT_TRUE(store->lowPower);
        EXPECT_TRUE(store->get_ResumePending());
        store->ApplyLowPower(true);  // Resuming takes neither way
        store->ApplyLowPower(false);
        EXPECT_EQ(Recorder().Count(kSetRate), 2u);
        EXPECT_EQ(started.count, 1);
        ASSERT_NE(started.routine.Get(), nullptr);
        // The first step yields for the frame; the second finishes the routine, clears both flags
        // and sends the false notification.
        EXPECT_TRUE(started.routine->MoveNext());
        EXPECT_TRUE(store->get_ResumePending());
        EXPECT_FALSE(started.routine->MoveNext());
        EXPECT_FALSE(store->lowPower);
        EXPECT_FALSE(store->get_ResumePending());
        EXPECT_EQ(s_Changes, (std::vector<bool>{ true, false }));
        // With the debug switch on the nickname goes to the error log (none without a record).
        m_Switch->on = true;
        GameLogCapture log;
        // After a full round trip the state is Normal again, so low power can be entered once
        // more.
        store->ApplyLowPower(true);
        EXPECT_TRUE(log.Contains(": low power on"));
    }

    TEST_F(LocalVersionStoreTest, LowPowerIsSkippedOnDesktopsRunningInTheBackground)
    {
        const struct
        {
            // Both conditions must hold. Platform 1 without background running is not skipped, and
            // neither is platform 8 with it.
            int32_t platform;
            bool background;
            bool skipped;
        } cases[] = { { 1, true, true }, { 7, true, true }, { 1, false, false }, { 8, true, false }, { 11, false, false } };
        for (const auto& c : cases)
        {
            Recorder().SetResult(kPlatform, c.platform);
            Recorder().SetResult(kRunInBackground, c.background);
            EXPECT_EQ(LocalVersionStore::IsLowPowerSkipped(), c.skipped) << c.platform << " " << c.background;
        }
        // Skipped: the instance is not touched.
        Recorder().SetResult(kPlatform, (int32_t)1);
        Recorder().SetResult(kRunInBackground, true);
        LocalVersionStore::SetLowPower(true);
        EXPECT_EQ(Recorder().Count(kSetRate), 0u);
    }
}

}  // namespace local_version_store_tests
