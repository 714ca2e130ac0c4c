// The table's small operations: the wiring of its views, the UI forwarders, the end of the
// waiting with the seat views' refresh, the delayed hand-end clean-up, the request throttle
// on real time, the special tiles as shown, and the seat models' refresh held back while a
// hand is played.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Session/GameBase.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/Common/Mahjong/SeatInfoView.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Games/Common/Mahjong/MahjongGame.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace table_wiring_tests
{
    using namespace game_test;
    using game::MahjongTable;

    using Strings = std::vector<std::string>;

    // Stands in for the table's surroundings: it answers the scene and hub the test assigned and,
    // in place of the real work, notes each overridden hook as a string. One list takes them all,
    // so comparing it checks the values and the order of different hooks together.
    class WiringTable final : public MahjongTable
    {
        QUORAX_CLASS(WiringTable, "", "TableWiringTestTable", MahjongTable)

    public:
        WiringTable() {}
        Ref<game::TableScene> GetScene() override { return scene; }
        Ref<game::TableUiHub> GetHud() override { return hud; }
        // The value is kept in the text, so a test can tell which request got through, not just
        // how many.
        void OnRequestKind0(int32_t value) override { requests.push_back("kind 0: " + std::to_string(value)); }
        void OnRequestKind2(int32_t value) override { requests.push_back("kind 2: " + std::to_string(value)); }
        void SetWaiting(bool waiting) override { requests.push_back(waiting ? "waiting" : "not waiting"); }
        void OnCleanUp() override { requests.push_back("clean-up hook"); }
        void ShowWildTile(int32_t code) override { requests.push_back("wild tile " + std::to_string(code)); }

        Ref<game::TableScene> scene;
        Ref<game::TableUiHub> hud;
        Strings requests;

    protected:
        // Ends the string list first and then passes on to the base class, whose own clean-up must
        // still run.
        void Finalize() override
        {
            game_test::EndMembers(requests);
            MahjongTable::Finalize();
        }
    };

    // Notes each hook it is asked, with the item's name ("null" for none), and answers handles.
    class NotingPlugin final : public game::TableUiPlugin
    {
        QUORAX_CLASS(NotingPlugin, "", "TableWiringTestPlugin", game::TableUiPlugin)

    public:
        NotingPlugin() {}
        bool OnItemClick(Ref<game::UiItem> item) override { return Note("click", item, ""); }
        bool OnItemToggled(Ref<game::UiItem> item, bool on) override { return Note("toggled", item, on ? "on" : "off"); }
        // The float is cut to a whole number before it is noted, so 7.0f reads as "7"; a fraction
        // would be lost.
        bool OnItemValue(Ref<game::UiItem> item, float value) override { return Note("value", item, std::to_string((int)value)); }
        bool OnItemText(Ref<game::UiItem> item, StringRef text) override { return Note("text", item, Utf8(text)); }
        bool OnItemNumber(Ref<game::UiItem> item, int32_t number) override { return Note("number", item, std::to_string(number)); }

        // Builds "name hook item value" and returns the flag that decides whether the event counts
        // as handled. The space before the value is written even when the value is empty, so a
        // click reads "first click item " with a trailing space, and expected strings must include
        // it.
        bool Note(const char* hook, Ref<game::UiItem> item, const std::string& value)
        {
            heard->push_back(name + " " + hook + " " + (item.Get() != nullptr ? Utf8(item->get_name()) : "null") + " " + value);
            return handles;
        }
        std::string name;
        // Points at a list owned by the test and must be set before a hook is called, since Note
        // writes through it unchecked. Two plugins given the same list show the order in which
        // they were asked.
        Strings* heard = nullptr;
        // With false the event goes on to the next plugin; true ends the round.
        bool handles = false;

    protected:
        // Ends the name, the one string this class owns. The list behind the pointer belongs to
        // the test and is left alone.
        void Finalize() override
        {
            game_test::EndMembers(name);
            game::TableUiPlugin::Finalize();
        }
    };

    // The tile game the hand-end clean-up tells.
    class CleanedGame final : public game::MahjongGame
    {
        QUORAX_CLASS(CleanedGame, "", "TableWiringTestGame", game::MahjongGame)

    public:
        CleanedGame() {}
        // Counts the call without passing it to the base class, so no real clean-up of a hand runs
        // in the test.
        void CleanUpHand() override { ++cleanUps; }
        int32_t cleanUps = 0;
    };
}

