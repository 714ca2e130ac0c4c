/*
 * Gives tests of room option windows a base class that builds a window with working controls and
 * gathers what it reports. Window wires the callback to the list behind Costs, which belongs to
 * the process and not to a test, so SetUp empties it before each test. Rules and Room supply the
 * data, and Room also changes the session's current room. RoundTrip ties these together: it sends
 * toggle states through FillRules into an option text and back through ShowRoom, using the flat
 * toggle order that Flat produces.
 */
#pragma once
// A room options window under test: its base controls, the reported costs, toggle arrays,
// rooms of a given option text and the round trip of FillRules into ShowRoom.
#include "Game/Session/Tests/Support/RoomFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/UI/RoomOptionTexts.h"
#include "Game/UI/RoomOptionsWindows.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Toggle.h"

namespace room_window_test
{
    using namespace room_test;
    using MorvaEngine::UI::Toggle;
    using ToggleRef = Ref<Toggle>;
    using Toggles = Ref<Array<ToggleRef>>;

    struct Cost
    {
        int32_t cost;
        std::string note;
    };
    inline std::vector<Cost>& Costs()
    {
        // One list exists for the whole test binary, so the callback, whose lambda captures
        // nothing, can still reach it.
        static std::vector<Cost> costs;
        return costs;
    }

    class RoomWindowTest : public RoomTest
    {
    protected:
        void SetUp() override
        {
            RoomTest::SetUp();
            Costs().clear();
            controller->PrefillGameId = kGame;
            entry->CostValue = 2;
            clock.SetLocal(System::DateTime(2024, 3, 1, 12, 0, 0));
        }

        template<class W>
        Ref<W> Window()
        {
            Ref<W> w = AddScript<W>("Window");
            w->CommonOptionToggle = NewToggle();
            w->SecondOptionToggle = NewToggle();
            w->RatioInput = Child<MorvaEngine::UI::InputField>("Score");
            w->RatioInput->set_text(Str("2.5"));
            w->FormGroup = Cast<MorvaEngine::CanvasGroup>(Engine().AddComponent(Object("Group"), ClassOf<MorvaEngine::CanvasGroup>()));
            // The cost kind is dropped here; a test sees just the cost and the note, in the order
            // of the calls.
            w->MessageCallback = game::RoomFormMessage::Create([](int32_t cost, game::CostKind, Ref<System::String> note) {
                Costs().push_back({ cost, Utf8(note) });
            });
            return w;
        }
        ToggleRef NewToggle() { return Child<Toggle>("Toggle"); }
        Toggles NewToggles(int32_t n)
        {
            Toggles t = Array<ToggleRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                t->at(i) = NewToggle();
            return t;
        }
        Ref<MorvaEngine::UI::InputField> NewInput() { return Child<MorvaEngine::UI::InputField>("Input"); }

        // Rules whose option text is n characters of c.
        static Ref<game::RoomRule> Rules(int32_t n = 60, char c = '0')
        {
            Ref<game::RoomRule> rules = New<game::RoomRule>();
            rules->OptionText = Str(std::string(n, c).c_str());
            rules->RuleValueA = 7;
            rules->SecondRuleValue = 7;
            return rules;
        }
        // A room of those rules, which the user is in or not; it is the session's current room.
        Ref<game::RoomInfo> Room(Ref<game::RoomRule> rules, bool mine = false)
        {
            // The single member gets the id kMe when mine is true and kMe + 1 otherwise.
            Ref<game::RoomInfo> room = MakeRoom("123", { { mine ? kMe : kMe + 1, "Member" } });
            room->Rules = rules;
            // Settings that a test has filled in itself are kept. The default "2.5" at index 1
            // equals the text Window puts into RatioInput.
            if (rules->Settings.Get() == nullptr)
            {
                rules->Settings = Array<Ref<System::String>>::New(2);
                rules->Settings->at(0) = Str("0");
                rules->Settings->at(1) = Str("2.5");
            }
            game::RoomSession::get_Instance()->CurrentRoom = room;
            return room;
        }
        static std::string Option(Ref<game::RoomRule> rules) { return Utf8(rules->OptionText); }
        static std::vector<bool> States(const std::vector<ToggleRef>& toggles)
        {
            std::vector<bool> on;
            for (const ToggleRef& t : toggles)
                on.push_back(t->get_isOn());
            return on;
        }
        static void AllOff(const std::vector<ToggleRef>& toggles)
        {
            for (const ToggleRef& t : toggles)
                t->set_isOn(false);
        }
        // Groups come first in the order given, then the singles: groups of 3 and 2 plus one
        // single get indexes 0 to 2, 3 to 4 and 5. The combos of RoundTrip count in this order.
        static std::vector<ToggleRef> Flat(std::initializer_list<Toggles> groups, std::initializer_list<ToggleRef> singles = {})
        {
            std::vector<ToggleRef> all;
            for (const Toggles& g : groups)
                for (int32_t i = 0; i < g->get_Length(); ++i)
                    all.push_back(g->at(i));
            all.insert(all.end(), singles.begin(), singles.end());
            return all;
        }
        // Each combination (indexes of the toggles on): FillRules, all off, ShowRoom of those
        // rules, the same toggles on again; positions outside owned stay '0'.
        template<class W>
        void RoundTrip(Ref<W> window, const std::vector<ToggleRef>& toggles, const std::vector<std::vector<int32_t>>& combos,
                       const std::vector<int32_t>& owned)
        {
            for (const auto& combo : combos)
            {
                std::string name;
                for (int32_t i : combo)
                    name += std::to_string(i) + " ";
                SCOPED_TRACE("on: " + name);
                AllOff(toggles);
                for (int32_t i : combo)
                    toggles[i]->set_isOn(true);
                // Read back from the toggles instead of taken from combo, so a toggle that changed
                // in reaction to another is compared in its real state.
                const std::vector<bool> before = States(toggles);
                Ref<game::RoomRule> rules = Rules();
                // A failure here leaves RoundTrip at once, and the remaining combinations are not
                // run.
                ASSERT_TRUE(window->FillRules(rules));
                const std::string text = Option(rules);
                for (int32_t i = 0; i < (int32_t)text.size(); ++i)
                {
                    // Rules() fills the text with '0', so another character at a position outside
                    // owned was written by FillRules.
                    if (std::find(owned.begin(), owned.end(), i) == owned.end())
                    {
                        EXPECT_EQ(text[i], '0') << "position " << i;
                    }
                }
                // Without this the toggles would still show the combination, and a ShowRoom that
                // did nothing would pass.
                AllOff(toggles);
                // The previous pass left -1 here; setting it again makes the check below prove
                // that this ShowRoom call cleared it.
                controller->PrefillGameId = kGame;
                window->ShowRoom(Room(rules));
                EXPECT_EQ(States(toggles), before) << text;
                EXPECT_EQ(controller->PrefillGameId, -1);
            }
        }

        TestClock clock;
    };
}
