#include "Runtime/Core/Managers/PlatformFacts.h"

namespace
{
    const char* const kLanguageCodes[] = {
        "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl",  // 0-9
        "en", "et", "fo", "fi", "fr", "de", "el", "he", "hu", "is",  // 10-19
        "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro",  // 20-29
        "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi",  // 30-39
    };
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
