#pragma once
// [SECTION] Lock-free containers: AtomicStack, AtomicQueue, AtomicList.
// Each keeps a pointer and a 64-bit tag side by side in one 16-byte word that is read
// and replaced as a unit (cmpxchg16b, built with -mcx16). The tag defeats ABA: every
// successful change increments it, except AtomicList::Add, whose tag is its owner's
// version number.
//
// Rules for users:
//   - Nodes are recycled, never freed while any container may still hold them: a
//     thread that lost a race may still read a node's link (and, in the queue, its
//     payload) before its compare-and-swap fails.
//   - For the same reason links and payload words of nodes that pass through these
//     containers are written with SetNext/SetData (atomic stores), never plainly. Links
//     are release stores: a reader that follows a link it loaded with acquire (the
//     queue's dequeue, even through a stale dummy) sees the node behind it fully made.
//   - A node is never pushed while it is still linked elsewhere.
//   - Container and node memory comes from kMemThread with alignment 16
//     (CreateAtomicStack, CreateAtomicQueue, NewAtomicNode); the queue frees whichever
//     node is its dummy at destruction, so every node enqueued must come from there.
// Every change of a (pointer, tag) word is a 16-byte compare-and-swap, a full barrier,
// which covers the acquire and release orderings the algorithms ask for; the queue's
// tail is an acquire-release exchange followed by a release store of the link. Reads of
// a word are two 8-byte acquire loads (pointer, then tag), not a compare-and-swap: a
// read that writes would make idle threads that poll an empty container fight over its
// line. Such a pair may mix two states; every caller either validates it with the
// compare-and-swap that follows, or is content with a pointer and a tag each current at
// its own moment (see JobQueue.cpp for the one reader that decides on both).

#include <stdint.h>

// [SECTION] Nodes
// A link and three payload words. Users may derive larger nodes from it; the containers
// touch only the link, except the queue, which moves the payload words.
struct AtomicNode
{
    AtomicNode* _next;
    void* _data[3];

    AtomicNode* Next() const { return __atomic_load_n(&_next, __ATOMIC_RELAXED); }
    void SetNext(AtomicNode* next) { __atomic_store_n(&_next, next, __ATOMIC_RELEASE); }
    void* Data(int index) const { return __atomic_load_n(&_data[index], __ATOMIC_RELAXED); }
    void SetData(int index, void* value) { __atomic_store_n(&_data[index], value, __ATOMIC_RELAXED); }
};

// A zeroed node from kMemThread (alignment 16), and its release.
AtomicNode* NewAtomicNode();
void DeleteAtomicNode(AtomicNode* node);

// Processor hint for spin loops (pause): the spinning side waits without hogging the core.
inline void AtomicSpinHint()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The 16-byte (pointer, tag) word: pointer in the low half, tag in the high half.
typedef unsigned __int128 AtomicPointerTag;

// [SECTION] AtomicStack: LIFO list of nodes.
class alignas(16) AtomicStack
{
public:
    constexpr AtomicStack() : m_Top(0) {}  // (null, 0); constant-initialised in static storage
    AtomicStack(const AtomicStack&) = delete;
    AtomicStack& operator=(const AtomicStack&) = delete;

    bool IsEmpty() const;
    void Push(AtomicNode* node);
    // Pushes an already linked chain first..last in one step.
    void PushAll(AtomicNode* first, AtomicNode* last);
    AtomicNode* Pop();     // null when empty
    AtomicNode* PopAll();  // the whole chain, null when empty
    // Up to maxCount nodes from the top in one step, linked in stack order, the last one's
    // link null; count receives how many. Null when empty.
    AtomicNode* PopMany(int maxCount, int& count);

private:
    mutable AtomicPointerTag m_Top;
};

AtomicStack* CreateAtomicStack();
void DestroyAtomicStack(AtomicStack* stack);

// [SECTION] AtomicQueue: FIFO list with one dummy node.
// Dequeue returns the old dummy carrying the dequeued payload; the dequeued node stays
// behind as the new dummy. Callers recycle the node they get back.
class alignas(16) AtomicQueue
{
public:
    AtomicQueue();   // allocates the dummy node
    ~AtomicQueue();  // frees the current dummy, if not taken (nodes still queued stay the caller's)
    AtomicQueue(const AtomicQueue&) = delete;
    AtomicQueue& operator=(const AtomicQueue&) = delete;

    bool IsEmpty() const;
    void Enqueue(AtomicNode* node);
    // Appends an already linked chain first..last in one step.
    void EnqueueChain(AtomicNode* first, AtomicNode* last);
    AtomicNode* Dequeue();  // null when empty
    // The dummy goes to the caller, who frees it once no thread can hold it any more; the
    // queue, no longer used by anyone, can then only be destroyed.
    AtomicNode* TakeDummy();

private:
    mutable AtomicPointerTag m_Head;  // (head node, tag)
    AtomicNode* m_Tail;
};

AtomicQueue* CreateAtomicQueue();
void DestroyAtomicQueue(AtomicQueue* queue);

// [SECTION] AtomicList: a list whose tag is its owner's version number.
// Adding keeps the tag; the owner moves it with ClearIfUnchanged, Exchange or Set.
// Plain storage: embed it (16-byte aligned) and call Initialize.
class alignas(16) AtomicList
{
public:
    void Initialize();  // (null, 0)

    // Head and tag read together.
    AtomicNode* Load(uint64_t& tag) const;
    uint64_t Tag() const;
    AtomicNode* Head() const;

    // Links first..last in front when the tag is still expectedTag; false (nothing
    // added) once the owner has moved the tag on.
    bool Add(AtomicNode* first, AtomicNode* last, uint64_t expectedTag);
    // When (head, tag) is still the expected pair: (null, expectedTag + 1), answering
    // the old head; otherwise null.
    AtomicNode* ClearIfUnchanged(AtomicNode* expectedHead, uint64_t expectedTag);
    // (null, newTag), answering the old head.
    AtomicNode* Exchange(uint64_t newTag);
    void Set(AtomicNode* head, uint64_t tag);

private:
    mutable AtomicPointerTag m_Top;
};