QUORAX_REGISTER(table_wiring_tests::WiringTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(table_wiring_tests::NotingPlugin, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(table_wiring_tests::CleanedGame, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace table_wiring_tests
{
    // Builds a table with a scene, board, round state and hub, plus a notice service with its bar.
    // Seat panels, seat views and the action panel are left to the tests that need them.
    class TableWiringTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Set before the objects below are created and put back to null in TearDown, as it
            // belongs to the shared fake engine and not to this fixture.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            table = AddScript<WiringTable>("Table");
            table->scene = AddScript<game::TableScene>("Scene");
            table->scene->board = AddScript<game::TileBoard>("Board");
            table->scene->board->round = New<game::MahjongRoundState>();
            table->hud = AddScript<game::TableUiHub>("Hud");
            notices = AddScript<game::NoticeService>("Notices");
            // Called by hand, since the test does not wait for the engine to wake the script. The
            // bar and its text are attached afterwards.
            notices->Awake();
            notices->bar = AddScript<game::NoticeBar>("Bar");
            notices->bar->text = AddScript<MorvaEngine::UI::Text>("BarText");
        }
        void TearDown() override
        {
            // The service instance is a static and would otherwise still refer to this test's
            // script in the next one.
            game::NoticeService::set_Instance(nullptr);
            Engine().transformClass = nullptr;
            GameTest::TearDown();
        }
        Ref<WiringTable> table;
        Ref<game::NoticeService> notices;
    };

    TEST_F(TableWiringTest, TheThrottleRefusesASecondRequestInsideThreeSecondsOfRealTime)
    {
        Engine().realtimeSinceStartup = 10.0f;
        EXPECT_TRUE(table->ThrottledRequest(7, MahjongTable::kRequestKind0));
        // Hides the bar after the accepted request, so that finding it active below shows that the
        // refusal brought it up.
        notices->bar->get_gameObject()->SetActive(false);
        // 12.9 - 10.0 = 2.9 seconds, just inside the three second limit.
        Engine().realtimeSinceStartup = 12.9f;
        EXPECT_FALSE(table->ThrottledRequest(8, MahjongTable::kRequestKind0));
        EXPECT_TRUE(notices->bar->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Utf8(notices->bar->text->get_text()), Utf8(table->tooFastText));
        EXPECT_FLOAT_EQ(notices->bar->duration, 3.0f);
        // Another kind is refused without touching the throttle.
        Engine().realtimeSinceStartup = 13.0f;
        EXPECT_FALSE(table->ThrottledRequest(9, 1));
        // Shows that neither refusal moved the stored time. Counted from the accepted request at
        // 10.0 this is 3.5 seconds and passes; counted from 12.9 or 13.0 it would be 0.6 or 0.5
        // seconds and be refused.
        Engine().realtimeSinceStartup = 13.5f;
        EXPECT_TRUE(table->ThrottledRequest(10, MahjongTable::kRequestKind2));
        // Values 8 and 9 are missing: a refused request never reaches a request hook.
        EXPECT_EQ(table->requests, (std::vector<std::string>{ "kind 0: 7", "kind 2: 10" }));
        EXPECT_FLOAT_EQ(table->lastRequestTime, 13.5f);
    }

    TEST_F(TableWiringTest, TheShownSpecialTilesArePrecedingCodesWhenTheOptionIsSet)
    {
        Ref<Array<uint8_t>> special = Array<uint8_t>::New(7);
        // The first six are chosen for how a code steps back. 19 simply becomes 18 and 72 becomes
        // 71, while 11, 71, 77 and 91 are the low ends of their runs and wrap to the high ends 19,
        // 74, 79 and 98.
        const uint8_t codes[] = { 11, 19, 71, 72, 77, 91, 255 };
        for (int32_t i = 0; i < 7; ++i)
            special->at(i) = codes[i];
        table->scene->board->round->set_SpecialTiles(special);
        EXPECT_EQ(table->GetShownSpecialTiles().Get(), nullptr);  // no wild tiles
        table->config.wildOptions = Array<uint8_t>::New(4);
        table->config.wildOptions->at(0) = 1;
        // Without the previous-tile setting the round's own array is handed out, not a copy, so a
        // caller that changed it would change the round.
        EXPECT_EQ(table->GetShownSpecialTiles().Get(), special.Get());
        table->config.showPreviousTile = 1;
        Ref<Array<uint8_t>> shown = table->GetShownSpecialTiles();
        // The loop below reads the array, so a null answer must stop the test here.
        ASSERT_NE(shown.Get(), nullptr);
        const int expected[] = { 19, 18, 74, 71, 79, 98, -1 };
        for (int32_t i = 0; i < 7; ++i)
            EXPECT_EQ(static_cast<int8_t>(shown->at(i)), expected[i]) << i;
        // The options stay set, so this null answer comes from the missing round alone.
        table->scene->board->round = nullptr;
        EXPECT_EQ(table->GetShownSpecialTiles().Get(), nullptr);
    }

    TEST_F(TableWiringTest, SeatModelsRefreshOnlyOutsideAPlayedHand)
    {
        // The seat's player is unknown to the request API: a refresh takes the unknown coins.
        Ref<game::TileSeatBoard> panels = New<game::TileSeatBoard>();
        panels->seats = Array<Ref<game::SeatPlayer>>::New(4);
        Ref<game::SeatPlayer> seat = New<game::SeatPlayer>(1, 0, panels);
        // A marker value: as long as it survives, no refresh has written the coins.
        seat->coins = 999;
        panels->seats->at(1) = seat;
        table->set_SeatPanels(panels);
        // Either flag alone holds the refresh back. The test raises them one at a time, first the
        // played hand and then the announced draw, and expects the coins to change once both are
        // down.
        table->isPlaying = true;
        table->RefreshSeatPlayers();
        EXPECT_EQ(seat->coins, 999);
        table->isPlaying = false;
        table->drawAnnounced = true;
        table->RefreshSeatPlayers();
        EXPECT_EQ(seat->coins, 999);
        table->drawAnnounced = false;
        table->RefreshSeatPlayers();
        // Only the change matters here, so the test does not fix which value stands for unknown
        // coins.
        EXPECT_NE(seat->coins, 999);
    }

    TEST_F(TableWiringTest, InitViewsGivesTheHubAndTheSceneTheTableAndTintsTheTableRenderersAlike)
    {
        const char* setColor = "MorvaEngine.Material::INTERNAL_CALL_SetColorImpl(MorvaEngine.Material,System.Int32,MorvaEngine.Color&)";
        Ref<Array<Ref<MorvaEngine::Renderer>>> renderers = Array<Ref<MorvaEngine::Renderer>>::New(4);
        // Slot 1 stays null on purpose, to show that a gap in the array does not stop the
        // renderers after it from being tinted.
        for (int32_t i : { 0, 2, 3 })
        {
            renderers->at(i) = AddScript<MorvaEngine::Renderer>("Cloth");
            // Each renderer gets a material of its own, so tinting one does not tint the others
            // and a colour call is needed for each.
            renderers->at(i)->set_material(New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>()));
        }
        table->scene->board->tableRenderers = renderers;
        // The recorder's count keeps growing, so the test compares against the count taken just
        // before the call. Three renderers exist and two colour calls are expected, as the first
        // one is not set again.
        const size_t before = fake_engine::Recorder().Count(setColor);
        table->InitViews();
        EXPECT_EQ(table.Get(), table->hud->owner.Get());
        EXPECT_EQ(table.Get(), table->scene->table.Get());
        EXPECT_EQ(before + 2, fake_engine::Recorder().Count(setColor));  // the other two, past the missing one
        EXPECT_TRUE(table->viewsInitialized);
        // Without table renderers the views are still initialised.
        table->viewsInitialized = false;
        table->scene->board->tableRenderers = nullptr;
        table->InitViews();
        EXPECT_TRUE(table->viewsInitialized);
    }

    TEST_F(TableWiringTest, TheForwardersHandEachEventToThePluginsInTheHooksOrder)
    {
        Strings heard;
        Ref<NotingPlugin> first = AddScript<NotingPlugin>("First");
        Ref<NotingPlugin> second = AddScript<NotingPlugin>("Second");
        first->name = "first";
        second->name = "second";
        first->heard = second->heard = &heard;
        table->hud->plugins->Add(first);
        table->hud->plugins->Add(second);
        Ref<game::UiItem> item = AddScript<game::UiItem>("item");
        // Not a UiItem: the forwarder turns it into a null item and still asks the plugins, which
        // note it as "null".
        Ref<System::Object> notAnItem = New<System::Object>();

        EXPECT_FALSE(table->ForwardUiEvent1(item));
        EXPECT_FALSE(table->ForwardUiEvent2(notAnItem, true));
        EXPECT_FALSE(table->ForwardUiEvent3(item, 7.0f));
        EXPECT_FALSE(table->ForwardUiEvent4(item, Str("hi")));
        // The second plugin is asked only after the first has declined, so both still appear in
        // the list for this event.
        second->handles = true;
        EXPECT_TRUE(table->ForwardUiEvent5(nullptr, 9));
        // Now the first plugin handles the click and the second is not asked, which is why the
        // expected list ends with a single "first click item ". Five events heard by two plugins
        // and this one make eleven entries.
        first->handles = true;
        EXPECT_TRUE(table->ForwardUiEvent1(item));
        EXPECT_EQ(heard, (Strings{ "first click item ", "second click item ", "first toggled null on", "second toggled null on",
                                   "first value item 7", "second value item 7", "first text item hi", "second text item hi",
                                   "first number null 9", "second number null 9", "first click item " }));
    }

    TEST_F(TableWiringTest, TheEndOfTheWaitingRefreshesTheSeatViewsAfterTheirEntry)
    {
        // Needed for coroutines to advance: each Frame call below moves them on by the given
        // seconds.
        fake_engine::ScriptRunner::Install();
        Ref<game::SeatInfoList> views = AddScript<game::SeatInfoList>("Plates");
        views->owner = table;
        views->views = Array<Ref<game::SeatInfoView>>::New(1);
        views->views->at(0) = AddScript<game::SeatInfoView>("Plate");
        table->hud->seatViews = views;
        Ref<game::TileSeatBoard> panels = New<game::TileSeatBoard>();
        panels->seats = Array<Ref<game::SeatPlayer>>::New(4);
        // One plate is paired with seat 0; the other three seats stay null and have no plate to
        // fill.
        panels->seats->at(0) = New<game::SeatPlayer>();
        table->set_SeatPanels(panels);
        table->StartSubFlow();
        // The waiting is ended at once, before a frame has run, whereas the plates are refreshed
        // later.
        EXPECT_EQ(table->requests, Strings{ "not waiting" });
        // Three frames of no length let the refresh get through its waits; it depends on frames
        // passing and not on time.
        for (int32_t i = 0; i < 3; ++i)
            fake_engine::ScriptRunner::Frame(0.0f);
        EXPECT_EQ(panels->seats->at(0).Get(), views->views->at(0)->model.Get());
    }

    TEST_F(TableWiringTest, TheDelayedCleanUpWaitsASecondThenClearsTheHandEndExtras)
    {
        fake_engine::ScriptRunner::Install();
        Ref<game::SeatInfoList> views = AddScript<game::SeatInfoList>("Plates");
        views->restPosition = MorvaEngine::Vector3(1.0f, 2.0f, 0.0f);
        // Moved away from the rest position, so that an x of 1 at the end can only come from the
        // clean-up putting it back.
        views->get_transform()->set_localPosition(MorvaEngine::Vector3(5.0f, 5.0f, 5.0f));
        table->hud->seatViews = views;
        table->hud->actionPanel = AddScript<game::ActionPanel>("Actions");
        table->hud->actionPanel->countdownB = Engine().CreateGameObject("CountdownB");
        Ref<CleanedGame> game = New<CleanedGame>();
        game::GameBase::current = game;
        const char* stop = "MorvaEngine.ManagedBehaviour::StopCoroutine(System.String)";
        // Baseline for the number of coroutines stopped by name; the clean-up is expected to add
        // two.
        const size_t stopsBefore = fake_engine::Recorder().Count(stop);

        table->StartCoroutine(table->ResetViewsLater());
        // At 0.9 seconds the wait is not over, so no hook has run and the countdown is still
        // visible.
        fake_engine::ScriptRunner::Frame(0.9f);
        EXPECT_TRUE(table->requests.empty());
        EXPECT_TRUE(table->hud->actionPanel->countdownB->get_activeSelf());
        // Brings the total to 1.1 seconds, past the one second wait. The empty frame after it
        // gives the coroutine another turn to finish.
        fake_engine::ScriptRunner::Frame(0.2f);
        fake_engine::ScriptRunner::Frame(0.0f);
        // The order counts: the clean-up hook runs first, then the wild tile is shown with code
        // -1.
        EXPECT_EQ(table->requests, (Strings{ "clean-up hook", "wild tile -1" }));
        EXPECT_EQ(views->get_transform()->get_localPosition().x, 1.0f);
        EXPECT_FALSE(table->hud->actionPanel->countdownB->get_activeSelf());
        EXPECT_EQ(stopsBefore + 2, fake_engine::Recorder().Count(stop));
        EXPECT_EQ(1, game->cleanUps);
        // The current game is a static, so it is cleared here rather than left pointing at this
        // test's game.
        game::GameBase::current = nullptr;
    }
}
