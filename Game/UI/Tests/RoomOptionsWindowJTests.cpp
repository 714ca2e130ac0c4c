// Room options window J: three variants, its price choice, the count below the rounds and
// the interlocked option groups.
#include "Game/UI/Tests/Support/RoomWindowFixture.h"

#include "Game/Common/UiItem.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/UI/RoomOptionPositions.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace room_options_window_j_tests
{

namespace
{
    using namespace room_window_test;
    using game::RoomOptionsWindowJ;
    namespace texts = game::room_option_texts;
    namespace positions = game::room_option_positions;

    // Exercises window J, whose selected variant decides which toggles are written to and read
    // from the option text. OnItemValue picks the variant and comes first in most tests, since the
    // fills and clicks after it depend on that choice. SetUp gives the window the controls of all
    // three variants at once, plus tabs, a frame and a container on the controller. Results are
    // read from the rules, the recorded costs, the notices and the log lines.
    class WindowJTest : public RoomWindowTest
    {
    protected:
        void SetUp() override
        {
            RoomWindowTest::SetUp();
            w = Window<RoomOptionsWindowJ>();
            w->VariantTabs = Array<Ref<MorvaEngine::Component>>::New(3);
            for (int32_t i = 0; i < 3; ++i)
            {
                Ref<room_test::SeatView> tab = Child<room_test::SeatView>("Tab");
                RectOf(tab)->set_sizeDelta(MorvaEngine::Vector2(10.0f, 10.0f));
                w->VariantTabs->at(i) = tab;
            }
            w->VariantFrame = RectOf(Child<room_test::SeatView>("Frame"));
            controller->OptionsContainer = RectOf(Child<room_test::SeatView>("Container"));
            w->RoundToggles = NewToggles(4);
            w->ResetToggle = NewToggle();
            w->ThirdFlagToggle = NewToggle();
            w->Position16Toggles = NewToggles(2);
            w->CountInputA = NewInput();
            w->Position32TogglesA = NewToggles(2);
            w->OptionGroupA = NewToggles(8);
            w->Position31Toggles = NewToggles(3);
            w->Position33Toggles = NewToggles(2);
            w->Position10ToggleA = NewToggle();
            w->Position32TogglesB = NewToggles(2);
            w->Position3Toggle = NewToggle();
            w->CountInputB = NewInput();
            w->Position10ToggleB = NewToggle();
            w->OptionGroupC = NewToggles(5);
            w->CountInputC = NewInput();
            w->Position10ToggleC = NewToggle();
        }
        void TearDown() override
        {
            w = nullptr;
            RoomWindowTest::TearDown();
        }
        Ref<game::UiItem> Item(const std::string& name) { return Child<game::UiItem>(name.c_str()); }
        // Starts from fresh rules, so the returned text shows one fill only. A refused fill is
        // recorded as a failure, but the rules are still returned.
        Ref<game::RoomRule> Fill()
        {
            Ref<game::RoomRule> rules = Rules();
            EXPECT_TRUE(w->FillRules(rules));
            return rules;
        }

        Ref<RoomOptionsWindowJ> w;
    };

    TEST_F(WindowJTest, EachVariantsOptionsRoundTripThroughShowRoom)
    {
        // All of kJ is taken as owned for each variant, although a variant has toggles for only
        // part of it.
        std::vector<int32_t> owned(positions::kJ, positions::kJ + sizeof(positions::kJ) / sizeof(int32_t));
        {
            SCOPED_TRACE("variant 0");
            // The variant must be set before the round trip, because the list of toggles below
            // fits this variant alone.
            w->OnItemValue(0);
            // rounds 0-3, p16 4-5, p32 6-7, group 8-15, p31 16-18, p33 19-20, p10 21, third 22, second 23
            const std::vector<ToggleRef> t = Flat({ w->RoundToggles, w->Position16Toggles, w->Position32TogglesA, w->OptionGroupA, w->Position31Toggles, w->Position33Toggles },
                                                  { w->Position10ToggleA, w->ThirdFlagToggle, w->SecondOptionToggle });
            // In the second list, 9, 10 and 13 are OptionGroupA[1], [2] and [5]: the group starts
            // at index 8, and several of its elements may be on together.
            RoundTrip(w, t, { { 0, 4, 6, 8, 16, 19 }, { 1, 5, 7, 9, 10, 13, 17, 20, 21, 22 }, { 3, 4, 6, 11, 12, 14, 15, 18, 19, 23 } }, owned);
        }
        {
            SCOPED_TRACE("variant 1");
            w->OnItemValue(1);
            // Rounds 0-3, p16 4-5, p32 6-7, position 3 at 8, position 10 at 9. The third and
            // second flags take no part in this variant's lists.
            const std::vector<ToggleRef> t = Flat({ w->RoundToggles, w->Position16Toggles, w->Position32TogglesB }, { w->Position3Toggle, w->Position10ToggleB });
            RoundTrip(w, t, { { 0, 4, 6 }, { 2, 5, 7, 8, 9 } }, owned);
        }
        {
            SCOPED_TRACE("variant 2");
            w->OnItemValue(2);
            // Rounds 0-3, p16 4-5, group C 6-10, position 10 at 11. The list { 1, 5, 7, 8, 11 }
            // therefore has OptionGroupC[1] and [2] on together.
            const std::vector<ToggleRef> t = Flat({ w->RoundToggles, w->Position16Toggles, w->OptionGroupC }, { w->Position10ToggleC });
            RoundTrip(w, t, { { 0, 4, 6 }, { 1, 5, 7, 8, 11 }, { 3, 4, 9, 10, 11 } }, owned);
        }
    }

    TEST_F(WindowJTest, VariantOneAndThePosition10Toggle)
    {
        w->OnItemValue(1);
        std::string text = Option(Fill());
        EXPECT_EQ(text.substr(8, 2), "11");
        EXPECT_EQ(text.substr(25, 4), "0000");
        EXPECT_EQ(text[0], '0');
        EXPECT_EQ(text[1], '1');
        EXPECT_EQ(text[10], '1');
        EXPECT_EQ(text[11], '0');  // unchanged
        // Switched off, the toggle writes '1' at 10 and leaves 11 alone. Switched on, it writes
        // '4' at both.
        w->Position10ToggleB->set_isOn(true);
        text = Option(Fill());
        EXPECT_EQ(text.substr(10, 2), "44");

        // Reading is wider than writing: 0, 1 and 2 show the toggle off, while 3, 4, 5 and 9 show
        // it on, though a fill writes just '1' or '4'.
        for (char digit : std::string("0123459"))
        {
            w->Position10ToggleB->set_isOn(false);
            Ref<game::RoomRule> rules = Rules();
            // Ten zeros come first, so the digit stands at position 10.
            rules->OptionText = Str((std::string(10, '0') + digit + std::string(30, '0')).c_str());
            rules->TotalRounds = 8;
            rules->Settings = Array<Ref<System::String>>::New(2);
            // The first setting carries the variant as text. "1" selects the variant that
            // Position10ToggleB belongs to.
            rules->Settings->at(0) = Str("1");
            rules->Settings->at(1) = Str("2");
            controller->PrefillGameId = kGame;
            w->ShowRoom(Room(rules));
            EXPECT_EQ(w->Position10ToggleB->get_isOn(), digit > '2') << digit;
        }
    }

    TEST_F(WindowJTest, TheCountMustStayBelowTheRoundsAndPricesFollowThePremiumChoice)
    {
        w->OnItemValue(0);
        w->RoundToggles->at(0)->set_isOn(true);  // 8 rounds
        // These two choices stay on their first toggles for the whole test. PremiumSelected is
        // false further down with both still on, so what raises it here is the count or
        // OptionGroupA.
        w->Position31Toggles->at(0)->set_isOn(true);
        w->Position33Toggles->at(0)->set_isOn(true);
        // The limit is strict: with 8 rounds a count of 8 is refused with one notice, and 7 is the
        // highest that passes.
        w->CountInputA->set_text(Str("8"));
        Ref<game::RoomRule> rules = Rules();
        EXPECT_FALSE(w->FillRules(rules));
        ASSERT_EQ(game::NoticeService::get_ShownTexts()->get_Count(), 1);
        EXPECT_EQ(Utf8(game::NoticeService::get_ShownTexts()->get_Item(0)), texts::kCountNotBelowRounds);
        w->CountInputA->set_text(Str("7"));
        EXPECT_TRUE(w->FillRules(rules));
        EXPECT_TRUE(w->PremiumSelected());  // a count above 0

        // An empty count no longer asks for the premium price, which leaves the decision to
        // OptionGroupA.
        w->CountInputA->set_text(Str(""));
        w->OptionGroupA->at(2)->set_isOn(true);
        EXPECT_FALSE(w->PremiumSelected());  // only element 2: the standard price
        w->OptionGroupA->at(3)->set_isOn(true);
        EXPECT_TRUE(w->PremiumSelected());

        // The premium choice is on and the rounds are 8. The costs match 8 / 2 = 4 and 8 / 3 = 2
        // with the remainder dropped, and a price of 0 gives 0 instead of a division by zero.
        const struct
        {
            int32_t price, cost;
        } cases[] = { { 2, 4 }, { 3, 2 }, { 0, 0 } };
        for (const auto& c : cases)
        {
            Costs().clear();
            entry->CostValue = c.price;
            w->RefreshCost();
            ASSERT_EQ(Costs().size(), 1u);
            EXPECT_EQ(Costs()[0].cost, c.cost) << c.price;
        }
    }

    TEST_F(WindowJTest, ClicksInterlockTheOptionsAndVariantOneHasNoGroup)
    {
        w->OnItemValue(0);
        for (int32_t k = 5; k < 8; ++k)
            w->OptionGroupA->at(k)->set_isOn(true);
        // This click turns elements 5 and 6 off, spares 7 and switches Position33Toggles[0] on.
        // Starting with all three on shows which ones it touches.
        EXPECT_TRUE(w->OnClick(Item(std::string(texts::kClickNamesJ[1]) + "#2"), 1));
        EXPECT_FALSE(w->OptionGroupA->at(5)->get_isOn());
        EXPECT_FALSE(w->OptionGroupA->at(6)->get_isOn());
        EXPECT_TRUE(w->OptionGroupA->at(7)->get_isOn());
        EXPECT_TRUE(w->Position33Toggles->at(0)->get_isOn());

        for (int32_t k = 0; k < 8; ++k)
            w->OptionGroupA->at(k)->set_isOn(true);
        // Of the eight elements only the first survives this click. All are set beforehand so that
        // each one cleared is visible.
        EXPECT_TRUE(w->OnClick(Item(texts::kClickNamesJ[2]), 1));
        for (int32_t k = 0; k < 8; ++k)
            EXPECT_EQ(w->OptionGroupA->at(k)->get_isOn(), k == 0) << k;
        EXPECT_TRUE(w->OnClick(Item(texts::kClickNamesJ[0]), 0));  // off: nothing changes, still handled
        EXPECT_TRUE(w->OptionGroupA->at(0)->get_isOn());

        // Variant 1: every group reaction is a no-op that still refreshes and answers true.
        w->OnItemValue(1);
        for (int32_t index : { 0, 2, 3, 4, 5 })
        {
            // Cleared in each pass, so the count of 1 is this click's own refresh.
            Costs().clear();
            EXPECT_TRUE(w->OnClick(Item(texts::kClickNamesJ[index]), 1)) << index;
            EXPECT_EQ(Costs().size(), 1u) << index;
        }
        Costs().clear();
        // Unlike window D, this window doesn't refresh the cost for a name it doesn't know.
        EXPECT_FALSE(w->OnClick(Item("unknown"), 1));
        EXPECT_TRUE(Costs().empty());  // no refresh
        // The name was handled a moment ago. With the window's object inactive, the same click is
        // answered with false.
        w->get_gameObject()->SetActive(false);
        EXPECT_FALSE(w->OnClick(Item(texts::kClickNamesJ[0]), 1));
    }

    TEST_F(WindowJTest, ShowRoomRepairsRoundsAndVariants)
    {
        Ref<game::RoomRule> rules = Rules();
        // 40 matches none of the four round toggles, so the first one is switched on and the
        // mismatch is logged.
        rules->TotalRounds = 40;
        rules->Settings = Array<Ref<System::String>>::New(2);
        rules->Settings->at(0) = Str("x");
        rules->Settings->at(1) = Str("2");
        controller->PrefillGameId = kGame;
        w->ShowRoom(Room(rules));
        EXPECT_TRUE(Logged(2, "rounds off the toggles"));
        EXPECT_TRUE(w->RoundToggles->at(0)->get_isOn());
        EXPECT_EQ(w->Variant, 0);  // not an integer: 0

        LevelLines().clear();
        // Tab indexes run from 0 to 2, so 3 is the first one out of range. It is logged and the
        // variant reads 0 afterwards.
        w->OnItemValue(3);  // the number of tabs
        EXPECT_TRUE(Logged(2, "no variant tab 3"));
        EXPECT_EQ(w->Variant, 0);

        // Another game's pre-fill stops even for the user's own room, without a refresh.
        Costs().clear();
        // The toggle was left on by the 40-round repair. It is switched off so that the next
        // ShowRoom starts with no round chosen there.
        w->RoundToggles->at(0)->set_isOn(false);
        // Showing 16 rounds would switch RoundToggles[1] on, so that toggle staying off proves the
        // rules were not shown.
        rules->TotalRounds = 16;
        controller->PrefillGameId = kGame + 1;
        w->ShowRoom(Room(rules, true));
        // The form is locked all the same: the early stop skips the rules, not the lock for the
        // user's own room.
        EXPECT_FALSE(w->FormGroup->get_blocksRaycasts());
        EXPECT_FALSE(w->RoundToggles->at(1)->get_isOn());
        EXPECT_EQ(Costs().size(), 1u);  // the variant's own refresh only
    }
}

}  // namespace room_options_window_j_tests
