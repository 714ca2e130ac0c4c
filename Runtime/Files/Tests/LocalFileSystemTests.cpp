// The local file system: streams, errors, paths, listings, deletion, locks, copies,
// moves, the local folders and the backup rule.
#include <gtest/gtest.h>

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Host/HostPathsStandIn.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "Runtime/Files/Tests/FileSystemTestSupport.h"

namespace local_file_system_tests
{

using fstest::ReadAll;

namespace
{
    class LocalFileSystemTest : public fstest::TempFolderFixture
    {
    protected:
        // The tests use the handler that the global file system itself holds, so what they change
        // there is seen by engine calls too.
        LocalFileSystemiPhone& Local() { return *GetFileSystem()->GetLocalHandler(); }
        FileSystemEntry Entry(const std::string& relative) { return fstest::EntryFor(Local(), Path(relative)); }

        // The member paths of a listing, relative to the root, sorted.
        std::vector<std::string> ListedNames(const FileEntryInfoList& list) const
        {
            std::vector<std::string> names;
            // Cuts the root and the slash after it: with the root "/t", the path "/t/dir/f" loses
            // three characters and becomes "dir/f". Paths outside the root would give nonsense, so
            // this suits only listings made below it.
            for (size_t i = 0; i < list.size(); ++i)
                names.push_back(std::string(list[i].path).substr(m_Root.size() + 1));
            // The operating system returns directory members in no fixed order, so the names are
            // sorted before they are compared.
            std::sort(names.begin(), names.end());
            return names;
        }
        // Compares full paths and answers null when the member is absent, so callers assert the
        // result before using it. The pointer leads into the list and holds only while the list
        // stays unchanged.
        const FileEntryInfo* Find(const FileEntryInfoList& list, const std::string& relative) const
        {
            for (size_t i = 0; i < list.size(); ++i)
                if (Path(relative) == list[i].path)
                    return &list[i];
            return nullptr;
        }
    };

