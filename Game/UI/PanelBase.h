#pragma once
// [SECTION] The UI framework's panels:
//   - PanelBase: the panel component, a PanelView (the registry binds it at its Start: its
//     Record, its Screen dispatcher): the owner the loader stored in it, and the panel
//     operations the panel actions call (Close, the state operation and its follow-up; the
//     last two do nothing in the base). Close closes its record through the registry, or
//     only destroys its object when it has none. The screens that own sub-panels call Show,
//     Refresh (nothing in the base), DisplayItem and ClickItem (false in the base: not
//     taken);
//   - ScreenBase: the screen base's static item filter, numbered-click hook and item hook,
//     its open tag and argument and the open handler (the game's host hands the record's Tag
//     and Payload on when the panel opens);
//   - ListElementInfo and ListItemBase: the element descriptor and list-entry base.
// The registry itself is PanelRegistry.h. Main thread only.

#include "Game/Common/PanelView.h"
#include "Game/UI/PanelRegistry.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections::Generic
    {
        template<class T> class List;
        template<class K, class V> class Dictionary;
    }
}

namespace MorvaEngine
{
    class Canvas;
    class GameObject;
}

namespace game
{
    class ControllerBase;
    class UiItem;
    class ScreenLoader;
    class PanelBase;

    class PanelBase : public PanelView
    {
        QUORAX_CLASS(PanelBase, "", "PanelBase", PanelView)

    public:
        PanelBase() {}
        virtual void Show() {}
        virtual void Refresh() {}
        virtual bool DisplayItem(Ref<UiItem> item) { (void)item; return false; }
        virtual bool ClickItem(Ref<UiItem> item, Ref<System::Object> data) { (void)item, (void)data; return false; }
        virtual void Close();
        virtual Ref<System::Object> SetState(bool on, Ref<System::Object> argument);
        virtual void FollowUp(Ref<System::Object> result, Ref<System::Object> argument);
        // The input-lock tests the data-bound panels ask first; no lock is set anywhere yet.
        static bool IsInputLockedA() { return false; }
        static bool IsInputLockedB() { return false; }

        Ref<System::Object> owner;  // set by the loader that made the panel
    };

    // (item) -> stop.
    class ItemFilter final : public System::MulticastDelegate, public quorax::DelegateType<ItemFilter, bool(Ref<UiItem>)>
    {
        QUORAX_CLASS(ItemFilter, "", "ItemFilter", System::MulticastDelegate)
    };

    class ScreenBase : public UiHandlerBase
    {
        QUORAX_CLASS(ScreenBase, "", "ScreenBase", UiHandlerBase)

    public:
        ScreenBase() {}
        virtual void OnNumberedClick(int32_t number, Ref<System::Object> arguments) { (void)number, (void)arguments; }
        virtual void OnItem(Ref<UiItem> item) { (void)item; }
        // Run when the panel opens; openTag and openArgs hold what the opener set.
        virtual void OnOpen() {}

        Ref<System::String> openTag;
        Ref<System::Object> openArgs;
        Ref<ControllerBase> view;  // the paired controller (ControllerBase.AttachView)

        static inline Ref<ItemFilter> itemFilter;
    };

    class ListElementInfo final : public System::Object
    {
        QUORAX_CLASS(ListElementInfo, "", "ListElementInfo", System::Object)

    public:
        ListElementInfo() {}
        Ref<System::String> actionName;
        Ref<System::Object> holder;
        Ref<System::String> slot;
        Ref<MorvaEngine::ManagedBehaviour> behaviour;
        Ref<System::Object> textElement;
    };

    class ListItemBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ListItemBase, "", "ListItemBase", MorvaEngine::ManagedBehaviour)

    public:
        ListItemBase() {}
        virtual void Bind(Ref<System::Object> data) { (void)data; }
        virtual void Refresh() {}
    };
}
