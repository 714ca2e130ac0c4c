// The room information store over real loopback HTTP (the test server's served folder): the
// room's settings file, the version check, dismissal, the text's final line end, and a
// remote version that is no safe file name.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/Tests/Support/TestFiles.h"

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Game/Common/ConfigTable.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RoomInfoStore.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/WebTransport/WebTransport.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace room_info_store_tests
{

using namespace game_test;
using game::RoomInfoStore;

namespace
{
    using Routine = Ref<System::Collections::IEnumerator>;
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }


    class RoomInfoStoreTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            char remote[] = "/tmp/morva-rooms-XXXXXX";
            char local[] = "/tmp/morva-persist-XXXXXX";
            ASSERT_NE(mkdtemp(remote), nullptr);
            ASSERT_NE(mkdtemp(local), nullptr);
            m_Remote = remote;
            m_Local = local;
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", S(m_Local).GetObject());
            server.ServeFolder("/rooms/", m_Remote);
            ASSERT_TRUE(server.Start());
            transport = std::make_unique<fake_engine::WebTransport>();
            RoomInfoStore::baseAddress = S(server.BaseUrl() + "/rooms/");
            game::BundleManager::offlineMode = false;
            game::BaseFun::coroutineRunner = AddScript<game::TextLabel>("Runner");
            s_Texts.clear();
            s_Lines.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { s_Lines.push_back({ level, Utf8(text) }); });
            store = New<RoomInfoStore>();
            store->onText = game::RoomTextCallback::Create([](Ref<System::String> text) { s_Texts.push_back(text.Get() != nullptr ? Utf8(text) : "<null>"); });
        }
        void TearDown() override
        {
            transport.reset();
            server.Stop();
            RoomInfoStore::baseAddress = nullptr;
            game::BundleManager::offlineMode = true;
            game::BaseFun::coroutineRunner = nullptr;
            game::LevelLog::sink = nullptr;
            store = nullptr;
            system(("rm -rf '" + m_Remote + "' '" + m_Local + "'").c_str());
            GameTest::TearDown();
        }
        void Put(const std::string& name, const std::string& bytes) { std::ofstream(m_Remote + "/" + name, std::ios::binary) << bytes; }
        // Opens the room and runs the store's routine to its end.
        void OpenAndRun(int32_t room)
        {
            StartedRoutines started;
            store->Open(room);
            ASSERT_EQ(started.count, 1);
            for (int step = 0; started.routine->MoveNext(); ++step)
            {
                ASSERT_LT(step, 3000);
                Engine().realtimeSinceStartup += 0.1f;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        int Fetched(const std::string& name)
        {
            int count = 0;
            for (const httptest::Request& r : server.Requests())
                if (r.target == "/rooms/" + name)
                    ++count;
            return count;
        }
        std::string Settings(int32_t room) { return ReadFileText(m_Local + "/" + std::to_string(room) + RoomInfoStore::kFileName); }

        std::string m_Remote, m_Local;
        httptest::HttpTestServer server;
        std::unique_ptr<fake_engine::WebTransport> transport;
        GameLogCapture m_Log;
        static inline Ref<RoomInfoStore> store;
        static inline std::vector<std::string> s_Texts;
        static inline std::vector<std::pair<int32_t, std::string>> s_Lines;
    };

    TEST_F(RoomInfoStoreTest, SelectingARoomSetsItsIdAndSettingsPath)
    {
        EXPECT_EQ(Utf8(store->SelectRoom(12)), m_Local + "/12" + RoomInfoStore::kFileName);
        EXPECT_EQ(store->get_RoomId(), 12);
        EXPECT_EQ(Utf8(store->InfoName()), "room12.txt");
        EXPECT_EQ(Utf8(store->SelectRoom(1000)), m_Local + "/1000" + RoomInfoStore::kFileName);
        EXPECT_EQ(Utf8(store->filePath), m_Local + "/1000" + RoomInfoStore::kFileName);
        EXPECT_EQ(store->get_RoomId(), 1000);
        EXPECT_EQ(RoomInfoStore::get_Instance().Get(), RoomInfoStore::get_Instance().Get());
    }

    TEST_F(RoomInfoStoreTest, TheFirstOpenMakesTheFileShowsTheTextAndKeepsTheRemoteVersion)
    {
        Put("room12.txt", "version=v3\n");
        Put("v3_room12.txt", "Rules of room 12\r\n");
        OpenAndRun(12);
        EXPECT_EQ(s_Texts, (std::vector<std::string>{ "Rules of room 12" }));
        EXPECT_EQ(Settings(12), "version=v3\ndismissed=0\n");
        ASSERT_FALSE(s_Lines.empty());
        EXPECT_EQ(s_Lines[0].first, 2);  // the missing settings file
        EXPECT_EQ(ReadFileText(m_Local + "/12room12.txt"), "version=v3\n");
        EXPECT_EQ(ReadFileText(m_Local + "/12v3_room12.txt"), "Rules of room 12\r\n");
        // Not dismissed: the same version is fetched and shown again.
        OpenAndRun(12);
        EXPECT_EQ(s_Texts.size(), 2u);
        EXPECT_EQ(Fetched("v3_room12.txt"), 2);
    }

    TEST_F(RoomInfoStoreTest, ADismissedVersionShowsNothingUntilTheVersionChanges)
    {
        Put("room7.txt", "version=a\n");
        Put("a_room7.txt", "first");
        Put("b_room7.txt", "second\n");
        OpenAndRun(7);
        store->SaveDismissed();
        EXPECT_EQ(Settings(7), "version=a\ndismissed=1\n");
        OpenAndRun(7);
        EXPECT_EQ(s_Texts, (std::vector<std::string>{ "first", "<null>" }));
        EXPECT_EQ(Fetched("a_room7.txt"), 1);
        // A new version resets the dismissal and shows its text; a text without a final line
        // end kept its last character above.
        Put("room7.txt", "version=b\n");
        OpenAndRun(7);
        EXPECT_EQ(s_Texts, (std::vector<std::string>{ "first", "<null>", "second" }));
        EXPECT_EQ(Settings(7), "version=b\ndismissed=0\n");
    }

    TEST_F(RoomInfoStoreTest, OnlyOneFinalLineEndIsDropped)
    {
        const struct
        {
            const char* stored;
            const char* shown;
        } cases[] = { { "ab\n", "ab" }, { "ab\r\n", "ab" }, { "ab", "ab" }, { "ab\n\n", "ab\n" }, { "\n", "" }, { "a\r", "a\r" } };
        int32_t room = 20;
        for (const auto& c : cases)
        {
            s_Texts.clear();
            Put("room" + std::to_string(room) + ".txt", "version=1\n");
            Put("1_room" + std::to_string(room) + ".txt", c.stored);
            OpenAndRun(room++);
            EXPECT_EQ(s_Texts, (std::vector<std::string>{ c.shown })) << c.stored;
        }
    }

    TEST_F(RoomInfoStoreTest, ARemoteVersionThatIsNoFileNameFetchesNoText)
    {
        for (const char* version : { "../x", "", "a/b" })
        {
            SCOPED_TRACE(version);
            s_Texts.clear();
            s_Lines.clear();
            Put("room5.txt", std::string("version=") + version + "\n");
            OpenAndRun(5);
            EXPECT_TRUE(s_Texts.empty());
            EXPECT_EQ(Settings(5), "version=0\ndismissed=0\n");
            bool logged = false;
            for (const auto& line : s_Lines)
                logged = logged || (line.first == 2 && line.second.find("not a usable version name") != std::string::npos);
            EXPECT_TRUE(logged);
        }
        EXPECT_EQ(server.RequestCount(), 3u);  // the version file each time, nothing else
    }
}

}  // namespace room_info_store_tests
