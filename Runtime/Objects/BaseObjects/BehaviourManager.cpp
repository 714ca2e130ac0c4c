#include "Runtime/Objects/BaseObjects/BehaviourManager.h"

#include <map>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"

// [SECTION] Lists
struct BehaviourList
{
    struct Entry
    {
        BehaviourListNode* node;  // null: cleared
        Behaviour* behaviour;
    };

    dynamic_array<Entry> entries{kMemBaseObject};
    uint32_t cleared = 0;

    uint32_t GetCount() const { return (uint32_t)entries.size() - cleared; }

    void Append(BehaviourListNode& node)
    {
        node.list = this;
        node.index = (uint32_t)entries.size();
        entries.push_back(Entry{&node, node.behaviour});
    }

    void Clear(uint32_t index)
    {
        entries[index] = Entry{nullptr, nullptr};
        ++cleared;
    }

    // Closes the gaps, keeping the order.
    void Squeeze()
    {
        if (cleared == 0)
            return;
        uint32_t kept = 0;
        for (uint32_t i = 0; i < entries.size(); ++i)
        {
            const Entry entry = entries[i];
            if (entry.node == nullptr)
                continue;
            entry.node->index = kept;
            entries[kept++] = entry;
        }
        entries.resize_without_fill(kept);
        cleared = 0;
    }

    // Appends every entry of from, in order, and empties it.
    void TakeAll(BehaviourList& from)
    {
        for (const Entry& entry : from.entries)
        {
            if (entry.node != nullptr)
                Append(*entry.node);
        }
        from.entries.clear();
        from.cleared = 0;
    }

    void UnlinkAll()
    {
        for (const Entry& entry : entries)
        {
            if (entry.node != nullptr)
                entry.node->list = nullptr;
        }
        entries.clear();
        cleared = 0;
    }
};

void BehaviourListNode::Unlink()
{
    if (list == nullptr)
        return;
    list->Clear(index);
    list = nullptr;
}

namespace
{
    BehaviourManager* s_BehaviourManager = nullptr;
    FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
    LateBehaviourManager* s_LateBehaviourManager = nullptr;

    // How far ahead of the call a walk fetches a behaviour's first two cache lines (the
    // object's header and the fields that follow its base), and how far ahead it fetches the
    // managed object the call reaches through the wrapper (read from the lines fetched
    // earlier). Behaviours and managed objects are allocated apart, so each call would
    // otherwise wait on memory two or three times.
    constexpr uint32_t kFetchAhead = 16;
    constexpr uint32_t kFetchWrapperAhead = 8;

    typedef BehaviourList::Entry Entry;

    // Fetches what the call of entries[i] will read, kFetchAhead and kFetchWrapperAhead calls
    // early. Prefetching a cleared entry's null pointer is harmless; its wrapper is not read.
    inline void FetchAhead(const Entry* entries, uint32_t i)
    {
        const char* ahead = reinterpret_cast<const char*>(entries[i + kFetchAhead].behaviour);
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + 64);
        // A listed entry is a live behaviour (removal clears it), so its wrapper may be read.
        if (const Behaviour* soon = entries[i + kFetchWrapperAhead].behaviour)
            __builtin_prefetch(soon->GetManagedWrapper().LoadStrongObject());
    }
}

// [SECTION] BaseBehaviourManager
struct BaseBehaviourManager::IndexMap
{
    struct Lists
    {
        BehaviourList active;
        BehaviourList pending;
    };
    std::map<int32_t, Lists*> lists;
};

BaseBehaviourManager::BaseBehaviourManager() : m_Lists(new IndexMap), m_WalkDepth(0)
{
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& entry : m_Lists->lists)
    {
        entry.second->active.UnlinkAll();
        entry.second->pending.UnlinkAll();
        delete entry.second;
    }
    delete m_Lists;
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int32_t queueIndex)
{
    IndexMap::Lists*& lists = m_Lists->lists[queueIndex];
    if (lists == nullptr)
        lists = new IndexMap::Lists;
    node.Unlink();
    lists->pending.Append(node);
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node)
{
    node.Unlink();
}

