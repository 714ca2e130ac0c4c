/*
 * Pairs object keys with instance IDs through hash tables that must change together: one by ID,
 * and one per file by local ID. KeyToInstanceID hands out the next ID for a new key and enters it
 * in both, while InstanceIDToKey reads the way back. An active reserved range is tried first in
 * both directions and answers by arithmetic alone. FindFile remembers the last file found, so a
 * run of calls for one file skips the outer lookup.
 */
#include "Runtime/Objects/Persistence/InstanceIDMap.h"

#include <limits.h>

#include <algorithm>

#include <sparsehash/dense_hash_map>

#include "Runtime/Core/Objects/InstanceIDDenseHashMap.h"
#include "Runtime/Objects/Persistence/PersistenceContainers.h"

namespace
{
    // Never paired: 0 names no object and odd IDs are never handed out.
    const InstanceID kEmptyID = 0;
    const InstanceID kDeletedID = 1;
    bool IsTableKey(InstanceID id) { return id == kEmptyID || id == kDeletedID; }

    // Local IDs may be any 64-bit value: the two that mark empty and erased buckets are kept
    // beside the table.
    const int64_t kEmptyLocalID = INT64_MIN;
    const int64_t kDeletedLocalID = INT64_MIN + 1;

    // Local IDs are often multiples of a power of two: mixed, so that they spread over the
    // power-of-two bucket counts.
    struct LocalIDHasher
    {
        // Without mixing, multiples of 16 would land in only 2 of 32 buckets, since a power-of-two
        // table looks at the low bits. The shifts carry high bits down and the multiplications
        // carry low bits up.
        size_t operator()(int64_t localID) const
        {
            // Unsigned, so that right shifts bring in zeros and the products may wrap, which is
            // undefined for signed values.
            uint64_t x = (uint64_t)localID;
            x ^= x >> 30;
            x *= 0xbf58476d1ce4e5b9ull;
            x ^= x >> 27;
            x *= 0x94d049bb133111ebull;
            x ^= x >> 31;
            return (size_t)x;
        }
    };
}

struct InstanceIDMap::ByID
{
    InstanceIDDenseHashMap<SerializedObjectKey> keys;

    ByID() : keys(kMemSerialization)
    {
        // dense_hash_map needs its empty key before the first insert and its deleted key before
        // the first erase; neither may then be used as a real key.
        keys.set_empty_key(kEmptyID);
        keys.set_deleted_key(kDeletedID);
    }
};

struct InstanceIDMap::FileKeys
{
    typedef google::dense_hash_map<int64_t, InstanceID, LocalIDHasher, std::equal_to<int64_t>,
                                   InstanceIDMapAllocator<std::pair<const int64_t, InstanceID>>>
        Table;

    Table ids;
    InstanceID edgeIDs[2] = {kInstanceIDNone, kInstanceIDNone};  // local IDs kEmptyLocalID, kDeletedLocalID

    FileKeys() : ids(0, LocalIDHasher(), std::equal_to<int64_t>(), InstanceIDMapAllocator<std::pair<const int64_t, InstanceID>>(kMemSerialization))
    {
        ids.set_empty_key(kEmptyLocalID);
        ids.set_deleted_key(kDeletedLocalID);
    }

    // Answers 0 or 1 for the two local IDs the table cannot hold, and -1 for any other value.
    // Find, FindOrSet and Erase ask it before they touch the table.
    static int EdgeIndex(int64_t localID) { return localID == kEmptyLocalID ? 0 : localID == kDeletedLocalID ? 1 : -1; }

