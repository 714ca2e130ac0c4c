// The data-asset stand-in: assets a test adds, the environment's folder, names that would
// leave it, and reference counts.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Host/HostDataAssets.h"
#include "Platform/Host/HostDataAssetsStandIn.h"

namespace host_data_assets_tests
{

namespace
{
    // Builds a small catalogue with one asset and puts a second file outside it, so a name that
    // escapes would find real content. It also checks after each test that no asset is still
    // referenced.
    class HostDataAssetsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            char pattern[] = "/tmp/morva_assets_XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Root = pattern;
            std::filesystem::create_directories(m_Root + "/catalog/sounds");
            std::ofstream(m_Root + "/catalog/sounds/a", std::ios::binary) << "from the folder";
            std::ofstream(m_Root + "/secret", std::ios::binary) << "outside";
            // The count before the test is the measure, not zero, so assets held elsewhere in the
            // process do not disturb the check.
            m_Live = HostStandInGetLiveDataAssetCount();
        }
        void TearDown() override
        {
            unsetenv("MORVA_ASSET_CATALOG_PATH");
            // The table holds its own references, so it must be emptied before the live count is
            // compared. What is then left above the starting count is an asset that the test did
            // not release.
            HostStandInClearDataAssets();
            HostStandInSetDataAssetsAvailable(true);
            EXPECT_EQ(m_Live, HostStandInGetLiveDataAssetCount());
            std::error_code ignored;
            std::filesystem::remove_all(m_Root, ignored);
        }

        static std::string Text(const char* name)
        {
            HostDataAsset* asset = HostDataAssetCreate(name);
            if (asset == nullptr)
                return "<none>";
            const std::string text(reinterpret_cast<const char*>(HostDataAssetGetBytes(asset)), HostDataAssetGetLength(asset));
            HostDataAssetRelease(asset);
            return text;
        }

        std::string m_Root;
        int m_Live = 0;
    };
}

TEST_F(HostDataAssetsTest, WithoutTheEnvironmentOnlyAddedAssetsExist)
{
    EXPECT_TRUE(HostDataAssetsAvailable());
    // The file exists on disk from SetUp, but the variable that names its folder is not set.
    EXPECT_EQ("<none>", Text("sounds/a"));
    ASSERT_TRUE(HostStandInAddDataAsset("sounds/a", "added", 5));
    EXPECT_EQ("added", Text("sounds/a"));
    // Adding under a name already in the table replaces the old bytes. The length is given apart
    // from the data and has to match the new text.
    ASSERT_TRUE(HostStandInAddDataAsset("sounds/a", "replaced", 8));
    EXPECT_EQ("replaced", Text("sounds/a"));
    EXPECT_FALSE(HostStandInAddDataAsset("", "x", 1));
    EXPECT_FALSE(HostStandInAddDataAsset(nullptr, "x", 1));
    EXPECT_EQ(nullptr, HostDataAssetCreate(nullptr));
}

TEST_F(HostDataAssetsTest, TheEnvironmentsFolderServesItsFilesAndNothingOutside)
{
    // Lookups made after this use the folder. TearDown unsets the variable, so it does not reach
    // the next test.
    setenv("MORVA_ASSET_CATALOG_PATH", (m_Root + "/catalog").c_str(), 1);
    EXPECT_EQ("from the folder", Text("sounds/a"));
    EXPECT_EQ("<none>", Text("sounds"));  // a folder is no asset
    EXPECT_EQ("<none>", Text("../secret"));
    // Starting in the catalogue, this goes into "sounds" and then up two levels, which ends at the
    // real file "secret". Beginning with a valid folder must not help a name to get out.
    EXPECT_EQ("<none>", Text("sounds/../../secret"));
    EXPECT_EQ("<none>", Text((m_Root + "/secret").c_str()));
    EXPECT_EQ("<none>", Text(""));
    // The same name now exists in the table and in the folder, and the table is asked first.
    ASSERT_TRUE(HostStandInAddDataAsset("sounds/a", "added first", 11));
    EXPECT_EQ("added first", Text("sounds/a"));
}

TEST_F(HostDataAssetsTest, AnAssetOutlivesTheTableWhileReferenced)
{
    ASSERT_TRUE(HostStandInAddDataAsset("kept", "bytes", 5));
    HostDataAsset* asset = HostDataAssetCreate("kept");
    ASSERT_NE(nullptr, asset);
    // The test now holds two references, one from the creation and one from this call, besides the
    // table's own.
    HostDataAssetRetain(asset);
    // Drops the table's reference. The name can no longer be found, but the bytes stay valid for
    // those who still hold the asset.
    HostStandInClearDataAssets();
    EXPECT_EQ("<none>", Text("kept"));
    EXPECT_EQ(5u, HostDataAssetGetLength(asset));
    EXPECT_EQ(0, memcmp("bytes", HostDataAssetGetBytes(asset), 5));
    // One release for each reference the test holds. If one were left out, the live count in
    // TearDown would differ.
    HostDataAssetRelease(asset);
    HostDataAssetRelease(asset);
}

TEST_F(HostDataAssetsTest, APlatformWithoutDataAssetsFindsNone)
{
    ASSERT_TRUE(HostStandInAddDataAsset("a", "x", 1));
    // Switching availability off hides the table without emptying it, so the asset is found again
    // once it is switched back on.
    HostStandInSetDataAssetsAvailable(false);
    EXPECT_FALSE(HostDataAssetsAvailable());
    EXPECT_EQ("<none>", Text("a"));
    HostStandInSetDataAssetsAvailable(true);
    EXPECT_EQ("x", Text("a"));
}

}  // namespace host_data_assets_tests
