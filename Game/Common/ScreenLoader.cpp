/*
 * Registers the two component classes with the runtime: ScreenLoader carries a load request in its
 * fields, and MessageReceiver offers an overridable message handler.
 */
#include "Game/Common/ScreenLoader.h"

#include "Platform/ClassLibrary/Collections/List.h"

QUORAX_REGISTER(game::ScreenLoader, game::kGameImage)
{
    QUORAX_FIELD(screenName);
    QUORAX_FIELD(mode);
    QUORAX_FIELD(followUpName);
    QUORAX_FIELD(openNames);
    QUORAX_FIELD(closeNames);
    QUORAX_FIELD(caption);
    QUORAX_FIELD(marked);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::MessageReceiver, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnMessage);
}
