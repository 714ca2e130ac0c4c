// Seat and tile-code computations of the 136-tile table, its shared statics, and the tile
// option switches.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/SeatUtil.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace seat_util_tests
{

using namespace game_test;
using game::SeatUtil;
using game::TileOptionFlags;

namespace
{
    // Writes the elements as comma-separated numbers. The cast to int makes 8-bit elements print
    // as numbers whatever the element type; an empty array gives an empty text.
    template<class E>
    std::string Join(Ref<Array<E>> values)
    {
        std::string out;
        for (E v : *values)
            out += (out.empty() ? "" : ",") + std::to_string((int)v);
        return out;
    }

    // Builds a managed array from plain ints. Each value is cast to the element type, so it has to
    // fit: 200 is used with uint8_t, not with int8_t.
    template<class E>
    Ref<Array<E>> ArrayOf(std::initializer_list<int> values)
    {
        Ref<Array<E>> array = Array<E>::New((int32_t)values.size());
        int32_t i = 0;
        for (int v : values)
            array->at(i++) = (E)v;
        return array;
    }

    // The rotation of values by seat, then the caller's array as the call left it.
    template<class E>
    std::string Rotated(std::initializer_list<int> values, int32_t seat)
    {
        Ref<Array<E>> input = ArrayOf<E>(values);
        // The element at index i goes to (seat - i) modulo 4. For seat 1, 10,11,12,13 becomes
        // 11,10,13,12. With six elements and seat 0, index 4 lands on 0 and index 5 on 3, over the
        // earlier ones, and the last two places stay 0. With two players, positions 1 and 2 of the
        // caller's own array are exchanged first, which is why the input is printed as well.
        Ref<Array<E>> result = SeatUtil::RotateBySeat(input, seat);
        return Join(result) + " | " + Join(input);
    }

    std::string N(int32_t value) { return std::to_string(value); }
    // The quotes make an empty text visible: two empty labels in a row read as four quotes.
    std::string T(Ref<System::String> text) { return "\"" + Utf8(text) + "\""; }

    // One case: the player count it runs with, the computation as text, and what it gives.
    struct SeatCase
    {
        // The source text of the computation, used to name the case when it fails.
        const char* what;
        int32_t players;
        // A function rather than a value, because the result depends on the player count, which is
        // set just before the call.
        std::string (*run)();
        const char* expected;
    };

// Turns one expression into both its label and a function without captures. Commas in the
// expression must stand inside parentheses, or the preprocessor would split the argument there.
#define CASE(players, expression, expected) { #expression, players, [] { return std::string(expression); }, expected }
    // Tile codes run in closed rings: 1 to 9, 11 to 19 and so on, then 71 to 74, 77 to 79 and 91
    // to 98. The step after the last code returns to the first, as 74 to 71. Two players sit at
    // seats 0 and 2, so NextSeat(0) is 2 there but 1 with three or four players. Results joined
    // without a separator read digit by digit: "333" is three results of 3.
    const SeatCase kCases[] = {
        // NextTileCode
        CASE(4, N(SeatUtil::NextTileCode(9)), "1"),
        CASE(4, N(SeatUtil::NextTileCode(19)), "11"),
        CASE(4, N(SeatUtil::NextTileCode(39)), "31"),
        CASE(4, N(SeatUtil::NextTileCode(74)), "71"),
        CASE(4, N(SeatUtil::NextTileCode(73)), "74"),
        CASE(4, N(SeatUtil::NextTileCode(79)), "77"),
        CASE(4, N(SeatUtil::NextTileCode(77)), "78"),
        CASE(4, N(SeatUtil::NextTileCode(98)), "91"),
        CASE(4, N(SeatUtil::NextTileCode(91)), "92"),
        CASE(4, N(SeatUtil::NextTileCode(99)), "100"),
        CASE(4, N(SeatUtil::NextTileCode(-5)), "-1"),
        CASE(4, N(SeatUtil::NextTileCode(127)), "-128"),  // signed 8-bit
        // PrevTileCode
        CASE(4, N(SeatUtil::PrevTileCode(1)), "9"),
        CASE(4, N(SeatUtil::PrevTileCode(11)), "19"),
        CASE(4, N(SeatUtil::PrevTileCode(71)), "74"),
        CASE(4, N(SeatUtil::PrevTileCode(77)), "79"),
        CASE(4, N(SeatUtil::PrevTileCode(91)), "98"),
        CASE(4, N(SeatUtil::PrevTileCode(92)), "91"),
        CASE(4, N(SeatUtil::PrevTileCode(90)), "89"),
        CASE(4, N(SeatUtil::PrevTileCode(0)), "-1"),
        CASE(4, N(SeatUtil::PrevTileCode(-3)), "-1"),
        CASE(4, Join(SeatUtil::PrevTileCodes(ArrayOf<int8_t>({ 1, 72, 91, -1 }))), "9,71,98,-1"),
        // NextSeat
        CASE(3, N(SeatUtil::NextSeat(0)), "1"),
        CASE(3, N(SeatUtil::NextSeat(1)), "2"),
        CASE(3, N(SeatUtil::NextSeat(2)), "0"),
        CASE(3, N(SeatUtil::NextSeat(3)), "0"),
        CASE(2, N(SeatUtil::NextSeat(0)), "2"),
        CASE(2, N(SeatUtil::NextSeat(2)), "0"),
        CASE(2, N(SeatUtil::NextSeat(1)), "3"),
        CASE(4, N(SeatUtil::NextSeat(3)), "0"),
        CASE(0, N(SeatUtil::NextSeat(3)), "0"),
        CASE(4, N(SeatUtil::NextSeat(1)), "2"),
        // Relative seats and offsets
        CASE(4, N(SeatUtil::RelativeSeat(-1, 0)) + N(SeatUtil::RelativeSeat(-1, 1)) + N(SeatUtil::RelativeSeat(-1, 2)) +
                    N(SeatUtil::RelativeSeat(-1, 3)),
             "-1-1-1-1"),
        CASE(2, N(SeatUtil::RelativeSeat(-1, 0)) + N(SeatUtil::RelativeSeat(-1, 3)), "-1-1"),
        CASE(2, N(SeatUtil::RelativeSeat(1, 0)), "2"),
        CASE(4, N(SeatUtil::RelativeSeat(1, 0)), "3"),
        CASE(4, N(SeatUtil::RelativeSeat(2, 3)), "1"),
        CASE(2, N(SeatUtil::ToTableSeat(1)), "2"),
        CASE(3, N(SeatUtil::ToTableSeat(1)), "1"),
        CASE(4, N(SeatUtil::SeatOffset(1, 0)) + N(SeatUtil::SeatOffset(0, 3)) + N(SeatUtil::SeatDelta(1, 0)), "333"),
        // RotateBySeat: the result, then the caller's array; past four elements, later ones overwrite
        CASE(4, Rotated<int8_t>({ 10, 11, 12, 13 }, 1), "11,10,13,12 | 10,11,12,13"),
        CASE(2, Rotated<int8_t>({ 10, 11, 12, 13 }, 1), "12,10,13,11 | 10,12,11,13"),
        CASE(4, Rotated<int8_t>({ 10, 11, 12, 13, 14, 15 }, 0), "14,13,12,15,0,0 | 10,11,12,13,14,15"),
        CASE(4, Rotated<int16_t>({ 1000, 1001, 1002, 1003, 1004, 1005 }, 0), "1004,1003,1002,1005,0,0 | 1000,1001,1002,1003,1004,1005"),
        CASE(4, Rotated<uint8_t>({ 200, 201, 202, 203, 204, 205 }, 0), "204,203,202,205,0,0 | 200,201,202,203,204,205"),
        CASE(4, Rotated<uint8_t>({ 200, 201, 202, 203 }, 3), "203,202,201,200 | 200,201,202,203"),
        // ScaleForMode, SeatDistance
        CASE(2, N(SeatUtil::ScaleForMode(7)), "3"),
        CASE(4, N(SeatUtil::ScaleForMode(7)), "7"),
        CASE(2, N(SeatUtil::ScaleForMode(-7)), "-3"),
        CASE(4, N(SeatUtil::SeatDistance(4, 0, 1)), "0"),
        CASE(4, N(SeatUtil::SeatDistance(4, 1, 0)), "2"),
        CASE(4, N(SeatUtil::SeatDistance(2, 1, 3)), "3"),
        CASE(4, N(SeatUtil::SeatDistance(2, 1, 2)), "1"),
        // Texts
        CASE(4, T(SeatUtil::SignedText(0)), "\"0\""),
        CASE(4, T(SeatUtil::SignedText(-3)), "\"-3\""),
        CASE(4, T(SeatUtil::SignedText(12)), "\"+12\""),
        CASE(4, T(SeatUtil::SeatLabel(4)) + T(SeatUtil::SeatLabel(-1)), "\"\"\"\""),
        CASE(4, T(SeatUtil::SeatLabel(0)) + T(SeatUtil::SeatLabel(3)), "\"East\"\"North\""),
    };
#undef CASE

    class SeatUtilTest : public GameTest
    {
    protected:
        // The three values are static and would carry over to the next test, where a leftover list
        // index, for one, would change CurrentNameList.
        void TearDown() override
        {
            SeatUtil::set_playerCount(0);
            SeatUtil::set_wallTileCount(0);
            SeatUtil::set_nameListIndex(0);
            GameTest::TearDown();
        }
    };

    TEST_F(SeatUtilTest, TheSeatAndTileComputations)
    {
        for (const SeatCase& c : kCases)
        {
            SeatUtil::set_playerCount(c.players);
            std::string result;
            // An exception is turned into text, so that a raising case fails by comparison, names
            // the class raised and lets the remaining cases run.
            try
            {
                result = c.run();
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                result = "raised " + FullName(w.Exception()->QuoraxGetClass());
            }
            EXPECT_EQ(result, c.expected) << c.what << " with " << c.players << " players";
        }
    }

    TEST_F(SeatUtilTest, PrevTileCodeUndoesNextTileCodeOnTheCodesInUse)
    {
        // The first code of each ring; the line below finds its last. The three special rings have
        // their own ends, the others span nine codes, as 11 to 19.
        for (int first : { 1, 11, 21, 31, 71, 77, 91 })
        {
            const int last = first == 71 ? 74 : first == 77 ? 79 : first == 91 ? 98 : first + 8;
            // Includes the last code, where the step wraps: 98 goes on to 91, and PrevTileCode
            // must lead back to 98.
            for (int c = first; c <= last; ++c)
                EXPECT_EQ(SeatUtil::PrevTileCode(SeatUtil::NextTileCode(c)), c) << c;
        }
    }

    TEST_F(SeatUtilTest, ArraysThatCannotHoldTheSeatsRaiseTheIndexError)
    {
        // With two players the exchange of positions 1 and 2 already reaches past an array of two.
        SeatUtil::set_playerCount(2);
        Raised<System::IndexOutOfRangeException>([] { SeatUtil::RotateBySeat(ArrayOf<int8_t>({ 1, 2 }), 0); });
        // With four players and seat 0, index 1 is written to position 3, and the result is no
        // longer than the input.
        SeatUtil::set_playerCount(4);
        Raised<System::IndexOutOfRangeException>([] { SeatUtil::RotateBySeat(ArrayOf<int8_t>({ 1, 2 }), 0); });  // position 3
        // No array at all raises the null error, not the index error.
        Raised<System::NullReferenceException>([] { SeatUtil::RotateBySeat(Ref<Array<int16_t>>(), 0); });
    }

    TEST_F(SeatUtilTest, TheStaticsStartAsTheTableExpects)
    {
        EXPECT_EQ(SeatUtil::get_groupsPerSeat(), 7);
        // Compared as one list, so that a failure prints all seven values together.
        EXPECT_EQ((std::vector<int32_t>{ SeatUtil::get_tuning2(), SeatUtil::get_tuning3(), SeatUtil::get_tuning4(), SeatUtil::get_tuning5(),
                                         SeatUtil::get_tuning6(), SeatUtil::get_tuning7(), SeatUtil::get_tuning8() }),
                  (std::vector<int32_t>{ 95, 20, 24, 0, 2, 1, 5 }));
        EXPECT_EQ(SeatUtil::get_tileWidth(), 0.3f);
        EXPECT_EQ(SeatUtil::get_pieceHeight(), 0.4f);
        EXPECT_EQ(SeatUtil::get_tileDepth(), 0.2f);
        EXPECT_EQ(SeatUtil::get_layoutLength4(), 0.005f);
        EXPECT_FALSE(SeatUtil::get_tableSwitch());
        EXPECT_EQ(SeatUtil::get_sharedObject().Get(), nullptr);
        EXPECT_EQ(SeatUtil::get_tableObject().Get(), nullptr);
        EXPECT_NE(SeatUtil::get_tableText().Get(), nullptr);
        EXPECT_NE(SeatUtil::get_assetPathPrefix().Get(), nullptr);

        // The wall is divided among four sides: 136 / 4 = 34.
        SeatUtil::set_wallTileCount(136);
        EXPECT_EQ(SeatUtil::TilesPerSide(), 34);
        // -7 / 4 is -1.75 and must give -1; rounding down would give -2.
        SeatUtil::set_wallTileCount(-7);
        EXPECT_EQ(SeatUtil::TilesPerSide(), -1);  // toward zero

        // Relies on the list index being 0, as the other tests leave it. Index 0 selects a list of
        // 25 names and index 1 one of 17.
        EXPECT_EQ(SeatUtil::CurrentNameList()->get_Length(), 25);
        SeatUtil::set_nameListIndex(1);
        EXPECT_EQ(SeatUtil::CurrentNameList()->get_Length(), 17);
        for (Ref<System::String> name : *SeatUtil::CurrentNameList())
            EXPECT_GT(name->get_Length(), 0);
        // There are two lists, so 2 is the first index past them. It raises the error and does not
        // fall back to a list, and -1 does the same.
        SeatUtil::set_nameListIndex(2);
        Raised<System::IndexOutOfRangeException>([] { SeatUtil::CurrentNameList(); });
        SeatUtil::set_nameListIndex(-1);
        Raised<System::IndexOutOfRangeException>([] { SeatUtil::CurrentNameList(); });
    }

    TEST_F(SeatUtilTest, TileOptionsStartWithOnlyTheSixthOn)
    {
        Ref<TileOptionFlags> flags = New<TileOptionFlags>();
        // The sixth option is on by default and is read as a plain field; the five that start off
        // are read through their getters.
        EXPECT_FALSE(flags->get_option1() || flags->get_option2() || flags->get_option3() || flags->get_option4() || flags->get_option5());
        EXPECT_TRUE(flags->option6);
        // Setting one option must not disturb its neighbour, so the second is read again
        // afterwards.
        flags->set_option3(true);
        EXPECT_TRUE(flags->get_option3());
        EXPECT_FALSE(flags->get_option2());
    }
}

}  // namespace seat_util_tests
