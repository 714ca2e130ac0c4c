/*
 * Registers CardAction's four fields and constructor with kGameImage by name.
 */
#include "Game/Common/CardAction.h"

QUORAX_REGISTER(game::CardAction, game::kGameImage)
{
    QUORAX_FIELD(seat);
    QUORAX_FIELD(code);
    QUORAX_FIELD(cards);
    QUORAX_FIELD(value);
    QUORAX_CONSTRUCTOR();
}
