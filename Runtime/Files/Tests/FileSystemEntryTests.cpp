// Entries, accessors, the IFile adapter, the listing filter and the base answers of the
// path slots.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/IFile.h"
#include "Runtime/Files/IFileAdapter.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "Runtime/Files/Tests/FileSystemTestSupport.h"

namespace file_system_entry_tests
{

using fstest::ScriptedHandler;

// [SECTION] FileSystemEntry

class FileSystemEntryTest : public fstest::TempFolderFixture {};

TEST_F(FileSystemEntryTest, BackslashesBecomeSlashesButTheHandlerIsChosenByTheGivenPath)
{
    std::vector<std::string> journal;
    // The prefix ends in one backslash, so it can match only the text as the caller gave it,
    // before the slashes are turned.
    ScriptedHandler backslashes("B", &journal, "win\\");
    MountForTest(backslashes);

    FileSystemEntry entry("win\\dir\\file.txt");
    EXPECT_STREQ("win/dir/file.txt", entry.GetPath());
    // The stored path now starts with "win/", which this handler would not claim. A lookup made
    // after the conversion would have chosen another handler.
    EXPECT_EQ(&backslashes, entry.m_Handler);
    EXPECT_EQ(&backslashes, entry.m_AccessorHandler);

    FileSystemEntry slashes("win/dir/file.txt");
    // The same place written with slashes misses the prefix and falls to the local handler.
    EXPECT_EQ(GetFileSystem()->GetLocalHandler(), static_cast<LocalFileSystemHandler*>(slashes.m_Handler));
}

TEST_F(FileSystemEntryTest, AnOverlongPathIsCutAndGetsNoHandler)
{
    const std::string longPath = "/" + std::string(1499, 'p');
    FileSystemEntry entry(longPath.c_str());
    // The first 1039 of the 1500 characters stay readable in the entry, but the cut text could
    // name a different file. Without a handler the operations below answer false or 0 instead of
    // acting on that other path.
    EXPECT_EQ(std::string(longPath, 0, 1039), entry.GetPath());
    EXPECT_EQ(nullptr, entry.m_Handler);
    EXPECT_EQ(nullptr, entry.m_AccessorHandler);
    EXPECT_FALSE(entry.Exists());
    EXPECT_FALSE(entry.CreateAsFile());
    EXPECT_EQ(0u, entry.GetSize());
    FileAccessor accessor;
    // Opening for writing would otherwise create the file, so this must be refused too.
    EXPECT_FALSE(accessor.Open(entry, kFileOpenWrite));

    // Exactly 1039 characters still fit.
    const std::string fitting = "/" + std::string(1038, 'p');
    FileSystemEntry exact(fitting.c_str());
    EXPECT_EQ(fitting, exact.GetPath());
    EXPECT_NE(nullptr, exact.m_Handler);
}

TEST_F(FileSystemEntryTest, CopiesResetOpenFileAndErrorCodeAndAreSetUpAgain)
{
    std::vector<std::string> journal;
    ScriptedHandler handler("H", &journal, "scripted:");
    MountForTest(handler);

    FileSystemEntry entry("scripted:/a");
    // Counts how often the handler was asked to set up an entry; each real copy below has to add
    // one.
    EXPECT_EQ(1, handler.initEntryCalls);
    // The handler's address is just a non-null mark for an open file, and the test only compares
    // it.
    entry.m_File = &handler;
    entry.m_ErrorCode = kFileErrorNotFound;

    // An open file stays with the entry that opened it. The copy takes over the path and the
    // handler but starts closed and without an error, and the handler sets it up like a new entry.
    FileSystemEntry copy(entry);
    EXPECT_STREQ("scripted:/a", copy.GetPath());
    EXPECT_EQ(&handler, copy.m_Handler);
    EXPECT_EQ(nullptr, copy.m_File);
    EXPECT_EQ(kFileErrorNone, copy.m_ErrorCode);
    EXPECT_EQ(2, handler.initEntryCalls);

    FileSystemEntry assigned;
    // The target had no handler before, so this adds a setup but no release; the release count is
    // still 0 further down.
    assigned = entry;
    EXPECT_EQ(nullptr, assigned.m_File);
    EXPECT_EQ(kFileErrorNone, assigned.m_ErrorCode);
    EXPECT_EQ(3, handler.initEntryCalls);

    // Assignment to itself changes nothing and asks nobody.
    FileSystemEntry& same = entry;
    // Treated like any other assignment, this would wipe the open file and the error code of the
    // entry itself.
    entry = same;
    EXPECT_EQ(&handler, entry.m_File);
    EXPECT_EQ(kFileErrorNotFound, entry.m_ErrorCode);
    EXPECT_EQ(3, handler.initEntryCalls);
    EXPECT_EQ(0, handler.releaseEntryCalls);

    // Re-setting releases the old setting; Clear releases nothing.
    entry.Set("elsewhere");
    // The release goes to the handler of the old path, although the new path is not one it claims.
    EXPECT_EQ(1, handler.releaseEntryCalls);
    EXPECT_EQ(kFileErrorNone, entry.m_ErrorCode);
    assigned.Clear();
    EXPECT_EQ(nullptr, assigned.m_Handler);
    EXPECT_STREQ("", assigned.GetPath());
    EXPECT_EQ(1, handler.releaseEntryCalls);
}

TEST_F(FileSystemEntryTest, ExistingDirectoryNeedsHandlerDirectoryAndExistence)
{
    MakeFolder("dir");
    MakeFile("file");
    EXPECT_TRUE(FileSystemEntry(Path("dir").c_str()).IsExistingDirectory());
    EXPECT_FALSE(FileSystemEntry(Path("file").c_str()).IsExistingDirectory());
    EXPECT_FALSE(FileSystemEntry(Path("missing").c_str()).IsExistingDirectory());
    // An entry without a path has no handler to ask, which has to give false and not a call
    // through null.
    FileSystemEntry none;
    EXPECT_FALSE(none.IsExistingDirectory());
}

TEST_F(FileSystemEntryTest, LockWithAnAccessorHandsTheLockToTheAccessor)
{
    const std::string path = Path("locked");
    {
        FileAccessor holder;
        FileSystemEntry entry(path.c_str());
        // The lock is requested through the entry, but the open file that carries it moves into
        // the accessor. From then on the accessor decides how long the lock lasts, and the entry
        // can be dropped or reused.
        ASSERT_TRUE(entry.Lock(kFileLockExclusive, &holder));
        EXPECT_EQ(nullptr, entry.m_File);
        EXPECT_NE(nullptr, holder.GetEntry().m_File);

        FileSystemEntry other(path.c_str());
        // Refused although both entries belong to the same process, so the lock also works between
        // two users inside one program.
        EXPECT_FALSE(other.Lock(kFileLockExclusive));
        // The accessor's Close ends the lock.
        EXPECT_TRUE(holder.Close());
        EXPECT_TRUE(other.Lock(kFileLockExclusive));
        // Given back explicitly, because the next block locks the same path again.
        EXPECT_TRUE(other.Lock(kFileLockRelease));
    }
    {
        // Destroying the accessor ends it too.
        FileSystemEntry entry(path.c_str());
        {
            // This accessor ends while the entry lives on, so it is the accessor's destructor that
            // frees the lock and not the entry's.
            FileAccessor holder;
            ASSERT_TRUE(entry.Lock(kFileLockExclusive, &holder));
        }
        FileSystemEntry other(path.c_str());
        EXPECT_TRUE(other.Lock(kFileLockExclusive));
        EXPECT_TRUE(other.Lock(kFileLockRelease));
    }
}

// [SECTION] FileAccessor

TEST_F(FileSystemEntryTest, AccessorReadsAndWritesThroughItsPrivateEntry)
{
    const std::string path = Path("data.bin");
    FileSystemEntry entry(path.c_str());
    {
        FileAccessor writer;
        ASSERT_TRUE(writer.Open(entry, kFileOpenWrite));
        EXPECT_EQ(nullptr, entry.m_File) << "the caller's entry is not opened";
        uint64_t written = 0;
        EXPECT_TRUE(writer.Write(5, "hello", &written));
        EXPECT_EQ(5u, written);
        // Position 10 lies beyond the 5 bytes written so far. The file grows to 10 + 3 = 13 bytes
        // with a gap from 5 to 9, and the accessor's position moves along to 13.
        EXPECT_TRUE(writer.WriteAt(10, 3, "end", &written));
        EXPECT_EQ(13u, writer.GetPosition());
        EXPECT_TRUE(writer.Close());
        EXPECT_TRUE(writer.Close()) << "a second close is harmless";
    }
    EXPECT_EQ(13u, FileSystemEntry(path.c_str()).GetSize());

    FileAccessor reader;
    ASSERT_TRUE(reader.Open(path.c_str(), kFileOpenRead));
    // There is no room for a terminator, so the strings below are built with an explicit length.
    char buffer[4] = {};
    uint64_t read = 0;
    EXPECT_TRUE(reader.ReadAt(1, 4, buffer, &read));
    EXPECT_EQ(4u, read);
    EXPECT_EQ(std::string("ello"), std::string(buffer, 4));
    // Three back from the end at 13 is position 10, where "end" was written. The earlier ReadAt
    // has no influence on a seek from the end.
    EXPECT_TRUE(reader.Seek(-3, kFileSeekEnd));
    EXPECT_TRUE(reader.Read(3, buffer, &read));
    EXPECT_EQ(std::string("end"), std::string(buffer, 3));
    EXPECT_EQ(13u, reader.GetSize());
}

TEST_F(FileSystemEntryTest, AccessorWhoseOpenFailedIsSafeAndNeverOpenedClosesTrue)
{
    {
        // The inner scope also runs the destructor of an accessor whose Open failed.
        FileAccessor failed;
        EXPECT_FALSE(failed.Open(Path("missing/file").c_str(), kFileOpenRead));
        // A true answer therefore does not prove that there is a file to read. Callers have to go
        // by the result of Open, or by the error code in the accessor's entry.
        EXPECT_TRUE(failed.IsOpened()) << "the open flag is set even when Open fails";
        EXPECT_EQ(kFileErrorNotFound, failed.GetEntry().m_ErrorCode);
        uint64_t read = 0;
        char byte;
        EXPECT_FALSE(failed.Read(1, &byte, &read));
    }
    FileAccessor never;
    // Having nothing to close counts as success, the same as closing twice.
    EXPECT_TRUE(never.Close());
    EXPECT_EQ(0u, never.GetSize());
    uint64_t written = 0;
    EXPECT_FALSE(never.Write(1, "x", &written)) << "no accessor handler: false";
}

// [SECTION] IFileAdapter

namespace
{
    // An IFile over a fixed text that counts closes and destructions.
    class TextFile : public IFile
    {
    public:
        // Both counters belong to the test and must outlive the object, since its destructor still
        // writes through one of them.
        TextFile(std::string text, int* destroyed, int* closed) : m_Text(std::move(text)), m_Destroyed(destroyed), m_Closed(closed) {}
        ~TextFile() override { ++*m_Destroyed; }

