#pragma once
// [SECTION] JoystickRegistry: stable joystick numbers for external game controllers, by
// name. A controller's number is its registration index + 1 (1..11 reach the input
// manager's key codes and joystick rows). Entries are never removed: a controller that
// disappears stays registered with its connected flag cleared and keeps its number.
// Main thread only.

#include <vector>

#include "Runtime/Core/Managers/InputContainers.h"
#include "Runtime/Core/Managers/TimeSinceStartup.h"
#include "Runtime/Core/Utilities/CoreString.h"

class JoystickRegistry
{
public:
    struct Entry
    {
        core::string name;
        bool connected;
    };

    // clock: the real-time source of the refresh interval; null means GetTimeSinceStartup.
    explicit JoystickRegistry(RealTimeFunction clock = nullptr);

    // The index of the entry named name (byte for byte). When absent: with add, a new
    // connected entry and its index; else -1. -1 for a null name. Every call that answers
    // an index refreshes the connected names when more than a second of real time has
    // passed since the last refresh (the first such call always does).
    int RegisterJoystick(const char* name, bool add);
    // Sets the flag of every entry with that name.
    void SetJoystickConnected(const char* name, bool connected);

    const InputVector<Entry>& GetRegisteredJoysticks() const { return m_Joysticks; }
    // The names the host reported at the last refresh.
    const std::vector<core::string>& GetConnectedNames() const { return m_ConnectedNames; }

private:
    void RefreshIfDue();

    RealTimeFunction m_Clock;
    double m_LastRefresh;  // real time of the last refresh
    std::vector<core::string> m_ConnectedNames;
    InputVector<Entry> m_Joysticks;
};

// The process registry (an unnamed holder, Input label); made on first use if the
// registrar's initialisers have not run yet.
JoystickRegistry& GetJoystickRegistry();
