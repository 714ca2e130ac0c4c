// Data-table files: the hand-assembled 76-byte fixture, the builder's round trips through
// Load and a test host, the reader's rules, and the damaged files it refuses.
#include "Game/Tests/GameTestSupport.h"

#include <string.h>

#include <random>

#include "Game/Common/Tests/Support/TestHost.h"
#include "Game/Common/baseFun/DataTableReader.h"
#include "Platform/ClassLibrary/IO/Stream.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"

namespace data_table_tests
{

using namespace game_test;
using game::DataTableReader;
using namespace data_table_builder;
namespace dt = game::data_table;

namespace
{
    // FixtureTable below describes the same content as values, and the two must be changed
    // together or the byte comparison fails. The tests of unknown codes and damaged files patch
    // these bytes by offset, so inserting or removing a byte would make them hit other fields.
    const std::vector<uint8_t> kFixture = {
        0x30, 0, 0, 0, 0x02, 0, 0, 0, 0x03, 0, 0, 0, 0x20, 0, 0, 0,
        0x08, 0, 0, 0, 0xf6, 0x03, 0, 0, 0xff, 0xff, 0xff, 0xff, 0x22, 0, 0, 0,
        0x07, 0, 0, 0, 0, 0, 0xc0, 0x3f, 0x09, 0, 0, 0, 0, 0, 0, 0xc0,
        0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x48, 0, 0, 0, 0x4a, 0, 0, 0,
        0x02, 0, 0, 0, 0x02, 0, 0, 0, 0x61, 0x62, 0xd6, 0xd0,
    };

    DataTable FixtureTable()
    {
        DataTable t;
        // The flag marks the key column. Here it is column 0, so the keys are 7 and 9, and key 9
        // leads to row 1.
        t.columns = { { dt::kInt32, true }, { dt::kText }, { dt::kFloat32 } };
        t.rows = { { int64_t(7), std::string("ab"), 1.5 }, { int64_t(9), std::string("中"), -2.0 } };
        return t;
    }

    using quorax_test::Utf8;

    class DataTableTest : public GameTest
    {
    protected:
        // Puts the bytes as table n of folder "t" and loads it (forced).
        void LoadAs(int32_t n, const std::vector<uint8_t>& bytes)
        {
            // The bytes must be with the host before Load asks for them. A refused file leaves the
            // slot's earlier table in place, so a test has to check the slot and can't take the
            // load for granted. The tests use different table numbers, which keeps their slots
            // apart.
            m_Host.Put(DataTablePath("t", n), bytes);
            DataTableReader::Load(true, S("t"), n);
        }
        static Ref<System::String> S(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }

        TestHost m_Host;
    };

    TEST_F(DataTableTest, TheFixtureReadsAndTheBuilderWritesItByteForByte)
    {
        EXPECT_EQ(kFixture, BuildDataTable(FixtureTable()));
        LoadAs(1, kFixture);
        // The arguments are table, key or row, column, and whether the second number is a key.
        // With true, 9 is looked up in the key column; with false it would be a row number.
        EXPECT_EQ(9, DataTableReader::GetInt(1, 9, 0, true));
        EXPECT_EQ("ab", Utf8(DataTableReader::GetText(1, 7, 1, true)));
        EXPECT_EQ(-2.0f, DataTableReader::GetFloat(1, 1, 2, false));
        // By key, column -1 answers the row number, or -1 when the key is missing. A caller can
        // look a key up once this way and then read several cells by row.
        EXPECT_EQ(-1, DataTableReader::GetInt(1, 5, -1, true));
        EXPECT_EQ(1, DataTableReader::GetInt(1, 9, -1, true));
        EXPECT_EQ("中", Utf8(DataTableReader::GetText(1, 1, 1, false)));
        // By row, column -1 gives back the row number as text. The table has two rows, so the row
        // isn't checked against the range.
        EXPECT_EQ("5", Utf8(DataTableReader::GetText(1, 5, -1, false)));
        EXPECT_EQ(2, DataTableReader::GetRowCount(1));
        EXPECT_EQ(dt::kInt32, DataTableReader::GetColumnType(1, 0));
        EXPECT_EQ(dt::kText, DataTableReader::GetColumnType(1, 1));
        // Failed reads don't all answer alike: a missing key gives -1 or the fallback text, a
        // number cell of another type gives 0, and a text cell outside the rows gives "<null>".
        // Callers that tell these apart depend on the exact values.
        EXPECT_EQ(-1.0f, DataTableReader::GetFloat(1, 8, 2, true));          // missing key
        EXPECT_EQ(dt::kFallbackText, Utf8(DataTableReader::GetText(1, 8, 1, true)));
        EXPECT_EQ(dt::kFallbackText, Utf8(DataTableReader::GetText(1, 0, 0, false)));  // no text column
        EXPECT_EQ(0, DataTableReader::GetInt(1, 0, 1, false));                      // wrong type
        EXPECT_EQ("<null>", Utf8(DataTableReader::GetText(1, 2, 1, false)));          // row out of range
    }

