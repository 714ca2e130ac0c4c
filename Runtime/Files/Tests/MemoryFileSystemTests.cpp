// The memory file system: keys and spelling, open states, copies, sparse writes, deletes,
// moves, listings and the slots it does not serve; and reaching it through the global file
// system while acquired.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Memory/MemoryFileSystem.h"
#include "Runtime/Files/Tests/FileSystemTestSupport.h"

namespace memory_file_system_tests
{

namespace
{
    class MemoryFileSystemTest : public ::testing::Test
    {
    protected:
        FileSystemEntry Entry(const std::string& path) { return fstest::EntryFor(fs, path); }

        bool Write(const std::string& path, const std::string& text, int mode = kFileOpenWrite)
        {
            FileAccessor file;
            if (!file.Open(Entry(path), mode))
                return false;
            uint64_t written = 0;
            const bool ok = file.Write(text.size(), text.data(), &written) && written == text.size();
            return file.Close() && ok;
        }

        // The whole file, or "<missing>" when it cannot be opened for reading.
        std::string Read(const std::string& path)
        {
            FileAccessor file;
            if (!file.Open(Entry(path), kFileOpenRead))
                return "<missing>";
            std::string text(file.GetSize(), '\0');
            uint64_t read = 0;
            if (!text.empty())
            {
                EXPECT_TRUE(file.Read(text.size(), text.data(), &read));
            }
            text.resize(read);
            file.Close();
            return text;
        }

        std::vector<std::string> List(const std::string& path, bool recursive, uint32_t filter = kEnumerateKeepAll)
        {
            FileEntryInfoList list(kMemTest);
            FileSystemEntry entry = Entry(path);
            EXPECT_TRUE(fs.Enumerate(entry, list, recursive, nullptr, filter));
            std::vector<std::string> paths;
            for (const FileEntryInfo& info : list)
                paths.push_back(std::string(info.path) + (info.isDirectory ? "/" : ""));
            return paths;
        }

        bool MakeDirectory(const std::string& path)
        {
            FileSystemEntry entry = Entry(path);
            return fs.CreateAsDirectory(entry);
        }

