// Keywords: fixed built-in indices, sets and their texts, the 256 limit; tags: fixed
// well-known ids, case-insensitive interning, names back.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/LogMessageOnce.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/Pictrix.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace shader_keywords_and_tags_tests
{

namespace
{
    // A fresh registry and tag table, as start-up makes them; the test's own are freed.
    class PictrixTest : public ::testing::Test
    {
    protected:
        // Tables made earlier in the process are dropped before new ones are built. The log-once
        // memory is cleared too, since a message already logged by an earlier test would otherwise
        // stay silent here.
        void SetUp() override
        {
            CleanupPictrix();
            InitializePictrix();
            ClearLogMessageOnce();
        }
        // Leaves fresh tables behind and not empty ones, because other tests in the process may
        // use keywords and tags without this fixture.
        void TearDown() override
        {
            CleanupPictrix();
            InitializePictrix();
        }
    };

    // Copies the names into std::string so that comparisons look at the text and not at the
    // pointers.
    std::vector<std::string> Names(const ShaderKeywordSet& set)
    {
        dynamic_array<const char*> names;
        KeywordSetToNames(set, names);
        return std::vector<std::string>(names.begin(), names.end());
    }
}

TEST_F(PictrixTest, BuiltinKeywordsHaveFixedIndices)
{
    // Built-in keywords take 0 to 31, so the first new one gets 32. Asking for it again must give
    // the same index and use up no other.
    EXPECT_EQ(GetOrCreateKeyword("SPOT"), 0);
    EXPECT_EQ(GetOrCreateKeyword("FOG_LINEAR"), 16);
    EXPECT_EQ(GetOrCreateKeyword("_EMISSION"), 19);
    EXPECT_EQ(GetOrCreateKeyword("EDITOR_VISUALIZATION"), 31);
    EXPECT_EQ(GetOrCreateKeyword("_KeywordUserFirst"), 32);
    EXPECT_EQ(GetOrCreateKeyword("_KeywordUserFirst"), 32) << "once";
    EXPECT_EQ(GetOrCreateKeyword("_KeywordUserSecond"), 33);
    EXPECT_STREQ(GetKeywordName(32), "_KeywordUserFirst");
    EXPECT_STREQ(GetKeywordName(3), "POINT");
    EXPECT_STREQ(GetKeywordName(200), "");
    EXPECT_STREQ(GetKeywordName(-1), "");
    // 32 built-in plus two new; looking up names by unused or negative index registered nothing.
    EXPECT_EQ(GetKeywordCount(), 34);
}

TEST_F(PictrixTest, KeywordStringsIgnoreExtraSpacesAndSortOnTheWayBack)
{
    ShaderKeywordSet spaced, plain;
    ParseKeywordString("  _KwA  _KwB ", spaced);
    ParseKeywordString("_KwA _KwB", plain);
    EXPECT_EQ(spaced, plain);
    EXPECT_EQ(Names(spaced), (std::vector<std::string>{"_KwA", "_KwB"}));
    ParseKeywordString("   ", plain);
    EXPECT_TRUE(plain.IsEmpty()) << "the set is cleared first";

    ShaderKeywordSet set;
    // Given in the opposite of the expected order: names come back sorted by character code, not
    // by input order.
    ParseKeywordString("_EMISSION FOG_LINEAR", set);
    EXPECT_TRUE(set.IsEnabled(16) && set.IsEnabled(19));
    EXPECT_EQ(Names(set), (std::vector<std::string>{"FOG_LINEAR", "_EMISSION"})) << "'F' sorts before '_'";
    ParseKeywordString("_KwAB _KwA", set);
    dynamic_array<const char*> names;
    KeywordSetToNames(set, names);
    core::string text;
    JoinKeywordNames(names, text);
    EXPECT_STREQ(text.c_str(), "_KwA _KwAB") << "a prefix sorts first";
    names.clear();
    // The text still holds the earlier result, so the check shows that joining replaces it and
    // does not append.
    JoinKeywordNames(names, text);
    EXPECT_TRUE(text.empty());
}

TEST_F(PictrixTest, KeywordSetBitsLieInFourWords)
{
    ShaderKeywordSet set;
    set.Enable(0);
    set.Enable(63);
    set.Enable(64);
    set.Enable(255);
    set.Enable(256);  // out of range: ignored
    // Keyword i is bit i % 64 of words[i / 64]: 0 and 63 are the two ends of the first word, 64 is
    // the lowest bit of the second and 255 the highest of the fourth. 256 would need a fifth word.
    EXPECT_EQ(set.words[0], 0x8000000000000001ull);
    EXPECT_EQ(set.words[1], 1ull);
    EXPECT_EQ(set.words[2], 0ull);
    EXPECT_EQ(set.words[3], 0x8000000000000000ull);
    set.Disable(63);
    EXPECT_FALSE(set.IsEnabled(63));
    EXPECT_TRUE(set.IsEnabled(0));
}

TEST_F(PictrixTest, The257thKeywordLogsOnceAndGivesTheLastIndex)
{
    // Fills 32 to 255, 224 new names. It asserts because the rest of the test makes sense only
    // with a full registry.
    for (int i = kBuiltinShaderKeywordCount; i < kMaxShaderKeywords; ++i)
        ASSERT_EQ(GetOrCreateKeyword(("_KwFill" + std::to_string(i)).c_str()), i);
    threads_test::LogCapture log;
    // Index 255 also belongs to _KwFill255, so past the limit an index no longer stands for one
    // keyword.
    EXPECT_EQ(GetOrCreateKeyword("_KwOneTooMany"), 255);
    EXPECT_EQ(GetOrCreateKeyword("_KwOneTooMany"), 255);
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u) << "logged once";
    const std::string& text = messages[0];
    EXPECT_EQ(text.rfind("Maximum number (256) of shader keywords exceeded, keyword _KwOneTooMany will be ignored.\n"
                         "You will have to delete some shaders or make them use less keywords.\n"
                         "Keywords used in project now: ",
                         0),
              0u);
    EXPECT_NE(text.find(" SPOT"), std::string::npos);
    EXPECT_NE(text.find(" _KwFill255"), std::string::npos);
    // Counting begins at "now:", where each name has a space before it, so 256 names give 256
    // spaces.
    size_t spaces = 0;
    for (size_t at = text.find("now:"); at < text.size(); ++at)
        spaces += text[at] == ' ';
    EXPECT_EQ(spaces, 256u) << "every registered name, one space each";
    EXPECT_EQ(GetKeywordCount(), 256);
    EXPECT_EQ(GetOrCreateKeyword("_KwFill100"), 100) << "known names still answer";
}

