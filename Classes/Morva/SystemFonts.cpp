/*
 * Supplies an ordered list of fallback font families and looks up installed fonts through
 * fontconfig. The list is built once into a static table, with its first four places arranged by
 * the preferred language, and the same pointer is returned until the table is marked for
 * rebuilding. A font lookup keeps nothing between calls: it builds a pattern, takes the best
 * match, and rejects it unless the family is the one asked for. The table and its flag have no
 * lock, so callers must stay on one thread.
 */
#include "Classes/Morva/SystemFonts.h"

#include <fontconfig/fontconfig.h>
#include <string.h>

#include "Classes/Morva/DeviceFacts.h"

namespace
{
    const char* const kDefaultFallbackFonts[kFallbackFontCount] = {
        "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo", ".Sukhumvit Set UI",
        "AppleGothic", "Noto Sans Yi", "Helvetica", "Helvetica Neue", "Arial Hebrew", "Kohinoor Devanagari",
        "Kohinoor Bangla", "Kohinoor Telugu", "Lao Sangam MN", ".LastResort",
    };
    // Both arrays hold the same four names as the start of the default list, only reordered. Keep
    // it so: they overwrite those four places, and a different name would push a default family
    // out of the list.
    const char* const kKoreanFirst[4] = {"Apple SD Gothic Neo", "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC"};
    const char* const kChineseFirst[4] = {"Heiti TC", "Heiti SC", "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo"};

    bool s_FallbackPrepared = false;
    // One slot more than the names, for the closing null.
    const char* s_FallbackFonts[kFallbackFontCount + 1];

    // The first value of a property, or an empty string. The text is copied because the pattern
    // owns it and frees it when destroyed.
    core::string StringOf(FcPattern* pattern, const char* object)
    {
        FcChar8* value = nullptr;
        if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr)
            return core::string();
        return core::string(reinterpret_cast<const char*>(value));
    }
}

const char* const* HostGetFallbackFontList()
{
    if (!s_FallbackPrepared)
    {
        s_FallbackPrepared = true;
        memcpy(s_FallbackFonts, kDefaultFallbackFonts, sizeof(kDefaultFallbackFonts));
        s_FallbackFonts[kFallbackFontCount] = nullptr;
        const char* language = DevicePreferredLanguage();
        const char* const* first = nullptr;
        // Only the first two letters are compared, so "ko" and "ko-KR" both match.
        if (language != nullptr && strncmp(language, "ko", 2) == 0)
            first = kKoreanFirst;
        if (language != nullptr && strncmp(language, "zh", 2) == 0)
            first = kChineseFirst;
        // Copies four pointers; one sizeof serves both arrays because they have the same length.
        // For "ko-KR" the list then starts with "Apple SD Gothic Neo", and places five to fifteen
        // stay as they were.
        if (first != nullptr)
            memcpy(s_FallbackFonts, first, sizeof(kKoreanFirst));
    }
    return s_FallbackFonts;
}

const char* const* GetFallbackFontListEntry()
{
    return HostGetFallbackFontList();
}

// Pointers handed out earlier stay valid, but the next call rewrites the table they point to.
void ForgetFallbackFontList()
{
    s_FallbackPrepared = false;
}

SystemFontDescription LookupSystemFont(const char* familyName, bool bold, bool italic)
{
    SystemFontDescription description;
    if (familyName == nullptr || familyName[0] == 0 || !FcInit())
        return description;

    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return description;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions must run before FcFontMatch: they apply the configured rules and fill in
    // the properties the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    // Freed before the result is tested, so both outcomes release it.
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return description;

    // fontconfig always answers with some font; only the asked family counts as a match
    // (a font may list several family names).
    core::string family;
    FcChar8* name = nullptr;
    // Case is ignored, so "helvetica" finds "Helvetica". When fontconfig answers with a
    // substitute, none of its names is equal and family stays empty.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    {
        if (name != nullptr && FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(familyName)) == 0)
        {
            family = reinterpret_cast<const char*>(name);
            break;
        }
    }
    if (family.empty())
    {
        FcPatternDestroy(match);
        return description;
    }

    description.familyName = family;
    description.fontName = StringOf(match, FC_POSTSCRIPT_NAME);
    // Not every font carries a PostScript name; the full name stands in for it.
    if (description.fontName.empty())
        description.fontName = StringOf(match, FC_FULLNAME);
    description.styleName = StringOf(match, FC_STYLE);
    description.filePath = StringOf(match, FC_FILE);
    if (description.filePath.size() > kFontFilePathCapacity)
        description.filePath.resize(kFontFilePathCapacity);
    int weight = 0;
    // Reports the style that was found, not the one asked for: a family without a bold face gives
    // false even when bold was requested. Weights above bold count as bold.
    if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch)
        description.bold = weight >= FC_WEIGHT_BOLD;
    int slant = 0;
    if (FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch)
        description.italic = slant != FC_SLANT_ROMAN;
    FcPatternDestroy(match);
    return description;
}
