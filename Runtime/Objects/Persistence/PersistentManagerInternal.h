#pragma once
// [SECTION] The persistent manager's private tables, shared by its two units
// (PersistentManager.cpp: the store; PersistentManagerLoading.cpp: production, reading,
// integration). Not for other code.

#include <stdint.h>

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

struct PersistentManager::ActivationQueue
{
    SerializationHashMap<InstanceID, QueuedObject> entries;

    QueuedObject* Find(InstanceID instanceID)
    {
        auto it = entries.find(instanceID);
        return it != entries.end() ? &it->second : nullptr;
    }
};

namespace persistence
{
    // The two messages of failed production.
    void ReportProductionFailure(const TypeRecord* type);
}
