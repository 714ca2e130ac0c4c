// The "res:" handler over the host's data assets: names, reads and seeks at the ends,
// what it refuses, and a platform without data assets.
#include <gtest/gtest.h>

#include <string>

#include "Platform/Host/HostDataAssetsStandIn.h"
#include "Runtime/Files/AssetCatalogFileSystemHandler.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Tests/FileSystemTestSupport.h"

namespace asset_catalog_file_system_tests
{

namespace
{
    // Thirty bytes long, the length that the worked numbers in the tests below use.
    const std::string kSound = "RIFF and then some sound bytes";

    class AssetCatalogTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The count is a baseline, so TearDown compares against what was alive before this
            // test and not against zero.
            m_LiveBefore = HostStandInGetLiveDataAssetCount();
            ASSERT_TRUE(HostStandInAddDataAsset("sounds/a", kSound.data(), kSound.size()));
            ASSERT_TRUE(HostStandInAddDataAsset("empty", nullptr, 0));
        }
        void TearDown() override
        {
            // One test switches the data assets off, so they are switched on again here for the
            // tests that follow. The catalogue is cleared before counting, which leaves a
            // difference only when a handler still holds an asset it opened.
            HostStandInSetDataAssetsAvailable(true);
            HostStandInClearDataAssets();
            EXPECT_EQ(m_LiveBefore, HostStandInGetLiveDataAssetCount()) << "every asset was released";
        }

        FileSystemEntry Entry(const char* path) { return fstest::EntryFor(m_Handler, path); }
        // Reads at a position and answers just the bytes that the handler reported, so a short
        // read shows as a shorter string and a refusal as "<failed>".
        std::string ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size)
        {
            std::string bytes(size, '\0');
            // The count starts at a value no test expects: a read that succeeds without setting it
            // yields a 99 byte string and fails the comparison.
            uint64_t read = 99;
            if (!m_Handler.ReadAt(entry, position, size, bytes.data(), &read))
                return "<failed>";
            bytes.resize(read);
            return bytes;
        }

        AssetCatalogFileSystemHandler m_Handler;
        int m_LiveBefore = 0;
    };
}

TEST_F(AssetCatalogTest, TheAssetNameFollowsThePrefixAndItsSlashes)
{
    // Three spellings of one asset: with one slash after the prefix, with none and with several.
    // All must lead to the same name and the same bytes.
    const char* const paths[] = { "res:/sounds/a", "res:sounds/a", "res:///sounds/a" };
    for (const char* path : paths)
    {
        EXPECT_STREQ("sounds/a", AssetCatalogFileSystemHandler::GetAssetName(path)) << path;
        FileSystemEntry entry = Entry(path);
        EXPECT_TRUE(m_Handler.Exists(entry)) << path;
        EXPECT_EQ(kSound.size(), m_Handler.GetSize(entry)) << path;
        ASSERT_TRUE(m_Handler.Open(entry, kFileOpenRead, 0)) << path;
        // Asks for 1000 bytes of an asset of 30 and expects the 30, so a read cut short by the end
        // still counts as a success.
        EXPECT_EQ(kSound, ReadAt(entry, 0, 1000)) << path;
        EXPECT_TRUE(m_Handler.Close(entry));
    }
    // The path matches the prefix for two characters only, "re"; those and the slash after them
    // go, which leaves "x".
    EXPECT_STREQ("x", AssetCatalogFileSystemHandler::GetAssetName("re/x")) << "only what the path shares is skipped";
}

