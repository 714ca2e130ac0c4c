/*
 * Implements the native component that stands behind a script object: it binds a script class,
 * keeps the managed instance and turns engine events into script calls. Binding starts in
 * SetScript or SetScriptClass and ends in RebuildManagedInstance, which takes a counted script
 * cache and points m_Methods at that cache's method rows. AddToManager then joins the update lists
 * whose methods the script has, and the manager callbacks come back through CallFromList. Any
 * script call may destroy or rebind the behaviour, so most callers hold the instance in a local
 * and ask IsInstanceBoundTo before they touch members again. The rest fills the hooks for code
 * below the bridge, keeps the execution-order table, transfers the fields and creates script
 * objects from code.
 */
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Startup/IAudio.h"
#include "Runtime/Core/Startup/IIMGUI.h"
#include "Runtime/Text/ObjectGUIState.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/DelayedCallManager.h"
#include "Runtime/Objects/BaseObjects/EngineMessage.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Persistence/PersistentManagerFwd.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Scripting/Serialization/SerializationCommands.h"
#include "Runtime/Scripting/Behaviour/Coroutine.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviourPropertyBinding.h"
#include "Runtime/Scripting/Behaviour/ScriptMessages.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedExceptions.h"
#include "Runtime/Scripting/ManagedScript.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingInvocationLean.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(ManagedBehaviour, 114, &ManagedBehaviour::InitializeClass, nullptr,
                              &ManagedBehaviour::CleanupClass);


namespace
{
    // [SECTION] The execution-order table, by runtime type index.
    struct ExecutionOrderPair
    {
        // These defaults also answer for types that were never registered and for slots that a
        // resize of the table only passed over.
        int32_t awakeQueue = 16;
        int32_t executionOrder = 0;
    };
    // Exists between InitializeClass and CleanupClass; the readers and SetTypeExecutionOrder test
    // it for null, so a call outside that span gets defaults or does nothing.
    dynamic_array<ExecutionOrderPair>* s_ExecutionOrders = nullptr;

    // Returns a copy, by value, because SetTypeExecutionOrder may resize the table and move its
    // entries. A null type, a negative index or an index past the end gives the default pair, 16
    // and 0.
    ExecutionOrderPair OrderOf(const TypeRecord* type)
    {
        if (s_ExecutionOrders == nullptr || type == nullptr || type->runtimeTypeIndex < 0 ||
            (size_t)type->runtimeTypeIndex >= s_ExecutionOrders->size())
            return ExecutionOrderPair();
        return (*s_ExecutionOrders)[(size_t)type->runtimeTypeIndex];
    }

    ManagedBehaviour* AsBehaviour(Object* object)
    {
        return object != nullptr && object->Is<ManagedBehaviour>() ? static_cast<ManagedBehaviour*>(object) : nullptr;
    }

    ManagedScript* AsScript(Object* object)
    {
        return object != nullptr && object->Is<ManagedScript>() ? static_cast<ManagedScript*>(object) : nullptr;
    }

    // [SECTION] Hooks for code below the bridge
    void HookSetBehaviourScript(Object* behaviour, int32_t scriptID, Object* script, ScriptingClassPtr klass)
    {
        ManagedBehaviour* target = AsBehaviour(behaviour);
        if (target == nullptr)
            return;
        // A caller may pass only the script; its own ID then stands in, so that the script branch
        // is taken and klass is ignored.
        if (scriptID == 0 && script != nullptr)
            scriptID = script->GetInstanceID();
        // The caller looked the script up (the loading thread under the object lock): not
        // looked up again, which off the main thread would read the table without the lock;
        // one it did not find is loaded from its file.
        if (scriptID != 0)
            target->SetFoundScript(scriptID, AsScript(script != nullptr ? script : LoadObjectByInstanceID(scriptID)));
        else
            target->SetScriptClass(klass);
    }

    // Does nothing unless both objects are script behaviours, since the objects arrive here
    // untyped.
    void HookCopyScriptFrom(Object* clone, Object* source)
    {
        ManagedBehaviour* to = AsBehaviour(clone);
        ManagedBehaviour* from = AsBehaviour(source);
        if (to != nullptr && from != nullptr)
            to->CopyScriptFrom(*from);
    }

    // True from the moment GameObjectWillBeDestroyed sets its flag, thus already while the
    // script's OnDisable and OnDestroy run.
    bool HookIsDestroyStarted(Object* behaviour)
    {
        ManagedBehaviour* target = AsBehaviour(behaviour);
        return target != nullptr && target->IsDestroying();
    }

    ScriptingClassPtr HookGetScriptClass(Object* behaviour)
    {
        ManagedBehaviour* target = AsBehaviour(behaviour);
        return target != nullptr ? target->GetClass() : nullptr;
    }

    void HookGetScriptFullClassName(Object* behaviour, core::string& out)
    {
        ManagedBehaviour* target = AsBehaviour(behaviour);
        if (target != nullptr)
            out = target->GetScriptFullClassName();
    }

    ScriptingObjectPtr HookGetInstance(Object* behaviour)
    {
        ManagedBehaviour* target = AsBehaviour(behaviour);
        return target != nullptr ? target->GetInstance() : nullptr;
    }

    void HookPreUnload(Object* behaviour)
    {
        if (ManagedBehaviour* target = AsBehaviour(behaviour))
            target->WillUnloadScriptableObject();
    }

    int32_t TableAwakeQueue(const TypeRecord* type)
    {
        return OrderOf(type).awakeQueue;
    }

