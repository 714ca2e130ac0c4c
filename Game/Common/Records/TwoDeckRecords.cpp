/*
 * Registers the two-deck records and the catalogue's own records under the game image, each with
 * the fields of its fixed layout. It also builds the empty card list.
 */
#include "Game/Common/Records/TwoDeckRecords.h"

QUORAX_REGISTER(game::twodeck::Card, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::twodeck::CardList, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::twodeck::SeatCards, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::twodeck::PatternPart, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::twodeck::PatternList, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::twodeck::TableRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::Mahjong108Record8732, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::Mahjong108Record440, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::Mahjong108Record436, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::Mahjong108Record7924, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }

game::twodeck::CardList game::twodeck::CardList::Create()
{
    // Value initialisation sets count to 0 but supplies no card array, so the full 108 entries are
    // allocated here.
    CardList list{};
    list.cards = Array<Card>::New(kCapacity);
    return list;
}
