// The shared in-game menu: the global sound switch and its file, the option and the local
// settings file, the items it draws, and the leave flow by the table state and the scene.
#include "Game/Tests/GameTestSupport.h"
#include "Game/Tests/SceneProbe.h"

#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "Game/Common/GameDefaults.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/Tests/Support/RootReset.h"
#include "Game/Common/Tests/Support/SoundRig.h"
#include "Game/Common/Tests/Support/TestFiles.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/Tests/Support/LoopbackConnection.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Action.h"

namespace settings_menu_tests
{

using namespace game_test;
using game::SettingsMenu;

namespace
{
    // Makes a managed string from a std::string, whose text must hold no zero byte because it is
    // passed on as a C string.
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // Stands up what the menu reaches through statics: the sound, the root, the request API with a
    // player, the sprite loader and the two settings files. Most of these outlive a test, so SetUp
    // replaces them and TearDown clears them.
    class SettingsMenuTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            char pattern[] = "/tmp/morva-menu-XXXXXX";
            // mkdtemp changes the pattern in place, so the folder name is copied from it only
            // after this call. A failed ASSERT in SetUp makes the test framework skip the test
            // body.
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Folder = pattern;
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", S(m_Folder).GetObject());
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_dataPath()", S(m_Folder).GetObject());
            // The local table and the menu's option are cached in statics. Both are forgotten once
            // the paths point to the new folder, or values from an earlier test would be used.
            game::GameDefaults::ForgetLocalTable();
            SettingsMenu::ResetForTests();
            // The leave tests read this static list to see whether a notice was shown, so it has
            // to start empty.
            game::NoticeService::get_ShownTexts()->Clear();
            s_Sprites = 0;
            // Each name loads as a sprite of that name, so no bundles are needed, and the counter
            // tells whether drawing an item asked for a sprite at all.
            game::BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) {
                ++s_Sprites;
                return Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), Utf8(name).c_str()));
            });
            sound = std::make_unique<SoundRig>();
            // The instance of the root is static. It is forgotten before the new root wakes, and
            // again in TearDown, so that no test works on the root of another.
            ForgetRootInstance();
            root = AddScript<game::GameRoot>("Root");
            root->Awake();
            menu = AddScript<SettingsMenu>("Menu");
            menu->panel = Engine().CreateGameObject("Panel");
            // The API object is shared by the whole program. The test puts its own player into it,
            // and TearDown takes the player out again.
            api = game::RequestApi::get_Instance();
            api->myPlayer = New<game::PlayerInfo>();
            api->myPlayer->UserId = 10;
            game::SessionController::Instance = nullptr;
        }
        void TearDown() override
        {
            menu = nullptr;
            root = nullptr;
            ForgetRootInstance();
            sound.reset();
            api->myPlayer = nullptr;
            api = nullptr;
            game::BundleManager::resourceLoader = nullptr;
            game::GameDefaults::ForgetLocalTable();
            SettingsMenu::ResetForTests();
            system(("rm -rf '" + m_Folder + "'").c_str());
            GameTest::TearDown();
        }
        // The action name drives OnClick, and the kind, kept in the note text, drives
        // UpdateItemVisual. A null for either leaves that field null, which the tests use for
        // items the menu does not know.
        Ref<game::UiItem> Item(const char* action, const char* kind, std::vector<const char*> arguments)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>("Item");
            item->image = AddScriptTo<MorvaEngine::UI::Image>(item->get_gameObject());
            item->actionName = action != nullptr ? S(action) : nullptr;
            item->noteText = kind != nullptr ? S(kind) : nullptr;
            // The array exists even without arguments, with length 0. An action that reads a
            // missing argument therefore raises IndexOutOfRangeException and not a null reference.
            item->parameters = Array<Ref<System::String>>::New((int32_t)arguments.size());
            for (size_t i = 0; i < arguments.size(); ++i)
                item->parameters->at((int32_t)i) = S(arguments[i]);
            return item;
        }
        Ref<game::UiItem> Action(SettingsMenu::Action action, std::vector<const char*> arguments = {})
        {
            return Item(SettingsMenu::kActions[action], nullptr, arguments);
        }
        std::string SoundFile() const { return m_Folder + GameSound::kSettingsFile; }
        std::string LocalFile() const { return m_Folder + game::GameDefaults::kLocalTableName; }

        using GameSound = game::GameSound;
        std::string m_Folder;
        std::unique_ptr<SoundRig> sound;
        Ref<game::GameRoot> root;
        Ref<SettingsMenu> menu;
        static inline Ref<game::RequestApi> api;
        // Static, because the loader's lambda in SetUp captures nothing.
        static inline int s_Sprites = 0;
    };

    // [SECTION] Clicks
    TEST_F(SettingsMenuTest, TwoSoundSwitchClicksRestoreTheGlobalMuteAndSaveTheFileTwice)
    {
        Ref<game::UiItem> item = Action(SettingsMenu::kSoundSwitch);
        EXPECT_TRUE(menu->OnClick(item, nullptr));
        // The click is checked at both ends: the global flag, and the music source that has to
        // follow it.
        EXPECT_TRUE(sound->sound->get_AllMuted());
        EXPECT_TRUE(SoundRig::Muted(sound->music));
        EXPECT_NE(ReadFileText(SoundFile()).find("sound2=true"), std::string::npos);
        // With the file gone, the text found after the second click proves that this click wrote
        // the file anew.
        unlink(SoundFile().c_str());
        EXPECT_TRUE(menu->OnClick(item, nullptr));
        EXPECT_FALSE(sound->sound->get_AllMuted());
        EXPECT_FALSE(SoundRig::Muted(sound->music));
        EXPECT_NE(ReadFileText(SoundFile()).find("sound2=false"), std::string::npos);
    }

    TEST_F(SettingsMenuTest, OptionTwoIsChosenSavedAndDrawnSelected)
    {
        EXPECT_EQ(SettingsMenu::get_Option(), 1);
        EXPECT_TRUE(menu->OnClick(Action(SettingsMenu::kOption, { "2" }), nullptr));
        EXPECT_EQ(SettingsMenu::get_Option(), 2);
        // The line break belongs to the search: without it, a saved value such as 20 would match
        // as well.
        EXPECT_NE(ReadFileText(LocalFile()).find(std::string(SettingsMenu::kOptionKey) + "=2\n"), std::string::npos);
        // An option item is drawn as selected when its argument equals the current option. With
        // option 2 chosen, the item "2" gets the selected sprite and the item "1" the other.
        Ref<game::UiItem> two = Item(nullptr, SettingsMenu::kOptionKind, { "2" });
        Ref<game::UiItem> one = Item(nullptr, SettingsMenu::kOptionKind, { "1" });
        EXPECT_TRUE(menu->UpdateItemVisual(two));
        EXPECT_TRUE(menu->UpdateItemVisual(one));
        EXPECT_EQ(Utf8(two->spriteName), SettingsMenu::kSelectedSprite);
        EXPECT_EQ(Utf8(one->spriteName), SettingsMenu::kUnselectedSprite);
        // Loaded again, the saved text is the option.
        SettingsMenu::ResetForTests();
        // The reset above puts the option back to 1, and this drops the cached table, so the 2
        // read below can come only from the file.
        game::GameDefaults::ForgetLocalTable();
        SettingsMenu::LoadOption();
        EXPECT_EQ(SettingsMenu::get_Option(), 2);
    }

    TEST_F(SettingsMenuTest, ANonNumericOptionIsSavedAsItsTextAndLeavesTheOption)
    {
        // The text is saved as it stands, but the option changes only if the text is a number.
        // LoadOption treats a saved "x" the same way and also leaves the option at 1.
        menu->OnClick(Action(SettingsMenu::kOption, { "x" }), nullptr);
        EXPECT_EQ(SettingsMenu::get_Option(), 1);
        EXPECT_NE(ReadFileText(LocalFile()).find(std::string(SettingsMenu::kOptionKey) + "=x\n"), std::string::npos);
        SettingsMenu::LoadOption();
        EXPECT_EQ(SettingsMenu::get_Option(), 1);
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { menu->OnClick(Action(SettingsMenu::kOption), nullptr); }));
        // OnClick takes a plain object and casts it to a UI item. Another type raises instead of
        // answering false, so false is kept for items with an unknown action.
        EXPECT_TRUE(Raises<System::InvalidCastException>([&] { menu->OnClick(New<System::Object>(), nullptr); }));
    }

    TEST_F(SettingsMenuTest, TheSoundItemShowsTheMutedOrUnmutedVariantAndOtherItemsAreNotDrawn)
    {
        // The sound item has the switch's action name as its kind. The sprite name is the same in
        // both states, and the bundle name selects the muted or unmuted variant.
        Ref<game::UiItem> item = Item(nullptr, SettingsMenu::kActions[SettingsMenu::kSoundSwitch], {});
        EXPECT_TRUE(menu->UpdateItemVisual(item));
        EXPECT_EQ(Utf8(item->spriteName), SettingsMenu::kSoundSprite);
        EXPECT_EQ(Utf8(item->spriteBundle), SettingsMenu::kUnmutedVariant);
        // The flag is set directly, without a click: the drawing reads the state of the sound and
        // keeps none of its own.
        sound->sound->set_AllMuted(true);
        EXPECT_TRUE(menu->UpdateItemVisual(item));
        EXPECT_EQ(Utf8(item->spriteBundle), SettingsMenu::kMutedVariant);
        // The sound item above has already loaded sprites, so the count is compared with its value
        // here and not with 0.
        const int before = s_Sprites;
        EXPECT_FALSE(menu->UpdateItemVisual(Item(nullptr, nullptr, {})));
        EXPECT_FALSE(menu->UpdateItemVisual(Item(nullptr, "other", {})));
        // An option item without an argument is passed over like an unknown kind. One whose
        // argument is not a number raises FormatException, although a click with such a text is
        // accepted.
        EXPECT_FALSE(menu->UpdateItemVisual(Item(nullptr, SettingsMenu::kOptionKind, {})));
        EXPECT_EQ(s_Sprites, before);
        EXPECT_TRUE(Raises<System::FormatException>([&] { menu->UpdateItemVisual(Item(nullptr, SettingsMenu::kOptionKind, { "two" })); }));
    }

    TEST_F(SettingsMenuTest, UnknownActionsAreLeftToTheCallerAndThePanelToggles)
    {
        EXPECT_FALSE(menu->OnClick(Item(nullptr, nullptr, {}), nullptr));
        EXPECT_FALSE(menu->OnClick(Item("menu_unknown", nullptr, {}), nullptr));
        EXPECT_TRUE(menu->panel->get_activeSelf());
        EXPECT_TRUE(menu->OnClick(Action(SettingsMenu::kShowHide), nullptr));
        EXPECT_FALSE(menu->panel->get_activeSelf());
        // The reserved action is answered as handled and leaves the panel alone: the next click
        // still finds it hidden and shows it.
        EXPECT_TRUE(menu->OnClick(Action(SettingsMenu::kReserved), nullptr));
        EXPECT_TRUE(menu->OnClick(Action(SettingsMenu::kShowHide), nullptr));
        EXPECT_TRUE(menu->panel->get_activeSelf());
    }

    // [SECTION] Leave
    TEST_F(SettingsMenuTest, LeaveWithACallbackRunsOnlyTheDelayedActionAndTheCallback)
    {
        static int s_Called;
        s_Called = 0;
        SceneProbe scenes;
        api->sceneIndex = 3;
        // Scene 3 with state 0 is the case that goes to scene 0 and closes the connection when
        // there is no callback. With one, the scene stays and the caller decides what follows.
        api->myPlayer->State = 0;
        EXPECT_TRUE(menu->OnClick(Action(SettingsMenu::kLeave), System::Action<>::Create([] { ++s_Called; })));
        EXPECT_EQ(s_Called, 1);
        EXPECT_EQ(root->get_ConnectionState(), game::GameRoot::kStateDelayed);
        EXPECT_TRUE(scenes.Entered().empty());
        EXPECT_EQ(api->sceneIndex, 3);
    }

    TEST_F(SettingsMenuTest, LeaveBranchesFollowTheTableStateAndTheScene)
    {
        const struct
        {
            // State 0 means no table: scenes 5 to 7 go to scene 1. The negative states here do
            // nothing more. For positive states the scene matters too: 5/1 enters scene 1 and 7/2
            // enters scene 2, while 4/2 and 3/2 ask to leave the room.
            int32_t scene, state;
            std::vector<int32_t> entered;
            bool leavesRoom;  // the leave request (a notice: no connection)
        } cases[] = {
            { 4, -1, {}, false }, { 6, -3, {}, false },  { 5, 1, { 1 }, false }, { 7, 2, { 2 }, false },
            { 4, 1, { 2 }, false }, { 4, 2, {}, true }, { 3, 2, {}, true },     { 5, 0, { 1 }, false },
            { 6, 0, { 1 }, false }, { 7, 0, { 1 }, false },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.scene << "/" << c.state);
            SceneProbe scenes;
            // Notices pile up in the static list, so it is emptied for each case; otherwise one
            // leave request would show in all the cases after it.
            game::NoticeService::get_ShownTexts()->Clear();
            api->sceneIndex = c.scene;
            api->myPlayer->State = c.state;
            EXPECT_TRUE(menu->OnClick(Action(SettingsMenu::kLeave), nullptr));
            EXPECT_EQ(scenes.Entered(), c.entered);
            // The request can't be sent without a connection and shows a notice instead, so a
            // notice stands for the attempt to leave.
            EXPECT_EQ(game::NoticeService::get_ShownTexts()->get_Count() > 0, c.leavesRoom);
            EXPECT_EQ(root->get_ConnectionState(), game::GameRoot::kStateDelayed);
        }
    }

    // Adds a live connection to the root, for the branch of the leave flow that closes it.
    class SettingsMenuConnectedTest : public SettingsMenuTest
    {
    protected:
        void SetUp() override
        {
            SettingsMenuTest::SetUp();
            // The connection is built on the root, so the base SetUp has to run first. TearDown
            // goes the other way round and ends the connection while the root still exists.
            connection = std::make_unique<LoopbackConnection>(root);
            ASSERT_TRUE(connection->Connect());
        }
        void TearDown() override
        {
            connection.reset();
            SettingsMenuTest::TearDown();
        }
        std::unique_ptr<LoopbackConnection> connection;
    };

    TEST_F(SettingsMenuConnectedTest, LeaveAtNoTableOutsideScenesFiveToSevenGoesToSceneZeroAndCloses)
    {
        static int s_TimerRuns;
        s_TimerRuns = 0;
        Ref<game::PendingRoom> pending = game::PendingRoom::get_Instance();
        // The pending room is shared by the whole program. It gets values other than its cleared
        // ones, so the checks below see a real reset: 4 becomes -1, 2 becomes 0, and the timer is
        // disarmed.
        pending->Index = 4;
        pending->ValueA = 2;
        pending->TimerArmed = true;
        pending->TimerCallback = System::Action<>::Create([] { ++s_TimerRuns; });
        SceneProbe scenes;
        api->sceneIndex = 3;
        api->myPlayer->State = 0;
        api->serverIndex = 5;
        // Set to false beforehand, so a true after the click would have to come from this leave.
        connection->client->ConnectionLost = false;
        EXPECT_TRUE(menu->OnClick(Action(SettingsMenu::kLeave), nullptr));
        EXPECT_EQ(api->serverIndex, 5);  // the menu keeps the server choice
        EXPECT_EQ(scenes.Entered(), (std::vector<int32_t>{ 0 }));
        EXPECT_EQ(api->myPlayer->State, 0);
        EXPECT_EQ(pending->Index, -1);
        EXPECT_EQ(pending->ValueA, 0);
        EXPECT_FALSE(pending->TimerArmed);
        // The armed timer is not just dropped: its callback runs once while the room is being
        // cleared.
        EXPECT_EQ(s_TimerRuns, 1);
        EXPECT_FALSE(connection->client->get_IsConnected());
        EXPECT_FALSE(connection->client->ConnectionLost);  // closed, not lost
        // The shared object would carry the callback into later tests, so it is taken out here.
        pending->TimerCallback = nullptr;
    }
}

}  // namespace settings_menu_tests