namespace
{
    struct TagCase
    {
        const char* text;
        Pictrix::ShaderTag id;
    };
    // Spellings in mixed case share one id, while the empty text and "<invalid>" both give 0, the
    // id for no tag.
    const TagCase kTagCases[] = {
        {"LIGHTMODE", 1}, {"lightmode", 1}, {"VERTEX", 4}, {"Vertex", 4}, {"", 0},
        {"<invalid>", 0}, {"RenderPipeline", 17}, {"ALWAYS", 18}, {"NEVEREXECUTED", 26}, {"shadowcaster", 2},
    };
}

// Inherits the fixture's SetUp, so each case runs on fresh tables and can't be helped by a tag
// that another case interned.
class PictrixTagCase : public PictrixTest, public ::testing::WithParamInterface<TagCase>
{
};

TEST_P(PictrixTagCase, WellKnownTextsHaveFixedIds)
{
    EXPECT_EQ(Pictrix::GetShaderTagID(GetParam().text), GetParam().id) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Tags, PictrixTagCase, ::testing::ValuesIn(kTagCases));

TEST_F(PictrixTest, NewTagsFollowTheFixedOnesAndKeepTheirFirstSpelling)
{
    // The fixed ids end at 26, so the first new text gets 27. The second spelling finds the same
    // entry and doesn't change the stored name.
    EXPECT_EQ(Pictrix::GetShaderTagID("Opaque"), 27);
    EXPECT_EQ(Pictrix::GetShaderTagID(core::string("OPAQUE")), 27);
    EXPECT_EQ(Pictrix::GetShaderTagID("Transparent"), 28);
    EXPECT_STREQ(Pictrix::GetShaderTagName(27).c_str(), "Opaque");
    EXPECT_STREQ(Pictrix::GetShaderTagName(4).c_str(), "Vertex");
    EXPECT_STREQ(Pictrix::GetShaderTagName(0).c_str(), "") << "not \"<invalid>\"";
    // 28 is the last id handed out, so 29 is the first unknown one.
    EXPECT_STREQ(Pictrix::GetShaderTagName(29).c_str(), "<unknown tag>");
    EXPECT_STREQ(Pictrix::GetShaderTagName(-3).c_str(), "<unknown tag>");
}

