#include "Runtime/Core/Objects/ObjectUserList.h"

#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/Object.h"

void ObjectUserNode::Clear()
{
    if (m_List != nullptr)
        m_List->RemoveAt(m_Index);
    m_List = nullptr;
    m_Index = -1;
}

void ObjectUserList::Append(void* peer, int32_t backIndex)
{
    m_Entries.push_back(Link{peer, backIndex, 0});
}

void ObjectUserList::AddUser(ObjectUserNode& node)
{
    node.Clear();
    node.m_List = this;
    node.m_Index = Size();
    Append(&node, -1);
}

void ObjectUserList::AddMutualLink(ObjectUserList& other)
{
    // Both links would sit in one array and each removal would move the other.
    if (&other == this)
        return;
    const int32_t thisIndex = Size();
    Append(&other, other.Size());
    other.Append(this, thisIndex);
}

void ObjectUserList::RemoveAt(int32_t index)
{
    const int32_t last = Size() - 1;
    if (index < 0 || index > last)
        return;
    if (index != last)
    {
        const Link moved = m_Entries[(size_t)last];
        m_Entries[(size_t)index] = moved;
        if (moved.IsNode())
            moved.GetNode()->m_Index = index;
        else
            moved.GetList()->m_Entries[(size_t)moved.backIndex].backIndex = index;
    }
    m_Entries.pop_back();
}

void ObjectUserList::Clear()
{
    // A peer list's removal may repair the back index of one of our later links, never our
    // count, so each link is read afresh.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Link link = m_Entries[i];
        if (link.IsNode())
        {
            ObjectUserNode* node = link.GetNode();
            node->m_List = nullptr;
            node->m_Index = -1;
        }
        else
        {
            link.GetList()->RemoveAt(link.backIndex);
        }
    }
    m_Entries.free_memory();
}

void ObjectUserList::Reserve(int32_t count)
{
    if (count > 0)
        m_Entries.reserve((size_t)count);
}

Object* ObjectUserList::GetPeerOwner(int32_t index) const
{
    const Link& link = m_Entries[(size_t)index];
    return link.IsNode() ? link.GetNode()->GetOwner() : link.GetList()->GetOwner();
}

void ObjectUserList::SendMessage(const EngineMessage& message)
{
    // Removal swaps the last link, which the walk has already passed, into the freed
    // position; the walk's stamp travels with it, so it is passed over there.
    static uint32_t s_LastWalk = 0;
    if (++s_LastWalk == 0)
        s_LastWalk = 1;
    const uint32_t walk = s_LastWalk;

    int32_t remaining = Size();
    while (remaining > 0)
    {
        Link& link = m_Entries[(size_t)(remaining - 1)];
        if (link.sentInWalk != walk)
        {
            link.sentInWalk = walk;
            if (Object* receiver = GetPeerOwner(remaining - 1))
            {
                MessageData data;
                SendMessageToObject(*receiver, message, data);
            }
        }
        const int32_t count = Size();
        remaining = count < remaining - 1 ? count : remaining - 1;
    }
}
