// The hall's awake, start and entry, its modes by the hall kind, the game list, the banner,
// the stored sign-in's token split and form post, and the teardown that releases every
// subscription, on the code-built hall scene.
#include "Game/Lobby/Tests/Support/HallFixture.h"

#include "Game/Common/DeferredCallHolder.h"
#include "Game/Common/GameRoot.h"
#include "Game/Requests/AppEvents.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/Tests/Support/TestHost.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Lobby/SavedLogin.h"
#include "Game/Requests/ClientConfig.h"
#include "Game/Lobby/LobbyRoutines.h"
#include "Game/Requests/RegionConfig.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/DataTables.h"
#include "Game/UI/ResourceService.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Settings/PlayerPrefs.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/NetworkFakes.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"

namespace hall_startup_tests
{
    using namespace lobby_test;
    using fake_engine::Recorder;
    namespace hall = game::lobby_texts::hall;

    // The banner test counts the sprite creations under this key, sets their result and reads
    // their arguments by it. The text has to match the signature the call is recorded under: with
    // any other spelling the check for 0 creations would pass whatever the hall did.
    constexpr const char* kCreateSprite = "MorvaEngine.Sprite::INTERNAL_CALL_Create(MorvaEngine.Texture2D,MorvaEngine.Rect&,MorvaEngine.Vector2&,"
                                          "System.Single,System.UInt32,MorvaEngine.SpriteMeshType,MorvaEngine.Vector4&)";

    // Adds to the hall fixture the reset of static state these tests change: the loaded region
    // name, the channel and the stored login text live outside the test object and would otherwise
    // carry over from one test to the next.
    class HallStartupTest : public HallTest
    {
    protected:
        void SetUp() override
        {
            HallTest::SetUp();
            // Starting from null lets a test read a null name afterwards as "no region
            // configuration was loaded by this entry".
            game::RegionConfig::LoadedName = nullptr;
            // Channel 0 stands for no channel, so the hall opens without a banner unless a test
            // sets another value.
            game::ClientConfig::channelId = 0;
        }
        void TearDown() override
        {
            game::ClientConfig::channelId = 0;
            game::RegionConfig::LoadedName = nullptr;
            // The login text sits in a shared instance; the token of the sign-in test would still
            // be there for the next one.
            game::SavedLogin::get_Instance()->loginText = nullptr;
            HallTest::TearDown();
        }
        // Sets the id and the name and nothing else. A test whose entries must pass through the
        // list building sets kind, category and inMode0 itself.
        Ref<game::RoomEntry> Entry(int32_t id, const char* name)
        {
            Ref<game::RoomEntry> e = New<game::RoomEntry>();
            e->Id = id;
            e->Name = S(name);
            return e;
        }
        // Counts what the view was filled with, not the entries in api->rooms, so the tests can
        // tell a refill from a list left alone.
        static int32_t Items(Ref<game::ListView> list) { return list->items->get_Count(); }
        // The awake's whole work: the instance, the offset, the settings path and the handlers.
        void ExpectAwakeWhole()
        {
            // The callers set this to false before the awake, so true here can only come from the
            // awake itself.
            EXPECT_TRUE(bridge->locationEnabled);
            EXPECT_EQ(game::HallScreen::Instance.Get(), screen.Get());
            EXPECT_EQ(screen->slideOffset.x, 572.0f);
            EXPECT_EQ(screen->slideOffset.y, -3.3f);
            EXPECT_EQ(screen->slideOffset.z, 0.0f);
            // The folder and the file name are joined as they are, with no separator added between
            // them.
            EXPECT_EQ(Utf8(screen->settingsFilePath), folder + hall::kSettingsFile);
            EXPECT_TRUE((bool)bridge->CityChanged);
            EXPECT_TRUE((bool)bridge->ShareResult);
            EXPECT_NE(api->lobbyCallback.Get(), nullptr);
            EXPECT_NE(game::DeferredCallHolder::get_Instance()->callback.Get(), nullptr);
        }
    };