TEST_F(PictrixTest, PassTypesMapToTheirTags)
{
    // Indexed by pass type. The loop checks both directions, so each tag must lead back to its own
    // pass type.
    const Pictrix::ShaderTag expected[Pictrix::kShaderPassTypeCount] = {18, 4, 5, 6, 19, 20, 21, 22, 2, 3, 23, 24, 25, 26};
    for (int i = 0; i < Pictrix::kShaderPassTypeCount; ++i)
    {
        EXPECT_EQ(Pictrix::GetPassTypeShaderTag(i), expected[i]) << i;
        EXPECT_EQ(Pictrix::FindPassTypeForShaderTag(expected[i]), i);
    }
    EXPECT_EQ(Pictrix::GetWellKnownShaderTag(Pictrix::kTagRenderType), 14);
    EXPECT_EQ(Pictrix::FindPassTypeForShaderTag(Pictrix::GetShaderTagID("ForwardBase")), 4);
    // Tag 1 is LIGHTMODE, which names no pass type, so the answer is -1; 0 would be a real pass
    // type. The other direction answers 0, no tag, for index 14, one past the last.
    EXPECT_EQ(Pictrix::FindPassTypeForShaderTag(1), -1);
    EXPECT_EQ(Pictrix::GetPassTypeShaderTag(14), 0);
}

TEST_F(PictrixTest, CleanupForgetsTheWellKnownIds)
{
    // TearDown cleans up again after this, so CleanupPictrix has to cope with tables that are
    // already empty.
    CleanupPictrix();
    EXPECT_EQ(Pictrix::GetWellKnownShaderTag(Pictrix::kTagLightMode), 0);
    EXPECT_EQ(Pictrix::GetPassTypeShaderTag(0), 0);
    EXPECT_EQ(GetKeywordCount(), 0);
    EXPECT_STREQ(GetKeywordName(0), "");
}

TEST_F(PictrixTest, ThreadsInterningTheSameTextsAgree)
{
    const int kThreads = 4, kTexts = 200;
    // All rows get their full size before any thread starts, and each thread writes its own row,
    // so the results need no lock.
    std::vector<std::vector<int>> tags(kThreads, std::vector<int>(kTexts)), keywords = tags;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kTexts; ++i)
            {
                // 7 and 200 share no factor, so each thread visits all 200 texts exactly once. The
                // start differs by thread (0, 13, 26, 39), so threads meet the same text at
                // different times, sometimes first and sometimes not.
                const int which = (i * 7 + t * 13) % kTexts;
                const std::string text = "_Shared" + std::to_string(which);
                tags[t][which] = Pictrix::GetShaderTagID(text.c_str());
                // 32 built-in plus 200 shared names stay below the limit of 256, so no thread gets
                // the overflow index.
                keywords[t][which] = GetOrCreateKeyword(text.c_str());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
    {
        EXPECT_EQ(tags[t], tags[0]);
        EXPECT_EQ(keywords[t], keywords[0]);
    }
    EXPECT_EQ(Pictrix::GetShaderTagID("_Shared199"), tags[0][199]);
    // Ids 27 to 226 hold the 200 texts. A text interned twice in a race would have pushed the ids
    // on to 227.
    EXPECT_EQ(Pictrix::GetShaderTagName(27 + kTexts).c_str(), std::string("<unknown tag>")) << "one id per text";
}

}  // namespace shader_keywords_and_tags_tests
