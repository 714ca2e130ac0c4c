#include "Game/Requests/ListOps.h"

QUORAX_REGISTER_TYPE(game::ListOps, game::kGameImage);
