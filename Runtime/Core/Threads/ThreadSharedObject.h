#pragma once
// An object shared between threads by reference count. It starts with one reference (the
// creator's); Retain adds one, Release gives one back and the last one destroys the object
// and frees its memory in the label it was made with.
//
//   MyShared* shared = MORVA_NEW(MyShared, kMemSceneManager)();
//   shared->Retain();                   // a second holder, any thread
//   shared->Release(kMemSceneManager);  // each holder, once
//
// Derived classes are made with MORVA_NEW in that label. A payload that is told its label
// at construction keeps it, and Release() frees it there.

#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"

class ThreadSharedObject
{
public:
    ThreadSharedObject() = default;
    explicit ThreadSharedObject(MemLabelIdentifier label) : m_MemoryLabel(label) {}
    virtual ~ThreadSharedObject() {}
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void Retain() { __atomic_add_fetch(&m_ReferenceCount, 1, __ATOMIC_RELAXED); }
    // At zero: the destructor runs and the memory is freed in label.
    void Release(MemLabelIdentifier label);
    void Release() { Release(m_MemoryLabel); }
    MemLabelIdentifier GetMemoryLabel() const { return m_MemoryLabel; }
    int GetReferenceCount() const { return __atomic_load_n(&m_ReferenceCount, __ATOMIC_ACQUIRE); }

private:
    int32_t m_ReferenceCount = 1;
    MemLabelIdentifier m_MemoryLabel = kMemDefault;
};
