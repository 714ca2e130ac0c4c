/*
 * Builds the multi-bet record with its arrays in place and registers card game 3's record types
 * with their fields. Only the multi-bet record has a factory here; the others are registered with
 * fields alone.
 */
#include "Game/Common/Records/TableGame3Records.h"

// Returns a record whose numbers are zero and whose four per-area arrays exist, so a caller can
// fill areas by index at once.
game::cardgame3::MultiBetRecord game::cardgame3::MultiBetRecord::Create()
{
    // The empty braces zero seat, seatFlag, betRoom and phase, which the loop below does not
    // touch.
    MultiBetRecord record{};
    for (Int32Values* values : { &record.areaAmounts, &record.seatAreaBets, &record.areaTotals, &record.areaTotals2 })
        *values = Array<int32_t>::New(kAreaCount);
    return record;
}

QUORAX_REGISTER(game::cardgame3::SeatNoticeRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame3::SeatPairRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame3::SeatTripleRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame3::NamedCounterRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame3::BetRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame3::BetEntry, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
// The count and five 40-byte entries take 204 bytes, which is where areaTotals starts.
QUORAX_REGISTER(game::cardgame3::BetBatch, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame3::MultiBetRecord, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Create);
}
QUORAX_REGISTER(game::cardgame3::BetTotalsRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame3::SeatAmount, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame3::SeatAmountList, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame3::NameListRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame3::WinnerEntry, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
// 200 entries of 40 bytes plus the count give 8004; the length stays the same however few entries
// are used.
QUORAX_REGISTER(game::cardgame3::WinnerList, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame3::RoundReviewRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame3::SeatSnapshot, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame3::SeatRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame3::TableState, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
// 200 seats of 36 bytes put the state at 7200, and its 968 bytes end the record at 8168.
QUORAX_REGISTER(game::cardgame3::TableSnapshot, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame3::TableRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
