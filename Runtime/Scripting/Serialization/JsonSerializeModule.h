#pragma once
// [SECTION] The JSON kinds of managed-field serialization (read 9, write 8).
// The module's start hook has the scripting manager build the two kinds' tables once its own
// kinds are built (serializationTablesBuilt), and adds the per-class builder that gives every
// class built afterwards a command list of each JSON kind. The JSON form of a script instance
// is an object of its serialized fields in command-list order; nested serializable objects
// are objects, arrays and lists JSON arrays, engine values their JSON forms.
//
//   JsonWriteTransfer writer;
//   TransferManagedFields(writer, instance, klass, record);  // {"count":3,...}
//
// Main thread (managed code runs there).

#include <stdint.h>

#include "Runtime/Scripting/ScriptingTypes.h"

struct GlobalCallbacks;
struct ManagedScriptCache;
struct SerializationCommandCache;
class JsonReadTransfer;
class JsonWriteTransfer;

// Module registration: an empty load hook, JsonSerializeModuleStart as the initialisation hook
// and JsonSerializeModuleStop as the clean-up hook (once per record).
void RegisterJsonSerializeModule(GlobalCallbacks& callbacks);
void JsonSerializeModuleStart();
// Removes both registrations; built tables stay in place.
void JsonSerializeModuleStop();

// Creates (or refills) the read table, then the write table.
void BuildJsonTransferTables();
// The per-class builder: the class's lists of kind 9, then 8, after the other kinds.
void BuildJsonCommandLists(ManagedScriptCache* record, SerializationCommandCache& cache, uint8_t& depthWarning);

// Run the class's cached JSON list over the instance (nothing when the JSON kinds were not
// built for the class).
void TransferManagedFields(JsonReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, ManagedScriptCache* record);
void TransferManagedFields(JsonWriteTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, ManagedScriptCache* record);
