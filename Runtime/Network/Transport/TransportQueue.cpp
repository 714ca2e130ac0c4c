// The transport's single-producer, single-consumer queue with node recycling.
#include "Runtime/Network/Transport/TransportQueue.h"

#include "Runtime/Core/Memory/MemoryManager.h"

TransportQueue::TransportQueue()
    : m_Head(nullptr), m_Tail(nullptr), m_First(nullptr), m_HeadCopy(nullptr), m_Count(0), m_AllocatedNodes(0)
{
    // With every position still null, TakeNode finds nothing to reuse and allocates, so an empty
    // queue already counts one node.
    Node* dummy = TakeNode();
    dummy->next.store(nullptr, std::memory_order_relaxed);
    dummy->payload = nullptr;
    m_Head.store(dummy, std::memory_order_relaxed);
    m_Tail = m_First = m_HeadCopy = dummy;
}

TransportQueue::~TransportQueue()
{
    // The chain from m_First holds the passed nodes, the dummy and the waiting elements. Payloads
    // still queued are not freed.
    Node* node = m_First;
    while (node)
    {
        Node* next = node->next.load(std::memory_order_relaxed);
        FreeWithLabel(node, kMemNetwork);
        node = next;
    }
}

TransportQueue::Node* TransportQueue::TakeNode()
{
    if (m_First == m_HeadCopy)
        m_HeadCopy = m_Head.load(std::memory_order_acquire);
    if (m_First != m_HeadCopy)
    {
        Node* node = m_First;
        m_First = node->next.load(std::memory_order_relaxed);
        return node;
    }
    m_AllocatedNodes.fetch_add(1, std::memory_order_relaxed);
    return static_cast<Node*>(AllocateWithLabel(sizeof(Node), alignof(Node), kMemNetwork));
}

void TransportQueue::Push(void* payload)
{
    Node* node = TakeNode();
    node->next.store(nullptr, std::memory_order_relaxed);
    node->payload = payload;
    // The release store publishes the payload written above; Pop's acquire load of next pairs with
    // it.
    m_Tail->next.store(node, std::memory_order_release);
    m_Tail = node;
    m_Count.fetch_add(1, std::memory_order_acq_rel);
}

bool TransportQueue::Pop(void*& payload)
{
    Node* head = m_Head.load(std::memory_order_relaxed);
    Node* next = head->next.load(std::memory_order_acquire);
    if (!next)
        return false;
    // The payload is read before m_Head moves on, since the producer may then reuse the old dummy.
    // After pushes of A and B, Pop yields A, and A's node becomes the new dummy.
    payload = next->payload;
    m_Head.store(next, std::memory_order_release);
    m_Count.fetch_sub(1, std::memory_order_acq_rel);
    return true;
}
