// Room options windows F to L: their option positions round trip, their writes and costs.
#include "Game/UI/Tests/Support/RoomWindowFixture.h"

#include <algorithm>

#include "Game/Session/Pack/PackRecords.h"
#include "Game/UI/RoomOptionPositions.h"

namespace room_options_windows_fl_tests
{

namespace
{
    using namespace room_window_test;
    namespace positions = game::room_option_positions;
    using game::RoomOptionsWindowF;
    using game::RoomOptionsWindowG;
    using game::RoomOptionsWindowH;
    using game::RoomOptionsWindowI;
    using game::RoomOptionsWindowK;
    using game::RoomOptionsWindowL;

    // Copies the table's written positions, held as a pointer and a count, into the vector that
    // RoundTrip takes as its last argument. The owned positions therefore come from the same table
    // the shortest-text test reads.
    std::vector<int32_t> Owned(const positions::Positions& p) { return std::vector<int32_t>(p.written, p.written + p.writtenCount); }

    // Each builder makes one window and fills by hand the toggle arrays and inputs that window
    // reads. The array lengths fix which indexes the tests may use. CommonOptionToggle and
    // SecondOptionToggle are not assigned here, so tests that use them depend on Window<>() for
    // them.
    class WindowsFToLTest : public RoomWindowTest
    {
    protected:
        Ref<RoomOptionsWindowF> F()
        {
            Ref<RoomOptionsWindowF> w = Window<RoomOptionsWindowF>();
            w->RoundToggles = NewToggles(4);
            w->ThirdFlagToggle = NewToggle();
            w->ChoiceToggles = NewToggles(4);
            w->FixedToggle = NewToggle();
            w->RoundsInput = NewInput();
            w->Position6Toggle = NewToggle();
            w->Position5Toggle = NewToggle();
            return w;
        }
        // Window G needs more than toggles: selecting a variant activates one of three tabs and
        // resizes a container, so the tabs, the frame and the container all need real rectangles.
        Ref<RoomOptionsWindowG> G()
        {
            Ref<RoomOptionsWindowG> w = Window<RoomOptionsWindowG>();
            w->VariantTabs = Array<Ref<MorvaEngine::Component>>::New(3);
            for (int32_t i = 0; i < 3; ++i)
            {
                Ref<room_test::SeatView> tab = Child<room_test::SeatView>("Tab");
                // The tabs get heights of 20, 40 and 60, all different, so a container height
                // shows which tab it was computed from.
                RectOf(tab)->set_sizeDelta(MorvaEngine::Vector2(10.0f, 20.0f * (float)(i + 1)));
                w->VariantTabs->at(i) = tab;
            }
            w->VariantFrame = RectOf(Child<room_test::SeatView>("Frame"));
            w->VariantFrame->set_sizeDelta(MorvaEngine::Vector2(300.0f, 100.0f));
            // The container belongs to the shared controller and not to the window, so it must be
            // in place before a test selects a variant.
            controller->OptionsContainer = RectOf(Child<room_test::SeatView>("Container"));
            w->RoundToggles = NewToggles(4);
            w->FixedToggle = NewToggle();
            w->ThirdFlagToggle = NewToggle();
            w->RoundsInput = NewInput();
            // Six toggles stand for the one character at position 31. The write test below turns
            // all six on to see which one decides.
            w->Position31Toggles = NewToggles(6);
            w->Position34Toggles = NewToggles(2);
            w->Position32Toggles = NewToggles(2);
            return w;
        }
        Ref<RoomOptionsWindowH> H()
        {
            Ref<RoomOptionsWindowH> w = Window<RoomOptionsWindowH>();
            w->RoundToggles = NewToggles(4);
            w->FixedToggle = NewToggle();
            w->RoundsInput = NewInput();
            w->Position25Toggles = NewToggles(2);
            w->ThirdFlagToggle = NewToggle();
            w->Position26Toggles = NewToggles(2);
            return w;
        }
        Ref<RoomOptionsWindowI> I()
        {
            Ref<RoomOptionsWindowI> w = Window<RoomOptionsWindowI>();
            w->RoundToggles = NewToggles(4);
            w->FixedToggle = NewToggle();
            w->RoundsInput = NewInput();
            w->Position26Toggles = NewToggles(2);
            w->ThirdFlagToggle = NewToggle();
            w->Position16Toggles = NewToggles(2);
            w->Position14Toggles = NewToggles(3);
            return w;
        }
        Ref<RoomOptionsWindowK> K()
        {
            Ref<RoomOptionsWindowK> w = Window<RoomOptionsWindowK>();
            w->RoundToggles = NewToggles(4);
            w->FixedToggle = NewToggle();
            w->RoundsInput = NewInput();
            w->ThirdFlagToggle = NewToggle();
            w->Position25Toggles = NewToggles(2);
            w->Position4Toggles = NewToggles(3);
            w->Position3Toggles = NewToggles(3);
            w->Position26Toggles = NewToggles(2);
            return w;
        }
        Ref<RoomOptionsWindowL> L()
        {
            Ref<RoomOptionsWindowL> w = Window<RoomOptionsWindowL>();
            w->RoundToggles = NewToggles(4);
            w->FixedToggle = NewToggle();
            w->RoundsInput = NewInput();
            w->Position25Toggles = NewToggles(4);
            w->ThirdFlagToggle = NewToggle();
            return w;
        }
    };

