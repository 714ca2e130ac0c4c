/*
 * Starts and stops the managed runtime and fills the ScriptingHooks table through which lower
 * engine code reaches managed code. The table is filled in two stages: StartScriptingRuntime
 * installs the entries that need the runtime itself, and InitializeScriptingManager adds those
 * that need scripts, type records and the managers' tables. Tear-down mirrors this, with
 * CleanupScriptingManager nulling its own entries and ShutdownScriptingRuntime emptying the table
 * before the runtime stops. The small Hook functions adapt signatures and turn missing objects or
 * tables into null, empty or false answers. ScriptingThreadAttachScope lets other threads enter
 * managed code.
 */
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Platform/ClassLibrary/Net/Sockets/SocketPoller.h"
#include "Platform/ClassLibrary/Threading/ThreadPool.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Scripting/Bindings/InternalCallRegistry.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedEngineEvents.h"
#include "Runtime/Scripting/ManagedExceptions.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedScript.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRaise.h"

namespace
{
    // [SECTION] The hooks' entries
    ScriptingMethodPtr HookFindMethod(ScriptingClassPtr klass, const char* name, int parameterCount)
    {
        // The hook's callers know only the bare descriptor, so the second word of the
        // ScriptingMethod is dropped; not found stays null.
        return FindMethodByName(klass, name, parameterCount, kSearchAnyMethod).method;
    }

    void HookInvokeStaticMethod(ScriptingMethodPtr method)
    {
        // The bare descriptor is wrapped again for the invocation. The caller learns nothing of a
        // thrown exception: it is logged with context 0 and the result is discarded.
        ScriptingInvocation invocation(ScriptingMethodFromDescriptor(method));
        invocation.Invoke();
    }

    ScriptingClassPtr HookClassForTypeRecord(const TypeRecord* type)
    {
        // The manager may not exist yet or any more when lower code asks, and the answer is then
        // the same null as for no class.
        const ManagedManager* manager = GetManagedManagerIfExists();
        return manager != nullptr ? manager->ClassForNativeType(type) : nullptr;
    }

    ScriptingGCHandleValue HookGCHandleNew(ScriptingObjectPtr object, bool weak)
    {
        return weak ? ScriptingGCHandleNewWeak(object) : ScriptingGCHandleNew(object, true);
    }

    void HookStringToCore(ScriptingStringPtr string, core::string& out) { ScriptingStringToCoreString(string, out); }

    // [SECTION] Scripts, for the object rules below the bridge
    ManagedScript* AsScript(Object* object)
    {
        // The type record is checked before the static_cast because the hooks hand over plain
        // Objects; a null or an object of another type gives null, which each caller below turns
        // into its own default.
        return object != nullptr && object->GetTypeRecord()->IsDerivedFrom(::TypeOf<ManagedScript>()) ? static_cast<ManagedScript*>(object)
                                                                                                      : nullptr;
    }
    Object* HookFindScriptForClass(ScriptingClassPtr klass) { return FindScriptByClass(klass); }
    Object* HookFindScriptByClassName(const char* name) { return FindScriptByClassName(name); }
    // Needs no cast, as the name is read from Object itself; a null object gives an empty string,
    // so callers can use the result as text directly.
    const char* HookScriptGetName(Object* script) { return script != nullptr ? script->GetName() : ""; }
    const char* HookScriptGetClassName(Object* object)
    {
        ManagedScript* script = AsScript(object);
        return script != nullptr ? script->GetClassName().c_str() : "";
    }
    ScriptingClassPtr HookScriptGetClass(Object* object)
    {
        ManagedScript* script = AsScript(object);
        return script != nullptr ? script->GetScriptClass() : nullptr;
    }
    bool HookScriptIsEditorScript(Object* object)
    {
        ManagedScript* script = AsScript(object);
        return script != nullptr && script->IsEditorScript();
    }
    // The script type: 0 usable; -4 covers interfaces too, so the rules report them as
    // abstract; every other value takes the rules' "derive from ManagedBehaviour" text.
    int HookScriptGetStateCode(Object* object)
    {
        ManagedScript* script = AsScript(object);
        // An object that is no script must not answer 0, which would mean usable, so it gets the
        // not-initialised code.
        return script != nullptr ? script->GetScriptType() : kScriptTypeNotInitialized;
    }

