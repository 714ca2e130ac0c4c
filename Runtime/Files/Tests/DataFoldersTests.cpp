/*
 * Checks where the data, streaming assets, persistent data, temporary cache and documents folders
 * are found, for host folders that each test chooses. HostStandInSetFolders replaces the host's
 * answers and HostStandInResetFolders drops them, so the environment counts again; TearDown does
 * this for the next test. The two folders that are created on first use share their tests through
 * a parameter that holds the getter and tells which host folder it follows.
 */
#include <gtest/gtest.h>

#include <string>

#include "FileOperationsTestSupport.h"
#include "FileSystemTestSupport.h"
#include "Platform/Host/HostPaths.h"
#include "Platform/Host/HostPathsStandIn.h"
#include "Runtime/Core/Managers/DataFolders.h"
#include "Runtime/Files/PlatformPaths.h"

namespace data_folders_tests
{

namespace
{
    using filetest::PathExists;

    class DataFolders : public filetest::FileOperationsFixture
    {
    protected:
        void TearDown() override
        {
            HostStandInResetFolders();
            filetest::FileOperationsFixture::TearDown();
        }
    };

    // The two folders that are made on first use, each from its own host folder.
    struct CreatedFolderCase
    {
        // Becomes the last part of the test's name, so it has to be unique and made of letters,
        // digits and underscores.
        const char* name;
        core::string (*get)();
        bool fromDocuments;  // else from the caches folder
    };

    class CreatedOnFirstUse : public DataFolders, public ::testing::WithParamInterface<CreatedFolderCase>
    {
    protected:
        // The host answers hostPath for the folder under test and something unusable for
        // the other, so a mix-up shows.
        void SetHostFolder(const char* hostPath)
        {
            // The decoy is a usable path that does not exist yet. A getter that followed the wrong
            // host folder would answer or create it, and both would be noticed.
            const std::string decoy = Path("decoy");
            const bool documents = GetParam().fromDocuments;
            ASSERT_TRUE(HostStandInSetFolders("/x/App", nullptr, documents ? decoy.c_str() : hostPath,
                                              documents ? hostPath : decoy.c_str()));
        }
    };
}

TEST_F(DataFolders, DataAndStreamingAssetsFollowTheContentsFolder)
{
    ASSERT_TRUE(HostStandInSetFolders("/x/App", nullptr, nullptr));
    EXPECT_STREQ(GetDataFolder().c_str(), "/x/App/Data");
    EXPECT_STREQ(GetStreamingAssetsFolder().c_str(), "/x/App/Data/Raw");

    ASSERT_TRUE(HostStandInSetFolders("/x/App/", nullptr, nullptr));  // one "/" only
    EXPECT_STREQ(GetDataFolder().c_str(), "/x/App/Data");
    EXPECT_STREQ(GetSharedCacheFolderName().c_str(), "Shared");
}

TEST_P(CreatedOnFirstUse, IsMadeWithItsParentsWhenMissing)
{
    // Three levels, none of which exists, so the parents have to be created along with the folder.
    const std::string folder = Path("user/deeper/folder");
    SetHostFolder(folder.c_str());
    ASSERT_FALSE(PathExists(folder));
    EXPECT_EQ(std::string(GetParam().get().c_str()), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(PathExists(Path("decoy")));
    // An existing folder is answered as it is.
    EXPECT_EQ(std::string(GetParam().get().c_str()), folder);
}

TEST_P(CreatedOnFirstUse, IsEmptyWithoutAHostFolderOrWhenItCannotBeMade)
{
    // A null host folder and an empty one have to give the same empty answer, not a path relative
    // to the current directory.
    SetHostFolder(nullptr);
    EXPECT_STREQ(GetParam().get().c_str(), "");
    SetHostFolder("");
    EXPECT_STREQ(GetParam().get().c_str(), "");

    // A file in the parent's place makes the creation fail; the getter then answers "" rather than
    // a folder that is not there.
    MakeFile("plain", "x");
    SetHostFolder(Path("plain/below").c_str());
    EXPECT_STREQ(GetParam().get().c_str(), "");
    EXPECT_FALSE(std::filesystem::is_directory(Path("plain/below")));
}

INSTANTIATE_TEST_SUITE_P(Folders, CreatedOnFirstUse,
                         ::testing::Values(CreatedFolderCase{ "PersistentData", &GetPersistentDataFolder, true },
                                           CreatedFolderCase{ "TemporaryCache", &GetTemporaryCacheFolder, false }),
                         [](const ::testing::TestParamInfo<CreatedFolderCase>& info) { return std::string(info.param.name); });

TEST_F(DataFolders, DocumentsFolderComesFromTheEnvironmentLikeTheOthers)
{
    {
        fstest::ScopedEnvironment variable("MORVA_DOCUMENTS_PATH", Path("docs").c_str());
        // The variable is set before the reset, so that the answer asked for next is taken from
        // it. Each block puts the old environment back at its end.
        HostStandInResetFolders();
        EXPECT_EQ(std::string(GetDocumentsFolderPath()), Path("docs"));
        // The runtime's getter also creates the folder.
        EXPECT_TRUE(std::filesystem::is_directory(Path("docs")));
    }
    {
        fstest::ScopedEnvironment variable("MORVA_DOCUMENTS_PATH", "");  // empty counts as unset
        // Second in line: used when the first variable gives nothing, with the application's own
        // subfolder added.
        fstest::ScopedEnvironment data("XDG_DATA_HOME", Path("data").c_str());
        HostStandInResetFolders();
        EXPECT_EQ(std::string(HostGetDocumentsPath()), Path("data/morva3d/Documents"));
    }
    {
        fstest::ScopedEnvironment variable("MORVA_DOCUMENTS_PATH", nullptr);
        // Null unsets a variable. With both gone the path is built below the home folder, so the
        // order is own variable, data home, home.
        fstest::ScopedEnvironment data("XDG_DATA_HOME", nullptr);
        fstest::ScopedEnvironment home("HOME", Path("home").c_str());
        HostStandInResetFolders();
        EXPECT_EQ(std::string(HostGetDocumentsPath()), Path("home/.local/share/morva3d/Documents"));
    }

    // Test folders replace the environment; without one the answer is "" (host: null).
    ASSERT_TRUE(HostStandInSetFolders(nullptr, nullptr, nullptr, "/u/Documents"));
    // The two layers differ for a missing folder: the host answers null, while the runtime's
    // getter turns that into "", so its callers can use the text unchecked.
    EXPECT_STREQ(GetDocumentsFolderPath(), "/u/Documents");
    ASSERT_TRUE(HostStandInSetFolders(nullptr, nullptr, nullptr));
    EXPECT_EQ(HostGetDocumentsPath(), nullptr);
    EXPECT_STREQ(GetDocumentsFolderPath(), "");
}

}  // namespace data_folders_tests
