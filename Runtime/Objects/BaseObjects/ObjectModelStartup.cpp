#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"

#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Serialize/RenamedFields.h"

namespace
{
    bool s_Started = false;
}

void StartObjectModel()
{
    if (s_Started)
        return;
    s_Started = true;

    // The persistent manager fills the converting read's conversions.
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    if (!AsyncReadManager::IsRunning())
        CreateAsyncReadManager();
    CreatePersistentManager();

    TypeRegistry& registry = GetTypeRegistry();
    RegisterBuiltinClasses();
    registry.AssignRuntimeTypeIndices();
    // The derived-class renames need the runtime type indices.
    RegisterBuiltinRenamedFields();
    GetMessageHandler().Initialize(registry, *::TypeOf<Object>());
    registry.CallInitializeClassHooks();
    registry.CallPostInitializeClassHooks();
    GetMessageHandler().BuildHandlerBits();
}

void StopObjectModel()
{
    if (!s_Started)
        return;
    s_Started = false;
    GetTypeRegistry().CallCleanupClassHooks();
    GetMessageHandler().Cleanup();
    CleanupPersistentManager();
    DestroyFileSystem();
}
