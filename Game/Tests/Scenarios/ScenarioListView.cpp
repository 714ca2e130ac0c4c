// The game's list view end to end in the headless player, on the engine's own rect
// transforms, clones and coroutines: a panel whose screen derives from ScreenBase holds a
// vertical ListView filled by ListViewUtil.Fill; its views are laid out, bound and clicked
// through their UiItems, scroll requests are coalesced, and the layout rules of the base
// (lines, visible lines, items per line, template changes, kept and inverted positions, the
// wait for a measured viewport, closing, overflow) hold. Fills are run by the driver's
// coroutines on the frames of the host's virtual clock, or stepped by hand where only the
// layout counts (a step's waits are then skipped).
#include <math.h>

#include <string>
#include <vector>

#include "Game/Common/ListView.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/Common/PanelBase.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/UI/Widgets/Scrollbar.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

using quorax::Ref;
using MorvaEngine::Vector2;
using scenario::Frame;
using scenario::Utf8;
using GameObjectRef = Ref<MorvaEngine::GameObject>;
using game_scenario::RectObject;
using ObjectArray = Ref<quorax::Array<Ref<System::Object>>>;

namespace
{
    // What the scenario's scripts noted (plain values: no managed reference kept here).
    std::vector<std::string>& Hooks()
    {
        static std::vector<std::string> hooks;
        return hooks;
    }
}

// [SECTION] The scenario's scripts
// The coroutine runner of the shared code, on the scene's root "Root".
class ScenarioDriver : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioDriver, "", "ScenarioDriver", MorvaEngine::ManagedBehaviour)
};

class ScenarioScreen : public game::ScreenBase
{
    QUORAX_CLASS(ScenarioScreen, "", "ScenarioScreen", game::ScreenBase)

public:
    ScenarioScreen() {}
    void ClickHookA(Sender, Text) override { Hooks().push_back("A"); }
    void ClickHookB(Sender, Text) override { Hooks().push_back("B"); }
    void ClickHookC(Sender, Text) override { Hooks().push_back("C"); }
    void ClickHookD(Sender, Text) override { Hooks().push_back("D"); }
};

// Counts its fills and notes the position each used.
class ScenarioList : public game::ListView
{
    QUORAX_CLASS(ScenarioList, "", "ScenarioList", game::ListView)

public:
    ScenarioList() : fills(0) {}
    void OnFilled(bool) override
    {
        ++fills;
        s_Positions.push_back(position);
    }
    int32_t fills;
    static inline std::vector<float> s_Positions;
};

