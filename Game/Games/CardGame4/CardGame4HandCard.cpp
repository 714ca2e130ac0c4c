/*
 * Registers the hand card class and its fields with the managed runtime under the game image, so
 * that its objects can be created and their fields reached there.
 */
#include "Game/Games/CardGame4/CardGame4HandCard.h"

QUORAX_REGISTER(game::cardgame4::CardGame4HandCard, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(cardId);
    QUORAX_FIELD(groupRank);
    QUORAX_FIELD(selected);
    QUORAX_FIELD(groupIndex);
    QUORAX_FIELD(groupCount);
    QUORAX_FIELD(lastCount);
    QUORAX_FIELD(extra);
    QUORAX_FIELD(displayA);
    QUORAX_FIELD(displayB);
    QUORAX_FIELD(displayC);
    QUORAX_FIELD(displayD);
    QUORAX_FIELD(homePosition);
}
