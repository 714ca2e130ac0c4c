// The lobby's small panels: the keyed panel's rebuild, the item panel's selection by key and
// the daily-info holder's today test on the test clock.
#include "Game/UI/LobbyPanels.h"
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/UiItem.h"
#include "Managed/UI/Widgets/Text.h"

namespace lobby_panels_tests
{
    using namespace game_test;

    Ref<System::String> S(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

    class LobbyPanelsTest : public GameTest
    {
    protected:
        void TearDown() override
        {
            game::KeyedPanel::texts = nullptr;
            game::DailyInfoHolder::ResetForTests();
            GameTest::TearDown();
        }
    };

    TEST_F(LobbyPanelsTest, AKeyedPanelRebuildsForANewKeyOnly)
    {
        game::KeyedPanel::texts = Array<Ref<System::String>>::New(2);
        game::KeyedPanel::texts->at(0) = S("zero");
        game::KeyedPanel::texts->at(1) = S("one");
        Ref<game::KeyedPanel> panel = AddScript<game::KeyedPanel>("Keyed");
        panel->subPanel = AddScript<game::KeyedPanel>("Sub");
        panel->label = AddScriptTo<MorvaEngine::UI::Text>(panel->get_gameObject());
        panel->SetKey(1);
        EXPECT_EQ(panel->subPanel->key, 1);
        panel->Rebuild();
        EXPECT_EQ(Utf8(panel->label->get_text()), "one");
        EXPECT_TRUE(panel->shown);
        // The same key again: the label is left as it is.
        panel->label->set_text(S("edited"));
        panel->Rebuild();
        EXPECT_EQ(Utf8(panel->label->get_text()), "edited");
        panel->SetKey(5);  // outside the table
        panel->Rebuild();
        EXPECT_EQ(Utf8(panel->label->get_text()), "");
    }

    TEST_F(LobbyPanelsTest, TheItemPanelSelectsOnlyForItsOwnKey)
    {
        Ref<game::ItemPanel> panel = AddScript<game::ItemPanel>("Items");
        panel->key = S("goods");
        EXPECT_FALSE(panel->Select(AddScript<game::UiItem>("other#2"), 2));
        EXPECT_EQ(panel->selected, -1);
        EXPECT_TRUE(panel->Select(AddScript<game::UiItem>("goods#3"), 3));
        EXPECT_EQ(panel->selected, 3);
        EXPECT_FALSE(panel->HandleClick(AddScript<game::UiItem>("goods")));
    }

    TEST_F(LobbyPanelsTest, TheDailyInfoWasShownTodayOnlyOnTodaysDate)
    {
        TestClock clock;
        Ref<game::DailyInfoHolder> holder = game::DailyInfoHolder::get_Instance();
        EXPECT_EQ(game::DailyInfoHolder::get_Instance().Get(), holder.Get());
        EXPECT_FALSE(holder->ShownToday());
        const System::DateTime now = System::DateTime::get_Now();
        holder->day = now.AddHours(-(double)now.get_Hour());  // this morning
        EXPECT_TRUE(holder->ShownToday());
        holder->day = now.AddDays(-1.0);
        EXPECT_FALSE(holder->ShownToday());
        holder->day = now.AddYears(-1);
        EXPECT_FALSE(holder->ShownToday());
    }
}