QUORAX_REGISTER(ScenarioDriver, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(ScenarioScreen, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(ScenarioList, "ScenarioScripts.dll")
{
    QUORAX_FIELD(fills);
    QUORAX_CONSTRUCTOR();
}

namespace
{
    // [SECTION] The data folder: the driver on "Root"; the classes added from code listed.
    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{"ScenarioDriver", "", "ScenarioScripts.dll", 0});
        for (const char* name : {"ScenarioScreen", "ScenarioList"})
            options.m_Scripts.push_back(DataFolderScript{name, "", "ScenarioScripts.dll", 0});
        options.m_Scripts.push_back(DataFolderScript{"Scrollbar", "MorvaEngine.UI", MorvaEngine::UI::kUiImage, 0});
        for (const char* name : {"UiItem", "PanelBase", "ListItemView"})
            options.m_Scripts.push_back(DataFolderScript{name, "", game::kGameImage, 0});
        options.m_Scripts.push_back(DataFolderScript{"ParamNode", "", game::kEffectParamImage, 0});
        DataFolderScriptComponent root;
        root.gameObject = "Root";
        root.script = 0;
        options.m_ScriptComponents.push_back(root);
        return options;
    }

    // System.DateTime reads the host's virtual clock, as the frames do.
    int64_t VirtualTicks() { return System::DateTime(2025, 1, 1, 0, 0, 0, System::DateTimeKind::Utc).get_Ticks() + (int64_t)(HostGetTime() * 1e7); }

    // [SECTION] Building the scene from code
    // A list under parent: viewport (w, h), its content, a template of (itemW, itemH) with a
    // UiItem child "Button"; started (Start ran) when the parent is active.
    Ref<ScenarioList> MakeListUnder(Ref<MorvaEngine::Transform> parent, int32_t axis, Vector2 viewport, Vector2 item)
    {
        GameObjectRef listObject = RectObject("List", parent, Vector2(0, 0));
        Ref<ScenarioList> list = listObject->AddComponent<ScenarioList>();
        list->axis = axis;
        list->viewport = RectObject("Viewport", listObject->get_transform(), viewport);
        list->content = RectObject("Content", list->viewport->get_transform(), viewport);
        list->itemTemplate = RectObject("Template", listObject->get_transform(), item);
        GameObjectRef button = RectObject("Button", list->itemTemplate->get_transform(), item);
        button->AddComponent<game::UiItem>();
        list->itemTemplate->SetActive(false);
        Frame();
        return list;
    }

    Ref<ScenarioList> MakeList(Ref<game::PanelBase> panel, int32_t axis, Vector2 viewport, Vector2 item)
    {
        return MakeListUnder(panel->get_transform(), axis, viewport, item);
    }

    int ActiveChildren(GameObjectRef parent)
    {
        int active = 0;
        for (int32_t i = 0; i < parent->get_transform()->get_childCount(); ++i)
            active += parent->get_transform()->GetChild(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
        return active;
    }

    ObjectArray Numbers(int32_t n)
    {
        ObjectArray items = quorax::Array<Ref<System::Object>>::New(n);
        for (int32_t i = 0; i < n; ++i)
            items->at(i) = quorax::Box(i);
        return items;
    }

    // Steps a fill by hand (its waits skipped): the steps it took, at most limit.
    int Step(Ref<System::Collections::IEnumerator> routine, int limit = 100)
    {
        int steps = 0;
        while (steps < limit && routine->MoveNext())
            ++steps;
        return steps;
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    void SetEntries(Ref<game::ListView> list, int32_t n)
    {
        list->items->Clear();
        for (int32_t i = 0; i < n; ++i)
        {
            Ref<game::ListEntry> entry = quorax::New<game::ListEntry>();
            entry->data = quorax::Box(i);
            list->items->Add(entry);
        }
    }

    Ref<MorvaEngine::RectTransform> RectOf(GameObjectRef go) { return quorax::Cast<MorvaEngine::RectTransform>(go->get_transform()); }

    // [SECTION] The checks
    // 25 entries, viewport 300, items 100: the first fill at the top.
    void CheckFilledPanel(Ref<game::PanelBase> panel)
    {
        Ref<ScenarioList> list = MakeList(panel, 1, Vector2(100, 300), Vector2(100, 100));
        list->itemComponentType = QUORAX_STR("ListItemView");
        list->clickChildName = QUORAX_STR("Button");
        ObjectArray items = Numbers(25);
        CHECK(game::ListViewUtil::Fill(list, items, GameObjectRef(), 0).Get() != nullptr);
        Frames(5);
        CHECK(list->fills == 1);
        CHECK(list->firstIndex == -1);
        CHECK(RectOf(list->content)->get_rect().get_height() == 2500.0f);
        // Slot 0 is the line above the top: no item, so no view yet; slots 1 to 4 show 0 to 3.
        Ref<MorvaEngine::Transform> contentTransform = list->content->get_transform();
        std::vector<std::string> names;
        for (int32_t i = 0; i < contentTransform->get_childCount(); ++i)
            names.push_back(Utf8(contentTransform->GetChild(i)->get_gameObject()->get_name()));
        scenario::Print("views at the top", names);
        CHECK((names == std::vector<std::string>{"0_1", "1_2", "2_3", "3_4"}));
        Ref<MorvaEngine::Transform> first = contentTransform->Find(QUORAX_STR("0_1"));
        CHECK(first.Get() != nullptr);
        if (first.Get() == nullptr)
            return;
        CHECK(quorax::Cast<MorvaEngine::RectTransform>(first)->get_anchoredPosition().y == 1200.0f);

        // A click on item 0's UiItem reaches the screen's channel-1 hooks; its value is the record.
        Ref<game::UiItem> item = first->Find(QUORAX_STR("Button"))->GetComponent<game::UiItem>();
        CHECK(item.Get() != nullptr && item->ownerPanel.Get() == panel.Get());
        CHECK(item->valueHolder.Get() != nullptr && item->valueHolder->GetValue().Get() == items->at(0).Get());
        Hooks().clear();
        item->OnChannel1(QUORAX_STR(""));
        CHECK((Hooks() == std::vector<std::string>{"B", "C", "A", "D"}));
        // The view's item component, added by its type's name, links the item to its entry.
        CHECK(item->listItem.Get() != nullptr && item->listItem->list.Get() == list.Get());
        CHECK(item->listItem.Get() != nullptr && item->listItem->entry->data.Get() == items->at(0).Get());
        Hooks().clear();
        CHECK(list->ClickItemChild(items->at(1)));
        CHECK((Hooks() == std::vector<std::string>{"B", "C", "A", "D"}));
        CHECK(!list->ClickItemChild(items->at(20)));

        // Two scroll changes during one fill: one more fill, at the second position.
        ScenarioList::s_Positions.clear();
        list->OnScrolled(0.0f, 0.5f);
        list->OnScrolled(0.0f, 0.2f);
        Frames(10);
        printf("fills after two scroll requests: %d, positions:", list->fills - 1);
        for (float p : ScenarioList::s_Positions)
            printf(" %.2f", p);
        printf("\n");
        CHECK(list->fills == 3);
        CHECK(!ScenarioList::s_Positions.empty() && ScenarioList::s_Positions.back() == 0.2f);
        CHECK(!list->refreshPending);
        CHECK(list->activeViews->get_Count() == 5);

        // 10,000 entries: still one view per slot.
        game::ListViewUtil::Fill(list, Numbers(10000), GameObjectRef(), 0);
        Frames(5);
        list->OnScrolled(0.0f, 0.5f);
        Frames(10);
        CHECK(list->activeViews->get_Count() == list->perLine * (3 + 2));
        CHECK(contentTransform->get_childCount() <= 5);
        printf("10,000 entries: %d views, %d children of the content\n", list->activeViews->get_Count(), contentTransform->get_childCount());
    }

    void CheckLayoutRules(Ref<game::PanelBase> panel)
    {
        // Viewport 350, items 100: 4 visible lines; at the bottom the first line is 25 - 4 - 1.
        Ref<ScenarioList> tall = MakeList(panel, 1, Vector2(100, 350), Vector2(100, 100));
        SetEntries(tall, 25);
        Step(tall->Fill(GameObjectRef(), 0, -1.0f));
        Step(tall->Fill(GameObjectRef(), 0, 0.0f));
        CHECK(tall->firstIndex == 20);

        // Width 250, items 100: 2 per line, 5 entries in 3 lines; narrower than an item: 1.
        Ref<ScenarioList> wide = MakeList(panel, 1, Vector2(250, 300), Vector2(100, 100));
        SetEntries(wide, 5);
        Step(wide->Fill(GameObjectRef(), 0, -1.0f));
        CHECK(wide->perLine == 2);
        CHECK(RectOf(wide->content)->get_rect().get_height() == 300.0f);
        Ref<ScenarioList> narrow = MakeList(panel, 1, Vector2(50, 300), Vector2(100, 100));
        SetEntries(narrow, 5);
        Step(narrow->Fill(GameObjectRef(), 0, -1.0f));
        CHECK(narrow->perLine == 1);

        // Another template: every view made anew from it, named by item index and slot.
        Ref<ScenarioList> list = MakeList(panel, 1, Vector2(100, 300), Vector2(100, 100));
        SetEntries(list, 25);
        Step(list->Fill(GameObjectRef(), 0, -1.0f));
        GameObjectRef old = list->activeViews->get_Item(0);
        GameObjectRef other = RectObject("Other", list->get_transform(), Vector2(100, 100));
        other->SetActive(false);
        Step(list->Fill(other, 0, -1.0f));
        Frame();  // deferred destroys
        CHECK(!MorvaEngine::Object::op_Implicit(old));
        CHECK(list->activeViews->get_Count() == 4);
        CHECK(Utf8(list->activeViews->get_Item(0)->get_name()) == "0_1");
        CHECK(list->lastTemplate.Get() == other.Get());

        // 0.7 on a vertical list is kept and lays out from 0.3; -1 keeps it.
        Step(list->Fill(GameObjectRef(), 0, 0.7f));
        CHECK(list->position == 0.7f);
        CHECK(list->firstIndex == 5);  // truncate(0.3 x 22) - 1
        Step(list->Fill(GameObjectRef(), 0, -1.0f));
        CHECK(list->position == 0.7f && list->firstIndex == 5);

        // Filled while its panel is hidden (before its start; its rects set as a scene sets
        // them), then shown and filled with more: only the views of the second fill are up.
        GameObjectRef hidden = RectObject("Hidden", panel->get_transform(), Vector2(0, 0));
        hidden->SetActive(false);
        Ref<ScenarioList> early = MakeListUnder(hidden->get_transform(), 1, Vector2(100, 300), Vector2(100, 100));
        early->contentRect = RectOf(early->content);
        early->viewportRect = RectOf(early->viewport);
        SetEntries(early, 1);
        Step(early->Fill(GameObjectRef(), 0, -1.0f));
        CHECK(ActiveChildren(early->content) == 1);
        hidden->SetActive(true);
        Frame();  // the list's start
        SetEntries(early, 2);
        Step(early->Fill(GameObjectRef(), 0, -1.0f));
        CHECK(ActiveChildren(early->content) == 2);

        // A viewport without a size: the fill waits, in 0.01 s steps, until it has one.
        Ref<ScenarioList> later = MakeList(panel, 1, Vector2(100, 0), Vector2(100, 100));
        SetEntries(later, 3);
        game::BaseFun::StartCoroutine(later->Fill(GameObjectRef(), 0, -1.0f));
        Frames(5);
        CHECK(later->fills == 0);
        RectOf(later->viewport)->set_sizeDelta(Vector2(100, 300));
        Frames(3);
        CHECK(later->fills == 1);

        // Closing stops later fills.
        later->MarkClosing();
        CHECK(Step(later->Fill(GameObjectRef(), 0, -1.0f)) == 0);
        CHECK(later->fills == 1);

        // An overflow in the layout arithmetic ends the fill with OverflowException.
        Ref<ScenarioList> tiny = MakeList(panel, 1, Vector2(100, 300), Vector2(100, 100));
        SetEntries(tiny, 3);
        tiny->itemWidth = 1e-30f;
        tiny->itemHeight = 100.0f;
        bool overflow = false;
        try
        {
            Step(tiny->Fill(GameObjectRef(), 0, -1.0f));
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            overflow = quorax::As<System::OverflowException>(w.Exception()).Get() != nullptr;
        }
        CHECK(overflow);
        CHECK(tiny->fills == 0);
    }

    void CheckScrollTo(Ref<game::PanelBase> panel)
    {
        Ref<ScenarioList> list = MakeList(panel, 1, Vector2(100, 300), Vector2(100, 100));
        list->scrollbars = quorax::Array<Ref<MorvaEngine::UI::Scrollbar>>::New(2);
        Ref<MorvaEngine::UI::Scrollbar> bar = list->get_gameObject()->AddComponent<MorvaEngine::UI::Scrollbar>();
        list->scrollbars->at(1) = bar;
        SetEntries(list, 10);
        Step(list->Fill(GameObjectRef(), 0, -1.0f));
        Step(list->Fill(GameObjectRef(), 0, 0.5f));  // binds entry 5
        Ref<game::ListEntry> fifth = quorax::Cast<game::ListEntry>(list->items->get_Item(5));
        CHECK(fifth->index == 5);
        list->ScrollTo(fifth->data);
        printf("ScrollTo entry 5 of 10: %.4f\n", bar->get_value());
        CHECK(fabsf(bar->get_value() - (1.0f - 500.0f / 700.0f)) < 1e-5f);
        list->ScrollTo(quorax::Cast<game::ListEntry>(list->items->get_Item(0))->data);
        CHECK(bar->get_value() == 1.0f);
        // Every entry fits: the start.
        SetEntries(list, 2);
        float p = -1.0f;
        CHECK(list->ScrollPositionOf(quorax::Cast<game::ListEntry>(list->items->get_Item(1))->data, p) && p == 1.0f);

        Ref<ScenarioList> row = MakeList(panel, 0, Vector2(300, 100), Vector2(100, 100));
        SetEntries(row, 10);
        CHECK(row->ScrollPositionOf(quorax::Cast<game::ListEntry>(row->items->get_Item(0))->data, p) && p == 0.0f);
        SetEntries(row, 2);
        CHECK(row->ScrollPositionOf(quorax::Cast<game::ListEntry>(row->items->get_Item(1))->data, p) && p == 0.0f);
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        System::DateTime::SetClock(&VirtualTicks);
        GameObject* root = scenario::FindGameObject("Root");
        CHECK(root != nullptr);
        if (root == nullptr)
            return;
        game::BaseFun::coroutineRunner = quorax::As<MorvaEngine::ManagedBehaviour>(
            Ref<System::Object>::FromObject(reinterpret_cast<QuoraxObject*>(root->QueryComponent<ManagedBehaviour>()->GetInstance())));
        CHECK(game::BaseFun::coroutineRunner.Get() != nullptr);

        GameObjectRef panelObject = RectObject("Panel", nullptr, Vector2(960, 600));
        Ref<game::PanelBase> panel = panelObject->AddComponent<game::PanelBase>();
        panel->Screen = RectObject("Screen", nullptr, Vector2(0, 0))->AddComponent<ScenarioScreen>();
        panel->Record = quorax::New<game::PanelRecord>(QUORAX_STR("Panel*Panel"));
        Frame();

        CheckFilledPanel(panel);
        CheckLayoutRules(panel);
        CheckScrollTo(panel);

        game::BaseFun::coroutineRunner = nullptr;
        System::DateTime::SetClock(nullptr);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_game_list_view", &ScenarioOptions, &Play, "list view scenario passed"});
}
