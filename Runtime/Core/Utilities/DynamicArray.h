#pragma once
// [SECTION] The engine's growable array of trivially copyable elements.
// dynamic_array keeps its storage in its own memory label and grows by reallocation: no
// element constructor, destructor or assignment ever runs. It can also wrap a caller's
// buffer (external storage, assign_external) that it neither frees nor reallocates; the
// first growth beyond it copies the elements into owned storage.
//
// Growth: PushBack doubles the capacity (first 1); resize and resize_without_fill grow to
// at least twice the capacity unless asked for an exact size; reserve, copies and
// assignment grow to exactly the size asked for.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"

template<class T, size_t Align = alignof(T)>
class dynamic_array
{
    static_assert(__is_trivially_copyable(T), "dynamic_array moves its elements as bytes");
    static_assert(Align >= alignof(T) && (Align & (Align - 1)) == 0, "alignment: a power of two, at least the element's");

public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;

    // The default constructor is not explicit, so records holding arrays can be
    // aggregate-initialised from {}.
    dynamic_array() noexcept : dynamic_array(kMemDynamicArray) {}
    explicit dynamic_array(MemLabelIdentifier label) noexcept
        : m_data(nullptr), m_label(label), m_size(0), m_capacity(0) {}

    // Takes the source's label; capacity = the source's size.
    dynamic_array(const dynamic_array& other)
        : m_data(nullptr), m_label(other.m_label), m_size(0), m_capacity(0)
    {
        if (other.m_size != 0)
        {
            reserve(other.m_size);
            copy_from(other.m_data, other.m_size);
        }
    }

    dynamic_array(dynamic_array&& other) noexcept
        : m_data(other.m_data), m_label(other.m_label), m_size(other.m_size), m_capacity(other.m_capacity)
    {
        other.forget_storage();
    }

    ~dynamic_array() { release_owned(); }

