/*
 * Holds GUI events in arrival order until they are popped or removed. Each event owns a private
 * copy of its command name, so passing one in or out of the queue duplicates the text. Pointers
 * handed out by the lookups refer to the queue's own elements and should not be kept across a
 * change to it.
 */
#include "Runtime/Core/Managers/GUIEventManager.h"

#include <string.h>

#include "Runtime/Core/Managers/StaticHolder.h"

namespace
{
    MORVA_STATIC_HOLDER(GUIEventManager, s_GUIEventManager, kMemInput, 16, "GUIEventManager", "");

    char* DuplicateText(const char* text)
    {
        // Null stays null, while "" becomes a one-byte copy, so the two remain distinct.
        if (text == nullptr)
            return nullptr;
        const size_t length = strlen(text);
        char* copy = static_cast<char*>(AllocateOrAbort(length + 1, 16, kMemInput, __FILE__, __LINE__));
        memcpy(copy, text, length + 1);
        return copy;
    }
}

GUIEvent::GUIEvent(const GUIEvent& other)
    : type(other.type), mousePosition(other.mousePosition), delta(other.delta), button(other.button),
      modifiers(other.modifiers), pressure(other.pressure), clickCount(other.clickCount), character(other.character),
      keyCode(other.keyCode), displayIndex(other.displayIndex), commandName(DuplicateText(other.commandName))
{
}

GUIEvent& GUIEvent::operator=(const GUIEvent& other)
{
    if (this == &other)
        return *this;
    SetCommandName(other.commandName);
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    displayIndex = other.displayIndex;
    return *this;
}

GUIEvent::~GUIEvent()
{
    FreeWithLabel(commandName, kMemInput);
}

void GUIEvent::Init(int display)
{
    // Frees the former text, so Init needs an already constructed event.
    SetCommandName(nullptr);
    type = kGUIEventUnset;
    mousePosition = Vector2f(0, 0);
    delta = Vector2f(0, 0);
    button = 0;
    modifiers = 0;
    pressure = 0;
    clickCount = 0;
    character = 0;
    keyCode = 0;
    displayIndex = display;
}

void GUIEvent::SetCommandName(const char* name)
{
    // Copied before the old text is freed, since name may point into that very text.
    char* copy = DuplicateText(name);
    FreeWithLabel(commandName, kMemInput);
    commandName = copy;
}

void GUIEventManager::QueueEvent(const GUIEvent& event)
{
    m_Events.push_back(event);
}

bool GUIEventManager::PopFront(GUIEvent& out)
{
    if (m_Events.empty())
        return false;
    // Assignment makes out's own copy of the text before pop_front destroys the element. On an
    // empty queue out is left untouched.
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

const GUIEvent* GUIEventManager::GetEvent(int index) const
{
    if (index < 0 || index >= (int)m_Events.size())
        return nullptr;
    return &m_Events[(size_t)index];
}

void GUIEventManager::RemoveEvent(int index)
{
    if (index < 0 || index >= (int)m_Events.size())
        return;
    // Later events move down by one: after removing index 1, the former index 2 is at 1.
    m_Events.erase(m_Events.begin() + index);
}

const GUIEvent* GUIEventManager::FindLastEventOfDisplay(int displayIndex) const
{
    // Walks from the newest event back, so the first match is the latest one.
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it)
    {
        if (it->displayIndex == displayIndex)
            return &*it;
    }
    return nullptr;
}

GUIEventManager& GetGUIEventManager()
{
    return *s_GUIEventManager.Get();
}