        bool IsOpen() const override { return true; }
        // Counted before the answer is given, so a close that reports failure is counted as well.
        bool Close() override { ++*m_Closed; return closeAnswer; }
        // Gives what is left of the text if that is less than asked for. Reaching the end is no
        // error here: the answer is true with *read at 0.
        bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* read) override
        {
            // Comparing first keeps the unsigned subtraction from wrapping round to a huge size.
            const uint64_t available = position < m_Text.size() ? m_Text.size() - position : 0;
            *read = size < available ? size : available;
            memcpy(buffer, m_Text.data() + position, *read);
            return true;
        }
        // Reads at the current position and moves on by the bytes really delivered. Unlike ReadAt
        // it answers false when there were none, so a loop over Read ends with the text.
        bool Read(uint64_t size, void* buffer, uint64_t* read) override
        {
            ReadAt(m_Position, size, buffer, read);
            m_Position += *read;
            return *read != 0;
        }
        bool WriteAt(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
        bool Write(uint64_t, const void*, uint64_t*) override { return false; }
        // The offset counts from the start, whatever origin is passed.
        bool Seek(int64_t offset, int) override { m_Position = offset; return true; }
        uint64_t GetPosition() override { return m_Position; }
        bool SetLength(uint64_t) override { return false; }
        uint64_t GetSize() override { return m_Text.size(); }
        bool Flush() override { return true; }

        bool closeAnswer = true;

    private:
        std::string m_Text;
        uint64_t m_Position = 0;
        int* m_Destroyed;
        int* m_Closed;
    };
}

TEST(IFileAdapter, AnOwningEntryIsReadOnceAndGoneAfterClose)
{
    int destroyed = 0, closed = 0;
    // On the heap, because an entry created as owning destroys its file when it is closed.
    TextFile* file = MORVA_NEW(TextFile, kMemFile)("payload", &destroyed, &closed);
    FileSystemEntry entry = CreateMemoryFileEntry(kMemFile, file, true);
    // Two handlers with separate roles: m_Handler serves path operations and is missing here, as
    // there is no path, while m_AccessorHandler serves the data. That is why Exists fails below
    // but GetSize works.
    EXPECT_EQ(nullptr, entry.m_Handler);
    EXPECT_NE(nullptr, entry.m_AccessorHandler);
    EXPECT_STREQ("", entry.GetPath());
    // Path operations have no handler to ask.
    EXPECT_FALSE(entry.Exists());
    EXPECT_FALSE(entry.IsDirectory());
    EXPECT_FALSE(entry.Delete(true));
    EXPECT_EQ(7u, entry.GetSize()) << "the size comes from the accessor handler";

    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(entry, kFileOpenRead));
    // The open file is the very object passed in, not a copy of its contents.
    EXPECT_EQ(file, accessor.GetEntry().m_File);
    char buffer[8] = {};
    uint64_t read = 0;
    EXPECT_TRUE(accessor.Read(3, buffer, &read));
    EXPECT_EQ(std::string("pay"), std::string(buffer, read));
    // Asks for 8 bytes from position 3, but "payload" has only 4 left, so the string is built from
    // the count in read and not from the size requested.
    EXPECT_TRUE(accessor.ReadAt(3, 8, buffer, &read));
    EXPECT_EQ(std::string("load"), std::string(buffer, read));
    EXPECT_EQ(7u, accessor.GetSize());

