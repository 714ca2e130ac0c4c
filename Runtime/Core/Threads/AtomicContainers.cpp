#include "Runtime/Core/Threads/AtomicContainers.h"

#include <string.h>

#include <atomic>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

#include "Runtime/Core/Memory/MemoryManager.h"

static_assert(sizeof(AtomicNode) == 4 * sizeof(void*), "a link and three payload words");
static_assert(sizeof(AtomicPointerTag) == 16 && alignof(AtomicStack) == 16 && alignof(AtomicList) == 16,
              "the (pointer, tag) word must be 16-byte aligned for cmpxchg16b");

namespace
{
    // [SECTION] The 16-byte word
    // __sync_val_compare_and_swap on 16 bytes is an inline lock cmpxchg16b (a full
    // barrier); a 16-byte std::atomic would call libatomic instead.
    inline AtomicPointerTag Pack(AtomicNode* node, uint64_t tag)
    {
        return (AtomicPointerTag)(uintptr_t)node | ((AtomicPointerTag)tag << 64);
    }
    inline AtomicNode* PointerOf(AtomicPointerTag word) { return (AtomicNode*)(uintptr_t)(uint64_t)word; }
    inline uint64_t TagOf(AtomicPointerTag word) { return (uint64_t)(word >> 64); }

    // Answers whether it swapped; on failure expected becomes the current value.
    inline bool CompareAndSwap(AtomicPointerTag* word, AtomicPointerTag& expected, AtomicPointerTag desired)
    {
        AtomicPointerTag previous = __sync_val_compare_and_swap(word, expected, desired);
        bool swapped = previous == expected;
        expected = previous;
        return swapped;
    }

    // The pointer half, then the tag half, each an 8-byte acquire load (see the header:
    // the pair may mix two states).
    inline AtomicPointerTag Load(AtomicPointerTag* word)
    {
        const uint64_t* halves = reinterpret_cast<const uint64_t*>(word);
        const uint64_t pointer = __atomic_load_n(&halves[0], __ATOMIC_ACQUIRE);
        const uint64_t tag = __atomic_load_n(&halves[1], __ATOMIC_ACQUIRE);
#if defined(__SANITIZE_THREAD__)
        // The sanitizer keys synchronisation by address: the 16-byte swaps release at the
        // word, which the tag half's load does not acquire from. The hardware orders the
        // tag load after the swap it reads from; tell the sanitizer so.
        __tsan_acquire(word);
#endif
        return (AtomicPointerTag)pointer | ((AtomicPointerTag)tag << 64);
    }

    inline void Store(AtomicPointerTag* word, AtomicPointerTag value)
    {
        AtomicPointerTag expected = Load(word);
        while (!CompareAndSwap(word, expected, value)) {}
    }

    // Links and payload words are read before a compare-and-swap validates them and may
    // be rewritten meanwhile by the node's new owner: atomic accesses. A dequeuer holding
    // a stale dummy may follow its link to whatever the node's new owner linked it to and
    // read that node's payload, so every link is stored with release: the node behind it
    // is then fully made (allocated, zeroed) for whoever loads the link with acquire.
    inline AtomicNode* LoadLink(AtomicNode* node, std::memory_order order = std::memory_order_relaxed)
    {
        return std::atomic_ref<AtomicNode*>(node->_next).load(order);
    }
    inline void StoreLink(AtomicNode* node, AtomicNode* next)
    {
        std::atomic_ref<AtomicNode*>(node->_next).store(next, std::memory_order_release);
    }
    // Threads that keep losing the same swap give the line a growing rest: each retry
    // otherwise takes the line from the winner while it is still working with it.
    struct ContentionBackoff
    {
        int pauses = 1;
        void Pause()
        {
            for (int i = 0; i < pauses; ++i)
                AtomicSpinHint();
            if (pauses < 64)
                pauses *= 2;
        }
    };
    // How far PopMany asks for the lines of nodes ahead of the one it follows.
    const int kPrefetchLines = 4;