    TEST_F(HallStartupTest, AwakeMakesTheHallTheInstanceAndSetsItsOffsetAndPath)
    {
        bridge->locationEnabled = false;
        Attach();
        screen->Awake();
        ExpectAwakeWhole();
    }

    // The client's scenes hold no versioned file cache: the hall still wakes up whole (its
    // settings path was left null, and every settings read and write after it failed).
    TEST_F(HallStartupTest, AwakeWithoutAVersionedFileCacheStillMakesTheHallWhole)
    {
        game::VersionedFileCache::set_Instance(nullptr);
        bridge->locationEnabled = false;
        Attach();
        // The capture has to exist before the awake, since the line about the absent cache is
        // written during it.
        GameLogCapture log;
        screen->Awake();
        ExpectAwakeWhole();
        EXPECT_TRUE(log.Contains(game::HallScreenBase::kNoFileCache));
    }

    // A previous scene of 0 makes this the first entry; the next test uses 4 for a later one. The
    // two tests check the region name, the loaded stores and the marker with opposite results.
    TEST_F(HallStartupTest, TheEntryKeepsTheGameInfoPanelHiddenAndRunsTheFirstEntryTasks)
    {
        // The panel has to exist before the hall opens, because the entry hides it, hands it the
        // user id and subscribes to its open state.
        Ref<game::MatchPanel> info = GameInfo();
        info->root->SetActive(true);  // left open by an earlier screen
        api->myPlayer->UserId = 4321;
        api->previousScene = 0;
        // Counts the routines started from here on, so it is created before the opening.
        StartedRoutines started;
        Open();
        EXPECT_FALSE(info->root->get_activeSelf());
        EXPECT_NE(info->onOpenStateChanged.Get(), nullptr);
        EXPECT_EQ(info->myUserId, 4321);
        // The marker is shown because the game info panel exists; the next test opens without that
        // panel and finds the marker hidden.
        EXPECT_TRUE(controller->overlayMarker->get_activeSelf());
        // The region's configuration of the player's stored region (the default one here).
        EXPECT_EQ(Utf8(game::RegionConfig::LoadedName), std::string(game::RegionConfig::kAssetPrefix) + "North");
        EXPECT_TRUE(game::UiShared::storesLoaded);
        // SelectMode(-1) on the lobby's scene: the main page.
        EXPECT_EQ(screen->get_Mode(), 0);
        EXPECT_TRUE(controller->mainRoot->get_activeSelf());
        EXPECT_FALSE(controller->hallRoot->get_activeSelf());
        // The routines started on the hall: the banner's fade and the idle watch at least.
        EXPECT_GE(started.count, 2);
    }

    TEST_F(HallStartupTest, ALaterEntryRunsNoFirstEntryTaskAndWithoutTheGameInfoPanelTheMarkerHides)
    {
        api->previousScene = 4;
        // Shown beforehand, so the check below sees the opening hide it and not just a marker that
        // was never on.
        controller->overlayMarker->SetActive(true);
        Open();
        EXPECT_FALSE(controller->overlayMarker->get_activeSelf());
        EXPECT_EQ(game::RegionConfig::LoadedName.Get(), nullptr);
        EXPECT_FALSE(game::UiShared::storesLoaded);
    }

