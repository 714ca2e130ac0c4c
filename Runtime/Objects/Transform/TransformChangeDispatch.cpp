/*
 * Records per system which nodes of a transform tree changed, to be collected later, and reports
 * structural changes at once. MarkSubtreeChanged sets the changed bits and combinedSystemChanged,
 * which QueueHierarchy reads, so marking has to come before queueing. GetAndClearChangedTransforms
 * splits the queue into ranges, clears one system's bits and keeps the hierarchies in which other
 * queueing systems still have changes. In queueIndex, -1 is unqueued, 0 and up is the position,
 * and -2 is a survivor of a running collection. Structural events use no queue: Dispatch calls the
 * systems directly.
 */
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TempMemoryHolder.h"

TransformChangeDispatch* g_TransformChangeDispatch = nullptr;

namespace
{
    TransformHierarchyChangeDispatch* s_HierarchyChangeDispatch = nullptr;

    const MemLabelIdentifier kDispatchLabel = kMemBaseObject;
}

TransformHierarchyChangeDispatch* GetTransformHierarchyChangeDispatch()
{
    return s_HierarchyChangeDispatch;
}

void CreateTransformDispatchers()
{
    // Each dispatcher is made only if missing, so a repeated call keeps the existing ones and
    // their registrations.
    if (g_TransformChangeDispatch == nullptr)
        g_TransformChangeDispatch = MORVA_NEW(TransformChangeDispatch, kDispatchLabel)();
    if (s_HierarchyChangeDispatch == nullptr)
        s_HierarchyChangeDispatch = MORVA_NEW(TransformHierarchyChangeDispatch, kDispatchLabel)();
}

void DestroyTransformDispatchers()
{
    if (g_TransformChangeDispatch != nullptr)
        MORVA_DELETE(g_TransformChangeDispatch, kDispatchLabel);
    if (s_HierarchyChangeDispatch != nullptr)
        MORVA_DELETE(s_HierarchyChangeDispatch, kDispatchLabel);
    // Back to null, so that code testing the getters, such as TransformHierarchy::Destroy, skips
    // the dispatcher, and a later create starts afresh.
    g_TransformChangeDispatch = nullptr;
    s_HierarchyChangeDispatch = nullptr;
}

// [SECTION] TransformChangeDispatch
TransformChangeDispatch::TransformChangeDispatch()
    : m_Queue(kDispatchLabel), m_CategorySystems{0, 0, 0, 0}, m_AllocatedSystems(0), m_NonQueueingSystems(0),
      m_ReservedSystem(-1)
{
    // Has to be the first registration: it then gets index 0, which is what the constant
    // kReservedSystemBit (1) relies on.
    m_ReservedSystem = RegisterSystem(kInterestedInPosition | kInterestedInRotation | kInterestedInScale);
    m_NonQueueingSystems = GetReservedSystemMask();
}

int TransformChangeDispatch::RegisterSystem(uint32_t interest)
{
    for (int i = 0; i < kMaxSystems; ++i)
    {
        const uint32_t bit = 1u << i;
        if ((m_AllocatedSystems & bit) != 0)
            continue;
        m_AllocatedSystems |= bit;
        // An interest of 5 (position and scale) puts the system's bit into m_CategorySystems[0]
        // and [2].
        for (int category = 0; category < 4; ++category)
        {
            if ((interest & (1u << category)) != 0)
                m_CategorySystems[category] |= bit;
        }
        return i;
    }
    ErrorString("Only up to 32 systems are supported in TransformChangeDispatch");
    return -1;
}

uint32_t TransformChangeDispatch::GetSystemsForCategories(uint32_t categories) const
{
    // The union over the categories: a system registered for several of them still appears as one
    // bit.
    uint32_t systems = 0;
    for (int category = 0; category < 4; ++category)
    {
        if ((categories & (1u << category)) != 0)
            systems |= m_CategorySystems[category];
    }
    return systems;
}

void TransformChangeDispatch::CopyCategoryMasks(TransformHierarchy& hierarchy) const
{
    // The fourth category has no cached mask in the hierarchy. The copies go stale when another
    // system registers, until the next copy.
    hierarchy.positionSystems = m_CategorySystems[0];
    hierarchy.rotationSystems = m_CategorySystems[1];
    hierarchy.scaleSystems = m_CategorySystems[2];
}