    // A script behaviour takes its order from the script cache, because all of them share one
    // native type and the type table could not tell them apart. Other objects use the table. An
    // unknown ID, or a behaviour without a cache, counts as 0.
    int32_t ExecutionOrderOf(int32_t instanceID, const TypeRecord* type)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            return 0;
        if (ManagedBehaviour* behaviour = AsBehaviour(object))
        {
            const ManagedScriptCache* cache = behaviour->GetScriptCache();
            return cache != nullptr ? cache->executionOrder : 0;
        }
        return OrderOf(type).executionOrder;
    }

    // Sets and clears the same nine hooks in one place; a hook added here is therefore also taken
    // back by CleanupClass.
    void FillBehaviourHooks(bool fill)
    {
        ScriptingHooks& hooks = GetScriptingHooks();
        hooks.setBehaviourScript = fill ? &HookSetBehaviourScript : nullptr;
        hooks.copyScriptFrom = fill ? &HookCopyScriptFrom : nullptr;
        hooks.isDestroyStarted = fill ? &HookIsDestroyStarted : nullptr;
        hooks.behaviourGetScriptClass = fill ? &HookGetScriptClass : nullptr;
        hooks.behaviourGetScriptFullClassName = fill ? &HookGetScriptFullClassName : nullptr;
        hooks.behaviourGetInstance = fill ? &HookGetInstance : nullptr;
        hooks.managedBehaviourPreUnload = fill ? &HookPreUnload : nullptr;
        hooks.getTypeAwakeQueue = fill ? &TableAwakeQueue : nullptr;
        hooks.getExecutionOrder = fill ? &ExecutionOrderOf : nullptr;
    }
}

// [SECTION] The class
ManagedBehaviour::ManagedBehaviour(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_DidAwake(0), m_DidStart(0), m_UseGUILayout(1), m_IsDestroying(0), m_ScriptObjectDisabled(0),
      m_Methods(nullptr),
      m_ScriptCache(nullptr), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this), m_GUINode(this),
      m_RenderObjectNode(this), m_GUIState(nullptr), m_GUITargetDisplays(1), m_AudioFilter(nullptr)
{
    // The coroutine list is linked through this head, so it has to be a valid empty list before
    // the first coroutine is inserted or the list is walked.
    m_Coroutines.MakeEmptyHead();
}

ManagedBehaviour::~ManagedBehaviour()
{
    // The GUI state is owned here and may be null. The script cache and the audio filter are not
    // released here: CleanupBeforeDestroy has done that.
    delete m_GUIState;
}

void ManagedBehaviour::InitializeClass()
{
    // The table is made before the hooks are filled, so an order query arriving through them finds
    // it.
    s_ExecutionOrders = MORVA_NEW(dynamic_array<ExecutionOrderPair>, kMemScriptManager)(kMemScriptManager);
    GetMessageHandler().SetDefaultHandler(*::TypeOf<ManagedBehaviour>(), &HandleScriptMessage, &WillHandleScriptMessage);
    FillBehaviourHooks(true);
    Camera::SetImageFilterScriptHook(&AddScriptImageFiltersToCamera);
    RegisterManagedBehaviourPropertyBinding();
}

void ManagedBehaviour::CleanupClass()
{
    // The hooks go first, so that nothing below the bridge calls into this class while its table
    // is being deleted. The pointer is then cleared because OrderOf takes null as "no table".
    FillBehaviourHooks(false);
    Camera::SetImageFilterScriptHook(nullptr);
    UnregisterManagedBehaviourPropertyBinding();
    MORVA_DELETE(s_ExecutionOrders, kMemScriptManager);
    s_ExecutionOrders = nullptr;
}

void ManagedBehaviour::CleanupBeforeDestroy()
{
    // The list nodes are members of this object, so they must be out of the managers' lists before
    // its memory goes; otherwise a list would keep links into freed memory.
    LeaveManagers();
    // The pending calls of its coroutines find no object any more and only clean up; the
    // records must not point into this behaviour then.
    DetachCoroutinesFromBehaviour(*this);
    if (IAudio* audio = GetIAudio())
        audio->DestroyCustomFilter(m_AudioFilter);
    m_AudioFilter = nullptr;
    ReleaseScriptCache();
    Super::CleanupBeforeDestroy();
}

bool ManagedBehaviour::IsActiveInHierarchy() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

ScriptingObjectPtr ManagedBehaviour::GetInstance() const
{
    return GetManagedWrapper().Resolve();
}

// The check to make after a script call. It reads the native pointer held by the managed object
// and only compares it with this, without reading a member, so it can be asked when the call may
// have destroyed the behaviour. On false the caller must return without using its members. A null
// instance is never bound.
bool ManagedBehaviour::IsInstanceBoundTo(ScriptingObjectPtr instance) const
{
    return instance != nullptr && GetCachedNativePointer(instance) == this;
}

ScriptingClassPtr ManagedBehaviour::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int ManagedBehaviour::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

soundkit::DSP* ManagedBehaviour::GetOrCreateAudioFilterDSP()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    // Taken before the unit is made, to tell a new one from an old one: only a new unit gets its
    // bypass set from the enabled state, an existing one keeps what SetAudioFilterBypass last
    // chose.
    const bool existed = m_AudioFilter != nullptr && audio->GetFilterDSP(m_AudioFilter) != nullptr;
    if (m_AudioFilter == nullptr)
    {
        // A filter is made only for a script that has OnAudioFilterRead and whose game object is
        // active. Once made it is kept until CleanupBeforeDestroy, and these two conditions are
        // not asked again.
        if (!GetMethod(kScriptMethodOnAudioFilterRead) || !IsActiveInHierarchy())
            return nullptr;
        m_AudioFilter = audio->CreateCustomFilter(this);
    }
    soundkit::DSP* dsp = audio->GetOrCreateFilterDSP(m_AudioFilter);
    // A unit starts bypassed; one made for an enabled script must run without a toggle.
    if (dsp != nullptr && !existed)
        audio->SetDSPBypass(dsp, !GetEnabled());
    return dsp;
}

