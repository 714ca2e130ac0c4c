// Splitting a combined GLSL source into one stage's blocks and the shared rest.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/ShaderSourceSections.h"

namespace shader_source_sections_tests
{

namespace
{
    struct SectionCase
    {
        // Printed after a failed check, so the message tells which case broke.
        const char* what;
        const char* source;
        const char* section;
        const char* rest;
    };

    class ShaderSourceSectionsTest : public ::testing::TestWithParam<SectionCase>
    {
    };
}

TEST_P(ShaderSourceSectionsTest, Splits)
{
    const SectionCase& c = GetParam();
    // Starts with text in it, so that a call which leaves rest untouched fails the comparison even
    // where the expected rest is empty.
    core::string rest("stale");
    const core::string source(c.source);
    const core::string section = ExtractShaderSection("VERTEX", source, &rest);
    EXPECT_STREQ(section.c_str(), c.section) << c.what;
    EXPECT_STREQ(rest.c_str(), c.rest) << c.what;
    // The rest is optional: with a null pointer the section found must still be the same.
    EXPECT_STREQ(ExtractShaderSection("VERTEX", source, nullptr).c_str(), c.section) << c.what;
}

// The body starts right behind the marker name and ends before the matching #endif, so "A#ifdef
// VERTEX\nB\n#endif\nC" gives "\nB\n" and leaves "AC". Without a closed block of that exact name
// the section is empty and the source comes back whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderSourceSectionsTest,
    ::testing::Values(
        SectionCase{"one block", "A#ifdef VERTEX\nB\n#endif\nC", "\nB\n", "AC"},
        SectionCase{"two blocks in order", "A#ifdef VERTEX\nB\n#endif\nC#ifdef VERTEX\nD\n#endif\nE", "\nB\n\nD\n",
                    "ACE"},
        SectionCase{"a longer name is another section", "A#ifdef VERTEXLIT\nB\n#endif\nC", "",
                    "A#ifdef VERTEXLIT\nB\n#endif\nC"},
        SectionCase{"nested blocks stay in the body", "#ifdef VERTEX\n#ifdef FOG\nF\n#endif\nV\n#endif\nR",
                    "\n#ifdef FOG\nF\n#endif\nV\n", "R"},
        SectionCase{"no closing directive", "A#ifdef VERTEX\nB\n", "", "A#ifdef VERTEX\nB\n"},
        SectionCase{"no marker", "void main() {}\n", "", "void main() {}\n"},
        SectionCase{"the longer name first, the block after it", "#ifdef VERTEXLIT\n#endif\n#ifdef VERTEX B\n#endif\n",
                    " B\n", "#ifdef VERTEXLIT\n#endif\n"},
        SectionCase{"a closing directive at the very end", "#ifdef VERTEX\nB\n#endif", "\nB\n", ""}));

}  // namespace shader_source_sections_tests
