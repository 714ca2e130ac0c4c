// The data-bound panel base: item groups gathered with inactive items, binding and refresh
// order, click offers in group order, showing and hiding through the hook, and clicks that
// reach the panel through the game's event hub.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/ItemPanelBase.h"
#include "Game/Common/UiItem.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace item_panel_base_tests
{

using namespace game_test;
using game::ItemGroup;
using game::ItemPanelBase;
using game::UiItem;

namespace item_panel_test
{
    // What the test panel and groups were asked, in order.
    inline std::vector<std::string> g_Calls;

    // Groups and panel write to one shared log, so a test can check the order of calls across
    // objects and not only within one.
    class RecordingGroup final : public ItemGroup
    {
        QUORAX_CLASS(RecordingGroup, "", "ItemPanelTestGroup", ItemGroup)

    public:
        RecordingGroup() : takes(false) {}
        bool OnItemClick(Ref<UiItem> item, Ref<System::Object>) override
        {
            g_Calls.push_back("offer " + Utf8(get_name()) + " " + Utf8(item->get_name()));
            return takes;
        }
        void Refresh() override { g_Calls.push_back("refresh " + Utf8(get_name())); }
        bool takes;
    };

    class RecordingPanel final : public ItemPanelBase
    {
        QUORAX_CLASS(RecordingPanel, "", "ItemPanelTestPanel", ItemPanelBase)

    public:
        RecordingPanel() {}
        void BindItem(Ref<UiItem> item) override { g_Calls.push_back("bind " + Utf8(item->get_name())); }
        // Logs the click and passes it to the base, which does the offering. Without that call no
        // group would be asked and nothing refreshed.
        bool OnItemClick(Ref<UiItem> item, Ref<System::Object> data) override
        {
            g_Calls.push_back("click " + Utf8(item->get_name()));
            return ItemPanelBase::OnItemClick(item, data);
        }
        void OnShowChanged(bool shown) override { g_Calls.push_back(shown ? "hook on" : "hook off"); }
    };
}

QUORAX_REGISTER(item_panel_test::RecordingGroup, "ItemPanelBaseTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(item_panel_test::RecordingPanel, "ItemPanelBaseTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using item_panel_test::g_Calls;
    using item_panel_test::RecordingGroup;
    using item_panel_test::RecordingPanel;

    class ItemPanelBaseTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The hub is a static, so one installed by an earlier test would otherwise still be
            // there when Start looks for it.
            game::UiEventHub::Current = nullptr;
            g_Calls.clear();
            panel = AddScript<RecordingPanel>("panel");
            // The panel's own object serves as the root, so whatever is placed below it, the
            // groups included, counts as part of the panel.
            panel->root = panel->get_gameObject();
            for (const char* name : { "g1", "g2" })
            {
                Ref<RecordingGroup> g = AddScriptTo<RecordingGroup>(Child(name, panel->root));
                // The order of adding is the order in which groups are offered clicks and
                // refreshed. Their items are not gathered here; that takes CollectItems.
                panel->groups->Add(g);
            }
        }
        void TearDown() override
        {
            game::UiEventHub::Current = nullptr;
            // The panel is held in a static member and would outlive the test, so it is let go
            // before the base tears the engine down.
            panel = nullptr;
            GameTest::TearDown();
        }
        Ref<MorvaEngine::GameObject> Child(const char* name, const Ref<MorvaEngine::GameObject>& parent)
        {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject(name);
            go->get_transform()->SetParent(parent->get_transform(), false);
            return go;
        }
        Ref<UiItem> ItemUnder(const char* name, const Ref<MorvaEngine::GameObject>& parent) { return AddScriptTo<UiItem>(Child(name, parent)); }
        // The panel holds its groups by their base type; the cast gives access to the takes switch
        // and fails the assumption early if another type was added.
        Ref<RecordingGroup> Group(int i) { return Cast<RecordingGroup>(panel->groups->get_Item(i)); }

        static inline Ref<RecordingPanel> panel;
    };

    TEST_F(ItemPanelBaseTest, GroupsGatherTheirItemsInactiveOnesIncludedAndRefreshAllBindsThemBeforeTheGroupsRefresh)
    {
        ItemUnder("a", Group(0)->get_gameObject());
        // An item that is switched off must be found as well, or it would show old data once it is
        // switched on.
        ItemUnder("b", Group(0)->get_gameObject())->get_gameObject()->SetActive(false);
        ItemUnder("c", Group(1)->get_gameObject());
        panel->RefreshAll();  // before collecting: nothing to bind
        EXPECT_EQ(g_Calls, (std::vector<std::string>{ "refresh g1", "refresh g2" }));
        panel->CollectItems();
        // Both "a" and the inactive "b" are counted.
        EXPECT_EQ(Group(0)->items->get_Count(), 2);
        g_Calls.clear();
        panel->RefreshAll();
        // Binding is finished across all groups before the first one refreshes, so a group's
        // refresh can count on bound items, even those of another group.
        EXPECT_EQ(g_Calls, (std::vector<std::string>{ "bind a", "bind b", "bind c", "refresh g1", "refresh g2" }));
        g_Calls.clear();
        // Binds the items below one object and leaves the groups alone: no refresh follows in the
        // log.
        panel->BindItemsUnder(Group(1)->get_gameObject());
        EXPECT_EQ(g_Calls, (std::vector<std::string>{ "bind c" }));
    }

    TEST_F(ItemPanelBaseTest, AClickIsOfferedToTheGroupsInOrderAndTheTakerEndsTheSearch)
    {
        Ref<UiItem> item = ItemUnder("x", panel->root);
        struct Case
        {
            bool first, second;
            std::vector<std::string> calls;
            // The first case shows that g2 is not offered a click g1 has taken, yet both groups
            // refresh afterwards. When nobody takes it, the answer is false and nothing refreshes.
            bool handled;
        } cases[] = {
            { true, true, { "click x", "offer g1 x", "refresh g1", "refresh g2" }, true },
            { false, true, { "click x", "offer g1 x", "offer g2 x", "refresh g1", "refresh g2" }, true },
            { false, false, { "click x", "offer g1 x", "offer g2 x" }, false },
        };
        for (const Case& c : cases)
        {
            g_Calls.clear();
            Group(0)->takes = c.first;
            Group(1)->takes = c.second;
            EXPECT_EQ(panel->OnItemClick(item, nullptr), c.handled);
            EXPECT_EQ(g_Calls, c.calls);
        }
    }

    TEST_F(ItemPanelBaseTest, ShowAndHideRunTheHookBeforeTheRootChanges)
    {
        panel->Hide();
        EXPECT_FALSE(panel->root->get_activeSelf());
        // Show takes an array of arguments; an empty one is enough when the panel needs none.
        panel->Show(Array<Ref<System::Object>>::New(0));
        EXPECT_TRUE(panel->root->get_activeSelf());
        // The hook ran once for each call, with false for Hide and true for Show.
        EXPECT_EQ(g_Calls, (std::vector<std::string>{ "hook off", "hook on" }));
    }

    TEST_F(ItemPanelBaseTest, ClicksOfItemsUnderTheRootReachThePanelThroughTheHubUntilItIsDestroyed)
    {
        Ref<UiItem> inside = ItemUnder("inside", Group(0)->get_gameObject());
        // Made without a parent, so it is not below the panel's root.
        Ref<UiItem> outside = AddScript<UiItem>("outside");
        panel->Start();
        panel->Start();  // subscribed once
        // SetUp left no hub, so the one found here was installed by Start.
        ASSERT_NE(game::UiEventHub::Current.Get(), nullptr);
        inside->OnChannel1(nullptr);
        // This click goes through the same hub, but the panel passes over items that are not below
        // its root.
        outside->OnChannel1(nullptr);
        // One entry for each step, although Start ran twice. Neither group takes the click, so
        // both are asked and no refresh follows.
        EXPECT_EQ(g_Calls, (std::vector<std::string>{ "click inside", "offer g1 inside", "offer g2 inside" }));
        // A second panel uses the hub the first installed.
        Ref<game::UiEventHub> hub = game::UiEventHub::Current;
        // This panel is given no root here, so it takes no part in the clicks on the first panel's
        // items.
        AddScript<RecordingPanel>("second")->Start();
        EXPECT_EQ(game::UiEventHub::Current.Get(), hub.Get());
        g_Calls.clear();
        // Ends the subscription. The hub itself stays installed, so the click below is still sent
        // but no longer reaches the panel.
        panel->OnDestroy();
        inside->OnChannel1(nullptr);
        EXPECT_TRUE(g_Calls.empty());
    }
}

}  // namespace item_panel_base_tests
