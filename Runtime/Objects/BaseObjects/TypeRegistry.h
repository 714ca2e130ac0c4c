#pragma once
// [SECTION] The type registry: every TypeRecord by class ID, by name and by runtime type index.
// Start-up registers the types (main thread), then AssignRuntimeTypeIndices numbers them
// once; from then on nothing is registered and every lookup below runs without a lock.
// The only part written while the engine runs is the placeholder map ("[UNREGISTERED]"
// records for class IDs that stored data names and the engine lacks), guarded by a
// reader-writer lock.
//
// One process instance, reached through GetTypeRegistry() between TypeRegistry::Create and
// TypeRegistry::Destroy (the object model's set-up and tear-down). Tests may make
// instances of their own; a registry numbers only records that it holds.
//
// Sections: registration, lookups, class hooks.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/TypeRecord.h"

// What one RegisterType call installs: the record's initial contents, the class's static
// record that receives them, and the optional class hooks.
struct TypeRegistrationDesc
{
    TypeRecord init;
    TypeRecord* type = nullptr;
    ClassHookFunction initializeClass = nullptr;
    ClassHookFunction postInitializeClass = nullptr;
    ClassHookFunction cleanupClass = nullptr;
};

// Indexed by runtime type index; count entries are set after AssignRuntimeTypeIndices.
struct RuntimeTypeTable
{
    enum { kMaxRuntimeTypes = 1024 };
    int32_t count = 0;
    const TypeRecord* types[kMaxRuntimeTypes] = {};
};

class TypeRegistry
{
public:
    explicit TypeRegistry(MemLabelIdentifier label = kMemBaseObject);
    ~TypeRegistry();
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // The process instance.
    static void Create();
    static void Destroy();

    // [SECTION] Registration (main thread, before AssignRuntimeTypeIndices)
    // A class ID already taken is reported and the later record replaces the earlier one
    // in the class-ID map (the earlier stays reachable by its name). Beyond 1024 types a
    // registration is reported and ignored.
    void RegisterType(const TypeRegistrationDesc& desc);
    // No base, no factory, size 0, no flags, no hooks.
    void RegisterPlainType(int32_t classID, TypeRecord& record, const char* name, const char* nameSpace);
    // Pre-order numbering of the class forest with siblings in byte order of their names;
    // the root with class ID 0 (Object) first. Called once, after the last registration.
    void AssignRuntimeTypeIndices();

    // [SECTION] Lookups (any thread once numbered)
    const TypeRecord* FindTypeByClassID(int32_t classID) const;
    // Exact bytes; with ignoreCase ASCII letters compare without regard to case.
    const TypeRecord* FindTypeByName(const char* name, bool ignoreCase = false) const;
    // The placeholder of a class ID, made on first request; never null. Does not look at
    // the registered types (callers try FindTypeByClassID first). Thread-safe.
    const TypeRecord* GetUnregisteredType(int32_t classID);
    // Appends the type and every type derived from it in index order; with onlyNonAbstract
    // abstract types are left out. Nothing for an unnumbered type.
    void FindAllDerivedTypes(const TypeRecord& type, dynamic_array<const TypeRecord*>& list, bool onlyNonAbstract) const;

    const RuntimeTypeTable& GetRuntimeTypeTable() const { return m_RuntimeTypes; }
    // Null outside [0, count).
    const TypeRecord* GetTypeByRuntimeTypeIndex(int32_t index) const
    {
        return (uint32_t)index < (uint32_t)m_RuntimeTypes.count ? m_RuntimeTypes.types[index] : nullptr;
    }
    int32_t GetRuntimeTypeCount() const { return m_RuntimeTypes.count; }
    // Types in the class-ID map.
    int32_t GetRegisteredTypeCount() const;

    // [SECTION] Class hooks, each in ascending class ID
    void CallInitializeClassHooks();
    void CallPostInitializeClassHooks();
    void CallCleanupClassHooks();

private:
    struct Maps;  // the hash maps, the hook list and the placeholder lock

    MemLabelIdentifier m_Label;
    Maps* m_Maps;
    int32_t m_RegisteredCount;  // accepted RegisterType calls
    RuntimeTypeTable m_RuntimeTypes;
};

// The process registry; only valid between TypeRegistry::Create and TypeRegistry::Destroy.
TypeRegistry& GetTypeRegistry();
TypeRegistry* GetTypeRegistryIfExists();
