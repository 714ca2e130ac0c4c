// The region's configuration: the text asset of the player's stored region (else the default
// region), kept with its name; a missing asset leaves no text and is logged once per name;
// the settings store's refresh loads it again for the region stored since.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Requests/ChannelConfig.h"
#include "Game/Requests/RegionConfig.h"
#include "Game/Requests/RoomOrderStore.h"
#include "Game/Requests/SettingsStore.h"
#include "Managed/Api/Settings/PlayerPrefs.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Text/TextAsset.h"

namespace region_config_tests
{
    using namespace game_test;
    using game::RegionConfig;

    // The fake asset carries no text of its own; the recorder answers this call with the text that
    // SetUp gives it.
    constexpr const char* kGetText = "MorvaEngine.TextAsset::get_text()";

    class RegionConfigTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();
            // Empties the stored settings, so a region saved by an earlier test cannot decide
            // which asset is loaded.
            fake_engine::SettingsFakes::Get().Reset();
            game::ChannelConfig::set_ChannelIndex(0);  // the default region North
            // Name and text are static and outlive a test. Clearing both makes each test start
            // with nothing loaded.
            RegionConfig::LoadedName = nullptr;
            RegionConfig::ConfigText = nullptr;
            s_Infos.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
                // Keeps level 0 lines alone, so messages of other levels do not disturb the count
                // of missing-asset lines.
                if (level == 0)
                    s_Infos.push_back(Utf8(text));
            });
            game::BundleManager::loadMode = 0;
            game::BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t, Ref<System::String> name, Ref<System::String> asset, Ref<System::String>) {
                // The bundle manager asks by the lower-case asset path.
                const std::string wanted = std::string(RegionConfig::kAssetPrefix) + "south";
                // The path may come in either argument, so an asset is refused only if neither
                // contains it. This makes South the one region with a configuration.
                if (Utf8(name).find(wanted) == std::string::npos && Utf8(asset).find(wanted) == std::string::npos)
                    return Ref<MorvaEngine::Object>();
                return Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::TextAsset>(), "south"));
            });
            fake_engine::Recorder().SetObjectResult(kGetText, Str("fee=3").GetObject());
        }
        void TearDown() override
        {
            // The loader and the sink are static hooks and would otherwise stay in place for tests
            // that run later.
            game::BundleManager::resourceLoader = nullptr;
            game::LevelLog::sink = nullptr;
            RegionConfig::LoadedName = nullptr;
            RegionConfig::ConfigText = nullptr;
            fake_engine::SettingsFakes::Get().Reset();
            GameTest::TearDown();
        }
        // The two values go under separate keys, but the expected asset names use the province
        // alone.
        static void Store(const char* province, const char* city)
        {
            MorvaEngine::PlayerPrefs::SetString(Str(game::RoomOrderStore::kRegionKey), Str(province));
            MorvaEngine::PlayerPrefs::SetString(Str(game::RoomOrderStore::kPlaceKey), Str(city));
        }
        static inline std::vector<std::string> s_Infos;
    };

    TEST_F(RegionConfigTest, TheStoredRegionsAssetIsKeptWithItsName)
    {
        Store("South", "River Town");
        RegionConfig::Load();
        // The kept name has the region's own spelling, South, although the loader is asked for the
        // lower-case path.
        EXPECT_EQ(Utf8(RegionConfig::LoadedName), std::string(RegionConfig::kAssetPrefix) + "South");
        EXPECT_EQ(Utf8(RegionConfig::ConfigText), "fee=3");
        EXPECT_TRUE(s_Infos.empty());
    }

    TEST_F(RegionConfigTest, AMissingAssetLeavesNoTextAndIsLoggedOncePerName)
    {
        Store("South", "River Town");
        // Loads South first, so that a text is present and the null check further down proves that
        // a failed load clears it.
        RegionConfig::Load();
        // The stored region goes: the default one, which has no configuration.
        Store("", "");
        game::SettingsStore::Refresh();
        // The name changes to North even though its asset is missing, so the name alone does not
        // show that a text was loaded.
        EXPECT_EQ(Utf8(RegionConfig::LoadedName), std::string(RegionConfig::kAssetPrefix) + "North");
        EXPECT_EQ(RegionConfig::ConfigText.Get(), nullptr);
        // A second refresh for the same missing name must not add another line, which is why
        // exactly one is expected.
        game::SettingsStore::Refresh();
        ASSERT_EQ(s_Infos.size(), 1u);
        EXPECT_NE(s_Infos[0].find(RegionConfig::kNoAssetLog), std::string::npos);
    }
}