TEST_F(AssetCatalogTest, ReadsAndSeeksAtTheEnds)
{
    FileSystemEntry entry = Entry("res:/sounds/a");
    ASSERT_TRUE(m_Handler.Open(entry, kFileOpenRead, 0));
    EXPECT_EQ(&m_Handler, entry.m_Handler);
    EXPECT_EQ(&m_Handler, entry.m_AccessorHandler);
    const uint64_t length = kSound.size();
    // ReadAt also moves the entry's position: 5 plus 4 bytes read gives the 9 expected next.
    EXPECT_EQ(kSound.substr(5, 4), ReadAt(entry, 5, 4));
    EXPECT_EQ(9u, m_Handler.GetPosition(entry));
    EXPECT_EQ(kSound.substr(length - 3), ReadAt(entry, length - 3, 10));
    EXPECT_EQ("", ReadAt(entry, length + 5, 10)) << "beyond the end: true with nothing";
    // A positioned read may leave the position past the end, here at 35 of 30, where Seek refuses
    // to go. The first row of the table below starts from there.
    EXPECT_EQ(length + 5, m_Handler.GetPosition(entry));

    struct Seek { int64_t offset; int origin; bool ok; uint64_t position; };
    // The rows run in order on one entry, and a refused seek leaves the position of the row
    // before. With 30 bytes: 31 is refused and 35 stays, then 30, 30, and 26 because an offset
    // from the end counts backwards. From 26, -2 gives 24, and 7 more would be 31, so 24 stays.
    const Seek seeks[] = {
        { int64_t(length) + 1, kFileSeekBegin, false, length + 5 },
        { int64_t(length), kFileSeekBegin, true, length },
        { 0, kFileSeekEnd, true, length },
        { 4, kFileSeekEnd, true, length - 4 },
        { -2, kFileSeekCurrent, true, length - 6 },
        { 7, kFileSeekCurrent, false, length - 6 },
        { 123, 0, true, 0 },  // any other origin rewinds
        { -1, kFileSeekBegin, false, 0 },
    };
    for (const Seek& seek : seeks)
    {
        EXPECT_EQ(seek.ok, m_Handler.Seek(entry, seek.offset, seek.origin)) << seek.offset << " from " << seek.origin;
        EXPECT_EQ(seek.position, m_Handler.GetPosition(entry)) << seek.offset << " from " << seek.origin;
    }
    std::string head(4, '\0');
    uint64_t read = 0;
    // The last rows left the position at 0, so a plain Read delivers the first four bytes.
    ASSERT_TRUE(m_Handler.Read(entry, 4, head.data(), &read));
    EXPECT_EQ(kSound.substr(0, 4), head);
    EXPECT_EQ(length, m_Handler.GetSize(entry));
    EXPECT_TRUE(m_Handler.Close(entry));
    EXPECT_EQ(kFileErrorNone, entry.m_ErrorCode);
    EXPECT_EQ(nullptr, entry.m_File);
    EXPECT_FALSE(m_Handler.Close(entry)) << "no record any more";
    EXPECT_FALSE(m_Handler.Seek(entry, 0, kFileSeekBegin));
    EXPECT_EQ(0u, m_Handler.GetPosition(entry));
    EXPECT_EQ("<failed>", ReadAt(entry, 0, 1));
}

TEST_F(AssetCatalogTest, AnEmptyAssetOpensAndReadsNothing)
{
    FileSystemEntry entry = Entry("res:empty");
    ASSERT_TRUE(m_Handler.Open(entry, kFileOpenRead, 0));
    EXPECT_EQ("", ReadAt(entry, 0, 10));
    // With a length of zero the end is also the beginning, and seeking there is still allowed.
    EXPECT_TRUE(m_Handler.Seek(entry, 0, kFileSeekEnd));
    EXPECT_TRUE(m_Handler.Close(entry));
}

