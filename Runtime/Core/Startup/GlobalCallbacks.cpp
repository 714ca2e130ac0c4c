/*
 * Holds the process's callback record and starts the modules on a given record: the installed hook
 * list fills it, the registered initialisers run, then modulesInitialized fires. SetModuleLists
 * has to come before InitializeModules, which skips a record already initialised.
 */
#include "Runtime/Core/Startup/GlobalCallbacks.h"

#include "Runtime/Core/Startup/InitializeAndCleanup.h"

namespace
{
    constinit RegisteredStatic<GlobalCallbacks> s_GlobalCallbacks(kMemManager, 16, "GlobalCallbacks", "Core");
    RegisteredStaticRegistrar s_GlobalCallbacksRegistrar(s_GlobalCallbacks, kRegisteredStaticCreateOnFirstUse);

    // Constant initialisation makes both null before any dynamic initialiser runs, so lists
    // installed by one are not overwritten afterwards.
    constinit ModuleHookListFunction s_RegisterModuleHooks = nullptr;
    constinit ModuleClassListFunction s_RegisterModuleClasses = nullptr;
}

void SetModuleLists(ModuleHookListFunction registerModuleHooks, ModuleClassListFunction registerModuleClasses)
{
    s_RegisterModuleHooks = registerModuleHooks;
    s_RegisterModuleClasses = registerModuleClasses;
}

GlobalCallbacks& GetGlobalCallbacks()
{
    return *s_GlobalCallbacks.Get();
}

void InitializeModules(GlobalCallbacks& callbacks)
{
    if (callbacks.initialized)
        return;
    if (s_RegisterModuleHooks != nullptr)
        s_RegisterModuleHooks(callbacks);
    ExecuteInitializations();
    callbacks.modulesInitialized.Invoke(callbacks);
    callbacks.initialized = true;
}

void RegisterModuleClasses()
{
    if (s_RegisterModuleClasses != nullptr)
        s_RegisterModuleClasses();
}