    // Keeps this array's label.
    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this == &other)
            return *this;
        if (capacity() < other.m_size)
            reserve(other.m_size);
        copy_from(other.m_data, other.m_size);
        return *this;
    }

    // Takes the source's storage when it is external or lives in this array's label;
    // otherwise copies, so this array's storage stays in its own label.
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (other.owns_storage() && other.m_data != nullptr && other.m_label != m_label)
            return *this = static_cast<const dynamic_array&>(other);
        release_owned();
        m_data = other.m_data;
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        other.forget_storage();
        return *this;
    }

    void swap(dynamic_array& other) noexcept
    {
        T* data = m_data;
        const MemLabelIdentifier label = m_label;
        const size_t size = m_size;
        const size_t capacityWord = m_capacity;
        m_data = other.m_data;
        m_label = other.m_label;
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        other.m_data = data;
        other.m_label = label;
        other.m_size = size;
        other.m_capacity = capacityWord;
    }

    // Wraps [begin, end) without copying: size = capacity = end - begin. The caller keeps
    // the buffer alive while the array uses it; the array never frees it.
    void assign_external(T* begin, T* end)
    {
        release_owned();
        const size_t n = static_cast<size_t>(end - begin);
        m_data = begin;
        m_size = n;
        m_capacity = n | kExternalBit;
    }

    void reserve(size_t n)
    {
        if (capacity() >= n)
            return;
        if (!owns_storage())
        {
            T* block = static_cast<T*>(AllocateOrAbort(byte_size(n), Align, m_label, __FILE__, __LINE__));
            if (m_size != 0)
                memcpy(static_cast<void*>(block), static_cast<const void*>(m_data), m_size * sizeof(T));
            m_data = block;
        }
        else if (m_data == nullptr)
            m_data = static_cast<T*>(AllocateOrAbort(byte_size(n), Align, m_label, __FILE__, __LINE__));
        else
            m_data = static_cast<T*>(ReallocateOrAbort(m_data, byte_size(n), Align, m_label, __FILE__, __LINE__));
        m_capacity = n;
    }

    void PushBack(const T& value)
    {
        if (capacity() < m_size + 1)
        {
            const T copy = value;  // value may be one of our elements, about to move
            reserve(capacity() == 0 ? 1 : doubled_capacity());
            m_data[m_size++] = copy;
            return;
        }
        m_data[m_size++] = value;
    }
    void push_back(const T& value) { PushBack(value); }

    // New elements are not initialised.
    void resize_without_fill(size_t n, bool exact = false)
    {
        const size_t current = capacity();
        if (current < n)
            reserve(exact || n >= doubled_capacity() ? n : doubled_capacity());
        m_size = n;
    }

    void resize(size_t n, const T& value, bool exact = false)
    {
        const T copy = value;
        const size_t oldSize = m_size;
        resize_without_fill(n, exact);
        for (size_t i = oldSize; i < n; ++i)
            m_data[i] = copy;
    }

    // Frees owned storage; external storage is merely forgotten.
    void free_memory()
    {
        release_owned();
        forget_storage();
    }

    void clear() { m_size = 0; }
    void pop_back()
    {
        if (m_size != 0)
            --m_size;
    }

    iterator erase(iterator position) { return erase(position, position + 1); }
    iterator erase(iterator first, iterator last)
    {
        const size_t at = static_cast<size_t>(first - m_data);
        const size_t count = static_cast<size_t>(last - first);
        if (count != 0)
        {
            memmove(static_cast<void*>(m_data + at), static_cast<const void*>(m_data + at + count),
                    (m_size - at - count) * sizeof(T));
            m_size -= count;
        }
        return m_data + at;
    }

    iterator insert(iterator position, const T& value)
    {
        const size_t at = static_cast<size_t>(position - m_data);
        const T copy = value;
        if (capacity() < m_size + 1)
            reserve(capacity() == 0 ? 1 : doubled_capacity());
        memmove(static_cast<void*>(m_data + at + 1), static_cast<const void*>(m_data + at), (m_size - at) * sizeof(T));
        m_data[at] = copy;
        ++m_size;
        return m_data + at;
    }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity & ~kExternalBit; }
    bool empty() const { return m_size == 0; }
    bool owns_storage() const { return (m_capacity & kExternalBit) == 0; }
    MemLabelIdentifier get_memory_label() const { return m_label; }
    // Only while the array holds no storage: the label its first storage comes from.
    void set_memory_label(MemLabelIdentifier label)
    {
        if (m_data == nullptr)
            m_label = label;
    }

    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    T& front() { return m_data[0]; }
    const T& front() const { return m_data[0]; }
    T& back() { return m_data[m_size - 1]; }
    const T& back() const { return m_data[m_size - 1]; }
    iterator begin() { return m_data; }
    iterator end() { return m_data + m_size; }
    const_iterator begin() const { return m_data; }
    const_iterator end() const { return m_data + m_size; }

private:
    static constexpr size_t kExternalBit = ~(~size_t(0) >> 1);

    // Twice the capacity, from the capacity word with its external bit shifted out.
    size_t doubled_capacity() const { return m_capacity << 1; }

    // An impossible size goes to the allocator as SIZE_MAX, which reports and aborts.
    static size_t byte_size(size_t n)
    {
        return n < (SIZE_MAX >> 1) / sizeof(T) ? n * sizeof(T) : SIZE_MAX;
    }

    void copy_from(const T* source, size_t n)
    {
        m_size = n;
        if (n != 0)
            memcpy(static_cast<void*>(m_data), static_cast<const void*>(source), n * sizeof(T));
    }

    void release_owned()
    {
        if (owns_storage() && m_data != nullptr)
            FreeWithLabel(m_data, m_label);
    }

    void forget_storage()
    {
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

    T* m_data;
    MemLabelIdentifier m_label;
    size_t m_size;
    size_t m_capacity;
};
