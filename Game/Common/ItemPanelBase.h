#pragma once
// [SECTION] The base of the game's data-bound panels:
//   - ItemGroup: a component that holds the UiItems found under its object (inactive ones
//     included) once Collect ran; subclasses may take a click (OnItemClick answers true)
//     and refresh themselves after the panel's items were bound;
//   - ItemPanelBase: the panel's root object, the current and previous tab, its item groups
//     and a second list for subclasses. Show and Hide run the show hook and (de)activate
//     the root; RefreshAll binds every item of every group through BindItem, then lets each
//     group refresh; OnItemClick offers a click to the groups in order, and the first that
//     takes it ends the search, then RefreshAll runs. On its first Start the panel installs
//     the game's event hub when none is, and listens to the hub's clicks: a click of an
//     item under its root object reaches OnItemClick;
//   - GameEventHub: the game's event hub. UiItem events raise its five events: channel 1
//     ItemClicked (the click text), channels 2 and 3 ItemSelected and ItemSubmitted (the
//     argument, which must be a text: another value is an invalid cast), channel 4 ItemData
//     (the argument as it is) and channel 5 ValueChanged; events of other senders, the other
//     channels and Forward answer as without a hub.
// Main thread only.

#include "Game/Common/UiItem.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
        namespace Generic
        {
            template<class T> class List;
        }
    }
}

namespace game
{
    class GameEventHub final : public UiEventHub
    {
        QUORAX_CLASS(GameEventHub, "", "GameEventHub", UiEventHub)

    public:
        using ClickHandler = System::Action<Ref<UiItem>, Ref<System::String>>;
        using DataHandler = System::Action<Ref<UiItem>, Ref<System::Object>>;
        using ValueHandler = System::Action<Ref<UiItem>, float>;

        GameEventHub() {}
        // The installed hub when it is one of ours; a new one installed when no hub is.
        static Ref<GameEventHub> GetOrInstall();

        // Answers as no hub does: nothing is forwarded.
        Ref<System::Object> Forward(Ref<System::Object>) override { return nullptr; }
        void NotifyNumbered(int32_t, Ref<System::Object>) override {}
        void OnChannel1(Sender sender, Ref<System::String> text) override;
        void OnChannel2(Sender sender, Argument argument) override;
        void OnChannel3(Sender sender, Argument argument) override;
        void OnChannel4(Sender sender, Argument argument) override;
        void OnChannel5(Sender sender, float value) override;
        void OnChannel6(Sender, float) override {}
        void OnChannel7(Sender, Argument) override {}
        void OnComponentStart(Sender) override {}
        void OnComponentAwake(Sender) override {}

        void add_ItemClicked(Ref<ClickHandler> handler) { ItemClicked.Add(handler); }
        void remove_ItemClicked(Ref<ClickHandler> handler) { ItemClicked.Remove(handler); }
        void add_ItemSelected(Ref<ClickHandler> handler) { ItemSelected.Add(handler); }
        void remove_ItemSelected(Ref<ClickHandler> handler) { ItemSelected.Remove(handler); }
        void add_ItemSubmitted(Ref<ClickHandler> handler) { ItemSubmitted.Add(handler); }
        void remove_ItemSubmitted(Ref<ClickHandler> handler) { ItemSubmitted.Remove(handler); }
        void add_ItemData(Ref<DataHandler> handler) { ItemData.Add(handler); }
        void remove_ItemData(Ref<DataHandler> handler) { ItemData.Remove(handler); }
        void add_ValueChanged(Ref<ValueHandler> handler) { ValueChanged.Add(handler); }
        void remove_ValueChanged(Ref<ValueHandler> handler) { ValueChanged.Remove(handler); }

        quorax::Event<ClickHandler> ItemClicked;
        quorax::Event<ClickHandler> ItemSelected;
        quorax::Event<ClickHandler> ItemSubmitted;
        quorax::Event<ValueHandler> ValueChanged;
        quorax::Event<DataHandler> ItemData;

    private:
        static void RaiseText(quorax::Event<ClickHandler>& event, Sender sender, Argument argument);
    };

    class ItemGroup : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ItemGroup, "", "ItemGroup", MorvaEngine::ManagedBehaviour)

    public:
        using ItemList = System::Collections::Generic::List<Ref<UiItem>>;

        ItemGroup() {}
        void Collect();  // the UiItems under the object, inactive ones included
        virtual bool OnItemClick(Ref<UiItem> item, Ref<System::Object> data)
        {
            (void)item, (void)data;
            return false;
        }
        virtual void Refresh() {}

        Ref<ItemList> items;  // null until Collect
    };

    class ItemPanelBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ItemPanelBase, "", "ItemPanelBase", MorvaEngine::ManagedBehaviour)

    public:
        using GroupList = System::Collections::Generic::List<Ref<ItemGroup>>;
        using ObjectList = System::Collections::Generic::List<Ref<System::Object>>;
        using Routine = Ref<System::Collections::IEnumerator>;
        static constexpr float kRoutinePeriod = 1.0f;

        ItemPanelBase();
        void Start();
        void OnDestroy();
        void CollectItems();
        virtual void Show(Ref<Array<Ref<System::Object>>> arguments);
        virtual void Hide();
        virtual void RefreshAll();
        virtual void BindItemsUnder(Ref<MorvaEngine::GameObject> target);
        virtual void BindItem(Ref<UiItem> item) { (void)item; }
        virtual bool OnItemClick(Ref<UiItem> item, Ref<System::Object> data);
        // Runs with true before the root is shown and with false before it is hidden.
        virtual void OnShowChanged(bool shown) { (void)shown; }
        // The periodic routine: RefreshAll once a period while the root is active.
        virtual void StartRoutine();
        bool IsUnderRoot(Ref<UiItem> item);

        Ref<MorvaEngine::GameObject> root;
        int32_t currentTab;
        int32_t previousTab;
        Ref<GroupList> groups;
        Ref<ObjectList> secondList;

    protected:
        void OnHubClick(Ref<UiItem> item, Ref<System::String> text);
        Routine PeriodicRoutine();
        bool started;
        Ref<GameEventHub> hub;
        Ref<GameEventHub::ClickHandler> hubHandler;
    };
}
