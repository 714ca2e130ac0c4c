#pragma once
// [SECTION] PlayerInfo: the lobby's player record. First cut: the message record's fields only.

#include "Game/Session/Pack/PackRecords.h"

namespace game
{
    class PlayerInfo : public PlayerInfoBase
    {
        QUORAX_CLASS(PlayerInfo, "", "PlayerInfo", PlayerInfoBase)
    };
}
