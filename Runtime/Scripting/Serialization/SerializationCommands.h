#pragma once
// [SECTION] Managed-field serialization: the serialized fields of a script instance are
// compiled once per script class and transfer kind into a flat list of commands (one per
// field, plus structural commands for nested classes, arrays and the serialization
// callbacks); a transfer then only runs its kind's list over the instance. No reflection
// happens while a transfer runs.
//
// Kinds (TransferKindKey: kind number low byte, references-only flag high byte):
//   1 BinaryRead, 2 SwappedBinaryRead (built per transfer), 3 BinaryWrite, 5 ConvertingRead,
//   6 TypeTree, 263 RemapPPtr with references only (7 without the flag: built per transfer),
//   8 / 9 the JSON kinds when their builder is registered.
// The cache of a class (nine slots) hangs off its ManagedScriptCache and is published with a
// compare-and-swap from null: the loser of a race frees its own and uses the winner's.
// Commands may take the commands that follow them off the shared iterator: structural ones
// their nested commands, and the plain-value commands of the binary kinds the run of fields
// that follow with the same command (one call for a run of ints), or, where the fields lie
// back to back in memory in the native-order kinds, the whole run as one copy.
//
// Index: keys | commands | targets | providers | building | running | entry points.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct ManagedScriptCache;
class BinaryReadTransfer;
class SwappedBinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeTransfer;
class RemapPPtrTransfer;
class ConvertingReadTransfer;

// [SECTION] Keys
typedef uint16_t TransferKindKey;
enum : TransferKindKey
{
    kTransferKindBinaryRead = 1,
    kTransferKindSwappedBinaryRead = 2,
    kTransferKindBinaryWrite = 3,
    kTransferKindConvertingRead = 5,
    kTransferKindTypeTree = 6,
    kTransferKindRemapPPtr = 7,
    kTransferKindJsonWrite = 8,
    kTransferKindJsonRead = 9,
    kTransferKindReferencesOnly = 0x100,
};
inline int TransferKindNumber(TransferKindKey key) { return key & 0xff; }
inline bool IsReferencesOnlyKey(TransferKindKey key) { return (key & kTransferKindReferencesOnly) != 0; }

enum : int { kMaxSerializationDepth = 7, kSerializationCommandCacheSlots = 9 };

// Element-type codes of the runtime that the builder tells apart.
enum : int32_t
{
    kFieldTypeValueType = 17,
    kFieldTypeClass = 18,
    kFieldTypeMultiArray = 20,
    kFieldTypeGenericInstance = 21,
    kFieldTypeArray = 29,
};

// [SECTION] Commands
struct SerializationCommandData;
struct SerializationTarget;
typedef void (*SerializationCommandFunction)(const SerializationCommandData& data, SerializationTarget& target);

// How a value row is laid out in the stream and the type tree (one per row and kind family).
struct SerializedValueForm;

struct SerializationCommandData
{
    ScriptingFieldPtr field = nullptr;
    const char* fieldName = "";
    const char* typeName = "";  // managed class name of the field's type
    ScriptingClassPtr fieldClass = nullptr;
    int32_t typeCode = 0;
    int32_t fieldOffset = 0;  // from the object's start, header included
    uint32_t metaFlags = 0;
    ScriptingClassPtr elementClass = nullptr;
    int32_t elementTypeCode = 0;
    const char* elementClassName = nullptr;  // arrays of classes
    SerializationCommandFunction elementCommand = nullptr;
    int32_t nestedCommandCount = 0;
    bool isValueType = false;
    ScriptingMethod callbackMethod;
    bool beforeSerialize = false;
    bool afterDeserialize = false;
    const SerializedValueForm* form = nullptr;  // value rows: their stream and tree form
    // List fields: where the list keeps its items array and its size (-1: an array field).
    int32_t listItemsOffset = -1;
    int32_t listSizeOffset = -1;
    // Plain rows of the native-order binary kinds whose memory is their stream form with no
    // padding: the value's size (0 otherwise). The first command of a run of such fields
    // lying back to back in memory holds the run's bytes and commands: one copy for all.
    int32_t plainSize = 0;
    int32_t runBytes = 0;
    int32_t runCommands = 0;
};

struct SerializationCommand
{
    SerializationCommandFunction callback = nullptr;
    SerializationCommandData data;
};

struct SerializationCommandList
{
    dynamic_array<SerializationCommand> commands;
    uint8_t depthWarningReported = 0;
};

struct SerializationCommandCache
{
    TransferKindKey keys[kSerializationCommandCacheSlots] = {};
    SerializationCommandList lists[kSerializationCommandCacheSlots];
    int32_t used = 0;
};

// [SECTION] Targets
struct ManagedArrayState
{
    ScriptingArrayPtr array = nullptr;
    int32_t count = -1;  // -1: no array
};

struct SerializationTarget
{
    uint8_t isObject = 1;  // 1: base is a managed object; 0: unboxed value data inside base
    void* base = nullptr;
    ScriptingClassPtr klass = nullptr;
    int32_t valueOffset = -1;
    const SerializationCommand* first = nullptr;
    const SerializationCommand* current = nullptr;
    const SerializationCommand* end = nullptr;
    int32_t remaining = 0;
    void* transfer = nullptr;
    ManagedArrayState* arrayState = nullptr;

