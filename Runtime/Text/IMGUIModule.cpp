/*
 * Runs scripts' OnGUI methods against a display's current event and ties the GUI manager to the
 * player loop. RegisterIMGUIModule hands the start and stop functions to the global callbacks; the
 * start function publishes the module and installs the loop hooks, which forward to whatever
 * manager is set at that moment. DoGUI brackets one script call with native clip and control ID
 * state outside and managed GUIUtility calls inside, and unwinds both whether or not the script
 * throws. Managed entry points come from one shared lookup table, so callers test both the table
 * and the row before invoking.
 */
#include "Runtime/Text/IMGUIModule.h"

#include <stddef.h>

#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Managers/GUIEventManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedExceptions.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Text/GUIClip.h"
#include "Runtime/Text/GUIManager.h"
#include "Runtime/Text/GUIState.h"
#include "Runtime/Textures/Texture2D.h"

// [SECTION] Lookups and managed calls
namespace
{
    // Declared ahead because the module record below stores their addresses while their bodies
    // need that record.
    void BuildGUIManagedClassLookup();
    void ReleaseGUIManagedClassLookup();
    typedef GUIManagedClassLookup LookupRecord;
// The header's row list is expanded there into struct fields and here into table rows. Each row
// carries the offset of its own field, so adding one entry to the list keeps struct and table in
// step. A class row has no method name and passes null.
#define MORVA_GUI_LOOKUP_CLASS_ROW(field, nameSpace, className, required) \
    {ManagedClassLookupRow::kClass, required, nameSpace, className, nullptr, offsetof(LookupRecord, field)},
#define MORVA_GUI_LOOKUP_METHOD_ROW(field, nameSpace, className, methodName, required) \
    {ManagedClassLookupRow::kMethod, required, nameSpace, className, methodName, offsetof(LookupRecord, field)},
    constexpr ManagedClassLookupRow kGUILookupRows[] = {
        MORVA_GUI_MANAGED_CLASS_ROWS(MORVA_GUI_LOOKUP_CLASS_ROW, MORVA_GUI_LOOKUP_METHOD_ROW)};
#undef MORVA_GUI_LOOKUP_CLASS_ROW
#undef MORVA_GUI_LOOKUP_METHOD_ROW
    // Constant-initialized, so the record is usable before dynamic initializers run and does not
    // depend on their order.
    constinit ManagedClassLookupModule s_GUILookupModule = {
        kGUILookupRows, (int32_t)(sizeof(kGUILookupRows) / sizeof(kGUILookupRows[0])), sizeof(GUIManagedClassLookup),
        &BuildGUIManagedClassLookup, &ReleaseGUIManagedClassLookup, nullptr, nullptr};
    void BuildGUIManagedClassLookup() { BuildManagedClassLookup(s_GUILookupModule); }
    void ReleaseGUIManagedClassLookup() { ReleaseManagedClassLookup(s_GUILookupModule); }

    enum
    {
        kDefaultDisplayMask = 1,
        kModuleUsedEvent = 12,
    };

    // Holds an instance ID rather than a pointer, so a destroyed skin is noticed at the next
    // lookup; 0 means none has been loaded.
    InstanceID s_DefaultSkin = 0;
    IMGUIModule* s_Module = nullptr;
}

const GUIManagedClassLookup* GetGUIManagedClassLookup()
{
    // Checked on each call, so the table is not asked for until the runtime is ready, and callers
    // get null instead.
    if (!IsScriptingRuntimeReady())
        return nullptr;
    return static_cast<GUIManagedClassLookup*>(GetManagedClassLookup(s_GUILookupModule));
}

namespace IMGUI
{
    void MakeMasterEventCurrent(int displayIndex)
    {
        const GUIManagedClassLookup* lookup = GetGUIManagedClassLookup();
        if (lookup == nullptr || !lookup->event_Internal_MakeMasterEventCurrent)
            return;
        ScriptingInvocation invocation(lookup->event_Internal_MakeMasterEventCurrent);
        invocation.AddInt(displayIndex);
        ScriptingExceptionPtr exception = nullptr;
        // The exception ends in the local variable; callers are not told of a failure.
        invocation.Invoke(exception);
    }

    void NotifyMouseMoved()
    {
        // This row lives in the core table, not the GUI one, so the readiness test made by
        // GetGUIManagedClassLookup has to be repeated here.
        if (!IsScriptingRuntimeReady())
            return;
        const CoreManagedClassLookup* core = GetCoreManagedClassLookup();
        if (core == nullptr || !core->sendMouseEvents_SetMouseMoved)
            return;
        ScriptingInvocation invocation(core->sendMouseEvents_SetMouseMoved);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(exception);
    }