soundkit::DSP* ManagedBehaviour::GetAudioFilterDSP() const
{
    IAudio* audio = GetIAudio();
    return audio != nullptr && m_AudioFilter != nullptr ? audio->GetFilterDSP(m_AudioFilter) : nullptr;
}

// Changes an existing unit only and never creates one, so scripts without an audio filter pass
// through here at no cost when they are enabled or disabled.
void ManagedBehaviour::SetAudioFilterBypass(bool bypass)
{
    if (IAudio* audio = GetIAudio())
        if (soundkit::DSP* dsp = GetAudioFilterDSP())
            audio->SetDSPBypass(dsp, bypass);
}

// An unbound script, a row outside the cache's table and an absent method all lead to an empty
// ScriptingMethod, which tests false. Callers can therefore use the result as the condition
// directly.
ScriptingMethod ManagedBehaviour::GetMethod(int row) const
{
    if (m_Methods == nullptr || m_ScriptCache == nullptr || row < 0 || (size_t)row >= m_ScriptCache->methods.size())
        return ScriptingMethod();
    return m_Methods[row].method;
}

bool ManagedBehaviour::HasStartMethod() const
{
    return GetMethod(kScriptMethodCoroutineStart) || GetMethod(kScriptMethodCoroutineMain);
}

core::string ManagedBehaviour::GetScriptClassName() const
{
    if (ManagedScript* script = AsScript(Object::IDToPointer(m_Script.GetInstanceID())))
        return script->GetClassName();
    if (ScriptingClassPtr klass = GetClass())
        return core::string(ScriptingClassGetName(klass));
    return core::string();
}

// Prefers the script object when it is in the object table, else builds the name from the bound
// class: namespace "Game" and class "Player" give "Game.Player", an empty namespace gives
// "Player". With neither, the name is empty.
core::string ManagedBehaviour::GetScriptFullClassName() const
{
    if (ManagedScript* script = AsScript(Object::IDToPointer(m_Script.GetInstanceID())))
        return script->GetScriptFullClassName();
    if (ScriptingClassPtr klass = GetClass())
    {
        const char* nameSpace = ScriptingClassGetNamespace(klass);
        if (nameSpace != nullptr && nameSpace[0] != '\0')
            return Format("%s.%s", nameSpace, ScriptingClassGetName(klass));
        return core::string(ScriptingClassGetName(klass));
    }
    return core::string();
}