    // The field's memory; null when there is no holder (type trees of classes).
    char* FieldAddress(int32_t fieldOffset) const
    {
        if (base == nullptr)
            return nullptr;
        if (isObject)
            return static_cast<char*>(base) + fieldOffset;
        return static_cast<char*>(base) + valueOffset + fieldOffset - 16;
    }
    template<class T>
    T& GetTransfer() const { return *static_cast<T*>(transfer); }
};

// [SECTION] Providers
struct SerializationProviderEntry
{
    ScriptingClassPtr klass = nullptr;
    SerializationCommandFunction single = nullptr;
    SerializationCommandFunction element = nullptr;
    uint32_t metaFlags = 0;
    uint32_t mayReference = 0;
    const SerializedValueForm* form = nullptr;
    int32_t plainSize = 0;  // as SerializationCommandData::plainSize
};

struct SerializationCommandProvider
{
    dynamic_array<SerializationProviderEntry> entries;
    SerializationCommandFunction callbackCommand = nullptr;
    SerializationCommandFunction arrayCommand = nullptr;
    SerializationCommandFunction nestedClassCommand = nullptr;
    SerializationCommandFunction arrayOfClassCommand = nullptr;
    SerializationProviderEntry objectReference;
};

// Creates and registers the providers of kinds 1, 2, 3, 6, 7 and 5 (in that order).
void InitializeSerializationCommandProviders();
void RegisterSerializationCommandProvider(int kindNumber, SerializationCommandProvider* provider);
SerializationCommandProvider* GetSerializationCommandProvider(TransferKindKey key);

// Extra per-class builders (the JSON kinds): run after the built-in kinds of a cache.
typedef void (*SerializationCommandBuilder)(ManagedScriptCache* record, SerializationCommandCache& cache, uint8_t& depthWarning);
void RegisterSerializationCommandBuilder(SerializationCommandBuilder builder);
void UnregisterSerializationCommandBuilder(SerializationCommandBuilder builder);

// [SECTION] Building
struct SerializationFieldInfo
{
    ScriptingFieldPtr field = nullptr;
    ScriptingClassPtr fieldClass = nullptr;
    ScriptingTypePtr fieldType = nullptr;
    int32_t typeCode = 0;
    uint32_t fieldAttributes = 0;
    const char* fieldName = "";
    TransferKindKey key = 0;
    uint32_t metaFlags = 0;
    int32_t depth = 0;
    const SerializationFieldInfo* enclosing = nullptr;
    // Element records of arrays and lists.
    ScriptingClassPtr elementClass = nullptr;
    int32_t elementTypeCode = 0;
};

struct SerializationBuildContext
{
    ScriptingClassPtr klass = nullptr;
    ScriptingClassPtr topClass = nullptr;
    int32_t depth = 0;
    TransferKindKey key = 0;
    SerializationCommandProvider* provider = nullptr;
};

bool ShouldSerializeField(SerializationCommandList& list, ScriptingClassPtr klass, int32_t depth, const SerializationFieldInfo& info);
void AddFieldCommand(const SerializationBuildContext& context, SerializationFieldInfo& info, SerializationCommandList& list);
void BuildSerializationCommands(const SerializationBuildContext& context, SerializationCommandList& list,
                                const SerializationFieldInfo* enclosing, bool baseClass);
// Marks the runs of plain fields lying back to back (each nesting level on its own).
void MarkPlainFieldRuns(SerializationCommandList& list);
// Builds the key's list for the record's class into the cache's next slot.
void BuildCommandsForKind(TransferKindKey key, ManagedScriptCache* record, SerializationCommandCache& cache, uint8_t& depthWarning);
// The cached list of the key (the cache is built on first use); null when not cached.
const SerializationCommandList* GetSerializationCommands(ManagedScriptCache* record, TransferKindKey key, uint8_t* depthWarning = nullptr);
void FreeSerializationCommandCache(ManagedScriptCache* record);
// How many caches were built (tests see that a class is built once).
int32_t GetSerializationCommandCacheBuildCount();

// "Namespace::Class.field", or "Class.field" without a namespace.
void FormatSerializedFieldPath(const SerializationFieldInfo& info, char* out, size_t size);

// [SECTION] Running
void ExecuteSerializationCommands(const SerializationCommandList& list, void* transfer, SerializationTarget& target);

// [SECTION] Entry points of the script component's transfers
void TransferManagedFields(BinaryReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, ManagedScriptCache* record);
void TransferManagedFields(SwappedBinaryReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, ManagedScriptCache* record);
void TransferManagedFields(BinaryWriteTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, ManagedScriptCache* record);
void TransferManagedFields(TypeTreeTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, ManagedScriptCache* record);
void TransferManagedFields(RemapPPtrTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, ManagedScriptCache* record);
void TransferManagedFields(ConvertingReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, ManagedScriptCache* record);
