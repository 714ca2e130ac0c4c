/*
 * Registers the three shared tile settings, with no constructor or methods.
 */
#include "Game/Common/TileMetrics.h"

QUORAX_REGISTER(game::TileMetrics, game::kGameImage)
{
    QUORAX_FIELD(TileThickness);
    QUORAX_FIELD(StackHeight);
    QUORAX_FIELD(RevealAll);
}
