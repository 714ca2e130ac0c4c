#include "Game/UI/PanelBase.h"

#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Games/Mahjong136/ControllerBase.h"
#include "Game/UI/ScreenLoader.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/UI/Canvas.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using MorvaEngine::GameObject;
    using MorvaEngine::Object;

    // [SECTION] PanelBase
    void PanelBase::Start() { PanelRegistry::AttachPanel(Ref<PanelBase>(this)); }

    void PanelBase::Close() { PanelManager::ClosePanel(Ref<PanelBase>(this), -1); }

    Ref<System::Object> PanelBase::SetState(bool, Ref<System::Object>) { return nullptr; }

    void PanelBase::FollowUp(Ref<System::Object>, Ref<System::Object>) {}

    // [SECTION] The host's defaults
    void PanelRegistry::LoadPanel(Ref<PanelRecord>) {}

    void PanelRegistry::ShowObject(Ref<GameObject> gameObject, bool shown, bool, bool) { gameObject->SetActive(shown); }

    void PanelRegistry::VisitObject(Ref<GameObject>, Ref<System::Object>&, bool&, ObjectArray) {}

    // [SECTION] Panels
    Ref<PanelRegistry::RecordList> PanelRegistry::Panels()
    {
        if (panels.Get() == nullptr)
            panels = New<RecordList>();
        return panels;
    }

    Ref<PanelRegistry::KeyedTable> PanelRegistry::Keyed()
    {
        if (keyedTable.Get() == nullptr)
            keyedTable = New<KeyedTable>();
        return keyedTable;
    }

    Ref<PanelRecord> PanelRegistry::ShowPanel(StringRef name)
    {
        if (String::IsNullOrEmpty(name))
            return nullptr;
        if (Ref<System::Action<StringRef>> listener = openListener)
            listener->Invoke(name);
        Ref<PanelRecord> record = New<PanelRecord>();
        record->name = name;
        Panels()->Add(record);
        // Without a host the record stays queued: nothing can load it.
        if (Ref<PanelRegistry> host = instance)
            host->LoadPanel(record);
        return record;
    }

    Ref<PanelRecord> PanelRegistry::FindPanel(StringRef name)
    {
        Ref<RecordList> list = Panels();
        for (int32_t i = 0; i < list->get_Count(); ++i)
        {
            if (String::op_Equality(list->get_Item(i)->name, name))
                return list->get_Item(i);
        }
        return nullptr;
    }

    void PanelRegistry::SendCall(Ref<GameObject> target, StringRef callName, ObjectArray arguments)
    {
        Ref<PanelRecord> record = FindPanel(target->get_name());
        if (record.Get() == nullptr)
            return;
        record->openTag = callName;
        record->openArgs = arguments;
    }

    void PanelRegistry::AttachPanel(Ref<PanelBase> panel)
    {
        if (!Object::op_Implicit(panel))
            return;
        // A panel made outside the registry, already bound, or closed before it loaded.
        Ref<PanelRecord> record = As<PanelRecord>(panel->owner);
        if (record.Get() == nullptr || record->panel.Get() != nullptr || !Panels()->Contains(record))
            return;
        record->panel = panel;
        panel->record = record;
        topDepth = topDepth + 1;
        record->depth = topDepth;
        PanelManager::OpenPanels()->Add(panel);
        if (!Object::op_Implicit(panel->handler))
            panel->handler = panel->GetComponent<UiHandlerBase>();
        Ref<ScreenBase> screen = As<ScreenBase>(panel->handler);
        if (!Object::op_Implicit(screen))
            return;
        screen->openTag = record->openTag;
        screen->openArgs = record->openArgs;
        screen->OnOpen();
    }

    bool PanelRegistry::IsTopPanel(Ref<UiItem> item)
    {
        const Ref<PanelBase> panel = item->ownerPanel;
        if (!Object::op_Implicit(panel))
            return false;
        // A panel without a record was opened outside the registry: depth 0.
        return (panel->record.Get() != nullptr ? panel->record->depth : 0) >= topDepth;
    }

    void PanelRegistry::OpenScreen(Ref<UiItem> item)
    {
        if (item->index < 0)
            return;
        ShowPanel(item->get_name());
    }

    void PanelRegistry::OpenScreen(Ref<ScreenLoader> loader)
    {
        if (loader->mode < 0)
            return;
        Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(6);
        parts->at(0) = QUORAX_STR("PanelRegistry: opening ");
        parts->at(1) = loader->screenName;
        parts->at(2) = QUORAX_STR(" mode ");
        parts->at(3) = System::ToString(loader->mode);
        parts->at(4) = QUORAX_STR(" then ");
        parts->at(5) = loader->followUpName;
        MorvaEngine::Debug::Log(String::Concat(parts));
        ShowPanel(loader->screenName);
    }

    void PanelRegistry::OpenPath(StringRef prefix, StringRef path, StringRef suffix, int32_t mode)
    {
        if (mode < 0 || String::IsNullOrEmpty(path))
            return;
        Ref<Array<StringRef>> steps = path->Split(u'/');
        for (int32_t i = 0; i < steps->get_Length(); ++i)
        {
            if (steps->at(i)->get_Length() > 0)
                ShowPanel(String::Concat(prefix, steps->at(i), suffix));
        }
    }

    // [SECTION] Trees, keys, levels
    void PanelRegistry::WalkTree(Ref<GameObject> root, Ref<System::Object>& found, bool& stop, bool includeRoot, ObjectArray arguments)
    {
        if (!Object::op_Implicit(root))
            return;
        Ref<PanelRegistry> host = instance;
        if (includeRoot)
        {
            host->VisitObject(root, found, stop, arguments);
            if (stop)
                return;
        }
        Ref<MorvaEngine::Transform> transform = root->get_transform();
        for (int32_t i = 0; i < transform->get_childCount() && !stop; ++i)
        {
            Ref<GameObject> child = transform->GetChild(i)->get_gameObject();
            host->VisitObject(child, found, stop, arguments);
            if (!stop)
                WalkTree(child, found, stop, false, arguments);
        }
    }

    PanelRegistry::StringRef PanelRegistry::GetPath(Ref<GameObject> gameObject)
    {
        StringRef path = String::Empty();
        for (Ref<MorvaEngine::Transform> t = gameObject->get_transform(); Object::op_Implicit(t); t = t->get_parent())
            path = String::Concat(t->get_name(), QUORAX_STR("/"), path);
        return path;
    }

    int32_t PanelRegistry::GetLogLevel() { return BaseFun::sharedLogLevel; }

    void PanelRegistry::SetKeyed(StringRef key, Ref<KeyedRecord> record) { Keyed()->set_Item(key, record); }

    Ref<KeyedRecord> PanelRegistry::GetKeyed(StringRef key)
    {
        Ref<KeyedRecord> record;
        Keyed()->TryGetValue(key, record);
        return record;
    }

    // [SECTION] PanelManager
    Ref<PanelManager::PanelList> PanelManager::OpenPanels()
    {
        if (openPanels.Get() == nullptr)
            openPanels = New<PanelList>();
        return openPanels;
    }

    void PanelManager::ClosePanel(Ref<PanelBase> panel, int32_t value)
    {
        Ref<PanelList> open = OpenPanels();
        if (value == -1)
            open->Remove(panel);
        else
            open->RemoveAt(value);
        if (Object::op_Implicit(panel))
            Object::Destroy(panel->get_gameObject());
        if (panel.Get() != nullptr && panel->record.Get() != nullptr)
            PanelRegistry::Panels()->Remove(panel->record);
        int32_t top = 0;
        for (int32_t i = 0; i < open->get_Count(); ++i)
        {
            Ref<PanelBase> other = open->get_Item(i);
            if (other.Get() != nullptr && other->record.Get() != nullptr && other->record->depth > top)
                top = other->record->depth;
        }
        PanelRegistry::topDepth = top;
    }
}

