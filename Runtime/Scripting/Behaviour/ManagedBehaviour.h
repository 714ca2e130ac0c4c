#pragma once
// [SECTION] ManagedBehaviour (class 114): the component that carries a game script.
// A Behaviour bound to one managed object, the instance of its script class, which is the
// object's managed wrapper. The engine owns the life cycle and calls the script's methods by
// row of the class's ManagedScriptCache:
//
//   script assigned   cache attached, instance made (SetScript / SetScriptClass)
//   AwakeAfterLoad    Awake (row 3) once; enabled and active: joins the update lists of its
//                     execution order, OnEnable, Start scheduled as a delayed call (mode 7)
//   frame             Start before the first update call; Update, FixedUpdate, LateUpdate
//   disabled          leaves the lists, OnDisable, pending Start cancelled
//   destroyed         OnDestroy, only when Awake ran
//
// Every call carries the behaviour's instance ID (a managed exception is logged against it).
// After each call that may run script code the behaviour checks that its managed instance
// is still bound to it (the script may have destroyed its own object) before going on; the
// instance is held on the stack for that check, never `this`.
//
// The same class hosts script objects without a game object (the ScriptableObject kind):
// they get Awake, OnEnable, OnDisable and OnDestroy but no update calls.
//
// Main thread only. Sections: the class, script binding, calls, execution order, glue.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/BehaviourManager.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/Persistence/ScriptingExecutionOrderFwd.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AudioCustomFilter;
namespace soundkit { class DSP; }
class Camera;
class ManagedScript;
class RenderTexture;
struct ManagedScriptCache;
struct ObjectGUIState;
struct ScriptMethodEntry;

// The links of a behaviour's coroutine list (Coroutine.h); a head is empty when both
// point at itself.
struct CoroutineListNode
{
    CoroutineListNode* next = nullptr;
    CoroutineListNode* previous = nullptr;

    void MakeEmptyHead() { next = previous = this; }
    bool IsEmptyHead() const { return next == this; }
    bool IsLinked() const { return next != nullptr && next != this; }
    // At the front of the list of head.
    void LinkAfter(CoroutineListNode& head)
    {
        next = head.next;
        previous = &head;
        head.next->previous = this;
        head.next = this;
    }
    void Unlink()
    {
        if (next == nullptr)
            return;
        previous->next = next;
        next->previous = previous;
        next = previous = nullptr;
    }
};

class ManagedBehaviour : public Behaviour
{
    MORVA_OBJECT_CLASS(ManagedBehaviour, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 114 };

    ManagedBehaviour(MemLabelIdentifier label, CreationMode mode);

    // The execution-order table and the default message handler; the hooks of the bridge.
    static void InitializeClass();
    static void CleanupClass();

    // [SECTION] Object and component overrides
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    // In a world that is not playing: the script's "Reset" method.
    void ResetToContext() override;
    // The game object's name when attached, else m_Name.
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool IsScriptComponent() const override { return true; }
    uint32_t QuerySupportedMessages() override;
    void GameObjectWillBeDestroyed() override;
    // Stops every coroutine, then leaves the managers.
    void Deactivate(DeactivateOperation operation) override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // [SECTION] Script binding
    // Assigns a script asset by instance ID (a script that cannot serve this behaviour is
    // refused: m_Script 0); existingInstance, when given, becomes the managed instance.
    void SetScript(InstanceID scriptID, ScriptingObjectPtr existingInstance = nullptr);
    // The same with the script already found (null: missing), as the loading thread finds it
    // under the object lock: the instance-ID table is not read again.
    void SetFoundScript(InstanceID scriptID, ManagedScript* script, ScriptingObjectPtr existingInstance = nullptr);
    // By class, for script objects made from code: through the class's script asset when
    // there is one.
    void SetScriptClass(ScriptingClassPtr klass, ScriptingObjectPtr existingInstance = nullptr);
    // A clone takes its source's script asset when it exists, else its class.
    void CopyScriptFrom(const ManagedBehaviour& other);
    // Reset, ResetToContext, then with awake AwakeAfterLoad(4) (created from code).
    void FinishCreation(bool awake);