    // Closes the file and then destroys it, so the file pointer must not be used after this line.
    EXPECT_TRUE(accessor.Close());
    EXPECT_EQ(1, closed);
    EXPECT_EQ(1, destroyed);
    // With the handler and the file both cleared, the second Close finds nothing to do and Read
    // fails, instead of reaching the destroyed object.
    EXPECT_EQ(nullptr, accessor.GetEntry().m_AccessorHandler);
    EXPECT_EQ(nullptr, accessor.GetEntry().m_File);
    EXPECT_TRUE(accessor.Close()) << "nothing left to close";
    EXPECT_FALSE(accessor.Read(1, buffer, &read));
}

TEST(IFileAdapter, ANonOwningEntryLeavesTheFileAndAnOwningOnePassesTheCloseAnswer)
{
    int destroyed = 0, closed = 0;
    // Lives on the stack, so it may only be handed over as non-owning; an owning entry would try
    // to free it.
    TextFile kept("x", &destroyed, &closed);
    {
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(CreateMemoryFileEntry(kMemFile, &kept, false), kFileOpenRead));
        EXPECT_TRUE(accessor.Close());
    }
    // Without ownership, closing the accessor neither closes nor destroys the file. Its owner
    // remains responsible for both.
    EXPECT_EQ(0, closed);
    EXPECT_EQ(0, destroyed);

    TextFile* failing = MORVA_NEW(TextFile, kMemFile)("y", &destroyed, &closed);
    failing->closeAnswer = false;
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(CreateMemoryFileEntry(kMemFile, failing, true), kFileOpenRead));
    EXPECT_FALSE(accessor.Close());
    // The counter was still 0 after the first half, so this 1 belongs to the second file alone.
    EXPECT_EQ(1, destroyed) << "freed even when its close failed";
}

