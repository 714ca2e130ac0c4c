/*
 * Registers the user record class and its constructor under the base UI image.
 */
#include "Game/Requests/ChatUserInfo.h"

QUORAX_REGISTER(game::ChatUserInfo, game::kBaseUiImage) { QUORAX_CONSTRUCTOR(); }