    inline void* LoadPayload(AtomicNode* node, int index) { return std::atomic_ref<void*>(node->_data[index]).load(std::memory_order_relaxed); }
    inline void StorePayload(AtomicNode* node, int index, void* value) { std::atomic_ref<void*>(node->_data[index]).store(value, std::memory_order_relaxed); }
}

// [SECTION] Nodes
AtomicNode* NewAtomicNode()
{
    AtomicNode* node = (AtomicNode*)AllocateWithLabel(sizeof(AtomicNode), 16, kMemThread, kAllocateOptionNone, __FILE__, __LINE__);
    if (node != nullptr)
        memset((void*)node, 0, sizeof(AtomicNode));
    return node;
}

void DeleteAtomicNode(AtomicNode* node)
{
    FreeWithLabel(node, kMemThread);
}

// [SECTION] AtomicStack
bool AtomicStack::IsEmpty() const
{
    return PointerOf(Load(&m_Top)) == nullptr;
}

void AtomicStack::Push(AtomicNode* node)
{
    PushAll(node, node);
}

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last)
{
    AtomicPointerTag top = Load(&m_Top);
    for (;;)
    {
        StoreLink(last, PointerOf(top));
        if (CompareAndSwap(&m_Top, top, Pack(first, TagOf(top) + 1)))
            return;
    }
}

AtomicNode* AtomicStack::Pop()
{
    AtomicPointerTag top = Load(&m_Top);
    for (;;)
    {
        AtomicNode* head = PointerOf(top);
        if (head == nullptr)
            return nullptr;
        // head may already be popped and relinked elsewhere; the swap then fails.
        if (CompareAndSwap(&m_Top, top, Pack(LoadLink(head), TagOf(top) + 1)))
            return head;
    }
}

AtomicNode* AtomicStack::PopMany(int maxCount, int& count)
{
    ContentionBackoff backoff;
    AtomicPointerTag top = Load(&m_Top);
    for (;;)
    {
        AtomicNode* head = PointerOf(top);
        if (head == nullptr || maxCount < 1)
        {
            count = 0;
            return nullptr;
        }
        // Nodes below the top may be popped and relinked meanwhile; the swap then fails.
        // Chains are often nodes side by side (a job group's array), whose lines another
        // core just wrote: the lines ahead are asked for while the links are followed.
        AtomicNode* last = head;
        int taken = 1;
        for (int ahead = 1; ahead <= kPrefetchLines && ahead < maxCount; ++ahead)
            __builtin_prefetch((const char*)head + ahead * 64);
        for (AtomicNode* next; taken < maxCount && (next = LoadLink(last)) != nullptr; ++taken)
        {
            __builtin_prefetch((const char*)next + kPrefetchLines * 64);
            last = next;
        }
        if (CompareAndSwap(&m_Top, top, Pack(LoadLink(last), TagOf(top) + 1)))
        {
            StoreLink(last, nullptr);
            count = taken;
            return head;
        }
        backoff.Pause();
    }
}

AtomicNode* AtomicStack::PopAll()
{
    AtomicPointerTag top = Load(&m_Top);
    while (!CompareAndSwap(&m_Top, top, Pack(nullptr, TagOf(top) + 1))) {}
    return PointerOf(top);
}

AtomicStack* CreateAtomicStack()
{
    return MORVA_NEW(AtomicStack, kMemThread)();
}

void DestroyAtomicStack(AtomicStack* stack)
{
    MORVA_DELETE(stack, kMemThread);
}

// [SECTION] AtomicQueue
AtomicQueue::AtomicQueue() : m_Head(0), m_Tail(nullptr)
{
    AtomicNode* dummy = NewAtomicNode();
    Store(&m_Head, Pack(dummy, 0));
    std::atomic_ref<AtomicNode*>(m_Tail).store(dummy, std::memory_order_release);
}

AtomicQueue::~AtomicQueue()
{
    if (AtomicNode* dummy = PointerOf(Load(&m_Head)))
        DeleteAtomicNode(dummy);
}

