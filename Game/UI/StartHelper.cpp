#include "Game/UI/StartHelper.h"

QUORAX_REGISTER(game::StartHelper, game::kGameImage)
{
    QUORAX_FIELD(OwnerId);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_OwnerId);
    QUORAX_METHOD(set_OwnerId);
}
