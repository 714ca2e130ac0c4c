// The table's UI hub and its plug-ins: forwarding in list order, the settings panel over the
// settings file, the quick bar's actions, the seat effects with their voice lines and their
// end, and the settings file's reading.
#include "Game/Tests/GameTestSupport.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Game/Common/AssetLoader.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/SmallHelpers.h"
#include "Game/UI/ResourceService.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Common/SpriteNumber.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Common/Mahjong/TablePlugins.h"
#include "Game/Games/Common/TableTexts.h"
#include "Game/Games/Common/Mahjong/MarkerBonus.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/CameraRig.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/ConfigTable.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Requests/TableSettings.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/ScriptedAnimator.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace table_ui_hub_tests
{
    using namespace game_test;
    namespace texts = game::table_texts;
    using Strings = std::vector<std::string>;

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // One log shared by the plug-ins and the table, so that the order of calls across objects can
    // be compared as a single list. It is static and outlives a test, so SetUp clears it.
    Strings& Asked()
    {
        static Strings asked;
        return asked;
    }

    // A plug-in that notes each offer and answers as told.
    class AnsweringPlugin final : public game::TableUiPlugin
    {
        QUORAX_CLASS(AnsweringPlugin, "", "TableUiHubTestPlugin", game::TableUiPlugin)

    public:
        AnsweringPlugin() {}
        bool OnItemClick(Ref<game::UiItem>) override { return Note("click"); }
        bool OnItemToggled(Ref<game::UiItem>, bool on) override { return Note(on ? "toggled on" : "toggled off"); }
        bool OnItemNumber(Ref<game::UiItem>, int32_t number) override { return Note("number " + std::to_string(number)); }

        // Puts the name of the plug-in's game object first, so that entries of several plug-ins
        // can be told apart: a click offered to plug-in A is logged as "A click". The returned
        // answer decides whether the hub goes on to the next plug-in.
        bool Note(const std::string& what)
        {
            Asked().push_back(Utf8(get_gameObject()->get_name()) + " " + what);
            return answer;
        }
        bool answer;
    };

    // A table that keeps what it would send and counts its quick action.
    class SendingTable final : public game::MahjongTable
    {
        QUORAX_CLASS(SendingTable, "", "TableUiHubTestTable", game::MahjongTable)

    public:
        SendingTable() {}
        // The values are kept: the collector does not scan a std::vector's storage.
        void SendAction(Ref<Array<int32_t>> action) override
        {
            // The entry is added before the null check in the loop, so a null action is still
            // counted and shows up as an empty list.
            sent.emplace_back();
            for (int32_t i = 0; action.Get() != nullptr && i < action->get_Length(); ++i)
                sent.back().push_back(action->at(i));
        }
        // The two hooks log without an object name. Their entries therefore never look like those
        // of a plug-in.
        void OnQuickAction() override { Asked().push_back("quick action"); }
        void OnReset() override { Asked().push_back("reset"); }
        Ref<game::TableScene> GetScene() override { return scene; }
        // Uses the base table's own lookup unless a test has set shownHud.
        Ref<game::TableUiHub> GetHud() override { return shownHud.Get() != nullptr ? shownHud : MahjongTable::GetHud(); }

        Ref<game::TableScene> scene;
        Ref<game::TableUiHub> shownHud;

        // One inner list for each SendAction call, in call order.
        std::vector<std::vector<int32_t>> sent;

    protected:
        void Finalize() override
        {
            // The vector's storage lies outside the managed heap, so it is ended here, before the
            // base class finalizes the rest of the object.
            game_test::EndMembers(sent);
            game::MahjongTable::Finalize();
        }
    };
}

