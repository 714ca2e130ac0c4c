#pragma once
// [SECTION] User lists: who uses an object, droppable from either side in constant time.
// An object that must tell its users when it changes or goes away owns an ObjectUserList;
// a user that belongs to at most one such list owns an ObjectUserNode; two objects that
// use each other own one list each, linked mutually. Every link knows where its partner
// sits in the other side's array, so removal is swap-with-last plus one repair.
//
// Invariant, for the link (peer, backIndex) at position i of list L:
//   backIndex == -1: peer is a node with node.list == L and node.index == i;
//   otherwise:       peer is a list whose link at backIndex is (L, i).
//
// Owners clear their node and lists before they are destroyed. Main thread.

#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class Object;
class ObjectUserList;
struct EngineMessage;

// One membership of an object in at most one list.
class ObjectUserNode
{
public:
    explicit ObjectUserNode(Object* owner) : m_Owner(owner) {}
    ~ObjectUserNode() { Clear(); }
    ObjectUserNode(const ObjectUserNode&) = delete;
    ObjectUserNode& operator=(const ObjectUserNode&) = delete;

    // Leaves the list it is in, if any.
    void Clear();

    Object* GetOwner() const { return m_Owner; }
    ObjectUserList* GetList() const { return m_List; }
    int32_t GetIndex() const { return m_Index; }
    bool IsInList() const { return m_List != nullptr; }

private:
    friend class ObjectUserList;

    Object* m_Owner;
    ObjectUserList* m_List = nullptr;
    int32_t m_Index = -1;
};

class ObjectUserList
{
public:
    struct Link
    {
        void* peer;         // an ObjectUserNode (backIndex -1) or an ObjectUserList
        int32_t backIndex;  // position of the partner link in the peer list; -1 for a node
        uint32_t sentInWalk;  // the last SendMessage walk that reached it (0: none)

        bool IsNode() const { return backIndex == -1; }
        ObjectUserNode* GetNode() const { return static_cast<ObjectUserNode*>(peer); }
        ObjectUserList* GetList() const { return static_cast<ObjectUserList*>(peer); }
    };

    ObjectUserList(Object* owner, MemLabelIdentifier label) : m_Owner(owner), m_Entries(label) {}
    ~ObjectUserList() { Clear(); }
    ObjectUserList(const ObjectUserList&) = delete;
    ObjectUserList& operator=(const ObjectUserList&) = delete;

    // Moves the node here (out of the list it was in) and appends it.
    void AddUser(ObjectUserNode& node);
    // Links this list and other both ways; a list is not linked to itself.
    void AddMutualLink(ObjectUserList& other);
    // Removes one link by swapping the last one into its place; out of range ignored.
    void RemoveAt(int32_t index);
    // Drops every link on both sides, then frees the storage.
    void Clear();
    void Reserve(int32_t count);
    // Sends the message to the owner of every peer, last link first. A receiver may change
    // the list: links removed meanwhile are skipped, links added meanwhile are not reached,
    // and a link that removal swaps into a lower position is not reached a second time.
    void SendMessage(const EngineMessage& message);

    Object* GetOwner() const { return m_Owner; }
    int32_t Size() const { return (int32_t)m_Entries.size(); }
    const Link& operator[](int32_t index) const { return m_Entries[(size_t)index]; }
    // The owner of the link's peer.
    Object* GetPeerOwner(int32_t index) const;

private:
    void Append(void* peer, int32_t backIndex);

    Object* m_Owner;
    dynamic_array<Link, 8> m_Entries;
};
