/*
 * Makes the message-box request's fields and default constructor known to the runtime under the
 * game image.
 */
#include "Game/Common/MessageBoxArgs.h"

QUORAX_REGISTER(game::MessageBoxArgs, game::kGameImage)
{
    QUORAX_FIELD(title);
    QUORAX_FIELD(text);
    QUORAX_FIELD(arguments);
    QUORAX_FIELD(mode);
    QUORAX_FIELD(countdown);
    QUORAX_FIELD(boxId);
    QUORAX_FIELD(ownerData);
    QUORAX_CONSTRUCTOR();
}
