#include "Game/Lobby/PlayerInfo.h"

#include "Game/Session/Pack/LevelTable.h"

namespace game
{
    // No experience is cached yet (experience is never -1 here: 0 or less answers 1).
    PlayerInfo::PlayerInfo() { CachedExperience = -1; }

    int32_t PlayerInfo::GetLevel()
    {
        if (Experience <= 0)
            return 1;
        if (Experience != CachedExperience)
        {
            CachedLevel = LevelTable::GetLevel(Experience);
            CachedExperience = Experience;
        }
        return CachedLevel;
    }
}

QUORAX_REGISTER(game::PlayerInfo, game::kGameImage)
{
    QUORAX_FIELD(CachedExperience, QUORAX_PRIVATE);
    QUORAX_FIELD(CachedLevel, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetLevel);
}
