#pragma once
// [SECTION] RegionPair: the user's region and place texts. First cut: the two texts and
// IsIncomplete; the region dialog comes with its own issue.

#include "Game/GameImages.h"

namespace game
{
    class RegionPair final : public System::Object
    {
        QUORAX_CLASS(RegionPair, "", "RegionPair", System::Object)

    public:
        RegionPair(Ref<System::String> regionText, Ref<System::String> placeText);
        bool IsIncomplete();  // either text null or empty

        Ref<System::String> region;
        Ref<System::String> place;
    };
}
