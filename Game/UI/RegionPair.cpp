/*
 * Keeps two texts exactly as given, null included, and reports the pair as incomplete as soon as
 * one of them is null or empty.
 */
#include "Game/UI/RegionPair.h"

namespace game
{
    RegionPair::RegionPair(Ref<System::String> regionText, Ref<System::String> placeText)
    {
        region = regionText;
        place = placeText;
    }

    bool RegionPair::IsIncomplete() { return System::String::IsNullOrEmpty(region) || System::String::IsNullOrEmpty(place); }
}

QUORAX_REGISTER(game::RegionPair, game::kGameImage)
{
    QUORAX_FIELD(region);
    QUORAX_FIELD(place);
    QUORAX_CONSTRUCTOR(Ref<System::String>, Ref<System::String>);
    QUORAX_METHOD(IsIncomplete);
}
