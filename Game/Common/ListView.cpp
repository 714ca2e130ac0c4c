/*
 * Turns plain data objects into list entries, binds them to item views, and offers lookup,
 * scrolling, clicking and selection on top. ListViewUtil::Fill rewrites the entries and starts the
 * base's fill coroutine; BindView then ties an entry to a view and puts its data into the view's
 * ParamNode. That node is what later leads from a data object back to its view, while FindEntry
 * leads to its entry. Selection lives in the entries, not in the views, and selectMode decides
 * whether it survives a refill.
 */
#include "Game/Common/ListView.h"

#include "Game/Common/GameUi.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/PanelBase.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/Widgets/Scrollbar.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

using MorvaEngine::GameObject;
using MorvaEngine::Object;
using MorvaEngine::RectTransform;
using MorvaEngine::Transform;
using System::String;

namespace game
{
    bool ListItemView::OnItemClick(Ref<UiItem>) { return false; }

    // [SECTION] Filling
    Ref<MorvaEngine::Coroutine> ListViewUtil::Fill(Ref<ListView> list, Ref<Array<Ref<System::Object>>> items, Ref<GameObject> itemTemplate,
                                                   int32_t rebuild)
    {
        const int32_t count = items->get_Length();
        Ref<ListViewBase::EntryList> entries = list->items;
        // With selection on, entries whose data is already in the list are reused, so their
        // selected flag survives the refill. With mode 0 all entries are made new.
        if (list->selectMode != 0)
        {
            // The new order is built aside because FindEntry searches the very list that is
            // cleared below. Refilling A, B with B, C keeps the entry of B, drops that of A and
            // makes one for C.
            Ref<ListViewBase::EntryList> kept = New<ListViewBase::EntryList>(count);
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<ListEntry> entry = list->FindEntry(items->at(i));
                if (entry.Get() == nullptr)
                {
                    entry = New<ListEntry>();
                    entry->data = items->at(i);
                }
                kept->Add(entry);
            }
            entries->Clear();
            for (int32_t i = 0; i < count; ++i)
                entries->Add(kept->get_Item(i));
        }
        else
        {
            entries->Clear();
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<ListEntry> entry = New<ListEntry>();
                entry->data = items->at(i);
                entries->Add(entry);
            }
        }
        // The entries are complete before the coroutine starts. The caller can wait on the
        // returned coroutine for the views.
        return BaseFun::StartCoroutine(list->Fill(itemTemplate, rebuild, -1.0f));
    }

    // Boxes the numbers and passes them on. Entries are matched by reference, so equal numbers in
    // different boxes do not count as the same data.
    Ref<MorvaEngine::Coroutine> ListViewUtil::Fill(Ref<ListView> list, Ref<Array<int32_t>> items, Ref<GameObject> itemTemplate, int32_t rebuild)
    {
        Ref<Array<Ref<System::Object>>> boxed = Array<Ref<System::Object>>::New(items->get_Length());
        for (int32_t i = 0; i < items->get_Length(); ++i)
            boxed->at(i) = Box(items->at(i));
        return Fill(list, boxed, itemTemplate, rebuild);
    }

    // Filling with no items keeps the one path by which entries and views change together.
    void ListView::Clear() { ListViewUtil::Fill(Ref<ListView>(this), Array<Ref<System::Object>>::New(0), Ref<GameObject>(), 0); }

    // [SECTION] The base's hooks
    void ListView::OnInitialised()
    {
        // Preview entries are the numbers from 0 up, so a count of 3 shows 0, 1 and 2. Outside
        // that case the count is reset to 0.
        if (PanelRegistry::RootMode > 0 && previewCount > 0)
        {
            previewItems = Array<Ref<System::Object>>::New(previewCount);
            for (int32_t i = 0; i < previewCount; ++i)
                previewItems->at(i) = Box(i);
            ListViewUtil::Fill(Ref<ListView>(this), previewItems, Ref<GameObject>(), 0);
            return;
        }
        previewCount = 0;
    }

    void ListView::GetItemComponent(GameObjectRef view, Ref<MorvaEngine::Component>& component)
    {
        const Ref<ListItemView> own = view->GetComponent<ListItemView>();
        // A ListItemView already on the view wins; otherwise the component named by
        // itemComponentType is found or added.
        component = Object::op_Implicit(own) ? Ref<MorvaEngine::Component>(own) : GameUi::GetOrAddComponentByTypeName(view, itemComponentType);
    }

    void ListView::BindView(GameObjectRef view, int32_t, int32_t itemIndex, Ref<MorvaEngine::Component> component)
    {
        const Ref<ListEntry> entry = Cast<ListEntry>(items->get_Item(itemIndex));
        // The index is refreshed at each binding, since a reused entry may have moved.
        // ScrollPositionOf relies on it.
        entry->index = itemIndex;
        Ref<ListItemView> itemView = As<ListItemView>(component);
        if (Object::op_Implicit(itemView))
        {
            itemView->list = Ref<ListView>(this);
            itemView->entry = entry;
        }
        else
        {
            // The conversion to bool is also false for a destroyed component, so the reference is
            // cleared before the click items below receive it.
            itemView = nullptr;
        }
        // The node is added once and found again when the view is bound to another entry; only its
        // root value changes.
        Ref<ParamNode> node = view->GetComponent<ParamNode>();
        if (!Object::op_Implicit(node))
            node = view->AddComponent<ParamNode>();
        node->SetRootValue(entry->data);
        const Ref<Array<Ref<UiItem>>> clickItems = view->GetComponentsInChildren<UiItem>(true);
        for (int32_t i = 0; i < clickItems->get_Length(); ++i)
        {
            const Ref<UiItem> item = clickItems->at(i);
            item->listItem = itemView;
            // An item with a value source of its own keeps it; the others read from this view's
            // node.
            if (item->valueSource.Get() == nullptr)
                item->valueHolder = node;
        }
        // A loop of its own, so the binder finds every item of the view already linked, whichever
        // it is called for first.
        if (itemBinder.Get() != nullptr)
            for (int32_t i = 0; i < clickItems->get_Length(); ++i)
                itemBinder->Invoke(clickItems->at(i));
    }

    void ListView::OnScrolled(float horizontal, float vertical)
    {
        // The base goes first, so the listener gets firstVisibleIndex as the base leaves it after
        // this scroll.
        ListViewBase::OnScrolled(horizontal, vertical);
        if (scrollListener.Get() != nullptr)
            scrollListener->Invoke(Ref<ListView>(this), firstVisibleIndex, horizontal, vertical);
    }

    // [SECTION] Lookups
    Ref<ListEntry> ListView::FindEntry(Ref<System::Object> data)
    {
        for (int32_t i = 0; i < items->get_Count(); ++i)
        {
            const Ref<ListEntry> entry = Cast<ListEntry>(items->get_Item(i));
            // Compares references, not values. When the same object occurs twice, the first entry
            // is returned.
            if (entry->data.Get() == data.Get())
                return entry;
        }
        return nullptr;
    }

    Ref<Transform> ListView::FindItemView(Ref<System::Object> data) { return FindView(data, false); }

    Ref<Transform> ListView::FindByData(Ref<System::Object> data) { return FindView(data, true); }

    // Goes through the views, not the entries, so data without an active view gives null even when
    // FindEntry would find it. byEquals also accepts a different object that is equal.
    Ref<Transform> ListView::FindView(Ref<System::Object> data, bool byEquals)
    {
        const Ref<Transform> root = content->get_transform();
        for (int32_t i = 0; i < root->get_childCount(); ++i)
        {
            const Ref<Transform> child = root->GetChild(i);
            // Inactive children may still hold the data of an earlier binding, so they must not
            // match.
            if (!child->get_gameObject()->get_activeSelf())
                continue;
            const Ref<ParamNode> node = child->GetComponent<ParamNode>();
            if (!Object::op_Implicit(node))
                continue;
            const Ref<System::Object> value = node->GetValue();
            // The null test guards the Equals call; a null value matches only null data, by the
            // first comparison.
            if (value.Get() == data.Get() || (byEquals && value.Get() != nullptr && value->Equals(data)))
                return child;
        }
        return nullptr;
    }

    Ref<Transform> ListView::GetActiveChild(int32_t n)
    {
        const Ref<Transform> root = content->get_transform();
        int32_t seen = 0;
        for (int32_t i = 0; i < root->get_childCount(); ++i)
        {
            const Ref<Transform> child = root->GetChild(i);
            if (!child->get_gameObject()->get_activeSelf())
                continue;
            // n counts active children from 0. With active, inactive, active, n = 1 gives the
            // third child; an n that is negative or too large gives null.
            if (seen++ == n)
                return child;
        }
        return nullptr;
    }

    // [SECTION] Scrolling and clicks
    bool ListView::ScrollPositionOf(Ref<System::Object> data, float& position)
    {
        const Ref<ListEntry> entry = FindEntry(data);
        if (entry.Get() == nullptr)
        {
            LevelLog::Error(QUORAX_STR("ListView.ScrollTo: the data is in no entry"));
            return false;
        }
        const int32_t k = entry->index;
        // The parent of the content is the visible window, and the template gives the size of one
        // cell. Both must have a RectTransform.
        const MorvaEngine::Rect v = Cast<RectTransform>(content->get_transform()->get_parent())->get_rect();
        const MorvaEngine::Rect t = Cast<RectTransform>(itemTemplate->get_transform())->get_rect();
        const int32_t n = items->get_Count();
        // Integer division with a zero divisor giving 0.
        auto div = [](int32_t a, int32_t b) { return b != 0 ? quorax::Div(a, b) : 0; };
        float p;
        if (axis == 1)
        {
            // Here w is the number of cells in a row and range the height that can be scrolled.
            // Window 300 by 200, cell 100 by 50, 20 entries: w = 3, 7 rows, range = 350 - 200 =
            // 150. Entry 7 lies in row 2, so p = 1 - 100 / 150, about 0.33. The start is 1 on this
            // axis.
            const int32_t w = quorax::CheckedFloatToInt<int32_t>(v.get_width() / t.get_width());
            const float range = t.get_height() * (float)(div(n - 1, w) + 1) - v.get_height();
            // Every entry fits: the start.
            p = range > 0.0f ? 1.0f - t.get_height() * (float)div(k, w) / range : 1.0f;
        }
        else
        {
            // The same with the sides exchanged, and the start is 0. For the window and cells
            // above, w = 4, 5 columns, range = 500 - 300 = 200; entry 5 lies in column 1, so p =
            // 100 / 200 = 0.5.
            const int32_t w = quorax::CheckedFloatToInt<int32_t>(v.get_height() / t.get_height());
            const float range = t.get_width() * (float)(div(n - 1, w) + 1) - v.get_width();
            p = range > 0.0f ? t.get_width() * (float)div(k, w) / range : 0.0f;
        }
        // Entries near the end cannot be brought to the window's start. Entry 19 of the first
        // example gives 1 - 300 / 150 = -1, which becomes 0, the end of the list.
        position = p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
        return true;
    }

    void ListView::ScrollTo(Ref<System::Object> data)
    {
        float p;
        // p has no value unless the call succeeds. The scrollbars array is indexed by axis, so it
        // needs an element for the axis in use.
        if (!ScrollPositionOf(data, p))
            return;
        scrollbars->at(axis)->set_value(p);
    }

    bool ListView::ClickItemChild(Ref<System::Object> data)
    {
        // Each condition is checked in turn and logged under its own text, so a false result can
        // be traced to the missing name, view, child or item.
        if (String::IsNullOrEmpty(clickChildName))
        {
            LevelLog::Error(QUORAX_STR("ListView.ClickItemChild: no child name"));
            return false;
        }
        const Ref<Transform> view = FindItemView(data);
        if (view.Get() == nullptr)
        {
            LevelLog::Error(QUORAX_STR("ListView.ClickItemChild: the data has no visible view"));
            return false;
        }
        const Ref<Transform> child = view->Find(clickChildName);
        if (child.Get() == nullptr)
        {
            LevelLog::Error(String::Concat(QUORAX_STR("ListView.ClickItemChild: no child "), clickChildName));
            return false;
        }
        const Ref<UiItem> item = child->GetComponent<UiItem>();
        if (!Object::op_Implicit(item))
        {
            LevelLog::Error(String::Concat(QUORAX_STR("ListView.ClickItemChild: no UiItem on "), clickChildName));
            return false;
        }
        // Enters at the item's own channel 1 method, with no argument.
        item->OnChannel1(nullptr);
        return true;
    }

    // [SECTION] Selection
    void ListView::ToggleEntry(Ref<ListEntry> entry)
    {
        if (selectMode == 0)
            return;
        // In single mode this selects instead of toggling: choosing the selected entry again
        // leaves it selected, and all others are cleared.
        if (singleSelect)
        {
            for (int32_t i = 0; i < items->get_Count(); ++i)
            {
                const Ref<ListEntry> e = Cast<ListEntry>(items->get_Item(i));
                e->selected = e.Get() == entry.Get();
            }
        }
        else
        {
            entry->selected = !entry->selected;
        }
        MorvaEngine::Debug::Log(String::Concat(QUORAX_STR("ListView.ToggleEntry: selected "), entry->selected ? QUORAX_STR("True") : QUORAX_STR("False")));
    }

    // Writes the flags only, whatever selectMode is; no view is refreshed here.
    void ListView::SetAllSelected(bool value)
    {
        for (int32_t i = 0; i < items->get_Count(); ++i)
            Cast<ListEntry>(items->get_Item(i))->selected = value;
    }

    void ListView::SetValueAndReset(int32_t value)
    {
        selectMode = value;
        // Flags set under the former mode would otherwise carry over into the new one.
        SetAllSelected(false);
    }

    void ListView::RefreshItem(Ref<ListEntry> entry)
    {
        try
        {
            // A handler that answers true has done the refresh itself. When there is none, or it
            // answers false, the children of the whole list are notified, not just the entry's
            // view.
            if (refreshHandler.Get() != nullptr && refreshHandler->Invoke(Ref<ListView>(this), entry))
                return;
            GameUi::NotifyChildren(get_gameObject());
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // A failing handler or child is logged and goes no further, so the caller carries on.
            MorvaEngine::Debug::Log(String::Concat(QUORAX_STR("ListView.RefreshItem failed: "), w.Exception()->get_Message()));
        }
    }
}

