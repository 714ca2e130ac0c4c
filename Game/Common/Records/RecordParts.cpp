/*
 * Registers the shared record parts for the game image with their layout fields; only the pair
 * type is also marked serializable.
 */
#include "Game/Common/Records/RecordParts.h"

QUORAX_REGISTER(game::Int32Pair, game::kGameImage)
{
    QUORAX_SERIALIZABLE();  // game 5's automatic-play pairs are deep-copied
    FIXED_LAYOUT_FIELDS();
}
QUORAX_REGISTER(game::RawEntry12, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::RawEntry20, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::RawEntry32, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
