// The levelled log: the mask, the sink, the conversion only when a message passes, and the
// engine sink's levels.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/debug/LevelLog.h"

namespace level_log_tests
{

using namespace game_test;
using game::LevelLog;

namespace level_log_test
{
    // Counts its conversions to text.
    class CountingMessage final : public System::Object
    {
        QUORAX_CLASS(CountingMessage, "", "LevelLogCountingMessage", System::Object)

    public:
        Ref<System::String> ToString() override
        {
            // Counts every request for text, so a test can tell a message that was converted from
            // one that was dropped unread.
            ++s_Conversions;
            return QUORAX_STR("counted");
        }
        // Static because each logged message is a separate object and the tests need one total
        // over all of them.
        static inline int s_Conversions = 0;
    };
}
QUORAX_REGISTER(level_log_test::CountingMessage, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using level_log_test::CountingMessage;

    struct Received
    {
        int32_t level;
        std::string text;
    };
    // The sink's lambda captures nothing, so what it receives has to go to a variable outside the
    // fixture.
    std::vector<Received> s_Received;

    using quorax_test::Utf8;

    class LevelLogTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // This list and the counter below outlive a test, so both start from nothing here.
            s_Received.clear();
            CountingMessage::s_Conversions = 0;
            LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { s_Received.push_back({ level, Utf8(text) }); });
        }
        void TearDown() override
        {
            LevelLog::sink = nullptr;
            // Drops a mask such as "101", which would otherwise go on silencing a level in the
            // next test.
            LevelLog::levelMask = nullptr;
            GameTest::TearDown();
        }
    };

    TEST_F(LevelLogTest, TheDefaultMaskPassesEveryLevelAndNumbersArriveAsDecimalText)
    {
        LevelLog::Info(QUORAX_STR("i"));
        LevelLog::Warning(QUORAX_STR("w"));
        LevelLog::Error(-42);
        ASSERT_EQ(3u, s_Received.size());
        EXPECT_EQ(0, s_Received[0].level);
        EXPECT_EQ(1, s_Received[1].level);
        EXPECT_EQ(2, s_Received[2].level);
        EXPECT_EQ("-42", s_Received[2].text);
        // One character per level, each a 1 for a level that passes.
        EXPECT_EQ("111", Utf8(LevelLog::levelMask));
    }

    TEST_F(LevelLogTest, AZeroInTheMaskSilencesThatLevelBeforeAnyConversion)
    {
        // The character at index n rules level n: 1, 0, 1 lets levels 0 and 2 through and stops
        // level 1.
        LevelLog::levelMask = QUORAX_STR("101");
        LevelLog::Info(New<CountingMessage>());
        LevelLog::Warning(New<CountingMessage>());
        LevelLog::Error(New<CountingMessage>());
        // An assert, because the lines below index both elements.
        ASSERT_EQ(2u, s_Received.size());
        EXPECT_EQ(0, s_Received[0].level);
        EXPECT_EQ(2, s_Received[1].level);
        // Three objects were logged and two converted, so the mask is checked before ToString is
        // called.
        EXPECT_EQ(2, CountingMessage::s_Conversions);
    }

    TEST_F(LevelLogTest, WithoutASinkNothingIsConverted)
    {
        // The mask is left alone, so it is the missing sink that stops the messages here.
        LevelLog::sink = nullptr;
        LevelLog::Info(New<CountingMessage>());
        LevelLog::Warning(New<CountingMessage>());
        LevelLog::Error(New<CountingMessage>());
        EXPECT_EQ(0, CountingMessage::s_Conversions);
        EXPECT_TRUE(s_Received.empty());
    }

    TEST_F(LevelLogTest, TheEngineSinkWritesLevelsZeroToTwoOnly)
    {
        GameLogCapture log;
        LevelLog::EngineSink(0, QUORAX_STR("zero"));
        LevelLog::EngineSink(1, QUORAX_STR("one"));
        LevelLog::EngineSink(2, QUORAX_STR("two"));
        // 3 and -1 lie just outside the accepted range on either side, so five calls leave three
        // messages.
        LevelLog::EngineSink(3, QUORAX_STR("three"));
        LevelLog::EngineSink(-1, QUORAX_STR("minus"));
        EXPECT_EQ(3u, log.Messages().size());
        EXPECT_TRUE(log.Contains("two"));
        EXPECT_FALSE(log.Contains("three"));
    }
}

}  // namespace level_log_tests