QUORAX_REGISTER(game::PanelRecord, game::kGameImage)
{
    QUORAX_FIELD(depth);
    QUORAX_FIELD(openArgs);
    QUORAX_FIELD(name);
    QUORAX_FIELD(openTag);
    QUORAX_FIELD(panel);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::PanelBase, game::kGameImage)
{
    QUORAX_FIELD(handler);
    QUORAX_FIELD(record);
    QUORAX_FIELD(owner);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Close);
    QUORAX_METHOD(SetState);
    QUORAX_METHOD(FollowUp);
}

QUORAX_REGISTER(game::KeyedRecord, game::kGameImage)
{
    QUORAX_FIELD(name);
    QUORAX_FIELD(suffix);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::PanelRegistry, game::kGameImage)
{
    QUORAX_FIELD(instance);
    QUORAX_FIELD(mode);
    QUORAX_FIELD(rootCanvas);
    QUORAX_FIELD(uiRoot);
    QUORAX_FIELD(rootLayer);
    QUORAX_FIELD(topDepth);
    QUORAX_FIELD(openListener);
    QUORAX_FIELD(panels);
    QUORAX_FIELD(keyedTable);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(LoadPanel);
    QUORAX_METHOD(ShowObject);
    QUORAX_METHOD(ShowPanel);
    QUORAX_METHOD(FindPanel);
    QUORAX_METHOD(SendCall);
    QUORAX_METHOD(AttachPanel);
    QUORAX_METHOD(IsTopPanel);
    QUORAX_OVERLOAD(OpenScreen, void(Ref<game::UiItem>));
    QUORAX_OVERLOAD(OpenScreen, void(Ref<game::ScreenLoader>));
    QUORAX_METHOD(OpenPath);
    QUORAX_METHOD(GetPath);
    QUORAX_METHOD(GetLogLevel);
    QUORAX_METHOD(SetKeyed);
    QUORAX_METHOD(GetKeyed);
}

QUORAX_REGISTER(game::PanelManager, game::kGameImage)
{
    QUORAX_FIELD(openPanels);
    QUORAX_METHOD(ClosePanel);
    QUORAX_METHOD(OpenPanels);
}

QUORAX_REGISTER(game::ItemFilter, game::kGameImage) {}

QUORAX_REGISTER(game::ScreenBase, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnNumberedClick);
    QUORAX_METHOD(OnItem);
    QUORAX_METHOD(OnOpen);
    QUORAX_FIELD(openTag);
    QUORAX_FIELD(openArgs);
    QUORAX_FIELD(view);
    QUORAX_FIELD(itemFilter);
}

QUORAX_REGISTER(game::ListElementInfo, game::kGameImage)
{
    QUORAX_FIELD(actionName);
    QUORAX_FIELD(holder);
    QUORAX_FIELD(slot);
    QUORAX_FIELD(behaviour);
    QUORAX_FIELD(textElement);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::ListItemBase, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Bind);
    QUORAX_METHOD(Refresh);
}
