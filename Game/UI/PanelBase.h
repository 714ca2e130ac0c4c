#pragma once
// [SECTION] The UI framework's panels, first cuts:
//   - PanelRecord: one requested panel (the registry's entry): its name, the depth given at
//     binding, the open tag and open argument a caller sets after ShowPanel (a
//     MessageBoxArgs record when GameUi opened it), and the bound panel component;
//   - PanelBase: the panel component: its screen dispatcher (handler), its record, the owner
//     the loader stored in it, and the panel operations the panel actions call (Close, the
//     state operation and its follow-up; the last two do nothing in the base). Its Start
//     binds it to the record that owns it;
//   - PanelRegistry: the panel list and its instance (the game's host, GameUi, which loads
//     panels, shows objects and visits trees). ShowPanel tells the open listener, appends a
//     queued record and asks the host to load it; the loaded panel binds at its Start: it
//     takes the next depth, joins the open list, and its screen keeps the open tag and
//     argument and runs its open handler. SendCall stores a call as the open tag and
//     argument of the record named like the object. WalkTree has the host visit an object
//     tree until a visit stops it. The keyed table holds records by key;
//   - PanelManager: the open list; ClosePanel takes a panel out of it (by reference for -1,
//     else at that index), destroys its object, unregisters its record and sets the top
//     depth to the highest remaining one (0 when none is left);
//   - ScreenBase: the screen base's static item filter, numbered-click hook and item hook,
//     its open tag and argument and the open handler;
//   - ListElementInfo and ListItemBase: the element descriptor and list-entry base.
// Main thread only.

#include "Game/Common/effect_param/UiBehaviours.h"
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

    class PanelRecord final : public System::Object
    {
        QUORAX_CLASS(PanelRecord, "", "PanelRecord", System::Object)

    public:
        PanelRecord() : depth(0) {}
        int32_t depth;
        Ref<System::Object> openArgs;  // may be null
        Ref<System::String> name;
        Ref<System::String> openTag;
        Ref<PanelBase> panel;  // null until the loaded panel binds
    };

    class PanelBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PanelBase, "", "PanelBase", MorvaEngine::ManagedBehaviour)

    public:
        PanelBase() {}
        void Start();  // binds the panel to the record that owns it
        virtual void Close();
        virtual Ref<System::Object> SetState(bool on, Ref<System::Object> argument);
        virtual void FollowUp(Ref<System::Object> result, Ref<System::Object> argument);

        Ref<UiHandlerBase> handler;
        Ref<PanelRecord> record;
        Ref<System::Object> owner;  // set by the loader that made the panel
    };

    // A record of the keyed table.
    class KeyedRecord : public System::Object
    {
        QUORAX_CLASS(KeyedRecord, "", "KeyedRecord", System::Object)

    public:
        KeyedRecord() {}
        Ref<System::String> name;
        Ref<System::String> suffix;
    };

    class PanelRegistry : public System::Object
    {
        QUORAX_CLASS(PanelRegistry, "", "PanelRegistry", System::Object)

    public:
        using StringRef = Ref<System::String>;
        using ObjectArray = Ref<Array<Ref<System::Object>>>;
        using RecordList = System::Collections::Generic::List<Ref<PanelRecord>>;
        using KeyedTable = System::Collections::Generic::Dictionary<StringRef, Ref<KeyedRecord>>;

        PanelRegistry() {}

        // [SECTION] The host's operations (the game's subclass answers them)
        virtual void LoadPanel(Ref<PanelRecord> record);
        virtual void ShowObject(Ref<MorvaEngine::GameObject> gameObject, bool shown, bool byScale, bool byLayer);
        virtual void VisitObject(Ref<MorvaEngine::GameObject> gameObject, Ref<System::Object>& found, bool& stop, ObjectArray arguments);

        // [SECTION] Panels
        // The queued record, or null for an empty name.
        static Ref<PanelRecord> ShowPanel(StringRef name);
        static Ref<PanelRecord> FindPanel(StringRef name);  // the first record of that name
        static void SendCall(Ref<MorvaEngine::GameObject> target, StringRef callName, ObjectArray arguments);
        static void AttachPanel(Ref<PanelBase> panel);
        static bool IsTopPanel(Ref<UiItem> item);  // false without a live panel; no record: depth 0
        static void OpenScreen(Ref<UiItem> item);
        static void OpenScreen(Ref<ScreenLoader> loader);
        // Every '/'-separated part of the path as the panel prefix + part + suffix; nothing for
        // a negative mode.
        static void OpenPath(StringRef prefix, StringRef path, StringRef suffix, int32_t mode);

        // [SECTION] Trees, keys, levels
        // NullReferenceException without an instance.
        static void WalkTree(Ref<MorvaEngine::GameObject> root, Ref<System::Object>& found, bool& stop, bool includeRoot,
                             ObjectArray arguments);
        static StringRef GetPath(Ref<MorvaEngine::GameObject> gameObject);  // "Root/Child/", root first
        static int32_t GetLogLevel();
        static void SetKeyed(StringRef key, Ref<KeyedRecord> record);  // replaces an entry of that key
        static Ref<KeyedRecord> GetKeyed(StringRef key);               // null for none

        static Ref<RecordList> Panels();
        static Ref<KeyedTable> Keyed();

        static inline Ref<PanelRegistry> instance;
        static inline int32_t mode = 10;
        static inline Ref<MorvaEngine::Canvas> rootCanvas;
        static inline Ref<MorvaEngine::GameObject> uiRoot;
        static inline Ref<MorvaEngine::Canvas> rootLayer;  // the layer component on uiRoot
        static inline int32_t topDepth = 0;
        static inline Ref<System::Action<StringRef>> openListener;
        static inline Ref<RecordList> panels;
        static inline Ref<KeyedTable> keyedTable;
    };

    class PanelManager final : public System::Object
    {
        QUORAX_CLASS(PanelManager, "", "PanelManager", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using PanelList = System::Collections::Generic::List<Ref<PanelBase>>;

        static void ClosePanel(Ref<PanelBase> panel, int32_t value);
        static Ref<PanelList> OpenPanels();

        static inline Ref<PanelList> openPanels;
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
