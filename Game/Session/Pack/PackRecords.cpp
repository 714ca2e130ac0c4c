/*
 * Registers ServerEntry, its four fields and its parameterless constructor under kPackImage.
 */
#include "Game/Session/Pack/PackRecords.h"

QUORAX_REGISTER(game::ServerEntry, game::kPackImage)
{
    QUORAX_FIELD(id);
    QUORAX_FIELD(host);
    QUORAX_FIELD(port);
    QUORAX_FIELD(binaryPort);
    QUORAX_CONSTRUCTOR();
}
