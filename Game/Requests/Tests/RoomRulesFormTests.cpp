// The card game's room rules form: its controls to and from the rule text, the request it
// fills, the room it shows, the cost notice and the dependency of two rules.
#include "Game/Session/Tests/Support/RoomFixture.h"

#include <string>
#include <vector>

#include "Game/Common/UiItem.h"
#include "Game/Requests/RoomRulesForm.h"
#include "Game/Requests/Tests/Support/RoomRulesFormControls.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Action.h"

namespace room_rules_form_test
{
    // The form with a deadline of the test's choosing.
    class DeadlineForm final : public game::RoomRulesForm
    {
        QUORAX_CLASS(DeadlineForm, "RoomRulesFormTests", "DeadlineForm", game::RoomRulesForm)

    public:
        DeadlineForm() {}
        // The form asks this for its deadline, so a test moves the deadline by writing s_Deadline
        // and leaves the form itself untouched.
        System::DateTime FreeUntil() override { return s_Deadline; }
        // Static, so it outlives the form of one test; SetUp puts it back to BaseDate before the
        // next.
        static inline System::DateTime s_Deadline;
    };
}
QUORAX_REGISTER(room_rules_form_test::DeadlineForm, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using namespace room_test;
    using game::RoomRulesForm;
    using MorvaEngine::UI::Toggle;
    using room_rules_form_test::DeadlineForm;

    // One call of the form's MessageCallback. The cost kind that comes with it is dropped, so
    // these tests do not check it.
    struct Message
    {
        int32_t code;
        std::string text;
    };
    // At namespace scope so that the callbacks made in SetUp need no capture to reach it. A test
    // that expects a single message clears it before the call it looks at.
    std::vector<Message> s_Messages;
    int s_Refreshes = 0;

    // A room fixture with one fully wired form. Tests drive the form in two directions: toggles to
    // request through Collect, and room to toggles through Show. Messages and Changed events land
    // in the two counters above.
    class RoomRulesFormTest : public RoomTest
    {
    protected:
        void SetUp() override
        {
            RoomTest::SetUp();
            // The record and the count are shared by the whole file, so what an earlier test left
            // would spoil the exact counts checked later.
            s_Messages.clear();
            s_Refreshes = 0;
            form = AddScript<DeadlineForm>("Form");
            DeadlineForm::s_Deadline = RoomRulesForm::BaseDate();
            // The ratio field starts at "1.5", which Collect hands back as the second setting.
            // Room carries "2.5" instead, so the two sources can be told apart.
            room_rules_form_test::GiveControls(
                form, "1.5", [this] { return NewToggle(); }, [this] { return Child<MorvaEngine::UI::InputField>("Ratio"); });
            // ApplyRoom makes the form read-only through this group, by way of its blocksRaycasts.
            form->FormGroup = Cast<MorvaEngine::CanvasGroup>(Engine().AddComponent(Object("Group"), ClassOf<MorvaEngine::CanvasGroup>()));
            form->MessageCallback = game::RoomFormMessage::Create([](int32_t code, game::CostKind, Ref<System::String> text) {
                s_Messages.push_back({ code, Utf8(text) });
            });
            // Counts the Changed event, which the tests read as the form's refreshes.
            form->add_Changed(System::Action<>::Create([] { ++s_Refreshes; }));
        }
        void TearDown() override
        {
            // Let go of the form before the base fixture takes down what it was built on.
            form = nullptr;
            RoomTest::TearDown();
        }
        Ref<Toggle> NewToggle() { return Child<Toggle>("Toggle"); }
        Ref<Toggle> Rounds(int32_t i) { return Cast<Toggle>(form->RoundsToggles->get_Item(i)); }
        // Fills a new request from the form's present toggles, for cases where the form must
        // accept. The start text matters: CollectRules writes into it by position and keeps its
        // length. Nine zeros cover the nine rule positions.
        Ref<game::RoomRule> Collect(const char* start = "000000000")
        {
            Ref<game::RoomRule> request = New<game::RoomRule>();
            request->OptionText = Str(start);
            EXPECT_TRUE(form->CollectRules(request));
            return request;
        }
        // A room the user is not in, of the given rule text and rounds.
        Ref<game::RoomInfo> Room(const char* ruleText, int32_t rounds = 8)
        {
            // The sole player is kMe + 1, so the form takes the room for somebody else's and stays
            // open to input.
            Ref<game::RoomInfo> room = MakeRoom("123", { { kMe + 1, "Other" } });
            room->Rules->OptionText = Str(ruleText);
            room->Rules->TotalRounds = rounds;
            room->Rules->Settings = Array<Ref<System::String>>::New(2);
            room->Rules->Settings->at(1) = Str("2.5");
            return room;
        }
        // Shows a room as the room screen does: with the current kind remembered.
        void Show(Ref<game::RoomInfo> room)
        {
            // ApplyRoom uses the pre-fill up, setting it to -1, so it has to be set again before
            // each room that should be shown.
            controller->PrefillGameId = controller->get_CurrentGameId();
            form->ApplyRoom(room);
        }
        void SetNow(int32_t year, int32_t month, int32_t day) { clock.SetLocal(System::DateTime(year, month, day, 12, 0, 0)); }

        Ref<DeadlineForm> form;
        TestClock clock;
    };

    TEST_F(RoomRulesFormTest, TheFirstRoundsToggleOnGivesTheRoundsAndNoneTheDefault)
    {
        // No toggle is on yet, so this is the default of 8.
        EXPECT_EQ(form->GetRounds(), 8);
        const int32_t rounds[] = { 4, 8, 16, 24 };
        for (int32_t i = 0; i < 4; ++i)
        {
            Rounds(i)->set_isOn(true);
            EXPECT_EQ(form->GetRounds(), rounds[i]) << i;
            // Switched off again so that the next pass has a single toggle on; otherwise the
            // earlier one would win.
            Rounds(i)->set_isOn(false);
        }
        // With the toggles for 8 and 24 both on, the lower index decides, giving 8.
        Rounds(1)->set_isOn(true);
        Rounds(3)->set_isOn(true);
        EXPECT_EQ(form->GetRounds(), 8);
        EXPECT_EQ(form->NumberQuery(), 4);
    }

    TEST_F(RoomRulesFormTest, CollectingWritesEachRulePositionAndTheRequestFields)
    {
        Rounds(3)->set_isOn(true);
        // Group 1 writes '3' plus the index of its toggle: index 1 gives '4', index 3 would give
        // '6'.
        form->Rule1Group->at(1)->set_isOn(true);
        form->Rule1Group->at(3)->set_isOn(true);  // the first one on counts
        // The three letters lie past the nine rule positions and must come through unchanged.
        Ref<game::RoomRule> request = Collect("000000000xyz");
        EXPECT_EQ(Utf8(request->OptionText), "040011000xyz");  // groups 4 and 5: none on reads as the second
        EXPECT_EQ(request->RuleValueA, 4);
        EXPECT_EQ(request->SecondRuleValue, 4);
        EXPECT_EQ(request->TotalRounds, 24);
        ASSERT_EQ(request->Settings->get_Length(), 2);
        EXPECT_EQ(Utf8(request->Settings->at(0)), RoomRulesForm::kSettingsFirst);
        EXPECT_EQ(Utf8(request->Settings->at(1)), "1.5");
        EXPECT_EQ(request->ToggleFlag, 0);
        EXPECT_FALSE(request->SharedFlagA || request->SharedFlagB || request->SharedFlagC || request->SecondToggleOn);

        // With the whole group off, position 1 falls back to '0' and RuleValueA to 0, unlike
        // groups 4 and 5, whose fallback is '1'.
        form->Rule1Group->at(1)->set_isOn(false);
        form->Rule1Group->at(3)->set_isOn(false);
        for (Ref<Toggle> t : { form->Rule0Toggle, form->Rule2Toggle, form->Rule6Toggle, form->Rule8Toggle, form->FlagToggle })
            t->set_isOn(true);
        // In groups 4 and 5 the toggle's index is the digit: index 0 of group 4 writes '0' at
        // position 4, index 1 of group 5 writes '1' at position 5. Together with rules 0, 2, 6 and
        // 8 this makes "101001101".
        form->Rule4Group->at(0)->set_isOn(true);
        form->Rule5Group->at(1)->set_isOn(true);
        form->CommonOptionToggle->set_isOn(true);
        form->SecondOptionToggle->set_isOn(true);
        request = Collect();
        EXPECT_EQ(Utf8(request->OptionText), "101001101");  // none of group 1 on: '0'
        EXPECT_EQ(request->RuleValueA, 0);
        EXPECT_EQ(request->ToggleFlag, 1);
        EXPECT_TRUE(request->SharedFlagA && request->SharedFlagB && request->SharedFlagC && request->SecondToggleOn);

        // A text too short keeps its length.
        EXPECT_EQ(Utf8(Collect("11")->OptionText), "10");
    }

    TEST_F(RoomRulesFormTest, ANegativePriceRefusesAndLeavesTheRequestAlone)
    {
        // This ratio makes CollectRules return false. Collect cannot be used here, as it expects
        // true.
        form->RatioInput->set_text(Str("100"));
        Ref<game::RoomRule> request = New<game::RoomRule>();
        request->OptionText = Str("000000000");
        // No rounds toggle gives 3, so a write to the field would show.
        request->TotalRounds = 3;
        EXPECT_FALSE(form->CollectRules(request));
        EXPECT_EQ(request->TotalRounds, 3);
        EXPECT_EQ(request->Settings.Get(), nullptr);
        // A form with groups 4 and 5 off would have written "000011000", so the zeros prove that
        // the text was not touched either.
        EXPECT_EQ(Utf8(request->OptionText), "000000000");
    }

    TEST_F(RoomRulesFormTest, AShownRoomCollectsBackToItsRuleText)
    {
        // The same form shows all four in turn, so each room must also switch off what the one
        // before it switched on. Position 1 runs through '3', '6' and '5', that is toggles 0, 3
        // and 2 of group 1.
        for (const char* text : { "130100111", "061011000", "130000000", "051101010" })
        {
            SCOPED_TRACE(text);
            Show(Room(text, 16));
            EXPECT_TRUE(Rounds(2)->get_isOn());
            // Collect starts from zeros, so each other digit in the result comes from a toggle
            // that the room set.
            EXPECT_EQ(Utf8(Collect()->OptionText), text);
        }
        // '1' at position 4 shows the group's second toggle alone.
        Show(Room("000010000"));
        EXPECT_FALSE(form->Rule4Group->at(0)->get_isOn());
        EXPECT_TRUE(form->Rule4Group->at(1)->get_isOn());
        EXPECT_EQ(Utf8(Collect()->OptionText).substr(4, 1), "1");
        // The room's second setting has replaced the "1.5" the field began with.
        EXPECT_EQ(Utf8(form->RatioInput->get_text()), "2.5");
        // Room defaults to 8 rounds, so the second toggle comes on and the third, left on by the
        // 16-round rooms, goes off.
        EXPECT_TRUE(Rounds(1)->get_isOn());
        EXPECT_FALSE(Rounds(2)->get_isOn());
    }

    TEST_F(RoomRulesFormTest, CharactersOutsideAGroupOrMissingSwitchNoneOfItsToggles)
    {
        // Puts a toggle of the group on first, so that the loop proves it is switched off and not
        // merely left off.
        Show(Room("041000000"));
        ASSERT_TRUE(form->Rule1Group->at(1)->get_isOn());
        // Four ways to match no toggle at position 1: '0' for none, '9' past the last toggle's
        // '6', '/' just below '0' in the character table, and a text that ends before the
        // position.
        for (const char* text : { "000000000", "090000000", "0/0000000", "0" })
        {
            SCOPED_TRACE(text);
            Show(Room(text));
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_FALSE(form->Rule1Group->at(i)->get_isOn()) << i;
            EXPECT_EQ(Utf8(Collect()->OptionText).substr(0, 2), "00");
        }
        // An unknown character leaves both toggles of group 4 off, whereas a missing one, below,
        // counts as '0' and switches on the first.
        Show(Room("000090000"));
        EXPECT_FALSE(form->Rule4Group->at(0)->get_isOn() || form->Rule4Group->at(1)->get_isOn());
        Show(Room("", 4));  // every position missing: as '0'
        EXPECT_TRUE(form->Rule4Group->at(0)->get_isOn());
        EXPECT_TRUE(Rounds(0)->get_isOn());
    }

    TEST_F(RoomRulesFormTest, TheUsersOwnRoomIsShownReadOnlyAndAnotherKindOnlyRefreshes)
    {
        Ref<game::RoomInfo> room = Room("100000000");
        room->Rules->ToggleFlag = 1;
        Show(room);
        // Somebody else's room leaves the form open to input; the user's own, further down, closes
        // it.
        EXPECT_TRUE(form->FormGroup->get_blocksRaycasts());
        EXPECT_TRUE(form->CommonOptionToggle->get_isOn());
        EXPECT_EQ(s_Refreshes, 1);
        ASSERT_EQ(s_Messages.size(), 1u);
        EXPECT_EQ(s_Messages[0].text, RoomRulesForm::kAppliedText);

        Ref<game::RoomInfo> mine = MakeRoom("124", { { kMe, "Me" } });
        mine->Rules->OptionText = Str("030000000");
        // Borrows the settings array, since this room is made without the Room helper that fills
        // it.
        mine->Rules->Settings = room->Rules->Settings;
        Show(mine);
        EXPECT_FALSE(form->FormGroup->get_blocksRaycasts());
        EXPECT_FALSE(form->Rule0Toggle->get_isOn());
        EXPECT_FALSE(form->CommonOptionToggle->get_isOn());
        EXPECT_EQ(s_Refreshes, 1);  // no refresh of the user's own room

        // A pre-fill that differs from the current kind makes ApplyRoom raise Changed, leave the
        // toggles alone and keep the pre-fill as it was.
        controller->PrefillGameId = kGame + 1;
        form->ApplyRoom(Room("100000000"));
        EXPECT_EQ(s_Refreshes, 2);
        EXPECT_FALSE(form->Rule0Toggle->get_isOn());  // not shown
        EXPECT_EQ(controller->PrefillGameId, kGame + 1);
        form->ApplyRoom(mine);  // the user's own room is shown whatever the pre-fill, and uses it up
        EXPECT_EQ(controller->PrefillGameId, -1);
        EXPECT_TRUE(form->Rule1Group->at(0)->get_isOn());
        // Once shown, the pre-fill is used up: another room only refreshes until one is set.
        form->ApplyRoom(Room("100000000"));
        EXPECT_FALSE(form->Rule0Toggle->get_isOn());
        Show(Room("100000000"));
        EXPECT_TRUE(form->Rule0Toggle->get_isOn());
    }

    TEST_F(RoomRulesFormTest, BeforeTheDeadlineTheNoticeNamesTheDayBeforeItElseTheCost)
    {
        const struct
        {
            // The deadline is 1 March, so the day before it depends on the year: 29 February in
            // 2024, 28 February in 2023.
            int32_t year;
            const char* day;
        } leap[] = { { 2024, "2/29" }, { 2023, "2/28" } };
        for (const auto& c : leap)
        {
            s_Messages.clear();
            // The 20th lies before the deadline, which selects the notice with the date and code 0
            // over the cost.
            SetNow(c.year, 2, 20);
            DeadlineForm::s_Deadline = System::DateTime(c.year, 3, 1);
            form->ShowCost();
            ASSERT_EQ(s_Messages.size(), 1u);
            EXPECT_EQ(s_Messages[0].code, 0);
            EXPECT_EQ(s_Messages[0].text, std::string(c.day) + RoomRulesForm::kDeadlineEnd);
        }
        // The deadline left by the loop is 1 March 2023, so it has passed and the cost is reported
        // instead.
        SetNow(2024, 3, 5);
        Rounds(3)->set_isOn(true);
        const struct
        {
            // The costs match the 24 rounds chosen above divided by the price, fraction dropped:
            // 24 / 8 = 3 and 24 / 5 = 4. A price of 0 gives 0 and does not divide.
            int32_t price, cost;
        } costs[] = { { 8, 3 }, { 5, 4 }, { 0, 0 } };
        for (const auto& c : costs)
        {
            s_Messages.clear();
            entry->CostValue = c.price;
            form->RefreshCost();
            ASSERT_EQ(s_Messages.size(), 1u);
            EXPECT_EQ(s_Messages[0].code, c.cost) << c.price;
            EXPECT_EQ(s_Messages[0].text, "");
        }
        // Without a callback ShowCost must return quietly.
        form->MessageCallback = nullptr;
        form->ShowCost();  // nothing to report to
    }

    TEST_F(RoomRulesFormTest, TheDependencyTurnsRule8OffWithRule7AndRefreshesAlways)
    {
        Ref<game::UiItem> item = Child<game::UiItem>("Item");
        // CheckDependency takes the rule's name from the item's first parameter.
        item->parameters = Array<Ref<System::String>>::New(1);
        for (const char* name : { RoomRulesForm::kDependencyA, RoomRulesForm::kDependencyB })
        {
            item->parameters->at(0) = Str(name);
            // Rule 7 on permits rule 8, so the check leaves rule 8 as it is; switching rule 7 off
            // then takes rule 8 with it. The check returns true both times because the name is one
            // it handles.
            form->Rule7Toggle->set_isOn(true);
            form->Rule8Toggle->set_isOn(true);
            EXPECT_TRUE(form->CheckDependency(item));
            EXPECT_TRUE(form->Rule8Toggle->get_isOn());
            form->Rule7Toggle->set_isOn(false);
            EXPECT_TRUE(form->CheckDependency(item));
            EXPECT_FALSE(form->Rule8Toggle->get_isOn());
        }
        // Rule 7 is still off from the loop. Rule 8 stays on regardless, because "rule_6" is not a
        // name the check acts on.
        form->Rule8Toggle->set_isOn(true);
        item->parameters->at(0) = Str("rule_6");
        EXPECT_FALSE(form->CheckDependency(item));
        EXPECT_TRUE(form->Rule8Toggle->get_isOn());
        // Two names with two checks make four, and the check that returned false makes the fifth:
        // it refreshes too.
        EXPECT_EQ(s_Refreshes, 5);
        form->OnToggleChanged(true);
        EXPECT_EQ(s_Refreshes, 6);
    }
}
