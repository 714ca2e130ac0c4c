#pragma once
// [SECTION] The UI framework's panels as the game's UI items read them. First cuts:
//   - PanelRecord: a panel's depth and its opening arguments (a MessageBoxArgs record when
//     GameUi opened it);
//   - PanelBase: the panel component, its screen dispatcher handler and its record;
//   - PanelRegistry (statics): the mode setting (10 by default; the root sets 1), the root
//     canvas, the top panel's depth; IsTopPanel is true when the item's panel depth is at
//     least the top depth; OpenScreen records "PanelRegistry.OpenScreen(<item name>)"
//     (CallRecord) unless the item's index is negative, until the registry lands; the UI
//     root, its layer component (the canvas on it) and OpenScreen of a screen loader: nothing
//     for a negative mode, else one log line with mode, name and follow-up name and the
//     record "PanelRegistry.OpenScreen(<name>,<mode>,<follow-up>)"; OpenPath records
//     "PanelRegistry.OpenPath(<prefix>,<path>,<suffix>,<mode>)" until the registry lands;
//   - ScreenBase: the screen base's static item filter, numbered-click hook and item hook;
//   - ListElementInfo and ListItemBase: the element descriptor and list-entry base.

#include "Game/Common/effect_param/UiBehaviours.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine
{
    class Canvas;
    class GameObject;
}

namespace game
{
    class UiItem;
    class ScreenLoader;

    class PanelRecord final : public System::Object
    {
        QUORAX_CLASS(PanelRecord, "", "PanelRecord", System::Object)

    public:
        PanelRecord() : depth(0) {}
        int32_t depth;
        Ref<System::Object> openArgs;  // may be null
    };

    class PanelBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PanelBase, "", "PanelBase", MorvaEngine::ManagedBehaviour)

    public:
        PanelBase() {}
        Ref<UiHandlerBase> handler;
        Ref<PanelRecord> record;
    };

    class PanelRegistry final : public System::Object
    {
        QUORAX_CLASS(PanelRegistry, "", "PanelRegistry", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static bool IsTopPanel(Ref<UiItem> item);  // false without a live panel; no record: depth 0
        static void OpenScreen(Ref<UiItem> item);
        static void OpenScreen(Ref<ScreenLoader> loader);
        static void OpenPath(Ref<System::String> prefix, Ref<System::String> path, Ref<System::String> suffix, int32_t mode);

        static inline int32_t mode = 10;
        static inline Ref<MorvaEngine::Canvas> rootCanvas;
        static inline Ref<MorvaEngine::GameObject> uiRoot;
        static inline Ref<MorvaEngine::Canvas> rootLayer;  // the layer component on uiRoot
        static inline int32_t topDepth = 0;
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
