#include "Platform/Host/HostInput.h"
#include "Platform/Host/HostInputStandIn.h"

#include <string.h>

namespace
{
    // Main-thread state in constant-initialised static storage: reading allocates nothing.
    TouchRecord s_Touches[kHostStandInMaxTouches];
    int s_TouchCount;
    char s_JoystickNames[kHostStandInMaxJoysticks][kHostStandInJoystickNameCapacity];
    int s_JoystickCount;
    int s_JoystickNamesCalls;

    int ClampCount(int count, int capacity)
    {
        return count < 0 ? 0 : (count > capacity ? capacity : count);
    }
}

int GetTouchCount()
{
    return s_TouchCount;
}

bool GetTouchRecord(int index, TouchRecord& out)
{
    if (index < 0 || index >= s_TouchCount)
        return false;
    out = s_Touches[index];
    return true;
}

int CountActiveNonIndirectTouches()
{
    int count = 0;
    for (int i = 0; i < s_TouchCount; ++i)
    {
        const TouchRecord& touch = s_Touches[i];
        if (touch.phase != TouchRecord::kEnded && touch.phase != TouchRecord::kCancelled &&
            touch.type != TouchRecord::kIndirect)
            ++count;
    }
    return count;
}

void GetJoystickNames(std::vector<core::string>& names)
{
    ++s_JoystickNamesCalls;
    names.clear();
    for (int i = 0; i < s_JoystickCount; ++i)
        names.emplace_back(s_JoystickNames[i]);
}

void HostStandInSetTouches(const TouchRecord* touches, int count)
{
    s_TouchCount = touches != nullptr ? ClampCount(count, kHostStandInMaxTouches) : 0;
    if (s_TouchCount != 0)
        memcpy(s_Touches, touches, sizeof(TouchRecord) * (size_t)s_TouchCount);
}

void HostStandInClearTouches()
{
    s_TouchCount = 0;
}

void HostStandInSetJoystickNames(const char* const* names, int count)
{
    s_JoystickCount = names != nullptr ? ClampCount(count, kHostStandInMaxJoysticks) : 0;
    for (int i = 0; i < s_JoystickCount; ++i)
    {
        const char* name = names[i] != nullptr ? names[i] : "";
        const size_t length = strnlen(name, kHostStandInJoystickNameCapacity - 1);
        memcpy(s_JoystickNames[i], name, length);
        s_JoystickNames[i][length] = 0;
    }
}

int HostStandInGetJoystickNamesCallCount()
{
    return s_JoystickNamesCalls;
}

void HostStandInResetJoystickNamesCallCount()
{
    s_JoystickNamesCalls = 0;
}
