/*
 * Registers the record row's three fields and its default constructor.
 */
#include "Game/Requests/RecordRow.h"

QUORAX_REGISTER(game::RecordRow, game::kGameImage)
{
    QUORAX_FIELD(name);
    QUORAX_FIELD(amount);
    QUORAX_FIELD(count);
    QUORAX_CONSTRUCTOR();
}
