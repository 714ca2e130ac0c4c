#pragma once
// The shell's answer about the user's preferred language, as the engine's language number
// (0 Afrikaans ... 39 Vietnamese, 40 and 41 the two Chinese scripts, 42 unknown).
//
// The preferred language is the device profile's (HostDeviceProfile.h); a test may force a
// number instead (HostLanguageStandIn.h).

enum
{
    kHostSystemLanguageChineseSimplified = 40,
    kHostSystemLanguageChineseTraditional = 41,
    kHostSystemLanguageUnknown = 42,
};

int HostGetSystemLanguage();
// The language number of a language tag ("pt-BR", "zh-Hant-HK"); 42 for null or unknown.
int HostSystemLanguageFromTag(const char* tag);
