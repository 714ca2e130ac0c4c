// The platform bridge without a server: the natives it calls on the shell's stand-in, its
// native-message receivers, the location record, the host address, the connection watch,
// the marks, the client-number check, the game entry's refusals and the list-entry store.
#include "Game/Lobby/Tests/Support/LobbyFixture.h"

#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Lobby/VersionedFileCache.h"
#include "Game/UI/EntryStore.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Requests/HttpApi.h"
#include "Game/UI/ResourceService.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/SceneProbe.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Format.h"

namespace
{
    using namespace lobby_test;
    using fake_engine::Recorder;
    using game::PlatformBridge;
    namespace texts = game::lobby_texts;

    using BridgeTest = LobbyTest;

    TEST_F(BridgeTest, NativesGetTheirTextsAsDecimalAndFixedTexts)
    {
        bridge->WxShare(1, S("t"), S("d"), S("l"), 2, S("tag"));
        bridge->WxShare(0, nullptr, S("\u4f60\u597d"), nullptr, 1, S(""));
        bridge->ExitProcess();
        bridge->ExitProcessKind1();
        bridge->ExitProcessKind2();
        const std::vector<ShellCall> expected = {
            { "wxShare", { "1", "t", "d", "l", "2", "tag" } },
            { "wxShare", { "0", "<null>", "\xe4\xbd\xa0\xe5\xa5\xbd", "<null>", "1", "" } },
            { "exitProcess", { "2", "1", "" } },
            { "exitProcess", { "1", "1", "" } },
            { "exitProcess", { "2", "1", "" } },
        };
        EXPECT_EQ(shell->Calls(), expected);
        shell->SetInstalled(true);
        EXPECT_TRUE(bridge->WxIsInstalled());
        shell->SetInstalled(false);
        EXPECT_FALSE(bridge->WxIsInstalled());
        EXPECT_TRUE(bridge->IsAvailable());
        EXPECT_EQ(Utf8(PlatformBridge::get_ShareLink()), texts::kShareLink);
    }

    // The build's fixed addresses follow the platform of the settings: its scheme, host and
    // port, the address's own path kept.
    TEST_F(BridgeTest, FixedAddressesResolveAgainstThePlatformOfTheSettings)
    {
        struct Case
        {
            const char* platform;
            const char* builtIn;
            const char* expected;
        };
        const Case cases[] = {
            { "", "https://invite.example/room", "https://invite.example/room" },
            { "127.0.0.1:8443", "https://invite.example/room", "https://127.0.0.1:8443/room" },
            { "127.0.0.1:8443", "https://service.example.net/", "https://127.0.0.1:8443/" },
            { "127.0.0.1:8443", "https://service.example.net", "https://127.0.0.1:8443/" },
            { "localhost:9000", "http://a.example/x/y?z=1", "https://localhost:9000/x/y?z=1" },
        };
        for (const Case& c : cases)
        {
            shell->SetPlatform(c.platform);
            EXPECT_EQ(game::OnPlatform(c.builtIn), c.expected) << c.platform << " " << c.builtIn;
        }
        shell->SetPlatform("127.0.0.1:8443");
        EXPECT_EQ(Utf8(PlatformBridge::get_ShareLink()), "https://127.0.0.1:8443/room");
        shell->SetPlatform("");
        EXPECT_EQ(Utf8(PlatformBridge::get_ShareLink()), texts::kShareLink);
    }

