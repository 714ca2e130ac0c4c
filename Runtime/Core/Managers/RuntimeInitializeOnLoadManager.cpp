/*
 * Runs recorded static managed methods around the first scene's waking. Transfer fills the tables,
 * and the class hooks put a static callback into the engine's before-awake array. When that
 * callback fires for a suitable load mode, it looks up the loaded manager and runs the "before"
 * lists; the "after" lists run when ExecuteInitializeOnLoad is called with false. Both ways end in
 * ExecuteMethods, which turns each index into names and the names into a call through the
 * scripting hooks.
 */
#include "Runtime/Core/Managers/RuntimeInitializeOnLoadManager.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(RuntimeInitializeOnLoadManager, 300, &RuntimeInitializeOnLoadManager::InitializeClass,
                              nullptr, &RuntimeInitializeOnLoadManager::CleanupClass);

namespace
{
// The player's first scene, and the other load mode that runs the methods.
const int kLoadModeFirstScene = 2;
const int kLoadModeRunsInitializeOnLoad = 4;

// Negative values are refused before the cast to size_t. For a list of 3, indices 0 to 2 pass
// while -1 and 3 fail; an empty list refuses every index.
template<class List>
bool IsIndexOf(int32_t index, const List& list)
{
    return index >= 0 && (size_t)index < list.size();
}
}  // namespace

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelIdentifier label, CreationMode mode)
    : GlobalGameManager(label, mode)
{
}

// The field names and the order of these calls both belong to the stored format, so a change here
// must be matched by the data. The four order lists hold plain int32_t values and share the one
// Align at the end.
template<class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Align();
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    transfer.Transfer(m_BeforeMorvaMethodExecutionOrders, "m_BeforeMorvaMethodExecutionOrders");
    transfer.Transfer(m_AfterMorvaMethodExecutionOrders, "m_AfterMorvaMethodExecutionOrders");
    transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
    transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
    transfer.Align();
}

MORVA_IMPLEMENT_TRANSFERS(RuntimeInitializeOnLoadManager)

void RuntimeInitializeOnLoadManager::ExecuteInitializeOnLoad(bool before)
{
    if (before)
    {
        ExecuteMethods(m_BeforeMorvaMethodExecutionOrders);
        ExecuteMethods(m_BeforeMethodExecutionOrders);
    }
    else
    {
        ExecuteMethods(m_AfterMorvaMethodExecutionOrders);
        ExecuteMethods(m_AfterMethodExecutionOrders);
    }
}

// Follows a chain of indices: an order entry of 2 selects m_ClassMethodInfos[2]; if its
// m_ClassIndex is 1, m_ClassInfos[1] then gives the class name and the indices of the assembly and
// namespace names.
void RuntimeInitializeOnLoadManager::ExecuteMethods(const OrderList& order)
{
    // All three hooks are needed for a call, so one missing hook ends the run before any entry is
    // looked at or logged.
    const ScriptingHooks& hooks = GetScriptingHooks();
    if (hooks.findClass == nullptr || hooks.findMethod == nullptr || hooks.invokeStaticMethod == nullptr)
        return;

    // A called method may reach this manager again; walk a copy.
    const OrderList methods(order);
    const size_t count = methods.size();
    bool reported = false;
    for (size_t i = 0; i < count; ++i)
    {
        // The tables come from a file: every index is checked before it is used.
        const int32_t methodIndex = methods[i];
        // Only the order list is copied; method and classInfo point into the member tables. They
        // are looked up anew for each entry and last used before the invoke, so no pointer is
        // carried across a managed call.
        const RuntimeInitializeMethodInfo* method =
            IsIndexOf(methodIndex, m_ClassMethodInfos) ? &m_ClassMethodInfos[(size_t)methodIndex] : nullptr;
        // A null method also leaves classInfo null, so the single test below catches a bad method
        // index and a bad class index alike.
        const RuntimeInitializeClassInfo* classInfo =
            method != nullptr && IsIndexOf(method->m_ClassIndex, m_ClassInfos) ? &m_ClassInfos[(size_t)method->m_ClassIndex]
                                                                               : nullptr;
        if (classInfo == nullptr || !IsIndexOf(classInfo->m_AssemblyNameIndex, m_AssemblyNames) ||
            !IsIndexOf(classInfo->m_NamespaceIndex, m_NamespaceNames))
        {
            // The number logged is the position in the order list, not the method index stored
            // there.
            if (!reported)
                ErrorString(Format("Invalid load-time method entry %d skipped.", (int)i).c_str());
            reported = true;
            continue;
        }

        ScriptingClassPtr klass = hooks.findClass(m_AssemblyNames[(size_t)classInfo->m_AssemblyNameIndex].c_str(),
                                                  m_NamespaceNames[(size_t)classInfo->m_NamespaceIndex].c_str(),
                                                  classInfo->m_ClassName.c_str());
        // A class or method the hooks cannot find is passed over without a message, and the
        // following entries still run.
        if (klass == nullptr)
            continue;
        ScriptingMethodPtr scriptMethod = hooks.findMethod(klass, method->m_MethodName.c_str(), -1);
        if (scriptMethod == nullptr)
            continue;
        hooks.invokeStaticMethod(scriptMethod);
    }
}

void RuntimeInitializeOnLoadManager::OnSceneLoadedBeforeAwake(int, AwakeFromLoadQueue&, int loadMode)
{
    if (loadMode != kLoadModeFirstScene && loadMode != kLoadModeRunsInitializeOnLoad)
        return;
    // The callback is registered for the class, not for an instance, so it can fire while no
    // manager is loaded.
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManagerIfExists())
        manager->ExecuteInitializeOnLoad(true);
}

void RuntimeInitializeOnLoadManager::InitializeClass()
{
    GetEngineCallbacks().beforeSceneAwake.Register(&OnSceneLoadedBeforeAwake);
}

void RuntimeInitializeOnLoadManager::CleanupClass()
{
    GetEngineCallbacks().beforeSceneAwake.Unregister(&OnSceneLoadedBeforeAwake);
}

RuntimeInitializeOnLoadManager& GetRuntimeInitializeOnLoadManager()
{
    return *GetRuntimeInitializeOnLoadManagerIfExists();
}

// The slot's object is type-checked before the cast, so a slot holding another kind of manager
// answers null, just like an empty one.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManagerIfExists()
{
    GameManager* manager = GetGameManagerIfExists(kRuntimeInitializeOnLoadManagerSlot);
    return manager != nullptr && manager->Is<RuntimeInitializeOnLoadManager>()
               ? static_cast<RuntimeInitializeOnLoadManager*>(manager)
               : nullptr;
}
