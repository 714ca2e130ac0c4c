/*
 * Connects the two JSON transfer kinds to the managed-field command system. Registration adds
 * hooks to the global callbacks; the start hook then subscribes the table builder and the
 * per-class list builder, and the stop hook removes both. The two transfer overloads share one
 * routine, which fetches the command list of their kind from the class's record and runs it over
 * the instance. That list exists only for classes whose record was built while the builder was
 * registered.
 */
#include "Runtime/Scripting/Serialization/JsonSerializeModule.h"

#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Scripting/Serialization/SerializationCommands.h"

namespace
{
    void LoadJsonSerializeModule() {}

    void RunJsonList(void* transfer, TransferKindKey key, ScriptingObjectPtr instance, ScriptingClassPtr klass, ManagedScriptCache* record)
    {
        if (instance == nullptr || klass == nullptr)
            return;
        const SerializationCommandList* list = GetSerializationCommands(record, key);
        if (list == nullptr)
            return;
        SerializationTarget target;
        target.isObject = 1;
        target.base = instance;
        target.klass = klass;
        ExecuteSerializationCommands(*list, transfer, target);
    }
}

void RegisterJsonSerializeModule(GlobalCallbacks& callbacks)
{
    // The empty load hook doubles as the marker for all three hooks: if it is present the other
    // two went in with it, so a second call adds nothing.
    if (callbacks.loadModules.IsRegistered(&LoadJsonSerializeModule))
        return;
    callbacks.loadModules.Register(&LoadJsonSerializeModule);
    callbacks.initializeModules.Register(&JsonSerializeModuleStart);
    callbacks.cleanupModules.Register(&JsonSerializeModuleStop);
}

void JsonSerializeModuleStart()
{
    CallbackArray<>& tables = GetEngineCallbacks().serializationTablesBuilt;
    if (!tables.IsRegistered(&BuildJsonTransferTables))
        tables.Register(&BuildJsonTransferTables);
    // Removing the builder first keeps a repeated start, with no stop in between, from registering
    // it twice.
    UnregisterSerializationCommandBuilder(&BuildJsonCommandLists);
    RegisterSerializationCommandBuilder(&BuildJsonCommandLists);
}

void JsonSerializeModuleStop()
{
    GetEngineCallbacks().serializationTablesBuilt.Unregister(&BuildJsonTransferTables);
    UnregisterSerializationCommandBuilder(&BuildJsonCommandLists);
}

void BuildJsonCommandLists(ManagedScriptCache* record, SerializationCommandCache& cache, uint8_t& depthWarning)
{
    BuildCommandsForKind(kTransferKindJsonRead, record, cache, depthWarning);
    BuildCommandsForKind(kTransferKindJsonWrite, record, cache, depthWarning);
}

void TransferManagedFields(JsonReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, ManagedScriptCache* record)
{
    RunJsonList(&transfer, kTransferKindJsonRead, instance, klass, record);
}

void TransferManagedFields(JsonWriteTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, ManagedScriptCache* record)
{
    RunJsonList(&transfer, kTransferKindJsonWrite, instance, klass, record);
}