    // For each window the toggles are flattened into one list, and each inner list of numbers
    // names the toggles that are on in one case. A case turns on one toggle from each group of
    // alternatives, since such a group shares one value, and adds the independent toggles it wants
    // to combine. Each window has its own scope and trace, so a failure names the window.
    TEST_F(WindowsFToLTest, OptionTextsRoundTripThroughShowRoom)
    {
        {
            SCOPED_TRACE("F");
            Ref<RoomOptionsWindowF> w = F();
            // rounds 0-3, choices 4-7, positions 5 and 6 (8, 9), common 10, second 11
            const std::vector<ToggleRef> t = Flat({ w->RoundToggles, w->ChoiceToggles }, { w->Position5Toggle, w->Position6Toggle, w->CommonOptionToggle, w->SecondOptionToggle });
            // Read { 1, 5, 8 } as the second round toggle, the second choice and the position 5
            // toggle. The last case turns on every independent toggle at once, so their writes
            // must not overwrite each other.
            RoundTrip(w, t, { { 0, 4 }, { 1, 5, 8 }, { 2, 6, 9, 10 }, { 3, 7, 8, 9, 10, 11 } }, Owned(positions::kWindowF));
        }
        {
            SCOPED_TRACE("G");
            Ref<RoomOptionsWindowG> w = G();
            // rounds 0-3, p31 4-9, p34 10-11, p32 12-13, third 14, second 15
            const std::vector<ToggleRef> t = Flat({ w->RoundToggles, w->Position31Toggles, w->Position34Toggles, w->Position32Toggles }, { w->ThirdFlagToggle, w->SecondOptionToggle });
            // The position 31 group starts at 4, so the four cases cover its elements 0, 1, 4 and
            // 5. The pairs for 34 and 32 are mixed differently between cases, which would expose
            // two positions being swapped.
            RoundTrip(w, t, { { 0, 4, 10, 12 }, { 1, 5, 11, 13, 14 }, { 2, 8, 10, 13, 15 }, { 3, 9, 11, 12, 14, 15 } }, Owned(positions::kWindowG));
        }
        {
            SCOPED_TRACE("H");
            Ref<RoomOptionsWindowH> w = H();
            const std::vector<ToggleRef> t = Flat({ w->RoundToggles, w->Position25Toggles, w->Position26Toggles }, { w->SecondOptionToggle });
            // The flat order is rounds 0-3, position 25 at 4-5, position 26 at 6-7 and the second
            // option at 8. The last case, { 3, 4, 7, 8 }, takes different elements from the two
            // pairs.
            RoundTrip(w, t, { { 0, 4, 6 }, { 1, 5, 7 }, { 3, 4, 7, 8 } }, Owned(positions::kWindowH));
        }
        {
            SCOPED_TRACE("I");
            Ref<RoomOptionsWindowI> w = I();
            // rounds 0-3, p26 4-5, p16 6-7, p14 8-10, second 11
            const std::vector<ToggleRef> t = Flat({ w->RoundToggles, w->Position26Toggles, w->Position16Toggles, w->Position14Toggles }, { w->SecondOptionToggle });
            // Position 14 has three alternatives, and the three cases take one each (8, 9 and 10).
            // The third flag toggle is left out of the flat list, so this round trip says nothing
            // about it.
            RoundTrip(w, t, { { 0, 4, 6, 8 }, { 1, 5, 7, 9, 11 }, { 2, 4, 7, 10 } }, Owned(positions::kWindowI));
        }
        {
            SCOPED_TRACE("K");
            Ref<RoomOptionsWindowK> w = K();
            // rounds 0-3, p25 4-5, p4 6-8, p3 9-11, p26 12-13, third 14, second 15
            const std::vector<ToggleRef> t = Flat({ w->RoundToggles, w->Position25Toggles, w->Position4Toggles, w->Position3Toggles, w->Position26Toggles }, { w->ThirdFlagToggle, w->SecondOptionToggle });
            // Positions 4 and 3 have three alternatives each, so three cases are enough to turn on
            // every element of both groups once.
            RoundTrip(w, t, { { 0, 4, 6, 9, 12 }, { 1, 5, 7, 10, 13, 14 }, { 2, 4, 8, 11, 12, 15 } }, Owned(positions::kWindowK));
        }
        {
            SCOPED_TRACE("L");
            Ref<RoomOptionsWindowL> w = L();
            const std::vector<ToggleRef> t = Flat({ w->RoundToggles, w->Position25Toggles }, { w->SecondOptionToggle });
            // The flat order is rounds 0-3, position 25 at 4-7 and the second option at 8. Four
            // cases pair each round toggle with the position 25 toggle of the same index.
            RoundTrip(w, t, { { 0, 4 }, { 1, 5, 8 }, { 2, 6 }, { 3, 7, 8 } }, Owned(positions::kWindowL));
        }
    }

