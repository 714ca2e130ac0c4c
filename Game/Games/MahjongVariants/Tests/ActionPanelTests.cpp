// The action panel: the claim buttons by the tile state laid out right to left with the pass
// button, the options and the sequence confirmation, the hint markers and the declare test,
// the commands and their action arrays, the continue countdown and the two-digit display.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/UiItem.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Games/Common/CameraRig.h"
#include "Game/Games/Common/Mahjong/CentreBoard.h"
#include "Managed/Api/Animation/Animator.h"
#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/MahjongGame.h"
#include "Game/Tests/RecordingHost.h"
#include "Game/Common/PanelRegistry.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/Tests/Support/LoopbackConnection.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace action_panel_tests
{
    using namespace game_test;

    // A table that notes what it sends.
    class ActionTable final : public game::MahjongTable
    {
        // The table under test is a managed class of its own, so it has its own name,
        // ActionPanelTestTable, and its real table class as parent. Only sending and the three
        // getters below are replaced; the other table behaviour these tests rely on, such as
        // continueCount and OnSceneClick, is inherited.
        QUORAX_CLASS(ActionTable, "", "ActionPanelTestTable", game::MahjongTable)

    public:
        ActionTable() {}
        Ref<game::TableScene> GetScene() override { return scene; }
        Ref<game::TableUiHub> GetHud() override { return hud; }
        void SendAction(Ref<Array<int32_t>> action) override
        {
            // The numbers are joined with commas and no spaces, so an expected array can be
            // written as one string: { 6, 3, 25 } becomes "6,3,25". The command number comes first
            // and the acting seat second. An empty array would be recorded as an empty string,
            // which still counts as one send.
            std::string text;
            for (int32_t i = 0; i < action->get_Length(); ++i)
                text += (i ? "," : "") + std::to_string(action->at(i));
            sent.push_back(text);
        }
        Ref<game::CentreBoard> GetCentreBoard() override { return centre; }
        Ref<game::TableScene> scene;
        Ref<game::CentreBoard> centre;
        Ref<game::TableUiHub> hud;
        // One entry per SendAction call, oldest first. It is not emptied between steps, so a test
        // that checks several commands must clear it itself or look at back().
        std::vector<std::string> sent;

    protected:
        // The recorded strings are ended first and the base finalizer runs last, so the base part
        // of the object is still whole while this class deals with its own member.
        void Finalize() override
        {
            game_test::EndMembers(sent);
            MahjongTable::Finalize();
        }
    };
}

