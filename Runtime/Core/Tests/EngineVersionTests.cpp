/*
 * Checks how version text is parsed, how versions are ordered, and that the engine's own version
 * and revision strings are well formed. Table rows go through ParseVersion while an OutputCapture
 * collects what it logs, and results are compared as text built by Describe. The ordering cases
 * also get their operands from ParseVersion, so a parsing mistake can show up there too.
 */
#include <gtest/gtest.h>

#include <string>

#include "MemoryTestSupport.h"
#include "Runtime/Core/Startup/EngineVersion.h"

namespace engine_version_tests
{

namespace
{
    struct ParseCase
    {
        const char* text;
        EngineVersion expected;
        const char* error;  // the logged error, or null when nothing is logged
    };

    // Release letters work in either case, a missing type means final, and text after a space is
    // ignored. The number after x is dropped: 1.2.3x9 ends with release number 0. Malformed text
    // keeps the fields read before the bad character and leaves the rest 0, so "1,2" still yields
    // major 1.
    const ParseCase kParseCases[] = {
        { "5.8", { 5, 8, 0, kVersionFinal, 0 }, nullptr },
        { "3.1.0b3", { 3, 1, 0, kVersionBeta, 3 }, nullptr },
        { "1.2.3x9", { 1, 2, 3, kVersionExperimental, 0 }, nullptr },
        { "1.0.0f2", { 1, 0, 0, kVersionFinal, 2 }, nullptr },
        { "1.0.0F2", { 1, 0, 0, kVersionFinal, 2 }, nullptr },
        { "5.0.0a1", { 5, 0, 0, kVersionAlpha, 1 }, nullptr },
        { "2031.4.10p12", { 2031, 4, 10, kVersionPatch, 12 }, nullptr },
        { "5.8.2B", { 5, 8, 2, kVersionBeta, 0 }, nullptr },
        { "5.8.2f4 (0123456789ab)", { 5, 8, 2, kVersionFinal, 4 }, nullptr },
        { "", { 0, 0, 0, kVersionFinal, 0 }, nullptr },
        { "1,2", { 1, 0, 0, 0, 0 }, "Invalid version provided - separator (.) or end of string expected, got ," },
        { "1.2.3q", { 1, 2, 3, 0, 0 },
          "Invalid version provided - release type(a|b|f|p|x) or end of string expected, got q" },
        { "1.x", { 1, 0, 0, 0, 0 }, "Invalid version provided - number digit(0 - 9) or end of string expected, got x" },
        { "v5", { 0, 0, 0, 0, 0 }, "Invalid version provided - number digit(0 - 9) or end of string expected, got v" },
    };

    // Puts all five fields in one string, so a single comparison covers them and a failure prints
    // both versions readably.
    std::string Describe(const EngineVersion& v)
    {
        return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch) + " type " +
               std::to_string(v.releaseType) + " #" + std::to_string(v.releaseNumber);
    }
}

TEST(EngineVersion, ParseVersionReadsFieldsAndLogsMalformedText)
{
    for (const ParseCase& c : kParseCases)
    {
        SCOPED_TRACE(c.text);
        // Has to exist before the parse to catch its messages, and is created anew for each row so
        // that logs do not add up.
        memory_test::OutputCapture capture;
        const EngineVersion v = ParseVersion(c.text);
        EXPECT_EQ(Describe(c.expected), Describe(v));
        if (c.error == nullptr)
        {
            EXPECT_TRUE(capture.logs.empty());
        }
        else
        {
            // Stops here if the count is wrong, since the next lines index the first entry.
            ASSERT_EQ(1u, capture.logs.size());
            EXPECT_EQ(c.error, capture.logs[0].message);
            EXPECT_EQ(kLogTypeError, capture.logs[0].logType);
        }
    }
}

TEST(EngineVersion, VersionLessComparesFieldByField)
{
    struct LessCase
    {
        const char* a;
        const char* b;
        bool less;
    };
    // Numbers compare by value, not as text, so 1.2.9 comes before 1.2.10 and a2 before a10. An
    // earlier field outweighs later ones, and equal versions are not less: 5.8 parses to the same
    // fields as 5.8.0f0.
    const LessCase cases[] = {
        { "5.0.0a1", "5.0.0b1", true },  { "5.0.0b1", "5.0.0a1", false }, { "5.0.0a1", "5.0.0a1", false },
        { "5.8", "5.8.0f0", false },     { "4.11.3f2", "5.0.0a1", true },  { "5.8.2f4", "5.0.0a1", false },
        { "1.2.9", "1.2.10", true },     { "1.10", "1.9", false },        { "5.0.0f3", "5.0.0p1", true },
        { "5.0.0x1", "5.0.0p9", false }, { "5.0.0a2", "5.0.0a10", true },
    };
    for (const LessCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_EQ(c.less, VersionLess(ParseVersion(c.a), ParseVersion(c.b)));
    }
}

TEST(EngineVersion, EngineVersionIsTheParsedReleaseString)
{
    EXPECT_EQ(Describe(ParseVersion(kEngineReleaseString)), Describe(GetEngineVersion()));
    // Data the engine writes itself passes the minimum-version check of loaded build settings.
    EXPECT_FALSE(VersionLess(GetEngineVersion(), ParseVersion("5.0.0a1")));
}

TEST(EngineVersion, BuildRevisionIsTwelveLowerCaseHexDigits)
{
    const std::string revision = kEngineBuildRevision;
    // The length is checked separately because the character search alone would accept an empty
    // string.
    EXPECT_EQ(revision.size(), 12u);
    EXPECT_EQ(revision.find_first_not_of("0123456789abcdef"), std::string::npos) << revision;
}

}  // namespace engine_version_tests