    // Looks at the values FillRules writes, where the round trip only looks at toggles. A value
    // that is written and read back wrongly in the same way would pass there and fail here.
    TEST_F(WindowsFToLTest, WindowWritesTheirPlayerCountsAndVariantPositions)
    {
        Ref<RoomOptionsWindowF> f = F();
        const struct
        {
            bool second;
            int32_t players;
            char at2;
        } fCases[] = { { true, 4, '1' }, { false, 3, '0' } };
        for (const auto& c : fCases)
        {
            // Only choice 1 is switched, on one reused window. The off case comes second, so it
            // also shows that the player count falls back from 4 to 3 and position 2 from '1' to
            // '0'.
            f->ChoiceToggles->at(1)->set_isOn(c.second);
            Ref<game::RoomRule> rules = Rules();
            ASSERT_TRUE(f->FillRules(rules));
            EXPECT_EQ(rules->RuleValueA, c.players);
            EXPECT_EQ(rules->SecondRuleValue, c.players);
            EXPECT_EQ(Option(rules)[2], c.at2);
        }

        Ref<RoomOptionsWindowG> g = G();
        // Variant 2 expects "2322", meaning '2' at 25, '3' at 26, '2' at 33 and '2' at 35.
        // Position 35 carries the variant's own digit in all three cases. The order 2, 0, 1 makes
        // the values go down as well as up on the same window.
        const struct
        {
            uint8_t variant;
            const char* chars;  // 25, 26, 33, 35
        } gCases[] = { { 2, "2322" }, { 0, "1210" }, { 1, "1321" } };
        for (const auto& c : gCases)
        {
            g->Variant = c.variant;
            Ref<game::RoomRule> rules = Rules();
            ASSERT_TRUE(g->FillRules(rules));
            const std::string text = Option(rules);
            EXPECT_EQ(std::string({ text[25], text[26], text[33], text[35] }), c.chars) << (int)c.variant;
            // The variant is also written as decimal text to the first settings field, which is
            // the field ShowRoom reads it back from.
            EXPECT_EQ(Utf8(rules->Settings->at(0)), std::to_string(c.variant));
            EXPECT_EQ(rules->RuleValueA, 4);
        }
        for (int32_t i = 0; i < 5; ++i)
            g->Position31Toggles->at(i)->set_isOn(true);
        g->Position31Toggles->at(5)->set_isOn(true);
        // All six toggles are on now, so the '0' at position 31 can only come from the order of
        // precedence inside FillRules.
        Ref<game::RoomRule> rules = Rules();
        ASSERT_TRUE(g->FillRules(rules));
        EXPECT_EQ(Option(rules)[31], '0');  // element 5 wins over 0 to 4

        Ref<RoomOptionsWindowK> k = K();
        k->Position3Toggles->at(2)->set_isOn(true);
        // The text is 60 characters of '7', a value the window does not write to the checked
        // positions, so an untouched position can be told from a written one.
        rules = Rules(60, '7');
        ASSERT_TRUE(k->FillRules(rules));
        EXPECT_EQ(Option(rules)[3], '1');
        EXPECT_EQ(Option(rules)[14], '7');  // left as it was
        // The toggle is switched off first. Otherwise it would still be on from the write, and the
        // check after ShowRoom would pass without anything being read from the text.
        AllOff({ k->Position3Toggles->at(2) });
        k->ShowRoom(Room(rules));
        EXPECT_TRUE(k->Position3Toggles->at(2)->get_isOn());
    }

