#pragma once
// [SECTION] The fake engine: native implementations of the managed API's internal calls for
// tests, registered under the calls' full names (QuoraxAddInternalCall) as the engine's
// bindings would be. It keeps a small scene (game objects with names, tags, layers, active
// flags, parents and components) and the input manager's state, and records what the
// managed side passed: component queries with their flags, messages, added types, key codes.
// Managed code cannot tell it from the engine.
//
//   FakeEngine& engine = FakeEngine::Get();
//   engine.Install();                       // once per process; Reset() between tests
//   Ref<GameObject> go = engine.CreateGameObject("Table");
//   Ref<Component> seat = engine.AddComponent(go, ClassOf<Seat>());
//
// Native objects are plain C++ objects with the engine object's layout (instance ID at byte
// 8); they hold their managed wrappers through strong GC handles. Destroy zeroes the
// wrapper's native pointer, as the engine does.
//
// The log sink: Internal_Log and Internal_LogException write the engine log (LogMessage)
// as the engine does; LogSink captures what reached it, instance IDs included.

#include <atomic>
#include <bitset>
#include <mutex>
#include <string>
#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace fake_engine
{
    using namespace quorax;

    struct NativeGameObject;

    struct NativeObject
    {
        virtual ~NativeObject() = default;
        int32_t instanceID = 0;  // byte 8, after the vtable pointer, as in every engine object
        QuoraxGCHandle wrapper = kQuoraxGCHandleNone;
        std::string name;
    };

    struct NativeComponent : NativeObject
    {
        NativeGameObject* gameObject = nullptr;
        const QuoraxClass* klass = nullptr;
        bool enabled = true;
    };

    struct NativeGameObject : NativeObject
    {
        int32_t tag = 0;
        int32_t layer = 0;
        bool activeSelf = true;
        NativeGameObject* parent = nullptr;
        std::vector<NativeGameObject*> children;
        std::vector<NativeComponent*> components;  // the Transform first
    };

    // One call of the engine's component query, as the managed side asked for it.
    struct ComponentQuery
    {
        std::string call;  // the internal call's name, up to "("
        const QuoraxClass* type = nullptr;
        bool single = false, recursive = false, includeInactive = false, upwards = false, typed = false, list = false;
    };

    struct MessageCall
    {
        std::string call;
        std::string method;
        std::string target;  // the receiving game object's name (GameObject.SendMessage)
        bool valueIsNull = true;
        QuoraxGCHandle value = kQuoraxGCHandleNone;  // strong, freed by Reset
        int32_t options = -1;
    };

    class FakeEngine
    {
    public:
        static FakeEngine& Get();

        // Registers every internal call (once per process) and resets the state.
        void Install();
        // Forgets the scene (the wrappers read as destroyed) and every record.
        void Reset();
        // Registers one of the fake's internal calls again (after a test replaced it).
        void Reinstall(const char* name);

        // [SECTION] The scene, built as the engine builds it (wrappers made without a
        // constructor, bound to native objects).
        Ref<MorvaEngine::GameObject> CreateGameObject(const char* name, Ref<MorvaEngine::GameObject> parent = nullptr);
        Ref<MorvaEngine::Component> AddComponent(Ref<MorvaEngine::GameObject> gameObject, const QuoraxClass* klass);
        void SetParent(Ref<MorvaEngine::GameObject> child, Ref<MorvaEngine::GameObject> parent);
        void Destroy(Ref<MorvaEngine::Object> object);
        // Frees the native objects destroyed so far (the scene keeps them until Reset; a destroyed
        // game object stays while components point at it), so that long runs that make and
        // destroy objects keep a small scene.
        void ForgetDestroyed();
        // Destroys every live component of klass or a class derived from it (for benchmarks that
        // run no frames: the components a frame would end, such as finished tweens); answers
        // how many.
        int32_t DestroyComponentsOf(const QuoraxClass* klass);
        // For leak checks: the game objects not destroyed and their components (klass null), or
        // only those components of klass or a class derived from it.
        int32_t LiveObjectCount(const QuoraxClass* klass = nullptr) const;
        NativeObject* NativeOf(Ref<MorvaEngine::Object> object) const;
        NativeGameObject* NativeOf(Ref<MorvaEngine::GameObject> object) const;
        static QuoraxObject* WrapperOf(const NativeObject* native);
        // Binds a native object of a fake's own kind to wrapper (a new instance ID); the scene
        // owns it from now on.
        NativeObject* Adopt(QuoraxObject* wrapper, NativeObject* native);

        // Tags: index 0 "Untagged", 1 "Dealer", 2 "Seat", then the tags a test defined (until
        // Reset, from index 3 in order); kUndefinedTag has no name.
        static constexpr int32_t kUndefinedTag = 20;
        std::vector<std::string> definedTags;

        // [SECTION] Records
        std::vector<ComponentQuery> queries;
        std::vector<MessageCall> messages;
        std::vector<const QuoraxClass*> addedTypes;  // null for a null type
        // What AddComponent makes in place of the asked class (null: the asked one), as an engine
        // may answer a component of its own choice.
        const QuoraxClass* addedComponentClass = nullptr;
        // Game objects (by name) whose AddComponent answers null, as the engine does for a
        // component that conflicts with one the object has.
        std::vector<std::string> refusingComponents;
        // Components that managed code adds (GameObject.AddComponent) get the components their
        // classes require first, and scripts run their default constructor, as the engine's do;
        // off, only the asked class is made, left as made (all zeros).
        bool addScriptsAsEngine = false;
        // The class of the transform every new game object gets (null: Transform); a UI
        // scene's objects have rect transforms. Adding a transform of that class answers the
        // object's own.
        const QuoraxClass* transformClass = nullptr;
        std::vector<int32_t> keyCodes;               // as GetKeyDownInt / GetKeyUpInt received them
        int32_t instanceIdOffsetCalls = 0;
        int32_t clearDeveloperConsoleCalls = 0;
        int32_t scriptableObjectsCreatedByConstructor = 0;
        // False once an Input internal call ran before Input's class initialiser had.
        bool inputInitializedAtEveryCall = true;
        // What Internal_Log received.
        struct LogCall
        {
            int32_t type = 0;
            bool hadContext = false;
        };
        std::vector<LogCall> logCalls;
        // The pointers INTERNAL_CALL_TRS received.
        const void* trsArguments[4] = {};

        // [SECTION] Engine state the internal calls read
        std::bitset<570> keysDown, keysUp, keysHeld;
        float mousePosition[2] = {};
        float scrollDelta[2] = {};
        int32_t screenWidth = 0, screenHeight = 0;
        float deltaTime = 0.0f, realtimeSinceStartup = 0.0f;
        float time = 0.0f, unscaledTime = 0.0f, unscaledDeltaTime = 0.0f, timeScale = 1.0f;
        int32_t compositionMode = 0;
        std::string compositionString;
        float compositionCursor[2] = {};

    private:
        std::vector<NativeObject*> m_Objects;
        int32_t m_NextInstanceID = 0;
        bool m_Installed = false;

        friend struct Natives;
        NativeGameObject* MakeGameObject(QuoraxObject* wrapper, const char* name);
        NativeComponent* MakeComponent(NativeGameObject* gameObject, const QuoraxClass* klass, QuoraxObject* wrapper);
        void Bind(NativeObject* native, QuoraxObject* wrapper);
    };

    // RectOffset.Cleanup calls so far, and those of blocks the fake did not hand out (a
    // style's; a missing block is not counted). Process-wide, never reset: finalisers run
    // when the collector decides.
    int32_t RectOffsetCleanups();
    int32_t ForeignRectOffsetCleanups();

    // Captures the engine log entries written while it lives (off the console).
    class LogSink
    {
    public:
        struct Entry
        {
            std::string message;
            int mode;
            int instanceID;
        };

        LogSink();
        ~LogSink();
        std::vector<Entry> entries;

    private:
        int m_SavedTypes[6];
        static void Provider(const core::string& message, core::string&, core::string&, int, core::string&, int*, int mode, int instanceID);
        // A pool worker of an earlier test may still log while a later test installs its sink.
        static inline std::atomic<LogSink*> s_Current = nullptr;
        static inline std::mutex s_EntriesLock;
    };
}
