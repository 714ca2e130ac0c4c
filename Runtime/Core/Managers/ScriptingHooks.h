#pragma once
// [SECTION] ScriptingHooks: how code below the scripting bridge reaches managed code.
// The engine's core rules and managers cannot link the scripting bridge (it sits above
// them), so the bridge fills this one table of function pointers when it starts and clears
// it when it stops. Each entry is optional: with an entry unset, callers behave as if there
// were no managed code (nothing found, nothing run). Main thread.
//
// Callers normally go through the table's member functions (PascalCase twins of the
// entries): each calls its entry when set and otherwise answers as a process without
// scripts would (null, false, 0, empty text, nothing run).
//
//   ScriptingHooks& hooks = GetScriptingHooks();
//   if (hooks.findClass != nullptr)
//       if (ScriptingClassPtr klass = hooks.findClass("Assembly-CSharp", "", "Boot")) ...
//   if (hooks.ClassIsSubclassOf(behaviourClass, restrictingClass)) ...
//
// Scripts and behaviours are engine objects: a script is a `ManagedScript`, a behaviour a
// `ManagedBehaviour` component, both passed as Object*. Managed classes are metadata, never
// collected; managed objects (ScriptingObjectPtr) must not be kept in engine memory.
//
// Sections: scripts, classes, attribute helpers, behaviours, liveness walk and handles,
// strings and raises.

#include <stdint.h>

#include "Runtime/Core/Managers/ScriptingGCHandle.h"
#include "Runtime/Core/Utilities/CoreStringFwd.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class Object;
struct TypeRecord;
struct ScriptingClass;          // a managed class, owned by the scripting bridge
struct ScriptingMethodDescriptor;  // the runtime's record of a managed method
struct ScriptingObject;         // a managed object
struct ScriptingString;         // a managed string
struct ScriptingLivenessState;  // one running liveness walk, owned by the bridge
typedef ScriptingClass* ScriptingClassPtr;
typedef ScriptingMethodDescriptor* ScriptingMethodPtr;
typedef ScriptingObject* ScriptingObjectPtr;
typedef ScriptingString* ScriptingStringPtr;

// Receives managed wrappers of engine objects found by a liveness walk, a block at a time.
typedef void (*ScriptingLivenessReport)(ScriptingObjectPtr* wrappers, int count, void* userData);
// Called by a liveness walk around the time it needs the managed world stopped.
typedef void (*ScriptingWorldHook)();

// A managed message passed to a raise is cut to this many bytes (terminator included).
enum : int { kScriptingRaiseMessageMaxBytes = 5120 };

// Script state codes: 0 ready, anything else refuses the script as a component.
enum ScriptStateCode : int
{
    kScriptStateReady = 0,
    kScriptStateNotCompiled = -1,
    kScriptStateClassNameMismatch = -3,
    kScriptStateAbstractClass = -4,
    kScriptStateInterface = -5,
    kScriptStateGenericClass = -6,
};

struct ScriptingHooks
{
    // [SECTION] Class and method look-up, static invocation
    // The class named by assembly, namespace and class name, or null.
    ScriptingClassPtr (*findClass)(const char* assemblyName, const char* nameSpace, const char* className) = nullptr;
    // The class's method of that name with parameterCount parameters (-1: any), or null.
    ScriptingMethodPtr (*findMethod)(ScriptingClassPtr klass, const char* methodName, int parameterCount) = nullptr;
    // Calls a static method with no arguments and no target. A managed exception is logged
    // with its managed stack by the invocation and goes no further.
    void (*invokeStaticMethod)(ScriptingMethodPtr method) = nullptr;

    // Runs the managed render loop ("RenderPipelineManager.DoRenderLoop_Internal") with the
    // pipeline asset's managed object, the cameras' managed objects in order and the native
    // render context by address. A managed exception is logged and goes no further.
    void (*doRenderLoop)(Object* pipelineAsset, Object* const* cameras, int cameraCount, void* context) = nullptr;

    // [SECTION] Scripts (the managed-script manager and its `ManagedScript` objects)
    // The script registered for a managed class, or null.
    Object* (*findScriptForClass)(ScriptingClassPtr klass) = nullptr;
    // The script registered under a class name, or null.
    Object* (*findScriptByClassName)(const char* className) = nullptr;
    const char* (*scriptGetName)(Object* script) = nullptr;
    const char* (*scriptGetClassName)(Object* script) = nullptr;
    // The script's compiled class, or null (not compiled yet).
    ScriptingClassPtr (*scriptGetClass)(Object* script) = nullptr;
    bool (*scriptIsEditorScript)(Object* script) = nullptr;
    // A ScriptStateCode; other values: the class is no `ManagedBehaviour`.
    int (*scriptGetStateCode)(Object* script) = nullptr;

