// The lobby's small panels: the keyed panel's rebuild, the item panel's selection by key, the
// daily-info holder's today test on the test clock and the game category panel's refill.
#include "Game/Lobby/LobbyPanels.h"
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/ListView.h"
#include "Game/Common/Tests/Support/FileHost.h"
#include "Game/Common/UiItem.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Requests/RoomOrderStore.h"
#include "Platform/ClassLibrary/Collections/List.h"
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

    // The id of the room entry the panel's list shows at index i.
    int32_t Listed(const Ref<game::GamePanel8>& panel, int32_t i)
    {
        return As<game::RoomEntry>(As<game::ListEntry>(panel->listView->items->get_Item(i))->data)->Id;
    }

    TEST_F(LobbyPanelsTest, TheGamePanelListsTheCurrentModesEntriesOfItsCategory)
    {
        FileHost files;  // the store keeps the chosen mode in its file
        Ref<game::RoomOrderStore> store = game::RoomOrderStore::get_Instance();
        ASSERT_NE(store.Get(), nullptr);
        const int32_t mode = game::RoomOrderStore::get_Mode();
        auto entry = [](int32_t id, int32_t category) {
            Ref<game::RoomEntry> e = New<game::RoomEntry>();
            e->Id = id;
            e->category = category;
            return e;
        };
        store->orderedMode0 = Array<Ref<game::RoomEntry>>::New(4);
        store->orderedMode0->at(0) = entry(1, 2);
        store->orderedMode0->at(1) = entry(2, 3);
        store->orderedMode0->at(2) = entry(3, -2);  // a negative category counts as its positive one
        store->orderedMode0->at(3) = entry(4, 2);
        store->orderedMode1 = Array<Ref<game::RoomEntry>>::New(1);
        store->orderedMode1->at(0) = entry(5, 2);
        game::RoomOrderStore::SetMode(0);
        Ref<game::GamePanel8> panel = AddScript<game::GamePanel8>("Games");
        panel->listView = AddScript<game::ListView>("List");
        panel->category = 2;
        panel->Refill();
        ASSERT_EQ(panel->listView->items->get_Count(), 3);
        const int32_t ids[] = { 1, 3, 4 };
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Listed(panel, i), ids[i]) << i;
        game::RoomOrderStore::SetMode(1);
        panel->Refresh();  // the owner's refresh on opening fills it the same way
        ASSERT_EQ(panel->listView->items->get_Count(), 1);
        EXPECT_EQ(Listed(panel, 0), 5);
        // A category nothing has: an empty list; no entries at all: empty as well.
        panel->category = 9;
        panel->Refill();
        EXPECT_EQ(panel->listView->items->get_Count(), 0);
        store->orderedMode1 = nullptr;
        panel->category = 2;
        panel->Refill();
        EXPECT_EQ(panel->listView->items->get_Count(), 0);
        store->orderedMode0 = nullptr;
        game::RoomOrderStore::SetMode(mode);
    }
}
