/*
 * Registers the seat object's three reference fields and its constructor with the runtime.
 */
#include "Game/Common/SeatData.h"

#include "Managed/Api/Components/Components.h"

QUORAX_REGISTER(game::SeatData, game::kGameImage)
{
    QUORAX_FIELD(seatRef);
    QUORAX_FIELD(seatObject);
    QUORAX_FIELD(seatRef2);
    QUORAX_CONSTRUCTOR();
}