    // [SECTION] Classes
    const char* (*classGetName)(ScriptingClassPtr klass) = nullptr;
    const char* (*classGetNamespace)(ScriptingClassPtr klass) = nullptr;
    // True for the class itself and for classes derived from or implementing base.
    bool (*classIsSubclassOf)(ScriptingClassPtr klass, ScriptingClassPtr base) = nullptr;
    // The managed class that represents a native engine class, or null.
    ScriptingClassPtr (*classForTypeRecord)(const TypeRecord* type) = nullptr;
    // The type record of the nearest engine class (an engine-namespace `ScriptableObject`
    // maps to `ManagedBehaviour`), or null.
    const TypeRecord* (*classToTypeRecord)(ScriptingClassPtr klass) = nullptr;
    // The class a managed `System.Type` object stands for.
    ScriptingClassPtr (*typeToClass)(ScriptingObjectPtr systemType) = nullptr;
    ScriptingClassPtr (*objectGetClass)(ScriptingObjectPtr object) = nullptr;

    // [SECTION] Attribute helpers
    // The class in klass's hierarchy that allows one instance per game object, or null.
    ScriptingClassPtr (*getParentTypeDisallowingMultipleInclusion)(ScriptingClassPtr klass) = nullptr;
    // Appends the classes of the components klass requires; a null element of the managed
    // answer is appended as null. Appends nothing when there is no requirement.
    void (*getRequiredComponents)(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out) = nullptr;

    // [SECTION] Behaviours (`ManagedBehaviour` components)
    // Binds the behaviour to its script when one is given, else to the class, and makes its
    // managed instance; script code run by it may destroy the behaviour. scriptID is the
    // behaviour's script reference, kept even when the script itself is missing (0: none).
    void (*setBehaviourScript)(Object* behaviour, int32_t scriptID, Object* script, ScriptingClassPtr klass) = nullptr;
    // Gives a cloned behaviour the source behaviour's script.
    void (*copyScriptFrom)(Object* clone, Object* source) = nullptr;
    // Set once the behaviour's destruction has begun (its disable and destroy methods run).
    bool (*isDestroyStarted)(Object* behaviour) = nullptr;
    ScriptingClassPtr (*behaviourGetScriptClass)(Object* behaviour) = nullptr;
    // "Namespace.Class" of the behaviour's script class (the class name alone without a
    // namespace); empty without one.
    void (*behaviourGetScriptFullClassName)(Object* behaviour, core::string& out) = nullptr;
    // The managed instance, held directly or through a handle, or null.
    ScriptingObjectPtr (*behaviourGetInstance)(Object* behaviour) = nullptr;
    // Before unloading: runs the disable callbacks of an enabled behaviour with an instance.
    void (*managedBehaviourPreUnload)(Object* behaviour) = nullptr;
    // The class's awake queue (16: the engine-type rules choose) and an object's execution
    // order (a script component's script order, else its class's; 0 when gone).
    int32_t (*getTypeAwakeQueue)(const TypeRecord* type) = nullptr;
    int32_t (*getExecutionOrder)(int32_t instanceID, const TypeRecord* type) = nullptr;

    // [SECTION] Liveness walk, wrappers and handles
    // Begin (report instances of filter and its subclasses; capacity wrappers per report;
    // world hooks may be null), walk from objects and statics, end (reports what is left).
    ScriptingLivenessState* (*livenessBegin)(ScriptingClassPtr filter, int capacity, ScriptingLivenessReport report,
                                             void* userData, ScriptingWorldHook stopWorld,
                                             ScriptingWorldHook startWorld) = nullptr;
    void (*livenessFromObject)(ScriptingLivenessState* state, ScriptingObjectPtr root) = nullptr;
    void (*livenessFromStatics)(ScriptingLivenessState* state) = nullptr;
    void (*livenessEnd)(ScriptingLivenessState* state) = nullptr;
    // The instance ID of the engine object behind a managed wrapper, 0 when none.
    int32_t (*wrapperInstanceID)(ScriptingObjectPtr wrapper) = nullptr;
    // The object a garbage-collector handle holds, or null.
    ScriptingObjectPtr (*gcHandleGetTarget)(ScriptingGCHandleValue handle) = nullptr;
    // A new handle on the object: weak, or strong and pinned; none when it cannot be made.
    ScriptingGCHandleValue (*gcHandleNew)(ScriptingObjectPtr object, bool weak) = nullptr;
    void (*gcHandleFree)(ScriptingGCHandleValue handle) = nullptr;
    // Writes the engine object a wrapper stands for (its first field); null: none.
    void (*setCachedNativePointer)(ScriptingObjectPtr wrapper, void* nativeObject) = nullptr;
    // Runs the releases managed finalizers posted to the main thread; main thread only.
    void (*drainMainThreadReleases)() = nullptr;
    // Asks managed code to re-apply what it drives on a rect transform (UI::RectTransform);
    // a managed exception is logged.
    void (*sendReapplyDrivenProperties)(Object* rectTransform) = nullptr;
    // Hands a culling group's managed object one batch of its events (count records of 8
    // bytes: index, previous state, current state, padding); a managed exception is logged.
    void (*sendCullingGroupEvents)(ScriptingObjectPtr group, const void* events, int count) = nullptr;

