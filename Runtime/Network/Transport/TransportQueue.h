#pragma once
// [SECTION] The low-level transport's lock-free queue: one producer thread, one consumer
// thread, a linked list with a dummy head. A node is 16 bytes (next, payload). Push reuses
// the nodes the consumer has passed (between the producer's cached position and the
// consumer's head, refreshed with a barrier when it runs out) or allocates a new one with the
// network label and counts it; push and pop keep an element count with atomic additions.
// Destroying the queue frees every node of its chain.

#include <stdint.h>

#include <atomic>

class TransportQueue
{
public:
    TransportQueue();
    ~TransportQueue();
    TransportQueue(const TransportQueue&) = delete;
    TransportQueue& operator=(const TransportQueue&) = delete;

    void Push(void* payload);  // producer thread
    bool Pop(void*& payload);  // consumer thread; false when empty

    int32_t GetCount() const { return m_Count.load(std::memory_order_acquire); }
    int32_t GetAllocatedNodes() const { return m_AllocatedNodes.load(std::memory_order_relaxed); }

private:
    struct Node
    {
        std::atomic<Node*> next;
        void* payload;
    };
    static_assert(sizeof(Node) == 16, "a queue node is two words");

    Node* TakeNode();

    std::atomic<Node*> m_Head;  // the consumer's dummy; its successor is the first element
    Node* m_Tail;               // producer: the last node
    Node* m_First;              // producer: the oldest node not yet handed out again
    Node* m_HeadCopy;           // producer: cached consumer head; nodes before it are free
    std::atomic<int32_t> m_Count;
    std::atomic<int32_t> m_AllocatedNodes;
};