    TEST_F(BridgeTest, ASignInAnswerWithoutFieldsLeavesOneBoxToTheNextFrame)
    {
        ForgetPanels();
        bridge->wx_login_state(S("0"));
        EXPECT_EQ(bridge->signInFailure, PlatformBridge::kSignInFailure);
        EXPECT_TRUE(ShownBoxes().empty());
        bridge->Update();
        EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{ std::string("1,0,") + texts::kSignInFailureText }));
        EXPECT_EQ(bridge->signInFailure, 0);
        bridge->Update();
        EXPECT_EQ(ShownBoxes().size(), 1u);
        EXPECT_TRUE(shell->Calls().empty());
        bridge->OnSecondLoginResult(S(""));
        EXPECT_EQ(bridge->signInFailure, PlatformBridge::kSignInFailure);
    }

    TEST_F(BridgeTest, ASignInAnswerWithFieldsReachesTheSignInServiceWhole)
    {
        ForgetPanels();
        api->externalId = nullptr;
        // Two parts are fields enough for the bridge; the service finds no login text in them.
        bridge->wx_login_state(S("id|key"));
        EXPECT_EQ(bridge->signInFailure, 0);
        EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{ std::string("1,-1,") + texts::kSignInMissingText }));

        int32_t heard = 0;
        Ref<game::SavedLogin> service = game::SavedLogin::get_Instance();
        service->useCallback = true;
        service->resultCallback = System::Action<int32_t>::Create([&heard](int32_t kind) { heard = kind; });
        bridge->wx_login_state(S("open-id|nick|42|a|b|c|d| Shown Name "));
        EXPECT_EQ(heard, texts::kWxSignIn);
        EXPECT_EQ(Utf8(api->externalId), "open-id");
        EXPECT_EQ(Utf8(api->externalName), "nick");
        EXPECT_EQ(api->externalKind, texts::kWxSignIn);
        EXPECT_EQ(service->loginNumber, 42);
        EXPECT_EQ(Utf8(service->loginText), "Shown Name");
        // A number part that is no number fails the operation with the format error: no sign-in.
        heard = 0;
        EXPECT_TRUE(Raises<System::FormatException>([&] { bridge->wx_login_state(S("other|nick|x|a|b|c|d|Name")); }));
        EXPECT_EQ(heard, 0);
        service->useCallback = false;
        service->resultCallback = nullptr;
        api->externalKind = 0;
        api->externalId = nullptr;
        api->externalName = nullptr;
    }

    TEST_F(BridgeTest, ShareAnswersRaiseTheTagWithOneForSuccess)
    {
        std::vector<std::pair<std::string, int32_t>> heard;
        bridge->wx_share_state(S("T,0"));  // nobody listens: nothing happens
        Ref<PlatformBridge::ShareHandler> handler =
            PlatformBridge::ShareHandler::Create([&heard](Ref<System::String> tag, int32_t code) { heard.emplace_back(Utf8(tag), code); });
        bridge->add_ShareResult(handler);
        const struct
        {
            const char* text;
            std::vector<std::pair<std::string, int32_t>> raised;
        } cases[] = {
            { "T,0", { { "T", 1 } } }, { "T,-2", { { "T", -2 } } }, { "T,x", { { "T", 0 } } },
            { "T", {} },               { "", {} },                  { "T,5,9", { { "T", 5 } } },
        };
        for (const auto& c : cases)
        {
            heard.clear();
            bridge->wx_share_state(S(c.text));
            EXPECT_EQ(heard, c.raised) << c.text;
        }
        bridge->remove_ShareResult(handler);
        heard.clear();
        bridge->wx_share_state(S("T,0"));
        EXPECT_TRUE(heard.empty());
    }

    std::string Location(const std::string& latitude, const std::string& city, const std::string& address, const std::string& province = "P")
    {
        const std::string s = texts::kLocationSeparator;
        return latitude + s + "120.5000000" + s + "ssid" + s + "bssid" + s + province + s + city + s + "district" + s + address + s + "device";
    }

    TEST_F(BridgeTest, ALocationTextFillsTheRecordUnlessItIsShortOrBlank)
    {
        Ref<game::LocationInfo> location = bridge->location;
        const std::string s = texts::kLocationSeparator;
        // Eight fields, a blank city, a null-marked address: nothing changes.
        for (const std::string& text : { std::string("1") + s + "2" + s + "3" + s + "4" + s + "5" + s + "6" + s + "7" + s + "8",
                                         Location("30.1", "", "street"), Location("30.1", "City", "(NULL)") })
        {
            bridge->get_hardware_info_callback(S(text));
            EXPECT_EQ(location->X, 0.0) << text;
            EXPECT_EQ(Utf8(location->TextF), "") << text;
        }
        Recorder().SetObjectResult("MorvaEngine.SystemInfo::get_deviceUniqueIdentifier()", S("unique").Get());
        bridge->publicAddress = S("203.0.113.9");
        bridge->get_hardware_info_callback(S(Location("abc", "City", "street", "Prov\u7701")));
        EXPECT_EQ(location->X, -1.0);
        EXPECT_EQ(location->Y, 120.5);
        EXPECT_EQ(Utf8(location->TextA) + "/" + Utf8(location->TextB), "ssid/bssid");
        EXPECT_EQ(Utf8(location->DeviceId), "unique");
        EXPECT_EQ(Utf8(location->TextD), "203.0.113.9");
        EXPECT_EQ(Utf8(location->TextE), "Prov\u7701");
        EXPECT_EQ(Utf8(location->TextF) + "/" + Utf8(location->TextG) + "/" + Utf8(location->TextH), "City/district/street");
        EXPECT_EQ(Utf8(bridge->provinceName), "Prov");
        // The device identifier is taken once.
        Recorder().SetObjectResult("MorvaEngine.SystemInfo::get_deviceUniqueIdentifier()", S("another").Get());
        bridge->get_hardware_info_callback(S(Location("1", "City", "street")));
        EXPECT_EQ(Utf8(location->DeviceId), "unique");
        EXPECT_EQ(Utf8(bridge->provinceName), "Prov");  // a province without its suffix keeps the last name
    }

    TEST_F(BridgeTest, ACityWithItsSuffixRaisesTheChangeOnceForANewName)
    {
        std::vector<std::string> heard;
        bridge->add_CityChanged(PlatformBridge::CityHandler::Create(
            [&heard](Ref<System::String> province, Ref<System::String> city) { heard.push_back(Utf8(province) + ":" + Utf8(city)); }));
        bridge->get_hardware_info_callback(S(Location("1", "X\u5e02", "street", "Y\u5e02")));
        bridge->get_hardware_info_callback(S(Location("2", "X\u5e02", "street", "Y\u5e02")));
        bridge->get_hardware_info_callback(S(Location("3", "Z", "street")));  // no suffix: not a change
        EXPECT_EQ(heard, (std::vector<std::string>{ "Y:X" }));
        EXPECT_EQ(Utf8(bridge->cityName), "X");
    }

    TEST_F(BridgeTest, TheSameLocationIsWithinTheToleranceWithEqualTexts)
    {
        Ref<game::LocationInfo> record = bridge->location;
        record->X = 30.0;
        record->Y = 120.0;
        record->TextH = S("street");
        const Ref<System::String> json = game::PackUtil::ToJson(record);
        EXPECT_TRUE(bridge->IsSameLocation(json, record));
        record->X = 30.0009;
        EXPECT_TRUE(bridge->IsSameLocation(json, record));
        record->Y = 120.002;
        EXPECT_FALSE(bridge->IsSameLocation(json, record));
        record->Y = 120.0;
        record->TextH = S("other street");
        EXPECT_FALSE(bridge->IsSameLocation(json, record));
        EXPECT_FALSE(bridge->IsSameLocation(nullptr, record));
        EXPECT_FALSE(bridge->IsSameLocation(S("{not json"), record));
    }

    TEST_F(BridgeTest, TheHostAddressIsTheResolvedOneOnlyForIpv6)
    {
        const struct
        {
            const char* answer;  // null: the shell resolves nothing
            const char* address;
            int32_t family;
        } cases[] = {
            { "2001:db8::1&&ipv6", "2001:db8::1", 23 }, { "10.0.0.1&&ipv4", "game.example", 2 }, { nullptr, "game.example", 2 },
            { "", "game.example", 2 },                   { "10.0.0.1", "game.example", 2 },
        };
        int expectedFreed = 0;
        for (const auto& c : cases)
        {
            shell->SetAddress(c.answer);
            Ref<System::String> address;
            int32_t family = -1;
            bridge->GetHostAddress(S("game.example"), S("9000"), address, family);
            EXPECT_EQ(Utf8(address), c.address) << (c.answer ? c.answer : "null");
            EXPECT_EQ(family, c.family);
            expectedFreed += c.answer != nullptr ? 1 : 0;
        }
        EXPECT_EQ(shell->Freed(), expectedFreed);  // every answer given back to the shell
        EXPECT_EQ(shell->Calls().back(), (ShellCall{ "resolveHostAddress", { "game.example", "9000" } }));
    }

    TEST_F(BridgeTest, TheIdentifierLosesItsFramingAndFiller)
    {
        const struct
        {
            const char* text;
            const char* identifier;
        } cases[] = { { "[abc]", "abc" }, { "\"[a\"b]\"", "ab" }, { "[]", "" }, { "x", "" }, { "", "" } };
        for (const auto& c : cases)
        {
            bridge->OnIdentifierText(S(c.text));
            EXPECT_EQ(Utf8(bridge->identifierText), c.identifier) << c.text;
        }
    }

    TEST_F(BridgeTest, TheClientNumberCheckFlagsAnotherPositiveNumber)
    {
        Ref<game::VersionedFileCache> cache = AddScript<game::VersionedFileCache>("Cache");
        game::VersionedFileCache::set_Instance(cache);
        Ref<game::PackHead> header = New<game::PackHead>();
        const struct
        {
            bool header;
            const char* text;
            bool notice;
        } cases[] = {
            { true, "87", false }, { true, "0", false },   { true, "x", false },
            { false, "88", false }, { true, game::HttpApi::kFailureText, false }, { true, "88", true },
        };
        for (const auto& c : cases)
        {
            bridge->signInNotice = false;
            cache->updateReady = false;
            bridge->OnVersionReply(c.header ? header : nullptr, S(c.text));
            EXPECT_EQ(bridge->signInNotice, c.notice) << c.text;
            EXPECT_EQ(cache->updateReady, c.notice) << c.text;
        }
        game::VersionedFileCache::set_Instance(nullptr);
    }

    TEST_F(BridgeTest, TheWatchStampsTheHallCountsDownAndSendsAnIdleTableBack)
    {
        bridge->StartConnectionCheck();
        ASSERT_TRUE(Recorder().Last("MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)").has_value());
        EXPECT_EQ(Recorder().Last("MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)")->args,
                  "<PlatformBridge>, \"CheckConnection\", 0.100000001, 1");

        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        TestClock clock;
        api->sceneIndex = 1;
        client->LastActivity = System::DateTime::MinValue;
        bridge->joinCooldown = 3;
        for (int32_t left : { 2, 1, 0, 0 })
        {
            bridge->CheckConnection();
            EXPECT_EQ(bridge->joinCooldown, left);
        }
        EXPECT_EQ(client->LastActivity.get_Ticks(), System::DateTime::get_Now().get_Ticks());

        // In a table scene a quiet connection goes back to the hall, the box 3 s later.
        ForgetPanels();
        api->sceneIndex = 4;
        client->LastActivity = System::DateTime::get_Now();
        SceneProbe scenes;
        StartedRoutines started;
        bridge->CheckConnection();
        EXPECT_TRUE(scenes.Entered().empty());
        clock.Advance(client->IdleLimit + 1);
        bridge->CheckConnection();
        EXPECT_EQ(scenes.Entered(), (std::vector<int32_t>{ 1 }));
        ASSERT_EQ(StartedRoutines::count, 1);
        ASSERT_TRUE(StartedRoutines::routine->MoveNext());
        Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(StartedRoutines::routine->get_Current());
        ASSERT_NE(wait.Get(), nullptr);
        EXPECT_EQ(wait->seconds, 3.0f);
        EXPECT_TRUE(ShownBoxes().empty());
        EXPECT_FALSE(StartedRoutines::routine->MoveNext());
        EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{ std::string("-1,1,") + texts::kConnectionLostText }));
    }

    TEST_F(BridgeTest, TheRefreshFetchesTheAddressOncePerFourMinutesAndAsksForALocationWhenOn)
    {
        TestClock clock;
        StartedRoutines started;
        bridge->locationStamp = System::DateTime::get_UtcNow();
        bridge->RefreshLocation();
        EXPECT_EQ(StartedRoutines::count, 0);
        clock.Advance(241);
        bridge->RefreshLocation();
        bridge->RefreshLocation();
        EXPECT_EQ(StartedRoutines::count, 1);
        EXPECT_EQ(shell->Count("startLocation"), 0u);
        bridge->locationEnabled = true;
        bridge->RefreshLocation();
        EXPECT_EQ(shell->Count("startLocation"), 1u);
        EXPECT_EQ(StartedRoutines::count, 1);
    }

    TEST_F(BridgeTest, AResultTextTellsItsOutcome)
    {
        Ref<game::NoticeService> notices = AddScript<game::NoticeService>("Notices");
        game::NoticeService::set_Instance(notices);
        game::NoticeService::get_ShownTexts()->Clear();
        bridge->OnResultText(S("no"));
        bridge->OnResultText(S(texts::kResultSuccessText));
        bridge->ShowNotice(S(""));
        bridge->ShowNotice(S("plain"));
        std::vector<std::string> shown;
        for (int32_t i = 0; i < game::NoticeService::get_ShownTexts()->get_Count(); ++i)
            shown.push_back(Utf8(game::NoticeService::get_ShownTexts()->get_Item(i)));
        EXPECT_EQ(shown, (std::vector<std::string>{ texts::kResultFailureNotice, texts::kResultSuccessNotice, "plain" }));
        game::NoticeService::set_Instance(nullptr);
    }

    TEST_F(BridgeTest, MarksAreReadFromTheirFileAndSearchedAsText)
    {
        EXPECT_TRUE(bridge->IsUnmarked(12));  // no file: nothing is marked
        const struct
        {
            const char* marks;
            bool unmarked;
        } cases[] = { { "5,12,7", false }, { "112", false }, { "5,7", true } };
        for (const auto& c : cases)
        {
            WriteFile(texts::kMarksFile, c.marks);
            bridge->markedIds = System::String::Empty();
            EXPECT_EQ(bridge->IsUnmarked(12), c.unmarked) << c.marks;
        }
        // Saving writes what is held; nothing held, nothing written.
        bridge->markedIds = S("3,4");
        bridge->StopConnectionCheck();
        EXPECT_EQ(ReadFile(texts::kMarksFile), "3,4");
        EXPECT_TRUE(Recorder().Last("MorvaEngine.ManagedBehaviour::CancelInvoke(System.String)").has_value());
        bridge->markedIds = System::String::Empty();
        bridge->SaveMarks();
        EXPECT_EQ(ReadFile(texts::kMarksFile), "3,4");
    }

    TEST_F(BridgeTest, AGameEntryThatIsNoneOrCannotLoadShowsABox)
    {
        Ref<game::GameRoot> root = AddScript<game::GameRoot>("Root");
        game::GameRoot::SetInstanceForTests(root);
        root->busyIndicator = AddScript<game::LobbyView>("Blocker");
        AddEntry(25, 3, 9);
        const struct
        {
            const char* id;
            int32_t entryResult;
            const char* text;
        } cases[] = {
            { "26", -1, texts::kNoEntryText },
            { "abc", -1, texts::kNoEntryText },
            { "25", PlatformBridge::kNoPackageParts, texts::kEntryFailedText },  // no package lists parts for it
        };
        for (const auto& c : cases)
        {
            ForgetPanels();
            bridge->entryResult = -1;
            root->busyIndicator->set_enabled(false);
            bridge->EnterGame(S(c.id), nullptr);
            EXPECT_EQ(bridge->entryResult, c.entryResult) << c.id;
            EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{ std::string("-1,1,") + c.text })) << c.id;
        }
        // The load failed: the blocker is on again, the entry stays chosen.
        EXPECT_TRUE(root->busyIndicator->get_enabled());
        EXPECT_EQ(api->currentRoomKind, 25);
        EXPECT_EQ(api->gameId, 3);
        game::GameRoot::SetInstanceForTests(nullptr);
    }

    TEST_F(BridgeTest, ALoadedGamePackageLogsInOnTheMainThread)
    {
        Ref<game::GameRoot> root = AddScript<game::GameRoot>("Root");
        game::GameRoot::SetInstanceForTests(root);
        root->busyIndicator = AddScript<game::LobbyView>("Blocker");
        root->busyIndicator->set_enabled(false);
        ASSERT_EQ(game::LaunchCallbacks::OnPackageDone.Get(), bridge->entryCallback.Get());
        // The stop text: the login only gives the blocker back, on the main thread's turn.
        game::LaunchCallbacks::OnPackageDone->Invoke(S(texts::kLoginStopText));
        EXPECT_FALSE(root->busyIndicator->get_enabled());
        root->Update();
        EXPECT_TRUE(root->busyIndicator->get_enabled());
        EXPECT_FALSE(game::SocketClient::get_Instance()->get_IsConnected());
        game::GameRoot::SetInstanceForTests(nullptr);
    }

    TEST_F(BridgeTest, TheListEntryStoreFillsSortsAndThenIgnores)
    {
        using game::EntryStore;
        EntryStore::Prepare(3);
        const struct
        {
            const char* text;
            int32_t count;
        } cases[] = {
            { "a/b/1", 0 },   // three parts
            { "a/b/1/x", 0 }, // a number that is no number
            { "first/b/1/30", 1 },
            { "again/b/1/40", 2 },  // a free slot ends the walk: the same id is taken again
            { "third/b/3/20", 3 },  // the last slot: sorted, full
            { "fourth/b/4/5", 3 },
        };
        for (const auto& c : cases)
        {
            bridge->OnListEntryText(S(c.text));
            EXPECT_EQ(EntryStore::count, c.count) << c.text;
        }
        EXPECT_TRUE(EntryStore::full);
        std::vector<std::string> names;
        for (int32_t i = 0; i < 3; ++i)
            names.push_back(Utf8(EntryStore::slots->at(i)->name) + ":" + std::to_string(EntryStore::slots->at(i)->number));
        EXPECT_EQ(names, (std::vector<std::string>{ "third:20", "first:30", "again:40" }));
        EXPECT_EQ(EntryStore::get_FixedTexts()->get_Length(), EntryStore::kFixedTextCount);
        EntryStore::slots = nullptr;
        EntryStore::AddFromText(S("x/y/1/2"));  // unprepared: ignored
        EXPECT_EQ(EntryStore::slots.Get(), nullptr);
    }
}
