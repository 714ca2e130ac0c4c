#include "Runtime/Objects/BaseObjects/InstanceIDTable.h"

#include <stddef.h>

#include <new>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseObjects/Object.h"

namespace
{
    struct InstanceIDHash
    {
        size_t operator()(int32_t instanceID) const { return JenkinsIntHash32((uint32_t)instanceID); }
    };

    // Bucket storage in the table's label.
    template<class T>
    class TableAllocator
    {
    public:
        typedef T value_type;
        typedef size_t size_type;
        typedef ptrdiff_t difference_type;
        typedef T* pointer;
        typedef const T* const_pointer;
        typedef T& reference;
        typedef const T& const_reference;
        template<class U> struct rebind { typedef TableAllocator<U> other; };

        explicit TableAllocator(MemLabelIdentifier label) : m_Label(label) {}
        template<class U> TableAllocator(const TableAllocator<U>& other) : m_Label(other.GetLabel()) {}

        pointer address(reference r) const { return &r; }
        const_pointer address(const_reference r) const { return &r; }
        // The table cannot go on without its buckets.
        pointer allocate(size_type n, const void* = nullptr)
        {
            return static_cast<pointer>(AllocateOrAbort(n * sizeof(T), alignof(T) < 16 ? 16 : alignof(T), m_Label, __FILE__, __LINE__));
        }
        void deallocate(pointer p, size_type) { FreeWithLabel(p, m_Label); }
        size_type max_size() const { return (size_type)-1 / sizeof(T); }
        void construct(pointer p, const T& value) { new (p) T(value); }
        void destroy(pointer p) { p->~T(); }
        bool operator==(const TableAllocator& other) const { return m_Label == other.m_Label; }
        bool operator!=(const TableAllocator& other) const { return m_Label != other.m_Label; }

        MemLabelIdentifier GetLabel() const { return m_Label; }

    private:
        MemLabelIdentifier m_Label;
    };

    typedef std::pair<const int32_t, Object*> Entry;
    static_assert(sizeof(Entry) == 16 && offsetof(Entry, second) == 8, "the header reads buckets at these offsets");
    typedef google::dense_hash_map<int32_t, Object*, InstanceIDHash, std::equal_to<int32_t>, TableAllocator<Entry>> Buckets;
}

struct InstanceIDTable::Map
{
    Map(MemLabelIdentifier label, size_t expectedElements)
        : buckets(expectedElements, InstanceIDHash(), std::equal_to<int32_t>(), TableAllocator<Entry>(label))
    {
        buckets.set_empty_key(kEmptyKey);
        buckets.set_deleted_key(kDeletedKey);
    }

    // The first bucket: the end iterator sits one past the last.
    const Entry* Table() const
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
    const bool inserted = m_Map->buckets.insert(Entry(instanceID, object)).second;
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
