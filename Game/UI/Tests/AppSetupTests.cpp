// The game's bundle set-up: the manager, one set's configuration, the load mode.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/AppSetup.h"

namespace app_setup_tests
{

using namespace game_test;
using game::AppSetup;
using game::BundleManager;

namespace
{
    class AppSetupTest : public GameTest
    {
    protected:
        void TearDown() override
        {
            // These settings are static and ConfigureBundles, SetLoadMode and the host handler
            // change them, so they are put back for the tests that follow.
            BundleManager::offlineMode = true;
            BundleManager::loadMode = 0;
            BundleManager::logLevel = 0;
            BundleManager::remainingBytes = 0;
            game::BaseFun::hostHandler = nullptr;
            GameTest::TearDown();
        }
    };

    TEST_F(AppSetupTest, ASetTakesItsVariantFromTheManifestNameAndClearsItsFolderWhenAsked)
    {
        Ref<BundleManager> manager = AppSetup::CreateBundleManager(1234);
        EXPECT_EQ(BundleManager::remainingBytes, 1234);
        // The handler captures nothing, so its counter is static. The initializer runs only once,
        // hence the separate assignment for repeated runs.
        static int deletes = 0;
        deletes = 0;
        game::BaseFun::hostHandler = game::HostHandler::Create([](int32_t op, game::ObjectArray args, game::ObjectArray) -> Ref<System::Object> {
            // Counts deletions of exactly this folder; other operations are ignored and also
            // answered with null.
            if (op == game::BaseFun::kOpDeleteFile && Utf8(Cast<System::String>(args->at(0))) == "/data/set/")
                ++deletes;
            return nullptr;
        });
        AppSetup::ConfigureBundles(manager, Str("cards_12"), Str("http://h/set/"), Str("/data/set/"), true, false);
        // The variant is the number after the underscore: "cards_12" gives 12, while "plain" below
        // has none and gives -1.
        EXPECT_EQ(manager->variant, 12);
        EXPECT_EQ(Utf8(manager->GetUrl(Str("a.bundle"))), "http://h/set/a.bundle");
        EXPECT_FALSE(BundleManager::offlineMode);
        EXPECT_EQ(deletes, 1);
        AppSetup::ConfigureBundles(manager, Str("plain"), Str("r/"), Str("/data/set/"), false, true);
        EXPECT_EQ(manager->variant, -1);
        EXPECT_TRUE(BundleManager::offlineMode);
        // The clearing flag was false this time, so the count is still 1.
        EXPECT_EQ(deletes, 1);
        AppSetup::SetLoadMode(1, AppSetup::kSharedLogLevel);
        EXPECT_EQ(BundleManager::loadMode, 1);
        EXPECT_EQ(BundleManager::logLevel, 5);
    }
}

}  // namespace app_setup_tests
