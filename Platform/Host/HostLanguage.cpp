/*
 * Maps a language tag to the engine's language number by prefix, trying the Chinese script and
 * region table before the two-letter one. HostGetSystemLanguage returns a forced number if there
 * is one, and otherwise maps the device profile's preferred tag. No result is cached, so a change
 * of the forced number shows in the next call.
 */
#include "Platform/Host/HostLanguage.h"
#include "Platform/Host/HostLanguageStandIn.h"

#include <string.h>

#include "Platform/Host/HostDeviceProfile.h"

namespace
{
    // Negative means nothing is forced; 0 cannot serve for that, being a real language number.
    constinit int s_ForcedLanguage = -1;

    struct LanguagePrefix
    {
        const char* prefix;
        int language;
    };

    // Chinese is told apart by script and region before the two-letter table.
    constexpr LanguagePrefix kChinesePrefixes[] = {
        {"zh-Hans", kHostSystemLanguageChineseSimplified},
        {"zh-Hant", kHostSystemLanguageChineseTraditional},
        {"zh-HK", kHostSystemLanguageChineseTraditional},
        {"zh-TW", kHostSystemLanguageChineseTraditional},
    };

    // First match wins; older and alternative codes sit beside the current ones.
    constexpr LanguagePrefix kTwoLetterCodes[] = {
        {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31},
        {"cs", 7},  {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14},
        {"de", 15}, {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20},
        {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27},
        {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35},
        {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
    };
    static_assert(sizeof(kTwoLetterCodes) / sizeof(kTwoLetterCodes[0]) == 44);
}

int HostSystemLanguageFromTag(const char* tag)
{
    if (tag == nullptr)
        return kHostSystemLanguageUnknown;
    for (const LanguagePrefix& entry : kChinesePrefixes)
    {
        // Only the prefix's length is compared, so "zh-Hant-HK" matches "zh-Hant" and gives 41. A
        // bare "zh" matches none of these and gets 6 from the next table.
        if (strncmp(tag, entry.prefix, strlen(entry.prefix)) == 0)
            return entry.language;
    }
    for (const LanguagePrefix& entry : kTwoLetterCodes)
    {
        // The region is ignored: "pt-BR" gives 28. A tag shorter than two characters matches
        // nothing.
        if (strncmp(tag, entry.prefix, 2) == 0)
            return entry.language;
    }
    return kHostSystemLanguageUnknown;
}

int HostGetSystemLanguage()
{
    if (s_ForcedLanguage >= 0)
        return s_ForcedLanguage;
    const core::string& preferred = host::GetDeviceProfile().preferredLanguage;
    // An empty preference goes in as null and so comes back as unknown, 42.
    return HostSystemLanguageFromTag(preferred.empty() ? nullptr : preferred.c_str());
}

void HostStandInSetSystemLanguage(int language)
{
    s_ForcedLanguage = language;
}
