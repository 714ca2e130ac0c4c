#include "Game/Common/CardItem.h"

QUORAX_REGISTER(game::CardItem, game::kGameImage)
{
    QUORAX_FIELD(homeX);
    QUORAX_FIELD(homeY);
    QUORAX_FIELD(homeZ);
    QUORAX_CONSTRUCTOR();
}
