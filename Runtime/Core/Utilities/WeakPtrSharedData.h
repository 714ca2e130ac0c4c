#pragma once
// The shared block behind engine weak pointers. A derived record (WeakPtr<T>::SharedData)
// adds the target and a third virtual operation that answers it; holders change the
// reference count with atomic increments and decrements, and the block goes when it
// reaches 0.

#include <stdint.h>

class WeakPtrSharedData
{
public:
    // The count starts at 1: the target's own reference.
    explicit WeakPtrSharedData(int32_t memLabel) : m_RefCount(1), m_MemLabel(memLabel) {}
    virtual ~WeakPtrSharedData() {}

    int32_t m_RefCount;
    int32_t m_MemLabel;  // the owner's memory label
};

static_assert(sizeof(WeakPtrSharedData) == sizeof(void*) + 8, "table pointer, count, label");