    bool DoGUI(int displayIndex, ObjectGUIState& objectState, int layoutType, int skinMode, ScriptingMethodPtr onGUI,
               int32_t instanceID)
    {
        GUIState& state = GetGUIState(displayIndex);
        // This and the next two exits come before the clip stack and control ID state are touched,
        // so returning early leaves nothing to unwind. A display without a keyboard state counts
        // as not suspended.
        if (state.keyboardState != nullptr && state.keyboardState->suspended)
            return false;
        Object* behaviour = Object::IDToPointer(instanceID);
        if (behaviour == nullptr)
            return false;
        ScriptingObjectPtr instance = behaviour->GetManagedWrapper().Resolve();
        if (instance == nullptr)
            return false;
        const GUIManagedClassLookup* lookup = GetGUIManagedClassLookup();

        // Opens the native frame before any managed code runs. Both exits below must close it: the
        // normal one with EndOnGUI and then GUIClip::End, the throwing one with EndAll and then
        // EndOnGUI.
        GUIClip::Begin(state.clip, *state.event);
        BeginOnGUI(state, &objectState);
        if (lookup != nullptr && lookup->guiUtility_BeginGUI)
        {
            ScriptingInvocation begin(lookup->guiUtility_BeginGUI);
            begin.AddInt(skinMode);
            begin.AddInt(instanceID);
            begin.AddInt(layoutType);
            begin.logContext = instanceID;
            // A failure in BeginGUI does not stop the call; the script's OnGUI still runs.
            ScriptingExceptionPtr ignored = nullptr;
            begin.Invoke(ignored);
        }

        ScriptingMethod method;
        method.method = onGUI;
        ScriptingInvocation call(instance, method);
        // Logging waits until EndGUIFromException has seen the exception, since that call may
        // claim it as handled. Only an unclaimed one is logged, further down.
        call.logExceptions = false;
        ScriptingExceptionPtr exception = nullptr;
        call.Invoke(exception);

        if (exception != nullptr)
        {
            // Stays false when the row is missing, so the exception is then logged rather than
            // lost.
            bool handled = false;
            if (lookup != nullptr && lookup->guiUtility_EndGUIFromException)
            {
                ScriptingInvocation end(lookup->guiUtility_EndGUIFromException);
                end.AddObject(exception);
                end.logContext = instanceID;
                ScriptingExceptionPtr ignored = nullptr;
                handled = end.InvokeBoolean(ignored);
            }
            // Whatever the script left pushed goes: the next OnGUI starts at the root.
            GUIClip::EndAll(state.clip);
            EndOnGUI(state);
            if (!handled)
            {
                LogManagedException(exception, instanceID);
                return false;
            }
        }
        else
        {
            // The managed side closes first, while the clip and control ID state it was opened
            // under are still in place.
            if (lookup != nullptr && lookup->guiUtility_EndGUI)
            {
                ScriptingInvocation end(lookup->guiUtility_EndGUI);
                end.AddInt(layoutType);
                end.logContext = instanceID;
                ScriptingExceptionPtr ignored = nullptr;
                end.Invoke(ignored);
            }
            EndOnGUI(state);
            GUIClip::End(state.clip, *state.event);
        }
        // Reached after a normal return and after a handled exception alike, so a script that used
        // the event and then left through a handled exception still reports true.
        return state.event->type == kModuleUsedEvent;
    }

    ScriptingObjectPtr GetDefaultSkin()
    {
        // A stored ID that no longer resolves leads to a fresh load. If the load fails the ID goes
        // back to 0, so the next call tries again.
        Object* skin = Object::IDToPointer(s_DefaultSkin);
        if (skin == nullptr)
        {
            BuiltinResourceManager* resources = GetBuiltinResourceManager();
            skin = resources != nullptr ? resources->GetResource(::TypeOf<ManagedBehaviour>(), "GameSkin/GameSkin.guiskin") : nullptr;
            s_DefaultSkin = skin != nullptr ? skin->GetInstanceID() : 0;
        }
        return skin != nullptr ? skin->GetManagedWrapper().Resolve() : nullptr;
    }
}

// [SECTION] The module
bool IMGUIModule::DoGUI(int displayIndex, ObjectGUIState& objectState, int layoutType, int skinMode,
                        ScriptingMethodDescriptor* onGUI, uint8_t, int32_t instanceID)
{
    return IMGUI::DoGUI(displayIndex, objectState, layoutType, skinMode, onGUI, instanceID);
}

void IMGUIModule::RegisterGUIBehaviour(BehaviourListNode& node)
{
    // Without a manager, before start-up or after shut-down, the node is not registered and
    // nothing is kept for later.
    if (GUIManager* manager = GetGUIManager())
        manager->RegisterGUIBehaviour(node);
}

ScriptingClass* IMGUIModule::GetGUIStyleClass()
{
    const GUIManagedClassLookup* lookup = GetGUIManagedClassLookup();
    return lookup != nullptr ? lookup->guiStyle : nullptr;
}