void TransformChangeDispatch::SetSystemInterest(TransformHierarchy& hierarchy, int32_t slot, int system, bool on)
{
    // The unsigned compare also rejects negative indices, so the -1 of a failed registration is
    // ignored here.
    if ((uint32_t)system >= (uint32_t)kMaxSystems)
        return;
    // A hierarchy created before this system registered lacks its bit in the cached masks; it is
    // brought up to date here.
    CopyCategoryMasks(hierarchy);
    const uint32_t bit = 1u << system;
    // markedSystems claims that every interested node is marked already. A node that becomes
    // interested now may not be, and MarkSubtreeChanged would skip it if the bit stayed.
    hierarchy.markedSystems &= ~bit;
    if (on)
    {
        hierarchy.systemInterested[slot] |= bit;
    }
    else
    {
        hierarchy.systemInterested[slot] &= ~bit;
        // A node that is no longer observed must not be reported. combinedSystemChanged may keep
        // the bit, which costs the next collection a walk that finds nothing.
        hierarchy.systemChanged[slot] &= ~bit;
    }
}

bool TransformChangeDispatch::IsInterested(const TransformHierarchy& hierarchy, int32_t slot, int system) const
{
    return (uint32_t)system < (uint32_t)kMaxSystems && (hierarchy.systemInterested[slot] & (1u << system)) != 0;
}

void TransformChangeDispatch::AppendToQueue(TransformHierarchy& hierarchy)
{
    if (m_Queue.size() == m_Queue.capacity())
        m_Queue.reserve(m_Queue.capacity() == 0 ? 1 : m_Queue.capacity() * 2);
    // The index is taken before the push, when the size is still the position the new entry will
    // get.
    hierarchy.queueIndex = (int32_t)m_Queue.size();
    m_Queue.PushBack(&hierarchy);
}

void TransformChangeDispatch::RemoveFromQueue(TransformHierarchy& hierarchy)
{
    const int32_t position = hierarchy.queueIndex;
    // Does nothing for -1 and -2, and the pointer compare keeps a stale index from evicting
    // another hierarchy.
    if (position < 0 || (size_t)position >= m_Queue.size() || m_Queue[position] != &hierarchy)
        return;
    // Removing position 1 of 4 moves the entry from 3 to 1. When the hierarchy is itself the last,
    // it is written onto itself, which is why its own index is reset to -1 only at the end.
    TransformHierarchy* last = m_Queue.back();
    m_Queue[position] = last;
    last->queueIndex = position;
    m_Queue.pop_back();
    hierarchy.queueIndex = -1;
}

// [SECTION] Collection
struct TransformChangeDispatch::JobContext
{
    int system;
    TransformChangeDispatch* dispatch;
    ChangedCallback callback;
    void* userData;
    CompletionCallback completion;
    // Copied once before the jobs start, so that all ranges work with the same mask.
    uint32_t nonQueueingSystems;
    int rangeCount;
    JobRange ranges[kMaxJobRanges];
    // Survivors per range; each job writes only its own element, so no lock is needed.
    int keptCount[kMaxJobRanges];
};

