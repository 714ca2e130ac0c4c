/*
 * Answers questions about the platform, partly with constants and partly from the host's device
 * profile, uname, sysconf or /proc/meminfo. Null text from the host becomes an empty string or
 * counts as no match. The machine's memory size is the one cached value, and the graphics memory
 * figure is derived from the system memory answer.
 */
#include "Runtime/Core/Managers/PlatformFacts.h"

#include <stdio.h>
#include <string.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "Platform/Host/HostDeviceFacts.h"
#include "Platform/Host/HostLanguage.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace
{
    // The position is the engine's language number, so entries must not be reordered: 10 gives
    // "en", 34 gives "es".
    const char* const kLanguageCodes[] = {
        "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl",  // 0-9
        "en", "et", "fo", "fi", "fr", "de", "el", "he", "hu", "is",  // 10-19
        "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro",  // 20-29
        "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi",  // 30-39
    };
    // Catches an added or dropped entry, though not two swapped ones.
    static_assert(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]) == 40);
}

int GetRuntimePlatform() { return kRuntimePlatformIPhonePlayer; }
core::string GetRuntimePlatformName() { return core::string("iPhonePlayer"); }
int GetOperatingSystemFamily() { return 0; }
bool DeviceCapabilityBit1() { return true; }
bool DeviceCapabilityBit2() { return true; }

core::string GetSystemLanguageCode(int language)
{
    if (language < 0 || language >= (int)(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0])))
        return core::string();
    return core::string(kLanguageCodes[language]);
}

// [SECTION] System facts
namespace
{
    // 0 means not yet known, so a failed query is tried again on the next call.
    constinit int s_SystemMemoryMB = 0;

    int ReadMemTotalMB()
    {
        FILE* file = fopen("/proc/meminfo", "r");
        if (file == nullptr)
            return 0;
        char line[256];
        long long kiB = 0;
        while (fgets(line, sizeof(line), file) != nullptr)
        {
            // Lines that don't match leave kiB at 0, and so does a file without the entry.
            if (sscanf(line, "MemTotal: %lld kB", &kiB) == 1)
                break;
        }
        fclose(file);
        // Whole MiB, rounded down: 3906250 kB gives 3814.
        return kiB > 0 ? (int)(kiB / 1024) : 0;
    }
}

core::string GetOperatingSystemString()
{
    const char* name = HostDeviceSystemName();
    const char* version = HostDeviceSystemVersion();
    return Format("%s %s", name != nullptr ? name : "", version != nullptr ? version : "");
}

core::string GetProcessorTypeString()
{
    struct utsname info;
    if (uname(&info) != 0 || info.machine[0] == 0)
        return core::string("UNKNOWN");
    return core::string(info.machine);
}

int GetProcessorFrequency() { return 0; }

int GetSystemMemorySizeMB()
{
    // A device profile that names the memory stands in for the machine.
    if (const int profiled = HostDeviceMemorySizeMB(); profiled > 0)
        return profiled;
    if (s_SystemMemoryMB != 0)
        return s_SystemMemoryMB;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Multiplied in 64 bits, since the byte count can exceed 32: 1048576 pages of 4096 bytes give
    // 4096 MiB.
    if (pages > 0 && pageSize > 0)
        s_SystemMemoryMB = (int)((unsigned long long)pages * (unsigned long long)pageSize / 1048576ull);
    else
        s_SystemMemoryMB = ReadMemTotalMB();
    return s_SystemMemoryMB;
}

int GraphicsMemoryForSystemMemoryMB(int systemMemoryMB)
{
    if (systemMemoryMB <= 0)
        return 0;
    // Rounds up, and an exact power stays: 3000 becomes 4096 and yields 1024, 2048 yields 512.
    // Sizes 1 and 2 yield 0.
    unsigned int rounded = 1;
    while (rounded < (unsigned int)systemMemoryMB)
        rounded <<= 1;
    return (int)(rounded / 4);
}

int GetGraphicsMemorySizeMB() { return GraphicsMemoryForSystemMemoryMB(GetSystemMemorySizeMB()); }

int GetSystemLanguage() { return HostGetSystemLanguage(); }

bool IsIPhoneDevice()
{
    const char* model = HostDeviceModel();
    // Compares the first six characters only, so "iPhone9,1" matches and "iPad6,3" does not.
    return model != nullptr && strncmp(model, "iPhone", 6) == 0;
}

bool GetAdvertisingIdentifier(AdvertisingIdentifier& out)
{
    const char* identifier = HostDeviceAdvertisingIdentifier();
    out.identifier = core::string(identifier != nullptr ? identifier : "");
    out.trackingEnabled = HostDeviceAdvertisingTrackingEnabled();
    return true;
}