// Both registrations need global scope, so the namespace is closed around them.
QUORAX_REGISTER(table_ui_hub_tests::AnsweringPlugin, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(table_ui_hub_tests::SendingTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace table_ui_hub_tests
{
    // Wires a controller, a table and a hub together over a temporary data folder and a resource
    // loader that only notes what it is asked for. Tests add the plug-ins they need and drive them
    // through the hub's own event methods.
    class TableUiTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            Asked().clear();
            fake_engine::SettingsFakes::Get().Install();
            // mkdtemp writes the final name over the X characters, so this must be a writable
            // array and not a pointer to a literal. The result points into the array and is copied
            // into folder before the array goes out of scope.
            char pattern[] = "/tmp/morva-table-ui-XXXXXX";
            folder = mkdtemp(pattern);
            // Sends the files that the game keeps under its data path to the temporary folder.
            // This has to be in place before a test makes the table read or write its settings.
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", S(folder).Get());
            game::BaseFun::noHost = false;
            game::BaseFun::hostHandler = game::HostHandler::Bind<&game::ResourceService::HandleHostRequest>();
            // The slash and dots are there on purpose: the reduction drops them, so the settings
            // file name must end in "room7".
            game::SeatUtil::set_tableText(S("room/../7"));
            game::SeatUtil::set_playerCount(4);
            // The loader settings are static, so their values are saved before they are
            // overwritten and TearDown can put them back.
            savedLoadMode = game::BundleManager::loadMode;
            savedUseLoader = game::BundleManager::useResourceLoader;
            game::BundleManager::loadMode = 0;
            game::BundleManager::useResourceLoader = true;
            // Each load is answered with null after its name is noted, so tests can check what was
            // asked for without any real asset. The lambda captures the fixture, so TearDown must
            // drop it before the fixture is gone.
            game::BundleManager::resourceLoader = game::ResourceLoader::Create(
                [this](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) -> Ref<MorvaEngine::Object> {
                    if (name.Get() != nullptr)
                        loads.push_back(Utf8(name));
                    return nullptr;
                });
            game::GameSound::ResetForTests();

            controller = AddScript<game::TableController>("Controller");
            table = AddScript<SendingTable>("Table");
            table->tableController = controller;
            hub = AddScript<game::TableUiHub>("Hub");
            // Comes after the table exists, because Init makes it the hub's owner, and plug-ins
            // reach their table through the hub.
            hub->Init(table);
        }
        // Undoes the static state first and leaves the base class, which SetUp called first, until
        // last.
        void TearDown() override
        {
            game::BundleManager::resourceLoader = nullptr;
            game::BundleManager::useResourceLoader = savedUseLoader;
            game::BundleManager::loadMode = savedLoadMode;
            game::BaseFun::hostHandler = nullptr;
            game::SeatUtil::set_tableText(nullptr);
            game::GameSound::ResetForTests();
            fake_engine::SettingsFakes::Get().Reset();
            // With an error code the removal does not throw, so a folder that cannot be deleted
            // does not fail the test.
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            GameTest::TearDown();
        }

        // Sets the link back to the hub and appends to its list. The order of AddPlugin calls is
        // therefore the order in which the hub offers events.
        template<class T>
        Ref<T> AddPlugin(const char* name)
        {
            Ref<T> plugin = AddScript<T>(name);
            plugin->hub = hub;
            hub->plugins->Add(plugin);
            return plugin;
        }
        // Plug-ins recognise an item by its name, so a name is all that a test item needs.
        Ref<game::UiItem> Item(const char* name) { return AddScript<game::UiItem>(name); }

        // The settings file: the reduced table text keeps letters, digits, "_" and "-".
        std::string SettingsFile() const { return folder + texts::kSettingsFile + "room7"; }
        // A missing file reads as an empty string. Binary mode keeps the text byte for byte.
        std::string ReadSettings() const
        {
            std::ifstream in(SettingsFile(), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }
        // Replaces the whole file. The stream closes on return, so the text is on disk before the
        // table reads it.
        void WriteSettings(const std::string& text) const
        {
            std::ofstream out(SettingsFile(), std::ios::binary);
            out << text;
        }

        std::string folder;
        // Names asked of the resource loader, in order and with repeats. Requests with a null name
        // are left out.
        std::vector<std::string> loads;
        Ref<game::TableController> controller;
        Ref<SendingTable> table;
        Ref<game::TableUiHub> hub;
        int32_t savedLoadMode = 0;
        bool savedUseLoader = true;
    };

    // [SECTION] The hub

    TEST_F(TableUiTest, TheHubOffersAnEventInListOrderUntilOneHandlesIt)
    {
        // In the second case A handles the click, so B must not be asked at all. In the third A
        // declines and B handles it, so both appear in the log and the hub reports it as handled.
        const struct
        {
            bool firstAnswer, secondAnswer, handled;
            Strings asked;
        } cases[] = {
            { false, false, false, { "A click", "B click" } },
            { true, false, true, { "A click" } },
            { false, true, true, { "A click", "B click" } },
        };
        Ref<AnsweringPlugin> first = AddPlugin<AnsweringPlugin>("A");
        Ref<AnsweringPlugin> second = AddPlugin<AnsweringPlugin>("B");
        Ref<game::UiItem> item = Item("any");
        for (const auto& c : cases)
        {
            Asked().clear();
            first->answer = c.firstAnswer;
            second->answer = c.secondAnswer;
            EXPECT_EQ(hub->OnItemClick(item), c.handled);
            EXPECT_EQ(Asked(), c.asked);
        }
        // The value hooks carry their values to each plug-in.
        Asked().clear();
        // Both decline, so each value travels through the whole list and the hub returns false.
        first->answer = second->answer = false;
        EXPECT_FALSE(hub->OnItemToggled(item, true));
        EXPECT_FALSE(hub->OnItemNumber(item, 7));
        EXPECT_EQ(Asked(), (Strings{ "A toggled on", "B toggled on", "A number 7", "B number 7" }));
    }

    TEST_F(TableUiTest, AHubWithoutPluginsHandlesNothingAndAPluginReachesItsTable)
    {
        // With an empty list there is nobody to handle the event, so the hub answers false.
        EXPECT_FALSE(hub->OnItemClick(Item("any")));
        EXPECT_FALSE(hub->OnItemValue(Item("any"), 0.5f));
        Ref<AnsweringPlugin> plugin = AddPlugin<AnsweringPlugin>("A");
        EXPECT_EQ(plugin->get_Hub().Get(), hub.Get());
        EXPECT_EQ(plugin->get_Table().Get(), table.Get());
        // The field also accepts a panel host that is not a TableUiHub. get_Hub then gives null
        // and not a reference of the wrong type.
        plugin->hub = AddScript<game::TablePanelHost>("OtherHub");
        EXPECT_EQ(plugin->get_Hub().Get(), nullptr);
    }

    TEST_F(TableUiTest, TheHubFindsItsReferencesUnderItsPrefix)
    {
        Ref<MorvaEngine::GameObject> root = Engine().CreateGameObject("TableUi");
        Ref<MorvaEngine::GameObject> quick = Engine().CreateGameObject(texts::kQuickBarPath);
        // Only objects under the "TableUi" root are meant to be found by Init, so each one is
        // moved there after it is created.
        quick->get_transform()->SetParent(root->get_transform());
        Ref<MorvaEngine::GameObject> kept = Engine().CreateGameObject("Kept");
        // Set by hand, with no matching object under the root, to show that a failed search does
        // not clear a reference.
        hub->newHandHidden = kept;
        Ref<game::MarkerTileBanner> banner = AddScript<game::MarkerTileBanner>(texts::kMarkerBannerPath);
        banner->get_transform()->SetParent(root->get_transform());
        Ref<game::MarkerBonusSettlement> settlement = AddScript<game::MarkerBonusSettlement>(texts::kBonusSettlementPath);
        settlement->get_transform()->SetParent(root->get_transform());
        // Init already ran in SetUp, when none of these objects existed. This second call shows
        // that it can be repeated and picks up what has been added since.
        hub->Init(table);
        EXPECT_EQ(hub->owner.Get(), table.Get());
        EXPECT_EQ(hub->quickBar.Get(), quick.Get());
        EXPECT_EQ(hub->markerBanner.Get(), banner.Get());
        EXPECT_EQ(hub->bonusSettlement.Get(), settlement.Get());
        EXPECT_EQ(hub->newHandHidden.Get(), kept.Get());  // nothing found there: kept

        // The seat panel: without the prefix when the record says so; a present one stays.
        Ref<MorvaEngine::GameObject> plain = Engine().CreateGameObject(texts::kSeatPanelPath);
        // Two objects carry the same path, one at the top level and one under the root, so the
        // result shows which search was used.
        Ref<MorvaEngine::GameObject> prefixed = Engine().CreateGameObject(texts::kSeatPanelPath);
        prefixed->get_transform()->SetParent(root->get_transform());
        Ref<game::VariantTableSettings> record = New<game::VariantTableSettings>();
        record->prefixedPaths = true;
        hub->EnsureSeatPanel(record);
        EXPECT_EQ(hub->seatPanel.Get(), prefixed.Get());
        // A panel is already held, so the call neither clears it nor searches again, even with a
        // null record.
        hub->EnsureSeatPanel(nullptr);
        EXPECT_EQ(hub->seatPanel.Get(), prefixed.Get());
        // Cleared first, because a panel that is present would be kept and the search without the
        // prefix would not run.
        hub->seatPanel = nullptr;
        record->prefixedPaths = false;
        hub->EnsureSeatPanel(record);
        EXPECT_NE(hub->seatPanel.Get(), nullptr);
    }

    // [SECTION] The settings panel

    class SettingsPanelTest : public TableUiTest
    {
    protected:
        void SetUp() override
        {
            TableUiTest::SetUp();
            panel = AddPlugin<game::TableSettingsPanel>("Settings");
            // Five toggles are supplied, but only the first three carry the stored switches that
            // Toggles reads.
            panel->toggles = Array<Ref<MorvaEngine::UI::Toggle>>::New(5);
            for (int32_t i = 0; i < 5; ++i)
                panel->toggles->at(i) = AddScript<MorvaEngine::UI::Toggle>("Toggle");
            hub->seatNumbers = AddScript<game::NumberRow>("Numbers");
            // Four seats with two digit images each make the 8 images that ShownNumbers counts.
            hub->seatNumbers->Digits = Array<Ref<game::SpriteNumber>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
            {
                Ref<game::SpriteNumber> number = AddScript<game::SpriteNumber>("Number");
                number->images = Array<Ref<MorvaEngine::UI::Image>>::New(2);
                for (int32_t k = 0; k < 2; ++k)
                    number->images->at(k) = AddScript<MorvaEngine::UI::Image>("Digit");
                hub->seatNumbers->Digits->at(i) = number;
            }
        }
        // One character for each of the first three toggles, in toggle order. This differs from
        // the order in the file, where the first switch comes before the second.
        std::string Toggles()
        {
            std::string out;
            for (int32_t i = 0; i < 3; ++i)
                out += panel->toggles->at(i)->get_isOn() ? '1' : '0';
            return out;
        }
        // Counts enabled digit images over all seats: 8 means every number is shown, 0 means none
        // is.
        int32_t ShownNumbers()
        {
            int32_t shown = 0;
            for (int32_t i = 0; i < 4; ++i)
                for (int32_t k = 0; k < 2; ++k)
                    shown += hub->seatNumbers->Digits->at(i)->images->at(k)->get_enabled() ? 1 : 0;
            return shown;
        }
        Ref<game::TableSettingsPanel> panel;
    };

    TEST_F(SettingsPanelTest, ShowDrawsTheStoredSwitchesOnTheirToggles)
    {
        // After the version, the fields are first, second and third switch and view style. Here
        // first is off and the other two are on, so toggle 0 shows 1, toggle 1 shows 0 and toggle
        // 2 shows 1.
        WriteSettings("5_False_True_True_False");
        panel->Show();
        EXPECT_TRUE(panel->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Toggles(), "101");  // toggle 0 second, 1 first, 2 third
    }

    TEST_F(SettingsPanelTest, SwitchBOffHidesEveryPerSeatNumber)
    {
        EXPECT_EQ(ShownNumbers(), 8);
        EXPECT_TRUE(hub->OnItemToggled(Item(texts::kSettingsValueNames[1]), true));
        // Switching on what is already on changes nothing, so the later drop to 0 comes from the
        // second event alone.
        EXPECT_EQ(ShownNumbers(), 8);
        EXPECT_TRUE(hub->OnItemToggled(Item(texts::kSettingsValueNames[1]), false));
        EXPECT_EQ(ShownNumbers(), 0);
        EXPECT_FALSE(table->GetSettings()->firstSwitch);
        // An item whose name the panel does not know is left for other plug-ins.
        EXPECT_FALSE(hub->OnItemToggled(Item("other"), false));
    }

    TEST_F(SettingsPanelTest, HidingWithoutConfirmKeepsTheFileAndRestoresTheToggles)
    {
        WriteSettings("5_True_False_True_True");
        panel->Show();
        // Drawing the toggle and reporting the change are separate steps here: this line changes
        // only what is seen, the next one tells the panel.
        panel->toggles->at(0)->set_isOn(true);
        hub->OnItemToggled(Item(texts::kSettingsValueNames[0]), true);
        hub->OnItemToggled(Item(texts::kSettingsValueNames[2]), false);
        // An edit reaches the table's settings in memory at once, before any confirmation. That is
        // why closing has to undo it.
        EXPECT_TRUE(table->GetSettings()->secondSwitch);
        EXPECT_TRUE(hub->OnItemClick(Item(texts::kSettingsClickNames[0])));  // close
        EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());
        EXPECT_EQ(ReadSettings(), "5_True_False_True_True");
        // Closing brought the stored values back into memory. The file itself was never touched.
        EXPECT_FALSE(table->GetSettings()->secondSwitch);
        panel->Show();
        // Toggle 0 was left on by hand above, so reading 0 here shows that Show draws all three
        // again from the settings.
        EXPECT_EQ(Toggles(), "011");
    }

    TEST_F(SettingsPanelTest, ConfirmWritesTheFileAndHidesThePanel)
    {
        panel->Show();  // no file: the defaults
        EXPECT_EQ(Toggles(), "011");
        // Value name 0 stands for the second switch, the only one off by default. Turning it on is
        // why the written file holds True in every field.
        hub->OnItemToggled(Item(texts::kSettingsValueNames[0]), true);
        EXPECT_TRUE(hub->OnItemClick(Item(texts::kSettingsClickNames[1])));
        EXPECT_EQ(ReadSettings(), "5_True_True_True_True");
        EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());
    }

    TEST_F(SettingsPanelTest, TheSoundItemsInvertTheirSwitchesAndTheButtonFlipsToggleTwo)
    {
        Ref<game::GameSound> sound = game::GameSound::get_Instance();
        // The starting states are read and not assumed, so the checks hold whichever way the sound
        // begins.
        const bool music = sound->get_MusicMuted(), effects = sound->get_EffectsMuted();
        EXPECT_TRUE(hub->OnItemClick(Item(texts::kSettingsClickNames[2])));
        EXPECT_EQ(sound->get_MusicMuted(), !music);
        // The music item must leave the effects switch alone.
        EXPECT_EQ(sound->get_EffectsMuted(), effects);
        EXPECT_TRUE(hub->OnItemClick(Item(texts::kSettingsClickNames[3])));
        EXPECT_EQ(sound->get_EffectsMuted(), !effects);
        const bool third = panel->toggles->at(2)->get_isOn();
        // This item acts on the toggle itself and not on the sound, so its state is compared
        // before and after the click.
        EXPECT_TRUE(hub->OnItemClick(Item(texts::kSettingsClickNames[4])));
        EXPECT_EQ(panel->toggles->at(2)->get_isOn(), !third);
        EXPECT_FALSE(hub->OnItemClick(Item("other")));
        EXPECT_TRUE(game::TableSettingsPanel::BindSoundItem(Item(texts::kSoundItemNames[0])));
        EXPECT_FALSE(game::TableSettingsPanel::BindSoundItem(Item("other")));
    }

    // [SECTION] The quick bar

    TEST_F(TableUiTest, TheQuickBarSendsRequestTwelveForTheScaledViewSeat)
    {
        Ref<game::TableQuickBar> bar = AddPlugin<game::TableQuickBar>("Quick");
        const struct
        {
            // The seat sent is the view seat scaled by players / 4. With four players seat 3 stays
            // 3; with two players view seat 2 becomes 2 * 2 / 4 = 1.
            int32_t players, viewSeat, sentSeat;
        } cases[] = { { 4, 3, 3 }, { 2, 2, 1 } };
        for (const auto& c : cases)
        {
            game::SeatUtil::set_playerCount(c.players);
            table->viewSeat = c.viewSeat;
            // Emptied for each pass, so that the size check below sees exactly the one request of
            // this click.
            table->sent.clear();
            EXPECT_TRUE(hub->OnItemClick(Item(texts::kQuickBarNames[0])));
            ASSERT_EQ(table->sent.size(), 1u);
            const std::vector<int32_t>& sent = table->sent[0];
            ASSERT_EQ(sent.size(), 3u);
            EXPECT_EQ(sent[0], 12);
            EXPECT_EQ(sent[1], c.sentSeat) << c.players;
            EXPECT_EQ(sent[2], 0);
        }
        // These two items call hooks on the table and send no request. Their effect is read from
        // the shared log.
        EXPECT_TRUE(hub->OnItemClick(Item(texts::kQuickBarNames[1])));
        EXPECT_TRUE(hub->OnItemClick(Item(texts::kQuickBarNames[2])));
        EXPECT_FALSE(hub->OnItemClick(Item("other")));
        // The unknown item was not handled and added no entry.
        EXPECT_EQ(Asked(), (Strings{ "quick action", "reset" }));
        bar->quickRoot = Engine().CreateGameObject("Root");
        bar->SetVisible(false);
        EXPECT_FALSE(bar->quickRoot->get_activeSelf());
    }

    // [SECTION] The effects

    class EffectsTest : public TableUiTest
    {
    protected:
        // Gives each of the four slots one effect in both rows and a voice number of its own, so a
        // test can tell from the loaded name which seat spoke.
        void SetUp() override
        {
            TableUiTest::SetUp();
            fake_engine::ScriptedAnimator::Get().Install();
            // The scripted animator is shared between tests, so states left by an earlier one are
            // dropped.
            fake_engine::ScriptedAnimator::Get().Reset();
            effects = AddPlugin<game::TableEffects>("Effects");
            effects->seatEffects = New<game::TableEffects::SeatEffectList>();
            effects->seatEffectsAlt = Array<Ref<game::SeatEffectAlt>>::New(4);
            for (int32_t slot = 0; slot < 4; ++slot)
            {
                effects->seatEffects->Add(MakeEffect<game::SeatEffect>());
                effects->seatEffectsAlt->at(slot) = MakeEffect<game::SeatEffectAlt>();
            }
            // The voice lines name the seat's voice number: 10 + slot here.
            controller->sound->table = table;
            table->seatPanels = New<game::TileSeatBoard>();
            table->seatPanels->seats = Array<Ref<game::SeatPlayer>>::New(4);
            for (int32_t slot = 0; slot < 4; ++slot)
            {
                table->seatPanels->seats->at(slot) = New<game::SeatPlayer>();
                // Makes the voice folder differ from the slot number: slot 1 must load from folder
                // 11, so mixing up the two would show.
                table->seatPanels->seats->at(slot)->playerState = 10 + slot;
            }
        }
        void TearDown() override
        {
            fake_engine::ScriptedAnimator::Get().Reset();
            TableUiTest::TearDown();
        }
        // Builds an effect that can play without a scene. Its animation object starts inactive, so
        // a test can see playback switch it on, and its six sprites are distinct objects, one for
        // each kind from 0 to 5.
        template<class T>
        Ref<T> MakeEffect()
        {
            Ref<T> effect = AddScript<T>("Effect");
            effect->animator = AddScript<MorvaEngine::Animator>("Animation");
            effect->animator->get_gameObject()->SetActive(false);
            effect->images = New<typename T::ImageList>();
            effect->images->Add(AddScript<MorvaEngine::UI::Image>("Image"));
            effect->sprites = Array<Ref<MorvaEngine::Sprite>>::New(6);
            for (int32_t k = 0; k < 6; ++k)
                effect->sprites->at(k) = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "kind"));
            return effect;
        }
        // Picks the voice clips out of all noted loads. A name counts when it starts with the
        // voice folder and the part after its last slash starts with a digit: "table/voice/11/1_0"
        // is kept because of the 1.
        Strings Voices()
        {
            Strings voices;
            for (const std::string& load : loads)
                // The loader is asked again under a variant name; the first ask is the clip's.
                if (load.rfind(kVoiceFolder, 0) == 0 && std::isdigit(static_cast<unsigned char>(load[load.rfind('/') + 1])))
                    voices.push_back(load);
            return voices;
        }
        static constexpr const char* kVoiceFolder = "table/voice/";  // dialect voices off
        Ref<game::TableEffects> effects;
    };

    TEST_F(EffectsTest, ASeatEffectShowsItsKindAndSpeaksOnlyForKindsZeroToThree)
    {
        const struct
        {
            // The clip name is built from both values: slot 3 with kind 3 gives folder 10 + 3 = 13
            // and clip "1_3". Kind 5 has a picture but no voice, so its list is empty.
            int32_t slot, kind;
            Strings voices;
        } cases[] = {
            { 2, 5, {} },
            { 1, 0, { "table/voice/11/1_0" } },
            { 3, 3, { "table/voice/13/1_3" } },
        };
        for (const auto& c : cases)
        {
            // Loads add up over the whole test, so they are cleared for each case.
            loads.clear();
            effects->PlaySeatEffect(c.slot, c.kind);
            Ref<game::SeatEffect> effect = effects->seatEffects->get_Item(c.slot);
            EXPECT_TRUE(effect->playing) << c.kind;
            EXPECT_TRUE(effect->animator->get_gameObject()->get_activeSelf());
            // Compared by object identity, since all the kind sprites share one name.
            EXPECT_EQ(effect->images->get_Item(0)->get_sprite().Get(), effect->sprites->at(c.kind).Get());
            EXPECT_EQ(Voices(), c.voices) << c.kind;
        }
        loads.clear();
        // Valid slots are 0 to 3. Slot 4 must be ignored without asking for a clip.
        effects->PlaySeatEffect(4, 0);  // no such slot
        EXPECT_TRUE(Voices().empty());
    }

    TEST_F(EffectsTest, TheSecondRowSpeaksItsOwnCategories)
    {
        // Six kinds are played for one seat but only four clips are expected, so two kinds stay
        // silent. The list also fixes the order in which the clips are asked for.
        for (int32_t kind = 0; kind < 6; ++kind)
            effects->PlaySeatEffectAlt(1, kind);
        EXPECT_EQ(Voices(), (Strings{ "table/voice/11/1_effecta", "table/voice/11/1_effectb", "table/voice/11/2_effectc", "table/voice/11/9_effectd" }));  // asked lower-cased
    }

    TEST_F(EffectsTest, AnEffectEndsItselfWhenItsAnimationReachesItsEnd)
    {
        using fake_engine::ScriptedAnimator;
        Ref<game::SeatEffect> effect = effects->seatEffects->get_Item(0);
        effects->PlaySeatEffect(0, 1);
        // The state is half played, so this update must leave the effect running.
        ScriptedAnimator::Get().SetState(effect->animator, 0, ScriptedAnimator::State("Base Layer.play", 0.5f));
        effect->Update();
        EXPECT_TRUE(effect->playing);
        // At 1.0 the state has been played through once. The next Update stops the effect and
        // hides its animation object.
        ScriptedAnimator::Get().SetState(effect->animator, 0, ScriptedAnimator::State("Base Layer.play", 1.0f));
        effect->Update();
        EXPECT_FALSE(effect->playing);
        EXPECT_FALSE(effect->animator->get_gameObject()->get_activeSelf());

        // A banner ends only in its own state.
        effects->bannerA = AddScript<MorvaEngine::Animator>("BannerA");
        effects->ShowBannerA();
        ScriptedAnimator::Get().SetState(effects->bannerA, 0, ScriptedAnimator::State("Base Layer.other", 1.0f));
        // Banners are watched by the plug-in's own Update, while a seat effect ends in its own. At
        // this point a finished state of another name must not hide the banner.
        effects->Update();
        EXPECT_TRUE(effects->bannerA->get_gameObject()->get_activeSelf());
        ScriptedAnimator::Get().SetState(effects->bannerA, 0, ScriptedAnimator::State(texts::kBannerAState, 1.0f));
        effects->Update();
        EXPECT_FALSE(effects->bannerA->get_gameObject()->get_activeSelf());
    }

    // [SECTION] The settings file

    TEST_F(TableUiTest, TheSettingsFileFallsBackToTheDefaults)
    {
        const struct
        {
            // A file is taken over only as a whole: an unknown version, a version that is no
            // number or a missing field gives the defaults for all values. In an accepted file
            // only the exact spelling "True" counts as on, so "true" and "TRUE" read as off and
            // the last case gives 0101.
            const char* file;  // null: no file
            std::string read;  // first, second, third, view style
        } cases[] = {
            { nullptr, "1011" },
            { "", "1011" },
            { "5_False_True_False_False", "0100" },
            { "4_False_True_False_False", "1011" },
            { "5_False_True_False", "1011" },
            { "x_False_True_False_False", "1011" },
            { "5_true_True_TRUE_True", "0101" },
        };
        for (const auto& c : cases)
        {
            // Removing a file that is not there is no error, so this also works in the first pass.
            std::filesystem::remove(SettingsFile());
            if (c.file != nullptr)
                WriteSettings(c.file);
            // The table keeps its settings once they are read. Without this, each later case would
            // see the values of the first.
            table->settings = nullptr;
            Ref<game::TableSettings> s = table->GetSettings();
            ASSERT_NE(s.Get(), nullptr);
            std::string read = { s->firstSwitch ? '1' : '0', s->secondSwitch ? '1' : '0', s->thirdSwitch ? '1' : '0', s->viewStyle != 0 ? '1' : '0' };
            EXPECT_EQ(read, c.read) << (c.file != nullptr ? c.file : "no file");
        }
        // An older version is written as the current one at the next save.
        WriteSettings("4_False_False_False_False");
        // The older file has every switch off, yet the saved one holds the defaults: the old
        // values are dropped, not carried over.
        table->LoadSettings();
        table->SaveSettings();
        EXPECT_EQ(ReadSettings(), "5_True_False_True_True");
    }

    TEST_F(TableUiTest, TogglingTheViewStyleTwiceRestoresTheFileAndTheButtonFollowsTheStyle)
    {
        // Makes the table's own GetHud return this hub, so that the style change can reach the
        // button image set up below.
        table->shownHud = hub;
        hub->viewStyleImage = AddScript<MorvaEngine::UI::Image>("ViewStyle");
        // Index 0 is the picture for style off and index 1 for style on.
        hub->viewStyleSprites = Array<Ref<MorvaEngine::Sprite>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
            hub->viewStyleSprites->at(i) = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), i ? "styleB" : "styleA"));
        table->scene = AddScript<game::TableScene>("Scene");
        table->scene->cameraRig = AddScript<game::CameraRig>("Rig");
        // A second CameraRig component serves as the camera behaviour, since the test needs only
        // its enabled flag.
        table->scene->cameraRig->cameraBehaviour = AddScript<game::CameraRig>("Follow");
        WriteSettings("5_True_False_False_True");
        table->settings = nullptr;
        // Turns the stored style from on to off. The file is written at once, with no confirming
        // step as in the settings panel, and only its last field changes.
        table->ToggleViewStyle();
        EXPECT_EQ(ReadSettings(), "5_True_False_False_False");
        EXPECT_EQ(hub->viewStyleImage->get_sprite().Get(), hub->viewStyleSprites->at(0).Get());
        EXPECT_TRUE(table->scene->cameraRig->cameraBehaviour->get_enabled());  // style off: the rig's camera follows
        table->ToggleViewStyle();
        EXPECT_EQ(ReadSettings(), "5_True_False_False_True");
        EXPECT_EQ(hub->viewStyleImage->get_sprite().Get(), hub->viewStyleSprites->at(1).Get());
        // With the style on again the camera behaviour is disabled, the reverse of the first
        // toggle.
        EXPECT_FALSE(table->scene->cameraRig->cameraBehaviour->get_enabled());
    }

    TEST_F(TableUiTest, TheRoomCheckRestartsOnlyWhenTheRoomFileHoldsTheRoomsHandCount)
    {
        // The session and the current room are shared objects that the fixture does not restore,
        // so the test keeps the old ones and puts them back at its end.
        Ref<game::SessionController> keptSession = game::SessionController::Instance;
        game::SessionController::Instance = AddScript<game::SessionController>("Session");
        game::SessionController::Instance->set_IsSeated(true);
        Ref<game::RoomSession> rooms = game::RoomSession::get_Instance();
        Ref<game::RoomInfo> keptRoom = rooms->CurrentRoom;
        Ref<game::RoomInfo> room = New<game::RoomInfo>();
        room->RoomNumber = S("801");
        room->RoomKey = S("key-801");
        // The room file's key is the room number followed by the start day: room 801 on 14 March
        // 2026 gives "80120260314". The value after the equals sign is a hand count.
        room->StartTime = System::DateTime(2026, 3, 14);
        rooms->CurrentRoom = room;
        table->scene = AddScript<game::TableScene>("Scene");
        table->scene->board = AddScript<game::TileBoard>("Board");
        table->scene->board->round = New<game::MahjongRoundState>();
        const std::string roomFile = folder + texts::kRoomFileName;
        struct Case { int32_t hands; const char* file; bool restarts; };
        // With hands already played, a missing file or an equal count leads to a restart. A
        // different count, 1 against 2, does not, and neither does a file that has an entry for
        // another day only.
        const Case cases[] = {
            { 0, nullptr, false },          // no hands yet: no file is read
            { 0, "80120260314=0\n", false },
            { 2, nullptr, true },           // a room file that cannot be loaded
            { 2, "80120260314=1\n", false },
            { 2, "80120260314=2\n", true },
            { 2, "80120260315=2\n", false },     // another start day
        };
        for (const Case& c : cases)
        {
            std::filesystem::remove(roomFile);
            // The stream is a temporary, so it is closed and its text written out by the end of
            // this statement, before the check reads the file.
            if (c.file != nullptr)
                std::ofstream(roomFile) << c.file;
            room->FinishedRounds = c.hands;
            // A pass may leave the table in the restart state, so it is set back for the next case
            // to be judged on its own.
            table->tableState = game::MahjongTable::kStateInitial;
            // Dropped so that each pass has to create the room settings again from the file of its
            // own case.
            table->roomSettings = nullptr;
            table->CheckRoomRestart();
            EXPECT_EQ(table->tableState == game::MahjongTable::kStateRestart, c.restarts) << c.hands << " " << (c.file ? c.file : "no file");
            EXPECT_NE(table->roomSettings.Get(), nullptr);
            // The settings object exists in every case, but it holds entries only when hands were
            // played and a file was there. With no hands an existing file stays unread.
            EXPECT_EQ(table->roomSettings->Count() > 0, c.file != nullptr && c.hands > 0) << c.hands;
        }
        // Not seated: nothing is checked.
        game::SessionController::Instance->set_IsSeated(false);
        // Cleared so that finding it still null afterwards proves the check returned before
        // creating anything.
        table->roomSettings = nullptr;
        table->CheckRoomRestart();
        EXPECT_EQ(table->roomSettings.Get(), nullptr);
        rooms->CurrentRoom = keptRoom;
        game::SessionController::Instance = keptSession;
    }
}