void TransformChangeDispatch::CollectRangeJob(void* contextPointer, unsigned rangeIndex)
{
    JobContext& context = *static_cast<JobContext*>(contextPointer);
    const uint32_t bit = 1u << context.system;
    TransformHierarchy** queue = context.dispatch->m_Queue.data();
    const JobRange& range = context.ranges[rangeIndex];
    const size_t first = (size_t)range.firstItem;
    const size_t end = first + (size_t)range.itemCount;

    // The batch carries over from one hierarchy to the next, so one callback can get nodes of
    // several trees. A range with 70 changed nodes makes calls with 32, 32 and 6.
    TransformHierarchyHandle list[kMaxTransformsPerCallback];
    int listCount = 0;
    size_t kept = first;
    for (size_t q = first; q < end; ++q)
    {
        // The hierarchies lie apart in memory: ask for the next one's fields and the one
        // after's arrays while this one is walked.
        if (q + 2 < end)
            __builtin_prefetch(queue[q + 2]);
        if (q + 1 < end)
        {
            const TransformHierarchy& next = *queue[q + 1];
            __builtin_prefetch(next.nextIndices);
            __builtin_prefetch(next.systemChanged, 1);
        }
        TransformHierarchy& hierarchy = *queue[q];
        // Changes of non-queueing systems alone do not keep a hierarchy in the queue. Their bits
        // leave the combined mask here, while the slots' own bits stay; collecting for such a
        // system reports nothing.
        uint32_t remaining = hierarchy.combinedSystemChanged & ~context.nonQueueingSystems;
        if ((remaining & bit) != 0)
        {
            const int32_t* next = hierarchy.nextIndices;
            uint32_t* changed = hierarchy.systemChanged;
            // The chain starts at the root in slot 0 and ends at -1, so free slots are never
            // visited.
            for (int32_t slot = 0; slot != -1;)
            {
                if ((changed[slot] & bit) != 0)
                {
                    // Cleared before the callback sees the node, so each change is handed out
                    // once.
                    changed[slot] &= ~bit;
                    list[listCount++] = TransformHierarchyHandle{&hierarchy, slot};
                    if (listCount == kMaxTransformsPerCallback)
                    {
                        context.callback(context.userData, (int)rangeIndex, list, listCount);
                        listCount = 0;
                    }
                }
                // The chain mostly runs in slot order: on the guess slot + 1 the next
                // node's test starts before the link has been read (the empty asm keeps
                // the branch, which the compiler would otherwise fold into the load).
                const int32_t link = next[slot];
                if (__builtin_expect(link == slot + 1, 1))
                {
                    ++slot;
                    asm("" : "+r"(slot));
                }
                else
                {
                    slot = link;
                }
            }
            remaining &= ~bit;
        }
        // The nodes' bits are gone, so the next write has to walk the tree again instead of taking
        // the shortcut in MarkSubtreeChanged.
        hierarchy.markedSystems &= ~bit;
        hierarchy.combinedSystemChanged = remaining;
        if (remaining != 0)
        {
            // Still queued, but its position is unknown until the ranges are packed. As the value
            // is not -1, QueueHierarchy does not append it a second time.
            hierarchy.queueIndex = -2;
            // kept never passes q, so this overwrites only entries that were already read.
            queue[kept++] = &hierarchy;
        }
        else
        {
            hierarchy.queueIndex = -1;
        }
    }
    if (listCount != 0)
        context.callback(context.userData, (int)rangeIndex, list, listCount);
    context.keptCount[rangeIndex] = (int)(kept - first);
}

void TransformChangeDispatch::GetAndClearChangedTransforms(int system, ChangedCallback callback, void* userData,
                                                           CompletionCallback completion)
{
    // The completion runs here too, also for a bad system index or a null callback, so a caller
    // can count on it in each case.
    if (m_Queue.empty() || (uint32_t)system >= (uint32_t)kMaxSystems || callback == nullptr)
    {
        if (completion != nullptr)
            completion(userData);
        return;
    }

    JobContext* context = static_cast<JobContext*>(
        AllocateOrAbort(sizeof(JobContext), alignof(JobContext), kMemTempJobAlloc, __FILE__, __LINE__));
    context->system = system;
    context->dispatch = this;
    context->callback = callback;
    context->userData = userData;
    context->completion = completion;
    context->nonQueueingSystems = m_NonQueueingSystems;
    context->rangeCount = ConfigureJobRanges(context->ranges, (int)m_Queue.size(), 1);

    if (GetJobQueue() != nullptr && context->rangeCount > 1)
    {
        JobFence fence;
        {
            JobBatchDispatcher dispatcher(kJobScheduleQueued, JobBatchDispatcher::kKickOnlyAtEnd);
            dispatcher.ScheduleJobForEachDepends(fence, &CollectRangeJob, context, context->rangeCount, JobFence());
            dispatcher.KickJobs();
        }
        // The wait is required: the jobs read the context and write into the queue, and both are
        // changed or freed below.
        SyncFence(fence);
    }
    else
    {
        // Without workers (or with one range) the calling thread does the ranges itself.
        for (int i = 0; i < context->rangeCount; ++i)
            CollectRangeJob(context, (unsigned)i);
    }

    // Each range kept its survivors at its front; pack them to the queue's front.
    size_t packed = 0;
    // If ranges starting at 0 and 4 kept 2 and 1 hierarchies, the entries at 0, 1 and 4 move to 0,
    // 1 and 2, and each gets its real position in place of -2.
    for (int i = 0; i < context->rangeCount; ++i)
    {
        const size_t first = (size_t)context->ranges[i].firstItem;
        for (int k = 0; k < context->keptCount[i]; ++k)
        {
            TransformHierarchy* hierarchy = m_Queue[first + k];
            hierarchy->queueIndex = (int32_t)packed;
            m_Queue[packed++] = hierarchy;
        }
    }
    // The entries cut off are either hierarchies already set to -1 or old copies of packed ones.
    m_Queue.resize_without_fill(packed);
    if (completion != nullptr)
        completion(userData);
    FreeWithLabel(context, kMemTempJobAlloc);
}

