/*
 * Connects item events to the panels that react to them. An event of a UiItem enters the hub
 * through one of its channels and leaves as a call to the subscribed handlers. A panel subscribes
 * in Start, keeps only the clicks of items below its own root, and offers each of these to its
 * groups until one takes it, which rebinds the whole panel. Item lists are snapshots: CollectItems
 * has to run before RefreshAll finds anything to bind, and again when items were added.
 */
#include "Game/Common/ItemPanelBase.h"

#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

using MorvaEngine::Object;

namespace game
{
    Ref<GameEventHub> GameEventHub::GetOrInstall()
    {
        if (UiEventHub::Current.Get() == nullptr)
            UiEventHub::Current = New<GameEventHub>();
        // The conversion gives null when the installed hub is of another class, so callers must
        // test the result. A foreign hub is left in place.
        return As<GameEventHub>(UiEventHub::Current);
    }

    void GameEventHub::OnChannel1(Sender sender, Ref<System::String> text)
    {
        const Ref<UiItem> item = As<UiItem>(sender);
        if (item.Get() == nullptr)
            return;
        // The event yields null while it has no subscribers, so the click is then dropped.
        if (Ref<ClickHandler> handlers = ItemClicked.Get())
            handlers->Invoke(item, text);
    }

    void GameEventHub::RaiseText(quorax::Event<ClickHandler>& event, Sender sender, Argument argument)
    {
        const Ref<UiItem> item = As<UiItem>(sender);
        if (item.Get() == nullptr)
            return;
        // The cast is reached only when somebody listens, so an argument that is no text raises
        // the invalid cast only then.
        if (Ref<ClickHandler> handlers = event.Get())
            handlers->Invoke(item, Cast<System::String>(argument));
    }

    void GameEventHub::OnChannel2(Sender sender, Argument argument) { RaiseText(ItemSelected, sender, argument); }

    void GameEventHub::OnChannel3(Sender sender, Argument argument) { RaiseText(ItemSubmitted, sender, argument); }

    void GameEventHub::OnChannel4(Sender sender, Argument argument)
    {
        const Ref<UiItem> item = As<UiItem>(sender);
        if (item.Get() == nullptr)
            return;
        if (Ref<DataHandler> handlers = ItemData.Get())
            handlers->Invoke(item, argument);
    }

    void GameEventHub::OnChannel5(Sender sender, float value)
    {
        const Ref<UiItem> item = As<UiItem>(sender);
        if (item.Get() == nullptr)
            return;
        if (Ref<ValueHandler> handlers = ValueChanged.Get())
            handlers->Invoke(item, value);
    }

    void ItemGroup::Collect()
    {
        Ref<ItemList> found = New<ItemList>();
        // The argument true takes in inactive objects, so items on hidden tabs are bound as well.
        for (const Ref<UiItem>& item : *GetComponentsInChildren<UiItem>(true))
            found->Add(item);
        // The group gets a new list instead of a refilled one, so a loop still running over the
        // old list is not disturbed.
        items = found;
    }

    ItemPanelBase::ItemPanelBase() : currentTab(0), previousTab(0), started(false)
    {
        groups = New<GroupList>();
        secondList = New<ObjectList>();
    }

    void ItemPanelBase::Start()
    {
        // A second run would subscribe again, and each click would then be handled twice.
        if (started)
            return;
        started = true;
        hub = GameEventHub::GetOrInstall();
        if (hub.Get() == nullptr)
            return;  // the game installed a hub of another kind: clicks reach it there
        // The handler is kept in a field because OnDestroy must hand the same one back to the hub.
        hubHandler = GameEventHub::ClickHandler::Bind<&ItemPanelBase::OnHubClick>(Ref<ItemPanelBase>(this));
        hub->add_ItemClicked(hubHandler);
    }

    void ItemPanelBase::OnDestroy()
    {
        // Both are null if Start never ran, and the hub is also null when a foreign one was
        // installed; there is nothing to undo then. Without the removal the hub would go on
        // calling a destroyed panel.
        if (hub.Get() != nullptr && hubHandler.Get() != nullptr)
            hub->remove_ItemClicked(hubHandler);
        hubHandler = nullptr;
    }

    void ItemPanelBase::CollectItems()
    {
        // The engine's conversion to bool is false for a null reference and for a destroyed
        // object, so groups removed from the scene are passed over.
        for (const Ref<ItemGroup>& group : *groups)
            if (Object::op_Implicit(group))
                group->Collect();
    }

    // The base ignores the arguments and binds nothing; a subclass that needs either overrides
    // this or the hook. The root must be set, as it is used without a test.
    void ItemPanelBase::Show(Ref<Array<Ref<System::Object>>> arguments)
    {
        (void)arguments;
        OnShowChanged(true);
        root->SetActive(true);
    }

    void ItemPanelBase::Hide()
    {
        OnShowChanged(false);
        root->SetActive(false);
    }

