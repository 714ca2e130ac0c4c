#include "Game/Common/SeatData.h"

#include "Managed/Api/Components/Components.h"

QUORAX_REGISTER(game::SeatData, game::kGameImage)
{
    QUORAX_FIELD(model);
    QUORAX_CONSTRUCTOR();
}
