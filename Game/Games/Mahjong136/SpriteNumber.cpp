/*
 * Registers the number display, its kept value and its Show method.
 */
#include "Game/Games/Mahjong136/SpriteNumber.h"

QUORAX_REGISTER(game::SpriteNumber, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(shown);
    QUORAX_METHOD(Show);
}
