// HandlerChain: order, the "any" rule, the first-existing rule, Open and Enumerate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/HandlerChain.h"
#include "Runtime/Files/Tests/FileSystemTestSupport.h"

namespace handler_chain_tests
{

using fstest::ScriptedHandler;

namespace
{
    // A chain [first, second]: second was added last and is asked first.
    class HandlerChainTest : public ::testing::Test
    {
    protected:
        HandlerChainTest() : first("First", &journal), second("Second", &journal)
        {
            chain.Add(&first);
            chain.Add(&second);
        }
        FileSystemEntry Entry(const char* path) { return fstest::EntryFor(chain, path); }

        // Both handlers write into this one journal, so its order is the order in which the chain
        // asked them. Members are built in the order they are declared, which is why the journal
        // stands before the handlers that are given its address.
        std::vector<std::string> journal;
        ScriptedHandler first;
        ScriptedHandler second;
        HandlerChain chain;
    };

    using Journal = std::vector<std::string>;
}

TEST_F(HandlerChainTest, AnyRuleAsksTheLastAddedFirstAndStopsAtTheFirstTrue)
{
    FileSystemEntry entry = Entry("p");
    // A new entry names the chain in both handler fields; a successful Open is what later replaces
    // them.
    EXPECT_EQ(&chain, entry.m_Handler);
    EXPECT_EQ(&chain, entry.m_AccessorHandler);
    EXPECT_STREQ("Chain", chain.GetName());

    EXPECT_FALSE(chain.Exists(entry));
    EXPECT_EQ((Journal{ "Second.Exists", "First.Exists" }), journal);

    second.existing.insert("p");
    journal.clear();
    EXPECT_TRUE(chain.Exists(entry));
    EXPECT_EQ((Journal{ "Second.Exists" }), journal);

    first.existing.insert("q");
    FileSystemEntry q = Entry("q");
    journal.clear();
    // Delete follows the same rule as Exists: the later handler does not have q and answers false,
    // so the question goes on to the earlier one, which removes it.
    EXPECT_TRUE(chain.Delete(q, false));
    EXPECT_EQ((Journal{ "Second.Delete", "First.Delete" }), journal);
    EXPECT_EQ(0u, first.existing.count("q"));

    EXPECT_TRUE(chain.IsPathHandled("anything"));
    EXPECT_TRUE(chain.CreateAsDirectory(entry));
}

TEST_F(HandlerChainTest, PerEntryQueriesComeFromTheFirstHandlerThatHasTheEntry)
{
    FileSystemEntry entry = Entry("dir");
    // Nobody has it: false, 0 and the zero time.
    EXPECT_FALSE(chain.IsDirectory(entry));
    EXPECT_EQ(0u, chain.GetSize(entry));
    EXPECT_TRUE(chain.GetLastModified(entry).IsZero());
    EXPECT_FALSE(chain.IsSymLink(entry));

    // Only the earlier handler has it: its answers count, although the later one would
    // answer something too.
    first.existing.insert("dir");
    first.directories.insert("dir");
    // The two handlers hold different values on purpose: 42 against 7 and 1000 against 2000 tell
    // whose answer came back.
    first.sizes["dir"] = 42;
    first.modifiedSeconds = 1000;
    second.directories.insert("dir");
    second.sizes["dir"] = 7;
    second.modifiedSeconds = 2000;
    journal.clear();
    EXPECT_TRUE(chain.IsDirectory(entry));
    // Existence decides who answers. The later handler would have said true to IsDirectory but is
    // never asked, because its Exists was false.
    EXPECT_EQ((Journal{ "Second.Exists", "First.Exists", "First.IsDirectory" }), journal);
    EXPECT_EQ(42u, chain.GetSize(entry));
    EXPECT_EQ(1000, chain.GetLastModified(entry).GetSeconds());

    // Once the later one has it too, it answers.
    second.existing.insert("dir");
    EXPECT_EQ(7u, chain.GetSize(entry));
    EXPECT_EQ(2000, chain.GetLastModified(entry).GetSeconds());
    // The later handler still has the entry, so its false is final. The earlier one would answer
    // true, which shows that this query does not follow the any rule.
    second.directories.clear();
    EXPECT_FALSE(chain.IsDirectory(entry));
}

TEST_F(HandlerChainTest, TouchAnswersFalseAskingNobody)
{
    FileSystemEntry entry = Entry("p");
    // With the entry present in one handler, the false below cannot come from a failed look-up.
    first.existing.insert("p");
    journal.clear();
    EXPECT_FALSE(chain.Touch(entry));
    EXPECT_TRUE(journal.empty());
}

TEST_F(HandlerChainTest, TheFirstSuccessfulOpenServesTheLaterReads)
{
    first.openSucceeds = true;
    FileSystemEntry entry = Entry("file");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(entry, kFileOpenRead));
    EXPECT_EQ((Journal{ "Second.Open", "First.Open" }), journal);
    // Open rewrites the accessor's entry from the chain to the handler that succeeded, and this is
    // what lets the calls below go straight to it.
    EXPECT_EQ(&first, accessor.GetEntry().m_AccessorHandler);
    EXPECT_EQ(&first, accessor.GetEntry().m_Handler);

