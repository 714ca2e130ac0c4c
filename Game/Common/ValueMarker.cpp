#include "Game/Common/ValueMarker.h"

QUORAX_REGISTER(game::ValueMarker, game::kGameImage)
{
    QUORAX_FIELD(value);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetValue);
}
