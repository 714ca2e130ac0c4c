#include "Runtime/Objects/Persistence/InstanceIDMap.h"

#include <algorithm>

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
    auto it = m_ByKey.find(key);
    if (it != m_ByKey.end())
        return it->second;
    m_HighestID += 2;
    m_ByKey.emplace(key, m_HighestID);
    m_ByID.emplace(m_HighestID, key);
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
    auto it = m_ByID.find(instanceID);
    if (it != m_ByID.end())
    {
        key = it->second;
        return true;
    }
    key = SerializedObjectKey();
    return false;
}

void InstanceIDMap::RemoveInstanceID(InstanceID instanceID)
{
    auto it = m_ByID.find(instanceID);
    if (it == m_ByID.end())
        return;
    m_ByKey.erase(it->second);
    m_ByID.erase(it);
}

void InstanceIDMap::RemoveFile(int32_t serializedFileIndex, dynamic_array<InstanceID>* removed)
{
    auto first = m_ByKey.lower_bound(SerializedObjectKey{serializedFileIndex, INT64_MIN});
    auto last = first;
    for (; last != m_ByKey.end() && last->first.serializedFileIndex == serializedFileIndex; ++last)
    {
        m_ByID.erase(last->second);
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