// On a game object the name is the game object's; m_Name counts only for a behaviour without one,
// such as a scriptable object. SetName follows the same split.
const char* ManagedBehaviour::GetName() const
{
    if (const GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return m_Name.c_str();
}

void ManagedBehaviour::SetName(const char* name)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

// [SECTION] Script binding
bool ManagedBehaviour::CanAssignScript(ManagedScript* script) const
{
    if (script == nullptr)
        return true;
    const int type = script->GetScriptType();
    if (GetGameObjectPtr() == nullptr)
    {
        // Without a game object and without a cache it is still open which kind this will be, so
        // any script may be set. Once it is bound as a scriptable object, only a component script
        // is refused.
        if (m_ScriptCache == nullptr)
            return true;
        if (m_ScriptCache->scriptType == kScriptTypeScriptableObject)
            return type != kScriptTypeManagedBehaviour;
    }
    return type != kScriptTypeScriptableObject;
}

void ManagedBehaviour::ReportMissingScript() const
{
    // Without a running scripting runtime (a data-folder build) no class can be found yet:
    // the script is not missing, only not loaded.
    if ((m_ScriptCache != nullptr && m_ScriptCache->klass != nullptr) || !IsWorldPlaying() || !IsScriptingRuntimeReady())
        return;
    const GameObject* gameObject = GetGameObjectPtr();
    core::string text = Format("The referenced script on this Behaviour (Game Object '%s') is missing!",
                               gameObject != nullptr ? gameObject->GetName() : "<null>");
    LogMessage(text.c_str(), 0, "", 0, kLogModeScriptingWarning, GetInstanceID());
}

void ManagedBehaviour::SetScript(InstanceID scriptID, ScriptingObjectPtr existingInstance)
{
    // Setting the script already held does not rebuild the instance, so its field values survive;
    // it only repeats the warning when no class is bound. Code that needs a rebuild must first set
    // m_Script to none, as the remap branch of Transfer does.
    if (scriptID == m_Script.GetInstanceID())
    {
        ReportMissingScript();
        return;
    }
    SetFoundScript(scriptID, AsScript(ResolveInstanceID(scriptID)), existingInstance);
}

// The half of SetScript that needs no lookup, for callers that already hold the script. A null
// script with a non-zero ID is allowed: the ID is kept, so the reference is not lost when the
// behaviour is saved, but no class is bound.
void ManagedBehaviour::SetFoundScript(InstanceID scriptID, ManagedScript* script, ScriptingObjectPtr existingInstance)
{
    if (scriptID == m_Script.GetInstanceID())
    {
        ReportMissingScript();
        return;
    }
    if (CanAssignScript(script))
        m_Script.SetInstanceID(scriptID);
    else
    {
        // CanAssignScript accepts null, so script is non-null here. The refused script leaves the
        // behaviour with no script at all, not with the previous one.
        script->ReleaseScriptCache();
        m_Script.SetInstanceID(kInstanceIDNone);
        script = nullptr;
    }
    RebindScript(script != nullptr ? script->GetScriptClass() : nullptr, existingInstance, script);
    ReportMissingScript();
}

void ManagedBehaviour::SetScriptClass(ScriptingClassPtr klass, ScriptingObjectPtr existingInstance)
{
    // A null class changes nothing: whatever is bound stays bound, and only a missing script is
    // reported.
    if (klass == nullptr)
    {
        ReportMissingScript();
        return;
    }
    // A class that belongs to a script is bound through that script's ID, so that the reference
    // can be stored and the script's execution order applies. Only a class without a usable script
    // is bound directly below.
    if (ManagedScript* script = FindScriptByClass(klass))
    {
        const int type = script->GetScriptType();
        if (type != kScriptTypeManagedBehaviour && type != kScriptTypeScriptableObject)
        {
            ErrorStringObject(Format("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
                                     ScriptingClassGetName(klass)).c_str(), GetInstanceID());
        }
        else if (script->GetScriptClass() != nullptr)
        {
            SetScript(script->GetInstanceID(), existingInstance);
            return;
        }
        else
        {
            ErrorStringObject(Format("Instance of %s couldn't be created. All script needs to successfully compile first!",
                                     ScriptingClassGetName(klass)).c_str(), GetInstanceID());
        }
    }
    // Also reached after either error above: the class is bound all the same, and
    // RebuildManagedInstance decides from its kind whether an object is made.
    RebindScript(klass, existingInstance);
}

// Goes by ID while the other's script resolves; otherwise by class, which covers a behaviour that
// was bound to a class without a script.
void ManagedBehaviour::CopyScriptFrom(const ManagedBehaviour& other)
{
    if (AsScript(ResolveInstanceID(other.GetScriptID())) != nullptr)
        SetScript(other.GetScriptID());
    else
        SetScriptClass(other.GetClass());
}

void ManagedBehaviour::FinishCreation(bool awake)
{
    const InstanceID id = GetInstanceID();
    Reset();
    ResetToContext();
    // The script's Reset may have destroyed this object, so the ID is looked up again and the
    // result compared with this before any member is used.
    if (awake && Object::IDToPointer(id) == this)
        AwakeAfterLoad(4);
}

void ManagedBehaviour::RebindScript(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    RebindScript(klass, instance, AsScript(Object::IDToPointer(m_Script.GetInstanceID())));
}

void ManagedBehaviour::RebindScript(ScriptingClassPtr klass, ScriptingObjectPtr instance, ManagedScript* script)
{
    // Leaving the managers first sends OnDisable to the old instance while its methods are still
    // bound; after the rebuild there would be nothing left to call.
    if (IsAddedToManager())
        RemoveFromManager();
    RebuildManagedInstance(klass, instance, script);
    // Asked again instead of remembered, because script code has run in between: OnDisable of the
    // old instance and the constructor of the new one.
    if (IsAddedToManager())
        AddToManager();
}

void ManagedBehaviour::ReleaseManagedInstance()
{
    if (GetManagedWrapper().IsHeld())
        SetManagedWrapper(nullptr);
    m_Methods = nullptr;
    ReleaseScriptCache();
}

// Clears both pointers before the release: m_Methods points into the cache's own array, and the
// release may free it. Calling it twice is harmless because the second call finds null.
void ManagedBehaviour::ReleaseScriptCache()
{
    ManagedScriptCache* cache = m_ScriptCache;
    m_ScriptCache = nullptr;
    m_Methods = nullptr;
    if (cache != nullptr)
        ManagedScriptCache::Release(cache);
}

void ManagedBehaviour::RebuildManagedInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance, ManagedScript* script)
{
    // The old instance and cache are dropped before anything new is made, so if a step below fails
    // the behaviour is left unbound or without an instance, not with a mix of old and new.
    ReleaseManagedInstance();
    // The script's class wins over klass when both are given, and brings its execution order; a
    // class bound directly runs at order 0.
    if (script != nullptr && script->GetScriptClass() != nullptr)
        m_ScriptCache = GetOrCreateManagedScriptCache(script->GetScriptClass(), script, script->GetExecutionOrder());
    else if (klass != nullptr)
        m_ScriptCache = GetOrCreateManagedScriptCache(klass, this, 0);
    if (m_ScriptCache == nullptr)
        return;
    // This reference is the one ReleaseScriptCache gives back.
    ManagedScriptCache::Retain(m_ScriptCache);

    const int type = m_ScriptCache->scriptType;
    const bool usable = type == kScriptTypeManagedBehaviour || type == kScriptTypeScriptableObject;
    if (IsWorldPlaying() && !usable)
    {
        core::string text = GetScriptTypeMessage(type, GetScriptFullClassName().c_str());
        if (!text.empty())
            LogMessage(text.c_str(), 0, "", 0, kLogModeScriptingWarning, GetInstanceID());
    }
    // The cache is kept here, so the class and script type can still be asked, but m_Methods stays
    // null. That null is what the rest of the class tests to skip all script calls, and no managed
    // object is made.
    if (!usable || (type == kScriptTypeScriptableObject && GetGameObjectPtr() != nullptr))
        return;
    // Borrowed from the cache, not copied; it is valid just as long as m_ScriptCache holds its
    // reference.
    m_Methods = m_ScriptCache->methods.data();

    // A managed object that exists already, for example one made with new in a script, is
    // connected as it is; creating a second one would separate the script's object from the native
    // one.
    if (instance != nullptr)
    {
        ConnectScriptingWrapperToObject(instance, this);
        return;
    }
    ScriptingExceptionPtr exception = nullptr;
    // Bound to this behaviour before its constructor runs, which keeps the binding: a script
    // object's base constructor, asking for a native object, finds this one
    // (BindScriptableObjectCreatedWithNew).
    ScriptingObjectPtr made = InstantiateManagedWrapper(m_ScriptCache->klass, this, exception);
    if (exception != nullptr)
        LogManagedException(exception, GetInstanceID());
    if (made == nullptr && IsWorldPlaying())
    {
        core::string text = Format("The script behaviour '%s' could not be instantiated!", GetScriptFullClassName().c_str());
        LogMessage(text.c_str(), 0, "", 0, kLogModeScriptingWarning, GetInstanceID());
    }
}

