#pragma once
// [SECTION] The panel registry (the image "baseUI.dll"): the table of requested panels and the host that
// loads them. Texts are in PanelTexts.h.
//   - PanelRecord: one requested panel, made from a request text (name*scene*layout*apply*raise,
//     Parts). On its TextPartsRecord base, first is the bound view, second the view's display
//     behaviour (its canvas), GetPart0 the name, GetPart1 the scene, Part3Matches whether the
//     layout is shown on open, Part4Matches whether binding raises the depth. State 0 queued,
//     1 loading, 2 open.
//   - LayoutEntry: group index, x, y, placement (1 set the anchored position, 2 add to it).
//   - PanelRegistry: records load one at a time, in request order: Open queues, the host's
//     LoadPanel loads the scene, the scene's PanelView calls AttachView, which binds it to the
//     first loading record of its object's name, gives it a depth (a raising record takes
//     Depth + 1, checked) and lays it out; then the next record loads. A view inside another
//     panel's objects (a screen's sub-panel, made from a prefab by its owner) is its owner's:
//     AttachView leaves it. Binding waits (the
//     record stays loading, every later load with it) while BaseFun's mode text does not
//     begin with 'f'; the first such wait is logged once. Close destroys the view, unloads
//     the scene and lowers Depth to the highest remaining one (-1 for none); a kept view
//     (KeepMode 1) is only hidden. Execute runs a PanelAction (open, close, toggle, replace,
//     radio groups, spawned batches). The host (the game's subclass in Host) answers the ten
//     virtual operations; every operation that needs it raises NullReferenceException without
//     one.
//   - OpenScreen, OpenPath, SendCall and the keyed table are the game's own services on top:
//     OpenScreen opens the panel an item or a screen loader names, OpenPath every
//     '/'-separated part as prefix + part + suffix (a bare name opens name*name), SendCall
//     stores a call as the Tag and Payload of the record named like an object; the host's
//     OnPanelOpened hands them on.
// Main thread only: no locks (debug builds assert the thread in Open, AttachView and Close).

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
    class Behaviour;
    class Canvas;
    class GameObject;
    namespace EventSystems
    {
        struct RaycastResult;
    }
}

namespace game
{
    class LoadResult;
    class PanelAction;
    class PanelView;
    class ScreenLoader;
    class UiItem;

    struct LayoutEntry
    {
        QUORAX_STRUCT(LayoutEntry, "", "LayoutEntry")
        int32_t GroupIndex;
        float X;
        float Y;
        int32_t Placement;
    };

    class PanelRecord final : public TextPartsRecord
    {
        QUORAX_CLASS(PanelRecord, "", "PanelRecord", TextPartsRecord)

    public:
        // Splits the request and parses its layout (the default one with fewer than three parts):
        // FormatException, OverflowException or IndexOutOfRangeException for a bad layout.
        explicit PanelRecord(Ref<System::String> request);
        // Entries split at '#' (empty ones skipped), fields at '$'; 1 field (i, 0, 0, 0),
        // 2 fields IndexOutOfRangeException, 3 (i, x, y, 1), 4 or more (i, x, y, p).
        static Ref<Array<LayoutEntry>> ParseLayout(Ref<System::String> text);

        Ref<PanelView> get_View();
        void set_View(Ref<PanelView> view);
        Ref<MorvaEngine::Behaviour> get_Display();
        void set_Display(Ref<MorvaEngine::Behaviour> display);

        Ref<System::Object> Payload;
        int32_t State;
        Ref<Array<LayoutEntry>> Layout;
        int32_t Depth;
        Ref<PairRecord> SpawnGroup;  // owner: the spawning action's Data; parts: the batch
        Ref<System::String> Tag;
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

    // (action, data).
    class ActionObserverCallback final : public System::MulticastDelegate,
                                         public quorax::DelegateType<ActionObserverCallback, void(Ref<PanelAction>, Ref<LoadResult>)>
    {
        QUORAX_CLASS(ActionObserverCallback, "", "ActionObserverCallback", System::MulticastDelegate)
    };

    class PanelRegistry : public System::Object
    {
        QUORAX_CLASS(PanelRegistry, "", "PanelRegistry", System::Object)

    public:
        using StringRef = Ref<System::String>;
        using ObjectArray = Ref<Array<Ref<System::Object>>>;
        using RecordList = System::Collections::Generic::List<Ref<PanelRecord>>;
        using ActionTable = System::Collections::Generic::Dictionary<StringRef, Ref<PanelAction>>;
        using KeyedTable = System::Collections::Generic::Dictionary<StringRef, Ref<KeyedRecord>>;
        using ResultList = System::Collections::Generic::List<MorvaEngine::EventSystems::RaycastResult>;
        static constexpr int32_t kLoadModeBundle = 3;
        static constexpr int32_t kLoadModePlain = 0;
        static constexpr int32_t kModernUnloadVersion = 530;

        PanelRegistry() {}

