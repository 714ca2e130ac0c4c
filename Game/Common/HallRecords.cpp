#include "Game/Common/HallRecords.h"

QUORAX_REGISTER(game::NameAmountRecord, game::kGameImage)
{
    QUORAX_FIELD(name);
    QUORAX_FIELD(amount);
    QUORAX_FIELD(number);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::PlaceholderRow, game::kGameImage)
{
    QUORAX_FIELD(seats);
    QUORAX_CONSTRUCTOR();
}