    void ItemPanelBase::RefreshAll()
    {
        // Two passes, so that a group's Refresh sees the items of all groups already bound, not
        // just its own. A group that was never collected is skipped here but still refreshed
        // below.
        for (const Ref<ItemGroup>& group : *groups)
        {
            if (!Object::op_Implicit(group) || group->items.Get() == nullptr)
                continue;
            for (const Ref<UiItem>& item : *group->items)
                if (Object::op_Implicit(item))
                    BindItem(item);
        }
        for (const Ref<ItemGroup>& group : *groups)
            if (Object::op_Implicit(group))
                group->Refresh();
    }

    // Searches the hierarchy afresh instead of using the groups' lists, so it also serves views
    // created after CollectItems. No group is refreshed.
    void ItemPanelBase::BindItemsUnder(Ref<MorvaEngine::GameObject> target)
    {
        for (const Ref<UiItem>& item : *target->GetComponentsInChildren<UiItem>(true))
            BindItem(item);
    }

    bool ItemPanelBase::OnItemClick(Ref<UiItem> item, Ref<System::Object> data)
    {
        bool handled = false;
        for (const Ref<ItemGroup>& group : *groups)
        {
            if (Object::op_Implicit(group) && group->OnItemClick(item, data))
            {
                handled = true;
                break;
            }
        }
        // With three groups of which the second takes the click, the third is not asked and the
        // refresh runs once. An untaken click changes nothing.
        if (handled)
            RefreshAll();
        return handled;
    }

    // Every call starts one more endless coroutine, so one call per panel is enough.
    void ItemPanelBase::StartRoutine()
    {
        LevelLog::Info(System::String::Concat(QUORAX_STR("ItemPanelBase: periodic routine of "), get_name()));
        StartCoroutine(PeriodicRoutine());
    }

    ItemPanelBase::Routine ItemPanelBase::PeriodicRoutine()
    {
        for (;;)
        {
            // The wait comes first, so the first refresh is one period after the start. While the
            // root is inactive the loop keeps running and only skips the refresh.
            co_yield New<MorvaEngine::WaitForSeconds>(kRoutinePeriod);
            if (Object::op_Implicit(root) && root->get_activeSelf())
                RefreshAll();
        }
    }

    bool ItemPanelBase::IsUnderRoot(Ref<UiItem> item)
    {
        if (!Object::op_Implicit(root) || !Object::op_Implicit(item))
            return false;
        const Ref<MorvaEngine::Transform> top = root->get_transform();
        // Climbs from the item to the top of the scene. The item's own transform is compared too,
        // so an item placed on the root itself counts as inside.
        for (Ref<MorvaEngine::Transform> t = item->get_transform(); Object::op_Implicit(t); t = t->get_parent())
            if (t == top)
                return true;
        return false;
    }

    void ItemPanelBase::OnHubClick(Ref<UiItem> item, Ref<System::String> text)
    {
        (void)text;
        // The hub reports clicks from all panels, hence the filter. The groups receive the item's
        // data, not the click text.
        if (IsUnderRoot(item))
            OnItemClick(item, item->GetData());
    }
}

QUORAX_REGISTER(game::GameEventHub, game::kGameImage)
{
    QUORAX_FIELD(ItemClicked, QUORAX_PRIVATE);
    QUORAX_FIELD(ItemSelected, QUORAX_PRIVATE);
    QUORAX_FIELD(ItemSubmitted, QUORAX_PRIVATE);
    QUORAX_FIELD(ValueChanged, QUORAX_PRIVATE);
    QUORAX_FIELD(ItemData, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(add_ItemClicked);
    QUORAX_METHOD(remove_ItemClicked);
    QUORAX_METHOD(add_ItemSelected);
    QUORAX_METHOD(remove_ItemSelected);
    QUORAX_METHOD(add_ItemSubmitted);
    QUORAX_METHOD(remove_ItemSubmitted);
    QUORAX_METHOD(add_ValueChanged);
    QUORAX_METHOD(remove_ValueChanged);
    QUORAX_METHOD(add_ItemData);
    QUORAX_METHOD(remove_ItemData);
}

QUORAX_REGISTER(game::ItemGroup, game::kGameImage)
{
    QUORAX_FIELD(items);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Collect);
    QUORAX_METHOD(OnItemClick);
    QUORAX_METHOD(Refresh);
}

QUORAX_REGISTER(game::ItemPanelBase, game::kGameImage)
{
    QUORAX_FIELD(root);
    QUORAX_FIELD(currentTab);
    QUORAX_FIELD(previousTab);
    QUORAX_FIELD(groups);
    QUORAX_FIELD(secondList);
    // These three are runtime state. If started were restored as true, Start would return early
    // and the panel would never subscribe.
    QUORAX_FIELD(started, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(hub, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(hubHandler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(CollectItems);
    QUORAX_METHOD(Show);
    QUORAX_METHOD(Hide);
    QUORAX_METHOD(RefreshAll);
    QUORAX_METHOD(BindItemsUnder);
    QUORAX_METHOD(BindItem);
    QUORAX_METHOD(OnItemClick);
    QUORAX_METHOD(StartRoutine);
}
