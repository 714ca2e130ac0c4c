#pragma once
// [SECTION] The lobby's small panels and the daily-info holder:
//   - KeyedPanel: a component keyed by an integer; SetKey stores the key (and in its
//     sub-panel, when it has one); Rebuild puts the static table's text for the key on its
//     label when the key differs from the last one built (a key outside the table: empty
//     text) and marks the content shown.
//   - NoticeListPanel: the hall's notice list; its type holds the static item list.
//     OpenItem (number) stores the off text under the item's key in the shared settings (a
//     missing key gets its line appended), then the live hall saves the settings and sums
//     its master badge again.
//   - DailyInfoHolder: one instance: enabled, day, count and the stamp; ShownToday when day
//     falls on today's date.
//   - ItemPanel: the hall's item panel; Select (item, index) selects the index when the item's
//     first name part is the panel's key. HandleClick is the hall's first offer of a click;
//     the panel has no click of its own to take and answers false (the hall goes on).
//   - GamePanel8: the hall's game category panel (sub-panel 8). Refill fills its list view
//     with the ordered game list entries of the current list mode whose category is the
//     panel's (a negative category counts as its positive one); no entries: an empty list.
//     The hall refills it with its game lists while its list view is shown, and its opening
//     (the owner's refresh call) fills it. Closing hides
//     it, as the hall keeps it (a registry record closes it there).
// Main thread only.

#include "Game/Common/PanelBase.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace MorvaEngine::UI
{
    class Text;
}

namespace game
{
    class ListView;

    class KeyedPanel : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(KeyedPanel, "", "KeyedPanel", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kNoKey = -1;

        KeyedPanel() : key(kNoKey), builtKey(kNoKey), shown(false) {}
        void SetKey(int32_t value);
        void Rebuild();

        int32_t key;
        int32_t builtKey;
        bool shown;
        Ref<KeyedPanel> subPanel;
        Ref<MorvaEngine::UI::Text> label;

        static inline Ref<Array<Ref<System::String>>> texts;  // by key
    };

    class NoticeListPanel : public PanelBase
    {
        QUORAX_CLASS(NoticeListPanel, "", "NoticeListPanel", PanelBase)

    public:
        NoticeListPanel() {}
        static int32_t get_ItemCount();
        static Ref<System::String> KeyOf(int32_t number);
        static void OpenItem(int32_t number);

        static inline Ref<Array<Ref<System::Object>>> items;
    };

    class DailyInfoStamp final : public System::Object
    {
        QUORAX_CLASS(DailyInfoStamp, "", "DailyInfoStamp", System::Object)

    public:
        DailyInfoStamp() {}
        int32_t Day;
        int32_t Month;
        int32_t Year;
        int32_t Value;
    };

    class DailyInfoHolder final : public System::Object
    {
        QUORAX_CLASS(DailyInfoHolder, "", "DailyInfoHolder", System::Object)

    public:
        DailyInfoHolder() : enabled(false), count(0) { stamp = New<DailyInfoStamp>(); }
        static Ref<DailyInfoHolder> get_Instance();
        bool ShownToday();
        static void ResetForTests() { instance = nullptr; }

        bool enabled;
        System::DateTime day;
        int32_t count;
        Ref<DailyInfoStamp> stamp;

        static inline Ref<DailyInfoHolder> instance;
    };

    class ItemPanel : public PanelBase
    {
        QUORAX_CLASS(ItemPanel, "", "ItemPanel", PanelBase)

    public:
        ItemPanel() : selected(-1) {}
        virtual bool HandleClick(Ref<UiItem> item) { (void)item; return false; }
        bool Select(Ref<UiItem> item, int32_t index);

        Ref<System::String> key;
        int32_t selected;
    };

    class GamePanel8 : public PanelBase
    {
        QUORAX_CLASS(GamePanel8, "", "GamePanel8", PanelBase)

    public:
        GamePanel8() : category(0) {}
        void Refill();
        void Refresh() override { Refill(); }
        void Close() override;

        Ref<ListView> listView;
        int32_t category;
    };
}