    // The cameras go as an array of the camera class (class ID 20); the context as its address.
    void HookDoRenderLoop(Object* asset, Object* const* cameras, int count, void* context)
    {
        // Without the lookup, the manager or the managed method there is nothing to call, and the
        // frame's request is dropped silently before any managed allocation.
        const CoreManagedClassLookup* core = GetCoreManagedClassLookupIfBuilt();
        const ManagedManager* manager = GetManagedManagerIfExists();
        if (core == nullptr || manager == nullptr || core->renderPipelineManager_DoRenderLoop_Internal.IsNull())
            return;
        ScriptingClassPtr cameraClass = manager->ClassForNativeType(GetTypeRegistry().FindTypeByClassID(20));
        // The elements are references, hence the pointer size. A missing camera class gives a null
        // list and ends the call below.
        ScriptingArrayPtr list = cameraClass != nullptr ? ScriptingArrayNew(cameraClass, sizeof(void*), count) : nullptr;
        if (list == nullptr)
            return;
        // Each wrapper goes into the list as soon as it is obtained, so the list keeps it
        // reachable while later iterations allocate more. With a count of 3, slots 0 to 2 are
        // filled in the cameras' order.
        for (int i = 0; i < count; ++i)
            ScriptingArraySetElement(list, i, GetOrCreateManagedWrapper(cameras[i]));
        // The asset's existing managed instance is preferred; a wrapper is fetched or made only
        // when the hook has none.
        ScriptingObjectPtr pipeline = GetScriptingHooks().BehaviourGetInstance(asset);
        if (pipeline == nullptr)
            pipeline = GetOrCreateManagedWrapper(asset);
        // Arguments are matched by position, so pipeline, list and context must be added in this
        // order. The context travels as a plain address that the collector does not follow.
        ScriptingInvocation invocation(core->renderPipelineManager_DoRenderLoop_Internal);
        invocation.AddObject(pipeline);
        invocation.AddArray(list);
        invocation.AddPointerValue(context);
        invocation.Invoke();
    }

    void HookSendCullingGroupEvents(ScriptingObjectPtr group, const void* events, int count)
    {
        const CoreManagedClassLookup* core = GetCoreManagedClassLookupIfBuilt();
        if (group == nullptr || core == nullptr || core->cullingGroup_SendEvents.IsNull())
            return;
        // The managed method gets the address of the caller's events, not a copy, and the count
        // added last is what tells it how many there are. The memory must therefore stay valid
        // until Invoke returns.
        ScriptingInvocation invocation(core->cullingGroup_SendEvents);
        invocation.AddObject(group);
        invocation.AddPointerValue(events);
        invocation.AddInt(count);
        invocation.Invoke();
    }

    void HookDrainMainThreadReleases() { QuoraxDrainMainThreadReleases(); }
    // The text goes through "%s" in these three, so a percent sign in a message is printed and not
    // read as a conversion.
    void HookRaiseMorvaException(const char* message) { RaiseMorvaException("%s", message); }
    void HookRaiseNullReferenceException(const char* message) { RaiseNullReferenceException("%s", message); }
    void HookRaiseInvalidOperationException(const char* message) { RaiseInvalidOperationException("%s", message); }

    // The loading thread makes managed strings and arrays while it reads scripts' fields: a
    // collection one of them starts on a thread the collector does not know aborts the process,
    // and the objects its stack alone holds would go unmarked.
    void AttachLoadingThread() { ScriptingThreadAttachScope attach; }
}

void RegisterAllInternalCalls()
{
    // The lambda captures nothing, so it can be passed as a plain function; the null is the
    // context argument it ignores.
    ForEachInternalCallRow([](const InternalCallRow& row, void*) { RegisterInternalCall(row.name, row.function); }, nullptr);
}