    TEST_F(DataTableTest, EveryCodeAndBothKeyKindsRoundTripCellByCell)
    {
        DataTable t;
        // The key is column 7 and is text, so lookups by name go through that column and not
        // through column 0.
        t.columns = { { dt::kInt8 }, { dt::kInt16 }, { dt::kInt32 }, { dt::kUInt8 }, { dt::kUInt16 }, { dt::kUInt32 }, { dt::kFloat32 },
                      { dt::kText, true }, { dt::kText } };
        t.rows = {
            { int64_t(-128), int64_t(-32768), int64_t(INT32_MIN), int64_t(255), int64_t(65535), int64_t(0xFFFFFFFF), 0.25,
              std::string("钥匙"), std::string("第一[#]行") },
            { int64_t(127), int64_t(-1), int64_t(INT32_MAX), int64_t(0), int64_t(1), int64_t(0x80000000), -1e30,
              std::string("key2"), std::string("") },
            { int64_t(1), int64_t(2), int64_t(3), int64_t(4), int64_t(5), int64_t(6), 7.0, std::string("钥匙"),
              std::string("duplicate") },
        };
        LoadAs(2, BuildDataTable(t));
        // The least and greatest values show whether the sign is handled: a signed byte must come
        // out as -128, while an unsigned one must come out as 255 and not -1.
        EXPECT_EQ(-128, DataTableReader::GetInt(2, 0, 0, false));
        EXPECT_EQ(-32768, DataTableReader::GetInt(2, 0, 1, false));
        EXPECT_EQ(INT32_MIN, DataTableReader::GetInt(2, 0, 2, false));
        EXPECT_EQ(255, DataTableReader::GetInt(2, 0, 3, false));
        EXPECT_EQ(65535, DataTableReader::GetInt(2, 0, 4, false));
        EXPECT_EQ(-1, DataTableReader::GetInt(2, 0, 5, false));  // FF FF FF FF: every bit kept
        EXPECT_EQ(0.25f, DataTableReader::GetFloat(2, 0, 6, false));
        EXPECT_EQ(127, DataTableReader::GetInt(2, 1, 0, false));
        EXPECT_EQ(-1, DataTableReader::GetInt(2, 1, 1, false));  // 12 FF FF
        // 0x80000000 doesn't fit a signed 32-bit result as a positive number, so the same bits
        // appear as the smallest int. Callers of an unsigned column have to convert back.
        EXPECT_EQ(INT32_MIN, DataTableReader::GetInt(2, 1, 5, false));
        EXPECT_EQ(-1e30f, DataTableReader::GetFloat(2, 1, 6, false));
        EXPECT_EQ("第一行", Utf8(DataTableReader::GetText(2, 0, 8, false)));  // the marker is removed
        EXPECT_EQ("", Utf8(DataTableReader::GetText(2, 1, 8, false)));
        // The text key: the first of two equal keys wins.
        EXPECT_EQ("第一行", Utf8(DataTableReader::GetTextByName(2, S("钥匙"), 8, true)));
        EXPECT_EQ(1, DataTableReader::GetIntByName(2, S("key2"), -1, true));
        EXPECT_EQ(0x7FFFFFFF, DataTableReader::GetIntByName(2, S("key2"), 2, true));
        EXPECT_EQ(-1, DataTableReader::GetIntByName(2, S("none"), 2, true));
        // With the last argument false the name isn't looked up; whatever it is, the read goes to
        // row 0.
        EXPECT_EQ(-32768, DataTableReader::GetIntByName(2, S("ignored"), 1, false));  // row 0
        EXPECT_EQ(dt::kFallbackText, Utf8(DataTableReader::GetTextByName(2, S("none"), 8, true)));
    }