    TEST_F(HallStartupTest, TheHallKindChoosesTheModeAndAnUnknownKindLogsOnce)
    {
        // One hall kind with what it must lead to: the mode, whether the hall page (true) or the
        // main page (false) shows, and how many lines about an unknown kind are logged.
        struct Case
        {
            int32_t kind;
            int32_t mode;
            bool hallPage;
            size_t errors;
        };
        // Kind 1 gives mode 0 on the main page, kinds 2 and 3 both give mode 1 on the hall page.
        // Kinds 7 and 0 are unknown: they fall back to mode 0 on the main page and log one line
        // each.
        const Case cases[] = { { 1, 0, false, 0 }, { 2, 1, true, 0 }, { 3, 1, true, 0 }, { 7, 0, false, 1 }, { 0, 0, false, 1 } };
        // The current game's package, part 3 of table 185, is not there: every mode change
        // checks it (the opening then ends: no coroutine runner here).
        game_test::TestHost host;
        {
            using namespace data_table_builder;
            DataTable packages;
            packages.columns = { { data_table::kText, true }, { data_table::kText }, { data_table::kInt32 },
                                 { data_table::kInt32 },      { data_table::kText }, { data_table::kInt32 } };
            // The first row belongs to game 88, the GameId of the current entry set below, and its
            // second cell names part 3. Without a matching row the check would have no package to
            // look up.
            packages.rows = { { std::string("88"), std::string("3"), int64_t(0), int64_t(0), std::string("Game 88"), int64_t(1) },
                              { std::string("10003"), std::string(""), int64_t(1), int64_t(2), std::string(""), int64_t(1) } };
            // The table file must be on the test host before the load, which asks for the same
            // folder and number, "cfg" and 185.
            host.Put(DataTablePath("cfg", 185), BuildDataTable(packages));
            game::DataTables::Load(S("cfg"), 185, true);
        }
        game::ResourceService::ResetForTests();
        // Remembers whether a root was already there: the test adds one only if needed and at the
        // end removes only its own.
        const bool hadRoot = MorvaEngine::Object::op_Implicit(game::GameRoot::get_Instance());
        if (!hadRoot)
            game::GameRoot::SetInstanceForTests(AddScript<game::GameRoot>("Root"));
        api->currentEntry = New<game::GameEntry>();
        api->currentEntry->GameId = 88;
        int checks = 0;
        // Counts the package checks. The lambda holds a reference to the local counter, so it must
        // not stay installed after the test returns.
        game::LaunchCallbacks::OnPackageCheck = game::PackageCheckCallback::Create([&checks](Ref<System::String>, bool) { ++checks; });
        Attach();
        screen->Awake();
        for (const Case& c : cases)
        {
            // The kind is the api's scene index; SelectMode reads it when it is called with
            // kFromRequestApi.
            api->sceneIndex = c.kind;
            // The chooser, the share panel and the block flag are switched on again for each case,
            // so every mode change has to switch them off itself.
            controller->variantChooser->SetActive(true);
            controller->sharePanel->SetActive(true);
            screen->sceneLoadBlocked = true;
            // The capture has to start empty for each case: kind 0 expects exactly one line
            // although kind 7 has just logged one.
            std::vector<std::string>& errors = CaptureErrors();
            screen->SelectMode(game::HallScreen::kFromRequestApi);
            EXPECT_EQ(screen->get_Mode(), c.mode) << c.kind;
            EXPECT_EQ(controller->hallRoot->get_activeSelf(), c.hallPage) << c.kind;
            EXPECT_EQ(controller->mainRoot->get_activeSelf(), !c.hallPage) << c.kind;
            EXPECT_EQ(controller->mode0Root->get_activeSelf(), c.mode == 0) << c.kind;
            EXPECT_EQ(controller->mode1Extra->get_activeSelf(), c.mode == 1) << c.kind;
            EXPECT_FALSE(controller->variantChooser->get_activeSelf());
            EXPECT_FALSE(controller->sharePanel->get_activeSelf());
            EXPECT_FALSE(screen->sceneLoadBlocked);
            // (Sub-panel 1's missing prefab is logged the first time too.)
            std::vector<std::string> kindLines;
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a prefix test. Other errors of the same mode change are left out of the count.
            for (const std::string& line : errors)
                if (line.rfind(hall::kBadKindLog, 0) == 0)
                    kindLines.push_back(line);
            // Stops the test on a wrong count, because the first line is read just below and must
            // exist.
            ASSERT_EQ(kindLines.size(), c.errors) << c.kind;
            if (c.errors > 0)
            {
                // The line carries the kind and then the previous scene: for kind 7 it is the
                // text, 7, the separator and the value of previousScene.
                EXPECT_EQ(kindLines[0], hall::kBadKindLog + std::to_string(c.kind) + hall::kBadKindSeparator + std::to_string(api->previousScene));
            }
        }
        // One check for each of the five cases, the two unknown kinds included.
        EXPECT_EQ(checks, 5);
        if (!hadRoot)
            game::GameRoot::SetInstanceForTests(nullptr);
        game::LaunchCallbacks::OnPackageCheck = nullptr;
        api->currentEntry = nullptr;
        game::ResourceService::ResetForTests();
        // Any other argument is kept as it is.
        screen->SelectMode(1);
        // The scene index is still 0 from the last case, which would give mode 0. Mode 1 therefore
        // shows that the argument was used and not the kind.
        EXPECT_EQ(screen->get_Mode(), 1);
        EXPECT_TRUE(controller->hallRoot->get_activeSelf());
    }

