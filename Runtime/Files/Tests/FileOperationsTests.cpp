/*
 * Checks the path queries, creation, deletion, whole-file reads and writes, folder listings and
 * GUID text of the file operations against real files. The fixture makes a fresh temporary folder
 * the file system's current directory, so a relative name and Path(name) mean the same file.
 * Results are mostly confirmed through std::filesystem, ReadAll and PathExists, which do not go
 * through the functions under test. The temporary cache directory tests swap the GUID source for a
 * counter, so the names tried and the number of attempts are known beforehand.
 */
#include "Runtime/Files/Tests/FileOperationsTestSupport.h"

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Files/FileOperations.h"

namespace file_operations_tests
{

using namespace filetest;

namespace
{
    class FileOperations : public FileOperationsFixture {};

    // Built from pointer and size, so a zero byte inside the string survives and takes part in the
    // comparison.
    std::string Str(const core::string& s) { return std::string(s.c_str(), s.size()); }
}

TEST_F(FileOperations, PathQueriesCompleteAgainstTheCurrentDirectory)
{
    MakeFile("f", "abc");
    MakeFolder("d");
    EXPECT_EQ(Str(PathToAbsolutePath("f")), Path("f"));
    EXPECT_TRUE(IsFileCreated("f"));
    EXPECT_FALSE(IsFileCreated("d"));
    EXPECT_TRUE(IsDirectoryCreated("d"));
    EXPECT_FALSE(IsDirectoryCreated("f"));
    EXPECT_FALSE(IsDirectoryCreated("missing"));
    EXPECT_TRUE(IsFileOrDirectoryCreated(Path("d").c_str()));
    EXPECT_FALSE(IsFileOrDirectoryCreated(""));  // would otherwise be the current directory
    EXPECT_EQ(GetFileLength("f"), 3u);
    // A missing file answers 0 as well, so the length alone cannot tell it from an empty one.
    EXPECT_EQ(GetFileLength("missing"), 0u);
    EXPECT_TRUE(IsAbsoluteFilePath("/x"));
    EXPECT_FALSE(IsAbsoluteFilePath("x"));

    // 1501 characters, more than the 1039 that a path entry keeps.
    const std::string tooLong = "/" + std::string(1500, 'a');
    EXPECT_FALSE(IsFileOrDirectoryCreated(tooLong.c_str()));
    EXPECT_FALSE(CreateDirectoryAtPath(tooLong.c_str(), false));  // a cut path gets no handler
}

TEST_F(FileOperations, CreateDirectoryRecursiveMakesEveryMissingLevel)
{
    MakeFolder("a");
    // Both b and c are missing below a, and one call has to make them in that order.
    EXPECT_TRUE(CreateDirectoryRecursive(Path("a/b/c").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(Path("a/b")));
    EXPECT_TRUE(std::filesystem::is_directory(Path("a/b/c")));
    EXPECT_TRUE(CreateDirectoryRecursive(Path("a/b/c").c_str()));  // already there

    EXPECT_TRUE(CreateDirectoryRecursive("rel/x/y"));  // relative: below the current directory
    EXPECT_TRUE(std::filesystem::is_directory(Path("rel/x/y")));
}

// A tool that never set the file system's current folder: relative paths complete against
// the process's own, whose empty parent must count as existing.
TEST_F(FileOperations, CreateDirectoryRecursiveWithoutACurrentFolder)
{
    // The call hands back the folder it replaces, which is kept to be put back at the end.
    const std::string previous = FileSystem::SetCurrentDirectory("").c_str();
    const std::filesystem::path processFolder = std::filesystem::current_path();
    // The process itself moves into the fixture's folder, so whatever the relative cases make
    // lands below m_Root and is removed with it. This folder is shared by the whole process and
    // must be restored before the next test.
    std::filesystem::current_path(m_Root);
    struct Case { std::string path; std::string made; };
    // For "b/Data" the walk up passes b before it reaches the empty parent, while "one" has the
    // empty parent at once.
    const Case cases[] = {
        { "b/Data", "b/Data" },
        { "one", "one" },
        { "./dot/Data", "dot/Data" },
        { Path("absolute/Data"), "absolute/Data" },
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(CreateDirectoryRecursive(c.path.c_str())) << c.path;
        EXPECT_TRUE(std::filesystem::is_directory(Path(c.made))) << c.path;
    }
    std::filesystem::current_path(processFolder);
    FileSystem::SetCurrentDirectory(previous.c_str());
}

TEST_F(FileOperations, CreateDirectoryRecursiveStopsAtAFile)
{
    MakeFile("a/b", "file in the way");
    // The file is met first as the last component, then as a parent of it. The final check shows
    // that it was neither replaced nor truncated.
    EXPECT_FALSE(CreateDirectoryRecursive(Path("a/b").c_str()));
    EXPECT_FALSE(CreateDirectoryRecursive(Path("a/b/c").c_str()));
    EXPECT_EQ(ReadAll(Path("a/b")), "file in the way");
}

TEST_F(FileOperations, CreateDirectoryAtPathAnswersForWhatExists)
{
    MakeFile("file", "x");
    MakeFolder("dir");
    // An existing file is a failure with or without the recursive flag, while an existing
    // directory counts as success.
    EXPECT_FALSE(CreateDirectoryAtPath(Path("file").c_str(), false));
    EXPECT_FALSE(CreateDirectoryAtPath(Path("file").c_str(), true));
    EXPECT_TRUE(CreateDirectoryAtPath(Path("dir").c_str(), false));
    EXPECT_TRUE(CreateDirectoryAtPath(Path("new").c_str(), false));
    EXPECT_FALSE(CreateDirectoryAtPath(Path("p/q").c_str(), false));  // one level only
    EXPECT_TRUE(CreateDirectoryAtPath(Path("p/q").c_str(), true));
    EXPECT_TRUE(std::filesystem::is_directory(Path("p/q")));
}

TEST_F(FileOperations, CreateDirectoryFailurePrintsItsConsoleLine)
{
    MakeFile("file");
    // Begins after the setup, so the counts below cover just the calls under test.
    LogCapture capture;
    EXPECT_FALSE(CreateDirectory(Path("file/sub").c_str()));
    // The match is exact, including the two spaces after the colon.
    const std::string expected = "CreateDirectory '" + Path("file/sub") + "' failed:  (current dir: " + m_Root + ")\n";
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(capture.console.size(), 1u);
    EXPECT_EQ(capture.console[0], expected);
    EXPECT_TRUE(capture.entries.empty());  // printed, not logged

    EXPECT_FALSE(CreateDirectory(Path("file").c_str()));  // exists, not a directory: no line
    EXPECT_EQ(capture.console.size(), 1u);
}

TEST_F(FileOperations, CreateEmptyFileKeepsAnExistingFile)
{
    MakeFile("kept", "contents");
    MakeFolder("dir");
    // True means that a file is there afterwards, not that it is empty.
    EXPECT_TRUE(CreateEmptyFile(Path("kept").c_str()));
    EXPECT_EQ(ReadAll(Path("kept")), "contents");
    EXPECT_FALSE(CreateEmptyFile(Path("dir").c_str()));
    EXPECT_TRUE(CreateEmptyFile(Path("new").c_str()));
    EXPECT_TRUE(std::filesystem::is_regular_file(Path("new")));
    EXPECT_EQ(std::filesystem::file_size(Path("new")), 0u);
}

TEST_F(FileOperations, DeletingPaths)
{
    MakeFile("tree/a/b", "x");
    MakeFile("single", "y");
    // Nothing to delete is a failure, even when deleting recursively.
    EXPECT_FALSE(DeletePath(Path("missing").c_str(), true));
    EXPECT_FALSE(DeletePath(Path("tree").c_str(), false));  // not empty
    EXPECT_TRUE(PathExists(Path("tree/a/b")));
    EXPECT_TRUE(DeletePath(Path("single").c_str(), false));
    EXPECT_FALSE(PathExists(Path("single")));
    // Takes no recursive flag, yet removes a folder that still has contents.
    EXPECT_TRUE(DeleteFileOrDirectory("tree"));
    EXPECT_FALSE(PathExists(Path("tree")));
}

TEST_F(FileOperations, WriteAndReadBack)
{
    const char data[] = "0123456789";
    // The array also holds a terminator as its eleventh byte; the length of 10 keeps it out of the
    // file.
    EXPECT_TRUE(WriteBytesToFile(data, 10, Path("w").c_str()));
    EXPECT_EQ(ReadAll(Path("w")), "0123456789");
    EXPECT_TRUE(WriteBytesToFile(data, 3, Path("w").c_str()));  // truncates
    EXPECT_EQ(ReadAll(Path("w")), "012");
    EXPECT_FALSE(WriteBytesToFile(data, 3, Path("nofolder/w").c_str()));

    MakeFile("r", "abcdefgh");
    char buffer[4] = {};
    // The position comes before the length: 3 bytes from position 2 of "abcdefgh" are "cde".
    EXPECT_TRUE(ReadFromFile(Path("r").c_str(), buffer, 2, 3));
    EXPECT_EQ(std::string(buffer, 3), "cde");
    EXPECT_FALSE(ReadFromFile(Path("missing").c_str(), buffer, 0, 1));
}

TEST_F(FileOperations, ReadStringFromFile)
{
    MakeFile("empty");
    // The explicit length keeps the zero byte and the b; without it the string would end after the
    // a.
    MakeFile("text", std::string("a\0b", 3));
    core::string out("unchanged");
    EXPECT_TRUE(ReadStringFromFile(out, Path("empty").c_str()));
    EXPECT_TRUE(out.empty());

    EXPECT_TRUE(ReadStringFromFile(out, "text"));
    EXPECT_EQ(Str(out), std::string("a\0b", 3));

    out = "unchanged";
    // When the file cannot be opened the output keeps its old text, unlike after a short read,
    // which clears it.
    EXPECT_FALSE(ReadStringFromFile(out, Path("missing").c_str()));
    EXPECT_EQ(Str(out), "unchanged");
}

TEST_F(FileOperations, ReadStringFromFileClearsOnAShortRead)
{
    FaultInjectingHandler handler(Path("short/"));
    Mount(handler);
    MakeFile("short/f", "12345");
    // GetSize now answers 5 + 3 = 8, so a read of that many bytes runs out after 5.
    handler.OverstateSizeBy(3);  // the file is shorter than its size says

    core::string out("previous");
    EXPECT_FALSE(ReadStringFromFile(out, Path("short/f").c_str()));
    // Neither the old text nor the 5 bytes that did arrive may be left behind.
    EXPECT_TRUE(out.empty());
}

TEST_F(FileOperations, GetFolderContentsAtPathForms)
{
    MakeFile("list/one");
    MakeFolder("list/two");
    // A sibling whose name starts with the base's text is not below it.
    MakeFile("listing/x");

    FolderContents names;
    EXPECT_TRUE(GetFolderContentsAtPath("list", names, kFolderContentsRelativeToCurrentDirectory));
    EXPECT_EQ(names, (FolderContents{ "list/one", "list/two" }));

    // A listing adds to what the list already holds, so it is emptied before each form.
    names.clear();
    EXPECT_TRUE(GetFolderContentsAtPath(Path("list").c_str(), names, kFolderContentsRelativeToBase, Path("list").c_str()));
    EXPECT_EQ(names, (FolderContents{ "one", "two" }));

    names.clear();
    const std::string baseWithSlash = Path("list/");
    EXPECT_TRUE(GetFolderContentsAtPath(Path("list").c_str(), names, kFolderContentsRelativeToBase, baseWithSlash.c_str()));
    EXPECT_EQ(names, (FolderContents{ "one", "two" }));

    names.clear();
    // The text of "list" also begins "listing", but a base must end at a separator to match. The
    // full path comes back instead of a wrongly cut "ing/x".
    EXPECT_TRUE(GetFolderContentsAtPath(Path("listing").c_str(), names, kFolderContentsRelativeToBase, Path("list").c_str()));
    EXPECT_EQ(names, (FolderContents{ core::string(Path("listing/x").c_str()) }));

    names.clear();
    EXPECT_TRUE(GetFolderContentsAtPath(Path("list").c_str(), names, kFolderContentsFullPath));
    EXPECT_EQ(names, (FolderContents{ core::string(Path("list/one").c_str()), core::string(Path("list/two").c_str()) }));

    // A missing folder lists nothing but still answers true; names already there stay.
    EXPECT_TRUE(GetFolderContentsAtPath(Path("missing").c_str(), names, kFolderContentsFullPath));
    EXPECT_EQ(names.size(), 2u);
}

TEST(GUIDText, EachByteLowNibbleFirst)
{
    GUIDBytes guid = {};
    guid.bytes[0] = 0x12;
    guid.bytes[1] = 0xAB;
    // 0x12 is written as "21" and 0xAB as "ba"; the 14 zero bytes left give the 28 zeros.
    EXPECT_EQ(std::string(GUIDToString(guid).c_str()), "21ba" + std::string(28, '0'));

    // Both nibbles of each byte are equal here, so this checks the order of the bytes whatever the
    // nibble order.
    for (int i = 0; i < 16; ++i)
        guid.bytes[i] = static_cast<uint8_t>(i * 17);  // 0x00, 0x11, ... 0xff
    EXPECT_EQ(std::string(GUIDToString(guid).c_str()), "00112233445566778899aabbccddeeff");
}

TEST(GUIDText, CreateGUIDGivesFreshBytes)
{
    const GUIDBytes a = CreateGUID();
    const GUIDBytes b = CreateGUID();
    EXPECT_NE(memcmp(a.bytes, b.bytes, 16), 0);
    const core::string text = GUIDToString(a);
    EXPECT_EQ(text.size(), 32u);
    EXPECT_EQ(std::string(text.c_str()).find_first_not_of("0123456789abcdef"), std::string::npos);
}

namespace
{
    // Scripted GUIDs: the first byte counts up from s_NextGUID, the rest stay zero.
    int s_NextGUID = 0;
    // Each call uses up one number, so s_NextGUID also tells how many GUIDs were drawn.
    void CountingGUIDSource(uint8_t bytes[16])
    {
        memset(bytes, 0, 16);
        bytes[0] = static_cast<uint8_t>(s_NextGUID++);
    }

    class TemporaryCacheDirectory : public FileOperationsFixture
    {
    protected:
        void SetUp() override
        {
            FileOperationsFixture::SetUp();
            // Restarted for each test, so the expected names do not depend on which tests ran
            // before.
            s_NextGUID = 0;
            SetGUIDSourceForTests(CountingGUIDSource);
        }
        void TearDown() override
        {
            SetGUIDSourceForTests(nullptr);
            FileOperationsFixture::TearDown();
        }
        // The folder name that a given count leads to: Name(1) is "10" followed by 30 zeros, as
        // the low nibble comes first.
        static std::string Name(int firstByte)
        {
            GUIDBytes guid = {};
            guid.bytes[0] = static_cast<uint8_t>(firstByte);
            return GUIDToString(guid).c_str();
        }
    };
}

TEST_F(TemporaryCacheDirectory, ZeroAttemptsGiveNothing)
{
    LogCapture capture;
    EXPECT_TRUE(CreateTemporaryCacheDirectory((m_Root + "/").c_str(), 0).empty());
    EXPECT_EQ(s_NextGUID, 0);
    EXPECT_TRUE(capture.entries.empty());
}

TEST_F(TemporaryCacheDirectory, ACollisionCostsOneAttemptAndAWarning)
{
    const std::string base = m_Root + "/";
    // Takes the name that the first attempt will draw.
    MakeFolder(Name(0));
    LogCapture capture;
    // The first attempt draws 0 and collides, the second draws 1 and succeeds.
    const core::string made = CreateTemporaryCacheDirectory(base.c_str(), 2);
    EXPECT_EQ(std::string(made.c_str()), base + Name(1));
    EXPECT_TRUE(std::filesystem::is_directory(base + Name(1)));
    ASSERT_EQ(capture.entries.size(), 1u);
    EXPECT_EQ(capture.Count(kLogTypeWarning, "Temporary cache directory '" + base + Name(0) + "' exists"), 1);

    // With a single attempt the collision uses it up.
    s_NextGUID = 0;
    EXPECT_TRUE(CreateTemporaryCacheDirectory(base.c_str(), 1).empty());
}

TEST_F(TemporaryCacheDirectory, NamesFollowTheBaseWithoutASeparator)
{
    // The base is plain text put before the GUID, so a caller who wants the new folder inside
    // another must end the base with a slash.
    const std::string base = m_Root + "/cache_";
    const core::string made = CreateTemporaryCacheDirectory(base.c_str(), 1);
    EXPECT_EQ(std::string(made.c_str()), base + Name(0));
    EXPECT_TRUE(std::filesystem::is_directory(base + Name(0)));
}

TEST_F(TemporaryCacheDirectory, EveryFailedCreationIsWarnedAbout)
{
    // The parent does not exist and is not made, so all three attempts fail at creation, each with
    // a new GUID.
    const std::string base = m_Root + "/missing/";
    LogCapture capture;
    EXPECT_TRUE(CreateTemporaryCacheDirectory(base.c_str(), 3).empty());
    EXPECT_EQ(s_NextGUID, 3);
    ASSERT_EQ(capture.entries.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(capture.Count(kLogTypeWarning, "Failed to create temporary cache directory '" + base + Name(i) + "'"), 1);
}

}  // namespace file_operations_tests