    // Reads by row: outside the rows and columns, the row itself, and cells of another type.
    TEST_F(DataTableTest, ReadsByRowAnswerZeroOutsideTheCellsAndForOtherTypes)
    {
        DataTable t;
        t.columns = { { dt::kUInt16 }, { dt::kFloat32 }, { dt::kText }, { dt::kInt8 } };
        t.rows = { { int64_t(40000), 2.5, std::string("a"), int64_t(-3) }, { int64_t(7), -0.5, std::string("b"), int64_t(5) } };
        LoadAs(8, BuildDataTable(t));
        EXPECT_EQ(40000, DataTableReader::GetInt(8, 0, 0, false));
        EXPECT_EQ(5, DataTableReader::GetInt(8, 1, 3, false));  // the last cell of the rows
        EXPECT_EQ(-0.5f, DataTableReader::GetFloat(8, 1, 1, false));
        // The two rows are 0 and 1, so -1 and 2 are the nearest misses. The extreme values would
        // overflow a 32-bit row offset computed before the range check.
        for (const int32_t row : { -1, 2, INT32_MIN, INT32_MAX })
        {
            EXPECT_EQ(0, DataTableReader::GetInt(8, row, 0, false)) << row;
            EXPECT_EQ(0.0f, DataTableReader::GetFloat(8, row, 1, false)) << row;
        }
        // The list begins at -2 because column -1 has a meaning of its own: it answers the row
        // number.
        for (const int32_t column : { -2, 4, INT32_MIN, INT32_MAX })
        {
            EXPECT_EQ(0, DataTableReader::GetInt(8, 0, column, false)) << column;
            EXPECT_EQ(0.0f, DataTableReader::GetFloat(8, 0, column, false)) << column;
        }
        EXPECT_EQ(1, DataTableReader::GetInt(8, 1, -1, false));  // column -1: the row, in range or not
        // Row 9 doesn't exist in this two-row table, yet the answer is 9, so a result from column
        // -1 doesn't prove that the row exists.
        EXPECT_EQ(9.0f, DataTableReader::GetFloat(8, 9, -1, false));
        EXPECT_EQ(0, DataTableReader::GetInt(8, 0, 1, false));  // float, text: no int
        EXPECT_EQ(0, DataTableReader::GetInt(8, 0, 2, false));
        EXPECT_EQ(0.0f, DataTableReader::GetFloat(8, 0, 0, false));  // int, text: no float
        EXPECT_EQ(0.0f, DataTableReader::GetFloat(8, 0, 2, false));
        EXPECT_EQ(0.0f, DataTableReader::GetFloat(8, 0, 3, false));

        // An unknown code of width 3 in the fixture's float column: no number, the row still sound.
        std::vector<uint8_t> unknown = kFixture;
        // The int column's 4 bytes and this width of 3 make 7, which still fits the row size of 8,
        // so the file is accepted. The code is reported as stored, and only reads of that column
        // answer 0.
        unknown[28] = 13;
        LoadAs(9, unknown);
        ASSERT_NE(nullptr, DataTableReader::GetTable(9).Get());
        EXPECT_EQ(13, DataTableReader::GetColumnType(9, 2));
        EXPECT_EQ(0, DataTableReader::GetInt(9, 1, 2, false));
        EXPECT_EQ(0.0f, DataTableReader::GetFloat(9, 1, 2, false));
        EXPECT_EQ(9, DataTableReader::GetInt(9, 1, 0, false));

        // A reloaded slot is read from its new table.
        t.rows[0][0] = int64_t(12);
        LoadAs(8, BuildDataTable(t));
        EXPECT_EQ(12, DataTableReader::GetInt(8, 0, 0, false));
    }

