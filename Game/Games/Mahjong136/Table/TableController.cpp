/*
 * Registers the table's controller with its sound player, and the flag coroutines wait on.
 */
#include "Game/Games/Mahjong136/Table/TableController.h"

QUORAX_REGISTER(game::TableController, game::kGameImage)
{
    QUORAX_FIELD(sound);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::DoneFlag, game::kGameImage)
{
    QUORAX_FIELD(done);
    QUORAX_CONSTRUCTOR();
}
