#include "Game/UI/SeatViewGroup.h"

namespace game
{
    int32_t SeatViewGroup::ToViewIndex(int32_t seat, int32_t offset, int32_t mySeat, int32_t count)
    {
        return Rem(seat + offset + count - mySeat, count);
    }
}

QUORAX_REGISTER(game::SeatViewGroup, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ToViewIndex);
}