    // Rows that start inside the header (a crafted file the checks let through): the cells
    // are the header's own bytes, read one by one, never before the file's first byte.
    TEST_F(DataTableTest, RowsOverlappingTheHeaderReadTheirOwnBytes)
    {
        // 0x1F4 is 0x1F0 plus 4, so the file ends right after the one zero word that makes up the
        // text section.
        std::vector<uint8_t> bytes(0x1F4, 0);  // the text section at 0x1F0: no text columns
        // In order: text section, row count, column count, start of the rows, row size, then one
        // code per column. The row size is 1 + 2 + 4 = 7, and a start of 0 lays the row over the
        // first two header words.
        const int32_t header[] = { 0x1F0, 1, 3, 0, 7, dt::kInt8, dt::kUInt16, dt::kInt32 };
        memcpy(bytes.data(), header, sizeof(header));
        LoadAs(10, bytes);
        ASSERT_NE(nullptr, DataTableReader::GetTable(10).Get());
        // The file begins F0 01 00 00 01 00 00 00. The int8 takes F0, which is -16, the uint16
        // takes 01 00, and the int32 takes the four bytes from offset 3, 00 01 00 00, which is
        // 256. Offset 3 isn't a multiple of four, so a direct 32-bit load would be misaligned.
        EXPECT_EQ(-16, DataTableReader::GetInt(10, 0, 0, false));  // 0xF0
        EXPECT_EQ(1, DataTableReader::GetInt(10, 0, 1, false));    // 01 00
        EXPECT_EQ(256, DataTableReader::GetInt(10, 0, 2, false));  // 00 01 00 00
        EXPECT_EQ(0.0f, DataTableReader::GetFloat(10, 0, 2, false));
        // The table has one row, so row 1 answers 0 although the file has bytes at that place.
        EXPECT_EQ(0, DataTableReader::GetInt(10, 1, 0, false));
    }

    TEST_F(DataTableTest, ColumnZeroIsTheKeyWhenNoneIsMarkedAndTheFirstDuplicateWins)
    {
        DataTable t;
        t.columns = { { dt::kUInt16 }, { dt::kInt8 } };
        t.rows = { { int64_t(40), int64_t(1) }, { int64_t(41), int64_t(2) }, { int64_t(40), int64_t(3) } };
        LoadAs(3, BuildDataTable(t));
        EXPECT_EQ(1, DataTableReader::GetInt(3, 40, 1, true));
        EXPECT_EQ(2, DataTableReader::GetInt(3, 41, 1, true));
        // This 0 is the row number of the first key 40, not a failure; a missing key would answer
        // -1.
        EXPECT_EQ(0, DataTableReader::GetInt(3, 40, -1, true));
    }

    TEST_F(DataTableTest, LoadListReloadsBareNumbersAndLoadsTheOthersOnlyWhenAbsent)
    {
        DataTable one = FixtureTable();
        LoadAs(30, BuildDataTable(one));
        LoadAs(31, BuildDataTable(one));
        // Both files now differ from the loaded tables in this cell, 9 before and 11 after, so the
        // value read shows which slot was loaded again.
        one.rows[1][0] = int64_t(11);
        m_Host.Put(DataTablePath("t", 30), BuildDataTable(one));
        m_Host.Put(DataTablePath("t", 31), BuildDataTable(one));
        // "_" separates the entries. The first is a bare number and is loaded even though its slot
        // is filled; the second has a "|" part and is skipped because its slot is filled.
        DataTableReader::LoadList(S("t"), S("30_31|x"));
        EXPECT_EQ(11, DataTableReader::GetInt(30, 1, 0, false));  // reloaded
        EXPECT_EQ(9, DataTableReader::GetInt(31, 1, 0, false));   // kept
        DataTableReader::LoadList(S("t"), S("32|x"));              // absent: loaded (no file: stays empty)
        EXPECT_EQ(nullptr, DataTableReader::GetTable(32).Get());
        // An entry that is no number raises to the caller and isn't skipped.
        EXPECT_TRUE(Raises<System::FormatException>([&] { DataTableReader::LoadList(S("t"), S("x_30")); }));
        DataTableReader::LoadRange(2, S("t"));  // tables 0 and 1 where the host has them
        EXPECT_EQ(nullptr, DataTableReader::GetTable(0).Get());
    }

