/*
 * Registers the getter of the version text, which its header defines.
 */
#include "Game/Requests/ClientInfo.h"

QUORAX_REGISTER(game::ClientInfo, game::kGameImage)
{
    QUORAX_METHOD(get_VersionText);
}