// [SECTION] Calls into the script
bool ManagedBehaviour::CallScriptMethod(ScriptingMethod method)
{
    ScriptingObjectPtr instance = GetInstance();
    if (!method || instance == nullptr || ScriptingMethodGetParameterCount(method) != 0)
        return false;
    ScriptingInvocation invocation(instance, method);
    invocation.logContext = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(exception);
    return exception == nullptr;
}

// An absent method is no failure: the result says only whether the behaviour is still bound to the
// instance. On false, stop and leave the members alone.
bool ManagedBehaviour::CallRowIfPresent(int row, ScriptingObjectPtr instance)
{
    ScriptingMethod method = GetMethod(row);
    if (method)
        CallScriptMethod(method);
    return IsInstanceBoundTo(instance);
}

// True means that the method was found and called, even when it raised an exception.
bool ManagedBehaviour::CallMethodByName(const char* name)
{
    ScriptingMethod method = FindMethodByName(GetClass(), name, 0, kSearchInstanceOnly);
    if (!method)
        return false;
    CallScriptMethod(method);
    return true;
}

bool ManagedBehaviour::CallAwake()
{
    ScriptingObjectPtr instance = GetInstance();
    // Set before any script code runs, so that an activation caused from within Awake does not
    // call Awake a second time.
    m_DidAwake = 1;
    if (!CallRowIfPresent(kScriptMethodInternalAwake, instance))
        return false;
    ScriptingMethod awake = GetMethod(kScriptMethodAwake);
    if (!awake)
        return true;
    const bool completed = CallScriptMethod(awake);
    if (!IsInstanceBoundTo(instance))
        return false;
    // A script whose Awake raised is switched off but stays bound, so the result is still true;
    // AddToManager therefore tests the enabled state as well.
    if (!completed)
        SetEnabled(false);
    return true;
}

void ManagedBehaviour::CallDelayedStart()
{
    if (m_DidStart != 0)
        return;
    // Two paths lead here, the delayed call scheduled by AddToManager and the first update from a
    // list. Whichever comes first runs Start; setting the flag before the calls makes the other,
    // and any nested one, return at once.
    m_DidStart = 1;
    ScriptingObjectPtr instance = GetInstance();
    if (ScriptingMethod main = GetMethod(kScriptMethodCoroutineMain))
    {
        CallMethodOrStartCoroutine(*this, main, nullptr);
        // Main may have destroyed the behaviour or changed its script, in which case its Start
        // must not be looked up.
        if (!IsInstanceBoundTo(instance))
            return;
    }
    if (ScriptingMethod start = GetMethod(kScriptMethodCoroutineStart))
        CallMethodOrStartCoroutine(*this, start, nullptr);
}

int DelayedStartCall(Object* object, void*)
{
    // The object is found by instance ID when the call comes due, so it can be null by now or have
    // lost its instance.
    if (ManagedBehaviour* behaviour = AsBehaviour(object))
        if (behaviour->HasInstance())
            behaviour->CallDelayedStart();
    return 0;
}

// The general path, which resolves weak wrappers too and checks the row. CallFirstFromList falls
// back on it when the strong load gives nothing.
void ManagedBehaviour::CallUpdateMethod(int row)
{
    ScriptingObjectPtr instance = GetInstance();
    if (m_Methods == nullptr || instance == nullptr)
        return;
    CallDelayedStart();
    if (!IsInstanceBoundTo(instance))
        return;
    ScriptingMethod method = GetMethod(row);
    if (method && IsActiveInHierarchy())
        CallScriptMethod(method);
}

// The per-frame path, kept to one branch and one call. The method is not tested for null because a
// behaviour joins a list only when its script has that list's method. The first call goes the slow
// way, as Start still has to run before it.
inline void ManagedBehaviour::CallFromList(int row)
{
    const ScriptMethodEntry* methods = m_Methods;
    ScriptingObjectPtr instance = GetManagedWrapper().LoadStrongObject();
    if (methods == nullptr || instance == nullptr || m_DidStart == 0) [[unlikely]]
        CallFirstFromList(row);
    else
        InvokeCheckedParameterlessInline(methods[row].method, instance, GetInstanceID());
}

void ManagedBehaviour::CallFirstFromList(int row)
{
    ScriptingObjectPtr instance = GetManagedWrapper().LoadStrongObject();
    if (m_Methods == nullptr || instance == nullptr)
    {
        CallUpdateMethod(row);  // a weak wrapper, or no instance: the general path
        return;
    }
    CallDelayedStart();
    // Start may have destroyed the behaviour, replaced its script or deactivated the game object,
    // so both conditions are tested before the first update is sent.
    if (IsInstanceBoundTo(instance) && IsActiveInHierarchy())
        InvokeCheckedParameterless(m_Methods[row].method, instance, GetInstanceID());
}

void ManagedBehaviour::Update()
{
    CallFromList(kScriptMethodUpdate);
}