    TEST_F(DataTableTest, EmptySlotsUnreadableTablesAndTableNumbers)
    {
        GameLogCapture log;
        // Nothing was loaded as table 400. An empty slot answers 0 even by key, where a loaded
        // table would answer -1 for a missing key.
        EXPECT_EQ(0, DataTableReader::GetInt(400, 1, 0, false));
        EXPECT_EQ(0.0f, DataTableReader::GetFloat(400, 1, 0, true));
        EXPECT_EQ("<null>", Utf8(DataTableReader::GetText(400, 1, 0, false)));
        EXPECT_EQ("<null>", Utf8(DataTableReader::GetTextByName(400, S("a"), 0, true)));
        EXPECT_EQ(0, DataTableReader::GetRowCount(400));
        EXPECT_EQ(0, DataTableReader::GetColumnType(400, 0));
        EXPECT_TRUE(log.Contains("not loaded"));
        LoadAs(4, kFixture);
        // The columns are 0 to 2. This 0 looks the same as the one for an empty slot, and only the
        // log message tells the cases apart.
        EXPECT_EQ(0, DataTableReader::GetColumnType(4, 3));
        EXPECT_TRUE(log.Contains("column out of range"));
        // A number outside the slots raises, unlike an empty slot, which answers zeros. Code that
        // takes table numbers from data has to check them first.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { DataTableReader::GetInt(512, 0, 0, false); }));
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { DataTableReader::GetInt(-1, 0, 0, false); }));

