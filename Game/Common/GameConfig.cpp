/*
 * Registers the configuration class with its two fields and its constructor.
 */
#include "Game/Common/GameConfig.h"

QUORAX_REGISTER(game::GameConfig, game::kGameImage)
{
    QUORAX_FIELD(Current);
    QUORAX_FIELD(debugLog);
    QUORAX_CONSTRUCTOR();
}
