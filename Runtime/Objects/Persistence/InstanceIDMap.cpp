#include "Runtime/Objects/Persistence/InstanceIDMap.h"

#include <algorithm>

#include "Runtime/Core/Objects/InstanceIDDenseHashMap.h"

namespace
{
    // Never paired: 0 names no object and odd IDs are never handed out.
    const InstanceID kEmptyID = 0;
    const InstanceID kDeletedID = 1;
    bool IsTableKey(InstanceID id) { return id == kEmptyID || id == kDeletedID; }
}

struct InstanceIDMap::ByID
{
    InstanceIDDenseHashMap<SerializedObjectKey> keys;

    ByID() : keys(kMemSerialization)
    {
        keys.set_empty_key(kEmptyID);
        keys.set_deleted_key(kDeletedID);
    }
};

InstanceIDMap::InstanceIDMap() : m_ByID(MORVA_NEW(ByID, kMemSerialization)())
{
}

InstanceIDMap::~InstanceIDMap()
{
    MORVA_DELETE(m_ByID, kMemSerialization);
}

InstanceID InstanceIDMap::KeyToInstanceID(const SerializedObjectKey& key)
{
    if (key.serializedFileIndex == -1)
        return kInstanceIDNone;
    if (m_ReservedFileIndex != -1 && key.serializedFileIndex == m_ReservedFileIndex)
    {
        // Only local IDs inside the range: anything else would land on another file's IDs.
        const int64_t span = ((int64_t)m_ReservedLast - (int64_t)m_ReservedFirst) / 2;
        if (key.localID <= 0 || key.localID > span)
            return kInstanceIDNone;
        return (InstanceID)((int64_t)m_ReservedFirst + 2 * key.localID);
    }
    // One search: a new key goes in where the search ended (files are mostly read in
    // ascending local IDs, so that is the end and the insertion takes constant time).
    auto it = m_ByKey.lower_bound(key);
    if (it != m_ByKey.end() && it->first == key)
        return it->second;
    m_HighestID += 2;
    m_ByKey.emplace_hint(it, key, m_HighestID);
    if (!IsTableKey(m_HighestID))
        m_ByID->keys[m_HighestID] = key;
    return m_HighestID;
}

bool InstanceIDMap::InstanceIDToKey(InstanceID instanceID, SerializedObjectKey& key) const
{
    if (m_ReservedFileIndex != -1 && instanceID >= m_ReservedFirst && instanceID <= m_ReservedLast)
    {
        key.serializedFileIndex = m_ReservedFileIndex;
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
    m_ByKey.erase(it->second);
    m_ByID->keys.erase(it);
}

void InstanceIDMap::RemoveFile(int32_t serializedFileIndex, dynamic_array<InstanceID>* removed)
{
    auto first = m_ByKey.lower_bound(SerializedObjectKey{serializedFileIndex, INT64_MIN});
    auto last = first;
    for (; last != m_ByKey.end() && last->first.serializedFileIndex == serializedFileIndex; ++last)
    {
        if (!IsTableKey(last->second))
            m_ByID->keys.erase(last->second);
        if (removed != nullptr)
            removed->push_back(last->second);
    }
    m_ByKey.erase(first, last);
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
    if (sort)
        std::stable_sort(requests.begin(), requests.end(),
                         [](const LoadRequest& a, const LoadRequest& b) { return a.key < b.key; });
}
