#pragma once
// [SECTION] TempMemoryHolder: a scratch list on the stack, or in temporary memory when long.
// Up to N trivially copyable elements live in the holder itself; a longer list comes from
// the thread's temporary allocator and is freed with the holder.
//   TempMemoryHolder<Pair, 124> list(count);
//   list[i] = ...;

#include <stddef.h>

#include "Runtime/Core/Memory/MemoryManager.h"

template<class T, size_t N>
class TempMemoryHolder
{
    static_assert(__is_trivially_copyable(T), "elements are plain values");

public:
    explicit TempMemoryHolder(size_t count) : m_Data(reinterpret_cast<T*>(m_Inline))
    {
        if (count > N)
            m_Data = static_cast<T*>(AllocateOrAbort(sizeof(T) * count, alignof(T) < 16 ? 16 : alignof(T), kMemTempAlloc,
                                                     __FILE__, __LINE__));
    }
    ~TempMemoryHolder()
    {
        if (m_Data != reinterpret_cast<T*>(m_Inline))
            FreeWithLabel(m_Data, kMemTempAlloc);
    }
    TempMemoryHolder(const TempMemoryHolder&) = delete;
    TempMemoryHolder& operator=(const TempMemoryHolder&) = delete;

    T* data() { return m_Data; }
    T& operator[](size_t i) { return m_Data[i]; }

private:
    alignas(T) unsigned char m_Inline[sizeof(T) * N];
    T* m_Data;
};
