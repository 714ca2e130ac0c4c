#pragma once
// [SECTION] RegionConfig: the text asset that belongs to the player's stored region (the
// province of SettingsStore.GetRegion, the settings' default region without one). Load reads
// the asset kAssetPrefix + province (AssetLoader, a text asset) and keeps its text in ConfigText
// and the asset's name in LoadedName; without such an asset ConfigText is null (logged once per
// name at information level). Main thread only.

#include "Game/GameImages.h"

namespace game
{
    class RegionConfig final : public System::Object
    {
        QUORAX_CLASS(RegionConfig, "", "RegionConfig", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kAssetPrefix = "cfg_region_";
        static constexpr const char* kNoAssetLog = "RegionConfig: no region configuration ";

        static void Load();

        static inline Ref<System::String> ConfigText;
        static inline Ref<System::String> LoadedName;
    };
}