void ManagedBehaviour::FixedUpdate()
{
    CallFromList(kScriptMethodFixedUpdate);
}

void ManagedBehaviour::LateUpdate()
{
    CallFromList(kScriptMethodLateUpdate);
}

void ManagedBehaviour::ResetToContext()
{
    // Reset is a message for editing: it is not sent while the world is playing.
    if (HasInstance() && !IsWorldPlaying())
        CallMethodByName("Reset");
}

// Sends a scriptable object its OnDisable before it is unloaded. True when there was nothing to
// call or the instance is still bound, false when the script calls ended that binding.
bool ManagedBehaviour::WillUnloadScriptableObject()
{
    ScriptingObjectPtr instance = GetInstance();
    if (m_Script.GetInstanceID() == kInstanceIDNone || instance == nullptr || m_Methods == nullptr)
        return true;
    if (GetScriptType() == kScriptTypeScriptableObject && m_ScriptObjectDisabled == 0)
    {
        // Shared with GameObjectWillBeDestroyed: the first of the two sets it and the second skips
        // OnDisable. It is set before the call so that a nested unload or destroy does not send
        // the message again.
        m_ScriptObjectDisabled = 1;
        if (!CallRowIfPresent(kScriptMethodOnDisable, instance))
            return false;
        CallRowIfPresent(kScriptMethodOnDisableInternal, instance);
    }
    return IsInstanceBoundTo(instance);
}

// [SECTION] Waking, enabling, disabling, destroying
void ManagedBehaviour::AwakeAfterLoad(int mode)
{
    // The set of supported messages depends on the script's methods, so the game object recomputes
    // it now that the script is bound; this happens even when no instance exists.
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->RecomputeSupportedMessages();
    ScriptingObjectPtr instance = GetInstance();
    if (m_Methods == nullptr || instance == nullptr)
    {
        Super::AwakeAfterLoad(mode);
        return;
    }
    const bool active = IsActiveInHierarchy();
    if ((mode & 16) != 0 && active)
        if (!CallRowIfPresent(kScriptMethodOnDidApplyAnimationProperties, instance))
            return;
    // An enabled behaviour on an active game object gets its Awake from AddToManager, ahead of
    // OnEnable. Calling it here as well would change that order.
    if (GetEnabled() && active)
    {
        Super::AwakeAfterLoad(mode);
        return;
    }
    const bool scriptableObject = GetScriptType() == kScriptTypeScriptableObject;
    // What remains is a disabled behaviour on an active game object, which still gets Awake but no
    // OnEnable, and a scriptable object, which has no game object and gets both here. An inactive
    // component waits until it is activated.
    if (m_DidAwake == 0 && (active || scriptableObject))
    {
        if (!CallAwake())
            return;
        if (scriptableObject && !CallRowIfPresent(kScriptMethodOnEnable, instance))
            return;
    }
    Super::AwakeAfterLoad(mode);
}

// Joins only the lists whose method the script has. CallFromList relies on this, because it
// invokes the row without testing it.
void ManagedBehaviour::AddBehaviourCallbacksToManagers()
{
    const int32_t order = m_ScriptCache != nullptr ? m_ScriptCache->executionOrder : 0;
    if (GetMethod(kScriptMethodUpdate))
        GetBehaviourManager()->AddBehaviour(m_UpdateNode, order);
    if (GetMethod(kScriptMethodFixedUpdate))
        GetFixedBehaviourManager()->AddBehaviour(m_FixedUpdateNode, order);
    if (GetMethod(kScriptMethodLateUpdate))
        GetLateBehaviourManager()->AddBehaviour(m_LateUpdateNode, order);
    if (GetMethod(kScriptMethodOnGUI))
    {
        if (IIMGUI* gui = GetIIMGUI())
        {
            m_GUITargetDisplays = gui->GetGUITargetDisplayMask(GetClass());
            // The node may still be linked from an earlier call; it has to leave that list before
            // it is registered again.
            m_GUINode.Unlink();
            gui->RegisterGUIBehaviour(m_GUINode);
        }
        else
        {
            PrintfConsole("OnGUI function detected on ManagedBehaviour, but not called, because IMGUI module is stripped.\n");
        }
    }
    // Not after the render manager is gone at shut-down (a use would make a new one).
    if (GetMethod(kScriptMethodOnRenderObject))
        if (RenderManager* renderManager = GetRenderManagerPtr())
        {
            m_RenderObjectNode.Unlink();
            renderManager->AddOnRenderObjectBehaviour(m_RenderObjectNode);
        }
}

void ManagedBehaviour::LeaveManagers()
{
    m_UpdateNode.Unlink();
    m_FixedUpdateNode.Unlink();
    m_LateUpdateNode.Unlink();
    m_GUINode.Unlink();
    m_RenderObjectNode.Unlink();
    RemoveImageFilter();
}

void ManagedBehaviour::AddToManager()
{
    ScriptingObjectPtr instance = GetInstance();
    if (m_Methods == nullptr || instance == nullptr)
        return;
    // Scheduled before Awake and OnEnable run, so Start comes even for scripts without an update
    // method. The manager is only looked up, not created, and may be missing.
    if (HasStartMethod())
        if (DelayedCallManager* delayed = static_cast<DelayedCallManager*>(GetGameManagerIfExists(kDelayedCallManagerSlot)))
            delayed->Schedule(&DelayedStartCall, GetInstanceID(), nullptr, nullptr, -10.0f,
                              kDelayedCallFixedStep | kDelayedCallFrame | kDelayedCallEarlyFrame, 0.0f);
    AddBehaviourCallbacksToManagers();
    if (m_DidAwake == 0)
    {
        // The first case means that the behaviour is no longer bound, the second that Awake raised
        // or disabled the script itself. In both OnEnable must not follow.
        if (!CallAwake() || !GetEnabled())
            return;
    }
    if (GetMethod(kScriptMethodOnEnable) && IsActiveInHierarchy())
    {
        CallScriptMethod(GetMethod(kScriptMethodOnEnable));
        if (!IsInstanceBoundTo(instance) || !GetEnabled())
            return;
    }
    // Left to the end, after OnEnable, so that a script which disabled itself there does not get
    // its image filter added or its audio unit switched on.
    AddImageFilter();
    SetAudioFilterBypass(false);
}