// Asks the managed attribute helper about the class's OnGUI method. A null class, a missing row,
// an exception or an answer of -1 all give mask 1; another answer, such as 4, is returned
// unchanged.
int32_t IMGUIModule::GetGUITargetDisplayMask(ScriptingClass* scriptClass)
{
    const GUIManagedClassLookup* lookup = GetGUIManagedClassLookup();
    if (scriptClass == nullptr || lookup == nullptr || !lookup->guiTargetAttribute_GetGUITargetAttrValue)
        return kDefaultDisplayMask;
    ScriptingInvocation invocation(lookup->guiTargetAttribute_GetGUITargetAttrValue);
    invocation.AddObject(ScriptingClassGetTypeObject(scriptClass));
    invocation.AddString("OnGUI");
    // An exception here only selects the default mask, so it is not logged.
    invocation.logExceptions = false;
    ScriptingExceptionPtr exception = nullptr;
    const int32_t mask = invocation.InvokeInt(exception);
    if (exception != nullptr || mask == -1)
        return kDefaultDisplayMask;
    return mask;
}

void IMGUIModule::SetDefaultCursor(Texture2D* texture, const Vector2f& hotspot)
{
    // Null keeps the cursor that was set before; it does not clear it.
    if (texture == nullptr)
        return;
    // Default and current are set together, so this call also replaces a cursor that is current at
    // the time.
    m_Cursor.defaultTexture = m_Cursor.currentTexture = texture->GetInstanceID();
    m_Cursor.defaultHotspot = m_Cursor.currentHotspot = hotspot;
    m_Cursor.changed = true;
}

// [SECTION] Start-up and shut-down
namespace
{
    constexpr int kGUIEventSlot = 50;
    constexpr int kGUIRepaintHook = 116;

    // Does nothing when run; its address serves as the mark by which RegisterIMGUIModule knows it
    // has already registered.
    void LoadIMGUIModule() {}

    void ProcessGUIEvents()
    {
        if (GUIManager* manager = GetGUIManager())
            manager->ProcessEvents();
    }

    void RepaintGUI(int displayIndex)
    {
        if (GUIManager* manager = GetGUIManager())
            manager->Repaint(displayIndex);
    }

    // No OnGUI runs while a loaded scene's objects are being woken.
    void SuspendGUI(int, AwakeFromLoadQueue&, int) { GetGUIKeyboardState().suspended = true; }
    // The flag is not a count: one resume lifts the suspension however many suspends came before
    // it.
    void ResumeGUI(int, AwakeFromLoadQueue&, int) { GetGUIKeyboardState().suspended = false; }
}

void RegisterIMGUIModule(GlobalCallbacks& callbacks)
{
    // One test covers all three lists, because they are filled together here.
    if (callbacks.loadModules.IsRegistered(&LoadIMGUIModule))
        return;
    callbacks.loadModules.Register(&LoadIMGUIModule);
    callbacks.initializeModules.Register(&IMGUIModuleStart);
    callbacks.cleanupModules.Register(&IMGUIModuleStop);
}

void IMGUIModuleStart()
{
    // A second start is ignored, so the hooks and callbacks are not installed twice.
    if (s_Module != nullptr)
        return;
    s_Module = MORVA_NEW(IMGUIModule, kMemManager)();
    SetIIMGUI(s_Module);
    PlayerLoopSlots& table = GetPlayerLoopSlots();
    table.slots[kGUIEventSlot] = &ProcessGUIEvents;
    table.displayHooks[kGUIRepaintHook] = &RepaintGUI;
    SetGUIManager(MORVA_NEW(GUIManager, kMemManager)());
    // Touches each display's state once so that it exists before the first event or repaint; the
    // returned reference is not needed.
    for (int display = 0; display < kGUIDisplayCount; ++display)
        GetGUIState(display);
    EngineCallbacks& engine = GetEngineCallbacks();
    engine.beforeSceneAwake.Register(&SuspendGUI);
    engine.afterSceneAwake.Register(&ResumeGUI);
}

void IMGUIModuleStop()
{
    if (s_Module == nullptr)
        return;
    // Callbacks and loop hooks go first, so nothing can call into the manager while it is being
    // torn down.
    EngineCallbacks& engine = GetEngineCallbacks();
    engine.beforeSceneAwake.Unregister(&SuspendGUI);
    engine.afterSceneAwake.Unregister(&ResumeGUI);
    PlayerLoopSlots& table = GetPlayerLoopSlots();
    table.slots[kGUIEventSlot] = nullptr;
    table.displayHooks[kGUIRepaintHook] = nullptr;
    // The pointer is saved before the global is cleared, and deletion follows, so GetGUIManager
    // does not hand out a deleted manager.
    GUIManager* manager = GetGUIManager();
    SetGUIManager(nullptr);
    MORVA_DELETE(manager, kMemManager);
    CleanupGUIStates();
    ForgetGUIClipResources();
    // Forgetting the skin and, below, the module pointer lets a later start begin afresh.
    s_DefaultSkin = 0;
    SetIIMGUI(nullptr);
    MORVA_DELETE(s_Module, kMemManager);
    s_Module = nullptr;
}
