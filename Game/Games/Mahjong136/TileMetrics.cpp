/*
 * Registers three fields of TileMetrics and holds no logic itself.
 */
#include "Game/Games/Mahjong136/TileMetrics.h"

QUORAX_REGISTER(game::TileMetrics, game::kGameImage)
{
    QUORAX_FIELD(TileThickness);
    QUORAX_FIELD(StackHeight);
    QUORAX_FIELD(RevealAll);
}
