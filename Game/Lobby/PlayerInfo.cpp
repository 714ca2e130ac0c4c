#include "Game/Lobby/PlayerInfo.h"

QUORAX_REGISTER(game::PlayerInfo, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
