#pragma once
// [SECTION] RegionConfig: the text asset that belongs to the player's record. First cut:
// Load records "RegionConfig.Load()" until the region's configuration lands. Main thread
// only.

#include "Game/GameImages.h"

namespace game
{
    class RegionConfig final : public System::Object
    {
        QUORAX_CLASS(RegionConfig, "", "RegionConfig", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void Load();
    };
}
