// The client's configuration document read into the request API's lists, and the platform
// host of the shell's settings as the web host, the default server host and the address page.
#include "Game/Tests/GameTestSupport.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "Game/Requests/AppEvents.h"
#include "Game/Requests/PlatformNatives.h"
#include "Game/Requests/ClientConfig.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/ServerList.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace client_config_tests
{

using namespace game_test;
using game::AppEvents;
using game::ClientConfig;

namespace
{
    // The handler added to RecordListsReady captures nothing, so it cannot reach the fixture; this
    // function-local static gives it a place to write. It outlives each test, which is why SetUp
    // empties it.
    std::vector<std::string>& Results()
    {
        static std::vector<std::string> results;
        return results;
    }

    // RequestApi is a shared instance, so the fixture borrows it: SetUp keeps the name and the
    // servers, each test overwrites them through OnConfigText, and TearDown puts them back. The
    // rooms and game entries are not kept but emptied afterwards.
    class ClientConfigTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            Results().clear();
            // Handlers are dropped before the recorder is added, so one document read gives
            // exactly one entry in Results. With a second recorder left over, the comparisons with
            // a single "ok" or "failed" would not hold.
            AppEvents::RecordListsReady.Clear();
            AppEvents::add_RecordListsReady(AppEvents::ListsHandler::Create([](bool, bool ok) { Results().push_back(ok ? "ok" : "failed"); }));
            api = game::RequestApi::get_Instance();
            savedName = api->configName;
            savedServers = api->servers;
            // The text is static as well; starting from null makes the later check for a kept text
            // mean that this test's document put it there.
            ClientConfig::configText = nullptr;
        }
        void TearDown() override
        {
            AppEvents::RecordListsReady.Clear();
            api->configName = savedName;
            api->servers = savedServers;
            // A server chosen from a test's own list must not stay current once the saved servers
            // are back.
            api->currentServer = nullptr;
            api->rooms->Clear();
            api->gameEntries->Clear();
            GameTest::TearDown();
        }

        // The lists as they stand, one text.
        std::string Lists()
        {
            std::string text = Utf8(api->configName) + " |";
            // The server array may be null before a document has filled it, so it is tested on
            // every turn; the rooms and game entries are lists that are read without such a test.
            for (int32_t i = 0; api->servers.Get() != nullptr && i < api->servers->get_Length(); ++i)
                text += " " + Utf8(api->servers->at(i)->host) + ":" + std::to_string(api->servers->at(i)->port) + "/" +
                        std::to_string(api->servers->at(i)->binaryPort);
            text += " |";
            for (int32_t i = 0; i < api->rooms->get_Count(); ++i)
                text += " room " + std::to_string(api->rooms->get_Item(i)->Id) + " " + Utf8(api->rooms->get_Item(i)->host);
            text += " |";
            for (int32_t i = 0; i < api->gameEntries->get_Count(); ++i)
                text += " game " + std::to_string(api->gameEntries->get_Item(i)->GameId) + " " + Utf8(api->gameEntries->get_Item(i)->Name);
            return text;
        }

        // Static storage: gtest allocates the fixture where the collector never looks, and the
        // saved values are held by nothing else while a test replaces them.
        static inline Ref<game::RequestApi> api;
        static inline Ref<System::String> savedName;
        static inline Ref<Array<Ref<game::ServerEntry>>> savedServers;
    };

    TEST_F(ClientConfigTest, TheDocumentFillsTheListsAndTheConnectionGoesOn)
    {
        // The second server has no id and the document still reads, so a server's id may be left
        // out. The names outside ASCII check that the UTF-8 text survives the reading.
        ClientConfig::OnConfigText(Str(R"({"configName":"local.json",
            "servers":[{"id":1,"host":"127.0.0.1","port":4100,"binaryPort":4101},{"host":"127.0.0.2","port":5,"binaryPort":6}],
            "rooms":[{"Id":7,"kind":3,"gameId":1,"host":"127.0.0.3","port":9,"binaryPort":10,"Name":"房间"}],
            "gameEntries":[{"QueryValue":1,"GameId":1,"Name":"跑得快","MessageGameId":1}]})"));
        EXPECT_EQ(Results(), std::vector<std::string>{"ok"});
        EXPECT_EQ(Lists(), "local.json | 127.0.0.1:4100/4101 127.0.0.2:5/6 | room 7 127.0.0.3 | game 1 跑得快");
        EXPECT_NE(ClientConfig::configText.Get(), nullptr);
        // Looked at before GetServerEndPoint is called, so the null is what reading the document
        // left behind.
        EXPECT_EQ(api->currentServer.Get(), nullptr) << "new servers restart the choice";
        EXPECT_NE(api->GetServerEndPoint().Get(), nullptr) << "the connection finds its server";
    }

    TEST_F(ClientConfigTest, ADocumentThatDoesNotReadChangesNoListAndFailsTheConnection)
    {
        // A good document goes first, so that the lists hold something a bad one could damage. The
        // ASSERT below stops the test if they were not filled, since "unchanged" would then prove
        // nothing.
        ClientConfig::OnConfigText(Str(R"({"configName":"kept.json","servers":[{"host":"10.1.1.1","port":1,"binaryPort":2}],
            "rooms":[{"Id":1,"host":"h"}],"gameEntries":[{"GameId":5,"Name":"五"}]})"));
        const std::string before = Lists();
        ASSERT_EQ(before, "kept.json | 10.1.1.1:1/2 | room 1 h | game 5 五");
        // Most of these name x.json, so a reader that applied fields as it went would show the new
        // name in Lists. The last one goes further: its empty server list is valid and the fault
        // comes later, in gameEntries, yet the old server must still be there.
        const char* const unreadable[] = {
            "not json",
            "[1,2]",
            "null",
            R"({"configName":"x.json","servers":[{"host":"127.0.0.1","port":"many"}]})",  // a text for a number
            R"({"configName":"x.json","servers":[null]})",
            R"({"configName":"x.json","servers":[{"port":4}]})",                          // a server without a host
            R"({"configName":"x.json","rooms":{"Id":1}})",                                // an object for a list
            R"({"configName":"x.json","servers":[],"gameEntries":[{"GameId":1.5}]})",      // a fraction for an integer
        };
        for (const char* text : unreadable)
        {
            // Emptied for each text, so that every one must report its own single "failed" rather
            // than lean on the one before.
            Results().clear();
            ClientConfig::OnConfigText(Str(text));
            EXPECT_EQ(Results(), std::vector<std::string>{"failed"}) << text;
            EXPECT_EQ(Lists(), before) << text;
        }
        Results().clear();
        // A null reference takes the same path as an unreadable text: the listener hears of the
        // failure and the lists stay.
        ClientConfig::OnConfigText(Ref<System::String>());  // the fetch failed
        EXPECT_EQ(Results(), std::vector<std::string>{"failed"});
        EXPECT_EQ(Lists(), before);
    }

    TEST_F(ClientConfigTest, AListLeftOutStaysAndAnEmptyNameTakesTheDefault)
    {
        ClientConfig::OnConfigText(Str(R"({"configName":"a.json","servers":[{"host":"1.2.3.4","port":1,"binaryPort":1}],"rooms":[{"Id":2,"host":"r"}]})"));
        // Left out and empty differ: servers and rooms are missing here and keep the first
        // document's values, while gameEntries is present and empty, so that list is emptied. The
        // empty name is replaced by kDefaultConfigName rather than kept.
        ClientConfig::OnConfigText(Str(R"({"configName":"","gameEntries":[]})"));
        // Both reads report to the same recorder, which is not emptied between them, hence two
        // entries.
        EXPECT_EQ(Results(), (std::vector<std::string>{"ok", "ok"}));
        EXPECT_EQ(Lists(), std::string(game::RequestApi::kDefaultConfigName) + " | 1.2.3.4:1/1 | room 2 r |");
    }

    // [SECTION] The platform host of the settings
    char* PlatformHostStandIn()
    {
        // The text is handed over as an owned block: strdup allocates it with malloc, so
        // FreeStandIn must give it back with free. The two are installed together for that reason.
        return strdup("127.0.0.1:8443");
    }
    void FreeStandIn(char* text) { free(text); }

    class PlatformHostTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The shared instance is made before the stand-in: other tests expect the built-in hosts.
            game::HttpApi::get_Instance();
            saved = game::GetPlatformNatives();
            // Starting from a copy keeps the other entries of the table as they were; an otherwise
            // empty table would take them away from the code under test.
            game::PlatformNatives natives = saved;
            natives.platformHost = &PlatformHostStandIn;
            natives.freeText = &FreeStandIn;
            game::InstallPlatformNatives(natives);
            // The selection is static and could still hold an earlier test's choice.
            game::ServerList::selected = 0;
        }
        void TearDown() override
        {
            game::InstallPlatformNatives(saved);
            GameTest::TearDown();
        }
        // Held by value, so changing the copy in SetUp leaves it alone. The test installs it
        // midway as well, and installing it again in TearDown does no harm.
        game::PlatformNatives saved;
    };

    TEST_F(PlatformHostTest, ThePlatformIsTheOneWebHostAndTheDefaultServerHost)
    {
        EXPECT_EQ(game::PlatformHost(), "127.0.0.1:8443");
        Ref<game::HttpApi> http = New<game::HttpApi>();
        ASSERT_EQ(http->hosts->get_Length(), 1);
        EXPECT_EQ(http->get_UrlCount(), 1);
        EXPECT_EQ(Utf8(http->BaseUrlOf(http->hosts->at(0))), "https://127.0.0.1:8443/service/gate");
        EXPECT_EQ(Utf8(http->get_BaseUrl()), "https://127.0.0.1:8443/service/gate") << "the fallback is the platform too";
        EXPECT_EQ(Utf8(game::ServerList::GetBaseAddress()), "127.0.0.1:8443");

        game::InstallPlatformNatives(saved);  // no setting: the built-in hosts
        // Made after the saved table is back, so it shows the other branch: three built-in hosts
        // and kPort.
        Ref<game::HttpApi> builtIn = New<game::HttpApi>();
        EXPECT_EQ(builtIn->hosts->get_Length(), 3);
        EXPECT_EQ(builtIn->port, game::HttpApi::kPort);
        EXPECT_EQ(Utf8(game::ServerList::GetBaseAddress()), game::ServerList::kDefaultHost);
    }

    // A plain TEST without the game fixture, as the split works on ordinary C++ strings and needs
    // no engine.
    TEST(PlatformHostSplitTest, SplitsHostAndPort)
    {
        struct Case
        {
            // Where ok is false, host and port are placeholders that are not compared.
            const char* text;
            bool ok;
            const char* host;
            int32_t port;
        };
        // The accepted ports run from 1 to 65535, with both ends and the values just outside them
        // (0 and 65536) tried. 99999999999 does not fit in 32 bits and must be refused rather than
        // wrapped. An empty host, an empty port, a missing colon and a letter after the digits
        // fail too.
        const Case cases[] = {
            {"127.0.0.1:8443", true, "127.0.0.1", 8443}, {"h:1", true, "h", 1},  {"h:65535", true, "h", 65535},
            {"h:65536", false, "", 0},                   {"h:0", false, "", 0},  {"h:", false, "", 0},
            {":80", false, "", 0},                       {"h", false, "", 0},    {"h:8a", false, "", 0},
            {"h:99999999999", false, "", 0},
        };
        for (const Case& c : cases)
        {
            // Marker values that no accepted case yields. After a refusal both must still be here,
            // so a caller's defaults survive a host text that does not split.
            std::string host = "untouched";
            int32_t port = -1;
            EXPECT_EQ(game::SplitPlatformHost(c.text, &host, &port), c.ok) << c.text;
            EXPECT_EQ(host, c.ok ? std::string(c.host) : std::string("untouched")) << c.text;
            EXPECT_EQ(port, c.ok ? c.port : -1) << c.text;
        }
    }
}

}  // namespace client_config_tests
