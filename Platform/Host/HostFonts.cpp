#include "Platform/Host/HostFonts.h"
#include "Platform/Host/HostFontsStandIn.h"

#include <fontconfig/fontconfig.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "Platform/Host/HostDeviceProfile.h"

namespace
{
    // The phone's families without ".LastResort", which ends the list.
    const char* const kPhoneFallbackFonts[14] = {
        "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo", ".Sukhumvit Set UI",
        "AppleGothic", "Noto Sans Yi", "Helvetica", "Helvetica Neue", "Arial Hebrew", "Kohinoor Devanagari",
        "Kohinoor Bangla", "Kohinoor Telugu", "Lao Sangam MN",
    };
    // Holds the same four families as the head of kPhoneFallbackFonts in another order, as
    // kChineseFirst does. Copying either over that head therefore neither drops nor repeats a
    // family.
    const char* const kKoreanFirst[4] = {"Apple SD Gothic Neo", "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC"};
    const char* const kChineseFirst[4] = {"Heiti TC", "Heiti SC", "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo"};
    // This platform's CJK families, in the same language order.
    const char* const kLinuxKorean[4] = {"Noto Sans CJK KR", "Noto Sans CJK JP", "Noto Sans CJK TC", "Noto Sans CJK SC"};
    const char* const kLinuxChinese[4] = {"Noto Sans CJK TC", "Noto Sans CJK SC", "Noto Sans CJK JP", "Noto Sans CJK KR"};
    const char* const kLinuxOther[4] = {"Noto Sans CJK JP", "Noto Sans CJK TC", "Noto Sans CJK SC", "Noto Sans CJK KR"};
    const char* const kLinuxLast[3] = {"WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Droid Sans Fallback"};
    // 14 phone families, 4 CJK, 3 last ones and ".LastResort" make 22. A family added to one array
    // without raising kFallbackFontCount would write past s_FallbackFonts, so the build stops here
    // instead.
    static_assert(14 + 4 + 3 + 1 == kFallbackFontCount);

    bool s_FallbackPrepared = false;
    // The extra slot is for the null that ends the list.
    const char* s_FallbackFonts[kFallbackFontCount + 1];

    // Owned here: destroyed when another configuration replaces it or when the system's is chosen
    // again.
    FcConfig* s_PrivateConfig = nullptr;  // null: the system's

    // Each familyName in the table points into the families vector, so the two are cleared and
    // filled together.
    struct StandInState
    {
        bool active = false;
        int lookups = 0;
        std::vector<std::string> families;
        std::vector<HostStandInFont> table;
    };
    StandInState& StandIn()
    {
        static StandInState state;
        return state;
    }

    // Reads only the first value of the property. A missing one gives the empty string, which
    // LookupSystemFont takes as a miss for the path and as a cue to try the full name for the font
    // name.
    core::string StringOf(FcPattern* pattern, const char* object)
    {
        FcChar8* value = nullptr;
        if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr)
            return core::string();
        return core::string(reinterpret_cast<const char*>(value));
    }

    // Style must match exactly here: a table with only the regular entry of a family gives the
    // empty description when bold is asked. The first matching entry wins, and misses are counted
    // too.
    SystemFontDescription LookupInStandIn(const char* familyName, bool bold, bool italic)
    {
        StandInState& state = StandIn();
        ++state.lookups;
        for (const HostStandInFont& entry : state.table)
            if (strcasecmp(entry.familyName, familyName) == 0 && entry.bold == bold && entry.italic == italic)
                return entry.answer;
        return SystemFontDescription();
    }

    // XML text with the five special characters escaped.
    std::string Escaped(const char* text)
    {
        std::string out;
        // Works byte by byte. The five characters are ASCII, so the bytes of a UTF-8 sequence pass
        // through unchanged; "/tmp/a&b" becomes "/tmp/a&amp;b".
        for (const char* p = text; *p != 0; ++p)
        {
            switch (*p)
            {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                case '\'': out += "&apos;"; break;
                default: out += *p;
            }
        }
        return out;
    }
}

const char* const* HostGetFallbackFontList()
{
    if (!s_FallbackPrepared)
    {
        s_FallbackPrepared = true;
        const core::string& preferred = host::GetDeviceProfile().preferredLanguage;
        const char* language = preferred.c_str();
        // Only the first two letters are compared, so "ko" and "ko-KR" both count as Korean. An
        // empty language matches neither test and keeps the phone's order.
        const bool korean = strncmp(language, "ko", 2) == 0;
        const bool chinese = strncmp(language, "zh", 2) == 0;
        int n = 0;
        for (const char* name : kPhoneFallbackFonts)
            s_FallbackFonts[n++] = name;
        // Must follow the loop above, which would otherwise overwrite these four slots. n stays at
        // 14, since the entries are only reordered.
        if (korean)
            memcpy(s_FallbackFonts, kKoreanFirst, sizeof(kKoreanFirst));
        if (chinese)
            memcpy(s_FallbackFonts, kChineseFirst, sizeof(kChineseFirst));
        const char* const* cjk = korean ? kLinuxKorean : chinese ? kLinuxChinese : kLinuxOther;
        for (int i = 0; i < 4; ++i)
            s_FallbackFonts[n++] = cjk[i];
        for (const char* name : kLinuxLast)
            s_FallbackFonts[n++] = name;
        // By now n is 21: phone families fill 0 to 13, CJK 14 to 17 and the last ones 18 to 20.
        // ".LastResort" takes 21 and the null 22, the array's final slot.
        s_FallbackFonts[n++] = ".LastResort";
        s_FallbackFonts[n] = nullptr;
    }
    return s_FallbackFonts;
}

