/*
 * Recycles handle nodes through a lock-free stack, so a node's version, rather than its address,
 * tells one owner's handles from the next owner's.
 */
#include "Runtime/Animation/Director/PlayableHandle.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    DirectorHandleNode* NewHandleNode(int32_t version)
    {
        DirectorHandleNode* node = MORVA_NEW_ALIGNED(DirectorHandleNode, kMemDirector, 16)();
        node->SetNext(nullptr);
        node->version = version;
        node->target = nullptr;
        return node;
    }
}

DirectorHandleNode* DirectorHandlePool::Take(void* target)
{
    DirectorHandleNode* node = static_cast<DirectorHandleNode*>(m_Free.Pop());
    if (node == nullptr)
        node = NewHandleNode(kNewHandleNodeVersion);
    node->target = target;
    return node;
}

void DirectorHandlePool::Release(DirectorHandleNode* node)
{
    if (node == nullptr)
        return;
    node->target = nullptr;
    // A handle taken at version 10 fails once the node reads 11; the addition is unsigned because
    // signed overflow would be undefined.
    node->version = (int32_t)((uint32_t)node->version + 1u);
    // Pushed last, because another thread may pop the node at once and set its target.
    m_Free.Push(node);
}

void DirectorHandlePool::Fill(int count, int32_t version)
{
    for (int i = 0; i < count; ++i)
        m_Free.Push(NewHandleNode(version));
}

void DirectorHandlePool::FreeAll()
{
    AtomicNode* node = m_Free.PopAll();
    while (node != nullptr)
    {
        AtomicNode* next = node->Next();
        MORVA_DELETE(static_cast<DirectorHandleNode*>(node), kMemDirector);
        node = next;
    }
}
