#pragma once
// [SECTION] Former field names: what a field was called in data written by older builds.
// A converting read that does not find a field under its current name looks here: the key
// is (class or structure type name, current field name), the value a set of former names.
// The JSON reads consult the same table.
//
// The process table lives from the registrar's initialisers to shut-down. The engine's
// own renames are one table (RegisterBuiltinRenamedFields), registered by start-up once
// runtime type indices exist (the derived-class form needs them) and before any class's
// data is read. Entries point at the registering code's constant texts; nothing is copied.
// Written during start-up only; read without locks while loading.

#include <stddef.h>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class RenamedFieldTable
{
public:
    struct Entry
    {
        const char* className;
        const char* currentName;
        const char* formerName;
    };

    explicit RenamedFieldTable(MemLabelIdentifier label = kMemSerialization) : m_Entries(label) {}

    // A set: registering the same triple again adds nothing.
    void Add(const char* className, const char* formerName, const char* currentName);
    // The former names of (class, current), ordered by byte-wise comparison; null when none.
    const Entry* Find(const char* className, const char* currentName, size_t* count) const;
    bool IsFormerName(const char* className, const char* currentName, const char* name) const;

    size_t GetCount() const { return m_Entries.size(); }
    void Clear() { m_Entries.free_memory(); }

private:
    dynamic_array<Entry> m_Entries;  // sorted by (class, current, former), byte-wise
};

// The process table; created on first use when the registrar has not made it yet.
RenamedFieldTable& GetRenamedFieldTable();
// Null before the registrar's initialisers and after shut-down.
const RenamedFieldTable* GetRenamedFieldTableIfExists();

// A converting read of the class (or structure type) that asks for currentName also
// accepts data stored under formerName.
void RegisterRenamedField(const char* className, const char* formerName, const char* currentName);
// The same for every non-abstract class derived from the named class (the class itself
// included when it is not abstract). Needs the registry's runtime type indices.
void RegisterRenamedFieldInDerivedClasses(const char* baseClassName, const char* formerName, const char* currentName);

// The engine classes' renames, as one table; registering them twice adds nothing.
void RegisterBuiltinRenamedFields();
