/*
 * Registers SpriteFrame, a plain holder of one frame index.
 */
#include "Game/Common/SpriteFrame.h"

QUORAX_REGISTER(game::SpriteFrame, game::kGameImage)
{
    QUORAX_FIELD(Frame);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Frame);
    QUORAX_METHOD(set_Frame);
}
