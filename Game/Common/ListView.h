#pragma once
// [SECTION] ListView: the game's list widget over the virtualised base. Its entries wrap the
// caller's data objects; a fill binds each shown entry's data to its view's ParamNode (at
// the top of the holder chain) and links every UiItem inside the view to the view's
// ListItemView. Selection (selectMode non-zero): a click toggles an entry, singleSelect
// keeps one; ListViewUtil.Fill then keeps the entries (and their selection) of data objects
// that stay, by identity, so integer items, boxed anew each fill, always come fresh.
//   - ScrollTo brings the line of an entry to the start of the visible area through the
//     scroll bar of the list's axis (a vertical bar runs from 1 at the top to 0); when every
//     entry fits the position is the start (1 vertical, 0 horizontal).
//   - ClickItemChild clicks the UiItem at clickChildName inside the data's visible view,
//     as a programmatic click (no argument).
//   - Lookups that find nothing give null or false; ScrollTo and ClickItemChild log why
//     at level 2. FindItemView matches the views' values by identity, FindByData by Equals
//     (boxed numbers and texts made anew still match).
//   - itemBinder, when set, fills every UiItem of a view after the view was bound (the
//     screens' item refresh); it is a combinable delegate.

#include "Game/Common/effect_param/ListViewBase.h"
#include "Game/Common/effect_param/UiBehaviours.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine::UI
{
    class Scrollbar;
}

namespace game
{
    class ListView;
    class ListEntry;
    class UiItem;

    // (list, first visible index, horizontal, vertical).
    class ListScrollListener final : public System::MulticastDelegate,
                                     public quorax::DelegateType<ListScrollListener, void(Ref<ListView>, int32_t, float, float)>
    {
        QUORAX_CLASS(ListScrollListener, "", "ListScrollListener", System::MulticastDelegate)
    };

    // (list, entry) -> handled.
    class ListRefreshHandler final : public System::MulticastDelegate,
                                     public quorax::DelegateType<ListRefreshHandler, bool(Ref<ListView>, Ref<ListEntry>)>
    {
        QUORAX_CLASS(ListRefreshHandler, "", "ListRefreshHandler", System::MulticastDelegate)
    };

    // (item): fills one item of a bound view.
    class ItemBinder final : public System::MulticastDelegate, public quorax::DelegateType<ItemBinder, void(Ref<UiItem>)>
    {
        QUORAX_CLASS(ItemBinder, "", "ItemBinder", System::MulticastDelegate)
    };

    class ListEntry final : public ListEntryBase
    {
        QUORAX_CLASS(ListEntry, "", "ListEntry", ListEntryBase)

    public:
        ListEntry() : selected(false), index(0) {}
        Ref<System::Object> data;
        bool selected;
        int32_t index;  // where it was last bound
    };

    // The item component of a list's views.
    class ListItemView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ListItemView, "", "ListItemView", MorvaEngine::ManagedBehaviour)

    public:
        ListItemView() {}
        // A click of an item inside the view (UiItem.Activate); true when handled here.
        virtual bool OnItemClick(Ref<UiItem> item);
        Ref<ListView> list;
        Ref<ListEntry> entry;
    };

    class ListView : public ListViewBase
    {
        QUORAX_CLASS(ListView, "", "ListView", ListViewBase)

    public:
        using ObjectArray = Ref<Array<Ref<System::Object>>>;

        ListView() : selectMode(0), singleSelect(false), previewCount(0) {}

        void Clear();
        Ref<ListEntry> FindEntry(Ref<System::Object> data);
        Ref<MorvaEngine::Transform> FindItemView(Ref<System::Object> data);
        Ref<MorvaEngine::Transform> FindByData(Ref<System::Object> data);
        Ref<MorvaEngine::Transform> GetActiveChild(int32_t n);
        void ScrollTo(Ref<System::Object> data);
        bool ClickItemChild(Ref<System::Object> data);
        void ToggleEntry(Ref<ListEntry> entry);
        void SetAllSelected(bool value);
        int32_t get_SelectMode() { return selectMode; }
        void SetValueAndReset(int32_t value);
        void RefreshItem(Ref<ListEntry> entry);
        // ScrollTo's position of data's line, clamped to [0, 1]; false (and the level-2 log)
        // when no entry holds data.
        bool ScrollPositionOf(Ref<System::Object> data, float& position);

        void OnInitialised() override;
        void GetItemComponent(GameObjectRef view, Ref<MorvaEngine::Component>& component) override;
        void BindView(GameObjectRef view, int32_t slot, int32_t itemIndex, Ref<MorvaEngine::Component> component) override;
        void OnScrolled(float horizontal, float vertical) override;

        Ref<ListScrollListener> scrollListener;
        int32_t selectMode;
        bool singleSelect;
        int32_t previewCount;
        // By axis (0 horizontal, 1 vertical).
        Ref<Array<Ref<MorvaEngine::UI::Scrollbar>>> scrollbars;
        Ref<System::String> clickChildName;
        ObjectArray previewItems;
        Ref<ListRefreshHandler> refreshHandler;
        Ref<ItemBinder> itemBinder;

    private:
        Ref<MorvaEngine::Transform> FindView(Ref<System::Object> data, bool byEquals);
    };

    class ListViewUtil final : public System::Object
    {
        QUORAX_CLASS(ListViewUtil, "", "ListViewUtil", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using Routine = ListViewBase::Routine;
        // Replaces the entries and starts the base's fill (keeping the stored position) on the
        // shared runner; the started coroutine. NullReferenceException for null items.
        static Ref<MorvaEngine::Coroutine> Fill(Ref<ListView> list, Ref<Array<Ref<System::Object>>> items,
                                                Ref<MorvaEngine::GameObject> itemTemplate, int32_t rebuild);
        static Ref<MorvaEngine::Coroutine> Fill(Ref<ListView> list, Ref<Array<int32_t>> items, Ref<MorvaEngine::GameObject> itemTemplate,
                                                int32_t rebuild);
    };
}
