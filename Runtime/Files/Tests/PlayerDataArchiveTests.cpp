// The player data archive over the data folder: no archive, an unreadable one, and one
// whose files shadow loose files of the same names. Each test starts on a fresh file
// system (the chain it builds stays until the file system goes) and leaves a fresh one.
#include <cstdio>
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/PlayerDataArchive.h"
#include "Runtime/Files/Tests/ArchiveTestSupport.h"
#include "Runtime/Files/Tests/FileOperationsTestSupport.h"

namespace player_data_archive_tests
{

using namespace archivetest;

namespace
{
    class PlayerDataArchiveTest : public fstest::TempFolderFixture
    {
    protected:
        void SetUp() override
        {
            DestroyFileSystem();
            CreateFileSystem();
            fstest::TempFolderFixture::SetUp();
            MakeFolder("Data");
            m_Data = Path("Data");
            m_ArchivePath = m_Data + "/data.morva3d";
            FileSystem::SetCurrentDirectory(m_Data.c_str());
            MakeFile("Data/level0", "loose level0");
            MakeFile("Data/loose-only", "only loose");
        }
        void TearDown() override
        {
            fstest::TempFolderFixture::TearDown();
            DestroyFileSystem();
            CreateFileSystem();
        }

        static std::string Read(const char* path)
        {
            core::string text;
            return ReadStringFromFile(text, path) ? std::string(text.c_str(), text.size()) : "<failed>";
        }
        static int CountLines(const filetest::LogCapture& log, const std::string& line)
        {
            int n = 0;
            for (const std::string& written : log.console)
                n += written == line;
            return n;
        }
        static bool AnyMessageContains(const filetest::LogCapture& log, const char* text)
        {
            for (const filetest::LogCapture::Entry& entry : log.entries)
                if (entry.message.find(text) != std::string::npos)
                    return true;
            for (const std::string& line : log.console)
                if (line.find(text) != std::string::npos)
                    return true;
            return false;
        }

        std::string m_Data;
        std::string m_ArchivePath;
    };
}

TEST_F(PlayerDataArchiveTest, AMissingArchiveIsReportedOnlyWhenNoLevelLiesLoose)
{
    ASSERT_EQ(0, std::remove(Path("Data/level0").c_str()));
    filetest::LogCapture log;
    EXPECT_FALSE(MountPlayerDataArchive(m_Data.c_str()));
    EXPECT_EQ(1, CountLines(log, "Player data archive not found at `" + m_ArchivePath + "`, using local filesystem\n"));
    EXPECT_EQ(1u, log.console.size());
    EXPECT_TRUE(log.entries.empty()) << "a console line, not a log entry";
    EXPECT_EQ(GetFileSystem()->GetLocalHandler(), GetFileSystem()->GetRootHandler());
}

TEST_F(PlayerDataArchiveTest, WithoutAnArchiveTheLooseFilesServe)
{
    filetest::LogCapture log;
    EXPECT_FALSE(MountPlayerDataArchive(m_Data.c_str()));
    EXPECT_TRUE(log.console.empty()) << "loose levels expect no archive: nothing to say";
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(nullptr, GetFileSystem()->GetPlayerDataArchive());
    EXPECT_EQ(GetFileSystem()->GetLocalHandler(), GetFileSystem()->GetRootHandler());
    EXPECT_EQ("loose level0", Read("level0"));
}

TEST_F(PlayerDataArchiveTest, AnUnreadableArchiveIsReportedAndTheLooseFilesServe)
{
    MakeFile("Data/data.morva3d", "MorvaFS but nothing after it");
    filetest::LogCapture log;
    EXPECT_FALSE(MountPlayerDataArchive(m_Data.c_str()));
    EXPECT_EQ(1, CountLines(log, "Failed to install Player data archive: " + m_ArchivePath + "!\n"));
    EXPECT_EQ(1, log.Count(kLogTypeError, "Unable to read header from archive file: " + m_ArchivePath));
    EXPECT_STREQ("Chain", GetFileSystem()->GetRootHandler()->GetName()) << "the chain stays";
    ASSERT_NE(nullptr, GetFileSystem()->GetPlayerDataArchive());
    EXPECT_FALSE(GetFileSystem()->GetPlayerDataArchive()->HasReaders());
    EXPECT_EQ("loose level0", Read("level0"));
    EXPECT_EQ("loose level0", Read((m_Data + "/level0").c_str()));
}

TEST_F(PlayerDataArchiveTest, TheArchivesFilesShadowLooseOnesOfTheSameName)
{
    const std::string managers = CompressibleData(50000, 3);
    ASSERT_TRUE(WriteArchiveFile(m_ArchivePath, { { "globalgamemanagers", managers, 4 }, { "level0", "packed level0", 4 },
                                                  { "Resources", "", kArchiveNodeDirectory } }));
    filetest::LogCapture log;
    EXPECT_TRUE(MountPlayerDataArchive(m_Data.c_str()));
    EXPECT_TRUE(log.console.empty());
    EXPECT_FALSE(AnyMessageContains(log, "cannot be read by this build"));
    EXPECT_STREQ("Chain", GetFileSystem()->GetRootHandler()->GetName());

    struct Case { std::string path; std::string contents; };
    const Case cases[] = {
        { "level0", "packed level0" },                    // relative: completed against the data folder
        { m_Data + "/level0", "packed level0" },
        { m_Data + "/globalgamemanagers", managers },
        { "loose-only", "only loose" },
        { m_Data + "/missing", "<failed>" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.contents, Read(c.path.c_str())) << c.path;
    EXPECT_TRUE(IsFileCreated("globalgamemanagers"));
    EXPECT_EQ(managers.size(), GetFileLength((m_Data + "/globalgamemanagers").c_str()));
    EXPECT_TRUE(IsDirectoryCreated((m_Data + "/Resources").c_str()));
    EXPECT_FALSE(filetest::PathExists(m_Data + "/globalgamemanagers")) << "nothing was unpacked";
}

TEST_F(PlayerDataArchiveTest, ALaterArchiveJoinsTheSameHandler)
{
    ASSERT_TRUE(WriteArchiveFile(m_ArchivePath, { { "level0", "packed level0", 4 } }));
    ASSERT_TRUE(WriteArchiveFile(m_Data + "/patch.morva3d", { { "level0", "patched level0", 4 }, { "level1", "new", 4 } }));
    ASSERT_TRUE(MountPlayerDataArchive(m_Data.c_str()));
    FileSystemHandler* root = GetFileSystem()->GetRootHandler();
    ArchiveFileSystem* archives = GetFileSystem()->GetPlayerDataArchive();
    filetest::LogCapture log;
    EXPECT_TRUE(GetFileSystem()->MountPlayerDataArchive(m_Data.c_str(), (m_Data + "/patch.morva3d").c_str()));
    EXPECT_EQ(root, GetFileSystem()->GetRootHandler());
    EXPECT_EQ(archives, GetFileSystem()->GetPlayerDataArchive());
    EXPECT_EQ("patched level0", Read("level0"));
    EXPECT_EQ("new", Read("level1"));
    EXPECT_FALSE(GetFileSystem()->MountPlayerDataArchive(m_Data.c_str(), (m_Data + "/patch.morva3d").c_str()))
        << "the same file twice";
    EXPECT_EQ(1, CountLines(log, "Failed to install Player data archive: " + m_Data + "/patch.morva3d!\n"));
}

}  // namespace player_data_archive_tests
