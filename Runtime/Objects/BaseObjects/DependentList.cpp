// Dependent lists and links; see DependentList.h.
#include "Runtime/Objects/BaseObjects/DependentList.h"

#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/Object.h"

// Remove resets m_List and m_Index, so a second Unlink does nothing.
void DependentLink::Unlink()
{
    if (m_List != nullptr)
        m_List->Remove(m_Index);
}

DependentList::DependentList(Object* owner) : m_Owner(owner), m_Entries(kMemBaseObject)
{
}

void DependentList::Link(DependentLink& link)
{
    // A link sits in one list at a time. Leaving first also means the size read below is the final
    // one when the link was already in this list; it then moves to the end.
    link.Unlink();
    link.m_List = this;
    link.m_Index = (int32_t)m_Entries.size();
    m_Entries.push_back({nullptr, &link, -1});
}

void DependentList::LinkMutually(DependentList& other)
{
    if (&other == this)
        return;
    // Both sizes are taken before either push, since each entry stores its partner's position:
    // with 2 entries here and 5 there, entry 2 here gets backIndex 5 and entry 5 there gets 2.
    const int32_t here = (int32_t)m_Entries.size();
    const int32_t there = (int32_t)other.m_Entries.size();
    m_Entries.push_back({&other, nullptr, there});
    other.m_Entries.push_back({this, nullptr, here});
}

// Closes the gap with the last entry and repoints that entry's partner, so order is not kept:
// removing 1 of 4 entries at index 1 moves entry 3 there. The removed entry's own partner is left
// to Remove.
void DependentList::RemoveLocal(int index)
{
    const int last = (int)m_Entries.size() - 1;
    if (index != last)
    {
        const Entry moved = m_Entries[last];
        m_Entries[index] = moved;
        if (moved.link != nullptr)
            moved.link->m_Index = index;
        else
            moved.list->m_Entries[moved.backIndex].backIndex = index;
    }
    m_Entries.pop_back();
}

void DependentList::Remove(int index)
{
    // The unsigned comparison also turns away -1, the index of an unlinked link.
    if ((uint32_t)index >= (uint32_t)m_Entries.size())
        return;
    const Entry entry = m_Entries[index];
    if (entry.link != nullptr)
    {
        entry.link->m_List = nullptr;
        entry.link->m_Index = -1;
    }
    else
    {
        // This may rewrite back-indices in this list but moves none of its entries, so index still
        // holds below.
        entry.list->RemoveLocal(entry.backIndex);
    }
    RemoveLocal(index);
}

void DependentList::Clear()
{
    while (!m_Entries.empty())
        Remove((int)m_Entries.size() - 1);
}

Object* DependentList::GetPeerOwner(int index) const
{
    const Entry& entry = m_Entries[index];
    return entry.link != nullptr ? entry.link->GetOwner() : entry.list->GetOwner();
}

void DependentList::SendMessage(const EngineMessage& message, MessageData& data)
{
    // A receiver may unlink itself (or clear this list) while handling the message.
    for (int i = (int)m_Entries.size() - 1; i >= 0; --i)
    {
        // Handlers may have shortened the list by more than one entry.
        if (i >= (int)m_Entries.size())
            continue;
        if (Object* owner = GetPeerOwner(i))
            SendMessageToObject(*owner, message, data);
    }
}

void DependentList::SendMessage(const EngineMessage& message)
{
    MessageData data;
    SendMessage(message, data);
}
