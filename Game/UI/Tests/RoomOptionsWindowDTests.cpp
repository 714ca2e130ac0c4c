// Room options window D: the full shape of windows A to E.
#include "Game/UI/Tests/Support/RoomWindowFixture.h"

#include "Game/Common/UiItem.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/UI/RoomOptionPositions.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace room_options_window_d_tests
{

namespace
{
    using namespace room_window_test;
    using game::RoomOptionsWindowD;
    namespace texts = game::room_option_texts;
    namespace positions = game::room_option_positions;

    // Drives window D both ways: toggles are set and written into a room's rules, and rules are
    // shown back on the toggles. SetUp gives the window its toggle groups and an extra panel with
    // an input, on top of what the base fixture builds. The tests read results from the rules,
    // from the recorded costs and from the notice list. Costs and notices pile up over a test, so
    // they are cleared before a count that should start from zero.
    class WindowDTest : public RoomWindowTest
    {
    protected:
        void SetUp() override
        {
            RoomWindowTest::SetUp();
            w = Window<RoomOptionsWindowD>();
            w->PlayerToggles = NewToggles(3);
            w->RoundToggles = NewToggles(3);
            w->ThirdFlagToggle = NewToggle();
            w->ChoiceTogglesA = NewToggles(3);
            w->ChoiceTogglesB = NewToggles(3);
            w->FlagTogglesA = NewToggles(3);
            w->FlagTogglesB = NewToggles(3);
            w->FlagTogglesC = NewToggles(3);
            w->ExtraPanel = Object("Extra");
            // The input is placed under the panel and not assigned to a window field here. The
            // fixture keeps its own reference so that tests can type into it.
            extra = ScriptUnder<MorvaEngine::UI::InputField>("ExtraInput", w->ExtraPanel);
            w->ExtraPanel->SetActive(false);
        }
        void TearDown() override
        {
            w = nullptr;
            extra = nullptr;
            RoomWindowTest::TearDown();
        }
        Ref<game::UiItem> Item(const std::string& name) { return Child<game::UiItem>(name.c_str()); }
        // Copies the texts out, so the result stays valid after the service's list is cleared.
        std::vector<std::string> Notices()
        {
            std::vector<std::string> shown;
            auto list = game::NoticeService::get_ShownTexts();
            for (int32_t i = 0; i < list->get_Count(); ++i)
                shown.push_back(Utf8(list->get_Item(i)));
            return shown;
        }

        Ref<RoomOptionsWindowD> w;
        Ref<MorvaEngine::UI::InputField> extra;
    };

    TEST_F(WindowDTest, OptionTextsRoundTripThroughShowRoom)
    {
        // players 0-2, rounds 3-5, A 6-8, B 9-11, flags 12-20, third 21, second 22
        const std::vector<ToggleRef> t = Flat({ w->PlayerToggles, w->RoundToggles, w->ChoiceTogglesA, w->ChoiceTogglesB, w->FlagTogglesA, w->FlagTogglesB, w->FlagTogglesC },
                                              { w->ThirdFlagToggle, w->SecondOptionToggle });
        // The end pointer is exclusive, so these are the first 14 entries of kD.
        std::vector<int32_t> owned = std::vector<int32_t>(positions::kD, positions::kD + 14);
        // Each inner list names the toggles that are on, by index into t. { 0, 3, 6, 9 } is the
        // first toggle of the players, rounds, A and B groups with all flags off. The last list
        // includes 20, which is FlagTogglesC[2], the toggle that brings in the extra count.
        RoundTrip(w, t, { { 0, 3, 6, 9 }, { 1, 4, 7, 10, 12, 16, 21 }, { 2, 5, 8, 11, 13, 14, 15, 17, 18, 19, 22 }, { 0, 5, 6, 11, 20, 21, 22 } }, owned);
    }

    TEST_F(WindowDTest, FillRulesWritesPlayersFactorAndTheExtraCount)
    {
        // No player toggle: '3' at 0, the counts kept.
        Ref<game::RoomRule> rules = Rules();
        // No round toggle is on either, and the total still comes out as 16, the number ShowRoom
        // maps to the third round toggle.
        ASSERT_TRUE(w->FillRules(rules));
        EXPECT_EQ(Option(rules)[0], '3');
        EXPECT_EQ(rules->RuleValueA, 7);
        EXPECT_EQ(rules->SecondRuleValue, 7);
        EXPECT_EQ(Utf8(rules->Settings->at(0)), texts::kScoreMarker);
        EXPECT_EQ(Utf8(rules->Settings->at(1)), "2.5");
        EXPECT_EQ(rules->TotalRounds, 16);

        // The fourfold rounds: cost 4 x price and '3' at 1.
        w->RoundToggles->at(2)->set_isOn(true);
        // The third player toggle stands for 5, so RuleValueA changes from the kept 7 to 5 in the
        // next fill.
        w->PlayerToggles->at(2)->set_isOn(true);
        w->RefreshCost();
        ASSERT_EQ(Costs().size(), 1u);
        EXPECT_EQ(Costs()[0].cost, 4 * 2);
        rules = Rules();
        ASSERT_TRUE(w->FillRules(rules));
        EXPECT_EQ(Option(rules)[1], '3');
        EXPECT_EQ(rules->RuleValueA, 5);

        // FlagTogglesC[2] off: '1' at 13, the extra input not read.
        extra->set_text(Str("9"));
        // The rules are made anew before each fill, so a digit left by an earlier fill can't
        // satisfy the check.
        rules = Rules();
        ASSERT_TRUE(w->FillRules(rules));
        EXPECT_EQ(Option(rules)[13], '1');
        EXPECT_TRUE(Notices().empty());

        w->FlagTogglesC->at(2)->set_isOn(true);
        w->ExtraPanel->SetActive(true);
        // With the toggle on, "4" is accepted, while "0", "5" and "x" are refused with a notice.
        // An empty text lies between the two: it gives a notice, but the fill succeeds with '1'.
        // The 0 in at13 is a filler for refused rows, where the whole text is compared instead.
        const struct
        {
            const char* text;
            bool ok;
            char at13;
            bool notice;
        } cases[] = { { "0", false, 0, true }, { "5", false, 0, true }, { "x", false, 0, true }, { "", true, '1', true }, { "4", true, '4', false } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.text);
            // Without this, the notice from "0" would still be listed when "4" is tried, and the
            // last row would fail.
            game::NoticeService::get_ShownTexts()->Clear();
            extra->set_text(Str(c.text));
            rules = Rules();
            EXPECT_EQ(w->FillRules(rules), c.ok);
            EXPECT_EQ(!Notices().empty(), c.notice);
            if (c.ok)
            {
                EXPECT_EQ(Option(rules)[13], c.at13);
            }
            else
            {
                EXPECT_EQ(Option(rules), std::string(60, '0'));  // the rules keep their text
            }
        }
        EXPECT_EQ(Utf8(extra->get_text()), "4");
        extra->set_text(Str(""));
        // Reading an empty input returns 1 and also writes the default text into the field, so the
        // player sees the value that is used.
        EXPECT_EQ(w->ReadExtraCount(), 1);
        EXPECT_EQ(Utf8(extra->get_text()), texts::kDefaultScore);
    }

    TEST_F(WindowDTest, CostIsPriceTimesTheRoundsFactor)
    {
        const int32_t factors[] = { 1, 2, 4 };
        for (int32_t i = 0; i < 3; ++i)
        {
            Costs().clear();
            // The third round toggle is never set here. In the last pass the first two are off,
            // and that alone gives the factor 4, so the cost is 2 * 4 = 8.
            w->RoundToggles->at(0)->set_isOn(i == 0);
            w->RoundToggles->at(1)->set_isOn(i == 1);
            w->RefreshCost();
            ASSERT_EQ(Costs().size(), 1u);
            EXPECT_EQ(Costs()[0].cost, 2 * factors[i]);
            EXPECT_EQ(w->PriceFactor, factors[i]);
        }
        w->MessageCallback = nullptr;
        w->RefreshCost();  // nobody to tell
    }

    TEST_F(WindowDTest, ShowRoomMapsRoundsAndLocksTheUsersRoom)
    {
        // 12 and 16 share the third toggle. 4 and 20 both end on the first one, and only the log
        // line tells the real match from the fallback.
        const struct
        {
            int32_t rounds, index;
            bool logged;
        } cases[] = { { 16, 2, false }, { 12, 2, false }, { 8, 1, false }, { 4, 0, false }, { 20, 0, true }, { 0, 0, true } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.rounds);
            LevelLines().clear();
            // ShowRoom is judged by which toggle is on, so one left from the previous case would
            // blur the result.
            AllOff(Flat({ w->RoundToggles }));
            Ref<game::RoomRule> rules = Rules();
            rules->TotalRounds = c.rounds;
            controller->PrefillGameId = kGame;
            w->ShowRoom(Room(rules));
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_EQ(w->RoundToggles->at(i)->get_isOn(), i == c.index);
            EXPECT_EQ(Logged(2, "rounds off the toggles"), c.logged);
            // Showing a room for its own game uses up the pre-fill, which is why the id is set
            // again in each pass.
            EXPECT_EQ(controller->PrefillGameId, -1);
        }

        // The user's room: not clickable, its rules shown, the fixed note, no refresh.
        Costs().clear();
        Ref<game::RoomRule> rules = Rules();
        // The '1' at position 0 selects PlayerToggles[1], the sign that the rules were really
        // shown.
        rules->OptionText = Str(("1" + std::string(59, '0')).c_str());
        // The pre-fill belongs to another game, yet the rules are shown because the user is in the
        // room. Window J stops in the same situation.
        controller->PrefillGameId = kGame + 1;
        w->ShowRoom(Room(rules, true));
        EXPECT_FALSE(w->FormGroup->get_blocksRaycasts());
        EXPECT_TRUE(w->PlayerToggles->at(1)->get_isOn());
        ASSERT_EQ(Costs().size(), 1u);
        EXPECT_EQ(Costs()[0].cost, 0);
        EXPECT_EQ(Costs()[0].note, texts::kShownNote);

        // Another game's pre-fill for a room the user is not in: nothing shown, the cost refreshed.
        Costs().clear();
        // PlayerToggles[1] is still on from the user's room and would make the next check fail.
        AllOff(Flat({ w->PlayerToggles }));
        controller->PrefillGameId = kGame + 1;
        w->ShowRoom(Room(rules));
        EXPECT_TRUE(w->FormGroup->get_blocksRaycasts());
        EXPECT_FALSE(w->PlayerToggles->at(1)->get_isOn());
        ASSERT_EQ(Costs().size(), 1u);
        EXPECT_EQ(Costs()[0].note, "");
        // The id stays, since the game it belongs to has not used it yet.
        EXPECT_EQ(controller->PrefillGameId, kGame + 1);
    }

    TEST_F(WindowDTest, ClicksAndInputsByName)
    {
        // An unknown name is answered with false but still refreshes the cost.
        EXPECT_FALSE(w->OnClick(Item("unknown"), 1));
        EXPECT_EQ(Costs().size(), 1u);  // refreshed once
        Costs().clear();
        // The name is recognised with the "#2" suffix on it. A handled click reports the cost
        // twice here, against once for an unknown name.
        EXPECT_TRUE(w->OnClick(Item(texts::kClickNamesC[15] + std::string("#2")), 1));
        EXPECT_EQ(Costs().size(), 2u);
        // The toggle and the click value are moved together: the panel opens when both are on and
        // closes when both are off.
        w->FlagTogglesC->at(2)->set_isOn(true);
        EXPECT_TRUE(w->OnClick(Item(texts::kClickNameD0), 1));
        EXPECT_TRUE(w->ExtraPanel->get_activeSelf());
        w->FlagTogglesC->at(2)->set_isOn(false);
        EXPECT_TRUE(w->OnItemClick(Item(texts::kClickNameD0), Box(false)));  // through the room screen's slot
        EXPECT_FALSE(w->ExtraPanel->get_activeSelf());
        EXPECT_EQ(RoomOptionsWindowD::ClickNames()->get_Count(), 17);

        Costs().clear();
        EXPECT_TRUE(w->OnInput(Item(texts::kScoreInputName), Str("3")));
        EXPECT_EQ(Costs().size(), 1u);
        EXPECT_FALSE(w->OnInput(Item("other"), Str("3")));
        EXPECT_FALSE(w->OnInput(nullptr, Str("3")));
        EXPECT_TRUE(w->OnEndEdit(Item(texts::kScoreInputName), Str("3")));
        // One cost comes from OnInput and one from OnEndEdit. The two refused calls between them,
        // one with a null item, added none.
        EXPECT_EQ(Costs().size(), 2u);
    }
}

}  // namespace room_options_window_d_tests
