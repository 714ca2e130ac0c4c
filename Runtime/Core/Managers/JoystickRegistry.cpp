/*
 * Assigns each controller name a fixed index by linear search and, whenever a look-up succeeds,
 * may re-read the host's list of connected names. That list and the entries' connected flags are
 * separate: a refresh leaves the flags alone, and after registration only SetJoystickConnected
 * changes them.
 */
#include "Runtime/Core/Managers/JoystickRegistry.h"

#include <string.h>

#include "Platform/Host/HostInput.h"
#include "Runtime/Core/Managers/StaticHolder.h"

namespace
{
    MORVA_STATIC_HOLDER(JoystickRegistry, s_JoystickRegistry, kMemInput, 16, "", "");

    // Before any refresh: far enough in the past that the first use refreshes.
    const double kNeverRefreshed = -2.0;
    const double kRefreshInterval = 1.0;

    bool SameName(const core::string& name, const char* text)
    {
        const size_t length = strlen(text);
        return name.size() == length && memcmp(name.data(), text, length) == 0;
    }
}

JoystickRegistry::JoystickRegistry(RealTimeFunction clock)
    : m_Clock(clock != nullptr ? clock : &GetTimeSinceStartup), m_LastRefresh(kNeverRefreshed)
{
}

int JoystickRegistry::RegisterJoystick(const char* name, bool add)
{
    if (name == nullptr)
        return -1;
    int index = -1;
    for (size_t i = 0; i < m_Joysticks.size(); ++i)
    {
        if (SameName(m_Joysticks[i].name, name))
        {
            index = (int)i;
            break;
        }
    }
    if (index < 0)
    {
        if (!add)
            return -1;
        // Growing the vector may move its entries, so keep the returned index rather than a
        // pointer to an entry.
        m_Joysticks.push_back(Entry{core::string(name, kMemInput), true});
        index = (int)m_Joysticks.size() - 1;
    }
    RefreshIfDue();
    return index;
}

void JoystickRegistry::SetJoystickConnected(const char* name, bool connected)
{
    if (name == nullptr)
        return;
    for (Entry& entry : m_Joysticks)
    {
        if (SameName(entry.name, name))
            entry.connected = connected;
    }
}

void JoystickRegistry::RefreshIfDue()
{
    const double now = m_Clock();
    // From the initial -2, a clock reading of 0 gives a difference of 2 and refreshes at once; a
    // difference of exactly 1 does not.
    if (now - m_LastRefresh <= kRefreshInterval)
        return;
    GetJoystickNames(m_ConnectedNames);
    m_LastRefresh = now;
}

JoystickRegistry& GetJoystickRegistry()
{
    return *s_JoystickRegistry.Get();
}
