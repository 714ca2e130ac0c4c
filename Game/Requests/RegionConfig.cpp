#include "Game/Requests/RegionConfig.h"

#include "Game/Common/CallRecord.h"

namespace game
{
    void RegionConfig::Load() { CallRecord::Add(QUORAX_STR("RegionConfig.Load()")); }
}

QUORAX_REGISTER(game::RegionConfig, game::kGameImage) { QUORAX_METHOD(Load); }
