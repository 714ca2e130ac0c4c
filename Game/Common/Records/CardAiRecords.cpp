#include "Game/Common/Records/CardAiRecords.h"

QUORAX_REGISTER(game::CardAiHeader, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::CardAiCardList, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::CardAiRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
