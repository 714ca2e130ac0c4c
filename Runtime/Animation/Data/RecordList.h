#pragma once
// [SECTION] RecordList: the growable list of a clip's curve records and events.
// Elements hold strings and key arrays, so they are constructed, copied and destroyed as
// objects (dynamic_array moves bytes only). Storage is in the animation label, 16-aligned.
//
// Two growth rules, kept apart:
//   resize(n)      what a read does: the list ends with exactly n elements and, whenever it
//                  changes, exactly capacity n; only n equal to the capacity grows in place
//   emplace_back   what building code does: the capacity grows to max(2 × capacity, needed)
// The stored element form is the record's own; the list is a "vector" of them.

#include <stddef.h>
#include <stdint.h>

#include <new>
#include <utility>

#include "Runtime/Core/Memory/MemoryManager.h"

template<class T>
class RecordList
{
public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    enum : size_t { kAlignment = 16 };
    static constexpr MemLabelIdentifier kLabel = kMemAnimation;

    RecordList() : m_Data(nullptr), m_Size(0), m_Capacity(0) {}
    RecordList(const RecordList& other) : RecordList()
    {
        Rebuild(other.m_Size, other.m_Data, other.m_Size);
    }
    RecordList& operator=(const RecordList& other)
    {
        if (this != &other)
        {
            RecordList copy(other);
            Swap(copy);
        }
        return *this;
    }
    ~RecordList() { Release(); }

    void resize(size_t n)
    {
        if (n == m_Size)
            return;
        if (n > m_Size && n == m_Capacity)
        {
            for (size_t i = m_Size; i < n; ++i)
                new (&m_Data[i]) T();
            m_Size = n;
            return;
        }
        Rebuild(n, m_Data, n < m_Size ? n : m_Size);
    }

    T& emplace_back()
    {
        if (m_Size == m_Capacity)
        {
            const size_t doubled = m_Capacity * 2;
            Rebuild(m_Size, m_Data, m_Size, doubled > m_Size + 1 ? doubled : m_Size + 1);
        }
        new (&m_Data[m_Size]) T();
        return m_Data[m_Size++];
    }
    void push_back(const T& value)
    {
        T copy(value);  // value may be one of ours, about to move
        emplace_back() = std::move(copy);
    }

    // The last element is destroyed; the capacity stays.
    void pop_back()
    {
        if (m_Size != 0)
            m_Data[--m_Size].~T();
    }
    // Every element and the storage go.
    void clear() { Release(); }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity; }
    bool empty() const { return m_Size == 0; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }

private:
    // New storage of capacity elements (n by default) holding copies of the first kept
    // source elements, then default elements up to n; the old storage is destroyed.
    void Rebuild(size_t n, const T* source, size_t kept, size_t capacity = 0)
    {
        if (capacity < n)
            capacity = n;
        T* fresh = nullptr;
        if (capacity != 0)
            fresh = static_cast<T*>(AllocateOrAbort(capacity * sizeof(T), kAlignment, kLabel, __FILE__, __LINE__));
        for (size_t i = 0; i < kept; ++i)
            new (&fresh[i]) T(source[i]);
        for (size_t i = kept; i < n; ++i)
            new (&fresh[i]) T();
        Release();
        m_Data = fresh;
        m_Size = n;
        m_Capacity = capacity;
    }
    void Release()
    {
        for (size_t i = 0; i < m_Size; ++i)
            m_Data[i].~T();
        if (m_Data != nullptr)
            MORVA_FREE(kLabel, m_Data);
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }
    void Swap(RecordList& other)
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

    T* m_Data;
    size_t m_Size;
    size_t m_Capacity;
};