        // This flag is static and affects the reads of all tables, so it is set back before the
        // test ends.
        game::BaseFun::noHost = true;  // the mode text without 'f': nothing is readable
        EXPECT_FALSE(DataTableReader::IsReadable());
        EXPECT_EQ(0, DataTableReader::GetInt(4, 0, 0, false));
        EXPECT_EQ(0.0f, DataTableReader::GetFloat(4, 0, 2, false));
        EXPECT_EQ(dt::kFallbackText, Utf8(DataTableReader::GetText(4, 0, 1, false)));
        // Only the cells become unreadable. The key lookup still turns 9 into row 1, because with
        // column -1 no cell has to be read.
        EXPECT_EQ(1, DataTableReader::GetInt(4, 9, -1, true));  // the key index was built while readable
        game::BaseFun::noHost = false;
        EXPECT_TRUE(DataTableReader::IsReadable());
    }

    // Every damaged file leaves the slot as it was.
    TEST_F(DataTableTest, DamagedFilesLeaveTheSlotUnchanged)
    {
        GameLogCapture log;
        LoadAs(5, kFixture);
        const Ref<DataTableReader> before = DataTableReader::GetTable(5);
        auto expectKept = [&](const std::vector<uint8_t>& bytes, const char* what) {
            LoadAs(5, bytes);
            // Compares the objects and not their contents: a new table with equal cells would fail
            // too, so the check proves that the slot wasn't replaced.
            EXPECT_EQ(before.Get(), DataTableReader::GetTable(5).Get()) << what;
        };
        // Tries the lengths 0 to 75. The last text ends with the file's last byte, so even a file
        // short by a single byte has to be refused.
        for (size_t n = 0; n < kFixture.size(); ++n)
            expectKept(std::vector<uint8_t>(kFixture.begin(), kFixture.begin() + (long)n), "truncated");
        auto patched = [](size_t at, int32_t value) {
            std::vector<uint8_t> b = kFixture;
            memcpy(b.data() + at, &value, 4);
            return b;
        };
        expectKept(patched(0x44, 3), "text range one byte past the end");
        // The int32 and the float32 need 8 bytes per row, so with 4 the second cell would run into
        // the next row.
        expectKept(patched(16, 4), "row size 4");
        expectKept(patched(4, -1), "row count -1");
        // 2^30 rows of 8 bytes make 2^33, which is 0 in 32 bits. A size check done in 32-bit
        // arithmetic would accept this count.
        expectKept(patched(4, 1 << 30), "row count 2^30");
        expectKept(patched(0x34, 0), "text column number of a number column");
        expectKept(patched(0x34, 3), "text column number past the columns");
        // The column codes take 4 bytes each, and 0x40000000 * 4 is 2^32, again 0 in 32 bits.
        expectKept(patched(8, 0x40000000), "column count past the end");
        expectKept(patched(0, 1 << 30), "text section past the end");
        // Adding the 4 bytes of the section's first word gives 0x80000002, negative as a signed
        // int and so below the file's size. The end has to be computed in a wider type or compared
        // by subtraction.
        expectKept(patched(0, 0x7ffffffe), "text section whose end overflows 32 bits");
        // Five header words with zero rows and columns, so no row or column check can refuse the
        // file first and the text section check has to do it.
        std::vector<uint8_t> bare(20, 0);
        memcpy(bare.data(), "\xfe\xff\xff\x7f", 4);
        expectKept(bare, "a bare header whose text section end overflows 32 bits");
        EXPECT_EQ(9, DataTableReader::GetInt(5, 1, 0, false));  // reads by row still go to the kept table
        EXPECT_EQ(-2.0f, DataTableReader::GetFloat(5, 1, 2, false));
        EXPECT_TRUE(log.Contains("data table rejected: t/5.bytes"));
        // The constructor raises on bad data, whereas Load, given damaged files above, logs them
        // and keeps the slot. Code that builds a reader directly has to handle the exception
        // itself.
        EXPECT_TRUE(Raises<System::IO::InvalidDataException>([] { New<DataTableReader>(Array<uint8_t>::New(3), Ref<System::String>()); }));
        EXPECT_TRUE(Raises<System::IO::InvalidDataException>([&] {
            Ref<Array<uint8_t>> b = Array<uint8_t>::New((int32_t)bare.size());
            memcpy(b->data(), bare.data(), bare.size());
            New<DataTableReader>(b, Ref<System::String>());
        }));
    }

    // Seeded mutations of sound tables: each either loads and reads within the file or is
    // refused; the sanitizer builds check that no read leaves the bytes.
    TEST_F(DataTableTest, SeededMutationsReadOnlyInsideTheFile)
    {
        GameLogCapture log;
        DataTable t;
        t.columns = { { dt::kText, true }, { dt::kInt16 }, { dt::kFloat32 }, { dt::kText } };
        for (int i = 0; i < 6; ++i)
            t.rows.push_back({ std::string("k") + std::to_string(i), int64_t(i), 0.5 * i, std::string("文字") });
        const std::vector<uint8_t> sound = BuildDataTable(t);
        // The sound table goes in first, so the slot is filled from here on. The loop can use the
        // table without a null check: a refused round leaves the last accepted one there.
        LoadAs(6, sound);
        std::mt19937 random(59);
        for (int round = 0; round < 400; ++round)
        {
            std::vector<uint8_t> b = sound;
            // One to four changes. The same place may be drawn twice, and the new byte may equal
            // the old, so a round can change less than this or nothing.
            const int changes = 1 + (int)(random() % 4);
            for (int k = 0; k < changes; ++k)
                b[random() % b.size()] = (uint8_t)random();
            LoadAs(6, b);
            const Ref<DataTableReader> table = DataTableReader::GetTable(6);
            // The reads go one past the table on each side, from -1 up to and including the count.
            // The limit of 16 is needed because a changed header may still pass the checks while
            // claiming very many rows.
            for (int32_t row = -1; row <= table->get_RowCount() && row < 16; ++row)
                for (int32_t column = -1; column <= table->get_ColumnCount() && column < 16; ++column)
                {
                    // The three kinds of read run on each cell, whatever its type, so reads of the
                    // wrong type are covered too. The results are dropped, because a changed byte
                    // may rightly give another value.
                    table->ReadCellInt(row, column);
                    table->ReadCellFloat(row, column);
                    table->ReadCellText(row, column);
                }
        }
    }
}

}  // namespace data_table_tests
