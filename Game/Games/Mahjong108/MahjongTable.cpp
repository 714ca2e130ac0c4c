/*
 * Registers the table behaviour and its static current-table accessors with the runtime.
 */
#include "Game/Games/Mahjong108/MahjongTable.h"

QUORAX_REGISTER(game::MahjongTable, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(set_Current);
}