TEST(IFileAdapter, DestroyingTheOpenedAccessorClosesAndFreesTheAdapter)
{
    int destroyed = 0, closed = 0;
    {
        FileAccessor accessor;
        // Close is never called here, so the destructor has to do the whole job. Counts of exactly
        // 1 show that the file is neither forgotten nor closed or freed twice.
        ASSERT_TRUE(accessor.Open(CreateMemoryFileEntry(kMemFile, MORVA_NEW(TextFile, kMemFile)("z", &destroyed, &closed), true),
                                  kFileOpenRead));
    }
    EXPECT_EQ(1, closed);
    EXPECT_EQ(1, destroyed);
}

// [SECTION] Path text and the listing filter

TEST(GetLastPathComponent, SplitsAtTheLastSlashElseTheLastBackslash)
{
    struct Case { const char* path; const char* component; };
    // A trailing slash leaves an empty component: "dir/" gives "" and not "dir". Backslashes count
    // only when the path has no slash at all, so "a/b\\c" keeps its backslash in the result.
    const Case cases[] = {
        { "a\\b", "b" },
        { "a/b/c", "c" },
        { "name", "name" },
        { "dir/", "" },
        { "a\\b/c", "c" },
        { "a/b\\c", "b\\c" },  // a '/' wins over a later '\'
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.component, GetLastPathComponent(c.path)) << c.path;
}