TEST_F(AssetCatalogTest, WhatTheCatalogueRefuses)
{
    FileSystemEntry entry = Entry("res:/sounds/a");
    // An arbitrary mark, not a result of the handler: finding it again afterwards proves that a
    // refused open did not write the error code.
    entry.m_ErrorCode = 77;
    EXPECT_FALSE(m_Handler.Open(entry, kFileOpenWrite, 0));
    EXPECT_FALSE(m_Handler.Open(entry, kFileOpenReadWrite, 0));
    EXPECT_EQ(nullptr, entry.m_File) << "the entry is untouched";
    EXPECT_EQ(77, entry.m_ErrorCode);

    FileSystemEntry missing = Entry("res:/sounds/none");
    missing.m_ErrorCode = 77;
    EXPECT_FALSE(m_Handler.Open(missing, kFileOpenRead, 0));
    EXPECT_FALSE(m_Handler.Exists(missing));
    EXPECT_EQ(0u, m_Handler.GetSize(missing));
    EXPECT_EQ(77, missing.m_ErrorCode) << "a missing asset leaves the code alone";

    // Locking is the exception among these calls: it answers true, while listing, creating,
    // deleting, resizing and writing are refused.
    EXPECT_TRUE(m_Handler.Lock(entry, kFileLockExclusive));
    FileEntryInfoList list(kMemTest);
    EXPECT_FALSE(m_Handler.Enumerate(entry, list, true, nullptr, 0));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(m_Handler.IsDirectory(entry));
    EXPECT_FALSE(m_Handler.CreateAsDirectory(entry));
    EXPECT_FALSE(m_Handler.Delete(entry, true));
    EXPECT_FALSE(m_Handler.SetLength(entry, 1));
    // Starts at a value other than zero, so the check below proves that the refused write sets the
    // count itself.
    uint64_t written = 5;
    EXPECT_FALSE(m_Handler.Write(entry, 1, "x", &written));
    EXPECT_EQ(0u, written);
    EXPECT_FALSE(m_Handler.WriteAt(entry, 0, 1, "x", &written));
    // The refused delete above must have left the asset in place.
    EXPECT_TRUE(m_Handler.Exists(entry));

    EXPECT_TRUE(m_Handler.IsPathHandled("res:x"));
    EXPECT_FALSE(m_Handler.IsPathHandled("resx"));
    EXPECT_TRUE(m_Handler.IsAbsolutePath("res:x"));
    EXPECT_EQ("res:/x", std::string(m_Handler.ToAbsolutePath("x").c_str()));
}

TEST_F(AssetCatalogTest, WithoutDataAssetsEveryLookUpSaysSoAndFindsNothing)
{
    // The asset was added in SetUp and is still registered, so the failures below come from the
    // missing platform support and not from an unknown name.
    HostStandInSetDataAssetsAvailable(false);
    fstest::ConsoleCapture console;
    FileSystemEntry entry = Entry("res:/sounds/a");
    EXPECT_FALSE(m_Handler.Exists(entry));
    EXPECT_FALSE(m_Handler.Open(entry, kFileOpenRead, 0));
    EXPECT_EQ(0u, m_Handler.GetSize(entry));
    // Exists, Open and GetSize each log one line, and building the entry logs none. The line names
    // the asset as looked up, without the prefix and its slash.
    ASSERT_EQ(3u, console.lines.size());
    for (const std::string& line : console.lines)
        EXPECT_EQ("Asset catalog file system is since iOS9 (path: \"sounds/a\")\n", line);
}

TEST_F(AssetCatalogTest, MountedItServesResPathsThroughTheFileSystem)
{
    // From here the path alone selects the handler: the accessor is given no handler, and the file
    // system has to find it by the "res:" prefix.
    ASSERT_TRUE(GetFileSystem()->Mount(&m_Handler));
    FileAccessor file;
    ASSERT_TRUE(file.Open("res:/sounds/a", kFileOpenRead));
    std::string bytes(100, '\0');
    uint64_t read = 0;
    ASSERT_TRUE(file.Read(bytes.size(), bytes.data(), &read));
    bytes.resize(read);
    EXPECT_EQ(kSound, bytes);
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(GetFileSystem()->IsAbsolutePath("res:anything"));
    GetFileSystem()->Unmount(&m_Handler);
}

}  // namespace asset_catalog_file_system_tests
