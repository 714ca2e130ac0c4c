// The shared game defaults: level progress over a threshold table, the data-folder table
// loaded once (its file in a scratch data folder), the text filter and the request API's time.
#include "Game/Tests/GameTestSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameDefaults.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace game_defaults_tests
{

using namespace game_test;
using game::GameDefaults;

namespace
{
    Ref<System::String> S(const std::string& utf8) { return Ref<System::String>(QuoraxStringNew(utf8.c_str())); }

    // One data folder for the process: the static constructor reads the path once.
    const std::string& DataFolder()
    {
        // The lambda runs only at the first call, so every test of the process gets the same
        // folder. mkdtemp writes the final name over the six X's, which is why the pattern is a
        // writable array; on failure it returns null and /tmp itself is used.
        static const std::string folder = [] {
            char pattern[] = "/tmp/morva-defaults-XXXXXX";
            return std::string(mkdtemp(pattern) != nullptr ? pattern : "/tmp");
        }();
        return folder;
    }

    class GameDefaultsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_dataPath()", S(DataFolder()).GetObject());
            // GetLocalTable keeps the first table it loads. Without this a test would get the
            // lines an earlier test had loaded, whatever file it writes.
            GameDefaults::ForgetLocalTable();
            // The folder is shared, so the file goes too: a test starts without one unless it
            // writes its own, and the fallback test relies on that.
            unlink(TablePath().c_str());
        }
        void TearDown() override
        {
            unlink(TablePath().c_str());
            GameTest::TearDown();
        }
        // The two parts are joined without a separator, so the constant has to bring its own.
        static std::string TablePath() { return DataFolder() + GameDefaults::kLocalTableName; }
        // A new array at each call, so a test may change an entry without touching the others.
        static Ref<Array<int32_t>> Thresholds()
        {
            Ref<Array<int32_t>> l = Array<int32_t>::New(3);
            l->at(0) = 0;
            l->at(1) = 100;
            l->at(2) = 300;
            return l;
        }
    };

    // One row of expectations. For 150 over 0, 100, 300 the level began at 100 and ends at 300:
    // done is 150 - 100 = 50, span is 300 - 100 = 200 and the fraction 50 / 200 = 0.25.
    struct ProgressCase
    {
        int32_t experience;
        int32_t done;  // -1 -1 at the top
        int32_t span;
        float fraction;
    };

    class LevelProgressTest : public GameDefaultsTest, public ::testing::WithParamInterface<ProgressCase>
    {
    };

    TEST_P(LevelProgressTest, TextAndFractionOfTheLevelReached)
    {
        const ProgressCase c = GetParam();
        const std::string expected = std::to_string(c.done) + GameDefaults::kProgressSeparator + std::to_string(c.span);
        EXPECT_EQ(expected, Utf8(GameDefaults::ProgressTextIn(c.experience, Thresholds())));
        EXPECT_FLOAT_EQ(c.fraction, GameDefaults::ProgressIn(c.experience, Thresholds()));
    }

    // The last entry has no next one to count towards, so from 300 on the numbers are -1 and the
    // fraction is full. One below it, 299 still counts as 199 of 200.
    INSTANTIATE_TEST_SUITE_P(Thresholds0_100_300, LevelProgressTest,
                             ::testing::Values(ProgressCase{ 150, 50, 200, 0.25f },
                                               ProgressCase{ 100, 0, 200, 0.0f },  // an entry starts the next level
                                               ProgressCase{ 0, 0, 100, 0.0f },
                                               ProgressCase{ 299, 199, 200, 0.995f },
                                               ProgressCase{ 300, -1, -1, 1.0f },
                                               ProgressCase{ 1000000, -1, -1, 1.0f },
                                               // below the first entry (the server's number): no step before it is read
                                               ProgressCase{ -5, 0, 0, 0.0f }));

    TEST_F(GameDefaultsTest, BelowTheFirstThresholdShowsTheFirstStep)
    {
        Ref<Array<int32_t>> l = Thresholds();
        // With a first entry of 50, an experience of 10 shows 0 of 50: the span is the first entry
        // itself and nothing counts as done. The same rule gives 0 of 0 for -5 above, where the
        // fraction must be 0 and not a quotient.
        l->at(0) = 50;
        EXPECT_EQ(std::string("0") + GameDefaults::kProgressSeparator + "50", Utf8(GameDefaults::ProgressTextIn(10, l)));
        EXPECT_FLOAT_EQ(0.0f, GameDefaults::ProgressIn(10, l));
    }

    TEST_F(GameDefaultsTest, TheGameTableIsTheDefault)
    {
        // The game's thresholds begin 0, 100, 300 as well.
        EXPECT_EQ(std::string("50") + GameDefaults::kProgressSeparator + "200", Utf8(GameDefaults::GetLevelProgressText(150)));
        EXPECT_FLOAT_EQ(0.25f, GameDefaults::GetLevelProgress(150));
    }

    TEST_F(GameDefaultsTest, LocalTableLoadsOnceFromTheDataFolder)
    {
        EXPECT_EQ(TablePath(), Utf8(GameDefaults::get_LocalTablePath()));
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the table is loaded.
        std::ofstream(TablePath()) << "a=1\nb=2\n";
        Ref<game::ConfigTable> first = GameDefaults::GetLocalTable();
        ASSERT_EQ(2, first->Count());
        EXPECT_EQ("1", Utf8(first->GetValue(S("a"))));
        // Opening the stream truncates the file, which now holds only c. The second call must
        // still return the same object with a and b, and an unknown key reads as empty text.
        std::ofstream(TablePath()) << "c=3\n";
        Ref<game::ConfigTable> second = GameDefaults::GetLocalTable();
        EXPECT_EQ(first.Get(), second.Get());
        EXPECT_EQ(2, second->Count());
        EXPECT_EQ("", Utf8(second->GetValue(S("c"))));
    }

    TEST_F(GameDefaultsTest, MissingLocalTableGetsTheOneFallbackLine)
    {
        Ref<game::ConfigTable> table = GameDefaults::GetLocalTable();
        ASSERT_EQ(1, table->Count());
        EXPECT_EQ(GameDefaults::kLocalTableFallback, Utf8(table->GetLine(0)));
        // Asking again must not add the fallback line a second time.
        EXPECT_EQ(1, GameDefaults::GetLocalTable()->Count());
    }

    TEST_F(GameDefaultsTest, FilterRefusesAtTheFirstMatchIgnoringCase)
    {
        {
            GameLogCapture log;
            EXPECT_TRUE(GameDefaults::IsAllowedText(S("Player 7")));
            EXPECT_TRUE(log.Messages().empty());
        }
        for (const char* refused : { "the ADMIN", "GM-1", "System", "<b>x</b>", "HTTP://x", "Select name From t" })
        {
            // A new capture for each text, so the count of one starts from nothing. The logged
            // line repeats the text in its own case, followed by the suffix.
            GameLogCapture log;
            EXPECT_FALSE(GameDefaults::IsAllowedText(S(refused))) << refused;
            ASSERT_EQ(1u, log.Messages().size()) << refused;
            EXPECT_EQ(std::string(refused) + GameDefaults::kRefusedSuffix, log.Messages()[0]);
        }
        // Matching two patterns still logs once.
        GameLogCapture log;
        EXPECT_FALSE(GameDefaults::IsAllowedText(S("admin system")));
        EXPECT_EQ(1u, log.Messages().size());
    }

    TEST_F(GameDefaultsTest, NowIsTheRequestApisLocalTime)
    {
        TestClock clock;
        clock.SetLocal(System::DateTime(2025, 6, 7, 8, 9, 10));
        const System::DateTime now = GameDefaults::GetNow();
        EXPECT_EQ(System::DateTime(2025, 6, 7, 8, 9, 10).get_Ticks(), now.get_Ticks());
        // The text is the default formatting of the same local time, so both reads must agree.
        EXPECT_EQ(Utf8(now.ToString()), Utf8(GameDefaults::GetNowText()));
    }
}

}  // namespace game_defaults_tests
