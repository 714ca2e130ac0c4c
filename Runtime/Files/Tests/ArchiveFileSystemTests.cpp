// The archive file systems: node keys through the prefix and the mount directory, mounting,
// archives that share a key, reading and seeking inside a node, listing, when the archive
// file is open, and "archive:/" with bundles coming and going, also from several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Files/Tests/ArchiveTestSupport.h"
#include "Runtime/Files/Tests/FileOperationsTestSupport.h"

namespace archive_file_system_tests
{

using namespace archivetest;

namespace
{
    // What every archive of these tests holds.
    const std::vector<FileSpec> kPlayerFiles = {
        { "globalgamemanagers", CompressibleData(150000, 1), 4 },
        { "level0", RandomData(3000, 2), 4 },
        { "Resources", "", kArchiveNodeDirectory },
        { "Resources/a.txt", "resource a", 0 },
        { "Resources/sub", "", kArchiveNodeDirectory },
        { "Resources/sub/b.txt", "resource b", 0 },
        { "Resources-old", "not a member of Resources", 0 },
        { "notes.TMP", "temporary", 0 },
    };

    // Looks the expected bytes up in the table the archive was built from, so the tests don't
    // repeat the generated data. An unknown path gives a marker text and not an empty one, which
    // would equal the data of a directory node.
    std::string DataOf(const std::string& path)
    {
        for (const FileSpec& file : kPlayerFiles)
            if (file.path == path)
                return file.data;
        return "<none>";
    }

    // size bytes from position of the open entry, or "<failed>".
    std::string ReadAt(FileSystemHandler& handler, FileSystemEntry& entry, uint64_t position, uint64_t size)
    {
        // The buffer has the full requested size and is cut to the count that was read. A short
        // read thus shows as a shorter string and a read at the end as an empty one, both distinct
        // from "<failed>".
        std::string bytes(size, '\0');
        uint64_t read = 0;
        if (!handler.ReadAt(entry, position, size, bytes.data(), &read))
            return "<failed>";
        bytes.resize(read);
        return bytes;
    }

    // Gives each test its own archive of kPlayerFiles inside the "Data" folder, so the folder
    // holding the archive can also serve as the mount directory.
    class ArchiveFileSystemTest : public ArchiveFixture
    {
    protected:
        void SetUp() override
        {
            ArchiveFixture::SetUp();
            MakeFolder("Data");
            m_ArchivePath = Path("Data/data.morva3d");
            ASSERT_TRUE(WriteArchiveFile(m_ArchivePath, kPlayerFiles));
        }