    InstanceID GetScriptID() const { return m_Script.GetInstanceID(); }
    ManagedScriptCache* GetScriptCache() const { return m_ScriptCache; }
    ScriptingClassPtr GetClass() const;
    int GetScriptType() const;  // -1 without cache
    // The script asset's class name (without loading it), else the cache class's, else "".
    core::string GetScriptClassName() const;
    // "Namespace.Class", or the class name alone without a namespace.
    core::string GetScriptFullClassName() const;
    // The managed instance (the object's wrapper), or null.
    ScriptingObjectPtr GetInstance() const;
    bool HasInstance() const { return m_Methods != nullptr && GetInstance() != nullptr; }

    // [SECTION] Script filter (through the audio module; null without one)
    // Made for a script with OnAudioFilterRead on an active game object.
    soundkit::DSP* GetOrCreateAudioFilterDSP();
    soundkit::DSP* GetAudioFilterDSP() const;
    AudioCustomFilter* GetAudioFilter() const { return m_AudioFilter; }

    // [SECTION] Calls into the script
    // The row's method, null without instance or outside the table.
    ScriptingMethod GetMethod(int row) const;
    // A parameterless call on the instance; false when it raised (logged) or was not made.
    bool CallScriptMethod(ScriptingMethod method);
    // Start first when it is due, then the row's method while the game object is active.
    void CallUpdateMethod(int row);
    // A parameterless method of that name in the class or its bases; false without one.
    bool CallMethodByName(const char* name);
    // Main and Start once (a returned enumerator becomes a coroutine); also the head of
    // every call that may be the behaviour's first.
    void CallDelayedStart();
    // Unloading an unused script object: OnDisable and OnDisableINTERNAL for the
    // ScriptableObject kind, once (its destruction then calls only OnDestroy). Whether the
    // instance is still bound.
    bool WillUnloadScriptableObject();

    // [SECTION] Invokes: calls of a parameterless method by name after a delay, once or
    // every rate seconds, as delayed calls (mode 3) tagged with the behaviour's instance ID.
    // They outlive disabling and deactivation; only cancelling or destruction ends them.
    // Rates above 0.00001 and exactly 0 (once) are valid; any other is refused with false
    // and nothing is scheduled (the binding raises).
    static bool IsValidInvokeRate(float rate);
    bool InvokeDelayed(const char* methodName, float time, float rate);
    void CancelInvoke(const char* methodName);
    void CancelInvokeAll();
    bool IsInvoking(const char* methodName) const;
    bool IsInvokingAny() const;

    // [SECTION] Render callbacks (RenderCallbacks.cpp): each runs Start first when it has
    // not run, since it may be the first call the behaviour gets.
    // The render manager's call: OnRenderObject while the game object is active.
    void RenderObject() override;
    // With OnRenderImage and a camera on the game object: the filter joins the camera
    // (opaque and transforms-to-LDR as the method's ImageEffectOpaque and
    // ImageEffectTransformsToLDR attributes say). Also the camera's call when it wakes.
    void AddImageFilter();
    // The filter leaves the game object's camera.
    void RemoveImageFilter();

    // The displays OnGUI draws on, as a bit mask (the GUI module's answer when the script
    // joined its list).
    int32_t GetGUITargetDisplays() const { return m_GUITargetDisplays; }
    // The GUI module's call: without an instance or OnGUI nothing (false); else Start first
    // when it has not run, then the module runs OnGUI on the display's current event with
    // the behaviour's control IDs. True when the event ended used.
    bool DoGUI(int displayIndex, int layoutType, int skinMode);
    // The behaviour's control IDs, made on first ask.
    ObjectGUIState& GetGUIState();
    // Whether the immediate-mode GUI runs its layout pass for this script (stored as 0 or 1).
    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use ? 1 : 0; }

    bool DidAwake() const { return m_DidAwake != 0; }
    bool DidStart() const { return m_DidStart != 0; }
    bool IsDestroying() const { return m_IsDestroying != 0; }
    // Whether the managed instance is still bound to the behaviour.
    bool IsInstanceBoundTo(ScriptingObjectPtr instance) const;

    CoroutineListNode& GetCoroutineList() { return m_Coroutines; }

protected:
    ~ManagedBehaviour() override;