const char* const* GetFallbackFontListEntry()
{
    return HostGetFallbackFontList();
}

// Clears only the flag. The next call refills the same array, so a pointer handed out earlier then
// shows the new list.
void ForgetFallbackFontList()
{
    s_FallbackPrepared = false;
}

bool HostUsePrivateFontFolders(const char* const* folders, int folderCount, const char* cacheFolder)
{
    if (folders == nullptr)
    {
        if (s_PrivateConfig != nullptr)
            FcConfigDestroy(s_PrivateConfig);
        s_PrivateConfig = nullptr;
        return true;
    }
    // The new configuration is completed before the current one is touched, so a failure on the
    // way leaves lookups as they were.
    FcConfig* config = FcConfigCreate();
    if (config == nullptr)
        return false;
    std::string xml = "<?xml version=\"1.0\"?><fontconfig>";
    if (cacheFolder != nullptr && cacheFolder[0] != 0)
        xml += "<cachedir>" + Escaped(cacheFolder) + "</cachedir>";
    xml += "</fontconfig>";
    // Loaded before the folders are added, because scanning a folder already uses the cache
    // directory named in this text.
    bool ok = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue) == FcTrue;
    // The first folder that fails ends the loop, and the whole configuration is then dropped.
    for (int i = 0; ok && i < folderCount; ++i)
        ok = FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folders[i])) == FcTrue;
    if (!ok)
    {
        FcConfigDestroy(config);
        return false;
    }
    if (s_PrivateConfig != nullptr)
        FcConfigDestroy(s_PrivateConfig);
    s_PrivateConfig = config;
    return true;
}

void HostStandInSetSystemFonts(const HostStandInFont* table, int count)
{
    StandInState& state = StandIn();
    state.active = table != nullptr;
    state.lookups = 0;
    state.table.clear();
    state.families.clear();
    if (table == nullptr)
        return;
    // The family texts are copied beside the table.
    state.families.reserve(count);
    // All texts are stored before any c_str() is taken. Growing the vector in between could move
    // the strings and leave earlier pointers dangling. A null name is kept as "", which no lookup
    // can ask for.
    for (int i = 0; i < count; ++i)
        state.families.push_back(table[i].familyName != nullptr ? table[i].familyName : "");
    for (int i = 0; i < count; ++i)
    {
        state.table.push_back(table[i]);
        state.table.back().familyName = state.families[i].c_str();
    }
}

int HostStandInSystemFontLookupCount()
{
    return StandIn().lookups;
}

SystemFontDescription LookupSystemFont(const char* familyName, bool bold, bool italic)
{
    SystemFontDescription description;
    if (familyName == nullptr || familyName[0] == 0)
        return description;
    if (StandIn().active)
        return LookupInStandIn(familyName, bold, italic);
    // Only the system configuration needs fontconfig's own initialisation; a private one was
    // loaded when it was made.
    if (s_PrivateConfig == nullptr && !FcInit())
        return description;

    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return description;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // FcFontMatch expects both substitutions to have run, the configuration's rules first and the
    // defaults after. A null configuration means fontconfig's current one.
    FcConfigSubstitute(s_PrivateConfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(s_PrivateConfig, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return description;

    // fontconfig always answers with some font; only the asked family counts as a match
    // (a font may list several family names).
    core::string family;
    // Points into match, so it must not be used once match is destroyed.
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    {
        if (name != nullptr && FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(familyName)) == 0)
        {
            family = reinterpret_cast<const char*>(name);
            break;
        }
    }
    const core::string path = StringOf(match, FC_FILE);
    // A path of 256 bytes still passes; one of 257 is treated as if the font were not installed.
    if (family.empty() || path.empty() || path.size() > kFontFilePathCapacity)
    {
        FcPatternDestroy(match);
        return description;
    }

    // The spelling comes from the font, not the request: asking for "noto sans" can answer "Noto
    // Sans".
    description.familyName = family;
    description.fontName = StringOf(match, FC_POSTSCRIPT_NAME);
    if (description.fontName.empty())
        description.fontName = StringOf(match, FC_FULLNAME);
    description.styleName = StringOf(match, FC_STYLE);
    description.filePath = path;
    int weight = 0;
    // Style is read from the match and not copied from the request, as the family may lack the
    // style asked for. Semibold stays below the bold threshold and black lies above it; an oblique
    // slant counts as italic.
    if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch)
        description.bold = weight >= FC_WEIGHT_BOLD;
    int slant = 0;
    if (FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch)
        description.italic = slant != FC_SLANT_ROMAN;
    FcPatternDestroy(match);
    return description;
}
