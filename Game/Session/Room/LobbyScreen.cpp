/*
 * Registers the LobbyScreen type with the game image, constructor included.
 */
#include "Game/Session/Room/LobbyScreen.h"

QUORAX_REGISTER(game::LobbyScreen, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
}
