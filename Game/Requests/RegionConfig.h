#pragma once
// [SECTION] RegionConfig: the text asset that belongs to the player's record. First cut:
// Load records "RegionConfig.Load()" until the region's configuration lands. Main thread
// only.
// No filed issue completes the first cuts in this file.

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
