#pragma once
// [SECTION] SortedHashArray: a set of 16-byte records kept in a dynamic_array with lazy
// ordering and a cached content hash. Every change marks the array unsorted and the content
// hash stale; the first ordered access sorts it (Compare) and removes duplicates (records
// equal under Compare). The content hash is the SpookyHash chain over the ordered records,
// each record's bytes in turn from the zero seed; a set never changed answers zero.
// Records with a key and a value hash their key only (Key). Hash128Set is the set of Hash128 (ordered as two unsigned 64-bit words, the first deciding
// first); the runtime's GUID maps and light sets reuse the template with their own records;
// equal keys keep the first record.
// Not thread-safe: the GI runtime's main thread.

#include <algorithm>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/Hash128.h"

struct Hash128WordLess
{
    bool operator()(const Hash128& a, const Hash128& b) const
    {
        return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1];
    }
};

// The 16 bytes a record contributes to the content hash: the record itself by default.
// kKeepFirst: of records with equal keys the first stays (a stable sort); otherwise any one.
struct WholeRecordKey
{
    static constexpr bool kKeepFirst = false;  // equal records are identical
    static const Hash128& Get(const Hash128& record) { return record; }
};

template<class T, class Compare, class Key = WholeRecordKey>
class SortedHashArray
{
public:
    typedef const T* const_iterator;

    explicit SortedHashArray(MemLabelIdentifier label = kMemDynamicArray) : m_Elements(label) {}

    // [SECTION] Ordered access (sorts first)
    const_iterator begin() { Sort(); return m_Elements.begin(); }
    const_iterator end() { Sort(); return m_Elements.end(); }
    size_t size() { Sort(); return m_Elements.size(); }
    bool empty() const { return m_Elements.empty(); }
    const T& operator[](size_t i) { Sort(); return m_Elements[i]; }

    // The record equal to key, or end().
    const_iterator find(const T& key)
    {
        Sort();
        const_iterator it = std::lower_bound(m_Elements.begin(), m_Elements.end(), key, Compare());
        return it != m_Elements.end() && !Compare()(key, *it) ? it : m_Elements.end();
    }

    // [SECTION] Changes
    void Reserve(size_t count) { m_Elements.reserve(count); }
    void Insert(const T& value)
    {
        m_Elements.push_back(value);
        Touch();
    }
    // Appends [first, last) at position of the underlying array (order is restored lazily).
    void Insert(size_t position, const T* first, const T* last)
    {
        if (first == last)
            return;
        for (const T* it = first; it != last; ++it, ++position)
            m_Elements.insert(m_Elements.begin() + std::min(position, m_Elements.size()), *it);
        Touch();
    }
    // Absent: nothing changes, the content hash stays valid.
    void Erase(const T& key)
    {
        const_iterator it = find(key);
        if (it == m_Elements.end())
            return;
        T* slot = m_Elements.begin() + (it - m_Elements.begin());
        *slot = m_Elements.back();
        m_Elements.pop_back();
        Touch();
    }
    void Assign(const T* first, const T* last)
    {
        m_Elements.reserve(size_t(last - first));
        m_Elements.clear();
        for (const T* it = first; it != last; ++it)
            m_Elements.push_back(*it);
        Touch();
    }
    // indices ascending, each within the array: from the highest down, the last record
    // moves into each slot.
    void RemoveAtSortedIndices(const size_t* indices, size_t count)
    {
        for (size_t i = count; i-- > 0;)
        {
            m_Elements[indices[i]] = m_Elements.back();
            m_Elements.pop_back();
        }
        if (count)
            Touch();
    }
    void Clear()
    {
        m_Elements.clear();
        Touch();
    }

    const Hash128& GetContentHash()
    {
        if (m_ContentHashStale)
        {
            Sort();
            Hash128 hash;
            for (const T& element : m_Elements)
                Hash128Spooky(&Key::Get(element), sizeof(Hash128), &hash.u64[0], &hash.u64[1]);
            m_ContentHash = hash;
            m_ContentHashStale = false;
        }
        return m_ContentHash;
    }

    // Appends records only in newSet to added and only in oldSet to removed; returns how
    // many were appended. Equal content hashes: 0 and the lists are untouched.
    static size_t Difference(SortedHashArray& oldSet, SortedHashArray& newSet, dynamic_array<T>& added, dynamic_array<T>& removed)
    {
        if (oldSet.GetContentHash() == newSet.GetContentHash())
            return 0;
        const T* o = oldSet.begin();
        const T* n = newSet.begin();
        const T* oEnd = oldSet.end();
        const T* nEnd = newSet.end();
        size_t count = 0;
        const Compare less;
        while (o != oEnd || n != nEnd)
        {
            if (n == nEnd || (o != oEnd && less(*o, *n)))
            {
                removed.push_back(*o++);
                ++count;
            }
            else if (o == oEnd || less(*n, *o))
            {
                added.push_back(*n++);
                ++count;
            }
            else
            {
                ++o;
                ++n;
            }
        }
        return count;
    }

private:
    void Touch()
    {
        m_Unsorted = true;
        m_ContentHashStale = true;
    }
    void Sort()
    {
        if (!m_Unsorted)
            return;
        const Compare less;
        if (!std::is_sorted(m_Elements.begin(), m_Elements.end(), less))
        {
            if constexpr (Key::kKeepFirst)
                std::stable_sort(m_Elements.begin(), m_Elements.end(), less);
            else
                std::sort(m_Elements.begin(), m_Elements.end(), less);
        }
        T* last = std::unique(m_Elements.begin(), m_Elements.end(), [&](const T& a, const T& b) { return !less(a, b) && !less(b, a); });
        m_Elements.resize_without_fill(size_t(last - m_Elements.begin()));
        m_Unsorted = false;
    }

    dynamic_array<T> m_Elements;
    bool m_Unsorted = false;
    Hash128 m_ContentHash;
    bool m_ContentHashStale = false;
};

typedef SortedHashArray<Hash128, Hash128WordLess> Hash128Set;

// Clears and frees both lists of a Difference.
template<class T>
void FreeDifferenceLists(dynamic_array<T>& added, dynamic_array<T>& removed)
{
    added.free_memory();
    removed.free_memory();
}
