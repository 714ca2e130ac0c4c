/*
 * Turns version text such as "5.8.2f4" into five integers and orders two such results. One
 * constexpr parser serves both ParseVersion, which logs a fault, and the engine's own version,
 * where a fault stops the build. The parser logs nothing itself: it returns the fields read so far
 * with the kind of fault and the character found.
 */
#include "Runtime/Core/Startup/EngineVersion.h"

#include <stdio.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/BuildRevision.h"  // written by the build: MORVA_BUILD_REVISION

const char kEngineBuildRevision[kEngineBuildRevisionLength + 1] = MORVA_BUILD_REVISION;
// The literal's size counts its terminating zero, so twelve digits give 13. A shorter literal
// would otherwise compile, with the array's tail filled with zeros.
static_assert(sizeof(MORVA_BUILD_REVISION) == kEngineBuildRevisionLength + 1, "the build revision is twelve digits");

namespace
{
    enum ExpectedKind
    {
        // Lies below zero so that the kinds after it count from 0 and can index kExpectedNames,
        // whose entries must keep the same order.
        kExpectedNothing = -1,
        kExpectedDigit,
        kExpectedSeparator,
        kExpectedReleaseType,
    };

    const char* const kExpectedNames[] = { "number digit(0 - 9)", "separator (.)", "release type(a|b|f|p|x)" };

    struct ParseResult
    {
        EngineVersion version;
        int expected;    // what was expected where parsing stopped early, or kExpectedNothing
        char offending;  // the character found there instead
    };

    constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Shared by the run-time parse (which logs) and the engine's own version (read at
    // compile time, so no unit can see it before it is set). text is not null.
    constexpr ParseResult ParseVersionText(const char* text)
    {
        ParseResult r = { { 0, 0, 0, 0, 0 }, kExpectedNothing, 0 };
        const char* p = text;

        // A number; at the end of the text the field stays 0. Digits accumulate without a
        // range check, wrapping like the 32-bit field they fill.
        auto number = [&](int32_t& field) -> bool {
            if (!IsDigit(*p))
            {
                // Text that ends early is valid: "5.8" gives 5, 8, 0, and the terminator then
                // selects kVersionFinal.
                if (*p == 0)
                    return true;
                r.expected = kExpectedDigit;
                r.offending = *p;
                return false;
            }
            uint32_t value = 0;
            for (; IsDigit(*p); ++p)
                value = value * 10u + (uint32_t)(*p - '0');
            field = (int32_t)value;
            return true;
        };
        auto separator = [&]() -> bool {
            if (*p == '.')
                ++p;
            else if (*p != 0)
            {
                r.expected = kExpectedSeparator;
                r.offending = *p;
                return false;
            }
            return true;
        };

        if (!number(r.version.major) || !separator() || !number(r.version.minor) || !separator() ||
            !number(r.version.patch))
            return r;

        char letter = *p;
        // Only the copy is lowered, so "5.8.2F4" parses like "5.8.2f4" while a fault reports the
        // character as written.
        if (letter >= 'A' && letter <= 'Z')
            letter = (char)(letter - 'A' + 'a');
        switch (letter)
        {
            case 0: r.version.releaseType = kVersionFinal; break;
            case 'a': r.version.releaseType = kVersionAlpha; ++p; break;
            case 'b': r.version.releaseType = kVersionBeta; ++p; break;
            case 'f': r.version.releaseType = kVersionFinal; ++p; break;
            case 'p': r.version.releaseType = kVersionPatch; ++p; break;
            // Returns before a number is read: "5.8.2x7" gives release type 4 and release number
            // 0.
            case 'x': r.version.releaseType = kVersionExperimental; return r;
            default:
                r.expected = kExpectedReleaseType;
                r.offending = *p;
                return r;
        }
        // The result can be ignored because r already records a fault: "5.8.2fz" keeps release
        // number 0 and reports 'z'.
        number(r.version.releaseNumber);
        return r;
    }

    constexpr ParseResult kEngineVersionParse = ParseVersionText(kEngineReleaseString);
    static_assert(kEngineVersionParse.expected == kExpectedNothing, "kEngineReleaseString is not a valid version");
    constexpr EngineVersion kEngineVersion = kEngineVersionParse.version;
}

EngineVersion ParseVersion(const char* text)
{
    const ParseResult r = ParseVersionText(text != nullptr ? text : "");
    if (r.expected != kExpectedNothing)
    {
        char message[128];
        snprintf(message, sizeof(message), "Invalid version provided - %s or end of string expected, got %c",
                 kExpectedNames[r.expected], r.offending);
        ErrorString(message);
    }
    return r.version;
}

bool VersionLess(const EngineVersion& a, const EngineVersion& b)
{
    const int32_t fa[] = { a.major, a.minor, a.patch, a.releaseType, a.releaseNumber };
    const int32_t fb[] = { b.major, b.minor, b.patch, b.releaseType, b.releaseNumber };
    for (int i = 0; i < 5; ++i)
    {
        // The first differing field decides, so 5.8.2b9 is less than 5.8.2f1. Subtracting as
        // unsigned avoids signed overflow; minor 8 against 10 gives -2, so a is less.
        if (fa[i] != fb[i])
            return (int32_t)((uint32_t)fa[i] - (uint32_t)fb[i]) < 0;
    }
    return false;
}

const EngineVersion& GetEngineVersion()
{
    return kEngineVersion;
}
