// The internal-call table: every member of the rows, called against the recording fakes,
// reaches exactly the calls the table lists for it, and every call of the table is one the
// engine's binding list knows.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/ModuleFakes.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/Api/Tests/FakeGui/FakeGui.h"
#include "Managed/Api/Tests/InternalCallTable.h"

namespace internal_call_table_tests
{

using namespace api_test;
using fake_engine::Recorder;

namespace
{
    // The table's (member, call) lines; comments and blank lines left out.
    std::vector<std::string> TableLines()
    {
        // The path is set by the build. If the file cannot be opened, the check fails and the list
        // stays empty, so the caller goes on but the test is already marked as failed.
        std::vector<std::string> lines;
        std::ifstream in(MORVA_API_INTERNAL_CALL_TABLE);
        EXPECT_TRUE(in.good()) << MORVA_API_INTERNAL_CALL_TABLE;
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '#')
                lines.push_back(line);
        return lines;
    }

    // Returns what follows the first tab: "A.b\tC::d" gives "C::d". A line without a tab gives an
    // empty string, which the binding-list test reports as an entry with no call.
    std::string CallOf(const std::string& line)
    {
        const size_t tab = line.find('\t');
        return tab == std::string::npos ? std::string() : line.substr(tab + 1);
    }

    // What the member reached, as table lines; a missing call shows as such.
    std::vector<std::string> Reached(const InternalCallRow& row)
    {
        // Clears the calls of the row before, so that what is recorded next belongs to this member
        // alone.
        Recorder().Reset();
        std::vector<std::string> lines;
        // A row may raise after it has reached the engine, and the calls recorded up to then still
        // count. Other managed exceptions are dropped here on purpose; only a missing method adds
        // a line.
        try
        {
            row.invoke();
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // Engine errors (an unknown scene) still show the call; a missing one is named.
            if (Ref<System::MissingMethodException> missing = As<System::MissingMethodException>(w.Exception()))
                lines.push_back(std::string(row.member) + "\t<missing> " + Utf8(missing->get_Message()));
        }
        // One line for each recorded call, repeats included, so a member that makes the same call
        // twice needs two lines in the table. The <missing> lines go last.
        std::vector<std::string> reached;
        for (const fake_engine::RecordedCall& call : Recorder().All())
            reached.push_back(std::string(row.member) + "\t" + call.name);
        reached.insert(reached.end(), lines.begin(), lines.end());
        return reached;
    }

    // Installs the four groups of fakes on top of the base fixture, since the rows reach into all
    // the modules these cover. TearDown resets them in reverse order.
    class InternalCallTableTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            ApiTest::SetUp();
            fake_engine::ModuleFakes::Get().Install();
            fake_engine::SettingsFakes::Get().Install();
            fake_engine::SpatialFakes::Get().Install();
            fake_gui::FakeGui::Get().Install();
        }
        void TearDown() override
        {
            fake_gui::FakeGui::Get().Reset();
            fake_engine::SpatialFakes::Get().Reset();
            fake_engine::SettingsFakes::Get().Reset();
            fake_engine::ModuleFakes::Get().Reset();
            ApiTest::TearDown();
        }
    };
}

TEST_F(InternalCallTableTest, CallingEveryMemberReproducesTheTable)
{
    std::vector<std::string> produced;
    // Blocks are linked as their test files are initialised, newest first, so the order of rows
    // may differ between builds. The sorting below makes the comparison independent of it.
    for (const InternalCallBlock* block = InternalCallBlock::First(); block != nullptr; block = block->Next())
        for (const InternalCallRow& row : *block)
        {
            std::vector<std::string> lines = Reached(row);
            // Without this check, a row that reaches nothing and is not in the table either would
            // pass unnoticed.
            EXPECT_FALSE(lines.empty()) << row.member << " reached no internal call";
            produced.insert(produced.end(), lines.begin(), lines.end());
        }
    std::vector<std::string> table = TableLines();
    // set_difference needs both ranges sorted. It also counts repeats: a line that stands twice in
    // the table and is reached once is reported once as not reached.
    std::sort(produced.begin(), produced.end());
    std::sort(table.begin(), table.end());
    std::vector<std::string> missing, extra;
    std::set_difference(table.begin(), table.end(), produced.begin(), produced.end(), std::back_inserter(missing));
    std::set_difference(produced.begin(), produced.end(), table.begin(), table.end(), std::back_inserter(extra));
    // Each difference is a failure of its own, so one run lists them all instead of stopping at
    // the first.
    for (const std::string& line : missing)
        ADD_FAILURE() << "in the table, not reached: " << line;
    for (const std::string& line : extra)
        ADD_FAILURE() << "reached, not in the table: " << line;
}

// Compares two text files and calls no API member, so it needs no fixture and no fakes.
TEST(InternalCallTable, EveryCallIsInTheEnginesBindingList)
{
    std::set<std::string> bound;
    std::ifstream in(MORVA_ENGINE_INTERNAL_CALL_LIST);
    ASSERT_TRUE(in.good()) << MORVA_ENGINE_INTERNAL_CALL_LIST;
    std::string line;
    while (std::getline(in, line))
    {
        const size_t first = line.find('\t');
        // Comments, blank lines and lines without a tab name no call and are skipped.
        if (line.empty() || line[0] == '#' || first == std::string::npos)
            continue;
        // Takes the second column: "x\tA::b\ty" has tabs at 1 and 6, which gives the 4 characters
        // "A::b". Without a second tab the rest of the line is taken.
        const size_t second = line.find('\t', first + 1);
        bound.insert(line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
    }
    for (const std::string& entry : TableLines())
    {
        const std::string call = CallOf(entry);
        ASSERT_FALSE(call.empty()) << "no call in: " << entry;
        // The binding list may name a call with its parameter types or without them, so both forms
        // are tried: "A::b(C)" is also looked up as "A::b". A call without a parenthesis stays as
        // it is.
        const std::string bare = call.substr(0, call.find('('));
        EXPECT_TRUE(bound.count(call) != 0 || bound.count(bare) != 0) << call;
    }
}

}  // namespace internal_call_table_tests