    InstanceID Find(int64_t localID) const
    {
        const int edge = EdgeIndex(localID);
        if (edge != -1)
            return edgeIDs[edge];
        auto it = ids.find(localID);
        return it != ids.end() ? it->second : kInstanceIDNone;
    }
    // The ID paired with the local ID, else id, paired with it now: one probe of the table.
    InstanceID FindOrSet(int64_t localID, InstanceID id, bool& added)
    {
        const int edge = EdgeIndex(localID);
        if (edge != -1)
        {
            added = edgeIDs[edge] == kInstanceIDNone;
            if (added)
                edgeIDs[edge] = id;
            return edgeIDs[edge];
        }
        // insert leaves an existing pairing alone and answers its position, so the passed id is
        // used only when the local ID is new.
        const auto result = ids.insert(std::pair<const int64_t, InstanceID>(localID, id));
        added = result.second;
        return result.first->second;
    }
    // Answers whether the local ID was paired.
    bool Erase(int64_t localID)
    {
        const int edge = EdgeIndex(localID);
        if (edge == -1)
            return ids.erase(localID) != 0;
        const bool paired = edgeIDs[edge] != kInstanceIDNone;
        edgeIDs[edge] = kInstanceIDNone;
        return paired;
    }
    void List(dynamic_array<Pairing>& out) const
    {
        out.clear();
        out.reserve(ids.size() + 2);
        if (edgeIDs[0] != kInstanceIDNone)
            out.push_back(Pairing{kEmptyLocalID, edgeIDs[0]});
        if (edgeIDs[1] != kInstanceIDNone)
            out.push_back(Pairing{kDeletedLocalID, edgeIDs[1]});
        for (const auto& pair : ids)
            out.push_back(Pairing{pair.first, pair.second});
        // The hash table yields its pairs in no useful order. Local IDs are unique within a file,
        // so the sorted result does not depend on it.
        std::sort(out.begin(), out.end(), [](const Pairing& a, const Pairing& b) { return a.localID < b.localID; });
    }
};

// Few files, each asked for in runs: a small table of them.
struct InstanceIDMap::Files
{
    // Pointers, so that a FileKeys keeps its address while the outer table grows; m_LastFile
    // relies on it.
    SerializationHashMap<int32_t, FileKeys*> byIndex;
};

InstanceIDMap::InstanceIDMap()
    : m_ByID(MORVA_NEW(ByID, kMemSerialization)()), m_Files(MORVA_NEW(Files, kMemSerialization)())
{
}

InstanceIDMap::~InstanceIDMap()
{
    for (auto& pair : m_Files->byIndex)
        MORVA_DELETE(pair.second, kMemSerialization);
    MORVA_DELETE(m_Files, kMemSerialization);
    MORVA_DELETE(m_ByID, kMemSerialization);
}

InstanceIDMap::FileKeys* InstanceIDMap::FindFile(int32_t serializedFileIndex) const
{
    if (m_LastFile != nullptr && m_LastFileIndex == serializedFileIndex)
        return m_LastFile;
    auto it = m_Files->byIndex.find(serializedFileIndex);
    if (it == m_Files->byIndex.end())
        return nullptr;
    m_LastFile = it->second;
    m_LastFileIndex = serializedFileIndex;
    return m_LastFile;
}

// Creates the file's table on first demand, so there is always one to return. FindFile is the
// choice for questions that must not add a file.
InstanceIDMap::FileKeys& InstanceIDMap::FileOf(int32_t serializedFileIndex)
{
    if (FileKeys* file = FindFile(serializedFileIndex))
        return *file;
    FileKeys* file = MORVA_NEW(FileKeys, kMemSerialization)();
    m_Files->byIndex[serializedFileIndex] = file;
    m_LastFile = file;
    m_LastFileIndex = serializedFileIndex;
    return *file;
}

InstanceID InstanceIDMap::KeyToInstanceID(const SerializedObjectKey& key)
{
    if (key.serializedFileIndex == -1)
        return kInstanceIDNone;
    if (m_ReservedFileIndex != -1 && key.serializedFileIndex == m_ReservedFileIndex)
    {
        // Only local IDs inside the range: anything else would land on another file's IDs.
        const int64_t span = ((int64_t)m_ReservedLast - (int64_t)m_ReservedFirst) / 2;
        // With first 1000 and last 1010 the span is 5: local ID 5 gives 1010, while 6 would give
        // 1012 and is refused with ID 0.
        if (key.localID <= 0 || key.localID > span)
            return kInstanceIDNone;
        return (InstanceID)((int64_t)m_ReservedFirst + 2 * key.localID);
    }
    FileKeys& file = FileOf(key.serializedFileIndex);
    bool added = false;
    const InstanceID next = (InstanceID)((uint32_t)m_HighestID + 2u);  // only taken when added
    const InstanceID paired = file.FindOrSet(key.localID, next, added);
    if (!added)
        return paired;
    m_HighestID = next;
    ++m_Count;
    // The ID table's own marker keys must not be inserted into it.
    if (!IsTableKey(m_HighestID))
        m_ByID->keys[m_HighestID] = key;
    return m_HighestID;
}

