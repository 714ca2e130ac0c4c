#pragma once
// [SECTION] PlayerInfo: the lobby's player record: the message record and a cache of the
// level of its last experience value.

#include "Game/Session/Pack/PackRecords.h"

namespace game
{
    class PlayerInfo : public PlayerInfoBase
    {
        QUORAX_CLASS(PlayerInfo, "", "PlayerInfo", PlayerInfoBase)

    public:
        PlayerInfo();
        // 1 for an experience of 0 or less; otherwise LevelTable's level, kept until the
        // experience changes.
        int32_t GetLevel();

        int32_t CachedExperience;
        int32_t CachedLevel;
    };
}