private:
    bool CanAssignScript(ManagedScript* script) const;
    void RebindScript(ScriptingClassPtr klass, ScriptingObjectPtr instance);
    // The same with the assigned script at hand (null: none or missing).
    void RebindScript(ScriptingClassPtr klass, ScriptingObjectPtr instance, ManagedScript* script);
    void RebuildManagedInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance, ManagedScript* script);
    void ReleaseManagedInstance();
    void ReleaseScriptCache();
    void ReportMissingScript() const;
    // Awake (and __internalAwake); a throwing Awake disables the behaviour. False when the
    // behaviour went away.
    bool CallAwake();
    // The row's method when present; false when the instance is no longer bound.
    bool CallRowIfPresent(int row, ScriptingObjectPtr instance);
    bool IsActiveInHierarchy() const;
    bool HasStartMethod() const;
    // What the update managers call through the list the node is in. A listed behaviour is
    // enabled on a game object active in the hierarchy (disabling and deactivation leave
    // the lists), so after the first call only the Start row's effects need checking.
    void CallFromList(int row);
    // Its first call from a list (Start first), or one without a strong instance.
    [[gnu::noinline]] void CallFirstFromList(int row);
    void AddBehaviourCallbacksToManagers();
    void LeaveManagers();

    // What the update passes read comes first, beside the base's fields, so that a call from
    // a list touches the object's first two cache lines only (the walk fetches them ahead).
    uint8_t m_DidAwake;
    uint8_t m_DidStart;
    uint8_t m_UseGUILayout;
    uint8_t m_IsDestroying;
    uint8_t m_ScriptObjectDisabled;  // the ScriptableObject kind's disable calls ran (unloading)
    const ScriptMethodEntry* m_Methods;  // the cache's table while an instance exists
    PPtr<ManagedScript> m_Script;
    core::string m_Name;
    ManagedScriptCache* m_ScriptCache;
    CoroutineListNode m_Coroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_GUINode;           // joined by the immediate-mode GUI
    BehaviourListNode m_RenderObjectNode;  // joined by the render manager's OnRenderObject list
    ObjectGUIState* m_GUIState;  // owned; null until the first GUI call
    int32_t m_GUITargetDisplays;
    AudioCustomFilter* m_AudioFilter;  // owned by the audio module's side
    void SetAudioFilterBypass(bool bypass);
};

// [SECTION] Render callbacks
// The image filter a behaviour hands its camera: OnRenderImage with the wrappers of the two
// textures (null for the screen); nothing without a managed instance.
void RenderImageFilter(Object& behaviour, RenderTexture* source, RenderTexture* destination);
// The camera's wake-up hook: AddImageFilter for every script component enabled on its game
// object.
void AddScriptImageFiltersToCamera(Camera& camera);

// [SECTION] Execution order: per engine class (awake queue, order), (16, 0) by default.
// GetTypeAwakeQueue(type) and GetExecutionOrder(instanceID, type) (the class given by the
// caller) answer from this table through the object model's forwarders.
void SetTypeExecutionOrder(const TypeRecord* type, int32_t awakeQueue, int32_t executionOrder);
// A script component's script order (0 without cache); another object's class order; 0
// when the object does not exist.
int32_t GetExecutionOrder(InstanceID instanceID);
bool CompareExecutionOrder(InstanceID a, InstanceID b);

// [SECTION] Glue used by other parts of the bridge
// 0 gives null. Without option 0x800000 the wrapper of the object (loaded when needed);
// with it (loading thread) the object in memory, else the persistent manager's threaded
// look-up.
ScriptingObjectPtr InstanceIDToScriptingObject(InstanceID instanceID, uint32_t transferFlags);
// The classes the script class requires on its game object.
void GetRequiredComponentsForClass(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out);

// [SECTION] Script objects made from code (ScriptableObject.CreateInstance and new)
// A new behaviour bound to the named script (a namespace before the last '.'), reset and
// woken (4); its managed object, or null with the reason logged.
ScriptingObjectPtr CreateScriptableObjectByName(const char* className);
// The same for the class of a System.Type object; woken only when asked.
ScriptingObjectPtr CreateScriptableObjectFromClass(ScriptingObjectPtr systemType, bool awake);
// A script object made with new gets its engine object (with a warning), once.
void BindScriptableObjectCreatedWithNew(ScriptingObjectPtr managedObject);

// The delayed-call target of Start (mode 7, delay -10).
int DelayedStartCall(Object* object, void* userData);
// The delayed-call target of every invoke; its user data is the method name.
int InvokeDelayedCallback(Object* object, void* userData);
