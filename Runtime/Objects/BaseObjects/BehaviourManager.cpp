#include "Runtime/Objects/BaseObjects/BehaviourManager.h"

#include <map>

#include "Runtime/Objects/BaseObjects/Behaviour.h"

namespace
{
    BehaviourManager* s_BehaviourManager = nullptr;
    FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
    LateBehaviourManager* s_LateBehaviourManager = nullptr;

    bool IsEmpty(const BehaviourListNode& head)
    {
        return head.next == &head;
    }

    void Append(BehaviourListNode& head, BehaviourListNode& node)
    {
        BehaviourListNode* last = head.previous;
        node.previous = last;
        node.next = &head;
        last->next = &node;
        head.previous = &node;
    }

    // Moves every node of from, in order, behind the nodes of to.
    void SpliceAll(BehaviourListNode& from, BehaviourListNode& to)
    {
        if (IsEmpty(from))
            return;
        BehaviourListNode* first = from.next;
        BehaviourListNode* last = from.previous;
        BehaviourListNode* tail = to.previous;
        tail->next = first;
        first->previous = tail;
        last->next = &to;
        to.previous = last;
        from.next = from.previous = &from;
    }

    // Leaves every node of the list unlinked.
    void UnlinkAll(BehaviourListNode& head)
    {
        while (!IsEmpty(head))
            head.next->Unlink();
    }

    int CountNodes(const BehaviourListNode& head)
    {
        int count = 0;
        for (const BehaviourListNode* node = head.next; node != &head; node = node->next)
            ++count;
        return count;
    }
}

// [SECTION] BaseBehaviourManager
struct BaseBehaviourManager::IndexMap
{
    struct Lists
    {
        BehaviourListNode active;
        BehaviourListNode pending;
        Lists()
        {
            active.previous = active.next = &active;
            pending.previous = pending.next = &pending;
        }
    };
    std::map<int32_t, Lists*> lists;
};

BaseBehaviourManager::BaseBehaviourManager() : m_Lists(new IndexMap)
{
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& entry : m_Lists->lists)
    {
        UnlinkAll(entry.second->active);
        UnlinkAll(entry.second->pending);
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
    Append(lists->pending, node);
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node)
{
    node.Unlink();
}

void BaseBehaviourManager::IntegratePending()
{
    for (auto& entry : m_Lists->lists)
        SpliceAll(entry.second->pending, entry.second->active);
}

int BaseBehaviourManager::GetMemberCount() const
{
    int count = 0;
    for (const auto& entry : m_Lists->lists)
        count += CountNodes(entry.second->active) + CountNodes(entry.second->pending);
    return count;
}

void BaseBehaviourManager::WalkLists(Hook hook)
{
    IntegratePending();
    // A hook may add a queue index: map iterators stay valid, and a new index has nothing
    // active before the next walk.
    for (auto& entry : m_Lists->lists)
    {
        BehaviourListNode& active = entry.second->active;
        // The safe walk: the nodes still to visit sit in a private list; a node removed
        // from it before its turn is never reached.
        BehaviourListNode remaining;
        remaining.previous = remaining.next = &remaining;
        SpliceAll(active, remaining);
        while (!IsEmpty(remaining))
        {
            // The first node moves straight back behind the active list's last one.
            BehaviourListNode* node = remaining.next;
            BehaviourListNode* after = node->next;
            remaining.next = after;
            after->previous = &remaining;
            Append(active, *node);
            (node->behaviour->*hook)();
        }
    }
}

// [SECTION] The three managers
void BehaviourManager::Update()
{
    WalkLists(&Behaviour::Update);
}

void FixedBehaviourManager::Update()
{
    WalkLists(&Behaviour::FixedUpdate);
}

void LateBehaviourManager::Update()
{
    WalkLists(&Behaviour::LateUpdate);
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