void BaseBehaviourManager::IntegratePending()
{
    // A walk under way reads its active lists by position.
    if (m_WalkDepth != 0)
        return;
    for (auto& entry : m_Lists->lists)
    {
        entry.second->active.Squeeze();
        entry.second->active.TakeAll(entry.second->pending);
    }
}

int BaseBehaviourManager::GetMemberCount() const
{
    int count = 0;
    for (const auto& entry : m_Lists->lists)
        count += (int)(entry.second->active.GetCount() + entry.second->pending.GetCount());
    return count;
}

template<BaseBehaviourManager::Hook hook>
void BaseBehaviourManager::WalkLists()
{
    IntegratePending();
    ++m_WalkDepth;
    // A hook may add a queue index: map iterators stay valid, and a new index has nothing
    // active before the next walk. Active lists neither grow nor move during the walk (new
    // members go to the pending lists), so positions stay valid; a removal clears an entry.
    for (auto& entry : m_Lists->lists)
    {
        BehaviourList& active = entry.second->active;
        const Entry* entries = active.entries.data();
        const uint32_t count = (uint32_t)active.entries.size();
        const uint32_t fetched = count > kFetchAhead ? count - kFetchAhead : 0;
        uint32_t i = 0;
        for (; i < fetched; ++i)
        {
            FetchAhead(entries, i);
            if (Behaviour* behaviour = entries[i].behaviour)
                (behaviour->*hook)();
        }
        for (; i < count; ++i)
        {
            if (Behaviour* behaviour = entries[i].behaviour)
                (behaviour->*hook)();
        }
    }
    --m_WalkDepth;
}

void BaseBehaviourManager::VisitMembers(void (*visit)(Behaviour& behaviour, void* context), void* context)
{
    IntegratePending();
    ++m_WalkDepth;
    for (auto& entry : m_Lists->lists)
    {
        BehaviourList& active = entry.second->active;
        const uint32_t count = (uint32_t)active.entries.size();
        for (uint32_t i = 0; i < count; ++i)
        {
            if (Behaviour* behaviour = active.entries[i].behaviour)
                visit(*behaviour, context);
        }
    }
    --m_WalkDepth;
}

// [SECTION] The three managers
void BehaviourManager::Update()
{
    WalkLists<&Behaviour::Update>();
}

void FixedBehaviourManager::Update()
{
    WalkLists<&Behaviour::FixedUpdate>();
}

void LateBehaviourManager::Update()
{
    WalkLists<&Behaviour::LateUpdate>();
}

void RenderObjectBehaviourManager::Update()
{
    WalkLists<&Behaviour::RenderObject>();
}

// [SECTION] The process managers
void CreateBehaviourManagers()
{
    if (s_BehaviourManager == nullptr)
        s_BehaviourManager = new BehaviourManager;
    if (s_FixedBehaviourManager == nullptr)
        s_FixedBehaviourManager = new FixedBehaviourManager;
    if (s_LateBehaviourManager == nullptr)
        s_LateBehaviourManager = new LateBehaviourManager;
}

void DestroyBehaviourManagers()
{
    delete s_BehaviourManager;
    delete s_FixedBehaviourManager;
    delete s_LateBehaviourManager;
    s_BehaviourManager = nullptr;
    s_FixedBehaviourManager = nullptr;
    s_LateBehaviourManager = nullptr;
}

BehaviourManager* GetBehaviourManager()
{
    return s_BehaviourManager;
}

FixedBehaviourManager* GetFixedBehaviourManager()
{
    return s_FixedBehaviourManager;
}

LateBehaviourManager* GetLateBehaviourManager()
{
    return s_LateBehaviourManager;
}
