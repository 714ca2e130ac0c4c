#include "Classes/Morva/DeviceFacts.h"

#include <stdlib.h>

#include "Platform/Host/HostDeviceProfile.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace
{
    bool s_VersionRead = false;
    core::string s_SystemVersion;
    int32_t s_ProcessorCount = -1;

    // The number at the start of the part and where the next part begins.
    long long ReadPart(const char*& text)
    {
        long long value = 0;
        while (*text >= '0' && *text <= '9')
        {
            if (value < 1000000000000LL)
                value = value * 10 + (*text - '0');
            ++text;
        }
        while (*text != 0 && *text != '.')
            ++text;
        if (*text == '.')
            ++text;
        return value;
    }
}

const char* DeviceSystemVersion()
{
    if (!s_VersionRead)
    {
        s_VersionRead = true;
        s_SystemVersion = host::GetDeviceProfile().systemVersion;
    }
    return s_SystemVersion.empty() ? nullptr : s_SystemVersion.c_str();
}

int32_t DeviceProcessorCount()
{
    if (s_ProcessorCount <= 0)
    {
        const int32_t profile = host::GetDeviceProfile().processorCount;
        s_ProcessorCount = profile > 0 ? profile : GetProcessorCount();
        if (s_ProcessorCount < 1)
            s_ProcessorCount = 1;
    }
    return s_ProcessorCount;
}

void ForgetDeviceFacts()
{
    s_VersionRead = false;
    s_SystemVersion.clear();
    s_ProcessorCount = -1;
}

int CompareVersionStrings(const char* a, const char* b)
{
    const char* left = a != nullptr ? a : "";
    const char* right = b != nullptr ? b : "";
    while (*left != 0 || *right != 0)
    {
        const long long l = ReadPart(left);
        const long long r = ReadPart(right);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

bool IsOSVersionAtLeast(const char* version)
{
    const char* system = DeviceSystemVersion();
    return system != nullptr && CompareVersionStrings(system, version) >= 0;
}