void InstanceIDMap::Reserve(int32_t serializedFileIndex, size_t extra)
{
    // dense_hash_map takes the argument of resize as the total number of entries to hold, so the
    // current size is added.
    m_ByID->keys.resize(m_ByID->keys.size() + extra);
    if (serializedFileIndex != -1)
    {
        FileKeys& file = FileOf(serializedFileIndex);
        file.ids.resize(file.ids.size() + extra);
    }
}

bool InstanceIDMap::InstanceIDToKey(InstanceID instanceID, SerializedObjectKey& key) const
{
    if (m_ReservedFileIndex != -1 && instanceID >= m_ReservedFirst && instanceID <= m_ReservedLast)
    {
        key.serializedFileIndex = m_ReservedFileIndex;
        // The inverse of the sum in KeyToInstanceID: with first 1000, ID 1006 gives local ID 3.
        key.localID = ((int64_t)instanceID - m_ReservedFirst) / 2;
        return true;
    }
    if (!IsTableKey(instanceID))
    {
        auto it = m_ByID->keys.find(instanceID);
        if (it != m_ByID->keys.end())
        {
            key = it->second;
            return true;
        }
    }
    key = SerializedObjectKey();
    return false;
}

void InstanceIDMap::RemoveInstanceID(InstanceID instanceID)
{
    if (IsTableKey(instanceID))
        return;
    auto it = m_ByID->keys.find(instanceID);
    if (it == m_ByID->keys.end())
        return;
    // The key is read through the iterator before its entry is erased below, and the count falls
    // only when the file's table really held the local ID.
    if (FileKeys* file = FindFile(it->second.serializedFileIndex))
        if (file->Erase(it->second.localID))
            --m_Count;
    m_ByID->keys.erase(it);
}

void InstanceIDMap::ListFile(int32_t serializedFileIndex, dynamic_array<Pairing>& out) const
{
    out.clear();
    if (const FileKeys* file = FindFile(serializedFileIndex))
        file->List(out);
}

void InstanceIDMap::RemoveFile(int32_t serializedFileIndex, dynamic_array<InstanceID>* removed)
{
    auto it = m_Files->byIndex.find(serializedFileIndex);
    if (it == m_Files->byIndex.end())
        return;
    // Listed first, so that removed receives the IDs in ascending local ID.
    dynamic_array<Pairing> pairings(kMemTempAlloc);
    it->second->List(pairings);
    for (const Pairing& pairing : pairings)
    {
        if (!IsTableKey(pairing.instanceID))
            m_ByID->keys.erase(pairing.instanceID);
        if (removed != nullptr)
            removed->push_back(pairing.instanceID);
    }
    m_Count -= pairings.size();
    // Otherwise FindFile would hand out the freed table the next time this index is asked for.
    if (m_LastFile == it->second)
        m_LastFile = nullptr;
    MORVA_DELETE(it->second, kMemSerialization);
    m_Files->byIndex.erase(it);
}

void InstanceIDMap::ResolveLoadRequests(dynamic_array<LoadRequest>& requests, bool sort) const
{
    for (LoadRequest& request : requests)
    {
        if (!InstanceIDToKey(request.instanceID, request.key))
        {
            request.key = SerializedObjectKey{0, 0};
            request.instanceID = kInstanceIDNone;
        }
    }
    // Stable, so requests for the same object keep the order they came in.
    if (sort)
        std::stable_sort(requests.begin(), requests.end(),
                         [](const LoadRequest& a, const LoadRequest& b) { return a.key < b.key; });
}
