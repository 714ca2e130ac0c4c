/*
 * Registers TableSettings with its five fields and its constructor; the class has no logic.
 */
#include "Game/Requests/TableSettings.h"

QUORAX_REGISTER(game::TableSettings, game::kGameImage)
{
    QUORAX_FIELD(firstSwitch);
    QUORAX_FIELD(secondSwitch);
    QUORAX_FIELD(thirdSwitch);
    QUORAX_FIELD(viewStyle);
    QUORAX_FIELD(dialectVoice);
    QUORAX_CONSTRUCTOR();
}
