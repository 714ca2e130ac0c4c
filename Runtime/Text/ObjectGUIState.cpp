/*
 * Hands out control IDs that stay the same from one event to the next by matching each request, in
 * order, against the entries kept from earlier passes.
 */
#include "Runtime/Text/ObjectGUIState.h"

void IDList::BeginOnGUI()
{
    navState = kNavCurrentNotMet;
    firstID = lastID = previousID = nextID = -1;
    foundCurrent = false;
    m_Position = 0;
}

int32_t IDList::GetNext(GUIKeyboardState& keyboard, int32_t hint, bool focusable)
{
    const int count = (int)m_IDs.size();
    for (int i = m_Position; i < count; ++i)
    {
        if (m_IDs[i].hint != hint)
            continue;
        // An entry with ID 0 ends the search, and a fresh one is appended.
        if (m_IDs[i].id == 0)
            break;
        m_Position = i + 1;
        return m_IDs[i].id;
    }
    const int32_t id = keyboard.nextControlID++;
    m_IDs.push_back(IDListEntry{hint, id, focusable ? 1 : 0, Rectf(-1, -1, -1, -1)});
    m_Position = (int)m_IDs.size();
    return id;
}

IDListEntry* IDList::GetLastMatched()
{
    return m_Position > 0 && m_Position <= (int)m_IDs.size() ? &m_IDs[m_Position - 1] : nullptr;
}
