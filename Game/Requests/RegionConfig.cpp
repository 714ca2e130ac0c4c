/*
 * Loads the configuration text of the player's stored region and keeps it with the asset's name
 * for later readers.
 */
#include "Game/Requests/RegionConfig.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameText.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Requests/SettingsStore.h"
#include "Managed/Api/Text/TextAsset.h"

namespace game
{
    namespace
    {
        constexpr int32_t kRegionAssetKind = 3;
    }

    void RegionConfig::Load()
    {
        const RegionChoice region = SettingsStore::GetRegion();
        const Ref<System::String> name = System::String::Concat(game::Text(kAssetPrefix), region.Province);
        Ref<MorvaEngine::TextAsset> asset = As<MorvaEngine::TextAsset>(AssetLoader::Load(name, nullptr, kRegionAssetKind, false));
        // LoadedName still holds the previous call's name here, so a second Load of the same
        // absent asset logs nothing; it must be updated after this test.
        if (asset.Get() == nullptr && !System::String::op_Equality(LoadedName, name))
            LevelLog::Info(System::String::Concat(game::Text(kNoAssetLog), name));
        LoadedName = name;
        // A failed load also drops the former region's text.
        ConfigText = asset.Get() != nullptr ? asset->get_text() : Ref<System::String>();
    }
}

QUORAX_REGISTER(game::RegionConfig, game::kGameImage)
{
    QUORAX_FIELD(ConfigText);
    QUORAX_FIELD(LoadedName);
    QUORAX_METHOD(Load);
}
