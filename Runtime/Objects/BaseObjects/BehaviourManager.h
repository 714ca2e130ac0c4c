#pragma once
// [SECTION] The update managers: ordered lists of behaviours walked once per phase.
// BehaviourManager (Update), FixedBehaviourManager (each fixed step), LateBehaviourManager
// (LateUpdate). Each keeps, per queue index (ascending; a script's execution order, -1 for
// the physics and cloth members), an active and a pending list. A list is an array of
// entries (the node and its behaviour), so that a walk reads the behaviours in order from
// contiguous memory and can fetch the next ones ahead; a node knows its list and entry.
// A walk first moves every pending list behind its active list, then calls the active
// entries in order, so that the calls may add, remove, enable and disable behaviours:
//   added or re-enabled during a walk   waits in the pending list for the next walk
//   removed before its turn             is not called (its entry was cleared)
//   removing the one being called       only clears its entry; the walk goes on
// Cleared entries are squeezed out when the next walk starts. Order within an index is the
// order of adding. Adding and removing cost constant time (an array grows now and then),
// walking constant time per behaviour.
//
// Sections: nodes, the managers, the process managers.

#include <stdint.h>

class Behaviour;
struct BehaviourList;

// [SECTION] Nodes
// One per manager a behaviour can join, held by the behaviour. A node in no list has no
// list; the behaviour is its owner.
struct BehaviourListNode
{
    Behaviour* behaviour;
    BehaviourList* list = nullptr;
    uint32_t index = 0;  // its entry in list

    explicit BehaviourListNode(Behaviour* owner = nullptr) : behaviour(owner) {}
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsLinked() const { return list != nullptr; }
    // Takes the node out of whatever list holds it.
    void Unlink();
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
    // queue index (whose lists are made on first use).
    void AddBehaviour(BehaviourListNode& node, int32_t queueIndex);
    // Unlinks the node when it is linked; the index's lists stay.
    void RemoveBehaviour(BehaviourListNode& node);

    // Moves every pending list, in order, behind its active list, squeezing out cleared
    // entries. Nothing while a walk of this manager runs.
    void IntegratePending();

    // Members (active and pending) under every index.
    int GetMemberCount() const;

    // The walk of Update with a call of one's own: visit(behaviour, context) on each member
    // in order, under the same rules (members added meanwhile wait for the next walk).
    void VisitMembers(void (*visit)(Behaviour& behaviour, void* context), void* context);

protected:
    typedef void (Behaviour::*Hook)();
    // The walk of Update over the manager's hook (a constant, so each call is a plain
    // virtual call).
    template<Hook hook>
    void WalkLists();

private:
    struct IndexMap;  // queue index -> its active and pending lists, ascending

    IndexMap* m_Lists;
    int32_t m_WalkDepth;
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

// The render manager's list of behaviours with a render-object call (one queue index).
class RenderObjectBehaviourManager : public BaseBehaviourManager
{
public:
    // Behaviour::RenderObject on every member.
    void Update() override;
};

// [SECTION] The process managers: made by the Behaviour class's initialiser, freed by its
// clean-up (start-up to shutdown); null outside that span.
void CreateBehaviourManagers();
// Unlinks whatever is still listed before freeing the lists.
void DestroyBehaviourManagers();
BehaviourManager* GetBehaviourManager();
FixedBehaviourManager* GetFixedBehaviourManager();
LateBehaviourManager* GetLateBehaviourManager();
