#include "Runtime/Objects/BaseObjects/InstanceIDTable.h"

#include <stddef.h>

#include <new>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseObjects/InstanceIDHashing.h"
#include "Runtime/Objects/BaseObjects/Object.h"

namespace
{
    typedef std::pair<const int32_t, Object*> InstanceIDEntry;
    static_assert(sizeof(InstanceIDEntry) == 16 && offsetof(InstanceIDEntry, second) == 8, "the header reads buckets at these offsets");
    typedef google::dense_hash_map<int32_t, Object*, InstanceIDHasher, std::equal_to<int32_t>, InstanceIDMapAllocator<InstanceIDEntry>> Buckets;
}

struct InstanceIDTable::Map
{
    Map(MemLabelIdentifier label, size_t expectedElements)
        : buckets(expectedElements, InstanceIDHasher(), std::equal_to<int32_t>(), InstanceIDMapAllocator<InstanceIDEntry>(label))
    {
        buckets.set_empty_key(kEmptyKey);
        buckets.set_deleted_key(kDeletedKey);
    }

    // The first bucket: the end iterator sits one past the last.
    const InstanceIDEntry* Table() const
    {
        return buckets.end().pos - buckets.bucket_count();
    }

    Buckets buckets;
};

InstanceIDTable::InstanceIDTable(MemLabelIdentifier label, size_t expectedElements)
    : m_Map(MORVA_NEW(Map, label)(label, expectedElements)), m_Buckets(nullptr), m_BucketCount(0), m_Label(label)
{
    CacheBuckets();
}

void InstanceIDTable::CacheBuckets()
{
    m_Buckets = reinterpret_cast<const unsigned char*>(m_Map->Table());
    m_BucketCount = m_Map->buckets.bucket_count();
}

InstanceIDTable::~InstanceIDTable()
{
    MORVA_DELETE(m_Map, m_Label);
}

bool InstanceIDTable::Insert(int32_t instanceID, Object* object)
{
    if (instanceID == kEmptyKey || instanceID == kDeletedKey)
    {
        ErrorStringObject("An instance ID reserved by the instance-ID table cannot be registered.", instanceID);
        return false;
    }
    const bool inserted = m_Map->buckets.insert(InstanceIDEntry(instanceID, object)).second;
    CacheBuckets();
    return inserted;
}

bool InstanceIDTable::InsertLocked(int32_t instanceID, Object* object)
{
    LockObjectTable();
    bool inserted = Insert(instanceID, object);
    UnlockObjectTable();
    return inserted;
}

bool InstanceIDTable::Erase(int32_t instanceID)
{
    if (instanceID == kEmptyKey || instanceID == kDeletedKey)
        return false;
    const bool erased = m_Map->buckets.erase(instanceID) != 0;
    CacheBuckets();  // erasing never rebuilds today; kept in step regardless
    return erased;
}

void InstanceIDTable::Reserve(size_t extra)
{
    m_Map->buckets.resize(m_Map->buckets.size() + extra);
    CacheBuckets();
}

Object* InstanceIDTable::Lookup(int32_t instanceID) const
{
    if (instanceID == kEmptyKey || instanceID == kDeletedKey)
        return nullptr;
    Buckets::const_iterator it = m_Map->buckets.find(instanceID);
    return it == m_Map->buckets.end() ? nullptr : it->second;
}

InstanceIDTable::Position InstanceIDTable::Find(int32_t instanceID) const
{
    if (instanceID == kEmptyKey || instanceID == kDeletedKey)
        return End();
    Buckets::const_iterator it = m_Map->buckets.find(instanceID);
    return (Position)(reinterpret_cast<const unsigned char*>(it.pos) - m_Buckets) / kBucketSize;
}

size_t InstanceIDTable::Size() const
{
    return m_Map->buckets.size();
}