        std::string m_ArchivePath;
    };
}

// [SECTION] Keys and resolution

TEST_F(ArchiveFileSystemTest, ANodeResolvesThroughTheMountDirectoryAndThroughThePrefix)
{
    // Built with a trailing slash on purpose: the prefix is expected to be kept without it, the
    // same as when "data:" is passed.
    ArchiveFileSystem archives("data:/");
    EXPECT_EQ("data:", std::string(archives.GetMountPrefix().c_str()));
    // No mount directory is given, and the cases below expect the nodes to appear in the folder
    // that holds the archive.
    ASSERT_TRUE(archives.MountArchive(m_ArchivePath.c_str(), nullptr));
    EXPECT_TRUE(archives.HasReaders());

    struct Case { std::string path; std::string key; bool exists; };
    const Case cases[] = {
        { Path("Data/globalgamemanagers"), "globalgamemanagers", true },
        { "data:/globalgamemanagers", "globalgamemanagers", true },
        { "data:globalgamemanagers", "globalgamemanagers", true },
        { "data://globalgamemanagers", "/globalgamemanagers", false },
        { Path("Data/Resources/sub/b.txt"), "Resources/sub/b.txt", true },
        { Path("Data/missing"), "missing", false },
        { "globalgamemanagers", "globalgamemanagers", true },  // neither: the path as it is
    };
    for (const Case& c : cases)
    {
        // The key is computed with the archives' mutex held; the lock ends with each case.
        Mutex::AutoLock lock(archives.GetMutex());
        EXPECT_EQ(c.key, std::string(archives.ToNodeKey(c.path.c_str()).c_str())) << c.path;
        FileSystemEntry entry = fstest::EntryFor(archives, c.path);
        EXPECT_EQ(c.exists, archives.Exists(entry)) << c.path;
    }

    FileSystemEntry entry = fstest::EntryFor(archives, Path("Data/globalgamemanagers"));
    ASSERT_TRUE(archives.Open(entry, kFileOpenRead, 0));
    EXPECT_EQ(&archives, entry.m_Handler);
    EXPECT_EQ(&archives, entry.m_AccessorHandler);
    // Asks for 200000 bytes of a node that holds 150000, so equality also shows that the read
    // stops at the node's end and doesn't run into the next node.
    EXPECT_EQ(DataOf("globalgamemanagers"), ReadAt(archives, entry, 0, 200000));
    EXPECT_TRUE(archives.Close(entry));
}

TEST_F(ArchiveFileSystemTest, PathQueriesFollowThePrefixAndTheMountDirectories)
{
    ArchiveFileSystem archives("data:");
    ASSERT_TRUE(archives.MountArchive(m_ArchivePath.c_str(), nullptr));
    EXPECT_TRUE(archives.IsPathHandled("data:x"));
    // The next two checks use the same kind of path with opposite answers: IsPathHandled accepts
    // the mount directory anywhere in the text, while IsAbsolutePath wants it at the start.
    EXPECT_TRUE(archives.IsPathHandled(("/elsewhere" + Path("Data")).c_str())) << "contained anywhere";
    EXPECT_FALSE(archives.IsPathHandled("/somewhere/else"));
    EXPECT_TRUE(archives.IsAbsolutePath(Path("Data/level0").c_str()));
    EXPECT_FALSE(archives.IsAbsolutePath(("/elsewhere" + Path("Data")).c_str()));
    // A relative name is completed with the prefix and one slash, not with the mount directory.
    EXPECT_EQ("data:/level0", std::string(archives.ToAbsolutePath("level0").c_str()));

    core::string parent;
    // A parent is reported only when it is itself a node: "Resources" is a directory node of the
    // archive, the data folder is not.
    EXPECT_TRUE(archives.GetParentDirectory(Path("Data/Resources/a.txt").c_str(), parent));
    EXPECT_EQ(Path("Data/Resources"), std::string(parent.c_str()));
    EXPECT_FALSE(archives.GetParentDirectory(Path("Data/level0").c_str(), parent)) << "the data folder is no node";

    FileSystemEntry directory = fstest::EntryFor(archives, Path("Data/Resources"));
    FileSystemEntry file = fstest::EntryFor(archives, Path("Data/level0"));
    EXPECT_TRUE(archives.IsDirectory(directory));
    EXPECT_FALSE(archives.IsDirectory(file));
    EXPECT_EQ(3000u, archives.GetSize(file)) << "without an open file";
    FileSystemEntry missing = fstest::EntryFor(archives, Path("Data/none"));
    // A missing node also has size 0, so the size alone can't tell it from an empty one; that
    // takes Exists.
    EXPECT_EQ(0u, archives.GetSize(missing));
}

TEST_F(ArchiveFileSystemTest, MountingTwiceOrAnUnreadableArchiveFails)
{
    filetest::LogCapture log;
    ArchiveFileSystem archives("data:");
    ASSERT_TRUE(archives.MountArchive(m_ArchivePath.c_str(), nullptr));
    // The same archive is refused the second time, and the final check shows that none of the
    // failed mounts disturbed the first one.
    EXPECT_FALSE(archives.MountArchive(m_ArchivePath.c_str(), nullptr));
    MakeFile("Data/broken.morva3d", "this is no archive at all");
    EXPECT_FALSE(archives.MountArchive(Path("Data/broken.morva3d").c_str(), nullptr));
    // Exactly one error line is expected for the file whose header can't be read.
    EXPECT_EQ(1, log.Count(kLogTypeError, "Unable to read header from archive file: " + Path("Data/broken.morva3d")));
    EXPECT_FALSE(archives.MountArchive(Path("Data/absent.morva3d").c_str(), nullptr));
    FileSystemEntry entry = fstest::EntryFor(archives, Path("Data/level0"));
    EXPECT_TRUE(archives.Exists(entry)) << "the first archive is still there";
}

TEST_F(ArchiveFileSystemTest, TheLaterArchiveOfAKeyWinsAndRemovingTheOlderKeepsIt)
{
    // Both archives hold "shared", and each has one node of its own. What can be read afterwards
    // therefore tells which archive's nodes are still known.
    const std::string older = Store(BuildCurrent(MakeCurrent({ { "shared", "older", 0 }, { "a", "only older", 0 } }, 4096, 0)).bytes, "older");
    const std::string newer = Store(BuildCurrent(MakeCurrent({ { "shared", "newer", 0 }, { "b", "only newer", 0 } }, 4096, 0)).bytes, "newer");
    ReaderHandle first, second;
    ASSERT_EQ(0, first->Open(older.c_str(), 0));
    ASSERT_EQ(0, second->Open(newer.c_str(), 0));

    // Removing the older archive leaves the newer "shared" in place. Removing the newer one takes
    // "shared" away altogether: the older archive's node of that key does not come back, although
    // its own "a" stays readable.
    struct Step { const char* what; bool removeOlder; std::string shared; bool hasA; bool hasB; };
    const Step steps[] = {
        { "remove the older", true, "newer", false, true },
        { "remove the newer", false, "<missing>", true, false },
    };
    for (const Step& step : steps)
    {
        // Each step starts with a fresh file system but the same two readers, so a reader must be
        // usable again after it was removed elsewhere.
        ArchiveFileSystem archives("bundles:");
        ASSERT_TRUE(archives.AddReader(&*first));
        ASSERT_TRUE(archives.AddReader(&*second));
        // Opens, reads and closes in one go, so no open node is left to keep an archive in use
        // when a reader is removed.
        auto read = [&](const char* path) {
            FileSystemEntry entry = fstest::EntryFor(archives, path);
            if (!archives.Open(entry, kFileOpenRead, 0))
                return std::string("<missing>");
            const std::string bytes = ReadAt(archives, entry, 0, 100);
            archives.Close(entry);
            return bytes;
        };
        EXPECT_EQ("newer", read("bundles:/shared")) << step.what;
        EXPECT_TRUE(archives.RemoveReader(step.removeOlder ? &*first : &*second));
        EXPECT_EQ(step.shared, read("bundles:/shared")) << step.what;
        EXPECT_EQ(step.hasA, read("bundles:/a") != "<missing>") << step.what;
        EXPECT_EQ(step.hasB, read("bundles:/b") != "<missing>") << step.what;
        EXPECT_TRUE(archives.HasReaders());
        EXPECT_TRUE(archives.RemoveReader(&*first)) << "removing again is ignored";
        // Both readers are removed whichever one the step took out, so in each step one of the two
        // calls is a repeat and still has to answer true.
        EXPECT_TRUE(archives.RemoveReader(&*second));
        EXPECT_FALSE(archives.HasReaders());
    }
    // The test opened these readers itself and not through MountArchive, so it also closes their
    // storage.
    first->CloseStorage();
    second->CloseStorage();
}

// [SECTION] An open node

TEST_F(ArchiveFileSystemTest, ReadsAndSeeksStayInsideTheNode)
{
    ArchiveFileSystem archives("data:");
    ASSERT_TRUE(archives.MountArchive(m_ArchivePath.c_str(), nullptr));
    FileSystemEntry entry = fstest::EntryFor(archives, "data:/level0");
    // A refused open must leave the entry as it was. The checks after it show that an entry
    // without an open file reports position 0 and fails to read.
    EXPECT_FALSE(archives.Open(entry, kFileOpenWrite, 0));
    EXPECT_EQ(nullptr, entry.m_File) << "the entry is untouched";
    EXPECT_EQ(0u, archives.GetPosition(entry));
    EXPECT_EQ("<failed>", ReadAt(archives, entry, 0, 1)) << "nothing open";
    ASSERT_TRUE(archives.Open(entry, kFileOpenRead, 0));
    const std::string data = DataOf("level0");
    const uint64_t size = data.size();

    // Only 4 of the 10 requested bytes exist from here, and the position ends up at the node's
    // size. Reading is allowed from 0 up to and including the size; one byte further fails.
    EXPECT_EQ(data.substr(size - 4), ReadAt(archives, entry, size - 4, 10));
    EXPECT_EQ(size, archives.GetPosition(entry));
    EXPECT_EQ("", ReadAt(archives, entry, size, 10)) << "at the end: nothing, and no failure";
    EXPECT_EQ("<failed>", ReadAt(archives, entry, size + 1, 10));

    struct Seek { int64_t offset; int origin; bool ok; uint64_t position; };
    // Each row starts where the previous one left off, and a refused seek keeps the position.
    // Offsets from the end count backwards: with size 3000, offset 1 gives 2999, while offset 0
    // would give 3000 and is refused. From 2999, -10 leads to 2989, and 20 more would be 3009, so
    // that is refused too. A seek can reach 0 to size - 1.
    const Seek seeks[] = {
        { 0, kFileSeekEnd, false, size },
        { 1, kFileSeekEnd, true, size - 1 },
        { int64_t(size - 1), kFileSeekBegin, true, size - 1 },
        { int64_t(size), kFileSeekBegin, false, size - 1 },
        { -10, kFileSeekCurrent, true, size - 11 },
        { 20, kFileSeekCurrent, false, size - 11 },
        { -1, kFileSeekBegin, false, size - 11 },
        { int64_t(size) + 1, kFileSeekEnd, false, size - 11 },
        { 0, kFileSeekBegin, true, 0 },
    };
    archives.Seek(entry, 0, kFileSeekBegin);
    // A read of zero bytes puts the position at the size, which a seek can't reach. The first row
    // relies on it, since its refused seek must leave exactly that position.
    archives.ReadAt(entry, size, 0, nullptr, nullptr);  // position at the end
    for (const Seek& seek : seeks)
    {
        EXPECT_EQ(seek.ok, archives.Seek(entry, seek.offset, seek.origin)) << seek.offset << " from " << seek.origin;
        EXPECT_EQ(seek.position, archives.GetPosition(entry)) << seek.offset << " from " << seek.origin;
    }
    std::string head(5, '\0');
    uint64_t read = 0;
    // Continues from position 0, where the last row of the table left the entry.
    ASSERT_TRUE(archives.Read(entry, 5, head.data(), &read));
    EXPECT_EQ(data.substr(0, 5), head);
    EXPECT_EQ(size, archives.GetSize(entry));

    // Starts at a value other than 0 so that the check proves the refused write resets the count.
    uint64_t written = 7;
    EXPECT_FALSE(archives.WriteAt(entry, 0, 1, "x", &written));
    EXPECT_EQ(0u, written);
    EXPECT_FALSE(archives.Write(entry, 1, "x", &written));
    EXPECT_FALSE(archives.SetLength(entry, 1));
    FileSystemEntry target = fstest::EntryFor(archives, "data:/moved");
    EXPECT_FALSE(archives.Move(entry, target));
    // Among these refusals Move is checked to leave an error code, and the successful Close below
    // clears it again.
    EXPECT_EQ(kFileErrorNotSupported, entry.m_ErrorCode);
    EXPECT_TRUE(archives.Close(entry));
    EXPECT_EQ(kFileErrorNone, entry.m_ErrorCode);
    EXPECT_FALSE(archives.Close(entry)) << "nothing open any more";
}

TEST_F(ArchiveFileSystemTest, ChangingOperationsAreRefused)
{
    // Move is left out here because, unlike these operations, it records an error code on the
    // entry; it is covered together with the open node above.
    ArchiveFileSystem archives("data:");
    ASSERT_TRUE(archives.MountArchive(m_ArchivePath.c_str(), nullptr));
    FileSystemEntry entry = fstest::EntryFor(archives, "data:/level0");
    FileSystemEntry other = fstest::EntryFor(archives, "data:/copy");
    EXPECT_FALSE(archives.CreateAsFile(other));
    EXPECT_FALSE(archives.CreateAsDirectory(other));
    EXPECT_FALSE(archives.Delete(entry, false));
    EXPECT_FALSE(archives.DeleteRecursive(entry));
    EXPECT_FALSE(archives.Copy(entry, other));
    EXPECT_FALSE(archives.SetFileFlags(entry, 1, 1));
    EXPECT_FALSE(archives.Lock(entry, kFileLockShared));
    EXPECT_FALSE(archives.Touch(entry));
    EXPECT_EQ(kFileErrorNone, entry.m_ErrorCode) << "refusals leave no code";
    // The node must still be there after both kinds of delete were refused.
    EXPECT_TRUE(archives.Exists(entry));
}

TEST_F(ArchiveFileSystemTest, TheArchiveFileIsOpenExactlyWhileANodeIsOpen)
{
    // Placed over the test's root so that each opening and closing of the real archive file passes
    // through it and is counted.
    filetest::FaultInjectingHandler counting(m_Root);  // fails nothing: counts
    MountForTest(counting);
    ArchiveFileSystem archives("data:");
    ASSERT_TRUE(archives.MountArchive(m_ArchivePath.c_str(), nullptr));
    // Mounting opens the file itself, so the later counts are compared with this number and not
    // with fixed values.
    const int opensAfterMount = counting.Calls(counting.kOpen);
    EXPECT_EQ(opensAfterMount, counting.Calls(counting.kClose)) << "closed again after mounting";

    FileSystemEntry a = fstest::EntryFor(archives, "data:/level0");
    FileSystemEntry b = fstest::EntryFor(archives, "data:/globalgamemanagers");
    ASSERT_TRUE(archives.Open(a, kFileOpenRead, 0));
    ASSERT_TRUE(archives.Open(b, kFileOpenRead, 0));
    EXPECT_EQ(opensAfterMount + 1, counting.Calls(counting.kOpen)) << "one open for both nodes";
    EXPECT_EQ(DataOf("level0"), ReadAt(archives, a, 0, 5000));
    archives.Close(a);
    // Closing the first of two open nodes must not close the archive file, since the other node
    // still reads from it. Only the last close does.
    EXPECT_EQ(opensAfterMount, counting.Calls(counting.kClose));
    archives.Close(b);
    EXPECT_EQ(opensAfterMount + 1, counting.Calls(counting.kClose));
}

TEST_F(ArchiveFileSystemTest, ARemovedReaderLivesOnInItsOpenFile)
{
    ArchiveFileSystem archives("bundle:");
    // Allocated on its own and not through a ReaderHandle, because the test has to give up the
    // owner's reference while a node is still open.
    ArchiveStorageReader* reader = MORVA_NEW(ArchiveStorageReader, kMemFile)();
    ASSERT_EQ(0, reader->Open(m_ArchivePath.c_str(), 0));
    ASSERT_TRUE(archives.AddReader(reader));
    FileSystemEntry entry = fstest::EntryFor(archives, "bundle:/level0");
    ASSERT_TRUE(archives.Open(entry, kFileOpenRead, 0));
    // The order matters: the reader leaves the file system, its storage is closed and the owner
    // releases it, all while the entry is open. From then on the open file's reference is what
    // keeps the reader alive.
    ASSERT_TRUE(archives.RemoveReader(reader));
    reader->CloseStorage();
    reader->Release(kMemFile);  // the owner lets go; the file keeps it
    // The key is gone for lookups, yet the entry that was opened before still reads its full data
    // and can be closed.
    EXPECT_FALSE(archives.Exists(entry));
    EXPECT_EQ(DataOf("level0"), ReadAt(archives, entry, 0, 5000));
    EXPECT_TRUE(archives.Close(entry));
}

// [SECTION] Listing

TEST_F(ArchiveFileSystemTest, ListingWalksTheKeysBelowANode)
{
    ArchiveFileSystem archives("data:");
    ASSERT_TRUE(archives.MountArchive(m_ArchivePath.c_str(), nullptr));
    const std::string data = Path("Data");
    struct Case { std::string path; bool recursive; uint32_t filter; bool answer; std::vector<std::string> listed; };
    // A listing without recursion stops one level down: "Resources/sub" appears, its "b.txt" does
    // not. "Resources-old" shares its first letters with "Resources" but must not be listed below
    // it. Plain keys come back as keys, while a query through the mount directory or the prefix
    // comes back with mount directory paths. A trailing slash makes no difference, and a missing
    // node answers false.
    const Case cases[] = {
        { "", false, 0, true, { "Resources", "Resources-old", "globalgamemanagers", "level0", "notes.TMP" } },
        { "", false, kEnumerateSkipTemporaryFiles, true, { "Resources", "Resources-old", "globalgamemanagers", "level0" } },
        { "", false, kEnumerateSkipVisibleFiles, true, { "Resources" } },
        { "", true, kEnumerateSkipVisibleDirectories, true,
          { "Resources-old", "Resources/a.txt", "Resources/sub/b.txt", "globalgamemanagers", "level0", "notes.TMP" } },
        { "Resources", false, 0, true, { "Resources/a.txt", "Resources/sub" } },
        { "Resources/", true, 0, true, { "Resources/a.txt", "Resources/sub", "Resources/sub/b.txt" } },
        { data + "/Resources", false, 0, true, { data + "/Resources/a.txt", data + "/Resources/sub" } },
        { "data:/Resources/sub", false, 0, true, { data + "/Resources/sub/b.txt" } },
        { "Resources/none", false, 0, false, {} },
    };
    for (const Case& c : cases)
    {
        FileSystemEntry entry = fstest::EntryFor(archives, c.path);
        FileEntryInfoList list(kMemTest);
        EXPECT_EQ(c.answer, archives.Enumerate(entry, list, c.recursive, nullptr, c.filter)) << c.path;
        std::vector<std::string> listed;
        for (const FileEntryInfo& info : list)
        {
            listed.push_back(info.path);
            const std::string name = GetLastPathComponent(info.path);
            // In the test's archive these two names are the only directories, so the name alone
            // tells what the flag has to be.
            EXPECT_EQ(name == "Resources" || name == "sub", info.isDirectory != 0) << info.path;
            EXPECT_EQ(0, info.isHidden);
            // The listing gives no modification time for a node, so the field is expected to keep
            // its default value.
            EXPECT_TRUE(info.modified == DateTime());
        }
        std::vector<std::string> expected = c.listed;
        // Both sides are sorted, so the order in which nodes are listed is not part of what is
        // tested.
        std::sort(expected.begin(), expected.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(expected, listed) << c.path << " recursive " << c.recursive << " filter " << c.filter;
    }
    // The same empty path that lists the root above answers false when no archive is mounted at
    // all.
    ArchiveFileSystem empty("none:");
    FileSystemEntry entry = fstest::EntryFor(empty, "");
    FileEntryInfoList list(kMemTest);
    EXPECT_FALSE(empty.Enumerate(entry, list, true, nullptr, 0));
}

// [SECTION] "archive:/"

namespace
{
    // Prepares one bundle with two nodes but does not mount it, so each test decides when
    // "archive:/" becomes available.
    class AssetBundleFileSystemTest : public ArchiveFixture
    {
    protected:
        void SetUp() override
        {
            ArchiveFixture::SetUp();
            const std::string path = Store(BuildCurrent(MakeCurrent({ { "a", "bundle file a", 4 }, { "b", "bundle file b", 0 } }, 4096, 2)).bytes, "bundle");
            ASSERT_EQ(0, m_Reader->Open(path.c_str(), 0));
            // Set before mounting, so the nodes become known as "CAB-x/a" and "CAB-x/b" and not by
            // their bare names.
            m_Reader->SetNodePrefix("CAB-x/");
            m_Reader->CloseStorage();
        }
        void TearDown() override
        {
            // Runs before the members are destroyed, so the file system holds no reader by then.
            // Several tests have unmounted the reader already, so a repeated unmount has to be
            // harmless.
            m_Bundles.UnmountReader(&*m_Reader);
            ArchiveFixture::TearDown();
        }

        std::string HandlerNameFor(const char* path)
        {
            // Constructing the entry resolves the path through the global file system, so the
            // handler's name shows who answers for the path at this moment.
            FileSystemEntry entry(path);
            return entry.m_Handler != nullptr ? entry.m_Handler->GetName() : "<none>";
        }
        std::string ReadWhole(const char* path)
        {
            FileAccessor file;
            if (!file.Open(path, kFileOpenRead))
                return "<failed>";
            // 100 bytes are more than any text these tests store, so one read fetches a whole
            // node.
            std::string bytes(100, '\0');
            uint64_t read = 0;
            file.Read(bytes.size(), bytes.data(), &read);
            bytes.resize(read);
            file.Close();
            return bytes;
        }

        AssetBundleFileSystem m_Bundles;
        ReaderHandle m_Reader;
    };
}

TEST_F(AssetBundleFileSystemTest, ABundlesNodesOpenUnderItsPrefixWhileItIsMounted)
{
    // Remembers who handles the path without a bundle; after the unmount the same handler must be
    // back.
    const std::string root = HandlerNameFor("archive:/CAB-x/a");
    EXPECT_NE("ArchiveRedirect", root) << "not registered before a bundle";
    EXPECT_FALSE(m_Bundles.IsRegistered());
    ASSERT_TRUE(m_Bundles.MountReader(&*m_Reader));
    EXPECT_TRUE(m_Bundles.IsRegistered());
    // The registered handler calls itself "ArchiveRedirect", but the entry ends up with the
    // archives' own handler, so later calls on the entry go there directly.
    EXPECT_EQ("Archive", HandlerNameFor("archive:/CAB-x/a")) << "entries are handed to the archives";
    EXPECT_EQ("bundle file a", ReadWhole("archive:/CAB-x/a"));
    EXPECT_EQ("bundle file b", ReadWhole("archive:/CAB-x/b"));
    EXPECT_EQ("<failed>", ReadWhole("archive://CAB-x/a")) << "one '/' only is dropped";
    // The bare node name is not enough; the bundle's prefix is part of the key.
    EXPECT_EQ("<failed>", ReadWhole("archive:/a"));

    FileSystemEntry entry("archive:/CAB-x/a");
    EXPECT_TRUE(entry.Exists());
    EXPECT_FALSE(entry.Delete(false));
    EXPECT_FALSE(entry.CreateAsDirectory());
    FileAccessor writer;
    EXPECT_FALSE(writer.Open("archive:/CAB-x/new", kFileOpenWrite));

    m_Bundles.UnmountReader(&*m_Reader);
    EXPECT_FALSE(m_Bundles.IsRegistered());
    EXPECT_EQ(root, HandlerNameFor("archive:/CAB-x/a"));
    EXPECT_NE(nullptr, m_Bundles.GetArchives()) << "kept for the next bundle";
    // Mounted again, then the bundle's files go away with it.
    ASSERT_TRUE(m_Bundles.MountReader(&*m_Reader));
    EXPECT_EQ("bundle file b", ReadWhole("archive:/CAB-x/b"));
    m_Bundles.UnmountReader(&*m_Reader);
    ASSERT_TRUE(m_Bundles.MountReader(&*m_Reader));
    // Removes the reader from the archives directly and not through UnmountReader, and its nodes
    // must be unreachable all the same.
    m_Bundles.GetArchives()->RemoveReader(&*m_Reader);
    EXPECT_EQ("<failed>", ReadWhole("archive:/CAB-x/a")) << "an unloaded bundle's files are gone";
}

TEST_F(AssetBundleFileSystemTest, PathsAndRefusals)
{
    EXPECT_TRUE(m_Bundles.IsPathHandled("archive:/x"));
    // The slash belongs to the prefix here, unlike the "data:" prefix above, where it may be
    // missing.
    EXPECT_FALSE(m_Bundles.IsPathHandled("archive:x"));
    EXPECT_TRUE(m_Bundles.IsAbsolutePath("archive:/x"));
    EXPECT_EQ("archive:/x", std::string(m_Bundles.ToAbsolutePath("archive:/x").c_str()));
    EXPECT_EQ("archive:/CAB-x/a", std::string(m_Bundles.ToAbsolutePath("CAB-x/a").c_str()));
    EXPECT_EQ("ArchiveRedirect", std::string(m_Bundles.GetName()));
    FileSystemEntry entry = fstest::EntryFor(m_Bundles, "archive:/x");
    FileSystemEntry target;
    EXPECT_FALSE(m_Bundles.Move(entry, target));
    EXPECT_EQ(kFileErrorNotSupported, entry.m_ErrorCode);
    // Reset by hand so that the next check proves the second refusal sets the code itself.
    entry.m_ErrorCode = 0;
    EXPECT_FALSE(m_Bundles.ReservedAccessQuery(entry, 0));
    EXPECT_EQ(kFileErrorNotSupported, entry.m_ErrorCode);
    // Called on the handler itself, with no bundle mounted: it serves no files of its own, so
    // open, size and existence all come back negative.
    EXPECT_FALSE(m_Bundles.Open(entry, kFileOpenRead, 0));
    EXPECT_EQ(0u, m_Bundles.GetSize(entry));
    EXPECT_FALSE(m_Bundles.Exists(entry));
}

TEST_F(AssetBundleFileSystemTest, ARedirectSendsAnArchivePathElsewhere)
{
    ASSERT_TRUE(Store("redirected bytes", "elsewhere").size() > 0);
    // An empty source path and "<>" are both refused as redirects.
    EXPECT_FALSE(m_Bundles.AddRedirectForTests("", "mem:/x"));
    EXPECT_FALSE(m_Bundles.AddRedirectForTests("<>", "mem:/x"));
    ASSERT_TRUE(m_Bundles.AddRedirectForTests("CAB-y/c", "mem:/archives/elsewhere"));
    ASSERT_TRUE(m_Bundles.MountReader(&*m_Reader));
    // A redirect matches with one slash or two, whereas a bundle node asked for with two slashes
    // is not found.
    for (const char* path : { "archive:/CAB-y/c", "archive://CAB-y/c" })
    {
        FileSystemEntry entry(path);
        // The redirect changes the entry's own path and handler, so nothing in the entry refers to
        // "archive:/" afterwards.
        EXPECT_EQ("mem:/archives/elsewhere", std::string(entry.GetPath())) << path;
        EXPECT_EQ("Memory", std::string(entry.m_Handler->GetName())) << path;
        EXPECT_EQ("redirected bytes", ReadWhole(path)) << path;
    }
    core::string target;
    EXPECT_FALSE(m_Bundles.FindRedirect("CAB-x/a", target));
    // A live redirect keeps the handler mounted without bundles.
    m_Bundles.UnmountReader(&*m_Reader);
    // Unmounting the last bundle normally ends the registration, but the redirect still needs the
    // handler. The test therefore has to unmount it itself before m_Bundles is destroyed.
    EXPECT_TRUE(m_Bundles.IsRegistered());
    GetFileSystem()->Unmount(&m_Bundles);
}

TEST(AssetBundleFileSystemInstance, MadeOnFirstUseAndDestroyedByTheRegistrarsCleanup)
{
    // The cleanup must be registered in the table under exactly this function, with null for the
    // other two arguments.
    EXPECT_TRUE(GetInitializeAndCleanupTable().Find(nullptr, &CleanupAssetBundleFileSystem, nullptr));
    AssetBundleFileSystem* first = GetAssetBundleFileSystem();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, GetAssetBundleFileSystem());
    // The second getter does not create anything, which is why it can answer null after the
    // cleanup while the first one makes a new instance.
    EXPECT_EQ(first, GetAssetBundleFileSystemIfExists());
    CleanupAssetBundleFileSystem(nullptr);
    EXPECT_EQ(nullptr, GetAssetBundleFileSystemIfExists());
    CleanupAssetBundleFileSystem(nullptr);  // nothing to clean: harmless
    // Compared with null and not with the first pointer, since a new instance may be given the
    // same address. The final cleanup leaves no instance behind for other tests.
    EXPECT_NE(nullptr, GetAssetBundleFileSystem());
    CleanupAssetBundleFileSystem(nullptr);
}

// [SECTION] Threads

TEST_F(AssetBundleFileSystemTest, PathsResolveWhileBundlesComeAndGo)
{
    // Bounds the whole test, so a deadlock or a loop that never opens a file ends as a failure and
    // not as a hang.
    threads_test::Watchdog watchdog("resolving while mounting", 120);
    const std::string second = Store(BuildCurrent(MakeCurrent({ { "a", "second bundle", 0 } }, 4096, 2)).bytes, "second");
    ReaderHandle other;
    ASSERT_EQ(0, other->Open(second.c_str(), 0));
    other->SetNodePrefix("CAB-y/");
    other->CloseStorage();
    ASSERT_TRUE(m_Bundles.MountReader(&*m_Reader));  // the archives exist before the threads start

    std::atomic<bool> done{ false };
    std::atomic<int> wrong{ 0 };
    std::atomic<int> opened{ 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        // The thread number is captured by value because the loop variable changes; the rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            // Even threads read the first bundle and odd ones the second, so both are in use while
            // either is being unmounted.
            const char* path = t % 2 == 0 ? "archive:/CAB-x/a" : "archive:/CAB-y/a";
            const std::string expected = t % 2 == 0 ? "bundle file a" : "second bundle";
            while (!done.load())
            {
                FileSystemEntry entry(path);
                // The answers are ignored because the bundle may or may not be mounted at this
                // instant; the calls are made to run against the mounting.
                entry.Exists();
                entry.GetSize();
                GetFileSystem()->IsAbsolutePath(path);
                if (ArchiveFileSystem* archives = m_Bundles.GetArchives())
                    archives->IsPathHandled(path);
                FileAccessor file;
                // A failed open is a valid outcome while the bundle is away. Once an open
                // succeeded, the full and correct text must arrive even if the bundle is unmounted
                // before the read.
                if (file.Open(entry, kFileOpenRead))
                {
                    std::string bytes(64, '\0');
                    uint64_t read = 0;
                    file.Read(bytes.size(), bytes.data(), &read);
                    bytes.resize(read);
                    wrong += bytes != expected;
                    ++opened;
                }
                file.Close();
            }
        });
    }
    // At least 10 rounds run, however small the stress scale is.
    const int rounds = int(300 * threads_test::kStressScale) + 10;
    // Under a sanitizer the threads may start only after the rounds: the rounds go on until
    // files were opened while bundles came and went (the watchdog bounds the wait).
    for (int i = 0; i < rounds || opened.load() == 0; ++i)
    {
        // The second bundle is mounted before the first one goes, and the first returns before the
        // second goes. At least one bundle is thus mounted throughout, and each round ends as it
        // began, with only m_Reader mounted.
        m_Bundles.MountReader(&*other);
        m_Bundles.UnmountReader(&*m_Reader);
        m_Bundles.MountReader(&*m_Reader);
        m_Bundles.UnmountReader(&*other);
        std::this_thread::yield();
    }
    // Has to come before the joins, since the threads loop until they see it.
    done = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, wrong.load());
    // Without this check the test would also pass if no thread had managed to open a file.
    EXPECT_GT(opened.load(), 0);
}

}  // namespace archive_file_system_tests
