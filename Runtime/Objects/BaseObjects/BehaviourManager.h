#pragma once
// [SECTION] The update managers: ordered lists of behaviours walked once per phase.
// BehaviourManager (Update), FixedBehaviourManager (each fixed step), LateBehaviourManager
// (LateUpdate). Each keeps, per queue index (ascending; a script's execution order, -1 for
// the physics and cloth members), an active and a pending circular list of intrusive
// nodes. A walk first moves every pending list behind its active list, then walks each
// active list through a private list, so that the calls may add, remove, enable and
// disable behaviours:
//   added or re-enabled during a walk   waits in the pending list for the next walk
//   removed before its turn             is not called (its node left the private list)
//   removing the one being called       only unlinks it; the walk goes on
// Order within an index is the order of adding. Adding, removing and walking cost constant
// time per behaviour and allocate nothing but the two list heads of a new index.
//
// Sections: nodes, the managers, the process managers.

#include <stdint.h>

class Behaviour;

// [SECTION] Nodes
// One per manager a behaviour can join, held by the behaviour. A node in no list has null
// links; a list head is a node without behaviour linked to itself when empty.
struct BehaviourListNode
{
    BehaviourListNode* previous = nullptr;
    BehaviourListNode* next = nullptr;
    Behaviour* behaviour;

    explicit BehaviourListNode(Behaviour* owner = nullptr) : behaviour(owner) {}
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsLinked() const { return next != nullptr; }
    // Takes the node out of whatever list holds it and clears its links.
    void Unlink()
    {
        if (next == nullptr)
            return;
        previous->next = next;
        next->previous = previous;
        previous = nullptr;
        next = nullptr;
    }
};

// [SECTION] The managers
class BaseBehaviourManager
{
public:
    BaseBehaviourManager();
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // Walks the lists calling the manager's hook on each behaviour.
    virtual void Update() = 0;

    // Unlinks the node from any list it is in, then appends it to the pending list of the
    // queue index (whose heads are made on first use).
    void AddBehaviour(BehaviourListNode& node, int32_t queueIndex);
    // Unlinks the node when it is linked; the index's heads stay.
    void RemoveBehaviour(BehaviourListNode& node);

    // Moves every pending list, in order, behind its active list.
    void IntegratePending();

    // Members (active and pending) under every index; for checks.
    int GetMemberCount() const;

protected:
    typedef void (Behaviour::*Hook)();
    // The walk of Update over the manager's hook.
    void WalkLists(Hook hook);

private:
    struct IndexMap;  // queue index -> its active and pending heads, ascending

    IndexMap* m_Lists;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    // Behaviour::Update on every member.
    void Update() override;
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    // Behaviour::FixedUpdate on every member.
    void Update() override;
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    // Behaviour::LateUpdate on every member.
    void Update() override;
};

// [SECTION] The process managers: made by the Behaviour class's initialiser, freed by its
// clean-up (start-up to shutdown); null outside that span.
void CreateBehaviourManagers();
// Unlinks whatever is still listed before freeing the heads.
void DestroyBehaviourManagers();
BehaviourManager* GetBehaviourManager();
FixedBehaviourManager* GetFixedBehaviourManager();
LateBehaviourManager* GetLateBehaviourManager();
