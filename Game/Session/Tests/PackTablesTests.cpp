// The message assembly's fixed tables: the game option table, the level table, the code
// texts and the user-id encoder.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Session/Pack/GameOptionTable.h"
#include "Game/Session/Pack/LevelTable.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Platform/ClassLibrary/Random.h"

namespace pack_tables_tests
{

using namespace game_test;
using namespace game;

namespace
{
    // Holds the message assembly's lookup tables to their row counts, limits and out-of-range
    // answers, with some entries pinned by value. The option table is read through one shared
    // instance, while levels, code texts and user-id codes come from static calls. The
    // parameterised level tests build on the same fixture and take their experience from the level
    // table itself. The encoder keeps its random generator in static state, so its test installs
    // seeded generators before encoding and sets null at the end.
    class PackTablesTest : public GameTest {};

    std::vector<std::string> Enumerate(Ref<System::Collections::Generic::IEnumerable<Ref<System::String>>> names)
    {
        std::vector<std::string> out;
        Ref<System::Collections::Generic::IEnumerator<Ref<System::String>>> e = names->GetEnumerator();
        while (Ref<System::Collections::IEnumerator>(e)->MoveNext())
            out.push_back(Utf8(e->get_Current()));
        return out;
    }

    // [SECTION] GameOptionTable
    TEST_F(PackTablesTest, OptionTableHasItsRowsAndTitleRules)
    {
        Ref<GameOptionTable> t = GameOptionTable::get_Instance();
        ASSERT_EQ(t->get_RowCount(), 34);
        int32_t total = 0;
        for (int32_t r = 0; r < 34; ++r)
        {
            const int32_t n = t->GetOptionCount(r);
            // The ids and the option count of a row have to agree before the inner loop indexes
            // the ids; a mismatch ends the test here.
            ASSERT_EQ(t->Ids->at(r)->get_Length(), n);
            total += n;
            for (int32_t j = 0; j < n; ++j)
            {
                EXPECT_GE(t->Ids->at(r)->at(j), 100000);
                EXPECT_LE(t->Ids->at(r)->at(j), 999999);
            }
            // An implication written as a disjunction: a row with one option takes that option's
            // name as its title, and longer rows pass unchecked.
            EXPECT_TRUE(n != 1 || Utf8(t->GetTitle(r)) == Utf8(t->GetName(r, 0))) << r;
        }
        EXPECT_EQ(total, 324);
        // A title need not be the first option's name: row 6 is titled by its option 1.
        EXPECT_EQ(Utf8(t->GetTitle(6)), Utf8(t->GetName(6, 1)));
        EXPECT_EQ(t->Ids->at(0)->at(0), 110100);
        EXPECT_EQ(t->Ids->at(32)->at(0), 820000);
        EXPECT_EQ(t->Ids->at(33)->at(0), 810000);
        EXPECT_EQ(t->get_Titles().Get(), t->Titles.Get());
        EXPECT_EQ(t->IndexOfTitle(t->GetTitle(12)), 12);
        EXPECT_EQ(t->IndexOfTitle(Str("no such game")), -1);
        EXPECT_EQ(t->GetRowValue(5), t->RowValues->at(5));
    }

    TEST_F(PackTablesTest, OptionLookupsOutsideTheTable)
    {
        Ref<GameOptionTable> t = GameOptionTable::get_Instance();
        EXPECT_EQ(t->GetOptionCount(33), 1);
        // Row 33 is the last, so 34 is the first index past the end; -1 marks a missing row.
        EXPECT_EQ(t->GetOptionCount(34), -1);
        EXPECT_EQ(t->GetOptionCount(-1), -1);
        Ref<System::String> name = t->Names->at(20)->at(1);
        EXPECT_EQ(t->GetId(20, name), 460200);
        EXPECT_EQ(t->GetId(20, t->Names->at(20)->at(0)), 460100);
        EXPECT_EQ(t->GetId(34, name), -1);
        EXPECT_EQ(t->GetId(-1, name), -1);
        // The name that gave 460200 in row 20 gives -1 in row 21, because the search stays inside
        // the row it is given.
        EXPECT_EQ(t->GetId(21, name), -1);
        EXPECT_EQ(t->GetId(21, nullptr), -1);
        EXPECT_EQ(Utf8(t->GetName(0, 1)), Utf8(GameOptionTable::get_DefaultName()));
        EXPECT_EQ(Utf8(t->GetName(-1, 0)), Utf8(GameOptionTable::get_DefaultName()));
        EXPECT_EQ(Utf8(t->GetName(3, -1)), Utf8(GameOptionTable::get_DefaultName()));
    }

    TEST_F(PackTablesTest, NamesEnumerateFromTheFirstEveryTime)
    {
        Ref<GameOptionTable> t = GameOptionTable::get_Instance();
        EXPECT_TRUE(Enumerate(t->GetNames(-1)).empty());
        EXPECT_TRUE(Enumerate(t->GetNames(34)).empty());
        EXPECT_EQ(Enumerate(t->GetNames(21)), std::vector<std::string>{ Utf8(t->GetName(21, 0)) });
        Ref<System::Collections::Generic::IEnumerable<Ref<System::String>>> names = t->GetNames(2);
        const std::vector<std::string> first = Enumerate(names);
        ASSERT_EQ(first.size(), 11u);
        EXPECT_EQ(first[10], Utf8(t->GetName(2, 10)));
        // A second pass over the same object has to start again at the first name, not go on from
        // where the first pass ended.
        EXPECT_EQ(Enumerate(names), first);
    }

