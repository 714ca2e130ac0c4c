/*
 * Implements the atomic reference count that decides when an operation is deleted, and a single
 * completion callback that is either invoked or discarded, with its cleanup run in both cases.
 */
#include "Runtime/Core/Objects/AsyncOperation.h"

#include "Runtime/Objects/BaseObjects/Object.h"

void AsyncOperation::Release()
{
    // Full barrier: every write of this holder is visible before another thread may delete.
    if (__atomic_sub_fetch(&m_ReferenceCount, 1, __ATOMIC_SEQ_CST) == 0)
        delete this;
}

void AsyncOperation::Retain()
{
    // The caller must already own a reference, since a count that reached 0 cannot be revived.
    __atomic_add_fetch(&m_ReferenceCount, 1, __ATOMIC_SEQ_CST);
}

int AsyncOperation::GetReferenceCount() const
{
    return __atomic_load_n(&m_ReferenceCount, __ATOMIC_SEQ_CST);
}

void AsyncOperation::SetCompletionCallback(CompletionFunction completion, Object* object, void* userData,
                                           CleanupFunction cleanup)
{
    // An ID is kept instead of the pointer, so an object destroyed before completion simply fails
    // to resolve.
    m_ReferencedObject = object != nullptr ? object->GetInstanceID() : kInstanceIDNone;
    m_CompletionFunction = completion;
    m_CleanupFunction = cleanup;
    m_UserData = userData;
}

void AsyncOperation::InvokeCompletionCallback()
{
    if (m_CompletionFunction == nullptr)
        return;
    if (Object* object = ResolveInstanceID(m_ReferencedObject))
        m_CompletionFunction(object, m_UserData);
    if (m_CleanupFunction != nullptr)
        m_CleanupFunction(m_UserData);
    // Cleared last, so HasCompletionCallback still answers true while the two functions run.
    m_CompletionFunction = nullptr;
}

void AsyncOperation::DiscardCompletionCallback()
{
    if (m_CompletionFunction == nullptr)
        return;
    if (m_CleanupFunction != nullptr)
        m_CleanupFunction(m_UserData);
    m_CompletionFunction = nullptr;
}
