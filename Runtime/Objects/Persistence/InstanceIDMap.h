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

#include "Runtime/Core/Utilities/DynamicArray.h"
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
    // One pairing of a file.
    struct Pairing
    {
        int64_t localID;
        InstanceID instanceID;
    };
    // Calls visit(key, id) for every pairing of the file, in key order; the pairings are
    // listed first, so visit may change the map.
    template<class Visitor>
    void ForEachOfFile(int32_t serializedFileIndex, Visitor&& visit) const
    {
        dynamic_array<Pairing> pairings(kMemTempAlloc);
        ListFile(serializedFileIndex, pairings);
        for (const Pairing& pairing : pairings)
            visit(SerializedObjectKey{serializedFileIndex, pairing.localID}, pairing.instanceID);
    }
    // The file's pairings in ascending local ID.
    void ListFile(int32_t serializedFileIndex, dynamic_array<Pairing>& out) const;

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

    size_t Size() const { return m_Count; }
    // Room for extra more pairings of the file without the tables growing on the way.
    void Reserve(int32_t serializedFileIndex, size_t extra);

private:
    // Open-addressing tables (InstanceIDMap.cpp), no node per pairing: by ID, and by key as
    // one table of local IDs per file (the key order is made when a file is listed).
    struct ByID;
    struct FileKeys;
    struct Files;

    FileKeys* FindFile(int32_t serializedFileIndex) const;
    FileKeys& FileOf(int32_t serializedFileIndex);

    ByID* m_ByID;
    Files* m_Files;
    mutable FileKeys* m_LastFile = nullptr;  // the file of the last call: loads ask for one file at a time
    mutable int32_t m_LastFileIndex = -1;
    size_t m_Count = 0;
    int32_t m_HighestID = 0;
    int32_t m_ReservedFirst = 0;
    int32_t m_ReservedLast = 0;
    int32_t m_ReservedFileIndex = -1;
};