void ManagedBehaviour::RemoveFromManager()
{
    // The lists are left before OnDisable is sent, so script code that runs there cannot cause
    // this behaviour to be updated again.
    LeaveManagers();
    SetAudioFilterBypass(true);
    ScriptingObjectPtr instance = GetInstance();
    if (!IsInstanceBoundTo(instance) || m_Methods == nullptr)
        return;
    // OnDisable is sent only to a script that has seen Awake, which keeps the messages in pairs.
    if (m_DidAwake != 0)
    {
        if (!CallRowIfPresent(kScriptMethodOnDisable, instance))
            return;
        if (!CallRowIfPresent(kScriptMethodOnDisableInternal, instance))
            return;
    }
    // Drops a Start that is still pending. When the behaviour is enabled again AddToManager
    // schedules a new one, and if Start has run already m_DidStart makes that call do nothing.
    if (HasStartMethod())
        if (DelayedCallManager* delayed = static_cast<DelayedCallManager*>(GetGameManagerIfExists(kDelayedCallManagerSlot)))
            delayed->Cancel(GetInstanceID(), &DelayedStartCall, nullptr, nullptr);
}

void ManagedBehaviour::Deactivate(DeactivateOperation operation)
{
    // Coroutines end with the deactivation, while the behaviour is still in its normal state; a
    // later activation does not resume them.
    StopAllCoroutines(*this);
    Super::Deactivate(operation);
}

void ManagedBehaviour::GameObjectWillBeDestroyed()
{
    // A second entry means that a script destroyed the object from within its own destroy
    // messages. It is reported and ignored, so OnDestroy is not sent twice.
    if (m_IsDestroying != 0)
    {
        ErrorStringObject("DestroyImmediate should not be called on the same game object when destroying a ManagedBehaviour",
                          GetInstanceID());
        return;
    }
    m_IsDestroying = 1;
    ScriptingObjectPtr instance = GetInstance();
    // A script that never got Awake gets no OnDestroy either.
    if (m_Methods == nullptr || instance == nullptr || m_DidAwake == 0)
        return;
    // Unloading disabled it already (the quit unloads, then destroys what is left).
    if (GetScriptType() == kScriptTypeScriptableObject && m_ScriptObjectDisabled == 0)
    {
        m_ScriptObjectDisabled = 1;
        if (!CallRowIfPresent(kScriptMethodOnDisable, instance))
            return;
        if (!CallRowIfPresent(kScriptMethodOnDisableInternal, instance))
            return;
    }
    CallRowIfPresent(kScriptMethodOnDestroy, instance);
}

uint32_t ManagedBehaviour::QuerySupportedMessages()
{
    return QueryScriptSupportedMessages(*this);
}

// [SECTION] Transfers
template<class TransferFunction>
void ManagedBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        const InstanceID before = m_Script.GetInstanceID();
        // Remapped on a copy, so m_Script still holds the old ID for the comparison and changes
        // only when the transfer writes back.
        PPtr<ManagedScript> remapped = m_Script;
        transfer.Transfer(remapped, "m_Script");
        if (transfer.IsWritingBack() && remapped.GetInstanceID() != before)
        {
            // SetScript ignores the ID it already holds, so it starts from none.
            m_Script.SetInstanceID(kInstanceIDNone);
            SetScript(remapped.GetInstanceID());
        }
        TransferManagedFields(transfer, GetInstance(), GetClass(), m_ScriptCache);
    }
    else if constexpr (TransferFunction::IsReading())
    {
        // Read into a local, because SetScript compares the new ID with m_Script: reading straight
        // into the member would make them equal and the instance would never be built.
        PPtr<ManagedScript> script;
        transfer.Transfer(script, "m_Script");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        // Has to come before the managed fields: it creates the instance and picks the class whose
        // fields are read next.
        SetScript(script.GetInstanceID());
        // The stored fields are the script class's: their former names are registered under
        // its name (the runtime's record keeps the text alive).
        if constexpr (TransferFunction::IsConvertingRead())
            if (ScriptingClassPtr klass = GetClass())
                transfer.SetExpectedTypeName(ScriptingClassGetName(klass));
        TransferManagedFields(transfer, GetInstance(), GetClass(), m_ScriptCache);
    }
    else
    {
        // The order script, name, alignment, managed fields must match the reading branch above,
        // or stored data would be read at the wrong positions.
        transfer.Transfer(m_Script, "m_Script");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        TransferManagedFields(transfer, GetInstance(), GetClass(), m_ScriptCache);
    }
}

MORVA_IMPLEMENT_TRANSFERS(ManagedBehaviour)

// [SECTION] Execution order
void SetTypeExecutionOrder(const TypeRecord* type, int32_t awakeQueue, int32_t executionOrder)
{
    if (s_ExecutionOrders == nullptr || type == nullptr || type->runtimeTypeIndex < 0)
        return;
    // Grows the table to hold the index and fills the gap with defaults: with 3 entries, index 7
    // resizes it to 8 and entries 3 to 6 hold 16 and 0.
    if ((size_t)type->runtimeTypeIndex >= s_ExecutionOrders->size())
        s_ExecutionOrders->resize((size_t)type->runtimeTypeIndex + 1, ExecutionOrderPair());
    (*s_ExecutionOrders)[(size_t)type->runtimeTypeIndex] = ExecutionOrderPair{awakeQueue, executionOrder};
}

