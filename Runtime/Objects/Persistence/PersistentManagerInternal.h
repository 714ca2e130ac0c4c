#pragma once
// [SECTION] The persistent manager's private tables, shared by its two units
// (PersistentManager.cpp: the store; PersistentManagerLoading.cpp: production, reading,
// integration). Not for other code.

#include <stdint.h>

#include "Runtime/Core/Objects/InstanceIDDenseHashMap.h"
#include "Runtime/Objects/Persistence/InstanceIDMap.h"
#include "Runtime/Objects/Persistence/PersistenceContainers.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"

// A small sorted array per file: file ID <-> serialized file index.
class FileIDMap
{
public:
    // -1 when absent.
    int32_t Find(int32_t key) const;
    void Set(int32_t key, int32_t value);
    void Clear() { m_Pairs.clear(); }
    bool Empty() const { return m_Pairs.empty(); }

private:
    SerializationVector<std::pair<int32_t, int32_t>> m_Pairs;
};

struct PersistentManager::FileIDMaps
{
    SerializationVector<FileIDMap> globalToLocal;  // per index: serialized file index -> file ID
    SerializationVector<FileIDMap> localToGlobal;  // per index: file ID -> serialized file index
};

// Kept sorted by path name under ASCII case-insensitive comparison.
struct PersistentManager::PathRemaps
{
    SerializationVector<std::pair<core::string, core::string>> entries;
};

struct PersistentManager::ExplicitStreams
{
    SerializationSet<core::string> names;  // byte-wise, case-sensitive
};

struct PersistentManager::QueuedObject
{
    InstanceID instanceID = kInstanceIDNone;
    Object* object = nullptr;
    bool read = false;       // read, and AwakeAfterLoadThreaded has run
    bool scheduled = false;  // reading it was asked for (false: produced for a reference only)
};

// By instance ID in an open-addressing table, so that queueing an object allocates nothing
// per object. An entry's address holds until the next insertion. IDs 0 and 1 mark empty and
// erased buckets: 0 names no object and odd IDs are never handed out, so neither is queued.
struct PersistentManager::ActivationQueue
{
    InstanceIDDenseHashMap<QueuedObject> entries;

    ActivationQueue() : entries(kMemSerialization)
    {
        entries.set_empty_key(kInstanceIDNone);
        entries.set_deleted_key(1);
    }
    static bool Queueable(InstanceID instanceID) { return instanceID != kInstanceIDNone && instanceID != 1; }

    QueuedObject* Find(InstanceID instanceID)
    {
        if (!Queueable(instanceID))
            return nullptr;
        auto it = entries.find(instanceID);
        return it != entries.end() ? &it->second : nullptr;
    }
    // The entry of the ID, made when new; null for an ID that cannot be queued.
    QueuedObject* Insert(InstanceID instanceID) { return Queueable(instanceID) ? &entries[instanceID] : nullptr; }
    void Erase(InstanceID instanceID)
    {
        if (Queueable(instanceID))
            entries.erase(instanceID);
    }
    // Room for extra more entries without the table growing on the way.
    void Reserve(size_t extra) { entries.resize(entries.size() + extra); }
};

namespace persistence
{
    // The two messages of failed production.
    void ReportProductionFailure(const TypeRecord* type);
}
