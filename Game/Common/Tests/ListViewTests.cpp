// The list view's entries and selection, its child lookups and the click of an item's
// child, and two fills of one list laid out once (the layout of its views is checked end
// to end in the headless player).
#include "Game/Tests/GameTestSupport.h"

#include <map>
#include <string>

#include "Game/Common/ListView.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/PanelBase.h"
#include "Game/Common/RefreshableComponent.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace list_view_tests
{

using namespace game_test;
using game::LevelLog;
using game::ListEntry;
using game::ListView;
using game::ListViewUtil;
using MorvaEngine::GameObject;
using ObjectArray = Ref<Array<Ref<System::Object>>>;

namespace list_view_test
{
    // Sits on the list's content object and shows whether RefreshItem got as far as the
    // refreshable components there.
    class RefreshCounter final : public game::RefreshableComponent
    {
        QUORAX_CLASS(RefreshCounter, "ListViewTests", "RefreshCounter", game::RefreshableComponent)

    public:
        RefreshCounter() {}
        void Refresh() override { ++s_Refreshes; }
        // The engine creates the component from its class, so the test reads the count through a
        // static rather than through an instance.
        static inline int s_Refreshes = 0;
    };
}
QUORAX_REGISTER(list_view_test::RefreshCounter, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using list_view_test::RefreshCounter;
    std::vector<std::string> s_Logged;  // level 2 only

    class ListViewTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();  // a transform's children
            s_Logged.clear();
            game::BaseFun::coroutineRunner = nullptr;  // fills are not started here
            LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
                if (level == 2)
                    s_Logged.push_back(quorax_test::Utf8(text));
            });
            list = AddScript<ListView>("List");
            // The content hangs below the list's own object; the lookup tests put their views
            // under it.
            list->content = Engine().CreateGameObject("Content", list->get_gameObject());
        }
        void TearDown() override
        {
            LevelLog::sink = nullptr;
            // The reference is static and would keep the list beyond its test, so it is dropped
            // before the fakes and the engine go.
            list = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }
        // Builds the managed array that a fill takes. The elements are the very objects passed in,
        // which matters because the selection test depends on object identity.
        static ObjectArray Objects(std::initializer_list<Ref<System::Object>> items)
        {
            ObjectArray array = Array<Ref<System::Object>>::New((int32_t)items.size());
            int32_t i = 0;
            for (const Ref<System::Object>& item : items)
                array->at(i++) = item;
            return array;
        }
        // The index must be within the list's current items, so a test fills the list first.
        static Ref<ListEntry> Entry(int32_t i) { return Cast<ListEntry>(list->items->get_Item(i)); }
        // Static so that the static Entry helper can reach it; SetUp makes a new list for each
        // test.
        static inline Ref<ListView> list;
    };

    // The name under which the recorder sees the engine's clone call. Objects queued under it are
    // handed out as the clones, so a test must queue them before the fill that makes views.
    constexpr const char* kCloneSingle = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";

    // The view that shows each item, by the item's value (the shown views only).
    std::map<std::string, QuoraxObject*> ViewsByItem(const Ref<ListView>& rows)
    {
        // Keyed by the item's text: two shown views of equal items would collapse into one entry,
        // the later one winning, so the items of a test need different texts.
        std::map<std::string, QuoraxObject*> out;
        for (int32_t i = 0; i < rows->activeViews->get_Count(); ++i)
        {
            Ref<GameObject> view = rows->activeViews->get_Item(i);
            if (view->get_activeSelf())
                out[Utf8(view->GetComponent<game::ParamNode>()->GetValue()->ToString())] = view.Get();
        }
        return out;
    }

    // A fill started while an earlier one still waits for the viewport's size takes over: the
    // earlier one places nothing, so each row keeps the view the later fill gave it (a second
    // layout handed rows other views, and a press on a row found another object at its release).
    TEST_F(ListViewTest, AFillStartedWhileAnotherWaitsTakesOverFromIt)
    {
        using MorvaEngine::Rect;
        // Set before the objects are created, so that their transforms are rect transforms, which
        // can be given the sizes a layout reads.
        Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
        Ref<ListView> rows = AddScript<ListView>("Rows");
        rows->axis = 1;
        rows->viewport = rows->get_gameObject();
        rows->content = Engine().CreateGameObject("Content", rows->get_gameObject());
        Ref<GameObject> row = Engine().CreateGameObject("Row", rows->content);
        // The viewport is 300 high and a row 100, so the three rows fit exactly and all of them
        // are shown.
        fake_engine::SpatialFakes::Get().SetRect(rows->get_transform(), Rect(0, 0, 400, 300));
        fake_engine::SpatialFakes::Get().SetRect(row->get_transform(), Rect(0, 0, 400, 100));
        // Comes after the viewport, the content and the row to be cloned are in place, since the
        // list is set up from them.
        rows->Initialise();
        for (Ref<System::String> text : {QUORAX_STR("a"), QUORAX_STR("b"), QUORAX_STR("c")})
        {
            Ref<ListEntry> entry = New<ListEntry>();
            entry->data = text;
            rows->items->Add(entry);
        }
        // The views the row is cloned into, one per clone.
        for (const char* name : {"View0", "View1", "View2", "View3", "View4", "View5"})
            fake_engine::Recorder().QueueObjectResult(kCloneSingle, Engine().CreateGameObject(name).GetObject());
        // No coroutine runner is set, so the test steps the fill itself and decides exactly where
        // it pauses.
        Ref<System::Collections::IEnumerator> first = rows->Fill(nullptr, 0, -1.0f);
        ASSERT_TRUE(first->MoveNext());  // waits a step for the viewport
        // Started while the first fill is suspended, then run to its end, so the rows on show are
        // the later fill's work.
        Ref<System::Collections::IEnumerator> second = rows->Fill(nullptr, 0, -1.0f);
        while (second->MoveNext())
        {
        }
        // Holds the object pointers and not the names, so the comparison below notices a row that
        // was handed another object even if everything else about it matches.
        const std::map<std::string, QuoraxObject*> laid = ViewsByItem(rows);
        ASSERT_EQ(laid.size(), 3u);
        // Resumes the overtaken fill. It has to come to an end without touching the views laid out
        // since.
        while (first->MoveNext())
        {
        }
        EXPECT_EQ(ViewsByItem(rows), laid);
        // ViewsByItem skips inactive views; this count includes them, so views left over from a
        // second layout would show up here.
        EXPECT_EQ(rows->activeViews->get_Count(), 3);
    }

    // A row's view is named by its item and slot whatever fills came before: an empty fill
    // (a list opened before its reply came) left views that a later fill reused under the
    // names they were made with ("1", "2", "3" in place of "0_1", "1_2", "2_3").
    TEST_F(ListViewTest, RowsAreNamedByItemAndSlotWhateverFillsCameBefore)
    {
        using MorvaEngine::Rect;
        Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
        // earlierCounts holds the item count of each fill run before the checked one, in order.
        struct Case { const char* name; std::vector<int> earlierCounts; };
        const Case cases[] = {
            { "the first fill", {} },
            { "after an empty fill", { 0 } },
            { "after a longer list", { 5 } },
            { "after a shorter list", { 1 } },
        };
        // Each case builds its own list, so the views one case leaves behind cannot be reused in
        // the next.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Ref<ListView> rows = AddScript<ListView>("Rows");
            rows->axis = 1;
            rows->viewport = rows->get_gameObject();
            rows->content = Engine().CreateGameObject("Content", rows->get_gameObject());
            Ref<GameObject> row = Engine().CreateGameObject("Row", rows->content);
            // 440 over a row height of 88 gives room for five rows, so the longer list of five is
            // shown whole and the fill of three after it has views to spare.
            fake_engine::SpatialFakes::Get().SetRect(rows->get_transform(), Rect(0, 0, 400, 440));
            fake_engine::SpatialFakes::Get().SetRect(row->get_transform(), Rect(0, 0, 400, 88));
            rows->Initialise();
            auto fill = [&](int count) {
                // Emptied first, so each fill replaces the entries of the one before and count is
                // the full length of the list.
                rows->items->Clear();
                // Five texts, so a case may ask for five items at most.
                const Ref<System::String> texts[] = { QUORAX_STR("a"), QUORAX_STR("b"), QUORAX_STR("c"), QUORAX_STR("d"), QUORAX_STR("e") };
                for (int i = 0; i < count; ++i)
                {
                    Ref<ListEntry> entry = New<ListEntry>();
                    entry->data = texts[i];
                    rows->items->Add(entry);
                }
                // Eight clones are queued for at most five items, so a fill does not run out of
                // them however many views it reuses.
                for (int i = 0; i < 8; ++i)
                    fake_engine::Recorder().QueueObjectResult(kCloneSingle, Engine().CreateGameObject("Clone").GetObject());
                Ref<System::Collections::IEnumerator> routine = rows->Fill(nullptr, 0, -1.0f);
                while (routine->MoveNext())
                {
                }
            };
            for (int count : c.earlierCounts)
                fill(count);
            fill(3);
            std::map<std::string, std::string> names;  // item -> the name of its shown view
            for (int32_t i = 0; i < rows->activeViews->get_Count(); ++i)
            {
                Ref<GameObject> view = rows->activeViews->get_Item(i);
                if (view->get_activeSelf())
                    names[Utf8(view->GetComponent<game::ParamNode>()->GetValue()->ToString())] = Utf8(view->get_name());
            }
            // The name is the item's index, an underscore and the slot, which is one higher here:
            // item 0 in slot 1 gives "0_1". A view reused from an earlier fill has to be renamed
            // to match.
            EXPECT_EQ(names, (std::map<std::string, std::string>{ { "a", "0_1" }, { "b", "1_2" }, { "c", "2_3" } }));
        }
    }

    TEST_F(ListViewTest, WithSelectionOnTheSameObjectsReorderedKeepTheirEntries)
    {
        // Boxed once and passed to both fills, because an entry is found again by its object and
        // not by its value.
        Ref<System::Object> a = Box(1), b = Box(2);
        list->selectMode = 1;
        ListViewUtil::Fill(list, Objects({ a, b }), nullptr, 0);
        // Entry 0 holds a. After the reordered fill a is at index 1, and the selection must have
        // moved there with it.
        Entry(0)->selected = true;
        ListViewUtil::Fill(list, Objects({ b, a }), nullptr, 0);
        ASSERT_EQ(list->items->get_Count(), 2);
        EXPECT_EQ(Entry(1)->data.Get(), a.Get());
        EXPECT_TRUE(Entry(1)->selected);
        EXPECT_FALSE(Entry(0)->selected);

        // Equal but different objects are other data.
        ListViewUtil::Fill(list, Objects({ Box(2), Box(1) }), nullptr, 0);
        EXPECT_FALSE(Entry(0)->selected);
        EXPECT_FALSE(Entry(1)->selected);
    }

    TEST_F(ListViewTest, IntegerItemsAndSelectionOffAlwaysMakeFreshEntries)
    {
        list->selectMode = 1;
        // An integer array holds values and no objects, so a second fill has no identity by which
        // to find an earlier entry, even though the very same array is passed.
        Ref<Array<int32_t>> numbers = Array<int32_t>::New(2);
        ListViewUtil::Fill(list, numbers, nullptr, 0);
        list->SetAllSelected(true);
        ListViewUtil::Fill(list, numbers, nullptr, 0);
        EXPECT_FALSE(Entry(0)->selected);

        Ref<System::Object> a = Box(1);
        // The same object is filled twice, which would keep its entry in mode 1; with mode 0 the
        // second fill makes a new, unselected one.
        list->selectMode = 0;
        ListViewUtil::Fill(list, Objects({ a }), nullptr, 0);
        Entry(0)->selected = true;
        ListViewUtil::Fill(list, Objects({ a }), nullptr, 0);
        EXPECT_FALSE(Entry(0)->selected);
    }

    TEST_F(ListViewTest, ToggleFollowsTheSelectMode)
    {
        list->selectMode = 1;
        list->singleSelect = true;
        ListViewUtil::Fill(list, Objects({ Box(1), Box(2), Box(3) }), nullptr, 0);
        // Toggled twice and still selected: with singleSelect on, a second toggle does not clear
        // the entry.
        list->ToggleEntry(Entry(1));
        list->ToggleEntry(Entry(1));
        EXPECT_TRUE(Entry(1)->selected);
        // Choosing entry 2 takes the selection away from entry 1, so one entry at most stays
        // selected.
        list->ToggleEntry(Entry(2));
        EXPECT_FALSE(Entry(1)->selected);
        EXPECT_TRUE(Entry(2)->selected);

        // With singleSelect off a toggle works on its own entry alone: entry 2 is cleared, then 0
        // and 1 are selected side by side.
        list->singleSelect = false;
        list->ToggleEntry(Entry(2));
        EXPECT_FALSE(Entry(2)->selected);
        list->ToggleEntry(Entry(0));
        list->ToggleEntry(Entry(1));
        EXPECT_TRUE(Entry(0)->selected && Entry(1)->selected);

        GameLogCapture log;
        list->SetValueAndReset(0);
        EXPECT_EQ(list->get_SelectMode(), 0);
        // Entry 0 was selected just above. After the change to mode 0 and one more toggle it is
        // unselected, and the refused toggle is no error, so nothing is logged.
        list->ToggleEntry(Entry(0));
        EXPECT_FALSE(Entry(0)->selected);
        EXPECT_TRUE(log.Messages().empty());
    }

    TEST_F(ListViewTest, TheActiveChildSkipsInactiveOnes)
    {
        Ref<GameObject> first = Engine().CreateGameObject("First", list->content);
        Ref<GameObject> second = Engine().CreateGameObject("Second", list->content);
        first->SetActive(false);
        // Index 0 counts active children, so it gives Second although First comes before it. An
        // index past the last active child gives null and does not throw.
        EXPECT_EQ(list->GetActiveChild(0)->get_gameObject().Get(), second.Get());
        EXPECT_EQ(list->GetActiveChild(1).Get(), nullptr);
    }

    TEST_F(ListViewTest, ClickingAChildOfDataWithoutAVisibleViewFailsWithALog)
    {
        list->clickChildName = QUORAX_STR("Button");
        // Without a runner the fill makes the entry but no view, so the data is known to the list
        // and still has nothing to click.
        ListViewUtil::Fill(list, Objects({ Box(1) }), nullptr, 0);
        EXPECT_FALSE(list->ClickItemChild(Entry(0)->data));
        EXPECT_EQ(s_Logged.size(), 1u);
        // Without a child name the click fails as well, and it adds a message of its own, taking
        // the count from 1 to 2.
        list->clickChildName = nullptr;
        EXPECT_FALSE(list->ClickItemChild(Entry(0)->data));
        EXPECT_EQ(s_Logged.size(), 2u);
    }

    TEST_F(ListViewTest, ScrollingToDataInNoEntryLogs)
    {
        // The list is empty here; the call must come back normally and leave one level 2 message.
        list->ScrollTo(Box(1));
        EXPECT_EQ(s_Logged.size(), 1u);
    }

    TEST_F(ListViewTest, APreviewFillsTheNumbersOnlyWhileThePanelModeIsOn)
    {
        // Three preview items carry the numbers 0, 1 and 2, so the last entry's data is 2.
        list->previewCount = 3;
        game::PanelRegistry::RootMode = 1;
        list->Initialise();
        ASSERT_EQ(list->items->get_Count(), 3);
        EXPECT_EQ(Unbox<int32_t>(Entry(2)->data), 2);
        EXPECT_EQ(list->previewItems->get_Length(), 3);

        game::PanelRegistry::RootMode = 0;
        // Emptied first, so a count of 0 afterwards proves that the second Initialise added
        // nothing.
        list->items->Clear();
        list->Initialise();
        // Outside the panel mode the preview count itself is set back from 3 to 0.
        EXPECT_EQ(list->previewCount, 0);
        EXPECT_EQ(list->items->get_Count(), 0);
        // RootMode is static and keeps its value after the test, so neither of the modes used
        // above is left in it.
        game::PanelRegistry::RootMode = 10;
    }

    TEST_F(ListViewTest, RefreshAsksTheHandlerFirstAndLogsWhatFails)
    {
        Engine().AddComponent(list->content, ClassOf<RefreshCounter>());
        RefreshCounter::s_Refreshes = 0;
        // Static so that a lambda without captures can read it. It is assigned on a line of its
        // own because a static's initialiser would run just once, even if the test is repeated.
        static bool handled;
        handled = true;
        list->refreshHandler = game::ListRefreshHandler::Create([](Ref<ListView>, Ref<ListEntry>) { return handled; });
        list->RefreshItem(nullptr);
        // A handler that returns true has dealt with the refresh, so the component is not asked.
        EXPECT_EQ(RefreshCounter::s_Refreshes, 0);
        handled = false;
        list->RefreshItem(nullptr);
        EXPECT_EQ(RefreshCounter::s_Refreshes, 1);

        // The return type is written out because the body only throws and gives the compiler
        // nothing to deduce bool from.
        list->refreshHandler = game::ListRefreshHandler::Create([](Ref<ListView>, Ref<ListEntry>) -> bool { quorax::ThrowInvalidOperation("refresh broke"); });
        GameLogCapture log;
        // The exception must not leave RefreshItem, or the test would end here; its text goes to
        // the engine's log, hence the capture.
        list->RefreshItem(nullptr);
        EXPECT_TRUE(log.Contains("refresh broke"));
    }
    TEST_F(ListViewTest, TheBinderFillsEveryItemOfABoundViewAndLookupsMatchByIdentityOrEquality)
    {
        static std::vector<std::string> s_Bound;
        // The list of names is static, so a repeated run would otherwise find the names of the run
        // before.
        s_Bound.clear();
        list->itemBinder = game::ItemBinder::Create([](Ref<game::UiItem> item) { s_Bound.push_back(quorax_test::Utf8(item->get_name())); });
        Ref<GameObject> view = Engine().CreateGameObject("View", list->content);
        AddScriptTo<game::UiItem>(Engine().CreateGameObject("first", view));
        AddScriptTo<game::UiItem>(Engine().CreateGameObject("second", view));
        Ref<System::Object> ratio = QUORAX_STR("1.5");
        ListViewUtil::Fill(list, Objects({ ratio }), nullptr, 0);
        // Binds the view by hand, in place of a layout, and calls the binder once for each UiItem
        // below the view, in child order.
        list->BindView(view, 0, 0, nullptr);
        EXPECT_EQ(s_Bound, (std::vector<std::string>{ "first", "second" }));

        // A second string object with the same text: FindItemView compares objects and misses it,
        // while FindByData compares by equality and finds the view.
        Ref<System::Object> equal = Ref<System::Object>(quorax_test::Str("1.5"));
        EXPECT_EQ(list->FindItemView(ratio)->get_gameObject().Get(), view.Get());
        EXPECT_EQ(list->FindItemView(equal).Get(), nullptr) << "another object";
        EXPECT_EQ(list->FindByData(equal)->get_gameObject().Get(), view.Get());
        EXPECT_EQ(list->FindByData(Box(15)).Get(), nullptr);
        view->SetActive(false);
        EXPECT_EQ(list->FindByData(equal).Get(), nullptr) << "inactive views are no entries";
    }
}

}  // namespace list_view_tests