int32_t GetExecutionOrder(InstanceID instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr ? ExecutionOrderOf(instanceID, object->GetTypeRecord()) : 0;
}

// Strictly less, so it can serve as a sort predicate: -100 comes before 0, while two objects of
// order 0 compare false both ways. Only a stable sort keeps such ties in place.
bool CompareExecutionOrder(InstanceID a, InstanceID b)
{
    return GetExecutionOrder(a) < GetExecutionOrder(b);
}

// [SECTION] Glue
ScriptingObjectPtr InstanceIDToScriptingObject(InstanceID instanceID, uint32_t transferFlags)
{
    if (instanceID == kInstanceIDNone)
        return nullptr;
    // Outside a load the ordinary lookup is enough. During one the objects may be only partly
    // read, which is why the steps below do their own lookup.
    if ((transferFlags & kPersistentManagerRead) == 0)
        return ScriptingWrapperForInstanceID(instanceID);
    Object* object = nullptr;
    {
        // The lock covers only the table lookup. It is released before the persistent manager is
        // asked to produce an object.
        ObjectTableAutoLock lock;
        object = Object::IDToPointer(instanceID);
    }
    // The load's own lookup: an object it holds in any state (the one being read, so a
    // script can refer to itself), else one produced now and read later in the same load.
    if (object == nullptr && instanceID > 0)
        object = PersistentManagerFindOrProduceObject(instanceID);
    return GetOrCreateManagedWrapper(object);
}

void GetRequiredComponentsForClass(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out)
{
    GetScriptingHooks().GetRequiredComponents(klass, out);
}

// [SECTION] Script objects made from code
namespace
{
    ManagedBehaviour* NewScriptObject()
    {
        return static_cast<ManagedBehaviour*>(
            Object::CreateInstanceOfType(::TypeOf<ManagedBehaviour>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    }

    // Its managed object when it survived its creation, else null.
    ScriptingObjectPtr FinishScriptObject(ManagedBehaviour* behaviour, bool awake)
    {
        // The ID is taken before the script's Reset, Awake and OnEnable can run, since the
        // behaviour must not be read afterwards unless the table still gives the same pointer.
        const InstanceID id = behaviour->GetInstanceID();
        behaviour->FinishCreation(awake);
        return Object::IDToPointer(id) == behaviour ? behaviour->GetInstance() : nullptr;
    }
}

ScriptingObjectPtr CreateScriptableObjectByName(const char* className)
{
    const char* name = className != nullptr ? className : "";
    ManagedScript* script = FindScriptByClassName(name);
    if (script == nullptr)
    {
        ErrorString(Format("Instance of %s couldn't be created because there is no script with that name.", name).c_str());
        return nullptr;
    }
    // A script whose class did not compile has no kind yet: that is the report it needs.
    if (script->GetScriptClass() == nullptr)
    {
        ErrorString(Format("Instance of %s couldn't be created. All script needs to successfully compile first!", name).c_str());
        return nullptr;
    }
    if (script->GetScriptType() != kScriptTypeScriptableObject)
    {
        ErrorString(Format("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name).c_str());
        return nullptr;
    }
    ManagedBehaviour* behaviour = NewScriptObject();
    if (behaviour == nullptr)
        return nullptr;
    behaviour->SetScript(script->GetInstanceID());
    // The result is null when the script destroyed the object during its own creation, although
    // the creation itself succeeded.
    return FinishScriptObject(behaviour, true);
}

ScriptingObjectPtr CreateScriptableObjectFromClass(ScriptingObjectPtr systemType, bool awake)
{
    ScriptingClassPtr klass = ScriptingClassFromTypeObject(systemType);
    if (klass == nullptr)
        return nullptr;
    ManagedBehaviour* behaviour = NewScriptObject();
    if (behaviour == nullptr)
        return nullptr;
    behaviour->SetScriptClass(klass);
    // With awake false the reset steps still run, but AwakeAfterLoad does not, so the script gets
    // neither Awake nor OnEnable from here.
    return FinishScriptObject(behaviour, awake);
}

// Gives a native half to a script object made with new, after a warning. The cached native pointer
// tells the two origins apart, so an object that is already bound is left as it is.
void BindScriptableObjectCreatedWithNew(ScriptingObjectPtr managedObject)
{
    // An object the engine made is bound before its constructor runs.
    if (managedObject == nullptr || GetCachedNativePointer(managedObject) != nullptr)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(managedObject);
    const char* nameSpace = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    const bool qualified = nameSpace != nullptr && nameSpace[0] != '\0';
    // The first name is qualified and the second is not: namespace "Game" and class "Item" give
    // "Game.Item must be instantiated" and end in "new Item."; without a namespace both read
    // "Item".
    core::string text = Format("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
                               qualified ? nameSpace : "", qualified ? "." : "", name, name);
    LogMessage(text.c_str(), 0, "", 0, kLogModeScriptingWarning);
    ManagedBehaviour* behaviour = NewScriptObject();
    if (behaviour == nullptr)
        return;
    // The existing object is passed along, so RebuildManagedInstance connects it. Making another
    // instance here would run the base constructor again and lead back into this function.
    behaviour->SetScriptClass(klass, managedObject);
    FinishScriptObject(behaviour, true);
}