void FillScriptingHooks()
{
    // Only some entries are written here; the ones that map scripts and type records stay as they
    // were until InitializeScriptingManager sets them.
    ScriptingHooks& hooks = GetScriptingHooks();
    hooks.findClass = &FindManagedClass;
    hooks.findMethod = &HookFindMethod;
    hooks.invokeStaticMethod = &HookInvokeStaticMethod;
    hooks.classGetName = &ScriptingClassGetName;
    hooks.classGetNamespace = &ScriptingClassGetNamespace;
    hooks.classIsSubclassOf = &ScriptingClassIsSubclassOf;
    hooks.typeToClass = &ScriptingClassFromTypeObject;
    hooks.objectGetClass = &ScriptingObjectGetClass;
    hooks.livenessBegin = &ScriptingLivenessBegin;
    hooks.livenessFromObject = &ScriptingLivenessFromRoot;
    hooks.livenessFromStatics = &ScriptingLivenessFromStatics;
    hooks.livenessEnd = &ScriptingLivenessEnd;
    hooks.wrapperInstanceID = &ScriptingWrapperGetInstanceID;
    hooks.gcHandleGetTarget = &ScriptingGCHandleGetTarget;
    hooks.gcHandleNew = &HookGCHandleNew;
    hooks.gcHandleFree = &ScriptingGCHandleFree;
    hooks.setCachedNativePointer = &SetCachedNativePointer;
    hooks.drainMainThreadReleases = &HookDrainMainThreadReleases;
    hooks.stringToCore = &HookStringToCore;
    hooks.raiseMorvaException = &HookRaiseMorvaException;
    hooks.raiseNullReferenceException = &HookRaiseNullReferenceException;
    hooks.raiseInvalidOperationException = &HookRaiseInvalidOperationException;
}

void ClearScriptingHooks()
{
    // Assigning a fresh table resets the entries of both stages at once, including those
    // InitializeScriptingManager installed.
    GetScriptingHooks() = ScriptingHooks();
}

bool StartScriptingRuntime(const char* managedFolder)
{
    // Every internal call is known before any managed code can run.
    RegisterAllInternalCalls();

    if (managedFolder == nullptr || !IsDirectoryCreated(managedFolder))
    {
        // The null folder is replaced by an empty text here because it must not reach a %s. The
        // internal calls registered above stay registered after this failure.
        LogMessage(Format("The managed folder '%s' does not exist.", managedFolder != nullptr ? managedFolder : "").c_str(),
                   0, __FILE__, __LINE__, kLogModeError);
        return false;
    }
    // Options, command line and folders are all set before QuoraxInit, so that the runtime has
    // them when it starts.
    QuoraxSetOptions(0);
    QuoraxSetCommandLineArguments(GetArgc(), GetArgv());
    // The runtime checks its metadata file under the data folder it is given.
    QuoraxSetFolders(managedFolder, managedFolder);
    // On failure the hooks are left unfilled and polling is not resumed, so lower code does not
    // find entries leading into a runtime that is not there.
    if (QuoraxInit("QUORAX Root Domain") == nullptr)
        return false;
    // Counterpart of the StopPolling in ShutdownScriptingRuntime.
    System::Net::Sockets::detail::ResumePolling();
    FillScriptingHooks();
    return true;
}

void ShutdownScriptingRuntime()
{
    // Only this bridge's own provider is taken out; one that other code has set stays. It goes
    // first, so that later log messages do not ask a stopping runtime for a stack.
    if (GetScriptStackTraceProvider() == &LogStackTraceProvider)
        SetScriptStackTraceProvider(nullptr);
    // Done ahead of the initialised check, so the table is emptied even when the runtime never
    // started.
    ClearScriptingHooks();
    if (!QuoraxIsInitialized())
        return;
    // No receive completes from here on: a completion handed on after the pool drained would
    // start its workers again while the runtime and memory go away. Managed work items still
    // queued, the aborted receives' among them, run to their end before the runtime goes.
    System::Net::Sockets::detail::StopPolling();
    System::Threading::ThreadPool::Shutdown();
    QuoraxShutdown();
}