// [SECTION] Marking and messages
void TransformHierarchy::MarkSubtreeChanged(TransformHierarchy& hierarchy, int32_t slot, uint32_t systems)
{
    // Repeated writes between collections find every node marked already.
    if ((systems & ~hierarchy.markedSystems) == 0)
        return;
    const int32_t first = slot;
    // deepChildCount includes the node itself, so a leaf has 1 and the loop covers exactly the
    // subtree, which is contiguous on the chain.
    const uint32_t count = hierarchy.deepChildCount[slot];
    uint32_t combined = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // With systems 6 and a node interested in 3, only bit 2 is set: a system gets no bits on
        // nodes it does not observe.
        const uint32_t marked = systems & hierarchy.systemInterested[slot];
        hierarchy.systemChanged[slot] |= marked;
        combined |= marked;
        slot = hierarchy.nextIndices[slot];
    }
    hierarchy.combinedSystemChanged |= combined;
    // A write further down leaves other nodes unmarked, so only a write at the root may let later
    // writes skip the walk.
    if (first == 0)  // the root: the whole tree
        hierarchy.markedSystems |= systems;
}

void TransformHierarchy::SendTransformChanged(TransformHierarchy& hierarchy, int32_t slot, int flags)
{
    struct Noted
    {
        Transform* transform;
        int flags;
    };
    // Nobody to tell and no deferred flags: the walk below would leave every byte zero.
    if (hierarchy.changeMessageCount == 0 && hierarchy.deferredFlags == 0)
        return;
    const uint32_t count = hierarchy.deepChildCount[slot];
    uint8_t* bytes = hierarchy.changeFlags;
    // The byte may already hold deferred flags, which are kept. Only the low six bits of the new
    // flags are stored and passed down.
    bytes[slot] |= (uint8_t)(flags & 0x3F);

    // Descendants in chain order (parents first) take their parent's flags; the
    // through-an-ancestor flag only marks nodes without flags of their own.
    uint32_t notedCount = hierarchy.HasChangeMessageBit(slot) ? 1 : 0;
    int32_t node = hierarchy.nextIndices[slot];
    for (uint32_t i = 1; i < count; ++i)
    {
        const uint8_t own = bytes[node];
        // The parent's byte is final by now, so flags travel down any depth in one pass. Each
        // descendant also counts as moved, whatever changed above it.
        uint8_t merged = (uint8_t)(own | bytes[hierarchy.parentIndices[node]] | (kPositionChanged | kChangedThroughAncestor));
        if (own != 0)
            merged &= (uint8_t)~kChangedThroughAncestor;
        bytes[node] = merged;
        notedCount += hierarchy.HasChangeMessageBit(node) ? 1 : 0;
        node = hierarchy.nextIndices[node];
    }

    const bool wholeTree = slot == 0;
    if (notedCount == 0)
    {
        // The bytes are cleared even with no listener, since a leftover would pass for the node's
        // own flags in the next walk.
        node = slot;
        for (uint32_t i = 0; i < count; ++i)
        {
            bytes[node] = 0;
            node = hierarchy.nextIndices[node];
        }
        // Only a walk from the root has cleared every node's byte; after a smaller one, nodes
        // elsewhere may still hold deferred flags.
        if (wholeTree)
            hierarchy.deferredFlags = 0;
        return;
    }

    // Noted first, sent afterwards: handlers may change the hierarchy.
    TempMemoryHolder<Noted, 124> noted(notedCount);
    uint32_t n = 0;
    node = slot;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (hierarchy.HasChangeMessageBit(node))
            noted[n++] = Noted{hierarchy.transforms[node], flags | bytes[node]};
        // Reset before any message goes out, so flags that a handler defers on this node are not
        // wiped afterwards.
        bytes[node] = 0;
        node = hierarchy.nextIndices[node];
    }
    if (wholeTree)
        hierarchy.deferredFlags = 0;  // handlers deferring again set it anew
    for (uint32_t i = 0; i < notedCount; ++i)
    {
        GameObject* gameObject = noted[i].transform->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        MessageData data;
        data.SetData(noted[i].flags, ::TypeOf<int>());
        gameObject->SendMessageToComponents(EngineMessages::OnTransformChanged, data);
    }
}

