#pragma once
// [SECTION] InstanceIDMap: the pairing of object keys (serialized file index, local ID) with
// positive even instance IDs, both directions, owned by the persistent manager (label
// Serialization). IDs are handed out in the order keys are first asked for (2, 4, 6, ...)
// and never reused while the process runs.
//
// A reserved range ties a whole block of IDs to one file by arithmetic instead: while it is
// active, key (file, l) is first + 2 * l and back, and nothing enters the maps (a scene
// file loaded completely; its objects are free of the file once the range is dropped).
//
// No lock of its own: callers hold the manager lock.

#include <stdint.h>

#include "Runtime/Objects/Persistence/PersistenceContainers.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"

class InstanceIDMap
{
public:
    InstanceIDMap();
    ~InstanceIDMap();
    InstanceIDMap(const InstanceIDMap&) = delete;
    InstanceIDMap& operator=(const InstanceIDMap&) = delete;

    // 0 for file index -1; inside an active range for the key's file, the computed ID;
    // else the paired ID, paired now when new.
    InstanceID KeyToInstanceID(const SerializedObjectKey& key);
    // False, and key {-1, 0}, for an ID without a key.
    bool InstanceIDToKey(InstanceID instanceID, SerializedObjectKey& key) const;
    // Both maps lose the ID's pairing.
    void RemoveInstanceID(InstanceID instanceID);
    // Every pairing of the file; the removed IDs are appended to removed when given.
    void RemoveFile(int32_t serializedFileIndex, dynamic_array<InstanceID>* removed = nullptr);
    // Calls visit(key, id) for every pairing of the file, in key order.
    template<class Visitor>
    void ForEachOfFile(int32_t serializedFileIndex, Visitor&& visit) const
    {
        auto it = m_ByKey.lower_bound(SerializedObjectKey{serializedFileIndex, INT64_MIN});
        for (; it != m_ByKey.end() && it->first.serializedFileIndex == serializedFileIndex; ++it)
            visit(it->first, it->second);
    }

    // Each request's key from its ID ({-1, 0} and ID 0 for an ID without one); with sort,
    // ordered by file index, then local ID.
    void ResolveLoadRequests(dynamic_array<LoadRequest>& requests, bool sort) const;

    int32_t GetHighestID() const { return m_HighestID; }
    void SetHighestID(int32_t id) { m_HighestID = id; }

    // [first, last] for one file; file index -1 means none.
    void SetReservedRange(int32_t firstID, int32_t lastID, int32_t fileIndex)
    {
        m_ReservedFirst = firstID;
        m_ReservedLast = lastID;
        m_ReservedFileIndex = fileIndex;
    }
    void ClearReservedRange() { SetReservedRange(0, 0, -1); }
    bool HasReservedRange() const { return m_ReservedFileIndex != -1; }

    size_t Size() const { return m_ByKey.size(); }

private:
    // By ID: an open-addressing table (InstanceIDMap.cpp), no node per pairing.
    struct ByID;

    SerializationMap<SerializedObjectKey, InstanceID> m_ByKey;
    ByID* m_ByID;
    int32_t m_HighestID = 0;
    int32_t m_ReservedFirst = 0;
    int32_t m_ReservedLast = 0;
    int32_t m_ReservedFileIndex = -1;
};