bool IsScriptingRuntimeReady()
{
    return QuoraxIsInitialized();
}

void InitializeScriptingManager()
{
    ScriptingHooks& hooks = GetScriptingHooks();
    hooks.classForTypeRecord = &HookClassForTypeRecord;
    hooks.classToTypeRecord = &NativeTypeForManagedClass;
    hooks.findScriptForClass = &HookFindScriptForClass;
    hooks.findScriptByClassName = &HookFindScriptByClassName;
    hooks.scriptGetName = &HookScriptGetName;
    hooks.scriptGetClassName = &HookScriptGetClassName;
    hooks.scriptGetClass = &HookScriptGetClass;
    hooks.scriptIsEditorScript = &HookScriptIsEditorScript;
    hooks.scriptGetStateCode = &HookScriptGetStateCode;
    // Created before the two component hooks that follow are installed; clean-up nulls those hooks
    // first and destroys the manager afterwards.
    ManagedAttributeManager::Create();
    hooks.getParentTypeDisallowingMultipleInclusion = &HookGetParentTypeDisallowingMultipleInclusion;
    hooks.getRequiredComponents = &HookGetRequiredComponents;
    hooks.doRenderLoop = &HookDoRenderLoop;
    hooks.sendCullingGroupEvents = &HookSendCullingGroupEvents;
    InstallManagedEngineEvents();
    // Classes found by name may change when assemblies are loaded again.
    GetEngineCallbacks().afterAssembliesLoaded.Register(&ClearMethodByNameCache);
    // Registered by function address: CleanupScriptingManager must pass the same two functions to
    // Unregister, so a callback added here needs its match there.
    GetEngineCallbacks().loadingThreadStep.Register(&AttachLoadingThread);
}

void CleanupScriptingManager()
{
    // Entries are nulled one by one instead of through ClearScriptingHooks, because the runtime is
    // still up and the entries from FillScriptingHooks must go on working until shutdown. A hook
    // added in InitializeScriptingManager needs a line here too.
    ScriptingHooks& hooks = GetScriptingHooks();
    hooks.classForTypeRecord = nullptr;
    hooks.classToTypeRecord = nullptr;
    hooks.findScriptForClass = nullptr;
    hooks.findScriptByClassName = nullptr;
    hooks.scriptGetName = nullptr;
    hooks.scriptGetClassName = nullptr;
    hooks.scriptGetClass = nullptr;
    hooks.scriptIsEditorScript = nullptr;
    hooks.scriptGetStateCode = nullptr;
    hooks.getParentTypeDisallowingMultipleInclusion = nullptr;
    hooks.getRequiredComponents = nullptr;
    hooks.doRenderLoop = nullptr;
    hooks.sendCullingGroupEvents = nullptr;
    RemoveManagedEngineEvents();
    ManagedAttributeManager::Destroy();
    GetEngineCallbacks().afterAssembliesLoaded.Unregister(&ClearMethodByNameCache);
    GetEngineCallbacks().loadingThreadStep.Unregister(&AttachLoadingThread);
    // Once the callback is unregistered nothing else here empties the cache, so the methods it
    // found are dropped now.
    ClearMethodByNameCache();
    // ShutdownScriptingRuntime makes the same check; whichever runs second finds another provider
    // or none and does nothing.
    if (GetScriptStackTraceProvider() == &LogStackTraceProvider)
        SetScriptStackTraceProvider(nullptr);
}

void CollectScriptingGarbage()
{
    // The check lets callers ask after a scene load without knowing whether the runtime was
    // started.
    if (QuoraxIsInitialized())
        QuoraxGCCollect();
}

ScriptingThreadAttachScope::ScriptingThreadAttachScope()
{
    // Makes repeated scopes cheap: after the first one on a thread, later ones return here.
    if (Thread::CurrentThreadIsMainThread() || ScriptingThreadIsAttached())
        return;
    // Before the runtime has a domain the thread is left unattached without an error, and a later
    // scope on it tries again.
    if (ScriptingDomainPtr domain = ScriptingDomainGet())
        ScriptingThreadAttach(domain);
}
