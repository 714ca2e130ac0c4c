#pragma once
// [SECTION] Dependent lists: how an asset reaches the objects that use it.
// A DependentList belongs to one engine object. Each entry points at a peer: another
// DependentList (linked both ways; the entry keeps the index of its back-entry in the
// peer's array) or a DependentLink (one way; back-index -1, the link keeps its own
// position here). Removing an entry moves the last entry into the gap and fixes the moved
// entry's back-reference, so every operation is constant time per entry. Messages go to the
// peers' owners from the last entry to the first. Main thread only.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

class Object;
class DependentList;
struct EngineMessage;
struct MessageData;

// A one-way membership of its owner in at most one DependentList.
class DependentLink
{
public:
    explicit DependentLink(Object* owner) : m_Owner(owner) {}
    ~DependentLink() { Unlink(); }
    DependentLink(const DependentLink&) = delete;
    DependentLink& operator=(const DependentLink&) = delete;

    // Removes its entry from the list it is linked into; nothing when unlinked.
    void Unlink();

    Object* GetOwner() const { return m_Owner; }
    DependentList* GetList() const { return m_List; }
    int GetIndex() const { return m_Index; }  // -1 when unlinked
    bool IsLinked() const { return m_List != nullptr; }

private:
    friend class DependentList;
    Object* m_Owner;
    DependentList* m_List = nullptr;
    int32_t m_Index = -1;
};

class DependentList
{
public:
    explicit DependentList(Object* owner);
    ~DependentList() { Clear(); }
    DependentList(const DependentList&) = delete;
    DependentList& operator=(const DependentList&) = delete;

    // Links the link into this list, taking it out of any list it was in first.
    void Link(DependentLink& link);
    // Each list gains an entry pointing at the other. Linking a list with itself does nothing.
    void LinkMutually(DependentList& other);
    // Removes entry i (the last entry moves into its place); the peer loses its back-entry
    // or becomes unlinked. Nothing for an index out of range.
    void Remove(int index);
    // Removes every entry from both sides.
    void Clear();
    // Sends the message to every peer's owner, last entry first.
    void SendMessage(const EngineMessage& message, MessageData& data);
    void SendMessage(const EngineMessage& message);

    Object* GetOwner() const { return m_Owner; }
    int GetCount() const { return (int)m_Entries.size(); }
    // The peer of entry i: a list or a link (the other is null).
    DependentList* GetListPeer(int index) const { return m_Entries[index].list; }
    DependentLink* GetLinkPeer(int index) const { return m_Entries[index].link; }
    int GetBackIndex(int index) const { return m_Entries[index].backIndex; }
    Object* GetPeerOwner(int index) const;

private:
    struct Entry
    {
        DependentList* list;  // list peer, or null
        DependentLink* link;  // link peer, or null
        int32_t backIndex;    // index of the back-entry in list's entries; -1 for a link
    };

    // Removes entry i here only, fixing the back-reference of the entry moved into its place.
    void RemoveLocal(int index);

    Object* m_Owner;
    dynamic_array<Entry> m_Entries;
};
