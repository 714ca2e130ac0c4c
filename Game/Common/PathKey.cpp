/*
 * Registers the fields and both constructors of PathKey with the managed type registry.
 */
#include "Game/Common/PathKey.h"

QUORAX_REGISTER(game::PathKey, game::kGameImage)
{
    QUORAX_FIELD(kind);
    QUORAX_FIELD(position);
    QUORAX_FIELD(extra);
    QUORAX_FIELD(flag);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t, MorvaEngine::Vector3);
}