        // [SECTION] The host's operations (defaults; the game's subclass overrides them)
        virtual bool SpareQuery() { return true; }
        virtual void SpareHook() {}
        virtual void SetObjectShown(Ref<MorvaEngine::GameObject> gameObject, bool shown);
        virtual void VisitObject(Ref<MorvaEngine::GameObject> gameObject, Ref<System::Object>& state, bool& stop, ObjectArray arguments);
        virtual void OnPanelOpened(Ref<PanelView> view);
        virtual void OnPanelPayload(Ref<PanelView> view);
        virtual void LoadPanel(StringRef sceneName, Ref<LoadResult> data, int32_t loadMode);
        // A state's name as "scene*layout" for a spawned request; null leaves it without a scene.
        virtual StringRef ResolveName(StringRef name) { (void)name; return nullptr; }
        virtual void OnActionSpawned(Ref<PanelAction> action);
        virtual void OnGroupSwitched(Ref<PanelAction> previous, Ref<PanelAction> next);

        // [SECTION] The table
        // The record, or null when the request names no scene or re-shows a kept panel.
        static Ref<PanelRecord> Open(StringRef request);
        static void AttachView(Ref<PanelView> view);
        static void Close(Ref<PanelRecord> record, int32_t index);  // -1: by identity
        static void AbandonLoad(StringRef sceneName);
        static Ref<PanelRecord> Find(StringRef name);
        static int32_t TopDepth();
        static void ShowLayout(Ref<PanelRecord> record, bool on);
        static void ApplyLayout(Ref<PanelView> view, Ref<Array<LayoutEntry>> entries, bool on, bool reset);
        static void UnloadScene(StringRef sceneName);
        static void DumpState(StringRef caption);
        static int32_t DebugLevel();
        static void SetOpenArguments(Ref<System::Object> a, Ref<System::Object> b, Ref<System::Object> c, Ref<System::Object> d);

        // [SECTION] Actions
        static void Execute(Ref<PanelAction> action);
        static void Perform(Ref<PanelAction> action);
        static bool IsOnTop(Ref<PanelAction> action);
        // The item's panel's depth >= Depth; false without a live panel, 0 without a record.
        static bool IsOnTop(Ref<UiItem> item);
        static void Spawn(Ref<PanelAction> action);
        static Ref<RecordList> SpawnFromList(StringRef baseName, StringRef list, Ref<System::Object> data, bool fromStates);

        // [SECTION] Trees and the pointer
        static void VisitTree(Ref<MorvaEngine::GameObject> root, Ref<System::Object>& state, bool& stop, bool includeRoot,
                              ObjectArray arguments);
        static StringRef GetPath(Ref<MorvaEngine::GameObject> gameObject);
        static bool IsPointerOverUi();
        static Ref<ResultList> RaycastPointer();
        static bool PollMouse(bool release);

        // [SECTION] The game's services on top
        // A text with a '*' is a request; a bare name is the panel of that name in the scene
        // (or prefab) of that name.
        static StringRef NamedSpec(StringRef name);
        static void OpenScreen(Ref<UiItem> item);
        static void OpenScreen(Ref<ScreenLoader> loader);
        static void OpenPath(StringRef prefix, StringRef path, StringRef suffix, int32_t mode);
        static void SendCall(Ref<MorvaEngine::GameObject> target, StringRef callName, ObjectArray arguments);
        static void SetKeyed(StringRef key, Ref<KeyedRecord> record);  // replaces an entry of that key
        static Ref<KeyedRecord> GetKeyed(StringRef key);               // null for none

        // The tables, made on first use.
        static Ref<RecordList> GetPanels();
        static Ref<ActionTable> GetGroupCurrent();
        static Ref<KeyedTable> Keyed();
        // Tests: no records, no group entries, no host, no listeners, Depth 0.
        static void ResetForTests();

        static inline Ref<PanelRegistry> Host;
        static inline int32_t RootMode = 10;
        static inline Ref<MorvaEngine::Canvas> RootCanvas;
        static inline Ref<MorvaEngine::GameObject> UiRoot;
        static inline Ref<RecordList> Panels;  // read through GetPanels
        static inline int32_t Depth = 0;
        static inline Ref<System::Action<StringRef>> OpenListener;
        static inline Ref<ActionTable> GroupCurrent;  // read through GetGroupCurrent
        static inline Ref<ActionObserverCallback> ActionObserver;
        static inline Ref<MorvaEngine::Canvas> rootLayer;  // the layer component on UiRoot
        static inline Ref<KeyedTable> keyedTable;

    private:
        static Ref<PanelRegistry> RequireHost();
        static void LoadNext();
        static void Bind(Ref<PanelView> view, Ref<PanelRecord> record);
        static void CloseAll(Ref<Array<Ref<PanelRecord>>> records);
        static void ExecuteAsClose(Ref<PanelAction> action);
        static bool IsActiveMember(Ref<PanelAction> action, StringRef groupName);
        static void ApplyStates(Ref<PanelAction> action);

        static inline bool s_StallLogged = false;
    };
}
