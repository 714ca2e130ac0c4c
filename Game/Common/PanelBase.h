#pragma once
// [SECTION] The UI framework's panels:
//   - PanelBase: the panel component, a PanelView (the registry binds it at its Start: its
//     Record, its Screen dispatcher). Create clones a prefab (kind 3; anything but a game
//     object counts as missing: one error line, null) under a parent at local position 0
//     and scale 1, its rotation kept, and puts the creator's object into the clone's data;
//     it keeps no list. A clone without a panel component is destroyed again (an error
//     line, null). Init, HookA and HookB are empty hooks, Run calls RunPanel (empty in
//     the base), Hide deactivates the object; the six input gates are never locked. The
//     panel actions call Close (through the registry, or only destroying the object when it
//     has no record), the state operation and its follow-up (nothing in the base). The
//     screens that own sub-panels call Show, Refresh (nothing in the base), DisplayItem and
//     ClickItem (false in the base: not taken);
//   - ScreenBase: the base of the game's screens, a ScreenCore (ScreenCore.h): eleven hooks
//     with empty bodies (the numbered-click hook, the item hook, the open handler, HookK to
//     HookR), RefreshChildren (ScreenCore's), the static item filter, its open tag and
//     argument (the game's host hands the record's Tag and Payload on when the panel opens)
//     and the paired controller;
//   - ListElementInfo and ListItemBase: the element descriptor and list-entry base.
// The registry itself is PanelRegistry.h. Main thread only.

#include "Game/Common/PanelView.h"
#include "Game/Common/PanelRegistry.h"
#include "Game/Common/ScreenCore.h"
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
    class Transform;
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
        static constexpr const char* kMissingPrefabLog = "PanelBase: no panel prefab ";
        static constexpr const char* kNoPanelLog = "PanelBase: the prefab has no panel component ";

        PanelBase() {}
        virtual void Show() {}
        virtual void Refresh() {}
        virtual bool DisplayItem(Ref<UiItem> item) { (void)item; return false; }
        virtual bool ClickItem(Ref<UiItem> item, Ref<System::Object> data) { (void)item, (void)data; return false; }
        static Ref<PanelBase> Create(Ref<System::String> prefabName, Ref<MorvaEngine::Transform> parent, Ref<System::Object> data);
        virtual void Init() {}
        void Run() { RunPanel(); }
        virtual void HookA() {}
        virtual void HookB() {}
        void Hide();
        // The gates the panels' event handlers ask before they act: none is ever locked.
        static bool IsInputLockedA() { return false; }
        static bool IsInputLockedB() { return false; }
        static bool IsInputLockedC() { return false; }
        static bool IsInputLockedD() { return false; }
        static bool IsInputLockedE() { return false; }
        static bool IsInputLockedF() { return false; }

        virtual void Close();
        virtual Ref<System::Object> SetState(bool on, Ref<System::Object> argument);
        virtual void FollowUp(Ref<System::Object> result, Ref<System::Object> argument);

        Ref<System::Object> data;  // what its creator gave (normally the opening screen)

    protected:
        virtual void RunPanel() {}  // what Run does, supplied by the panels
    };

    // (item) -> stop.
    class ItemFilter final : public System::MulticastDelegate, public quorax::DelegateType<ItemFilter, bool(Ref<UiItem>)>
    {
        QUORAX_CLASS(ItemFilter, "", "ItemFilter", System::MulticastDelegate)
    };

    class ScreenBase : public ScreenCore
    {
        QUORAX_CLASS(ScreenBase, "", "ScreenBase", ScreenCore)

    public:
        ScreenBase() {}
        virtual void OnNumberedClick(int32_t number, Ref<System::Object> arguments) { (void)number, (void)arguments; }
        virtual void OnItem(Ref<UiItem> item) { (void)item; }
        // Run when the panel opens; openTag and openArgs hold what the opener set.
        virtual void OnOpen() {}
        virtual void HookK() {}
        virtual void HookL() {}
        virtual void HookM() {}
        virtual void HookN() {}
        virtual void HookO() {}
        virtual void HookP() {}
        virtual void HookQ() {}
        virtual void HookR() {}
        void RefreshChildren() override { ScreenCore::RefreshChildren(); }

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
