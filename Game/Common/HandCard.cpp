#include "Game/Common/HandCard.h"

QUORAX_REGISTER(game::HandCard, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(cardId);
    QUORAX_FIELD(rank);
    QUORAX_FIELD(selected);
    QUORAX_FIELD(column);
    QUORAX_FIELD(columnSize);
    QUORAX_FIELD(spare);
    QUORAX_FIELD(flagA);
    QUORAX_FIELD(flagB);
    QUORAX_FIELD(flagC);
    QUORAX_FIELD(flagD);
    QUORAX_FIELD(flagE);
    QUORAX_FIELD(stackCount);
    QUORAX_FIELD(homePosition);
}
