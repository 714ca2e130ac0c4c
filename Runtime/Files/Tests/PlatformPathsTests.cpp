#include <gtest/gtest.h>

#include "Platform/Host/HostPathsStandIn.h"
#include "Runtime/Files/PlatformPaths.h"

namespace platform_paths_tests
{

namespace
{
    class PlatformPaths : public ::testing::Test
    {
    protected:
        void SetUp() override { HostStandInClearBackupExclusionCalls(); }
        void TearDown() override
        {
            HostStandInResetFolders();
            HostStandInClearBackupExclusionCalls();
        }
    };
}

TEST_F(PlatformPaths, FoldersAreTheShellsAndNeverNull)
{
    ASSERT_TRUE(HostStandInSetFolders("/app/bundle", "/home/u/Library", "/home/u/Library/Caches"));
    EXPECT_STREQ(GetAppBundlePath(), "/app/bundle");
    EXPECT_STREQ(GetLibraryFolderPath(), "/home/u/Library");
    EXPECT_STREQ(GetCachesFolderPath(), "/home/u/Library/Caches");

    ASSERT_TRUE(HostStandInSetFolders(nullptr, nullptr, nullptr));
    EXPECT_STREQ(GetAppBundlePath(), "");
    EXPECT_STREQ(GetLibraryFolderPath(), "");
    EXPECT_STREQ(GetCachesFolderPath(), "");
}

TEST_F(PlatformPaths, BackupExclusionReachesTheShell)
{
    // A path that does not exist: the system call fails, and the shell says so.
    EXPECT_FALSE(SetExcludedFromBackup("/c/__data", true));
    HostStandInFailNextBackupExclusionCalls(1);
    EXPECT_FALSE(SetExcludedFromBackup("/c/__data", false));
    EXPECT_FALSE(SetExcludedFromBackup(nullptr, true));

    ASSERT_EQ(HostStandInGetBackupExclusionCallCount(), 2u);  // no call for a null path
    HostBackupExclusionCall call;
    ASSERT_TRUE(HostStandInGetBackupExclusionCall(1, call));
    EXPECT_STREQ(call.path, "/c/__data");
    EXPECT_FALSE(call.exclude);
    EXPECT_FALSE(call.succeeded);
}

}  // namespace platform_paths_tests