QUORAX_REGISTER(game::ListScrollListener, game::kGameImage) {}
QUORAX_REGISTER(game::ListRefreshHandler, game::kGameImage) {}
QUORAX_REGISTER(game::ItemBinder, game::kGameImage) {}

QUORAX_REGISTER(game::ListEntry, game::kGameImage)
{
    QUORAX_FIELD(data);
    QUORAX_FIELD(selected);
    QUORAX_FIELD(index);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::ListItemView, game::kGameImage)
{
    QUORAX_FIELD(list);
    QUORAX_FIELD(entry);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnItemClick);
}

QUORAX_REGISTER(game::ListView, game::kGameImage)
{
    QUORAX_FIELD(scrollListener);
    QUORAX_FIELD(selectMode);
    QUORAX_FIELD(singleSelect);
    QUORAX_FIELD(previewCount);
    QUORAX_FIELD(scrollbars);
    QUORAX_FIELD(clickChildName);
    QUORAX_FIELD(previewItems);
    QUORAX_FIELD(refreshHandler);
    QUORAX_FIELD(itemBinder);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(FindEntry);
    QUORAX_METHOD(FindItemView);
    QUORAX_METHOD(FindByData);
    QUORAX_METHOD(GetActiveChild);
    QUORAX_METHOD(ScrollTo);
    QUORAX_METHOD(ClickItemChild);
    QUORAX_METHOD(ToggleEntry);
    QUORAX_METHOD(SetAllSelected);
    QUORAX_METHOD(get_SelectMode);
    QUORAX_METHOD(SetValueAndReset);
    QUORAX_METHOD(RefreshItem);
}

QUORAX_REGISTER(game::ListViewUtil, game::kGameImage)
{
    // Fill is overloaded, so each registration spells out its signature to select one.
    QUORAX_OVERLOAD(Fill, Ref<MorvaEngine::Coroutine>(Ref<game::ListView>, Ref<quorax::Array<Ref<System::Object>>>, Ref<MorvaEngine::GameObject>, int32_t));
    QUORAX_OVERLOAD(Fill, Ref<MorvaEngine::Coroutine>(Ref<game::ListView>, Ref<quorax::Array<int32_t>>, Ref<MorvaEngine::GameObject>, int32_t));
}