    TEST_F(HallStartupTest, APendingEntryCallOnTheLobbysSceneEntersTheGame)
    {
        Attach();
        screen->Awake();
        // A pending call is a tag naming the call plus its boxed arguments, here the game id 12.
        // Both must be in place before SelectMode looks at them.
        screen->openTag = S(hall::kEnterGameCall);
        Ref<Array<Ref<System::Object>>> arguments = Array<Ref<System::Object>>::New(1);
        arguments->at(0) = Box(12);
        screen->openArgs = arguments;
        api->sceneIndex = 2;  // the room list's: the call waits
        screen->SelectMode(game::HallScreen::kFromRequestApi);
        // On scene 2 the tag stays, so the call is kept for a later mode change and not dropped.
        EXPECT_NE(screen->openTag.Get(), nullptr);
        api->sceneIndex = 1;
        screen->SelectMode(game::HallScreen::kFromRequestApi);
        // The tag is cleared when the call is taken, so another mode change does not enter the
        // game again.
        EXPECT_EQ(screen->openTag.Get(), nullptr);
        // Game 12 is not listed: the bridge's box says so.
        EXPECT_EQ(ShownBoxes().back(), std::string("-1,1,") + game::lobby_texts::kNoEntryText);
    }

    TEST_F(HallStartupTest, TheGameListIsFilledWithTheListOfAModeAndItsToggleTicked)
    {
        Open();
        Ref<game::RoomOrderStore> store = game::RoomOrderStore::get_Instance();
        // The lists differ in length, two entries for mode 0 and one for mode 1, so the item count
        // alone tells which list was shown.
        store->orderedMode0 = Array<Ref<game::RoomEntry>>::New(2);
        store->orderedMode0->at(0) = Entry(1, "one");
        store->orderedMode0->at(1) = Entry(2, "two");
        store->orderedMode1 = Array<Ref<game::RoomEntry>>::New(1);
        store->orderedMode1->at(0) = Entry(3, "three");
        controller->modeToggles->at(0)->set_isOn(false);  // the main page ticked it when it opened
        // With 5 the stored mode 0 is used and its two entries appear. The false keeps the toggle
        // as it is, which is why it was switched off just before.
        screen->ShowGameList(5, false);  // not a mode: the stored one is kept
        EXPECT_EQ(game::RoomOrderStore::get_Mode(), 0);
        EXPECT_EQ(Items(controller->gameListView), 2);
        EXPECT_FALSE(controller->modeToggles->at(0)->get_isOn());
        screen->ShowGameList(1, true);
        EXPECT_EQ(Items(controller->gameListView), 1);
        EXPECT_TRUE(controller->modeToggles->at(1)->get_isOn());
        // The mode is kept outside the screen, so it is put back to 0 for the tests that follow.
        game::RoomOrderStore::SetMode(0);
    }

