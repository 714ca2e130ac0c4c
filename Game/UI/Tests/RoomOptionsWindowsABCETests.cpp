// Room options windows A, B, C and E.
#include "Game/UI/Tests/Support/RoomWindowFixture.h"

#include "Game/Common/UiItem.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/UI/RoomOptionPositions.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace room_options_windows_abce_tests
{

namespace
{
    using namespace room_window_test;
    using game::RoomOptionsWindowA;
    using game::RoomOptionsWindowB;
    using game::RoomOptionsWindowC;
    using game::RoomOptionsWindowE;
    namespace texts = game::room_option_texts;
    namespace positions = game::room_option_positions;

    // Covers four related windows, each built by its own helper so that a test pays only for the
    // controls it needs. A and B write the option text and are checked by round trips, once with
    // their sub-panel shown and once with it hidden. C and E only display a room: their fills
    // succeed and leave the rules as they were. Clock and price are set through the fixture where
    // a cost depends on them, and recorded costs are cleared before they are counted.
    class WindowsABCETest : public RoomWindowTest
    {
    protected:
        Ref<game::UiItem> Item(const std::string& name) { return Child<game::UiItem>(name.c_str()); }
        Ref<RoomOptionsWindowA> A()
        {
            Ref<RoomOptionsWindowA> w = Window<RoomOptionsWindowA>();
            w->RoundToggles = NewToggles(3);
            w->ThirdFlagToggle = NewToggle();
            w->PlayerToggles = NewToggles(2);
            w->ChoiceToggles = NewToggles(2);
            w->FlagToggles = NewToggles(1);
            w->SubPanel = Object("Sub");
            w->SubToggles = NewToggles(2);
            return w;
        }
        Ref<RoomOptionsWindowB> B()
        {
            Ref<RoomOptionsWindowB> w = Window<RoomOptionsWindowB>();
            w->RoundToggles = NewToggles(3);
            w->ThirdFlagToggle = NewToggle();
            w->ChoiceToggles = NewToggles(2);
            w->FlagToggles = NewToggles(1);
            w->SubPanel = Object("Sub");
            w->SubToggle = NewToggle();
            return w;
        }
        // Toggles stored under their base type, since the mode item arrays hold plain components.
        Ref<Array<Ref<MorvaEngine::Component>>> Items()
        {
            Ref<Array<Ref<MorvaEngine::Component>>> items = Array<Ref<MorvaEngine::Component>>::New(3);
            for (int32_t i = 0; i < 3; ++i)
                items->at(i) = NewToggle();
            return items;
        }
        // The sub-choice is split over two arrays: one toggle in SubChoiceFirst and four in
        // SubChoiceRest. An option digit of 3 therefore lands on SubChoiceRest[2], one lower than
        // the digit.
        Ref<RoomOptionsWindowC> C()
        {
            Ref<RoomOptionsWindowC> w = Window<RoomOptionsWindowC>();
            w->ChoiceToggles = NewToggles(4);
            w->ModeToggleA = NewToggles(1);
            w->RoundToggles = NewToggles(4);
            w->FixedToggle = NewToggle();
            w->SubChoiceFirst = NewToggles(1);
            w->ModeToggleB = NewToggles(1);
            w->SubChoiceRest = NewToggles(4);
            w->FlagToggles = NewToggles(3);
            w->ModeAItems = Items();
            w->ModeBItems = Items();
            w->ModePanels = Array<Ref<MorvaEngine::GameObject>>::New(2);
            w->ModePanels->at(0) = Object("PanelA");
            w->ModePanels->at(1) = Object("PanelB");
            return w;
        }
        Ref<RoomOptionsWindowE> E()
        {
            Ref<RoomOptionsWindowE> w = Window<RoomOptionsWindowE>();
            w->ChoiceToggles = NewToggles(4);
            w->RoundToggles = NewToggles(4);
            w->FixedToggle = NewToggle();
            w->TripleToggles = NewToggles(3);
            w->ZeroFlagToggle = NewToggles(1);
            w->SecondChoiceToggles = NewToggles(4);
            w->FlagTogglesA = NewToggles(3);
            w->FlagTogglesB = NewToggles(1);
            return w;
        }
    };

    TEST_F(WindowsABCETest, OptionTextsRoundTripThroughShowRoom)
    {
        {
            SCOPED_TRACE("A");
            Ref<RoomOptionsWindowA> w = A();
            // rounds 0-2, players 3-4, choices 5-6, flag 7, sub 8-9, third 10, common 11, second 12
            const std::vector<ToggleRef> t = Flat({ w->RoundToggles, w->PlayerToggles, w->ChoiceToggles, w->FlagToggles, w->SubToggles },
                                                  { w->ThirdFlagToggle, w->CommonOptionToggle, w->SecondOptionToggle });
            // The lists run with the panel shown all have the second choice (6) and at least one
            // sub toggle (8 or 9).
            w->SubPanel->SetActive(true);  // the shown state survives: c(1) '1' shows it again
            RoundTrip(w, t, { { 0, 3, 6, 8 }, { 1, 4, 6, 7, 9, 10 }, { 2, 3, 6, 8, 9, 11, 12 } }, std::vector<int32_t>(positions::kA, positions::kA + 5));
            // With the panel hidden, the lists use the first choice (5) and leave out the sub
            // toggles.
            w->SubPanel->SetActive(false);
            RoundTrip(w, t, { { 0, 4, 5 }, { 2, 3, 5, 7, 10 } }, std::vector<int32_t>(positions::kA, positions::kA + 5));
            // The round trips must not open the panel by themselves.
            EXPECT_FALSE(w->SubPanel->get_activeSelf());
        }
        {
            SCOPED_TRACE("B");
            Ref<RoomOptionsWindowB> w = B();
            // rounds 0-2, choices 3-4, flag 5, sub 6, second 7 (the third flag is always shown on)
            const std::vector<ToggleRef> t = Flat({ w->RoundToggles, w->ChoiceToggles, w->FlagToggles }, { w->SubToggle, w->SecondOptionToggle });
            // The choices are the other way round from window A: here the first one (3) goes with
            // the shown panel and the second one (4) with the hidden panel.
            w->SubPanel->SetActive(true);
            RoundTrip(w, t, { { 0, 3, 6 }, { 1, 3, 5, 7 }, { 2, 3, 5, 6, 7 } }, std::vector<int32_t>(positions::kB, positions::kB + 3));
            w->SubPanel->SetActive(false);
            RoundTrip(w, t, { { 0, 4 }, { 2, 4, 5 } }, std::vector<int32_t>(positions::kB, positions::kB + 3));
        }
    }

    TEST_F(WindowsABCETest, WindowAWritesPlayersAndSubOptionsAndItsCostUsesTheGamesValue)
    {
        Ref<RoomOptionsWindowA> w = A();
        w->SubToggles->at(0)->set_isOn(true);
        w->SubToggles->at(1)->set_isOn(true);
        // Both sub toggles are on behind a hidden panel, and the first five characters still come
        // out as "30000". Being on is not enough for a sub-option to be written.
        w->SubPanel->SetActive(false);
        Ref<game::RoomRule> rules = Rules();
        ASSERT_TRUE(w->FillRules(rules));
        EXPECT_EQ(Option(rules).substr(0, 5), "30000");  // no player toggle: '3', the counts kept
        EXPECT_EQ(rules->RuleValueA, 7);
        // The second player toggle stands for 4. The same rules object is filled again, so both
        // counts change from the kept 7 to 4.
        w->PlayerToggles->at(1)->set_isOn(true);
        ASSERT_TRUE(w->FillRules(rules));
        EXPECT_EQ(rules->RuleValueA, 4);
        EXPECT_EQ(rules->SecondRuleValue, 4);

        // With 4 players, the third click name turns the off choice on instead of showing the sub-options.
        EXPECT_TRUE(w->OnClick(Item(texts::kClickNamesA[2]), 1));
        EXPECT_TRUE(w->ChoiceToggles->at(0)->get_isOn());
        EXPECT_FALSE(w->SubPanel->get_activeSelf());
        // The same click is repeated without the 4-player choice, and now it opens the panel. The
        // player toggle decides, not the name alone.
        w->PlayerToggles->at(1)->set_isOn(false);
        EXPECT_TRUE(w->OnClick(Item(texts::kClickNamesA[2]), 1));
        EXPECT_TRUE(w->SubPanel->get_activeSelf());
        // Wrapping one side in std::string compares the characters. Two plain pointers would
        // compare addresses.
        EXPECT_EQ(std::string(texts::kClickNamesA[0]), texts::kClickNamesC[2]);

        // One of the sub-options stays on.
        w->SubToggles->at(0)->set_isOn(false);
        // With both off, the first click brings SubToggles[1] back. The second click then leaves
        // SubToggles[0] off, because one is already on.
        w->SubToggles->at(1)->set_isOn(false);
        EXPECT_TRUE(w->OnClick(Item(texts::kClickNamesA[4]), 1));
        EXPECT_TRUE(w->SubToggles->at(1)->get_isOn());
        EXPECT_TRUE(w->OnClick(Item(texts::kClickNamesA[3]), 1));
        EXPECT_FALSE(w->SubToggles->at(0)->get_isOn());

        // Cost: rounds / the current game's cost value; before 22 November 2018 free.
        w->RoundToggles->at(1)->set_isOn(true);  // 8 rounds
        // With 8 rounds, a value of 2 costs 8 / 2 = 4, and 3 costs 2 with the remainder dropped. A
        // value of 0 costs nothing instead of dividing by zero. The first case would cost 4 as
        // well, but its date makes it free, and the note names the month and the day.
        const struct
        {
            int32_t year, month, day, value, cost;
            std::string note;
        } cases[] = {
            { 2018, 11, 21, 2, 0, std::string("11") + texts::kFreeNoteMiddle + "21" + texts::kFreeNoteEnd },
            { 2018, 11, 22, 2, 4, "" },
            { 2018, 11, 22, 3, 2, "" },
            { 2018, 11, 22, 0, 0, "" },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.day);
            Costs().clear();
            // One second past midnight puts the charged cases right behind the date boundary.
            clock.SetLocal(System::DateTime(c.year, c.month, c.day, 0, 0, 1));
            entry->CostValue = c.value;
            w->RefreshCost();
            ASSERT_EQ(Costs().size(), 1u);
            EXPECT_EQ(Costs()[0].cost, c.cost);
            EXPECT_EQ(Costs()[0].note, c.note);
        }
    }

    TEST_F(WindowsABCETest, WindowBAlwaysWritesFourPlayersAndShowsTheThirdFlagOn)
    {
        Ref<RoomOptionsWindowB> w = B();
        Ref<game::RoomRule> rules = Rules();
        ASSERT_TRUE(w->FillRules(rules));
        // Window B is given no player toggles, so 4 is written whatever is on. Rules start at 7,
        // which shows that the fill really set both counts.
        EXPECT_EQ(rules->RuleValueA, 4);
        EXPECT_EQ(rules->SecondRuleValue, 4);
        // The room's flag is off, yet the toggle is expected on, so ShowRoom doesn't take it from
        // the rules.
        rules->ToggleFlag = 0;
        w->ShowRoom(Room(rules));
        EXPECT_TRUE(w->ThirdFlagToggle->get_isOn());
        // Both clicks carry the value 1. The name decides whether the panel opens or closes.
        EXPECT_TRUE(w->OnClick(Item(texts::kClickNamesB[0]), 1));
        EXPECT_TRUE(w->SubPanel->get_activeSelf());
        EXPECT_TRUE(w->OnClick(Item(texts::kClickNamesB[1]), 1));
        EXPECT_FALSE(w->SubPanel->get_activeSelf());

        // Cost: price x 1, 2 or 4 after 20 September 2018.
        clock.SetLocal(System::DateTime(2018, 9, 20, 0, 0, 1));
        w->RoundToggles->at(2)->set_isOn(true);
        Costs().clear();
        w->RefreshCost();
        ASSERT_EQ(Costs().size(), 1u);
        EXPECT_EQ(Costs()[0].cost, 2 * 4);
    }

    TEST_F(WindowsABCETest, WindowsCAndEReadTheirPositionsAndWriteNothing)
    {
        Ref<RoomOptionsWindowC> c = C();
        Ref<game::RoomRule> rules = Rules();
        // 50: choice 2, 52: mode B, 53: sub 3 of the rest, 54-56: 1 0 1
        rules->OptionText = Str((std::string(50, '0') + "2013101" + std::string(3, '0')).c_str());
        // 48 rounds belong to the fourth round toggle, in window C as well as in E.
        rules->TotalRounds = 48;
        c->ShowRoom(Room(rules));
        EXPECT_TRUE(c->RoundToggles->at(3)->get_isOn());
        EXPECT_TRUE(c->ChoiceToggles->at(2)->get_isOn());
        EXPECT_TRUE(c->ModeToggleB->at(0)->get_isOn());
        EXPECT_FALSE(c->ModeToggleA->at(0)->get_isOn());
        // One panel is shown at a time: mode B opens the second and must close the first.
        EXPECT_TRUE(c->ModePanels->at(1)->get_activeSelf());
        EXPECT_FALSE(c->ModePanels->at(0)->get_activeSelf());
        EXPECT_TRUE(c->SubChoiceRest->at(2)->get_isOn());
        EXPECT_EQ(States(Flat({ c->FlagToggles })), (std::vector<bool>{ true, false, true }));
        EXPECT_TRUE(c->FixedToggle->get_isOn());

        Ref<game::RoomRule> before = Rules();
        const std::string text = Option(before);
        // The fill reports success although the option text is unchanged and Settings stays null.
        // A caller can't tell from the result that nothing was written.
        EXPECT_TRUE(c->FillRules(before));
        EXPECT_EQ(Option(before), text);
        EXPECT_EQ(before->Settings.Get(), nullptr);

        // 60 rounds: logged, the first toggle.
        LevelLines().clear();
        // Switched off by hand, so the toggle from the 48-round room doesn't linger into the
        // 60-round case.
        c->RoundToggles->at(3)->set_isOn(false);
        rules->TotalRounds = 60;
        controller->PrefillGameId = kGame;
        c->ShowRoom(Room(rules));
        EXPECT_TRUE(c->RoundToggles->at(0)->get_isOn());
        EXPECT_TRUE(Logged(2, "rounds off the toggles"));

        // Click index 5 switches the display to mode A without touching the mode toggles.
        EXPECT_TRUE(c->OnClick(Item(texts::kClickNamesC[5]), 1));
        EXPECT_TRUE(c->ModePanels->at(0)->get_activeSelf());
        // Display and choice now differ: panel A is visible while the toggle still says mode B.
        EXPECT_TRUE(c->ModeToggleB->at(0)->get_isOn());

        Ref<RoomOptionsWindowE> e = E();
        // The digits start at 50. The '3' at 50 picks ChoiceToggles[3], the '3' at 53 picks
        // SecondChoiceToggles[3], 54 to 57 give the flags 0 1 1 1, and the '2' at 58 picks
        // TripleToggles[2]. 51 and 52 are both '0', and ZeroFlagToggle is still expected on.
        rules->OptionText = Str((std::string(50, '0') + "300301112").c_str());
        rules->TotalRounds = 48;
        controller->PrefillGameId = kGame;
        e->ShowRoom(Room(rules));
        EXPECT_TRUE(e->RoundToggles->at(3)->get_isOn());
        EXPECT_TRUE(e->ChoiceToggles->at(3)->get_isOn());
        EXPECT_TRUE(e->ZeroFlagToggle->at(0)->get_isOn());
        EXPECT_TRUE(e->SecondChoiceToggles->at(3)->get_isOn());
        EXPECT_EQ(States(Flat({ e->FlagTogglesA, e->FlagTogglesB })), (std::vector<bool>{ false, true, true, true }));
        EXPECT_TRUE(e->TripleToggles->at(2)->get_isOn());
        EXPECT_TRUE(e->FillRules(before));

        // Both use the premium price by a factor of 1 or 2.
        Costs().clear();
        e->RefreshCost();
        // The first refresh runs with the 48-round toggle on and costs 2 * 2 = 4. The test doesn't
        // switch that toggle off, so the first toggle must win for the cost to drop to 2 * 1 = 2.
        e->RoundToggles->at(0)->set_isOn(true);
        e->RefreshCost();
        ASSERT_EQ(Costs().size(), 2u);
        EXPECT_EQ(Costs()[0].cost, 4);
        EXPECT_EQ(Costs()[1].cost, 2);
        EXPECT_EQ(RoomOptionsWindowE::ClickNames()->get_Count(), 16);
        Costs().clear();
        // As in window D, an unknown click is refused but still refreshes the cost once.
        EXPECT_FALSE(e->OnClick(Item("unknown"), 1));
        EXPECT_EQ(Costs().size(), 1u);
        // The score input is accepted even when its text is empty. A click name is no input name,
        // so the next call is refused.
        EXPECT_TRUE(e->OnInput(Item(texts::kScoreInputName), Str("")));
        EXPECT_FALSE(e->OnInput(Item(texts::kClickNamesC[0]), Str("")));
    }
}

}  // namespace room_options_windows_abce_tests
