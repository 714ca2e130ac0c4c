// The data-table facade over tables built with the project's data-table builder and served
// by a counting test host: the three row selectors, column -1, tables that are not loaded,
// loading rules and the row search.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/Tests/Support/TestHost.h"
#include "Game/Common/DataTables.h"
#include "Game/Common/DeploymentTexts.h"
#include "Platform/ClassLibrary/Action.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"

namespace data_tables_tests
{

using namespace game_test;
using game::DataTables;

namespace
{
    using namespace data_table_builder;
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }
    // A null string becomes a visible marker, so a failed comparison tells null from empty text.
    std::string U(const Ref<System::String>& text)
    {
        if (text.Get() == nullptr)
            return "<null>";
        // The converter is called twice: with a null buffer it only returns the byte count, which
        // sizes the string, and the second call fills it.
        std::string out(QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), nullptr), '\0');
        QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), out.data());
        return out;
    }
    // Copying into a vector lets the checks compare row lists by value.
    std::vector<int32_t> V(const Ref<Array<int32_t>>& rows) { return std::vector<int32_t>(rows->begin(), rows->end()); }

    constexpr int32_t kKeyed = 204;  // integer keys
    constexpr int32_t kNamed = 185;  // text keys
    constexpr int32_t kNever = 400;  // never loaded in this binary

    // Table 204: key, float, text; table 185: text key, int.
    class DataTablesTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            DataTable keyed;
            // The flag set to true marks the key column, the one that lookups by key or by name
            // search.
            keyed.columns = { { data_table::kInt32, true }, { data_table::kFloat32 }, { data_table::kText } };
            // The keys are out of order on purpose of the checks: key 1002 is row 0, 7 is row 1,
            // 30 is row 2 and 31 is row 3, so a key mistaken for a row index gives a wrong cell.
            keyed.rows = { { int64_t(1002), 2.5, std::string("a") }, { int64_t(7), -0.25, std::string("b") },
                           { int64_t(30), 1.0, std::string("c") },   { int64_t(31), 4.0, std::string("d") } };
            DataTable named;
            named.columns = { { data_table::kText, true }, { data_table::kInt32 } };
            named.rows = { { std::string("room"), int64_t(4) }, { std::string("club"), int64_t(9) } };
            m_Host.Put(DataTablePath("cfg", kKeyed), BuildDataTable(keyed));
            m_Host.Put(DataTablePath("cfg", kNamed), BuildDataTable(named));
            // Tables 3 and 5 are only put on the host here; the LoadList test loads them itself.
            m_Host.Put(DataTablePath("cfg", 3), BuildDataTable(named));
            m_Host.Put(DataTablePath("cfg", 5), BuildDataTable(named));
            // The load is forced because loaded tables are kept in static state from one test to
            // the next, and an unforced load would then never ask this test's host.
            DataTables::Load(S("cfg"), kKeyed, true);
            DataTables::Load(S("cfg"), kNamed, true);
        }
        TestHost m_Host;
    };

    TEST_F(DataTablesTest, CellsByIndexKeyAndName)
    {
        // The table comes first, then the column, then the row. The At forms take a row index, the
        // plain forms an integer key and the ByName forms a text key, so index 1 here and key 7
        // below reach the same cell.
        EXPECT_EQ(DataTables::GetFloatAt(kKeyed, 1, 1), -0.25f);
        EXPECT_EQ(DataTables::GetIntAt(kKeyed, 0, 0), 1002);
        EXPECT_EQ(U(DataTables::GetTextAt(kKeyed, 2, 3)), "d");
        EXPECT_EQ(DataTables::GetFloat(kKeyed, 1, 7), -0.25f);
        EXPECT_EQ(U(DataTables::GetText(kKeyed, 2, 1002)), "a");
        EXPECT_EQ(DataTables::GetIntByName(kNamed, 1, S("club")), 9);
        // Column -1 answers with the row's index in the type asked for: "club" is row 1, hence
        // 1.0.
        EXPECT_EQ(DataTables::GetFloatByName(kNamed, -1, S("club")), 1.0f);
        EXPECT_EQ(DataTables::GetRowCount(kKeyed), 4);
        EXPECT_EQ(DataTables::GetColumnId(kKeyed, 0), data_table::kInt32);
        EXPECT_EQ(DataTables::GetColumnId(kKeyed, 1), data_table::kFloat32);
        EXPECT_EQ(DataTables::GetColumnId(kNamed, 0), data_table::kText);
    }

    TEST_F(DataTablesTest, AbsentKeysAndColumnMinusOne)
    {
        // A missing key is told apart from an empty cell by the absent-key text.
        EXPECT_EQ(U(DataTables::GetText(kKeyed, 2, 5)), game::deployment::kAbsentKey);
        EXPECT_EQ(U(DataTables::GetTextByName(kNamed, 1, S("hall"))), game::deployment::kAbsentKey);
        // A missing key gives -1 from the number getters, even where the column holds floats, as
        // column 1 does here.
        EXPECT_EQ(DataTables::GetInt(kKeyed, 1, 5), -1);
        EXPECT_EQ(DataTables::GetFloat(kKeyed, 1, 5), -1.0f);
        EXPECT_EQ(DataTables::GetIntByName(kNamed, 1, S("hall")), -1);
        // Column -1: the row itself.
        EXPECT_EQ(DataTables::GetInt(kKeyed, -1, 7), 1);
        // For column -1 a missing key also gives -1, which no real row index can be.
        EXPECT_EQ(DataTables::GetInt(kKeyed, -1, 8), -1);
        EXPECT_EQ(U(DataTables::GetText(kKeyed, -1, 30)), "2");
        // With a row index and column -1 the index itself comes back without a range check: the
        // table has four rows, yet 7 returns 7. The table must still be loaded, or the answer is
        // 0, as the next check shows.
        EXPECT_EQ(DataTables::GetFloatAt(kKeyed, -1, 7), 7.0f);
        EXPECT_EQ(DataTables::GetFloatAt(kNever, -1, 7), 0.0f);
    }

    TEST_F(DataTablesTest, TablesNotLoadedNeverReachTheReader)
    {
        // An unloaded table answers 0 or a null text, unlike a missing key in a loaded one, which
        // answers -1 or the absent-key text. A 0 for column -1 can therefore mean row 0 or no
        // table at all, and IsLoaded tells the two apart.
        for (int32_t n : { kNever, -1, 512, 100000 })
        {
            SCOPED_TRACE(n);
            EXPECT_FALSE(DataTables::IsLoaded(n));
            EXPECT_EQ(DataTables::GetIntAt(n, 0, 0), 0);
            EXPECT_EQ(DataTables::GetFloat(n, 0, 7), 0.0f);
            EXPECT_EQ(DataTables::GetText(n, 0, 7).Get(), nullptr);
            EXPECT_EQ(DataTables::GetTextByName(n, 0, S("room")).Get(), nullptr);
            EXPECT_EQ(DataTables::GetIntByName(n, -1, S("room")), 0);
            EXPECT_EQ(DataTables::GetRowCount(n), 0);
            EXPECT_EQ(DataTables::GetColumnId(n, 0), 0);
        }
        // Shows that the loop did not pass merely because no table was loaded.
        EXPECT_TRUE(DataTables::IsLoaded(kKeyed));
    }

    TEST_F(DataTablesTest, LoadReadsOnceUnlessForced)
    {
        // The host has already served the loads of SetUp, so the checks compare against this count
        // and not against zero.
        const int before = m_Host.Calls();
        DataTables::Load(S("cfg"), kKeyed, false);
        DataTables::Load(S("cfg"), kKeyed, false);
        EXPECT_EQ(m_Host.Calls(), before);
        DataTables::Load(S("cfg"), kKeyed, true);
        EXPECT_EQ(m_Host.Calls(), before + 1);
        // A missing file leaves the table unloaded.
        DataTables::Load(S("cfg"), 401, false);
        EXPECT_FALSE(DataTables::IsLoaded(401));
    }

    TEST_F(DataTablesTest, LoadListReloadsBareNumbersOnly)
    {
        // Both loads are forced so that the two tables come from this test's host, whatever an
        // earlier test left loaded.
        DataTables::Load(S("cfg"), 3, true);
        DataTables::Load(S("cfg"), 5, true);
        const int before = m_Host.Calls();
        // Both tables are loaded by now, so one more host call means that one table of the two was
        // read again.
        DataTables::LoadList(S("cfg"), S("3|x_5"));
        EXPECT_EQ(m_Host.Calls(), before + 1);  // 5 again, 3 kept
        // A bare number reads its table again even though it is loaded, which an unforced Load
        // would not do.
        DataTables::LoadList(S("cfg"), S("5"));
        EXPECT_EQ(m_Host.Calls(), before + 2);
        EXPECT_TRUE(DataTables::IsLoaded(3));
        EXPECT_TRUE(DataTables::IsLoaded(5));
    }

    TEST_F(DataTablesTest, FindRowsWalksARing)
    {
        // The filter gets the cells of these columns in this order, so cells 0, 1 and 2 are
        // columns 0, 1 and 2.
        Ref<Array<int32_t>> columns = Array<int32_t>::New(3);
        columns->at(0) = 0;
        columns->at(1) = 1;
        columns->at(2) = 2;
        std::vector<std::string> seen;
        using Filter = DataTables::RowFilter;
        // Every row matches; the cells come as texts, numbers in decimal.
        Ref<Filter> all = Filter::Create([&seen](Ref<Array<Ref<System::String>>> cells) {
            // Recording each call also checks the order in which the filter sees the rows, not
            // only the result.
            seen.push_back(U(cells->at(0)) + " " + U(cells->at(1)) + " " + U(cells->at(2)));
            return true;
        });
        // The two numbers after the table are the first and last row, and the two at the end are
        // the limit and the start. A last row of 0 takes in the whole table here, and a limit of 0
        // sets no limit: the walk starts at row 2, reaches 3, wraps to 0 and ends at 1.
        EXPECT_EQ(V(DataTables::FindRows(kKeyed, 0, 0, all, columns, 0, 2)), (std::vector<int32_t>{ 2, 3, 0, 1 }));
        EXPECT_EQ(seen, (std::vector<std::string>{ "30 1 c", "31 4 d", "1002 2.5 a", "7 -0.25 b" }));
        // A limit stops at the second match; none as predicate takes every row.
        EXPECT_EQ(V(DataTables::FindRows(kKeyed, 0, 3, nullptr, columns, 2, 1)), (std::vector<int32_t>{ 1, 2 }));
        Ref<Filter> big = Filter::Create([](Ref<Array<Ref<System::String>>> cells) { return cells->at(0)->get_Length() >= 2; });
        // The last row is inclusive and the walk wraps to the first row of the range, not to row
        // 0: from 3 it goes to 1, then 2. Row 1 has the one-character key 7 and is dropped, which
        // leaves 3 and 2.
        EXPECT_EQ(V(DataTables::FindRows(kKeyed, 1, 3, big, columns, 0, 3)), (std::vector<int32_t>{ 3, 2 }));
        // A random start stays in [firstRow, lastRow) and still visits every row once.
        EXPECT_EQ(DataTables::FindRows(kKeyed, 0, 3, nullptr, columns, 0, -1)->get_Length(), 4);
        // A first row beyond the last gives an empty array and not null, so callers can read its
        // length.
        EXPECT_EQ(DataTables::FindRows(kKeyed, 2, 1, nullptr, columns, 0, 2)->get_Length(), 0);
    }
}

}  // namespace data_tables_tests
