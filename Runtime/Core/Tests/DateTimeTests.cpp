#include <gtest/gtest.h>

#include "Runtime/Core/Utilities/DateTime.h"

namespace date_time_tests
{

TEST(DateTime, DefaultIsTheZeroNoTimeValue)
{
    const DateTime none;
    EXPECT_TRUE(none.IsZero());
    EXPECT_EQ(none.GetSeconds(), 0);
    EXPECT_EQ(none, DateTime::FromSeconds(0));
    EXPECT_FALSE(DateTime::FromSeconds(1).IsZero());
    // A count whose low 48 bits are zero is indistinguishable from no time.
    EXPECT_TRUE(DateTime::FromSeconds(int64_t(1) << 48).IsZero());
}

TEST(DateTime, KeepsTheLow32BitsAndTheNext16)
{
    const DateTime t = DateTime::FromSeconds(0x7FFFABCD12345678ll);
    EXPECT_EQ(static_cast<uint16_t>(t.GetPacked().high), 0xABCDu);
    EXPECT_EQ(t.GetPacked().zero, 0);
    EXPECT_EQ(t.GetPacked().low, 0x12345678u);

    struct Case { int64_t seconds; int64_t expected; };
    const Case cases[] = {
        { 1700000000, 1700000000 },                 // a stat time of today
        { 0xFFFFFFFFll, 0xFFFFFFFFll },             // low part full, no carry into high
        { 0x100000000ll, 0x100000000ll },           // past 2106: needs the high part
        { 0x7FFFFFFFFFFFll, 0x7FFFFFFFFFFFll },     // largest positive 48-bit count
        { -1, -1 },                                 // before 1970 keeps its sign
        { -86400, -86400 },
        { 0x0001000000000005ll, 5 },                // bits above 47 are dropped
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateTime::FromSeconds(c.seconds).GetSeconds(), c.expected) << c.seconds;
}

TEST(DateTime, ComparesBySeconds)
{
    const DateTime before1970 = DateTime::FromSeconds(-5);
    const DateTime early = DateTime::FromSeconds(0xFFFFFFFFll);
    const DateTime late = DateTime::FromSeconds(0x100000000ll);
    EXPECT_TRUE(before1970 < early);
    EXPECT_TRUE(early < late);   // compares across the low/high split, not by the low part
    EXPECT_FALSE(late < early);
    EXPECT_NE(early, late);
    EXPECT_EQ(late, DateTime::FromSeconds(0x100000000ll));
}

TEST(DateTime, RoundTripsThroughThePackedRecord)
{
    const FileTime packed = FileTimeFromSeconds(0x0000123400000042ull);
    const DateTime t(packed);
    EXPECT_EQ(t.GetSeconds(), 0x123400000042ll);
    EXPECT_EQ(t.GetPacked().high, packed.high);
    EXPECT_EQ(t.GetPacked().low, packed.low);
}

}  // namespace date_time_tests