    // Covers the two ways a variant gets chosen: directly through OnItemValue, and through
    // ShowRoom from the room's settings.
    TEST_F(WindowsFToLTest, VariantSelectionResizesTheContainerAndShowsOneTab)
    {
        Ref<RoomOptionsWindowG> g = G();
        g->OnItemValue(1);
        EXPECT_EQ(g->Variant, 1);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(g->VariantTabs->at(i)->get_gameObject()->get_activeSelf(), i == 1);
        const MorvaEngine::Vector2 size = controller->OptionsContainer->get_sizeDelta();
        EXPECT_FLOAT_EQ(size.x, 300.0f);
        // The width is the frame's 300. The height is the frame's 100 plus the 40 of tab 1, the
        // selected one; tab 0 would give 120 and tab 2 would give 160.
        EXPECT_FLOAT_EQ(size.y, 100.0f + 40.0f);
        ASSERT_FALSE(Costs().empty());  // and the cost is refreshed

        // ShowRoom takes the variant from the first score field while the pre-fill is ours.
        Ref<game::RoomRule> rules = Rules();
        // The round count stays the same for every ShowRoom call below, so the index error at the
        // end comes from the empty settings and not from the rounds.
        rules->TotalRounds = 8;
        rules->Settings = Array<Ref<System::String>>::New(2);
        const struct
        {
            const char* field;
            int32_t variant;
            bool logged;
        } cases[] = { { "2", 2, false }, { "3", 0, true }, { "-1", 0, true }, { "x", 0, true } };
        // With three variants, "2" is the highest one accepted. "3" is one past the end, "-1" is
        // below the start and "x" is no number; those three fall back to variant 0 and log a line.
        for (const auto& c : cases)
        {
            LevelLines().clear();
            rules->Settings->at(0) = Str(c.field);
            // The second field always holds a valid "2", so reading the wrong field would give
            // variant 2 in the cases that expect 0.
            rules->Settings->at(1) = Str("2");
            // Set again for each case because showing a room can use up the pre-fill id, as the
            // window L test shows, and the field is only read while the id matches this game.
            controller->PrefillGameId = kGame;
            g->ShowRoom(Room(rules));
            EXPECT_EQ(g->Variant, c.variant) << c.field;
            EXPECT_EQ(Logged(2, "variant"), c.logged) << c.field;
        }
        rules->Settings->at(0) = Str("2");
        controller->PrefillGameId = kGame + 1;  // another game's pre-fill: variant 0
        g->ShowRoom(Room(rules));
        EXPECT_EQ(g->Variant, 0);
        // An empty settings array is not treated like a bad value: with our own pre-fill, reading
        // element 0 raises instead of falling back to variant 0.
        rules->Settings = Array<Ref<System::String>>::New(0);
        controller->PrefillGameId = kGame;
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { g->ShowRoom(Room(rules)); }));
    }

    // The cost is reported through the fixture's Costs() list, one entry per refresh, so the list
    // is cleared before each part and its size is checked before an element is read.
    TEST_F(WindowsFToLTest, CostIsRoundsByThePremiumPriceAndFreeBeforeWindowFsDate)
    {
        Ref<RoomOptionsWindowH> h = H();
        h->RoundToggles->at(3)->set_isOn(true);  // 32 rounds
        // The cost is the rounds divided by the price, rounded down: 32 / 2 is 16 and 32 / 5 is 6.
        // A price of 0 gives cost 0 instead of a division by zero.
        const struct
        {
            int32_t price, cost;
        } cases[] = { { 2, 16 }, { 5, 6 }, { 0, 0 } };
        for (const auto& c : cases)
        {
            Costs().clear();
            entry->CostValue = c.price;
            h->RefreshCost();
            ASSERT_EQ(Costs().size(), 1u);
            EXPECT_EQ(Costs()[0].cost, c.cost) << c.price;
            EXPECT_EQ(Costs()[0].note, "");
        }
        // With no round toggle on, the result is the window's first step and not 0. That step is 8
        // here and 4 for window F below, so window F's second toggle means 8 rounds.
        h->RoundToggles->at(3)->set_isOn(false);
        EXPECT_EQ(h->RoundsFromToggles(), 8);  // none on: one step

        Ref<RoomOptionsWindowF> f = F();
        EXPECT_EQ(f->RoundsFromToggles(), 4);
        f->RoundToggles->at(1)->set_isOn(true);
        entry->CostValue = 4;
        Costs().clear();
        // The two clock values are one hour apart, on either side of the midnight that ends the
        // free period, so the boundary itself is tested. The clock must be set before each
        // refresh, which reads it.
        clock.SetLocal(System::DateTime(2018, 9, 19, 23, 0, 0));
        f->RefreshCost();
        clock.SetLocal(System::DateTime(2018, 9, 20, 0, 0, 0));
        f->RefreshCost();
        ASSERT_EQ(Costs().size(), 2u);
        EXPECT_EQ(Costs()[0].cost, 0);
        // The free note is put together from the month, a middle text, the last free day and an
        // end text.
        EXPECT_EQ(Costs()[0].note, std::string("9") + game::room_option_texts::kFreeNoteMiddle + "19" + game::room_option_texts::kFreeNoteEnd);
        // From midnight on the normal rule holds: 8 rounds at price 4 cost 2, and the note is
        // empty.
        EXPECT_EQ(Costs()[1].cost, 2);
        EXPECT_EQ(Costs()[1].note, "");
    }

    // The typed number is limited to the range from 0 to the rounds chosen by toggle. With 16
    // chosen, "99" becomes 16, "5" stays 5 and "-3" becomes 0. Text that is no number, or is
    // empty, counts as 0 and raises nothing.
    TEST_F(WindowsFToLTest, InputRoundsIsClampedToTheChosenRounds)
    {
        Ref<RoomOptionsWindowI> w = I();
        w->RoundToggles->at(1)->set_isOn(true);  // 16
        const struct
        {
            const char* text;
            int32_t rounds;
        } cases[] = { { "x", 0 }, { "-3", 0 }, { "99", 16 }, { "5", 5 }, { "", 0 } };
        for (const auto& c : cases)
        {
            w->RoundsInput->set_text(Str(c.text));
            EXPECT_EQ(w->InputRounds(), c.rounds) << c.text;
        }
    }

    TEST_F(WindowsFToLTest, ShowRoomLocksTheUsersRoomAndSkipsAnotherGamesPrefill)
    {
        Ref<RoomOptionsWindowL> w = L();
        Ref<game::RoomRule> rules = Rules();
        // The text has 25 zeros, then '3', then 10 zeros, 36 characters in all. The '3' therefore
        // sits at position 25 and selects element 3 of Position25Toggles.
        rules->OptionText = Str((std::string(25, '0') + "3" + std::string(10, '0')).c_str());
        rules->TotalRounds = 16;
        controller->PrefillGameId = kGame + 1;
        // Nothing is taken from the room here: the form stays usable, the toggle stays off and the
        // pre-fill id is kept for the game it belongs to. The single cost entry has an empty note,
        // so it is an ordinary refresh.
        w->ShowRoom(Room(rules));  // not the user's room, another game's pre-fill
        EXPECT_TRUE(w->FormGroup->get_blocksRaycasts());
        EXPECT_FALSE(w->Position25Toggles->at(3)->get_isOn());
        EXPECT_EQ(controller->PrefillGameId, kGame + 1);
        ASSERT_EQ(Costs().size(), 1u);
        EXPECT_EQ(Costs()[0].note, "");

        Costs().clear();
        w->ShowRoom(Room(rules, true));  // the user's room: shown whatever the pre-fill, no refresh
        EXPECT_FALSE(w->FormGroup->get_blocksRaycasts());
        EXPECT_TRUE(w->Position25Toggles->at(3)->get_isOn());
        EXPECT_TRUE(w->RoundToggles->at(1)->get_isOn());
        // The id still named another game before this call, so showing the user's own room resets
        // the pre-fill to -1 whichever game it was for.
        EXPECT_EQ(controller->PrefillGameId, -1);
        ASSERT_EQ(Costs().size(), 1u);
        EXPECT_EQ(Costs()[0].cost, 0);
        EXPECT_EQ(Costs()[0].note, game::room_option_texts::kShownNote);

        // Rounds off the toggles raise the index error; the lock is already in place.
        for (int32_t rounds : { 0, 40 })
        {
            // 16 rounds light toggle 1, so at 8 rounds a step 0 falls before the first toggle and
            // 40 falls one past the fourth.
            rules->TotalRounds = rounds;
            controller->PrefillGameId = kGame;
            EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { w->ShowRoom(Room(rules, true)); })) << rounds;
            EXPECT_FALSE(w->FormGroup->get_blocksRaycasts());
        }
        // A short text: L's single write gives the empty text.
        rules = Rules(10);
        // Position 25 lies beyond a text of 10 characters. FillRules still returns true and the
        // option text becomes empty, without the error other windows raise, which is why window L
        // has no entry in the shortest-text test below.
        ASSERT_TRUE(w->FillRules(rules));
        EXPECT_EQ(Option(rules), "");
    }

    // Ties each window's writes to its positions table from both sides. If a window writes further
    // than its table says, the first fill raises; if the table claims more than the window needs,
    // the shorter text is accepted and the second check fails.
    TEST_F(WindowsFToLTest, TheShortestOptionTextIsTheOneThePositionsTableGives)
    {
        // A text one character shorter than the table's length raises the text builder's
        // out-of-range error.
        const auto check = [this](auto window, const positions::Positions& table) {
            const int32_t length = positions::MinLength(table);
            Ref<game::RoomRule> rules = Rules(length);
            EXPECT_TRUE(window->FillRules(rules)) << length;
            // Writing replaces characters in place, so the text must keep its length.
            EXPECT_EQ((int32_t)Option(rules).size(), length);
            rules = Rules(length - 1);
            EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>([&] { window->FillRules(rules); })) << length;
        };
        check(F(), positions::kWindowF);
        check(G(), positions::kWindowG);
        check(H(), positions::kWindowH);
        check(I(), positions::kWindowI);
        check(K(), positions::kWindowK);
        // No window is built for these three tables, so only their lengths are pinned. A position
        // added to or taken from a table can change its number here.
        EXPECT_EQ(positions::MinLength(positions::kWindowJ), 36);
        EXPECT_EQ(positions::MinLength(positions::kWindowE), 59);
        EXPECT_EQ(positions::MinLength(positions::kWindowC), 57);
    }
}

}  // namespace room_options_windows_fl_tests
