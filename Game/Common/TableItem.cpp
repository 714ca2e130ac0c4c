#include "Game/Common/TableItem.h"

QUORAX_REGISTER(game::TableItem, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(Flag);
    QUORAX_METHOD(get_Flag);
}
