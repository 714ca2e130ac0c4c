/*
 * Registers ScreenLoader with its three fields and MessageReceiver with its OnMessage method.
 */
#include "Game/UI/ScreenLoader.h"

QUORAX_REGISTER(game::ScreenLoader, game::kGameImage)
{
    QUORAX_FIELD(screenName);
    QUORAX_FIELD(mode);
    QUORAX_FIELD(followUpName);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::MessageReceiver, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnMessage);
}