// [SECTION] TransformHierarchyChangeDispatch
TransformHierarchyChangeDispatch::TransformHierarchyChangeDispatch() : m_RegisteredSystems(0)
{
    for (Entry& entry : m_Entries)
        entry = Entry{0, nullptr};
}

int TransformHierarchyChangeDispatch::RegisterSystem(int eventMask, Callback callback)
{
    for (int i = 0; i < kMaxSystems; ++i)
    {
        // A non-zero mask means taken. The class has no way to release an entry, so an index stays
        // with its system.
        if (m_Entries[i].eventMask != 0)
            continue;
        // A mask of 0 would read as a free entry: such a system holds its entry with a bit
        // that no event carries.
        m_Entries[i] = Entry{eventMask != 0 ? eventMask : (int32_t)0x80000000, callback};
        m_RegisteredSystems |= 1u << i;
        return i;
    }
    ErrorString("TransformHierarchyChangeDispatch only supports up to 31 systems");
    return -1;
}

void TransformHierarchyChangeDispatch::SetSystemInterest(TransformHierarchy& hierarchy, int32_t slot, int system, bool on)
{
    if ((uint32_t)system >= (uint32_t)kMaxSystems)
        return;
    const uint32_t bit = 1u << system;
    if (on)
        hierarchy.hierarchySystemInterested[slot] |= bit;
    else
        hierarchy.hierarchySystemInterested[slot] &= ~bit;
}

void TransformHierarchyChangeDispatch::DispatchSubtree(TransformHierarchy& hierarchy, int32_t slot, int event) const
{
    Dispatch(hierarchy, slot, event, false);
}

void TransformHierarchyChangeDispatch::DispatchAncestors(TransformHierarchy& hierarchy, int32_t slot, int event) const
{
    Dispatch(hierarchy, slot, event, true);
}

void TransformHierarchyChangeDispatch::Dispatch(TransformHierarchy& hierarchy, int32_t slot, int event, bool ancestors) const
{
    if (slot < 0 || m_RegisteredSystems == 0)
        return;
    uint32_t length = 0;
    if (ancestors)
    {
        // The node itself counts too: for a grandchild of the root the length is 3.
        for (int32_t node = slot; node != -1; node = hierarchy.parentIndices[node])
            ++length;
    }
    else
    {
        length = hierarchy.deepChildCount[slot];
    }
    TempMemoryHolder<TransformHierarchyHandle, kMaxStackPairs> list(length);
    for (int i = 0; i < kMaxSystems; ++i)
    {
        const Entry& entry = m_Entries[i];
        // One shared bit is enough: event 5 reaches systems registered for 1 as well as those for
        // 4.
        if ((entry.eventMask & event) == 0 || entry.callback == nullptr)
            continue;
        const uint32_t bit = 1u << i;
        int count = 0;
        int32_t node = slot;
        // The length was measured once before the first callback, so callbacks must leave these
        // links as they are while the dispatch runs.
        for (uint32_t k = 0; k < length; ++k)
        {
            if ((hierarchy.hierarchySystemInterested[node] & bit) != 0)
                list[count++] = TransformHierarchyHandle{&hierarchy, node};
            node = ancestors ? hierarchy.parentIndices[node] : hierarchy.nextIndices[node];
        }
        // The same buffer is refilled for the next system, so a callback that needs the handles
        // later has to copy them.
        if (count != 0)
            entry.callback(list.data(), count);
    }
}
