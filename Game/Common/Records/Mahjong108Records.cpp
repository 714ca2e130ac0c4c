/*
 * Registers the eight fixed-layout records of the 108-tile game for the game image, each with the
 * fields its layout lists. None of them registers a method, so whoever creates a record has to
 * supply its arrays.
 */
#include "Game/Common/Records/Mahjong108Records.h"

QUORAX_REGISTER(game::Mahjong108TileList, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::Mahjong108TilePair, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::Mahjong108Record1604, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::Mahjong108Record8296, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::Mahjong108Record8732, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::Mahjong108Record440, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::Mahjong108Record436, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::Mahjong108Record7924, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
