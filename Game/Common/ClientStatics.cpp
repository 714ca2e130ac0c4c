/*
 * Registers the three static settings; their storage is in the header.
 */
#include "Game/Common/ClientStatics.h"

QUORAX_REGISTER(game::ClientStatics, game::kGameImage)
{
    QUORAX_FIELD(deviceText);
    QUORAX_FIELD(buildSetting);
    QUORAX_FIELD(alternateServer);
}
