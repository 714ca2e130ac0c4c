#pragma once
// What the benchmarks over the scripting bridge start as the player has it: the bridge's hooks
// and the scripting manager, then a managed manager in its slot loading the assemblies, once
// per process. The object model and the internal calls are the caller's.
#include <initializer_list>

#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

inline ManagedManager& StartScriptingForBenchmarks(std::initializer_list<const char*> assemblies)
{
    FillScriptingHooks();
    InitializeScriptingManager();
    ManagedManager* manager = static_cast<ManagedManager*>(
        Object::CreateInstanceOfType(::TypeOf<ManagedManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    for (const char* name : assemblies)
        manager->GetAssemblyNames().push_back(core::string(name));
    SetGameManager(kManagedManagerSlot, manager);
    manager->AwakeAfterLoad(3);
    return *manager;
}