    // [SECTION] Strings and raises
    // UTF-8 of a managed string; empty for null.
    void (*stringToCore)(ScriptingStringPtr string, core::string& out) = nullptr;
    // Raise `MorvaEngine.MorvaException` / `System.NullReferenceException` /
    // `System.InvalidOperationException`; do not return.
    void (*raiseMorvaException)(const char* message) = nullptr;
    void (*raiseNullReferenceException)(const char* message) = nullptr;
    void (*raiseInvalidOperationException)(const char* message) = nullptr;

    // [SECTION] Safe calls: the entry when set, else the answer of a process without scripts.
    Object* FindScriptForClass(ScriptingClassPtr klass) const;          // null
    Object* FindScriptByClassName(const char* className) const;         // null
    const char* ScriptGetName(Object* script) const;                    // ""
    const char* ScriptGetClassName(Object* script) const;               // ""
    ScriptingClassPtr ScriptGetClass(Object* script) const;             // null
    bool ScriptIsEditorScript(Object* script) const;                    // false
    int ScriptGetStateCode(Object* script) const;                       // ready

    const char* ClassGetName(ScriptingClassPtr klass) const;            // ""
    const char* ClassGetNamespace(ScriptingClassPtr klass) const;       // ""
    // Without the entry: true only for the same non-null class.
    bool ClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base) const;
    ScriptingClassPtr ClassForTypeRecord(const TypeRecord* type) const; // null
    const TypeRecord* ClassToTypeRecord(ScriptingClassPtr klass) const; // null
    ScriptingClassPtr TypeToClass(ScriptingObjectPtr systemType) const; // null
    ScriptingClassPtr ObjectGetClass(ScriptingObjectPtr object) const;  // null

    ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass) const;  // null
    void GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out) const;  // nothing

    void SetBehaviourScript(Object* behaviour, int32_t scriptID, Object* script, ScriptingClassPtr klass) const;  // nothing
    void CopyScriptFrom(Object* clone, Object* source) const;          // nothing
    bool IsDestroyStarted(Object* behaviour) const;                     // false
    ScriptingClassPtr BehaviourGetScriptClass(Object* behaviour) const; // null
    void BehaviourGetScriptFullClassName(Object* behaviour, core::string& out) const;  // empty
    ScriptingObjectPtr BehaviourGetInstance(Object* behaviour) const;   // null
    void ManagedBehaviourPreUnload(Object* behaviour) const;            // nothing

    // Null without the entry; the others do nothing for a null state.
    ScriptingLivenessState* LivenessBegin(ScriptingClassPtr filter, int capacity, ScriptingLivenessReport report,
                                          void* userData, ScriptingWorldHook stopWorld = nullptr,
                                          ScriptingWorldHook startWorld = nullptr) const;
    void LivenessFromObject(ScriptingLivenessState* state, ScriptingObjectPtr root) const;
    void LivenessFromStatics(ScriptingLivenessState* state) const;
    void LivenessEnd(ScriptingLivenessState* state) const;
    int32_t WrapperInstanceID(ScriptingObjectPtr wrapper) const;        // 0
    ScriptingObjectPtr GCHandleGetTarget(ScriptingGCHandleValue handle) const;  // null (also for none)
    ScriptingGCHandleValue GCHandleNew(ScriptingObjectPtr object, bool weak) const;  // none
    void GCHandleFree(ScriptingGCHandleValue handle) const;             // nothing (also for none)
    void SetCachedNativePointer(ScriptingObjectPtr wrapper, void* nativeObject) const;  // nothing
    void DrainMainThreadReleases() const;                               // nothing
    void SendReapplyDrivenProperties(Object* rectTransform) const;      // nothing
    void SendCullingGroupEvents(ScriptingObjectPtr group, const void* events, int count) const;  // nothing

    void StringToCore(ScriptingStringPtr string, core::string& out) const;  // empty
    // The message is formatted and cut to kScriptingRaiseMessageMaxBytes. With the entry set
    // these do not return; without it the message is logged as an error and they return.
    void RaiseMorvaException(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void RaiseNullReferenceException(const char* message) const;
    void RaiseInvalidOperationException(const char* format, ...) const __attribute__((format(printf, 2, 3)));
};

// The process table; every entry null until the scripting bridge fills it.
ScriptingHooks& GetScriptingHooks();
