/*
 * Registers the RowTemplates component with its single field and constructor.
 */
#include "Game/Session/Room/RowTemplates.h"

QUORAX_REGISTER(game::RowTemplates, game::kGameImage)
{
    QUORAX_FIELD(tableRow);
    QUORAX_CONSTRUCTOR();
}