    TEST_F(HallStartupTest, ADirtyOrEmptyListIsRefilledAndAFilledCleanOneIsLeft)
    {
        Open();
        // The api's own room list is set aside and given back at the end, as the api is shared
        // with other tests.
        Ref<game::RequestApi::RoomEntryList> saved = api->rooms;
        api->rooms = New<game::RequestApi::RoomEntryList>();
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<game::RoomEntry> e = Entry(i + 1, "listed");
            // Both entries are marked for mode 0, the mode whose list the hall shows here, so a
            // refill gives exactly two items.
            e->kind = 300 + i;
            e->category = 3;
            e->inMode0 = 1;
            api->rooms->Add(e);
        }
        // A failed connection changes nothing; an empty list after a connection is filled.
        screen->OnConnectResult(false);
        EXPECT_EQ(Items(controller->gameListView), 0);
        api->set_GameListDirty(true);
        screen->OnConnectResult(true);
        EXPECT_EQ(Items(controller->gameListView), 2);
        EXPECT_FALSE(api->get_GameListDirty());
        // A filled list with the mark clear: nothing happens, the old entries stay.
        Ref<Array<Ref<System::Object>>> kept = Array<Ref<System::Object>>::New(3);
        // Three entries against the two in api->rooms: a count of 3 means the view was left alone,
        // a count of 2 means it was refilled.
        for (int32_t i = 0; i < 3; ++i)
            kept->at(i) = Entry(10 + i, "kept");
        // Fills the view directly, past the hall and the api, so the dirty mark stays clear.
        game::ListViewUtil::Fill(controller->gameListView, kept, nullptr, 0);
        screen->OnGameListDirty();
        EXPECT_EQ(Items(controller->gameListView), 3);
        screen->OnConnectResult(true);
        EXPECT_EQ(Items(controller->gameListView), 3);
        // Marked dirty: rebuilt and refilled, the mark cleared (the change counted once).
        const int32_t changes = api->get_GameListChanges();
        api->set_GameListDirty(true);
        EXPECT_EQ(api->get_GameListChanges(), changes + 1);
        screen->OnGameListDirty();
        EXPECT_FALSE(api->get_GameListDirty());
        EXPECT_EQ(api->get_GameListChanges(), changes + 1);
        EXPECT_EQ(Items(controller->gameListView), 2);
        api->rooms = saved;
    }

    TEST_F(HallStartupTest, TheBannerShowsOnlyWithAChannel)
    {
        Ref<MorvaEngine::Texture2D> banner = Ref<MorvaEngine::Texture2D>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Texture2D>(), "banner"));
        // The banner texture is there from the start, so the channel alone decides whether it is
        // shown.
        bridge->bannerTexture = banner;
        Ref<MorvaEngine::Sprite> shown = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "shown"));
        controller->bannerImage->set_sprite(shown);
        Open();
        EXPECT_EQ(Recorder().Count(kCreateSprite), 0u);
        EXPECT_EQ(controller->bannerImage->get_sprite().Get(), shown.Get());

        // With a channel: the banner over the shown sprite's texture size, centred.
        game::ClientConfig::channelId = 3;
        Ref<MorvaEngine::Texture2D> frame = New<MorvaEngine::Texture2D>(64, 32);
        // The fake engine answers every request for a sprite's texture with this 64 by 32 one,
        // which gives the rectangle checked below its size.
        Recorder().SetObjectResult("MorvaEngine.Sprite::get_texture()", frame.GetObject());
        Ref<MorvaEngine::Sprite> made = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "made"));
        Recorder().SetObjectResult(kCreateSprite, made.GetObject());
        screen->ShowBanner();
        // The first 36 characters are exactly the texture, the rectangle 0, 0, 64, 32 and the
        // pivot 0.5, 0.5. The arguments after them are not compared.
        EXPECT_EQ(Recorder().Last(kCreateSprite)->args.substr(0, 36), "<Texture2D>, 0, 0, 64, 32, 0.5, 0.5,");
        EXPECT_EQ(controller->bannerImage->get_sprite().Get(), made.Get());
    }

    TEST_F(HallStartupTest, TheScrollPositionIsSavedByTheTeardownAndRestoredByTheNextStart)
    {
        Open();
        Ref<MorvaEngine::UI::ScrollRect> scroll = controller->gameListView->GetComponentInChildren<MorvaEngine::UI::ScrollRect>(true);
        // Only x is stored. The y of 5 is there to show that: after the restart x is -240 again
        // and y is 0.
        scroll->get_content()->set_anchoredPosition(MorvaEngine::Vector2(-240.0f, 5.0f));
        screen->OnDestroy();
        screen = nullptr;
        EXPECT_EQ(MorvaEngine::PlayerPrefs::GetFloat(S(hall::kScrollKey)), -240.0f);
        Build();
        Open();
        // The scene was built anew, so the scroll view has to be fetched again; the earlier
        // reference belongs to the old scene.
        scroll = controller->gameListView->GetComponentInChildren<MorvaEngine::UI::ScrollRect>(true);
        EXPECT_EQ(scroll->get_content()->get_anchoredPosition().x, -240.0f);
        EXPECT_EQ(scroll->get_content()->get_anchoredPosition().y, 0.0f);
    }

    // The player record arrives with the sign-in's reply; a hall started without one loads no
    // avatar (a log line says so) and still does the rest of its start.
    TEST_F(HallStartupTest, AStartWithoutThePlayerRecordLoadsNoAvatarAndStartsTheRest)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        Ref<game::PlayerInfo> kept = api->myPlayer;
        api->myPlayer = nullptr;
        // A stored position gives the start something to do besides the avatar. Finding -120
        // afterwards proves that the start went on without the player record.
        MorvaEngine::PlayerPrefs::SetFloat(S(hall::kScrollKey), -120.0f);
        GameLogCapture log;
        Attach();
        screen->Awake();
        screen->Start();
        EXPECT_TRUE(log.Contains(hall::kNoPlayerAvatarLog));
        Ref<MorvaEngine::UI::ScrollRect> scroll = controller->gameListView->GetComponentInChildren<MorvaEngine::UI::ScrollRect>(true);
        EXPECT_EQ(scroll->get_content()->get_anchoredPosition().x, -120.0f) << "the scroll position still restored";
        // The record is given back because other tests write their user id into it.
        api->myPlayer = kept;
    }

    TEST_F(HallStartupTest, TheTeardownLeavesNoHandlerOfTheHallAnywhere)
    {
        Ref<game::MatchPanel> info = GameInfo();
        // Takes a snapshot of the handler pointers of nine events. It is called three times:
        // before the opening, while the hall is open and after the teardown.
        auto before = [&] {
            return std::vector<const void*>{ game::AppEvents::RecordListsReady.Get().Get(), game::AppEvents::Reply60041.Get().Get(),
                                             game::AppEvents::Reply60050Texts.Get().Get(), game::AppEvents::OperationResult.Get().Get(),
                                             game::AppEvents::Reply50010Done.Get().Get(), api->SceneChanged.Get().Get(),
                                             api->lobbyEvent.Get().Get(),    game::GuideHooks::FirstTimer.Get().Get(),
                                             game::GuideHooks::SecondTimer.Get().Get() };
        };
        // The reference snapshot must be taken before the opening. Comparing with it, and not with
        // nulls, also allows for handlers that were there already.
        const std::vector<const void*> empty = before();
        Ref<game::SessionController> session = AddScript<game::SessionController>("Session");
        // The session has to be in place before the opening, so that the hall finds it and
        // subscribes to its Closed event.
        game::SessionController::Instance = session;
        Open();
        // This passes as soon as one of the nine pointers has changed; it does not prove a
        // subscription to each event.
        EXPECT_NE(before(), empty);
        EXPECT_TRUE((bool)session->Closed);
        // Someone else's share handler goes too: the event is emptied outright.
        bridge->add_ShareResult(game::PlatformBridge::ShareHandler::Create([](Ref<System::String>, int32_t) {}));
        screen->OnDestroy();
        screen = nullptr;
        // The stricter direction: all nine pointers must be back to what they were. The handlers
        // outside the snapshot are checked one by one below.
        EXPECT_EQ(before(), empty);
        EXPECT_EQ(game::HallScreen::Instance.Get(), nullptr);
        EXPECT_FALSE((bool)bridge->CityChanged);
        EXPECT_FALSE((bool)bridge->ShareResult);
        EXPECT_EQ(api->lobbyCallback.Get(), nullptr);
        EXPECT_EQ(game::DeferredCallHolder::get_Instance()->callback.Get(), nullptr);
        EXPECT_EQ(info->onOpenStateChanged.Get(), nullptr);
        EXPECT_FALSE((bool)session->Closed);
        game::SessionController::Instance = nullptr;
        EXPECT_TRUE(Exists(hall::kTeardownFile));
    }

    // [SECTION] The stored sign-in
    TEST_F(HallStartupTest, TheTokenIsSplitIntoFiftyFiftyAndTheRestNeverPastItsEnd)
    {
        // A token length and the lengths of the three parts it must give.
        struct Case
        {
            size_t length;
            size_t first, second, third;
        };
        // The first two parts take up to 50 characters each and the third takes what is left. A
        // token of 80 gives 50, 30 and 0; one of 30 fills only the first part.
        const Case cases[] = { { 120, 50, 50, 20 }, { 100, 50, 50, 0 }, { 80, 50, 30, 0 }, { 30, 30, 0, 0 }, { 0, 0, 0, 0 } };
        for (const Case& c : cases)
        {
            std::string token;
            // The letters repeat every 26 characters and 50 is no multiple of 26, so a second part
            // starting at the wrong place would change the joined text.
            for (size_t i = 0; i < c.length; ++i)
                token += (char)('a' + i % 26);
            Ref<System::String> a, b, d;
            game::HallScreen::SplitToken(S(token), a, b, d);
            EXPECT_EQ(Utf8(a) + Utf8(b) + Utf8(d), token) << c.length;
            EXPECT_EQ(Utf8(a).size(), c.first) << c.length;
            EXPECT_EQ(Utf8(b).size(), c.second) << c.length;
            EXPECT_EQ(Utf8(d).size(), c.third) << c.length;
        }
        Ref<System::String> a, b, d;
        // A null token is accepted like an empty one: the three parts joined give no text.
        game::HallScreen::SplitToken(nullptr, a, b, d);
        EXPECT_EQ(Utf8(a) + Utf8(b) + Utf8(d), "");
    }

    TEST_F(HallStartupTest, TheCheckedSignInPostsTheTokensPartsWithTheForm)
    {
        Open();
        // The token is 50 x, 50 y and 20 z, so each form field shows at once which part it
        // received and whether a cut is off by one.
        std::string token(120, 'x');
        for (size_t i = 50; i < 100; ++i)
            token[i] = 'y';
        for (size_t i = 100; i < 120; ++i)
            token[i] = 'z';
        game::SavedLogin::get_Instance()->loginText = S(token);
        api->set_ExternalName(S("Kim"));
        api->set_ExternalId(S("ext-7"));
        // This leaves a callback in the service and asks for the sign-in. Nothing is posted yet;
        // the test plays the answer itself by invoking the callback with 200.
        game::HallScreen::CheckStoredSignIn();
        Ref<game::SavedLogin> service = game::SavedLogin::get_Instance();
        EXPECT_TRUE(service->useCallback);
        EXPECT_EQ(shell->Count("wxLogin"), 1u);  // no saved sign-in: a fresh one
        // Created after the opening, so the routines the hall started for itself are not counted
        // and the 1 below is the form post alone.
        StartedRoutines started;
        std::vector<std::string>& errors = CaptureErrors();
        (void)errors;
        GameLogCapture log;
        service->resultCallback->Invoke(200);
        EXPECT_TRUE(log.Contains(std::string(hall::kSignInCheckLog) + "200"));
        ASSERT_EQ(started.count, 1);
        // The first step runs the routine up to its first wait, by which point the request with
        // its form has been handed to the fake network.
        ASSERT_TRUE(started.routine->MoveNext());
        fake_engine::FakeWWW* www = fake_engine::NetworkFakes::Get().LastWWW();
        const std::string form(www->postData.begin(), www->postData.end());
        // The three fields are searched as one string, so their order and their being next to each
        // other are checked along with their values.
        EXPECT_NE(form.find("text1=" + std::string(50, 'x') + "&text2=" + std::string(50, 'y') + "&text3=" + std::string(20, 'z')),
                  std::string::npos);
        EXPECT_EQ(www->url, game::LobbyRoutines::kFormAddresses[0]);
        // The external name and id are held by the shared api, so they are cleared again for later
        // tests.
        api->set_ExternalName(nullptr);
        api->set_ExternalId(nullptr);
    }
}
