#include "Game/Common/Records/TableGame3Records.h"

game::TableGame3Record80 game::TableGame3Record80::Create()
{
    TableGame3Record80 record{};
    for (Int32Values* values : { &record.v4, &record.v24, &record.v40, &record.v56 })
        *values = Array<int32_t>::New(kSeatCount);
    return record;
}

QUORAX_REGISTER(game::TableGame3Entry36, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame3List36, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame3Pair36, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame3Quint, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame3Record968, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame3Record8168, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame3Entry40, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame3Record8004, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame3Record3404, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame3Seat40, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame3Record244, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame3Record88, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame3Record80, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Create);
}
QUORAX_REGISTER(game::TableGame3Record64, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame3Entry136, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame3List136, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame3Record28168, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame3Record48, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame3Record44, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