    using Names = std::vector<std::string>;
}

// [SECTION] Streams

TEST_F(LocalFileSystemTest, OpenModesReadTruncateKeepOrAppend)
{
    // The exists field says whether the file holds "old" beforehand, a null write skips the
    // writing step, and after is the whole content once the stream is closed.
    struct Case { int mode; bool exists; const char* write; const char* after; uint64_t positionAfterOpen; };
    // Write mode empties the file, whereas read-write mode keeps it and starts at 0, so one "N"
    // over "old" leaves "Nld". Append mode starts at the end, position 3, so "+" gives "old+".
    const Case cases[] = {
        { kFileOpenRead, true, nullptr, "old", 0 },
        { kFileOpenWrite, true, "new", "new", 0 },
        { kFileOpenWrite, false, "new", "new", 0 },
        { kFileOpenReadWrite, true, "N", "Nld", 0 },
        { kFileOpenReadWrite, false, "new", "new", 0 },  // "r+b" fails, "w+b" creates it
        { kFileOpenAppend, true, "+", "old+", 3 },
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(index);
        // Each case gets a file name of its own, so a case that expects no file cannot find one
        // left by an earlier case.
        const std::string name = "file" + std::to_string(index++);
        if (c.exists)
            MakeFile(name, "old");
        FileSystemEntry entry = Entry(name);
        ASSERT_TRUE(Local().Open(entry, c.mode, 0));
        EXPECT_EQ(kFileErrorNone, entry.m_ErrorCode);
        EXPECT_EQ(c.positionAfterOpen, Local().GetPosition(entry));
        if (c.write != nullptr)
        {
            uint64_t written = 0;
            EXPECT_TRUE(Local().Write(entry, strlen(c.write), c.write, &written));
            EXPECT_EQ(strlen(c.write), written);
        }
        // The content is read back only after closing, because written bytes may still sit in the
        // stream's buffer until then.
        EXPECT_TRUE(Local().Close(entry));
        EXPECT_EQ(nullptr, entry.m_File);
        EXPECT_EQ(c.after, ReadAll(Path(name)));
    }
}

TEST_F(LocalFileSystemTest, ReadAtTheEndFailsWithoutErrorButReadAtSucceedsWithNothing)
{
    MakeFile("f", "abc");
    FileSystemEntry entry = Entry("f");
    ASSERT_TRUE(Local().Open(entry, kFileOpenRead, 0));
    char buffer[8];
    // The count starts at 99 so that a call which forgets to set it is noticed; a 0 here must have
    // been written by the handler.
    uint64_t read = 99;
    // Asking for 8 bytes and getting 3 still counts as success. Only a read that brings nothing
    // answers false.
    EXPECT_TRUE(Local().Read(entry, 8, buffer, &read));
    EXPECT_EQ(3u, read);
    EXPECT_FALSE(Local().Read(entry, 8, buffer, &read));
    EXPECT_EQ(0u, read);
    // False together with no error code is how the end of the file shows itself. A loop that reads
    // until false has to look at the code to tell the end from a failure.
    EXPECT_EQ(kFileErrorNone, entry.m_ErrorCode);

    read = 99;
    // Position 3 is exactly the end of "abc". ReadAt answers true with a count of 0 there, so its
    // callers must test the count and not just the answer.
    EXPECT_TRUE(Local().ReadAt(entry, 3, 8, buffer, &read));
    EXPECT_EQ(0u, read);
    EXPECT_TRUE(Local().ReadAt(entry, 1, 8, buffer, &read));
    EXPECT_EQ(2u, read);

    // Seeking from the end adds the offset to the end.
    EXPECT_TRUE(Local().Seek(entry, -1, kFileSeekEnd));
    // The length is 3 and the offset -1, so the position is 2.
    EXPECT_EQ(2u, Local().GetPosition(entry));
    EXPECT_TRUE(Local().Seek(entry, 1, kFileSeekBegin));
    // This seek counts from where the previous one ended, 1 + 1 = 2.
    EXPECT_TRUE(Local().Seek(entry, 1, kFileSeekCurrent));
    EXPECT_EQ(2u, Local().GetPosition(entry));
    EXPECT_TRUE(Local().Close(entry));
    EXPECT_TRUE(Local().Close(entry)) << "no stream: true";

    // Without a stream nothing reads or writes.
    EXPECT_FALSE(Local().Read(entry, 1, buffer, &read));
    EXPECT_FALSE(Local().Write(entry, 1, "x", &read));
    EXPECT_FALSE(Local().Seek(entry, 0, kFileSeekBegin));
    EXPECT_EQ(0u, Local().GetPosition(entry));
}

// ReadAt skips the seek when a read-only stream stands at the position already: every
// read answers the file's bytes at its position, and a plain read goes on after it, whether
// the stream's buffer holds bytes, the position is the current one or elsewhere.
TEST_F(LocalFileSystemTest, ReadAtAnswersItsPositionsBytesAfterAnyEarlierAccess)
{
    // The letters of i * 7 alone repeat every 26 bytes, so a read from a wrong position could look
    // right. The i / 251 term shifts the pattern along the file: byte 251 is 'q' where the plain
    // pattern would give 'p'.
    std::string contents(10000, 0);
    for (size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    enum Op { kReadAt, kRead, kWriteAt };
    // For a plain read the position field is ignored, as such a read goes on from where the step
    // before it ended.
    struct Step { Op op; uint64_t position; uint64_t size; };
    struct Case { const char* name; int mode; std::vector<Step> steps; };
    // In the first case the blocks join up, 100 + 4096 = 4196 and 4196 + 5000 = 9196, so the
    // closing plain read starts at 9196. The third asks for 100 bytes at 9990 and gets 10, then
    // asks at the very end and gets none. The last uses an update stream, where C demands a seek
    // or a flush between a write and a following read. Reading at 16 right after writing 10 to 16
    // therefore needs the seek although the position already matches.
    const Case cases[] = {
        { "blocks in order", kFileOpenRead, { { kReadAt, 0, 100 }, { kReadAt, 100, 4096 }, { kReadAt, 4196, 5000 }, { kRead, 0, 50 } } },
        { "after a buffered read", kFileOpenRead, { { kRead, 0, 10 }, { kReadAt, 10, 20 }, { kRead, 0, 5 }, { kReadAt, 35, 4000 } } },
        { "back, forth and past the end", kFileOpenRead,
          { { kReadAt, 5000, 10 }, { kReadAt, 20, 10 }, { kReadAt, 30, 10 }, { kReadAt, 9990, 100 }, { kReadAt, 10000, 4 }, { kReadAt, 0, 3 }, { kRead, 0, 8 } } },
        { "update stream after a write", kFileOpenReadWrite,
          { { kReadAt, 0, 10 }, { kWriteAt, 10, 6 }, { kReadAt, 16, 10 }, { kReadAt, 8, 10 }, { kWriteAt, 30, 4 }, { kReadAt, 34, 4 }, { kRead, 0, 6 } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A copy of the expected content is changed along with the file, so every read can be
        // checked against it whatever was written before.
        std::string model = contents;  // what the file holds
        MakeFile("f", contents);
        FileSystemEntry entry = Entry("f");
        ASSERT_TRUE(Local().Open(entry, c.mode, 0));
        uint64_t position = 0;  // where a plain read goes on
        int index = 0;
        for (const Step& step : c.steps)
        {
            SCOPED_TRACE(index++);
            if (step.op == kWriteAt)
            {
                const std::string bytes(step.size, '#');
                uint64_t written = 0;
                ASSERT_TRUE(Local().WriteAt(entry, step.position, step.size, bytes.data(), &written));
                // The written ranges lie inside the 10000 bytes, so replacing keeps the model's
                // length equal to that of the file.
                model.replace(step.position, step.size, bytes);
                position = step.position + step.size;
                continue;
            }
            const uint64_t at = step.op == kRead ? position : step.position;
            std::string buffer(step.size, 0);
            uint64_t read = 99;
            if (step.op == kReadAt)
                EXPECT_TRUE(Local().ReadAt(entry, at, step.size, &buffer[0], &read));
            else
                Local().Read(entry, step.size, &buffer[0], &read);
            // The text is clipped at the end as the read must be: 100 bytes at 9990 give 10. At or
            // past the end nothing is expected, and the test before substr also keeps it from
            // throwing on a start beyond the end.
            const std::string expected = at < model.size() ? model.substr(at, step.size) : std::string();
            ASSERT_EQ(expected.size(), read);
            EXPECT_EQ(expected, buffer.substr(0, read));
            // Progress follows the bytes that came, not the bytes asked for, so a read that brings
            // nothing leaves the position at the place it asked for.
            position = at + read;
            EXPECT_EQ(position, Local().GetPosition(entry));
        }
        EXPECT_TRUE(Local().Close(entry));
    }
}

TEST_F(LocalFileSystemTest, ReadAtBeyondTheLargestOffsetFailsWithACode)
{
    MakeFile("f", "abc");
    FileSystemEntry entry = Entry("f");
    ASSERT_TRUE(Local().Open(entry, kFileOpenRead, 0));
    char buffer[4];
    uint64_t read = 99;
    errno = 0;  // no earlier failure to take the code from
    // The offset is 2 to the power of 63, one more than a signed 64-bit offset can hold, so no
    // seek can express it. The call has to fail, set the count to 0 and still leave a code other
    // than none.
    EXPECT_FALSE(Local().ReadAt(entry, static_cast<uint64_t>(INT64_MAX) + 1, 2, buffer, &read));
    EXPECT_EQ(0u, read);
    EXPECT_EQ(kFileErrorFailed, entry.m_ErrorCode);
    EXPECT_TRUE(Local().ReadAt(entry, 1, 2, buffer, &read)) << "the stream still reads";
    EXPECT_EQ(std::string("bc"), std::string(buffer, read));
    EXPECT_TRUE(Local().Close(entry));
}

TEST_F(LocalFileSystemTest, LengthAndSizeWorkByPath)
{
    MakeFile("f", "abcdef");
    FileSystemEntry entry = Entry("f");
    EXPECT_EQ(6u, Local().GetSize(entry));
    // The entry was never opened, so the file is cut on disk through its path: of six bytes the
    // first two stay.
    EXPECT_TRUE(Local().SetLength(entry, 2));
    EXPECT_EQ("ab", ReadAll(Path("f")));
    FileSystemEntry missing = Entry("missing");
    // A missing file answers 0 just as an empty one does; a caller that must tell them apart has
    // to ask Exists.
    EXPECT_EQ(0u, Local().GetSize(missing));
    EXPECT_FALSE(Local().SetLength(missing, 1));
}

// [SECTION] Error codes

TEST_F(LocalFileSystemTest, ErrnoMapsToTheFileErrorCodes)
{
    FileSystemEntry missing = Entry("no/such/file");
    EXPECT_FALSE(Local().Open(missing, kFileOpenRead, 0));
    EXPECT_EQ(kFileErrorNotFound, missing.m_ErrorCode);
    EXPECT_EQ(nullptr, missing.m_File);
    EXPECT_EQ(&Local(), static_cast<LocalFileSystemiPhone*>(missing.m_Handler)) << "set up even when the open fails";

    MakeFolder("dir");
    FileSystemEntry directory = Entry("dir");
    // A directory cannot be opened for writing, and this error arrives as the general code and not
    // as one of its own.
    EXPECT_FALSE(Local().Open(directory, kFileOpenWrite, 0));  // EISDIR
    EXPECT_EQ(kFileErrorFailed, directory.m_ErrorCode);

    FileSystemEntry toMissing = Entry("elsewhere");
    EXPECT_FALSE(Local().Move(missing, toMissing));
    EXPECT_EQ(kFileErrorNotFound, missing.m_ErrorCode);
}

TEST_F(LocalFileSystemTest, AccessDeniedIsCode9)
{
    // A file nobody may open; root passes permission bits, so then a read-only kernel
    // attribute file stands in.
    MakeFile("closed", "x");
    chmod(Path("closed").c_str(), 0);
    std::string path = Path("closed");
    if (geteuid() == 0)
        path = "/sys/kernel/notes";
    FileSystemEntry entry = fstest::EntryFor(Local(), path);
    // A user with wide rights may be let through after all. The stream is then closed and the test
    // skipped, since there is no refusal to examine.
    if (Local().Open(entry, kFileOpenWrite, 0))
    {
        Local().Close(entry);
        GTEST_SKIP() << "no path here refuses this user";
    }
    EXPECT_EQ(kFileErrorAccessDenied, entry.m_ErrorCode);
}

TEST_F(LocalFileSystemTest, MoveOntoAnotherFileSystemIsCode10)
{
    struct stat here, there;
    // The device numbers are compared only after both stat calls have succeeded, since the
    // structures are not filled otherwise. Equal devices would let the rename succeed and leave
    // nothing to test.
    if (stat(m_Root.c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move onto";
    MakeFile("f", "x");
    // The process number in the name keeps test runs going on at the same time from meeting on one
    // target.
    const std::string target = "/dev/shm/morva_vfs_move_" + std::to_string(getpid());
    FileSystemEntry from = Entry("f");
    FileSystemEntry to = fstest::EntryFor(Local(), target);
    // A rename cannot cross file systems. The move does not fall back on copying: it fails, puts
    // the code in the source entry and leaves the source where it was.
    EXPECT_FALSE(Local().Move(from, to));
    EXPECT_EQ(kFileErrorDifferentDevice, from.m_ErrorCode);
    EXPECT_TRUE(OnDisk("f"));
    // The target lies outside the test's own folder, so it is removed here in case the move did go
    // through.
    unlink(target.c_str());
}

TEST_F(LocalFileSystemTest, MoveRenamesTheCompletedPaths)
{
    MakeFile("a", "x");
    FileSystemEntry from = fstest::EntryFor(Local(), "a");  // relative: completed against the current directory
    FileSystemEntry to = fstest::EntryFor(Local(), "b");
    // An old failure is planted in the entry, so the check after the move shows that success
    // resets the code.
    from.m_ErrorCode = kFileErrorFailed;
    EXPECT_TRUE(Local().Move(from, to));
    EXPECT_EQ(kFileErrorNone, from.m_ErrorCode);
    EXPECT_FALSE(OnDisk("a"));
    EXPECT_EQ("x", ReadAll(Path("b")));
}

// [SECTION] Paths

TEST_F(LocalFileSystemTest, ToAbsolutePathCompletesHomeAndCurrentDirectory)
{
    fstest::ScopedEnvironment home("HOME", "/h");
    // A new handler is needed because one that has already read its home folder would not notice
    // the changed variable.
    LocalFileSystemPosix fresh;  // the home folder is read on first use
    FileSystem::SetCurrentDirectory("/d");
    EXPECT_STREQ("/h/x", fresh.ToAbsolutePath("~/x").c_str());
    EXPECT_STREQ("/d/x", fresh.ToAbsolutePath("x").c_str());
    EXPECT_STREQ("/x", fresh.ToAbsolutePath("/x").c_str());
    EXPECT_TRUE(fresh.IsAbsolutePath("/x"));
    EXPECT_FALSE(fresh.IsAbsolutePath("x"));
    EXPECT_FALSE(fresh.IsAbsolutePath(nullptr));
    // With no current directory there is nothing to complete against, and a relative path comes
    // back as it was, without a leading slash.
    FileSystem::SetCurrentDirectory("");
    EXPECT_STREQ("x", fresh.ToAbsolutePath("x").c_str());
}

TEST_F(LocalFileSystemTest, HomeFolderIsFilledOnceUnderConcurrentFirstUse)
{
    // Longer than the string's inline buffer, so filling it allocates: two unguarded
    // assignments at once would corrupt the heap (and the thread sanitizer build reports
    // the race itself).
    const std::string homeText = "/home/a-user-with-a-rather-long-home-folder-name";
    fstest::ScopedEnvironment home("HOME", homeText.c_str());
    const std::string expected = homeText + "/cfg";
    // The threads only count wrong answers, and the main thread checks the total after they have
    // been joined.
    std::atomic<int> wrong{0};
    // Only the first use of a handler can race, so each round builds a new one to get fifty
    // chances and not just one.
    for (int round = 0; round < 50; ++round)
    {
        LocalFileSystemPosix fresh;
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
        {
            threads.emplace_back([&] {
                ready.fetch_add(1);
                // Each thread spins until all four have started, which brings their first calls as
                // close together as possible. Without it the first thread might fill the folder
                // before the others exist.
                while (ready.load() < 4) {}
                for (int i = 0; i < 20; ++i)
                    if (fresh.ToAbsolutePath("~/cfg") != expected.c_str())
                        wrong.fetch_add(1);
            });
        }
        // Joining comes before the end of the round, because the threads use the handler and the
        // counter by reference and both are destroyed there.
        for (std::thread& t : threads)
            t.join();
    }
    EXPECT_EQ(0, wrong.load());
}

TEST_F(LocalFileSystemTest, ParentDirectoryIsTextual)
{
    struct Case { const char* path; bool found; const char* parent; };
    // Separators at the end go first, then the last component. "/a/b/" becomes "/a/b" and then
    // "/a", while "a\\b\\c\\" comes back with forward slashes as "a/b". The parent of "/a" is
    // found but empty, so a true answer may come with empty text. "name///" shrinks to "name",
    // which has no separator left, and the answer is false.
    const Case cases[] = {
        { "/a/b/", true, "/a" },
        { "/a/b", true, "/a" },
        { "/a", true, "" },
        { "a\\b\\c\\", true, "a/b" },
        { "name", false, "untouched" },
        { "name///", false, "untouched" },
        { "/", false, "untouched" },
    };
    for (const Case& c : cases)
    {
        // The planted text shows that a false answer leaves the caller's string alone.
        core::string parent("untouched");
        EXPECT_EQ(c.found, Local().GetParentDirectory(c.path, parent)) << c.path;
        EXPECT_STREQ(c.parent, parent.c_str()) << c.path;
    }
    EXPECT_STREQ("b", Local().GetLastPathComponent("a\\b"));
    EXPECT_STREQ("Local", Local().GetName());
    EXPECT_TRUE(Local().IsPathHandled("anything"));
}

TEST_F(LocalFileSystemTest, StatQueries)
{
    MakeFile("file", "x");
    MakeFolder("dir");
    std::filesystem::create_symlink(Path("dir"), Path("link"));
    // The link points at a folder, so the queries that follow links and the one that looks at the
    // link itself must give different answers for it.
    FileSystemEntry file = Entry("file"), dir = Entry("dir"), link = Entry("link"), missing = Entry("missing");

    EXPECT_TRUE(Local().Exists(file));
    EXPECT_FALSE(Local().Exists(missing));
    EXPECT_FALSE(Local().IsDirectory(file));
    EXPECT_TRUE(Local().IsDirectory(dir));
    EXPECT_TRUE(Local().IsDirectory(link)) << "stat follows the link";
    EXPECT_TRUE(Local().IsSymLink(link));
    EXPECT_FALSE(Local().IsSymLink(dir));
    EXPECT_TRUE(Local().GetLastModified(missing).IsZero());

    // The first number is the access time and the second the modification time, so 1234567 is the
    // one that must come back.
    struct utimbuf times = { 1000000, 1234567 };
    utime(Path("file").c_str(), &times);
    EXPECT_EQ(1234567, Local().GetLastModified(file).GetSeconds());
    // The file was given a time in 1970 just before, so any present time is greater and the check
    // does not depend on how finely the clock counts.
    EXPECT_TRUE(Local().Touch(file));
    EXPECT_GT(Local().GetLastModified(file).GetSeconds(), 1234567);
    EXPECT_FALSE(Local().Touch(missing));

    EXPECT_TRUE(Local().ReservedAccessQuery(file, 0));
    EXPECT_FALSE(Local().ReservedAccessQuery(file, 1));
    EXPECT_FALSE(Local().ReservedAccessQuery(missing, 0));
    EXPECT_FALSE(Local().HasFileFlag4(file));
    EXPECT_TRUE(Local().GetReservedPair(file).IsZero());
    EXPECT_EQ(nullptr, Local().GetReservedPointer(file));
    EXPECT_EQ(kFileErrorNotSupported, file.m_ErrorCode);

    FileSystemEntry real;
    EXPECT_TRUE(Local().ResolveRealPath(link, real));
    // The expected text comes from realpath as well, because the test folder may itself lie behind
    // a link and Path would then not be the resolved form.
    char expected[PATH_MAX];
    ASSERT_NE(nullptr, realpath(Path("dir").c_str(), expected));
    EXPECT_STREQ(expected, real.GetPath());
    EXPECT_NE(nullptr, real.m_Handler);
    EXPECT_FALSE(Local().ResolveRealPath(missing, real));
}

TEST_F(LocalFileSystemTest, CreateAsFileEmptiesAndCreateAsDirectoryMakesOne)
{
    MakeFile("f", "contents");
    FileSystemEntry file = Entry("f");
    // Creating over an existing file succeeds and empties it, so a caller that wants to keep the
    // contents has to check for the file first.
    EXPECT_TRUE(Local().CreateAsFile(file));
    EXPECT_EQ("", ReadAll(Path("f")));

    FileSystemEntry dir = Entry("d");
    EXPECT_TRUE(Local().CreateAsDirectory(dir));
    struct stat info;
    ASSERT_EQ(0, stat(Path("d").c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_FALSE(Local().CreateAsDirectory(dir)) << "exists already";
    FileSystemEntry nested = Entry("x/y");
    EXPECT_FALSE(Local().CreateAsDirectory(nested)) << "parents are not created";
    EXPECT_FALSE(Local().CreateAsFile(nested));
}

// [SECTION] Listings

// A link to a folder lists as a folder with the folder's time; a link to nothing as neither
// a folder nor timed.
TEST_F(LocalFileSystemTest, ListedLinksTakeTheirTargetsKind)
{
    MakeFolder("links/target");
    // The time is set on the target before the links are made. The links are added to the parent
    // folder, so they do not disturb the target's own time.
    struct utimbuf times = { 5, 777 };
    utime(Path("links/target").c_str(), &times);
    std::filesystem::create_symlink(Path("links/target"), Path("links/folderlink"));
    std::filesystem::create_symlink(Path("links/nothing"), Path("links/dangling"));
    FileEntryInfoList list;
    FileSystemEntry dir = Entry("links");
    ASSERT_TRUE(Local().Enumerate(dir, list, false, nullptr, 0));
    const FileEntryInfo* folderLink = Find(list, "links/folderlink");
    const FileEntryInfo* dangling = Find(list, "links/dangling");
    ASSERT_TRUE(folderLink && dangling);
    EXPECT_EQ(1, folderLink->isSymLink);
    EXPECT_EQ(1, folderLink->isDirectory);
    EXPECT_EQ(777, folderLink->modified.GetSeconds());
    // Looking at the link itself works even when its target is absent, so the link flag is set;
    // the folder flag and the time need the target and stay 0.
    EXPECT_EQ(1, dangling->isSymLink);
    EXPECT_EQ(0, dangling->isDirectory);
    EXPECT_EQ(0, dangling->modified.GetSeconds());
}


TEST_F(LocalFileSystemTest, ListingRecordsMembersWithTheirFlags)
{
    MakeFile("dir/file", "x");
    MakeFile("dir/.hidden");
    MakeFolder("dir/sub");
    MakeFile("dir/sub/deep");
    std::filesystem::create_symlink(Path("dir/file"), Path("dir/filelink"));
    struct utimbuf times = { 5, 4242 };
    utime(Path("dir/file").c_str(), &times);

    FileEntryInfoList list;
    FileSystemEntry dir = Entry("dir");
    ASSERT_TRUE(Local().Enumerate(dir, list, false, nullptr, 0));
    // The sub-folder is listed but its member "deep" is not, as this call does not recurse.
    EXPECT_EQ((Names{ "dir/.hidden", "dir/file", "dir/filelink", "dir/sub" }), ListedNames(list));

    const FileEntryInfo* file = Find(list, "dir/file");
    // The link was never given a time of its own here. If it reports 4242, that value was read
    // through it from the file it points to.
    const FileEntryInfo* link = Find(list, "dir/filelink");
    const FileEntryInfo* hidden = Find(list, "dir/.hidden");
    const FileEntryInfo* sub = Find(list, "dir/sub");
    ASSERT_TRUE(file && link && hidden && sub);
    EXPECT_EQ(4242, file->modified.GetSeconds());
    EXPECT_EQ(0, file->isSymLink);
    EXPECT_EQ(1, link->isSymLink) << "the link flag comes from lstat";
    EXPECT_EQ(0, link->isDirectory);
    EXPECT_EQ(4242, link->modified.GetSeconds()) << "a link's time is its target's";
    // Of the members only this one has a name that starts with a dot.
    EXPECT_EQ(1, hidden->isHidden);
    EXPECT_EQ(0, file->isHidden);
    EXPECT_EQ(1, sub->isDirectory);

    // The list is emptied before it is used again, so the names compared next come from this call
    // alone.
    list.clear();
    ASSERT_TRUE(Local().Enumerate(dir, list, true, nullptr, 0));
    EXPECT_EQ((Names{ "dir/.hidden", "dir/file", "dir/filelink", "dir/sub", "dir/sub/deep" }), ListedNames(list));

    // A path that already ends with '/' gets no second one.
    FileSystemEntry slash = fstest::EntryFor(Local(), Path("dir/sub/"));
    list.clear();
    ASSERT_TRUE(Local().Enumerate(slash, list, false, nullptr, 0));
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(Path("dir/sub/deep"), list[0].path);

    FileSystemEntry missing = Entry("missing");
    EXPECT_FALSE(Local().Enumerate(missing, list, false, nullptr, 0));
}

TEST_F(LocalFileSystemTest, ListingFiltersByMemberName)
{
    for (const char* name : { "keep", "backup~", "x.TMP", "a.tmp.txt" })
        MakeFile(std::string("dir/") + name);
    for (const char* name : { ".git", "CVS", "sub.tmp" })
        MakeFolder(std::string("dir/") + name);

    struct Case { uint32_t flags; Names expected; };
    // The first flag drops ".git", "CVS" and "backup~" but keeps "x.TMP". The second drops only
    // "x.TMP": the ending is matched without regard to case, "a.tmp.txt" does not end that way,
    // and "sub.tmp" is a folder. The last case needs both flags, one for files and one for
    // folders, and leaves just the hidden ".git".
    const Case cases[] = {
        { kEnumerateSkipIgnoredNames, { "dir/a.tmp.txt", "dir/keep", "dir/sub.tmp", "dir/x.TMP" } },
        { kEnumerateSkipTemporaryFiles, { "dir/.git", "dir/CVS", "dir/a.tmp.txt", "dir/backup~", "dir/keep", "dir/sub.tmp" } },
        { kEnumerateSkipVisibleFiles | kEnumerateSkipVisibleDirectories, { "dir/.git" } },
    };
    for (const Case& c : cases)
    {
        FileEntryInfoList list;
        FileSystemEntry dir = Entry("dir");
        ASSERT_TRUE(Local().Enumerate(dir, list, false, nullptr, c.flags));
        EXPECT_EQ(c.expected, ListedNames(list)) << "flags " << c.flags;
    }
}

TEST_F(LocalFileSystemTest, RecursiveListingNeverEntersALinkedDirectory)
{
    MakeFile("tree/a/file");
    // The link leads back to its own ancestor, so entering it would give tree/a/loop/a/loop and so
    // on without a natural end.
    std::filesystem::create_directory_symlink(Path("tree"), Path("tree/a/loop"));  // a cycle
    FileEntryInfoList list;
    FileSystemEntry tree = Entry("tree");
    ASSERT_TRUE(Local().Enumerate(tree, list, true, nullptr, 0));
    EXPECT_EQ((Names{ "tree/a", "tree/a/file", "tree/a/loop" }), ListedNames(list));
    // The link carries both flags. Code that walks a listing by itself must therefore look at
    // isSymLink as well as isDirectory, or it will enter the cycle.
    const FileEntryInfo* loop = Find(list, "tree/a/loop");
    ASSERT_NE(nullptr, loop);
    EXPECT_EQ(1, loop->isDirectory) << "the directory flag stays stat's";
    EXPECT_EQ(1, loop->isSymLink);
}

TEST_F(LocalFileSystemTest, MembersWhosePathWouldNotFitAreLeftOut)
{
    // A folder whose own path leaves room for short member names only.
    std::string folder = m_Root;
    // Each part is at most 200 characters, because file systems commonly limit a single name to
    // 255 bytes. The loop ends with a path of 1000 or 1001 characters, as the slash is added on
    // top of the part.
    while (folder.size() < 1000)
        folder += "/" + std::string(std::min<size_t>(200, 1000 - folder.size()) , 'f');
    std::filesystem::create_directories(folder);
    // For a folder path of 1001 characters the name gets 1039 - 1001 - 1 = 37, and the full path
    // is then exactly 1039 long. One more character makes 1040, which is already too long to be
    // listed.
    const std::string fits(1039 - folder.size() - 1, 's');
    const std::string tooLong = fits + "x";
    fstest::WriteAll(folder + "/" + fits, "");
    fstest::WriteAll(folder + "/" + tooLong, "");

    FileEntryInfoList list;
    FileSystemEntry entry = fstest::EntryFor(Local(), folder);
    ASSERT_TRUE(Local().Enumerate(entry, list, false, nullptr, 0));
    // The member that does not fit is dropped while the call still answers true, so the caller
    // gets no sign that the listing is incomplete.
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(folder + "/" + fits, list[0].path);
}

// [SECTION] Deletion

TEST_F(LocalFileSystemTest, DeleteRemovesFilesEmptyDirectoriesAndWithRecursionTrees)
{
    MakeFile("file");
    FileSystemEntry file = Entry("file");
    EXPECT_TRUE(Local().Delete(file, false));
    EXPECT_FALSE(OnDisk("file"));
    EXPECT_FALSE(Local().Delete(file, false)) << "already gone";

    MakeFile("tree/a/b/file", "x");
    // A hidden file in the tree matters: if the recursive deletion passed it over, the directory
    // would not be empty and could not be removed.
    MakeFile("tree/.hidden");
    FileSystemEntry tree = Entry("tree");
    EXPECT_FALSE(Local().Delete(tree, false)) << "rmdir refuses a non-empty directory";
    // The refused deletion has to leave everything in place, down to the deepest file.
    EXPECT_TRUE(OnDisk("tree/a/b/file"));
    EXPECT_TRUE(Local().Delete(tree, true));
    EXPECT_FALSE(OnDisk("tree"));

    MakeFolder("empty");
    FileSystemEntry empty = Entry("empty");
    EXPECT_TRUE(Local().Delete(empty, false));
}

TEST_F(LocalFileSystemTest, DeleteUnlinksALinkToADirectoryAndKeepsTheTarget)
{
    MakeFile("target/keep", "x");
    std::filesystem::create_directory_symlink(Path("target"), Path("link"));
    MakeFolder("tree");
    // A second link sits inside a real tree, so both ways of meeting one are covered: as the thing
    // to delete and during the descent.
    std::filesystem::create_directory_symlink(Path("target"), Path("tree/inner"));

    FileSystemEntry link = Entry("link");
    // Recursion is asked for on purpose. Treating the link as a directory here would empty the
    // target before the link itself was removed.
    EXPECT_TRUE(Local().Delete(link, true));
    EXPECT_FALSE(OnDisk("link"));
    EXPECT_EQ("x", ReadAll(Path("target/keep")));

    FileSystemEntry tree = Entry("tree");
    EXPECT_TRUE(Local().Delete(tree, true));
    EXPECT_FALSE(OnDisk("tree"));
    EXPECT_EQ("x", ReadAll(Path("target/keep"))) << "a link met inside a tree is unlinked, not followed";
    // The tree is already gone, so Delete would answer false for it. The true answer of
    // DeleteRecursive therefore cannot be used to learn whether anything was removed.
    EXPECT_TRUE(Local().DeleteRecursive(tree)) << "answers true whatever Delete said";
}

// [SECTION] Locks

TEST_F(LocalFileSystemTest, ExclusiveLocksFromTwoEntriesExcludeEachOther)
{
    FileSystemEntry first = Entry("lockfile");
    FileSystemEntry second = Entry("lockfile");
    // Neither entry was opened beforehand. Lock opens a stream itself and keeps it in the entry,
    // where it stays for as long as the lock is held.
    ASSERT_TRUE(Local().Lock(first, kFileLockExclusive));
    EXPECT_TRUE(OnDisk("lockfile")) << "locking creates a missing file";
    EXPECT_NE(nullptr, first.m_File);
    EXPECT_FALSE(Local().Lock(second, kFileLockExclusive));
    EXPECT_EQ(nullptr, second.m_File) << "a failed lock closes its stream";
    EXPECT_FALSE(Local().Lock(second, kFileLockShared));
    // Releasing works only through the entry that holds the lock, so a second entry on the same
    // path cannot give up the first one's.
    EXPECT_FALSE(Local().Lock(second, kFileLockRelease)) << "nothing held";

    EXPECT_TRUE(Local().Lock(first, kFileLockRelease));
    EXPECT_EQ(nullptr, first.m_File);
    EXPECT_TRUE(Local().Lock(second, kFileLockShared));
    EXPECT_TRUE(Local().Lock(first, kFileLockShared)) << "shared locks share";
    // With shared locks each holder releases its own, and the other entry's lock is still there to
    // be released afterwards.
    EXPECT_TRUE(Local().Lock(first, kFileLockRelease));
    EXPECT_TRUE(Local().Lock(second, kFileLockRelease));
}

TEST_F(LocalFileSystemTest, LockTestSeesFilesLockedByOthers)
{
    MakeFile("f", "x");
    FileSystemEntry probe = Entry("f");
    // The exclusive lock taken below succeeds, so asking through the probe does not leave a lock
    // of its own behind.
    EXPECT_FALSE(Local().IsLocked(probe));
    FileSystemEntry holder = Entry("f");
    ASSERT_TRUE(Local().Lock(holder, kFileLockExclusive));
    EXPECT_TRUE(Local().IsLocked(probe));
    EXPECT_TRUE(Local().Lock(holder, kFileLockRelease));
    EXPECT_FALSE(Local().IsLocked(probe));
    FileSystemEntry missing = Entry("missing");
    // A file that does not exist counts as not locked, so this answer alone does not show that the
    // file is there.
    EXPECT_FALSE(Local().IsLocked(missing));
}

TEST_F(LocalFileSystemTest, DirectoryLockTestChecksMembersByTheirFullPath)
{
    MakeFile("dir/sub/f", "x");
    MakeFile("dir/g", "y");
    // The process works elsewhere than the file system's current directory: members named
    // relative to the latter would not be found and would count as locked.
    const std::filesystem::path previous = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back at the end for the
    // tests that follow.
    std::filesystem::current_path("/");
    FileSystemEntry dir = Entry("dir");
    EXPECT_FALSE(Local().IsLocked(dir));

    // The locked file lies two levels down, so the search has to go through the sub-folder and not
    // just the direct members.
    FileSystemEntry holder = Entry("dir/sub/f");
    ASSERT_TRUE(Local().Lock(holder, kFileLockExclusive));
    EXPECT_TRUE(Local().IsLocked(dir)) << "a file below the directory is locked";
    EXPECT_TRUE(Local().Lock(holder, kFileLockRelease));
    std::filesystem::current_path(previous);
}

// [SECTION] Copies

namespace
{
    // A local handler with the answers that made a copy loop forever or drop bytes: a
    // size larger than the file, reads that answer true with nothing at the end (as
    // other handlers' reads may), writes that fall short while answering true.
    class DishonestLocal : public LocalFileSystemPosix
    {
    public:
        // All switches start off, and the handler then behaves like its base class; a test turns
        // on just the lies it needs.
        uint64_t extraSize = 0;
        bool emptyReadsSucceed = false;
        bool shortWrites = false;
        bool inKernel = false;
        // Selects how Copy works. With false the data goes through the Read and Write below, so
        // their lies take effect; with true the kernel moves the bytes and only the false size
        // still matters.
        bool CopiesInKernel() const override { return inKernel; }
        uint64_t GetSize(FileSystemEntry& entry) override { return LocalFileSystemPosix::GetSize(entry) + extraSize; }
        bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* read) override
        {
            const bool answer = LocalFileSystemPosix::Read(entry, size, buffer, read);
            // Only a clean end is turned into true. A read that failed with an error code stays
            // false, so real errors are not hidden.
            return answer || (emptyReadsSucceed && entry.m_ErrorCode == kFileErrorNone);
        }
        bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* written) override
        {
            // Passes on half of the request and reports that smaller count, though the answer
            // stays true. A single byte goes through whole, as half of it would round down to 0.
            return LocalFileSystemPosix::Write(entry, shortWrites && size > 1 ? size / 2 : size, data, written);
        }
    };
}

TEST_F(LocalFileSystemTest, CopyMovesTheContentsInBufferSizedSteps)
{
    std::string contents(200000, 0);
    // Without the i / 251 term the bytes would repeat every 256, and a repeated or skipped step
    // could go unseen. With it byte 256 is 1792 + 1 = 1793, stored as 1, while byte 0 is 0.
    for (size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<char>(i * 7 + i / 251);
    MakeFile("big", contents);
    FileSystemEntry from = Entry("big"), to = Entry("copy");
    EXPECT_TRUE(Local().Copy(from, to));
    EXPECT_EQ(contents, ReadAll(Path("copy")));

    MakeFile("empty");
    FileSystemEntry emptyFrom = Entry("empty"), emptyTo = Entry("emptycopy");
    EXPECT_TRUE(Local().Copy(emptyFrom, emptyTo));
    // An empty source has no bytes to move, yet the target must still be created.
    EXPECT_TRUE(OnDisk("emptycopy"));

    FileSystemEntry missing = Entry("missing");
    EXPECT_FALSE(Local().Copy(missing, to));
    FileSystemEntry badTarget = Entry("no/such/dir/file");
    EXPECT_FALSE(Local().Copy(from, badTarget));
}

TEST_F(LocalFileSystemTest, CopyFailsWhenAReadBringsNothingOrAWriteFallsShort)
{
    MakeFile("src", std::string(100000, 'z'));
    DishonestLocal dishonest;
    {
        // The size claims 100010 bytes while the file gives 100000. With reads that answer true at
        // the end, a loop waiting for the last 10 would never finish unless it treats a read of 0
        // bytes as a failure.
        dishonest.extraSize = 10;  // the file ends before the size says
        dishonest.emptyReadsSucceed = true;
        FileSystemEntry from = fstest::EntryFor(dishonest, Path("src")), to = fstest::EntryFor(dishonest, Path("dst1"));
        EXPECT_FALSE(dishonest.Copy(from, to));
        dishonest.inKernel = true;  // the kernel's copy meets the early end too
        // A separate target is used, so what the first copy left behind cannot influence the
        // second.
        FileSystemEntry kernelTo = fstest::EntryFor(dishonest, Path("dst3"));
        EXPECT_FALSE(dishonest.Copy(from, kernelTo));
        dishonest.inKernel = false;
    }
    {
        dishonest.extraSize = 0;  // reads still answer true at the end
        // The size is right again, so the failure can only come from the writes. They answer true,
        // which means Copy has to compare the written count with the count it read.
        dishonest.shortWrites = true;
        FileSystemEntry from = fstest::EntryFor(dishonest, Path("src")), to = fstest::EntryFor(dishonest, Path("dst2"));
        EXPECT_FALSE(dishonest.Copy(from, to));
    }
}

// [SECTION] The local folders

TEST_F(LocalFileSystemTest, UserConfigFolderIsMadePrivatelyAndAnnounced)
{
    MakeFolder("home/.config");
    fstest::ScopedEnvironment home("HOME", Path("home").c_str());
    const std::string folder = Path("home/.config/morva3d");
    {
        fstest::ConsoleCapture console;
        EXPECT_EQ(folder, Local().GetUserConfigPath().c_str());
        ASSERT_EQ(1u, console.lines.size());
        EXPECT_EQ("Creating user config folder: " + folder + "\n", console.lines[0]);
    }
    struct stat info;
    ASSERT_EQ(0, stat(folder.c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits. What remains, 0700, gives the owner full access and
    // nobody else any.
    EXPECT_EQ(0700u, info.st_mode & 0777);
    {
        fstest::ConsoleCapture console;
        EXPECT_EQ(folder, Local().GetUserConfigPath().c_str());
        EXPECT_TRUE(console.lines.empty()) << "an existing folder is not announced";
    }
    fstest::ScopedEnvironment noHome("HOME", nullptr);
    // Without a home folder the answer is empty text, so callers have to check for that before
    // they append a file name to it.
    EXPECT_STREQ("", Local().GetUserConfigPath().c_str());
}

TEST_F(LocalFileSystemTest, PosixFoldersDeriveFromTheApplicationAndUserConfigPaths)
{
    MakeFolder("home/.config");
    fstest::ScopedEnvironment home("HOME", Path("home").c_str());
    fstest::ConsoleCapture console;
    LocalFileSystemPosix posix;
    EXPECT_STREQ("", posix.GetApplicationPath().c_str());
    EXPECT_STREQ("", posix.GetApplicationContentsPath().c_str());
    // The application path is empty here, and no slash is put before "Data"; with one, the folder
    // would move to the root of the disk.
    EXPECT_STREQ("Data", posix.GetDataPath().c_str());
    EXPECT_STREQ("Data/Managed", posix.GetManagedPath().c_str());
    // The library folder is the user config folder itself, and the caches folder lies directly
    // below it.
    EXPECT_EQ(Path("home/.config/morva3d"), posix.GetLibraryPath().c_str());
    EXPECT_EQ(Path("home/.config/morva3d/Caches"), posix.GetCachesPath().c_str());
    EXPECT_TRUE(OnDisk("home/.config/morva3d/Caches")) << "the caches folder is created";
    EXPECT_STREQ("", posix.GetLastErrorText().c_str());
    EXPECT_FALSE(posix.ReservedLocalQuery());
}

TEST_F(LocalFileSystemTest, ShellFoldersComeFromTheHost)
{
    ASSERT_TRUE(HostStandInSetFolders("/bundle/App.app", Path("lib").c_str(), Path("caches").c_str()));
    EXPECT_STREQ("/bundle/App.app", Local().GetApplicationPath().c_str());
    EXPECT_STREQ("/bundle/App.app", Local().GetApplicationContentsPath().c_str());
    // Only the data folders are built from the application path; the library and caches folders
    // are taken as the host gives them.
    EXPECT_STREQ("/bundle/App.app/Data", Local().GetDataPath().c_str());
    EXPECT_STREQ("/bundle/App.app/Data/Managed", Local().GetManagedPath().c_str());
    EXPECT_EQ(Path("lib"), Local().GetLibraryPath().c_str());
    EXPECT_EQ(Path("caches"), Local().GetCachesPath().c_str());
    // The global file system gives the same answer as its local handler, so either can be asked.
    EXPECT_STREQ("/bundle/App.app", GetFileSystem()->GetApplicationContentsPath().c_str());
    // The folders set above hold for the whole process and would otherwise be seen by later tests.
    HostStandInResetFolders();
}

TEST_F(LocalFileSystemTest, AvailableSpaceFromStatvfs)
{
    uint64_t bytes = 0;
    EXPECT_TRUE(Local().GetAvailableSpace(m_Root.c_str(), bytes));
    EXPECT_GT(bytes, 0u);

    fstest::ConsoleCapture console;
    const std::string missing = Path("missing");
    // The planted 7 shows that a failing query leaves the caller's number alone, so the answer
    // must be checked before the number is used.
    bytes = 7;
    EXPECT_FALSE(Local().GetAvailableSpace(missing.c_str(), bytes));
    EXPECT_EQ(7u, bytes);
    ASSERT_EQ(1u, console.lines.size());
    EXPECT_EQ("statvfs failed with errno=" + std::to_string(ENOENT) + "; path was " + missing + "\n", console.lines[0]);
}

// [SECTION] Backup exclusion

namespace
{
    // Sets a one-byte attribute and takes it away again. The result is true only if both steps
    // work, and the file then carries no trace of the check. Some file systems refuse user
    // attributes, so the tests below ask this first and skip themselves.
    bool UserAttributesWork(const std::string& path)
    {
        const char value = 0;
        return setxattr(path.c_str(), "user.morva.probe", &value, 1, 0) == 0 &&
               removexattr(path.c_str(), "user.morva.probe") == 0;
    }

    bool HasBackupMark(const std::string& path)
    {
        unsigned char value = 0;
        // Asks for exactly one byte with the value 1. An absent attribute gives -1, and so does a
        // longer value, because it does not fit the one-byte buffer.
        return getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1) == 1 && value == 1;
    }
}

TEST_F(LocalFileSystemTest, BackupFlagsFollowTheRule)
{
    MakeFile("f");
    if (!UserAttributesWork(Path("f")))
        GTEST_SKIP() << "no user attributes on this file system";
    struct Case { uint32_t mask, values; bool called; bool exclude; };
    // The mask says which bits the caller means to change, and values gives their new state. Bit 8
    // in the mask always leads to a call; bit 1 does so only when it is also being set. For 9 and
    // 1, bit 8 demands the call and bit 1 asks for exclusion, so the file is excluded although bit
    // 8 is clear in values. For 0 and 9 the mask is empty, so the set bits count for nothing.
    const Case cases[] = {
        { 1, 1, true, true },
        { 1, 0, false, false },   // leaves an existing exclusion in place
        { 8, 0, true, false },
        { 8, 8, true, true },
        { 9, 1, true, true },
        { 11, 3, true, true },    // a move backup's flags
        { 2, 2, false, false },
        { 0, 9, false, false },
        { 4, 4, false, false },
    };
    for (const Case& c : cases)
    {
        // The record of calls is cleared for each case, so the count can only be 0 or 1 and call 0
        // belongs to this case.
        HostStandInClearBackupExclusionCalls();
        FileSystemEntry entry = Entry("f");
        EXPECT_TRUE(entry.SetFileFlags(c.mask, c.values)) << c.mask << "/" << c.values;
        ASSERT_EQ(c.called ? 1u : 0u, HostStandInGetBackupExclusionCallCount()) << c.mask << "/" << c.values;
        if (c.called)
        {
            HostBackupExclusionCall call;
            ASSERT_TRUE(HostStandInGetBackupExclusionCall(0, call));
            EXPECT_EQ(Path("f"), call.path);
            EXPECT_EQ(c.exclude, call.exclude) << c.mask << "/" << c.values;
        }
    }

    // A failing system call is the answer; a call the rule skips cannot fail.
    HostStandInClearBackupExclusionCalls();
    // Two failures are set up for three requests. The first is used by 8 and 8, the request 1 and
    // 0 makes no call and uses none, and the second is left for the direct call with 1 and 1.
    HostStandInFailNextBackupExclusionCalls(2);
    FileSystemEntry entry = Entry("f");
    EXPECT_FALSE(entry.SetFileFlags(8, 8));
    EXPECT_TRUE(entry.SetFileFlags(1, 0));
    EXPECT_FALSE(ApplyLocalBackupFlags(Path("f").c_str(), 1, 1));
    HostStandInClearBackupExclusionCalls();

    // The plain POSIX handler stores nothing and answers true.
    LocalFileSystemPosix posix;
    FileSystemEntry plain = fstest::EntryFor(posix, Path("f"));
    EXPECT_TRUE(posix.SetFileFlags(plain, 8, 8));
    EXPECT_EQ(0u, HostStandInGetBackupExclusionCallCount());
}

TEST_F(LocalFileSystemTest, BackupFlagsMarkTheRealFile)
{
    MakeFile("f");
    MakeFile("never");
    const std::string path = Path("f");
    if (!UserAttributesWork(path))
        GTEST_SKIP() << "no user attributes on this file system";
    struct Step { uint32_t mask, values; bool marked; };
    // The steps act one after another on the same file, so their order matters. The request 1 and
    // 0 appears twice to show that it keeps whatever state it finds, first no mark and then the
    // mark set by 8 and 8.
    const Step steps[] = {
        { 1, 0, false },  // untouched
        { 8, 8, true },   // set
        { 1, 0, true },   // untouched: the mark stays
        { 8, 0, false },  // removed
        { 8, 0, false },  // removing again is no failure
    };
    for (const Step& step : steps)
    {
        EXPECT_TRUE(ApplyLocalBackupFlags(path.c_str(), step.mask, step.values)) << step.mask << "/" << step.values;
        EXPECT_EQ(step.marked, HasBackupMark(path)) << step.mask << "/" << step.values;
    }
    // Taking away a mark that is not there is no error, so callers can clear the flag without
    // asking first whether it was set.
    EXPECT_TRUE(ApplyLocalBackupFlags(Path("never").c_str(), 8, 0)) << "a file that was never marked";
    EXPECT_FALSE(HasBackupMark(Path("never")));
    // A file that does not exist cannot be marked, and here the failure does reach the caller.
    EXPECT_FALSE(ApplyLocalBackupFlags(Path("missing").c_str(), 8, 8));
}

}  // namespace local_file_system_tests