QUORAX_REGISTER(action_panel_tests::ActionTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace action_panel_tests
{
    using namespace game_test;
    using fake_engine::ScriptRunner;
    using game::ActionPanel;
    using MorvaEngine::Vector3;
    using Strings = std::vector<std::string>;

    Ref<System::String> S(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

    // Holds a table with its controller, scene and board, and a panel wired to that table. A test
    // sets an offer in the round state, calls the panel or clicks a named item, then reads the
    // shown objects and table->sent. The round state and the fake engine objects live as long as
    // one test, but the player count, playback flag and current game are process-wide and need
    // resetting.
    class ActionPanelTest : public GameTest
    {
    public:
        void SetUp() override
        {
            // The base set-up and the script runner come before the first AddScript, since the
            // components and coroutines made below run on that fake engine.
            GameTest::SetUp();
            ScriptRunner::Install();
            // The player count and the playback flag are shared by the whole process. Setting both
            // here keeps a test independent of what ran before: four players means seats go out
            // unscaled, and playback off means commands are really sent.
            game::SeatUtil::set_playerCount(4);
            game::ResumeState::get_Instance()->isPlayback = false;
            table = AddScript<ActionTable>("Table");
            table->view = AddScript<game::TableController>("Controller");
            table->scene = AddScript<game::TableScene>("Scene");
            table->scene->board = AddScript<game::TileBoard>("Board");
            // NoOffer ends in Hints, which clears the entry list in place, so the list has to
            // exist before NoOffer is called.
            Round()->set_Entries(New<System::Collections::Generic::List<Ref<game::RoundEntry>>>());
            NoOffer();
            // The own seat is the last of four, so the expected arrays carry 3 as their second
            // number. The per-seat arrays of the round state are still written at index 0 for the
            // own seat in these tests, because there the own seat comes first.
            table->viewSeat = 3;
            panel = AddScript<ActionPanel>("Actions");
            panel->table = table;
            for (int32_t i = 0; i < ActionPanel::kButtonCount; ++i)
            {
                // The buttons start hidden, so a button seen later was shown by the panel or by
                // the test itself.
                panel->items->at(i) = Engine().CreateGameObject("Button");
                panel->items->at(i)->SetActive(false);
            }
            panel->options = Engine().CreateGameObject("Options");
            for (int32_t i = 0; i < ActionPanel::kOptionSlots; ++i)
            {
                // Each option is a clickable item named for the option command.
                Ref<game::UiItem> item = AddScript<game::UiItem>("option");
                // The option component sits on the same object as the clickable item. A click
                // passes only the item, and the option's tiles and index are reached through their
                // shared object.
                panel->optionItems->at(i) = item->get_gameObject()->AddComponent<game::ActionOption>();
                item->get_gameObject()->SetActive(false);
            }
            panel->declareButton = Engine().CreateGameObject("Declare");
            panel->countdownBox = Engine().CreateGameObject("Continue");
            panel->countdownBox->SetActive(false);
            panel->countdownText = AddScript<MorvaEngine::UI::Text>("Seconds");
        }
        void TearDown() override
        {
            // The shared statics go back to their defaults before the base class tears the engine
            // down. Several tests end with playback on or with two players, and without this the
            // next suite would start in that state.
            game::GameBase::current = nullptr;
            game::ResumeState::get_Instance()->isPlayback = false;
            game::SeatUtil::set_playerCount(4);
            GameTest::TearDown();
        }
        Ref<game::MahjongRoundState> Round() { return table->scene->board->round; }
        // Builds an array of the element type a setter wants from plain ints, casting each one.
        // The values must fit the type: -1 stays -1 in an int8_t array but would turn into 255 in
        // a uint8_t array.
        template<class E>
        static Ref<Array<E>> Bytes(std::vector<int32_t> values)
        {
            Ref<Array<E>> array = Array<E>::New((int32_t)values.size());
            for (size_t i = 0; i < values.size(); ++i)
                array->at((int32_t)i) = (E)values[i];
            return array;
        }
        // A round state that offers nothing.
        void NoOffer()
        {
            // Here -1 stands for no tile and no seat, since 0 is a valid seat. Fresh arrays and
            // records replace the old ones, so values a previous case wrote into them are gone.
            // Only the round state is reset: shown buttons, the pass value and the table's limits
            // keep what they had.
            Round()->set_ActTile(-1);
            Round()->set_ActPosition(0);
            Round()->set_FlagA(-1);
            Round()->set_FlagB(-1);
            Round()->set_Pairs(New<game::BytePairRecord>());
            Round()->set_NumberPairs(New<System::Collections::Generic::List<Ref<game::NumberPair>>>());
            Round()->set_WildTiles(Bytes<int8_t>({ -1, -1 }));
            Round()->set_FlagBytes(Bytes<uint8_t>({ 0, 0, 0, 0 }));
            Round()->set_SeatBytesA(Bytes<int8_t>({ 0, 0, 0, 0 }));
            Round()->set_SeatBytesC(Bytes<uint8_t>({ 0, 0, 0, 0 }));
            Round()->set_SeatBytesH(Bytes<uint8_t>({ 0, 0, 0, 0 }));
            Round()->set_DeclareCodes(Bytes<int32_t>({ 0, 0, 0, 0 }));
            Round()->set_Shorts20(Array<int16_t>::New(20));
            Hints({});
        }
        void Hints(std::vector<int8_t> tiles)
        {
            // The list and the separate entry count are changed together. Setting only one would
            // leave the panel with a count that does not match the entries it walks.
            Round()->get_Entries()->Clear();
            for (int8_t tile : tiles)
            {
                Ref<game::RoundEntry> entry = New<game::RoundEntry>();
                entry->first = (uint8_t)tile;
                Round()->get_Entries()->Add(entry);
            }
            Round()->set_EntryCount((int32_t)tiles.size());
        }
        void Sequences(std::vector<std::pair<int8_t, int8_t>> rows)
        {
            // A new record is built instead of changing the old one, so no row of an earlier offer
            // remains behind the count. Each row holds the two hand tiles that go with the claimed
            // tile: { 13, 14 } with act tile 15 is the run 13, 14, 15.
            Ref<game::BytePairRecord> pairs = New<game::BytePairRecord>();
            for (size_t i = 0; i < rows.size(); ++i)
            {
                pairs->Pairs->at((int32_t)i)->at(0) = rows[i].first;
                pairs->Pairs->at((int32_t)i)->at(1) = rows[i].second;
            }
            pairs->Count = (int32_t)rows.size();
            Round()->set_Pairs(pairs);
        }
        void Quads(std::vector<std::pair<int32_t, int32_t>> options)
        {
            // The first number is the tile and the second the kind of quad. Both go into the sent
            // array in that order, so { 33, 3 } chosen by seat 3 gives "7,3,33,3".
            Round()->get_NumberPairs()->Clear();
            for (auto [tile, kind] : options)
            {
                Ref<game::NumberPair> pair = New<game::NumberPair>();
                pair->first = tile;
                pair->second = kind;
                Round()->get_NumberPairs()->Add(pair);
            }
        }
        // The option items in use as "slot:tiles/index".
        Strings ShownOptions()
        {
            Strings shown;
            for (int32_t i = 0; i < ActionPanel::kOptionSlots; ++i)
            {
                Ref<game::ActionOption> item = panel->optionItems->at(i);
                if (!item->get_gameObject()->get_activeSelf())
                    continue;
                // The slot number is kept in the text because the panel does not always fill from
                // slot 0, and a test must see which items were used as well as what they show.
                std::string text = std::to_string(i) + ":";
                for (int32_t k = 0; k < item->tiles->get_Length(); ++k)
                    text += (k ? "," : "") + std::to_string(item->tiles->at(k));
                // The number after the slash is the option's place in the offer, not its slot, and
                // q marks a quad. "1:21/0q" is slot 1 showing tile 21 as the first quad option.
                shown.push_back(text + "/" + std::to_string(item->index) + (item->quad ? "q" : ""));
            }
            return shown;
        }
        // The shown buttons as "button@x", right to left.
        Strings Shown()
        {
            Strings shown;
            // Walking by index gives right to left only because the panel places lower-numbered
            // buttons further right. The x is cast to int, which cuts any fraction towards zero,
            // so the expected strings hold whole numbers.
            for (int32_t i = 0; i < ActionPanel::kButtonCount; ++i)
                if (panel->items->at(i)->get_activeSelf())
                    shown.push_back(std::to_string(i) + "@" + std::to_string((int)panel->items->at(i)->get_transform()->get_localPosition().x));
            return shown;
        }
        bool Click(const char* name)
        {
            // Each click uses a new item that carries nothing but its name, so the result depends
            // on the name alone. Such an item has no option component; a real option click has to
            // pass the item of an option slot.
            Ref<game::UiItem> item = AddScript<game::UiItem>(name);
            return panel->OnClick(item);
        }
        std::string Seconds() { return Utf8(panel->countdownText->get_text()); }

        Ref<ActionTable> table;
        Ref<ActionPanel> panel;
    };

    // Shown buttons are packed without gaps: the first stands at x 141 and each next one 85
    // further left. With win, sequence, quad and pass that gives 141, 56, -29 and -114. Pass has
    // the highest index, so it always ends up leftmost.
    TEST_F(ActionPanelTest, TheTileStateShowsButtonsLinedUpLeftwardsAndThePassButtonComesWithAnyClaim)
    {
        // The own seat is 3 (scaled 3); a sequence needs the discarder just before it in turn:
        // seat 2, seen from seat 3 at position 1.
        const struct
        {
            const char* name;
            void (*offer)(ActionPanelTest&);
            Strings shown;
        } cases[] = {
            { "win and triplet", [](ActionPanelTest& t) { t.Round()->get_FlagBytes()->at(0) = 1; t.Round()->set_FlagA(3); },
              { "1@141", "3@56", "5@-29" } },
            { "the hint alone brings pass too", [](ActionPanelTest& t) { t.Hints({ 12 }); }, { "0@141", "5@56" } },
            { "sequence, quad on the claim tile and win",
              [](ActionPanelTest& t) {
                  // Three claims on one tile at once: 13 and 14 complete a run with 12, the quad
                  // claim names the own seat 3, and the win flag is set at index 0. The case
                  // further down with the quad claim for seat 1 shows that the claim tile alone
                  // brings no button.
                  t.Sequences({ { 13, 14 } });
                  t.Round()->set_ActPosition(1);
                  t.Round()->set_ActTile(12);
                  t.Round()->set_FlagB(3);
                  t.Round()->get_FlagBytes()->at(0) = 1;
              },
              { "1@141", "2@56", "4@-29", "5@-114" } },
            { "a sequence from the seat across", [](ActionPanelTest& t) { t.Sequences({ { 13, 14 } }); t.Round()->set_ActPosition(2); }, {} },
            { "a sequence from the seat after", [](ActionPanelTest& t) { t.Sequences({ { 13, 14 } }); t.Round()->set_ActPosition(3); }, {} },
            { "own quad options", [](ActionPanelTest& t) { t.Quads({ { 21, 2 } }); }, { "4@141", "5@56" } },
            { "a locked hand: no hint, no own quad", [](ActionPanelTest& t) { t.Hints({ 12 }); t.Quads({ { 21, 2 } }); t.Round()->get_SeatBytesA()->at(0) = 1; }, {} },
            { "a declare block hides the hint", [](ActionPanelTest& t) { t.Hints({ 12 }); t.Round()->get_SeatBytesC()->at(0) = 1; }, {} },
            { "a quad claim for another seat", [](ActionPanelTest& t) { t.Round()->set_ActTile(12); t.Round()->set_FlagB(1); }, {} },
            { "nothing", [](ActionPanelTest&) {}, {} },
        };
        for (const auto& c : cases)
        {
            // Only the offer is reset between cases, not the buttons. A case that expects nothing
            // therefore also proves that Refresh hides what the case before it had shown.
            NoOffer();
            c.offer(*this);
            // The two values differ so that a copy can be noticed. Refresh takes passSource over
            // into passValue only when it shows a claim; with nothing to claim passValue must stay
            // 0.
            table->passSource = 7;
            table->passValue = 0;
            EXPECT_EQ(!c.shown.empty(), panel->Refresh()) << c.name;
            EXPECT_EQ(c.shown, Shown()) << c.name;
            EXPECT_EQ(!c.shown.empty(), panel->claimShown) << c.name;
            EXPECT_EQ(c.shown.empty() ? 0 : 7, table->passValue) << c.name;
            EXPECT_EQ(0, panel->items->at(1)->get_transform()->get_localPosition().z);
        }
    }

    // With two players the table uses seats 0 and 2 while the server counts 0 and 1. The offer
    // names server seat 1 and has to match view seat 2, and the answer must be scaled back, so the
    // sent array holds 1 and not 2.
    TEST_F(ActionPanelTest, TheTripletSeatIsATableSeatWithTwoPlayers)
    {
        game::SeatUtil::set_playerCount(2);
        table->viewSeat = 2;
        Round()->set_FlagA(1);  // server seat 1 is table seat 2
        Round()->set_ActTile(25);
        EXPECT_TRUE(panel->Refresh());
        EXPECT_TRUE(panel->items->at(ActionPanel::kTriplet)->get_activeSelf());
        EXPECT_TRUE(Click("action#triplet"));
        EXPECT_EQ(Strings{ "6,1,25" }, table->sent);
    }

    TEST_F(ActionPanelTest, TheTablesOwnSceneItemsReachTheActionPanelAndOthersDoNot)
    {
        // The scene's claim buttons belong to no panel: the table hears them through the hub
        // and hands an item under its own object to the action panel.
        table->hud = AddScript<game::TableUiHub>("Hub");
        table->hud->actionPanel = panel;
        Round()->set_ActTile(25);
        // A pass value is set although the win command does not use it: the win array is only the
        // command and the seat, with neither tile nor pass value.
        table->passValue = 4;
        Ref<game::UiItem> win = AddScript<game::UiItem>("action#win");
        // What decides is the place in the object tree, not the name. The same name on an object
        // without this parent is turned down a few lines below.
        win->get_transform()->SetParent(table->get_transform());
        EXPECT_TRUE(table->OnSceneClick(win));
        EXPECT_EQ(table->sent, (Strings{ "8,3" }));
        // Another scene's item of the same name is not the table's; nor is an item the panel
        // does not know (with no plug-in to take it).
        table->sent.clear();
        EXPECT_FALSE(table->OnSceneClick(AddScript<game::UiItem>("action#win")));
        Ref<game::UiItem> other = AddScript<game::UiItem>("menu#open");
        other->get_transform()->SetParent(table->get_transform());
        EXPECT_FALSE(table->OnSceneClick(other));
        EXPECT_FALSE(table->OnSceneClick(nullptr));
        EXPECT_TRUE(table->sent.empty());
    }

    // The arrays share the start, command then seat, and differ in what follows: win adds nothing,
    // triplet adds the offered tile, quad adds the tile and kind 0, and pass adds the table's pass
    // value. An unknown action sends nothing but still hides the buttons.
    TEST_F(ActionPanelTest, ActionButtonsSendTheirArraysAndHideTheButtons)
    {
        Round()->set_ActTile(25);
        const struct
        {
            const char* click;
            Strings sent;
        } cases[] = {
            { "action#win", { "8,3" } },
            { "action#triplet", { "6,3,25" } },
            { "action#quad", { "7,3,25,0" } },  // on the offered tile
            { "action#pass", { "13,3,4" } },
            { "action#unknown", {} },
            { "action", {} },  // no second part: ignored
        };
        for (const auto& c : cases)
        {
            table->sent.clear();
            table->passValue = 4;
            // A button is shown before each click, so the empty list afterwards proves that the
            // click hid it. Without this the check would pass on buttons that were never visible.
            panel->items->at(ActionPanel::kWin)->SetActive(true);
            EXPECT_TRUE(Click(c.click)) << c.click;
            EXPECT_EQ(c.sent, table->sent) << c.click;
            // The bare name is left out here because the click is ignored before any action is
            // taken; only its return value and the missing send are checked for it.
            if (std::string(c.click) != "action")
                EXPECT_TRUE(Shown().empty()) << c.click;
        }
        game::ResumeState::get_Instance()->isPlayback = true;
        table->sent.clear();
        EXPECT_TRUE(Click("action#win"));  // handled, refused while view-only
        EXPECT_TRUE(table->sent.empty());
    }

    TEST_F(ActionPanelTest, OptionsUseItemsZeroToTwoForThreeAndFromOneForFewer)
    {
        // The offered tile is set before the list is shown because it is put in front of each
        // sequence option: tile 15 with the pair 13, 14 is displayed as 15,13,14.
        Round()->set_ActTile(15);
        Sequences({ { 13, 14 }, { 14, 16 }, { 16, 17 } });
        panel->ShowOptions(true);
        EXPECT_EQ((Strings{ "0:15,13,14/0", "1:15,14,16/1", "2:15,16,17/2" }), ShownOptions());
        EXPECT_TRUE(panel->options->get_activeSelf());
        panel->HideOptions();
        EXPECT_TRUE(ShownOptions().empty());
        EXPECT_FALSE(panel->options->get_activeSelf());

        // With two options slot 0 stays empty and the list begins at slot 1, while the indexes
        // still begin at 0. Code that reads a clicked option must therefore use its index, as the
        // slot number would pick the wrong row.
        Sequences({ { 13, 14 }, { 16, 17 } });
        panel->ShowOptions(true);
        EXPECT_EQ((Strings{ "1:15,13,14/0", "2:15,16,17/1" }), ShownOptions());
        panel->HideOptions();
        // The offered tile is still 15 here, yet the quad list shows only the own quad's tile 21.
        // Passing false to ShowOptions selects the quad options instead of the sequences.
        Quads({ { 21, 2 } });
        panel->ShowOptions(false);
        EXPECT_EQ((Strings{ "1:21/0q" }), ShownOptions());

        // An option click: the quad option's array, then everything hidden.
        Quads({ { 21, 2 }, { 33, 3 } });
        panel->ShowOptions(false);
        // Slot 2 holds the second of two options, index 1, so the click must send the pair { 33, 3
        // } and not the first one.
        Ref<game::UiItem> second = panel->optionItems->at(2)->GetComponent<game::UiItem>();
        EXPECT_TRUE(panel->OnClick(second));
        EXPECT_EQ(Strings{ "7,3,33,3" }, table->sent);
        EXPECT_TRUE(ShownOptions().empty());
        EXPECT_TRUE(Click("option"));  // no option component: only hides
        EXPECT_EQ(1u, table->sent.size());
    }

    TEST_F(ActionPanelTest, ASequenceClickWithOneUnflaggedOptionSendsAtOnceAndSeveralShowTheList)
    {
        // NoOffer left both wild tiles at -1, so neither 13 nor 14 is flagged and no question is
        // asked. The frame after the click gives any waiting step time to run before the array is
        // read: command 5, seat 3, the claimed tile, then the two hand tiles.
        Round()->set_ActTile(15);
        Sequences({ { 13, 14 } });
        EXPECT_TRUE(Click("action#sequence"));
        ScriptRunner::Frame(0.02f);
        EXPECT_EQ(Strings{ "5,3,15,13,14" }, table->sent);
        EXPECT_TRUE(ShownOptions().empty());

        table->sent.clear();
        Sequences({ { 13, 14 }, { 16, 17 } });
        EXPECT_TRUE(Click("action#sequence"));
        EXPECT_EQ(2u, ShownOptions().size());
        EXPECT_TRUE(table->sent.empty());

        // A quad click without a claim tile: one own option is sent, two are listed.
        Round()->set_ActTile(-1);
        // Clearing the offered tile is what makes the quad click look at the own options. With an
        // offered tile the same click sends that tile with kind 0, as the button test expects.
        Quads({ { 21, 2 } });
        EXPECT_TRUE(Click("action#quad"));
        EXPECT_EQ(Strings{ "7,3,21,2" }, table->sent);
    }

    // ConfirmSequence is a coroutine that opens a message box and waits; OnConfirmAnswer only
    // records the answer, and the coroutine acts on it in the next frame. Confirming sends the
    // sequence, while declining passes if it was the sole option and otherwise offers the list
    // again.
    TEST_F(ActionPanelTest, AFlaggedSequenceWaitsForTheConfirmationAnswer)
    {
        game_test::RecordingHost::Install(game_test::RecordingHost::kNever);
        // The confirmation needs a current game to open its box. The last part of this test
        // removes it and expects the coroutine to end without sending.
        game::GameBase::current = New<game::MahjongGame>();
        Round()->set_ActTile(15);
        // Tile 14 is listed as wild and is part of the pair 13, 14, which is what makes that
        // sequence a flagged one. The pair 16, 17 holds no wild tile.
        Round()->set_WildTiles(Bytes<int8_t>({ 14, -1 }));
        // The box takes its countdown from the board's claim time, so 8 has to come back in
        // box->countdown below. The pass value 2 is what tells a pass apart here: "13,3,2".
        table->scene->board->claimSeconds = 8;
        table->passValue = 2;
        const struct
        {
            const char* name;
            int32_t index;
            const char* argument;
            int32_t options;
            Strings sent;
            size_t shownOptions;
        } cases[] = {
            { "confirmed", 0, nullptr, 1, { "5,3,15,13,14" }, 0 },
            { "cancelled with one option passes", 1, nullptr, 1, { "13,3,2" }, 0 },
            { "cancelled with two shows the list", 1, nullptr, 2, {}, 2 },
            { "refused", 1, ActionPanel::kRefusedText, 1, { "13,3,2" }, 0 },
        };
        for (const auto& c : cases)
        {
            table->sent.clear();
            // The case cancelled with two options leaves the list on screen. Hiding it first keeps
            // its two items out of the next case's count.
            panel->HideOptions();
            if (c.options == 1)
                Sequences({ { 13, 14 } });
            else
                Sequences({ { 13, 14 }, { 16, 17 } });
            table->StartCoroutine(panel->ConfirmSequence(nullptr, 13, 14));
            ScriptRunner::Frame(0.02f);
            EXPECT_TRUE(table->sent.empty()) << c.name;
            // The box is read back through the panel registry, where its arguments are the
            // record's payload. That same object must be handed to OnConfirmAnswer, since the
            // panel recognises its own question by it. The assertion stops the test before a
            // missing record is used.
            Ref<game::PanelRecord> record = game::PanelRegistry::Find(S(game::GameUi::kSecondBoxPanel));
            ASSERT_NE(record.Get(), nullptr);
            Ref<game::MessageBoxArgs> box = Cast<game::MessageBoxArgs>(record->Payload);
            EXPECT_EQ(8, box->countdown);
            EXPECT_EQ(ActionPanel::kConfirmTitle, Utf8(box->title));
            if (c.argument != nullptr)
                box->arguments->at(0) = S(c.argument);
            // An answer for a different box is not taken: the call returns false and the coroutine
            // goes on waiting, which the three extra frames check.
            Ref<game::MessageBoxArgs> other = New<game::MessageBoxArgs>();
            other->title = S("another");
            EXPECT_FALSE(panel->OnConfirmAnswer(0, other));
            for (int32_t i = 0; i < 3; ++i)
                ScriptRunner::Frame(0.02f);
            EXPECT_TRUE(table->sent.empty()) << c.name;  // still waiting
            // The answer is accepted at once, but the result shows only after one more frame, when
            // the waiting coroutine resumes. Checking table->sent straight after this call would
            // be too early.
            EXPECT_TRUE(panel->OnConfirmAnswer(c.index, box));
            ScriptRunner::Frame(0.02f);
            EXPECT_EQ(c.sent, table->sent) << c.name;
            EXPECT_EQ(c.shownOptions, ShownOptions().size()) << c.name;
            // No outcome may leave the coroutine running, or a later answer could act a second
            // time.
            EXPECT_EQ(0, ScriptRunner::RunningCoroutines()) << c.name;
        }

        game::GameBase::current = nullptr;  // without a current game nothing is sent
        table->sent.clear();
        table->StartCoroutine(panel->ConfirmSequence(nullptr, 13, 14));
        ScriptRunner::Frame(0.02f);
        EXPECT_TRUE(table->sent.empty());
        EXPECT_EQ(0, ScriptRunner::RunningCoroutines());
    }

    TEST_F(ActionPanelTest, HintMarkersStandAboveTheHandPiecesShowingAHintTile)
    {
        table->hud = AddScript<game::TableUiHub>("Hud");
        table->hud->actionPanel = panel;
        panel->hintMarkers = AddScript<game::MarkerSet>("Markers");
        // Three markers are fewer than the four pieces that can match, so the test reaches the
        // point where the markers run out.
        panel->hintMarkers->markers = Array<Ref<MorvaEngine::GameObject>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            panel->hintMarkers->markers->at(i) = Engine().CreateGameObject("Marker");
        table->scene->cameraRig = AddScript<game::CameraRig>("Rig");
        table->scene->cameraRig->markerCamera = AddScript<MorvaEngine::Camera>("MarkerCamera");
        Ref<game::PieceGroup> hand = AddScript<game::PieceGroup>("Hand");
        Ref<game::PieceGroup> drawn = AddScript<game::PieceGroup>("Drawn");
        // The board keeps the own seat at index 0 although the view seat is 3, so the hand and the
        // drawn piece go into the groups of that entry.
        table->scene->board->get_Seats()->at(0)->groups->at(game::TileBoard::kHand) = hand;
        table->scene->board->get_Seats()->at(0)->groups->at(game::TileBoard::kDrawn) = drawn;
        // Tile 12 appears twice and 15 once in the hand, with another 15 as the drawn piece. Hints
        // 12 and 15 thus match four pieces, and hint 12 alone matches two: markers go by piece,
        // not by distinct tile.
        for (int32_t code : { 12, 15, 12 })
        {
            Ref<game::PieceView> piece = AddScript<game::PieceView>("Piece");
            piece->SetValue(code);
            hand->pieces->Add(piece);
        }
        Ref<game::PieceView> extra = AddScript<game::PieceView>("Extra");
        extra->SetValue(15);
        drawn->pieces->Add(extra);
        auto shown = [&] {
            int32_t n = 0;
            for (int32_t i = 0; i < 3; ++i)
                n += panel->hintMarkers->markers->at(i)->get_activeSelf() ? 1 : 0;
            return n;
        };

        Hints({ 12, 15 });
        panel->SetHintsShown(true);
        EXPECT_TRUE(panel->get_HintsShown());
        EXPECT_EQ(3, shown());  // markers run out before the fourth point
        Hints({ 12 });
        // The list changed while the markers were on, so they have to be laid out again. The third
        // marker must go off as the matches fall from three shown to two, and all go off when tile
        // 33 matches nothing.
        table->ShowHintMarkers(true);
        EXPECT_EQ(2, shown());
        Hints({ 33 });
        table->ShowHintMarkers(true);
        EXPECT_EQ(0, shown());  // no listed tile in the hand
        Hints({ 12 });
        table->ShowHintMarkers(true);
        // Tile 12 is still listed and still in the hand, so the markers go off because of the
        // switch and not for lack of a match.
        panel->SetHintsShown(false);
        EXPECT_EQ(0, shown());
    }

    TEST_F(ActionPanelTest, DeclaringNeedsTheLimitsAndNoFlaggedOwnTile)
    {
        // With these limits a code must stay below 5 and the declare count below 2. In the free
        // case code and count are both 0, and the twenty table entries are 0 too, so a code of 0
        // does not count as a match. After one declare a code is required, which is why count 1
        // with code 0 is refused.
        table->declareLimit = 2;
        table->declareCodeLimit = 5;
        // The twenty shorts come to five for each of four seats. Index 17 is 3 * 5 + 2, within the
        // own seat 3's part, so a code of 4 found there blocks the declare; index 2 lies in seat
        // 0's part and does not.
        const struct
        {
            const char* name;
            void (*state)(ActionPanelTest&);
            bool can;
        } cases[] = {
            { "free", [](ActionPanelTest&) {}, true },
            { "limit below 2", [](ActionPanelTest& t) { t.table->declareLimit = 1; }, false },
            { "locked hand", [](ActionPanelTest& t) { t.Round()->get_SeatBytesA()->at(0) = 1; }, false },
            { "win button shown", [](ActionPanelTest& t) { t.panel->items->at(ActionPanel::kWin)->SetActive(true); }, false },
            { "code at the code limit", [](ActionPanelTest& t) { t.Round()->get_DeclareCodes()->at(0) = 5; }, false },
            { "count at the limit", [](ActionPanelTest& t) { t.Round()->get_SeatBytesH()->at(0) = 2; }, false },
            { "one declare made, no code", [](ActionPanelTest& t) { t.Round()->get_SeatBytesH()->at(0) = 1; }, false },
            { "own seat code matches", [](ActionPanelTest& t) { t.Round()->get_DeclareCodes()->at(0) = 4; t.Round()->get_Shorts20()->at(17) = 4; }, false },
            { "another seat's code matches", [](ActionPanelTest& t) { t.Round()->get_DeclareCodes()->at(0) = 4; t.Round()->get_Shorts20()->at(2) = 4; }, true },
            { "blocked", [](ActionPanelTest& t) { t.Round()->get_SeatBytesC()->at(0) = 1; }, false },
        };
        for (const auto& c : cases)
        {
            NoOffer();
            // NoOffer covers the round state only. The limit lowered by the second case and the
            // win button shown by the fourth live outside it, so both are put back here, or later
            // cases would fail for the wrong reason.
            table->declareLimit = 2;
            panel->HideActions();
            c.state(*this);
            EXPECT_EQ(c.can, panel->CanDeclare()) << c.name;
            // The button is only brought up to date by this call. Changing the state alone does
            // not move it, and it must agree with CanDeclare in both directions.
            panel->RefreshDeclareButton();
            EXPECT_EQ(c.can, panel->declareButton->get_activeSelf()) << c.name;
        }
    }

    TEST_F(ActionPanelTest, PassAndDeclareSendTheirArraysWithTheScaledSeatUnlessARecordingPlays)
    {
        Round()->get_FlagBytes()->at(0) = 1;
        panel->Refresh();
        // This has to come after Refresh: showing a claim overwrites passValue with the table's
        // passSource, and a 9 set earlier would be lost.
        table->passValue = 9;
        EXPECT_TRUE(Click("pass"));
        EXPECT_EQ(Strings{ "13,3,9" }, table->sent);
        EXPECT_TRUE(Shown().empty());  // all hidden
        EXPECT_FALSE(panel->options->get_activeSelf());
        EXPECT_TRUE(Click("declare"));
        EXPECT_EQ("27,3", table->sent.back());
        EXPECT_FALSE(panel->declareButton->get_activeSelf());

        // Table seat 2 of a two-player game is server seat 1, so declaring sends "27,1". The seat
        // is scaled when the array is built, so changing the player count takes effect with the
        // next click.
        game::SeatUtil::set_playerCount(2);
        table->viewSeat = 2;
        EXPECT_TRUE(Click("declare"));
        EXPECT_EQ("27,1", table->sent.back());  // halved with two players

        table->sent.clear();
        game::ResumeState::get_Instance()->isPlayback = true;
        // Playback does not make the click unknown. It still returns true, so nobody else tries to
        // handle it, and only the sending is left out.
        EXPECT_TRUE(Click("pass"));
        EXPECT_TRUE(Click("declare"));
        EXPECT_TRUE(table->sent.empty());
    }

    TEST_F(ActionPanelTest, AnItemWithoutACommandNameIsNotHandled)
    {
        // The part before # must be the whole command name: "pas" is too short, and "#pass" has an
        // empty command with pass as its argument. Both are reported as not handled, unlike an
        // unknown action after "action#", which is.
        for (const char* name : { "", "#pass", "unknown", "pas" })
            EXPECT_FALSE(Click(name)) << name;
        EXPECT_FALSE(panel->OnClick(nullptr));
        EXPECT_TRUE(table->sent.empty());
        EXPECT_TRUE(Click("pass#extra"));  // the argument part does not change the command
    }

    TEST_F(ActionPanelTest, TheContinueCountdownShowsWholeSecondsAndContinuesOnce)
    {
        // A coroutine runs up to its first wait inside StartCoroutine, so the box and the full
        // "3s" are there before any frame has passed.
        table->StartCoroutine(panel->Countdown());
        EXPECT_TRUE(panel->countdownBox->get_activeSelf());
        EXPECT_EQ("3s", Seconds());
        ScriptRunner::Frame(0.01f);
        ScriptRunner::Frame(0.05f);
        EXPECT_EQ("2s", Seconds());  // 2.99 s left, truncated
        // Twenty frames of 0.05 s take one second and the forty below take two. With the 0.06 s
        // before them that makes 3.06 s, just beyond the three seconds, so the countdown ends
        // within the loop and has room to show whether it continues twice.
        for (int32_t i = 0; i < 20; ++i)
            ScriptRunner::Frame(0.05f);
        EXPECT_EQ("1s", Seconds());
        for (int32_t i = 0; i < 40; ++i)
            ScriptRunner::Frame(0.05f);
        EXPECT_EQ(1, table->continueCount);
        EXPECT_FALSE(panel->countdownBox->get_activeSelf());
        EXPECT_FALSE(panel->countdownRunning);
        EXPECT_EQ(0, ScriptRunner::RunningCoroutines());
    }

    TEST_F(ActionPanelTest, ContinuingNowEndsTheCountdownOnceAndHidingItNeverContinues)
    {
        table->StartCoroutine(panel->Countdown());
        ScriptRunner::Frame(0.5f);
        // The click continues at once with about 2.5 s left. The 80 frames that follow last 4 s,
        // well past the original end, so a countdown that was still alive would raise the count to
        // 2.
        EXPECT_TRUE(Click("continueNow"));
        EXPECT_EQ(1, table->continueCount);
        for (int32_t i = 0; i < 80; ++i)
            ScriptRunner::Frame(0.05f);
        EXPECT_EQ(1, table->continueCount);
        EXPECT_EQ(0, ScriptRunner::RunningCoroutines());

        table->StartCoroutine(panel->Countdown());
        ScriptRunner::Frame(0.5f);
        // Hiding cancels the countdown rather than finishing it. The count stays at the 1 left by
        // the first half of the test, and the coroutine is gone as well as the box.
        panel->HideCountdown();
        for (int32_t i = 0; i < 80; ++i)
            ScriptRunner::Frame(0.05f);
        EXPECT_EQ(1, table->continueCount);
        EXPECT_FALSE(panel->countdownBox->get_activeSelf());
        EXPECT_EQ(0, ScriptRunner::RunningCoroutines());
    }

    TEST_F(ActionPanelTest, TheDigitsShowTensAndUnitsOfANumberClampedToNinetyNine)
    {
        // The digits are told apart by object identity, so each of the ten needs a sprite object
        // of its own, stored at the index equal to its digit.
        panel->digitSprites = Array<Ref<MorvaEngine::Sprite>>::New(10);
        for (int32_t d = 0; d < 10; ++d)
            panel->digitSprites->at(d) = New<MorvaEngine::Sprite>();
        panel->tensDigit = AddScript<MorvaEngine::UI::Image>("Tens");
        panel->unitsDigit = AddScript<MorvaEngine::UI::Image>("Units");
        const struct
        {
            int32_t n, tens, units;
        } cases[] = { { 42, 4, 2 }, { 7, 0, 7 }, { 99, 9, 9 }, { 123, 9, 9 }, { -5, 0, 0 } };
        // The number is clamped before it is split: 123 becomes 99 and shows 9 and 9, and -5
        // becomes 0 and shows 0 and 0. A single digit keeps its leading zero, so 7 shows 0 and 7.
        // Without the clamp 123 would give a tens index of 12, past the ten sprites.
        for (const auto& c : cases)
        {
            panel->ShowDigits(c.n);
            EXPECT_EQ(panel->digitSprites->at(c.tens).Get(), panel->tensDigit->get_sprite().Get()) << c.n;
            EXPECT_EQ(panel->digitSprites->at(c.units).Get(), panel->unitsDigit->get_sprite().Get()) << c.n;
        }
    }

    TEST_F(ActionPanelTest, TheSeatFlagSwitchAsksForTheFlagTheMarkerDoesNotShow)
    {
        Ref<game::GameRoot> root = game::GameRoot::get_Instance();
        // The game root is a singleton that an earlier test may already have made. It is reused if
        // present, and otherwise one is created and registered, because the loopback connection is
        // built on it.
        if (root.Get() == nullptr)
        {
            root = AddScript<game::GameRoot>("Root");
            game::GameRoot::SetInstanceForTests(root);
        }
        LoopbackConnection connection(root);
        game::RequestApi::get_Instance()->gameId = 0;
        ASSERT_TRUE(connection.Connect());

        panel->seatFlagMarker = Engine().CreateGameObject("SeatFlag");
        // The marker is set by hand before each click, since the click only sends a request and
        // the test does not expect it to change the marker. Hidden asks for 1 and shown asks for
        // 0, which the two recorded frames must carry in that order.
        panel->seatFlagMarker->SetActive(false);
        EXPECT_TRUE(Click("seatFlag"));
        panel->seatFlagMarker->SetActive(true);
        EXPECT_TRUE(Click("seatFlag"));
        const std::vector<loopback::Frame> frames = connection.FramesOf(5041, 2, 5000);
        ASSERT_EQ(2u, frames.size());
        EXPECT_NE(std::string::npos, frames[0].headerJson.find(R"("Args":[1])")) << frames[0].headerJson;
        EXPECT_NE(std::string::npos, frames[1].headerJson.find(R"("Args":[0])")) << frames[1].headerJson;
        EXPECT_TRUE(table->sent.empty());  // not a table action
    }

    TEST_F(ActionPanelTest, ResettingTheReplayClearsTheMarkerAndPlayingAgainFinishesTheTable)
    {
        table->centre = AddScript<game::CentreBoard>("Centre");
        // The array is one longer than the movable marker's index so that this index exists. All
        // entries are animators because selecting a marker works on their enabled state, which is
        // read back below.
        table->centre->markers = Array<Ref<MorvaEngine::Component>>::New(game::CentreBoard::kMovableMarker + 1);
        for (int32_t i = 0; i <= game::CentreBoard::kMovableMarker; ++i)
            table->centre->markers->at(i) = AddScript<MorvaEngine::Animator>("Marker");
        Ref<MorvaEngine::Transform> moved = table->centre->markers->at(game::CentreBoard::kMovableMarker)->get_transform();
        // The order matters: the position is saved while the marker is still at home, so
        // savedMarkerX holds the value to return to. Saving after the nudge would make the later
        // comparison pass without any reset.
        auto nudged = [&] {
            table->centre->SaveMarker();
            table->centre->NudgeMarker();
            table->centre->SelectMarker(0);
        };
        auto box = [&](const char* name) {
            Ref<MorvaEngine::GameObject> object = Engine().CreateGameObject(name);
            object->SetActive(true);
            return object;
        };
        // The four boxes start visible, so each check shows whether a command hid that box or left
        // it alone. Resetting the replay hides the waiting and state markers but leaves the end
        // boxes to playing again.
        panel->waitingMarker = box("Waiting");
        panel->stateMarkerB = box("StateB");
        panel->endBoxA = box("EndA");
        panel->endBoxB = box("EndB");

        nudged();
        game::ResumeState::get_Instance()->isPlayback = true;
        EXPECT_TRUE(Click("resetReplay"));  // handled, but not while a recording plays view-only
        EXPECT_TRUE(panel->waitingMarker->get_activeSelf());
        game::ResumeState::get_Instance()->isPlayback = false;
        EXPECT_TRUE(Click("resetReplay"));
        EXPECT_FALSE(panel->waitingMarker->get_activeSelf());
        EXPECT_FALSE(panel->stateMarkerB->get_activeSelf());
        EXPECT_TRUE(panel->endBoxA->get_activeSelf());
        EXPECT_FALSE(Cast<MorvaEngine::Animator>(table->centre->markers->at(0))->get_enabled());  // none highlighted
        EXPECT_EQ(moved->get_localPosition().x, table->centre->savedMarkerX);                  // back home

        int32_t finished = 0;
        // The callback captures a local counter by reference and is stored in a static field. It
        // must be cleared before the test returns, as is done right after the click, or a later
        // call would write to a counter that no longer exists.
        game::MahjongTable::s_TableFinished = System::Action<>::Create([&] { ++finished; });
        nudged();
        EXPECT_TRUE(Click("playAgain"));
        game::MahjongTable::s_TableFinished = nullptr;
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(panel->endBoxA->get_activeSelf());
        EXPECT_FALSE(panel->endBoxB->get_activeSelf());
        EXPECT_EQ(moved->get_localPosition().x, table->centre->savedMarkerX);
    }

    // [SECTION] The per-frame status: the user's room, level and seat as the markers read them.
    class ActionStatusTest : public ActionPanelTest
    {
    public:
        void SetUp() override
        {
            // The base set-up comes first because it creates the panel whose markers are filled in
            // below.
            ActionPanelTest::SetUp();
            api = game::RequestApi::get_Instance();
            savedPlayer = api->get_MyPlayer();
            savedConfig = api->get_TableConfig();
            savedRoom = game::RoomSession::get_Instance()->CurrentRoom;
            savedSession = game::SessionController::Instance;
            api->set_MyPlayer(New<game::PlayerInfo>());
            me()->LevelIndex = 0;
            me()->State = ActionPanel::kWaitingState;
            me()->Place = 0;
            // Level 0 enables the count box, level 1 does not.
            Ref<game::TableConfig> config = New<game::TableConfig>();
            config->titleParts = New<System::Collections::Generic::List<Ref<game::TitlePart>>>();
            // The player's LevelIndex picks an entry of this list, and its valueC decides whether
            // the count box is handled at all: 1 for level 0, 0 for level 1.
            for (int32_t value : { 1, 0 })
            {
                Ref<game::TitlePart> part = New<game::TitlePart>();
                part->valueC = value;
                config->titleParts->Add(part);
            }
            api->set_TableConfig(config);
            room = New<game::RoomInfo>();
            room->Rules = New<game::RoomRule>();
            room->Rules->RuleValueA = 4;
            room->Rules->TotalRounds = 8;
            room->FinishedRounds = 0;
            room->CurrentRound = 0;
            SetMembers(3);
            // This maps a seat to a member index, and the flags below are held by member. Seat 0
            // leads to member 1, whose flag is 1, so the default player at place 0 has the flag
            // marker shown.
            room->MemberSeats = Bytes<int32_t>({ 1, 0, 2, 3 });
            room->MemberExtra = Bytes<int32_t>({ 0, 1, 0, 0 });
            game::RoomSession::get_Instance()->CurrentRoom = room;
            game::SessionController::Instance = New<game::SessionController>();
            game::SessionController::Instance->set_IsSeated(true);
            // The loop goes over pointers to the panel's own fields, so each new object is stored
            // in the panel itself. Looping over copies would leave those fields empty.
            for (Ref<MorvaEngine::GameObject>* marker : { &panel->waitingMarker, &panel->countBox, &panel->seatFlagMarker, &panel->stateMarkerA, &panel->stateMarkerB })
            {
                *marker = Engine().CreateGameObject("Marker");
                (*marker)->SetActive(false);
            }
            panel->countText = AddScript<MorvaEngine::UI::Text>("Count");
        }
        void TearDown() override
        {
            api->set_MyPlayer(savedPlayer);
            api->set_TableConfig(savedConfig);
            game::RoomSession::get_Instance()->CurrentRoom = savedRoom;
            game::SessionController::Instance = savedSession;
            ActionPanelTest::TearDown();
        }
        Ref<game::PlayerInfo> me() { return api->get_MyPlayer(); }
        void SetMembers(int32_t count)
        {
            // The array always has four places and only the first count are filled. The number of
            // members is therefore the number of filled places: three members show as 3, not as
            // the array's length 4.
            room->Members = Array<Ref<game::RoomMember>>::New(4);
            for (int32_t i = 0; i < count; ++i)
                room->Members->at(i) = New<game::RoomMember>();
        }
        // Declaring this name hides the base class's Shown without arguments, so within these
        // tests Shown takes an object and tells only whether that one is active.
        static bool Shown(Ref<MorvaEngine::GameObject> object) { return object->get_activeSelf(); }

        Ref<game::RequestApi> api;
        Ref<game::RoomInfo> room;
        Ref<game::PlayerInfo> savedPlayer;
        Ref<game::TableConfig> savedConfig;
        Ref<game::RoomInfo> savedRoom;
        Ref<game::SessionController> savedSession;
    };

    TEST_F(ActionStatusTest, TheSeatFlagIsTheMemberFlagOfTheOwnSeatAndASeatPastTheMapsShowsNone)
    {
        // The lookup has two steps, and each can run past its array: place 4 is beyond the four
        // seats, member 9 is beyond the four flags, and member 1 is beyond a flag array of length
        // one. All three must end with the marker hidden and not with a failed read.
        const struct
        {
            int32_t place;
            std::vector<int32_t> seats, flags;
            bool flagShown;
        } cases[] = {
            { 0, { 1, 0, 2, 3 }, { 0, 1, 0, 0 }, true },   // seat 0 is member 1
            { 1, { 1, 0, 2, 3 }, { 0, 1, 0, 0 }, false },  // seat 1 is member 0
            { 4, { 1, 0, 2, 3 }, { 1, 1, 1, 1 }, false },  // past the seat index map
            { 0, { 9, 0, 2, 3 }, { 1, 1, 1, 1 }, false },  // the member past the flags
            { 0, { 1, 0, 2, 3 }, { 0 }, false },           // a short flag array
        };
        for (const auto& c : cases)
        {
            me()->Place = c.place;
            room->MemberSeats = Bytes<int32_t>(c.seats);
            room->MemberExtra = Bytes<int32_t>(c.flags);
            // The marker starts in the opposite state, so a refresh that did not touch it would
            // fail both the shown and the hidden cases.
            panel->seatFlagMarker->SetActive(!c.flagShown);
            panel->RefreshStatus();
            EXPECT_TRUE(Shown(panel->countBox)) << c.place;
            EXPECT_EQ(c.flagShown, Shown(panel->seatFlagMarker)) << c.place << " " << c.seats[0];
            EXPECT_EQ("3" + std::string(ActionPanel::kMembersSuffix), Utf8(panel->countText->get_text()));
        }

        // A negative seat stops before the marker and the text.
        me()->Place = -1;
        panel->seatFlagMarker->SetActive(true);
        // The flags are removed and the members reduced to two to make the early stop visible: the
        // text still says 3 from the loop above, and the missing flag array is never needed.
        room->MemberExtra = nullptr;
        SetMembers(2);
        panel->RefreshStatus();
        EXPECT_TRUE(Shown(panel->countBox));
        EXPECT_TRUE(Shown(panel->seatFlagMarker));
        EXPECT_EQ("3" + std::string(ActionPanel::kMembersSuffix), Utf8(panel->countText->get_text()));
    }

    TEST_F(ActionStatusTest, TheCountBoxNeedsTwoMembersBelowThePlayerCountOfARoomNotBegun)
    {
        // The box is for a room that is partly full and has not begun. One member is too few, four
        // is full, and three members with current round 1 means play has started.
        const struct
        {
            int32_t members, currentRound;
            bool shown;
        } cases[] = { { 1, 0, false }, { 2, 0, true }, { 3, 0, true }, { 4, 0, false }, { 3, 1, false } };
        for (const auto& c : cases)
        {
            SetMembers(c.members);
            room->CurrentRound = c.currentRound;
            panel->countBox->SetActive(!c.shown);
            // The own seat's flag is set in the fixture, so a refresh that got as far as the seat
            // flag would turn this marker on. That it stays off shows where the refresh stopped.
            panel->seatFlagMarker->SetActive(false);
            panel->RefreshStatus();
            EXPECT_EQ(c.shown, Shown(panel->countBox)) << c.members << " " << c.currentRound;
            // Hidden, it stops before the seat flag.
            EXPECT_EQ(c.shown, Shown(panel->seatFlagMarker)) << c.members << " " << c.currentRound;
        }

        // A level whose third value is not 1 leaves the count box as it is.
        me()->LevelIndex = 1;
        SetMembers(1);
        panel->countBox->SetActive(true);
        panel->RefreshStatus();
        EXPECT_TRUE(Shown(panel->countBox));
    }

    TEST_F(ActionStatusTest, TheWaitingMarkerShowsForAWaitingPlayerOfAnUnfinishedRoom)
    {
        // Only state 2 shows the marker, and two things take it away again: finished rounds
        // reaching the room's total of 8, and statusFlagA of the table.
        const struct
        {
            int32_t state, finished;
            bool flagA, shown;
        } cases[] = { { 2, 0, false, true }, { 2, 8, false, false }, { 2, 0, true, false }, { 1, 0, false, false } };
        for (const auto& c : cases)
        {
            me()->State = c.state;
            room->FinishedRounds = c.finished;
            table->statusFlagA = c.flagA;
            panel->waitingMarker->SetActive(!c.shown);
            panel->RefreshStatus();
            EXPECT_EQ(c.shown, Shown(panel->waitingMarker)) << c.state << " " << c.finished << " " << c.flagA;
        }
    }

    TEST_F(ActionStatusTest, UnseatedTheStateMarkersFollowThePlayerStateEveryFrame)
    {
        game::SessionController::Instance->set_IsSeated(false);
        // The order of the rows matters, as the markers are not reset in between: the second row
        // has to switch A off as B comes on, and the third has to switch B off when statusFlagB
        // drops. State 0 shows neither.
        const struct
        {
            int32_t state;
            bool flagB, markerA, markerB;
        } cases[] = { { 2, true, true, false }, { 1, true, false, true }, { 1, false, false, false }, { 0, true, false, false } };
        for (const auto& c : cases)
        {
            me()->State = c.state;
            table->statusFlagB = c.flagB;
            // Update is called here instead of RefreshStatus, so the test also covers the path
            // taken each frame. Being unseated keeps the count box off even though the room has
            // three members.
            panel->Update();
            EXPECT_EQ(c.markerA, Shown(panel->stateMarkerA)) << c.state << " " << c.flagB;
            EXPECT_EQ(c.markerB, Shown(panel->stateMarkerB)) << c.state << " " << c.flagB;
            EXPECT_FALSE(Shown(panel->countBox));
        }

        // While a recording plays view-only nothing changes.
        game::ResumeState::get_Instance()->isPlayback = true;
        // The last row left marker A off with statusFlagB on, so state 2 would switch it on if the
        // update ran. Staying off shows that playback stops the update.
        me()->State = 2;
        panel->Update();
        EXPECT_FALSE(Shown(panel->stateMarkerA));
    }
}