AtomicNode* AtomicQueue::TakeDummy()
{
    AtomicNode* dummy = PointerOf(Load(&m_Head));
    Store(&m_Head, Pack(nullptr, 0));
    std::atomic_ref<AtomicNode*>(m_Tail).store(nullptr, std::memory_order_relaxed);
    return dummy;
}

bool AtomicQueue::IsEmpty() const
{
    return LoadLink(PointerOf(Load(&m_Head)), std::memory_order_acquire) == nullptr;
}

void AtomicQueue::Enqueue(AtomicNode* node)
{
    EnqueueChain(node, node);
}

void AtomicQueue::EnqueueChain(AtomicNode* first, AtomicNode* last)
{
    StoreLink(last, nullptr);
    // Acquire as well: the previous tail's own null link must be in place before ours;
    // sequentially consistent, so that a worker about to sleep sees the chain or is woken.
    AtomicNode* previous = std::atomic_ref<AtomicNode*>(m_Tail).exchange(last, std::memory_order_seq_cst);
    // Publishes the chain and its payload to the dequeuer's acquire load of this link.
    StoreLink(previous, first);
}

AtomicNode* AtomicQueue::Dequeue()
{
    AtomicPointerTag head = Load(&m_Head);
    for (;;)
    {
        AtomicNode* dummy = PointerOf(head);
        AtomicNode* next = LoadLink(dummy, std::memory_order_acquire);
        if (next == nullptr)
            return nullptr;
        void* payload0 = LoadPayload(next, 0);
        void* payload1 = LoadPayload(next, 1);
        void* payload2 = LoadPayload(next, 2);
        if (CompareAndSwap(&m_Head, head, Pack(next, TagOf(head) + 1)))
        {
            // next is the new dummy; the old one leaves carrying next's payload.
            StorePayload(dummy, 0, payload0);
            StorePayload(dummy, 1, payload1);
            StorePayload(dummy, 2, payload2);
            return dummy;
        }
    }
}

AtomicQueue* CreateAtomicQueue()
{
    return MORVA_NEW(AtomicQueue, kMemThread)();
}

void DestroyAtomicQueue(AtomicQueue* queue)
{
    MORVA_DELETE(queue, kMemThread);
}

// [SECTION] AtomicList
void AtomicList::Initialize()
{
    Store(&m_Top, Pack(nullptr, 0));
}

AtomicNode* AtomicList::Load(uint64_t& tag) const
{
    AtomicPointerTag top = ::Load(&m_Top);
    tag = TagOf(top);
    return PointerOf(top);
}

uint64_t AtomicList::Tag() const
{
    return TagOf(::Load(&m_Top));
}

AtomicNode* AtomicList::Head() const
{
    return PointerOf(::Load(&m_Top));
}

bool AtomicList::Add(AtomicNode* first, AtomicNode* last, uint64_t expectedTag)
{
    AtomicPointerTag top = ::Load(&m_Top);
    for (;;)
    {
        if (TagOf(top) != expectedTag)
            return false;
        StoreLink(last, PointerOf(top));
        if (CompareAndSwap(&m_Top, top, Pack(first, expectedTag)))
            return true;
    }
}

AtomicNode* AtomicList::ClearIfUnchanged(AtomicNode* expectedHead, uint64_t expectedTag)
{
    AtomicPointerTag expected = Pack(expectedHead, expectedTag);
    if (CompareAndSwap(&m_Top, expected, Pack(nullptr, expectedTag + 1)))
        return expectedHead;
    return nullptr;
}

AtomicNode* AtomicList::Exchange(uint64_t newTag)
{
    AtomicPointerTag top = ::Load(&m_Top);
    while (!CompareAndSwap(&m_Top, top, Pack(nullptr, newTag))) {}
    return PointerOf(top);
}

void AtomicList::Set(AtomicNode* head, uint64_t tag)
{
    Store(&m_Top, Pack(head, tag));
}
