/*
 * Registers the eight AI card records by their fixed layouts alone and names no field here, so a
 * field change belongs in the header's FIXED_LAYOUT lists and in the offset checks below them.
 */
#include "Game/Common/Records/CardAiRecords.h"

QUORAX_REGISTER(game::aicard::TwoBytes, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::aicard::FourBytes, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::aicard::PlayInfo, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::aicard::NoteBlock, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::aicard::RecordHeader, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::aicard::CardInfo, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::aicard::CardTable, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::aicard::AiCardRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