        MemoryFileSystem fs{ "mem:/" };
    };
}

// [SECTION] Keys, opening and the open states

TEST_F(MemoryFileSystemTest, PathsDifferingInLetterCaseNameOneFileListedAsFirstSpelled)
{
    ASSERT_TRUE(MakeDirectory("mem:/Dir"));
    ASSERT_TRUE(Write("mem:/Dir/A.bin", "abc"));
    EXPECT_EQ("abc", Read("mem:/dir/a.bin"));
    ASSERT_TRUE(Write("mem:/DIR/a.BIN", "xyz"));
    EXPECT_EQ("xyz", Read("mem:/Dir/A.bin"));

    EXPECT_EQ((std::vector<std::string>{ "mem:/Dir/", "mem:/Dir/A.bin" }), List("mem:/", true));
    EXPECT_EQ((std::vector<std::string>{ "mem:/Dir/A.bin" }), List("mem://dir/", false));
    // A path that does not begin with the prefix is handled but listed relatively.
    EXPECT_TRUE(fs.IsPathHandled("cache/mem:/dir"));
    EXPECT_EQ((std::vector<std::string>{ "Dir/A.bin" }), List("cache/mem:/dir", false));
}

TEST_F(MemoryFileSystemTest, WritingWhileReadingIsSeenReadingWhileWritingIsRefused)
{
    ASSERT_TRUE(Write("mem:/f", "old!"));
    FileAccessor reader;
    ASSERT_TRUE(reader.Open(Entry("mem:/f"), kFileOpenRead));
    {
        FileAccessor writer;
        ASSERT_TRUE(writer.Open(Entry("mem:/f"), kFileOpenReadWrite));
        FileSystemEntry probe = Entry("mem:/f");
        EXPECT_TRUE(fs.IsLocked(probe));
        FileAccessor second;
        EXPECT_FALSE(second.Open(Entry("mem:/f"), kFileOpenRead));
        FileAccessor secondWriter;
        EXPECT_FALSE(secondWriter.Open(Entry("mem:/f"), kFileOpenAppend));
        uint64_t written = 0;
        ASSERT_TRUE(writer.WriteAt(0, 4, "new!", &written));
        char seen[4] = {};
        uint64_t read = 0;
        ASSERT_TRUE(reader.ReadAt(0, 4, seen, &read));
        EXPECT_EQ("new!", std::string(seen, read));
        EXPECT_FALSE(reader.WriteAt(0, 1, "x", &written)) << "read-only";
    }
    // The writer has gone: others may read (and write) again while the reader stays.
    EXPECT_EQ("new!", Read("mem:/f"));
    FileSystemEntry open = Entry("mem:/f");
    EXPECT_FALSE(fs.IsLocked(open));
    reader.Close();
    FileSystemEntry probe = Entry("mem:/f");
    EXPECT_FALSE(fs.IsLocked(probe));
    EXPECT_EQ("new!", Read("mem:/f"));
}

TEST_F(MemoryFileSystemTest, OpenModesTruncateKeepAndAppend)
{
    ASSERT_TRUE(Write("mem:/f", "hello"));
    ASSERT_TRUE(Write("mem:/f", "J", kFileOpenReadWrite));
    EXPECT_EQ("Jello", Read("mem:/f"));
    ASSERT_TRUE(Write("mem:/f", "!", kFileOpenAppend));
    EXPECT_EQ("Jello!", Read("mem:/f"));
    ASSERT_TRUE(Write("mem:/f", "b"));
    EXPECT_EQ("b", Read("mem:/f"));

    EXPECT_EQ("<missing>", Read("mem:/none"));
    ASSERT_TRUE(MakeDirectory("mem:/d"));
    EXPECT_FALSE(Write("mem:/d", "x")) << "a directory is not written";
    FileAccessor file;
    EXPECT_FALSE(file.Open(Entry("mem:/f"), 7)) << "no such mode";
}

TEST_F(MemoryFileSystemTest, SeekFromTheEndCountsBackwardsAndStopsAtTheEnd)
{
    ASSERT_TRUE(Write("mem:/f", "0123456789"));
    FileAccessor file;
    ASSERT_TRUE(file.Open(Entry("mem:/f"), kFileOpenRead));
    EXPECT_TRUE(file.Seek(3, kFileSeekEnd));
    EXPECT_EQ(7u, file.GetPosition());
    EXPECT_TRUE(file.Seek(2, kFileSeekCurrent));
    EXPECT_EQ(9u, file.GetPosition());
    EXPECT_TRUE(file.Seek(10, kFileSeekBegin)) << "the end itself";
    EXPECT_FALSE(file.Seek(11, kFileSeekBegin));
    EXPECT_FALSE(file.Seek(-1, kFileSeekBegin));
    EXPECT_FALSE(file.Seek(INT64_MIN, kFileSeekEnd));
    EXPECT_EQ(10u, file.GetPosition());
    char byte;
    uint64_t read = 7;
    EXPECT_TRUE(file.Read(1, &byte, &read)) << "at the end: nothing, successfully";
    EXPECT_EQ(0u, read);
}

// [SECTION] Copies, sparse writes and lengths

TEST_F(MemoryFileSystemTest, CopiesShareUntilEitherSideIsWritten)
{
    ASSERT_TRUE(Write("mem:/source", "original"));
    FileSystemEntry from = Entry("mem:/source"), to = Entry("mem:/copy");
    ASSERT_TRUE(fs.Copy(from, to));
    EXPECT_EQ("original", Read("mem:/copy"));

    ASSERT_TRUE(Write("mem:/copy", "changed"));
    EXPECT_EQ("original", Read("mem:/source"));
    EXPECT_EQ("changed", Read("mem:/copy"));

    FileSystemEntry again = Entry("mem:/second");
    ASSERT_TRUE(fs.Copy(from, again));
    ASSERT_TRUE(Write("mem:/source", "X", kFileOpenReadWrite));
    EXPECT_EQ("Xriginal", Read("mem:/source"));
    EXPECT_EQ("original", Read("mem:/second")) << "writing the source leaves the copy";

    FileAccessor writer;
    ASSERT_TRUE(writer.Open(Entry("mem:/source"), kFileOpenReadWrite));
    FileSystemEntry third = Entry("mem:/third");
    EXPECT_FALSE(fs.Copy(from, third)) << "the source is open for writing";
    FileSystemEntry none = Entry("mem:/none");
    EXPECT_FALSE(fs.Copy(none, third));
}

TEST_F(MemoryFileSystemTest, WritingPastTheEndZeroFillsAndShorteningKeepsTheFront)
{
    FileAccessor file;
    ASSERT_TRUE(file.Open(Entry("mem:/sparse"), kFileOpenWrite));
    uint64_t written = 0;
    ASSERT_TRUE(file.WriteAt(10000, 10, "0123456789", &written));
    EXPECT_EQ(10u, written);
    EXPECT_EQ(10010u, file.GetSize());
    file.Close();
    const std::string sparse = Read("mem:/sparse");
    ASSERT_EQ(10010u, sparse.size());
    EXPECT_EQ(std::string(10000, '\0'), sparse.substr(0, 10000));
    EXPECT_EQ("0123456789", sparse.substr(10000));

    std::string pattern(20000, '\0');
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(Write("mem:/long", pattern));
    ASSERT_TRUE(file.Open(Entry("mem:/long"), kFileOpenReadWrite));
    ASSERT_TRUE(file.SetLength(10000));
    EXPECT_EQ(10000u, file.GetSize());
    // Growing again shows zeros, not the bytes cut off.
    ASSERT_TRUE(file.WriteAt(15000, 1, "!", &written));
    file.Close();
    const std::string grown = Read("mem:/long");
    ASSERT_EQ(15001u, grown.size());
    EXPECT_EQ(pattern.substr(0, 10000), grown.substr(0, 10000));
    EXPECT_EQ(std::string(5000, '\0'), grown.substr(10000, 5000));
}

TEST_F(MemoryFileSystemTest, SizeIsAnsweredWithAndWithoutAnOpenFile)
{
    ASSERT_TRUE(Write("mem:/f", "12345"));
    FileSystemEntry entry = Entry("mem:/f");
    EXPECT_EQ(5u, fs.GetSize(entry));
    ASSERT_TRUE(MakeDirectory("mem:/d"));
    FileSystemEntry directory = Entry("mem:/d"), missing = Entry("mem:/x");
    EXPECT_EQ(0u, fs.GetSize(directory));
    EXPECT_EQ(0u, fs.GetSize(missing));
}

// [SECTION] Deleting and moving

TEST_F(MemoryFileSystemTest, DeletingADirectoryNeedsRecursionWhileAnyKeyBeginsWithIt)
{
    ASSERT_TRUE(MakeDirectory("mem:/d"));
    ASSERT_TRUE(Write("mem:/d/x", "x"));
    FileSystemEntry d = Entry("mem:/d");
    EXPECT_FALSE(fs.Delete(d, false)) << "a member";
    FileSystemEntry x = Entry("mem:/d/x");
    ASSERT_TRUE(fs.Delete(x, false));
    ASSERT_TRUE(Write("mem:/d.txt", "sibling"));
    EXPECT_FALSE(fs.Delete(d, false)) << "a sibling key beginning with the name";

    ASSERT_TRUE(Write("mem:/d/x", "x"));
    ASSERT_TRUE(Write("mem:/d/y/z", "z"));
    EXPECT_TRUE(fs.Delete(d, true));
    FileSystemEntry sibling = Entry("mem:/d.txt"), member = Entry("mem:/d/y/z");
    EXPECT_FALSE(fs.Exists(d));
    EXPECT_FALSE(fs.Exists(x));
    EXPECT_FALSE(fs.Exists(member));
    EXPECT_TRUE(fs.Exists(sibling));
    FileSystemEntry root = Entry("mem:/");
    EXPECT_FALSE(fs.Delete(root, true)) << "the root stays";
    EXPECT_TRUE(fs.Exists(root));
}

TEST_F(MemoryFileSystemTest, DeletingAnOpenFileLeavesTheOpenFileWorking)
{
    ASSERT_TRUE(Write("mem:/f", "kept"));
    FileAccessor reader;
    ASSERT_TRUE(reader.Open(Entry("mem:/f"), kFileOpenRead));
    FileSystemEntry entry = Entry("mem:/f");
    ASSERT_TRUE(fs.Delete(entry, false));
    char text[4];
    uint64_t read = 0;
    ASSERT_TRUE(reader.ReadAt(0, 4, text, &read));
    EXPECT_EQ("kept", std::string(text, read));
}

TEST_F(MemoryFileSystemTest, MovingADirectoryCarriesMembersAndFlagsAndRefusesWriters)
{
    ASSERT_TRUE(MakeDirectory("mem:/Src"));
    ASSERT_TRUE(Write("mem:/Src/One.txt", "1"));
    ASSERT_TRUE(MakeDirectory("mem:/Src/Sub"));
    ASSERT_TRUE(Write("mem:/Src/Sub/Two.txt", "2"));
    FileSystemEntry one = Entry("mem:/src/one.txt");
    ASSERT_TRUE(fs.SetFileFlags(one, 0xF, 5));

    {
        FileAccessor writer;
        ASSERT_TRUE(writer.Open(Entry("mem:/src/sub/two.txt"), kFileOpenAppend));
        FileSystemEntry from = Entry("mem:/src"), to = Entry("mem:/Dst");
        EXPECT_FALSE(fs.Move(from, to)) << "a member is open for writing";
        EXPECT_EQ("1", Read("mem:/Src/One.txt")) << "nothing moved";
    }

    FileSystemEntry from = Entry("mem:/src"), to = Entry("mem:/Dst");
    ASSERT_TRUE(fs.Move(from, to));
    EXPECT_EQ((std::vector<std::string>{ "mem:/Dst/", "mem:/Dst/One.txt", "mem:/Dst/Sub/", "mem:/Dst/Sub/Two.txt" }),
              List("mem:/", true));
    EXPECT_EQ("2", Read("mem:/dst/sub/two.txt"));
    FileSystemEntry moved = Entry("mem:/dst/one.txt");
    EXPECT_TRUE(fs.HasFileFlag4(moved));
    EXPECT_TRUE(fs.SetFileFlags(moved, 4, 0));
    EXPECT_FALSE(fs.HasFileFlag4(moved));
    EXPECT_TRUE(fs.GetLastModified(moved).IsZero());
}

TEST_F(MemoryFileSystemTest, MoveRefusals)
{
    ASSERT_TRUE(MakeDirectory("mem:/dir"));
    ASSERT_TRUE(MakeDirectory("mem:/other"));
    ASSERT_TRUE(Write("mem:/file", "f"));
    ASSERT_TRUE(Write("mem:/target", "t"));
    struct Case { const char* from; const char* to; bool ok; };
    const Case cases[] = {
        { "mem:/", "mem:/x", false },           // the root
        { "mem:/none", "mem:/x", false },       // no source
        { "mem:/file", "mem:/other", false },   // onto a directory
        { "mem:/file", "mem:/FILE", false },    // onto itself
        { "mem:/dir", "mem:/dir/in", false },   // into itself
        { "mem:/file", "mem:/target", true },   // replaces a file
    };
    for (const Case& c : cases)
    {
        FileSystemEntry from = Entry(c.from), to = Entry(c.to);
        EXPECT_EQ(c.ok, fs.Move(from, to)) << c.from << " -> " << c.to;
    }
    EXPECT_EQ("f", Read("mem:/target"));
    EXPECT_EQ("<missing>", Read("mem:/file"));
}

// [SECTION] Listings and the other slots

TEST_F(MemoryFileSystemTest, ListingsApplyTheFilterToTheLastComponent)
{
    ASSERT_TRUE(MakeDirectory("mem:/d"));
    ASSERT_TRUE(MakeDirectory("mem:/d/.git"));
    ASSERT_TRUE(MakeDirectory("mem:/d/sub"));
    ASSERT_TRUE(Write("mem:/d/.hidden", ""));
    ASSERT_TRUE(Write("mem:/d/a.TMP", ""));
    ASSERT_TRUE(Write("mem:/d/b~", ""));
    ASSERT_TRUE(Write("mem:/d/c", ""));
    ASSERT_TRUE(Write("mem:/d/sub/e", ""));
    ASSERT_TRUE(Write("mem:/e", ""));

    struct Case { uint32_t filter; std::vector<std::string> expected; };
    const Case cases[] = {
        { kEnumerateKeepAll, { "mem:/d/.git/", "mem:/d/.hidden", "mem:/d/a.TMP", "mem:/d/b~", "mem:/d/c", "mem:/d/sub/" } },
        { kEnumerateSkipHiddenFiles, { "mem:/d/.git/", "mem:/d/a.TMP", "mem:/d/b~", "mem:/d/c", "mem:/d/sub/" } },
        { kEnumerateSkipVisibleDirectories | kEnumerateSkipHiddenDirectories,
          { "mem:/d/.hidden", "mem:/d/a.TMP", "mem:/d/b~", "mem:/d/c" } },
        { kEnumerateSkipIgnoredNames | kEnumerateSkipTemporaryFiles, { "mem:/d/c", "mem:/d/sub/" } },
        { kEnumerateSkipVisibleFiles, { "mem:/d/.git/", "mem:/d/.hidden", "mem:/d/sub/" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, List("mem:/d", false, c.filter)) << "filter " << c.filter;
    EXPECT_EQ((std::vector<std::string>{ "mem:/d/c", "mem:/d/sub/e" }),
              List("mem:/d", true, kEnumerateSkipIgnoredNames | kEnumerateSkipTemporaryFiles |
                                       kEnumerateSkipVisibleDirectories));

    FileEntryInfoList list(kMemTest);
    FileSystemEntry missing = Entry("mem:/missing");
    EXPECT_FALSE(fs.Enumerate(missing, list, false, nullptr, 0));
}

TEST_F(MemoryFileSystemTest, SlotsTheMemoryFilesDoNotServe)
{
    ASSERT_TRUE(Write("mem:/f", "x"));
    FileSystemEntry entry = Entry("mem:/f");
    EXPECT_FALSE(fs.Lock(entry, kFileLockExclusive));
    EXPECT_FALSE(fs.Touch(entry));
    EXPECT_FALSE(fs.IsSymLink(entry));
    EXPECT_FALSE(fs.DeleteRecursive(entry));
    FileSystemEntry real;
    EXPECT_FALSE(fs.ResolveRealPath(entry, real));
    EXPECT_EQ(kFileErrorNone, entry.m_ErrorCode);
    EXPECT_EQ(nullptr, fs.GetReservedPointer(entry));
    EXPECT_EQ(kFileErrorNotSupported, entry.m_ErrorCode);
    EXPECT_STREQ("Memory", fs.GetName());
}

TEST_F(MemoryFileSystemTest, PathQuestions)
{
    ASSERT_TRUE(MakeDirectory("mem:/a"));
    core::string parent;
    EXPECT_TRUE(fs.GetParentDirectory("mem:/a/b", parent));
    EXPECT_STREQ("mem:/a", parent.c_str());
    EXPECT_FALSE(fs.GetParentDirectory("mem:/none/b", parent));
    EXPECT_STREQ("b", fs.GetLastPathComponent("mem:/x/b"));
    EXPECT_STREQ("b", fs.GetLastPathComponent("a\\b"));
    EXPECT_STREQ("mem:/x/y", fs.ToAbsolutePath("x/y").c_str());
    EXPECT_TRUE(fs.IsAbsolutePath("mem:/x"));
    EXPECT_FALSE(fs.IsAbsolutePath("/mem:/x"));
    EXPECT_FALSE(fs.IsPathHandled("/tmp/x"));

    FileSystemEntry file = Entry("mem:/new"), dir = Entry("mem:/a");
    EXPECT_TRUE(fs.CreateAsFile(file));
    EXPECT_FALSE(fs.CreateAsFile(file)) << "exists";
    EXPECT_FALSE(fs.CreateAsDirectory(dir)) << "exists";
    EXPECT_FALSE(fs.IsDirectory(file));
    EXPECT_TRUE(fs.IsDirectory(dir));
    EXPECT_EQ("", Read("mem:/new"));
}

// [SECTION] Through the global file system

TEST(MemoryFileSystemMount, AcquiredItServesMemPathsThroughTheFileSystem)
{
    FileSystem& global = *GetFileSystem();
    global.AcquireMemoryFileSystem();
    {
        FileAccessor writer;
        ASSERT_TRUE(writer.Open("mem:/global/file.bin", kFileOpenWrite));
        uint64_t written = 0;
        ASSERT_TRUE(writer.Write(3, "abc", &written));
        writer.Close();
        FileSystemEntry entry("mem:/GLOBAL/FILE.BIN");
        EXPECT_EQ(3u, entry.GetSize());
        EXPECT_TRUE(global.Delete("mem:/global/file.bin", false));
        EXPECT_FALSE(entry.Exists());
    }
    global.ReleaseMemoryFileSystem();
}

}  // namespace memory_file_system_tests
