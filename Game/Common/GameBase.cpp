/*
 * Registers the static event and its two accessors, whose bodies are inline in the header.
 */
#include "Game/Common/GameBase.h"

#include "Platform/ClassLibrary/Action.h"

QUORAX_REGISTER(game::GameBase, game::kGameImage)
{
    QUORAX_FIELD(SeatedStateChanged, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(add_SeatedStateChanged);
    QUORAX_METHOD(remove_SeatedStateChanged);
}
