// The short amount text: plain numbers, ten-thousands and hundred-millions with their units,
// the float rounding of large amounts and the trimmed decimals.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/AmountFormat.h"

namespace amount_short_text_tests
{
    using namespace game_test;
    using game::AmountFormat;

    // The unit follows the integer amount while the digits come from a float: 99999999 is below
    // 100000000 and keeps the ten-thousands unit, yet as a float it becomes 100000000, which gives
    // 10000. INT64_MIN has no positive counterpart in 64 bits, so a plain negation would overflow.
    TEST(AmountShortTextTest, AmountsTakeTheirUnitAndTrimmedDecimals)
    {
        const std::string wan = AmountFormat::kTenThousands, yi = AmountFormat::kHundredMillions;
        struct Case
        {
            int64_t amount;
            std::string text;
        };
        for (const Case& c : { Case{ 0, "0" }, Case{ 9999, "9999" }, Case{ -9999, "-9999" }, Case{ 10000, "1" + wan },
                               Case{ 15000, "1.5" + wan }, Case{ -25000, "-2.5" + wan }, Case{ 12345, "1.23" + wan },
                               Case{ 99999999, "10000" + wan },  // 1e8 as a float
                               Case{ -99999999, "-10000" + wan }, Case{ 100000000, "1" + yi }, Case{ 250000000, "2.5" + yi },
                               Case{ INT64_MIN, Utf8(AmountFormat::ToShortNumber(INT64_MIN / 10000)) + yi } })
            EXPECT_EQ(Utf8(AmountFormat::ToShortText(c.amount)), c.text) << c.amount;
    }

    TEST(AmountShortTextTest, TrimmingKeepsTheWholeNumber)
    {
        // Zeros go only from the decimals: trimming on past the point would turn 10 into 1 and
        // leave nothing of 0, while 2.05 keeps its inner zero.
        for (const std::pair<float, const char*>& c : { std::pair{ 10.0f, "10" }, { 100.5f, "100.5" }, { 0.0f, "0" }, { 2.05f, "2.05" } })
            EXPECT_EQ(Utf8(AmountFormat::FormatTrimmed(c.first)), c.second) << c.first;
    }
}
