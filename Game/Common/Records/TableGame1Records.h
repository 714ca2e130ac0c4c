#pragma once
// [SECTION] The catalogue names of card table game 1's records. The records are the game's
// own (Game/Common/Records/ShedRecords.h, one type per layout); variant A is the three-seat
// instance, variant B the two-seat one. Variant A receives 1304 (the whole record), 656 (its
// first part) and 648 (the card table) by payload length; variant B 1176, 528 and 648. Both
// variants' name blocks are the 116-byte play record.

#include "Game/Common/Records/ShedRecords.h"

namespace game
{
    template<int32_t S>
    class ShedGameRules;

    using TableGame1ARecord1304 = ShedPlayMessage<3>;
    using TableGame1ARecord656 = ShedTableState<3>;
    using TableGame1ADeckTable = ShedCardSet;
    using TableGame1ANameBlock = ShedPlayRecord;
    using TableGame1BRecord1176 = ShedPlayMessage<2>;
    using TableGame1BRecord528 = ShedTableState<2>;
    using TableGame1BDeckTable = ShedCardSet;
    using TableGame1BNameBlock = ShedPlayRecord;
    using TableGame1ARules = ShedGameRules<3>;

    static_assert(records::LayoutOf<TableGame1ARecord1304>::kSize == 1304);
    static_assert(records::LayoutOf<TableGame1ARecord1304>::OffsetOf("cardSet") == 656);
    static_assert(records::LayoutOf<TableGame1ARecord656>::kSize == 656);
    static_assert(records::LayoutOf<TableGame1ADeckTable>::kSize == 648);
    static_assert(records::LayoutOf<TableGame1ANameBlock>::kSize == 116);
    static_assert(records::LayoutOf<TableGame1BRecord1176>::kSize == 1176);
    static_assert(records::LayoutOf<TableGame1BRecord1176>::OffsetOf("cardSet") == 528);
    static_assert(records::LayoutOf<TableGame1BRecord528>::kSize == 528);
    static_assert(records::LayoutOf<TableGame1BRecord528>::OffsetOf("myPlay") == 176);
    static_assert(records::LayoutOf<TableGame1BRecord528>::OffsetOf("lastPlay") == 292);
}