    // [SECTION] LevelTable and CodeNotice
    TEST_F(PackTablesTest, LevelsFollowTheThresholds)
    {
        Ref<Array<int32_t>> th = LevelTable::get_Thresholds();
        ASSERT_EQ(th->get_Length(), 100);
        EXPECT_EQ(LevelTable::GetLevel(th->at(0)), 1);
        // A level counts the thresholds reached, equality included: one point under the first
        // gives 0, the first itself 1, and one point under the last 99.
        EXPECT_EQ(LevelTable::GetLevel(th->at(0) - 1), 0);
        EXPECT_EQ(LevelTable::GetLevel(th->at(1) - 1), 1);
        EXPECT_EQ(LevelTable::GetLevel(th->at(1)), 2);
        EXPECT_EQ(LevelTable::GetLevel(th->at(99) - 1), 99);
        EXPECT_EQ(LevelTable::GetLevel(th->at(99)), 100);
        EXPECT_EQ(LevelTable::GetLevel(INT32_MAX), 100);
        EXPECT_EQ(LevelTable::GetLevel(INT32_MIN), 0);
    }

    struct RateCase
    {
        int32_t amount;
        int32_t level;  // the experience is that level's threshold
        int32_t expected;
    };
    class LevelRateTest : public PackTablesTest, public ::testing::WithParamInterface<RateCase> {};

    TEST_P(LevelRateTest, IsExactAndTruncatesTowardZero)
    {
        const RateCase c = GetParam();
        // Level n begins at threshold n - 1. Level 0 has no threshold of its own, so the lowest
        // integer stands for it.
        const int32_t experience = c.level == 0 ? INT32_MIN : LevelTable::get_Thresholds()->at(c.level - 1);
        ASSERT_EQ(LevelTable::GetLevel(experience), c.level);
        EXPECT_EQ(LevelTable::ApplyLevelRate(c.amount, experience), c.expected);
    }
    // The rows straddle the step from 95 to 98 percent between levels 14 and 15. 101 at 95 percent
    // is 95.95 and gives 95; -101 gives -95, where rounding down would give -96. The INT32 limits
    // need a product wider than 32 bits: 2147483647 * 98 / 100 is 2104533974.
    INSTANTIATE_TEST_SUITE_P(Amounts, LevelRateTest,
                             ::testing::Values(RateCase{ 100, 14, 95 }, RateCase{ 100, 15, 98 }, RateCase{ 101, 0, 95 }, RateCase{ -101, 0, -95 },
                                               RateCase{ 101, 100, 98 }, RateCase{ -101, 100, -98 }, RateCase{ 0, 3, 0 },
                                               RateCase{ INT32_MAX, 15, 2104533974 }, RateCase{ INT32_MIN, 15, -2104533975 },
                                               RateCase{ INT32_MAX, 14, 2040109464 }));

    TEST_F(PackTablesTest, CodeNoticesShowTheirCodesText)
    {
        Ref<Array<Ref<System::String>>> texts = CodeNotice::get_Texts();
        ASSERT_EQ(texts->get_Length(), 70);
        EXPECT_EQ(texts->at(0)->get_Length(), 0);
        const std::string fixed = Utf8(New<CodeNotice>(1, 0)->ToString());
        EXPECT_FALSE(fixed.empty());
        // Code 0 has an empty text, and -1 and 70 lie just outside the 70 entries; all three show
        // the same fallback.
        EXPECT_EQ(Utf8(New<CodeNotice>(1, -1)->ToString()), fixed);
        EXPECT_EQ(Utf8(New<CodeNotice>(1, 70)->ToString()), fixed);
        EXPECT_EQ(Utf8(New<CodeNotice>(1, 1)->ToString()), Utf8(texts->at(1)));
        EXPECT_EQ(Utf8(New<CodeNotice>(1, 69)->ToString()), Utf8(texts->at(69)));
        EXPECT_NE(Utf8(texts->at(1)), fixed);
    }

    // [SECTION] UserIdEncoder
    TEST_F(PackTablesTest, UserIdsPackTheirSixLowDigitsUnderATag)
    {
        UserIdEncoder::SetRandom(New<System::Random>(7));
        const int32_t a = UserIdEncoder::Encode(123456);
        // Each decimal digit becomes one hex digit, so 123456 reads 0x123456, a seventh digit is
        // dropped, and 42 reads 0x42 instead of its binary value 0x2A.
        EXPECT_EQ(a & 0xFFFFFF, 0x123456);
        EXPECT_EQ(UserIdEncoder::Encode(7123456) & 0xFFFFFF, 0x123456);
        EXPECT_EQ(UserIdEncoder::Encode(42) & 0xFFFFFF, 0x000042);
        std::set<int32_t> tags;
        for (int i = 0; i < 200; ++i)
        {
            const uint32_t code = (uint32_t)UserIdEncoder::Encode(987654);
            EXPECT_EQ(code & 0xFFFFFFu, 0x987654u);
            tags.insert((int32_t)(code >> 24));
        }
        EXPECT_GT(tags.size(), 1u);
        EXPECT_LT(*tags.rbegin(), 16);
        // The tag is the generator's draw.
        UserIdEncoder::SetRandom(New<System::Random>(99));
        // A twin generator with the same seed predicts the tag, which holds as long as Encode's
        // first draw is Next(16).
        Ref<System::Random> same = New<System::Random>(99);
        EXPECT_EQ((uint32_t)UserIdEncoder::Encode(1) >> 24, (uint32_t)same->Next(16));
        UserIdEncoder::SetRandom(nullptr);
    }
}

}  // namespace pack_tables_tests