    journal.clear();
    char buffer[4];
    uint64_t read = 0;
    EXPECT_TRUE(accessor.Read(4, buffer, &read));
    EXPECT_TRUE(accessor.Close());
    EXPECT_EQ((Journal{ "First.ReadAt", "First.Close" }), journal) << "no chain look-up after Open";

    // The chain's own input and output slots serve nothing.
    FileSystemEntry direct = Entry("file");
    EXPECT_FALSE(chain.Read(direct, 4, buffer, &read));
    EXPECT_FALSE(chain.ReadAt(direct, 0, 4, buffer, &read));
    EXPECT_FALSE(chain.Write(direct, 1, "x", &read));
    EXPECT_FALSE(chain.Seek(direct, 0, kFileSeekBegin));
    EXPECT_EQ(0u, chain.GetPosition(direct));
    EXPECT_FALSE(chain.SetLength(direct, 1));
    EXPECT_TRUE(chain.Close(direct));

    first.openSucceeds = false;
    FileAccessor failing;
    EXPECT_FALSE(failing.Open(Entry("file"), kFileOpenRead));
}

TEST_F(HandlerChainTest, EnumerateAsksEveryHandlerAndListsSharedNamesTwice)
{
    first.members = { "shared", "onlyFirst" };
    second.members = { "shared" };
    // A handler that answers false still contributes its members, and one true from the other
    // handler is enough for the chain to answer true.
    first.enumerateAnswer = false;
    FileEntryInfoList list;
    FileSystemEntry entry = Entry("dir");
    EXPECT_TRUE(chain.Enumerate(entry, list, false, nullptr, 0));
    EXPECT_EQ((Journal{ "Second.Enumerate", "First.Enumerate" }), journal);
    // One name from the later handler plus two from the earlier gives three, in the order of
    // asking. A caller that needs unique names has to drop the duplicates itself.
    ASSERT_EQ(3u, list.size());
    EXPECT_STREQ("dir/shared", list[0].path);
    EXPECT_STREQ("dir/shared", list[1].path);
    EXPECT_STREQ("dir/onlyFirst", list[2].path);

    second.enumerateAnswer = false;
    list.clear();
    EXPECT_FALSE(chain.Enumerate(entry, list, false, nullptr, 0)) << "the answers are or-ed";
    // The list is filled even though the answer was false, so false must not be read as an empty
    // listing.
    EXPECT_EQ(3u, list.size());
}

TEST_F(HandlerChainTest, TextQueriesTakeTheFirstAnswerThatSaysSomething)
{
    // Scripted handlers keep paths as they are and have no last component: the chain
    // answers the path unchanged and null.
    EXPECT_STREQ("rel", chain.ToAbsolutePath("rel").c_str());
    EXPECT_EQ(nullptr, chain.GetLastPathComponent("a/b"));

    class Completing : public ScriptedHandler
    {
    public:
        Completing() : ScriptedHandler("Completing", nullptr) {}
        core::string ToAbsolutePath(const char* path) override { return core::string("/root/") + path; }
        const char* GetLastPathComponent(const char* path) override { return ::GetLastPathComponent(path); }
    } completing;
    // Added last, it is asked first, and its completed path differs from the input, which makes it
    // an answer that counts.
    chain.Add(&completing);
    EXPECT_STREQ("/root/rel", chain.ToAbsolutePath("rel").c_str());
    EXPECT_STREQ("b", chain.GetLastPathComponent("a/b"));

    FileSystemEntry entry = Entry("p");
    EXPECT_TRUE(chain.GetReservedPair(entry).IsZero());
    EXPECT_EQ(nullptr, chain.GetReservedPointer(entry));
    // The unsupported query leaves its code in the entry, which is how a caller tells it from a
    // null that is a real answer.
    EXPECT_EQ(kFileErrorNotSupported, entry.m_ErrorCode);
}

}  // namespace handler_chain_tests
