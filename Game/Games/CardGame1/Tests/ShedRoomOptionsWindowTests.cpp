// The two-seat room options window: its readers over the toggle groups and the option text
// and count it writes into the room rules.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Games/CardGame1/ShedRoomOptionsWindow.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/UI/Widgets/Toggle.h"

namespace shed_room_options_window_tests
{
using namespace game_test;
using game::ShedRoomOptionsWindow;
using MorvaEngine::UI::Toggle;

namespace
{
    class ShedRoomOptionsWindowTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            window = AddScript<ShedRoomOptionsWindow>("ShedRoomOptions");
            window->countToggles = Toggles(2);
            window->modeToggles = Toggles(2);
            window->ruleToggles = Toggles(2);
            window->extraToggles = Toggles(1);
            window->pairToggles = Toggles(2);
            window->pairGroup = Engine().CreateGameObject("PairGroup");
        }
        // Each toggle is switched off explicitly, so a test starts from a known state whatever a
        // new toggle's default is.
        ShedRoomOptionsWindow::Toggles Toggles(int32_t n)
        {
            ShedRoomOptionsWindow::Toggles t = Array<Ref<Toggle>>::New(n);
            for (int32_t i = 0; i < n; ++i)
            {
                t->at(i) = AddScript<Toggle>("Toggle");
                t->at(i)->set_isOn(false);
            }
            return t;
        }
        // "10" turns the first toggle of a group on and the second off.
        static void Set(const ShedRoomOptionsWindow::Toggles& toggles, const char* on)
        {
            // The string needs one character for each toggle in the group. Any character other
            // than '1' means off.
            for (int32_t i = 0; i < toggles->get_Length(); ++i)
                toggles->at(i)->set_isOn(on[i] == '1');
        }
        void TearDown() override
        {
            // The static reference outlives the fixture object, so it is cleared before the base
            // class tears down; otherwise it would keep the window reachable after the test.
            window = nullptr;
            GameTest::TearDown();
        }
        // Static storage is a root: the collector never scans a fixture's own members.
        static inline Ref<ShedRoomOptionsWindow> window;
    };

    TEST_F(ShedRoomOptionsWindowTest, TheReadersFollowTheirToggleGroups)
    {
        // The step is read from the window, so the wanted counts are multiples of it and hold for
        // any step size.
        const int32_t base = window->RoundsStep();
        struct Case
        {
            const char *count, *mode, *rule, *extra;
            int32_t wantCount, wantMode, wantRule, wantExtra;
        };
        // For count and mode the first toggle wins when both are on, as the "11" case shows, and
        // no toggle on has a value of its own: four steps and mode 3. The rule depends on the
        // second toggle alone, so "11" gives 1 and "00" gives 0.
        for (const Case& c : { Case{ "10", "10", "10", "1", base, 0, 0, 1 }, Case{ "11", "11", "01", "0", base, 0, 1, 0 },
                               Case{ "01", "01", "11", "0", base * 2, 1, 1, 0 }, Case{ "00", "00", "00", "0", base * 4, 3, 0, 0 } })
        {
            Set(window->countToggles, c.count);
            Set(window->modeToggles, c.mode);
            Set(window->ruleToggles, c.rule);
            Set(window->extraToggles, c.extra);
            EXPECT_EQ(window->GetCount(), c.wantCount) << c.count;
            EXPECT_EQ(window->GetMode(), c.wantMode) << c.mode;
            EXPECT_EQ(window->GetRule(), c.wantRule) << c.rule;
            EXPECT_EQ(window->GetExtra(), c.wantExtra) << c.extra;
        }
    }

    TEST_F(ShedRoomOptionsWindowTest, ThePairRuleIsZeroWhileItsGroupIsHidden)
    {
        struct Case
        {
            const char* pair;
            bool shown;
            int32_t rule;
        };
        // The two toggles add up as bits, the first worth 1 and the second 2, so both on make 3.
        // The last case leaves both on and hides the group, which shows that the toggles' own
        // state does not matter then.
        for (const Case& c : { Case{ "11", true, 3 }, Case{ "10", true, 1 }, Case{ "01", true, 2 }, Case{ "00", true, 0 }, Case{ "11", false, 0 } })
        {
            Set(window->pairToggles, c.pair);
            window->pairGroup->SetActive(c.shown);
            EXPECT_EQ(window->GetPairRule(), c.rule) << c.pair << " " << c.shown;
        }
    }

    TEST_F(ShedRoomOptionsWindowTest, TheRulesGetTheOptionDigitsTheCountAndThePlayerCountsOfTheMode)
    {
        struct Case
        {
            const char *mode, *rule, *pair, *extra;
            const char* text;
            int32_t players;  // 0: left as they were
        };
        // The text has one digit each for the mode, the rule, the first pair toggle, the second
        // pair toggle and the extra. The pair goes in as two digits, not as its sum: in the first
        // case mode 0, rule 1, pair "11" and extra 1 give "01111". With no mode toggle on, the
        // text starts with 3.
        for (const Case& c : { Case{ "10", "01", "11", "1", "01111", 3 }, Case{ "01", "00", "10", "0", "10100", 4 },
                               Case{ "00", "00", "01", "1", "30011", 0 } })
        {
            Set(window->countToggles, "01");
            Set(window->modeToggles, c.mode);
            Set(window->ruleToggles, c.rule);
            Set(window->pairToggles, c.pair);
            Set(window->extraToggles, c.extra);
            // Starts out null for each case and is filled in through the reference, so no player
            // count carries over from the case before. That matters for the last case, which
            // expects both counts still at 0.
            Ref<game::RoomRule> rules;
            ASSERT_TRUE(window->FillRules(rules));
            ASSERT_NE(rules.Get(), nullptr);
            EXPECT_EQ(Utf8(rules->OptionText), c.text);
            // The second count toggle is on in every case, which stands for two steps.
            EXPECT_EQ(rules->TotalRounds, window->RoundsStep() * 2);
            EXPECT_EQ(rules->RuleValueA, c.players) << c.text;
            EXPECT_EQ(rules->SecondRuleValue, c.players) << c.text;
        }
    }
}
}