TEST(EnumerateFilter, DropsTheMembersEachBitNames)
{
    struct Case { const char* name; bool directory; uint32_t flags; bool dropped; };
    // A leading dot makes a name hidden. Ignored names are compared whole and without regard to
    // case, so "cVs" is dropped but "cvsroot" stays, while a trailing ~ is enough by itself. The
    // temporary test looks for the ending ".tmp" in any case and on files only, so ".tmp" alone is
    // dropped and "tmp" is kept. Flags of 0 drop nothing.
    const Case cases[] = {
        { ".hidden", false, 0, false },
        { ".hidden", false, kEnumerateSkipHiddenFiles, true },
        { ".hidden", true, kEnumerateSkipHiddenFiles, false },
        { ".git", true, kEnumerateSkipHiddenDirectories, true },
        { ".git", false, kEnumerateSkipHiddenDirectories, false },
        { "file", false, kEnumerateSkipVisibleFiles, true },
        { "dir", true, kEnumerateSkipVisibleFiles, false },
        { "dir", true, kEnumerateSkipVisibleDirectories, true },
        { ".dir", true, kEnumerateSkipVisibleDirectories, false },
        { ".git", true, kEnumerateSkipIgnoredNames, true },
        { "CVS", true, kEnumerateSkipIgnoredNames, true },
        { "cVs", false, kEnumerateSkipIgnoredNames, true },
        { "cvsroot", false, kEnumerateSkipIgnoredNames, false },
        { "backup~", false, kEnumerateSkipIgnoredNames, true },
        { "x.TMP", false, kEnumerateSkipTemporaryFiles, true },
        { "x.tmp", true, kEnumerateSkipTemporaryFiles, false },
        { "tmp", false, kEnumerateSkipTemporaryFiles, false },
        { ".tmp", false, kEnumerateSkipTemporaryFiles, true },
        { "x.tmp", false, kEnumerateSkipIgnoredNames, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.dropped, IsEntryFilteredOut(c.name, c.directory, c.flags))
            << c.name << (c.directory ? " (directory)" : "") << " flags " << c.flags;
}

// [SECTION] The base answers of the path slots

namespace
{
    // Serves only what every handler must; the rest is the base's.
    class MinimalHandler : public FileSystemHandler
    {
    public:
        bool Open(FileSystemEntry&, int, uint32_t) override { return false; }
        bool ReadAt(FileSystemEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
        bool Read(FileSystemEntry&, uint64_t, void*, uint64_t*) override { return false; }
        bool WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
        bool Write(FileSystemEntry&, uint64_t, const void*, uint64_t*) override { return false; }
        bool Close(FileSystemEntry&) override { return true; }
        bool Seek(FileSystemEntry&, int64_t, int) override { return false; }
        uint64_t GetPosition(FileSystemEntry&) override { return 0; }
        bool SetLength(FileSystemEntry&, uint64_t) override { return false; }
        uint64_t GetSize(FileSystemEntry&) override { return 0; }
        bool IsPathHandled(const char*) const override { return false; }
        const char* GetName() const override { return "Minimal"; }
        bool IsDirectory(FileSystemEntry&) override { return false; }
        bool CreateAsDirectory(FileSystemEntry&) override { return false; }
        // Counts the call and refuses, which lets the test see what DeleteRecursive makes of a
        // failed delete.
        bool Delete(FileSystemEntry&, bool) override { ++deletes; return false; }
        bool Enumerate(FileSystemEntry&, FileEntryInfoList&, bool, void*, uint32_t) override { return false; }
        bool Exists(FileSystemEntry&) override { return false; }
        int deletes = 0;
    };
}

TEST(FileSystemHandlerBase, UnservedSlotsAnswerTheBaseValues)
{
    MinimalHandler handler;
    // Bound to the handler directly. A lookup by path could not find it, because its IsPathHandled
    // refuses every path.
    FileSystemEntry entry = fstest::EntryFor(handler, "p");
    EXPECT_EQ(&handler, entry.m_Handler);
    EXPECT_EQ(&handler, entry.m_AccessorHandler);

    // Not supported: false (or zero) and code 15 in the entry.
    struct Slot { const char* name; bool (*call)(MinimalHandler&, FileSystemEntry&); };
    // Lambdas without captures convert to plain function pointers, so one table can drive slots
    // with different signatures. Each reduces its result to a bool that is false when unsupported:
    // a zero time and a null pointer both become false.
    const Slot unsupported[] = {
        { "HasFileFlag4", [](MinimalHandler& h, FileSystemEntry& e) { return h.HasFileFlag4(e); } },
        { "IsSymLink", [](MinimalHandler& h, FileSystemEntry& e) { return h.IsSymLink(e); } },
        { "GetLastModified", [](MinimalHandler& h, FileSystemEntry& e) { return !h.GetLastModified(e).IsZero(); } },
        { "IsLocked", [](MinimalHandler& h, FileSystemEntry& e) { return h.IsLocked(e); } },
        { "ResolveRealPath", [](MinimalHandler& h, FileSystemEntry& e) { FileSystemEntry out; return h.ResolveRealPath(e, out); } },
        { "Lock", [](MinimalHandler& h, FileSystemEntry& e) { return h.Lock(e, kFileLockExclusive); } },
        { "Copy", [](MinimalHandler& h, FileSystemEntry& e) { FileSystemEntry to; return h.Copy(e, to); } },
        { "Move", [](MinimalHandler& h, FileSystemEntry& e) { FileSystemEntry to; return h.Move(e, to); } },
        { "ReservedAccessQuery", [](MinimalHandler& h, FileSystemEntry& e) { return h.ReservedAccessQuery(e, 0); } },
        { "Touch", [](MinimalHandler& h, FileSystemEntry& e) { return h.Touch(e); } },
        { "GetReservedPointer", [](MinimalHandler& h, FileSystemEntry& e) { return h.GetReservedPointer(e) != nullptr; } },
    };
    for (const Slot& slot : unsupported)
    {
        // Reset for each slot, as the code left by the one before would let the check below pass
        // by itself.
        entry.m_ErrorCode = kFileErrorNone;
        EXPECT_FALSE(slot.call(handler, entry)) << slot.name;
        EXPECT_EQ(kFileErrorNotSupported, entry.m_ErrorCode) << slot.name;
    }

    // Plain false, no code.
    entry.m_ErrorCode = kFileErrorNone;
    // These answers leave no code behind, so the entry's error code does not tell a caller that
    // the operation is unsupported.
    EXPECT_FALSE(handler.ReservedEntryQuery(entry, 0));
    EXPECT_FALSE(handler.SetFileFlags(entry, 1, 1));
    EXPECT_FALSE(handler.CreateAsFile(entry));
    EXPECT_TRUE(handler.GetReservedPair(entry).IsZero());
    // One check covers all the calls since the reset, because any of them could have left a code.
    EXPECT_EQ(kFileErrorNone, entry.m_ErrorCode);

    // DeleteRecursive asks Delete and answers true whatever it said.
    EXPECT_TRUE(handler.DeleteRecursive(entry));
    // Delete was asked once and refused, so true from DeleteRecursive does not prove that the
    // entry is gone.
    EXPECT_EQ(1, handler.deletes);

    core::string parent("untouched");
    EXPECT_FALSE(handler.GetParentDirectory("a/b", parent));
    EXPECT_EQ(nullptr, handler.GetLastPathComponent("a/b"));
    // The base knows no path syntax: relative text comes back unchanged, and even "/x" does not
    // count as absolute. A handler with its own form of paths has to override these.
    EXPECT_STREQ("rel/x", handler.ToAbsolutePath("rel/x").c_str());
    EXPECT_FALSE(handler.IsAbsolutePath("/x"));
}

}  // namespace file_system_entry_tests
