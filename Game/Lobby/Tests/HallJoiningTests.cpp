// The hall's level rows and level joining without a server (the chooser, the coin checks),
// and the results of the hall's form request: one box per known code, the sign-out first.
#include "Game/Lobby/Tests/Support/HallFixture.h"
#include "Game/Lobby/Club/ClubListModel.h"
#include "Game/Lobby/Club/ClubRecords.h"
#include "Game/Lobby/Club/ClubService.h"

#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Requests/VariantChoice.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackServers.h"
#include "Game/Tests/SceneProbe.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace hall_joining_tests
{
    using namespace lobby_test;
    namespace hall = game::lobby_texts::hall;
    using game::tiers::RoomTier;
    constexpr int32_t kLevelAction = 21;  // a variant's entry in the chooser
    constexpr int32_t kTableSceneIndex = 4;
    constexpr int32_t kTableSceneBase = 10000;  // a table scene is named "<room kind + 10000>"

    class HallJoiningTest : public HallTest
    {
    protected:
        void SetUp() override
        {
            HallTest::SetUp();
            game::SocketClient::get_Instance()->Close(false);
            Open();
            ForgetPanels();
        }
        void TearDown() override
        {
            game::SocketClient::get_Instance()->PendingCallback = nullptr;
            HallTest::TearDown();
        }
        // Six levels (two rows of three) with coin ranges [100, 200), [200, 300), [300, 400)
        // and [1000, 2000), [2000, 3000), [4000, 5000); level i offers the given variants.
        void Levels(std::vector<std::vector<int32_t>> variants)
        {
            const int32_t bounds[6][2] = { { 100, 200 }, { 200, 300 }, { 300, 400 }, { 1000, 2000 }, { 2000, 3000 }, { 4000, 5000 } };
            Ref<game::TableConfig> config = New<game::TableConfig>();
            config->levelRecords = Array<Ref<game::LevelRecord>>::New(6);
            for (int32_t i = 0; i < 6; ++i)
            {
                Ref<game::LevelRecord> level = New<game::LevelRecord>();
                level->minCoins = bounds[i][0];
                level->maxCoins = bounds[i][1];
                const std::vector<int32_t>& ids = variants[(size_t)i < variants.size() ? i : 0];
                level->variantIds = Array<int32_t>::New((int32_t)ids.size());
                for (size_t k = 0; k < ids.size(); ++k)
                    level->variantIds->at((int32_t)k) = ids[k];
                config->levelRecords->at(i) = level;
            }
            api->tableConfig = config;
        }
        void Catalogue(std::vector<const char*> names)
        {
            api->tableConfig->variants = Array<Ref<game::VariantRecord>>::New((int32_t)names.size());
            for (size_t i = 0; i < names.size(); ++i)
            {
                Ref<game::VariantRecord> v = New<game::VariantRecord>();
                v->name = S(names[i]);
                api->tableConfig->variants->at((int32_t)i) = v;
            }
        }
        std::vector<std::string> ChooserNames()
        {
            std::vector<std::string> out;
            Ref<game::ListView> list = controller->chooserAnchor->GetComponentInChildren<game::ListView>(true);
            for (int32_t i = 0; i < list->items->get_Count(); ++i)
                out.push_back(Utf8(Cast<game::VariantEntry>(Cast<game::ListEntry>(list->items->get_Item(i))->data)->name));
            return out;
        }
        // Levels the hall asked to join: each try without a connection shows the client's
        // not-connected notice.
        size_t JoinTries() { return game::NoticeService::get_ShownTexts()->get_Count(); }
    };

    TEST_F(HallJoiningTest, TwoVariantsOpenTheChooserAndSendNothing)
    {
        Levels({ { 1, 0 } });
        Catalogue({ "Two", "Four" });
        controller->variantChooser->SetActive(false);
        screen->JoinLevel(2);
        EXPECT_EQ(JoinTries(), 0u);
        EXPECT_TRUE(controller->variantChooser->get_activeSelf());
        Ref<game::VariantChoice> chooser = As<game::VariantChoice>(screen->itemDisplay);
        ASSERT_NE(chooser.Get(), nullptr);
        EXPECT_EQ(chooser->levelIndex, 2);
        EXPECT_EQ(ChooserNames(), (std::vector<std::string>{ "Four", "Two" }));  // by variant id
        ASSERT_EQ(chooser->names->get_Length(), 2);  // "Two-Four": the last '-' went
        // The chooser's rows show their entries' names as its list makes them (its binder),
        // while it is the hall's item display.
        Ref<game::ListView> choices = controller->chooserAnchor->GetComponentInChildren<game::ListView>(true);
        Ref<game::ListEntry> first = Cast<game::ListEntry>(choices->items->get_Item(0));
        Ref<game::UiItem> name = Item(game::VariantChoice::kNameKeys[0], first->data);
        name->label = AddScriptTo<MorvaEngine::UI::Text>(name->get_gameObject());
        ASSERT_NE(choices->itemBinder.Get(), nullptr);
        choices->itemBinder->Invoke(name);
        EXPECT_EQ(Utf8(name->label->get_text()), "Four");
        // A level without variants opens the chooser too; each opening makes a new one.
        Levels({ {} });
        Catalogue({});
        screen->JoinLevel(0);
        EXPECT_NE(screen->itemDisplay.Get(), chooser.Get());
        EXPECT_EQ(ChooserNames(), std::vector<std::string>{});
        EXPECT_EQ(JoinTries(), 0u);
    }

    TEST_F(HallJoiningTest, OnlyTheLastSeparatorOfTheNamesIsDropped)
    {
        Levels({ { 0, 1, 2 } });
        Catalogue({ "One", "Two-", "Three" });  // a name ending like the separator keeps it
        screen->JoinLevel(0);
        Ref<game::VariantChoice> chooser = As<game::VariantChoice>(screen->itemDisplay);
        // "One-Two--Three-" less its last character splits into four names.
        ASSERT_EQ(chooser->names->get_Length(), 4);
        EXPECT_EQ(Utf8(chooser->names->at(3)), "Three");
        EXPECT_EQ(Utf8(chooser->names->at(2)), "");
        // The second chooser kind on platform 1001.
        api->platformCode = game::VariantChoice::kSecondKindPlatform;
        screen->JoinLevel(0);
        EXPECT_EQ(As<game::VariantChoice>(screen->itemDisplay)->kind, 2);
    }

    TEST_F(HallJoiningTest, OneVariantTriesTheJoinAtOnce)
    {
        Levels({ { 7 } });
        controller->variantChooser->SetActive(false);
        screen->JoinLevel(1);
        EXPECT_EQ(JoinTries(), 1u);  // no connection: the client's notice, not the chooser
        EXPECT_FALSE(controller->variantChooser->get_activeSelf());
        EXPECT_EQ(screen->itemDisplay.Get(), nullptr);
    }

    // A chosen variant that is a game entry of the current entry's message game makes the
    // table scene that entry's; other variants leave the current entry.
    TEST_F(HallJoiningTest, AChosenVariantOfItsOwnEntryOpensItsOwnTableScene)
    {
        Ref<game::RequestApi::GameEntryList> entriesBefore = api->gameEntries;
        Ref<game::GameEntry> currentBefore = api->currentEntry;
        const int32_t kindBefore = api->currentRoomKind, gameBefore = api->gameId;
        auto entry = [](int32_t gameId, int32_t messageGame) {
            Ref<game::GameEntry> e = New<game::GameEntry>();
            e->GameId = gameId;
            e->MessageGameId = messageGame;
            e->QueryValue = gameId;
            return e;
        };
        auto room = [](int32_t id, int32_t kind) {
            Ref<game::RoomEntry> r = New<game::RoomEntry>();
            r->Id = id;
            r->kind = kind;
            return r;
        };
        Ref<game::RequestApi::RoomEntryList> roomsBefore = api->rooms;
        api->gameEntries = New<game::RequestApi::GameEntryList>();
        api->gameEntries->Add(entry(1, 1));
        api->gameEntries->Add(entry(2, 1));
        api->gameEntries->Add(entry(3, 3));  // another message game
        api->gameEntries->Add(entry(31, 3));  // a variant of game 3 whose room shares its kind
        api->rooms = New<game::RequestApi::RoomEntryList>();
        api->rooms->Add(room(1, 1));
        api->rooms->Add(room(2, 2));
        api->rooms->Add(room(3, 3));
        api->rooms->Add(room(31, 3));
        struct Case
        {
            int32_t from;     // the current entry's GameId
            int32_t variant;  // the chosen variant id
            int32_t entered;  // the current entry's GameId after the choice
        };
        const Case cases[] = {
            { 1, 2, 2 },  // the two variants of one message game, each its own entry
            { 2, 1, 1 },
            { 1, 1, 1 },
            { 1, 3, 1 },  // an entry of another message game is not followed
            { 1, 4, 1 },  // no entry of that id
            { 3, 1, 3 },
            { 3, 31, 3 },  // the same room kind: the same table scene, the entry stays
        };
        Levels({ { 1, 2 } });
        for (const Case& c : cases)
        {
            api->SelectGameEntry(api->FindGameEntry(c.from));
            Ref<game::UiItem> item = Item("Level", New<game::VariantEntry>(0, c.variant, S("v")));
            item->actionName = S(hall::kActionNames[kLevelAction]);
            screen->OnClick(item, nullptr);
            ASSERT_NE(api->currentEntry.Get(), nullptr);
            EXPECT_EQ(api->currentEntry->GameId, c.entered) << c.from << " " << c.variant;
            EXPECT_EQ(Utf8(api->GetSceneName(kTableSceneIndex)), std::to_string(kTableSceneBase + c.entered)) << c.from << " " << c.variant;
            EXPECT_EQ(api->gameId, c.from == 3 ? 3 : 1) << c.from << " " << c.variant;
        }
        // The join was tried each time (no connection here: the client's notice).
        EXPECT_EQ(JoinTries(), std::size(cases));
        // A returning player's table entry: followed to a scene of its own only.
        api->SelectGameEntry(api->FindGameEntry(1));
        EXPECT_FALSE(api->FollowTableEntry(1));
        EXPECT_TRUE(api->FollowTableEntry(2));
        EXPECT_EQ(Utf8(api->GetSceneName(kTableSceneIndex)), std::to_string(kTableSceneBase + 2));
        api->SelectGameEntry(api->FindGameEntry(3));
        EXPECT_FALSE(api->FollowTableEntry(31));
        EXPECT_FALSE(api->FollowTableEntry(99));
        EXPECT_EQ(api->currentEntry->GameId, 3);
        api->gameEntries = entriesBefore;
        api->rooms = roomsBefore;
        api->currentEntry = currentBefore;
        api->currentRoomKind = kindBefore;
        api->gameId = gameBefore;
    }

    TEST_F(HallJoiningTest, ALevelRowChecksTheCoinsButRowZeroDoesNot)
    {
        Levels({ { 1, 2 } });
        Catalogue({ "A", "B", "C" });
        struct Case
        {
            int32_t row;
            int64_t coins;
            const char* notice;  // null: none
            bool chooser;
        };
        const Case cases[] = {
            { 1, 5000, hall::kTooManyCoinsNotice, false },  // at the row's upper bound
            { 1, 999, hall::kTooFewCoinsNotice, false },
            { 1, 2500, nullptr, true },
            { 0, 250, nullptr, true },  // row number 1
            { 0, 50, hall::kTooFewCoinsNotice, false },
        };
        for (const Case& c : cases)
        {
            game::NoticeService::get_ShownTexts()->Clear();
            screen->itemDisplay = nullptr;
            api->myPlayer->set_Coins(c.coins);
            screen->EnterLevelRow(RoomTier::FromTable(c.row));
            EXPECT_EQ(Notice(), c.notice != nullptr ? c.notice : "") << c.row << " " << c.coins;
            EXPECT_EQ(screen->itemDisplay.Get() != nullptr, c.chooser) << c.row << " " << c.coins;
        }
        // Row number 0, the placeholder, asks the session and never the coins.
        game::NoticeService::get_ShownTexts()->Clear();
        screen->itemDisplay = nullptr;
        api->myPlayer->set_Coins(5);
        screen->EnterLevelRow(New<RoomTier>(-1));
        EXPECT_EQ(Notice(), "");
        EXPECT_EQ(screen->itemDisplay.Get(), nullptr);
    }

    TEST_F(HallJoiningTest, ARowWithoutAFittingLevelAndNoRowAreLogged)
    {
        Levels({ { 1, 2 } });
        std::vector<std::string>& errors = CaptureErrors();
        api->myPlayer->set_Coins(3500);  // between the second and third level of row 1
        screen->EnterLevelRow(RoomTier::FromTable(1));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], hall::kNoEntryLog);
        EXPECT_EQ(screen->itemDisplay.Get(), nullptr);
        GameLogCapture log;
        screen->EnterLevelRow(nullptr);
        EXPECT_TRUE(log.Contains(hall::kNoRowLog));
    }

    TEST_F(HallJoiningTest, WithoutAConnectionTheClubEntryWaitsForTheSession)
    {
        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->PendingCallback = nullptr;
        UseLoopbackServers(1, 1);  // a port nothing listens on
        game::HallScreen::ConnectServer();
        EXPECT_NE(client->PendingCallback.Get(), nullptr);
        EXPECT_FALSE(client->get_IsConnected());
        api->servers = nullptr;
        api->currentServer = nullptr;
        api->serverIndex = -1;
    }

    // [SECTION] The form's results
    TEST_F(HallJoiningTest, EachKnownCodeShowsItsBoxAndOthersNothing)
    {
        struct Case
        {
            int32_t code;
            const char* title;
            std::string text;
            int32_t mode;
        };
        const std::vector<Case> cases = {
            { 2, hall::kFormTitles[0], hall::kFormResults[1].text, 1 },
            { 3, hall::kFormTitles[0], hall::kFormResults[2].text, 1 },
            { 4, hall::kFormTitles[1], hall::kFormResults[3].text, 1 },
            { 5, hall::kFormTitles[1], std::string(hall::kFormServerPrefix) + "full today" + hall::kFormServerSuffix, 2 },
            { -1, hall::kFormTitles[0], hall::kFormResults[5].text, 1 },
            { -6, hall::kFormTitles[0], hall::kFormResults[10].text, 1 },
        };
        for (const Case& c : cases)
        {
            ForgetPanels();
            Ref<game::PackHead> answer = New<game::MsgHead>(hall::kFormRequestId);
            answer->Args = Array<int32_t>::New(1);
            answer->Args->at(0) = c.code;
            answer->Texts = Array<Ref<System::String>>::New(1);
            answer->Texts->at(0) = S("full today");
            screen->OnFormResult(answer);
            EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{ std::to_string(c.mode) + ",-1," + c.text })) << c.code;
            EXPECT_EQ(Utf8(LastBox()->title), c.title) << c.code;
        }
        for (int32_t code : { 0, 6, -7, 100 })
        {
            ForgetPanels();
            Ref<game::PackHead> answer = New<game::MsgHead>(hall::kFormRequestId);
            answer->Args = Array<int32_t>::New(1);
            answer->Args->at(0) = code;
            screen->OnFormResult(answer);
            EXPECT_TRUE(ShownBoxes().empty()) << code;
        }
    }

    TEST_F(HallJoiningTest, CodeOneSignsOutBeforeItsBoxAndNeedsTheBoxOwner)
    {
        api->myPlayer->Kind = 3;
        api->sceneIndex = 1;
        Ref<game::PackHead> answer = New<game::MsgHead>(hall::kFormRequestId);
        answer->Args = Array<int32_t>::New(1);
        answer->Args->at(0) = hall::kSignOutCode;
        // Without the owner on the avatar: logged, nothing else, not even the sign-out.
        Ref<game::UiItem> owner = controller->avatarImage->GetComponent<game::UiItem>();
        Engine().Destroy(owner);
        GameLogCapture log;
        screen->OnFormResult(answer);
        EXPECT_TRUE(log.Contains(hall::kNoBoxOwnerLog));
        EXPECT_EQ(api->myPlayer->Kind, 3);
        EXPECT_TRUE(ShownBoxes().empty());

        AddScriptTo<game::UiItem>(controller->avatarImage->get_gameObject());
        std::vector<size_t> boxesAtSceneChange;
        Ref<System::Action<int32_t, int32_t>> probe =
            System::Action<int32_t, int32_t>::Create([&boxesAtSceneChange](int32_t, int32_t) { boxesAtSceneChange.push_back(ShownBoxes().size()); });
        Ref<game::ClubListModel> clubs = game::ClubService::get_Instance()->clubModel;
        clubs->clubs = New<game::ClubListModel::ClubList>();
        clubs->ownerUserId = 7;
        clubs->selectedIndex = 0;
        api->add_SceneChanged(probe);
        screen->OnFormResult(answer);
        api->remove_SceneChanged(probe);
        EXPECT_EQ(boxesAtSceneChange, std::vector<size_t>{ 0 });
        EXPECT_EQ(api->sceneIndex, 0);
        EXPECT_EQ(api->myPlayer->Kind, 0);
        // Signed out: the club list goes with the user.
        EXPECT_EQ(clubs->clubs.Get(), nullptr);
        EXPECT_EQ(clubs->ownerUserId, -1);
        EXPECT_EQ(clubs->get_SelectedIndex(), -1);
        EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{ std::string("1,-1,") + hall::kFormResults[0].text }));
    }
}
