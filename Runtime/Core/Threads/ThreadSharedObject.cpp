#include "Runtime/Core/Threads/ThreadSharedObject.h"

#include "Runtime/Core/Memory/MemoryManager.h"

void ThreadSharedObject::Release(MemLabelIdentifier label)
{
    // Full barrier: this holder's writes are visible to the thread that destroys.
    if (__atomic_sub_fetch(&m_ReferenceCount, 1, __ATOMIC_SEQ_CST) != 0)
        return;
    this->~ThreadSharedObject();
    DeleteWithLabel(this, label);
}
